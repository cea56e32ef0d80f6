#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>

#include "core/big5_byte_limits.h"
#include "core/box_selection.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"
#include "tests/support/support.h"

TEST(SelectAllText, WholeTextOrNothing)
{
    QLineEdit box;
    SelectAllText(&box);
    EXPECT_EQ(box.selectionStart(), -1);  // nothing to select
    EXPECT_EQ(box.selectedText(), "");
    EXPECT_EQ(box.cursorPosition(), 0);
    box.setText(QStringLiteral("大同ABC"));
    box.setCursorPosition(2);
    SelectAllText(&box);
    EXPECT_EQ(box.selectionStart(), 0);
    EXPECT_EQ(box.selectedText(), QStringLiteral("大同ABC"));
}

// Text the program puts into the box that has the keys is selected, as on
// receiving the focus, so typing replaces it; what the clerk types (and the
// byte limit's cut of it) keeps the caret where the typing left it.
TEST(SelectAllOnFocus, TextTheProgramPutsIntoTheFocusedBoxIsSelectedTypedTextIsNot)
{
    QWidget window;
    auto *box = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    LimitBig5Bytes(box, 6, QString());
    SelectAllOnFocus(box);
    SelectAllOnFocus(other);
    window.show();
    QApplication::setActiveWindow(&window);
    box->setFocus();
    QApplication::processEvents();

    box->setText(QStringLiteral("C0001"));  // a proposal arrives
    EXPECT_EQ(box->selectedText(), QStringLiteral("C0001"));
    QTest::keyClicks(box, QStringLiteral("AB"));
    EXPECT_EQ(box->text(), QStringLiteral("AB"));
    EXPECT_FALSE(box->hasSelectedText());
    QTest::keyClicks(box, QStringLiteral("CDEFG"));  // past the limit: cut, caret at the end
    QApplication::processEvents();
    EXPECT_EQ(box->text(), QStringLiteral("ABCDEF"));
    EXPECT_FALSE(box->hasSelectedText());
    EXPECT_EQ(box->cursorPosition(), 6);

    other->setText(QStringLiteral("X1"));  // a box without the keys keeps its caret
    EXPECT_FALSE(other->hasSelectedText());
    // After a message box no window may be active: the window's own focus counts.
    QApplication::setActiveWindow(nullptr);
    box->setText(QStringLiteral("D0002"));
    EXPECT_EQ(box->selectedText(), QStringLiteral("D0002"));
}

namespace {

QString textOf(QWidget *box)
{
    if (auto *e = qobject_cast<QLineEdit *>(box))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(box))
        return c->currentText();
    if (auto *t = qobject_cast<QTextEdit *>(box))
        return t->toPlainText();
    return qobject_cast<QPlainTextEdit *>(box)->toPlainText();
}

// Opens the box's own context menu where the clerk right-clicks (the line
// edit of a combo box, the viewport of a text box) and clicks its `action`.
void chooseFromContextMenu(QWidget *box, const QString &action)
{
    QWidget *target = box;
    if (auto *c = qobject_cast<QComboBox *>(box))
        target = c->lineEdit();
    else if (auto *area = qobject_cast<QAbstractScrollArea *>(box))
        target = area->viewport();
    const QPoint at(5, 5);
    QContextMenuEvent open(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &open);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no context menu";
    QAction *chosen = nullptr;
    for (QAction *a : menu->actions())
        if (a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0) == action)
            chosen = a;
    if (!chosen)
        menu->close();
    ASSERT_NE(chosen, nullptr) << action.toStdString();
    ASSERT_TRUE(chosen->isEnabled()) << action.toStdString();
    const QPoint where = menu->actionGeometry(chosen).center();
    QTest::mouseMove(menu, where);
    QTest::mouseClick(menu, Qt::LeftButton, {}, where);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu stayed open";
}

} // namespace

