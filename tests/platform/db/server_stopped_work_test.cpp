// A workstation's maintenance stopped in the middle of its work (a hung
// window, Ctrl+Z in its terminal, here a SIGSTOP), paused longer than the
// server lets a transaction stand idle (a backup written to a slow stick),
// or cut from the server: the other workstations' saves go through within
// the bound a stopped save costs them (a conversion's fill: the bound of
// its pauses), and the maintenance, when it goes
// on, finishes or says in the program's words what became of it, the
// database sound. Run where MAROVEL_DATABASE names a server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <future>
#include <thread>
#include <iostream>

#include "platform/db/db.h"
#include "platform/db/maintenance.h"
#include "platform/db/server/connect.h"
#include "platform/db/server/round_trips.h"
#include "tests/support/held_turn.h"
#include "tests/support/pulled_cable.h"
#include "tests/support/support.h"
#include "tests/support/tcp_proxy.h"
#include "tests/support/test_child.h"

namespace {

constexpr int kOrders = 3000;

// A shop of a few thousand orders on a server database of the test's own.
struct StoppedWork : ::testing::Test {
    std::unique_ptr<TempDataFolder> data;
    QTemporaryDir folder;
    void SetUp() override
    {
        if (!onServer())
            GTEST_SKIP() << "no server named: MAROVEL_DATABASE is unset";
        data = std::make_unique<TempDataFolder>();
        db::execute("insert into 客戶資料 (客戶代號, 客戶簡稱) values ('A1', '甲')");
        db::execute(QStringLiteral("insert into 訂單資料 (工單單號, 客戶代號, 數量) "
                                   "select 'W' || lpad(g::text, 5, '0'), 'A1', g from generate_series(1, %1) g")
                        .arg(kOrders));
    }
    void TearDown() override
    {
        db::closeIdleConnections();
        data.reset();
    }

    // How long another workstation's save of customer `code` took; -1 when
    // it was refused.
    static qint64 anotherWorkstationSaves(const char *code)
    {
        qint64 ms = -1;
        asAnotherProgram([&] {
            QElapsedTimer clock;
            clock.start();
            try {
                db::Connection c;
                db::Transaction t(c);
                c.execute("insert into 客戶資料 (客戶代號) values (?)", {QString::fromUtf8(code)});
                t.commit();
                ms = clock.elapsed();
            } catch (const DbError &e) {
                ADD_FAILURE() << e.text().toStdString();
            }
        });
        return ms;
    }

    // Starts this test program as the child `name` on the test's database,
    // and waits until it has stopped itself where its work is to be held.
    void startStopped(QProcess &child, const char *name, const QStringList &extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MAROVEL_CHILD_SERVER"), db::currentDatabase().conninfo);
        env.insert(QStringLiteral("MAROVEL_CHILD_FOLDER"), folder.path());
        env.insert(QStringLiteral("MAROVEL_CHILD_ARGS"), extra.join(QLatin1Char(',')));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), testchild::arguments(name));
        ASSERT_TRUE(child.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        while (!m_said.contains("stopped here") && clock.elapsed() < 60000) {
            child.waitForReadyRead(100);
            m_said += child.readAll();
        }
        ASSERT_TRUE(m_said.contains("stopped here")) << m_said.toStdString();
    }

    // How long another workstation's save took while the child `name` stood
    // stopped in its work (-1: refused).
    qint64 saveWhileStopped(QProcess &child, const char *name, const QStringList &extra = {})
    {
        startStopped(child, name, extra);
        if (::testing::Test::HasFatalFailure())
            return -1;
        const qint64 ms = anotherWorkstationSaves("B1");
        EXPECT_GE(ms, 0) << "another workstation's save was refused";
        return ms;
    }

    // Lets the stopped child go on after `pauseMs` and returns what it said
    // of its work ("result: …").
    QString resumeAfter(QProcess &child, int pauseMs)
    {
        QThread::msleep(pauseMs);
        ::kill(pid_t(child.processId()), SIGCONT);
        child.waitForFinished(120000);
        m_said += child.readAll();
        const qsizetype at = m_said.indexOf("result: ");
        return at < 0 ? QStringLiteral("(no result) ") + QString::fromUtf8(m_said)
                      : QString::fromUtf8(m_said.mid(at + 8)).section(QLatin1Char('\n'), 0, 0);
    }

    static int count(const char *table)
    {
        int n = -1;
        asAnotherProgram([&] { n = db::scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(); });
        return n;
    }

    QByteArray m_said;
};

