// A save that waits for another workstation: shown once it lasts a moment,
// said in the program's words when it runs out or is given up, and behind
// another workstation's maintenance waiting as long as that runs. On the
// file and, where MAROVEL_DATABASE names one, on a server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/db/db.h"
#include "platform/db/maintenance.h"
#include "platform/db/repair.h"
#include "platform/db/waits.h"
#include "tests/support/support.h"
#include "tests/support/wait_recorder.h"

namespace {

// What the windows would show, and the user's answer.
struct WindowsOfTheWaits : db::WaitDisplay {
    std::vector<db::WaitState> shown;
    int hidden = 0;
    bool giveUp = false;
    // Pressed from this moment of a wait on, whatever the window offers.
    qint64 pressedFromMs = -1;
    // Asked on a thread other than the program's, where no window can show.
    std::atomic<bool> offProgramThread{false};
    // For another thread to see that a wait is shown.
    std::atomic<bool> anyShown{false};
    bool show(const db::WaitState &wait) override
    {
        noteThread();
        shown.push_back(wait);
        anyShown = true;
        if (pressedFromMs >= 0)
            return wait.elapsedMs >= pressedFromMs;
        return giveUp && wait.canGiveUp;
    }
    void hide() override
    {
        noteThread();
        ++hidden;
    }
    void noteThread()
    {
        if (QThread::currentThread() != qApp->thread())
            offProgramThread = true;
    }
};

// The maintenance tools another program sees running while `work` runs.
QStringList toolsSeenWhile(const std::function<void()> &work)
{
    std::atomic<bool> over{false};
    QStringList seen;
    std::thread other([&] {
        while (!over) {
            const QString tool = db::maintenanceRunning();
            if (!tool.isEmpty() && !seen.contains(tool))
                seen << tool;
        }
    });
    work();
    over = true;
    other.join();
    return seen;
}

struct Waits : ::testing::Test {
    TempDataFolder folder;
    WindowsOfTheWaits display;
    void SetUp() override
    {
        runSchemaScript("CREATE TABLE 客戶 (代號 TEXT COLLATE NOCASE NOT NULL PRIMARY KEY);");
        db::setWaitDisplay(&display);
    }
    void TearDown() override { db::setWaitDisplay(nullptr); }

    // Another workstation holds the writers' turn for `ms` (with a
    // maintenance's mark, when `tool` names one); returns once it holds it.
    std::thread holdTheWriters(int ms, const QString &tool = QString())
    {
        std::promise<void> holding;
        std::future<void> held = holding.get_future();
        std::thread other([ms, tool, holding = std::move(holding)]() mutable {
            {
                std::unique_ptr<db::MaintenanceMark> mark;
                if (!tool.isEmpty())
                    mark = std::make_unique<db::MaintenanceMark>(tool);
                db::Connection c;
                db::Transaction t(c);
                c.execute("insert into 客戶 (代號) values ('other')");
                holding.set_value();
                // Busy all the while, not idle: a server ends a
                // transaction left idle for long.
                if (c.engine() == db::Engine::Server)
                    c.exec(QStringLiteral("select pg_sleep(%1)").arg(ms / 1000.0));
                else
                    QThread::msleep(ms);
                t.commit();
            }
            db::closeIdleConnections();
        });
        held.wait();
        return other;
    }

    // A save of this workstation: the error it met, if any, and how long it took.
    static std::optional<DbError> save(qint64 *ms)
    {
        QElapsedTimer clock;
        clock.start();
        try {
            db::Connection c;
            db::Transaction t(c);
            c.execute("insert into 客戶 (代號) values ('mine')");
            t.commit();
        } catch (const DbError &e) {
            *ms = clock.elapsed();
            return e;
        }
        *ms = clock.elapsed();
        return std::nullopt;
    }
};

TEST_F(Waits, ASaveWaitingForAnotherWorkstationsSaveIsShownAndGoesThrough)
{
    std::thread other = holdTheWriters(2500);
    qint64 ms = 0;
    const std::optional<DbError> error = save(&ms);
    other.join();
    EXPECT_FALSE(error.has_value()) << error->text().toStdString();
    ASSERT_FALSE(display.shown.empty()) << "a wait of two seconds was not shown";
    EXPECT_GE(display.shown.front().elapsedMs, db::kWaitShownAfterMs);
    EXPECT_EQ(display.shown.front().what, db::WaitFor::OtherSave);
    EXPECT_FALSE(display.shown.front().canGiveUp);
    // Asked about ten times a second once shown, however often the engine
    // wakes meanwhile.
    for (size_t i = 1; i < display.shown.size(); ++i)
        EXPECT_GE(display.shown[i].elapsedMs - display.shown[i - 1].elapsedMs, db::kAskEveryMs);
    EXPECT_EQ(db::scalar("select count(*) from 客戶").toInt(), 2);
}

TEST_F(Waits, ASaveThatWaitsOutItsTimeIsRefusedInTheProgramsWords)
{
    std::thread other = holdTheWriters(db::kBusyTimeoutMs + 3000);
    qint64 ms = 0;
    const std::optional<DbError> error = save(&ms);
    other.join();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->text(), db::busyText());
    EXPECT_GE(ms, db::kBusyTimeoutMs - 500);
    EXPECT_EQ(db::scalar("select count(*) from 客戶 where 代號 = 'mine'").toInt(), 0);
}

