#include "platform/db/db.h"
#include "platform/db/dialect.h"
#include "platform/db/round_trips.h"
#include "platform/db/server_libpq.h"
#include "platform/db/server_query.h"
#include "platform/db/server_reads.h"
#include "platform/db/server_statement.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>

#include <sqlite3.h>
#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

DbError::DbError(const QString &text, int nativeCode, bool duplicateKey, const QString &statement)
    : std::runtime_error(text.toStdString()), m_text(text), m_code(nativeCode),
      m_duplicate(duplicateKey), m_statement(statement)
{
}

bool DbError::refusesRow() const
{
    const int primary = m_code & 0xff;
    return m_duplicate || primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH || primary == SQLITE_TOOBIG;
}

namespace db {

// A connection lost in the middle of a write transaction (or found lost):
// the server keeps nothing of it.
DbError lostError(const QString &serverText, const QString &statement);

namespace {

QString g_file;
Engine g_engine = Engine::File;
QString g_conninfo;
std::atomic<int> g_serial{0};
std::atomic<qint64> g_sent{0};

sqlite3 *rawHandle(QSqlDatabase &d)
{
    QVariant v = d.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.data());
    return nullptr;
}

// The primary message of a server error: the driver's text is the
// server's whole report ("ERROR:  <message>", then lines such as
// "CONTEXT:  PL/pgSQL function ... at RAISE" naming the trigger) with the
// state code "(P0001)" appended; only the message is the trigger's words.
QString raisedMessage(const QString &text)
{
    static const QRegularExpression severity(QStringLiteral(R"(^\s*[A-Z]+:\s+)"));
    static const QRegularExpression field(QStringLiteral(R"(\n(?:[A-Z]+:\s|LINE \d+:|\([0-9A-Z]{5}\)\s*$))"));
    QString t = text;
    t.remove(severity);
    const qsizetype end = t.indexOf(field);
    if (end >= 0)
        t.truncate(end);
    return t.trimmed();
}

DbError errorFrom(const QSqlError &e, const QString &statement, Engine engine = Engine::File)
{
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    const ErrorKind kind = dialectOf(engine).classify(e.nativeErrorCode(), text);
    if (engine == Engine::File) {
        const int code = e.nativeErrorCode().toInt();
        logError(statement, text, code);
        return DbError(kind == ErrorKind::DiskFull ? diskFullText(text) : text, code,
                       kind == ErrorKind::DuplicateKey, statement);
    }
    // The server's errors read as the file's where the program tells them
    // apart: a duplicate key, and a writer's wait that ran out.
    logError(statement, text, 0);
    // A trigger's own refusal (raise exception) is shown in its own words, as
    // the file's raise() is, without the server's severity and state code.
    if (e.nativeErrorCode() == QLatin1String("P0001"))
        return DbError(raisedMessage(text), 0, false, statement);
    switch (kind) {
    case ErrorKind::DuplicateKey: return DbError(text, SQLITE_CONSTRAINT_UNIQUE, true, statement);
    case ErrorKind::Busy: return DbError(QString::fromUtf8(sqlite3_errstr(SQLITE_BUSY)), SQLITE_BUSY, false, statement);
    case ErrorKind::ConnectionLost: return lostError(text, statement);
    // Read as the file's damage, so the login offers its repair (which
    // then tells what to do on a server).
    case ErrorKind::Damaged: return DbError(text, SQLITE_CORRUPT, false, statement);
    case ErrorKind::DiskFull: return DbError(diskFullText(text), SQLITE_FULL, false, statement);
    case ErrorKind::RowRefused: return DbError(text, SQLITE_CONSTRAINT, false, statement);
    case ErrorKind::Other: break;
    }
    return DbError(text, 0, false, statement);
}

QVariant bindable(const QVariant &v)
{
    // Qt binds a null QString as NULL; the program stores empty text instead.
    if (v.metaType().id() == QMetaType::QString && v.toString().isNull())
        return QVariant(QString(""));
    return v;
}

} // namespace

// The busy handler of every connection: waits up to kBusyTimeoutMs.
int waitForLock(void *handle, int count);

void setDatabaseFile(const QString &path)
{
    closeIdleConnections();
    g_file = path;
    g_engine = Engine::File;
    g_conninfo.clear();
}
QString databaseFile() { return g_file; }

void useDatabase(const DatabaseChoice &choice)
{
    closeIdleConnections();
    g_file = choice.file;
    g_engine = choice.engine;
    g_conninfo = choice.engine == Engine::Server ? choice.conninfo : QString();
}

DatabaseChoice currentDatabase() { return {g_engine, g_file, g_conninfo}; }

Engine currentEngine() { return g_engine; }

const Dialect &currentDialect() { return dialectOf(g_engine); }

qint64 statementsSent() { return g_sent.load(std::memory_order_relaxed); }

QString connectionLostText()
{
    return QStringLiteral("與資料庫的連線中斷, 此次作業未完成, 未儲存任何資料。請再試一次!");
}

DbError lostError(const QString &serverText, const QString &statement)
{
    DbError e(withServerText(connectionLostText(), serverText), DbError::kConnectionLost, false, statement);
    e.setServerText(serverText);
    return e;
}

QString withServerText(const QString &words, const QString &serverText)
{
    // The driver's text is the server's (or libpq's) report, several lines
    // in English: after the program's words, as the detail.
    QString detail = serverText;
    detail.remove(QRegularExpression(QStringLiteral(R"(\(\w{5}\)\s*$)")));
    detail = detail.simplified();
    if (detail.isEmpty() || words.contains(detail))
        return words;
    return words + QStringLiteral("\n\n伺服器訊息: ") + detail;
}

QString databaseDisplayText()
{
    if (g_engine == Engine::File)
        return QStringLiteral("資料庫檔案: ") + QDir::toNativeSeparators(g_file);
    try {
        Connection c;
        const RowArray r = c.select(QStringLiteral(
            "select current_database(), coalesce(host(inet_server_addr()), ''), inet_server_port()"));
        const QString host = r.text(1, 0).isEmpty() ? QStringLiteral("本機") : r.text(1, 0);
        const QString port = r.text(2, 0).isEmpty() ? QString() : QStringLiteral(":") + r.text(2, 0);
        return QStringLiteral("資料庫伺服器: %1 (%2%3)").arg(r.text(0, 0), host, port);
    } catch (const DbError &) {
        return QStringLiteral("資料庫伺服器: ") + g_conninfo;
    }
}

QString logFile()
{
    if (g_file.isEmpty())
        return QString();
    return QFileInfo(g_file).absolutePath() + QStringLiteral("/Marovel.log");
}

void logError(const QString &statement, const QString &engineText, int nativeCode)
{
    const QString path = logFile();
    if (path.isEmpty())
        return;
    auto oneLine = [](const QString &s) {
        const QString line = s.simplified();
        return line.size() > 2000 ? line.left(2000) + QStringLiteral("…") : line;
    };
    const QString line = QStringLiteral("%1 WARNING database error %2: %3 | %4\n")
                             .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                             .arg(nativeCode)
                             .arg(oneLine(engineText), oneLine(statement));
    // One append per line, so several workstations' lines never interleave.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(line.toUtf8());
}

