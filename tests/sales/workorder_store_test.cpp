/*
 * Drives the work order store against a temporary database and checks both what it returns and
 * what lands in the tables. Typed documents go in through the save, copy and convert calls, come
 * back through read or show, and are compared field by field or by row counts taken straight from
 * SQL. To prove that a write over several tables is all or nothing, the tests make one late table
 * refuse its write and then count the rows again. The pinned date and the seeded customer decide
 * the numbers and prices expected, so changing the fixture changes many expectations.
 */
#include <gtest/gtest.h>

#include "core/roc_dates.h"
#include "core/store_error.h"
#include "platform/db/db.h"
#include "sales/workorder_store.h"
#include "tests/support/refuse_writes.h"
#include "tests/support/support.h"

namespace {

// The delivery lines. A row here follows a renamed order, blocks its deletion and leads to its
// newest delivery note.
const QString kDelivery = QStringLiteral("送貨明細資料");

// A fresh database with one customer and its product, on 2024-05-03 (113/05/03).
class WorkOrderStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Order numbers begin with the ROC year and month of today, so pinning the day makes the
        // first saved order 113050001 in each test.
        setTodayForTests(QDate(2024, 5, 3));
        // The rate is stored as the percentage text 5; show() hands it back as the fraction 0.05.
        insertRow(QStringLiteral("客戶資料"),
                  {QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱"), QStringLiteral("發票稅率"), QStringLiteral("結帳日")},
                  {QStringLiteral("C001"), QStringLiteral("大華"), QStringLiteral("5"), QStringLiteral("25")});
        // P1 starts without a sale price, so a price found there later came from saving an order.
        insertRow(QStringLiteral("產品資料"), {QStringLiteral("產品代號"), QStringLiteral("產品名稱"), QStringLiteral("客戶代號")},
                  {QStringLiteral("P1"), QStringLiteral("貼紙"), QStringLiteral("C001")});
    }
    // The null date replaces the pinned day, so that it does not carry over into tests that run
    // later in the same process.
    void TearDown() override { setTodayForTests(QDate()); }
    // Built with the fixture object, before SetUp runs, and destroyed after TearDown, so the
    // folder is there for the inserts above.
    TempDataFolder data;
};

// Leaving out paid gives an empty text, which the store must read back as empty and not as 0.
// Vendor and payment month are the same for each line.
QVariantMap processing(const QString &kind, const QString &cost, const QString &paid = QString())
{
    return {{QStringLiteral("種類"), kind}, {QStringLiteral("廠商代號"), QStringLiteral("V1")}, {QStringLiteral("費用"), cost},
            {QStringLiteral("付款年月"), QStringLiteral("11304")}, {QStringLiteral("已付金額"), paid}};
}

// The subtotal is fixed at 3 and does not follow quantity times price. The line has no paid amount
// at all, which the copy test relies on when it expects 0 there.
QVariantMap purchase(const QString &name, const QString &qty, const QString &price)
{
    return {{QStringLiteral("產品名稱"), name}, {QStringLiteral("數量"), qty}, {QStringLiteral("單價"), price},
            {QStringLiteral("小計"), QStringLiteral("3")}, {QStringLiteral("付款年月"), QStringLiteral("11304")}};
}

// An order as the screen hands it over: boxes as typed, every side record
// and both line lists.
Document order(const QString &number = QString())
{
    // The boxes hold what a user might type, to exercise the clean-up on saving: spaces around the
    // name, a unit after a number (500 張 becomes 500) and a text without any number (abc becomes
    // 0).
    Document d;
    d.header = {{orders::kNumber, number},
                {orders::kDate, QStringLiteral("1130503")},
                {QStringLiteral("客戶代號"), QStringLiteral("C001")},
                {QStringLiteral("產品代號"), QStringLiteral("P1")},
                {QStringLiteral("品名"), QStringLiteral(" 貼紙 ")},
                {QStringLiteral("數量"), QStringLiteral("500 張")},
                {QStringLiteral("單價"), QStringLiteral("12.5 元")},
                {QStringLiteral("合計"), QStringLiteral("6250")},
                {QStringLiteral("印刷度數"), QStringLiteral("abc")},
                {QStringLiteral("新版"), true},
                {QStringLiteral("刀模型狀3"), true},
                {QStringLiteral("報價單號"), QStringLiteral("113040001")}};
    // Three lines of falling completeness: cost and paid amount, neither of them, and an empty
    // map. The last one still counts as a line and must take up a row.
    d.lines = {processing(QStringLiteral("燙金"), QStringLiteral("300元"), QStringLiteral("300")),
               processing(QStringLiteral("上光"), QString()), QVariantMap()};
    // Fractions that binary floating point holds exactly, so the test can compare them with plain
    // equality after the round trip.
    d.sideLines[orders::kPurchases] = {purchase(QStringLiteral("盒"), QStringLiteral("2.5"), QStringLiteral("0.125"))};
    d.sideRows[orders::kDetails] = {{QStringLiteral("種"), QStringLiteral("2")},
                                    {QStringLiteral("貼紙"), true},
                                    {QStringLiteral("紙寬4"), QStringLiteral("12.50")},
                                    {QStringLiteral("刀模型狀8"), true},
                                    {QStringLiteral("客戶單號"), QStringLiteral("PO-9")}};
    // The subtotal 250 deliberately differs from 2 times 150, so reading 250 back shows that the
    // typed value is stored and not recalculated.
    d.sideRows[orders::kCharges] = {{QStringLiteral("其他_名稱1"), QStringLiteral("打樣")},
                                    {QStringLiteral("其他_數量1"), QStringLiteral("2")},
                                    {QStringLiteral("其他_單價1"), QStringLiteral("150")},
                                    {QStringLiteral("其他_小計1"), QStringLiteral("250")},
                                    {QStringLiteral("其他1"), QStringLiteral("運費")}};
    d.sideRows[orders::kOutsourced] = {{QStringLiteral("顏色7"), QStringLiteral("紅")}};
    return d;
}

