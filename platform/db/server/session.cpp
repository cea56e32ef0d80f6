#include "platform/db/server/session.h"

#include <poll.h>

#include <mutex>

#include "platform/db/database_setting.h"
#include "platform/db/db_error.h"
#include "platform/db/connection_pool.h"
#include "platform/db/lost_connection.h"
#include "platform/db/server/round_trips.h"
#include "platform/db/server/connect.h"
#include "platform/db/server/libpq.h"

namespace db {

namespace {

thread_local ServerSession t_server;

} // namespace

ServerSession &threadSession() { return t_server; }

bool boundIdleTransaction(Connection &c, int ms, const QString &before)
{
    const bool taken = c.select(before + server::idleBoundStatement(ms)).rowCount() > 0;
    if (taken)
        t_server.idleBoundMs = ms == server::kIdleInTransactionMs ? 0 : ms;
    return taken;
}

void openSession(ServerSession &s)
{
    const bool afterLoss = s.link && s.conninfo == chosenServer();
    // The Connections on it stay on the new one.
    const int users = s.users;
    s.close();
    s.users = users;
    const QString name = QStringLiteral("marovel-server-%1").arg(nextConnectionSerial());
    try {
        server::Link link = server::openServerConnection(chosenServer());
        server::boundSession(link.get());
        s.name = name;
        s.link = std::move(link);
        s.conninfo = chosenServer();
    } catch (const DbError &e) {
        // Told as what the call is to the user (a read could not read,
        // anything else saved nothing), the loss first where there was one.
        if (e.nativeCode() == DbError::kNoConnection)
            throw refusedConnection(e, waiting::callOfThisWait(), afterLoss);
        throw;
    }
}

void reopenBeforeBegin(ServerSession &s)
{
    if (s.transactions == 0 && !SessionWork::any() && knownToBeGone(s))
        openSession(s);
}

void takeUnasked(PGconn *c)
{
    if (!c || PQstatus(c) == CONNECTION_BAD || PQisBusy(c) || PQpipelineStatus(c) != PQ_PIPELINE_OFF)
        return;
    // All that is there: the server's last word comes before the end of
    // the connection, which libpq sees only at a read of its own. Each
    // message is taken as it is read (PQisBusy), a farewell kept.
    for (int reads = 0; reads < 8; ++reads) {
        pollfd p{PQsocket(c), POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || PQconsumeInput(c) == 0)
            return;
        PQisBusy(c);
    }
}

bool knownToBeGone(ServerSession &s)
{
    if (s.name.isEmpty() || s.lost || s.conninfo != chosenServer() || !s.link)
        return true;
    PGconn *c = s.link.get();
    if (!c || PQstatus(c) == CONNECTION_BAD)
        return true;
    if (s.unanswered)
        return false;
    // What came unasked is a notice, or the end of the connection.
    takeUnasked(c);
    return PQstatus(c) == CONNECTION_BAD;
}

bool reopenIfGone(ServerSession &s)
{
    if (s.transactions > 0 || !opensAnewBetweenCalls())
        return false;
    if (knownToBeGone(s))
        openSession(s);
    return true;
}

QString enterSession()
{
    ServerSession &s = t_server;
    if (!s.name.isEmpty() && s.unanswered) {
        // The answer came while the program went on; nobody waits for it.
        s.unanswered = false;
        if (PGconn *c = s.link.get())
            while (PGresult *answer = server::pq::nextResult(c))
                PQclear(answer);
    }
    // A session found gone is opened anew by the first call, which knows
    // what it is: a read's wait for it may be given up, and a refusal is
    // said in the call's words.
    ++s.users;
    return s.name;
}

void sendAhead(const QString &sql)
{
    ServerSession &s = t_server;
    if (currentEngine() != Engine::Server || s.name.isEmpty() || s.lost || s.unanswered || s.users > 0 || s.transactions > 0
        || s.conninfo != chosenServer())
        return;
    PGconn *c = s.link.get();
    if (!c || PQtransactionStatus(c) != PQTRANS_IDLE)
        return;
    if (PQsendQuery(c, sql.toUtf8().constData())) {
        s.unanswered = true;
        countSent();
    }
}

void leaveSession() { --t_server.users; }

namespace {

// The server database whose generation the writes check.
std::mutex g_watchedLock;
QString g_watched;

} // namespace

void watchSchemaGeneration()
{
    const std::lock_guard<std::mutex> hold(g_watchedLock);
    g_watched = chosenServer();
}

bool schemaGenerationWatched()
{
    const std::lock_guard<std::mutex> hold(g_watchedLock);
    return !g_watched.isEmpty() && g_watched == chosenServer();
}

} // namespace db
