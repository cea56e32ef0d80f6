#include "tests/support/server_database.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "platform/db/db.h"
#include "platform/db/driver.h"
#include "platform/db/schema.h"
#include "platform/db/server/driver.h"
#include "tests/support/support.h"

namespace {

// The lock under which one test process makes the schema's template while
// the others wait for it: its own key, not the writers'.
constexpr qint64 kTemplateLockKey = 0x4D61726F76546DLL;

// The server as the variable named it when the tests began (a test's data
// folder names its own database through the variable later).
QString adminConninfo()
{
    static const QString conninfo = db::serverConnectionText(qEnvironmentVariable(db::kDatabaseVariable));
    return conninfo;
}

QString quotedName(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

QString conninfoOf(const QString &database)
{
    // libpq takes the last of a repeated keyword.
    return adminConninfo() + QStringLiteral(" dbname='%1'").arg(database);
}

// The server's own database the variable names, for making and dropping
// the tests' databases: one connection per process, kept open.
std::mutex g_adminLock;
PGconn *g_admin = nullptr;

void closeAdmin()
{
    PQfinish(g_admin);
    g_admin = nullptr;
}

PGconn *admin()
{
    if (g_admin && PQstatus(g_admin) == CONNECTION_OK)
        return g_admin;
    closeAdmin();
    g_admin = PQconnectdb(adminConninfo().toUtf8().constData());
    if (PQstatus(g_admin) != CONNECTION_OK) {
        const QString text = QString::fromUtf8(PQerrorMessage(g_admin));
        closeAdmin();
        throw DbError(QStringLiteral("cannot reach the test server: ") + text);
    }
    // "does not exist, skipping" and the like are no news to a test.
    PQclear(PQexec(g_admin, "set client_min_messages = warning"));
    static bool registered = false;
    if (!registered) {
        registered = true;
        qAddPostRoutine(closeAdmin);
    }
    return g_admin;
}

// Runs `sql` (its values as $1, $2, ...) on the admin connection; the rows
// it gave. The server prepares no create or drop of a database: without
// values a statement runs as it stands.
int adminExec(const QString &sql, const QStringList &params = {})
{
    const std::lock_guard<std::mutex> hold(g_adminLock);
    const QByteArray text = sql.toUtf8();
    std::vector<QByteArray> values;
    std::vector<const char *> pointers;
    for (const QString &p : params) {
        values.push_back(p.toUtf8());
        pointers.push_back(values.back().constData());
    }
    auto run = [&]() -> std::pair<int, QString> {
        PGconn *c = admin();
        PGresult *r = params.isEmpty() ? PQexec(c, text.constData())
                                       : PQexecParams(c, text.constData(), int(pointers.size()), nullptr,
                                                      pointers.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(r);
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        const std::pair<int, QString> out{ok ? PQntuples(r) : -1, QString::fromUtf8(PQresultErrorMessage(r))};
        PQclear(r);
        return out;
    };
    const auto first = run();
    if (first.first >= 0)
        return first.first;
    // A server restarted since (a test restarts it) left the kept connection
    // dead: the statement runs once more on a new one. Any other failure
    // fails again alike.
    closeAdmin();
    const auto again = run();
    if (again.first >= 0)
        return again.first;
    throw DbError(first.second == again.second ? first.second : first.second + u'\n' + again.second, 0, false, sql);
}

QString schemaScript() { return db::schemaText() + db::serverSchemaText(); }

// A hash of the schema as the server reads it: a change of the schema
// files or of their translation names another template.
QString schemaHash()
{
    const db::Driver &d = db::serverDriver();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString &statement : d.schemaPreamble() + d.statements(schemaScript())) {
        hash.addData(d.schemaStatement(statement).toUtf8());
        hash.addData(QByteArrayView("\n;\n"));
    }
    return QString::fromLatin1(hash.result().toHex().left(16));
}

bool databaseExists(const QString &name)
{
    return adminExec(QStringLiteral("select 1 from pg_database where datname = $1"), {name}) > 0;
}

void makeTemplate(const QString &name)
{
    const QString building = name + QStringLiteral("_new");
    // Left by a process that stopped half-way.
    adminExec(QStringLiteral("drop database if exists %1 with (force)").arg(quotedName(building)));
    adminExec(QStringLiteral("create database %1").arg(quotedName(building)));
    const db::DatabaseChoice previous = db::currentDatabase();
    QTemporaryDir folder;
    try {
        db::useDatabase({db::Engine::Server, QDir(folder.path()).filePath(QStringLiteral("Marovel.db")),
                         conninfoOf(building)});
        db::ensureServerDatabase();
        db::useDatabase(previous);
    } catch (const DbError &) {
        db::useDatabase(previous);
        adminExec(QStringLiteral("drop database if exists %1 with (force)").arg(quotedName(building)));
        throw;
    }
    // Only a whole schema ever carries the template's name.
    adminExec(QStringLiteral("alter database %1 rename to %2").arg(quotedName(building), quotedName(name)));
}

} // namespace

bool onServer()
{
    const QString v = qEnvironmentVariable(db::kDatabaseVariable).trimmed();
    return !v.isEmpty() && v.compare(QLatin1String("file"), Qt::CaseInsensitive) != 0;
}

ServerDatabase::ServerDatabase(const QString &folder, const QString &copyOf)
{
    m_previous = db::currentDatabase();
    static int serial = 0;
    m_name = QStringLiteral("marovel_test_%1_%2").arg(::getpid()).arg(++serial);
    adminExec(copyOf.isEmpty()
                  ? QStringLiteral("create database %1").arg(quotedName(m_name))
                  : QStringLiteral("create database %1 template %2").arg(quotedName(m_name), quotedName(copyOf)));
    db::useDatabase({db::Engine::Server, QDir(folder).filePath(QStringLiteral("Marovel.db")), conninfoOf(m_name)});
}

void serverAdminExecute(const QString &sql) { adminExec(sql); }

QString ServerDatabase::conninfo() const { return conninfoOf(m_name); }

ServerDatabase::~ServerDatabase()
{
    // Lets go of this thread's connection to it first.
    db::useDatabase(m_previous);
    try {
        adminExec(QStringLiteral("drop database if exists %1 with (force)").arg(quotedName(m_name)));
    } catch (const DbError &e) {
        ADD_FAILURE() << e.text().toStdString();
    }
}

QString serverSchemaTemplate()
{
    static QString made;
    static QString failure;
    if (!made.isEmpty())
        return made;
    if (!failure.isEmpty())
        throw DbError(failure);
    try {
        const QString name = QStringLiteral("marovel_template_") + schemaHash();
        adminExec(QStringLiteral("select pg_advisory_lock(%1)").arg(kTemplateLockKey));
        try {
            if (!databaseExists(name))
                makeTemplate(name);
        } catch (...) {
            adminExec(QStringLiteral("select pg_advisory_unlock(%1)").arg(kTemplateLockKey));
            throw;
        }
        adminExec(QStringLiteral("select pg_advisory_unlock(%1)").arg(kTemplateLockKey));
        made = name;
        return made;
    } catch (const DbError &e) {
        failure = QStringLiteral("the schema does not load on the server: ") + e.text();
        throw DbError(failure, e.nativeCode(), false, e.statement());
    }
}

DatabaseOfGeneration::DatabaseOfGeneration(int generation)
    : m_file(QDir(m_folder.path()).filePath(QStringLiteral("Marovel.db")))
{
    const auto kept = [generation](const char *suffix) {
        QFile f(fixtureFile(QStringLiteral("server-schema/generation-%1%2").arg(generation).arg(QLatin1String(suffix))));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    if (onServer()) {
        m_server = std::make_unique<ServerDatabase>(m_folder.path());
        m_made = db::ensureServerDatabase(kept(".sql"), kept(".server.sql"), generation);
    } else {
        m_made = db::ensureDatabase(m_file, kept(".sql"), generation);
    }
}

DatabaseOfGeneration::~DatabaseOfGeneration() = default;

std::unique_ptr<db::Connection> DatabaseOfGeneration::connect() const
{
    return onServer() ? std::make_unique<db::Connection>() : std::make_unique<db::Connection>(m_file);
}

bool DatabaseOfGeneration::upgrade() const { return onServer() ? db::ensureServerDatabase() : db::ensureDatabase(m_file); }