// The child's side: the test's database chosen, the work run with a
// progress that stops the process where `stopWhere` says.
void useChildDatabase()
{
    db::DatabaseChoice choice;
    choice.engine = db::Engine::Server;
    choice.file = QDir(qEnvironmentVariable("MAROVEL_CHILD_FOLDER")).filePath(QStringLiteral("child.db"));
    choice.conninfo = qEnvironmentVariable("MAROVEL_CHILD_SERVER");
    db::useDatabase(choice);
}

void stopHere()
{
    std::cout << "stopped here" << std::endl;
    ::raise(SIGSTOP);
}

void sayResult(const db::MaintenanceResult &r)
{
    std::cout << "result: " << (r.done() ? std::string("done") : r.error.simplified().toStdString()) << std::endl;
}

MAROVEL_TEST_CHILD(ReorganiseStopped)
{
    useChildDatabase();
    int calls = 0;
    sayResult(db::reorganiseDatabase([&](const db::Progress &) {
        if (++calls == 2)
            stopHere();
        return true;
    }));
}

MAROVEL_TEST_CHILD(BackupStopped)
{
    useChildDatabase();
    // A bound for its pauses shorter than the program's, where asked.
    const QString bound = qEnvironmentVariable("MAROVEL_CHILD_ARGS");
    if (bound.startsWith(QStringLiteral("bound=")))
        db::server::setLongPauseForTests(bound.mid(6).toInt());
    const QString target = QDir(qEnvironmentVariable("MAROVEL_CHILD_FOLDER")).filePath(QStringLiteral("backup.db"));
    bool stopped = false;
    sayResult(db::backupDatabase(target, [&](const db::Progress &p) {
        if (!stopped && p.step == QStringLiteral("訂單資料") && p.done > 0) {
            stopped = true;
            stopHere();
        }
        return true;
    }));
}

MAROVEL_TEST_CHILD(ConversionStopped)
{
    useChildDatabase();
    const QStringList args = qEnvironmentVariable("MAROVEL_CHILD_ARGS").split(QLatin1Char(','));
    const bool whileWriting = args.contains(QStringLiteral("writing"));
    for (const QString &arg : args)
        if (arg.startsWith(QStringLiteral("bound=")))
            db::server::setLongPauseForTests(arg.mid(6).toInt());
    sayResult(db::replaceContent(
        [&](db::Connection &c) {
            c.execute("insert into 客戶資料 (客戶代號, 客戶簡稱) values ('N1', '新')");
            if (!whileWriting)
                stopHere();
            c.execute("insert into 訂單資料 (工單單號, 客戶代號) values ('N0001', 'N1')");
            return true;
        },
        [&](const db::Progress &p) {
            if (whileWriting && p.step == QStringLiteral("寫入資料庫") && p.done == 0)
                stopHere();
            return true;
        }));
}

// The bound a stopped save costs the others: the server's idle bound, and
// a moment to take the turn.
constexpr qint64 kStoppedBoundMs = db::server::kIdleInTransactionMs + 3000;

TEST_F(StoppedWork, AReorganiseStoppedHoldsNoSaveAndFinishesWhenItGoesOn)
{
    QProcess child;
    EXPECT_LT(saveWhileStopped(child, "ReorganiseStopped"), 3000) << "a stopped reorganise held the save";
    EXPECT_EQ(resumeAfter(child, 200), "done");
}

// Its snapshot lives as long as it runs, however long a page takes to
// write; it holds nothing a save waits for meanwhile.
TEST_F(StoppedWork, ABackupPausedPastTheIdleBoundHoldsNoSaveAndCompletesWhole)
{
    QProcess child;
    EXPECT_LT(saveWhileStopped(child, "BackupStopped"), 3000) << "a stopped backup held the save";
    EXPECT_EQ(resumeAfter(child, db::server::kIdleInTransactionMs + 2000), "done");
    // As it stood when it began: without the save made while it was stopped.
    const db::DatabaseChoice here = db::currentDatabase();
    db::useDatabase({db::Engine::File, folder.filePath("backup.db"), QString()});
    EXPECT_EQ(db::scalar("select count(*) from 訂單資料").toInt(), kOrders);
    EXPECT_EQ(db::scalar("select count(*) from 客戶資料").toInt(), 1);
    db::useDatabase(here);
}

// Frozen longer than the bound of its pauses (minutes; here a few
// seconds), it lets go of its snapshot, says it did not finish and why, and
// leaves no file.
TEST_F(StoppedWork, ABackupFrozenPastTheBoundOfItsPausesSaysSoAndLeavesNoFile)
{
    QProcess child;
    startStopped(child, "BackupStopped", {QStringLiteral("bound=2000")});
    ASSERT_FALSE(HasFatalFailure());
    const QString result = resumeAfter(child, 4000);
    EXPECT_TRUE(result.contains("「資料備份」未完成")) << result.toStdString();
    EXPECT_TRUE(result.contains("停頓超過 2 秒")) << result.toStdString();
    EXPECT_FALSE(QFile::exists(folder.filePath("backup.db")));
}

