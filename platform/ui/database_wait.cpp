#include "platform/ui/database_wait.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>
#include <vector>

#include "platform/ui/modal.h"

namespace {

// Calls queued for later that came due while a wait was shown.
struct Held {
    QPointer<QObject> context;
    std::function<void()> call;
};
std::vector<Held> g_held;
// Wait windows showing now.
int g_showing = 0;

void releaseHeld()
{
    for (Held &h : std::exchange(g_held, {}))
        if (h.context)
            runWhenIdle(h.context, std::move(h.call));
}

} // namespace

void runWhenIdle(QObject *context, std::function<void()> call)
{
    QTimer::singleShot(0, context, [context = QPointer<QObject>(context), call = std::move(call)]() mutable {
        if (g_showing > 0) {
            g_held.push_back({context, std::move(call)});
            return;
        }
        // Run for the window it was queued for, active yet or not.
        const ModalOwnerScope owner(qobject_cast<QWidget *>(context.data()));
        call();
    });
}

DatabaseWaitWindow::DatabaseWaitWindow()
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(300);
    // A wait no call ended (the file's lock handler, outside any call) is
    // over once nothing has asked for a while; one beneath a window that
    // came up in its events still goes on, and stays shown.
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (m_inShow > 0) {
            m_idle.start();
            return;
        }
        hide();
    });
}

DatabaseWaitWindow::~DatabaseWaitWindow() { hide(); }

QString DatabaseWaitWindow::textOf(const db::WaitState &wait)
{
    const QString seconds = QStringLiteral("(已等候 %1 秒)").arg(wait.elapsedMs / 1000);
    const QString giveUp = !wait.canGiveUp ? QString()
                           : wait.start || wait.upgrade
                               ? QStringLiteral("\n不想等候, 請按「放棄等候」: 程式將結束, 資料庫維持原狀。")
                           : wait.save     ? QStringLiteral("\n不想等候, 請按「放棄等候」: 此次作業將不儲存任何資料。")
                                           : QStringLiteral("\n不想等候, 請按「放棄等候」。");
    const bool starting = wait.start || wait.upgrade;
    const QString then = starting ? QStringLiteral("啟動") : wait.save ? QStringLiteral("儲存") : QStringLiteral("讀取");
    // A start behind the others' work goes on to start, or first to the
    // upgrade of the database, which it names.
    const QString next = wait.upgrade ? QStringLiteral("進行「資料庫更新」") : then;
    switch (wait.what) {
    case db::WaitFor::OtherSave:
        if (starting)
            return QStringLiteral("另一部電腦正在儲存資料, 將等候其完成後再%1… %2").arg(next, seconds) + giveUp;
        return QStringLiteral("另一部電腦正在儲存資料, 等候中… ") + seconds + giveUp;
    case db::WaitFor::OtherWork:
        if (starting)
            return QStringLiteral("另一部電腦正在使用資料庫, 將等候其完成後再%1… %2").arg(next, seconds) + giveUp;
        return QStringLiteral("另一部電腦正在使用這些資料, 等候中… ") + seconds + giveUp;
    case db::WaitFor::Maintenance:
        return QStringLiteral("另一部電腦正在執行「%1」, 將等候其完成後再%2… %3")
                   .arg(wait.tool, then, seconds)
               + giveUp;
    case db::WaitFor::Server:
        // The server at the upgrade's own work.
        if (wait.upgrade)
            return QStringLiteral("正在進行「資料庫更新」, 將資料庫更新為本程式的版本, 請稍候… ") + seconds + giveUp;
        break;
    }
    return QStringLiteral("等候資料庫伺服器回應中… ") + seconds + giveUp;
}

