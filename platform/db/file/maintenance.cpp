#include "platform/db/file/maintenance.h"

#include "platform/db/maintenance.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/db/database_setting.h"
#include "platform/db/driver.h"
#include "platform/db/file/exclusive_lock.h"
#include "platform/db/schema.h"
#include "platform/db/row_inserter.h"
#include "platform/db/waits.h"

namespace db {

namespace {

const QString kBusyText = QStringLiteral("其他電腦正在使用資料庫, 請稍後再試");

// Reports a long statement's progress from the engine's progress callback
// while alive; a cancel interrupts the statement.
class ProgressWatch {
public:
    ProgressWatch(sqlite3 *h, const ProgressFn &fn, Progress p, std::function<qint64()> measure = {})
        : m_h(h), m_fn(fn), m_p(std::move(p)), m_measure(std::move(measure))
    {
        if (m_fn)
            sqlite3_progress_handler(m_h, 20000, &ProgressWatch::callback, this);
    }
    ~ProgressWatch()
    {
        if (m_fn)
            sqlite3_progress_handler(m_h, 0, nullptr, nullptr);
    }
    ProgressWatch(const ProgressWatch &) = delete;
    ProgressWatch &operator=(const ProgressWatch &) = delete;
    bool cancelled() const { return m_cancelled; }

private:
    static int callback(void *self)
    {
        auto *w = static_cast<ProgressWatch *>(self);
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
        ProgressWatch watch(c.handle(), progress, p, [&target] { return QFileInfo(target).size(); });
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
        ProgressWatch watch(c.handle(), progress, Progress{step, 0, 0});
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
            "select (select page_size from pragma_page_size), (select user_version from pragma_user_version), "
            "(select application_id from pragma_application_id)"));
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
            // The schema generation the file records (file/schema.h).
            out.exec(QStringLiteral("PRAGMA application_id = %1").arg(settings[0].value(2).toLongLong()));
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

MaintenanceResult writeBackupFile(const QString &target, const ProgressFn &progress,
                                  const std::function<MaintenanceResult(const QString &scratch)> &write)
{
    QFileInfo info;
    MaintenanceResult refused;
    WorkingFile scratch{backupScratch(QString(), target, &info, &refused)};
    if (scratch.path.isEmpty())
        return refused;
    const MaintenanceResult written = write(scratch.path);
    if (!written.done())
        return written;
    return putBackupInPlace(scratch, info, progress);
}

namespace {

QString markFile() { return databaseFile() + QStringLiteral(".maintenance"); }

} // namespace

int file::holdMaintenanceMark(const QString &tool)
{
    const int fd = ::open(QFile::encodeName(markFile()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    // Shared: two tools at once never wait for each other here. Whoever
    // looks tries for the whole lock and is refused while one holds it.
    if (::flock(fd, LOCK_SH) != 0) {
        ::close(fd);
        return -1;
    }
    const QByteArray name = tool.toUtf8().left(63);
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, name.constData(), size_t(name.size()), 0) < 0) {
        // The mark holds without its name.
    }
    return fd;
}

void file::releaseMaintenanceMark(int held)
{
    ::flock(held, LOCK_UN);
    ::close(held);
}

QString file::maintenanceMarked()
{
    // For writing: a network file system refuses the whole lock on a
    // descriptor open for reading only. Without the right to write, the
    // local disk's lock still answers.
    const QByteArray path = QFile::encodeName(markFile());
    int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QString();
    QString tool;
    const int refused = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    if (refused == 0) {
        ::flock(fd, LOCK_UN);
    } else if (refused == EWOULDBLOCK) {
        char name[64] = {};
        const ssize_t n = ::pread(fd, name, sizeof name - 1, 0);
        tool = n > 0 ? QString::fromUtf8(name, int(n)) : QStringLiteral("?");
    } else {
        // Not known to be held: a wait goes on as a save's would.
        static std::atomic_flag logged = ATOMIC_FLAG_INIT;
        if (!logged.test_and_set())
            logError(QStringLiteral("flock ") + markFile(), QString::fromLocal8Bit(std::strerror(refused)), refused);
    }
    ::close(fd);
    return tool;
}

} // namespace db
