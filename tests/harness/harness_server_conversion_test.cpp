// A conversion into the server killed midway (kill -9 of the program): while
// it fills its working tables, half-way through putting the new content in
// place of the old, and with every table put in but not yet committed.
// The server's old content is whole afterwards (every table's rows and
// checksum, its triggers acting, its next row numbers free), nothing the
// killed program had is left in the way, and the next conversion works.
// Skipped on the file, whose conversion the maintenance kill test covers.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>

#include "admin/conversion_store.h"
#include "masters/customer_store.h"
#include "platform/db/db.h"
#include "platform/db/database_setting.h"
#include "tests/harness/harness_server_state.h"
#include "tests/support/support.h"
#include "tests/support/test_child.h"

namespace {

const QString kWritingStep = QStringLiteral("寫入資料庫");

// Customers and orders with their lines: rows in tables the server numbers.
void addShop(db::Connection &c, int customers, int orders, const QString &mark)
{
    db::Transaction t(c);
    for (int i = 0; i < customers; ++i)
        c.exec(QStringLiteral("insert into 客戶資料 (客戶代號, 客戶簡稱, 備註) values (?, ?, ?)"),
               {QStringLiteral("C%1").arg(i, 5, 10, QChar(u'0')), mark + QString::number(i), QString(60, QChar(0x5099 + i % 50))});
    for (int i = 0; i < orders; ++i) {
        const QString number = QStringLiteral("W%1").arg(i, 6, 10, QChar(u'0'));
        c.exec(QStringLiteral("insert into 訂單資料 (工單單號, 客戶代號, 品名) values (?, ?, ?)"),
               {number, QStringLiteral("C%1").arg(i % 100, 5, 10, QChar(u'0')), mark + QString::number(i)});
        c.exec(QStringLiteral("insert into 送貨資料 (送貨單號) values (?)"), {QStringLiteral("S%1").arg(i)});
        c.exec(QStringLiteral("insert into 送貨明細資料 (送貨單號, 序, 工單單號) values (?, 1, ?)"),
               {QStringLiteral("S%1").arg(i), number});
    }
    t.commit();
}

// The other side: converts the file MAROVEL_HARNESS_CONVERT into the data
// folder's server database, telling each step of its progress, and at the
// one MAROVEL_HARNESS_STOP names ("fill": a table of the new content half
// made; "writing N": N tables put in place) waits to be killed.
MAROVEL_TEST_CHILD(ServerConversion)
{
    const QString older = qEnvironmentVariable("MAROVEL_HARNESS_CONVERT");
    db::useDatabase(db::chooseDatabase(qEnvironmentVariable("MAROVEL_HARNESS_FOLDER")));
    const QString stop = qEnvironmentVariable("MAROVEL_HARNESS_STOP");
    const auto stopHere = [&](const db::Progress &p) {
        if (stop == QLatin1String("fill"))
            return p.step == QStringLiteral("客戶資料") && p.done > 0;
        return p.step == kWritingStep && QStringLiteral("writing %1").arg(p.done) == stop;
    };
    const auto progress = [&](const db::Progress &p) {
        if (stopHere(p)) {
            std::cout << "stopped " << p.step.toStdString() << " " << p.done << "/" << p.total << std::endl;
            for (;;)
                QThread::sleep(1);
        }
        return true;
    };
    std::cout << "started" << std::endl;
    ConvertOldDatabase(older, progress);
    std::cout << "converted" << std::endl;
}

TEST(HarnessServerConversion, KilledMidwayLeavesTheOldContentWholeAndTheNextConversionWorks)
{
    if (!onServer())
        GTEST_SKIP() << "the server only: a conversion into it killed (the maintenance kill test covers the file)";
    TempDataFolder folder;
    // The older file holds fewer rows than the server: numbers the server
    // hands out after it would be taken by the old rows.
    const QString older = folder.file(QStringLiteral("older.db"));
    db::ensureDatabase(older);
    {
        db::Connection file(older);
        addShop(file, 2500, 300, QStringLiteral("舊"));
        db::Connection c;
        addShop(c, 3000, 600, QStringLiteral("今"));
    }
    int tables = 0;
    QStringList before;
    {
        db::Connection c;
        tables = int(c.tables().size());
        before = harness::serverContent(c);
        ASSERT_EQ(harness::lines(harness::identitiesBehind(c)), std::string());
    }

    const QString stops[] = {QStringLiteral("fill"), QStringLiteral("writing %1").arg(tables / 2),
                             QStringLiteral("writing %1").arg(tables)};
    for (const QString &stop : stops) {
        SCOPED_TRACE(stop.toStdString());
        QElapsedTimer t;
        t.start();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MAROVEL_HARNESS_CONVERT"), older);
        env.insert(QStringLiteral("MAROVEL_HARNESS_FOLDER"), folder.path());
        env.insert(QStringLiteral("MAROVEL_HARNESS_STOP"), stop);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), testchild::arguments("ServerConversion"));
        QByteArray said;
        while (!said.contains("stopped") && child.state() != QProcess::NotRunning && t.elapsed() < 60000) {
            child.waitForReadyRead(100);
            said += child.readAllStandardOutput();
        }
        ASSERT_TRUE(said.contains("stopped")) << said.toStdString() << child.readAllStandardError().toStdString();
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));

        db::Connection c;
        EXPECT_EQ(harness::lines(harness::serverLeftoversAfterKill(c)), std::string());
        EXPECT_EQ(harness::lines(harness::serverContent(c)), harness::lines(before));
        EXPECT_EQ(harness::lines(harness::identitiesBehind(c)), std::string());
        std::cout << "[harness] conversion into the server killed at " << stop.toStdString() << " ("
                  << said.mid(said.indexOf("stopped")).trimmed().toStdString() << ") after " << t.elapsed()
                  << " ms: the old content whole\n";
    }

    // The next conversion, and the program saving on after it.
    const std::optional<ConversionReport> report = ConvertOldDatabase(older);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->refusals(), QString());
    EXPECT_EQ(countRows(QStringLiteral("客戶資料")), 2500);
    EXPECT_EQ(countRows(QStringLiteral("送貨明細資料")), 300);
    db::Connection c;
    EXPECT_EQ(harness::lines(harness::identitiesBehind(c)), std::string());
    const QVariantMap customer{{QStringLiteral("客戶代號"), customers::proposeCode()},
                               {QStringLiteral("客戶簡稱"), QStringLiteral("轉檔後")},
                               {QStringLiteral("客戶全銜"), QStringLiteral("轉檔後的客戶")},
                               {QStringLiteral("建檔日期"), QStringLiteral("1130105")},
                               {QStringLiteral("發票稅率"), QStringLiteral("5")},
                               {QStringLiteral("結帳日"), QStringLiteral("31")}};
    EXPECT_FALSE(customers::save(customer, SaveRequest::forNew(true)).isEmpty());
}

} // namespace
