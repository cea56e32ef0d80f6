// The window a wait for the database shows: what it says, a wait cursor, the
// give-up button only behind maintenance, and no timer of the program's
// running while it waits (one could reach the database being waited for).
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

#include "platform/ui/database_wait.h"

TEST(DatabaseWait, SaysWhatItWaitsForAndOffersToGiveUpOnlyBehindMaintenance)
{
    const struct {
        db::WaitState wait;
        const char *says;
    } cases[] = {
        {{db::WaitFor::Server, {}, 1200, false}, "等候資料庫伺服器回應中… (已等候 1 秒)"},
        {{db::WaitFor::OtherSave, {}, 3400, false}, "另一部電腦正在儲存資料, 等候中… (已等候 3 秒)"},
        {{db::WaitFor::Maintenance, QStringLiteral("資料重整"), 16000, true}, "另一部電腦正在執行「資料重整」, 將等候其完成後再儲存"},
        // The program's start, behind another computer's upgrade.
        {{db::WaitFor::Maintenance, QStringLiteral("資料庫更新"), 20000, true, true, true},
         "另一部電腦正在執行「資料庫更新」, 將等候其完成後再啟動… (已等候 20 秒)\n不想等候, 請按「放棄等候」: 程式將結束"},
        // The start behind another computer's save, in its own words.
        {{db::WaitFor::OtherSave, {}, 3400, false, true, true}, "另一部電腦正在儲存資料, 將等候其完成後再啟動… (已等候 3 秒)"},
        // The start's own upgrade, behind the others' work, names itself.
        {{db::WaitFor::OtherWork, {}, 5000, true, false, false, true},
         "另一部電腦正在使用資料庫, 將等候其完成後再進行「資料庫更新」… (已等候 5 秒)\n不想等候, 請按「放棄等候」: 程式將結束"},
        // Then at its own work, which it names.
        {{db::WaitFor::Server, {}, 27000, false, false, true, true},
         "正在進行「資料庫更新」, 將資料庫更新為本程式的版本, 請稍候… (已等候 27 秒)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says);
        DatabaseWaitWindow display;
        EXPECT_FALSE(display.show(c.wait));
        ASSERT_TRUE(display.window());
        EXPECT_TRUE(display.window()->isVisible());
        EXPECT_TRUE(display.window()->findChild<QLabel *>()->text().startsWith(QString::fromUtf8(c.says)));
        EXPECT_EQ(display.window()->findChild<QPushButton *>()->isVisible(), c.wait.canGiveUp);
        ASSERT_TRUE(QApplication::overrideCursor());
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        display.hide();
        EXPECT_FALSE(display.window());
        EXPECT_FALSE(QApplication::overrideCursor());
    }
}

TEST(DatabaseWait, OnlyAClickOnTheGiveUpButtonEndsTheWaitAndNoTimerRunsMeanwhile)
{
    DatabaseWaitWindow display;
    int fired = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
    timer.start();
    const db::WaitState wait{db::WaitFor::Maintenance, QStringLiteral("資料備份"), 2000, true};
    EXPECT_FALSE(display.show(wait));
    QTest::qWait(0);
    fired = 0;
    // Keys meant for the window behind, the wait's window active, give
    // nothing up and leave the window where it is.
    QApplication::setActiveWindow(display.window());
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Escape}) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : display.window(), key);
        EXPECT_FALSE(display.show(wait)) << key;
        EXPECT_TRUE(display.window()->isVisible()) << key;
    }
    display.window()->close();
    EXPECT_TRUE(display.window()->isVisible());
    EXPECT_FALSE(display.show(wait));
    QTest::mouseClick(display.window()->findChild<QPushButton *>(), Qt::LeftButton);
    for (int i = 0; i < 20; ++i) {
        QThread::msleep(5);
        display.show(wait);
    }
    EXPECT_TRUE(display.show(wait));
    EXPECT_EQ(fired, 0) << "a timer ran while the program waited";
    display.hide();
    // Once the program runs on, the window has gone by itself where the
    // wait's end was not told.
    display.show({db::WaitFor::OtherSave, {}, 1000, false});
    QTest::qWait(500);
    EXPECT_FALSE(display.window());
}

