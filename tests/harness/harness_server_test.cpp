// Two programs on two computers: data folders of their own, each naming one
// server database in its Marovel.conf, working the money road at the same
// moments (delivery notes of one product, invoices of one note, purchase
// orders of one material, material receipts of those orders, receipt
// write-offs of the same notes and payments of the receipts). Every number
// is issued once, the stock moves by what was stored, the orders' lines are
// closed by the receipt lines that close them, and the rules the harness
// checks on the file hold on the server.

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "platform/db/db.h"
#include "tests/harness/harness_support.h"
#include "tests/support/support.h"

namespace {

constexpr int kOpeningStock = 100;  // of material M1 (規格 A4)

// The notes and orders the road starts from.
void seedTheRoad(int processes, int each)
{
    const QStringList customer{QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱")};
    insertRow(QStringLiteral("客戶資料"), customer, {QStringLiteral("C0000"), QStringLiteral("起")});
    insertRow(QStringLiteral("產品資料"), {QStringLiteral("產品代號"), QStringLiteral("庫存")},
              {QStringLiteral("P1"), QStringLiteral("0")});
    // Invoice runs enough for both, after the first number taken.
    for (int i = 0; i <= processes * each / 250; ++i)
        insertRow(QStringLiteral("發票月份資料"), {QStringLiteral("發票月份"), QStringLiteral("發票號碼")},
                  {QStringLiteral("1130506"), QStringLiteral("AB%1").arg(10000000 + i * 250, 8, 10, QLatin1Char('0'))});
    insertRow(QStringLiteral("發票列印作業"),
              {QStringLiteral("發票號碼"), QStringLiteral("發票月份"), QStringLiteral("建檔日期")},
              {QStringLiteral("AB10000000"), QStringLiteral("1130506"), QStringLiteral("113-05-01")});
    // The note both invoice.
    insertRow(QStringLiteral("送貨資料"), {QStringLiteral("送貨單號"), QStringLiteral("客戶代號")},
              {QStringLiteral("1130500001"), QStringLiteral("C0000")});
    // The notes and receipts both write off, nothing settled yet.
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
    insertRow(QStringLiteral("物料資料"),
              {QStringLiteral("物料號碼"), QStringLiteral("物料代號"), QStringLiteral("規格"), QStringLiteral("庫存")},
              {QStringLiteral("X1"), QStringLiteral("M1"), QStringLiteral("A4"), QString::number(kOpeningStock)});
}

// The numbers the programs' logs report for a step, each once.
std::set<QString> reported(const QString &folderA, const QString &folderB, const QString &step, int each)
{
    std::set<QString> numbers;
    for (const QString &folder : {folderA, folderB}) {
        const auto lines = harness::readLog(folder + QLatin1Char('/') + step + QStringLiteral(".log"));
        EXPECT_EQ(int(lines.size()), each) << step.toStdString();
        for (const QStringList &l : lines)
            if (l.size() >= 3 && l[0] == QStringLiteral("S")) {
                EXPECT_TRUE(numbers.insert(l[1].toUpper()).second) << "issued twice: " << l[1].toStdString();
            }
    }
    return numbers;
}

} // namespace

TEST(ServerTwoPrograms, TheMoneyRoadWorkedFromTwoDataFoldersAtOnce)
{
    if (!onServer())
        GTEST_SKIP() << "one server database for two data folders: MAROVEL_DATABASE names none "
                        "(on the file the writer tests run the programs on one file)";
    constexpr int kPrograms = 2;
    const int each = harness::fullScale() ? 200 : 25;
    TempDataFolder data;
    seedTheRoad(kPrograms, each);

    // Each program's own data folder names the shop's database, as a
    // workstation's Marovel.conf does; no variable tells them.
    const QString database = qEnvironmentVariable(db::kDatabaseVariable);
    QTemporaryDir folders[kPrograms];
    for (QTemporaryDir &folder : folders) {
        QFile conf(folder.filePath(QString::fromLatin1(db::kDatabaseSettingsFile)));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("# the shop's server\ndatabase=" + database.toUtf8() + "\n");
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QString::fromLatin1(db::kDatabaseVariable));

    // Both programs work one step at the same moments.
    auto step = [&](const QString &mode, const QString &last) {
        std::vector<std::unique_ptr<QProcess>> children;
        for (int p = 0; p < kPrograms; ++p) {
            children.push_back(std::make_unique<QProcess>());
            children.back()->setProcessEnvironment(environment);
            children.back()->start(harness::childProgram(),
                                   {mode, folders[p].filePath(QStringLiteral("Marovel.db")),
                                    folders[p].filePath(mode + QStringLiteral(".log")), QString::number(each),
                                    QStringLiteral("w%1").arg(p), last});
        }
        for (auto &child : children) {
            ASSERT_TRUE(child->waitForFinished(600000));
            EXPECT_EQ(child->exitCode(), 0) << mode.toStdString() << ": " << child->readAllStandardError().toStdString();
        }
    };

    db::Connection c;
    // Delivery notes of one product: numbered once each, the stock taken
    // once a line from what was stored.
    step(QStringLiteral("deliveries"), QStringLiteral("P1"));
    EXPECT_EQ(int(reported(folders[0].path(), folders[1].path(), QStringLiteral("deliveries"), each).size()),
              kPrograms * each);
    const int lines = 2 * kPrograms * each;
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from 產品出庫資料")).toInt(), lines);
    EXPECT_EQ(c.scalar(QStringLiteral("select 庫存 from 產品資料 where 產品代號 = 'P1'")).toString(),
              QString::number(-lines));

    // Invoices under the numbers proposed to both: each once; the first
    // note took one valid invoice of both programs' and names it.
    step(QStringLiteral("invoices"), QStringLiteral("1130506"));
    EXPECT_EQ(int(reported(folders[0].path(), folders[1].path(), QStringLiteral("invoices"), each).size()),
              kPrograms * each);
    EXPECT_EQ(c.scalar(QStringLiteral("select max(發票號碼) from 發票列印作業")).toString(),
              QStringLiteral("AB%1").arg(10000000 + kPrograms * each));
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from 發票列印作業 where 送貨單號 = '1130500001'")).toInt(), 1);
    EXPECT_EQ(c.scalar(QStringLiteral("select 發票號碼 from 送貨資料 where 送貨單號 = '1130500001'")).toString(),
              c.scalar(QStringLiteral("select 發票號碼 from 發票列印作業 where 送貨單號 = '1130500001'")).toString());

    // Purchase orders of one material under the numbers proposed to both.
    step(QStringLiteral("purchases"), QStringLiteral("M1"));
    EXPECT_EQ(int(reported(folders[0].path(), folders[1].path(), QStringLiteral("purchases"), each).size()),
              kPrograms * each);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from 採購明細資料")).toInt(), 2 * kPrograms * each);
    harness::checkInvariants(c);

    // Material receipts of those orders' open lines, both at once: each
    // number issued once, the stock raised by what the stored lines
    // received, each receipt owing its lines' sum to its order's vendor, and
    // the orders' lines closed by the receipt lines that close them (a rule
    // of every round).
    step(QStringLiteral("receipts"), QStringLiteral("M1"));
    const std::set<QString> receipts =
        reported(folders[0].path(), folders[1].path(), QStringLiteral("receipts"), each);
    EXPECT_EQ(int(receipts.size()), kPrograms * each);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from 物料入庫資料 where 備註 like 'w%'")).toInt(), kPrograms * each);
    const double received =
        c.scalar(QStringLiteral("select coalesce(sum(數量), 0) from 物料入庫明細 where 物料代號 = 'M1' and 規格 = 'A4'"))
            .toDouble();
    EXPECT_GE(received, kPrograms * each);
    EXPECT_EQ(c.scalar(QStringLiteral("select 庫存 from 物料資料 where 物料代號 = 'M1'")).toString(),
              QString::number(kOpeningStock + received));
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from 物料入庫資料 h where 備註 like 'w%' and (廠商代號 <> 'V1' "
                                      "or 合計 <> (select sum(小計) from 物料入庫明細 l where l.入庫單號 = h.入庫單號))"))
                  .toInt(),
              0);
    EXPECT_GT(c.scalar(QStringLiteral("select count(*) from 採購明細資料 where 入清 = 'Y'")).toInt(), 0);
    harness::checkInvariants(c);

    // Receipt write-offs of the same notes and payments of the receipts,
    // saved, edited and deleted by both: 已收金額 and 已付金額 are what the
    // stored lines apply.
    {
        std::vector<std::unique_ptr<QProcess>> children;
        for (int p = 0; p < kPrograms; ++p) {
            children.push_back(std::make_unique<QProcess>());
            children.back()->setProcessEnvironment(environment);
            children.back()->start(harness::childProgram(),
                                   {QStringLiteral("writeoffs"), folders[p].filePath(QStringLiteral("Marovel.db")),
                                    folders[p].filePath(QStringLiteral("writeoffs.log")), QString::number(each),
                                    QStringLiteral("w%1").arg(p), QString::number(p + 1), QStringLiteral("receipts")});
        }
        for (auto &child : children) {
            ASSERT_TRUE(child->waitForFinished(600000));
            EXPECT_EQ(child->exitCode(), 0) << "writeoffs: " << child->readAllStandardError().toStdString();
        }
    }
    EXPECT_GT(c.scalar(QStringLiteral("select count(*) from 付款銷帳明細 l join 物料入庫資料 h on h.入庫單號 = l.入庫單號 "
                                      "where h.備註 like 'w%'"))
                  .toInt(),
              0)
        << "no payment named a receipt of the road";

    harness::checkInvariants(c);
}
