#include "core/key_filters.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>
#include <QVariant>

#include <algorithm>

#include "core/vb.h"

namespace {

const char *const kKeyMode = "filterKeyMode";
const char *const kUpperKey = "upperKey";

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
class TypedKeyRule : public QObject {
public:
    static TypedKeyRule *instance()
    {
        static QPointer<TypedKeyRule> rule;
        if (!rule)
            rule = new TypedKeyRule(qApp);
        return rule;
    }

protected:
    using QObject::QObject;
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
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
        connect(editor, &QLineEdit::textChanged, this, [this] { m_before = m_editor->text(); });
    }

    State validate(QString &input, int &pos) const override
    {
        if (!m_editor->isUndoAvailable() || !m_ruleHolder)
            return Acceptable;
        // The inserted text lies between what is left of the text before the
        // edit; it ends at the cursor.
        const int n = int(input.size());
        const int m = int(m_before.size());
        const int cursor = std::clamp(pos, 0, n);
        int tail = 0;
        while (tail < n - cursor && tail < m && input[n - 1 - tail] == m_before[m - 1 - tail])
            ++tail;
        int head = 0;
        while (head < n - tail && head < m - tail && input[head] == m_before[head])
            ++head;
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

void installInsertedTextRule(QWidget *box)
{
    QLineEdit *e = editorOf(box);
    if (e && !dynamic_cast<const InsertedTextRule *>(e->validator()))
        e->setValidator(new InsertedTextRule(e, box));
}

} // namespace

std::int16_t UpperKey(std::int16_t key)
{
    return (key >= 'a' && key <= 'z') ? std::int16_t(key - ('a' - 'A')) : key;
}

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
    return std::int16_t(std::uint16_t(code));
}

void AttachFilterKey(QWidget *box, std::int16_t mode)
{
    box->setProperty(kKeyMode, int(mode));
    box->setProperty(kUpperKey, false);
    box->installEventFilter(TypedKeyRule::instance());
    installInsertedTextRule(box);
}

void AttachUpperKey(QWidget *box)
{
    box->setProperty(kUpperKey, true);
    box->installEventFilter(TypedKeyRule::instance());
    installInsertedTextRule(box);
}
