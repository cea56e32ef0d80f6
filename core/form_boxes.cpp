/*
 * Applies one change, clearing, locking or unlocking, to the text and combo boxes below a form.
 * The four form-wide procedures differ only in the BoxChange they pass to changeEveryBox, which
 * first lists the controls, then tests each with IsTextBox, IsComboBox and its tag. Since the walk
 * runs window events in between, controls can disappear under it, so the list holds guarded
 * pointers that turn null.
 */
#include "core/form_boxes.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

#include "core/control_locks.h"

namespace {

const char *const kTag = "tag";

// Editors inside grids, sheets, combo boxes and spin boxes belong to those
// controls, not to the form.
bool ownedByCompositeControl(const QWidget *w)
{
    // Starts at the parent, so a combo box is not its own owner, and stops at the window, so a
    // dialog parented to a grid does not make its boxes part of that grid.
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p)
            || qobject_cast<const QAbstractItemView *>(p) || p->inherits("Sheet"))
            return true;
        if (p->isWindow())
            break;
    }
    return false;
}

enum class BoxChange { Clear, ClearKeepLists, Lock, Unlock };

// How long a walk goes on before it lets pending window events run: about a
// frame, so the window still answers while a large form is walked, without
// an event round after each of its hundreds of controls.
constexpr qint64 kMsBetweenEventRounds = 16;

void changeEveryBox(QWidget *form, BoxChange change)
{
    QList<QPointer<QWidget>> controls;
    for (QWidget *w : form->findChildren<QWidget *>())
        controls.append(w);
    QElapsedTimer sinceEventRound;
    sinceEventRound.start();
    for (const QPointer<QWidget> &w : controls) {
        if (sinceEventRound.hasExpired(kMsBetweenEventRounds)) {
            QCoreApplication::processEvents();
            sinceEventRound.restart();
        }
        if (!w)
            continue;
        const bool text = IsTextBox(w);
        auto *c = text ? nullptr : qobject_cast<QComboBox *>(w.data());
        if (!text && !(c && IsComboBox(c)))
            continue;
        // Locking ignores the tag, so a box tagged "-1" that was locked here stays locked through
        // a later UnlockFormControls.
        if (change != BoxChange::Lock && Tag(w) == QLatin1String("-1"))
            continue;
        if (text) {
            // An empty box is left alone: clearing it again changes nothing.
            if (change == BoxChange::Clear || change == BoxChange::ClearKeepLists) {
                if (auto *e = qobject_cast<QLineEdit *>(w)) {
                    if (!e->text().isEmpty())
                        e->clear();
                } else if (auto *t = qobject_cast<QTextEdit *>(w)) {
                    t->clear();
                } else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) {
                    p->clear();
                }
            } else {
                SetLocked(w, change == BoxChange::Lock);
            }
            continue;
        }
        if (change == BoxChange::Clear) {
            if (c->count() > 0)
                c->clear();
            // Text typed into a combo box without items would survive the step above, hence this
            // separate call, which does nothing on a combo box without an edit field.
            c->clearEditText();
        } else if (change == BoxChange::ClearKeepLists) {
            // The items stay: an editable box loses its text, a plain one its choice (index -1
            // means none).
            if (c->isEditable())
                c->clearEditText();
            else
                c->setCurrentIndex(-1);
        } else {
            SetLocked(w, change == BoxChange::Lock);
        }
    }
    // A short walk may never reach the time slice, so this is its one event round.
    QCoreApplication::processEvents();
}

} // namespace

QString Tag(const QWidget *control) { return control->property(kTag).toString(); }

void SetTag(QWidget *control, const QString &tag) { control->setProperty(kTag, tag); }

bool IsTextBox(const QWidget *w)
{
    return w
        && (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
            || qobject_cast<const QPlainTextEdit *>(w))
        && !ownedByCompositeControl(w);
}

bool IsComboBox(const QWidget *w)
{
    return w && qobject_cast<const QComboBox *>(w) && !ownedByCompositeControl(w);
}

void ClearFormControls(QWidget *form) { changeEveryBox(form, BoxChange::Clear); }
void ClearFormControlsKeepLists(QWidget *form) { changeEveryBox(form, BoxChange::ClearKeepLists); }
void LockFormControls(QWidget *form) { changeEveryBox(form, BoxChange::Lock); }
void UnlockFormControls(QWidget *form) { changeEveryBox(form, BoxChange::Unlock); }
