/*
 * Gives plain Qt controls shared form behaviour: locking, key filtering, byte limits, focus
 * movement, colours and a few ready-made widgets. Per-control settings live in dynamic properties,
 * which the event filters and handlers read at each event, so a later call can change a rule
 * without installing it anew. Filters shared by many boxes are single objects owned by the
 * application; filters for one form or one box are owned by it and go with it. Typed text meets
 * KeyRule first and inserted text meets InsertedTextRule; both end in filteredText, which applies
 * FilterKey or UpperKey.
 */
#include "core/form_helpers.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QGridLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextEdit>
#include <QTimer>
#include <QValidator>
#include <QVariant>

#include <algorithm>

#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"

namespace {

const char *const kTag = "tag";
const char *const kLocked = "locked";
const char *const kKeyMode = "filterKeyMode";
const char *const kUpperKey = "upperKey";
const char *const kByteLimit = "big5Limit";
const char *const kByteLimitMessage = "big5LimitMessage";
// Marks a box whose change signal is already connected, so a second LimitBig5Bytes only replaces
// the limit and message.
const char *const kByteLimitHooked = "big5LimitHooked";

// Editors inside grids, sheets, combo boxes and spin boxes belong to those
// controls, not to the form.
bool ownedByCompositeControl(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p)
            || qobject_cast<const QAbstractItemView *>(p) || p->inherits("Sheet"))
            return true;
        if (p->isWindow())
            break;
    }
    return false;
}

