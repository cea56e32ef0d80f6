#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "core/roc_dates.h"
#include "core/store_error.h"
#include "platform/db/db.h"
#include "core/document_store.h"
#include "core/stored_record_check.h"
#include "invoices/invoiced_note.h"
#include "platform/db/schema.h"
#include "sales/delivery_store.h"
#include "sales/workorder_store.h"
#include "tests/support/support.h"

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

// A fresh database on 2024-05-03 (113/05/03): customer C001, products P1
// (100 in stock) and P2 (50), work orders W1 and W2 with an empty completion
// date and W3 with none at all.
class DeliveryStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        setTodayForTests(QDate(2024, 5, 3));
        insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱")}, {S("C001"), S("大華")});
        for (const auto &[code, stock] : {std::pair{"P1", "100"}, std::pair{"P2", "50"}})
            insertRow(S("產品資料"), {S("產品代號"), S("庫存")}, {S(code), S(stock)});
        for (const char *w : {"W1", "W2"})
            insertRow(S("訂單資料"), {S("工單單號"), S("客戶代號"), S("完工日期"), S("送清")}, {S(w), S("C001"), QString(), S("N")});
        insertRow(S("訂單資料"), {S("工單單號"), S("客戶代號"), S("完工日期"), S("送清")}, {S("W3"), S("C001"), QVariant(), S("N")});
    }
    void TearDown() override { setTodayForTests(QDate()); }
    TempDataFolder data;
};

QVariantMap line(const char *order, const char *product, const char *qty, const char *spares = "0", const char *done = "Y")
{
    return {{S("工單單號"), S(order)}, {S("印件代號"), S(product)}, {S("印件名稱"), S("貼紙")},
            {S("數量"), S(qty)},       {S("備品"), S(spares)},      {S("單價"), S("2.5")},
            {S("送清"), S(done)}};
}

Document note(const QList<QVariantMap> &lines, const QString &number = QString())
{
    Document d;
    d.header = {{deliveries::kNumber, number}, {deliveries::kDate, S("1130420")}, {S("客戶代號"), S("C001")},
                {S("請款年月"), S("11305")},   {S("合計"), S("25")},             {S("業務員名稱"), S("老王")}};
    d.lines = lines;
    return d;
}

SaveRequest editOf(const QString &number, const QString &renameTo = QString())
{
    SaveRequest r;
    r.oldCode = number;
    r.renameConfirmed = !renameTo.isEmpty();
    return r;
}

// Saves the note as read back, with the header's number (for a rename) and
// the lines changed by `change`.
QString edit(const QString &number, const std::function<void(Document &)> &change, const QString &renameTo = QString())
{
    Document d = *deliveries::store().read(number);
    change(d);
    if (!renameTo.isEmpty())
        d.header.insert(deliveries::kNumber, renameTo);
    return deliveries::save(d, editOf(number, renameTo));
}

QString text(const QString &sql, const QVariantList &params = {}) { return db::scalar(sql, params).toString(); }
QString stock(const char *product) { return text(S("select 庫存 from 產品資料 where 產品代號 = ?"), {S(product)}); }
QString delivered(const char *order) { return text(S("select 送清 from 訂單資料 where 工單單號 = ?"), {S(order)}); }
int stockOutRows(const QString &number) { return countRows(S("產品出庫資料"), S("送貨單號 = ?"), {number}); }

QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DbError &e) {
        return e.text();
    }
    return QString();
}

}  // namespace

