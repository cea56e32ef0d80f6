// After a message box or a dialog closes, the keys go back to the window it
// was shown over, even where the window system gave them to another window
// as it closed (no window manager: the one under the pointer).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "platform/ui/database_wait.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"
#include "tests/support/support.h"

namespace {

// Closes what is shown once the program waits in it and, as it goes, hands
// the keys to `other`, as the window system may.
void closeAndActivate(QWidget *other, const std::function<void(QWidget *)> &close)
{
    QTimer::singleShot(0, [other, close] {
        QWidget *shown = QApplication::activeModalWidget();
        ASSERT_NE(shown, nullptr);
        close(shown);
        other->activateWindow();
    });
}

void pressOk(QWidget *shown)
{
    auto *m = qobject_cast<QMessageBox *>(shown);
    ASSERT_NE(m, nullptr);
    m->button(QMessageBox::Ok)->click();
}

}  // namespace

TEST(ModalWindows, TheActivationGoesBackToTheWindowTheyWereShownOver)
{
    const MsgBoxHandler strict = setMsgBoxHandler({});  // the real box
    const ModalHandler answerer = setModalHandler({});
    QWidget behind, form;
    auto *box = new QLineEdit(&form);
    behind.setWindowTitle(QStringLiteral("behind"));
    behind.show();
    form.show();
    form.activateWindow();
    ASSERT_TRUE(becomesActive(&form));
    box->setFocus();

    closeAndActivate(&behind, pressOk);
    EXPECT_EQ(MsgBox(QStringLiteral("資料儲存完畢!"), vbInformation, QStringLiteral("資料儲存")), vbOK);
    EXPECT_TRUE(becomesActive(&form)) << "after a message box";
    EXPECT_EQ(QApplication::focusWidget(), box);

    QDialog dialog(&form);
    closeAndActivate(&behind, [](QWidget *shown) { static_cast<QDialog *>(shown)->accept(); });
    EXPECT_EQ(showModal(&dialog), QDialog::Accepted);
    EXPECT_TRUE(becomesActive(&form)) << "after a dialog";

    setModalHandler(answerer);
    setMsgBoxHandler(strict);
}

// A form just shown runs its opening while the window it was opened from is
// still the active one (a window manager activates the form later): its
// message is over the form, and the keys go to the form after it.
TEST(ModalWindows, AMessageOfAFormBeingOpenedGivesTheKeysToThatForm)
{
    const MsgBoxHandler strict = setMsgBoxHandler({});
    QWidget mainWindow, form;
    auto *box = new QLineEdit(&form);
    mainWindow.show();
    form.show();
    box->setFocus();
    mainWindow.activateWindow();
    ASSERT_TRUE(becomesActive(&mainWindow));

    QWidget *shownOver = nullptr;
    bool opened = false;
    runWhenIdle(&form, [&] {
        closeAndActivate(&mainWindow, [&](QWidget *shown) {
            shownOver = shown->parentWidget();
            pressOk(shown);
        });
        MsgBox(QStringLiteral("資料庫無任何資料, 請先新增資料!"), vbInformation, QStringLiteral("訊息"));
        opened = true;
    });
    const QDeadlineTimer deadline(3000);
    while (!opened && !deadline.hasExpired())
        QTest::qWait(10);
    ASSERT_TRUE(opened);
    EXPECT_EQ(shownOver, &form);
    EXPECT_TRUE(becomesActive(&form));
    EXPECT_EQ(QApplication::focusWidget(), box);

    setMsgBoxHandler(strict);
}

// A box comes up while the clerk still types for the window behind (a
// question a move asks): a press before it could be read answers nothing
// ("y", Enter or Space would answer 是 for the clerk) and the box says so;
// it takes the answer pressed after a moment's quiet.
TEST(ModalWindows, APressBeforeABoxCouldBeReadAnswersNothingAndIsSaid)
{
    const MsgBoxHandler strict = setMsgBoxHandler({});
    QWidget form;
    showActive(&form);
    const struct {
        const char *press;
        std::function<void(QMessageBox *)> act;
    } cases[] = {
        {"a letter of its answer", [](QMessageBox *m) { QTest::keyClick(m, Qt::Key_Y); }},
        {"Enter", [](QMessageBox *m) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m, Qt::Key_Return); }},
        {"Space", [](QMessageBox *m) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m, Qt::Key_Space); }},
        {"Esc", [](QMessageBox *m) { QTest::keyClick(m, Qt::Key_Escape); }},
        {"a click", [](QMessageBox *m) { QTest::mouseClick(m->button(QMessageBox::Yes), Qt::LeftButton); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.press);
        bool open = false;
        QString said;
        QTimer::singleShot(0, [&] {
            auto *m = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(m, nullptr);
            c.act(m);
            // Still typing a moment later keeps it waiting.
            QTest::qWait(250);
            QTest::keyClick(m, Qt::Key_X);
            open = m->isVisible();
            said = m->informativeText();
            QTimer::singleShot(600, m, [m] { QTest::keyClick(m, Qt::Key_N); });
        });
        EXPECT_EQ(MsgBox(QStringLiteral("此筆資料已修改, 是否先儲存?"), vbYesNoCancel | vbQuestion, QStringLiteral("詢問")), vbNo);
        EXPECT_TRUE(open);
        EXPECT_EQ(said, pressBeforeBoxText());
    }
    setMsgBoxHandler(strict);
}

// The wait's window stands over the window of the call that waits, also
// where the window system has not given the activation back yet after a
// question (no window active), and gives the activation back to that
// window when it goes, not to whichever window the window system chooses.
TEST(ModalWindows, AWaitStandsOverItsWindowAndGivesTheActivationBackToIt)
{
    QWidget other, form;
    other.show();
    showActive(&form);
    returnActivation(&form);  // a question over the form just closed
    QApplication::setActiveWindow(nullptr);

    DatabaseWaitWindow display;
    const db::WaitState wait{db::WaitFor::OtherWork, {}, 1200, true, false};
    display.show(wait);
    ASSERT_TRUE(display.window());
    EXPECT_EQ(display.window()->parentWidget(), &form);
    // The window system makes the wait's window the active one.
    QApplication::setActiveWindow(display.window());
    display.hide();
    EXPECT_TRUE(becomesActive(&form));

    // Over the form its scope names, whichever window is active.
    other.activateWindow();
    ASSERT_TRUE(becomesActive(&other));
    {
        const ModalOwnerScope owner(&form);
        display.show(wait);
        ASSERT_TRUE(display.window());
        EXPECT_EQ(display.window()->parentWidget(), &form);
        QApplication::setActiveWindow(display.window());
        display.hide();
    }
    EXPECT_TRUE(becomesActive(&form));
}