// Stopped in its fill it holds the writers' turn, as a save made meanwhile
// would be replaced by it: the others wait no longer than the bound of its
// pauses (minutes; here a few seconds); it then says it did not finish,
// and the database keeps its content and their saves.
TEST_F(StoppedWork, AConversionStoppedInItsFillHoldsTheSavesNoLongerThanTheBoundOfItsPauses)
{
    QProcess child;
    const qint64 ms = saveWhileStopped(child, "ConversionStopped", {QStringLiteral("bound=2000")});
    EXPECT_GE(ms, 1000) << "a save went through during the conversion's fill";
    EXPECT_LT(ms, 2000 + 3000);
    const QString result = resumeAfter(child, 200);
    EXPECT_TRUE(result.contains("「資料轉檔」未完成")) << result.toStdString();
    EXPECT_TRUE(result.contains("停頓超過 2 秒")) << result.toStdString();
    EXPECT_EQ(count("訂單資料"), kOrders);
    EXPECT_EQ(count("客戶資料"), 2);
}

// Stopped while it holds the writers' turn: the others wait no longer than
// behind a stopped save; it then says it did not finish, and the database
// keeps its content.
TEST_F(StoppedWork, AConversionStoppedWhileWritingCostsTheOthersTheIdleBoundAndSaysSo)
{
    QProcess child;
    EXPECT_LT(saveWhileStopped(child, "ConversionStopped", {QStringLiteral("writing")}), kStoppedBoundMs);
    const QString result = resumeAfter(child, 500);
    EXPECT_TRUE(result.contains("「資料轉檔」未完成")) << result.toStdString();
    EXPECT_TRUE(result.contains("停頓")) << result.toStdString();
    EXPECT_FALSE(result.contains("closed the connection unexpectedly")) << result.toStdString();
    EXPECT_EQ(count("訂單資料"), kOrders);
    EXPECT_EQ(count("客戶資料"), 2);
}

// Cut from the server in the middle: the work ends in the program's words
// and no read of it goes again on another connection (outside its
// snapshot); a backup leaves no file that looks complete.
TEST_F(StoppedWork, AMaintenanceCutFromTheServerSaysWhatBecameOfIt)
{
    TcpProxy proxy(db::currentDatabase().conninfo);
    db::DatabaseChoice through = db::currentDatabase();
    through.conninfo = proxy.conninfo();
    db::useDatabase(through);

    QTemporaryDir out;
    const QString target = out.filePath("backup.db");
    const db::MaintenanceResult backup = db::backupDatabase(target, [&](const db::Progress &p) {
        if (p.step == QStringLiteral("訂單資料") && p.done > 0)
            proxy.cutAll();
        return true;
    });
    EXPECT_FALSE(backup.done());
    EXPECT_TRUE(backup.error.startsWith("與資料庫的連線中斷,「資料備份」未完成")) << backup.error.toStdString();
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    int calls = 0;
    const db::MaintenanceResult reorganise = db::reorganiseDatabase([&](const db::Progress &) {
        if (++calls == 2)
            proxy.cutAll();
        return true;
    });
    EXPECT_FALSE(reorganise.done());
    EXPECT_TRUE(reorganise.error.startsWith("與資料庫的連線中斷,「資料重整」未完成")) << reorganise.error.toStdString();
    EXPECT_TRUE(reorganise.error.contains("個資料表已整理完成 1 個")) << reorganise.error.toStdString();
    EXPECT_FALSE(reorganise.error.contains("無法確定")) << reorganise.error.toStdString();
    EXPECT_FALSE(reorganise.error.contains("invalid socket")) << reorganise.error.toStdString();

    // The next action goes on a new connection as any other.
    EXPECT_EQ(db::scalar("select count(*) from 訂單資料").toInt(), kOrders);
}

} // namespace

