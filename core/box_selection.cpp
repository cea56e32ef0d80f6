#include "core/box_selection.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include "platform/ui/database_wait.h"

namespace {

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
            if (static_cast<QFocusEvent *>(ev)->reason() == Qt::MouseFocusReason) {
                QPointer<QWidget> p = w;
                runWhenIdle(w, [p] {
                    if (p)
                        SelectAllText(p);
                });
            }
        }
        return false;
    }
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

void SelectAllOnFocus(QWidget *box) { box->installEventFilter(SelectOnFocus::instance()); }
