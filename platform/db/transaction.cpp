#include "platform/db/transaction.h"


#include <QString>

#include "platform/db/connection.h"
#include "platform/db/cursor.h"
#include "platform/db/db_error.h"
#include "platform/db/driver.h"

namespace db {

Transaction::Transaction(Connection &c) : m_c(c)
{
    Cursor::releaseForASave();
    // Of the data folder's database: the thread opens no other connection to
    // it until this one ends. Counted from its turn on, so that what the
    // turn meets (a lost connection) is the save's.
    m_counted = m_c.driver().writesTheDatabase(m_c);
    if (m_counted)
        writeTransactionBegun();
    try {
        m_c.driver().beginWrite(m_c);
    } catch (...) {
        end();
        throw;
    }
}

void Transaction::end()
{
    m_done = true;
    if (m_counted)
        writeTransactionEnded();
    m_counted = false;
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    end();
    m_c.driver().rollback(m_c);
}

void Transaction::commit()
{
    m_c.driver().commit(m_c, [this] { end(); });
}

namespace {

thread_local int t_openWrites = 0;

} // namespace

void writeTransactionBegun() { ++t_openWrites; }

void writeTransactionEnded()
{
    if (t_openWrites > 0)
        --t_openWrites;
}

bool writeTransactionOpen() { return t_openWrites > 0; }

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
