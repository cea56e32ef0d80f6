#include "platform/db/file/exclusive_lock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace db {

LiveLock::LiveLock(const QString &file) : m_file(file) {}

LiveLock::~LiveLock() = default;

bool LiveLock::acquire(QString *why, const QString &busyText, int waitMs)
{
    m_busy = false;
    m_raw = std::make_unique<RawConnection>(m_file, SQLITE_OPEN_READWRITE);
    if (!m_raw->isOpen()) {
        *why = m_raw->error();
        return false;
    }
    // The lock is tried often rather than waited for with growing pauses:
    // a workstation saving one record after another would otherwise
    // take it back every time. Once held, exclusive locking mode keeps
    // it after COMMIT until the connection closes.
    sqlite3_busy_timeout(m_raw->handle(), 0);
    QElapsedTimer timer;
    timer.start();
    int rc = SQLITE_BUSY;
    for (;;) {
        rc = sqlite3_exec(m_raw->handle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        if ((rc & 0xFF) != SQLITE_BUSY || timer.elapsed() > waitMs)
            break;
        QThread::usleep(500);
    }
    sqlite3_busy_timeout(m_raw->handle(), kBusyTimeoutMs);
    if (rc == SQLITE_OK) {
        m_raw->exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        m_raw->exec(QStringLiteral("COMMIT"));
        m_headerReadable = true;
        return true;
    }
    if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) {
        *why = busyText;
        m_busy = true;
        logError(QStringLiteral("BEGIN EXCLUSIVE"), *why, rc);
        return false;
    }
    // The engine cannot read the header (damaged, or the file is shorter
    // than it says): take the same lock through the engine's own file
    // handle, which does not read the file. Nobody can write to such a
    // file meanwhile, as no workstation can open it.
    m_raw = std::make_unique<RawConnection>(m_file, SQLITE_OPEN_READWRITE);
    if (m_raw->isOpen())
        m_raw->exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    sqlite3_file *f = m_raw->isOpen() ? m_raw->file() : nullptr;
    if (!f) {
        *why = m_raw->error();
        return false;
    }
    // As the engine does it: a writer's reserved lock first (let go
    // and tried again while another holds it, so neither waits for the
    // other), then the exclusive lock once the readers have left.
    timer.restart();
    const auto waiting = [&] { return timer.elapsed() < waitMs; };
    bool reserved = false;
    while (!reserved) {
        reserved = f->pMethods->xLock(f, SQLITE_LOCK_SHARED) == SQLITE_OK
                   && f->pMethods->xLock(f, SQLITE_LOCK_RESERVED) == SQLITE_OK;
        if (reserved)
            break;
        f->pMethods->xUnlock(f, SQLITE_LOCK_NONE);
        if (!waiting())
            break;
        QThread::usleep(500);
    }
    int r = SQLITE_BUSY;
    while (reserved && (r = f->pMethods->xLock(f, SQLITE_LOCK_EXCLUSIVE)) == SQLITE_BUSY && waiting())
        QThread::usleep(500);
    if (!reserved || r != SQLITE_OK) {
        *why = busyText;
        m_busy = true;
        return false;
    }
    m_headerReadable = false;
    return true;
}

bool LiveLock::copyTo(const QString &target, QString *why)
{
    sqlite3_file *f = m_raw->file();
    sqlite3_int64 size = 0;
    if (!f || f->pMethods->xFileSize(f, &size) != SQLITE_OK) {
        *why = QStringLiteral("無法讀取資料庫檔案");
        return false;
    }
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *why = QStringLiteral("無法保留原資料庫檔案 ") + target;
        return false;
    }
    QByteArray buf(1 << 20, '\0');
    for (sqlite3_int64 at = 0; at < size; at += buf.size()) {
        const int n = int(std::min<sqlite3_int64>(buf.size(), size - at));
        const int rc = f->pMethods->xRead(f, buf.data(), n, at);
        if ((rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) || out.write(buf.constData(), n) != n) {
            *why = QStringLiteral("無法保留原資料庫檔案 ") + target;
            return false;
        }
    }
    if (!out.flush() || ::fsync(out.handle()) != 0) {
        *why = QStringLiteral("無法保留原資料庫檔案 ") + target;
        return false;
    }
    out.close();
    syncPath(QFileInfo(target).absolutePath(), true);
    return true;
}

bool LiveLock::writeHeader(const QByteArray &header)
{
    sqlite3_file *f = m_raw->file();
    return f && f->pMethods->xWrite(f, header.constData(), int(header.size()), 0) == SQLITE_OK
           && f->pMethods->xSync(f, SQLITE_SYNC_FULL) == SQLITE_OK;
}

bool LiveLock::putContent(const QString &source, QString *why,
                          const std::function<void(qint64 done, qint64 total)> &pagesDone)
{
    RawConnection from(source, SQLITE_OPEN_READONLY);
    if (!from.isOpen()) {
        *why = from.error();
        return false;
    }
    sqlite3_backup *b = sqlite3_backup_init(m_raw->handle(), "main", from.handle(), "main");
    if (!b) {
        *why = m_raw->error();
        return false;
    }
    // Written a slice at a time so the window can say how far it is; the
    // locked file's write transaction stays open from the first slice to
    // the last and commits only then.
    int rc;
    do {
        rc = sqlite3_backup_step(b, 4096);
        if (pagesDone) {
            const int total = sqlite3_backup_pagecount(b);
            pagesDone(total - sqlite3_backup_remaining(b), total);
        }
    } while (rc == SQLITE_OK);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        *why = m_raw->error();
        logError(QStringLiteral("backup into ") + m_file, *why, rc);
        return false;
    }
    return true;
}

} // namespace db