// A locked combo box keeps its items and text: the mouse, the wheel and the
// keys that would open the list or change the choice are swallowed.
class ComboLock : public QObject {
public:
    static ComboLock *instance()
    {
        // Parented to the application, so the guarded pointer turns null when the application
        // object goes, and the next call makes a fresh filter instead of returning a dangling one.
        static QPointer<ComboLock> lock;
        if (!lock)
            lock = new ComboLock(qApp);
        return lock;
    }

protected:
    using QObject::QObject;
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        auto *combo = qobject_cast<QComboBox *>(obj);
        if (!combo || !combo->property(kLocked).toBool())
            return false;
        switch (ev->type()) {
        // These are the mouse events of the combo box itself. An editable one's edit field is a
        // separate widget, which SetLocked makes read-only, so its text can still be selected by
        // mouse.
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
    // True for keys that cannot alter a locked box: moving on, closing, function keys and, in an
    // editable one, cursor movement and copying. Everything else, such as Up, Down or a letter, is
    // swallowed.
    static bool passes(QKeyEvent *k, QComboBox *combo)
    {
        switch (k->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return true;
        // F4 opens the list, so it must be refused before the F1 to F35 range below lets it
        // through.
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

// The upper-case rule wins over a key mode left on the same box. A box with no mode set reads 0,
// which FilterKey passes unchanged.
std::int16_t applyKeyRule(const QObject *box, std::int16_t code)
{
    if (box->property(kUpperKey).toBool())
        return UpperKey(code);
    return FilterKey(code, std::int16_t(box->property(kKeyMode).toInt()));
}

// The characters of `text` that the box's rule lets through, as the rule
// gives them (upper-cased where it upper-cases). A control character only
// passes a box that filters nothing: Backspace and Enter pass as keys,
// never as text.
QString filteredText(const QObject *box, const QString &text)
{
    // True for modes 1 to 7 only. FilterKey itself would let codes 8 and 13 through, so control
    // characters are dropped here before it is asked.
    const bool filtering = !box->property(kUpperKey).toBool() && box->property(kKeyMode).toInt() >= 1
                           && box->property(kKeyMode).toInt() <= 7;
    QString out;
    const QList<uint> chars = text.toUcs4();
    for (uint c : chars) {
        if (filtering && (c < 0x20 || c == 0x7f))
            continue;
        const std::int16_t code = KeyCodeOf(char32_t(c));
        const std::int16_t r = applyKeyRule(box, code);
        if (r == 0)
            continue;
        // An unchanged code appends the original character, not one rebuilt from the code. That
        // matters because KeyCodeOf gives '?' for a character without a Big5 code: with no
        // filtering, it survives instead of turning into a question mark.
        if (r == code) {
            const char32_t ch = char32_t(c);
            out += QString::fromUcs4(&ch, 1);
        } else {
            out += QChar(char16_t(r));
        }
    }
    return out;
}

// FilterKey / UpperKey between the keyboard and a box. Only typed
// characters go through the rule: keys without text (arrows, Delete,
// function keys), control characters and shortcuts reach the box as they
// are.
class KeyRule : public QObject {
public:
    static KeyRule *instance()
    {
        static QPointer<KeyRule> rule;
        if (!rule)
            rule = new KeyRule(qApp);
        return rule;
    }

protected:
    using QObject::QObject;
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        // The replacement sent by keyPress comes back through this same filter and must go
        // straight to the box.
        if (m_resending)
            return false;
        if (ev->type() == QEvent::KeyPress)
            return keyPress(obj, static_cast<QKeyEvent *>(ev));
        if (ev->type() == QEvent::InputMethod) {
            auto *im = static_cast<QInputMethodEvent *>(ev);
            const QString commit = im->commitString();
            if (commit.isEmpty())
                return false;
            const QString kept = filtered(obj, commit);
            if (kept != commit)
                im->setCommitString(kept, im->replacementStart(), im->replacementLength());
        }
        return false;
    }

private:
    // Returns true when the original key press must not reach the box. With mode 2, typing b gives
    // the kept text B: a new press for B is sent and the original is swallowed. With mode 1 the
    // same key leaves nothing, so it is swallowed with no substitute.
    bool keyPress(QObject *obj, QKeyEvent *k)
    {
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const QString text = k->text();
        if (text.isEmpty() || text[0].unicode() < 0x20 || text[0].unicode() == 0x7f)
            return false;
        const QString kept = filtered(obj, text);
        if (kept == text)
            return false;
        if (!kept.isEmpty()) {
            QKeyEvent replacement(QEvent::KeyPress, kept.size() == 1 ? kept[0].toUpper().unicode() : 0,
                                  k->modifiers(), kept, k->isAutoRepeat());
            m_resending = true;
            QCoreApplication::sendEvent(obj, &replacement);
            m_resending = false;
        }
        return true;
    }

    static QString filtered(const QObject *box, const QString &text) { return filteredText(box, text); }

    bool m_resending = false;
};

// The same rule for text that arrives without keys: pasted (keys, menu,
// middle button) or dropped. Qt asks a line edit's validator before it
// takes any change, so what the user inserted is filtered there, before
// the box or the form sees it. The form's own setText is left as it is:
// it clears the undo history, so no user edit is on record.
class InsertedTextRule : public QValidator {
public:
    InsertedTextRule(QLineEdit *editor, QObject *ruleHolder)
        : QValidator(editor), m_editor(editor), m_ruleHolder(ruleHolder), m_before(editor->text())
    {
        // textChanged comes after a change, so at the next validation m_before still holds the
        // text from before that edit.
        connect(editor, &QLineEdit::textChanged, this, [this] { m_before = m_editor->text(); });
    }

    // Never rejects: it rewrites the input in place and reports Acceptable. Example with mode 1:
    // the box holds 12 and a3 is pasted between the digits, so input is 1a32 with pos 3. The tail
    // matches 2, the head matches 1, and the inserted part is a3; the rule keeps 3, giving 132
    // with pos 2.
    State validate(QString &input, int &pos) const override
    {
        if (!m_editor->isUndoAvailable() || !m_ruleHolder)
            return Acceptable;
        // The inserted text lies between what is left of the text before the
        // edit; it ends at the cursor.
        const int n = int(input.size());
        const int m = int(m_before.size());
        const int cursor = std::clamp(pos, 0, n);
        // The tail is matched first and may not reach back past the cursor, where the insertion
        // ends. The head then gets only what the tail left over, so repeated characters are not
        // counted twice.
        int tail = 0;
        while (tail < n - cursor && tail < m && input[n - 1 - tail] == m_before[m - 1 - tail])
            ++tail;
        int head = 0;
        while (head < n - tail && head < m - tail && input[head] == m_before[head])
            ++head;
        // A match can end inside a surrogate pair. Giving the half back to the inserted part keeps
        // the pair whole for the conversion to UCS-4.
        if (head > 0 && input[head - 1].isHighSurrogate())
            --head;
        if (tail > 0 && input[n - tail].isLowSurrogate())
            --tail;
        const QString inserted = input.mid(head, n - head - tail);
        if (inserted.isEmpty())
            return Acceptable;
        const QString kept = filteredText(m_ruleHolder, inserted);
        if (kept != inserted) {
            input = input.left(head) + kept + input.right(tail);
            pos = head + int(kept.size());
        }
        return Acceptable;
    }

private:
    QLineEdit *m_editor;
    // The box carrying the rule properties: for an editable combo box this is the combo box, not
    // its edit field.
    QPointer<QObject> m_ruleHolder;
    QString m_before;
};

// The line edit that takes a box's text: the box itself, or an editable
// combo box's edit field.
QLineEdit *editorOf(QWidget *box)
{
    if (auto *e = qobject_cast<QLineEdit *>(box))
        return e;
    if (auto *c = qobject_cast<QComboBox *>(box))
        return c->lineEdit();
    return nullptr;
}

// A line edit holds one validator at a time, so this takes the place of any earlier one, and a
// later setValidator ends the filtering of inserted text. Attaching again keeps the existing rule,
// which reads the box's current properties.
void filterInsertedText(QWidget *box)
{
    QLineEdit *e = editorOf(box);
    if (e && !dynamic_cast<const InsertedTextRule *>(e->validator()))
        e->setValidator(new InsertedTextRule(e, box));
}

// Enter moves the focus on; the control keeps its own Enter.
constexpr char kNoEnterAsTab[] = "noEnterAsTab";

class EnterAsTab : public QObject {
public:
    // Installed on the application, yet a child of the form, so it sees key presses before the
    // controls do and is removed with the form. Install it once per form: a second instance would
    // queue its own move, and one Enter would advance two controls.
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
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        // Only the first delivery, to the focused control; not the same event
        // travelling up to the parents.
        QWidget *w = QApplication::focusWidget();
        if (obj != w || !m_form || !m_form->isAncestorOf(w))
            return false;
        for (const QPointer<QWidget> &x : m_except)
            if (x == w)
                return false;
        for (QWidget *p = w; p && p != m_form; p = p->parentWidget())
            if (p->property(kNoEnterAsTab).toBool())
                return false;
        QPointer<QWidget> form = m_form;
        // Queued, so the control handles its Enter first, as the filter returns false. The move
        // starts from whatever has the focus when the timer fires.
        QTimer::singleShot(0, this, [form] {
            if (form)
                moveFocusOn(form);
        });
        return false;
    }

private:
    static void moveFocusOn(QWidget *form)
    {
        QWidget *from = QApplication::focusWidget();
        if (!from || !form->isAncestorOf(from))
            return;
        // The focus chain is a ring, so reaching the start again means no other control qualifies
        // and the focus stays put. Controls with a focus proxy are passed over, as focusing them
        // would land elsewhere.
        for (QWidget *c = from->nextInFocusChain(); c && c != from; c = c->nextInFocusChain()) {
            if (!form->isAncestorOf(c) || c->focusProxy())
                continue;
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
    // The filter sits on the application but belongs to the form, ending with it. The handler must
    // be callable, since the filter calls it without a check.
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
        QWidget *focus = QApplication::focusWidget();
        const bool inside = focus ? (obj == focus && (focus == m_form || m_form->isAncestorOf(focus)))
                                  : obj == m_form;
        if (!inside)
            return false;
        // True from the handler swallows the key before the control sees it. Only the key code is
        // passed, so F8 and Shift+F8 arrive as the same value.
        return m_handler(static_cast<QKeyEvent *>(ev)->key());
    }

private:
    QPointer<QWidget> m_form;
    std::function<bool(int)> m_handler;
};

// Whole text selected on focus; after a click, once the click is done.
class SelectOnFocus : public QObject {
public:
    static SelectOnFocus *instance()
    {
        static QPointer<SelectOnFocus> s;
        if (!s)
            s = new SelectOnFocus(qApp);
        return s;
    }

protected:
    using QObject::QObject;
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() == QEvent::FocusIn) {
            auto *w = qobject_cast<QWidget *>(obj);
            SelectAllText(w);
            // The mouse press goes on after the focus change and places the cursor, dropping the
            // selection, so the text is selected again once the event loop is back.
            if (static_cast<QFocusEvent *>(ev)->reason() == Qt::MouseFocusReason) {
                QPointer<QWidget> p = w;
                QTimer::singleShot(0, w, [p] {
                    if (p)
                        SelectAllText(p);
                });
            }
        }
        return false;
    }
};

// Cuts the box to its limit and then reports it. In Big5 a Chinese character takes two bytes, so a
// limit of 6 holds three of them, or six ASCII letters.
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
        // setText does not emit textEdited, so this does not call the function again. The old
        // cursor position is then capped to the shorter text.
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
            // This emits textChanged and so can enter this function a second time, where text that
            // now fits returns at the length check.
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

enum class Walk { Clear, ClearKeepLists, Lock, Unlock };

// How long a walk goes on before it lets pending window events run: about a
// frame, so the window still answers while a large form is walked, without
// an event round after each of its hundreds of controls.
constexpr qint64 kWalkSliceMs = 16;

void walkForm(QWidget *form, Walk what)
{
    QList<QPointer<QWidget>> controls;
    for (QWidget *w : form->findChildren<QWidget *>())
        controls.append(w);
    QElapsedTimer slice;
    slice.start();
    for (const QPointer<QWidget> &w : controls) {
        if (slice.hasExpired(kWalkSliceMs)) {
            QCoreApplication::processEvents();
            slice.restart();
        }
        if (!w)
            continue;
        const bool text = IsTextBox(w);
        auto *c = text ? nullptr : qobject_cast<QComboBox *>(w.data());
        if (!text && !(c && IsComboBox(c)))
            continue;
        // Lock takes tagged boxes too. After LockFormControls and then UnlockFormControls, a box
        // tagged "-1" is therefore still locked, while the others are open again.
        if (what != Walk::Lock && Tag(w) == QLatin1String("-1"))
            continue;
        if (text) {
            // An empty box is left alone: clearing it again changes nothing.
            if (what == Walk::Clear || what == Walk::ClearKeepLists) {
                if (auto *e = qobject_cast<QLineEdit *>(w)) {
                    if (!e->text().isEmpty())
                        e->clear();
                } else if (auto *t = qobject_cast<QTextEdit *>(w)) {
                    t->clear();
                } else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) {
                    p->clear();
                }
            } else {
                SetLocked(w, what == Walk::Lock);
            }
            continue;
        }
        if (what == Walk::Clear) {
            if (c->count() > 0)
                c->clear();
            c->clearEditText();
        } else if (what == Walk::ClearKeepLists) {
            if (c->isEditable())
                c->clearEditText();
            else
                c->setCurrentIndex(-1);
        } else {
            SetLocked(w, what == Walk::Lock);
        }
    }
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

// Each control type keeps the state its own way: text boxes in their read-only flag, a combo box,
// which has none, in a property that ComboLock reads. Other controls are ignored.
void SetLocked(QWidget *control, bool locked)
{
    if (auto *e = qobject_cast<QLineEdit *>(control)) {
        e->setReadOnly(locked);
    } else if (auto *t = qobject_cast<QTextEdit *>(control)) {
        t->setReadOnly(locked);
        // setReadOnly(true) leaves selection by mouse only, so keyboard selection is added after
        // it; the other order would lose it. Unlocking needs no such step, because
        // setReadOnly(false) restores the full editing flags.
        if (locked)
            t->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(control)) {
        p->setReadOnly(locked);
        if (locked)
            p->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    } else if (auto *c = qobject_cast<QComboBox *>(control)) {
        c->setProperty(kLocked, locked);
        // Installing the same filter again only moves it, so repeated locking does not stack
        // filters.
        c->installEventFilter(ComboLock::instance());
        if (c->lineEdit())
            c->lineEdit()->setReadOnly(locked);
    }
}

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
    // A control that takes no focus at all stays that way, even when stop is true; otherwise a
    // button from MakePickButton would start to take it.
    if (control->focusPolicy() == Qt::NoFocus)
        return;
    // ClickFocus keeps the control reachable by mouse, so text in a locked box can still be
    // selected and copied.
    control->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
}

