#include "platform/db/server/answer_wait.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/db/cursor.h"
#include "platform/db/database_setting.h"
#include "platform/db/db_error.h"
#include "platform/db/maintenance.h"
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
// After a look connection opened for a wait failed, tried again no sooner.
constexpr qint64 kLookRetryMs = 2000;

struct Finisher {
    void operator()(PGconn *c) const { PQfinish(c); }
};

// This thread's connection for looks: kept between waits, never inside a
// transaction, holding nothing.
struct LookLink {
    std::unique_ptr<PGconn, Finisher> conn;
    QString conninfo;
    bool connecting = false;
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    QElapsedTimer connectingSince;
    // The session's bounds sent, their answer not read yet.
    bool bounding = false;
    // A look sent, its answer not read yet, and which wait's look sent it:
    // an answer that comes after its wait ended is no answer to the next.
    bool asking = false;
    quint64 askedBy = 0;
    // Which wait's look opened it.
    quint64 openedBy = 0;
    QElapsedTimer askedAt;
    QElapsedTimer failedAt;

    // Gone. One kept from an earlier wait (ended by an administrator, a
    // server restarted since, or the server chosen anew) is opened again at
    // once, so that the wait is told what it waits for within its first
    // second; one this wait opened, no sooner than kLookRetryMs.
    void fail(bool openedForThisWait)
    {
        conn.reset();
        connecting = false;
        bounding = false;
        asking = false;
        if (openedForThisWait)
            failedAt.start();
        else
            failedAt.invalidate();
    }
};
thread_local LookLink t_look;
thread_local quint64 t_looks = 0;

// Whether the backend waits for another session's lock, and the
// maintenance tool whose mark one of those holding it up holds.
const char *const kLookSql =
    "select cardinality(pg_blocking_pids($1::int)), (select l.objid::int from pg_locks l "
    "where l.locktype = 'advisory' and l.classid = 1298231919 and l.objsubid = 2 and l.granted "
    "and l.pid = any(pg_blocking_pids($1::int)) limit 1)";
static_assert(kMaintenanceClass == 1298231919);

// Whether a kept connection was ended while nothing was asked on it (the
// server's last word, then its end): read without blocking.
bool goneMeanwhile(PGconn *c)
{
    for (int reads = 0; reads < 4 && PQstatus(c) == CONNECTION_OK; ++reads) {
        pollfd p{PQsocket(c), POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0)
            return false;
        if (PQconsumeInput(c) == 0)
            return true;
        // What came is taken (a last word goes to the log).
        (void)PQisBusy(c);
    }
    return PQstatus(c) != CONNECTION_OK;
}

class Look {
public:
    // Until it answers, the call waits for what it waited for last (the
    // round before, behind a maintenance).
    // Asked once the statement has waited a moment (sooner, the server may
    // not have queued it behind the lock yet).
    explicit Look(PGconn *waiting) : Look(waiting, waiting::lastWaitedFor(), waiting::lastTool()) {}
    Look(PGconn *waiting, WaitFor what, const QString &tool)
        : m_waiting(waiting), m_pid(PQbackendPID(waiting)), m_serial(++t_looks), m_what(what), m_tool(tool)
    {
        m_clock.start();
    }

    // What to wait for on the look's connection; fd -1 when nothing.
    pollfd pollFd() const
    {
        const LookLink &l = t_look;
        if (!l.conn || (!l.connecting && !l.bounding && !l.asking))
            return pollfd{-1, 0, 0};
        const short events = l.connecting && l.polling == PGRES_POLLING_WRITING ? POLLOUT : POLLIN;
        return pollfd{PQsocket(l.conn.get()), events, 0};
    }

    void step(short ready)
    {
        LookLink &l = t_look;
        if (l.conn && l.conninfo != chosenServer())
            l.fail(false);
        if (l.bounding || l.asking) {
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
            if (l.polling == PGRES_POLLING_OK) {
                l.connecting = false;
                heard();
            }
            else if (l.polling == PGRES_POLLING_FAILED || l.connectingSince.elapsed() > kLookGoneMs)
                l.fail(true);
            if (l.connecting || !l.conn)
                return;
            // The same bounds as every session of the program's, so that a
            // look whose workstation vanished ends as any other session.
            if (PQsendQuery(l.conn.get(), sessionBoundsStatement().constData()) != 1) {
                l.fail(true);
                return;
            }
            l.bounding = true;
            l.askedAt.start();
            return;
        }
        if (goneMeanwhile(l.conn.get())) {
            l.fail(l.openedBy == m_serial);
            connect();
            return;
        }
        const QByteArray pid = QByteArray::number(m_pid);
        const char *const values[] = {pid.constData()};
        if (PQsendQueryParams(l.conn.get(), kLookSql, 1, nullptr, values, nullptr, nullptr, 0) != 1) {
            l.fail(l.openedBy == m_serial);
            return;
        }
        l.asking = true;
        l.askedBy = m_serial;
        l.askedAt.start();
    }

