// The bulk-mail list a workstation saves: killed at any moment, the work
// table holds the former list or the new one, whole; two workstations
// outputting at the same moment each preview the list they saved.

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <map>

#include "accounts/bulk_mail_store.h"
#include "platform/db/db.h"
#include "tests/harness/harness_support.h"
#include "tests/support/support.h"

namespace {

QString bulkMailChild() { return QStringLiteral(MAROVEL_BULKMAIL_CHILD); }

void seedCustomers()
{
    for (int c = 0; c < 50; ++c)
        insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱")},
                  {QStringLiteral("C%1").arg(c, 3, 10, QLatin1Char('0')), QStringLiteral("客%1").arg(c)});
}

} // namespace

TEST(HarnessBulkMail, KilledWhileSavingTheTableHoldsTheFormerListOrTheNewWhole)
{
    TempDataFolder data;
    seedCustomers();
    // The list before the first kill: three rows of its own stamp.
    bulkmail::SaveList(bulkmail::Customers(),
                       {{QStringLiteral("C001"), QStringLiteral("init")},
                        {QStringLiteral("C002"), QStringLiteral("init")},
                        {QStringLiteral("C003"), QStringLiteral("init")}});
    const QString logPath = data.file(QStringLiteral("bulkmail.log"));
    const int kills = harness::fullScale() ? 100 : 10;
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(QStringLiteral("random seed %1").arg(seed).toStdString());
    QRandomGenerator random(seed);
    QElapsedTimer clock;
    clock.start();
    int saves = 0;
    std::map<QString, int> sizes{{QStringLiteral("init"), 3}};
    QString held = QStringLiteral("init");  // the list the table held after the last kill
    size_t logged = 0;                      // log lines read so far
    for (int k = 0; k < kills; ++k) {
        const QString failed = harness::runUntilKilled(bulkMailChild(), data.databaseFile(), logPath, random);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

        // What this child logged, and which list may stand in the table: the
        // last one it reported saved (else the one the table held before),
        // or the one it began after that.
        QString done = held, begun;
        const std::vector<QStringList> log = harness::readLog(logPath);
        for (size_t i = logged; i < log.size(); ++i) {
            const QStringList &l = log[i];
            ASSERT_EQ(l.size(), 3);
            sizes[l[1]] = l[2].toInt();
            if (l[0] == QLatin1String("B")) {
                done = l[1];
                begun.clear();
                ++saves;
            } else {
                begun = l[1];
            }
        }
        logged = log.size();
        db::Connection c;
        ASSERT_EQ(databaseFault(), QString());
        harness::checkInvariants(c);
        const RowArray stamps = c.select(QStringLiteral("select 聯絡人, count(*) from 大宗郵件 group by 聯絡人"));
        ASSERT_LE(stamps.rowCount(), 1) << "rows of two lists after kill " << k + 1;
        if (stamps.rowCount() == 0) {
            // An empty list saved (or begun) last.
            EXPECT_TRUE(sizes[done] == 0 || (!begun.isEmpty() && sizes[begun] == 0)) << "after kill " << k + 1;
            held = sizes[done] == 0 ? done : begun;
            continue;
        }
        const QString stamp = stamps.text(0, 0);
        EXPECT_TRUE(stamp == done || stamp == begun)
            << "the table holds " << stamp.toStdString() << ", last saved " << done.toStdString();
        EXPECT_EQ(stamps(1, 0).toInt(), sizes[stamp]) << "part of list " << stamp.toStdString();
        held = stamp;
        if (HasFailure())
            FAIL() << "after kill " << (k + 1);
    }
    std::printf("[ harness  ] %d kills, %d bulk-mail lists saved, %.1f s\n", kills, saves,
                clock.elapsed() / 1000.0);
}

TEST(HarnessBulkMail, TwoWorkstationsOutputtingAtOnceEachPreviewTheirOwnList)
{
    TempDataFolder data;
    seedCustomers();
    const int each = harness::fullScale() ? 1000 : 150;
    QProcess other;
    other.start(bulkMailChild(), {QStringLiteral("own"), data.databaseFile(), data.file(QStringLiteral("other.log")),
                                  QString::number(each), QStringLiteral("other")});
    ASSERT_TRUE(other.waitForStarted(10000));
    int mine = 0;
    for (int n = 0; n < each; ++n) {
        QList<bulkmail::Entry> entries;
        const QString stamp = QStringLiteral("mine-%1").arg(n);
        for (int c = n % 7; c < 50; c += 1 + n % 5)
            entries.append({QStringLiteral("C%1").arg(c, 3, 10, QLatin1Char('0')), stamp});
        const RowArray rows = bulkmail::SaveList(bulkmail::Customers(), entries);
        ASSERT_EQ(rows.rowCount(), entries.size()) << stamp.toStdString();
        for (int r = 0; r < rows.rowCount(); ++r)
            ASSERT_EQ(rows.text(4, r), stamp) << "a row of another workstation's list in " << stamp.toStdString();
        ++mine;
    }
    ASSERT_TRUE(other.waitForFinished(120000));
    EXPECT_EQ(other.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    EXPECT_EQ(mine, each);
}
