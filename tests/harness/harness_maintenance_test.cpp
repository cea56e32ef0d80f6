// The maintenance tools killed at any moment (kill -9, a power cut): the
// reorganise, the backup, the conversion, the clearing, the history
// deletion and the order-data clean-up each leave the old content or the
// new, never a mixture, and a backup file the old copy or the new. And a
// workstation saving while another reorganises keeps every save it was told
// was done. Small by default; MAROVEL_HARNESS_FULL=1 runs more kills on a
// bigger shop.

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>
#include <set>

#include "admin/clearing_store.h"
#include "admin/conversion_store.h"
#include "admin/history_store.h"
#include "admin/maintenance_store.h"
#include "platform/db/file/maintenance.h"
#include "platform/db/db.h"
#include "platform/db/file/exclusive_lock.h"
#include "platform/db/repair.h"
#include "tests/harness/harness_support.h"
#include "tests/support/support.h"
#include "tests/support/test_child.h"

namespace {

int customers() { return harness::fullScale() ? 60000 : 2000; }
int orders() { return harness::fullScale() ? 20000 : 1000; }
int killsPerTool() { return harness::fullScale() ? 20 : 3; }

// A shop: customers with long remarks, orders over two years with their
// lines and deliveries, some numbers holding "#" and some flags that
// disagree with the deliveries (work for the clean-up).
void makeShop(const QString &file)
{
    db::ensureDatabase(file);
    db::Connection c(file);
    db::Transaction t(c);
    for (int i = 0; i < customers(); ++i)
        c.exec("insert into 客戶資料 (客戶代號, 客戶簡稱, 備註) values (?, ?, ?)",
               {QStringLiteral("C%1").arg(i, 6, 10, QChar('0')), QStringLiteral("客戶%1").arg(i), QString(120, QChar(0x5099 + i % 50))});
    for (int i = 0; i < orders(); ++i) {
        const QString number = i % 97 == 0 ? QStringLiteral("W#%1").arg(i) : QStringLiteral("W%1").arg(i, 6, 10, QChar('0'));
        const QString date = QStringLiteral("1%1%2%3").arg(12 + i % 2).arg(1 + i % 12, 2, 10, QChar('0')).arg(1 + i % 28, 2, 10, QChar('0'));
        c.exec("insert into 訂單資料 (工單單號, 異動日期, 客戶代號, 品名, 送清) values (?, ?, ?, ?, 'N')",
               {number, date, QStringLiteral("C%1").arg(i % 100, 6, 10, QChar('0')), QStringLiteral("品名%1").arg(i)});
        c.exec("insert into 訂單資料1 (工單單號) values (?)", {number});
        c.exec("insert into 送貨資料 (送貨單號, 送貨日期) values (?, ?)", {QStringLiteral("S%1").arg(i), date});
        c.exec("insert into 送貨明細資料 (送貨單號, 序, 工單單號, 送清) values (?, 1, ?, ?)",
               {QStringLiteral("S%1").arg(i), number, i % 3 ? "Y" : "N"});
    }
    t.commit();
}

// What the tables hold (the company row aside: it carries the stamps, which
// are written on their own after each tool).
QByteArray digest(const QString &file)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    db::Connection c(file);
    const RowArray tables = c.select("select name, sql like '%WITHOUT ROWID' from sqlite_master where type = 'table' "
                                     "and name <> '公司基本資料' and name not like 'sqlite%' order by name");
    for (int i = 0; i < tables.rowCount(); ++i) {
        h.addData(tables.text(0, i).toUtf8());
        // A table without rowid is ordered by its key, which it stores first.
        const QString order = tables(1, i).toBool() ? QStringLiteral("1") : QStringLiteral("rowid");
        QSqlQuery q = c.exec(QStringLiteral("select * from \"%1\" order by %2").arg(tables.text(0, i), order));
        const int n = q.record().count();
        while (q.next())
            for (int k = 0; k < n; ++k)
                h.addData((q.value(k).toString() + QChar(0x1F)).toUtf8());
    }
    return h.result();
}

