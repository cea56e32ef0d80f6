// After a message box or a dialog closes, the keys go back to the window it
// was shown over, even where the window system gave them to another window
// as it closed (no window manager: the one under the pointer).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"

namespace {

bool becomesActive(QWidget *w)
{
    const QDeadlineTimer deadline(3000);
    while (QApplication::activeWindow() != w && !deadline.hasExpired())
        QTest::qWait(10);
    return QApplication::activeWindow() == w;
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

    // Closes what is shown and, as it goes, hands the keys to the window behind.
    const auto closeAndActivateBehind = [&](const std::function<void(QWidget *)> &close) {
        QTimer::singleShot(0, [&, close] {
            QWidget *shown = QApplication::activeModalWidget();
            ASSERT_NE(shown, nullptr);
            close(shown);
            behind.activateWindow();
        });
    };
    closeAndActivateBehind([](QWidget *shown) {
        auto *m = qobject_cast<QMessageBox *>(shown);
        ASSERT_NE(m, nullptr);
        m->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(MsgBox(QStringLiteral("資料儲存完畢!"), vbInformation, QStringLiteral("資料儲存")), vbOK);
    EXPECT_TRUE(becomesActive(&form)) << "after a message box";
    EXPECT_EQ(QApplication::focusWidget(), box);

    QDialog dialog(&form);
    closeAndActivateBehind([](QWidget *shown) { static_cast<QDialog *>(shown)->accept(); });
    EXPECT_EQ(showModal(&dialog), QDialog::Accepted);
    EXPECT_TRUE(becomesActive(&form)) << "after a dialog";

    setModalHandler(answerer);
    setMsgBoxHandler(strict);
}
