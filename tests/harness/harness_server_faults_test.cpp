// The harness on a database server: the server restarted while
// workstations save, and the reorganise and the backup run while four
// workstations save. Every save a workstation was told was done is there
// afterwards. Skipped on the file, which the other harness steps cover.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <set>

#include "platform/db/db.h"
#include "platform/db/maintenance.h"
#include "platform/db/repair.h"
#include "tests/harness/harness_support.h"
#include "tests/support/support.h"
#include "tests/support/test_child.h"

namespace {

#define SKIP_ON_FILE(reason)                                                                               \
    if (!onServer())                                                                                       \
    GTEST_SKIP() << "the server only: " << (reason)

// The cluster the tests run on ("15", "regress"), found by its port among
// those pg_lsclusters lists; empty when it lists none (a server elsewhere).
QStringList localCluster()
{
    QProcess p;
    p.start(QStringLiteral("pg_lsclusters"), {QStringLiteral("-h")});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    const QString port = qEnvironmentVariable("PGPORT", QStringLiteral("5432"));
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        const QStringList f = line.simplified().split(u' ');
        if (f.size() >= 4 && f.at(2) == port && f.at(3) == QLatin1String("online"))
            return {f.at(0), f.at(1)};
    }
    return {};
}

struct Writer {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QString log;
};

// The customer the writers' proposals go on from: an empty table has no
// code to propose after.
void seedFirstCustomer()
{
    insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱"), QStringLiteral("客戶全銜")},
              {QStringLiteral("C0000"), QStringLiteral("起"), QStringLiteral("first")});
}

std::vector<Writer> startWriters(const TempDataFolder &folder, int count, int saves, const QString &tag)
{
    std::vector<Writer> writers(static_cast<size_t>(count));
    for (int w = 0; w < count; ++w) {
        Writer &writer = writers[size_t(w)];
        writer.log = folder.file(QStringLiteral("%1-%2.log").arg(tag).arg(w));
        writer.process->start(harness::childProgram(), {QStringLiteral("write"), folder.databaseFile(), writer.log,
                                                        QString::number(saves), QStringLiteral("%1%2").arg(tag).arg(w)});
        EXPECT_TRUE(writer.process->waitForStarted());
    }
    return writers;
}

bool anyRunning(const std::vector<Writer> &writers)
{
    for (const Writer &w : writers)
        if (w.process->state() != QProcess::NotRunning)
            return true;
    return false;
}

// The saves the writers' logs report done, and those of them not stored.
std::pair<int, int> reportedAndMissing(const std::vector<Writer> &writers)
{
    std::set<QString> stored;
    const RowArray r = db::select(QStringLiteral("select 客戶代號 from 客戶資料"));
    for (int i = 0; i < r.rowCount(); ++i)
        stored.insert(r.text(0, i));
    int reported = 0, missing = 0;
    for (const Writer &w : writers)
        for (const QStringList &line : harness::readLog(w.log)) {
            if (line.value(0) != QLatin1String("S"))
                continue;
            ++reported;
            missing += stored.count(line.value(1)) ? 0 : 1;
        }
    return {reported, missing};
}

// A restart ends every connection to the server, so the saves and the
// restart run on a throwaway cluster of their own (pg_virtualenv starts this
// program as the child below in it).
TEST(HarnessServer, ARestartDuringSavesLosesNoSaveAWorkstationWasToldOf)
{
    SKIP_ON_FILE("a database server restarted");
    if (QStandardPaths::findExecutable(QStringLiteral("pg_virtualenv")).isEmpty())
        GTEST_SKIP() << "the server restarted: pg_virtualenv is not installed";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(db::kDatabaseVariable), QStringLiteral("postgresql://"));
    // The cluster these tests run on is named by these: left in place,
    // the new cluster would be made on its port (and meet it there).
    for (const char *name : {"PGPORT", "PGHOST", "PGHOSTADDR", "PGDATABASE", "PGUSER", "PGPASSWORD", "PGSERVICE",
                             "PGSYSCONFDIR", "PG_CLUSTER_CONF_ROOT"})
        env.remove(QString::fromLatin1(name));
    // The port the new cluster is given is the first free one when it is
    // made; another cluster started on it before this one starts (other
    // test runs on this computer) is a conflict, and a new try takes the
    // next port.
    QString out;
    int exitCode = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        QProcess run;
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral("pg_virtualenv"), QStringList{QStringLiteral("-t"), QStringLiteral("-o"),
                                                               QStringLiteral("fsync=off"), QStringLiteral("--"),
                                                               QCoreApplication::applicationFilePath()}
                                                       + testchild::arguments("ServerRestart"));
        ASSERT_TRUE(run.waitForFinished(300000));
        out = QString::fromLocal8Bit(run.readAll());
        exitCode = run.exitCode();
        if (exitCode == 0 || !out.contains(QLatin1String("Port conflict")))
            break;
    }
    EXPECT_EQ(exitCode, 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("[  PASSED  ] 1 test"))) << out.toStdString();
}