    WaitFor what() const { return m_what; }
    const QString &tool() const { return m_tool; }
    // Whether what() is the server's word (or its silence) in this wait,
    // rather than what the call waited for before.
    bool known() const { return m_known; }
    bool behind() const { return m_what != WaitFor::Server; }
    // A word came from the server: on the waiting connection, or to a look.
    void heard() { m_heardAt = m_clock.elapsed(); }
    // Nothing from the server since the wait began or its last word, not
    // even on a connection of the look's own.
    bool serverSilent() const { return m_clock.elapsed() - m_heardAt >= kServerSilentMs; }

private:
    void connect()
    {
        LookLink &l = t_look;
        if (l.failedAt.isValid() && l.failedAt.elapsed() < kLookRetryMs)
            return;
        // To the server the waiting connection reached, by its address: a
        // host name looked up again would block this thread (and the wait
        // window) for as long as the name server does not answer.
        const QByteArray text = withWaitBounds(chosenServer()).toUtf8();
        const QByteArray host = PQhost(m_waiting), address = PQhostaddr(m_waiting), port = PQport(m_waiting);
        std::vector<const char *> keys{"dbname"}, values{text.constData()};
        if (!host.isEmpty()) {
            keys.push_back("host");
            values.push_back(host.constData());
            // None for a socket of this computer's.
            if (!address.isEmpty()) {
                keys.push_back("hostaddr");
                values.push_back(address.constData());
            }
        }
        if (!port.isEmpty()) {
            keys.push_back("port");
            values.push_back(port.constData());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        l.conn.reset(PQconnectStartParams(keys.data(), values.data(), 1));
        l.openedBy = m_serial;
        if (!l.conn || PQstatus(l.conn.get()) == CONNECTION_BAD) {
            l.fail(true);
            return;
        }
        logServerWords(l.conn.get());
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
            // The look's own session ended: the waiting one's stands as it
            // was last told.
            l.fail(l.openedBy == m_serial);
            return;
        }
        if (PQisBusy(c)) {
            // Unanswered: the server is not answering this one either.
            if (l.askedAt.elapsed() > kLookAnswerMs) {
                m_what = WaitFor::Server;
                m_known = true;
            }
            if (l.askedAt.elapsed() > kLookGoneMs)
                l.fail(true);
            return;
        }
        const bool mine = l.asking && l.askedBy == m_serial;
        heard();
        while (PGresult *r = PQgetResult(c)) {
            if (mine && PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
                const bool behind = QByteArray(PQgetvalue(r, 0, 0)).toInt() > 0;
                const bool maintenance = behind && !PQgetisnull(r, 0, 1);
                m_what = maintenance ? WaitFor::Maintenance : behind ? WaitFor::OtherSave : WaitFor::Server;
                m_tool = maintenance ? maintenanceToolName(QByteArray(PQgetvalue(r, 0, 1)).toInt()) : QString();
                m_known = true;
            }
            PQclear(r);
        }
        l.asking = false;
        l.bounding = false;
        // Its session ended as it answered (the server's last word): asked
        // again on a new one.
        if (PQstatus(c) != CONNECTION_OK)
            l.fail(l.openedBy == m_serial);
        else if (mine)
            m_nextAt = m_clock.elapsed() + kLookEveryMs;
    }

    PGconn *m_waiting;
    int m_pid;
    quint64 m_serial;
    WaitFor m_what;
    QString m_tool;
    QElapsedTimer m_clock;
    qint64 m_nextAt = kLookAfterMs;
    qint64 m_heardAt = 0;
    bool m_known = false;
};

// A read given up ends within so long: by then its cancel has reached the
// server and the answer has come, or the connection is dropped, so that a
// cancel landing late never ends the next statement on it and a server
// that does not answer keeps nobody waiting.
constexpr int kCancelReachesMs = 2000;

// A cancel of what `c` runs now, sent on a thread of its own: it connects
// to the server and waits for it, which the window's thread must not.
class CancelAside {
public:
    explicit CancelAside(PGconn *c) : m_state(std::make_shared<std::atomic<State>>(State::Sending))
    {
        m_clock.start();
        PGcancel *k = PQgetCancel(c);
        if (!k) {
            *m_state = State::Failed;
            return;
        }
        std::thread([k, state = m_state] {
            char why[256];
            const bool landed = PQcancel(k, why, int(sizeof why)) == 1;
            PQfreeCancel(k);
            *state = landed ? State::Landed : State::Failed;
        }).detach();
    }
    bool landed() const { return *m_state == State::Landed; }
    // Past its time, or sure never to land.
    bool missed() const { return *m_state == State::Failed || m_clock.elapsed() >= kCancelReachesMs; }

private:
    enum class State { Sending, Landed, Failed };
    std::shared_ptr<std::atomic<State>> m_state;
    QElapsedTimer m_clock;
};

