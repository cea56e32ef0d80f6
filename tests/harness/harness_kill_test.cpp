// A workstation killed at any moment (power cut, task manager) while it saves
// new customers and renames others: the database stays whole, every save it
// reported is there, and no rename is found half done in the tables that
// copy the code.

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/db/db.h"
#include "tests/harness/harness_support.h"
#include "tests/support/support.h"

namespace {

constexpr int kSeeds = 10;  // as the child's

// Each table that holds a customer code, with its own key column.
const std::vector<std::pair<QString, QString>> &copyTables()
{
    static const std::vector<std::pair<QString, QString>> t = {
        {QStringLiteral("訂單資料"), QStringLiteral("工單單號")},
        {QStringLiteral("報價資料"), QStringLiteral("報價單號")},
        {QStringLiteral("送貨資料"), QStringLiteral("送貨單號")},
        {QStringLiteral("收款銷帳資料"), QStringLiteral("銷帳單號")},
        {QStringLiteral("產品入庫資料"), QStringLiteral("入庫單號")},
        {QStringLiteral("產品出庫資料"), QStringLiteral("出庫單號")},
        {QStringLiteral("發票列印作業"), QStringLiteral("發票號碼")},
        {QStringLiteral("客戶發票登錄"), QStringLiteral("發票號碼")},
        {QStringLiteral("產品資料"), QStringLiteral("產品代號")},
    };
    return t;
}

void seedCustomers()
{
    const QStringList cols{QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱"), QStringLiteral("客戶全銜")};
    insertRow(QStringLiteral("客戶資料"), cols, {QStringLiteral("C0000"), QStringLiteral("起"), QStringLiteral("first")});
    for (int i = 0; i < kSeeds; ++i) {
        const QString code = QStringLiteral("A%1").arg(i, 6, 10, QLatin1Char('0'));
        insertRow(QStringLiteral("客戶資料"), cols, {code, QStringLiteral("簡") + code, QStringLiteral("seed%1").arg(i)});
        for (const auto &[table, key] : copyTables()) {
            QStringList c{key, QStringLiteral("客戶代號")};
            QVariantList v{QStringLiteral("K%1").arg(i), code};
            if (table == QStringLiteral("客戶發票登錄") || table == QStringLiteral("產品資料")) {
                c << QStringLiteral("客戶簡稱");
                v << QStringLiteral("簡") + code;
            }
            insertRow(table, c, v);
        }
    }
}

struct Tally {
    int saves = 0;
    int renames = 0;
};

// Everything the log reports is in the database, and the database agrees
// with itself.
void checkAfterKill(const QString &logPath, Tally &tally)
{
    db::Connection c;
    ASSERT_EQ(c.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));

    tally = {};
    std::map<QString, QString> renamed;                  // seed -> code of its last rename done
    std::map<QString, std::set<QString>> inFlight;       // seed -> renames begun after it
    for (const QStringList &l : harness::readLog(logPath)) {
        ASSERT_EQ(l.size(), 3) << l.join(u' ').toStdString();
        if (l[0] == QLatin1String("S")) {
            ++tally.saves;
            EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from 客戶資料 where 客戶代號 = ? and 客戶全銜 = ?"),
                               {l[1], l[2]})
                          .toInt(),
                      1)
                << "reported save missing: " << l[1].toStdString() << " " << l[2].toStdString();
        } else if (l[0] == QLatin1String("r")) {
            inFlight[l[1]].insert(l[2]);
        } else if (l[0] == QLatin1String("R")) {
            ++tally.renames;
            renamed[l[1]] = l[2];
            inFlight[l[1]].clear();
        }
    }
    EXPECT_FALSE(c.scalar(QStringLiteral("select 客戶全銜 from 客戶資料 group by 客戶全銜 having count(*) > 1")).isValid())
        << "a customer saved twice";

    for (int i = 0; i < kSeeds; ++i) {
        const QString seed = QStringLiteral("seed%1").arg(i);
        const RowArray row = c.select(QStringLiteral("select 客戶代號, 客戶簡稱 from 客戶資料 where 客戶全銜 = ?"), {seed});
        ASSERT_EQ(row.rowCount(), 1) << seed.toStdString();
        const QString code = row.text(0, 0);
        if (renamed.count(seed)) {
            EXPECT_TRUE(code == renamed[seed] || inFlight[seed].count(code))
                << seed.toStdString() << " is " << code.toStdString() << ", last rename " << renamed[seed].toStdString();
        }
        for (const auto &[table, key] : copyTables()) {
            const RowArray copy = c.select(QStringLiteral("select * from [%1] where [%2] = ?").arg(table, key),
                                           {QStringLiteral("K%1").arg(i)});
            ASSERT_EQ(copy.rowCount(), 1);
            EXPECT_EQ(copy.text(copy.columnIndex(QStringLiteral("客戶代號")), 0), code)
                << "half a rename: " << table.toStdString() << " of " << seed.toStdString();
            const int shortName = copy.columnIndex(QStringLiteral("客戶簡稱"));
            if (table == QStringLiteral("客戶發票登錄") || table == QStringLiteral("產品資料")) {
                EXPECT_EQ(copy.text(shortName, 0), row.text(1, 0)) << table.toStdString();
            }
        }
    }
}

} // namespace

TEST(HarnessKill, KilledWhileSavingAndRenamingLosesNothingReportedAndLeavesNoHalfRename)
{
    TempDataFolder data;
    seedCustomers();
    const QString logPath = data.file(QStringLiteral("child.log"));
    const int kills = harness::fullScale() ? 100 : 10;
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(QStringLiteral("random seed %1").arg(seed).toStdString());
    QRandomGenerator random(seed);

    QElapsedTimer clock;
    clock.start();
    Tally tally;
    int midTransaction = 0;  // kills that left a journal behind: a save was under way
    for (int k = 0; k < kills; ++k) {
        QProcess child;
        child.start(harness::childProgram(), {QStringLiteral("kill"), data.databaseFile(), logPath,
                                              QString::number(random.generate())});
        ASSERT_TRUE(child.waitForStarted(10000));
        ASSERT_TRUE(child.waitForReadyRead(10000)) << child.readAllStandardError().toStdString();
        QThread::msleep(random.bounded(5, 250));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit)
            << "the child stopped by itself: " << child.readAllStandardError().toStdString();
        if (QFile::exists(data.databaseFile() + QStringLiteral("-journal")))
            ++midTransaction;
        checkAfterKill(logPath, tally);
        if (HasFatalFailure() || HasNonfatalFailure())
            FAIL() << "after kill " << (k + 1);
    }
    const QString figures = QStringLiteral("%1 kills (%2 in a transaction), %3 saves and %4 renames reported, %5 s")
                                .arg(kills)
                                .arg(midTransaction)
                                .arg(tally.saves)
                                .arg(tally.renames)
                                .arg(clock.elapsed() / 1000.0, 0, 'f', 1);
    ::testing::Test::RecordProperty("figures", figures.toStdString());
    std::printf("[ harness  ] %s\n", qPrintable(figures));
    EXPECT_GT(tally.saves, 0);
}
