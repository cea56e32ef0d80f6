/*
 * Puts another session in the program's way and lets the test go on only once it is there. On the
 * server a HeldSession, a plain libpq connection outside the program's db layer, can keep a
 * transaction open; on the file a thread holds an exclusive SQLite transaction. The threads report
 * through a promise when they hold their lock, and the caller waits for that before returning.
 */
#include "tests/support/held_turn.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <future>
#include <memory>

#include <libpq-fe.h>

#include "platform/db/db.h"
#include "platform/db/maintenance.h"
#include "tests/support/support.h"

std::thread holdTheWritersTurn(int ms, const QString &tool, const QString &what)
{
    std::promise<void> holds;
    std::future<void> held = holds.get_future();
    std::thread other([what, ms, tool, holds = std::move(holds)]() mutable {
        {
            // Declared before the connection and the transaction, so the mark is the last of them
            // to go.
            std::unique_ptr<db::MaintenanceMark> mark;
            if (!tool.isEmpty())
                mark = std::make_unique<db::MaintenanceMark>(tool);
            db::Connection c;
            db::Transaction t(c);
            const bool server = c.engine() == db::Engine::Server;
            // Without this a server time limit shorter than the hold would end the sleep early. It
            // lasts only for this transaction.
            if (server)
                c.exec("set local statement_timeout = 0");
            if (!what.isEmpty())
                c.exec(what);
            holds.set_value();
            // pg_sleep takes seconds: 250 ms becomes 0.25, which dividing by a whole 1000 would
            // make 0.
            if (server)
                c.exec(QStringLiteral("select pg_sleep(%1)").arg(ms / 1000.0));
            else
                QThread::msleep(ms);
            t.commit();
        }
        db::closeIdleConnections();
    });
    held.wait();
    return other;
}

HeldSession::HeldSession(const QString &conninfo) : m_conn(PQconnectdb(conninfo.toUtf8().constData()))
{
    run(QStringLiteral("set statement_timeout = 0; set lock_timeout = 0; set idle_in_transaction_session_timeout = 0"));
}

HeldSession::~HeldSession() { PQfinish(m_conn); }

void HeldSession::run(const QString &sql)
{
    // The result is dropped unread, so a refused statement goes unnoticed here. Use value(), or
    // send() with finish(), where the outcome matters.
    PQclear(PQexec(m_conn, sql.toUtf8().constData()));
}

QString HeldSession::value(const QString &sql)
{
    PGresult *r = PQexec(m_conn, sql.toUtf8().constData());
    const QString v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0
                          ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                          : QString();
    PQclear(r);
    return v;
}

void HeldSession::send(const QString &sql) { PQsendQuery(m_conn, sql.toUtf8().constData()); }

QString HeldSession::finish()
{
    QString error;
    // Results must be read until none is left before the connection takes another command. Only
    // the first error is kept.
    while (PGresult *r = PQgetResult(m_conn)) {
        if (PQresultStatus(r) == PGRES_FATAL_ERROR && error.isEmpty())
            error = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
    }
    return error;
}

bool untilSessionsWaitForALock(int count)
{
    bool reached = false;
    asAnotherProgram([&] {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            reached = db::scalar("select count(*) from pg_stat_activity where datname = current_database() "
                                 "and wait_event_type = 'Lock'")
                          .toInt()
                      >= count;
            if (reached || clock.elapsed() > 10000)
                return;
            QThread::msleep(10);
        }
    });
    return reached;
}

void HeldByAnother::hold()
{
    if (onServer()) {
        m_session = std::make_unique<HeldSession>(db::currentDatabase().conninfo);
        // The transaction is left open on purpose, as the lock lasts until release() commits.
        // Access exclusive holds up even a plain select.
        m_session->run(QStringLiteral("begin; lock table %1 in access exclusive mode").arg(m_table));
        return;
    }
    std::promise<void> holding;
    std::future<void> held = holding.get_future();
    // A promise can be fulfilled only once; a new one lets hold() be called again after release().
    m_released = std::promise<void>();
    std::future<void> released = m_released.get_future();
    m_other = std::thread([file = m_file, holding = std::move(holding), released = std::move(released)]() mutable {
        {
            // A QSqlDatabase belongs to the thread that made it, so it is opened, used and removed
            // here. The inner block ends its last use before removeDatabase.
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("another program"));
            c.setDatabaseName(file);
            c.open();
            QSqlQuery(c).exec(QStringLiteral("begin exclusive"));
            holding.set_value();
            released.wait();
            QSqlQuery(c).exec(QStringLiteral("commit"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("another program"));
    });
    held.wait();
}

void HeldByAnother::release()
{
    // Each branch checks that something is held, so calling this twice, or without hold(), does
    // nothing.
    if (m_session) {
        m_session->run(QStringLiteral("commit"));
        m_session.reset();
    }
    if (m_other.joinable()) {
        // Must come before join(), since the thread waits for it before it commits.
        m_released.set_value();
        m_other.join();
    }
}
