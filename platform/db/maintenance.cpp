/*
 * Each long tool takes its mark first and then leaves the work to the current driver, so the mark
 * covers the whole run and goes when the call returns or throws. The marks a thread holds are
 * counted in t_ownMarks, which maintenanceRunning reads before it asks the driver. A fixed list
 * turns a tool's name into a number and back.
 */
#include "platform/db/maintenance.h"

#include <algorithm>

#include "platform/db/connection.h"
#include "platform/db/database_setting.h"
#include "platform/db/driver.h"
#include "platform/db/waits.h"

namespace db {

MaintenanceResult reorganiseDatabase(const ProgressFn &progress)
{
    const MaintenanceMark mark(QStringLiteral("資料重整"));
    return currentDriver().reorganise(progress);
}

MaintenanceResult backupDatabase(const QString &target, const ProgressFn &progress)
{
    const MaintenanceMark mark(QStringLiteral("資料備份"));
    return currentDriver().backup(target, progress);
}

MaintenanceResult replaceContent(const ContentFillFn &fill, const ProgressFn &progress)
{
    const MaintenanceMark mark(QStringLiteral("資料轉檔"));
    return currentDriver().replaceContent(fill, progress);
}

ReadSnapshot::ReadSnapshot(Connection &c, const QString &work) : m_c(c) { m_held = c.driver().beginSnapshot(c, work); }

// The body runs before the members are destroyed, so the driver ends the snapshot while m_held
// still lives. The connection is kept by reference and must outlive this object.
ReadSnapshot::~ReadSnapshot() { m_c.driver().endSnapshot(m_c); }

bool isWorkingDatabaseFile(const QString &path) { return currentDriver().isWorkingFile(path); }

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

// A number outside 0 to 7, such as one added by a later build, gives the first name.
QString maintenanceToolName(int number) { return tools().value(number, tools().first()); }

// indexOf answers -1 for a name not in the list and max lifts that to 0; 資料備份 gives 2.
int maintenanceToolNumber(const QString &tool) { return std::max<int>(0, int(tools().indexOf(tool))); }

MaintenanceMark::MaintenanceMark(const QString &tool) : m_held(currentDriver().holdMark(tool))
{
    // Only a mark the driver really gave is counted, and the destructor makes the same test, so
    // the count balances. It is per thread: a mark must end on the thread that took it.
    if (m_held)
        ++t_ownMarks;
}

MaintenanceMark::~MaintenanceMark()
{
    if (!m_held)
        return;
    --t_ownMarks;
    m_held.reset();
}

QString maintenanceRunning()
{
    if (t_ownMarks > 0)
        return QString();
    return currentDriver().markedTool();
}

} // namespace db
