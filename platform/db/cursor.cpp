#include "platform/db/cursor.h"

#include <algorithm>
#include <vector>

#include "platform/db/database_setting.h"
#include "platform/db/db_error.h"
#include "platform/db/driver.h"
#include "platform/db/transaction.h"
#include "platform/db/waits.h"

namespace db {

namespace {

// The cursors open in this thread.
thread_local std::vector<Cursor *> t_openCursors;

} // namespace

Cursor::Cursor(const QString &sql, const QVariantList &params, qint64 firstRows)
    : Cursor(Statement{sql, params}, firstRows)
{
}

Cursor::Cursor(const Statement &list, qint64 firstRows) : m_sql(list.sql)
{
    const WaitScope wait(WaitScope::Read);
    checkNoWriteTransaction();
    m_reader = currentDriver().openCursor(list, firstRows);
    m_columns = m_reader->columns();
    t_openCursors.push_back(this);
}

Cursor::~Cursor() { release(); }

bool Cursor::restInHand() const { return m_reader && m_reader->restInHand(); }

void Cursor::release()
{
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
    const WaitScope wait(WaitScope::Read);
    bool ended = false;
    try {
        ended = m_reader->read(into, count);
    } catch (...) {
        release();
        throw;
    }
    if (ended) {
        m_done = true;
        release();
    }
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
