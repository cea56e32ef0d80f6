#include "platform/ui/msgbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <utility>

#include "platform/ui/modal.h"

namespace {
MsgBoxHandler g_handler;
WithdrawHandler g_withdrawn;
QString g_appTitle = QStringLiteral("Marovel");
// The boxes on screen now, innermost last.
QList<QPointer<QMessageBox>> g_shown;

// A press that comes before the clerk can have read the box (the keys typed
// on for the window behind while the program worked, a click meant for it)
// answers nothing: a typed "y", Enter or Space would otherwise answer for
// the clerk, 是 to a question never seen. It is said in the box, which takes
// the first press that comes after a moment's quiet.
class PressesSettle : public QObject {
public:
    explicit PressesSettle(QMessageBox &box) : m_box(box)
    {
        m_quiet.start();
        qApp->installEventFilter(this);
    }
    ~PressesSettle() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            // The clerk can see it from now on.
            if (watched == &m_box)
                m_quiet.restart();
            return false;
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: break;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease: return ours(watched) && m_holding;
        default: return false;
        }
        if (!ours(watched))
            return false;
        if (m_quiet.elapsed() >= kQuietMs) {
            m_holding = false;
            return false;
        }
        m_holding = true;
        m_quiet.restart();
        if (event->type() == QEvent::ShortcutOverride) {
            // Taken as a key here, so that no shortcut of the box acts on it.
            event->accept();
            return true;
        }
        if (m_box.informativeText() != pressBeforeBoxText())
            m_box.setInformativeText(pressBeforeBoxText());
        return true;
    }

private:
    static constexpr qint64 kQuietMs = 400;
    bool ours(QObject *watched) const
    {
        auto *w = qobject_cast<QWidget *>(watched);
        return w && w->window() == &m_box;
    }
    QMessageBox &m_box;
    QElapsedTimer m_quiet;
    bool m_holding = false;  // the press of the key or button being released was not taken
};

int realMessageBox(const QString &text, int style, const QString &title)
{
    const QPointer<QWidget> owner = modalOwner();
    QMessageBox box(owner);
    box.setText(text);
    box.setWindowTitle(title.isEmpty() ? g_appTitle : title);
    switch (style & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B { QMessageBox::StandardButton b; int r; };
    std::vector<B> buttons;
    switch (style & 0x0F) {
    case vbOKCancel: buttons = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}}; break;
    case vbAbortRetryIgnore:
        buttons = {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
        break;
    case vbYesNoCancel:
        buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
        break;
    case vbYesNo: buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}}; break;
    case vbRetryCancel: buttons = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}}; break;
    default: buttons = {{QMessageBox::Ok, vbOK}}; break;
    }
    for (const B &b : buttons)
        box.addButton(b.b);
    const int def = (style & 0x300) >> 8;
    if (def < static_cast<int>(buttons.size()))
        box.setDefaultButton(buttons[static_cast<size_t>(def)].b);
    g_shown << QPointer<QMessageBox>(&box);
    const PressesSettle settle(box);
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    g_shown.removeAll(QPointer<QMessageBox>(&box));
    returnActivation(owner);
    for (const B &b : buttons)
        if (b.b == pressed)
            return b.r;
    // Closed by Esc or the frame: the cancel-like answer.
    return (style & 0x0F) == vbYesNo ? vbNo : (style & 0x0F) == vbOKOnly ? vbOK : vbCancel;
}
} // namespace

QString pressBeforeBoxText()
{
    return QStringLiteral("這個視窗出現時所按的鍵或滑鼠沒有作用, 請看清楚後再按一次。");
}

int MsgBox(const QString &text, int style, const QString &title)
{
    if (g_handler)
        return g_handler(text, style, title);
    return realMessageBox(text, style, title);
}

void WithdrawMessage(const QString &text)
{
    if (g_withdrawn)
        g_withdrawn(text);
    for (const QPointer<QMessageBox> &box : std::as_const(g_shown))
        if (box && box->text() == text)
            box->done(0);
}

WithdrawHandler setWithdrawHandler(WithdrawHandler handler) { return std::exchange(g_withdrawn, std::move(handler)); }

MsgBoxHandler setMsgBoxHandler(MsgBoxHandler handler)
{
    MsgBoxHandler old = std::move(g_handler);
    g_handler = std::move(handler);
    return old;
}

void setApplicationTitle(const QString &title) { g_appTitle = title; }