// Another program holding the whole file (a long write of its own, as a
// bulk tool makes): a list reading on waits out its time and is refused in
// the program's words, never the engine's.
TEST_F(Waits, AListReadBehindAnotherProgramHoldingTheFileIsRefusedInTheProgramsWords)
{
    SKIP_ON_SERVER("a lock on the file itself");
    for (int i = 0; i < 300; ++i)
        db::execute("insert into 客戶 (代號) values (?)", {QString::number(i)});
    std::promise<void> holding;
    std::future<void> held = holding.get_future();
    std::thread other([file = folder.databaseFile(), holding = std::move(holding)]() mutable {
        {
            QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "another program");
            c.setDatabaseName(file);
            c.open();
            QSqlQuery(c).exec("begin exclusive");
            holding.set_value();
            QThread::msleep(db::kBusyTimeoutMs + 2000);
            QSqlQuery(c).exec("commit");
        }
        QSqlDatabase::removeDatabase("another program");
    });
    held.wait();
    QString refusal;
    try {
        db::Cursor list(db::Statement{"select 代號 from 客戶 order by 代號", {}, false, {-1}, {db::ascending(-1)}}, 10);
        list.next(-1);
    } catch (const DbError &e) {
        refusal = e.text();
    }
    other.join();
    EXPECT_EQ(refusal, db::readBusyText());
}

// Behind another workstation's maintenance the save waits past its
// time-out, for as long as the maintenance runs, and says what it waits for.
TEST_F(Waits, ASaveBehindMaintenanceWaitsAsLongAsItRuns)
{
    std::thread other = holdTheWriters(db::kBusyTimeoutMs + 2000, QStringLiteral("資料重整"));
    qint64 ms = 0;
    const std::optional<DbError> error = save(&ms);
    other.join();
    EXPECT_FALSE(error.has_value()) << error->text().toStdString();
    EXPECT_GT(ms, db::kBusyTimeoutMs);
    const db::WaitState *behind = lastShownOf(display.shown, db::WaitFor::Maintenance);
    ASSERT_NE(behind, nullptr) << "the wait behind the maintenance was not shown";
    EXPECT_EQ(behind->tool, "資料重整");
    EXPECT_TRUE(behind->canGiveUp);
    EXPECT_EQ(db::maintenanceRunning(), "") << "the mark outlived its tool";
}

TEST_F(Waits, ASaveGivenUpBehindMaintenanceSaysNothingWasSaved)
{
    display.giveUp = true;
    std::thread other = holdTheWriters(6000, QStringLiteral("資料備份"));
    qint64 ms = 0;
    const std::optional<DbError> error = save(&ms);
    const qint64 refusedAfter = ms;
    other.join();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->text(), db::gaveUpText());
    EXPECT_LT(refusedAfter, 5000) << "the give-up waited for the maintenance";
    EXPECT_EQ(db::scalar("select count(*) from 客戶 where 代號 = 'mine'").toInt(), 0);
    // The next save goes through as any other.
    display.giveUp = false;
    EXPECT_FALSE(save(&ms).has_value());
}

// A conversion given up behind another workstation's maintenance says the
// clerk gave it up and that it did not finish, naming both tools; the
// content stays. (The file's conversion waits for its lock unshown.)
TEST_F(Waits, AConversionGivenUpBehindMaintenanceSaysTheClerkGaveItUp)
{
    if (db::currentEngine() != db::Engine::Server)
        GTEST_SKIP() << "the server's conversion waits for the writers' turn";
    display.giveUp = true;
    std::thread other = holdTheWriters(6000, QStringLiteral("歷史資料刪除"));
    const db::MaintenanceResult r = db::replaceContent([](db::Connection &c) {
        c.execute("insert into 客戶 (代號) values ('mine')");
        return true;
    });
    other.join();
    EXPECT_EQ(r.outcome, db::Outcome::Busy);
    EXPECT_EQ(r.error, "已放棄等候另一部電腦的「歷史資料刪除」,「資料轉檔」未完成, 資料庫的資料維持原狀。"
                       "請待其完成後再執行一次「資料轉檔」!");
    EXPECT_EQ(db::scalar("select string_agg(代號, ',') from 客戶").toString(), "other");
}

