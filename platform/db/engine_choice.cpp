/*
 * Keeps the program's one choice of database in three variables that setDatabaseFile and
 * useDatabase replace together, after closing idle connections of the previous choice. The other
 * functions read them, and databaseDisplayText also queries the server when one is chosen.
 */
#include "platform/db/engine_choice.h"

#include <QDir>

#include "platform/db/connection.h"
#include "platform/db/server_choice.h"

namespace db {

namespace {

QString g_file;
Engine g_engine = Engine::File;
QString g_conninfo;

} // namespace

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
    // Dropped for the file, so chosenServer() is empty whenever the file is the engine.
    g_conninfo = choice.engine == Engine::Server ? choice.conninfo : QString();
}

DatabaseChoice currentDatabase() { return {g_engine, g_file, g_conninfo}; }

Engine currentEngine() { return g_engine; }

const Dialect &currentDialect() { return dialectOf(g_engine); }

QString databaseDisplayText()
{
    if (g_engine == Engine::File)
        return QStringLiteral("資料庫檔案: ") + QDir::toNativeSeparators(g_file);
    try {
        Connection c;
        const RowArray r = c.select(QStringLiteral(
            "select current_database(), coalesce(host(inet_server_addr()), ''), inet_server_port()"));
        // text takes the column, then the row. Over a Unix socket the server's address is null,
        // which coalesce makes empty, so the host reads 本機; a port of 5432 would read ":5432".
        const QString host = r.text(1, 0).isEmpty() ? QStringLiteral("本機") : r.text(1, 0);
        const QString port = r.text(2, 0).isEmpty() ? QString() : QStringLiteral(":") + r.text(2, 0);
        return QStringLiteral("資料庫伺服器: %1 (%2%3)").arg(r.text(0, 0), host, port);
    } catch (const DbError &) {
        return QStringLiteral("資料庫伺服器: ") + g_conninfo;
    }
}

const QString &chosenServer() { return g_conninfo; }

} // namespace db
