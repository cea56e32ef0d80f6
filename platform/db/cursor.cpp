#include "platform/db/cursor.h"

#include <algorithm>
#include <vector>

#include "platform/db/anchor_search.h"
#include "platform/db/database_setting.h"
#include "platform/db/db_error.h"
#include "platform/db/driver.h"
#include "platform/db/transaction.h"
#include "platform/db/waits.h"

namespace db {

namespace {

// The cursors open in this thread.
thread_local std::vector<Cursor *> t_openCursors;

// The last rows a list holds are looked for in a run of its statement from
// so far before where they stood to so far past it: so many rows may come
// or go before them meanwhile, and they are still met.
constexpr int kHeldSlack = 64;

void putRow(const CellRows &from, int row, CellRows &into) { into.appendRow(from, row); }

void putRow(const CellRows &from, int row, std::vector<std::vector<QVariant>> &into)
{
    for (size_t c = 0; c < into.size() && c < size_t(from.columnCount()); ++c)
        into[c].push_back(from.value(row, int(c)));
}

// Rows a cursor read, as the search for the rows held reads them
// (anchor_search.h): cells of one engine compare by their kind and bytes.
struct CellsRun {
    struct Value {
        CellRows::Kind kind;
        QByteArray bytes;
    };
    const CellRows &rows;
    CellRows &taken;
    int row = -1;
    Value value(const CellRows &read, int column, int at) const
    {
        return {read.kind(at, column), read.bytes(at, column).toByteArray()};
    }
    int columnCount() const { return rows.columnCount(); }
    bool next() { return ++row < rows.rowCount(); }
    bool equals(int column, const Value &v) const
    {
        return rows.kind(row, column) == v.kind && rows.bytes(row, column) == QByteArrayView(v.bytes);
    }
    void take() { putRow(rows, row, taken); }
    void clear() { taken.clearRows(); }
    void keyInto(const std::vector<int> &columns, std::string &key) const
    {
        for (const int c : columns) {
            const QByteArrayView b = rows.bytes(row, c);
            appendKeyCell(key, rows.kind(row, c), b.data(), b.size());
        }
    }
};

} // namespace

Cursor::Cursor(const QString &sql, const QVariantList &params, qint64 firstRows)
    : Cursor(Statement{sql, params}, firstRows)
{
}

Cursor::Cursor(const Statement &list, qint64 firstRows) : m_sql(list.sql)
{
    const WaitScope wait(WaitScope::Read);
    open(list, firstRows, 0);
}

Cursor::Cursor(const Statement &list, const CellRows &held, HeldKeys *keys) : m_sql(list.sql)
{
    const WaitScope wait(WaitScope::Read);
    const int have = held.rowCount();
    if (!list.keyColumns.isEmpty() && have > 0) {
        if (!keys) {
            m_ownKeys = std::make_unique<HeldKeys>(list.keyColumns);
            keys = m_ownKeys.get();
        }
        keys->catchUp(held);
        if (keys->usable())
            m_after = std::make_unique<AfterHeld>(keys, &held);
    }
    const int base = std::max(0, have - kAnchorRows - kHeldSlack);
    const qint64 window = qint64(have - base) + kHeldSlack;
    open(list, window, base);
    if (have == 0)
        return;
    CellRows run(m_columns);
    try {
        m_endsAfterFound = m_reader->read(run, window);
    } catch (...) {
        release();
        throw;
    }
    m_found = CellRows(m_columns);
    CellsRun rows{run, m_found};
    const AnchorSearch w = searchAfterAnchors(rows, held, base, -1, m_after.get());
    // Past the last row held, or past an earlier one where the run ends
    // before the later ones (they are gone).
    if (w.last || (m_endsAfterFound && w.met >= 0))
        return;
    release();
}

void Cursor::open(const Statement &list, qint64 firstRows, qint64 skip)
{
    checkNoWriteTransaction();
    m_reader = currentDriver().openCursor(list, firstRows, skip);
    m_columns = m_reader->columns();
    t_openCursors.push_back(this);
}

Cursor::~Cursor() { release(); }

bool Cursor::restInHand() const { return m_reader && m_reader->restInHand(); }

bool Cursor::holdsOthersBack() const { return m_reader && m_reader->holdsOthersBack(); }

void Cursor::release()
{
    m_found = CellRows();
    m_foundAt = 0;
    if (!m_reader)
        return;
    std::erase(t_openCursors, this);
    m_reader.reset();
}

template <class Into>
void Cursor::read(Into &into, qint64 count)
{
    if (m_done)
        return;
    if (!m_reader)
        throw DbError(QStringLiteral("the statement was released before its last row"), 0, false, m_sql);
    for (; m_foundAt < m_found.rowCount() && count != 0; ++m_foundAt, count -= count > 0 ? 1 : 0)
        putRow(m_found, m_foundAt, into);
    if (m_foundAt == m_found.rowCount() && m_endsAfterFound) {
        // Read to its end while the rows held were looked for: asked again,
        // a statement would begin anew.
        m_done = true;
        release();
        return;
    }
    if (count == 0)
        return;
    const WaitScope wait(WaitScope::Read);
    bool ended = false;
    try {
        ended = readKept(into, count);
    } catch (...) {
        release();
        throw;
    }
    if (ended) {
        m_done = true;
        release();
    }
}

bool Cursor::readKept(CellRows &cells, qint64 count)
{
    if (!m_after)
        return m_reader->read(cells, count);
    // Rows of records the list holds are left out: more are read in their
    // place.
    for (;;) {
        const int from = cells.rowCount();
        const bool ended = m_reader->read(cells, count);
        m_after->filter(cells, from);
        const qint64 got = cells.rowCount() - from;
        if (ended || count < 0 || got >= count)
            return ended;
        count -= got;
    }
}

bool Cursor::readKept(std::vector<std::vector<QVariant>> &columns, qint64 count)
{
    if (!m_after)
        return m_reader->read(columns, count);
    CellRows page(m_columns);
    const bool ended = readKept(page, count);
    for (int r = 0; r < page.rowCount(); ++r)
        putRow(page, r, columns);
    return ended;
}

RowArray Cursor::next(qint64 count)
{
    std::vector<std::vector<QVariant>> columns(size_t(m_columns.size()));
    read(columns, count);
    // Handed over whole: no value is copied.
    return RowArray::fromColumns(std::move(columns), m_columns);
}

void Cursor::nextInto(CellRows &rows, qint64 count) { read(rows, count); }

bool Cursor::releaseCursorsInTheWayOf(void *handle)
{
    bool released = false;
    const std::vector<Cursor *> open = t_openCursors;
    for (Cursor *c : open) {
        if (c->m_reader && c->m_reader->standsInTheWayOf(handle)) {
            c->release();
            released = true;
        }
    }
    return released;
}

void Cursor::releaseForASave()
{
    const std::vector<Cursor *> open = t_openCursors;
    for (Cursor *cursor : open)
        if (cursor->m_reader && cursor->m_reader->goesWithASave())
            cursor->release();
}

} // namespace db
