// A list reads the rows after its first screen with the window answering:
// a press made meanwhile is taken at once (and stops the reading on), a
// page behind another's lock gives way rather than wait, a link cut under
// it is said once and never waited for with the window held, and a new
// query stops the old list's reading first. Work the clerk did not ask
// for never opens a wait of its own.
#include <QApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "platform/db/db.h"
#include "platform/db/lost_connection.h"
#include "platform/db/server/round_trips.h"
#include "platform/db/waits.h"
#include "platform/listgrid/listgrid.h"
#include "tests/support/held_turn.h"
#include "tests/support/support.h"
#include "tests/support/tcp_proxy.h"
#include "tests/support/wait_recorder.h"

namespace {

class ReadingOnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runSchemaScript(QStringLiteral("create table 客戶 (客戶代號 text collate nocase primary key, 客戶簡稱 text,"
                                       " 電話1 text, 結帳日 integer);"));
        db::setWaitDisplay(&display);
    }
    void TearDown() override
    {
        db::setWaitDisplay(nullptr);
        proxy.reset();
        db::closeIdleConnections();
        db::useDatabase(here);
    }

    // Customers K00000, K00001, … with a name long enough that a slow line
    // takes its time over a page.
    static void addCustomers(int n)
    {
        db::Connection c;
        db::Transaction t(c);
        for (int i = 0; i < n; ++i)
            c.exec(QStringLiteral("insert into 客戶 values (?, ?, ?, ?)"),
                   {QStringLiteral("K%1").arg(i, 5, 10, QChar('0')), QStringLiteral("客戶名稱很長的一家公司%1").arg(i),
                    QStringLiteral("02-2345-%1").arg(i % 10000, 4, 10, QChar('0')), i});
        t.commit();
    }
    static db::Statement customerList(const QString &like = QStringLiteral("%"))
    {
        return db::Statement{QStringLiteral("select 客戶代號, 客戶簡稱, 電話1, 結帳日, 客戶代號 as \"H客戶代號\" from 客戶"
                                            " where 客戶代號 like ? order by 客戶代號"),
                             {like}, false, {-1}, {db::ascending(-1)}};
    }

    // On a server, the program reaches it through a line of the test's own
    // (slowed, then cut); the file has no line.
    void throughALine()
    {
        if (!onServer())
            return;
        proxy = std::make_unique<TcpProxy>(here.conninfo);
        db::DatabaseChoice choice = here;
        choice.conninfo = proxy->conninfo();
        db::closeIdleConnections();
        db::useDatabase(choice);
    }

    // A grid on screen, as a query panel shows it.
    void show(ListGrid &g)
    {
        g.resize(600, 300);
        g.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    }

    // Runs the window's events until `done` or `ms` have passed; the longest
    // the window went without answering a 10 ms timer meanwhile.
    static qint64 runUntil(const std::function<bool()> &done, int ms)
    {
        QElapsedTimer clock, sinceTick;
        clock.start();
        sinceTick.start();
        qint64 longest = 0;
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.elapsed());
            sinceTick.restart();
        });
        tick.start();
        while (!done() && clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return std::max(longest, sinceTick.elapsed());
    }

    TempDataFolder folder;
    const db::DatabaseChoice here = db::currentDatabase();
    std::unique_ptr<TcpProxy> proxy;
    RecordingDisplay display;
    MessageRecorder messages;
};

// Another program's hold of the file, or of a table on the server, that
// a read waits behind.
class HeldTable {
public:
    explicit HeldTable(const QString &file)
    {
        if (onServer()) {
            m_session = std::make_unique<HeldSession>(db::currentDatabase().conninfo);
            m_session->run(QStringLiteral("begin; lock table 客戶 in access exclusive mode"));
            return;
        }
        sqlite3_open(file.toUtf8().constData(), &m_file);
        sqlite3_busy_timeout(m_file, 5000);
        sqlite3_exec(m_file, "begin exclusive", nullptr, nullptr, nullptr);
    }
    ~HeldTable() { let(); }
    void let()
    {
        m_session.reset();
        if (m_file) {
            sqlite3_exec(m_file, "rollback", nullptr, nullptr, nullptr);
            sqlite3_close(m_file);
            m_file = nullptr;
        }
    }

private:
    std::unique_ptr<HeldSession> m_session;
    sqlite3 *m_file = nullptr;
};

QPoint rowCentre(const ListGrid &g, int row) { return g.visualRect(g.model()->index(row, 0)).center(); }

} // namespace

