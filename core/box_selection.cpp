#include "core/box_selection.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QTextEdit>
#include <QTimer>
#include "platform/ui/database_wait.h"

namespace {

constexpr char kSelectsOnFocus[] = "selectsWholeTextOnFocus";

// Whole text selected on focus; after a click, once the click is done. Text
// the program puts into the box that has the keys is selected too, as if
// the box had just received the focus, so what the clerk types next
// replaces it; text the clerk's own keys, clicks, drops or choices from the
// box's context menu change (and what the box does with them at once, a
// byte limit cutting) is left alone.
class SelectOnFocus : public QObject {
public:
    static SelectOnFocus *instance()
    {
        static QPointer<SelectOnFocus> s;
        if (!s) {
            s = new SelectOnFocus(qApp);
            // Another part of that window taking the keys ends it.
            connect(qApp, &QApplication::focusChanged, s, [](QWidget *, QWidget *now) {
                if (!now)
                    return;
                const auto left = s->m_leftWithWindow.constFind(now->window());
                if (left != s->m_leftWithWindow.cend() && left.value() != now)
                    s->m_leftWithWindow.erase(left);
            });
        }
        return s;
    }

    void watch(QWidget *box)
    {
        if (box->property(kSelectsOnFocus).toBool())
            return;
        box->setProperty(kSelectsOnFocus, true);
        box->installEventFilter(this);
        const auto programmaticChange = [this, p = QPointer<QWidget>(box)] {
            if (!p || m_userInput.contains(p))
                return;
            // The window's focus, not the application's: after a message box
            // no window may be active, yet this box gets the next keys.
            QWidget *focus = p->window()->focusWidget();
            if (focus && (focus == p || p->isAncestorOf(focus)))
                SelectAllText(p);
        };
        if (auto *e = qobject_cast<QLineEdit *>(box)) {
            connect(e, &QLineEdit::textChanged, e, programmaticChange);
        } else if (auto *c = qobject_cast<QComboBox *>(box)) {
            if (c->lineEdit()) {
                c->lineEdit()->installEventFilter(this);
                connect(c->lineEdit(), &QLineEdit::textChanged, c, programmaticChange);
            }
        } else if (auto *t = qobject_cast<QTextEdit *>(box)) {
            t->viewport()->installEventFilter(this);
            connect(t, &QTextEdit::textChanged, t, programmaticChange);
        } else if (auto *pt = qobject_cast<QPlainTextEdit *>(box)) {
            pt->viewport()->installEventFilter(this);
            connect(pt, &QPlainTextEdit::textChanged, pt, programmaticChange);
        }
    }

protected:
    using QObject::QObject;
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        auto *w = qobject_cast<QWidget *>(obj);
        if (!w)
            return false;
        // A combo box's line edit, a text box's viewport and the context
        // menus they open speak for their box.
        QWidget *box = w;
        while (box && !box->property(kSelectsOnFocus).toBool())
            box = box->parentWidget();
        if (!box)
            return false;
        switch (ev->type()) {
        case QEvent::ChildPolished:
            // The menu's choice comes on a later turn than the click that
            // opened it; it is the clerk's all the same.
            if (auto *menu = qobject_cast<QMenu *>(static_cast<QChildEvent *>(ev)->child()))
                menu->installEventFilter(this);
            break;
        case QEvent::FocusOut:
            if (box != w)
                break;
            if (static_cast<QFocusEvent *>(ev)->reason() == Qt::ActiveWindowFocusReason) {
                // Closed windows leave nothing behind.
                m_leftWithWindow.removeIf([](const auto &left) { return left.value().isNull(); });
                m_leftWithWindow.insert(w->window(), w);
            } else {
                m_leftWithWindow.remove(w->window());
            }
            break;
        case QEvent::FocusIn: {
            if (box != w)
                break;
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(ev)->reason();
            // Back from a popup over the box, or with its window after a
            // message box or another window, the focus never left it for
            // another box of that window: the clerk's caret and selection
            // stay as they were, whatever the clerk did in other windows.
            const bool back = reason == Qt::PopupFocusReason
                              || (reason == Qt::ActiveWindowFocusReason && m_leftWithWindow.value(w->window()) == w);
            m_leftWithWindow.remove(w->window());
            if (!back) {
                SelectAllText(w);
                if (reason == Qt::MouseFocusReason) {
                    QPointer<QWidget> p = w;
                    runWhenIdle(w, [p] {
                        if (p)
                            SelectAllText(p);
                    });
                }
            }
            break;
        }
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Drop:
            markUserInput(box);
            break;
        default: break;
        }
        return false;
    }

private:
    // Until the program is back in its event loop, changes of the box are
    // the clerk's.
    void markUserInput(QWidget *box)
    {
        m_userInput.insert(box);
        if (m_clearPending)
            return;
        m_clearPending = true;
        QTimer::singleShot(0, this, [this] {
            m_userInput.clear();
            m_clearPending = false;
        });
    }

    QSet<QWidget *> m_userInput;
    bool m_clearPending = false;
    // Each window's box that had the keys when that window lost the
    // activation.
    QHash<const QWidget *, QPointer<QWidget>> m_leftWithWindow;
};

} // namespace

void SelectAllText(QWidget *box)
{
    if (auto *e = qobject_cast<QLineEdit *>(box)) {
        e->setSelection(0, int(e->text().size()));
    } else if (auto *c = qobject_cast<QComboBox *>(box)) {
        if (c->lineEdit())
            c->lineEdit()->setSelection(0, int(c->lineEdit()->text().size()));
    } else if (auto *t = qobject_cast<QTextEdit *>(box)) {
        t->selectAll();
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(box)) {
        p->selectAll();
    }
}

void SelectAllOnFocus(QWidget *box) { SelectOnFocus::instance()->watch(box); }