// What the clerk changes through the box's own context menu is the clerk's
// edit: the caret stays where the choice left it and the next key adds to
// the text, in a line, a memo and an editable combo box alike.
TEST(SelectAllOnFocus, AChoiceFromTheBoxsContextMenuKeepsTheCaret)
{
    const std::vector<std::pair<const char *, std::function<QWidget *(QWidget *)>>> boxes = {
        {"line", [](QWidget *w) { return new QLineEdit(w); }},
        {"plain memo", [](QWidget *w) { return new QPlainTextEdit(w); }},
        {"rich memo", [](QWidget *w) { return new QTextEdit(w); }},
        {"combo",
         [](QWidget *w) {
             auto *c = new QComboBox(w);
             c->setEditable(true);
             return c;
         }},
    };
    struct Edit {
        const char *action;
        Qt::Key keyBefore;  // pressed after "abc", before the choice
        Qt::KeyboardModifiers modifiers;
        QString expected;   // after the choice and a typed "d"
    };
    const Edit edits[] = {
        {"Paste", Qt::Key_unknown, {}, QStringLiteral("abcXYZd")},
        {"Undo", Qt::Key_V, Qt::ControlModifier, QStringLiteral("abcd")},
        {"Delete", Qt::Key_Left, Qt::ShiftModifier, QStringLiteral("abd")},
    };
    for (const auto &[kind, make] : boxes) {
        for (const Edit &edit : edits) {
            SCOPED_TRACE(std::string(kind) + " " + edit.action);
            QApplication::clipboard()->setText(QStringLiteral("XYZ"));
            QWidget window;
            QWidget *box = make(&window);
            SelectAllOnFocus(box);
            window.show();
            QApplication::setActiveWindow(&window);
            box->setFocus();
            QApplication::processEvents();
            QWidget *keys = QApplication::focusWidget();
            ASSERT_NE(keys, nullptr);
            QTest::keyClicks(keys, QStringLiteral("abc"));
            if (edit.keyBefore != Qt::Key_unknown)
                QTest::keyClick(keys, edit.keyBefore, edit.modifiers);
            chooseFromContextMenu(box, QString::fromLatin1(edit.action));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("d"));
            EXPECT_EQ(textOf(box), edit.expected);
        }
    }
}

namespace {

// Once the program waits in the message box: `meanwhile`, then the button.
void answerWhenShown(QMessageBox::StandardButton button, const std::function<void()> &meanwhile = {})
{
    QTimer::singleShot(0, [button, meanwhile] {
        auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        if (meanwhile)
            meanwhile();
        shown->button(button)->click();
    });
}

} // namespace

// A message box over the box the clerk is typing in (the update question
// answered No) gives the keys back where they were: the next key goes on
// with the text. Another box the program gives the keys while the message
// is up selects its whole text.
TEST(SelectAllOnFocus, AClosedMessageBoxLeavesTheClerksCaretWhereItWas)
{
    const MsgBoxHandler strict = setMsgBoxHandler({});  // the real box
    const struct {
        const char *meanwhile;
        int focused;           // 0 the remark, 1 the date
        QString afterTyping;   // the focused box after a typed "d"
    } cases[] = {
        {"nothing", 0, QStringLiteral("abcd")},
        {"the program focuses the date", 1, QStringLiteral("d")},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].meanwhile);
        QWidget form;
        QLineEdit *boxes[] = {new QLineEdit(&form), new QLineEdit(QStringLiteral("1151217"), &form)};
        for (QLineEdit *b : boxes)
            SelectAllOnFocus(b);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(becomesActive(&form));
        boxes[0]->setFocus();
        QTest::keyClicks(boxes[0], QStringLiteral("abc"));

        QLineEdit *given = i == 0 ? nullptr : boxes[cases[i].focused];
        answerWhenShown(QMessageBox::No, [given] {
            if (given)
                given->setFocus();
        });
        EXPECT_EQ(MsgBox(QStringLiteral("確定更新此筆資料?"), vbYesNo | vbQuestion, QStringLiteral("詢問")), vbNo);
        ASSERT_TRUE(becomesActive(&form));
        QLineEdit *keys = boxes[cases[i].focused];
        ASSERT_EQ(QApplication::focusWidget(), keys);
        QTest::keyClicks(keys, QStringLiteral("d"));
        EXPECT_EQ(keys->text(), cases[i].afterTyping);
    }
    setMsgBoxHandler(strict);
}

