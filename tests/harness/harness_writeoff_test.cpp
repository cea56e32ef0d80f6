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

// Every note's settled amount against the sum of the stored lines naming it.
void checkSettled()
{
    db::Connection c;
    const struct {
        const char *table, *key, *settled, *lines;
    } sides[] = {{"送貨資料", "送貨單號", "已收金額", "收款銷帳明細"}, {"物料入庫資料", "入庫單號", "已付金額", "付款銷帳明細"}};
    for (const auto &s : sides) {
        const RowArray rows = c.select(
            QStringLiteral("select n.%2, n.%3, coalesce((select sum(本次沖帳 + 折讓金額) from %4 l where l.%2 = n.%2), 0) "
                           "from %1 n")
                .arg(QString::fromUtf8(s.table), QString::fromUtf8(s.key), QString::fromUtf8(s.settled),
                     QString::fromUtf8(s.lines)));
        for (int r = 0; r < rows.rowCount(); ++r)
            EXPECT_DOUBLE_EQ(rows(1, r).toDouble(), rows(2, r).toDouble()) << s.table << " " << rows.text(0, r).toStdString();
    }
    // No line without its document.
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from 收款銷帳明細 where 銷帳單號 not in (select 銷帳單號 from 收款銷帳資料)"))
                  .toInt(),
              0);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from 付款銷帳明細 where 付款單號 not in (select 付款單號 from 付款銷帳資料)"))
                  .toInt(),
              0);
    EXPECT_EQ(c.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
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
