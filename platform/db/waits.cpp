#include "platform/db/waits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/db/connection.h"
#include "platform/db/database_setting.h"
#include "platform/db/db_error.h"
#include "platform/db/lost_connection.h"
#include "platform/db/transaction.h"

namespace db {

namespace {

WaitDisplay *g_display = nullptr;

// The wait of the call running on this thread (its outermost scope), or of
// a call made outside every scope from its first ask on.
struct CallWait {
    WaitScope::Kind kind = WaitScope::Read;
    QElapsedTimer clock;
    bool started = false;
    WaitFor what = WaitFor::Server;
    QString tool;
    // Since when it has waited behind another's save or work, not a
    // maintenance: the time-out counts from there.
    qint64 behindSince = -1;
    // Since when the engine has not known what it waits for: from the
    // start, until it first learns it.
    qint64 unknownSince = 0;
    WaitEnd end = WaitEnd::None;
    bool shown = false;
    qint64 shownAt = -1;
    bool relayed = false;  // shown through this thread's relay
    quint64 serial = 0;    // which of this thread's waits it is
};

thread_local int t_scopes = 0;
thread_local CallWait t_wait;
thread_local quint64 t_waits = 0;
// Inside UpgradeCalls: the thread's calls are the upgrade's.
thread_local int t_upgrade = 0;
// Inside the display's show(): what runs now came through its events.
thread_local bool t_showing = false;
// Inside BackgroundCall: the thread's calls give way rather than wait.
thread_local int t_background = 0;
// Inside GivesWay: a read behind another gives way.
thread_local int t_givesWay = 0;

// The display shown, its events running: a wait shown again from within
// them leaves the mark as it found it.
bool showOn(WaitDisplay &display, const WaitState &state)
{
    const bool outer = t_showing;
    t_showing = true;
    const bool gaveUp = display.show(state);
    t_showing = outer;
    return gaveUp;
}
// Where this thread's waits are shown, when not on this thread.
thread_local WaitRelay::Shared *t_relay = nullptr;

bool onProgramThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

void relayOver(WaitRelay::Shared &r);

void finish(CallWait &w)
{
    if (w.shown && g_display)
        g_display->hide();
    if (w.relayed && t_relay)
        relayOver(*t_relay);
    w = CallWait{};
}

void start(CallWait &w, WaitScope::Kind kind)
{
    // The upgrade's turn among the writers waits as any writer's: behind
    // another's save no longer than a save would, behind a maintenance (an
    // upgrade running elsewhere) as long as that runs; its other calls wait
    // as the upgrade's.
    w.kind = kind == WaitScope::WritersTurn                      ? kind
             : t_upgrade > 0                                     ? WaitScope::Upgrade
             : kind == WaitScope::Read && writeTransactionOpen() ? WaitScope::Write
                                                                 : kind;
    w.clock.start();
    w.started = true;
    w.serial = ++t_waits;
}

} // namespace

// The working thread's wait as it stands, for the thread that shows it.
struct WaitRelay::Shared {
    std::mutex lock;
    std::condition_variable changed;
    bool finished = false;
    bool waiting = false;
    WaitState state;
    quint64 serial = 0;
    quint64 gaveUp = 0;  // the wait the user gave up
};

namespace {

// The working thread's side: the wait goes on as `state`; true once the
// user gave it up.
bool relayPost(WaitRelay::Shared &r, const WaitState &state, quint64 serial)
{
    const std::lock_guard<std::mutex> hold(r.lock);
    r.waiting = true;
    r.state = state;
    r.serial = serial;
    return r.gaveUp == serial;
}

void relayOver(WaitRelay::Shared &r)
{
    const std::lock_guard<std::mutex> hold(r.lock);
    r.waiting = false;
}

} // namespace

WaitRelay::WaitRelay() : m_shared(std::make_unique<Shared>()) {}

WaitRelay::~WaitRelay() = default;

void WaitRelay::relayThisThread() { t_relay = m_shared.get(); }

void WaitRelay::done()
{
    if (t_scopes == 0)
        finish(t_wait);
    if (t_relay == m_shared.get())
        t_relay = nullptr;
    {
        const std::lock_guard<std::mutex> hold(m_shared->lock);
        m_shared->finished = true;
        m_shared->waiting = false;
    }
    m_shared->changed.notify_all();
}

void WaitRelay::showUntilDone()
{
    Shared &r = *m_shared;
    const bool here = g_display && onProgramThread();
    bool shown = false;
    std::unique_lock<std::mutex> hold(r.lock);
    // As often as a wait of this thread's own is asked about.
    while (!r.changed.wait_for(hold, std::chrono::milliseconds(100), [&] { return r.finished; })) {
        if (!here)
            continue;
        if (r.waiting) {
            WaitState state = r.state;
            state.start = true;
            const quint64 serial = r.serial;
            hold.unlock();
            shown = true;
            const bool gaveUp = showOn(*g_display, state);
            hold.lock();
            if (gaveUp && state.canGiveUp)
                r.gaveUp = serial;
        } else if (shown) {
            hold.unlock();
            g_display->hide();
            shown = false;
            hold.lock();
        }
    }
    hold.unlock();
    if (shown)
        g_display->hide();
}

void setWaitDisplay(WaitDisplay *display) { g_display = display; }

WaitScope::WaitScope(Kind kind) : m_outer(t_scopes == 0)
{
    if (m_outer) {
        // A wait of a call made outside every scope ends with it.
        finish(t_wait);
        start(t_wait, kind);
    }
    ++t_scopes;
}

WaitScope::~WaitScope()
{
    --t_scopes;
    if (m_outer)
        finish(t_wait);
}

BackgroundCall::BackgroundCall() { ++t_background; }

BackgroundCall::~BackgroundCall() { --t_background; }

bool BackgroundCall::active() { return t_background > 0; }

void BackgroundCall::skipUnlessReady(bool engineReady)
{
    if (t_background > 0 && (!engineReady || t_showing || t_scopes > 0))
        throw waitRefusal(WaitEnd::Skipped, ServerEnd::None, QString());
}

GivesWay::GivesWay() { ++t_givesWay; }

GivesWay::~GivesWay() { --t_givesWay; }

UpgradeCalls::UpgradeCalls() { ++t_upgrade; }

UpgradeCalls::~UpgradeCalls() { --t_upgrade; }

namespace waiting {

bool goesOn(WaitFor what, const QString &tool, Ending ending, bool known)
{
    CallWait &w = t_wait;
    if (!w.started)
        start(w, WaitScope::Read);
    const qint64 ms = w.clock.elapsed();
    const bool upgrade = w.kind == WaitScope::Upgrade;
    const bool save = w.kind != WaitScope::Read && !upgrade;
    const bool here = g_display && onProgramThread();
    // The wait as the window says it: what it waits for, and whose it is.
    const auto state = [&](bool canGiveUp) {
        return WaitState{w.what, w.tool, ms, canGiveUp, save, false, t_upgrade > 0};
    };
    if (w.end != WaitEnd::None) {
        // Ended by the program: until the engine has ended it too (a cancel
        // the server is yet to answer), the window is still answered, the
        // same wait with nothing more to give up.
        if (w.shown && here && ms - w.shownAt >= kAskEveryMs) {
            w.shownAt = ms;
            showOn(*g_display, state(false));
        }
        return false;
    }
    // A read (and the upgrade) waits behind another's work, not its save.
    if (what == WaitFor::OtherSave && !save)
        what = WaitFor::OtherWork;
    if (!known) {
        what = w.what;
        if (w.unknownSince < 0)
            w.unknownSince = ms;
    }
    const bool behind = what == WaitFor::OtherSave || what == WaitFor::OtherWork;
    if (known) {
        // What it waited for while it did not know is what it learns now.
        if (!behind)
            w.behindSince = -1;
        else if (w.behindSince < 0)
            w.behindSince = w.unknownSince >= 0 ? w.unknownSince : ms;
        w.unknownSince = -1;
        w.what = what;
        w.tool = tool;
    }
    if (t_givesWay > 0 && what != WaitFor::Server && !save) {
        w.end = WaitEnd::Skipped;
        return false;
    }
    if (t_background > 0) {
        // Nothing shown and nothing waited behind: it tries again later.
        if (what != WaitFor::Server || ms >= kBackgroundAnswerMs) {
            w.end = WaitEnd::Skipped;
            return false;
        }
        return true;
    }
    // A save may give up only a wait behind maintenance, which has no end of
    // its own; a read gives up whatever it waits behind, and a wait for the
    // server's answer that the server can cancel.
    const bool canGiveUp = what == WaitFor::Maintenance || (!save && behind)
                           || (w.kind == WaitScope::Read && what == WaitFor::Server && ending == Ending::Cancels);
    // Asked at most every kAskEveryMs however often the engine wakes.
    if (ms >= kWaitShownAfterMs && (here || t_relay) && (w.shownAt < 0 || ms - w.shownAt >= kAskEveryMs)) {
        bool gaveUp = false;
        w.shownAt = ms;
        if (here) {
            w.shown = true;
            gaveUp = showOn(*g_display, state(canGiveUp));
        } else {
            w.relayed = true;
            gaveUp = relayPost(*t_relay, state(canGiveUp), w.serial);
        }
        if (gaveUp && canGiveUp) {
            w.end = WaitEnd::GaveUp;
            logError(QStringLiteral("wait"), QStringLiteral("the user gave up waiting (%1)").arg(w.tool));
            return false;
        }
    }
    if (behind && ms - w.behindSince >= (upgrade ? kUpgradeWaitMs : kBusyTimeoutMs)) {
        w.end = WaitEnd::TimedOut;
        return false;
    }
    return true;
}

int nextAskMs()
{
    if (!t_wait.started)
        return kAskEveryMs;
    // Asked often enough to be shown on time and to answer the window, and
    // no more often.
    const qint64 ms = t_wait.clock.elapsed();
    if (ms >= kWaitShownAfterMs)
        return kAskEveryMs;
    return int(std::clamp<qint64>(kWaitShownAfterMs - ms, 1, kAskEveryMs));
}

qint64 waited() { return t_wait.started ? t_wait.clock.elapsed() : 0; }

WaitFor lastWaitedFor() { return t_wait.what; }

QString lastTool() { return t_wait.tool; }

WaitEnd ended() { return t_wait.end; }

void reset()
{
    if (t_scopes == 0)
        finish(t_wait);
}

bool anotherRound(const DbError &e)
{
    return e.nativeCode() == SQLITE_BUSY_TIMEOUT && t_wait.end == WaitEnd::None && t_wait.what == WaitFor::Maintenance;
}

DbError turnRefusal(const DbError &e)
{
    return e.nativeCode() == SQLITE_BUSY_TIMEOUT ? waitRefusal(WaitEnd::TimedOut, ServerEnd::None, e.statement()) : e;
}

bool givenUp() { return t_wait.end == WaitEnd::GaveUp; }

void serverSilent()
{
    CallWait &w = t_wait;
    if (!w.started)
        start(w, WaitScope::Read);
    if (w.end == WaitEnd::None)
        w.end = WaitEnd::Silent;
    logError(QStringLiteral("wait"), QStringLiteral("the server said nothing for %1 ms, nor answered a look; its connection is let go")
                                         .arg(kServerSilentMs));
}

Call callOfThisWait()
{
    const bool save = t_scopes > 0 ? t_wait.kind != WaitScope::Read : writeTransactionOpen();
    return save ? Call::Write : Call::Read;
}

bool insideWait() { return t_showing; }

void refuseInsideWait()
{
    if (t_showing)
        refuseWhileWaiting();
}

void refuseWhileWaiting()
{
    logError(QStringLiteral("connect"), QStringLiteral("a database call came while the program waited for the database"));
    throw DbError(QStringLiteral("正在等候資料庫, 請稍候再試"));
}

} // namespace waiting

QString busyText()
{
    return QStringLiteral("另一部電腦正在儲存或維護資料, 等候逾時。此次作業未儲存任何資料, 請稍後再試一次!");
}

QString gaveUpText()
{
    return QStringLiteral("已放棄等候另一部電腦的資料維護。此次作業未儲存任何資料, 請待維護完成後再試一次!");
}

QString readBusyText()
{
    return QStringLiteral("另一部電腦正在使用這些資料, 等候逾時, 資料未能讀取。請稍後再試一次!");
}

QString readGaveUpText() { return QStringLiteral("已放棄等候, 資料未能讀取。請稍後再試一次!"); }

QString upgradeBusyText()
{
    return QStringLiteral("另一部電腦一直在使用資料, 等候逾時, 資料庫未能更新為新版本, 仍維持原狀。"
                          "請其他電腦先結束本程式, 再啟動一次!");
}

QString upgradeGaveUpText()
{
    return QStringLiteral("已放棄等候, 資料庫未能更新為新版本, 仍維持原狀。請其他電腦先結束本程式, 再啟動一次!");
}

DbError waitRefusal(WaitEnd end, ServerEnd server, const QString &statement)
{
    // Never shown: its caller lets it pass.
    if (end == WaitEnd::Skipped)
        return DbError(QStringLiteral("background call skipped"), DbError::kSkipped, false, statement);
    const bool upgrade = t_scopes > 0 ? t_wait.kind == WaitScope::Upgrade : t_upgrade > 0;
    const bool save = waiting::callOfThisWait() == Call::Write;
    // A round the server's own limit ended: the caller may go on waiting
    // behind a maintenance that still runs.
    int code = server == ServerEnd::LockTimeOut || server == ServerEnd::StatementTimeOut ? SQLITE_BUSY_TIMEOUT
                                                                                          : SQLITE_BUSY;
    // A tool's work that stands on its session (a conversion taking its
    // turn, a backup's snapshot) did not finish, whatever call of it met
    // the refusal; the upgrade at start says so in its own words.
    const QString work = SessionWork::any() && t_upgrade == 0 ? SessionWork::outermost() : QString();
    const QString conflict = QStringLiteral("與另一部電腦的作業相衝突 (互相等候, 或同時變更了相同的資料), 資料庫伺服器中止了");
    QString text;
    if (upgrade) {
        // Given up behind another's upgrade or maintenance, this start
        // changed nothing of it: the other goes on.
        const bool behindMaintenance = end == WaitEnd::GaveUp && t_wait.what == WaitFor::Maintenance;
        text = behindMaintenance
                   ? QStringLiteral("已放棄等候另一部電腦的「%1」, 本程式未啟動。請待其完成後再啟動一次!").arg(t_wait.tool)
               : end == WaitEnd::GaveUp ? upgradeGaveUpText()
               : end == WaitEnd::TimedOut || server == ServerEnd::None || server == ServerEnd::LockTimeOut
                   ? upgradeBusyText()
               : server == ServerEnd::StatementTimeOut
                   ? QStringLiteral("已超過資料庫伺服器所設的執行時間上限, 資料庫未能更新為新版本, 仍維持原狀。"
                                    "請資料庫管理者放寬上限後再啟動一次!")
               : server == ServerEnd::Conflict
                   ? conflict + QStringLiteral("資料庫更新, 資料庫未能更新為新版本, 仍維持原狀。請再啟動一次!")
                   : QStringLiteral("資料庫伺服器取消了資料庫更新 (可能是資料庫管理者所為), 資料庫未能更新為新版本, "
                                    "仍維持原狀。請再啟動一次!");
        if (end == WaitEnd::GaveUp)
            code = SQLITE_BUSY;
    } else if (!work.isEmpty()) {
        QString why, then;
        if (end == WaitEnd::GaveUp) {
            const bool behindMaintenance = t_wait.what == WaitFor::Maintenance;
            why = behindMaintenance ? QStringLiteral("已放棄等候另一部電腦的「%1」").arg(t_wait.tool)
                                    : QStringLiteral("已放棄等候另一部電腦");
            then = behindMaintenance ? QStringLiteral("待其完成後") : QStringLiteral("稍後");
            code = SQLITE_BUSY;
        } else if (end == WaitEnd::TimedOut || server == ServerEnd::None || server == ServerEnd::LockTimeOut) {
            why = QStringLiteral("另一部電腦正在儲存或維護資料, 等候逾時");
            then = QStringLiteral("稍後");
        } else if (server == ServerEnd::StatementTimeOut) {
            why = QStringLiteral("已超過資料庫伺服器所設的執行時間上限");
            then = QStringLiteral("資料庫管理者放寬上限後");
        } else if (server == ServerEnd::Conflict) {
            why = conflict + QStringLiteral("這項作業");
        } else {
            why = QStringLiteral("資料庫伺服器取消了這項作業 (可能是資料庫管理者所為)");
        }
        text = QStringLiteral("%1,「%2」未完成, 資料庫的資料維持原狀。請%3再執行一次「%2」!").arg(why, work, then);
    } else if (end == WaitEnd::GaveUp) {
        text = save ? gaveUpText() : readGaveUpText();
        code = SQLITE_BUSY;
    } else if (end == WaitEnd::TimedOut || server == ServerEnd::None || server == ServerEnd::LockTimeOut) {
        text = save ? busyText() : readBusyText();
    } else if (server == ServerEnd::StatementTimeOut) {
        text = save ? QStringLiteral("已超過資料庫伺服器所設的執行時間上限。此次作業未儲存任何資料, 請稍後再試一次!")
                    : QStringLiteral("已超過資料庫伺服器所設的執行時間上限, 資料未能讀取。請稍後再試一次!");
    } else if (server == ServerEnd::Conflict) {
        text = save ? conflict + QStringLiteral("此次作業。此次作業未儲存任何資料, 請再試一次!")
                    : conflict + QStringLiteral("此次讀取, 資料未能讀取。請再試一次!");
    } else {
        text = save ? QStringLiteral("資料庫伺服器取消了此次作業 (可能是資料庫管理者所為)。此次作業未儲存任何資料, 請再試一次!")
                    : QStringLiteral("資料庫伺服器取消了此次讀取 (可能是資料庫管理者所為), 資料未能讀取。請再試一次!");
    }
    return DbError(text, code, false, statement);
}

bool isWaitRefusal(const DbError &e) { return e.isConnectionLost() || (e.nativeCode() & 0xff) == SQLITE_BUSY; }

} // namespace db
