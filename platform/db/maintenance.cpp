#include "platform/db/maintenance.h"

#include "platform/db/connection.h"
#include "platform/db/database_setting.h"
#include "platform/db/file/maintenance.h"
#include "platform/db/server/maintenance.h"
#include "platform/db/server/connect.h"
#include "platform/db/server/session.h"
#include "platform/db/transaction.h"
#include "platform/db/waits.h"

namespace db {

MaintenanceResult reorganiseDatabase(const ProgressFn &progress)
{
    const MaintenanceMark mark(QStringLiteral("資料重整"));
    if (currentEngine() == Engine::Server)
        return server::reorganise(progress);
    return compactDatabase(databaseFile(), progress);
}

MaintenanceResult backupDatabase(const QString &target, const ProgressFn &progress)
{
    const MaintenanceMark mark(QStringLiteral("資料備份"));
    if (currentEngine() == Engine::Server)
        return server::backup(target, progress);
    return writeBackupCopy(databaseFile(), target, progress);
}

MaintenanceResult replaceContent(const ContentFillFn &fill, const ProgressFn &progress)
{
    const MaintenanceMark mark(QStringLiteral("資料轉檔"));
    if (currentEngine() == Engine::Server)
        return server::replaceContent(fill, progress);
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

ReadSnapshot::ReadSnapshot(Connection &c, const QString &work) : m_c(c)
{
    if (c.engine() != Engine::Server) {
        c.exec(QStringLiteral("begin"));
        return;
    }
    // The idle bound is the program's own (a source other than the
    // session's is someone's choice): lifted for this transaction alone.
    // The pauses between its reads (a page written to a slow disk) may be
    // long, never endless. Sent as a read: it writes nothing, so a
    // connection lost here loses nothing.
    boundIdleTransaction(c, server::longPauseMs(),
                         QStringLiteral("begin isolation level repeatable read, read only; "));
    m_work = std::make_unique<SessionWork>(work);
}

ReadSnapshot::~ReadSnapshot()
{
    // It wrote nothing: ending it either way is the same. A session gone
    // took it along.
    try {
        m_c.exec(QStringLiteral("rollback"));
    } catch (const DbError &) {
    }
    if (m_c.engine() == Engine::Server)
        threadSession().idleBoundMs = 0;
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

namespace {

// The tools by number, as a server's mark names them: a new one goes last,
// so that a program of an earlier build reads the others' numbers alike.
const QStringList &tools()
{
    static const QStringList names{QStringLiteral("資料維護"),     QStringLiteral("資料重整"),
                                   QStringLiteral("資料備份"),     QStringLiteral("資料轉檔"),
                                   QStringLiteral("資料清除"),     QStringLiteral("歷史資料刪除"),
                                   QStringLiteral("利用DAO修復資料庫"), QStringLiteral("資料庫更新")};
    return names;
}

// Marks this thread holds itself: a tool never waits for its own mark.
thread_local int t_ownMarks = 0;

} // namespace

QString maintenanceToolName(int number) { return tools().value(number, tools().first()); }

MaintenanceMark::MaintenanceMark(const QString &tool)
{
    if (currentEngine() == Engine::Server) {
        m_serverTool = std::max<int>(0, int(tools().indexOf(tool)));
        server::holdMaintenanceMark(m_serverTool);
        m_work = std::make_unique<SessionWork>(tool);
    } else {
        m_file = file::holdMaintenanceMark(tool);
        if (m_file < 0)
            return;
    }
    ++t_ownMarks;
}

MaintenanceMark::~MaintenanceMark()
{
    if (m_serverTool < 0 && m_file < 0)
        return;
    --t_ownMarks;
    if (m_serverTool >= 0) {
        // Let go on the session that holds it; one gone took it along.
        server::releaseMaintenanceMark(m_serverTool);
        m_work.reset();
    } else
        file::releaseMaintenanceMark(m_file);
}

QString maintenanceRunning()
{
    if (t_ownMarks > 0)
        return QString();
    if (currentEngine() != Engine::Server) {
        const QString tool = file::maintenanceMarked();
        return tool == QLatin1String("?") ? tools().first() : tool;
    }
    const int tool = server::maintenanceMarked();
    return tool < 0 ? QString() : maintenanceToolName(tool);
}

} // namespace db