// On a slow line (a page of the list takes seconds to come), the window
// answers all the while; a row double-clicked while a page is on its way
// opens at once, and the reading stops there. Shown again, the list reads
// on to its end, every record once.
TEST_F(ReadingOnTest, APressWhileAPageIsOnItsWayIsTakenAtOnceAndStopsTheReading)
{
    const int n = onServer() ? 20000 : 60000;
    addCustomers(n);
    throughALine();
    if (proxy)
        proxy->slowTo(200 * 1024);
    ListGrid g;
    show(g);
    g.fill(customerList());
    ListGridModel *m = g.gridModel();
    ASSERT_TRUE(m->reading());
    // Reading on, a page on its way (on the file, pages read a few
    // milliseconds at a time).
    const qint64 held = runUntil([&] { return m->rowCount() > 2000 && (!proxy || m->answerOnItsWay()); }, 20000);
    ASSERT_TRUE(m->reading()) << "the list was read whole before the press";
    EXPECT_LT(held, 400) << "the window's thread was held while the list read on";

    QSignalSpy opened(&g, &ListGrid::rowDoubleClicked);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, rowCentre(g, 3));
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, rowCentre(g, 3));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.first().at(0).toInt(), 3);
    EXPECT_LT(clock.elapsed(), 300);
    EXPECT_FALSE(m->answerOnItsWay()) << "the press left the reading on";
    EXPECT_TRUE(display.shown.empty()) << "a wait was shown";
    EXPECT_TRUE(messages.shown().empty()) << messages.said();

    if (proxy)
        proxy->slowTo(0);
    g.viewport()->update();
    runUntil([&] { return !m->reading(); }, 60000);
    ASSERT_FALSE(m->reading());
    EXPECT_FALSE(m->failed()) << m->failure().toStdString();
    ASSERT_EQ(m->rowCount(), n);
    QSet<QString> keys;
    for (int i = 0; i < n; ++i)
        keys.insert(g.text(i, 0));
    EXPECT_EQ(keys.size(), n);
    EXPECT_TRUE(display.shown.empty()) << "a wait was shown";
}

// The line cut while a page is on its way (nothing comes back, no reset
// either): the list says once, within the bound a silent server is given,
// that it shows only what it read, never holding the window; a poll the
// clerk did not ask for, ticking meanwhile, opens no wait, says nothing and
// skips its turn without holding the window past its own short bound.
TEST_F(ReadingOnTest, ALineCutUnderAListIsSaidOnceAndAPollMeanwhileNeverWaits)
{
    if (!onServer())
        GTEST_SKIP() << "a line to cut is the server's";
    addCustomers(20000);
    throughALine();
    proxy->slowTo(100 * 1024);
    ListGrid g;
    show(g);
    g.fill(customerList());
    ListGridModel *m = g.gridModel();
    runUntil([&] { return m->answerOnItsWay(); }, 10000);
    ASSERT_TRUE(m->answerOnItsWay());
    QSignalSpy failed(&g, &ListGrid::readFailed);

    int polls = 0, slow = 0, refused = 0;
    qint64 longestPoll = 0;
    QTimer poll;
    poll.setInterval(200);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QElapsedTimer took;
        took.start();
        try {
            const db::BackgroundCall background;
            db::scalar(QStringLiteral("select count(*) from 客戶"));
        } catch (const DbError &e) {
            refused += e.isSkipped() ? 0 : 1;
        }
        ++polls;
        longestPoll = std::max(longestPoll, took.elapsed());
        slow += took.elapsed() > 150 ? 1 : 0;
    });
    poll.start();
    QElapsedTimer clock;
    clock.start();
    // New connections (the look's) go unanswered too, as over a cut line.
    proxy->delayNew(60000);
    proxy->stopForwarding();
    const qint64 held = runUntil([&] { return failed.count() > 0; }, 15000);
    const qint64 said = clock.elapsed();
    // The polls go on after the list's word.
    runUntil([] { return false; }, 3000);
    poll.stop();

    ASSERT_EQ(failed.count(), 1);
    EXPECT_LT(said, 12500);
    EXPECT_LT(held, db::kBackgroundAnswerMs + 400) << "the window was held";
    ASSERT_EQ(messages.shown().size(), 1u) << messages.said();
    EXPECT_EQ(messages.last(), QStringLiteral("清單其餘的資料無法讀取, 只列出已讀到的 %1 筆。\n\n%2")
                                   .arg(m->rowCount())
                                   .arg(db::readLostText()));
    EXPECT_TRUE(display.shown.empty()) << "a wait was shown";
    EXPECT_GT(polls, 20);
    EXPECT_EQ(refused, 0) << "a poll was refused in words, not skipped";
    EXPECT_LE(slow, 1) << "the poll held the window again and again";
    EXPECT_LT(longestPoll, db::kBackgroundAnswerMs + 400);
}

