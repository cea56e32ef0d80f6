#include "platform/db/waits.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <atomic>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/db/connection.h"
#include "platform/db/database_setting.h"
#include "platform/db/server/libpq.h"
#include "platform/db/server/session.h"
#include "platform/db/wait_watch.h"

namespace db {

namespace {

// The tools as their marks on a server name them (by number).
const QStringList &tools()
{
    static const QStringList names{QStringLiteral("資料維護"), QStringLiteral("資料重整"), QStringLiteral("資料備份"),
                                   QStringLiteral("資料轉檔"), QStringLiteral("資料清除"), QStringLiteral("歷史資料刪除")};
    return names;
}

// The server's marks: a shared advisory lock of this class, the tool's
// number as its second key, held by the tool's session for as long as it
// runs (shared, so two workstations' backups never wait for each other).
constexpr int kMaintenanceClass = 0x4D61726F;  // "Maro"

// The file's mark: a lock on a file beside the database, which the system
// lets go with the process however it ends; the tool's name inside.
QString markFile() { return databaseFile() + QStringLiteral(".maintenance"); }

// Marks this thread holds itself: a tool never waits for its own mark.
thread_local int t_ownMarks = 0;

QString fileMaintenance()
{
    const int fd = ::open(QFile::encodeName(markFile()).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QString();
    QString tool;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        char name[64] = {};
        const ssize_t n = ::pread(fd, name, sizeof name - 1, 0);
        tool = n > 0 ? QString::fromUtf8(name, int(n)) : tools().first();
    } else {
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return tool;
}

} // namespace

QString busyText()
{
    return QStringLiteral("另一部電腦正在儲存或維護資料, 等候逾時。此次作業未儲存任何資料, 請稍後再試一次!");
}

QString gaveUpText()
{
    return QStringLiteral("已放棄等候另一部電腦的資料維護。此次作業未儲存任何資料, 請待維護完成後再試一次!");
}

MaintenanceMark::MaintenanceMark(const QString &tool)
{
    if (currentEngine() == Engine::Server) {
        const int number = std::max<int>(0, int(tools().indexOf(tool)));
        Connection c;
        c.exec(QStringLiteral("select pg_advisory_lock_shared(%1, %2)").arg(kMaintenanceClass).arg(number));
        m_serverTool = number;
        ++t_ownMarks;
        return;
    }
    m_file = ::open(QFile::encodeName(markFile()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_file < 0)
        return;
    // Shared: two tools at once never wait for each other here. Whoever
    // looks tries for the whole lock and is refused while one holds it.
    if (::flock(m_file, LOCK_SH) != 0) {
        ::close(m_file);
        m_file = -1;
        return;
    }
    ++t_ownMarks;
    const QByteArray name = tool.toUtf8().left(63);
    if (::ftruncate(m_file, 0) != 0 || ::pwrite(m_file, name.constData(), size_t(name.size()), 0) < 0) {
        // The mark holds without its name.
    }
}

MaintenanceMark::~MaintenanceMark()
{
    if (m_serverTool >= 0 || m_file >= 0)
        --t_ownMarks;
    if (m_serverTool >= 0) {
        try {
            Connection c;
            c.exec(QStringLiteral("select pg_advisory_unlock_shared(%1, %2)").arg(kMaintenanceClass).arg(m_serverTool));
        } catch (const DbError &) {
            // A session that went let go of it.
        }
    }
    if (m_file >= 0) {
        ::flock(m_file, LOCK_UN);
        ::close(m_file);
    }
}

QString maintenanceRunning()
{
    if (t_ownMarks > 0)
        return QString();
    if (currentEngine() != Engine::Server)
        return fileMaintenance();
    // Asked beside the session, which may be waiting for the writers' turn.
    ServerReader reader = takeReader();
    PGconn *c = reader.link.get();
    const server::pq::Result r = server::pq::exec(
        c, QStringLiteral("select objid from pg_locks where locktype = 'advisory' and classid = %1 and objsubid = 2 "
                          "and granted and database = (select oid from pg_database where datname = current_database()) "
                          "and pid <> pg_backend_pid() limit 1")
               .arg(kMaintenanceClass)
               .toUtf8()
               .constData());
    const bool ok = server::pq::succeeded(r.get());
    QString tool;
    if (ok && PQntuples(r.get()) == 1)
        tool = tools().value(QByteArray(PQgetvalue(r.get(), 0, 0)).toInt(), tools().first());
    giveBackReader(std::move(reader), ok);
    return tool;
}

void setWaitDisplay(WaitDisplay *display) { waiting::useDisplay(display); }

} // namespace db
