// Several workstations saving new customers, products, dies, quotations,
// delivery notes, invoices, purchase orders, material receipts of those
// orders, banks, account subjects, materials or indirect expense documents
// at the same moment,
// each taking the code the program proposes or issues: every save lands
// under its own code, nothing is lost, and none of them sees "database is
// locked". Finished goods of one product saved, edited and deleted by
// several at once leave the stock equal to what the stored rows reflect.

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "core/roc_dates.h"
#include "platform/db/db.h"
#include "tests/harness/harness_support.h"
#include "tests/support/support.h"

namespace {

// What a writer saves: its child mode, the table, the columns of the code
// and of the name the log holds, and the last argument of the child (the
// customer or shape every writer draws its numbers from).
struct Kind {
    const char *mode;
    const char *table;
    const char *key;
    const char *name;
    const char *group = "C0000";
    int most = 0;  // new rows a writer saves at most (0: no limit)
};
const Kind kCustomers{"write", "客戶資料", "客戶代號", "客戶全銜"};
// Products of one customer: every writer draws from that customer's numbers.
const Kind kProducts{"products", "產品資料", "產品代號", "產品名稱"};
// Dies of one shape: every writer draws from that shape's numbers.
const Kind kDies{"dies", "刀模資料", "刀模編號", "說明", "A"};
// Quotations of one date: every writer draws from that month's numbers.
const Kind kQuotes{"quotes", "報價資料", "報價單號", "品名", "1130501"};
// Delivery notes of this month, two lines of one product each: the notes
// and the stock-out rows of their lines draw from the month's numbers.
const Kind kDeliveries{"deliveries", "送貨資料", "送貨單號", "備註1", "P1"};
// Invoices of one period for one note: every writer draws from the period's
// runs; the note ends naming the highest.
const Kind kInvoices{"invoices", "發票列印作業", "發票號碼", "備註1", "1130506"};
// Purchase orders of this month, two lines of one material each: every
// writer takes the proposed number and moves on when another took it.
const Kind kPurchases{"purchases", "採購資料", "採購單號", "發票號碼", "M1"};
// Material receipts of the open lines of one material's purchase orders,
// under the month's proposed numbers: both may receive one order at once.
const Kind kReceipts{"receipts", "物料入庫資料", "入庫單號", "備註", "M1"};
constexpr int kReceiptOpeningStock = 50;
// Banks from an empty table ("0001" proposed to every writer at first) and
// account subjects after the greatest code: every writer draws the same codes.
const Kind kBanks{"banks", "銀行資料", "銀行代號", "銀行名稱", "-"};
const Kind kSubjects{"subjects", "科目資料", "代號", "科目", "-"};
// Materials of today with their numbers issued at save: a day holds 999, so
// the full scale stays within it.
const Kind kMaterials{"materials", "物料資料", "物料號碼", "物料代號", "-", 450};
// Indirect expense documents numbered at save from today, as the materials;
// a header has no name of its own (""): its two lines carry the writer's tag.
const Kind kIndirect{"indirect", "間接費用資料", "單號", "", "E", 450};

void runWriters(int processes, const Kind &kind = kCustomers)
{
    const int each = std::min(harness::fullScale() ? 1000 : 100, kind.most > 0 ? kind.most : 1000);
    TempDataFolder data;
    const QString table = QString::fromUtf8(kind.table), key = QString::fromUtf8(kind.key),
                  nameColumn = QString::fromUtf8(kind.name);
    // The proposals go on from the greatest code.
    insertRow(QStringLiteral("客戶資料"),
              {QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱"), QStringLiteral("客戶全銜")},
              {QStringLiteral("C0000"), QStringLiteral("起"), QStringLiteral("first")});
    if (table == QStringLiteral("產品資料"))
        insertRow(table, {key, nameColumn, QStringLiteral("客戶代號")},
                  {QStringLiteral("C00000001"), QStringLiteral("first"), QStringLiteral("C0000")});
    if (table == QStringLiteral("刀模資料"))
        insertRow(table, {key, nameColumn, QStringLiteral("刀模型狀")},
                  {QStringLiteral("A0001"), QStringLiteral("first"), QStringLiteral("A")});
    if (table == QStringLiteral("報價資料"))
        insertRow(table, {key, nameColumn}, {QStringLiteral("113050001"), QStringLiteral("first")});
    if (table == QStringLiteral("科目資料"))
        insertRow(table, {key, nameColumn}, {QStringLiteral("6100"), QStringLiteral("first")});
    if (table == QStringLiteral("發票列印作業")) {
        // Runs enough for every writer, after the first number taken.
        for (int i = 0; i <= processes * each / 250; ++i)
            insertRow(QStringLiteral("發票月份資料"), {QStringLiteral("發票月份"), key},
                      {QStringLiteral("1130506"), QStringLiteral("AB%1").arg(10000000 + i * 250, 8, 10, QLatin1Char('0'))});
        insertRow(table, {key, nameColumn, QStringLiteral("發票月份"), QStringLiteral("建檔日期")},
                  {QStringLiteral("AB10000000"), QStringLiteral("first"), QStringLiteral("1130506"), QStringLiteral("113-05-01")});
        insertRow(QStringLiteral("送貨資料"), {QStringLiteral("送貨單號"), QStringLiteral("客戶代號")},
                  {QStringLiteral("1130500001"), QStringLiteral("C0000")});
    }
    if (table == QStringLiteral("物料資料"))
        insertRow(table, {key, nameColumn}, {TodayRoc() + QStringLiteral("001"), QStringLiteral("first")});
    if (table == QStringLiteral("間接費用資料"))
        insertRow(table, {key}, {TodayRoc() + QStringLiteral("001")});
    if (table == QStringLiteral("採購資料")) {
        insertRow(table, {key, nameColumn}, {TodayRoc().left(5) + QStringLiteral("0001"), QStringLiteral("first")});
        insertRow(QStringLiteral("物料資料"), {QStringLiteral("物料號碼"), QStringLiteral("物料代號"), QStringLiteral("規格")},
                  {QStringLiteral("X1"), QStringLiteral("M1"), QStringLiteral("A4")});
    }
    if (table == QStringLiteral("物料入庫資料")) {
        insertRow(table, {key, nameColumn}, {TodayRoc().left(5) + QStringLiteral("0001"), QStringLiteral("first")});
        insertRow(QStringLiteral("物料資料"),
                  {QStringLiteral("物料號碼"), QStringLiteral("物料代號"), QStringLiteral("規格"), QStringLiteral("庫存")},
                  {QStringLiteral("X1"), QStringLiteral("M1"), QStringLiteral("A4"), QString::number(kReceiptOpeningStock)});
        // Orders of two open lines, fewer than the receipts: the last ones
        // receive orders already closed.
        for (int o = 1; o <= processes * each / 3; ++o) {
            const QString order = QStringLiteral("PO%1").arg(o);
            insertRow(QStringLiteral("採購資料"), {QStringLiteral("採購單號"), QStringLiteral("廠商代號")},
                      {order, QStringLiteral("V1")});
            for (int seq = 1; seq <= 2; ++seq)
                insertRow(QStringLiteral("採購明細資料"),
                          {QStringLiteral("採購單號"), QStringLiteral("序"), QStringLiteral("物料代號"), QStringLiteral("規格"),
                           QStringLiteral("數量"), QStringLiteral("單價"), QStringLiteral("入清")},
                          {order, seq, QStringLiteral("M1"), QStringLiteral("A4"), seq, 10, QStringLiteral("N")});
        }
    }
    if (table == QStringLiteral("送貨資料")) {
        insertRow(table, {key, nameColumn}, {QStringLiteral("first"), QStringLiteral("first")});
        insertRow(QStringLiteral("產品資料"), {QStringLiteral("產品代號"), QStringLiteral("庫存")},
                  {QStringLiteral("P1"), QStringLiteral("0")});
    }

    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QProcess>> children;
    for (int p = 0; p < processes; ++p) {
        children.push_back(std::make_unique<QProcess>());
        children.back()->start(harness::childProgram(),
                               {QString::fromUtf8(kind.mode), data.databaseFile(),
                                data.file(QStringLiteral("w%1.log").arg(p)), QString::number(each),
                                QStringLiteral("w%1").arg(p), QString::fromUtf8(kind.group)});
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
            if (nameColumn.isEmpty())
                continue;
            EXPECT_EQ(c.scalar(QStringLiteral("select \"%1\" from \"%2\" where \"%3\" = ?").arg(nameColumn, table, key), {l[1]})
                          .toString(),
                      l[2]);
        }
    }
    // Every table but the banks starts with one row.
    const int first = table == QStringLiteral("銀行資料") ? 0 : 1;
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from \"%1\"").arg(table)).toInt(), first + processes * each);
    if (!nameColumn.isEmpty()) {
        EXPECT_EQ(c.scalar(QStringLiteral("select count(distinct \"%1\") from \"%2\"").arg(nameColumn, table)).toInt(),
                  first + processes * each);
    }
    if (table == QStringLiteral("報價資料")) {
        // Each quotation's two lines under its own number, none astray.
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from \"報價明細\" l join \"報價資料\" q "
                                          "on q.\"報價單號\" = l.\"報價單號\" and q.\"品名\" = l.\"項目\""))
                      .toInt(),
                  2 * processes * each);
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from \"報價明細\"")).toInt(), 2 * processes * each);
    }
    if (table == QStringLiteral("送貨資料")) {
        // Each note's two lines and their stock-out rows under its own
        // number, every stock-out number once, the stock taken once a line.
        const int lines = 2 * processes * each;
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from \"送貨明細資料\" l join \"送貨資料\" d "
                                          "on d.\"送貨單號\" = l.\"送貨單號\" and d.\"備註1\" = l.\"印件名稱\""))
                      .toInt(),
                  lines);
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from \"送貨明細資料\" l join \"產品出庫資料\" o "
                                          "on o.\"出庫單號\" = l.\"出庫單號\" and o.\"送貨單號\" = l.\"送貨單號\""))
                      .toInt(),
                  lines);
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from \"產品出庫資料\"")).toInt(), lines);
        EXPECT_EQ(c.scalar(QStringLiteral("select 庫存 from \"產品資料\" where 產品代號 = 'P1'")).toString(),
                  QString::number(-lines));
    }
    if (table == QStringLiteral("發票列印作業")) {
        // Each invoice's line under its own number; the note took one valid
        // invoice of all the writers' and names it.
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from \"發票明細\" l join \"發票列印作業\" i "
                                          "on i.\"發票號碼\" = l.\"發票號碼\" and i.\"備註1\" = l.\"發票品名\" and l.序 = 1"))
                      .toInt(),
                  processes * each);
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from 發票列印作業 where 送貨單號 = '1130500001'")).toInt(), 1);
        EXPECT_EQ(c.scalar(QStringLiteral("select 發票號碼 from 送貨資料")).toString(),
                  c.scalar(QStringLiteral("select 發票號碼 from 發票列印作業 where 送貨單號 = '1130500001'")).toString());
        EXPECT_EQ(c.scalar(QStringLiteral("select max(發票號碼) from 發票列印作業")).toString(),
                  QStringLiteral("AB%1").arg(10000000 + processes * each));
    }
    if (table == QStringLiteral("採購資料")) {
        // Each order's two lines, numbered 1 and 2, under its own number; the
        // material costs some order's price.
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from \"採購明細資料\" l join \"採購資料\" p "
                                          "on p.\"採購單號\" = l.\"採購單號\" and p.\"發票號碼\" = l.\"物料名稱\" "
                                          "where l.序 in (1, 2) and l.入清 = 'N'"))
                      .toInt(),
                  2 * processes * each);
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from \"採購明細資料\"")).toInt(), 2 * processes * each);
        EXPECT_GT(c.scalar(QStringLiteral("select 成本 from 物料資料")).toDouble(), 0);
    }
    if (table == QStringLiteral("物料入庫資料")) {
        // The stock raised by what the stored lines received, each receipt
        // owing its lines' sum to its order's vendor; the orders' lines are
        // closed by the receipt lines that close them (a rule of every round).
        const double received = c.scalar(QStringLiteral("select coalesce(sum(數量), 0) from 物料入庫明細")).toDouble();
        EXPECT_GE(received, processes * each);
        EXPECT_EQ(c.scalar(QStringLiteral("select 庫存 from 物料資料 where 物料代號 = 'M1'")).toString(),
                  QString::number(kReceiptOpeningStock + received));
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from 物料入庫資料 h where 備註 <> 'first' and (廠商代號 <> 'V1' or "
                                          "合計 <> (select sum(小計) from 物料入庫明細 l where l.入庫單號 = h.入庫單號))"))
                      .toInt(),
                  0);
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from 採購明細資料 where 入清 = 'N'")).toInt(), 0)
            << "an order line left open after every order was received";
    }
    if (table == QStringLiteral("間接費用資料")) {
        // Each document's two lines under its own number, the logged tag in
        // both, and its totals those of its lines.
        for (int p = 0; p < processes; ++p)
            for (const QStringList &l : harness::readLog(data.file(QStringLiteral("w%1.log").arg(p))))
                EXPECT_EQ(joinedRows(QStringLiteral("select 序, ':', 科目 from 間接費用明細 where 單號 = ? order by 序"),
                                     {l[1]}),
                          QStringLiteral("1:%1,2:%1").arg(l[2]))
                    << l[1].toStdString();
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from 間接費用明細")).toInt(), 2 * processes * each);
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from 間接費用資料 h where 單號 <> ? and "
                                          "(合計 <> (select sum(金額) from 間接費用明細 l where l.單號 = h.單號) "
                                          "or 總計 <> 合計 + 稅額)"),
                           {TodayRoc() + QStringLiteral("001")})
                      .toInt(),
                  0)
            << "a header whose totals are not its lines'";
    }
    if (table == QStringLiteral("物料資料") || table == QStringLiteral("間接費用資料")) {
        // The day's serials one after another from the seeded 001, none skipped.
        const RowArray numbers = c.select(QStringLiteral("select \"%1\" from \"%2\" order by \"%1\"").arg(key, table));
        for (int r = 0; r < numbers.rowCount(); ++r)
            EXPECT_EQ(numbers.text(0, r), TodayRoc() + QStringLiteral("%1").arg(r + 1, 3, 10, QLatin1Char('0')));
    }
    EXPECT_EQ(databaseFault(), QString());
    harness::checkInvariants(c);

    const QString figures =
        QStringLiteral("%1 writers x %2 new rows of %3: %4 s").arg(processes).arg(each).arg(table).arg(seconds, 0, 'f', 1);
    ::testing::Test::RecordProperty("figures", figures.toStdString());
    std::printf("[ harness  ] %s\n", qPrintable(figures));
}

