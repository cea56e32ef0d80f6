#include "platform/db/waits.h"

#include <QStringList>

#include <algorithm>

#include "platform/db/database_setting.h"
#include "platform/db/file/maintenance.h"
#include "platform/db/server/maintenance.h"
#include "platform/db/wait_watch.h"

namespace db {

namespace {

// The tools by number, as a server's mark names them.
const QStringList &tools()
{
    static const QStringList names{QStringLiteral("資料維護"), QStringLiteral("資料重整"), QStringLiteral("資料備份"),
                                   QStringLiteral("資料轉檔"), QStringLiteral("資料清除"), QStringLiteral("歷史資料刪除"), QStringLiteral("利用DAO修復資料庫")};
    return names;
}

// Marks this thread holds itself: a tool never waits for its own mark.
thread_local int t_ownMarks = 0;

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
        m_serverTool = std::max<int>(0, int(tools().indexOf(tool)));
        server::holdMaintenanceMark(m_serverTool);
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
    if (m_serverTool >= 0)
        server::releaseMaintenanceMark(m_serverTool);
    else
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
    return tool < 0 ? QString() : tools().value(tool, tools().first());
}

void setWaitDisplay(WaitDisplay *display) { waiting::useDisplay(display); }

} // namespace db
