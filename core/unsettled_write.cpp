/*
 * Follows one write whose commit outcome is unknown until the server can tell, and holds the
 * window's commands back meanwhile. begin() creates the look, keeps the keys and the callback and
 * puts an event filter on the whole application. The single-shot timer then runs step(), which
 * either sets the next turn or ends the look and calls the callback. refuses() runs step() too, so
 * the outcome may be delivered from inside a press. A write is pending exactly as long as m_look
 * exists.
 */
#include "core/unsettled_write.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include "platform/db/db_error.h"
#include "platform/db/look.h"
#include "platform/ui/msgbox.h"

namespace {

// A look while the line is down, and how soon an answer on its way is
// taken: the outcome is said within about a second of the server answering.
constexpr int kLookEveryMs = 1000;
constexpr int kAnswerTakenMs = 100;

// The presses that would start a command: a key of the form's own, a
// button's Enter or Space. Typing and moving the focus start none.
bool startsCommand(const QKeyEvent *k)
{
    const int key = k->key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return true;
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Delete:
    case Qt::Key_Insert: return true;
    case Qt::Key_Home:
    case Qt::Key_End: return k->modifiers() & Qt::ControlModifier;
    default: return false;
    }
}

}  // namespace

UnsettledWrite::UnsettledWrite(QWidget *window) : QObject(window), m_window(window), m_timer(new QTimer(this))
{
    // Single shot because step() picks the next interval itself, or ends the look.
    m_timer->setSingleShot(true);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { step(); });
}

UnsettledWrite::~UnsettledWrite() { stop(); }

bool UnsettledWrite::begin(const DbError &e, const QString &table, Settled settled)
{
    if (e.unsettledTransaction() <= 0)
        return false;
    // One write is followed at a time: an earlier look ends here, and its callback is replaced
    // without being called.
    stop();
    m_look = std::make_unique<db::OutcomeLook>(e.unsettledTransaction());
    m_keys = e.writtenKeys(table);
    m_settled = std::move(settled);
    qApp->installEventFilter(this);
    // The first question goes at once; its answer comes on a later look.
    m_look->step();
    schedule();
    return true;
}

void UnsettledWrite::sayLost(const QString &text, const QString &title)
{
    if (m_look)
        sayUntold(text, title);
}

void UnsettledWrite::sayUntold(const QString &text, const QString &title)
{
    // Listed before the box opens, so that a step() run by the timer meanwhile can find and
    // withdraw it. The removal afterwards then finds nothing, which does no harm.
    m_untold << text;
    MsgBox(text, vbExclamation, title);
    m_untold.removeOne(text);
}

void UnsettledWrite::schedule()
{
    // Starting a running timer restarts it, so an extra step() from refuses() still leaves a
    // single next turn.
    if (m_look)
        m_timer->start(m_look->underWay() ? kAnswerTakenMs : kLookEveryMs);
}

void UnsettledWrite::stop()
{
    // The keys, the callback and the messages are left alone: step() still has to hand them over,
    // forget() drops them.
    m_look.reset();
    m_timer->stop();
    if (qApp)
        qApp->removeEventFilter(this);
}

bool UnsettledWrite::step()
{
    if (!m_look)
        return true;
    const db::CommitOutcome outcome = m_look->step();
    if (outcome == db::CommitOutcome::Unknown) {
        schedule();
        return false;
    }
    // Keys and callback move into locals before the call, so a begin() made inside the callback
    // can fill the members anew without destroying the function that is running. The look has
    // ended by then, and pending() is false.
    const QStringList keys = std::exchange(m_keys, {});
    stop();
    // What was said while it could not be told is no longer true.
    for (const QString &untold : std::exchange(m_untold, {}))
        WithdrawMessage(untold);
    // Handed over last: what it does may start another.
    const Settled settled = std::exchange(m_settled, nullptr);
    if (settled)
        settled(outcome == db::CommitOutcome::Committed      ? Outcome::Stored
                : outcome == db::CommitOutcome::NotCommitted ? Outcome::NotStored
                                                             : Outcome::Untellable,
                keys);
    return true;
}

