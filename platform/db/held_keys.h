#pragma once
// The records a list holds, found by their key (Statement::keyColumns), so
// that a list read on after its cursor was let go never hands out again a
// record it already holds, however it was written meanwhile (moved past
// the place it picks up at, a line added at its end).

#include <QList>

#include <string>
#include <vector>

#include "platform/db/cell_rows.h"

namespace db {

// Whether row `a` of `x` and row `b` of `y` hold the same cells in
// `columns` (their kinds and bytes).
bool sameCells(const std::vector<int> &columns, const CellRows &x, int a, const CellRows &y, int b);

// The keys of the rows a list holds: a table of the first row of each
// record, indexed as the list grows (catchUp), never again from its first
// row. A record may span rows (a document's lines): its rows stand together
// in the list's order. A list whose held rows show otherwise (a key met
// again after another) has no usable key: read on, it is handed every row
// after the place it picks up at.
class HeldKeys {
public:
    HeldKeys() = default;
    explicit HeldKeys(const QList<int> &keyColumns) { reset(keyColumns); }

    // Forgets what was indexed: the list's rows were replaced or cut.
    void reset(const QList<int> &keyColumns);
    void reset() { reset(m_declared); }
    // The held rows from `row` on were dropped.
    void forgetFrom(int row)
    {
        if (m_indexed > row)
            reset();
    }
    // Indexes the rows `held` gained since the last call; `held` holds the
    // rows indexed before, unchanged, and more.
    void catchUp(const CellRows &held);
    bool usable() const { return m_usable; }
    const std::vector<int> &columns() const { return m_columns; }
    // The key of a row held.
    void keyOf(const CellRows &held, int row, std::string &key) const;
    // The first held row of the record of `key`; -1 when none is held.
    int find(const CellRows &held, const std::string &key) const;
    // Drops from `rows` (of the held rows' columns), from its row `from`
    // on, the rows of records held (among the rows indexed); whether any
    // was.
    bool dropHeld(const CellRows &held, CellRows &rows, int from) const;
    // What the table takes, in bytes.
    qsizetype tableBytes() const { return qsizetype(m_slots.size() * sizeof(Slot)); }

private:
    // A record's first row and its key's hash: a search compares rows only
    // where the hashes agree, and the table grows without reading a row.
    struct Slot {
        qint32 row = -1;  // -1: empty
        quint32 hash = 0;
    };
    static quint32 hashOf(const std::string &key);
    bool sameKey(const CellRows &held, int row, const std::string &key) const;
    int find(const CellRows &held, const std::string &key, quint32 hash) const;
    void place(qint32 row, quint32 hash);
    void grow();

    QList<int> m_declared;
    std::vector<int> m_columns;
    bool m_usable = false;
    bool m_resolved = false;
    int m_indexed = 0;
    // Open addressing, a power of two long.
    std::vector<Slot> m_slots;
    qsizetype m_records = 0;
    mutable std::string m_scratch;
};

} // namespace db
