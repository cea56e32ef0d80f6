#include "platform/db/transaction.h"


#include <QString>

#include <utility>

#include "platform/db/connection.h"
#include "platform/db/cursor.h"
#include "platform/db/db_error.h"
#include "platform/db/driver.h"

namespace db {

namespace {

// The outermost write transaction open on this thread: what it stores is
// what its commit settles.
thread_local Transaction *t_open = nullptr;

} // namespace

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
    m_outer = std::exchange(t_open, this);
}

void Transaction::end()
{
    if (t_open == this)
        t_open = m_outer;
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
    try {
        m_c.driver().commit(m_c, [this] { end(); });
    } catch (DbError &e) {
        if (e.unsettledTransaction() > 0)
            e.setWrittenRecords(m_written);
        throw;
    }
}

void recordWritten(const QString &table, const QString &key)
{
    Transaction *t = t_open;
    if (!t)
        return;
    // The outermost one commits it all.
    while (t->m_outer)
        t = t->m_outer;
    const QString k = key.trimmed();
    for (const WrittenRecord &w : t->m_written)
        if (w.table == table && w.key == k)
            return;
    t->m_written.push_back({table, k});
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
