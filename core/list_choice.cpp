#include "core/list_choice.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

// Qt activates the entry that matches the typed text when the box's editor
// finishes its editing: on leaving the box (Tab, a click elsewhere, the
// list opening) and on Enter. The box's last action of the clerk tells
// those from a choice; whatever the clerk does in the opened list is a
// choice.
class ChoiceWatch : public QObject {
public:
    explicit ChoiceWatch(QComboBox *list) : QObject(list), m_list(list)
    {
        list->installEventFilter(this);
        if (QLineEdit *editor = list->lineEdit())
            editor->installEventFilter(this);
        // Installed after the list's own, so seen before it picks.
        list->view()->installEventFilter(this);
        list->view()->viewport()->installEventFilter(this);
    }

    bool typedEntryLeft() const { return m_typedEntryLeft; }

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        const bool inList = obj == m_list->view() || obj == m_list->view()->viewport();
        switch (ev->type()) {
        case QEvent::FocusOut:
            if (!inList)
                m_typedEntryLeft = true;
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(ev)->key();
            m_typedEntryLeft = !inList && (key == Qt::Key_Return || key == Qt::Key_Enter);
            break;
        }
        case QEvent::FocusIn:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
            m_typedEntryLeft = false;
            break;
        default: break;
        }
        return false;
    }

private:
    QComboBox *m_list;
    bool m_typedEntryLeft = false;
};

}  // namespace

void OnListChoice(QComboBox *list, QObject *context, std::function<void(int)> chosen)
{
    auto *watch = new ChoiceWatch(list);
    QObject::connect(list, &QComboBox::activated, context, [watch, chosen = std::move(chosen)](int index) {
        if (!watch->typedEntryLeft())
            chosen(index);
    });
}