bool IsTabStop(const QWidget *control) { return (control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; }

void SetBackColor(QWidget *control, std::uint32_t colour)
{
    QPalette p = control->palette();
    p.setColor(QPalette::Base, vbColor(colour));
    control->setPalette(p);
}

void ClearFormControls(QWidget *form) { walkForm(form, Walk::Clear); }
void ClearFormControlsKeepLists(QWidget *form) { walkForm(form, Walk::ClearKeepLists); }
void LockFormControls(QWidget *form) { walkForm(form, Walk::Lock); }
void UnlockFormControls(QWidget *form) { walkForm(form, Walk::Unlock); }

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

// LockControl plus the read-only colour. SetEditableLook reverses all three settings but, unlike
// EnableControl, does not enable a disabled control.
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

void SelectAllOnFocus(QWidget *box) { box->installEventFilter(SelectOnFocus::instance()); }

int BoxWidthFor(const QLineEdit *box, const QString &text)
{
    // As QLineEdit sizes itself: the text, its two-pixel side margins, the
    // text and contents margins, then the style's frame around them.
    const QMargins tm = box->textMargins(), cm = box->contentsMargins();
    const int w = box->fontMetrics().horizontalAdvance(text) + 2 * 2 + tm.left() + tm.right() + cm.left() + cm.right();
    QStyleOptionFrame opt;
    opt.initFrom(box);
    opt.rect = box->rect();
    opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    return box->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(w, box->fontMetrics().height()), box).width();
}

