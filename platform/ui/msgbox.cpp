#include "platform/ui/msgbox.h"

#include <QApplication>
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
