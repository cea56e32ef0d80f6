// single_statements.h: the one-shot calls of db.h, each on a Connection of its own.
#include "platform/db/single_statements.h"

#include "platform/db/connection.h"
#include "platform/db/driver.h"
#include "platform/db/waits.h"

namespace db {

RowArray select(const QString &sql, const QVariantList &params)
{
    Connection c;
    return c.select(sql, params);
}

CellRows selectCells(const QString &sql, const QVariantList &params)
{
    Connection c;
    // A read, as the Connection's own calls are: what its wait ended in
    // (given up, timed out) is said as this read's.
    const WaitScope wait(WaitScope::Read);
    return c.driver().selectCells(c, sql, params);
}

QVariant scalar(const QString &sql, const QVariantList &params)
{
    Connection c;
    return c.scalar(sql, params);
}

int execute(const QString &sql, const QVariantList &params)
{
    Connection c;
    return c.execute(sql, params);
}

void readTexts(const QString &sql, const QVariantList &params,
               const std::function<void(const char *utf8, int bytes)> &take)
{
    Connection c;
    const WaitScope wait(WaitScope::Read);
    c.driver().readTexts(c, sql, params, take);
}

} // namespace db
