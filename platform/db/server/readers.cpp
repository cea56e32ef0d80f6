#include "platform/db/server/readers.h"

#include <poll.h>

#include <algorithm>

#include "platform/db/connection_pool.h"
#include "platform/db/database_setting.h"
#include "platform/db/db_error.h"
#include "platform/db/server/connect.h"
#include "platform/db/server/libpq.h"

namespace db {

namespace {

constexpr size_t kIdleReaders = 2;
// Reads of what has come on a connection let go, at most, to find its
// answers whole.
constexpr int kReadsToFindAnAnswer = 64;

thread_local KeptConnections<ServerReader> t_readers;
thread_local QHash<QString, ReaderTypes> t_readerTypes;

// Reads the answer to the rollback a cursor sent as it let go: true when
// the connection is back in no transaction, with nothing left to read.
bool rolledBack(ServerReader &r)
{
    r.rollingBack = false;
    r.pageAhead = false;
    PGconn *c = r.link.get();
    if (!c)
        return false;
    if (PQpipelineStatus(c) != PQ_PIPELINE_OFF) {
        // A page asked ahead, then the rollback: its answer is the last.
        const server::pq::Result last = server::pq::takeAfter(c);
        return last && PQresultStatus(last.get()) == PGRES_COMMAND_OK && PQstatus(c) == CONNECTION_OK
               && PQpipelineStatus(c) == PQ_PIPELINE_OFF && PQtransactionStatus(c) == PQTRANS_IDLE;
    }
    bool ok = true;
    while (PGresult *answer = server::pq::nextResult(c)) {
        ok = ok && PQresultStatus(answer) == PGRES_COMMAND_OK;
        PQclear(answer);
    }
    return ok && PQstatus(c) == CONNECTION_OK && PQtransactionStatus(c) == PQTRANS_IDLE;
}

// Nothing is in progress on it and no transaction open: a cursor may
// begin there. One left otherwise is never handed out.
bool readyForACursor(const ServerReader &r)
{
    PGconn *c = r.link.get();
    return c && PQstatus(c) == CONNECTION_OK && PQpipelineStatus(c) == PQ_PIPELINE_OFF
           && PQtransactionStatus(c) == PQTRANS_IDLE;
}

// The rollback's answer has come (or none was awaited): taking the
// connection waits for nothing. All that has come is read first: a page
// asked before the rollback comes in more than one read.
bool answered(ServerReader &r)
{
    if (!r.rollingBack)
        return true;
    PGconn *c = r.link.get();
    for (int reads = 0; c && reads < kReadsToFindAnAnswer; ++reads) {
        if (PQconsumeInput(c) == 0 || PQisBusy(c) == 0)
            return true;
        pollfd more{PQsocket(c), POLLIN, 0};
        if (::poll(&more, 1, 0) <= 0)
            return false;
    }
    return !c;
}

} // namespace

ServerReader newReader()
{
    const QString name = QStringLiteral("marovel-reader-%1").arg(nextConnectionSerial());
    ServerReader reader;
    reader.conninfo = chosenServer();
    reader.name = name;
    reader.link = server::openServerConnection(chosenServer());
    server::boundSession(reader.link.get());
    return reader;
}

ServerReader takeReader()
{
    auto &idle = t_readers.list;
    for (auto it = idle.begin(); it != idle.end();) {
        if (it->conninfo == chosenServer() && it->link) {
            ++it;
            continue;
        }
        it = idle.erase(it);
    }
    // A list refilled lets its cursor go just before it opens the next: the
    // connection let go is still rolling back, and another that is not
    // saves a wait for the server's answer. The first such refill opens the
    // second connection kept.
    auto ready = std::find_if(idle.rbegin(), idle.rend(), answered);
    size_t at = 0;
    if (ready != idle.rend()) {
        at = size_t(std::distance(idle.begin(), ready.base()) - 1);
    } else {
        // Else the one let go first, the likeliest to have its answer by
        // now; never one whose page is still on its way.
        const auto waitable = std::find_if(idle.begin(), idle.end(), [](const ServerReader &r) { return !r.pageAhead; });
        if (idle.size() < kIdleReaders || waitable == idle.end())
            return newReader();
        at = size_t(std::distance(idle.begin(), waitable));
    }
    ServerReader r = std::move(idle[at]);
    idle.erase(idle.begin() + qsizetype(at));
    if ((!r.rollingBack || rolledBack(r)) && readyForACursor(r))
        return r;
    r.close();
    return newReader();
}

void giveBackReader(ServerReader r, bool healthy)
{
    if (!healthy || r.conninfo != chosenServer() || !r.link || t_readers.list.size() >= kIdleReaders)
        return;
    t_readers.list.push_back(std::move(r));
}

int spareReaders() { return int(t_readers.list.size()); }

void closeSpareReaders()
{
    t_readers.close();
    t_readerTypes.clear();
}

ReaderTypes &readerTypes(const QString &conninfo) { return t_readerTypes[conninfo]; }

QString server::transactionStatus(qint64 xid)
{
    ServerReader reader = takeReader();
    const QByteArray sql = "select txid_status(" + QByteArray::number(xid) + ")";
    const pq::Result r = pq::exec(reader.link.get(), sql.constData());
    const bool ok = pq::succeeded(r.get()) && PQntuples(r.get()) == 1;
    const QString status = ok ? QString::fromUtf8(PQgetvalue(r.get(), 0, 0)) : QString();
    giveBackReader(std::move(reader), ok);
    if (!ok)
        throw DbError(QStringLiteral("txid_status"));
    return status;
}

} // namespace db