namespace {

class DigitsWidth : public QObject {
public:
    DigitsWidth(QLineEdit *box, int digits) : QObject(box), m_box(box), m_digits(digits) { fit(); }

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // Again when shown: a form may have set its own smaller minimum.
        if (watched == m_box
            && (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange || e->type() == QEvent::Polish
                || e->type() == QEvent::Show))
            fit();
        return false;
    }

private:
    // Four digits are measured as 0000 in the current font. The minimum is only raised, so a wider
    // one set by the form stands, and a change to a smaller font does not shrink it.
    void fit()
    {
        const int needed = BoxWidthFor(m_box, QString(m_digits, u'0'));
        if (m_box->minimumWidth() < needed)
            m_box->setMinimumWidth(needed);
    }

    QLineEdit *m_box;
    int m_digits;
};

}  // namespace

void FitDigits(QLineEdit *box, int digits)
{
    if (digits <= 0)
        return;
    // Each call adds a watcher; as none lowers the minimum, the largest digit count wins.
    box->installEventFilter(new DigitsWidth(box, digits));
}

void FormatNumberBox(QLineEdit *box, const QString &mask)
{
    double v = 0;
    // Blank or non-numeric text stays as typed. setText does not emit textEdited, so a byte limit
    // on the box is not applied to the result.
    if (!box->text().trimmed().isEmpty() && vb::IsNumeric(box->text(), &v))
        box->setText(vb::Format(v, mask));
}