namespace {

// Which file a path names now: after a restore or a compaction renamed
// another file into place, a connection kept open on the one before would
// read and write a file nobody opens any more.
std::optional<FileIdentity> identityOf(const QString &file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return std::nullopt;
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

// The data folder's connections let go last, kept open for the next action:
// opening one reads and parses the whole schema, the most of what a small
// read costs. An idle connection runs no statement and holds no lock.
struct IdleConnection {
    QString file;
    QString name;
    QSqlDatabase db;
    std::optional<FileIdentity> identity;
};
constexpr size_t kIdleConnections = 2;

void closeConnection(QSqlDatabase &db, const QString &name)
{
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

// Connections kept open for the next use, closed with the thread.
template <class Kept>
struct KeptConnections {
    std::vector<Kept> list;
    void close()
    {
        for (Kept &c : list)
            closeConnection(c.db, c.name);
        list.clear();
    }
    ~KeptConnections() { close(); }
};
thread_local KeptConnections<IdleConnection> t_idle;

// Running no statement, in no transaction, with nothing attached: as a new
// connection would be.
bool reusable(sqlite3 *h)
{
    return h && sqlite3_get_autocommit(h) != 0 && sqlite3_next_stmt(h, nullptr) == nullptr
           && sqlite3_db_name(h, 2) == nullptr;
}

} // namespace

namespace {

// This thread's server connection, kept open from action to action. What
// the server holds per session is kept here, shared by every Connection of
// the thread: whether a write transaction is open and whether a statement
// in it failed.
struct ServerSession {
    QString conninfo;
    QString name;
    QSqlDatabase db;
    bool lost = false;
    int transactions = 0;
    bool aborted = false;
    // The open write transaction's number, to ask the server what became of
    // it when the connection is lost at its commit.
    qint64 xid = 0;
    // Per statement, which of its values the server takes as no text.
    QHash<QString, QList<bool>> textless;
    // Per type an extension made (citext), whether it is text.
    QHash<Oid, bool> textTypes;
    // A statement sent ahead (sendAhead) whose answer is still to be read.
    bool ahead = false;
    // The Connections of the thread on the session now.
    int users = 0;
    void close()
    {
        if (!name.isEmpty())
            closeConnection(db, name);
        textless.clear();
        textTypes.clear();
        name.clear();
        lost = false;
        transactions = 0;
        aborted = false;
        xid = 0;
        ahead = false;
    }
    ~ServerSession() { close(); }
};
thread_local ServerSession t_server;

// This thread's spare server connections for cursors. A cursor reads in a
// read-only transaction of its own beside the connection every action
// uses (which may open a write transaction meanwhile); the connection then
// waits here for the next cursor, in no transaction.
struct ServerReader {
    QString conninfo;
    QString name;
    QSqlDatabase db;
    // The last cursor's rollback was sent and its answer is still to be
    // read: a cursor does not wait for it as it lets go.
    bool rollingBack = false;
    // As the session's: per statement, which values the server takes as no
    // text; per type an extension made, whether it is text.
    QHash<QString, QList<bool>> textless;
    QHash<Oid, bool> textTypes;
};
constexpr size_t kIdleReaders = 2;

thread_local KeptConnections<ServerReader> t_readers;

// Connections are closed before the application (and the engine's
// drivers) go.
void closeAtExit()
{
    static std::once_flag cleanup;
    if (QCoreApplication *app = QCoreApplication::instance(); app && app->thread() == QThread::currentThread())
        std::call_once(cleanup, [] { qAddPostRoutine(closeIdleConnections); });
}

} // namespace

int connectionsInUse()
{
    // Only this program's own connections (a caller's, a test's, are not).
    const QStringList names = QSqlDatabase::connectionNames();
    const auto own = std::count_if(names.cbegin(), names.cend(), [](const QString &n) {
        return n.startsWith(QLatin1String("marovel-")) && !n.startsWith(QLatin1String("marovel-test-"));
    });
    return int(qsizetype(own) - qsizetype(t_idle.list.size())
               - qsizetype(t_readers.list.size()) - (t_server.name.isEmpty() ? 0 : 1));
}

void closeIdleConnections()
{
    t_idle.close();
    t_server.close();
    t_readers.close();
}

namespace {

// The work prepareAhead started: the thread doing it and, once it is done,
// what it leaves for the thread that started it.
struct Prepared {
    std::thread worker;
    std::thread::id owner;
    QThread *ownerThread = nullptr;
    std::optional<DbError> error;
    // The server connection it opened, with what its session knows.
    QString conninfo, name;
    QSqlDatabase db;
    bool ahead = false;
    QHash<QString, QList<bool>> textless;
    QHash<Oid, bool> textTypes;
};
std::atomic<Prepared *> g_prepared{nullptr};

} // namespace

void prepareAhead(std::function<void()> prepare)
{
    waitForPrepared();
    auto *p = new Prepared;
    p->owner = std::this_thread::get_id();
    p->ownerThread = QThread::currentThread();
    p->worker = std::thread([p, prepare = std::move(prepare)] {
        try {
            prepare();
        } catch (const DbError &e) {
            p->error = e;
        } catch (const std::exception &e) {
            p->error = DbError(QString::fromUtf8(e.what()));
        }
        // The connection goes to the thread that asked, as this thread's
        // would be: open, in no transaction.
        ServerSession &s = t_server;
        if (!s.name.isEmpty() && !s.lost && s.transactions == 0 && s.users == 0 && s.db.isOpen()) {
            if (QSqlDriver *driver = s.db.driver())
                driver->moveToThread(p->ownerThread);
            p->conninfo = s.conninfo;
            p->name = s.name;
            p->db = s.db;
            p->ahead = s.ahead;
            p->textless = s.textless;
            p->textTypes = s.textTypes;
            s.name.clear();
            s.db = QSqlDatabase();
        }
        closeIdleConnections();
    });
    g_prepared.store(p);
}

void waitForPrepared()
{
    Prepared *p = g_prepared.load();
    if (!p || p->owner != std::this_thread::get_id())
        return;
    g_prepared.store(nullptr);
    const std::unique_ptr<Prepared> done(p);
    done->worker.join();
    if (!done->name.isEmpty()) {
        ServerSession &s = t_server;
        s.close();
        s.conninfo = done->conninfo;
        s.name = done->name;
        s.db = done->db;
        s.ahead = done->ahead;
        s.textless = done->textless;
        s.textTypes = done->textTypes;
        closeAtExit();
    }
    if (done->error)
        throw *done->error;
}

Connection::Connection()
{
    waitForPrepared();
    if (g_engine == Engine::Server) {
        takeServerSession();
        return;
    }
    if (!reuse(g_file))
        open(g_file);
    m_keep = true;
}

const Dialect &Connection::dialect() const { return dialectOf(m_engine); }

namespace {

// The connection text with `settings` ("-c name=value ...") added to the
// options it gives the server itself, so that they cost no statement after
// the connect; empty when its options may come from elsewhere (a service
// file, the environment), which options given here would replace.
QString withServerSettings(const QString &conninfo, const QString &settings)
{
    if (qEnvironmentVariableIsSet("PGSERVICE") || qEnvironmentVariableIsSet("PGOPTIONS")
        || conninfo.contains(QLatin1String("://")))
        return QString();
    char *error = nullptr;
    PQconninfoOption *given = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!given) {
        PQfreemem(error);
        return QString();
    }
    bool service = false;
    QString options;
    for (PQconninfoOption *o = given; o->keyword; ++o) {
        if (!o->val)
            continue;
        if (qstrcmp(o->keyword, "service") == 0)
            service = true;
        else if (qstrcmp(o->keyword, "options") == 0)
            options = QString::fromUtf8(o->val);
    }
    PQconninfoFree(given);
    if (service)
        return QString();
    QString value = (options.isEmpty() ? QString() : options + QLatin1Char(' ')) + settings;
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return conninfo + QStringLiteral(" options='") + value + QLatin1Char('\'');
}

// The keys a section of the service files libpq reads gives, as libpq
// looks for them: the user's file, then the system's.
QSet<QByteArray> serviceKeys(const QString &service)
{
    QStringList files;
    files << (qEnvironmentVariableIsSet("PGSERVICEFILE") ? qEnvironmentVariable("PGSERVICEFILE")
                                                         : QDir::homePath() + QStringLiteral("/.pg_service.conf"));
    const QString sysconf = qEnvironmentVariable("PGSYSCONFDIR", QStringLiteral("/etc/postgresql-common"));
    files << sysconf + QStringLiteral("/pg_service.conf");
    QSet<QByteArray> keys;
    for (const QString &path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        bool inside = false;
        bool found = false;
        while (!f.atEnd()) {
            const QByteArray line = f.readLine().trimmed();
            if (line.startsWith('[')) {
                inside = line == '[' + service.toUtf8() + ']';
                found = found || inside;
                continue;
            }
            const qsizetype eq = line.indexOf('=');
            if (inside && eq > 0 && !line.startsWith('#'))
                keys.insert(line.left(eq).trimmed());
        }
        // libpq reads the first file that has the section.
        if (found)
            break;
    }
    return keys;
}

// The connection text with what bounds every wait for a server that stops
// answering (a cable pulled, a server without power sends no reset):
// connecting, and unacknowledged data or unanswered keepalive probes while
// connected, each given up on after so long. What the setting (or its
// service, or the environment) gives itself stays.
QString withWaitBounds(const QString &conninfo)
{
    static const std::pair<const char *, const char *> bounds[] = {
        {"connect_timeout", "10"},   {"keepalives", "1"},      {"keepalives_idle", "10"},
        {"keepalives_interval", "5"}, {"keepalives_count", "3"}, {"tcp_user_timeout", "20000"},
    };
    char *error = nullptr;
    PQconninfoOption *given = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!given) {
        PQfreemem(error);
        return conninfo;
    }
    QSet<QByteArray> set;
    QString service;
    for (PQconninfoOption *o = given; o->keyword; ++o)
        if (o->val) {
            set.insert(o->keyword);
            if (qstrcmp(o->keyword, "service") == 0)
                service = QString::fromUtf8(o->val);
        }
    PQconninfoFree(given);
    if (service.isEmpty())
        service = qEnvironmentVariable("PGSERVICE");
    if (!service.isEmpty())
        for (const QByteArray &key : serviceKeys(service))
            set.insert(key);
    if (qEnvironmentVariableIsSet("PGCONNECT_TIMEOUT"))
        set.insert("connect_timeout");
    QString out = conninfo;
    for (const auto &[key, value] : bounds)
        if (!set.contains(key))
            out += QStringLiteral(" %1=%2").arg(QLatin1String(key), QLatin1String(value));
    return out.trimmed();
}

// What a refused or failed connection means to the user, in the program's
// words, with the driver's text as the detail: nothing was done, and where
// the usual causes lie.
QString connectFailureText(const QString &conninfo, const QString &driverText)
{
    QString host = qEnvironmentVariable("PGHOST");
    QString user = qEnvironmentVariable("PGUSER");
    char *error = nullptr;
    if (PQconninfoOption *given = PQconninfoParse(conninfo.toUtf8().constData(), &error)) {
        for (PQconninfoOption *o = given; o->keyword; ++o) {
            if (o->val && qstrcmp(o->keyword, "host") == 0)
                host = QString::fromUtf8(o->val);
            if (o->val && qstrcmp(o->keyword, "user") == 0)
                user = QString::fromUtf8(o->val);
        }
        PQconninfoFree(given);
    } else {
        PQfreemem(error);
    }
    const QString where = host.isEmpty() || host.startsWith(QLatin1Char('/')) ? QStringLiteral("本機")
                                                                              : QStringLiteral("「%1」").arg(host);
    const QString nothing = QStringLiteral("此次作業未執行, 未儲存任何資料。");
    QString words;
    if (driverText.contains(QLatin1String("no password supplied"))) {
        words = QStringLiteral("資料庫伺服器%1要求密碼, 但找不到這部電腦連線到%1的密碼。%2"
                               "密碼應寫在 ~/.pgpass (或 PGPASSFILE 指定的檔案) 中, "
                               "其主機名稱須與 Marovel.conf 所寫的完全相同。")
                    .arg(where, nothing);
    } else if (driverText.contains(QLatin1String("password authentication failed"))) {
        words = QStringLiteral("資料庫伺服器%1不接受使用者「%2」的密碼 (~/.pgpass 中的密碼有誤)。%3")
                    .arg(where, user, nothing);
    } else if (driverText.contains(QLatin1String("pg_hba.conf"))) {
        words = QStringLiteral("資料庫伺服器%1不允許這部電腦或這位使用者連線 (伺服器的 pg_hba.conf)。%2")
                    .arg(where, nothing);
    } else if (driverText.contains(QLatin1String("does not exist"))) {
        words = QStringLiteral("資料庫伺服器%1上找不到 Marovel.conf 所指定的資料庫或使用者。%2").arg(where, nothing);
    } else {
        words = QStringLiteral("無法連線到資料庫伺服器%1, %2請確認伺服器電腦已開機、資料庫伺服器已啟動、"
                               "網路連線正常後再試一次。")
                    .arg(where, nothing);
    }
    return withServerText(words, driverText);
}

// A new connection to the chosen server database, named `name`, with the
// connection text `conninfo` (g_conninfo, or it with settings added);
// throws DbError when the driver is missing or the server refuses.
QSqlDatabase openServerConnection(const QString &name, const QString &conninfo = g_conninfo)
{
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    if (!d.isValid()) {
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        const QString text = QStringLiteral("無法使用資料庫伺服器: Qt 的 PostgreSQL 驅動程式 (QPSQL) 未安裝");
        logError(QStringLiteral("connect"), text);
        throw DbError(text);
    }
    d.setConnectOptions(withWaitBounds(conninfo));
    if (!d.open()) {
        const QSqlError e = d.lastError();
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        const QString driverText = (e.databaseText().isEmpty() ? e.text() : e.databaseText()).trimmed();
        // The connection text holds no password: it may be logged.
        logError(QStringLiteral("connect ") + g_conninfo, driverText);
        throw DbError(connectFailureText(conninfo, driverText), DbError::kNoConnection);
    }
    closeAtExit();
    return d;
}

// Reads the answer to the rollback a cursor sent as it let go: true when
// the connection is back in no transaction, with nothing left to read.
bool rolledBack(ServerReader &r)
{
    r.rollingBack = false;
    PGconn *c = server::pq::connectionOf(r.db);
    if (!c)
        return false;
    bool ok = true;
    while (PGresult *answer = PQgetResult(c)) {
        ok = ok && PQresultStatus(answer) == PGRES_COMMAND_OK;
        PQclear(answer);
    }
    return ok && PQstatus(c) == CONNECTION_OK && PQtransactionStatus(c) == PQTRANS_IDLE;
}

// The rollback's answer has come (or none was awaited): taking the
// connection waits for nothing.
bool answered(ServerReader &r)
{
    if (!r.rollingBack)
        return true;
    PGconn *c = server::pq::connectionOf(r.db);
    return !c || PQconsumeInput(c) == 0 || PQisBusy(c) == 0;
}

ServerReader newReader()
{
    const QString name = QStringLiteral("marovel-reader-%1").arg(++g_serial);
    return {g_conninfo, name, openServerConnection(name)};
}

ServerReader takeReader()
{
    auto &idle = t_readers.list;
    for (auto it = idle.begin(); it != idle.end();) {
        if (it->conninfo == g_conninfo && it->db.isOpen()) {
            ++it;
            continue;
        }
        closeConnection(it->db, it->name);
        it = idle.erase(it);
    }
    // A list refilled lets its cursor go just before it opens the next: the
    // connection let go is still rolling back, and another that is not
    // saves a wait for the server's answer. The first such refill opens the
    // second connection kept.
    auto ready = std::find_if(idle.rbegin(), idle.rend(), answered);
    if (ready == idle.rend() && !idle.empty() && idle.size() < kIdleReaders)
        return newReader();
    // The one answered, else the one let go first: the likeliest to have
    // its answer by now.
    size_t at = ready == idle.rend() ? 0 : size_t(std::distance(idle.begin(), ready.base()) - 1);
    while (at < idle.size()) {
        ServerReader r = std::move(idle[at]);
        idle.erase(idle.begin() + qsizetype(at));
        if (!r.rollingBack || rolledBack(r))
            return r;
        closeConnection(r.db, r.name);
        at = 0;
    }
    return newReader();
}

void giveBackReader(ServerReader r, bool healthy)
{
    if (!healthy || r.conninfo != g_conninfo || !r.db.isOpen() || t_readers.list.size() >= kIdleReaders) {
        closeConnection(r.db, r.name);
        return;
    }
    t_readers.list.push_back(std::move(r));
}

} // namespace