// Reads one value past the store, so an expectation does not depend on the store's own reading
// code. Queries without a where clause rely on the table holding a single row.
QString text(const QString &sql, const QVariantList &params = {}) { return db::scalar(sql, params).toString(); }

// An empty result means that nothing was thrown, so comparing with an expected message also fails
// when the call wrongly succeeds. Exceptions other than DbError pass through and fail the test.
QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DbError &e) {
        return e.text();
    }
    return QString();
}

// How many rows each table of an order holds under the number.
QList<int> rowsUnder(const QString &number)
{
    // The position in the list matters: header, details, charges, outsourced, processing lines,
    // purchase lines, ganged items. An order saved from order() gives 1, 1, 1, 1, 3, 1, 0.
    QList<int> out;
    for (const QString &t : {orders::kTable, orders::kDetails, orders::kCharges, orders::kOutsourced, orders::kProcessing,
                             orders::kPurchases, orders::kGanged})
        out << countRows(t, QStringLiteral("工單單號 = ?"), {number});
    return out;
}

void addGanged(const QString &number, int seq)
{
    // Inserted directly because order() carries no ganged items. The delivered quantity 5 and the
    // flag Y differ from the 0 and N a copy must get, so a missing reset shows up.
    insertRow(orders::kGanged,
              {QStringLiteral("工單單號"), QStringLiteral("序"), QStringLiteral("品名"), QStringLiteral("已出數量"), QStringLiteral("送清")},
              {number, seq, QStringLiteral("合%1").arg(seq), 5, QStringLiteral("Y")});
}

}  // namespace

// Covers the full round trip: what was typed is saved, read back in its cleaned form, then saved
// again unchanged to show that a second pass alters no side record and no line.
TEST_F(WorkOrderStore, SavesAndReadsBackEverySideRecordAndBothLineLists)
{
    const QString n = orders::save(order(), SaveRequest::forNew());
    EXPECT_EQ(n, QStringLiteral("113050001"));

    const std::optional<orders::Shown> shown = orders::show(n);
    // An assert and not an expect, because the lines below dereference the optional, and d refers
    // to the document inside it.
    ASSERT_TRUE(shown);
    const Document &d = shown->doc;
    EXPECT_EQ(d.header.value(QStringLiteral("品名")).toString(), QStringLiteral("貼紙"));
    EXPECT_EQ(d.header.value(QStringLiteral("數量")).toDouble(), 500);
    EXPECT_EQ(d.header.value(QStringLiteral("單價")).toDouble(), 12.5);
    EXPECT_EQ(d.header.value(QStringLiteral("印刷度數")).toDouble(), 0);
    // Tick boxes come back as the texts 1 and 0. 新刀 was not handed over at all and still reads as
    // 0.
    EXPECT_EQ(d.header.value(QStringLiteral("新版")).toString(), QStringLiteral("1"));
    EXPECT_EQ(d.header.value(QStringLiteral("新刀")).toString(), QStringLiteral("0"));
    EXPECT_EQ(d.header.value(QStringLiteral("刀模型狀3")).toInt(), 1);
    // The document did not carry this flag; a new order starts as not fully delivered.
    EXPECT_EQ(d.header.value(QStringLiteral("送清")).toString(), QStringLiteral("N"));

    const QVariantMap details = d.sideRows.value(orders::kDetails);
    EXPECT_EQ(details.value(QStringLiteral("貼紙")).toString(), QStringLiteral("1"));
    EXPECT_EQ(details.value(QStringLiteral("單排出")).toString(), QStringLiteral("0"));
    EXPECT_EQ(details.value(QStringLiteral("刀模型狀8")).toInt(), 1);
    // The trailing zero survives, so this column is kept as text and not turned into the number
    // 12.5.
    EXPECT_EQ(details.value(QStringLiteral("紙寬4")).toString(), QStringLiteral("12.50"));
    EXPECT_EQ(details.value(QStringLiteral("客戶單號")).toString(), QStringLiteral("PO-9"));
    const QVariantMap charges = d.sideRows.value(orders::kCharges);
    EXPECT_EQ(charges.value(QStringLiteral("其他_小計1")).toString(), QStringLiteral("250"));
    EXPECT_EQ(charges.value(QStringLiteral("其他_數量6")).toString(), QStringLiteral("0"));  // a number's text, never empty
    EXPECT_EQ(charges.value(QStringLiteral("刀費")).toString(), QString());               // as typed
    EXPECT_EQ(d.sideRows.value(orders::kOutsourced).value(QStringLiteral("顏色7")).toString(), QStringLiteral("紅"));

    // Lines in sheet order, 序 1..n; an emptied counted row is a blank line.
    ASSERT_EQ(d.lines.size(), 3);
    // The cost loses its unit (300元 becomes 300), while the paid amount stays text, so an empty
    // one can be told from 0.
    EXPECT_EQ(d.lines[0].value(QStringLiteral("費用")).toDouble(), 300);
    EXPECT_EQ(d.lines[0].value(QStringLiteral("已付金額")).toString(), QStringLiteral("300"));
    EXPECT_EQ(d.lines[1].value(QStringLiteral("已付金額")).toString(), QString());
    // The empty map from order() was stored as the third row, with a sequence number and a cost of
    // 0.
    EXPECT_EQ(d.lines[2].value(QStringLiteral("序")).toInt(), 3);
    EXPECT_EQ(d.lines[2].value(QStringLiteral("費用")).toDouble(), 0);
    const QList<QVariantMap> bought = d.sideLines.value(orders::kPurchases);
    ASSERT_EQ(bought.size(), 1);
    EXPECT_EQ(bought[0].value(QStringLiteral("數量")).toDouble(), 2.5);
    EXPECT_EQ(bought[0].value(QStringLiteral("單價")).toDouble(), 0.125);

    // The product's sale price follows the order; the screen's companions.
    EXPECT_EQ(text(QStringLiteral("select 售價 from 產品資料 where 產品代號 = 'P1'")), QStringLiteral("12.5"));
    ASSERT_TRUE(shown->customer);
    EXPECT_EQ(shown->customer->shortName, QStringLiteral("大華"));
    EXPECT_DOUBLE_EQ(shown->customer->taxRate, 0.05);
    EXPECT_EQ(shown->customer->closingDay, QStringLiteral("25"));
    EXPECT_FALSE(shown->ganged);
    EXPECT_TRUE(shown->newestDelivery.isEmpty());

    // Saved again as shown, nothing changes.
    orders::save(d, SaveRequest::forEdit(n));
    // Read afresh so that the comparison is with the stored rows and not with the document just
    // passed in.
    const std::optional<Document> again = orders::store().read(n);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->sideRows, d.sideRows);
    EXPECT_EQ(again->lines, d.lines);
    EXPECT_EQ(again->sideLines, d.sideLines);
}