// What the program queues for later (a form's first load, the move of
// Enter as Tab) never runs inside a wait, where it would reach the database
// being waited for: held until the wait is over, then run once.
TEST(DatabaseWait, ACallQueuedForLaterRunsOnlyOnceTheWaitIsOver)
{
    DatabaseWaitWindow display;
    db::setWaitDisplay(&display);
    QObject context;
    int ran = 0;
    bool insideWait = false;
    auto call = [&] {
        ++ran;
        insideWait = insideWait || display.window();
    };
    runWhenIdle(&context, call);
    {
        const db::WaitScope wait(db::WaitScope::Read);
        QElapsedTimer clock;
        clock.start();
        bool queuedDuring = false;
        while (clock.elapsed() < 1600) {
            db::waiting::goesOn(db::WaitFor::Server);
            if (!queuedDuring && display.window()) {
                // From another thread as well as this one.
                std::thread([&] { runWhenIdle(&context, call); }).join();
                runWhenIdle(&context, call);
                queuedDuring = true;
            }
            QThread::msleep(20);
        }
        EXPECT_TRUE(queuedDuring) << "the wait was never shown";
        EXPECT_EQ(ran, 0) << "a queued call ran inside the wait";
    }
    QTest::qWait(50);
    EXPECT_EQ(ran, 3);
    EXPECT_FALSE(insideWait);
    db::setWaitDisplay(nullptr);
}

// A press meant for a window behind while the wait shows (a click, a key,
// a shortcut; one made before the window came as well) is
// not taken, and the wait's window says so; once the wait is over the
// same press is taken.
TEST(DatabaseWait, APressMeantForAWindowBehindIsNotTakenAndIsSaid)
{
    QWidget form;
    auto *button = new QPushButton(QStringLiteral("儲存"), &form);
    auto *box = new QLineEdit(&form);
    box->move(0, 40);
    auto *key = new QAction(&form);
    key->setShortcut(Qt::Key_F8);
    key->setShortcutContext(Qt::ApplicationShortcut);
    form.addAction(key);
    int clicked = 0, keyed = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicked; });
    QObject::connect(key, &QAction::triggered, [&] { ++keyed; });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    box->setFocus();

    DatabaseWaitWindow display;
    const db::WaitState wait{db::WaitFor::Server, {}, 1500, false, false};
    EXPECT_FALSE(display.show(wait));
    auto *note = display.window()->findChild<QLabel *>(QStringLiteral("lbl未執行"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isHidden()) << "said before anything was pressed";
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClicks(box, QStringLiteral("abc"));
    QTest::keyClick(&form, Qt::Key_F8);
    EXPECT_FALSE(display.show(wait));
    EXPECT_EQ(clicked, 0);
    EXPECT_EQ(box->text(), QString());
    EXPECT_EQ(keyed, 0);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), DatabaseWaitWindow::pressNotTakenText());
    display.hide();

    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClicks(box, QStringLiteral("abc"));
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(box->text(), QStringLiteral("abc"));
}

// A window that came up in a wait's own events (another form's question)
// runs its own loop while the wait goes on beneath it: the wait's window
// stays shown all that time, and goes only once nothing asks for it.
TEST(DatabaseWait, TheWindowNeverHidesItselfWhileItsWaitGoesOnBeneathAnotherWindow)
{
    DatabaseWaitWindow display;
    const db::WaitState wait{db::WaitFor::Server, {}, 1500, false};
    bool shownThroughout = true;
    bool opened = false;
    QTimer inside;
    inside.setSingleShot(true);
    // Posted so that the wait's own events run it, as a session's request would.
    QMetaObject::invokeMethod(
        &display,
        [&] {
            opened = true;
            QEventLoop nested;
            QTimer check;
            QObject::connect(&check, &QTimer::timeout, [&] { shownThroughout = shownThroughout && display.window(); });
            check.start(50);
            QTimer::singleShot(900, &nested, &QEventLoop::quit);
            nested.exec();
        },
        Qt::QueuedConnection);
    display.show(wait);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(shownThroughout) << "the wait's window hid itself beneath another window";
    ASSERT_TRUE(display.window());
    QTest::qWait(500);
    EXPECT_FALSE(display.window());
}