void copyFile(const QString &from, const QString &to)
{
    db::removeDatabaseFiles(to);
    ASSERT_TRUE(QFile::copy(from, to));
}

QStringList workingFiles(const QString &folder)
{
    return QDir(folder).entryList({"*.new*", "*.part*"}, QDir::Files);
}

// The other side of the kill tests: runs one tool once on the database.
MAROVEL_TEST_CHILD(MaintenanceTool)
{
    const QString tool = qEnvironmentVariable("MAROVEL_HARNESS_TOOL");
    const QString file = qEnvironmentVariable("MAROVEL_HARNESS_DB");
    const QString arg = qEnvironmentVariable("MAROVEL_HARNESS_ARG");
    db::setDatabaseFile(file);
    std::cout << "started" << std::endl;
    bool done = false;
    if (tool == "reorganise") {
        CleanUpOrderData();
        done = db::compactDatabase(file).done();
        WriteMaintenanceStamps(QString(), MaintenanceStamp(), QString());
    } else if (tool == "backup") {
        done = db::writeBackupCopy(file, arg).done();
    } else if (tool == "convert") {
        done = ConvertOldDatabase(arg).has_value();
        CleanUpOrderData();
    } else if (tool == "clear") {
        done = ClearDatabaseData(ClearingMode::KeepLists);
    } else if (tool == "history") {
        done = DeleteHistory(arg);
        WriteMaintenanceStamps(QString(), QString(), DeletionStamp(arg));
    } else if (tool == "cleanup") {
        done = CleanUpOrderData();
    }
    ASSERT_TRUE(done) << tool.toStdString();
}

struct ChildRun {
    QProcess process;
    ChildRun(const QString &tool, const QString &file, const QString &arg)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MAROVEL_HARNESS_TOOL", tool);
        env.insert("MAROVEL_HARNESS_DB", file);
        env.insert("MAROVEL_HARNESS_ARG", arg);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QCoreApplication::applicationFilePath(), testchild::arguments("MaintenanceTool"));
    }
    // Until the tool has begun (the program is loaded and the database set).
    bool waitStarted()
    {
        QElapsedTimer t;
        t.start();
        QByteArray out;
        while (!out.contains("started") && t.elapsed() < 60000) {
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
            if (process.state() == QProcess::NotRunning)
                return out.contains("started");
        }
        return out.contains("started");
    }
};

