#include "platform/db/file/driver.h"

#include <QCryptographicHash>
#include <QSqlDatabase>

#include <sqlite3.h>

#include <algorithm>
#include <optional>

#include "platform/db/connection.h"
#include "platform/db/connection_pool.h"
#include "platform/db/db_error.h"
#include "platform/db/maintenance.h"
#include "platform/db/repair.h"
#include "platform/db/rows_after.h"
#include "platform/db/schema.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/waits.h"
#include "platform/db/file/connections.h"
#include "platform/db/file/cursor_reader.h"
#include "platform/db/file/maintenance.h"
#include "platform/db/file/repair.h"
#include "platform/db/file/schema.h"
#include "platform/db/file/statements.h"

namespace db {

namespace {


void valFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // The engine's own reading of a value as a number is its cast to real.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
}

// The server's md5(): the digest of a value's bytes (a text's in UTF-8) as
// 32 hexadecimal digits, so a check can compare a picture without reading it.
void md5Function(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const void *data = sqlite3_value_type(argv[0]) == SQLITE_BLOB ? sqlite3_value_blob(argv[0])
                                                                   : static_cast<const void *>(sqlite3_value_text(argv[0]));
    const QByteArray hex = QCryptographicHash::hash(QByteArrayView(static_cast<const char *>(data),
                                                                   sqlite3_value_bytes(argv[0])),
                                                    QCryptographicHash::Md5)
                               .toHex();
    sqlite3_result_text(ctx, hex.constData(), int(hex.size()), SQLITE_TRANSIENT);
}

} // namespace

void FileDriver::use(Connection &c, const file::OpenedFile &opened)
{
    ConnectionLink &l = link(c);
    l.name = opened.name;
    l.db = opened.db;
    l.identity = opened.identity;
}

void FileDriver::open(Connection &c, const QString &file) const { use(c, file::openFile(file)); }

void FileDriver::take(Connection &c) const
{
    const QString path = databaseFile();
    if (std::optional<file::OpenedFile> idle = file::takeIdle(path))
        use(c, *idle);
    else
        open(c, path);
    link(c).keep = true;
}

void FileDriver::letGo(Connection &c) const
{
    ConnectionLink &l = link(c);
    if (!l.db.isValid())
        return;
    if (l.keep && file::keepIdle(l.db, l.name, l.identity))
        return;
    closeConnection(l.db, l.name);
}

void FileDriver::closeIdle() const { file::closeIdleConnections(); }

int FileDriver::connectionsInUse() const
{
    // Only this program's own connections (a caller's, a test's, are not).
    const QStringList names = QSqlDatabase::connectionNames();
    const auto own = std::count_if(names.cbegin(), names.cend(), [](const QString &n) {
        return n.startsWith(QLatin1String("marovel-")) && !n.startsWith(QLatin1String("marovel-test-"));
    });
    return int(qsizetype(own)) - file::idleConnections();
}

QSqlQuery FileDriver::exec(Connection &c, const QString &sql, const QVariantList &params) const
{
    return file::exec(c, sql, params);
}

int FileDriver::execute(Connection &c, const QString &sql, const QVariantList &params, Refusal) const
{
    // A refused statement of the file always undoes itself alone.
    return file::exec(c, sql, params).numRowsAffected();
}

RowArray FileDriver::selectRange(Connection &c, const QString &sql, const QVariantList &params, qint64 skip,
                                 qint64 count, bool *more) const
{
    return file::selectRange(c, sql, params, skip, count, more);
}

CellRows FileDriver::selectCells(Connection &c, const QString &sql, const QVariantList &params) const
{
    return file::selectCells(c, sql, params);
}

void FileDriver::readTexts(Connection &c, const QString &sql, const QVariantList &params,
                           const std::function<void(const char *utf8, int bytes)> &take) const
{
    file::readTexts(c, sql, params, take);
}

QVariant FileDriver::scalar(Connection &c, const QString &sql, const QVariantList &params) const
{
    QSqlQuery q = file::exec(c, sql, params);
    if (q.next())
        return q.value(0);
    return {};
}