// Nothing more goes over `c`: the next call finds it gone and opens anew;
// its owner still closes it.
void drop(PGconn *c) { ::shutdown(PQsocket(c), SHUT_RDWR); }

} // namespace

void awaitAnswer(PGconn *c)
{
    if (!PQisBusy(c))
        return;
    const WaitScope wait(WaitScope::Read);
    Look look(c);
    // A wait ended before this answer was asked for (a statement of the
    // same call after the one cancelled) sends no cancel of its own.
    const bool endedBefore = waiting::ended() != WaitEnd::None;
    std::optional<CancelAside> cancel;
    bool letGo = false;
    for (;;) {
        const bool busy = PQisBusy(c);
        pollfd ready[2] = {{busy ? PQsocket(c) : -1, POLLIN, 0}, look.pollFd()};
        ::poll(ready, 2, waiting::nextAskMs());
        if (busy && PQconsumeInput(c) == 0)
            return;
        if (!PQisBusy(c) && (!cancel || cancel->landed()))
            return;
        if (cancel && cancel->missed()) {
            logError(QStringLiteral("cancel"), QStringLiteral("a read given up was not cancelled in time; its connection is dropped"));
            drop(c);
            return;
        }
        if (busy && (ready[0].revents & POLLIN))
            look.heard();
        look.step(short(ready[1].revents));
        // A server that says nothing, not even to the look, is not reached
        // any more (a cable cut): the call ends as a lost connection within
        // the time a new one is given.
        if (!cancel && look.serverSilent()) {
            waiting::serverSilent();
            drop(c);
            return;
        }
        if (!letGo && look.behind()) {
            // The cursors this thread holds idle may be what the other waits
            // for (a change of a table's form waits for every read of it,
            // and this call behind that change): they let go first.
            letGo = true;
            Cursor::releaseCursorsInTheWayOf(c);
        }
        if (!waiting::goesOn(look.what(), look.tool(), waiting::Ending::Cancels, look.known()) && !cancel
            && !endedBefore) {
            // Work the clerk did not ask for waits for no cancel either: its
            // connection goes, and the clerk's next call opens another.
            if (waiting::ended() == WaitEnd::Skipped) {
                drop(c);
                return;
            }
            // The refusal comes back as the statement's answer.
            cancel.emplace(c);
        }
    }
}

void closeLookConnection() { t_look = LookLink{}; }

struct AnswerWatch::Watch {
    explicit Watch(PGconn *c) : waiting(c), look(c, WaitFor::Server, QString()) {}
    PGconn *waiting;
    Look look;
    QElapsedTimer behind;  // since when it has waited behind another's work
};

AnswerWatch::AnswerWatch(PGconn *c) : m_watch(std::make_unique<Watch>(c)) {}

AnswerWatch::~AnswerWatch() = default;

void AnswerWatch::heard() { m_watch->look.heard(); }

AwaitedAnswer AnswerWatch::step()
{
    Watch &w = *m_watch;
    pollfd ready[2] = {{PQsocket(w.waiting), POLLIN, 0}, w.look.pollFd()};
    ::poll(ready, 2, 0);
    if (ready[0].revents & (POLLIN | POLLHUP | POLLERR))
        w.look.heard();
    w.look.step(short(ready[1].revents));
    if (w.look.serverSilent()) {
        logError(QStringLiteral("wait"), QStringLiteral("a list's page: the server said nothing for %1 ms, nor answered a look")
                                             .arg(kServerSilentMs));
        return AwaitedAnswer::Silent;
    }
    // Behind a maintenance the list waits as long as that runs, as a read
    // of the clerk's would; behind other work no longer than a read does.
    if (w.look.known() && (w.look.what() == WaitFor::OtherSave || w.look.what() == WaitFor::OtherWork)) {
        if (!w.behind.isValid())
            w.behind.start();
        if (w.behind.elapsed() >= kBusyTimeoutMs)
            return AwaitedAnswer::Busy;
    } else if (w.look.known()) {
        w.behind.invalidate();
    }
    return AwaitedAnswer::Coming;
}

void takeArrivedInput(PGconn *c, AnswerWatch *watch)
{
    if (!c)
        return;
    pollfd p{PQsocket(c), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0) {
        if (watch)
            watch->heard();
        PQconsumeInput(c);
    }
}

AwaitedAnswer watchAnswer(std::unique_ptr<AnswerWatch> &watch, bool awaited, PGconn *c)
{
    if (!awaited) {
        watch.reset();
        return AwaitedAnswer::Coming;
    }
    if (!watch)
        watch = std::make_unique<AnswerWatch>(c);
    return watch->step();
}

} // namespace db::server