TEST(HarnessMaintenance, KilledDuringEachToolLeavesTheOldOrTheNewContent)
{
    SKIP_ON_SERVER("the file compacted, copied and rewritten while killed or written");
    TempDataFolder folder;
    const QString base = folder.file("base.db");
    makeShop(base);
    const QString live = folder.file("live.db");
    // The older file of the conversion: the shop of an earlier day.
    const QString older = folder.file("older.db");
    copyFile(base, older);
    {
        db::Connection c(older);
        c.exec("delete from 客戶資料 where rowid % 3 = 0");
        c.exec("update 訂單資料 set 品名 = '舊' || 品名");
        // Nothing for the clean-up that follows the conversion to do, so a
        // kill between the two leaves the new content as well.
        c.exec("delete from 訂單資料 where 工單單號 like '%#%'");
        c.exec("delete from 訂單資料1 where 工單單號 like '%#%'");
        c.exec("update 訂單資料 set 送清 = (select max(送清) from 送貨明細資料 l where l.工單單號 = 訂單資料.工單單號)");
    }
    const QString backup = folder.file("備份.db");
    const QByteArray before = digest(base);
    const QByteArray olderContent = digest(older);

    struct Tool {
        const char *name;
        QString arg;
    };
    const Tool tools[] = {{"reorganise", {}}, {"backup", backup}, {"convert", older},
                          {"clear", {}},      {"history", "11206"}, {"cleanup", {}}};
    QRandomGenerator random(41);
    for (const Tool &tool : tools) {
        SCOPED_TRACE(tool.name);
        const bool isBackup = QLatin1String(tool.name) == QLatin1String("backup");
        const auto reset = [&] {
            copyFile(base, live);
            if (isBackup)
                copyFile(older, backup);
        };
        // The new content: the tool run to its end.
        reset();
        QElapsedTimer timer;
        timer.start();
        {
            ChildRun run(tool.name, live, tool.arg);
            ASSERT_TRUE(run.process.waitForFinished(300000));
            ASSERT_EQ(run.process.exitCode(), 0) << run.process.readAllStandardOutput().toStdString();
        }
        const qint64 runMs = timer.elapsed();
        const QByteArray after = digest(isBackup ? backup : live);
        if (QLatin1String(tool.name) != QLatin1String("reorganise")) {
            EXPECT_NE(after, isBackup ? olderContent : before) << "the tool changed nothing to tell apart";
        }

        int old = 0, fresh = 0;
        for (int k = 0; k < killsPerTool(); ++k) {
            reset();
            ChildRun run(tool.name, live, tool.arg);
            ASSERT_TRUE(run.waitStarted());
            QThread::msleep(random.bounded(int(std::max<qint64>(1, runMs))));
            run.process.kill();
            run.process.waitForFinished();

            // Read first: the next connection rolls back what a kill left
            // in the journal.
            const QByteArray liveNow = digest(live);
            EXPECT_EQ(db::checkIntegrity(live), QString());
            {
                db::Connection c(live);
                harness::checkInvariants(c);
            }
            if (isBackup) {
                EXPECT_EQ(liveNow, before);
                EXPECT_EQ(db::checkIntegrity(backup), QString());
                const QByteArray copy = digest(backup);
                EXPECT_TRUE(copy == olderContent || copy == after);
                (copy == after ? fresh : old) += 1;
            } else {
                EXPECT_TRUE(liveNow == before || liveNow == after);
                (liveNow == after && after != before ? fresh : old) += 1;
            }
        }
        std::cout << "[harness] " << tool.name << ": " << killsPerTool() << " kills within " << runMs
                  << " ms, old content " << old << ", new " << fresh << "\n";
    }
    // A working file left by a killed run is removed by the next one.
    copyFile(base, live);
    ASSERT_TRUE(db::compactDatabase(live).done());
    QStringList left = workingFiles(folder.path());
    left.removeIf([&](const QString &name) { return !name.startsWith("live.db"); });
    EXPECT_EQ(left, QStringList());
}

TEST(HarnessMaintenance, SavesOfAnotherWorkstationDuringReorganisesAreKept)
{
    SKIP_ON_SERVER("the file compacted, copied and rewritten while killed or written");
    TempDataFolder folder;
    const QString file = folder.databaseFile();
    makeShop(file);
    const QString log = folder.file("saves.log");
    const int saves = harness::fullScale() ? 3000 : 300;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(harness::childProgram(), {"write", file, log, QString::number(saves), "夜班"});
    ASSERT_TRUE(child.waitForStarted());

    int rounds = 0;
    qint64 slowest = 0;
    // A pause between reorganises lets the saves through now and then.
    while (!child.waitForFinished(100)) {
        QElapsedTimer t;
        t.start();
        const db::MaintenanceResult r = db::compactDatabase(file);
        ASSERT_TRUE(r.done()) << r.error.toStdString();
        slowest = std::max(slowest, t.elapsed());
        ++rounds;
    }
    EXPECT_EQ(child.exitCode(), 0) << "a save failed";
    EXPECT_GE(rounds, 2) << "nothing overlapped";

    std::set<QString> stored;
    db::Connection c(file);
    const RowArray r = c.select("select 客戶代號 from 客戶資料");
    for (int i = 0; i < r.rowCount(); ++i)
        stored.insert(r.text(0, i));
    int reported = 0, missing = 0;
    for (const QStringList &line : harness::readLog(log)) {
        if (line.value(0) != "S")
            continue;
        ++reported;
        missing += stored.count(line.value(1)) ? 0 : 1;
    }
    EXPECT_EQ(reported, saves);
    EXPECT_EQ(missing, 0);
    harness::checkInvariants(c);
    std::cout << "[harness] " << rounds << " reorganises during " << saves << " saves: missing " << missing
              << "; slowest reorganise " << slowest << " ms\n";
}

} // namespace
