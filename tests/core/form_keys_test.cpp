#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "core/control_locks.h"
#include "core/form_keys.h"

TEST(EnterAsTab, MovesOnAndTheBoxStillSeesItsEnter)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *first = new QLineEdit, *skipped = new QLineEdit, *second = new QLineEdit, *password = new QLineEdit;
    for (QWidget *w : {first, skipped, second, password})
        layout->addWidget(w);
    SetReadOnlyLook(skipped);  // not a tab stop
    InstallEnterAsTab(&form, {password});
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    QSignalSpy entered(first, &QLineEdit::returnPressed);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), second);

    password->setFocus();
    QTest::keyClick(password, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), password);
}

// No active window (a message box closed without a window manager): the
// application names no focus, and the form's window still gives its keys to
// its focused box. The form hears each first and Enter moves on from there.
TEST(EnterAsTab, AsksTheFormWhichBoxHasTheKeysNotTheApplication)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *first = new QLineEdit, *second = new QLineEdit;
    layout->addWidget(first);
    layout->addWidget(second);
    InstallEnterAsTab(&form);
    QList<int> seen;
    InstallFormKeys(&form, [&](int key) {
        seen << key;
        return false;
    });
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    first->setFocus();
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    ASSERT_EQ(form.focusWidget(), first);

    QTest::keyClick(first, Qt::Key_A);
    QTest::keyClick(first, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (QList<int>{Qt::Key_A, Qt::Key_Return}));
    EXPECT_EQ(first->text(), QStringLiteral("a"));
    EXPECT_EQ(form.focusWidget(), second);
}

TEST(FormKeys, TheFormActsFirstOnceAndAKeyItTookGoesNoFurther)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *box = new QLineEdit;
    layout->addWidget(box);
    QList<int> seen;
    InstallFormKeys(&form, [&](int key) {
        seen << key;
        return key == Qt::Key_F8;
    });
    // Keys still reaching the box after the form had them.
    struct Counter : QObject {
        QList<int> keys;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress)
                keys << static_cast<QKeyEvent *>(e)->key();
            return false;
        }
    } reached;
    box->installEventFilter(&reached);

    QTest::keyClick(box, Qt::Key_F8);  // the form is not shown yet
    EXPECT_TRUE(seen.isEmpty());

    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    box->setFocus();
    reached.keys.clear();
    QTest::keyClick(box, Qt::Key_F8);
    QTest::keyClick(box, Qt::Key_F9);  // the box ignores it: it travels up to the form
    QTest::keyClick(box, Qt::Key_A);
    EXPECT_EQ(seen, (QList<int>{Qt::Key_F8, Qt::Key_F9, Qt::Key_A}));  // once each, not again on the way up
    EXPECT_EQ(reached.keys, (QList<int>{Qt::Key_F9, Qt::Key_A}));
    EXPECT_EQ(box->text(), QStringLiteral("a"));

    form.setEnabled(false);
    QTest::keyClick(box, Qt::Key_F8);
    EXPECT_EQ(seen.size(), 3);
}
