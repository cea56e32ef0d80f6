#include "platform/db/compaction.h"

#include "platform/db/maintenance.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <sys/stat.h>
#include <cstdio>

#include "platform/db/dialect.h"
#include "platform/db/live_lock.h"
#include "platform/db/row_inserter.h"
#include "platform/db/waits.h"

namespace db {

namespace {

const QString kBusyText = QStringLiteral("其他電腦正在使用資料庫, 請稍後再試");

// Reports a long statement's progress from the engine's progress callback
// while alive; a cancel interrupts the statement.
class Watch {
public:
    Watch(sqlite3 *h, const ProgressFn &fn, Progress p, std::function<qint64()> measure = {})
        : m_h(h), m_fn(fn), m_p(std::move(p)), m_measure(std::move(measure))
    {
        if (m_fn)
            sqlite3_progress_handler(m_h, 20000, &Watch::callback, this);
    }
    ~Watch()
    {
        if (m_fn)
            sqlite3_progress_handler(m_h, 0, nullptr, nullptr);
    }
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;
    bool cancelled() const { return m_cancelled; }

private:
    static int callback(void *self)
    {
        auto *w = static_cast<Watch *>(self);
        if (w->m_measure)
            w->m_p.done = w->m_measure();
        if (!report(w->m_fn, w->m_p) && w->m_p.canCancel)
            w->m_cancelled = true;
        return w->m_cancelled ? 1 : 0;
    }
    sqlite3 *m_h;
    const ProgressFn &m_fn;
    Progress m_p;
    std::function<qint64()> m_measure;
    bool m_cancelled = false;
};

MaintenanceResult failed(const QString &why) { return {Outcome::Failed, why}; }
MaintenanceResult cancelled() { return {Outcome::Cancelled, QString()}; }

// An empty file of this run's own beside `beside`, its name ending in
// `suffix`; empty text when none can be made (*why says why).
QString newWorkingFile(const QString &beside, const QString &suffix, QString *why)
{
    QTemporaryFile f(beside + QStringLiteral(".XXXXXX") + suffix);
    f.setAutoRemove(false);
    if (!f.open()) {
        *why = QStringLiteral("無法建立檔案 %1: %2").arg(beside, f.errorString());
        return QString();
    }
    return QFileInfo(f.fileName()).absoluteFilePath();
}

// Removes the working file and the engine's files beside it when it goes.
struct WorkingFile {
    QString path;
    ~WorkingFile()
    {
        if (!path.isEmpty())
            removeDatabaseFiles(path);
    }
};

const QString kNewSuffix = QStringLiteral(".new");

// New files left by a run that was killed part-way: no other run can be
// using one, as the live lock is held.
void removeLeftovers(const QString &file)
{
    const QFileInfo info(file);
    QDir folder = info.absoluteDir();
    const QStringList left = folder.entryList({info.fileName() + QStringLiteral(".??????") + kNewSuffix + QLatin1Char('*')},
                                              QDir::Files);
    for (const QString &name : left)
        folder.remove(name);
}

qint64 usedBytes(RawConnection &c)
{
    const auto rows = c.rows(QStringLiteral("select (select page_count from pragma_page_count) - "
                                            "(select freelist_count from pragma_freelist_count), "
                                            "(select page_size from pragma_page_size)"));
    return rows.empty() ? 0 : rows[0].value(0).toLongLong() * rows[0].value(1).toLongLong();
}

// VACUUM INTO `target` (an empty file) on the connection, its progress the
// bytes written so far.
Outcome vacuumInto(RawConnection &c, const QString &target, const ProgressFn &progress, const QString &step,
                   QString *why)
{
    Progress p{step, 0, usedBytes(c)};
    if (!report(progress, p))
        return Outcome::Cancelled;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(c.handle(), "VACUUM INTO ?", -1, &st, nullptr) != SQLITE_OK) {
        *why = c.error();
        return Outcome::Failed;
    }
    const QByteArray path = QFile::encodeName(target);
    sqlite3_bind_text(st, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
    int rc;
    bool stopped;
    {
        Watch watch(c.handle(), progress, p, [&target] { return QFileInfo(target).size(); });
        rc = sqlite3_step(st);
        stopped = watch.cancelled();
    }
    sqlite3_finalize(st);
    if (stopped)
        return Outcome::Cancelled;
    if (rc != SQLITE_DONE) {
        *why = c.error();
        logError(QStringLiteral("VACUUM INTO ") + target, *why, rc);
        return Outcome::Failed;
    }
    return Outcome::Done;
}

// The integrity check of a new file, as one step that can still be stopped.
Outcome checkNewFile(const QString &path, const ProgressFn &progress, const QString &step, QString *why)
{
    RawConnection c(path, SQLITE_OPEN_READONLY);
    if (!c.isOpen()) {
        *why = c.error();
        return Outcome::Failed;
    }
    if (!report(progress, Progress{step, 0, 0}))
        return Outcome::Cancelled;
    QString result;
    bool stopped;
    {
        Watch watch(c.handle(), progress, Progress{step, 0, 0});
        result = c.integrityCheck();
        stopped = watch.cancelled();
    }
    if (stopped)
        return Outcome::Cancelled;
    if (result != QLatin1String("ok")) {
        *why = result;
        logError(QStringLiteral("integrity_check ") + path, result);
        return Outcome::Failed;
    }
    return Outcome::Done;
}

// The writer exclusion around making a new file of the live file's content
// (`make`), checking it and putting it in.
MaintenanceResult replaceUnderLock(const QString &file, int waitMs, const ProgressFn &progress,
                                   const std::function<Outcome(LiveLock &, const QString &, QString *)> &make)
{
    const QString live = QFileInfo(file).absoluteFilePath();
    LiveLock lock(live);
    QString why;
    if (!lock.acquire(&why, kBusyText, waitMs))
        return {lock.wasBusy() ? Outcome::Busy : Outcome::Failed, why};
    if (!lock.headerReadable())
        return failed(QStringLiteral("資料庫檔案已損壞, 無法讀取"));
    removeLeftovers(live);
    WorkingFile scratch{newWorkingFile(live, kNewSuffix, &why)};
    if (scratch.path.isEmpty())
        return failed(why);

    Outcome o = make(lock, scratch.path, &why);
    if (o == Outcome::Done)
        o = checkNewFile(scratch.path, progress, QStringLiteral("檢查資料庫"), &why);
    if (o == Outcome::Cancelled)
        return cancelled();
    if (o != Outcome::Done)
        return failed(why);

    Progress p{QStringLiteral("寫入資料庫"), 0, 0};
    p.canCancel = false;
    report(progress, p);
    if (!lock.putContent(scratch.path, &why, [&](qint64 done, qint64 total) {
            p.done = done;
            p.total = total;
            report(progress, p);
        }))
        return failed(why);
    return {Outcome::Done, QString()};
}


// A backup written at `scratch`, checked and renamed over the target.
MaintenanceResult putBackupInPlace(WorkingFile &scratch, const QFileInfo &target, const ProgressFn &progress)
{
    QString why;
    const Outcome o = checkNewFile(scratch.path, progress, QStringLiteral("檢查備份檔"), &why);
    if (o == Outcome::Cancelled)
        return cancelled();
    if (o != Outcome::Done)
        return failed(why);
    // On the disk before the name points at it; the folder's entry after.
    const QString folder = target.absolutePath();
    if (!syncPath(scratch.path, false)
        || std::rename(QFile::encodeName(scratch.path).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return failed(QStringLiteral("無法寫入備份檔 ") + target.absoluteFilePath());
    scratch.path.clear();
    syncPath(folder, true);
    return {Outcome::Done, QString()};
}

// The backup target checked, and the new file's name beside it (empty with
// the result set when it cannot be used).
QString backupScratch(const QString &file, const QString &target, QFileInfo *info, MaintenanceResult *refused)
{
    const QString path = target.trimmed();
    if (path.isEmpty()) {
        *refused = failed(QStringLiteral("備份檔路徑錯誤: 未指定檔案名稱"));
        return QString();
    }
    *info = QFileInfo(path);
    if ((!file.isEmpty() && isSameFile(file, path)) || info->isDir()) {
        *refused = failed(QStringLiteral("備份檔路徑錯誤: ") + path);
        return QString();
    }
    QString why;
    const QString scratch = newWorkingFile(info->absoluteFilePath(), QStringLiteral(".part"), &why);
    if (scratch.isEmpty())
        *refused = failed(why);
    return scratch;
}

} // namespace

bool isSameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

MaintenanceResult compactDatabase(const QString &file, const ProgressFn &progress, int waitMs)
{
    return replaceUnderLock(file, waitMs, progress, [&](LiveLock &lock, const QString &scratch, QString *why) {
        return vacuumInto(lock.raw(), scratch, progress, QStringLiteral("壓縮資料庫"), why);
    });
}

MaintenanceResult rewriteDatabase(const QString &file, const FillFn &fill, const ProgressFn &progress, int waitMs)
{
    return replaceUnderLock(file, waitMs, progress, [&](LiveLock &lock, const QString &scratch, QString *why) {
        const auto schema = lock.raw().rows(QStringLiteral(
            "select type, sql from sqlite_master where sql is not null and name not like 'sqlite!_%' escape '!' "
            "order by rowid"));
        const auto settings = lock.raw().rows(QStringLiteral(
            "select (select page_size from pragma_page_size), (select user_version from pragma_user_version)"));
        if (schema.empty() || settings.empty()) {
            *why = lock.raw().lastError();
            return Outcome::Failed;
        }
        {
            RawConnection out(scratch, SQLITE_OPEN_READWRITE);
            if (!out.isOpen()) {
                *why = out.error();
                return Outcome::Failed;
            }
            out.exec(QStringLiteral("PRAGMA page_size = %1").arg(settings[0].value(0).toLongLong()));
            out.exec(QStringLiteral("BEGIN"));
            for (const QVariantList &e : schema) {
                if (e.value(0).toString() != QLatin1String("trigger") && out.exec(e.value(1).toString()) != SQLITE_OK) {
                    *why = out.lastError();
                    return Outcome::Failed;
                }
            }
            out.exec(QStringLiteral("PRAGMA user_version = %1").arg(settings[0].value(1).toLongLong()));
            if (out.exec(QStringLiteral("COMMIT")) != SQLITE_OK) {
                *why = out.lastError();
                return Outcome::Failed;
            }
        }
        try {
            if (!fill(scratch))
                return Outcome::Cancelled;
        } catch (const DbError &e) {
            *why = e.text();
            return Outcome::Failed;
        }
        // The triggers that keep a derived table are not there during the
        // fill, so each is made again from the rows filled, as a repair does.
        RawConnection out(scratch, SQLITE_OPEN_READWRITE);
        for (const DerivedTable &d : derivedTables()) {
            if (out.exec(QStringLiteral("SAVEPOINT derived")) != SQLITE_OK)
                continue;
            const bool filled = out.exec(QStringLiteral("delete from main.\"%1\"").arg(d.table)) == SQLITE_OK
                                && out.exec(d.fill) == SQLITE_OK;
            out.exec(filled ? QStringLiteral("RELEASE derived") : QStringLiteral("ROLLBACK TO derived; RELEASE derived"));
        }
        // Rows copied from a file that lacked a column get it filled.
        for (const QString &columnFill : columnFills()) {
            if (out.exec(QStringLiteral("SAVEPOINT filled")) != SQLITE_OK)
                continue;
            out.exec(out.exec(columnFill) == SQLITE_OK ? QStringLiteral("RELEASE filled")
                                                       : QStringLiteral("ROLLBACK TO filled; RELEASE filled"));
        }
        // Triggers last, so none fires on the rows the fill wrote.
        for (const QVariantList &e : schema) {
            if (e.value(0).toString() == QLatin1String("trigger") && out.exec(e.value(1).toString()) != SQLITE_OK) {
                *why = out.lastError();
                return Outcome::Failed;
            }
        }
        return Outcome::Done;
    });
}

MaintenanceResult writeBackupCopy(const QString &file, const QString &target, const ProgressFn &progress)
{
    QFileInfo info;
    MaintenanceResult refused;
    WorkingFile scratch{backupScratch(file, target, &info, &refused)};
    if (scratch.path.isEmpty())
        return refused;
    QString why;
    {
        RawConnection live(file, SQLITE_OPEN_READONLY);
        if (!live.isOpen())
            return failed(live.error());
        const Outcome o = vacuumInto(live, scratch.path, progress, QStringLiteral("備份資料庫"), &why);
        if (o == Outcome::Cancelled)
            return cancelled();
        if (o != Outcome::Done)
            return failed(why);
    }
    return putBackupInPlace(scratch, info, progress);
}

namespace {

QString quotedName(const QString &name) { return QLatin1Char('"') + QString(name).replace('"', "\"\"") + QLatin1Char('"'); }

bool isBusy(const DbError &e) { return (e.nativeCode() & 0xff) == SQLITE_BUSY; }

MaintenanceResult failedWith(const DbError &e)
{
    return isBusy(e) ? MaintenanceResult{Outcome::Busy, kBusyText} : failed(e.text());
}

// A statement run when the scope ends, however it ends; a failure of it
// changes nothing of the outcome (the server ends the session's transaction
// and locks with the session anyway).
struct AtEnd {
    Connection &c;
    QString sql;
    ~AtEnd()
    {
        try {
            c.exec(sql);
        } catch (const DbError &) {
        }
    }
};

MaintenanceResult reorganiseServer(const ProgressFn &progress)
{
    try {
        Connection c;
        // Writers wait for it as for one another (the same key, held by the
        // session, since a vacuum runs outside any transaction).
        c.exec(QStringLiteral("select pg_advisory_lock(%1)").arg(kWriterLockKey));
        AtEnd unlock{c, QStringLiteral("select pg_advisory_unlock(%1)").arg(kWriterLockKey)};
        const QStringList tables = c.tables();
        for (int i = 0; i < tables.size(); ++i) {
            if (!report(progress, Progress{tables.at(i), 0, 0, i + 1, int(tables.size())}))
                return cancelled();
            const QString table = quotedName(tables.at(i));
            c.exec(QStringLiteral("vacuum (analyze) %1").arg(table));
            c.exec(QStringLiteral("reindex table %1").arg(table));
        }
        return {Outcome::Done, QString()};
    } catch (const DbError &e) {
        return failedWith(e);
    }
}

// The rows of every server table into the file `out` (the program's schema,
// no triggers), read in one snapshot. False when stopped.
bool copyServerTables(Connection &out, const ProgressFn &progress)
{
    Connection in;
    ReadSnapshot snapshot(in);
    Transaction write(out);
    const QStringList tables = in.tables();
    const QStringList fileTables = out.tables();
    for (int i = 0; i < tables.size(); ++i) {
        const QString &table = tables.at(i);
        const qsizetype at = fileTables.indexOf(QRegularExpression(
            QStringLiteral("^%1$").arg(QRegularExpression::escape(table)), QRegularExpression::CaseInsensitiveOption));
        if (at < 0)
            continue;
        const QStringList fileColumns = out.dialect().columns(out, fileTables.at(at));
        QStringList columns;
        for (const QString &col : in.dialect().columns(in, table))
            if (fileColumns.contains(col, Qt::CaseInsensitive))
                columns << col;
        if (columns.isEmpty())
            continue;
        Progress p{table, 0, in.scalar(QStringLiteral("select count(*) from %1").arg(quotedName(table))).toLongLong(),
                   i + 1, int(tables.size())};
        if (!report(progress, p))
            return false;
        QStringList quoted;
        for (const QString &col : columns)
            quoted << quotedName(col);
        // Rows in the order the server numbers them, where it does, so the
        // file's first row is the server's.
        const bool numbered = in.scalar(QStringLiteral("select count(*) from pg_attribute where attrelid = "
                                                       "to_regclass(quote_ident(?)) and attname = 'rowid' "
                                                       "and not attisdropped"),
                                        {table})
                                  .toInt()
                              > 0;
        in.exec(QStringLiteral("declare marovel_backup no scroll cursor for select %1 from %2%3")
                    .arg(quoted.join(QLatin1Char(',')), quotedName(table),
                         numbered ? QStringLiteral(" order by rowid") : QString()));
        RowInserter rows(out, fileTables.at(at), columns);
        for (;;) {
            const RowArray page = in.select(QStringLiteral("fetch forward 2000 from marovel_backup"));
            if (page.rowCount() == 0)
                break;
            QVariantList row;
            for (int r = 0; r < page.rowCount(); ++r) {
                row.clear();
                for (int col = 0; col < page.columnCount(); ++col)
                    row << page(col, r);
                rows.add(row);
            }
            p.done += page.rowCount();
            if (!report(progress, p))
                return false;
        }
        in.exec(QStringLiteral("close marovel_backup"));
        rows.finish();
        // A backup holds every row or is no backup.
        if (rows.refused() > 0)
            throw DbError(QStringLiteral("資料表 %1 有 %2 筆資料無法寫入備份檔: %3")
                              .arg(table)
                              .arg(rows.refused())
                              .arg(rows.firstRefusal()));
    }
    write.commit();
    return true;
}

MaintenanceResult backupServer(const QString &target, const ProgressFn &progress)
{
    QFileInfo info;
    MaintenanceResult refused;
    WorkingFile scratch{backupScratch(QString(), target, &info, &refused)};
    if (scratch.path.isEmpty())
        return refused;
    try {
        // The program's schema is made under the name of this run's own.
        QFile::remove(scratch.path);
        ensureDatabase(scratch.path);
        Connection out(scratch.path);
        // The rows come as they stand, derived tables included: no trigger
        // is to act on them, so the triggers go in after the rows.
        const RowArray triggers = out.select(QStringLiteral(
            "select name, sql from sqlite_master where type = 'trigger' order by rowid"));
        for (int i = 0; i < triggers.rowCount(); ++i)
            out.exec(QStringLiteral("drop trigger %1").arg(quotedName(triggers.text(0, i))));
        // Nothing to protect by journal or flush until the file is checked.
        out.exec(QStringLiteral("PRAGMA journal_mode = MEMORY"));
        out.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        if (!copyServerTables(out, progress))
            return cancelled();
        for (int i = 0; i < triggers.rowCount(); ++i)
            out.exec(triggers.text(1, i));
    } catch (const DbError &e) {
        return failed(e.text());
    }
    return putBackupInPlace(scratch, info, progress);
}

// The statement of the schema as the server reads it, inside a savepoint:
// one that fails (a table the database lacks) is undone alone.
void runAlone(Connection &c, const QStringList &statements)
{
    c.exec(QStringLiteral("savepoint marovel_fill"));
    try {
        for (const QString &sql : statements)
            c.exec(c.dialect().schemaStatement(sql));
        c.exec(QStringLiteral("release savepoint marovel_fill"));
    } catch (const DbError &e) {
        if (e.isConnectionLost())
            throw;
        c.exec(QStringLiteral("rollback to savepoint marovel_fill"));
        c.exec(QStringLiteral("release savepoint marovel_fill"));
    }
}

// How long a conversion's fill may pause between its writes on a server.
constexpr int kFillPauseMs = 300000;

MaintenanceResult replaceServerContent(const ContentFillFn &fill, const ProgressFn &progress)
{
    try {
        Connection c;
        Transaction t(c);
        // The fill reads its source between writes (an older file's tables
        // through mdbtools): a pause there is no workstation gone. Raised
        // only where the bound is the program's own.
        c.exec(QStringLiteral("select set_config(name, '%1', true) from pg_settings "
                              "where name = 'idle_in_transaction_session_timeout' and source = 'session'")
                   .arg(kFillPauseMs));
        const QString schema = quotedName(c.scalar(QStringLiteral("select current_schema()")).toString());
        const QStringList tables = c.tables();
        // Empty tables of this session's own stand in for the database's
        // under the same names (a session's own tables are found first)
        // until the fill is done.
        for (const QString &table : tables)
            c.exec(QStringLiteral("create temporary table %1 (like %2.%1 including all) on commit drop")
                       .arg(quotedName(table), schema));
        if (!fill(c))
            return cancelled();
        Progress p{QStringLiteral("寫入資料庫"), 0, tables.size()};
        p.canCancel = false;
        report(progress, p);
        // As the file's rewrite: the rows go in as they are, the derived
        // tables and the column fills follow from them, and only then do the
        // triggers act again.
        for (const QString &table : tables)
            c.exec(QStringLiteral("alter table %1.%2 disable trigger user").arg(schema, quotedName(table)));
        for (const QString &table : tables) {
            const QString name = quotedName(table);
            c.exec(QStringLiteral("delete from %1.%2").arg(schema, name));
            // Row numbers the server keeps go over as the fill made them.
            c.exec(QStringLiteral("insert into %1.%2 overriding system value select * from pg_temp.%2").arg(schema, name));
            c.exec(QStringLiteral("drop table pg_temp.%1").arg(name));
            // A row key the database numbers goes on after the rows' own.
            // Restarted, not set: a setval stays when the replacement is
            // rolled back, and the old rows' numbers would then be handed
            // out again.
            const RowArray identity = c.select(
                QStringLiteral("select attname from pg_attribute where attrelid = to_regclass(?) and attidentity <> ''"),
                {schema + QLatin1Char('.') + name});
            for (int i = 0; i < identity.rowCount(); ++i) {
                const RowArray next = c.select(
                    QStringLiteral("select pg_get_serial_sequence(?, ?), coalesce(max(%1), 0) + 1 from %2.%3")
                        .arg(quotedName(identity.text(0, i)), schema, name),
                    {schema + QLatin1Char('.') + name, identity.text(0, i)});
                c.exec(QStringLiteral("alter sequence %1 restart with %2")
                           .arg(next.text(0, 0))
                           .arg(next(1, 0).toLongLong()));
            }
            // The planner's figures are the old content's until counted
            // again: a derived fill below planned on an emptied table's
            // would walk one table once per row of the other.
            c.exec(QStringLiteral("analyze %1.%2").arg(schema, name));
            ++p.done;
            report(progress, p);
        }
        for (const DerivedTable &d : derivedTables())
            runAlone(c, {QStringLiteral("delete from %1").arg(quotedName(d.table)), d.fill});
        for (const QString &columnFill : columnFills())
            runAlone(c, {columnFill});
        for (const QString &table : tables)
            c.exec(QStringLiteral("alter table %1.%2 enable trigger user").arg(schema, quotedName(table)));
        t.commit();
        return {Outcome::Done, QString()};
    } catch (const DbError &e) {
        return failedWith(e);
    }
}

} // namespace

MaintenanceResult reorganiseDatabase(const ProgressFn &progress)
{
    const MaintenanceMark mark(QStringLiteral("資料重整"));
    if (currentEngine() == Engine::Server)
        return reorganiseServer(progress);
    return compactDatabase(databaseFile(), progress);
}

MaintenanceResult backupDatabase(const QString &target, const ProgressFn &progress)
{
    const MaintenanceMark mark(QStringLiteral("資料備份"));
    if (currentEngine() == Engine::Server)
        return backupServer(target, progress);
    return writeBackupCopy(databaseFile(), target, progress);
}

MaintenanceResult replaceContent(const ContentFillFn &fill, const ProgressFn &progress)
{
    const MaintenanceMark mark(QStringLiteral("資料轉檔"));
    if (currentEngine() == Engine::Server)
        return replaceServerContent(fill, progress);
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

ReadSnapshot::ReadSnapshot(Connection &c) : m_c(c)
{
    c.exec(c.engine() == Engine::Server ? QStringLiteral("begin isolation level repeatable read, read only")
                                        : QStringLiteral("begin"));
}

ReadSnapshot::~ReadSnapshot()
{
    // It wrote nothing: ending it either way is the same.
    try {
        m_c.exec(QStringLiteral("rollback"));
    } catch (const DbError &) {
    }
}

bool isWorkingDatabaseFile(const QString &path)
{
    return currentEngine() == Engine::File && isSameFile(path, databaseFile());
}

QString serverRepairText()
{
    return QStringLiteral("資料存放在資料庫伺服器上, 由伺服器負責保護資料, 本程式不修復伺服器的資料。\n"
                          "請資料庫管理者查看伺服器的記錄: 索引損壞時以 REINDEX 重建, "
                          "資料損壞時以最近的備份檔經「資料轉檔」還原。");
}

} // namespace db