namespace {

// A workstation whose cable is pulled while its conversion writes (its
// program goes on, sending into the void): the server lets the session's
// turn go within the idle bound, and the conversion, once its own
// connection gives up, says it did not finish; the content stays.
TEST_F(StoppedWork, AConversionCutSilentlyWhileWritingCostsTheOthersTheIdleBound)
{
    PulledCable cable;
    if (!cable.ready())
        GTEST_SKIP() << "a network namespace of its own takes root and iproute2";
    const db::DatabaseChoice direct = db::currentDatabase();
    TcpProxy proxy(direct.conninfo, cable.hostAddress());
    db::useDatabase({db::Engine::Server, direct.file, proxy.conninfo()});
    std::promise<void> writing;
    std::promise<void> pulled;
    std::shared_future<void> cut = pulled.get_future().share();
    db::MaintenanceResult result;
    std::thread station([&] {
        if (!cable.join()) {
            writing.set_value();
            return;
        }
        bool told = false;
        result = db::replaceContent([](db::Connection &c) {
            c.execute("insert into 客戶資料 (客戶代號) values ('N1')");
            return true;
        },
                                    [&](const db::Progress &p) {
                                        if (!told && p.step == QStringLiteral("寫入資料庫")) {
                                            told = true;
                                            writing.set_value();
                                            cut.wait();
                                        }
                                        return true;
                                    });
        db::closeIdleConnections();
    });
    writing.get_future().wait();
    // The other workstation is on this host's own network.
    db::useDatabase(direct);
    cable.pull();
    const qint64 ms = anotherWorkstationSaves("B1");
    pulled.set_value();
    station.join();
    EXPECT_GE(ms, 0);
    EXPECT_LT(ms, kStoppedBoundMs);
    EXPECT_FALSE(result.done());
    EXPECT_TRUE(result.error.contains("「資料轉檔」未完成")) << result.error.toStdString();
    EXPECT_EQ(count("訂單資料"), kOrders);
    EXPECT_EQ(count("客戶資料"), 2);
}

} // namespace

namespace {

// Under a time limit the database sets itself (its lock_timeout, then its
// statement_timeout), a conversion that meets another workstation's
// history deletion holding the writers' turn past that limit replaces the
// content whole, or refuses in the program's words with the content and
// every trigger as they were: a round the server ends never ends the
// conversion's transaction, and nothing of it is written outside that.
TEST_F(StoppedWork, AConversionUnderTheDatabasesTimeLimitsBehindAMaintenanceIsAllOrNothing)
{
    const char *const enabledTriggers = "select count(*) from pg_trigger t join pg_class c on c.oid = t.tgrelid "
                                        "join pg_namespace n on n.oid = c.relnamespace "
                                        "where n.nspname = current_schema() and not t.tgisinternal and t.tgenabled = 'O'";
    const int triggers = db::scalar(enabledTriggers).toInt();
    ASSERT_GT(triggers, 0);
    for (const char *limit : {"lock_timeout", "statement_timeout"}) {
        SCOPED_TRACE(limit);
        const int orders = count("訂單資料");
        db::execute(QStringLiteral("do $$ begin execute format('alter database %I set %1 = ''1s''', "
                                   "current_database()); end $$")
                        .arg(QLatin1String(limit)));
        db::closeIdleConnections();
        std::thread other = holdTheWritersTurn(4000, QStringLiteral("歷史資料刪除"));
        const db::MaintenanceResult result = db::replaceContent([&](db::Connection &c) {
            c.execute("insert into 客戶資料 (客戶代號, 客戶簡稱) values ('N1', '新')");
            c.execute(QStringLiteral("insert into 訂單資料 (工單單號, 客戶代號) values ('%1', 'N1')").arg(limit));
            return true;
        });
        other.join();
        db::execute(QStringLiteral("do $$ begin execute format('alter database %I reset %1', "
                                   "current_database()); end $$")
                        .arg(QLatin1String(limit)));
        db::closeIdleConnections();
        if (result.done()) {
            EXPECT_EQ(count("訂單資料"), 1);
            EXPECT_EQ(count("客戶資料"), 1);
        } else {
            EXPECT_FALSE(result.error.contains(QLatin1String("ERROR"))) << result.error.toStdString();
            EXPECT_FALSE(result.error.contains(QLatin1String("does not exist"))) << result.error.toStdString();
            EXPECT_EQ(count("訂單資料"), orders);
        }
        EXPECT_TRUE(result.done()) << result.error.toStdString();
        EXPECT_EQ(db::scalar(enabledTriggers).toInt(), triggers) << "triggers were left off";
    }
}

} // namespace

namespace {

// The peak of this process's resident memory since `reset`, in MiB.
struct PeakMemory {
    static qint64 statusKiB(const char *field)
    {
        QFile f(QStringLiteral("/proc/self/status"));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
        return -1;
    }
    qint64 before = 0;
    bool reset()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            return false;
        clear.close();
        before = statusKiB("VmRSS:");
        return before > 0;
    }
    qint64 risenMiB() const { return (statusKiB("VmHWM:") - before) / 1024; }
};