// Two workstations keeping finished goods of one product at once (new
// receipts and issues, edits and deletes of each other's, delivery notes
// of the product): the stock is the opening stock plus the stored receipts
// less the stored issues, delivered lines included, and every row reflects
// its own quantity.
void runGoodsWriters(int processes)
{
    const int each = harness::fullScale() ? 1000 : 100;
    const double opening = 1000000;
    TempDataFolder data;
    insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱")},
              {QStringLiteral("C0000"), QStringLiteral("起")});
    insertRow(QStringLiteral("產品資料"), {QStringLiteral("產品代號"), QStringLiteral("庫存")},
              {QStringLiteral("P1"), QString::number(opening)});
    std::vector<std::unique_ptr<QProcess>> children;
    for (int p = 0; p < processes; ++p) {
        children.push_back(std::make_unique<QProcess>());
        children.back()->start(harness::childProgram(),
                               {QStringLiteral("goods"), data.databaseFile(), data.file(QStringLiteral("g%1.log").arg(p)),
                                QString::number(each), QStringLiteral("w%1").arg(p), QStringLiteral("P1")});
    }
    for (auto &child : children) {
        ASSERT_TRUE(child->waitForFinished(900000));
        EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child->exitCode(), 0) << "a writer failed: " << child->readAllStandardError().toStdString();
    }
    db::Connection c;
    int edits = 0, deletes = 0;
    for (int p = 0; p < processes; ++p)
        for (const QStringList &l : harness::readLog(data.file(QStringLiteral("g%1.log").arg(p)))) {
            edits += l[0] == QLatin1String("E");
            deletes += l[0] == QLatin1String("X");
        }
    EXPECT_GT(edits, 0);
    EXPECT_GT(deletes, 0);
    const double received = c.scalar(QStringLiteral("select coalesce(sum(原入庫數量), 0) from 產品入庫資料")).toDouble();
    const double issued = c.scalar(QStringLiteral("select coalesce(sum(原出庫數量), 0) from 產品出庫資料")).toDouble();
    EXPECT_GT(c.scalar(QStringLiteral("select count(*) from 產品出庫資料 where 送貨單號 <> ''")).toInt(), 0);
    EXPECT_EQ(c.scalar(QStringLiteral("select 庫存 from 產品資料 where 產品代號 = 'P1'")).toString(),
              QString::number(opening + received - issued));
    for (const char *word : {"入庫", "出庫"})
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from 產品%1資料 where 原%1數量 <> %1數量").arg(QString::fromUtf8(word)))
                      .toInt(),
                  0)
            << word;
    // Each delivered line has its own stock-out row of its quantity.
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from 送貨明細資料 l join 產品出庫資料 o on o.出庫單號 = l.出庫單號 "
                                      "and o.送貨單號 = l.送貨單號 and o.原出庫數量 = l.數量"))
                  .toInt(),
              c.scalar(QStringLiteral("select count(*) from 送貨明細資料")).toInt());
    EXPECT_EQ(databaseFault(), QString());
    harness::checkInvariants(c);
}

} // namespace