bool FileDriver::prepares(Connection &c, const QString &sql, QString *why) const
{
    QSqlQuery q(c.handle());
    if (q.prepare(sql))
        return true;
    if (why)
        *why = q.lastError().text();
    return false;
}

void FileDriver::execScript(Connection &c, const QString &script) const { file::execScript(c, script); }

void FileDriver::beginWrite(Connection &c) const
{
    // IMMEDIATE takes the write lock up front, so two workstations saving
    // at once queue on the busy time-out instead of failing half-way. One
    // wait from the first try to the lock.
    const WaitScope wait(WaitScope::WritersTurn);
    c.exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (waiting::givenUp()) {
        c.exec(QStringLiteral("ROLLBACK"));
        throw waitRefusal(WaitEnd::GaveUp, ServerEnd::None, QStringLiteral("BEGIN IMMEDIATE"));
    }
    // A newer program may have brought the file further while this one
    // ran: read under the lock, so an upgrade committed while this writer
    // waited is seen.
    if (file::storedGeneration(file::engineHandle(c)) > file::programGeneration()) {
        c.exec(QStringLiteral("ROLLBACK"));
        throw DbError(newerProgramText() + QStringLiteral("此次資料未儲存。"));
    }
}

void FileDriver::commit(Connection &c, const std::function<void()> &over) const
{
    c.exec(QStringLiteral("COMMIT"));
    over();
}