// From its start the conversion holds the writers' turn: a save another
// workstation makes during its fill waits for it, shown and named, and
// lands after it, never confirmed and then replaced by the conversion.
TEST_F(Waits, ASaveDuringAConversionsFillWaitsForItAndLandsAfterIt)
{
    db::execute("insert into 客戶 (代號) values ('c1')");
    std::promise<void> filling;
    std::atomic<bool> saveOver{false};
    db::MaintenanceResult r;
    std::thread conversion([&] {
        r = db::replaceContent([&](db::Connection &c) {
            c.execute("insert into 客戶 (代號) values ('c4')");
            filling.set_value();
            // On until the save is seen waiting, or has gone through.
            QElapsedTimer clock;
            clock.start();
            while (!display.anyShown && !saveOver && clock.elapsed() < 10000)
                QThread::msleep(20);
            return true;
        });
        db::closeIdleConnections();
    });
    filling.get_future().wait();
    qint64 ms = 0;
    const std::optional<DbError> error = save(&ms);
    saveOver = true;
    conversion.join();
    ASSERT_TRUE(r.done()) << r.error.toStdString();
    const db::WaitState *behind = lastShownOf(display.shown, db::WaitFor::Maintenance);
    ASSERT_NE(behind, nullptr) << "the save went through during the conversion's fill";
    EXPECT_EQ(behind->tool, "資料轉檔");
    EXPECT_FALSE(error.has_value()) << error->text().toStdString();
    EXPECT_EQ(db::scalar("select count(*) from 客戶 where 代號 = 'mine'").toInt(), 1) << "a confirmed save was lost";
    EXPECT_EQ(db::scalar("select count(*) from 客戶 where 代號 = 'c4'").toInt(), 1);
    EXPECT_EQ(db::scalar("select count(*) from 客戶").toInt(), 2);
}

// A save that asks for a table inside its turn (a lock, a shop's trigger)
// closes no circle with a conversion, which reads nothing before its turn:
// the conversion waits for the save and then runs.
TEST_F(Waits, ASaveThatLocksATableInItsTurnEndsNoConversionInAConflict)
{
    if (db::currentEngine() != db::Engine::Server)
        GTEST_SKIP() << "a conflict between server sessions";
    std::promise<void> holding;
    std::thread other([&holding] {
        {
            db::Connection c;
            db::Transaction t(c);
            holding.set_value();
            QElapsedTimer clock;
            clock.start();
            while (c.scalar("select count(*) from pg_locks where locktype = 'advisory' and not granted and "
                            "database = (select oid from pg_database where datname = current_database())")
                           .toInt()
                       == 0
                   && clock.elapsed() < 10000)
                QThread::msleep(20);
            c.exec("lock table 客戶 in access exclusive mode");
            c.execute("insert into 客戶 (代號) values ('other')");
            t.commit();
        }
        db::closeIdleConnections();
    });
    holding.get_future().wait();
    const db::MaintenanceResult r = db::replaceContent([](db::Connection &c) {
        c.execute("insert into 客戶 (代號) values ('mine')");
        return true;
    });
    other.join();
    EXPECT_TRUE(r.done()) << r.error.toStdString();
    EXPECT_EQ(db::scalar("select string_agg(代號, ',') from 客戶").toString(), "mine");
}

// A give-up belongs to the wait it was pressed for: pressed as a
// maintenance ends, it gives up that save or none, and the next save,
// behind another workstation's save where no give-up is offered, goes
// through however the button stands.
TEST_F(Waits, AGiveUpBelongsToTheWaitItWasPressedFor)
{
    display.pressedFromMs = 1900;
    std::thread maintenance = holdTheWriters(2000, QStringLiteral("資料清除"));
    qint64 ms = 0;
    const std::optional<DbError> first = save(&ms);
    maintenance.join();
    if (first) {
        EXPECT_EQ(first->text(), db::gaveUpText());
    }

    display.shown.clear();
    db::execute("delete from 客戶");
    std::thread other = holdTheWriters(2500);
    const std::optional<DbError> second = save(&ms);
    other.join();
    EXPECT_FALSE(second.has_value()) << second->text().toStdString();
    const db::WaitState *behind = lastShownOf(display.shown, db::WaitFor::OtherSave);
    ASSERT_NE(behind, nullptr) << "the wait behind the other save was not shown";
    EXPECT_FALSE(behind->canGiveUp);
    EXPECT_EQ(db::scalar("select count(*) from 客戶 where 代號 = 'mine'").toInt(), 1);
}

} // namespace