// Behind another program's hold of what the list reads (its cursor let go
// meanwhile), the list reads on without a wait of its own, the window
// answering; F2 then stops it first: the new query's one wait (given up
// here) and its one refusal, and nothing more of the old list, neither
// while the hold lasts nor after.
TEST_F(ReadingOnTest, ANewQueryBehindAHoldStopsTheOldListsReadingFirst)
{
    addCustomers(6000);
    ListGrid g;
    show(g);
    g.fill(customerList());
    ListGridModel *m = g.gridModel();
    ASSERT_TRUE(m->reading());
    m->releaseCursor();
    HeldTable hold(folder.databaseFile());
    const int before = m->rowCount();
    const qint64 held = runUntil([] { return false; }, 1500);
    EXPECT_LT(held, 400) << "the window was held behind the hold";
    EXPECT_TRUE(m->reading());
    EXPECT_EQ(m->rowCount(), before) << "read past the hold";
    EXPECT_TRUE(display.shown.empty()) << "the list's reading on opened a wait";
    EXPECT_TRUE(messages.shown().empty()) << messages.said();

    display.giveUp = true;
    EXPECT_THROW(g.fill(customerList(QStringLiteral("K0%"))), DbError);
    EXPECT_FALSE(display.shown.empty()) << "the new query did not wait";
    EXPECT_FALSE(m->reading()) << "the old list reads on";
    display.shown.clear();
    runUntil([] { return false; }, 1500);
    hold.let();
    runUntil([] { return false; }, 1500);
    EXPECT_TRUE(display.shown.empty()) << "the old list waited again";
    EXPECT_TRUE(messages.shown().empty()) << messages.said();
    EXPECT_EQ(m->rowCount(), before);
}

// What the clerk did not ask for gives way at once, with nothing shown:
// behind another program's hold, inside a wait's events, and inside
// another call of the program's.
TEST_F(ReadingOnTest, WorkTheClerkDidNotAskForGivesWayAtOnceAndShowsNothing)
{
    addCustomers(10);
    const auto backgroundCount = [] {
        const db::BackgroundCall background;
        return db::scalar(QStringLiteral("select count(*) from 客戶")).toInt();
    };
    EXPECT_EQ(backgroundCount(), 10) << "a sound engine answers it";
    {
        HeldTable hold(folder.databaseFile());
        QElapsedTimer clock;
        clock.start();
        try {
            backgroundCount();
            ADD_FAILURE() << "read behind the hold";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.isSkipped()) << e.text().toStdString();
        }
        EXPECT_LT(clock.elapsed(), db::kBackgroundAnswerMs + 300);
    }
    EXPECT_TRUE(display.shown.empty());
    // Inside another call (a wait's events let it through).
    EventsInsideWait inside;
    bool skipped = false;
    inside.events = [&] {
        try {
            backgroundCount();
        } catch (const DbError &e) {
            skipped = e.isSkipped();
        }
    };
    db::setWaitDisplay(&inside);
    {
        const db::WaitScope wait(db::WaitScope::Read);
        QElapsedTimer clock;
        clock.start();
        while (inside.events && clock.elapsed() < 3000) {
            db::waiting::goesOn(db::WaitFor::Server);
            QThread::msleep(20);
        }
    }
    db::setWaitDisplay(&display);
    EXPECT_TRUE(skipped);
    EXPECT_TRUE(messages.shown().empty()) << messages.said();
}

// What remains of a long list after its first page is read whole, standing
// in no transaction: the server may send it whole while the list takes
// none of it for longer than the server lets a transaction stand idle (a
// question up over the window holds the reading), and the list reads on to
// its end afterwards without its statement being run again, every record
// once.
TEST_F(ReadingOnTest, ARestSentWholeWhileTheListTakesNoneReadsOnWithoutRunningAgain)
{
    if (!onServer())
        GTEST_SKIP() << "no server named: MAROVEL_DATABASE is unset";
    const int n = 1500;
    addCustomers(n);
    db::execute(QStringLiteral("alter database \"%1\" set idle_in_transaction_session_timeout = '1s'")
                    .arg(db::scalar(QStringLiteral("select current_database()")).toString()));
    db::closeIdleConnections();
    ListGrid g;
    g.setFirstReadMs(0);
    const qint64 sent = db::statementsSent();
    g.fill(customerList());
    ListGridModel *m = g.gridModel();
    // Read on as the window does, to where the rest is asked for whole (its
    // third statement), none of which is taken: by then it may have come.
    while (m->reading()) {
        const bool waits = m->awaitsEngine();
        if (db::statementsSent() - sent >= 3)
            break;
        if (waits)
            QTest::qWait(5);
        else
            m->readOnInHand(ListGrid::kFirstScreenRows, 0);
    }
    ASSERT_TRUE(m->reading());
    ASSERT_GT(m->rowCount(), 1000);
    QTest::qWait(1600);
    m->readMore(-1);
    EXPECT_FALSE(m->failed()) << m->failure().toStdString();
    ASSERT_EQ(m->rowCount(), n);
    QSet<QString> keys;
    for (int i = 0; i < n; ++i)
        keys.insert(m->cellText(i, 0));
    EXPECT_EQ(keys.size(), n);
    EXPECT_EQ(db::statementsSent() - sent, 3) << "the first screen, its first page and the rest";
    EXPECT_TRUE(messages.shown().empty()) << messages.said();
}