std::int16_t UpperKey(std::int16_t key)
{
    return (key >= 'a' && key <= 'z') ? std::int16_t(key - ('a' - 'A')) : key;
}

// Returns the key to use, or 0 to drop it. Modes 1 to 7 each name the allowed characters; any
// other mode filters nothing. In mode 2, b (98) comes back as B (66); in mode 6 a lower-case y
// gives 0, since only mode 2 upper-cases.
std::int16_t FilterKey(std::int16_t key, std::int16_t mode)
{
    if (mode < 1 || mode > 7)
        return key;
    if (key == 8 || key == 13)
        return key;
    const bool digit = key >= '0' && key <= '9';
    bool passes = false;
    switch (mode) {
    case 1: passes = digit; break;
    case 2:
        key = UpperKey(key);
        passes = key >= 'A' && key <= 'Z';
        break;
    case 3: passes = digit || key == '.'; break;
    case 4: passes = digit || key == '.' || key == '*'; break;
    case 5: passes = digit || key == '.' || key == '+'; break;
    case 6: passes = key == 'Y' || key == 'N' || key == '.' || key == '*'; break;
    case 7: passes = key == 'V' || key == '.' || key == '*'; break;
    }
    return passes ? key : std::int16_t(0);
}

std::int16_t KeyCodeOf(char32_t c)
{
    const int code = vb::Big5Code(c);
    if (code < 0)
        return '?';
    // Codes above 0x7FFF turn negative: 0xA440 becomes -23488. FilterKey tests for ASCII
    // characters, so such codes are dropped in modes 1 to 7 and left alone otherwise.
    return std::int16_t(std::uint16_t(code));
}

void AttachFilterKey(QWidget *box, std::int16_t mode)
{
    box->setProperty(kKeyMode, int(mode));
    // Clears an earlier AttachUpperKey, which would otherwise win in applyKeyRule; the last attach
    // call decides.
    box->setProperty(kUpperKey, false);
    box->installEventFilter(KeyRule::instance());
    filterInsertedText(box);
}

void AttachUpperKey(QWidget *box)
{
    box->setProperty(kUpperKey, true);
    box->installEventFilter(KeyRule::instance());
    filterInsertedText(box);
}

void InstallEnterAsTab(QWidget *form, const QList<QWidget *> &except) { new EnterAsTab(form, except); }

void ExcludeFromEnterAsTab(QWidget *control) { control->setProperty(kNoEnterAsTab, true); }

