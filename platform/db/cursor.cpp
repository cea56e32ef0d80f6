#include "platform/db/cursor.h"

#include <algorithm>
#include <vector>

#include "platform/db/database_setting.h"
#include "platform/db/db_error.h"
#include "platform/db/driver.h"
#include "platform/db/rows_after.h"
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

Cursor::Cursor(const Statement &list, qint64 firstRows) : m_sql(list.sql), m_declaredKey(list.keyColumns)
{
    const WaitScope wait(WaitScope::Read);
    open(list, firstRows);
}

Cursor::Cursor(const Statement &list, const CellRows &held, HeldKeys *keys)
    : m_sql(list.sql), m_declaredKey(list.keyColumns)
{
    const WaitScope wait(WaitScope::Read);
    if (held.rowCount() == 0) {
        open(list, 0);
        return;
    }
    open(restAfter(list, held, keys), 0);
    // Its rows go on the list's own.
    m_columns = held.columns();
}

Cursor::Cursor(Asked, const Statement &list, const CellRows &held, HeldKeys *keys)
    : m_sql(list.sql), m_declaredKey(list.keyColumns)
{
    const WaitScope wait(WaitScope::Read);
    checkNoWriteTransaction();
    const Statement rest = restAfter(list, held, keys);
    m_reader = currentDriver().askCursor(rest);
    // The list's own columns: the first rows have not come yet, and the
    // order was found sound at the list's first read.
    m_columns = held.columns();
    m_key = columnsOf(m_declaredKey, int(m_columns.size()));
    m_ahead = CellRows(m_columns);
    t_openCursors.push_back(this);
}

std::unique_ptr<Cursor> Cursor::askAfter(const Statement &list, const CellRows &held, HeldKeys *keys)
{
    if (held.rowCount() == 0)
        return std::make_unique<Cursor>(list, 0);
    return std::unique_ptr<Cursor>(new Cursor(Asked{}, list, held, keys));
}

Statement Cursor::restAfter(const Statement &list, const CellRows &held, HeldKeys *keys)
{
    if (!list.keyColumns.isEmpty()) {
        if (!keys) {
            m_ownKeys = std::make_unique<HeldKeys>(list.keyColumns);
            keys = m_ownKeys.get();
        }
        keys->catchUp(held);
        if (keys->usable()) {
            m_held = &held;
            m_keys = keys;
        }
    }
    return currentDriver().rowsAfter(list, held, held.rowCount() - 1, -1);
}

bool Cursor::restQuickerWhole() const { return m_reader && !m_done && m_reader->restQuickerWhole(); }

void Cursor::readRestWhole(const Statement &list, const CellRows &held, HeldKeys *keys)
{
    if (!restQuickerWhole())
        return;
    const WaitScope wait(WaitScope::Read);
    try {
        const Statement rest = restAfter(list, held, keys);
        if (std::unique_ptr<CursorReader> whole = m_reader->readRestWhole(rest)) {
            m_reader = std::move(whole);
            m_ahead.clearRows();
            m_readerEnded = false;
        }
    } catch (...) {
        release();
        throw;
    }
}

bool Cursor::waitsForEngine() const
{
    return m_reader && !m_done && m_reader->waitsForEngine();
}

bool Cursor::answerOnItsWay() const { return m_reader && !m_done && m_reader->answerOnItsWay(); }

qint64 Cursor::rowsInHand() const
{
    if (!m_reader || m_done)
        return -1;
    const qint64 hand = m_reader->rowsInHand();
    if (hand < 0)
        return -1;
    // A reader that goes on with its rest whole has nothing left to take
    // once its own rows are taken: the next record's first row, read to
    // find where the last one ended, comes again with that rest.
    if (hand == 0 && m_reader->restQuickerWhole())
        return 0;
    return hand + m_ahead.rowCount();
}

int Cursor::engineSocket() const { return m_reader ? m_reader->engineSocket() : -1; }