bool DatabaseWaitWindow::show(const db::WaitState &wait)
{
    if (!m_window) {
        if (!m_counted)
            ++g_showing;
        m_counted = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_gaveUp = false;
        // Over the window of the call that waits, which the window system
        // may not have made the active one yet (a question just answered).
        m_owner = modalOwner();
        m_window = new QDialog(m_owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        m_window->setObjectName(QStringLiteral("frm等候資料庫"));
        m_window->setWindowTitle(QStringLiteral("等候資料庫"));
        // Not modal: a modal window's blocking would drop what the clerk
        // presses on the windows behind without a word; the program's own
        // look at every event (eventFilter) takes such a press instead,
        // and says it.
        auto *v = new QVBoxLayout(m_window);
        m_text = new QLabel(m_window);
        v->addWidget(m_text);
        m_note = new QLabel(m_window);
        m_note->setObjectName(QStringLiteral("lbl未執行"));
        m_note->setStyleSheet(QStringLiteral("color: #c00000;"));
        m_note->hide();
        v->addWidget(m_note);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        m_giveUp = new QPushButton(QStringLiteral("放棄等候"), m_window);
        m_giveUp->setObjectName(QStringLiteral("cmd放棄等候"));
        m_giveUp->setCursor(Qt::ArrowCursor);
        // A key meant for the window behind (Enter to open a row, Space on
        // a tick) must not give the wait up: only a click on it does.
        m_giveUp->setAutoDefault(false);
        m_giveUp->setDefault(false);
        m_giveUp->setFocusPolicy(Qt::NoFocus);
        qApp->installEventFilter(this);
        buttons->addWidget(m_giveUp);
        v->addLayout(buttons);
        connect(m_giveUp, &QPushButton::clicked, this, [this] { m_gaveUp = true; });
    }
    m_text->setText(textOf(wait));
    // A press counts for the wait it was offered for.
    if (!wait.canGiveUp)
        m_gaveUp = false;
    m_giveUp->setVisible(wait.canGiveUp);
    if (!m_window->isVisible()) {
        m_window->adjustSize();
        m_window->show();
    }
    m_idle.start();
    // Painting, the window's own button, and every press, taken here
    // (eventFilter); nothing that runs on a timer.
    ++m_inShow;
    QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
    --m_inShow;
    return m_gaveUp;
}

QString DatabaseWaitWindow::pressNotTakenText()
{
    return QStringLiteral("程式正在等候資料庫, 剛才按的鍵或滑鼠沒有作用; 請等候完成後再按一次。");
}

void DatabaseWaitWindow::pressNotTaken()
{
    if (!m_window)
        return;
    if (m_note->isHidden()) {
        m_note->setText(pressNotTakenText());
        m_note->show();
        m_window->adjustSize();
    }
    // In front of the window pressed on, where a window manager raised it.
    m_window->raise();
    m_window->activateWindow();
}

bool DatabaseWaitWindow::isOwn(QObject *watched) const
{
    if (!m_window)
        return false;
    if (auto *w = qobject_cast<QWidget *>(watched))
        return w->window() == m_window;
    if (auto *w = qobject_cast<QWindow *>(watched))
        return w == m_window->windowHandle();
    return false;
}

bool DatabaseWaitWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_window)
        return false;
    const bool own = isOwn(watched);
    switch (event->type()) {
    case QEvent::Close:
        // Neither Esc nor the window manager's close takes this window away
        // while the wait goes on; a close box of a window behind is a press
        // not taken.
        if (own) {
            event->ignore();
            return true;
        }
        if (!event->spontaneous())
            return false;
        event->ignore();
        pressNotTaken();
        return true;
    case QEvent::WindowActivate:
        // Another window of the program brought up (a window manager raises
        // the window its title was clicked on): the wait stays in front of
        // it, where the clerk works.
        if (auto *w = qobject_cast<QWidget *>(watched); !own && w && w->isWindow()) {
            m_window->raise();
            m_window->activateWindow();
        }
        return false;
    case QEvent::ShortcutOverride:
        // Asked for as a key, so that it comes here as one and no shortcut
        // of a window behind acts on it.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        // Enter and Space press nothing in this window either.
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool modifierOnly = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
                                  || key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
        if (!modifierOnly)
            pressNotTaken();
        return true;
    }
    case QEvent::Shortcut:
    case QEvent::InputMethod:
        pressNotTaken();
        return true;
    case QEvent::KeyRelease: return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The window's own button gives the wait up.
        if (own)
            return false;
        pressNotTaken();
        return true;
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress: return !own;
    default: return false;
    }
}

void DatabaseWaitWindow::hide()
{
    m_idle.stop();
    if (m_counted) {
        m_counted = false;
        --g_showing;
        releaseHeld();
    }
    if (!m_window)
        return;
    qApp->removeEventFilter(this);
    // The clerk works on in the window waited for, not in whichever window
    // the window system would bring up once this one is gone (never taken
    // from another program the clerk went to meanwhile).
    const bool active = m_window->isActiveWindow();
    delete m_window;
    if (active)
        returnActivation(m_owner);
    m_owner = nullptr;
    m_text = nullptr;
    m_note = nullptr;
    m_giveUp = nullptr;
    m_gaveUp = false;
    QApplication::restoreOverrideCursor();
}

void showDatabaseWaits()
{
    static DatabaseWaitWindow *display = new DatabaseWaitWindow;
    db::setWaitDisplay(display);
}