bool UnsettledWrite::refuses()
{
    if (!m_look)
        return false;
    // A step() that settles has already run the callback, which may have changed the record on
    // screen, so the command is refused even then.
    if (!step())
        sayUntold(stillUntoldText(), QStringLiteral("訊息"));
    return true;
}

// Held by QPointer, so a widget deleted later turns null and is skipped; the list outlasts each
// write.
void UnsettledWrite::letThrough(QWidget *w) { m_through << w; }

void UnsettledWrite::forget()
{
    // Ends without calling the callback, and leaves messages already open on screen.
    stop();
    m_settled = nullptr;
    m_keys.clear();
    m_untold.clear();
}

bool UnsettledWrite::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::KeyPress)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    // The filter sees events of the whole application; other windows, message boxes among them,
    // stay usable.
    if (!w || !m_look || w->window() != m_window)
        return false;
    if (type == QEvent::KeyPress) {
        // A key comes to the focus first, then to its parents: said once.
        if (w != QApplication::focusWidget() && QApplication::focusWidget()
            && QApplication::focusWidget()->window() == m_window)
            return false;
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Escape || !startsCommand(k))
            return false;
    } else {
        for (const QPointer<QWidget> &through : m_through)
            if (through && (w == through || through->isAncestorOf(w)))
                return false;
    }
    refuses();
    return true;
}

QString UnsettledWrite::lostSaveText()
{
    return QStringLiteral("儲存時與資料庫的連線中斷, 還無法確定資料是否已儲存。\n"
                          "連線恢復後程式會自動查明並顯示結果; 在此之前, 這筆資料不會再儲存、刪除或移到其他資料。");
}

QString UnsettledWrite::lostDeleteText()
{
    return QStringLiteral("刪除時與資料庫的連線中斷, 還無法確定資料是否已刪除。\n"
                          "連線恢復後程式會自動查明並顯示結果; 在此之前, 這筆資料不會再儲存、刪除或移到其他資料。");
}

QString UnsettledWrite::stillUntoldText()
{
    return QStringLiteral("剛才的儲存或刪除因連線中斷還無法確定是否完成, 為免重複儲存, 目前不能儲存、刪除或移到其他資料。\n"
                          "連線恢復後程式會自動查明並顯示結果, 請稍候再試。");
}

QString UnsettledWrite::closeWhileUntoldQuestion()
{
    return QStringLiteral("剛才的儲存或刪除因連線中斷還無法確定是否完成。\n"
                          "現在關閉, 程式就無法替你查明, 之後請重新查詢確認。確定要關閉嗎?");
}

QString UnsettledWrite::savedText(const QString &key)
{
    return QStringLiteral("已查明: 連線中斷時的儲存已完成, 資料已儲存 (%1)。").arg(key);
}

QString UnsettledWrite::savedNotShownText(const QString &key)
{
    // Without a key the sentence is written without the brackets that savedText() puts around one.
    const QString stored = key.isEmpty() ? QStringLiteral("已查明: 連線中斷時的儲存已完成, 資料已儲存。")
                                         : savedText(key);
    return stored + QStringLiteral("\n這筆資料現在無法顯示 (可能已被其他使用者刪除或更改代號), 請重新查詢。");
}

QString UnsettledWrite::notSavedText()
{
    return QStringLiteral("已查明: 連線中斷時的儲存沒有完成, 資料未儲存。\n畫面上的資料仍在, 請再儲存一次。");
}

QString UnsettledWrite::deletedText() { return QStringLiteral("已查明: 連線中斷時的刪除已完成, 資料已刪除。"); }

QString UnsettledWrite::notDeletedText()
{
    return QStringLiteral("已查明: 連線中斷時的刪除沒有完成, 資料未刪除。");
}

QString UnsettledWrite::untellableSaveText()
{
    return QStringLiteral("資料庫伺服器已無法告知連線中斷時的儲存是否完成。\n"
                          "畫面上的資料仍在; 請先重新查詢, 確認此筆資料是否已儲存, 再決定是否重新儲存。");
}

QString UnsettledWrite::untellableDeleteText()
{
    return QStringLiteral("資料庫伺服器已無法告知連線中斷時的刪除是否完成。\n請重新查詢, 確認此筆資料是否已刪除。");
}
