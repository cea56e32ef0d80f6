/*
 * Keeps a control's lock, tab stop and background, and combines them into the looks forms use.
 * Text boxes carry the lock as Qt's read-only state. Combo boxes have no such state, so theirs is
 * a dynamic property, enforced by one event filter that all of them share.
 */
#include "core/control_locks.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QVariant>

#include "platform/ui/look.h"

namespace {

const char *const kLocked = "locked";

// A locked combo box keeps its items and text: the mouse, the wheel and the
// keys that would open the list or change the choice are swallowed.
class ComboLock : public QObject {
public:
    // The filter belongs to the application and dies with it; the QPointer then turns null instead
    // of dangling.
    static ComboLock *instance()
    {
        static QPointer<ComboLock> lock;
        if (!lock)
            lock = new ComboLock(qApp);
        return lock;
    }

protected:
    using QObject::QObject;
    // Returning true swallows the event. The property is read at each event, so unlocking works
    // although the filter stays installed.
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        auto *combo = qobject_cast<QComboBox *>(obj);
        if (!combo || !combo->property(kLocked).toBool())
            return false;
        switch (ev->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::InputMethod:
            return true;
        case QEvent::KeyPress:
            return !passes(static_cast<QKeyEvent *>(ev), combo);
        default:
            return false;
        }
    }

private:
    // Decides which keys a locked combo box still gets: those that leave the box, function keys,
    // and in an editable one the keys that move the caret or copy. Up, Down and letters fall
    // through to false, as they would change the choice.
    static bool passes(QKeyEvent *k, QComboBox *combo)
    {
        switch (k->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return true;
        // F4 opens the list, so it must be refused before the function key range below lets it
        // pass.
        case Qt::Key_F4:
            return false;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            return combo->isEditable();
        default:
            break;
        }
        if (k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F35)
            return true;
        return combo->isEditable() && (k->matches(QKeySequence::Copy) || k->matches(QKeySequence::SelectAll));
    }
};

} // namespace

void SetLocked(QWidget *control, bool locked)
{
    if (auto *e = qobject_cast<QLineEdit *>(control)) {
        e->setReadOnly(locked);
    } else if (auto *t = qobject_cast<QTextEdit *>(control)) {
        t->setReadOnly(locked);
        // setReadOnly(true) leaves selection by mouse only, so this has to follow it to add the
        // keyboard. Unlocking needs no counterpart, because setReadOnly(false) restores the
        // editor's own flags.
        if (locked)
            t->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(control)) {
        p->setReadOnly(locked);
        if (locked)
            p->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    } else if (auto *c = qobject_cast<QComboBox *>(control)) {
        c->setProperty(kLocked, locked);
        // Installing the same filter again does not double it, so repeated calls do no harm.
        c->installEventFilter(ComboLock::instance());
        if (c->lineEdit())
            c->lineEdit()->setReadOnly(locked);
    }
}

// A widget that never had the property set gives an invalid QVariant, which reads as false, so it
// counts as unlocked.
bool IsLocked(const QWidget *control)
{
    if (auto *e = qobject_cast<const QLineEdit *>(control))
        return e->isReadOnly();
    if (auto *t = qobject_cast<const QTextEdit *>(control))
        return t->isReadOnly();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(control))
        return p->isReadOnly();
    return control->property(kLocked).toBool();
}

void SetTabStop(QWidget *control, bool stop)
{
    // A control that takes no focus at all must not start taking it by click or Tab.
    if (control->focusPolicy() == Qt::NoFocus)
        return;
    control->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
}

// TabFocus is one bit of the policy: StrongFocus contains it, ClickFocus does not.
bool IsTabStop(const QWidget *control) { return (control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; }

// Changes only the Base role, which text fields paint behind their text; the rest of the palette
// is kept.
void SetBackColor(QWidget *control, std::uint32_t colour)
{
    QPalette p = control->palette();
    p.setColor(QPalette::Base, vbColor(colour));
    control->setPalette(p);
}

// Leaves the background alone, unlike SetReadOnlyLook, and does not disable the control.
void LockControl(QWidget *control)
{
    SetLocked(control, true);
    SetTabStop(control, false);
}

void EnableControl(QWidget *control)
{
    control->setEnabled(true);
    SetLocked(control, false);
    SetTabStop(control, true);
}

void SetReadOnlyLook(QWidget *control)
{
    SetLocked(control, true);
    SetTabStop(control, false);
    SetBackColor(control, vbReadOnlyLook);
}

void SetEditableLook(QWidget *control)
{
    SetLocked(control, false);
    SetTabStop(control, true);
    SetBackColor(control, vbWindowBackground);
}

void SetHighlightLook(QWidget *control) { SetBackColor(control, vbHighlightLook); }