QPushButton *MakePickButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *p = new QPushButton(caption, parent);
    p->setObjectName(name);
    // NoFocus lets a click leave the focus where it is, and without autoDefault, Enter in a dialog
    // does not press the button.
    p->setFocusPolicy(Qt::NoFocus);
    p->setAutoDefault(false);
    if (caption == QLatin1String("..."))
        p->setFixedWidth(twipsToPixels(450));
    return p;
}

QLabel *MakeNameLabel(QWidget *parent, const QString &name, int widthTwips)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(twipsToPixels(widthTwips));
    return l;
}

void QuerySizeBoxes::setVisible(bool visible) const
{
    for (QWidget *w : {static_cast<QWidget *>(boxes[0]), static_cast<QWidget *>(boxes[1]),
                       static_cast<QWidget *>(times), static_cast<QWidget *>(unit)})
        w->setVisible(visible);
}

// The widgets belong to frame, but the row has no parent: the caller must add it to a layout, or
// the parts are not positioned.
QuerySizeBoxes MakeQuerySizeBoxes(QWidget *frame, const QString &timesName, const QString &unitName)
{
    QuerySizeBoxes q;
    for (int i = 0; i < 2; ++i) {
        auto *b = new QLineEdit(frame);
        b->setObjectName(QStringLiteral("txt查詢內容_%1").arg(i + 4));
        // Six Big5 bytes with an empty message, so excess typing is cut silently.
        LimitBig5Bytes(b, 6, QString());
        SelectAllOnFocus(b);
        b->setMaximumWidth(twipsToPixels(1000));
        q.boxes[i] = b;
    }
    q.times = new QLabel(QStringLiteral("＊"), frame);
    q.times->setObjectName(timesName);
    q.unit = new QLabel(QStringLiteral("mm"), frame);
    q.unit->setObjectName(unitName);
    q.row = new QHBoxLayout;
    q.row->setContentsMargins(0, 0, 0, 0);
    q.row->addWidget(q.boxes[0]);
    q.row->addWidget(q.times);
    q.row->addWidget(q.boxes[1]);
    q.row->addWidget(q.unit);
    q.row->addStretch(1);
    return q;
}

// Gives the first cell to the right of the control, allowing for its span: at column 2 spanning 3
// columns, the answer is column 5. The control must already be in the grid.
void CellAfter(QGridLayout *grid, QWidget *control, int &row, int &column)
{
    int rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(control), &row, &column, &rows, &columns);
    column += columns;
}

void InstallFormKeys(QWidget *form, std::function<bool(int key)> handler) { new FormKeys(form, std::move(handler)); }

void LimitBig5Bytes(QWidget *box, int n) { LimitBig5Bytes(box, n, ByteLimitMessage(n)); }

void LimitBig5Bytes(QWidget *box, int n, const QString &message)
{
    box->setProperty(kByteLimit, n);
    box->setProperty(kByteLimitMessage, message);
    if (box->property(kByteLimitHooked).toBool())
        return;
    box->setProperty(kByteLimitHooked, true);
    if (auto *e = qobject_cast<QLineEdit *>(box)) {
        // textEdited is sent for user edits, not for setText, so no focus test is needed as it is
        // below.
        QObject::connect(e, &QLineEdit::textEdited, e, [e] { enforceByteLimit(e); });
    } else if (auto *t = qobject_cast<QTextEdit *>(box)) {
        // Only what the user types: a form filling the box is not cut.
        QObject::connect(t, &QTextEdit::textChanged, t, [t] {
            if (t->hasFocus())
                enforceByteLimit(t);
        });
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(box)) {
        QObject::connect(p, &QPlainTextEdit::textChanged, p, [p] {
            if (p->hasFocus())
                enforceByteLimit(p);
        });
    }
}

Toolbar *AddExitSaveToolbar(QWidget *form, std::function<void()> save, std::function<void()> exit)
{
    auto *bar = new Toolbar(form);
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->addButton(QStringLiteral("exit"), QStringLiteral("   離開   "), QStringLiteral("離開(ESC)"));
    bar->addButton(QStringLiteral("save"), QStringLiteral("儲存"), QStringLiteral("儲存(F8)"));
    // Both callbacks are moved into the connection and live there until the bar or the form is
    // destroyed.
    QObject::connect(bar, &Toolbar::buttonClicked, form,
                     [save = std::move(save), exit = std::move(exit)](const QString &key) {
                         if (key == QLatin1String("save"))
                             save();
                         else if (key == QLatin1String("exit"))
                             exit();
                     });
    return bar;
}
