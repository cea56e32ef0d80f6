#include "platform/db/maintenance.h"
#include "platform/db/file/connections.h"

#include <QFile>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/db/driver.h"
#include "platform/db/database_setting.h"
#include "platform/db/db_error.h"
#include "platform/db/file/statements.h"
#include "platform/db/connection_pool.h"
#include "platform/db/cursor.h"
#include "platform/db/waits.h"
#include "platform/db/file/driver.h"

namespace db {

namespace file {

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

namespace {

// The data folder's connections let go last, kept open for the next action:
// opening one reads and parses the whole schema, the most of what a small
// read costs. An idle connection runs no statement and holds no lock.
struct IdleConnection {
    QString file;
    QString name;
    QSqlDatabase db;
    std::optional<FileIdentity> identity;
    void close() { closeConnection(db, name); }
};
constexpr size_t kIdleConnections = 2;

thread_local KeptConnections<IdleConnection> t_idleFiles;

// Running no statement, in no transaction, with nothing attached: as a new
// connection would be.
bool reusable(sqlite3 *h)
{
    return h && sqlite3_get_autocommit(h) != 0 && sqlite3_next_stmt(h, nullptr) == nullptr
           && sqlite3_db_name(h, 2) == nullptr;
}

} // namespace

bool keepIdle(QSqlDatabase &db, const QString &name, const std::optional<FileIdentity> &identity)
{
    const QString file = databaseFile();
    if (db.databaseName() != file || !reusable(rawHandle(db)))
        return false;
    std::vector<IdleConnection> &idle = t_idleFiles.list;
    if (idle.size() == kIdleConnections) {
        closeConnection(idle.front().db, idle.front().name);
        idle.erase(idle.begin());
    }
    idle.push_back({file, name, db, identity});
    closeAtExit();
    return true;
}

int idleConnections() { return int(t_idleFiles.list.size()); }

void closeIdleConnections() { t_idleFiles.close(); }

namespace {

// What this thread's busy handler knows of the wait the engine makes now
// (it calls again for as long as it waits): which handle waits, and the
// maintenance it waits behind, looked at now and then.
struct LockWait {
    void *handle = nullptr;
    QString tool;
    qint64 lookedAt = -1;
};
thread_local LockWait t_lockWait;

} // namespace

int waitForLock(void *handle, int count)
{
    // The cursors this thread holds open would make it wait in vain (none
    // can go on while it waits): they let go first.
    if (count == 0 && Cursor::releaseCursorsInTheWayOf(handle))
        return 1;
    LockWait &w = t_lockWait;
    if (count == 0 || w.handle != handle) {
        // The engine begins a wait: one of a call made outside every scope
        // begins anew.
        waiting::reset();
        w = LockWait{handle, QString(), -1};
    }
    // Looked at once the wait has lasted, before it is shown: most waits
    // end sooner, and the look opens a file.
    const qint64 waited = waiting::waited();
    if (waited >= kWaitShownAfterMs / 2 && (w.lookedAt < 0 || waited - w.lookedAt >= 500)) {
        w.lookedAt = waited;
        w.tool = maintenanceRunning();
    }
    // How long and how visibly is the waits policy's to say.
    if (!waiting::goesOn(w.tool.isEmpty() ? WaitFor::OtherSave : WaitFor::Maintenance, w.tool)) {
        w = LockWait{};
        return 0;
    }
    // Growing pauses as the engine's own wait makes, at most a tenth of a
    // second once the wait is shown.
    static constexpr int delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int steps = int(std::size(delays));
    sqlite3_sleep(delays[std::min(count, steps - 1)]);
    return 1;
}

} // namespace file

std::optional<file::OpenedFile> file::takeIdle(const QString &path)
{
    while (!file::t_idleFiles.list.empty()) {
        file::IdleConnection c = std::move(file::t_idleFiles.list.back());
        file::t_idleFiles.list.pop_back();
        if (c.file != path || !c.identity || file::identityOf(path) != c.identity) {
            closeConnection(c.db, c.name);
            continue;
        }
        // As a new one: a statement may have set its own wait.
        if (sqlite3 *h = file::rawHandle(c.db))
            sqlite3_busy_handler(h, file::waitForLock, h);
        return file::OpenedFile{c.name, c.db, c.identity};
    }
    return std::nullopt;
}

file::OpenedFile file::openFile(const QString &path)
{
    if (path.isEmpty())
        throw DbError(QStringLiteral("資料庫檔案未設定"));
    file::OpenedFile out;
    out.name = QStringLiteral("marovel-%1").arg(nextConnectionSerial());
    out.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), out.name);
    out.db.setDatabaseName(path);
    out.db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!out.db.open()) {
        DbError err = fileDriver().errorOf(out.db.lastError(), QStringLiteral("open ") + path);
        out.db = QSqlDatabase();
        QSqlDatabase::removeDatabase(out.name);
        throw err;
    }
    if (sqlite3 *h = file::rawHandle(out.db)) {
        sqlite3_extended_result_codes(h, 1);
        sqlite3_busy_handler(h, file::waitForLock, h);
        // A misquoted identifier must fail, not turn into a string literal.
        sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        addFileFunctions(h);
    }
    out.identity = file::identityOf(path);
    return out;
}

} // namespace db
