#include "platform/db/transaction.h"


#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/cursor.h"
#include "platform/db/server/round_trips.h"
#include "platform/db/server/libpq.h"
#include "platform/db/lost_connection.h"
#include "platform/db/server/session.h"
#include <QString>

namespace db {

Transaction::Transaction(Connection &c, Turn turn) : m_c(c)
{
    if (m_c.engine() == Engine::Server) {
        // As on the file, a save of this program lets go of its own open
        // cursors: a list then reads the rest as the save left it.
        Cursor::releaseServerCursors();
    }
    const qint64 xid = m_c.dialect().beginWrite(m_c, turn == Turn::Now);
    if (m_c.engine() == Engine::Server) {
        ServerSession &s = threadSession();
        ++s.transactions;
        s.aborted = false;
        s.xid = xid;
    }
    // Of the data folder's database: the thread opens no other connection to
    // it until this one ends.
    m_counted = m_c.m_keep || m_c.engine() == Engine::Server;
    if (m_counted)
        writeTransactionBegun();
}

void Transaction::end()
{
    m_done = true;
    // A bound the work lifted ends with its transaction.
    if (m_c.engine() == Engine::Server)
        threadSession().idleBoundMs = 0;
    if (m_counted)
        writeTransactionEnded();
    m_counted = false;
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    end();
    if (m_c.engine() == Engine::Server) {
        ServerSession &session = threadSession();
        if (session.name == m_c.name() && session.transactions > 0)
            --session.transactions;
        // A connection that is gone took its transaction with it; nothing
        // is sent over another one.
        PGconn *c = session.name == m_c.name() && !session.lost ? session.link.get() : nullptr;
        if (c && PQstatus(c) == CONNECTION_OK) {
            countSent();
            server::pq::exec(c, "rollback");
        }
        return;
    }
    try {
        m_c.exec(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
}

void Transaction::takeTurn() { m_c.dialect().takeTurn(m_c); }

void Transaction::commit()
{
    ServerSession &session = threadSession();
    if (m_c.engine() == Engine::Server && session.name == m_c.name()) {
        // The server ends a transaction in which a statement failed with a
        // rollback, whatever it is told: say so rather than report a save.
        if (session.aborted)
            throw DbError(QStringLiteral("交易中有指令失敗, 資料未儲存"), 0, false, QStringLiteral("COMMIT"));
        const qint64 xid = session.xid;
        auto ended = [this, &session] {
            end();
            if (session.transactions > 0)
                --session.transactions;
            session.xid = 0;
        };
        try {
            m_c.exec(QStringLiteral("COMMIT"));
        } catch (const DbError &e) {
            if (!e.isConnectionLost())
                throw;
            // Over one way or the other: the server may have committed it
            // before the connection went.
            ended();
            settleLostCommit(xid, e);
            return;
        }
        ended();
        return;
    }
    m_c.exec(QStringLiteral("COMMIT"));
    end();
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
