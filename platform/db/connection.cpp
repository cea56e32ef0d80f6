#include "platform/db/connection.h"

#include <QSqlDriver>

#include "platform/db/dialect.h"
#include "platform/db/database_setting.h"
#include "platform/db/db_error.h"
#include "platform/db/transaction.h"
#include "platform/db/file/connections.h"
#include "platform/db/file/statements.h"
#include "platform/db/file/reads_after.h"
#include "platform/db/connection_pool.h"
#include "platform/db/prepare_ahead.h"
#include "platform/db/server/whole_query.h"
#include "platform/db/server/reads.h"
#include "platform/db/server/reads_after.h"
#include "platform/db/server/readers.h"
#include "platform/db/server/session.h"
#include "platform/db/server/statements.h"
#include "platform/db/server/answer_wait.h"
#include "platform/db/waits.h"

namespace db {

Connection::Connection()
{
    waiting::refuseInsideWait();
    waitForPrepared();
    checkNoWriteTransaction();
    if (currentEngine() == Engine::Server) {
        takeServerSession();
        return;
    }
    const QString file = databaseFile();
    if (!reuse(file))
        open(file);
    m_keep = true;
}

Connection::Connection(const QString &file)
{
    waitForPrepared();
    open(file);
}

Connection::~Connection()
{
    if (m_engine == Engine::Server) {
        // The thread's connection stays open for the next action.
        leaveSession();
        return;
    }
    if (!m_db.isValid())
        return;
    if (m_keep && file::keepIdle(m_db, m_name, m_identity))
        return;
    closeConnection(m_db, m_name);
}

const Dialect &Connection::dialect() const { return dialectOf(m_engine); }

DbError Connection::errorOf(const QSqlError &e, const QString &sql) const { return errorFrom(e, sql, m_engine); }

QSqlQuery Connection::exec(const QString &sql, const QVariantList &params)
{
    const WaitScope wait(WaitScope::Write);
    if (m_engine == Engine::Server)
        return server::wholeQuery(server::run(*this, sql, params, Call::Write));
    return file::exec(*this, sql, params);
}

int Connection::execute(const QString &sql, const QVariantList &params, Refusal refusal)
{
    const WaitScope wait(WaitScope::Write);
    if (m_engine != Engine::Server)
        return exec(sql, params).numRowsAffected();
    const server::pq::Result r = server::run(*this, sql, params, Call::Write, refusal);
    return QByteArrayView(PQcmdTuples(r.get())).toInt();
}

RowArray Connection::select(const QString &sql, const QVariantList &params)
{
    return selectRange(sql, params, 0, -1);
}

RowArray Connection::select(const QString &sql, const QVariantList &params, ValuesAs as)
{
    if (m_engine == Engine::Server && as == ValuesAs::Binary)
        return server::selectBinary(*this, sql, params);
    return select(sql, params);
}

RowArray Connection::selectRange(const QString &sql, const QVariantList &params, qint64 skip, qint64 count,
                                 bool *more)
{
    const WaitScope wait(WaitScope::Read);
    if (m_engine == Engine::Server)
        return server::selectRange(*this, sql, params, skip, count, more);
    return file::selectRange(*this, sql, params, skip, count, more);
}

RowArray Connection::selectAfter(const QString &sql, const QVariantList &params, const RowArray &read, qint64 count,
                                 bool *more)
{
    const WaitScope wait(WaitScope::Read);
    if (m_engine == Engine::Server)
        return server::selectAfter(*this, sql, params, read, count, more);
    return file::selectAfter(*this, sql, params, read, count, more);
}

CellRows Connection::selectAfter(const QString &sql, const QVariantList &params, const CellRows &read, qint64 count,
                                 bool *more)
{
    const WaitScope wait(WaitScope::Read);
    if (m_engine == Engine::Server)
        return server::selectAfter(*this, sql, params, read, count, more);
    return file::selectAfter(*this, sql, params, read, count, more);
}

QVariant Connection::scalar(const QString &sql, const QVariantList &params)
{
    const WaitScope wait(WaitScope::Read);
    if (m_engine == Engine::Server) {
        const server::Rows rows = server::readAll(*this, sql, params);
        if (rows.count() > 0 && rows.columnCount() > 0)
            return rows.value(0, 0);
        return {};
    }
    QSqlQuery q = file::exec(*this, sql, params);
    if (q.next())
        return q.value(0);
    return {};
}

bool Connection::prepares(const QString &sql, QString *why)
{
    if (m_engine != Engine::Server) {
        QSqlQuery q(m_db);
        if (q.prepare(sql))
            return true;
        if (why)
            *why = q.lastError().text();
        return false;
    }
    ServerSession &s = threadSession();
    if (reopenIfGone(s))
        ServerSessionAccess::useSessionConnection(*this);
    PGconn *conn = s.link.get();
    const server::pq::Result prepared = server::pq::prepare(conn, "", server::pq::numbered(sql, nullptr).constData());
    if (server::pq::succeeded(prepared.get()))
        return true;
    if (why)
        *why = QString::fromUtf8(PQresultErrorMessage(prepared.get()));
    return false;
}

void Connection::execScript(const QString &script)
{
    const WaitScope wait(WaitScope::Write);
    if (m_engine == Engine::Server) {
        for (const QString &statement : dialect().statements(script))
            exec(statement);
        return;
    }
    file::execScript(*this, script);
}

QStringList Connection::tables() { return dialect().tables(*this); }

bool Connection::hasTable(const QString &table) { return dialect().hasTable(*this, table); }

std::vector<ColumnInfo> Connection::columns(const QString &table) { return dialect().columnInfo(*this, table); }

int connectionsInUse()
{
    // Only this program's own connections (a caller's, a test's, are not).
    const QStringList names = QSqlDatabase::connectionNames();
    const auto own = std::count_if(names.cbegin(), names.cend(), [](const QString &n) {
        return n.startsWith(QLatin1String("marovel-")) && !n.startsWith(QLatin1String("marovel-test-"));
    });
    return int(qsizetype(own) - file::idleConnections() + server::openLinks() - spareReaders()
               - (threadSession().link ? 1 : 0));
}

void closeIdleConnections()
{
    file::closeIdleConnections();
    threadSession().close();
    closeSpareReaders();
    server::closeLookConnection();
}

bool Connection::reuse(const QString &file)
{
    std::optional<file::OpenedFile> idle = file::takeIdle(file);
    if (!idle)
        return false;
    m_name = idle->name;
    m_db = idle->db;
    m_identity = idle->identity;
    return true;
}

void Connection::open(const QString &file)
{
    file::OpenedFile opened = file::openFile(file);
    m_name = opened.name;
    m_db = opened.db;
    m_identity = opened.identity;
}

void Connection::takeServerSession()
{
    m_engine = Engine::Server;
    m_name = enterSession();
}

void sendUnanswered(const QString &sql) { sendAhead(sql); }

} // namespace db
