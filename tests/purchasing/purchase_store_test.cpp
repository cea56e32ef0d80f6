/*
 * Exercises the storing, printing and picking of purchase orders against a real database that is
 * set up anew for each test. The helpers build an order as the screen would hand it over, and the
 * tests pass it through save, read and remove of purchases::store(), then check the tables with
 * plain SQL. Receipts are written straight into their tables, since what they name limits which
 * lines and orders may change. Refusals arrive as DbError and are compared by their text. Later
 * tests cover the page-filling print rows, also from two threads at once, the picker of open lines
 * and the default remarks.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <atomic>
#include <thread>
#include <QTest>

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "platform/listgrid/listgrid.h"
#include "platform/db/db.h"
#include "purchasing/purchase_line_picker.h"
#include "purchasing/purchase_print.h"
#include "purchasing/purchase_store.h"
#include "tests/support/expect_picked.h"
#include "tests/support/support.h"

namespace {

// A fresh database on 2024-05-03 (113/05/03) with one vendor and two materials.
class PurchaseStore : public ::testing::Test {
protected:
    // The day is pinned because order numbers begin with its year and month, here 11305. The data
    // folder is a member, so it exists before these inserts run. Both materials start with cost 1
    // and stock 7; the cost test and the picker test rely on these figures.
    void SetUp() override
    {
        setTodayForTests(QDate(2024, 5, 3));
        insertRow(QStringLiteral("廠商資料"), {QStringLiteral("廠商代號"), QStringLiteral("廠商簡稱"), QStringLiteral("廠商全銜")},
                  {QStringLiteral("V01"), QStringLiteral("大榮"), QStringLiteral("大榮紙業有限公司")});
        for (const char *code : {"M1", "M2"})
            insertRow(QStringLiteral("物料資料"),
                      {QStringLiteral("物料號碼"), QStringLiteral("物料代號"), QStringLiteral("規格"), QStringLiteral("成本"),
                       QStringLiteral("庫存")},
                      {QString::fromUtf8(code) + QStringLiteral("X"), QString::fromUtf8(code), QStringLiteral("A4"), 1, 7});
    }
    // Runs after a failed assertion as well, so the pinned day does not stay behind for other
    // tests.
    void TearDown() override { setTodayForTests(QDate()); }
    TempDataFolder data;
};

// Builds one order line with its numbers as text, the amount worked out as quantity times price.
// Without seq the map has no 序 key at all, and save then treats the line as new and issues one;
// lines that come from read() carry theirs.
QVariantMap line(const QString &code, double qty, double price, const QVariant &seq = QVariant())
{
    QVariantMap l{{QStringLiteral("物料代號"), code},
                  {QStringLiteral("物料名稱"), code + QStringLiteral("紙")},
                  {QStringLiteral("規格"), QStringLiteral("A4")},
                  {QStringLiteral("數量"), QString::number(qty)},
                  {QStringLiteral("單位"), QStringLiteral("張")},
                  {QStringLiteral("單價"), QString::number(price)},
                  {QStringLiteral("小計"), QString::number(qty * price)},
                  // What the hidden sheet columns hold: never written back.
                  {QStringLiteral("已入數量"), QStringLiteral("99")},
                  {QStringLiteral("入清"), QStringLiteral("N")}};
    if (seq.isValid())
        l.insert(QStringLiteral("序"), seq);
    return l;
}

// A header that passes the checks of save: the vendor's short name is filled and the delivery date
// is empty, which is allowed. Tests that need a refusal overwrite a single field.
Document order(const QString &number, const QList<QVariantMap> &lines)
{
    Document d;
    d.header = {{purchases::kNumber, number},
                {QStringLiteral("採購日期"), QStringLiteral("1130503")},
                {QStringLiteral("交貨日期"), QStringLiteral("")},
                {QStringLiteral("廠商代號"), QStringLiteral("V01")},
                {QStringLiteral("廠商簡稱"), QStringLiteral("大榮")},
                {QStringLiteral("發票號碼"), QStringLiteral("王小明")},
                {QStringLiteral("合計"), QStringLiteral("0")}};
    d.lines = lines;
    return d;
}

// A receipt of the order that names its line `seq`.
void receive(const QString &number, int seq)
{
    // Counting the receipts gives R1, R2 and so on. This stays unique only while no receipt is
    // deleted between two calls.
    const QString receipt = QStringLiteral("R%1").arg(countRows(QStringLiteral("物料入庫資料")) + 1);
    insertRow(QStringLiteral("物料入庫資料"), {QStringLiteral("入庫單號"), QStringLiteral("採購單號")}, {receipt, number});
    // Only the receipt's own tables are written. The order line's 入清 and 已入數量 stay as they were,
    // so a test that needs them changed updates them itself.
    insertRow(QStringLiteral("物料入庫明細"), {QStringLiteral("入庫單號"), QStringLiteral("序"), QStringLiteral("採購序")},
              {receipt, 1, seq});
}

// Returns the text of the DbError that f throws, or a null string when f goes through, so a
// refusal that fails to happen shows up as a text mismatch. Other exceptions pass on to the test.
QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DbError &e) {
        return e.text();
    }
    return QString();
}

double cost(const QString &code)
{
    return db::scalar(QStringLiteral("select 成本 from 物料資料 where 物料代號 = ?"), {code}).toDouble();
}

// A number is the ROC year, the month and a serial of at least four digits. The next one follows
// the highest stored for the month: with 113050007 stored, 113050008 is proposed.
TEST_F(PurchaseStore, NumbersFollowTodaysMonthAndMoveOnWhenTaken)
{
    EXPECT_EQ(purchases::nextNumber(), QStringLiteral("113050001"));
    insertRow(QStringLiteral("採購資料"), {QStringLiteral("採購單號")}, {QStringLiteral("113050007")});
    EXPECT_EQ(purchases::nextNumber(), QStringLiteral("113050008"));
    // The proposal taken meanwhile by another workstation: the next free one.
    Document d = order(QStringLiteral("113050008"), {line(QStringLiteral("M1"), 1, 1)});
    insertRow(QStringLiteral("採購資料"), {QStringLiteral("採購單號")}, {QStringLiteral("113050008")});
    // forNew(true) marks the number as proposed, so save may move on from it, and the number
    // really used is the return value. d itself still says 113050008, which is why the
    // forNew(false) save below meets an existing number.
    EXPECT_EQ(purchases::store().save(d, SaveRequest::forNew(true)), QStringLiteral("113050009"));
    // A typed number that exists is refused.
    EXPECT_EQ(errorOf([&] { purchases::store().save(d, SaveRequest::forNew(false)); }), purchases::kDuplicateMessage);
    // The serial runs past four digits.
    insertRow(QStringLiteral("採購資料"), {QStringLiteral("採購單號")}, {QStringLiteral("113059999")});
    // 9999 + 1 gives 11305 followed by 10000, ten digits in all. Numbers therefore differ in
    // length, and as plain text this one would sort before 113059999.
    EXPECT_EQ(purchases::nextNumber(), QStringLiteral("1130510000"));
}

// A 序 that a receipt line still names is never issued again, even when the
// order no longer holds that line; with nothing naming more, new lines follow
// the stored ones. The save reports the 序 each line was stored under.
TEST_F(PurchaseStore, ANewLineNeverTakesASequenceAReceiptNames)
{
    QList<int> seqs;
    const QString n =
        purchases::store().save(order(QString("113050001"), {line("M1", 1, 1), line("M2", 1, 1)}), SaveRequest::forNew(true), &seqs);
    // seqs follows the order of the lines and is replaced on each save, not added to.
    EXPECT_EQ(seqs, QList<int>({1, 2}));
    // A receipt of an earlier day named line 3, since gone from the order.
    receive(n, 3);
    // The lines read back bring 序 1 and 2 and keep them. The two added ones have none and get 4
    // and 5, because the receipt has used up 3 although no stored line has it.
    QList<QVariantMap> lines = purchases::store().read(n)->lines;
    lines << line("M1", 2, 1) << line("M2", 3, 1);
    purchases::store().save(order(n, lines), SaveRequest::forEdit(n), &seqs);
    EXPECT_EQ(seqs, QList<int>({1, 2, 4, 5}));
    EXPECT_EQ(joinedRows(QStringLiteral("select 序 from 採購明細資料 order by 序")),
              QStringLiteral("1,2,4,5"));
    // Line 5 removed, nothing naming it: a later new line takes 5 again.
    lines = purchases::store().read(n)->lines.mid(0, 3);
    purchases::store().save(order(n, lines), SaveRequest::forEdit(n), &seqs);
    EXPECT_EQ(seqs, QList<int>({1, 2, 4}));
    lines << line("M1", 9, 1);
    purchases::store().save(order(n, lines), SaveRequest::forEdit(n), &seqs);
    EXPECT_EQ(seqs, QList<int>({1, 2, 4, 5}));
}

// The order is read before the receipt arrives and saved after it, as when a screen stays open
// meanwhile. The save must match lines by 序, not by position, and must leave the receipt's marks
// in the table alone.
TEST_F(PurchaseStore, ReceivedLinesKeepTheirSequenceAndMarksThroughAnEdit)
{
    const QString n = purchases::store().save(order(QString("113050001"), {line("M1", 1, 10), line("M2", 2, 20), line("M1", 3, 30)}),
                                              SaveRequest::forNew(true));
    // A receipt names line 3 and marks it closed after the order was shown.
    const std::optional<Document> shown = purchases::store().read(n);
    ASSERT_TRUE(shown);
    receive(n, 3);
    db::execute(QStringLiteral("update 採購明細資料 set 入清 = 'Y', 已入數量 = 3 where 序 = 3"));

    // Line 2 deleted on screen; the rest keep the sequence they were shown with.
    QList<QVariantMap> lines = shown->lines;
    // Takes out 序 2. The gap is not filled: the line added next becomes 4, one past the highest.
    lines.removeAt(1);
    lines << line("M2", 4, 40);
    Document edited = order(n, lines);
    purchases::store().save(edited, SaveRequest::forEdit(n));

    const RowArray rows = db::select(QStringLiteral("select 序, 物料代號, 已入數量, 入清 from 採購明細資料 order by 序"));
    // text(column, row) takes the column first. The rows left are 序 1, 3 and 4, so row 1 is the
    // received line and row 2 the new one.
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.text(0, 1), QStringLiteral("3"));  // still the line the receipt names
    EXPECT_EQ(rows.text(3, 1), QStringLiteral("Y"));  // the receipt's mark survives
    EXPECT_EQ(rows.text(2, 1), QStringLiteral("3"));
    EXPECT_EQ(rows.text(0, 2), QStringLiteral("4"));  // a new line takes the next free 序
    // The line was handed over with 99 here, yet a new line starts at 0.
    EXPECT_EQ(rows.text(2, 2), QStringLiteral("0"));
    EXPECT_EQ(rows.text(3, 2), QStringLiteral("N"));

    // Removing the received line is refused, naming it; nothing changes.
    QList<QVariantMap> without = purchases::store().read(n)->lines;
    // Read again, the lines are 序 1, 3 and 4, so index 1 is the received one. The save is refused
    // as a whole, and the count of three shows that no line was lost on the way.
    without.removeAt(1);
    EXPECT_EQ(errorOf([&] { purchases::store().save(order(n, without), SaveRequest::forEdit(n)); }),
              purchases::lineReceivedRefusal(3));
    EXPECT_EQ(countRows(QStringLiteral("採購明細資料")), 3);
    EXPECT_TRUE(purchases::lineReceived(n, 3));
    EXPECT_FALSE(purchases::lineReceived(n, 1));
}

TEST_F(PurchaseStore, CostsFollowTheLastLineAndRenameCarriesReceipts)
{
    const QString n = purchases::store().save(order(QString("113050001"), {line("M1", 1, 10), line("M2", 1, 5), line("M1", 1, 12)}),
                                              SaveRequest::forNew(true));
    // M1 is on two lines, at 10 and then 12, and the later line sets the material's cost. The edit
    // below drops both M1 lines, and the cost still stays at 12 instead of going back.
    EXPECT_DOUBLE_EQ(cost("M1"), 12);
    EXPECT_DOUBLE_EQ(cost("M2"), 5);
    // A line whose material is gone changes nothing.
    purchases::store().save(order(n, {line("M9", 1, 3)}), SaveRequest::forEdit(n));
    EXPECT_DOUBLE_EQ(cost("M1"), 12);

    receive(n, 1);
    const QString renamed = QStringLiteral("113050099");
    Document d = *purchases::store().read(n);
    d.header.insert(purchases::kNumber, renamed);
    // The request names the order by its stored number while the header holds the new one. The
    // receipts must move along with the order, or they would go on naming a number that no longer
    // exists.
    EXPECT_EQ(purchases::store().save(d, SaveRequest::forEdit(n, true)), renamed);
    EXPECT_EQ(countRows(QStringLiteral("物料入庫資料"), QStringLiteral("採購單號 = ?"), {renamed}), 1);
    EXPECT_EQ(countRows(QStringLiteral("採購明細資料"), QStringLiteral("採購單號 = ?"), {renamed}), 1);
    // A rename onto an existing number changes nothing.
    purchases::store().save(order(QString("113050002"), {}), SaveRequest::forNew(false));
    d = *purchases::store().read(renamed);
    d.header.insert(purchases::kNumber, QStringLiteral("113050002"));
    // The clash must be found without moving anything, so the receipt is still expected under the
    // number the order had before this attempt.
    EXPECT_EQ(errorOf([&] { purchases::store().save(d, SaveRequest::forEdit(renamed, true)); }), purchases::kDuplicateMessage);
    EXPECT_EQ(countRows(QStringLiteral("物料入庫資料"), QStringLiteral("採購單號 = ?"), {renamed}), 1);

    // The delete is refused while a receipt names the order.
    EXPECT_EQ(errorOf([&] { purchases::store().remove(renamed); }), purchases::kReceivedRefusal);
    db::execute(QStringLiteral("delete from 物料入庫資料"));
    // A row of this order in 採購資料報表 has to go when the order is removed, as do its lines.
    insertRow(QStringLiteral("採購資料報表"), {QStringLiteral("採購單號"), QStringLiteral("序")}, {renamed, 1});
    purchases::store().remove(renamed);
    EXPECT_EQ(countRows(QStringLiteral("採購資料報表")), 0);
    EXPECT_EQ(countRows(QStringLiteral("採購明細資料"), QStringLiteral("採購單號 = ?"), {renamed}), 0);
}

// A blank vendor short name is refused. A six-digit delivery date gets a leading zero, so 991231
// is stored as 0991231, and 1131340 is refused because there is no month 13.
TEST_F(PurchaseStore, SaveChecksVendorAndPadsDates)
{
    Document d = order(QString("113050001"), {});
    d.header.insert(QStringLiteral("廠商簡稱"), QString());
    EXPECT_EQ(errorOf([&] { purchases::store().save(d, SaveRequest::forNew()); }), purchases::kBlankMessage);
    d = order(QString("113050001"), {});
    d.header.insert(QStringLiteral("交貨日期"), QStringLiteral("991231"));
    purchases::store().save(d, SaveRequest::forNew());
    // There is no where clause, so this relies on the refused save above having stored no order.
    EXPECT_EQ(db::scalar(QStringLiteral("select 交貨日期 from 採購資料")).toString(), QStringLiteral("0991231"));
    d.header.insert(QStringLiteral("交貨日期"), QStringLiteral("1131340"));
    EXPECT_EQ(errorOf([&] { purchases::store().save(d, SaveRequest::forEdit(QStringLiteral("113050001"))); }),
              purchases::kDeliveryDateMessage);
}

// Rows are filled up to whole pages, at least one per order: 16 lines at 15 a page make 30 rows, 7
// lines at 6 make 12, and no lines still make 15. A range is compared as text, so 113059 lies
// above 113050001 although it is the smaller number.
TEST_F(PurchaseStore, PrintRowsFillWholePages)
{
    const auto make = [](const QString &n, int lines) {
        QList<QVariantMap> l;
        for (int i = 0; i < lines; ++i)
            l << line("M1", 1, 1);
        purchases::store().save(order(n, l), SaveRequest::forNew(false));
    };
    // Lines → rows a page of 15 (and of 6) makes of them.
    const struct {
        const char *number;
        int lines, perPage, rows;
    } cases[] = {{"113050001", 0, 15, 15}, {"113050002", 3, 15, 15}, {"113050003", 15, 15, 15},
                 {"113050004", 16, 15, 30}, {"113050005", 7, 6, 12}};
    for (const auto &c : cases)
        make(QString::fromUtf8(c.number), c.lines);
    for (const auto &c : cases) {
        // A range starting with -8 gives just the order named second: for 113050002 the answer is
        // 15 rows, not 30, although 113050001 is stored too.
        const RowArray rows = purchaseprint::printRows({QStringLiteral("-8"), QString::fromUtf8(c.number)}, c.perPage);
        EXPECT_EQ(rows.rowCount(), c.rows) << c.number;
        EXPECT_EQ(rows.columnCount() >= purchaseprint::kColumnCount, true);
        for (int r = 0; r < rows.rowCount(); ++r) {
            // Line numbers run on through filler rows and across the pages of one order, from 1 to
            // 30 for the order of 16 lines.
            EXPECT_EQ(rows.text(purchaseprint::kLineNo, r), QString::number(r + 1));
            for (int col = 0; col <= 17; ++col) {
                // Column 16 alone is left out of the null check; the other columns up to 17 must
                // hold a value even on filler rows.
                if (col != 16) {
                    EXPECT_FALSE(rows(col, r).isNull()) << c.number << " col " << col;
                }
            }
        }
    }
    // The contact person comes from 發票號碼; a filler row prints blanks and zeros.
    const RowArray two = purchaseprint::printRows({QStringLiteral("113050002"), QStringLiteral("113050003")}, 15);
    EXPECT_EQ(two.rowCount(), 30);
    EXPECT_EQ(two.text(purchaseprint::kContact, 0), QStringLiteral("王小明"));
    EXPECT_EQ(two.text(purchaseprint::kVendorName, 0), QStringLiteral("大榮紙業有限公司"));
    // Order 113050002 has three lines, so row 5 is a filler. Qt treats null and empty strings as
    // equal, so this fits with the check for non-null cells above.
    EXPECT_EQ(two.text(purchaseprint::kCode, 5), QString());
    EXPECT_EQ(two.text(purchaseprint::kQuantity, 5), QStringLiteral("0"));
    // Row 15 is the first row of the second order, where the line numbers start over.
    EXPECT_EQ(two.text(purchaseprint::kLineNo, 15), QStringLiteral("1"));
    // A range from above its end finds nothing.
    EXPECT_EQ(purchaseprint::printRows({QStringLiteral("113059"), QStringLiteral("113050001")}, 15).rowCount(), 0);
}

// Each thread prints its own order with its own page size, so rows from the other run would change
// the row count or the order number. 3 lines at 15 a page make 15 rows; 16 lines at 6 make three
// pages, 18 rows.
TEST_F(PurchaseStore, TwoPrintRunsAtOnceNeverSeeEachOthersRows)
{
    QList<QVariantMap> lines;
    for (int i = 0; i < 16; ++i)
        lines << line("M1", 1, 1);
    purchases::store().save(order(QString("113050001"), lines.mid(0, 3)), SaveRequest::forNew(false));
    purchases::store().save(order(QString("113050002"), lines), SaveRequest::forNew(false));
    // Both threads add to this, so it is atomic. It is read only after both joins.
    std::atomic<int> wrong{0};
    const auto many = [&](const QString &number, int perPage, int rows) {
        for (int i = 0; i < 15; ++i) {
            try {
                const RowArray r = purchaseprint::printRows({QStringLiteral("-8"), number}, perPage);
                // The row count is tested first, so a short result never gets as far as reading
                // row rows - 1.
                if (r.rowCount() != rows || r.text(0, 0) != number || r.text(0, rows - 1) != number)
                    ++wrong;
            } catch (const DbError &) {
                // Caught here because an exception leaving a thread's function would end the whole
                // test program.
                ++wrong;
            }
        }
    };
    std::thread t1(many, QStringLiteral("113050001"), 15, 15);
    std::thread t2(many, QStringLiteral("113050002"), 6, 18);
    t1.join();
    t2.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(PurchaseStore, OpenLinePickerListsOpenLinesOfTheSeedElseAll)
{
    purchases::store().save(order(QString("113050001"), {line("M1", 1, 1), line("M2", 2, 3)}), SaveRequest::forNew(false));
    purchases::store().save(order(QString("113050002"), {line("M2", 3, 3), line("M9", 4, 4)}), SaveRequest::forNew(false));
    db::execute(QStringLiteral("update 採購明細資料 set 入清 = 'Y' where 採購單號 = '113050001' and 序 = 1"));
    // A null mark counts as open just like N, which is why three lines are open in all: one of
    // 113050001 and two of 113050002.
    db::execute(QStringLiteral("update 採購明細資料 set 入清 = null where 採購單號 = '113050002' and 序 = 1"));
    const RowArray seeded = db::select(purchases::openLinesSql(true), {QStringLiteral("0001")});
    ASSERT_EQ(seeded.rowCount(), 1);
    EXPECT_EQ(seeded.text(1, 0), QStringLiteral("M2"));
    EXPECT_EQ(seeded.text(8, 0), QStringLiteral("7"));
    const RowArray all = db::select(purchases::openLinesSql(false));
    ASSERT_EQ(all.rowCount(), 3);
    EXPECT_EQ(all.text(0, 0), QStringLiteral("113050002"));  // newest first
    // Row 1 is the line with M9. It is listed although the material does not exist, with its stock
    // blank.
    EXPECT_EQ(all.text(8, 1), QString());                   // no such material
    // A seed with a wildcard matches itself only, as the picker binds it.
    EXPECT_EQ(db::select(purchases::openLinesSql(true), {LikeEscaped(QStringLiteral("%"))}).rowCount(), 0);

    // The picker: a pick fills elements 0 to 9, the hidden price, amount and 序 too.
    ModalAnswerer answer([](QDialog *d) {
        auto *p = static_cast<frm採購輔助視窗 *>(d);
        p->MSHFlexGrid1->setCurrentRow(1);
        QTest::keyClick(p->MSHFlexGrid1, Qt::Key_Return);
    });
    ASSERT_TRUE(PickOpenPurchaseLine(QStringLiteral("0001")));
    ExpectPickedRow<PurchaseLinePick>({{PurchaseLinePick::OrderNumber, "113050001"},
                                       {PurchaseLinePick::MaterialCode, "M2"},
                                       {PurchaseLinePick::MaterialName, "M2紙"},
                                       {PurchaseLinePick::Spec, "A4"},
                                       {PurchaseLinePick::Quantity, "2"},
                                       {PurchaseLinePick::Unit, "張"},
                                       {PurchaseLinePick::Price, "3"},
                                       {PurchaseLinePick::Amount, "6"},
                                       {PurchaseLinePick::Stock, "7"},
                                       {PurchaseLinePick::Sequence, "2"}});
}

// The open lines are read from their own index, with or without a seed:
// never a walk of every order or every line of the history.
TEST_F(PurchaseStore, OpenLinesAreReadFromTheirIndex)
{
    SKIP_ON_SERVER("the steps and index names of the file engine's own query plan");
    for (bool seeded : {true, false}) {
        // The seeded statement takes one bound value and the other none. Only the plan is looked
        // at, not the rows.
        const db::Statement s{purchases::openLinesSql(seeded), seeded ? QVariantList{QString("")} : QVariantList{}};
        const QStringList plan = planOf(s);
        SCOPED_TRACE(plan.join(QLatin1Char('\n')).toStdString());
        // Exactly one step may use the index, and a step that scans must be scanning that same
        // index, so a full walk of a table fails the test.
        EXPECT_EQ(plan.filter(QStringLiteral("USING INDEX 採購明細資料_未入")).size(), 1);
        for (const QString &step : plan)
            if (step.startsWith(QStringLiteral("SCAN "))) {
                EXPECT_TRUE(step.contains(QStringLiteral("採購明細資料_未入"))) << step.toStdString();
            }
    }
}

TEST_F(PurchaseStore, RemarksKeepOneRowAndLeadingSpaces)
{
    // With no row stored, the remarks read as empty. With two rows the first one counts, and
    // saving leaves a single row in their place.
    EXPECT_EQ(purchases::storedRemarks()[0], QString());
    insertRow(QStringLiteral("採購備註預設"), {QStringLiteral("備註1")}, {QStringLiteral("first")});
    insertRow(QStringLiteral("採購備註預設"), {QStringLiteral("備註1")}, {QStringLiteral("second")});
    EXPECT_EQ(purchases::storedRemarks()[0], QStringLiteral("first"));
    std::array<QString, 8> r;
    r[0] = QStringLiteral("  貨到付款  ");
    purchases::saveRemarks(r);
    EXPECT_EQ(countRows(QStringLiteral("採購備註預設")), 1);
    // Trailing blanks are cut while leading ones stay, since they indent the printed remark.
    EXPECT_EQ(purchases::storedRemarks()[0], QStringLiteral("  貨到付款"));
    EXPECT_EQ(purchases::storedRemarks()[7], QString());
}

}  // namespace