namespace {

// Opens this thread's server session anew (the one before closed).
void openSession(ServerSession &s)
{
    s.close();
    const QString name = QStringLiteral("marovel-server-%1").arg(++g_serial);
    // A writer waits for the others as long as on the file.
    const QString wait = QStringLiteral("lock_timeout=%1").arg(kBusyTimeoutMs);
    const QString given = withServerSettings(g_conninfo, QStringLiteral("-c ") + wait);
    QSqlDatabase d = openServerConnection(name, given.isEmpty() ? g_conninfo : given);
    s.name = name;
    s.db = d;
    s.conninfo = g_conninfo;
    if (given.isEmpty()) {
        g_sent.fetch_add(1, std::memory_order_relaxed);
        server::pq::Result r(PQexec(server::pq::connectionOf(d), ("set " + wait).toUtf8().constData()));
        if (!server::pq::succeeded(r.get())) {
            const QString text = QString::fromUtf8(PQerrorMessage(server::pq::connectionOf(d)));
            s.close();
            throw DbError(connectFailureText(g_conninfo, text), DbError::kNoConnection);
        }
    }
}

// The session's connection is known to be gone without asking the server:
// libpq has found it broken, or the server closed it and said so on the
// socket (a restart, an administrator ending it) while it stood idle.
bool goneQuietly(ServerSession &s)
{
    if (s.name.isEmpty() || s.lost || s.conninfo != g_conninfo || !s.db.isOpen())
        return true;
    PGconn *c = server::pq::connectionOf(s.db);
    if (!c || PQstatus(c) == CONNECTION_BAD)
        return true;
    if (s.ahead || PQtransactionStatus(c) != PQTRANS_IDLE)
        return false;
    pollfd p{PQsocket(c), POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    // What came unasked is a notice, or the end of the connection.
    return PQconsumeInput(c) == 0 || PQstatus(c) == CONNECTION_BAD;
}

} // namespace

// What a Connection on the server holds of its thread's session.
struct ServerSessionAccess {
    static void follow(Connection &c)
    {
        c.m_name = t_server.name;
        c.m_db = t_server.db;
    }
};

void Connection::takeServerSession()
{
    m_engine = Engine::Server;
    ServerSession &s = t_server;
    if (!s.name.isEmpty() && s.ahead) {
        // The answer came while the program went on; nobody waits for it.
        s.ahead = false;
        if (PGconn *c = server::pq::connectionOf(s.db))
            while (PGresult *answer = PQgetResult(c))
                PQclear(answer);
    }
    // Between actions nothing is lost with a connection: one the server
    // ended meanwhile (a restart) is opened again before anything is sent.
    if (s.transactions == 0 && goneQuietly(s))
        openSession(s);
    m_name = s.name;
    m_db = s.db;
    ++s.users;
}

void sendAhead(const QString &sql)
{
    ServerSession &s = t_server;
    if (g_engine != Engine::Server || s.name.isEmpty() || s.lost || s.ahead || s.users > 0 || s.transactions > 0
        || s.conninfo != g_conninfo)
        return;
    PGconn *c = server::pq::connectionOf(s.db);
    if (!c || PQtransactionStatus(c) != PQTRANS_IDLE)
        return;
    if (PQsendQuery(c, sql.toUtf8().constData())) {
        s.ahead = true;
        g_sent.fetch_add(1, std::memory_order_relaxed);
    }
}

Connection::Connection(const QString &file)
{
    waitForPrepared();
    open(file);
}

bool Connection::reuse(const QString &file)
{
    while (!t_idle.list.empty()) {
        IdleConnection c = std::move(t_idle.list.back());
        t_idle.list.pop_back();
        if (c.file != file || !c.identity || identityOf(file) != c.identity) {
            closeConnection(c.db, c.name);
            continue;
        }
        m_name = c.name;
        m_db = c.db;
        m_identity = c.identity;
        // As a new one: a statement may have set its own wait.
        if (sqlite3 *h = rawHandle(m_db))
            sqlite3_busy_handler(h, waitForLock, h);
        return true;
    }
    return false;
}

void Connection::open(const QString &file)
{
    if (file.isEmpty())
        throw DbError(QStringLiteral("資料庫檔案未設定"));
    m_name = QStringLiteral("marovel-%1").arg(++g_serial);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(file);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!m_db.open()) {
        DbError err = errorFrom(m_db.lastError(), QStringLiteral("open ") + file);
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw err;
    }
    if (sqlite3 *h = rawHandle(m_db)) {
        sqlite3_extended_result_codes(h, 1);
        sqlite3_busy_handler(h, waitForLock, h);
        // A misquoted identifier must fail, not turn into a string literal.
        sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        addFileFunctions(h);
    }
    m_identity = identityOf(file);
}

Connection::~Connection()
{
    if (!m_db.isValid())
        return;
    if (m_engine == Engine::Server) {
        // The thread's connection stays open for the next action.
        m_db = QSqlDatabase();
        --t_server.users;
        return;
    }
    if (m_keep && m_db.databaseName() == g_file && reusable(rawHandle(m_db))) {
        std::vector<IdleConnection> &idle = t_idle.list;
        if (idle.size() == kIdleConnections) {
            closeConnection(idle.front().db, idle.front().name);
            idle.erase(idle.begin());
        }
        idle.push_back({g_file, m_name, m_db, m_identity});
        closeAtExit();
        return;
    }
    closeConnection(m_db, m_name);
}

QString diskFullText(const QString &engineText)
{
    return QStringLiteral("磁碟已滿或無法寫入, 資料未寫入: ") + engineText;
}

QString fileErrorText(int code, const QString &engineText)
{
    return dialectOf(Engine::File).classify(QString::number(code), engineText) == ErrorKind::DiskFull
               ? diskFullText(engineText)
               : engineText;
}

DbError Connection::errorOf(const QSqlError &e, const QString &sql) const { return errorFrom(e, sql, m_engine); }

QSqlQuery Connection::exec(const QString &sql, const QVariantList &params)
{
    if (m_engine == Engine::Server)
        return server::wholeQuery(m_db.driver(), server::run(*this, sql, params));
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw errorFrom(q.lastError(), sql);
    for (const QVariant &p : params)
        q.addBindValue(bindable(p));
    if (!q.exec())
        throw errorFrom(q.lastError(), sql);
    return q;
}

