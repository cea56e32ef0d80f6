/*
 * Watches key presses through event filters on the application, so a form can act before the
 * focused control does. Each filter object is a child of its form and goes away with it. FormFocus
 * picks the one delivery that counts, because an unaccepted key is offered again to each parent
 * widget. The Enter filter lets the key through and moves the focus later, while the form key
 * filter can use the key up.
 */
#include "core/form_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include "platform/ui/database_wait.h"

namespace {

// Enter moves the focus on; the control keeps its own Enter.
constexpr char kNoEnterAsTab[] = "noEnterAsTab";

class EnterAsTab : public QObject {
public:
    EnterAsTab(QWidget *form, const QList<QWidget *> &except) : QObject(form), m_form(form)
    {
        for (QWidget *w : except)
            m_except.append(w);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(ev);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            return false;
        // Shift is not in this mask, so Shift+Enter also moves forward.
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        // Only the first delivery, to the focused control; not the same event
        // travelling up to the parents.
        if (!m_form)
            return false;
        QWidget *w = FormFocus(m_form);
        if (!w || obj != w)
            return false;
        for (const QPointer<QWidget> &x : m_except)
            if (x == w)
                return false;
        // The walk stops below the form, so the property has no effect when set on the form
        // itself.
        for (QWidget *p = w; p && p != m_form; p = p->parentWidget())
            if (p->property(kNoEnterAsTab).toBool())
                return false;
        QPointer<QWidget> form = m_form;
        // The target is looked up only when this runs, from whatever then has the focus; the form
        // may be gone by then.
        runWhenIdle(this, [form] {
            if (form)
                moveFocusOn(form);
        });
        return false;
    }

private:
    static void moveFocusOn(QWidget *form)
    {
        QWidget *from = FormFocus(form);
        if (!from)
            return;
        // The focus chain is a ring through the whole window, hence the ancestor test; if nothing
        // qualifies, the focus stays put.
        for (QWidget *c = from->nextInFocusChain(); c && c != from; c = c->nextInFocusChain()) {
            if (!form->isAncestorOf(c) || c->focusProxy())
                continue;
            // ClickFocus (2) & TabFocus (1) gives 0 and is passed over; StrongFocus (11) gives 1
            // and qualifies.
            if ((c->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && c->isVisible() && c->isEnabled()) {
                c->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    }

    QPointer<QWidget> m_form;
    QList<QPointer<QWidget>> m_except;
};

// The form's own keys, ahead of its controls.
class FormKeys : public QObject {
public:
    FormKeys(QWidget *form, std::function<bool(int)> handler)
        : QObject(form), m_form(form), m_handler(std::move(handler))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() != QEvent::KeyPress || !m_form || !m_form->isVisible() || !m_form->isEnabled())
            return false;
        // Only the first delivery: to the focused control, or to the form
        // when nothing in it has the focus.
        QWidget *focus = FormFocus(m_form);
        const bool inside = focus ? obj == focus : obj == m_form;
        if (!inside)
            return false;
        return m_handler(static_cast<QKeyEvent *>(ev)->key());
    }

private:
    QPointer<QWidget> m_form;
    std::function<bool(int)> m_handler;
};

} // namespace

QWidget *FormFocus(QWidget *form)
{
    // A form is not its own ancestor, so focus on the form itself also gives null.
    QWidget *w = form->window()->focusWidget();
    return w && form->isAncestorOf(w) ? w : nullptr;
}

void InstallEnterAsTab(QWidget *form, const QList<QWidget *> &except) { new EnterAsTab(form, except); }

void ExcludeFromEnterAsTab(QWidget *control) { control->setProperty(kNoEnterAsTab, true); }

void InstallFormKeys(QWidget *form, std::function<bool(int key)> handler) { new FormKeys(form, std::move(handler)); }