void FileDriver::rollback(Connection &c) const
{
    try {
        c.exec(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
}

bool FileDriver::writesTheDatabase(const Connection &c) const { return link(c).keep; }

std::unique_ptr<CursorReader> FileDriver::openCursor(const Statement &list, qint64) const
{
    return file::openCursor(list);
}

Statement FileDriver::rowsAfter(const Statement &list, const CellRows &rows, int row, qint64 limit) const
{
    // SQLite sorts a Null before every value.
    return db::rowsAfter(list, rows, row, limit, NullsSort::Smallest);
}

MaintenanceResult FileDriver::reorganise(const ProgressFn &progress) const
{
    return compactDatabase(databaseFile(), progress);
}

MaintenanceResult FileDriver::backup(const QString &target, const ProgressFn &progress) const
{
    return writeBackupCopy(databaseFile(), target, progress);
}

MaintenanceResult FileDriver::replaceContent(const ContentFillFn &fill, const ProgressFn &progress) const
{
    return rewriteDatabase(databaseFile(), [&](const QString &newFile) {
        Connection c(newFile);
        // The new file is this run's own until it goes in: nothing to
        // protect by journal or flush on the way.
        c.exec(QStringLiteral("PRAGMA journal_mode = MEMORY"));
        c.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        Transaction t(c);
        if (!fill(c))
            return false;
        t.commit();
        return true;
    }, progress);
}

std::unique_ptr<EngineHold> FileDriver::beginSnapshot(Connection &c, const QString &) const
{
    c.exec(QStringLiteral("begin"));
    return nullptr;
}

void FileDriver::endSnapshot(Connection &c) const
{
    // It wrote nothing: ending it either way is the same.
    try {
        c.exec(QStringLiteral("rollback"));
    } catch (const DbError &) {
    }
}

namespace {

class FileMark final : public EngineHold {
public:
    explicit FileMark(int held) : m_held(held) {}
    ~FileMark() override { file::releaseMaintenanceMark(m_held); }

private:
    int m_held;
};

} // namespace

std::unique_ptr<EngineHold> FileDriver::holdMark(const QString &tool) const
{
    const int held = file::holdMaintenanceMark(tool);
    if (held < 0)
        return nullptr;
    return std::make_unique<FileMark>(held);
}

QString FileDriver::markedTool() const
{
    const QString tool = file::maintenanceMarked();
    return tool == QLatin1String("?") ? maintenanceToolName(0) : tool;
}

bool FileDriver::isWorkingFile(const QString &path) const { return isSameFile(path, databaseFile()); }

RepairReport FileDriver::repair(const QString &path) const
{
    // Others' saves wait for the repair as for any maintenance; a file
    // other than the working one concerns no other workstation.
    std::optional<MaintenanceMark> mark;
    if (isWorkingFile(path))
        mark.emplace(QStringLiteral("利用DAO修復資料庫"));
    return file::repair(path);
}

ErrorKind FileDriver::classify(const QString &code, const QString &text) const
{
    const int n = code.toInt();
    // Extended result codes are on, so a key clash reads as one of these
    // two; the text is a second check should an older engine report 19.
    if (n == SQLITE_CONSTRAINT_PRIMARYKEY || n == SQLITE_CONSTRAINT_UNIQUE
        || text.contains(QLatin1String("UNIQUE constraint failed"))
        || text.contains(QLatin1String("PRIMARY KEY must be unique")))
        return ErrorKind::DuplicateKey;
    if ((n & 0xff) == SQLITE_BUSY)
        return ErrorKind::Busy;
    // A file that may not grow past a limit reads as a failed write.
    if ((n & 0xff) == SQLITE_FULL || n == SQLITE_IOERR_WRITE || n == SQLITE_IOERR_TRUNCATE)
        return ErrorKind::DiskFull;
    if ((n & 0xff) == SQLITE_CONSTRAINT || (n & 0xff) == SQLITE_MISMATCH || (n & 0xff) == SQLITE_TOOBIG)
        return ErrorKind::RowRefused;
    return ErrorKind::Other;
}

DbError FileDriver::errorOf(const QSqlError &e, const QString &statement) const
{
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return engineError(e.nativeErrorCode().toInt(), text, statement);
}

DbError FileDriver::engineError(int code, const QString &text, const QString &statement) const
{
    const ErrorKind kind = classify(QString::number(code), text);
    // Work the clerk did not ask for gave way: nothing to log.
    if (kind == ErrorKind::Busy && waiting::ended() == WaitEnd::Skipped)
        return waitRefusal(WaitEnd::Skipped, ServerEnd::None, statement);
    logError(statement, text, code);
    // A call that waited out the engine's busy time-out says so in the
    // program's words, whichever way it reached the engine.
    if (kind == ErrorKind::Busy)
        return waitRefusal(waiting::ended(), ServerEnd::None, statement);
    return DbError(kind == ErrorKind::DiskFull ? diskFullText(text) : text, code, kind == ErrorKind::DuplicateKey,
                   statement);
}

QStringList FileDriver::tables(Connection &c) const
{
    QStringList out;
    const RowArray r = c.select(QStringLiteral(
        "select name from sqlite_master where type = 'table' and name not like 'sqlite!_%' escape '!' order by rowid"));
    for (int i = 0; i < r.rowCount(); ++i)
        out << r(0, i).toString();
    return out;
}

QStringList FileDriver::views(Connection &c) const { return c.handle().tables(QSql::Views); }

bool FileDriver::hasTable(Connection &c, const QString &name) const
{
    return c.scalar(QStringLiteral("select count(*) from sqlite_master where type in ('table','view') "
                                   "and name = ? collate nocase"),
                    {name})
               .toInt()
           > 0;
}

std::vector<ColumnInfo> FileDriver::columnInfo(Connection &c, const QString &table) const
{
    std::vector<ColumnInfo> out;
    const RowArray r = c.select(QStringLiteral("select name, type, \"notnull\" and dflt_value is null "
                                               "from pragma_table_info(?) order by cid"),
                                {table});
    for (int i = 0; i < r.rowCount(); ++i)
        out.push_back({r(0, i).toString(), r(1, i).toString(), r(2, i).toBool()});
    return out;
}

QStringList FileDriver::statements(const QString &script) const
{
    QStringList out;
    QString pending;
    for (const QString &line : script.split(QLatin1Char('\n'))) {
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

QString fileErrorText(int code, const QString &engineText)
{
    return fileDriver().classify(QString::number(code), engineText) == ErrorKind::DiskFull ? diskFullText(engineText)
                                                                                          : engineText;
}

void addFileFunctions(sqlite3 *handle)
{
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(handle, "val", 1, flags, nullptr, valFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "md5", 1, flags, nullptr, md5Function, nullptr, nullptr, nullptr);
}

const FileDriver &fileDriver()
{
    static const FileDriver d;
    return d;
}

} // namespace db