TEST_F(DeliveryStore, NewNoteTakesStockSetsOrdersAndWritesAStockOutRowPerLine)
{
    QVariantMap charge{{S("印件名稱"), S("運費")}, {S("數量"), S("1")}, {S("單價"), S("300")}};
    const QString n = deliveries::save(note({line("W1", "P1", "10", "2"), line("W2", "P2", "5", "0", "N"), charge,
                                             line("W3", "", "1")}),
                                       SaveRequest::forNew());
    EXPECT_EQ(n, S("113050001"));
    EXPECT_EQ(stock("P1"), S("88"));
    EXPECT_EQ(stock("P2"), S("45"));
    EXPECT_EQ(delivered("W1"), S("Y"));
    EXPECT_EQ(delivered("W2"), S("N"));
    // An empty and a Null completion date both take the note's date.
    for (const char *w : {"W1", "W2", "W3"})
        EXPECT_EQ(text(S("select 完工日期 from 訂單資料 where 工單單號 = ?"), {S(w)}), S("1130420")) << w;

    const Document stored = *deliveries::store().read(n);
    ASSERT_EQ(stored.lines.size(), 4);
    EXPECT_EQ(stored.header.value(S("司機")).toString(), S("老王"));
    for (int i = 0; i < 4; ++i) {
        const QVariantMap &l = stored.lines[i];
        EXPECT_EQ(l.value(S("原資料")).toString(), S("Y"));
        const QString out = l.value(S("出庫單號")).toString();
        EXPECT_EQ(out, S("11305000%1").arg(i + 1));
        EXPECT_EQ(db::scalar(S("select 原出庫數量 from 產品出庫資料 where 出庫單號 = ? and 送貨單號 = ? and 備註 = ?"),
                             {out, n, S("送貨單號: ") + n})
                      .toDouble(),
                  l.value(S("數量")).toDouble() + l.value(S("備品")).toDouble());
    }
    // The extra charge has its row with no product.
    EXPECT_EQ(text(S("select 產品代號 from 產品出庫資料 where 出庫單號 = '113050003'")), QString());
}

TEST_F(DeliveryStore, EditFollowsTheStoredRows)
{
    const QString n = deliveries::save(note({line("W1", "P1", "10", "2"), line("W2", "P2", "5")}), SaveRequest::forNew());
    EXPECT_EQ(delivered("W2"), S("Y"));

    // Unchanged: nothing moves.
    edit(n, [](Document &) {});
    EXPECT_EQ(stock("P1"), S("88"));
    EXPECT_EQ(stock("P2"), S("45"));
    EXPECT_EQ(stockOutRows(n), 2);

    // Quantity down, a line removed, a line added.
    edit(n, [](Document &d) {
        d.lines[0].insert(S("數量"), S("7"));
        d.lines.removeAt(1);
        d.lines << line("W3", "P2", "4", "1");
    });
    EXPECT_EQ(stock("P1"), S("91"));
    EXPECT_EQ(stock("P2"), S("45"));
    EXPECT_EQ(delivered("W2"), S("N"));
    EXPECT_EQ(delivered("W3"), S("Y"));
    EXPECT_EQ(stockOutRows(n), 2);
    EXPECT_EQ(text(S("select 原出庫數量 from 產品出庫資料 where 出庫單號 = '113050001'")), S("9"));
    EXPECT_EQ(countRows(S("產品出庫資料"), S("出庫單號 = '113050002'")), 0);

    // Quantity up, and the product of a line changed.
    edit(n, [](Document &d) {
        d.lines[0].insert(S("數量"), S("20"));
        d.lines[1].insert(S("印件代號"), S("P1"));
    });
    EXPECT_EQ(stock("P1"), S("73"));
    EXPECT_EQ(stock("P2"), S("50"));
    EXPECT_EQ(stockOutRows(n), 2);
}

// An edit puts the stored note's stock back and takes the new in one write:
// the stock must read as two separate moves leave it (each written as
// text), also for a product named in another case.
TEST_F(DeliveryStore, AnEditLeavesTheStockAsPuttingBackThenTakingAgainWould)
{
    db::execute(S("update 產品資料 set 庫存 = '0.3' where 產品代號 = 'P1'"));
    const QString n = deliveries::save(note({line("W1", "p1", "0.2")}), SaveRequest::forNew());
    EXPECT_EQ(stock("P1"), S("0.1"));
    // Back to 0.3 as text, then 0.3 taken: 0, where adding up the moves
    // first would leave a binary residue.
    edit(n, [](Document &d) { d.lines[0].insert(S("數量"), S("0.3")); });
    EXPECT_EQ(stock("P1"), S("0"));
    // A product no longer on the note only gets its stock back.
    edit(n, [](Document &d) { d.lines[0].insert(S("印件代號"), S("P2")); });
    EXPECT_EQ(stock("P1"), S("0.3"));
    EXPECT_EQ(stock("P2"), S("49.7"));
}

