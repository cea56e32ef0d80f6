/*
 * Counts this thread's open write transactions, so that asking for a second connection during one
 * fails at once with a logged DbError.
 */
#include "platform/db/engine_rule.h"

#include <QString>

#include "platform/db/db_error.h"
#include "platform/db/db_log.h"

namespace db {

namespace {

thread_local int t_openWrites = 0;

} // namespace

void writeTransactionBegun() { ++t_openWrites; }

void writeTransactionEnded()
{
    // An end without a begin leaves the count at 0; at -1, the next begin would go unnoticed.
    if (t_openWrites > 0)
        --t_openWrites;
}

void checkNoWriteTransaction()
{
    if (t_openWrites == 0)
        return;
    const QString text = QStringLiteral("a second connection was asked for inside a write transaction: "
                                        "the transaction's own connection is the one to use");
    logError(QStringLiteral("connect"), text);
    throw DbError(text);
}

} // namespace db
