// Several workstations saving new customers at the same moment, each taking
// the code the program proposes: every save lands under its own code,
// nothing is lost, and none of them sees "database is locked".

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "platform/db/db.h"
#include "tests/harness/harness_support.h"
#include "tests/support/support.h"

namespace {

void runWriters(int processes)
{
    const int each = harness::fullScale() ? 1000 : 100;
    TempDataFolder data;
    // The proposals go on from the greatest code.
    insertRow(QStringLiteral("客戶資料"),
              {QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱"), QStringLiteral("客戶全銜")},
              {QStringLiteral("C0000"), QStringLiteral("起"), QStringLiteral("first")});

    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QProcess>> children;
    for (int p = 0; p < processes; ++p) {
        children.push_back(std::make_unique<QProcess>());
        children.back()->start(harness::childProgram(),
                               {QStringLiteral("write"), data.databaseFile(), data.file(QStringLiteral("w%1.log").arg(p)),
                                QString::number(each), QStringLiteral("w%1").arg(p)});
    }
    for (auto &child : children) {
        ASSERT_TRUE(child->waitForFinished(900000));
        EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child->exitCode(), 0) << "a writer failed: " << child->readAllStandardError().toStdString();
    }
    const double seconds = clock.elapsed() / 1000.0;

    db::Connection c;
    std::set<QString> codes;
    for (int p = 0; p < processes; ++p) {
        const auto lines = harness::readLog(data.file(QStringLiteral("w%1.log").arg(p)));
        EXPECT_EQ(int(lines.size()), each);
        for (const QStringList &l : lines) {
            ASSERT_EQ(l.size(), 3);
            EXPECT_TRUE(codes.insert(l[1].toUpper()).second) << "code reported twice: " << l[1].toStdString();
            EXPECT_EQ(c.scalar(QStringLiteral("select 客戶全銜 from 客戶資料 where 客戶代號 = ?"), {l[1]}).toString(), l[2]);
        }
    }
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from 客戶資料")).toInt(), 1 + processes * each);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(distinct 客戶全銜) from 客戶資料")).toInt(), 1 + processes * each);
    EXPECT_EQ(c.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));

    const QString figures =
        QStringLiteral("%1 writers x %2 new customers: %3 s").arg(processes).arg(each).arg(seconds, 0, 'f', 1);
    ::testing::Test::RecordProperty("figures", figures.toStdString());
    std::printf("[ harness  ] %s\n", qPrintable(figures));
}

} // namespace

TEST(HarnessWriters, TwoProcessesSavingProposedCodesAtOnce) { runWriters(2); }

TEST(HarnessWriters, FourProcessesSavingProposedCodesAtOnce) { runWriters(4); }