namespace {

// A statement that changes rows: on the server each runs inside a savepoint
// when a write transaction is open, so a refused one (a duplicate key)
// undoes itself alone, as on the file, and the save may go on.
bool changesRows(const QString &sql)
{
    static const QRegularExpression write(QStringLiteral(R"(^\s*(?:insert|update|delete|replace)\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return write.match(sql).hasMatch();
}

} // namespace

namespace server {

// libpq takes a statement's description (its values' types) for at most
// about 7,500 values.
constexpr qsizetype kDescribedValues = 7000;

namespace {

// A statement that changes nothing the server keeps, so that it may run
// again once its connection was lost: a read, or the start of a write
// transaction (nothing of it is written yet).
bool runsAgainSafely(const QString &sql)
{
    static const QRegularExpression read(QStringLiteral(R"(^\s*(?:select|with|show|begin)\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression writes(QStringLiteral(R"(\b(?:insert|update|delete|nextval|setval)\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    return read.match(sql).hasMatch() && !writes.match(sql).hasMatch();
}

bool anyEmptyText(const QVariantList &params)
{
    return std::any_of(params.begin(), params.end(), [](const QVariant &v) {
        return v.metaType().id() == QMetaType::QString && v.toString().isEmpty();
    });
}

// The statement described by the server: which of its values it takes as
// no text. Leaves it prepared as the unnamed statement (`prepared`) unless
// a further question went to the server meanwhile. Throws what `refused`
// makes of a failure.
QList<bool> describe(PGconn *conn, const QByteArray &sent, qsizetype count, QHash<Oid, bool> &textTypes,
                     bool *prepared, const std::function<DbError(const PGresult *)> &refused)
{
    QList<bool> textless;
    *prepared = false;
    if (count <= kDescribedValues) {
        g_sent.fetch_add(2, std::memory_order_relaxed);
        const pq::Result prepare(PQprepare(conn, "", sent.constData(), 0, nullptr));
        if (!pq::succeeded(prepare.get()))
            throw refused(prepare.get());
        const pq::Result described(PQdescribePrepared(conn, ""));
        if (!pq::succeeded(described.get()))
            throw refused(described.get());
        bool asked = false;
        for (int i = 0; i < PQnparams(described.get()); ++i)
            textless << !pq::takesText(PQparamtype(described.get(), i), [&](Oid type) {
                const auto named = textTypes.constFind(type);
                if (named != textTypes.cend())
                    return *named ? QStringLiteral("citext") : QString();
                asked = true;
                g_sent.fetch_add(1, std::memory_order_relaxed);
                const QByteArray query = "select " + QByteArray::number(type) + "::oid::regtype::text";
                const pq::Result r(PQexec(conn, query.constData()));
                const QString name = pq::succeeded(r.get()) && PQntuples(r.get()) == 1
                                         ? QString::fromUtf8(PQgetvalue(r.get(), 0, 0))
                                         : QString();
                const bool isText = pq::takesText(name);
                textTypes.insert(type, isText);
                return isText ? QStringLiteral("citext") : QString();
            });
        *prepared = !asked;
    } else {
        // Too many for libpq to take the statement's description: the types
        // are read from the server's list of prepared statements.
        g_sent.fetch_add(3, std::memory_order_relaxed);
        const pq::Result prepare(PQprepare(conn, "marovel_types", sent.constData(), 0, nullptr));
        if (!pq::succeeded(prepare.get()))
            throw refused(prepare.get());
        const pq::Result types(PQexec(conn,
                                      "select u.t::text from pg_prepared_statements p, "
                                      "unnest(p.parameter_types) with ordinality as u(t, n) "
                                      "where p.name = 'marovel_types' order by u.n"));
        const pq::Result gone(PQexec(conn, "deallocate marovel_types"));
        if (!pq::succeeded(types.get()))
            throw refused(types.get());
        for (int i = 0; i < PQntuples(types.get()); ++i)
            textless << !pq::takesText(QString::fromUtf8(PQgetvalue(types.get(), i, 0)));
    }
    if (textless.size() != count)
        textless.clear();
    return textless;
}

// Sends the savepoint, the statement and its release in one round trip;
// once one fails the server skips the rest. The three results.
std::array<pq::Result, 3> runInSavepoint(PGconn *conn, const QByteArray &sent, const pq::Values &values)
{
    g_sent.fetch_add(3, std::memory_order_relaxed);
    const char *const mark = "savepoint marovel_statement";
    const char *const release = "release savepoint marovel_statement";
    std::array<pq::Result, 3> results;
    bool sentAll = PQenterPipelineMode(conn) == 1;
    sentAll = sentAll && PQsendQueryParams(conn, mark, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    sentAll = sentAll
              && PQsendQueryParams(conn, sent.constData(), values.count(), nullptr, values.data(), values.lengths(),
                                   values.formats(), 0)
                     == 1;
    sentAll = sentAll && PQsendQueryParams(conn, release, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    sentAll = sentAll && PQpipelineSync(conn) == 1;
    if (sentAll) {
        // A lost connection ends the reading wherever it stands.
        for (pq::Result &r : results) {
            if (PQstatus(conn) == CONNECTION_BAD)
                break;
            r.reset(PQgetResult(conn));
            if (!r)
                break;
            // Each statement's results end with none.
            while (PQstatus(conn) != CONNECTION_BAD) {
                PGresult *more = PQgetResult(conn);
                if (!more)
                    break;
                PQclear(more);
            }
        }
        // The pipeline's end.
        if (results[2] && PQstatus(conn) != CONNECTION_BAD)
            pq::Result(PQgetResult(conn));
    }
    if (PQpipelineStatus(conn) != PQ_PIPELINE_OFF && PQexitPipelineMode(conn) != 1) {
        // Whatever is left is read off so that nothing stays pending.
        for (int empty = 0; empty < 2 && PQstatus(conn) != CONNECTION_BAD;) {
            PGresult *left = PQgetResult(conn);
            empty = left ? 0 : empty + 1;
            const bool end = left && PQresultStatus(left) == PGRES_PIPELINE_SYNC;
            PQclear(left);
            if (end)
                break;
        }
        PQexitPipelineMode(conn);
    }
    return results;
}

pq::Result runOnce(Connection &c, const QString &sql, const QVariantList &params, Refusal refusal);

} // namespace

pq::Result run(Connection &c, const QString &sql, const QVariantList &params, Refusal refusal)
{
    ServerSession &s = t_server;
    if (s.transactions == 0) {
        // Outside a write transaction a connection the server ended (a
        // restart) costs nothing: it is opened again before anything is sent.
        if (goneQuietly(s))
            openSession(s);
        ServerSessionAccess::follow(c);
    }
    try {
        return runOnce(c, sql, params, refusal);
    } catch (const DbError &e) {
        if (!e.isConnectionLost() || s.transactions > 0)
            throw;
        if (!runsAgainSafely(sql)) {
            // A single change sent when the connection went: the server
            // may have made it before.
            throw DbError(withServerText(QStringLiteral("與資料庫的連線中斷, 無法確定這項變更是否已寫入資料庫。"
                                                        "請重新查詢確認後, 再決定是否重做!"),
                                         e.serverText()),
                          DbError::kOutcomeUnknown, false, sql);
        }
        // A read changes nothing: once more, on a new connection, silently.
        openSession(s);
        ServerSessionAccess::follow(c);
        return runOnce(c, sql, params, refusal);
    }
}

namespace {

pq::Result runOnce(Connection &c, const QString &sql, const QVariantList &params, Refusal refusal)
{
    ServerSession &s = t_server;
    PGconn *conn = s.name == c.name() && !s.lost && c.handle().isOpen() ? pq::connectionOf(c.handle()) : nullptr;
    // After a lost connection every further statement of a write
    // transaction fails alike: nothing of it is written over a new
    // connection half-way.
    if (!conn || PQstatus(conn) == CONNECTION_BAD) {
        if (s.name == c.name())
            s.lost = true;
        logError(sql, connectionLostText(), DbError::kConnectionLost);
        throw DbError(connectionLostText(), DbError::kConnectionLost, false, sql);
    }
    const QString text = statementAsSent(sql);
    qsizetype marks = 0;
    const QByteArray sent = pq::numbered(text, &marks);
    if (marks != params.size()) {
        logError(sql, QStringLiteral("Parameter count mismatch"));
        throw DbError(QStringLiteral("Parameter count mismatch"), 0, false, sql);
    }
    auto fail = [&](const PGresult *r) -> DbError {
        DbError e = errorFrom(pq::errorOf(conn, r), sql, Engine::Server);
        if (e.isConnectionLost() || PQstatus(conn) == CONNECTION_BAD) {
            s.lost = true;
            return e.isConnectionLost() ? e : lostError(e.text(), sql);
        }
        return e;
    };
    // Inside a write transaction a refused statement ends the transaction
    // (nothing more of it can be written), unless its caller handles the
    // refusal: that one ran inside a savepoint of its own, which is undone.
    const bool guarded = s.transactions > 0 && refusal == Refusal::Handled;
    auto refused = [&](const PGresult *r) -> DbError {
        DbError e = fail(r);
        if (!e.isConnectionLost() && s.transactions > 0 && !guarded)
            s.aborted = true;
        return e;
    };
    auto plain = [&](const char *statement) {
        g_sent.fetch_add(1, std::memory_order_relaxed);
        return pq::Result(PQexec(conn, statement));
    };
    // An empty text goes as Null where the server takes no text (a number, a
    // date): which values those are is asked of the statement once.
    QList<bool> textless;
    bool prepared = false;
    const bool describing = anyEmptyText(params) && !s.textless.contains(text);
    if (anyEmptyText(params) && !describing)
        textless = s.textless.value(text);
    if (describing && guarded) {
        // Asked inside the savepoint: a statement the server refuses to
        // prepare is refused as it would be run, and undone alone.
        const pq::Result mark = plain("savepoint marovel_statement");
        if (!pq::succeeded(mark.get()))
            throw fail(mark.get());
        auto undo = [&] {
            if (!pq::succeeded(plain("rollback to savepoint marovel_statement").get()))
                s.aborted = true;
        };
        pq::Result r;
        try {
            textless = describe(conn, sent, params.size(), s.textTypes, &prepared, fail);
            s.textless.insert(text, textless);
            const pq::Values values(params, textless);
            g_sent.fetch_add(1, std::memory_order_relaxed);
            r.reset(prepared ? PQexecPrepared(conn, "", values.count(), values.data(), values.lengths(),
                                              values.formats(), 0)
                             : PQexecParams(conn, sent.constData(), values.count(), nullptr, values.data(),
                                            values.lengths(), values.formats(), 0));
            if (!pq::succeeded(r.get()))
                throw fail(r.get());
        } catch (const DbError &e) {
            if (!e.isConnectionLost())
                undo();
            throw;
        }
        const pq::Result release = plain("release savepoint marovel_statement");
        if (!pq::succeeded(release.get()))
            throw fail(release.get());
        return r;
    }
    if (describing) {
        textless = describe(conn, sent, params.size(), s.textTypes, &prepared, refused);
        s.textless.insert(text, textless);
    }
    const pq::Values values(params, textless);
    if (guarded) {
        std::array<pq::Result, 3> results = runInSavepoint(conn, sent, values);
        if (!pq::succeeded(results[0].get()))
            throw fail(results[0].get());
        if (!pq::succeeded(results[1].get())) {
            DbError e = fail(results[1].get());
            // The savepoint's own undoing went with the failed pipeline:
            // sent now, so the transaction goes on.
            if (!e.isConnectionLost() && !pq::succeeded(plain("rollback to savepoint marovel_statement").get()))
                s.aborted = true;
            throw e;
        }
        if (!pq::succeeded(results[2].get()))
            throw fail(results[2].get());
        return std::move(results[1]);
    }
    g_sent.fetch_add(1, std::memory_order_relaxed);
    // Without values the statement goes as it stands (it may be several).
    pq::Result r(prepared ? PQexecPrepared(conn, "", values.count(), values.data(), values.lengths(),
                                           values.formats(), 0)
                 : params.isEmpty()
                     ? PQexec(conn, sent.constData())
                     : PQexecParams(conn, sent.constData(), values.count(), nullptr, values.data(), values.lengths(),
                                    values.formats(), 0));
    if (!pq::succeeded(r.get()))
        throw refused(r.get());
    // A savepoint of the caller's own, rolled back to: the transaction goes
    // on from there.
    static const QRegularExpression undone(QStringLiteral(R"(^\s*rollback\s+to\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (s.aborted && undone.match(sql).hasMatch())
        s.aborted = false;
    return r;
}

} // namespace

QList<bool> textlessValues(ServerReader &reader, const QString &statement, const QVariantList &params)
{
    if (!anyEmptyText(params))
        return {};
    const auto known = reader.textless.constFind(statement);
    if (known != reader.textless.cend())
        return *known;
    PGconn *conn = reader.db.isOpen() ? pq::connectionOf(reader.db) : nullptr;
    if (!conn)
        return {};
    qsizetype marks = 0;
    const QByteArray sent = pq::numbered(statement, &marks);
    bool prepared = false;
    const QList<bool> textless = describe(conn, sent, marks, reader.textTypes, &prepared, [&](const PGresult *r) {
        return errorFrom(pq::errorOf(conn, r), statement, Engine::Server);
    });
    reader.textless.insert(statement, textless);
    return textless;
}

} // namespace server

int Connection::execute(const QString &sql, const QVariantList &params, Refusal refusal)
{
    if (m_engine != Engine::Server)
        return exec(sql, params).numRowsAffected();
    const server::pq::Result r = server::run(*this, sql, params, refusal);
    return QByteArrayView(PQcmdTuples(r.get())).toInt();
}

RowArray Connection::select(const QString &sql, const QVariantList &params)
{
    return selectRange(sql, params, 0, -1);
}

namespace {

// Binds as Qt's driver binds: null as NULL, numbers as numbers, bytes as a
// blob, everything else as text.
int bindValue(sqlite3_stmt *st, int at, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(st, at);
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort:
        return sqlite3_bind_int(st, at, v.toInt());
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(st, at, v.toLongLong());
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(st, at, qint64(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(st, at, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob(st, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QDateTime:
        return bindValue(st, at, v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bindValue(st, at, v.toTime().toString(u"hh:mm:ss.zzz"));
    default: {
        const QString t = v.toString();
        return sqlite3_bind_text16(st, at, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    }
}

QVariant columnValue(sqlite3_stmt *st, int c)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, c)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, c));
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c)));
    default: {
        // The file keeps UTF-8: converted here, not by the engine. Empty
        // text (common in the masters' optional columns) is one shared
        // empty, not null, string.
        static const QString empty = QStringLiteral("");
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
        const int bytes = sqlite3_column_bytes(st, c);
        if (bytes == 0)
            return QVariant(empty);
        // Made in place: a QVariant from a QString copies it.
        QVariant v(QMetaType::fromType<QString>());
        *static_cast<QString *>(v.data()) = QString::fromUtf8(text, bytes);
        return v;
    }
    }
}

DbError engineError(sqlite3 *h, int rc, const QString &statement)
{
    const int code = h ? sqlite3_extended_errcode(h) : rc;
    const QString text = QString::fromUtf8(h ? sqlite3_errmsg(h) : sqlite3_errstr(rc));
    const bool dup = code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE;
    logError(statement, text, code);
    return DbError(fileErrorText(code, text), code, dup, statement);
}

DbError readError(const QString &text, const QString &statement)
{
    logError(statement, text, 0);
    return DbError(text, 0, false, statement);
}

} // namespace

namespace {

using StatementPtr = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)>;

sqlite3 *engineHandle(Connection &c)
{
    sqlite3 *h = rawHandle(c.handle());
    if (!h)
        throw DbError(QStringLiteral("no engine handle"));
    return h;
}

// One statement, prepared and bound; finalized however its reading ends.
StatementPtr prepareBound(sqlite3 *h, const QString &sql, const QVariantList &params)
{
    sqlite3_stmt *st = nullptr;
    const void *tail = nullptr;
    int rc = sqlite3_prepare16_v2(h, sql.utf16(), int(sql.size() * sizeof(QChar)), &st, &tail);
    if (rc != SQLITE_OK)
        throw engineError(h, rc, sql);
    StatementPtr guard(st, sqlite3_finalize);
    if (!st)
        throw readError(QStringLiteral("Unable to fetch row"), sql);
    if (tail && !QStringView(static_cast<const QChar *>(tail)).trimmed().isEmpty())
        throw readError(QStringLiteral("Unable to execute multiple statements at a time"), sql);
    if (sqlite3_bind_parameter_count(st) != params.size())
        throw readError(QStringLiteral("Parameter count mismatch"), sql);
    for (int i = 0; i < params.size(); ++i)
        if ((rc = bindValue(st, i + 1, bindable(params.at(i)))) != SQLITE_OK)
            throw engineError(h, rc, sql);
    return guard;
}

QStringList columnNames(sqlite3_stmt *st)
{
    QStringList names;
    const int columns = sqlite3_column_count(st);
    for (int c = 0; c < columns; ++c)
        names << QString(static_cast<const QChar *>(sqlite3_column_name16(st, c))).remove(QLatin1Char('"'));
    return names;
}

// A statement between reads: it may stand on a row already stepped to but
// not yet taken (the row that told a read there were more).
struct Stepper {
    sqlite3 *h = nullptr;
    sqlite3_stmt *st = nullptr;
    bool pending = false;

    // SQLITE_ROW with the next row current, or SQLITE_DONE; throws on error.
    int step(const QString &sql)
    {
        if (pending) {
            pending = false;
            return SQLITE_ROW;
        }
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw engineError(h, rc, sql);
        return rc;
    }
};

// Steps over `skip` rows, never converting them; false when the statement
// ends first.
bool skipRows(Stepper &s, const QString &sql, qint64 skip)
{
    for (qint64 row = 0; row < skip; ++row)
        if (s.step(sql) == SQLITE_DONE)
            return false;
    return true;
}

// Where a read puts its rows: the columns of a row array, or a list's cells.
struct VariantColumns {
    std::vector<std::vector<QVariant>> values;
    explicit VariantColumns(qsizetype columns) : values(size_t(columns)) {}
    void take(sqlite3_stmt *st)
    {
        for (size_t c = 0; c < values.size(); ++c)
            values[c].push_back(columnValue(st, int(c)));
    }
    void clear()
    {
        for (auto &v : values)
            v.clear();
    }
    // Handed over whole: no value is copied.
    RowArray rows(const QStringList &names) { return RowArray::fromColumns(std::move(values), names); }
};

struct Cells {
    CellRows &cells;
    void take(sqlite3_stmt *st)
    {
        for (int c = 0; c < cells.columnCount(); ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: cells.addInteger(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: cells.addReal(sqlite3_column_double(st, c)); break;
            case SQLITE_NULL: cells.addNull(); break;
            case SQLITE_BLOB:
                cells.addBlob(static_cast<const char *>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c));
                break;
            default:
                cells.addText(reinterpret_cast<const char *>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
            }
        }
    }
    void clear() { cells.clearRows(); }
};

// The rows from where the statement stands, into `sink`: at most `count`
// (-1: all). Returns whether the statement has no rows left.
template <class Sink>
bool takeRows(Stepper &s, const QString &sql, Sink &sink, qint64 count)
{
    for (qint64 read = 0;; ++read) {
        if (s.step(sql) == SQLITE_DONE)
            return true;
        if (count >= 0 && read >= count) {
            s.pending = true;
            return false;
        }
        sink.take(s.st);
    }
}

// One value of a row already read, as the engine holds it, so a statement
// run again can find that row without converting the rows it steps over.
struct EngineValue {
    int type = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;

    EngineValue(const RowArray &rows, int column, int row)
    {
        const QVariant &v = rows(column, row);
        if (v.isNull())
            return;
        switch (v.metaType().id()) {
        case QMetaType::LongLong:
            type = SQLITE_INTEGER;
            integer = v.toLongLong();
            break;
        case QMetaType::Double:
            type = SQLITE_FLOAT;
            real = v.toDouble();
            break;
        case QMetaType::QByteArray:
            type = SQLITE_BLOB;
            bytes = v.toByteArray();
            break;
        default:
            type = SQLITE_TEXT;
            bytes = v.toString().toUtf8();
        }
    }

    EngineValue(const CellRows &rows, int column, int row)
    {
        switch (rows.kind(row, column)) {
        case CellRows::Kind::Null: break;
        case CellRows::Kind::Integer:
            type = SQLITE_INTEGER;
            integer = rows.integer(row, column);
            break;
        case CellRows::Kind::Real:
            type = SQLITE_FLOAT;
            real = rows.real(row, column);
            break;
        case CellRows::Kind::Blob:
        case CellRows::Kind::Text:
            type = rows.kind(row, column) == CellRows::Kind::Blob ? SQLITE_BLOB : SQLITE_TEXT;
            bytes = rows.bytes(row, column).toByteArray();
        }
    }

    bool equals(sqlite3_stmt *st, int c) const
    {
        if (sqlite3_column_type(st, c) != type)
            return false;
        switch (type) {
        case SQLITE_NULL: return true;
        case SQLITE_INTEGER: return sqlite3_column_int64(st, c) == integer;
        case SQLITE_FLOAT: return sqlite3_column_double(st, c) == real;
        default: {
            const void *p = type == SQLITE_BLOB ? sqlite3_column_blob(st, c) : sqlite3_column_text(st, c);
            const int n = sqlite3_column_bytes(st, c);
            return n == bytes.size() && (n == 0 || std::memcmp(p, bytes.constData(), size_t(n)) == 0);
        }
        }
    }
};

// Whether rows `a` and `b` hold the same value in `column`.
bool sameCell(const RowArray &rows, int column, int a, int b)
{
    const QVariant &x = rows(column, a), &y = rows(column, b);
    return x.isNull() == y.isNull() && x.metaType() == y.metaType() && x == y;
}

bool sameCell(const CellRows &rows, int column, int a, int b)
{
    return rows.kind(a, column) == rows.kind(b, column) && rows.bytes(a, column) == rows.bytes(b, column);
}

RowArray noRows(const QStringList &names)
{
    return RowArray::fromColumns(std::vector<std::vector<QVariant>>(static_cast<size_t>(names.size())), names);
}

// The rows after those already read (`read`, a row array or cells), into
// `sink`; see Connection::selectAfter.
template <class Read, class Sink>
void readAfter(Connection &connection, const QString &sql, const QVariantList &params, const Read &read,
               qint64 count, bool *more, Sink &sink)
{
    const int have = read.rowCount();
    const int columns = read.columnCount();
    if (more)
        *more = false;
    Stepper s{engineHandle(connection)};
    StatementPtr st = prepareBound(s.h, sql, params);
    s.st = st.get();
    if (have == 0 || columns == 0) {
        const bool ended = takeRows(s, sql, sink, count);
        if (more)
            *more = !ended;
        return;
    }

    // The last rows read, each with how many of its equals were read up to
    // it (a list may hold the same row twice): the run picks up after the
    // latest of them it still gives, so a row removed at the end of the
    // read loses none after it.
    struct Anchor {
        std::vector<EngineValue> values;
        qint64 occurrence = 0;
        qint64 seen = 0;
    };
    const int first = std::max(0, have - 8);
    std::vector<Anchor> anchors;
    for (int r = first; r < have; ++r) {
        Anchor a;
        for (int c = 0; c < columns; ++c)
            a.values.emplace_back(read, c, r);
        for (int q = 0; q <= r; ++q) {
            bool same = true;
            for (int c = 0; c < columns && same; ++c)
                same = sameCell(read, c, q, r);
            a.occurrence += same ? 1 : 0;
        }
        anchors.push_back(std::move(a));
    }
    auto equals = [&](const Anchor &a) {
        for (int c = 0; c < columns; ++c)
            if (!a.values[size_t(c)].equals(s.st, c))
                return false;
        return true;
    };

    // Rows after the latest anchor met so far are kept until a later one
    // turns up; the run goes on to its end unless the last row read is met.
    int met = -1;
    const int last = int(anchors.size()) - 1;
    qint64 kept = 0;
    bool beyond = false;  // rows remain past those kept
    if (sqlite3_column_count(s.st) == columns) {
        while (s.step(sql) == SQLITE_ROW) {
            bool anchor = false;
            for (int a = last; a >= 0; --a) {
                if (equals(anchors[size_t(a)]) && ++anchors[size_t(a)].seen == anchors[size_t(a)].occurrence
                    && a > met) {
                    met = a;
                    anchor = true;
                    break;
                }
            }
            if (anchor) {
                sink.clear();
                kept = 0;
                beyond = false;
                continue;
            }
            if (met < 0)
                continue;
            if (count >= 0 && kept >= count) {
                beyond = true;
                if (met == last)
                    break;
                continue;
            }
            sink.take(s.st);
            ++kept;
        }
    }
    if (met < 0) {
        // None of them is left: run once more and count rows instead.
        sqlite3_reset(s.st);
        s.pending = false;
        sink.clear();
        if (!skipRows(s, sql, have))
            return;
        const bool ended = takeRows(s, sql, sink, count);
        if (more)
            *more = !ended;
        return;
    }
    if (more)
        *more = beyond;
}

// The column names of a statement, prepared and let go.
QStringList namesOf(Connection &c, const QString &sql, const QVariantList &params)
{
    Stepper s{engineHandle(c)};
    return columnNames(prepareBound(s.h, sql, params).get());
}

} // namespace

RowArray Connection::selectRange(const QString &sql, const QVariantList &params, qint64 skip, qint64 count,
                                 bool *more)
{
    if (m_engine == Engine::Server)
        return server::selectRange(*this, sql, params, skip, count, more);
    Stepper s{engineHandle(*this)};
    StatementPtr st = prepareBound(s.h, sql, params);
    s.st = st.get();
    const QStringList names = columnNames(s.st);
    if (more)
        *more = false;
    if (!skipRows(s, sql, skip))
        return noRows(names);
    VariantColumns sink(names.size());
    const bool ended = takeRows(s, sql, sink, count);
    if (more)
        *more = !ended;
    return sink.rows(names);
}

RowArray Connection::selectAfter(const QString &sql, const QVariantList &params, const RowArray &read, qint64 count,
                                 bool *more)
{
    if (m_engine == Engine::Server)
        return server::selectAfter(*this, sql, params, read, count, more);
    const QStringList names = namesOf(*this, sql, params);
    VariantColumns sink(names.size());
    readAfter(*this, sql, params, read, count, more, sink);
    return sink.rows(names);
}

CellRows Connection::selectAfter(const QString &sql, const QVariantList &params, const CellRows &read, qint64 count,
                                 bool *more)
{
    if (m_engine == Engine::Server)
        return server::selectAfter(*this, sql, params, read, count, more);
    const QStringList names = namesOf(*this, sql, params);
    CellRows rows(names);
    Cells sink{rows};
    readAfter(*this, sql, params, read, count, more, sink);
    return rows;
}

struct Cursor::Reader {
    Connection connection;
    StatementPtr statement{nullptr, sqlite3_finalize};  // finalized before the connection closes
    Stepper stepper;
    bool reading = false;  // inside next(): not to be released under it
};

namespace {

// The cursors open in this thread.
thread_local std::vector<Cursor *> t_openCursors;

} // namespace

namespace {

// Rows the first round trip of a server cursor brings: a list's first
// screen and more.
constexpr qint64 kServerFirstPage = 256;
// The least a first round trip brings when the caller names its screen:
// a short list is then still read whole in one.
constexpr qint64 kServerLeastFirstPage = 64;
// The FETCH pages after the first: the first of them so many rows, each
// next one kServerPageGrowth times the last, up to kServerLargestPage. A
// screen's next rows come quickly, and a long list's rest in a few round
// trips (a FETCH sends nothing until its page is made, so pages far larger
// would only wait longer for their first row).
constexpr qint64 kServerPage = 1024;
constexpr qint64 kServerPageGrowth = 4;
constexpr qint64 kServerLargestPage = 32768;

const char *const kCursorName = "marovel_cursor";

} // namespace

// On the server the statement is declared as a cursor in a read-only
// transaction on a connection of its own, and read a page at a time with
// FETCH: the transaction, the declaration (its values bound) and the first
// page go in one round trip. The transaction holds no lock a writer waits
// for.
struct Cursor::ServerRows {
    ServerReader reader;
    server::Rows page;  // fetched, handed out from `at` on
    QStringList names;
    int at = 0;
    bool ended = false;  // the server holds no more rows
    bool healthy = true;
    // The first page failed on a row: pages are then read as asked, so that
    // the rows before the failing one are handed out before its error.
    bool pageByPage = false;
    // The next page's size, growing.
    qint64 nextPage = kServerPage;
    // A page asked for before the one in hand was handed out (the whole rest
    // is being read), so the server makes it meanwhile; its size.
    qint64 askedAhead = 0;

    PGconn *connection() const { return reader.db.isOpen() ? server::pq::connectionOf(reader.db) : nullptr; }

    // The first round trip, in one pipeline: the transaction, the cursor
    // with its values bound, and the first `firstFetch` rows. The rows'
    // result, or the first failure's.
    server::pq::Result open(const QByteArray &statement, const server::pq::Values &values, qint64 firstFetch)
    {
        g_sent.fetch_add(1, std::memory_order_relaxed);
        PGconn *c = connection();
        if (!c || PQenterPipelineMode(c) != 1)
            return nullptr;
        const QByteArray declare = QByteArray("declare ") + kCursorName + " no scroll cursor for " + statement;
        const QByteArray first = QByteArray("fetch forward ") + QByteArray::number(firstFetch) + " from " + kCursorName;
        bool sent = PQsendQueryParams(c, "begin isolation level repeatable read read only", 0, nullptr, nullptr,
                                      nullptr, nullptr, 0)
                    == 1;
        sent = sent
               && PQsendQueryParams(c, declare.constData(), values.count(), nullptr, values.data(), values.lengths(),
                                    values.formats(), 0)
                      == 1;
        sent = sent && PQsendQueryParams(c, first.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        sent = sent && PQpipelineSync(c) == 1;
        server::pq::Result answer;
        // Each statement's results end with none; the pipeline with its sync.
        for (int nothing = 0; sent && PQstatus(c) != CONNECTION_BAD && nothing < 8;) {
            PGresult *r = PQgetResult(c);
            // Each statement's results end with none.
            if (!r) {
                ++nothing;
                continue;
            }
            nothing = 0;
            const ExecStatusType status = PQresultStatus(r);
            if (status == PGRES_PIPELINE_SYNC) {
                PQclear(r);
                break;
            }
            // The last statement's rows, or the first failure (the server
            // skips the rest).
            if (!answer || server::pq::succeeded(answer.get()))
                answer.reset(r);
            else
                PQclear(r);
        }
        PQexitPipelineMode(c);
        return answer;
    }

    // Sends a FETCH of `rows` rows (-1: all that are left) without waiting.
    void sendFetch(qint64 rows)
    {
        PGconn *c = connection();
        g_sent.fetch_add(1, std::memory_order_relaxed);
        const QByteArray fetch = rows < 0 ? QByteArray("fetch all from ") + kCursorName
                                          : QByteArray("fetch forward ") + QByteArray::number(rows) + " from "
                                                + kCursorName;
        askedAhead = c && PQsendQuery(c, fetch.constData()) == 1 ? (rows < 0 ? -1 : rows) : 0;
        if (!askedAhead && rows != 0)
            healthy = false;
    }

    // The page of the FETCH sent last.
    void takeFetched(const QString &sql)
    {
        const qint64 rows = askedAhead;
        askedAhead = 0;
        PGconn *c = connection();
        server::pq::Result result;
        server::pq::Result error;
        while (PGresult *answer = c ? PQgetResult(c) : nullptr) {
            server::pq::Result r(answer);
            if (!server::pq::succeeded(r.get())) {
                if (!error)
                    error = std::move(r);
            } else if (!result) {
                result = std::move(r);
            }
        }
        if (error || !result)
            throw failed(error.get(), sql);
        take(std::move(result), rows);
    }

    // The next page: the one asked ahead, else one of `rows` rows.
    void fetch(const QString &sql, qint64 rows)
    {
        if (!askedAhead)
            sendFetch(rows);
        takeFetched(sql);
    }

    // The next page of a list read on: a larger one each time.
    qint64 growingPage()
    {
        const qint64 rows = nextPage;
        nextPage = std::min(nextPage * kServerPageGrowth, kServerLargestPage);
        return rows;
    }

    void take(server::pq::Result r, qint64 rows)
    {
        page = server::Rows(std::move(r));
        if (names.isEmpty())
            names = page.names();
        at = 0;
        ended = rows < 0 || qint64(page.count()) < rows;
    }

    DbError failed(const PGresult *r, const QString &sql)
    {
        PGconn *c = connection();
        DbError e = errorFrom(server::pq::errorOf(c, r), sql, Engine::Server);
        if (e.isConnectionLost() || !c || PQstatus(c) == CONNECTION_BAD) {
            healthy = false;
            if (!e.isConnectionLost())
                return lostError(e.text(), sql);
        }
        return e;
    }

    ~ServerRows()
    {
        if (reader.name.isEmpty())
            return;
        // Letting go is not counted among the statements an operation sends:
        // it follows the read. The transaction ends as the server reads the
        // rollback; its answer is read when the connection is next taken.
        PGconn *c = healthy ? connection() : nullptr;
        // A page asked ahead and let go is read first.
        if (askedAhead && c)
            while (PGresult *answer = PQgetResult(c))
                PQclear(answer);
        healthy = c && PQstatus(c) == CONNECTION_OK && PQsendQuery(c, "rollback") == 1;
        reader.rollingBack = healthy;
        giveBackReader(std::move(reader), healthy);
    }
};

Cursor::Cursor(const QString &sql, const QVariantList &params, qint64 firstRows) : m_sql(sql)
{
    if (currentEngine() == Engine::Server) {
        const qint64 firstPage = firstRows > 0 ? std::clamp(firstRows, kServerLeastFirstPage, kServerFirstPage)
                                               : kServerFirstPage;
        // One row past the page tells a list of just the page's length that
        // it has ended.
        const qint64 firstFetch = firstPage + 1;
        const QString text = server::statementAsSent(server::withoutEnd(sql));
        qsizetype marks = 0;
        const QByteArray statement = server::pq::numbered(text, &marks);
        if (marks != params.size()) {
            logError(sql, QStringLiteral("Parameter count mismatch"));
            throw DbError(QStringLiteral("Parameter count mismatch"), 0, false, sql);
        }
        auto s = std::make_unique<ServerRows>();
        s->reader = takeReader();
        auto openOn = [&](ServerRows &rows) {
            const server::pq::Values values(params, server::textlessValues(rows.reader, text, params));
            return rows.open(statement, values, firstFetch);
        };
        server::pq::Result first = openOn(*s);
        std::optional<DbError> error;
        if (!server::pq::succeeded(first.get()))
            error = s->failed(first.get(), sql);
        if (error && !s->healthy) {
            // The kept connections went with the server (a restart): a read
            // changes nothing, so it goes once more on a new one.
            t_readers.close();
            s = std::make_unique<ServerRows>();
            s->reader = newReader();
            first = openOn(*s);
            error.reset();
            if (!server::pq::succeeded(first.get()))
                error = s->failed(first.get(), sql);
        }
        if (error) {
            if (!s->healthy)
                throw *error;
            // A statement the server takes fails in its rows: declared again
            // and read a row at a time, the rows before the failing one can
            // be read.
            g_sent.fetch_add(1, std::memory_order_relaxed);
            PQclear(PQexec(s->connection(), "rollback"));
            const server::pq::Values values(params, server::textlessValues(s->reader, text, params));
            server::pq::Result again = s->open(statement, values, 0);
            if (!server::pq::succeeded(again.get()))
                throw *error;
            s->take(std::move(again), 0);
            s->ended = false;
            s->pageByPage = true;
        } else {
            s->take(std::move(first), firstFetch);
        }
        m_columns = s->names;
        m_server = std::move(s);
        t_openCursors.push_back(this);
        return;
    }
    auto r = std::make_unique<Reader>();
    r->stepper.h = engineHandle(r->connection);
    r->statement = prepareBound(r->stepper.h, sql, params);
    r->stepper.st = r->statement.get();
    m_columns = columnNames(r->stepper.st);
    m_reader = std::move(r);
    t_openCursors.push_back(this);
}

Cursor::~Cursor() { release(); }

bool Cursor::restInHand() const { return m_server && m_server->ended; }

void Cursor::release()
{
    if (!m_reader && !m_server)
        return;
    std::erase(t_openCursors, this);
    m_server.reset();
    m_reader.reset();
}

template <class Sink>
void Cursor::read(Sink &sink, qint64 count)
{
    if (m_done)
        return;
    if (m_server) {
        ServerRows &s = *m_server;
        auto put = [&sink](const server::Rows &rows, int row) {
            if constexpr (std::is_same_v<Sink, VariantColumns>) {
                for (size_t c = 0; c < sink.values.size() && c < size_t(rows.columnCount()); ++c)
                    sink.values[c].push_back(rows.value(row, int(c)));
            } else {
                for (int c = 0; c < rows.columnCount(); ++c)
                    rows.addTo(sink.cells, row, c);
            }
        };
        try {
            for (qint64 read = 0;;) {
                if (s.at < s.page.count()) {
                    if (count >= 0 && read >= count)
                        return;
                    put(s.page, s.at++);
                    ++read;
                    continue;
                }
                if (s.ended) {
                    m_done = true;
                    release();
                    return;
                }
                if (count >= 0 && read >= count)
                    return;
                if (s.pageByPage) {
                    s.fetch(m_sql, count >= 0 ? std::max<qint64>(1, count - read) : -1);
                    continue;
                }
                s.fetch(m_sql, s.growingPage());
                // The whole rest wanted: the next page is asked for before
                // this one is handed out.
                if (count < 0 && !s.ended)
                    s.sendFetch(s.growingPage());
            }
        } catch (...) {
            release();
            throw;
        }
    }
    if (!m_reader)
        throw DbError(QStringLiteral("the statement was released before its last row"), 0, false, m_sql);
    bool ended = false;
    m_reader->reading = true;
    try {
        ended = takeRows(m_reader->stepper, m_sql, sink, count);
    } catch (...) {
        release();
        throw;
    }
    m_reader->reading = false;
    if (ended) {
        m_done = true;
        release();
    }
}

RowArray Cursor::next(qint64 count)
{
    VariantColumns sink(m_columns.size());
    read(sink, count);
    return sink.rows(m_columns);
}

void Cursor::nextInto(CellRows &rows, qint64 count)
{
    Cells sink{rows};
    read(sink, count);
}

int waitForLock(void *handle, int count)
{
    // The cursors this thread holds open would make it wait in vain (none
    // can go on while it waits): they let go first.
    if (count == 0) {
        bool released = false;
        const std::vector<Cursor *> open = t_openCursors;
        for (Cursor *c : open) {
            if (c->m_reader && !c->m_reader->reading && c->m_reader->stepper.h != handle) {
                c->release();
                released = true;
            }
        }
        if (released)
            return 1;
    }
    // Growing pauses up to the busy time-out, as the engine's own wait makes.
    static constexpr int delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    static constexpr int totals[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
    constexpr int steps = int(std::size(delays));
    int delay = delays[std::min(count, steps - 1)];
    const int prior = count < steps ? totals[count] : totals[steps - 1] + delay * (count - (steps - 1));
    if (prior + delay > kBusyTimeoutMs)
        delay = kBusyTimeoutMs - prior;
    if (delay <= 0)
        return 0;
    sqlite3_sleep(delay);
    return 1;
}

QVariant Connection::scalar(const QString &sql, const QVariantList &params)
{
    if (m_engine == Engine::Server) {
        const server::Rows rows = server::readAll(*this, sql, params);
        if (rows.count() > 0 && rows.columnCount() > 0)
            return rows.value(0, 0);
        return {};
    }
    QSqlQuery q = exec(sql, params);
    if (q.next())
        return q.value(0);
    return {};
}

void Connection::execScript(const QString &script)
{
    if (m_engine == Engine::Server) {
        for (const QString &statement : dialect().statements(script))
            exec(statement);
        return;
    }
    sqlite3 *h = rawHandle(m_db);
    if (!h)
        throw DbError(QStringLiteral("no engine handle"));
    char *msg = nullptr;
    const int rc = sqlite3_exec(h, script.toUtf8().constData(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(msg ? msg : sqlite3_errstr(rc));
        sqlite3_free(msg);
        logError(script, text, rc);
        throw DbError(text, rc, false, script);
    }
}

QStringList Connection::tables() { return dialect().tables(*this); }

bool Connection::hasTable(const QString &table) { return dialect().hasTable(*this, table); }

std::vector<ColumnInfo> Connection::columns(const QString &table) { return dialect().columnInfo(*this, table); }

Transaction::Transaction(Connection &c) : m_c(c)
{
    if (m_c.engine() == Engine::Server) {
        // As on the file, a save of this program lets go of its own open
        // cursors: a list then reads the rest as the save left it.
        const std::vector<Cursor *> open = t_openCursors;
        for (Cursor *cursor : open)
            if (cursor->m_server)
                cursor->release();
    }
    const qint64 xid = m_c.dialect().beginWrite(m_c);
    if (m_c.engine() == Engine::Server) {
        ++t_server.transactions;
        t_server.aborted = false;
        t_server.xid = xid;
    }
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    if (m_c.engine() == Engine::Server) {
        if (t_server.name == m_c.name() && t_server.transactions > 0)
            --t_server.transactions;
        // A connection that is gone took its transaction with it; nothing
        // is sent over another one.
        PGconn *c = t_server.name == m_c.name() && !t_server.lost ? server::pq::connectionOf(m_c.handle()) : nullptr;
        if (c && PQstatus(c) == CONNECTION_OK) {
            g_sent.fetch_add(1, std::memory_order_relaxed);
            PQclear(PQexec(c, "rollback"));
        }
        return;
    }
    try {
        m_c.exec(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
}

namespace {

// What became of a transaction whose connection was lost at its commit,
// asked of the server on a new connection: returns when it was committed,
// throws the program's words otherwise. The old session may still be
// finishing it ("in progress") for a while.
void settleLostCommit(Connection &c, qint64 xid, const DbError &lost)
{
    QString status;
    if (xid > 0) {
        QElapsedTimer waited;
        waited.start();
        try {
            for (;;) {
                status = c.scalar(QStringLiteral("select txid_status(?)"), {xid}).toString();
                if (status != QLatin1String("in progress") || waited.elapsed() >= kBusyTimeoutMs)
                    break;
                QThread::msleep(50);
            }
        } catch (const DbError &) {
            status.clear();
        }
    }
    logError(QStringLiteral("COMMIT"), QStringLiteral("connection lost at commit; the server says the transaction is: ")
                                           + (status.isEmpty() ? QStringLiteral("unknown") : status));
    if (status == QLatin1String("committed"))
        return;
    if (status == QLatin1String("aborted"))
        throw lostError(lost.serverText(), QStringLiteral("COMMIT"));
    throw DbError(withServerText(QStringLiteral("儲存時與資料庫的連線中斷, 無法確定資料是否已儲存。"
                                                "請先重新查詢此筆資料, 確認後再決定是否重新儲存!"),
                                 lost.serverText()),
                  DbError::kOutcomeUnknown, false, QStringLiteral("COMMIT"));
}

} // namespace

void Transaction::commit()
{
    if (m_c.engine() == Engine::Server && t_server.name == m_c.name()) {
        // The server ends a transaction in which a statement failed with a
        // rollback, whatever it is told: say so rather than report a save.
        if (t_server.aborted)
            throw DbError(QStringLiteral("交易中有指令失敗, 資料未儲存"), 0, false, QStringLiteral("COMMIT"));
        const qint64 xid = t_server.xid;
        auto over = [this] {
            m_done = true;
            if (t_server.transactions > 0)
                --t_server.transactions;
            t_server.xid = 0;
        };
        try {
            m_c.exec(QStringLiteral("COMMIT"));
        } catch (const DbError &e) {
            if (!e.isConnectionLost())
                throw;
            // Over one way or the other: the server may have committed it
            // before the connection went.
            over();
            settleLostCommit(m_c, xid, e);
            return;
        }
        over();
        return;
    }
    m_c.exec(QStringLiteral("COMMIT"));
    m_done = true;
}

RowArray select(const QString &sql, const QVariantList &params)
{
    Connection c;
    return c.select(sql, params);
}

QVariant scalar(const QString &sql, const QVariantList &params)
{
    Connection c;
    return c.scalar(sql, params);
}

int execute(const QString &sql, const QVariantList &params)
{
    Connection c;
    return c.execute(sql, params);
}

QVariantMap rowMap(const QSqlQuery &q)
{
    QVariantMap row;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        if (r.fieldName(i).compare(QLatin1String("rowid"), Qt::CaseInsensitive) != 0)
            row.insert(r.fieldName(i), q.value(i));
    return row;
}

void writeBlob(Connection &c, const QString &table, const QString &column, const QString &where,
               const QVariantList &whereParams, const QByteArray &bytes)
{
    const QString quotedColumn = QStringLiteral("\"%1\"").arg(column);
    const QString head = QStringLiteral("update \"%1\" set %2 = ").arg(table, quotedColumn);
    c.exec(head + QStringLiteral("NULL where ") + where, whereParams);
    for (qsizetype at = 0; at < bytes.size(); at += kBlobChunk) {
        QVariantList p;
        p << QVariant(bytes.mid(at, kBlobChunk));
        p += whereParams;
        c.exec(head + c.dialect().appendBytes(quotedColumn) + QStringLiteral(" where ") + where, p);
    }
}

QByteArray readBlob(Connection &c, const QString &table, const QString &column,
                    const QString &where, const QVariantList &whereParams)
{
    QVariant v = c.scalar(QStringLiteral("select \"%1\" from \"%2\" where %3 limit 1").arg(column, table, where),
                          whereParams);
    return v.isNull() ? QByteArray() : v.toByteArray();
}

QStringList schemaScripts()
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/schema"), {QStringLiteral("*.sql")}, QDir::Files);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

namespace {

QString schemaText()
{
    QString all;
    for (const QString &path : schemaScripts()) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("cannot read ") + path);
        all += QString::fromUtf8(f.readAll());
        all += QLatin1Char('\n');
    }
    return all;
}

// The statements of a script, each whole (a trigger's body included).
QStringList scriptStatements(const QString &text)
{
    QStringList out;
    QString pending;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        pending += line;
        pending += QLatin1Char('\n');
        if (sqlite3_complete(pending.toUtf8().constData())) {
            if (!pending.trimmed().isEmpty())
                out << pending.trimmed();
            pending.clear();
        }
    }
    return out;
}

std::vector<DerivedTable> derivedTablesOf(const QString &text)
{
    static const QRegularExpression fill(QStringLiteral(R"(^INSERT\s+INTO\s+["\[]?([^\s("\]]+)["\]]?\s+SELECT\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    std::vector<DerivedTable> out;
    for (const QString &statement : scriptStatements(text)) {
        QString body = statement;
        // Comments before the statement belong to it in the split.
        while (body.startsWith(QLatin1String("--")))
            body = body.section(QLatin1Char('\n'), 1).trimmed();
        const QRegularExpressionMatch m = fill.match(body);
        if (m.hasMatch())
            out.push_back({m.captured(1), body});
    }
    return out;
}

// The statements that fill columns of rows stored without them: each an
// "UPDATE" of the schema's text.
QStringList columnFillsOf(const QString &text)
{
    static const QRegularExpression fill(QStringLiteral(R"(^UPDATE\s)"), QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString &statement : scriptStatements(text)) {
        QString body = statement;
        while (body.startsWith(QLatin1String("--")))
            body = body.section(QLatin1Char('\n'), 1).trimmed();
        if (fill.match(body).hasMatch())
            out << body;
    }
    return out;
}

// A table's column definitions from its CREATE statement, in order, each
// with its column's name: the text between the top-level commas, table
// constraints left out.
QList<QPair<QString, QString>> columnDefinitions(const QString &createSql)
{
    QList<QPair<QString, QString>> out;
    const qsizetype open = createSql.indexOf(QLatin1Char('('));
    const qsizetype close = createSql.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close <= open)
        return out;
    const QString body = createSql.mid(open + 1, close - open - 1);
    QStringList parts;
    QString part;
    int depth = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar ch = body.at(i);
        // Comments are no part of a definition (and may hold quotes and commas).
        if (ch == QLatin1Char('-') && body.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = body.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? body.size() : end;
            part += QLatin1Char(' ');
            continue;
        }
        if (ch == QLatin1Char('/') && body.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = body.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? body.size() : end + 1;
            part += QLatin1Char(' ');
            continue;
        }
        const QChar closing = ch == QLatin1Char('[') ? QLatin1Char(']') : ch;
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('[')) {
            const qsizetype end = body.indexOf(closing, i + 1);
            const qsizetype to = end < 0 ? body.size() - 1 : end;
            part += body.mid(i, to - i + 1);
            i = to;
            continue;
        }
        if (ch == QLatin1Char('('))
            ++depth;
        else if (ch == QLatin1Char(')'))
            --depth;
        if (ch == QLatin1Char(',') && depth == 0) {
            parts << part;
            part.clear();
            continue;
        }
        part += ch;
    }
    parts << part;
    static const QRegularExpression constraint(QStringLiteral(R"(^(CONSTRAINT|PRIMARY|UNIQUE|CHECK|FOREIGN)\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    for (const QString &p : parts) {
        const QString def = p.simplified();
        if (def.isEmpty() || constraint.match(def).hasMatch())
            continue;
        QString name = def.section(QLatin1Char(' '), 0, 0);
        if (name.size() > 1 && QStringLiteral("[\"`").contains(name.front()))
            name = name.mid(1, name.size() - 2);
        out.append({name, def});
    }
    return out;
}

// The schema's mark in the file's user_version: never 0, the mark of a file
// made before it was kept.
int schemaMark(const QString &text)
{
    const QByteArray d = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
    const quint32 v = (quint32(quint8(d[0])) << 24 | quint32(quint8(d[1])) << 16 | quint32(quint8(d[2])) << 8
                       | quint32(quint8(d[3])))
                      & 0x7fffffffu;
    return v == 0 ? 1 : int(v);
}

struct SchemaObject {
    QString type, name, sql;
};

// The columns of the schema's table (`createSql`) that the file's table lacks,
// added after its own.
void addMissingColumns(Connection &c, const QString &table, const QString &createSql)
{
    QSet<QString> have;
    QSqlQuery q = c.exec(QStringLiteral("select name from pragma_table_info(?)"), {table});
    while (q.next())
        have.insert(q.value(0).toString().toLower());
    if (have.isEmpty())
        return;
    for (const auto &[column, def] : columnDefinitions(createSql))
        if (!have.contains(column.toLower()))
            c.exec(QStringLiteral("alter table \"%1\" add column %2").arg(table, def));
}

std::vector<SchemaObject> schemaObjects(Connection &c)
{
    const RowArray rows = c.select(QStringLiteral(
        "select type, name, sql from sqlite_master where sql is not null and name not like 'sqlite_%' order by rowid"));
    std::vector<SchemaObject> out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out.push_back({rows(0, r).toString(), rows(1, r).toString(), rows(2, r).toString()});
    return out;
}

// A file made by an earlier build gets the tables and columns it lacks, and
// the views, indexes and triggers it lacks or holds in an older form; these
// hold no rows, so they are made anew. Existing tables, columns and objects
// the schema no longer names are left as they are. The column fills then
// complete the rows stored without the new columns.
void bringUpToDate(const QString &file, const QString &text, int mark)
{
    Connection c(file);
    if (c.dialect().schemaMark(c) == mark)
        return;
    Connection reference(QStringLiteral(":memory:"));
    reference.execScript(text);
    const std::vector<SchemaObject> wanted = schemaObjects(reference);

    Transaction t(c);
    // Another workstation may have done it while this one waited.
    if (c.dialect().schemaMark(c) == mark)
        return;
    QHash<QString, SchemaObject> present;
    for (SchemaObject &o : schemaObjects(c))
        present.insert(o.name.toLower(), std::move(o));
    const std::vector<DerivedTable> derived = derivedTablesOf(text);
    std::vector<const DerivedTable *> toFill;
    for (const DerivedTable &d : derived)
        if (!present.contains(d.table.toLower()))
            toFill.push_back(&d);
    std::vector<std::pair<QString, QString>> kept;  // (name in the file, the schema's statement)
    for (bool tables : {true, false}) {
        for (const SchemaObject &o : wanted) {
            if ((o.type == QLatin1String("table")) != tables)
                continue;
            const auto at = present.constFind(o.name.toLower());
            if (at != present.constEnd()) {
                if (tables) {
                    kept.emplace_back(at->name, o.sql);
                    continue;
                }
                if (at->sql.simplified() == o.sql.simplified())
                    continue;
                c.exec(QStringLiteral("drop %1 if exists \"%2\"").arg(at->type, at->name));
            }
            c.exec(o.sql);
        }
        // New columns once every table is there.
        if (tables)
            for (const auto &[name, sql] : kept)
                addMissingColumns(c, name, sql);
    }
    // A derived table made just now starts with the rows the others imply.
    for (const DerivedTable *d : toFill)
        c.exec(d->fill);
    for (const QString &fill : columnFillsOf(text))
        c.exec(fill);
    c.dialect().setSchemaMark(c, mark);
    t.commit();
}

}  // namespace

std::vector<DerivedTable> derivedTables() { return derivedTablesOf(schemaText()); }

QStringList columnFills() { return columnFillsOf(schemaText()); }

bool ensureDatabase(const QString &file)
{
    if (QFileInfo::exists(file)) {
        const QString text = schemaText();
        try {
            bringUpToDate(file, text, schemaMark(text));
        } catch (const DbError &) {
            // A damaged or busy file opens as it is: the login finds damage
            // and repairs it, and the next start tries again.
        }
        return false;
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Built beside and renamed into place, so a failure never leaves a
    // half-made database where the program would open it.
    const QString scratch = file + QStringLiteral(".new");
    QFile::remove(scratch);
    {
        Connection c(scratch);
        Transaction t(c);
        const QString text = schemaText();
        c.execScript(text);
        c.dialect().setSchemaMark(c, schemaMark(text));
        t.commit();
    }
    if (!QFile::rename(scratch, file)) {
        QFile::remove(scratch);
        if (!QFileInfo::exists(file))
            throw DbError(QStringLiteral("無法建立資料庫檔案 ") + file);
    }
    return true;
}

namespace {

// The statements written for the server alone (its triggers, in its own
// language): each folder's schema.server.sql, under :/schema/server.
QString serverSchemaText()
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/schema/server"), {QStringLiteral("*.sql")}, QDir::Files);
    while (it.hasNext())
        files << it.next();
    files.sort();
    QString all;
    for (const QString &path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("cannot read ") + path);
        all += QString::fromUtf8(f.readAll());
        all += QLatin1Char('\n');
    }
    return all;
}

QString withoutLeadingComments(const QString &statement)
{
    QString s = statement.trimmed();
    while (s.startsWith(QLatin1String("--")))
        s = s.section(QLatin1Char('\n'), 1).trimmed();
    return s;
}

// The schema files' statements in the order the server takes them. It
// checks every name a view or an index uses when it is made, and a view may
// read the tables and views of any folder, so every table comes first, then
// the indexes, then the views, each after the views it reads; then the
// statements that fill rows. The file's triggers are left out: the server's
// own are written beside them.
QStringList serverOrder(const QStringList &statements)
{
    using RE = QRegularExpression;
    static const RE kind(QStringLiteral(R"(^create\s+(?:unique\s+)?(table|index|view|trigger)\b)"),
                         RE::CaseInsensitiveOption);
    static const RE viewName(
        QStringLiteral(R"re(^create\s+view\s+(?:if\s+not\s+exists\s+)?(?:"([^"]+)"|\[([^\]]+)\]|([^\s(]+)))re"),
        RE::CaseInsensitiveOption);
    QStringList tables, indexes, others;
    struct View {
        QString name, sql;
        std::vector<int> reads;
        int state = 0;  // 0 not placed, 1 being placed, 2 placed
    };
    std::vector<View> views;
    for (const QString &statement : statements) {
        const QString body = withoutLeadingComments(statement);
        const QString k = kind.match(body).captured(1).toLower();
        if (k == QLatin1String("table"))
            tables << statement;
        else if (k == QLatin1String("index"))
            indexes << statement;
        else if (k == QLatin1String("view")) {
            const QRegularExpressionMatch m = viewName.match(body);
            views.push_back({m.captured(1) + m.captured(2) + m.captured(3), statement, {}, 0});
        } else if (k != QLatin1String("trigger"))
            others << statement;
    }
    for (View &v : views)
        for (int w = 0; w < int(views.size()); ++w) {
            if (&views[w] == &v)
                continue;
            const RE name(QStringLiteral(R"((?<![\w])%1(?![\w]))").arg(RE::escape(views[w].name)),
                          RE::UseUnicodePropertiesOption);
            if (withoutLeadingComments(v.sql).contains(name))
                v.reads.push_back(w);
        }
    QStringList out = tables + indexes;
    std::function<void(View &)> place = [&](View &v) {
        if (v.state != 0)
            return;  // placed, or a circle the server will report
        v.state = 1;
        for (int w : v.reads)
            place(views[w]);
        v.state = 2;
        out << v.sql;
    };
    for (View &v : views)
        place(v);
    return out + others;
}

} // namespace

bool ensureServerDatabase() { return ensureServerDatabase(schemaText(), serverSchemaText()); }

bool ensureServerDatabase(const QString &script, const QString &serverScript)
{
    Connection c;
    const Dialect &d = c.dialect();
    // The functions the schema and the stores call are part of the schema.
    const int mark = schemaMark(d.schemaPreamble().join(QLatin1Char('\n')) + script + serverScript);
    // A schema made is made for good: finding this one needs no turn among
    // the writers, only a mark that differs does.
    if (d.schemaMark(c) == mark)
        return false;
    // Writers take turns: of two programs starting on an empty database
    // one makes the schema and the other finds it made.
    Transaction t(c);
    const int found = d.schemaMark(c);
    if (found == mark)
        return false;
    if (found != 0)
        throw DbError(QStringLiteral("此資料庫由另一版本的程式建立, 本程式無法使用。"
                                     "請以相同版本的程式開啟, 或請管理者更新程式。"));
    if (!d.tables(c).isEmpty())
        throw DbError(QStringLiteral("此資料庫已有其他資料表, 不是本程式的資料庫, 本程式無法使用。"));
    for (const QString &statement : d.schemaPreamble())
        c.exec(statement);
    // The schema files are written as the file reads them, triggers whole.
    for (const QString &statement : serverOrder(fileDialect().statements(script)))
        c.exec(d.schemaStatement(statement));
    for (const QString &statement : d.statements(serverScript))
        c.exec(statement);
    d.setSchemaMark(c, mark);
    t.commit();
    return true;
}

void readTexts(const QString &sql, const QVariantList &params,
               const std::function<void(const char *utf8, int bytes)> &take)
{
    Connection c;
    if (c.engine() == Engine::Server) {
        const server::Rows all = server::readAll(c, sql, params);
        for (int row = 0; row < all.count(); ++row)
            all.textOf(row, [&take](const char *utf8, int bytes) { take(utf8, bytes); });
        return;
    }
    Stepper s{engineHandle(c)};
    StatementPtr st = prepareBound(s.h, sql, params);
    s.st = st.get();
    while (s.step(sql) == SQLITE_ROW)
        take(reinterpret_cast<const char *>(sqlite3_column_text(s.st, 0)), sqlite3_column_bytes(s.st, 0));
}

} // namespace db
