#pragma once
// The numbers of a table held in memory as one snapshot, with a cursor that
// the record moves step through: a move needs no query, and nothing stays
// open on the database between moves (Mend 18). The snapshot changes only
// when it is read again; numbers other workstations add or remove meanwhile
// show at the next read.
//
// The cursor stands on a number, or past the end (a number looked for and
// not held). Keys are kept packed (UTF-8 in one buffer), so a table of a
// million numbers costs a few megabytes.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

#include "platform/db/statement.h"

class KeyList {
public:
    // Reads the first column of the statement's rows, in their order, in
    // place of what was held; the cursor on the last key. Throws DbError,
    // holding nothing then.
    void load(const db::Statement &keys);
    void release();

    bool isLoaded() const { return m_loaded; }
    int count() const { return int(m_ends.size()); }
    QString at(int index) const;  // 0-based; empty outside
    // 1-based place of the cursor; 0 past the end or with no key held.
    int position() const { return onKey() ? m_cursor + 1 : 0; }
    bool pastEnd() const { return m_loaded && m_cursor >= count(); }
    QString current() const { return onKey() ? at(m_cursor) : QString(); }
    // The cursor's 0-based place: -1 with no key held, count() past the end.
    int cursor() const { return m_cursor; }
    // The cursor onto a held key's place (0-based); other places are ignored.
    void setCursor(int index)
    {
        if (index >= 0 && index < count())
            m_cursor = index;
    }

    // The cursor on the first or last key; none with no key held.
    std::optional<QString> first();
    std::optional<QString> last();
    // One key back or on. None when the step leaves the list: the cursor is
    // then back on the key at that end (from past the end, back is the last).
    std::optional<QString> previous();
    std::optional<QString> next();
    // The cursor on the first key equal to `key` (ASCII letters without
    // regard to case, as the keys compare in the table); past the end when
    // no key is.
    void find(const QString &key);
    // Where a key not held would stand among keys held in key order: the
    // 0-based index of the first key that comes after it (letters compared
    // as find() compares them, then byte by byte), count() when none does.
    int placeOf(const QString &key) const;

private:
    bool onKey() const { return m_cursor >= 0 && m_cursor < count(); }

    QByteArray m_keys;          // every key, back to back
    std::vector<qsizetype> m_ends;  // where each key ends in m_keys
    int m_cursor = -1;
    bool m_loaded = false;
};
