/*
 * Holds text boxes to a length counted in Big5 bytes. The limit and its message live as dynamic
 * properties on the box itself, and the signal handler reads them afresh at each change. Calling
 * the function again therefore changes the limit without a second connection.
 */
#include "core/big5_byte_limits.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

#include <algorithm>

#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/ui/msgbox.h"

namespace {

const char *const kByteLimit = "big5Limit";
const char *const kByteLimitMessage = "big5LimitMessage";
const char *const kByteLimitHooked = "big5LimitHooked";

// Cuts first and tells afterwards. With n = 5, three Chinese characters take 6 bytes, so the text
// becomes two characters of 4 bytes, since half a character is not kept.
void enforceByteLimit(QWidget *box)
{
    const int n = box->property(kByteLimit).toInt();
    const QString message = box->property(kByteLimitMessage).toString();
    if (auto *e = qobject_cast<QLineEdit *>(box)) {
        QString text = e->text();
        if (vb::Big5Len(text) <= n)
            return;
        const int pos = e->cursorPosition();
        text = TruncateToBytes(text, n);
        // setText does not emit textEdited, so this does not call the handler again. It moves the
        // caret to the end, so the old position is put back, held within the shorter text.
        e->setText(text);
        e->setCursorPosition(std::min(pos, int(text.size())));
    } else {
        QString text;
        if (auto *t = qobject_cast<QTextEdit *>(box))
            text = t->toPlainText();
        else if (auto *p = qobject_cast<QPlainTextEdit *>(box))
            text = p->toPlainText();
        if (vb::Big5Len(text) <= n)
            return;
        text = TruncateToBytes(text, n);
        if (auto *t = qobject_cast<QTextEdit *>(box)) {
            // This emits textChanged and may enter the handler again; the text fits by then, so
            // the nested call returns at the length check. The caret lands at the start and is
            // moved to the end.
            t->setPlainText(text);
            t->moveCursor(QTextCursor::End);
        } else if (auto *p = qobject_cast<QPlainTextEdit *>(box)) {
            p->setPlainText(text);
            p->moveCursor(QTextCursor::End);
        }
    }
    if (!message.isEmpty())
        MsgBox(message, vbExclamation, QStringLiteral("訊息"));
}

} // namespace

void LimitBig5Bytes(QWidget *box, int n) { LimitBig5Bytes(box, n, ByteLimitMessage(n)); }

void LimitBig5Bytes(QWidget *box, int n, const QString &message)
{
    box->setProperty(kByteLimit, n);
    box->setProperty(kByteLimitMessage, message);
    // Limit and message are already updated here; a second connection would only run the check
    // twice.
    if (box->property(kByteLimitHooked).toBool())
        return;
    box->setProperty(kByteLimitHooked, true);
    if (auto *e = qobject_cast<QLineEdit *>(box)) {
        QObject::connect(e, &QLineEdit::textEdited, e, [e] { enforceByteLimit(e); });
    } else if (auto *t = qobject_cast<QTextEdit *>(box)) {
        // Only what the user types: a form filling the box is not cut.
        QObject::connect(t, &QTextEdit::textChanged, t, [t] {
            if (t->window()->focusWidget() == t)
                enforceByteLimit(t);
        });
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(box)) {
        QObject::connect(p, &QPlainTextEdit::textChanged, p, [p] {
            if (p->window()->focusWidget() == p)
                enforceByteLimit(p);
        });
    }
}