MAROVEL_TEST_CHILD(ServerRestart)
{
    TempDataFolder folder;
    const QStringList cluster = localCluster();
    ASSERT_FALSE(cluster.isEmpty()) << "pg_lsclusters lists no cluster of this port";
    seedFirstCustomer();

    const int saves = harness::fullScale() ? 5000 : 1500;
    std::vector<Writer> writers = startWriters(folder, 2, saves, QStringLiteral("before"));
    // Once saves are under way, the server stops at once (as a power cut
    // would stop it) and starts again.
    QElapsedTimer t;
    t.start();
    while (harness::readLog(writers[0].log).size() < 20 && t.elapsed() < 30000)
        QThread::msleep(20);
    // Stopped and started, not restarted: the restart asks whether the
    // cluster runs through an external pid file that every throwaway
    // cluster of the same name on this computer writes, so another run's
    // file can make it skip the stop.
    const int stopped = QProcess::execute(
        QStringLiteral("pg_ctlcluster"),
        {cluster.at(0), cluster.at(1), QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("immediate")});
    ASSERT_EQ(stopped, 0);
    const int restarted = QProcess::execute(QStringLiteral("pg_ctlcluster"),
                                            {cluster.at(0), cluster.at(1), QStringLiteral("start")});
    ASSERT_EQ(restarted, 0);
    int cut = 0;
    for (Writer &w : writers) {
        ASSERT_TRUE(w.process->waitForFinished(120000));
        const QString said = QString::fromLocal8Bit(w.process->readAllStandardError());
        // A save the restart cut short says the connection was lost, or
        // that the server could not be reached while it was down.
        if (w.process->exitCode() == 2
            && (said.contains(db::connectionLostText().left(8)) || said.contains(QStringLiteral("無法連線到資料庫伺服器"))))
            ++cut;
        else
            EXPECT_EQ(w.process->exitCode(), 0) << said.toStdString();
    }
    EXPECT_GT(cut, 0) << "the restart came after every save";

    // This program's own connections went with the server.
    db::closeIdleConnections();
    const auto [reported, missing] = reportedAndMissing(writers);
    EXPECT_GT(reported, 0);
    EXPECT_EQ(missing, 0);
    harness::checkInvariants();

    // The workstations save on.
    std::vector<Writer> after = startWriters(folder, 1, 20, QStringLiteral("after"));
    ASSERT_TRUE(after[0].process->waitForFinished(60000));
    EXPECT_EQ(after[0].process->exitCode(), 0) << after[0].process->readAllStandardError().toStdString();
    EXPECT_EQ(reportedAndMissing(after), std::make_pair(20, 0));
    std::cout << "[harness] server restarted during " << reported << " reported saves: missing " << missing << "\n";
}

TEST(HarnessServer, ReorganisesAndBackupsDuringFourWritersKeepEverySave)
{
    SKIP_ON_FILE("the server's reorganise and backup while four workstations save");
    TempDataFolder folder;
    seedFirstCustomer();
    const int saves = harness::fullScale() ? 1000 : 150;
    std::vector<Writer> writers = startWriters(folder, 4, saves, QStringLiteral("w"));
    int rounds = 0;
    QString lastBackup;
    while (anyRunning(writers)) {
        const db::MaintenanceResult r = db::reorganiseDatabase();
        ASSERT_TRUE(r.done()) << r.error.toStdString();
        lastBackup = folder.file(QStringLiteral("備份%1.db").arg(rounds));
        const db::MaintenanceResult b = db::backupDatabase(lastBackup);
        ASSERT_TRUE(b.done()) << b.error.toStdString();
        EXPECT_EQ(db::checkIntegrity(lastBackup), QString());
        ++rounds;
        for (Writer &w : writers)
            w.process->waitForFinished(50);
    }
    for (Writer &w : writers)
        EXPECT_EQ(w.process->exitCode(), 0) << w.process->readAllStandardError().toStdString();
    EXPECT_GE(rounds, 2) << "nothing overlapped";
    const auto [reported, missing] = reportedAndMissing(writers);
    EXPECT_EQ(reported, 4 * saves);
    EXPECT_EQ(missing, 0);
    harness::checkInvariants();

    // A backup taken now holds every save.
    const QString final = folder.file(QStringLiteral("備份.db"));
    ASSERT_TRUE(db::backupDatabase(final).done());
    db::Connection copy(final);
    EXPECT_EQ(copy.scalar(QStringLiteral("select count(*) from 客戶資料")).toInt(),
              db::scalar(QStringLiteral("select count(*) from 客戶資料")).toInt());
    std::cout << "[harness] " << rounds << " reorganises and backups during " << reported << " saves of four "
              << "workstations: missing " << missing << "\n";
}

} // namespace