TEST_F(WorkOrderStore, AnOrderWithoutSideRowsReadsEmptyValuesNeverAnotherOrders)
{
    orders::save(order(), SaveRequest::forNew());
    // Writes the header row alone, which leaves this order without side rows. The order saved just
    // before has them, so a read that picked up the wrong row would show its values here.
    insertRow(orders::kTable, {orders::kNumber, QStringLiteral("客戶代號"), QStringLiteral("品名")},
              {QStringLiteral("113040001"), QStringLiteral("C001"), QStringLiteral("舊單")});

    // The spaces around the number are ignored when the order is looked up.
    const std::optional<Document> bare = orders::store().read(QStringLiteral(" 113040001 "));
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->lines.isEmpty());
    EXPECT_TRUE(bare->sideLines.value(orders::kPurchases).isEmpty());
    for (const QString &table : {orders::kDetails, orders::kCharges, orders::kOutsourced}) {
        ASSERT_TRUE(bare->sideRows.contains(table));
        const QVariantMap row = bare->sideRows.value(table);
        // A missing side row still yields an entry for each of its columns, all of them empty, so
        // callers need not handle an absent key.
        EXPECT_EQ(row.keys().size(), orders::sideColumns(table).size()) << table.toStdString();
        for (const QVariant &v : row)
            EXPECT_EQ(v.toString(), QString()) << table.toStdString();
    }
    // Saved as shown, it gets side rows of its own and the other order keeps its own.
    orders::save(*bare, SaveRequest::forEdit(QStringLiteral("113040001")));
    // The three side rows now exist. The last three counts stay 0 because the document had no
    // lines, and saving does not invent any.
    EXPECT_EQ(rowsUnder(QStringLiteral("113040001")), (QList<int>{1, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(text(QStringLiteral("select 客戶單號 from 訂單資料1 where 工單單號 = '113050001'")), QStringLiteral("PO-9"));

    // An unknown number gives an empty optional, not an error.
    EXPECT_FALSE(orders::store().read(QStringLiteral("113049999")));
    EXPECT_FALSE(orders::show(QStringLiteral("113049999")));
}

TEST_F(WorkOrderStore, AnEditKeepsTheDeliveredFlagAndACompletionDateSetMeanwhile)
{
    const QString n = orders::save(order(), SaveRequest::forNew());
    // Read before the update below, so this copy still holds the flag N and no completion date, as
    // a screen left open would.
    Document shown = *orders::store().read(n);
    // A delivery saved on another workstation while the order stands on screen.
    db::execute(QStringLiteral("update 訂單資料 set 送清 = 'Y', 完工日期 = '1130510' where 工單單號 = ?"), {n});

    // The stale document is saved as it is. The flag and the date written meanwhile must win over
    // its old values.
    orders::save(shown, SaveRequest::forEdit(n));
    EXPECT_EQ(text(QStringLiteral("select 送清 || '/' || 完工日期 from 訂單資料")), QStringLiteral("Y/1130510"));

    // A date the user changes on screen is written; without the shown value it is kept.
    shown.header[QStringLiteral("完工日期")] = QStringLiteral("1130520");
    // The document still carries the empty date it was read with, and 1130520 differs from it, so
    // this counts as a change by the user and replaces the stored 1130510.
    orders::save(shown, SaveRequest::forEdit(n));
    EXPECT_EQ(text(QStringLiteral("select 完工日期 from 訂單資料")), QStringLiteral("1130520"));
    // Without the value first shown, an emptied box cannot be told from an untouched one, so the
    // stored date must stay.
    shown.header.remove(orders::kShownCompletionDate);
    shown.header[QStringLiteral("完工日期")] = QString();
    orders::save(shown, SaveRequest::forEdit(n));
    EXPECT_EQ(text(QStringLiteral("select 完工日期 from 訂單資料")), QStringLiteral("1130520"));
}

TEST_F(WorkOrderStore, RenameCarriesTheNumberIntoEveryTableOrNothing)
{
    const QString n = orders::save(order(), SaveRequest::forNew());
    // Serves twice: its number is the occupied target of a refused rename, and its rows must come
    // through the successful rename untouched.
    const QString other = orders::save(order(), SaveRequest::forNew());
    addGanged(n, 1);
    addGanged(n, 2);
    // One row in each of three tables that lie outside the order itself but refer to it by number;
    // the rename has to reach these as well.
    insertRow(kDelivery, {QStringLiteral("送貨單號"), QStringLiteral("序"), orders::kNumber}, {QStringLiteral("D1"), 1, n});
    insertRow(QStringLiteral("產品入庫資料"), {QStringLiteral("入庫單號"), orders::kNumber}, {QStringLiteral("I1"), n});
    insertRow(QStringLiteral("產品出庫資料"), {QStringLiteral("出庫單號"), orders::kNumber}, {QStringLiteral("O1"), n});
    const QString renamed = QStringLiteral("113050077");
    auto cascaded = [](const QString &number) {
        return QList<int>{countRows(kDelivery, QStringLiteral("工單單號 = ?"), {number}),
                          countRows(QStringLiteral("產品入庫資料"), QStringLiteral("工單單號 = ?"), {number}),
                          countRows(QStringLiteral("產品出庫資料"), QStringLiteral("工單單號 = ?"), {number})};
    };
    Document doc = *orders::store().read(n);

    // A failure after the header, side rows and cascade were written (the
    // purchase lines come last) leaves everything under the old number.
    refuseWrites(QStringLiteral("refuse_purchase"), QStringLiteral("insert"), QStringLiteral("訂單採購"),
                 QStringLiteral("line refused"), QStringLiteral("new.\"產品名稱\" = 'boom'"));
    // Works on a copy, so that doc stays as read and can be used for the rename that succeeds.
    Document bad = doc;
    bad.header[orders::kNumber] = renamed;
    // This name alone meets the condition of the refusing trigger. The trigger stays in place, yet
    // the later rename passes because its purchase line has another name.
    bad.sideLines[orders::kPurchases][0][QStringLiteral("產品名稱")] = QStringLiteral("boom");
    // The second argument of forEdit confirms the rename; without it the changed number in the
    // header has no effect, as the end of this test shows.
    EXPECT_EQ(errorOf([&] { orders::save(bad, SaveRequest::forEdit(n, true)); }), QStringLiteral("line refused"));
    // Onto another order's number: refused, as written.
    bad = doc;
    bad.header[orders::kNumber] = other;
    EXPECT_EQ(errorOf([&] { orders::save(bad, SaveRequest::forEdit(n, true)); }), orders::kDuplicateMessage);
    // Both refused renames must leave the counts as they were: three processing lines, one
    // purchase line and the two ganged items added above.
    EXPECT_EQ(rowsUnder(n), (QList<int>{1, 1, 1, 1, 3, 1, 2}));
    EXPECT_EQ(cascaded(n), (QList<int>{1, 1, 1}));

    doc.header[orders::kNumber] = renamed;
    EXPECT_EQ(orders::save(doc, SaveRequest::forEdit(n, true)), renamed);
    EXPECT_EQ(rowsUnder(n), (QList<int>{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rowsUnder(renamed), (QList<int>{1, 1, 1, 1, 3, 1, 2}));
    EXPECT_EQ(cascaded(renamed), (QList<int>{1, 1, 1}));
    EXPECT_EQ(rowsUnder(other), (QList<int>{1, 1, 1, 1, 3, 1, 0}));
    EXPECT_TRUE(orders::show(renamed)->ganged);
    // Without a confirmed rename the order keeps its number.
    doc.header[orders::kNumber] = QStringLiteral("113050078");
    // The header asks for 113050078, but the save goes to the number given in the request and
    // returns that one.
    EXPECT_EQ(orders::save(doc, SaveRequest::forEdit(renamed)), renamed);
}

TEST_F(WorkOrderStore, CopyResetsItsColumnsAndTakesTheGangedItemsFromTheStoredRows)
{
    const QString n = orders::save(order(), SaveRequest::forNew());
    // Gives the source the values a copy has to clear; on a fresh order the reset could not be
    // seen.
    db::execute(QStringLiteral("update 訂單資料 set 送清 = 'Y', 完工日期 = '1130510' where 工單單號 = ?"), {n});
    addGanged(n, 1);
    addGanged(n, 2);
    Document shown = *orders::store().read(n);
    shown.header[QStringLiteral("品名")] = QStringLiteral("改過的品名");  // unsaved edit: copied as shown

    EXPECT_EQ(orders::copyRefusal(QString(), QStringLiteral("1130526")), orders::kBlankNumberMessage);
    // Ten digits, one more than the nine a typed number may have.
    EXPECT_EQ(orders::copyRefusal(QStringLiteral("1130500999"), QStringLiteral("1130526")),
              QStringLiteral("最多只可輸入9個字元!"));
    EXPECT_EQ(orders::copyRefusal(n, QStringLiteral("1130526")), orders::kDuplicateMessage);
    // ROC year 113 is 2024, a leap year, so February ends on the 29th and the 30th is refused.
    EXPECT_EQ(orders::copyRefusal(QStringLiteral("113050050"), QStringLiteral("1130230")), orders::kDateMessage);
    // A copy needs a date, whereas an ordinary save accepts an empty one.
    EXPECT_EQ(orders::copyRefusal(QStringLiteral("113050050"), QString()), orders::kDateMessage);
    // The copy runs the same checks itself and throws the message, so a caller that skips
    // copyRefusal is still stopped.
    EXPECT_EQ(errorOf([&] { orders::copy(shown, n, QStringLiteral("1130526")); }), orders::kDuplicateMessage);

    // A failure while the ganged items are copied leaves no copy at all.
    refuseWrites(QStringLiteral("refuse_gang"), QStringLiteral("insert"), QStringLiteral("訂單合版"),
                 QStringLiteral("gang refused"), QStringLiteral("new.\"工單單號\" = '113050050'"));
    // The trigger reacts to the new number alone. By the time it fires the copy is under way, so
    // zero rows in each table mean that the whole copy was rolled back.
    EXPECT_EQ(errorOf([&] { orders::copy(shown, QStringLiteral("113050050"), QStringLiteral("1130526")); }),
              QStringLiteral("gang refused"));
    EXPECT_EQ(rowsUnder(QStringLiteral("113050050")), (QList<int>{0, 0, 0, 0, 0, 0, 0}));
    // Lifted before the next step, which inserts ganged items under the same number and would be
    // refused too.
    allowWrites(QStringLiteral("refuse_gang"), QStringLiteral("訂單合版"));

    EXPECT_EQ(orders::copy(shown, QStringLiteral(" 113050050 "), QStringLiteral("1130526")), QStringLiteral("113050050"));
    const Document copy = *orders::store().read(QStringLiteral("113050050"));
    EXPECT_EQ(copy.header.value(orders::kDate).toString(), QStringLiteral("1130526"));
    // The header comes from the document on screen, including its unsaved edit, while the ganged
    // items are taken from the database.
    EXPECT_EQ(copy.header.value(QStringLiteral("品名")).toString(), QStringLiteral("改過的品名"));
    for (const char *col : {"報價單號", "完工日期"})
        EXPECT_EQ(copy.header.value(QString::fromUtf8(col)).toString(), QString()) << col;
    EXPECT_EQ(copy.header.value(QStringLiteral("送清")).toString(), QStringLiteral("N"));
    // The customer's own order number belongs to the old order and is cleared; the other details,
    // such as 種, are carried over.
    EXPECT_EQ(copy.sideRows.value(orders::kDetails).value(QStringLiteral("客戶單號")).toString(), QString());
    EXPECT_EQ(copy.sideRows.value(orders::kDetails).value(QStringLiteral("種")).toString(), QStringLiteral("2"));
    QList<QVariantMap> lines = copy.lines + copy.sideLines.value(orders::kPurchases);
    // Three processing lines and one purchase line, checked together because both kinds follow the
    // same reset.
    ASSERT_EQ(lines.size(), 4);
    for (const QVariantMap &l : lines) {
        // The source lines held 300, an empty text or no value at all; in the copy each becomes 0.
        EXPECT_EQ(l.value(QStringLiteral("已付金額")).toString(), QStringLiteral("0"));
        EXPECT_EQ(l.value(QStringLiteral("付款年月")).toString(), QStringLiteral("11306"));  // the 26th: next month
    }
    // Columns are joined without a separator and rows with a comma, so 1合10N reads as sequence 1,
    // name 合1, delivered 0, flag N. The cast keeps the quantity from printing with decimals.
    EXPECT_EQ(joinedRows(QStringLiteral("select 序, 品名, cast(已出數量 as integer), 送清 from 訂單合版 "
                                        "where 工單單號 = '113050050' order by 序")),
              QStringLiteral("1合10N,2合20N"));
    // The source stays as it was.
    const Document source = *orders::store().read(n);
    // The resets must touch the copy and not the order it was made from.
    EXPECT_EQ(source.header.value(QStringLiteral("送清")).toString(), QStringLiteral("Y"));
    EXPECT_EQ(source.lines[0].value(QStringLiteral("已付金額")).toString(), QStringLiteral("300"));
    EXPECT_EQ(source.sideRows.value(orders::kDetails).value(QStringLiteral("客戶單號")).toString(), QStringLiteral("PO-9"));
    EXPECT_EQ(countRows(orders::kGanged, QStringLiteral("工單單號 = ? and 送清 = 'Y'"), {n}), 2);
}

TEST_F(WorkOrderStore, PaymentMonthMovesADayPastThe25thOnByItsDayNumber)
{
    // Up to the 25th the month stays. After that, as many days as the day number are added: 30
    // January 2024 plus 30 days is 29 February, giving 11302, but 31 January plus 31 is 2 March,
    // giving 11303. The December cases roll over the year, and 0981226 keeps its leading zero as
    // 09901. Impossible or incomplete dates give an empty month.
    const QList<std::pair<const char *, const char *>> cases = {
        {"1130115", "11301"}, {"1130125", "11301"}, {"1130126", "11302"}, {"1130130", "11302"},
        {"1130131", "11303"}, {"1120131", "11203"}, {"1130331", "11305"}, {"1131231", "11401"},
        {"0981226", "09901"}, {"1130229", "11303"}, {"1130230", ""},      {"", ""},
        {"113013", ""},
    };
    for (const auto &[date, month] : cases)
        EXPECT_EQ(orders::paymentMonth(QString::fromLatin1(date)), QString::fromLatin1(month)) << date;
}

TEST_F(WorkOrderStore, NumbersAreOfTodaysMonthByValueAndMovesGoInNumberOrder)
{
    insertRow(orders::kTable, {orders::kNumber}, {QStringLiteral("113040777")});  // another month: no count
    EXPECT_EQ(orders::nextNumber(), QStringLiteral("113050001"));
    // The next serial is the highest one plus one, so the gap from 1 to 8 is not filled.
    insertRow(orders::kTable, {orders::kNumber}, {QStringLiteral("113050009")});
    EXPECT_EQ(orders::nextNumber(), QStringLiteral("113050010"));
    insertRow(orders::kTable, {orders::kNumber}, {QStringLiteral("113059999")});
    // Past the last four-digit serial the number widens rather than repeating one.
    EXPECT_EQ(orders::save(order(), SaveRequest::forNew()), QStringLiteral("1130510000"));
    // The highest number is found by value. As text 1130510000 sorts before 113059999, and a text
    // maximum would propose 1130510000 a second time.
    EXPECT_EQ(orders::save(order(), SaveRequest::forNew()), QStringLiteral("1130510001"));
    // A proposal another workstation took moves on; a typed number in use is refused.
    SaveRequest proposed = SaveRequest::forNew(true);
    // The flag marks the number as proposed by the program and not typed, so finding it in use
    // leads to a fresh number instead of a refusal.
    EXPECT_EQ(orders::save(order(QStringLiteral("113050009")), proposed), QStringLiteral("1130510002"));
    EXPECT_EQ(errorOf([] { orders::save(order(QStringLiteral("113050009")), SaveRequest::forNew()); }),
              orders::kDuplicateMessage);

    QString at = QStringLiteral("113050009");
    // Moving goes by the text of the number, unlike the numbering above: after 113050009 comes
    // 1130510000, and 113059999 is last. The call returns 0 and puts the new number into the
    // variable passed in.
    EXPECT_EQ(orders::store().moveNumber(at, QStringLiteral("下一筆")), 0);
    EXPECT_EQ(at, QStringLiteral("1130510000"));
    EXPECT_EQ(orders::store().move(QStringLiteral("第一筆"), QString()), QStringLiteral("113040777"));
    EXPECT_EQ(orders::store().newestNumber(), QStringLiteral("113059999"));

    // No number, no save: a numbering failure stops it with nothing written.
    DocumentStoreSpec failing = orders::store().definition();
    Document plain;  // the shared store reads no unit words
    plain.header = {{QStringLiteral("客戶代號"), QStringLiteral("C001")}, {QStringLiteral("品名"), QStringLiteral("貼紙")}};
    // The return type must be written out: a lambda that just throws is deduced as void and would
    // not fit a function that returns a QString.
    failing.nextNumber = [](db::Connection &, const QVariantMap &) -> QString { throw DbError(QStringLiteral("locked")); };
    const int before = countRows(orders::kTable);
    try {
        // Uses its own try block because the title is checked here, and errorOf hands back the
        // text alone. Reaching the next line means that the save went through, which is a failure.
        docstore::save(failing, plain, SaveRequest::forNew());
        ADD_FAILURE() << "saved without a number";
    } catch (const DbError &e) {
        EXPECT_EQ(ErrorTitle(e, QString()), orders::kNumberingTitle);
    }
    // A numbering function that returns an empty number without an error is refused as well, with
    // the message for a blank number.
    failing.nextNumber = [](db::Connection &, const QVariantMap &) { return QString(); };
    EXPECT_EQ(errorOf([&] { docstore::save(failing, plain, SaveRequest::forNew()); }), orders::kBlankNumberMessage);
    EXPECT_EQ(countRows(orders::kTable), before);
    // Of the six headers, three were inserted by hand without side rows, so there are three detail
    // rows. A half-finished save would upset one of the two counts.
    EXPECT_EQ(countRows(orders::kDetails), before - 3);
}

TEST_F(WorkOrderStore, ChecksRefuseBeforeAnythingIsWritten)
{
    Document d = order();
    // Spaces alone count as blank, since the name is trimmed before the check.
    d.header[QStringLiteral("品名")] = QStringLiteral("  ");
    EXPECT_EQ(errorOf([&] { orders::save(d, SaveRequest::forNew()); }), orders::kBlankMessage);
    d = order();
    d.header[orders::kDate] = QStringLiteral("1130231");
    EXPECT_EQ(errorOf([&] { orders::save(d, SaveRequest::forNew()); }), orders::kDateMessage);
    // An empty order date passes and is stored empty; six digits get their zero.
    d.header[orders::kDate] = QString();
    const QString n = orders::save(d, SaveRequest::forNew());
    d.header[orders::kDate] = QStringLiteral("990101");
    // An edit has to say which order it means; an empty number is refused and does not turn into a
    // new order.
    EXPECT_EQ(errorOf([&] { orders::save(d, SaveRequest::forEdit(QString())); }), orders::kBlankNumberMessage);
    orders::save(d, SaveRequest::forEdit(n));
    EXPECT_EQ(text(QStringLiteral("select 異動日期 from 訂單資料")), QStringLiteral("0990101"));
    // A product code that names no product changes no product.
    d.header[QStringLiteral("產品代號")] = QString();
    // The price changes together with the emptied product code. P1 must keep the 12.5 from the
    // first save, as the order no longer points to it.
    d.header[QStringLiteral("單價")] = QStringLiteral("99");
    orders::save(d, SaveRequest::forEdit(n));
    EXPECT_EQ(text(QStringLiteral("select 售價 from 產品資料")), QStringLiteral("12.5"));
}

TEST_F(WorkOrderStore, DeleteIsRefusedWhileDeliveredAndOtherwiseTakesEveryRowOfTheOrderOnly)
{
    const QString n = orders::save(order(), SaveRequest::forNew());
    const QString other = orders::save(order(), SaveRequest::forNew());
    // Both orders get the same extra rows, including one in a report table that rowsUnder does not
    // count, so that deleting too much shows on the second order.
    for (const QString &number : {n, other}) {
        addGanged(number, 1);
        insertRow(QStringLiteral("訂單加工報表"), {orders::kNumber, QStringLiteral("序")}, {number, 1});
    }
    insertRow(kDelivery, {QStringLiteral("送貨單號"), QStringLiteral("序"), orders::kNumber}, {QStringLiteral("D1"), 1, n});
    insertRow(QStringLiteral("產品入庫資料"), {QStringLiteral("入庫單號"), orders::kNumber}, {QStringLiteral("I1"), n});

    // The delivery line is what blocks the deletion. The stock receipt does not, since it is still
    // there when the deletion succeeds below.
    EXPECT_EQ(errorOf([&] { orders::store().remove(n); }), orders::kDeliveredRefusal);
    EXPECT_EQ(rowsUnder(n), (QList<int>{1, 1, 1, 1, 3, 1, 1}));

    // A failure half-way through deletes nothing.
    db::execute(QStringLiteral("delete from 送貨明細資料"));
    // Refusing the deletion of ganged items makes the removal fail part-way; the full counts
    // afterwards show that it runs in one transaction.
    refuseWrites(QStringLiteral("refuse_delete"), QStringLiteral("delete"), QStringLiteral("訂單合版"),
                 QStringLiteral("delete refused"));
    EXPECT_EQ(errorOf([&] { orders::store().remove(n); }), QStringLiteral("delete refused"));
    EXPECT_EQ(rowsUnder(n), (QList<int>{1, 1, 1, 1, 3, 1, 1}));
    allowWrites(QStringLiteral("refuse_delete"), QStringLiteral("訂單合版"));

    orders::store().remove(QStringLiteral(" %1 ").arg(n));
    EXPECT_EQ(rowsUnder(n), (QList<int>{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(countRows(QStringLiteral("訂單加工報表"), QStringLiteral("工單單號 = ?"), {n}), 0);
    EXPECT_EQ(countRows(QStringLiteral("產品入庫資料")), 1);  // receipts keep their number
    EXPECT_EQ(rowsUnder(other), (QList<int>{1, 1, 1, 1, 3, 1, 1}));
    EXPECT_EQ(countRows(QStringLiteral("訂單加工報表"), QStringLiteral("工單單號 = ?"), {other}), 1);
    // Removing an order that is already gone is an error and not a silent success.
    EXPECT_FALSE(errorOf([&] { orders::store().remove(n); }).isEmpty());
}

TEST_F(WorkOrderStore, ConvertAddsTheCustomersNextProductAndNamesItInTheOrderInOneTransaction)
{
    // Serials 1 and 7 leave a gap, so the expected C001-0008 shows that the highest serial plus
    // one is taken.
    for (const char *code : {"C001-0001", "C001-0007"})
        insertRow(QStringLiteral("產品資料"), {QStringLiteral("產品代號"), QStringLiteral("客戶代號")},
                  {QString::fromLatin1(code), QStringLiteral("C001")});
    Document d = order();
    // An order that names a product counts as already converted, so the code is emptied here. The
    // refusal further down uses order(n), which still names P1.
    d.header[QStringLiteral("產品代號")] = QString();
    d.header[QStringLiteral("成品尺寸")] = QStringLiteral("50x30");
    d.header[QStringLiteral("刀模尺寸1")] = QStringLiteral("12.5mm");
    // Order and product use these names for opposite directions, so conversion crosses them: the
    // order's 刀模數 3 becomes the product's 跳模數, and its 跳模數 4 becomes the product's 刀模數. The gaps
    // cross as well, 刀距 2.5 going to 跳距 and 上下模距 3 to 模距.
    d.header[QStringLiteral("刀模數")] = QStringLiteral("3");    // up-down
    d.header[QStringLiteral("跳模數")] = QStringLiteral("4");    // left-right
    d.header[QStringLiteral("刀距")] = QStringLiteral("2.5");    // up-down gap
    d.header[QStringLiteral("上下模距")] = QStringLiteral("3");  // left-right gap
    const QString n = orders::save(d, SaveRequest::forNew());
    // The number was assigned by the save and is not written back into d, yet the conversion needs
    // it to find the order row to update.
    d.header[orders::kNumber] = n;

    EXPECT_EQ(errorOf([&] { orders::convertToProduct(order(n).header); }), orders::kConvertedMessage);

    // A failure on the order row keeps the product out too.
    refuseWrites(QStringLiteral("refuse_order"), QStringLiteral("update of 產品代號"), QStringLiteral("訂單資料"),
                 QStringLiteral("order refused"));
    EXPECT_EQ(errorOf([&] { orders::convertToProduct(d.header); }), QStringLiteral("order refused"));
    // P1 and the two products added above; the new product was rolled back along with the refused
    // order update.
    EXPECT_EQ(countRows(QStringLiteral("產品資料")), 3);
    allowWrites(QStringLiteral("refuse_order"), QStringLiteral("訂單資料"));

    EXPECT_EQ(orders::convertToProduct(d.header), QStringLiteral("C001-0008"));
    EXPECT_EQ(text(QStringLiteral("select 產品代號 from 訂單資料 where 工單單號 = ?"), {n}), QStringLiteral("C001-0008"));
    // Price and size are given as 12.5 元 and 12.5mm and arrive as plain numbers. The short name
    // comes from the customer record, and stock starts at 0.
    EXPECT_EQ(joinedRows(QStringLiteral("select 產品名稱, '|', 售價, '|', 成品規格, '|', 客戶簡稱, '|', 尺寸1, '|', "
                                        "刀模數, '|', 跳模數, '|', 模距, '|', 跳距, '|', 庫存 "
                                        "from 產品資料 where 產品代號 = 'C001-0008'")),
              QStringLiteral("貼紙|12.5|50x30|大華|12.5|4|3|3|2.5|0"));
}

TEST_F(WorkOrderStore, DeliveryHandsOverTheStoredOrderAndItsNewestNoteWhenDelivered)
{
    EXPECT_FALSE(orders::deliveryHandoff(QStringLiteral("113050001")));  // a new order not yet saved
    const QString n = orders::save(order(), SaveRequest::forNew());
    // D3 and D2 share the latest date and D2 is inserted last, so the expected D3 shows that the
    // higher note number breaks the tie, not the order of insertion.
    const std::pair<const char *, const char *> notes[] = {{"D1", "1130510"}, {"D3", "1130512"}, {"D2", "1130512"}};
    for (const auto &[note, date] : notes) {
        insertRow(QStringLiteral("送貨資料"), {QStringLiteral("送貨單號"), QStringLiteral("送貨日期")},
                  {QString::fromLatin1(note), QString::fromLatin1(date)});
        insertRow(kDelivery, {QStringLiteral("送貨單號"), QStringLiteral("序"), orders::kNumber},
                  {QString::fromLatin1(note), 1, n});
    }
    // Three notes exist, but the order is not yet flagged as delivered in full, so none of them is
    // offered for opening.
    const std::optional<orders::DeliveryHandoff> open = orders::deliveryHandoff(n);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->workOrder, n);
    EXPECT_TRUE(open->openNote.isEmpty());  // not delivered in full: a new note from the order
    db::execute(QStringLiteral("update 訂單資料 set 送清 = 'Y'"));
    // The flag alone changes the answer: with Y in place, the same three notes now lead to the
    // newest one.
    EXPECT_EQ(orders::deliveryHandoff(n)->openNote, QStringLiteral("D3"));
    EXPECT_EQ(orders::deliveryStatus(n)->delivered, QStringLiteral("Y"));
    EXPECT_EQ(orders::show(n)->newestDelivery, QStringLiteral("D3"));
}
