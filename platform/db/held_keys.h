#pragma once
// The records a list holds, found by their key (Statement::keyColumns), so
// that a list read on after its cursor was let go never hands out again a
// record it already holds, however it was written meanwhile.

#include <QList>

#include <string>
#include <vector>

#include "platform/db/cell_rows.h"

namespace db {

// One cell of a key, appended as the keys compare: its kind, its length and
// its bytes (a number's are its 8 bytes, as CellRows keeps them).
void appendKeyCell(std::string &key, CellRows::Kind kind, const char *data, qsizetype size);
// A value's, as CellRows::add keeps it.
void appendKeyValue(std::string &key, const QVariant &value);

// The keys of the rows a list holds: a table of the first row of each
// record, indexed as the list grows (catchUp), never again from its first
// row. A record may span rows (a document's lines): its rows stand together
// in the list's order. A list whose held rows show otherwise (a key met
// again after another) has no usable key, and is read on by whole rows.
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
    bool sameKey(const CellRows &held, int a, int b) const;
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

// Which rows a run of the list's statement hands out after the place it
// picks up at (the cut): none of a record the list holds, except the rest
// of the record the held rows end in, past as many of its rows as were
// held after the cut (they were written meanwhile and come again).
class AfterHeld {
public:
    // Every row passes where `keys` is null or not usable.
    AfterHeld(const HeldKeys *keys, const CellRows *held);
    bool active() const { return m_keys != nullptr; }
    const std::vector<int> &columns() const { return m_keys->columns(); }

    // The run picks up after held row `row`; -1: after as many rows as are
    // held, the run's own first rows passed by passBefore.
    void cutAfter(int row);
    // Whether the run's row of key `key` is handed out.
    bool admit(const std::string &key);
    // As many rows of records the list holds were passed since the cut as
    // it holds after it: those written meanwhile are met, and no later
    // place to pick up at is to be looked for.
    bool metAllHeldAfterCut() const { return m_keys && m_passed >= m_heldAfterCut; }
    // One of the run's rows before the place it picks up at, where the held
    // rows were not found: the last record's rows among them are not owed.
    void passBefore(const std::string &key);

    // The same for the row a run stands on (run.keyInto(columns, key)).
    template <class Run>
    bool admitRow(const Run &run)
    {
        m_probe.clear();
        run.keyInto(columns(), m_probe);
        return admit(m_probe);
    }
    template <class Run>
    void passRowBefore(const Run &run)
    {
        m_probe.clear();
        run.keyInto(columns(), m_probe);
        passBefore(m_probe);
    }

    // Drops the rows of `rows` from `from` on that are not handed out;
    // whether any was.
    bool filter(CellRows &rows, int from);

private:
    const HeldKeys *m_keys = nullptr;
    const CellRows *m_held = nullptr;
    std::string m_last;     // the key of the record the held rows end in
    int m_lastFrom = -1;    // its first held row
    qint64 m_owed = 0;      // its rows still to pass
    qint64 m_heldAfterCut = 0;
    qint64 m_passed = 0;    // rows not handed out since the cut
    std::string m_current;  // the record the rows handed out are of
    std::string m_probe;
};

} // namespace db