namespace {

// While a maintenance tool runs, another workstation learns which one; once
// it is over, none.
TEST_F(Waits, AMaintenanceToolSaysItRunsForAsLongAsItRuns)
{
    QTemporaryDir out;
    const struct {
        const char *tool;
        std::function<db::MaintenanceResult(const db::ProgressFn &)> run;
    } tools[] = {
        {"資料重整", [](const db::ProgressFn &p) { return db::reorganiseDatabase(p); }},
        {"資料備份", [&](const db::ProgressFn &p) { return db::backupDatabase(out.filePath("backup.db"), p); }},
    };
    for (const auto &t : tools) {
        SCOPED_TRACE(t.tool);
        QString seen;
        const db::MaintenanceResult r = t.run([&](const db::Progress &) {
            if (seen.isEmpty())
                asAnotherProgram([&] { seen = db::maintenanceRunning(); });
            return true;
        });
        EXPECT_TRUE(r.done()) << r.error.toStdString();
        EXPECT_EQ(seen, QString::fromUtf8(t.tool));
        QString after = QStringLiteral("?");
        asAnotherProgram([&] { after = db::maintenanceRunning(); });
        EXPECT_EQ(after, "");
    }
}

// The repair of a damaged file, started from the login window, marks itself
// as the other tools do.
TEST_F(Waits, TheRepairOfTheFileSaysItRunsForAsLongAsItRuns)
{
    SKIP_ON_SERVER("the repair of the file");
    {
        db::Connection c;
        db::Transaction t(c);
        for (int i = 0; i < 3000; ++i)
            c.execute("insert into 客戶 (代號) values (?)", {QString::number(i)});
        t.commit();
    }
    db::RepairReport report;
    const QStringList seen = toolsSeenWhile([&] { report = db::repairDatabase(folder.databaseFile()); });
    EXPECT_TRUE(report.repaired) << report.error.toStdString();
    EXPECT_TRUE(seen.contains("利用DAO修復資料庫")) << seen.join(',').toStdString();
    QString after = QStringLiteral("?");
    asAnotherProgram([&] { after = db::maintenanceRunning(); });
    EXPECT_EQ(after, "");
}

// The mark's lock as a network file system answers it, while a test asks:
// NfsLike refuses the whole lock on a descriptor open for reading only
// (EBADF, as an NFS mount does), Refused every whole lock (ENOLCK).
enum class MarkLock { System, NfsLike, Refused };
std::atomic<MarkLock> g_markLock{MarkLock::System};

} // namespace

extern "C" int flock(int fd, int operation) noexcept
{
    using Flock = int (*)(int, int);
    static const Flock system = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    const MarkLock how = g_markLock;
    if (how != MarkLock::System && (operation & LOCK_EX)) {
        if (how == MarkLock::Refused) {
            errno = ENOLCK;
            return -1;
        }
        if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
            errno = EBADF;
            return -1;
        }
    }
    return system(fd, operation);
}

namespace {

// Only a mark another program holds is maintenance: a look that cannot
// tell says none, so a save goes on waiting as a save.
TEST_F(Waits, OnlyAHeldMarkIsTakenForMaintenance)
{
    SKIP_ON_SERVER("the file's mark");
    struct Reset {
        ~Reset() { g_markLock = MarkLock::System; }
    } reset;
    const auto running = [] {
        QString tool = QStringLiteral("?");
        asAnotherProgram([&] { tool = db::maintenanceRunning(); });
        return tool;
    };
    for (const MarkLock how : {MarkLock::NfsLike, MarkLock::Refused}) {
        g_markLock = how;
        SCOPED_TRACE(int(how));
        EXPECT_EQ(running(), "");
        {
            const db::MaintenanceMark mark(QStringLiteral("資料重整"));
            EXPECT_EQ(running(), how == MarkLock::NfsLike ? "資料重整" : "");
        }
        EXPECT_EQ(running(), "") << "a mark left by a tool that ended";
    }
}

} // namespace

