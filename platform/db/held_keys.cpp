#include "platform/db/held_keys.h"

#include <QHash>

#include <algorithm>
#include <cstring>

namespace db {

namespace {

constexpr size_t kFirstSlots = 1024;

void appendKey(const CellRows &rows, int row, const std::vector<int> &columns, std::string &key)
{
    for (const int c : columns) {
        const QByteArrayView b = rows.bytes(row, c);
        appendKeyCell(key, rows.kind(row, c), b.data(), b.size());
    }
}

} // namespace

void appendKeyCell(std::string &key, CellRows::Kind kind, const char *data, qsizetype size)
{
    const quint32 n = quint32(size);
    key.push_back(char(kind));
    key.append(reinterpret_cast<const char *>(&n), sizeof n);
    if (size > 0)
        key.append(data, size_t(size));
}

void appendKeyValue(std::string &key, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return appendKeyCell(key, CellRows::Kind::Null, nullptr, 0);
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const qint64 v = value.toLongLong();
        return appendKeyCell(key, CellRows::Kind::Integer, reinterpret_cast<const char *>(&v), sizeof v);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        return appendKeyCell(key, CellRows::Kind::Real, reinterpret_cast<const char *>(&v), sizeof v);
    }
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        return appendKeyCell(key, CellRows::Kind::Blob, b.constData(), b.size());
    }
    default: {
        const QByteArray t = value.toString().toUtf8();
        return appendKeyCell(key, CellRows::Kind::Text, t.constData(), t.size());
    }
    }
}

void HeldKeys::reset(const QList<int> &keyColumns)
{
    m_declared = keyColumns;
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

bool HeldKeys::sameKey(const CellRows &held, int a, int b) const
{
    for (const int c : m_columns)
        if (held.kind(a, c) != held.kind(b, c) || held.bytes(a, c) != held.bytes(b, c))
            return false;
    return true;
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
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &s = m_slots[i];
        if (s.row < 0 || (s.hash == hash && sameKey(held, s.row, key)))
            return s.row;
    }
}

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
    m_slots.assign(std::max(kFirstSlots, old.size() * 2), Slot{});
    for (const Slot &s : old)
        if (s.row >= 0)
            place(s.row, s.hash);
}

void HeldKeys::catchUp(const CellRows &held)
{
    if (held.rowCount() < m_indexed)
        reset();
    if (!m_resolved) {
        m_resolved = true;
        const int n = held.columnCount();
        for (const int k : m_declared) {
            const int c = k < 0 ? n + k : k;
            if (c < 0 || c >= n) {
                m_columns.clear();
                break;
            }
            m_columns.push_back(c);
        }
        m_usable = !m_columns.empty();
    }
    for (int r = m_indexed; m_usable && r < held.rowCount(); ++r) {
        // A record's further rows: its first is in the table.
        if (r > 0 && sameKey(held, r - 1, r))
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
        place(qint32(r), hash);
        ++m_records;
    }
    m_indexed = held.rowCount();
}

AfterHeld::AfterHeld(const HeldKeys *keys, const CellRows *held)
{
    if (!keys || !keys->usable() || !held || held->rowCount() == 0)
        return;
    keys->keyOf(*held, held->rowCount() - 1, m_last);
    m_lastFrom = keys->find(*held, m_last);
    if (m_lastFrom < 0)
        return;  // not indexed: held rows the keys were not caught up with
    m_keys = keys;
    m_held = held;
}

void AfterHeld::cutAfter(int row)
{
    if (!m_keys)
        return;
    const int have = m_held->rowCount();
    m_owed = row < 0 ? have - m_lastFrom : have - std::max(row + 1, m_lastFrom);
    m_heldAfterCut = row < 0 ? 0 : have - 1 - row;
    m_passed = 0;
    m_current.clear();
}

bool AfterHeld::admit(const std::string &key)
{
    if (!m_keys)
        return true;
    if (key == m_last) {
        if (m_owed > 0) {
            --m_owed;
            ++m_passed;
            return false;
        }
    } else if (key != m_current && m_keys->find(*m_held, key) >= 0) {
        ++m_passed;
        return false;
    }
    if (key != m_current)
        m_current = key;
    return true;
}

void AfterHeld::passBefore(const std::string &key)
{
    if (m_keys && m_owed > 0 && key == m_last)
        --m_owed;
}

bool AfterHeld::filter(CellRows &rows, int from)
{
    if (!m_keys || from >= rows.rowCount())
        return false;
    std::vector<bool> kept;
    kept.reserve(size_t(rows.rowCount() - from));
    int firstDropped = -1;
    for (int r = from; r < rows.rowCount(); ++r) {
        m_keys->keyOf(rows, r, m_probe);
        kept.push_back(admit(m_probe));
        if (!kept.back() && firstDropped < 0)
            firstDropped = r;
    }
    if (firstDropped < 0)
        return false;
    CellRows tail = rows.withoutRows();
    for (int r = firstDropped; r < rows.rowCount(); ++r)
        tail.appendRow(rows, r);
    rows.truncateRows(firstDropped);
    for (int r = 0; r < tail.rowCount(); ++r)
        if (kept[size_t(firstDropped - from + r)])
            rows.appendRow(tail, r);
    return true;
}

} // namespace db