void Cursor::takeEngineInput()
{
    if (m_reader)
        m_reader->takeEngineInput();
}

AwaitedAnswer Cursor::lookAtAnswer() { return m_reader ? m_reader->lookAtAnswer() : AwaitedAnswer::Coming; }

void Cursor::open(const Statement &list, qint64 firstRows)
{
    checkNoWriteTransaction();
    m_reader = currentDriver().openCursor(list, firstRows);
    m_columns = m_reader->columns();
    // A list that could not be read on from where it stops is refused at
    // its first read, not once it is half shown.
    if (!list.order.isEmpty())
        if (const QString fault = orderFault(list, m_columns); !fault.isEmpty())
            throw DbError(fault, 0, false, list.sql);
    m_key = columnsOf(m_declaredKey, int(m_columns.size()));
    m_ahead = CellRows(m_columns);
    t_openCursors.push_back(this);
}

Cursor::~Cursor() { release(); }

bool Cursor::restInHand() const { return m_reader && m_reader->restInHand(); }

bool Cursor::holdsOthersBack() const { return m_reader && m_reader->holdsOthersBack(); }

void Cursor::release()
{
    m_ahead.clearRows();
    if (!m_reader)
        return;
    std::erase(t_openCursors, this);
    m_reader.reset();
}

bool Cursor::readKept(CellRows &rows, qint64 count)
{
    // Rows of records the list holds are left out: more are read in their
    // place.
    const int start = rows.rowCount();
    for (;;) {
        const qint64 got = rows.rowCount() - start;
        if (m_readerEnded || (count >= 0 && got >= count))
            return m_readerEnded;
        const int from = rows.rowCount();
        m_readerEnded = m_reader->read(rows, count < 0 ? -1 : count - got);
        // Stopped where its rest comes quicker whole (readRestWhole).
        if (!m_readerEnded && rows.rowCount() == from)
            return false;
        if (m_keys)
            m_keys->dropHeld(*m_held, rows, from);
    }
}

void Cursor::readToRecordEnd(CellRows &rows)
{
    const int last = rows.rowCount() - 1;
    for (;;) {
        if (m_ahead.rowCount() == 0 && !m_readerEnded)
            readKept(m_ahead, 1);
        if (m_ahead.rowCount() == 0 || !sameCells(m_key, m_ahead, 0, rows, last))
            return;
        rows.appendRow(m_ahead, 0);
        m_ahead.clearRows();
    }
}

void Cursor::read(CellRows &rows, qint64 count)
{
    if (m_done)
        return;
    if (!m_reader)
        throw DbError(QStringLiteral("the statement was released before its last row"), 0, false, m_sql);
    const int start = rows.rowCount();
    if (m_ahead.rowCount() > 0 && count != 0) {
        rows.appendRow(m_ahead, 0);
        m_ahead.clearRows();
    }
    const qint64 got = rows.rowCount() - start;
    const WaitScope wait(WaitScope::Read);
    try {
        if (count < 0 || got < count)
            readKept(rows, count < 0 ? -1 : count - got);
        if (!m_key.empty() && rows.rowCount() > start)
            readToRecordEnd(rows);
    } catch (...) {
        release();
        throw;
    }
    if (m_readerEnded && m_ahead.rowCount() == 0) {
        m_done = true;
        release();
    }
}

RowArray Cursor::next(qint64 count)
{
    if (m_key.empty() && !m_keys && m_ahead.rowCount() == 0 && m_reader && !m_done) {
        // Straight from the engine's values, handed over whole.
        std::vector<std::vector<QVariant>> columns(size_t(m_columns.size()));
        const WaitScope wait(WaitScope::Read);
        try {
            m_readerEnded = m_reader->read(columns, count);
        } catch (...) {
            release();
            throw;
        }
        if (m_readerEnded) {
            m_done = true;
            release();
        }
        return RowArray::fromColumns(std::move(columns), m_columns);
    }
    CellRows rows(m_columns);
    read(rows, count);
    return rows.toRowArray();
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