// A shop of 200 products with a 1 MiB picture each: phone photos, which
// the server stores as they are, and die drawings in BMP, which it stores
// in a few KiB; or a product without a picture first. Each backup reads
// them a few at a time, by the rows' own lengths, never by what the table
// keeps on disk nor by the rows that hold next to nothing before them.
TEST(ServerBackupMemory, TwoHundredOneMiBPicturesAreBackedUpInBoundedMemory)
{
    if (!onServer())
        GTEST_SKIP() << "no server named: MAROVEL_DATABASE is unset";
    const char *photo = "select string_agg(decode(md5(k::text), 'hex'), ''::bytea) as b from generate_series(1, 65536) k";
    const struct {
        const char *what;
        const char *picture;  // 1 MiB
        int withoutPictureFirst;
    } cases[] = {
        {"photos", photo, 0},
        {"drawings", "select decode(repeat('424d00ffffff0000', 131072), 'hex') as b", 0},
        {"one without a picture, then photos", photo, 1},
        {"pages of rows without a picture, then photos", photo, 2047},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempDataFolder data;
        db::execute("insert into 產品資料 (產品代號) select 'Q' || g from generate_series(1, ?) g",
                    {c.withoutPictureFirst});
        db::execute(QStringLiteral("create temporary table 一張 as %1").arg(QString::fromUtf8(c.picture)));
        db::execute("insert into 產品資料 (產品代號, \"IMAGE\") select 'P' || g, g::text::bytea || b "
                    "from generate_series(1, 200) g, 一張");
        db::execute("drop table 一張");
        db::closeIdleConnections();
        PeakMemory memory;
        if (!memory.reset())
            GTEST_SKIP() << "this system cannot reset the peak of a process's memory";
        const QString target = data.file(QStringLiteral("backup.db"));
        const db::MaintenanceResult r = db::backupDatabase(target);
        const qint64 risen = memory.risenMiB();
        ASSERT_TRUE(r.done()) << r.error.toStdString();
        EXPECT_LT(risen, 64) << "the backup held " << risen << " MiB at its peak";
        const db::DatabaseChoice here = db::currentDatabase();
        db::useDatabase({db::Engine::File, target, QString()});
        EXPECT_EQ(db::scalar("select count(*) from 產品資料 where length(\"IMAGE\") > 1048576").toInt(), 200);
        db::useDatabase(here);
    }
}

// One large picture among thousands of products without one, wherever it
// stands: the backup reads it alone and the other rows in full pages, a
// few fetches more than the same table without it, never a page a row.
TEST(ServerBackupPages, OneLargePictureAmongManyRowsCostsAFewFetchesMore)
{
    if (!onServer())
        GTEST_SKIP() << "no server named: MAROVEL_DATABASE is unset";
    constexpr int kProducts = 6000;
    TempDataFolder data;
    db::execute(QStringLiteral("insert into 產品資料 (產品代號, 產品名稱) "
                               "select 'P' || lpad(g::text, 5, '0'), '產品' || g from generate_series(1, %1) g")
                    .arg(kProducts));
    db::closeIdleConnections();
    const QString target = data.file(QStringLiteral("backup.db"));
    const auto sent = [&] {
        const qint64 before = db::statementsSent();
        const db::MaintenanceResult r = db::backupDatabase(target);
        EXPECT_TRUE(r.done()) << r.error.toStdString();
        return db::statementsSent() - before;
    };
    const qint64 without = sent();
    // 5 MiB that do not compress, as a phone's photo.
    const char *photo = "select string_agg(decode(md5(k::text), 'hex'), ''::bytea) from generate_series(1, 327680) k";
    for (const int at : {1, kProducts / 2, kProducts}) {
        SCOPED_TRACE(at);
        const QString code = QStringLiteral("P%1").arg(at, 5, 10, QLatin1Char('0'));
        db::execute(QStringLiteral("update 產品資料 set \"IMAGE\" = (%1) where 產品代號 = ?").arg(QLatin1String(photo)),
                    {code});
        db::closeIdleConnections();
        EXPECT_LE(sent() - without, 4);
        const db::DatabaseChoice here = db::currentDatabase();
        db::useDatabase({db::Engine::File, target, QString()});
        EXPECT_EQ(db::scalar("select count(*) from 產品資料").toInt(), kProducts);
        EXPECT_EQ(db::scalar("select length(\"IMAGE\") from 產品資料 where 產品代號 = ?", {code}).toInt(), 5 << 20);
        db::useDatabase(here);
        db::execute("update 產品資料 set \"IMAGE\" = null where 產品代號 = ?", {code});
    }
}

} // namespace
