#include "platform/db/connection.h"

#include <algorithm>

#include "platform/db/driver.h"
#include "platform/db/database_setting.h"
#include "platform/db/db_error.h"
#include "platform/db/file/driver.h"
#include "platform/db/prepare_ahead.h"
#include "platform/db/transaction.h"
#include "platform/db/waits.h"

namespace db {

Connection::Connection() : m_driver(&currentDriver())
{
    if (BackgroundCall::active())
        BackgroundCall::skipUnlessReady(m_driver->readyForBackground());
    waiting::refuseInsideWait();
    waitForPrepared();
    checkNoWriteTransaction();
    m_driver->take(*this);
}

// Another file than the data folder's database is always a file.
Connection::Connection(const QString &file) : m_driver(&fileDriver())
{
    waitForPrepared();
    fileDriver().open(*this, file);
}

Connection::~Connection() { m_driver->letGo(*this); }

DbError Connection::errorOf(const QSqlError &e, const QString &sql) const { return m_driver->errorOf(e, sql); }

QSqlQuery Connection::exec(const QString &sql, const QVariantList &params)
{
    const WaitScope wait(WaitScope::Write);
    return m_driver->exec(*this, sql, params);
}

int Connection::execute(const QString &sql, const QVariantList &params, Refusal refusal)
{
    const WaitScope wait(WaitScope::Write);
    return m_driver->execute(*this, sql, params, refusal);
}

RowArray Connection::select(const QString &sql, const QVariantList &params)
{
    return selectRange(sql, params, 0, -1);
}

RowArray Connection::select(const QString &sql, const QVariantList &params, ValuesAs as)
{
    if (as == ValuesAs::Binary) {
        const WaitScope wait(WaitScope::Read);
        return m_driver->selectBinary(*this, sql, params);
    }
    return select(sql, params);
}

RowArray Connection::selectRange(const QString &sql, const QVariantList &params, qint64 skip, qint64 count,
                                 bool *more)
{
    const WaitScope wait(WaitScope::Read);
    return m_driver->selectRange(*this, sql, params, skip, count, more);
}

CellRows Connection::selectAfter(const Statement &list, const CellRows &read, qint64 count, bool *more,
                                 HeldKeys *keys)
{
    const WaitScope wait(WaitScope::Read);
    HeldKeys own;
    if (!keys && !list.keyColumns.isEmpty()) {
        own.reset(list.keyColumns);
        keys = &own;
    }
    if (keys)
        keys->catchUp(read);
    const std::vector<int> key = columnsOf(list.keyColumns, read.columnCount());
    // The rows wanted and a few more in one statement: enough, most often,
    // for the rest of the last record and the rows of records held left out.
    constexpr qint64 kBeyond = 64;
    CellRows out = read.withoutRows();
    CellRows place = read.withoutRows();
    if (read.rowCount() > 0)
        place.appendRow(read, read.rowCount() - 1);
    for (;;) {
        const qint64 limit = count < 0 ? -1 : std::max<qint64>(0, count - out.rowCount()) + kBeyond;
        const Statement after = m_driver->rowsAfter(list, place, place.rowCount() - 1, limit);
        CellRows page = m_driver->selectCells(*this, after.sql, after.params);
        const bool last = limit < 0 || page.rowCount() < limit;
        if (page.rowCount() > 0) {
            place.clearRows();
            place.appendRow(page, page.rowCount() - 1);
        }
        if (keys && keys->usable())
            keys->dropHeld(read, page, 0);
        for (int r = 0; r < page.rowCount(); ++r) {
            const bool sameRecord = !key.empty() && out.rowCount() > 0 && sameCells(key, page, r, out, out.rowCount() - 1);
            if (count >= 0 && out.rowCount() >= count && !sameRecord) {
                if (more)
                    *more = true;
                return out;
            }
            out.appendRow(page, r);
        }
        if (last) {
            if (more)
                *more = false;
            return out;
        }
    }
}

QVariant Connection::scalar(const QString &sql, const QVariantList &params)
{
    const WaitScope wait(WaitScope::Read);
    return m_driver->scalar(*this, sql, params);
}

bool Connection::prepares(const QString &sql, QString *why) { return m_driver->prepares(*this, sql, why); }

void Connection::execScript(const QString &script)
{
    const WaitScope wait(WaitScope::Write);
    m_driver->execScript(*this, script);
}

QStringList Connection::tables() { return m_driver->tables(*this); }

bool Connection::hasTable(const QString &table) { return m_driver->hasTable(*this, table); }

std::vector<ColumnInfo> Connection::columns(const QString &table) { return m_driver->columnInfo(*this, table); }

int connectionsInUse()
{
    int n = 0;
    for (const Driver *d : allDrivers())
        n += d->connectionsInUse();
    return n;
}

void closeIdleConnections()
{
    for (const Driver *d : allDrivers())
        d->closeIdle();
}

void sendUnanswered(const QString &sql) { currentDriver().sendAhead(sql); }

} // namespace db