namespace {

// The start's schema check runs on a thread of its own while the program's
// thread builds the windows; what it waits for is shown on the program's
// thread once that thread waits for it, and a give-up there ends it.
struct StartWaits : Waits {
    // The database as an earlier build left it: a table of the program's
    // missing and its schema's mark another.
    static void makeItOlder()
    {
        db::execute("drop table 未入庫工單");
        if (db::currentEngine() == db::Engine::Server)
            db::execute("update marovel_schema set mark = 1");
        else
            db::execute("pragma user_version = 0");
    }
    static bool upToDate() { return db::Connection().hasTable("未入庫工單"); }

    // Starts as the program does, and waits for the check where the program
    // would next open the database: the error it ended with, if any.
    static std::optional<DbError> start(qint64 *ms)
    {
        QElapsedTimer clock;
        clock.start();
        db::prepareAhead([] {
            if (db::currentEngine() == db::Engine::Server)
                db::ensureServerDatabase();
            else
                db::ensureDatabase(db::databaseFile());
        });
        std::optional<DbError> error;
        try {
            db::waitForPrepared();
        } catch (const DbError &e) {
            error = e;
        }
        *ms = clock.elapsed();
        return error;
    }
};

TEST_F(StartWaits, BehindAnotherWorkstationsSaveTheStartShowsItsWaitAndThenOpensUpToDate)
{
    makeItOlder();
    std::thread other = holdTheWriters(3000);
    qint64 ms = 0;
    const std::optional<DbError> error = start(&ms);
    other.join();
    ASSERT_FALSE(error.has_value()) << error->text().toStdString();
    ASSERT_FALSE(display.shown.empty()) << "the start's wait was not shown";
    EXPECT_FALSE(display.offProgramThread);
    EXPECT_EQ(display.shown.front().what, db::WaitFor::OtherSave);
    EXPECT_GE(display.shown.front().elapsedMs, db::kWaitShownAfterMs);
    const db::WaitState *behind = lastShownOf(display.shown, db::WaitFor::OtherSave);
    ASSERT_NE(behind, nullptr);
    EXPECT_GE(behind->elapsedMs, 2000) << "its seconds did not rise";
    EXPECT_FALSE(behind->canGiveUp);
    EXPECT_GE(display.hidden, 1);
    EXPECT_TRUE(upToDate());
}

TEST_F(StartWaits, BehindMaintenanceTheStartMayBeGivenUpAndOpensNothing)
{
    makeItOlder();
    display.giveUp = true;
    std::thread other = holdTheWriters(6000, QStringLiteral("資料轉檔"));
    qint64 ms = 0;
    const std::optional<DbError> error = start(&ms);
    other.join();
    ASSERT_TRUE(error.has_value()) << "the start went on";
    EXPECT_EQ(error->text(), db::notUpToDateText(db::gaveUpText()));
    EXPECT_LT(ms, 5000) << "the give-up waited for the maintenance";
    const db::WaitState *behind = lastShownOf(display.shown, db::WaitFor::Maintenance);
    ASSERT_NE(behind, nullptr);
    EXPECT_EQ(behind->tool, "資料轉檔");
    EXPECT_FALSE(display.offProgramThread);
    EXPECT_FALSE(upToDate());
}

TEST_F(StartWaits, HeldPastItsWaitTheStartSaysItCouldNotAndLeavesTheDatabaseAsItWas)
{
    makeItOlder();
    std::thread other = holdTheWriters(db::kBusyTimeoutMs + 3000);
    qint64 ms = 0;
    const std::optional<DbError> error = start(&ms);
    other.join();
    ASSERT_TRUE(error.has_value()) << "the start went on";
    EXPECT_EQ(error->text(), db::notUpToDateText(db::busyText()));
    EXPECT_GE(ms, db::kBusyTimeoutMs - 500);
    EXPECT_FALSE(upToDate());
}

// An upgrade of the file is waited for as a maintenance is, for as long as
// it runs: one on a large file outlasts a save's wait.
TEST_F(StartWaits, AnUpgradeOfTheFileSaysItRunsForAsLongAsItRuns)
{
    SKIP_ON_SERVER("the file's upgrade");
    makeItOlder();
    const QStringList seen = toolsSeenWhile([] { db::ensureDatabase(db::databaseFile()); });
    EXPECT_TRUE(upToDate());
    EXPECT_TRUE(seen.contains("資料庫更新")) << seen.join(',').toStdString();
    EXPECT_EQ(db::maintenanceRunning(), "") << "the mark outlived the upgrade";
}

} // namespace