TEST_F(DeliveryStore, ALineWhoseStockOutRowIsGoneIsTakenOnceAndGetsARowAgain)
{
    const QString n = deliveries::save(note({line("W1", "P1", "10")}), SaveRequest::forNew());
    // The issue form deletes the row and puts its stock back.
    db::execute(S("delete from 產品出庫資料"));
    db::execute(S("update 產品資料 set 庫存 = '100' where 產品代號 = 'P1'"));
    for (int i = 0; i < 2; ++i) {
        edit(n, [](Document &) {});
        EXPECT_EQ(stock("P1"), S("90"));
        EXPECT_EQ(stockOutRows(n), 1);
    }
}

TEST_F(DeliveryStore, AnOrderDeliveredByTwoNotesStaysDeliveredWhileOneSaysSo)
{
    const QString a = deliveries::save(note({line("W1", "P1", "5", "0", "N")}), SaveRequest::forNew());
    const QString b = deliveries::save(note({line("W1", "P1", "5")}), SaveRequest::forNew());
    EXPECT_EQ(delivered("W1"), S("Y"));
    edit(a, [](Document &d) { d.lines[0].insert(S("數量"), S("6")); });
    EXPECT_EQ(delivered("W1"), S("Y"));
    deliveries::remove(a);
    EXPECT_EQ(delivered("W1"), S("Y"));
    deliveries::remove(b);
    EXPECT_EQ(delivered("W1"), S("N"));
    EXPECT_EQ(stock("P1"), S("100"));
}

// An order number typed in another case names the same order, on either
// engine: its flag and completion date follow the note, and its undo.
TEST_F(DeliveryStore, AnOrderNamedInAnotherCaseIsTheSameOrder)
{
    const QString a = deliveries::save(note({line("w1", "P1", "5"), line("w2", "P2", "1", "0", "N")}),
                                       SaveRequest::forNew());
    EXPECT_EQ(delivered("W1"), S("Y"));
    EXPECT_EQ(delivered("W2"), S("N"));
    EXPECT_EQ(text(S("select 完工日期 from 訂單資料 where 工單單號 = 'W2'")), S("1130420"));
    const QString b = deliveries::save(note({line("W2", "P2", "1")}), SaveRequest::forNew());
    EXPECT_EQ(delivered("W2"), S("Y"));
    edit(a, [](Document &d) { d.lines.removeAt(0); });
    EXPECT_EQ(delivered("W1"), S("N"));
    EXPECT_EQ(delivered("W2"), S("Y"));
    deliveries::remove(b);
    EXPECT_EQ(delivered("W2"), S("N"));
}

TEST_F(DeliveryStore, RenumberCarriesTheNumberAlong)
{
    const QString n = deliveries::save(note({line("W1", "P1", "10")}), SaveRequest::forNew());
    const QString other = deliveries::save(note({}), SaveRequest::forNew());
    insertRow(S("發票列印作業"), {S("發票號碼"), S("送貨單號")}, {S("AB12345678"), n});
    insertRow(S("收款銷帳明細"), {S("銷帳單號"), S("序"), S("送貨單號")}, {S("R1"), 1, n});

    EXPECT_EQ(errorOf([&] { edit(n, [](Document &) {}, other); }), deliveries::kDuplicateMessage);
    EXPECT_EQ(stock("P1"), S("90"));

    EXPECT_EQ(edit(n, [](Document &) {}, S("D-1")), S("D-1"));
    EXPECT_FALSE(deliveries::store().read(n));
    EXPECT_EQ(stock("P1"), S("90"));
    EXPECT_EQ(stockOutRows(S("D-1")), 1);
    EXPECT_EQ(text(S("select 備註 from 產品出庫資料")), S("送貨單號: D-1"));
    EXPECT_EQ(text(S("select 送貨單號 from 發票列印作業")), S("D-1"));
    EXPECT_EQ(text(S("select 送貨單號 from 收款銷帳明細")), S("D-1"));
}

