/*
 * Times a wait for the database and, once it has lasted long enough, shows it on the registered
 * display, whose answer may end it. Counters and flags kept per thread mark the outermost wait,
 * the writers' turn and a wait given up, while the display pointer is shared by the threads.
 */
#include "platform/db/wait_watch.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/db/db_error.h"

namespace db::waiting {

namespace {

WaitDisplay *g_display = nullptr;
thread_local int t_watches = 0;
thread_local bool t_gaveUp = false;
thread_local int t_writersTurn = 0;
thread_local bool t_showing = false;

bool onProgramThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

} // namespace

Watch::Watch() : m_outer(t_watches == 0)
{
    ++t_watches;
    m_clock.start();
}

Watch::~Watch()
{
    --t_watches;
    if (m_shown && g_display) {
        t_showing = false;
        g_display->hide();
    }
}

bool Watch::goesOn(WaitFor what, const QString &tool, bool canGiveUp)
{
    const qint64 ms = m_clock.elapsed();
    // False says only that nobody gave up, not that the wait is over.
    if (ms < kWaitShownAfterMs || !m_outer || !g_display || !onProgramThread())
        return false;
    m_shown = true;
    t_showing = true;
    // The display's answer counts only where the caller allowed giving up.
    const bool gaveUp = g_display->show(WaitState{what, tool, ms, canGiveUp}) && canGiveUp;
    t_showing = false;
    if (gaveUp) {
        t_gaveUp = true;
        logError(QStringLiteral("wait"), QStringLiteral("the user gave up waiting for %1").arg(tool));
    }
    return gaveUp;
}

bool takeGaveUp()
{
    const bool was = t_gaveUp;
    t_gaveUp = false;
    return was;
}

WritersTurn::WritersTurn() { ++t_writersTurn; }
WritersTurn::~WritersTurn() { --t_writersTurn; }
bool WritersTurn::awaited() { return t_writersTurn > 0; }

void refuseInsideWait()
{
    // Set while show() runs, so this catches calls made on the same thread from events handled
    // inside it.
    if (!t_showing)
        return;
    const QString text = QStringLiteral("正在等候資料庫, 請稍候再試");
    logError(QStringLiteral("connect"), QStringLiteral("a database call came while the program waited for the database"));
    throw DbError(text);
}

void useDisplay(WaitDisplay *display) { g_display = display; }

} // namespace db::waiting
