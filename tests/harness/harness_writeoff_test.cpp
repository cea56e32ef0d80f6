// Receipt and payment write-offs under kill -9 and with two workstations
// writing off the same notes: afterwards every note's settled amount is
// exactly what the stored lines naming it apply, and the file is sound.

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

#include "platform/db/db.h"
#include "tests/harness/harness_support.h"
#include "tests/support/support.h"

namespace {

// Notes W1..W5 on both sides, nothing settled yet.
void seedNotes()
{
    insertRow(QStringLiteral("採購資料"), {QStringLiteral("採購單號"), QStringLiteral("廠商代號")},
              {QStringLiteral("P1"), QStringLiteral("C0000")});
    for (int i = 1; i <= 5; ++i) {
        const QString no = QStringLiteral("W%1").arg(i);
        insertRow(QStringLiteral("送貨資料"), {QStringLiteral("送貨單號"), QStringLiteral("總計"), QStringLiteral("已收金額")},
                  {no, 100000, 0});
        insertRow(QStringLiteral("物料入庫資料"),
                  {QStringLiteral("入庫單號"), QStringLiteral("採購單號"), QStringLiteral("合計"), QStringLiteral("已付金額")},
                  {no, QStringLiteral("P1"), 100000, 0});
    }
}

// Every note's settled amount against the stored lines naming it, and no
// line without its document (rules of every round), in a sound file.
void checkSettled()
{
    db::Connection c;
    ASSERT_EQ(databaseFault(), QString());
    harness::checkInvariants(c);
}

}  // namespace

TEST(HarnessWriteOffs, KilledWhileSavingEditingAndDeletingKeepsEverySettledAmount)
{
    TempDataFolder data;
    seedNotes();
    const QString logPath = data.file(QStringLiteral("child.log"));
    const int kills = harness::fullScale() ? 100 : 10;
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(QStringLiteral("random seed %1").arg(seed).toStdString());
    QRandomGenerator random(seed);
    for (int k = 0; k < kills; ++k) {
        QProcess child;
        child.start(harness::childProgram(), {QStringLiteral("writeoffs"), data.databaseFile(), logPath,
                                              QStringLiteral("0"), QStringLiteral("k"), QString::number(random.generate())});
        ASSERT_TRUE(child.waitForStarted(10000));
        // Let it get going, then kill it wherever it is.
        const qint64 before = QFileInfo(logPath).size();
        QElapsedTimer wait;
        wait.start();
        while (QFileInfo(logPath).size() == before && wait.elapsed() < 10000 && child.state() == QProcess::Running)
            QThread::msleep(5);
        QThread::msleep(random.bounded(5, 200));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit)
            << "the child stopped by itself: " << child.readAllStandardError().toStdString();
        checkSettled();
        if (HasFatalFailure() || HasNonfatalFailure())
            FAIL() << "after kill " << (k + 1);
    }
    EXPECT_GT(harness::readLog(logPath).size(), 0u);
}

TEST(HarnessWriteOffs, TwoProcessesWritingOffTheSameNotesKeepEverySettledAmount)
{
    TempDataFolder data;
    seedNotes();
    const int each = harness::fullScale() ? 1000 : 100;
    std::vector<std::unique_ptr<QProcess>> children;
    for (int p = 0; p < 2; ++p) {
        children.push_back(std::make_unique<QProcess>());
        children.back()->start(harness::childProgram(),
                               {QStringLiteral("writeoffs"), data.databaseFile(), data.file(QStringLiteral("w%1.log").arg(p)),
                                QString::number(each), QStringLiteral("w%1").arg(p), QString::number(p + 1)});
    }
    for (auto &child : children) {
        ASSERT_TRUE(child->waitForFinished(900000));
        EXPECT_EQ(child->exitCode(), 0) << "a writer failed: " << child->readAllStandardError().toStdString();
    }
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(int(harness::readLog(data.file(QStringLiteral("w%1.log").arg(p))).size()), each);
    checkSettled();
}