TEST_F(DeliveryStore, DeleteReversesEverythingInOneGo)
{
    const QString n = deliveries::save(note({line("W1", "P1", "10", "2"), line("W1", "P1", "3")}), SaveRequest::forNew());
    insertRow(S("發票列印作業"), {S("發票號碼"), S("送貨單號")}, {S("AB12345678"), n});
    insertRow(S("送貨資料報表"), {S("送貨單號"), S("序")}, {n, 1});
    deliveries::remove(n);
    EXPECT_FALSE(deliveries::store().read(n));
    EXPECT_EQ(countRows(deliveries::kLineTable), 0);
    EXPECT_EQ(countRows(S("送貨資料報表")), 0);
    EXPECT_EQ(stockOutRows(n), 0);
    EXPECT_EQ(stock("P1"), S("100"));
    EXPECT_EQ(delivered("W1"), S("N"));
    EXPECT_EQ(text(S("select 送貨單號 from 發票列印作業")), QString());
}

TEST_F(DeliveryStore, DeleteIsRefusedForAnEmptyNumberAndWhileMoneyIsReceived)
{
    const QString n = deliveries::save(note({line("W1", "P1", "10")}), SaveRequest::forNew());
    EXPECT_EQ(errorOf([] { deliveries::remove(S(" ")); }), deliveries::kBlankNumberMessage);

    db::execute(S("update 送貨資料 set 已收金額 = 10"));
    EXPECT_EQ(errorOf([&] { deliveries::remove(n); }), deliveries::kReceivedRefusal);
    db::execute(S("update 送貨資料 set 已收金額 = 0"));
    // A write-off line applying money or a discount keeps the note.
    for (const char *column : {"本次沖帳", "折讓金額"}) {
        insertRow(S("收款銷帳明細"), {S("銷帳單號"), S("序"), S("送貨單號"), S(column)}, {S("R1"), 1, n, 0.01});
        EXPECT_EQ(errorOf([&] { deliveries::remove(n); }), deliveries::kReceivedRefusal) << column;
        db::execute(S("delete from 收款銷帳明細"));
    }
    EXPECT_TRUE(deliveries::store().read(n));
    EXPECT_EQ(stock("P1"), S("90"));
    // Lines of 0 and a binary residue of a settled amount receive nothing:
    // the note goes, and its lines of 0 with it.
    insertRow(S("收款銷帳明細"), {S("銷帳單號"), S("序"), S("送貨單號")}, {S("R1"), 1, n});
    insertRow(S("收款銷帳明細"), {S("銷帳單號"), S("序"), S("送貨單號"), S("本次沖帳")}, {S("R2"), 1, n, 1e-9});
    insertRow(S("收款銷帳明細"), {S("銷帳單號"), S("序"), S("送貨單號")}, {S("R2"), 2, S("OTHER")});
    db::execute(S("update 送貨資料 set 已收金額 = -5.7e-14"));
    deliveries::remove(n);
    EXPECT_FALSE(deliveries::store().read(n));
    EXPECT_EQ(countRows(S("收款銷帳明細")), 1);
    EXPECT_EQ(stock("P1"), S("100"));
}

TEST_F(DeliveryStore, NumbersByNumericSerialAndSharesTheStockOutSequence)
{
    insertRow(deliveries::kTable, {deliveries::kNumber}, {S("113059999")});
    insertRow(deliveries::kTable, {deliveries::kNumber}, {S("1130510000")});
    insertRow(deliveries::kTable, {deliveries::kNumber}, {S("11305abcd")});
    // A finished-goods issue made earlier this month.
    insertRow(deliveries::kStockOutTable, {deliveries::kStockOutNumber}, {S("113050041")});

    const QString n = deliveries::save(note({line("W1", "P1", "1")}), SaveRequest::forNew());
    EXPECT_EQ(n, S("1130510001"));
    EXPECT_EQ(deliveries::store().read(n)->lines[0].value(S("出庫單號")).toString(), S("113050042"));
}