TEST(HarnessWriters, TwoProcessesSavingProposedCodesAtOnce) { runWriters(2); }

TEST(HarnessWriters, FourProcessesSavingProposedCodesAtOnce) { runWriters(4); }

TEST(HarnessWriters, FourProcessesSavingProductsOfOneCustomerAtOnce) { runWriters(4, kProducts); }

TEST(HarnessWriters, FourProcessesSavingDiesOfOneShapeAtOnce) { runWriters(4, kDies); }

TEST(HarnessWriters, FourProcessesSavingQuotationsOfOneMonthAtOnce) { runWriters(4, kQuotes); }

TEST(HarnessWriters, TwoProcessesSavingDeliveryNotesAtOnce) { runWriters(2, kDeliveries); }

TEST(HarnessWriters, TwoProcessesSavingInvoicesOfOnePeriodAtOnce) { runWriters(2, kInvoices); }
TEST(HarnessWriters, TwoProcessesNumberingPurchaseOrdersOfOneMonthAtOnce) { runWriters(2, kPurchases); }

TEST(HarnessWriters, TwoProcessesReceivingPurchaseOrdersOfOneMaterialAtOnce) { runWriters(2, kReceipts); }

TEST(HarnessWriters, FourProcessesSavingBanksFromAnEmptyTableAtOnce) { runWriters(4, kBanks); }

TEST(HarnessWriters, FourProcessesSavingAccountSubjectsAtOnce) { runWriters(4, kSubjects); }
TEST(HarnessWriters, TwoProcessesSavingMaterialsOfOneDayAtOnce) { runWriters(2, kMaterials); }

TEST(HarnessWriters, TwoProcessesSavingIndirectDocumentsOfOneDayAtOnce) { runWriters(2, kIndirect); }
TEST(HarnessWriters, TwoProcessesSavingEditingAndDeletingFinishedGoodsOfOneProductAtOnce) { runGoodsWriters(2); }
