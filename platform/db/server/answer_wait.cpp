#include "platform/db/maintenance.h"
#include "platform/db/server/answer_wait.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <poll.h>

#include <memory>

#include "platform/db/database_setting.h"
#include "platform/db/db_error.h"
#include "platform/db/server/connect.h"
#include "platform/db/server/maintenance.h"
#include "platform/db/waits.h"

namespace db::server {

namespace {

// Most answers come sooner: a wait this short needs no look.
constexpr qint64 kLookAfterMs = 300;
// Asked again so often while the wait goes on.
constexpr qint64 kLookEveryMs = 1000;
// A look unanswered this long: the server is not answering.
constexpr qint64 kLookAnswerMs = 1500;
// Given up on (the connection dropped) after so long unanswered.
constexpr qint64 kLookGoneMs = 10000;
// After a failed look connection, tried again no sooner.
constexpr qint64 kLookRetryMs = 2000;

struct Finisher {
    void operator()(PGconn *c) const { PQfinish(c); }
};

void logOnly(void *, const PGresult *r)
{
    const char *severity = PQresultErrorField(r, PG_DIAG_SEVERITY_NONLOCALIZED);
    logNotice(QString::fromUtf8(severity ? severity : "NOTICE"), QString::fromUtf8(PQresultErrorMessage(r)).trimmed());
}

// This thread's connection for looks: kept between waits, never inside a
// transaction, holding nothing.
struct LookLink {
    std::unique_ptr<PGconn, Finisher> conn;
    QString conninfo;
    bool connecting = false;
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    QElapsedTimer connectingSince;
    // A look sent, its answer not read yet, and whose backend it asked of.
    bool asking = false;
    int askedOf = 0;
    QElapsedTimer askedAt;
    QElapsedTimer failedAt;

    void fail()
    {
        conn.reset();
        connecting = false;
        asking = false;
        failedAt.start();
    }
};
thread_local LookLink t_look;

// Whether the backend waits for another session's lock, and the
// maintenance tool whose mark one of those holding it up holds.
const char *const kLookSql =
    "select cardinality(pg_blocking_pids($1::int)), (select l.objid::int from pg_locks l "
    "where l.locktype = 'advisory' and l.classid = 1298231919 and l.objsubid = 2 and l.granted "
    "and l.pid = any(pg_blocking_pids($1::int)) limit 1)";
static_assert(kMaintenanceClass == 1298231919);

class Look {
public:
    // Until it answers, the call waits for what it waited for last (the
    // round before, behind a maintenance).
    // Asked once the statement has waited a moment (sooner, the server may
    // not have queued it behind the lock yet).
    explicit Look(PGconn *waiting)
        : m_pid(PQbackendPID(waiting)), m_what(waiting::lastWaitedFor()), m_tool(waiting::lastTool())
    {
        m_clock.start();
    }

    // What to wait for on the look's connection; fd -1 when nothing.
    pollfd pollFd() const
    {
        const LookLink &l = t_look;
        if (!l.conn || (!l.connecting && !l.asking))
            return pollfd{-1, 0, 0};
        const short events = l.connecting && l.polling == PGRES_POLLING_WRITING ? POLLOUT : POLLIN;
        return pollfd{PQsocket(l.conn.get()), events, 0};
    }

    void step(short ready)
    {
        LookLink &l = t_look;
        if (l.conn && l.conninfo != chosenServer())
            l.fail();
        if (l.asking) {
            readAnswer(ready);
            return;
        }
        if (m_clock.elapsed() < m_nextAt)
            return;
        if (!l.conn) {
            connect();
            return;
        }
        if (l.connecting) {
            if (ready != 0)
                l.polling = PQconnectPoll(l.conn.get());
            if (l.polling == PGRES_POLLING_OK)
                l.connecting = false;
            else if (l.polling == PGRES_POLLING_FAILED || l.connectingSince.elapsed() > kLookGoneMs)
                l.fail();
            if (l.connecting || !l.conn)
                return;
        }
        const QByteArray pid = QByteArray::number(m_pid);
        const char *const values[] = {pid.constData()};
        if (PQsendQueryParams(l.conn.get(), kLookSql, 1, nullptr, values, nullptr, nullptr, 0) != 1) {
            l.fail();
            return;
        }
        l.asking = true;
        l.askedOf = m_pid;
        l.askedAt.start();
    }

    WaitFor what() const { return m_what; }
    const QString &tool() const { return m_tool; }

private:
    void connect()
    {
        LookLink &l = t_look;
        if (l.failedAt.isValid() && l.failedAt.elapsed() < kLookRetryMs)
            return;
        const QByteArray text = withWaitBounds(chosenServer()).toUtf8();
        const char *const keys[] = {"dbname", nullptr};
        const char *const values[] = {text.constData(), nullptr};
        l.conn.reset(PQconnectStartParams(keys, values, 1));
        if (!l.conn || PQstatus(l.conn.get()) == CONNECTION_BAD) {
            l.fail();
            return;
        }
        PQsetNoticeReceiver(l.conn.get(), logOnly, nullptr);
        l.conninfo = chosenServer();
        l.connecting = true;
        l.polling = PGRES_POLLING_WRITING;
        l.connectingSince.start();
    }

    void readAnswer(short ready)
    {
        LookLink &l = t_look;
        PGconn *c = l.conn.get();
        if (ready != 0 && PQconsumeInput(c) == 0) {
            l.fail();
            m_what = WaitFor::Server;
            return;
        }
        if (PQisBusy(c)) {
            // Unanswered: the server is not answering this one either.
            if (l.askedAt.elapsed() > kLookAnswerMs)
                m_what = WaitFor::Server;
            if (l.askedAt.elapsed() > kLookGoneMs)
                l.fail();
            return;
        }
        const bool mine = l.askedOf == m_pid;
        while (PGresult *r = PQgetResult(c)) {
            if (mine && PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
                const bool behind = QByteArray(PQgetvalue(r, 0, 0)).toInt() > 0;
                const bool maintenance = behind && !PQgetisnull(r, 0, 1);
                m_what = maintenance ? WaitFor::Maintenance : behind ? WaitFor::OtherSave : WaitFor::Server;
                m_tool = maintenance ? maintenanceToolName(QByteArray(PQgetvalue(r, 0, 1)).toInt()) : QString();
            }
            PQclear(r);
        }
        l.asking = false;
        if (mine)
            m_nextAt = m_clock.elapsed() + kLookEveryMs;
    }

    int m_pid;
    WaitFor m_what;
    QString m_tool;
    QElapsedTimer m_clock;
    qint64 m_nextAt = kLookAfterMs;
};

} // namespace

void awaitAnswer(PGconn *c)
{
    if (!PQisBusy(c))
        return;
    const WaitScope wait(WaitScope::Read);
    Look look(c);
    bool cancelled = false;
    while (PQisBusy(c)) {
        pollfd ready[2] = {{PQsocket(c), POLLIN, 0}, look.pollFd()};
        const nfds_t count = ready[1].fd >= 0 ? 2 : 1;
        ::poll(ready, count, waiting::nextAskMs());
        if (PQconsumeInput(c) == 0 || !PQisBusy(c))
            return;
        look.step(count == 2 ? short(ready[1].revents) : short(0));
        if (!waiting::goesOn(look.what(), look.tool()) && !cancelled) {
            // The refusal comes back as the statement's answer.
            cancelled = true;
            char why[256];
            if (PGcancel *k = PQgetCancel(c)) {
                PQcancel(k, why, int(sizeof why));
                PQfreeCancel(k);
            }
        }
    }
}

void closeLookConnection() { t_look = LookLink{}; }

} // namespace db::server