TEST_F(DeliveryStore, RefusalsStoreNothing)
{
    deliveries::save(note({}, S("D1")), SaveRequest::forNew());
    struct Case {
        const char *column, *value;
        QString message;
    } cases[] = {{"送貨單號", "D1", deliveries::kDuplicateMessage},
                 {"客戶代號", " ", deliveries::kBlankMessage},
                 {"請款年月", "", deliveries::kBlankMessage},
                 {"請款年月", "11313", deliveries::kBillingMonthMessage},
                 {"送貨日期", "1130231", deliveries::kDateMessage}};
    for (const Case &c : cases) {
        Document d = note({line("W1", "P1", "10")});
        d.header.insert(S(c.column), S(c.value));
        EXPECT_EQ(errorOf([&] { deliveries::save(d, SaveRequest::forNew()); }), c.message) << c.column;
    }
    EXPECT_EQ(countRows(deliveries::kTable), 1);
    EXPECT_EQ(stock("P1"), S("100"));
    EXPECT_EQ(delivered("W1"), S("N"));
    EXPECT_EQ(countRows(deliveries::kStockOutTable), 0);
}

TEST_F(DeliveryStore, ANoteWhosePrintedInvoiceIsValidIsNotDeleted)
{
    const struct {
        const char *what, *printed, *voided;
        bool refused;
    } cases[] = {{"printed, valid", "Y", "N", true},
                 {"printed, 作廢 empty counts as valid", "Y", "", true},
                 {"printed, void", "Y", "Y", false},
                 {"not printed", "N", "N", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString n = deliveries::save(note({line("W1", "P1", "10")}), SaveRequest::forNew());
        insertRow(S("發票列印作業"), {S("發票號碼"), S("送貨單號"), S("列印"), S("作廢")},
                  {S("AB1%1").arg(n), n, S(c.printed), S(c.voided)});
        try {
            deliveries::remove(n);
            EXPECT_FALSE(c.refused);
        } catch (const DbError &e) {
            EXPECT_TRUE(c.refused);
            EXPECT_EQ(e.text(), deliveries::kPrintedInvoiceRefusal);
            EXPECT_EQ(ErrorTitle(e, S("刪除錯誤")), S("警告"));
        }
        // Refused: the note, its stock and the invoice's link as they were;
        // otherwise the invoice only loses its link.
        EXPECT_EQ(deliveries::store().read(n).has_value(), c.refused);
        EXPECT_EQ(stock("P1"), c.refused ? S("90") : S("100"));
        EXPECT_EQ(text(S("select 送貨單號 from 發票列印作業 where 發票號碼 = ?"), {S("AB1%1").arg(n)}),
                  c.refused ? n : QString());
        db::execute(S("delete from 發票列印作業"));
        if (c.refused)
            deliveries::remove(n);
    }
}

TEST_F(DeliveryStore, ANoteWhosePrintedInvoiceIsValidKeepsItsLinesAndAmountsButTakesItsRemarks)
{
    // 9800/490/10290 invoiced: 392 at 25 on W1 of P1.
    const auto invoiced = [] {
        Document d = note({line("W1", "P1", "392"), line("W2", "P2", "1")});
        d.lines[0].insert(S("單價"), S("25"));
        d.lines[0].insert(S("小計"), S("9800"));
        d.lines[1].insert(S("單價"), S("0"));
        d.header.insert(S("合計"), S("9800"));
        d.header.insert(S("稅額"), S("490"));
        d.header.insert(S("總計"), S("10290"));
        return d;
    };
    using Change = std::function<void(Document &)>;
    const Change resold = [](Document &d) {
        d.lines[0].insert(S("數量"), S("385"));
        d.lines[0].insert(S("小計"), S("9625"));
        d.header.insert(S("合計"), S("9625"));
        d.header.insert(S("稅額"), S("481"));
        d.header.insert(S("總計"), S("10106"));
    };
    const Change remarks = [](Document &d) {
        d.header.insert(S("備註1"), S("請於月底前付款"));
        d.header.insert(S("備註4"), S("改"));
        d.lines[1].insert(S("備註"), S("樣品"));
        d.header.insert(S("聯絡電話"), S("02-9999"));
    };
    struct Invoice {
        const char *number, *printed, *voided;
    };
    const struct {
        const char *what;
        QList<Invoice> invoices;
        Change change;
        QString refusal;  // empty: stored
    } cases[] = {
        {"a line's quantity and the amounts", {{"AB10000001", "Y", "N"}}, resold, S("AB10000001")},
        {"a line added, two printed invoices (作廢 empty is valid)",
         {{"AB10000002", "Y", "N"}, {"AB10000001", "Y", ""}},
         [](Document &d) { d.lines << line("", "", "1"); },
         S("AB10000001、AB10000002")},
        {"a line removed", {{"AB10000001", "Y", "N"}}, [](Document &d) { d.lines.removeLast(); }, S("AB10000001")},
        {"a line's product", {{"AB10000001", "Y", "N"}},
         [](Document &d) { d.lines[1].insert(S("印件代號"), S("P1")); }, S("AB10000001")},
        {"the tax alone", {{"AB10000001", "Y", "N"}}, [](Document &d) { d.header.insert(S("稅額"), S("491")); },
         S("AB10000001")},
        {"the remarks and the rest of the header", {{"AB10000001", "Y", "N"}}, remarks, QString()},
        {"the amounts, the printed invoice void", {{"AB10000001", "Y", "Y"}, {"AB10000002", "N", "N"}}, resold,
         QString()},
    };
    const auto storedNote = [](const QString &n) {
        return joinedRows(S("select 合計, 稅額, 總計, 備註1, 聯絡電話 from 送貨資料 where 送貨單號 = ?"), {n})
               + QLatin1Char('|')
               + joinedRows(S("select 印件代號, 數量, 小計, 備註 from 送貨明細資料 where 送貨單號 = ? order by 序"), {n})
               + QLatin1Char('|') + stock("P1") + QLatin1Char('/') + stock("P2");
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString n = deliveries::save(invoiced(), SaveRequest::forNew());
        for (const Invoice &i : c.invoices)
            insertRow(S("發票列印作業"), {S("發票號碼"), S("送貨單號"), S("列印"), S("作廢")},
                      {S(i.number), n, S(i.printed), S(i.voided)});
        const QString before = storedNote(n);
        Document changed = *deliveries::store().read(n);
        c.change(changed);
        try {
            deliveries::save(changed, editOf(n));
            EXPECT_TRUE(c.refusal.isEmpty());
            EXPECT_NE(storedNote(n), before);
        } catch (const DbError &e) {
            ASSERT_FALSE(c.refusal.isEmpty()) << e.text().toStdString();
            EXPECT_EQ(e.text(), deliveries::printedInvoiceChangeRefusal(c.refusal.split(S("、"))));
            EXPECT_TRUE(e.text().contains(c.refusal));
            EXPECT_EQ(ErrorTitle(e, S("更新錯誤")), S("警告"));
            EXPECT_EQ(storedNote(n), before);
        }
        db::execute(S("delete from 發票列印作業"));
        deliveries::remove(n);
    }
    // Every note gone, refused or not: the stock as it started.
    EXPECT_EQ(stock("P1") + QLatin1Char('/') + stock("P2"), S("100/50"));
}

// What a printed invoice holds of its note is every line value the note's
// save compares but the remark, and the amounts: a column the note's lines
// gain is held too, or this fails.
TEST(DeliveryInvoicedNote, HoldsEveryComparedLineValueButTheRemarkAndTheAmounts)
{
    recordcheck::Shape expected = docstore::comparedShape(deliveries::store().definition());
    expected.lines->columns.removeAll(S("備註"));
    const recordcheck::Shape &held = invoices::invoicedNoteShape();
    EXPECT_EQ(held.header.table, expected.header.table);
    EXPECT_EQ(held.header.keyColumn, expected.header.keyColumn);
    EXPECT_EQ(held.header.columns, (QStringList{S("合計"), S("稅額"), S("總計")}));
    EXPECT_EQ(held.header.numericColumns, held.header.columns);
    ASSERT_TRUE(held.lines);
    EXPECT_EQ(held.lines->table, expected.lines->table);
    EXPECT_EQ(held.lines->keyColumn, expected.lines->keyColumn);
    EXPECT_EQ(held.lines->sequenceColumn, expected.lines->sequenceColumn);
    EXPECT_EQ(held.lines->columns, expected.lines->columns);
    EXPECT_EQ(held.lines->numericColumns, expected.lines->numericColumns);
}

namespace {

// A line billing one of the order's charges as the note's screen writes it.
QVariantMap chargeLine(const QString &order, const deliveries::ExtraCharge &c)
{
    return {{S("印件名稱"), c.content},        {S("數量"), c.quantity}, {S("單價"), c.price}, {S("小計"), c.amount},
            {S("送清"), S("Y")},               {deliveries::kChargeOrder, order},
            {deliveries::kChargeSequence, c.sequence}};
}

QString listed(const QList<deliveries::ExtraCharge> &charges)
{
    QStringList out;
    for (const deliveries::ExtraCharge &c : charges)
        out << c.content + QLatin1Char('=') + c.amount;
    return out.join(QLatin1Char(','));
}

}  // namespace

// Order W1 with 設計費 250 in its first entry, 刀費 700 and 版費 450: each
// is billed on one stored note of all the order's notes. The note on screen
// stands for its own stored lines; a note deleted, or a line taken off,
// gives its charge back.
TEST_F(DeliveryStore, AnOrdersChargeIsBilledOnOneStoredNoteOnly)
{
    insertRow(S("訂單另計"),
              {S("工單單號"), S("其他_名稱1"), S("其他_數量1"), S("其他_單價1"), S("其他_小計1"), S("刀費"), S("版費")},
              {S("W1"), S("設計費"), S("1"), S("250"), S("250"), S("700"), S("450")});
    const QList<deliveries::ExtraCharge> all = deliveries::extraCharges(S("W1"));
    ASSERT_EQ(listed(all), S("設計費=250,刀費=700,版費=450"));
    const deliveries::ExtraCharge die = all.at(1);

    QList<QVariantMap> lines{line("W1", "P1", "10", "0", "N")};
    for (const deliveries::ExtraCharge &c : all)
        lines << chargeLine(S("W1"), c);
    const QString first = deliveries::save(note(lines), SaveRequest::forNew());
    // The second partial delivery brings none; the first note's own screen all three.
    EXPECT_EQ(listed(deliveries::extraCharges(S("W1"))), QString());
    EXPECT_EQ(listed(deliveries::extraCharges(S("W1"), {first, {}})), S("設計費=250,刀費=700,版費=450"));
    EXPECT_EQ(listed(deliveries::extraCharges(S("w1 "), {first, {{S("W1"), die.sequence}}})), S("設計費=250,版費=450"));

    // Another note (another workstation's screen read before the first was
    // saved) billing 刀費 again: refused naming the first, nothing stored.
    const int stockOut = countRows(S("產品出庫資料"));
    const Document again = note({line("W1", "P1", "5"), chargeLine(S("W1"), die)});
    EXPECT_EQ(errorOf([&] { deliveries::save(again, SaveRequest::forNew()); }),
              deliveries::chargeBilledText(S("W1"), S("刀費"), first));
    EXPECT_EQ(countRows(deliveries::kTable), 1);
    EXPECT_EQ(countRows(S("產品出庫資料")), stockOut);
    EXPECT_EQ(stock("P1"), S("90"));
    // The first note billing it twice: refused; saved again as it is: stored.
    EXPECT_EQ(errorOf([&] { edit(first, [&](Document &d) { d.lines << chargeLine(S("W1"), die); }); }),
              deliveries::chargeTwiceText(S("W1"), S("刀費")));
    EXPECT_EQ(countRows(deliveries::kLineTable, S("送貨單號 = ?"), {first}), 4);
    EXPECT_EQ(edit(first, [](Document &) {}), first);

    // 刀費 taken off the first note goes to the second.
    edit(first, [](Document &d) { d.lines.removeAt(2); });
    EXPECT_EQ(listed(deliveries::extraCharges(S("W1"))), S("刀費=700"));
    const QString second = deliveries::save(again, SaveRequest::forNew());
    // The order renumbered takes the lines billing its charges along, and
    // cannot be deleted while a note bills one.
    db::execute(S("update 訂單資料 set 品名 = '標籤' where 工單單號 = 'W1'"));
    Document order = *orders::store().read(S("W1"));
    order.header.insert(orders::kNumber, S("W1A"));
    SaveRequest rename = editOf(S("W1"), S("W1A"));
    orders::save(order, rename);
    EXPECT_EQ(countRows(deliveries::kLineTable, S("另計工單單號 = 'W1A'")), 3);
    EXPECT_EQ(listed(deliveries::extraCharges(S("W1A"))), QString());
    edit(second, [](Document &d) { d.lines.removeAt(0); });
    edit(first, [](Document &d) { d.lines.removeAt(0); });
    EXPECT_EQ(countRows(deliveries::kLineTable, S("工單單號 = 'W1A'")), 0);
    EXPECT_EQ(errorOf([] { orders::store().remove(S("W1A")); }), orders::kDeliveredRefusal);

    // The first note deleted: its charges are to be billed again, not the second's.
    deliveries::remove(first);
    EXPECT_EQ(listed(deliveries::extraCharges(S("W1A"))), S("設計費=250,版費=450"));
}

// Notes stored before their lines named the charges they bill, upgraded on
// start: a line with neither order nor product bills the charge of its name
// of an order its note delivers, the earliest note's where two billed one
// (the second partial delivery's 急件費 again), so the order's next note is
// offered what no note billed and both notes are saved again as they are.
TEST(DeliveryUpgrade, TheChargesNotesStoredBeforeBilledAreTheirsAfterTheUpgrade)
{
    const DatabaseOfGeneration older(2);
    ASSERT_TRUE(older.made());
    const auto connection = [&] { return older.connect(); };
    {
        const auto c = connection();
        c->execute("insert into 訂單資料 (工單單號, 客戶代號) values ('W1', 'C001'), ('W2', 'C001')");
        c->execute("insert into 訂單另計 (工單單號, 其他_名稱1, 其他_小計1, 其他_名稱2, 其他_小計2, 刀費) "
                   "values ('W1', '急件費', '500', '運費', '100', '700'), ('W2', '運費', '80', '', '', '')");
        // 1: W1 with its 刀費 and 急件費, and W2 with its 運費 after W1's;
        // 2: W1 again with 急件費 again and a charge typed by hand.
        const char *lines[][5] = {{"N1", "1", "W1", "P1", "標籤"}, {"N1", "2", "", "", "刀費"},
                                  {"N1", "3", "", "", "急件費"},   {"N1", "4", "W2", "P2", "貼紙"},
                                  {"N1", "5", "", "", "運費"},     {"N1", "6", "", "", "運費"},
                                  {"N2", "1", "W1", "P1", "標籤"}, {"N2", "2", "", "", "急件費"},
                                  {"N2", "3", "", "", "打樣"}};
        for (const auto &l : lines)
            c->execute("insert into 送貨明細資料 (送貨單號, 序, 工單單號, 印件代號, 印件名稱) values (?, ?, ?, ?, ?)",
                       {QString::fromUtf8(l[0]), QString::fromUtf8(l[1]).toInt(), QString::fromUtf8(l[2]),
                        QString::fromUtf8(l[3]), QString::fromUtf8(l[4])});
    }
    EXPECT_FALSE(older.upgrade());

    const auto c = connection();
    const RowArray r = c->select("select 送貨單號 || '/' || 序 || '=' || 另計工單單號 || '/' || 另計序 from 送貨明細資料 "
                                 "order by 送貨單號, 序");
    QStringList named;
    for (int i = 0; i < r.rowCount(); ++i)
        named << r.text(0, i);
    EXPECT_EQ(named, QStringList({"N1/1=/0", "N1/2=W1/7", "N1/3=W1/1", "N1/4=/0", "N1/5=W1/2", "N1/6=W2/1", "N2/1=/0",
                                  "N2/2=/0", "N2/3=/0"}));
    // The order's next note is offered what no stored note bills.
    QVariantList params;
    const QString unbilled = deliveries::unbilledChargeCondition(QStringLiteral("v"), {}, params);
    const RowArray left = c->select(
        QStringLiteral("select 工單單號 || ' ' || 內容 from 訂單另計1 v where %1 order by 工單單號, 序").arg(unbilled), params);
    EXPECT_EQ(left.rowCount(), 0) << left.text(0, 0).toStdString();
}