// Each window gives its own box back its caret: the clerk types in a record
// form, goes to a picker's search box or another record form (whose boxes
// select on receiving the keys too), comes back without a choice and types
// on. A value the program puts into a box while its window is away is
// selected when the window has the keys again.
TEST(SelectAllOnFocus, EachWindowGivesItsOwnBoxBackItsCaret)
{
    // 'A' a record form, 'B' another record form, 'P' a picker opened over
    // the window in front and closed without a choice, '=' the program
    // putting `typed` into A's box while A is away.
    struct Step {
        char at;
        const char *typed;
    };
    const struct {
        const char *walk;
        std::vector<Step> steps;
        const char *a, *b;  // the forms' boxes at the end
    } cases[] = {
        {"a picker's search box", {{'A', "abc"}, {'P', "q"}, {'A', "d"}}, "abcd", "B01"},
        {"another record form and back to each",
         {{'A', "abc"}, {'B', "xy"}, {'A', "d"}, {'B', "z"}},
         "abcd",
         "xyz"},
        {"another record form, a picker over it, then back to each",
         {{'A', "abc"}, {'B', "xy"}, {'P', "q"}, {'A', "d"}, {'B', "z"}},
         "abcd",
         "xyz"},
        {"a value the program puts in while the form is away",
         {{'A', "abc"}, {'B', "xy"}, {'=', "C0001"}, {'A', "d"}, {'B', "z"}},
         "d",
         "xyz"},
    };
    // The picker in its own modal loop, as the program runs it.
    struct RealModalLoop {
        ModalHandler strict = setModalHandler({});
        ~RealModalLoop() { setModalHandler(strict); }
    } realLoop;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.walk);
        QWidget a, b;
        auto *boxA = new QLineEdit(QStringLiteral("A01"), &a);
        auto *boxB = new QLineEdit(QStringLiteral("B01"), &b);
        for (QLineEdit *box : {boxA, boxB})
            SelectAllOnFocus(box);
        QWidget *front = nullptr;
        for (const Step &step : c.steps) {
            SCOPED_TRACE(step.at);
            const QString typed = QString::fromLatin1(step.typed);
            if (step.at == '=') {
                boxA->setText(typed);
                continue;
            }
            if (step.at == 'P') {
                QDialog picker(front);
                auto *search = new QLineEdit(QStringLiteral("S01"), &picker);
                SelectAllOnFocus(search);
                QTimer::singleShot(0, [&] {
                    if (becomesActive(&picker) && QApplication::focusWidget() == search) {
                        QTest::keyClicks(search, typed);
                        EXPECT_EQ(search->text(), typed);  // its seed selected on receiving the keys
                    } else {
                        ADD_FAILURE() << "the picker's search box has not the keys";
                    }
                    picker.reject();
                });
                showModal(&picker);
                ASSERT_TRUE(becomesActive(front));
                continue;
            }
            front = step.at == 'A' ? &a : &b;
            QLineEdit *box = step.at == 'A' ? boxA : boxB;
            front->show();
            front->activateWindow();
            ASSERT_TRUE(becomesActive(front));
            ASSERT_EQ(QApplication::focusWidget(), box);
            QTest::keyClicks(box, typed);
        }
        EXPECT_EQ(boxA->text().toStdString(), c.a);
        EXPECT_EQ(boxB->text().toStdString(), c.b);
    }
}
