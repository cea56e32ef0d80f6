/*
 * Finds the record a row belongs to by a hash table over the rows of a list. catchUp enters the
 * first row of each record as the list grows, and dropHeld then takes out of newly read rows those
 * whose record is already there. The table keeps row numbers and hashes but no keys, so
 * comparisons read the list again: each call must be given the same list that catchUp indexed.
 */
#include "platform/db/held_keys.h"

#include <QHash>

#include <algorithm>
#include <cstring>

#include "platform/db/statement.h"

namespace db {

namespace {

// A power of two, as the masks below need; doubling keeps it one.
constexpr size_t kFirstSlots = 1024;

// A row's key as the keys compare: each cell's kind, its length and its
// bytes (a number's are its 8 bytes, as CellRows keeps them).
void appendKey(const CellRows &rows, int row, const std::vector<int> &columns, std::string &key)
{
    // Kind and length stand before the bytes so that neighbouring cells cannot run together:
    // "ab","c" and "a","bc" give different keys. The text "ab" takes 1 + 4 + 2 = 7 bytes.
    for (const int c : columns) {
        const QByteArrayView b = rows.bytes(row, c);
        const quint32 n = quint32(b.size());
        key.push_back(char(rows.kind(row, c)));
        key.append(reinterpret_cast<const char *>(&n), sizeof n);
        if (n > 0)
            key.append(b.data(), size_t(n));
    }
}

} // namespace

bool sameCells(const std::vector<int> &columns, const CellRows &x, int a, const CellRows &y, int b)
{
    for (const int c : columns)
        if (x.kind(a, c) != y.kind(b, c) || x.bytes(a, c) != y.bytes(b, c))
            return false;
    return true;
}

void HeldKeys::reset(const QList<int> &keyColumns)
{
    m_declared = keyColumns;
    // The columns are worked out again at the next catchUp, when the list's column count is at
    // hand.
    m_columns.clear();
    m_usable = false;
    m_resolved = false;
    m_indexed = 0;
    m_slots = {};
    m_records = 0;
}

void HeldKeys::keyOf(const CellRows &held, int row, std::string &key) const
{
    key.clear();
    appendKey(held, row, m_columns, key);
}

// Walks the key along the row's cells instead of building a second key. Each length is checked
// against what is left of the key before bytes are read, and the key must be used up at the end.
bool HeldKeys::sameKey(const CellRows &held, int row, const std::string &key) const
{
    size_t at = 0;
    for (const int c : m_columns) {
        quint32 n = 0;
        if (at + 1 + sizeof n > key.size() || key[at] != char(held.kind(row, c)))
            return false;
        std::memcpy(&n, key.data() + at + 1, sizeof n);
        at += 1 + sizeof n;
        const QByteArrayView b = held.bytes(row, c);
        if (qsizetype(n) != b.size() || at + n > key.size() || (n > 0 && std::memcmp(key.data() + at, b.data(), n) != 0))
            return false;
        at += n;
    }
    return at == key.size();
}

quint32 HeldKeys::hashOf(const std::string &key)
{
    return quint32(qHashBits(key.data(), key.size(), 0x9e3779b9));
}

int HeldKeys::find(const CellRows &held, const std::string &key) const { return find(held, key, hashOf(key)); }

int HeldKeys::find(const CellRows &held, const std::string &key, quint32 hash) const
{
    if (m_slots.empty())
        return -1;
    // The mask wraps the search round: in 1024 slots a hash of 2047 starts at slot 1023 and goes
    // on at 0. It ends because catchUp keeps some slots empty, and an empty slot's row is the -1
    // returned for "not held".
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &s = m_slots[i];
        if (s.row < 0 || (s.hash == hash && sameKey(held, s.row, key)))
            return s.row;
    }
}

// Compares no keys: the caller must know that the key is absent and that a slot is free.
void HeldKeys::place(qint32 row, quint32 hash)
{
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i].row >= 0)
        i = (i + 1) & mask;
    m_slots[i] = {row, hash};
}

void HeldKeys::grow()
{
    const std::vector<Slot> old = std::move(m_slots);
    // Every row is placed anew, since a longer mask can send the same hash to another slot.
    m_slots.assign(std::max(kFirstSlots, old.size() * 2), Slot{});
    for (const Slot &s : old)
        if (s.row >= 0)
            place(s.row, s.hash);
}

void HeldKeys::catchUp(const CellRows &held)
{
    // Fewer rows than were indexed means the list was cut or replaced, so the stored row numbers
    // no longer hold.
    if (held.rowCount() < m_indexed)
        reset();
    if (!m_resolved) {
        m_resolved = true;
        m_columns = columnsOf(m_declared, held.columnCount());
        m_usable = !m_columns.empty();
    }
    // For records A A B, rows 0 and 2 are entered. If A then comes again in row 3, find meets it
    // and the key is given up.
    for (int r = m_indexed; m_usable && r < held.rowCount(); ++r) {
        // A record's further rows: its first is in the table.
        if (r > 0 && sameCells(m_columns, held, r - 1, held, r))
            continue;
        keyOf(held, r, m_scratch);
        const quint32 hash = hashOf(m_scratch);
        if (find(held, m_scratch, hash) >= 0) {
            // Met again after another record: this key does not keep a
            // record's rows together, and cannot tell what the list holds.
            m_usable = false;
            m_slots = {};
            m_records = 0;
            break;
        }
        // At most seven slots in ten taken, so a search ends soon.
        if (size_t(m_records + 1) * 10 > m_slots.size() * 7)
            grow();
        // Must follow the growth above, which also makes the first slots. Of 1024 slots, 716 are
        // filled at most: the 717th record (7170 > 7168) doubles them first.
        place(qint32(r), hash);
        ++m_records;
    }
    // Set for an unusable key too, so that forgetFrom and the check above still notice a cut and
    // give the key a new try.
    m_indexed = held.rowCount();
}

// Changes `rows` only when something is dropped, and keeps the order of the rest. It writes
// m_scratch although const, so two threads must not call it on one object at once.
bool HeldKeys::dropHeld(const CellRows &held, CellRows &rows, int from) const
{
    if (!m_usable || m_records == 0 || from >= rows.rowCount())
        return false;
    std::vector<bool> kept;
    kept.reserve(size_t(rows.rowCount() - from));
    int firstDropped = -1;
    for (int r = from; r < rows.rowCount(); ++r) {
        keyOf(rows, r, m_scratch);
        kept.push_back(find(held, m_scratch) < 0);
        if (!kept.back() && firstDropped < 0)
            firstDropped = r;
    }
    if (firstDropped < 0)
        return false;
    // Rows can only be added at the end or cut from there, so all from the first dropped row on
    // are set aside, cut, and the kept ones put back.
    CellRows tail = rows.withoutRows();
    for (int r = firstDropped; r < rows.rowCount(); ++r)
        tail.appendRow(rows, r);
    rows.truncateRows(firstDropped);
    // `kept` counts from `from`: with `from` 10 and the first dropped row 12, the first row set
    // aside is kept[2].
    for (int r = 0; r < tail.rowCount(); ++r)
        if (kept[size_t(firstDropped - from + r)])
            rows.appendRow(tail, r);
    return true;
}

} // namespace db
