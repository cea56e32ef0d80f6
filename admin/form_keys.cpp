/*
 * Lets a form's handler see key presses before the focused control does, through an event filter
 * on the whole application that ignores keys meant for other windows.
 */
#include "admin/form_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

class FormKeys : public QObject {
public:
    FormKeys(QWidget *form, std::function<bool(int)> handler)
        : QObject(form), m_form(form), m_handler(std::move(handler))
    {
        // A filter on the form itself would miss events sent straight to its child controls.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() != QEvent::KeyPress || !m_form || !m_form->isVisible() || !m_form->isEnabled())
            return false;
        // Only the first delivery: to the focused control, or to the form
        // when nothing in it has the focus.
        QWidget *focus = QApplication::focusWidget();
        // An ignored key is passed on to the parent widgets and comes through here each time;
        // requiring the focused widget keeps the handler to one call.
        const bool inside = focus ? (obj == focus && (focus == m_form || m_form->isAncestorOf(focus)))
                                  : obj == m_form;
        if (!inside)
            return false;
        auto *k = static_cast<QKeyEvent *>(ev);
        return m_handler(k->key());
    }

private:
    QPointer<QWidget> m_form;
    std::function<bool(int)> m_handler;
};

} // namespace

void InstallFormKeys(QWidget *form, std::function<bool(int key)> handler)
{
    // Owned by the form through QObject's parent, and deleted with it.
    new FormKeys(form, std::move(handler));
}
