// Finished-goods receipts and issues without the form: the stock kept by
// difference from the stored row, the issue's check inside the save, the
// issue rows of delivery notes left to the notes, the numbers shared with
// the delivery notes, the stock texts as stored, the look-ups and the query
// list.

#include <QDate>

#include <gtest/gtest.h>

#include <vector>

#include "core/roc_dates.h"
#include "core/store_error.h"
#include "masters/lookups.h"
#include "platform/db/db.h"
#include "sales/delivery_store.h"
#include "stock/finished_goods_store.h"
#include "tests/support/support.h"

using finishedgoods::Kind;

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

// 2024-05-03 (113/05).
class FinishedGoodsStore : public ::testing::Test {
protected:
    void SetUp() override { setTodayForTests(QDate(2024, 5, 3)); }
    void TearDown() override { setTodayForTests(QDate()); }

    static void product(const char *code, const QVariant &stock)
    {
        insertRow(S("產品資料"), {S("產品代號"), S("產品名稱"), S("庫存")}, {S(code), S(code), stock});
    }
    static QString stock(const char *code)
    {
        return db::scalar(S("select 庫存 from 產品資料 where 產品代號 = ?"), {S(code)}).toString();
    }
    static QVariantMap values(Kind kind, const QString &number, const QString &product, const QString &quantity)
    {
        const finishedgoods::Names &n = finishedgoods::names(kind);
        return {{n.number, number}, {n.date, S("1130503")}, {S("產品代號"), product}, {S("產品名稱"), S("貼紙")},
                {n.quantity, quantity}, {S("備註"), S("r")}};
    }
    // Saves a new document or an edit of `old` (none: new); the refusal or
    // error text, empty when saved.
    static QString save(Kind kind, const QString &number, const QString &product, const QString &quantity,
                        const QString &old = QString())
    {
        try {
            finishedgoods::save(kind, values(kind, number, product, quantity),
                                old.isEmpty() ? SaveRequest::forNew() : SaveRequest::forEdit(old, number != old));
        } catch (const DbError &e) {
            return e.text();
        }
        return QString();
    }
    static QString previous(Kind kind, const QString &number)
    {
        const finishedgoods::Names &n = finishedgoods::names(kind);
        return db::scalar(QStringLiteral("select \"%1\" from \"%2\" where \"%3\" = ?").arg(n.previous, n.table, n.number), {number})
            .toString();
    }
    TempDataFolder data;
};

}  // namespace

TEST_F(FinishedGoodsStore, StockFollowsEverySaveEditAndDeleteByTheStoredRow)
{
    product("P1", S("5"));
    product("P2", S("10"));
    product("P3", S("3"));
    product("P4", S("-3"));
    product("P5", S("0"));
    product("P6", S("0"));
    // A stored issue of 5 already reflected in P4's stock of -3.
    insertRow(S("產品出庫資料"), {S("出庫單號"), S("產品代號"), S("出庫數量"), S("原出庫數量")}, {S("I4"), S("P4"), 5, 5});

    const Kind R = Kind::Receipt, I = Kind::Issue;
    struct Step {
        Kind kind;
        const char *number, *old, *product, *quantity;
        bool refused;
        const char *checked, *stock;
        const char *also = nullptr, *alsoStock = nullptr;
    } steps[] = {
        {R, "R1", nullptr, "P1", "10", false, "P1", "15"},
        {R, "R1", "R1", "P1", "12", false, "P1", "17"},
        {R, "R1", "R1", "P1", "12", false, "P1", "17"},  // saved again: no further move
        {I, "I1", nullptr, "P2", "8", false, "P2", "2"},
        {I, "I1", "I1", "P2", "10", false, "P2", "0"},  // raised to the whole stock
        {I, "I1", "I1", "P2", "11", true, "P2", "0"},   // one more: refused, nothing moved
        {I, "I1", "I1", "P2", "4", false, "P2", "6"},   // lowered: the difference comes back
        {I, "I2", nullptr, "P3", "3", false, "P3", "0"},  // exactly the stock
        {I, "I3", nullptr, "P3", "1", true, "P3", "0"},
        {I, "I4", "I4", "P4", "4", true, "P4", "-3"},  // below zero and still below after the edit
        {I, "I4", "I4", "P4", "1", false, "P4", "1"},  // ends at zero or above
        {R, "R2", nullptr, "P5", "7", false, "P5", "7"},
        {R, "R2", "R2", "P6", "2", false, "P5", "0", "P6", "2"},  // another product: each takes its own
        {R, "R3", nullptr, "", "9", false, "P1", "17"},           // no product: nothing moves
        {I, "I5", nullptr, "NOPE", "99", false, "P1", "17"},      // names no product: no check, no move
        {R, "R4", nullptr, "P1", "", false, "P1", "17"},          // an empty quantity is 0
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.number) + " " + s.quantity);
        const QString result = save(s.kind, S(s.number), S(s.product), S(s.quantity), s.old ? S(s.old) : QString());
        EXPECT_EQ(result, s.refused ? finishedgoods::kStockRefusal : QString());
        EXPECT_EQ(stock(s.checked), S(s.stock));
        if (s.also) {
            EXPECT_EQ(stock(s.also), S(s.alsoStock));
        }
    }
    EXPECT_EQ(countRows(S("產品出庫資料"), S("出庫單號 = 'I3'")), 0);
    EXPECT_EQ(previous(I, S("I1")), S("4"));
    EXPECT_EQ(previous(I, S("I4")), S("1"));
    EXPECT_EQ(previous(R, S("R4")), S("0"));

    // A save that changes anything but the quantity moves nothing.
    QVariantMap other = values(R, S("R1"), S("P1"), S("12"));
    other[S("備註")] = S("改");
    other[S("工單單號")] = S("W9");
    finishedgoods::save(R, other, SaveRequest::forEdit(S("R1")));
    EXPECT_EQ(stock("P1"), S("17"));

    finishedgoods::store(R).remove(S("R1"));
    EXPECT_EQ(stock("P1"), S("5"));
    finishedgoods::store(I).remove(S("I1"));
    EXPECT_EQ(stock("P2"), S("10"));
}

TEST_F(FinishedGoodsStore, TwoWorkstationsEditingOneIssueNeverDriftTheStock)
{
    product("P1", S("100"));
    ASSERT_TRUE(save(Kind::Issue, S("I1"), S("P1"), S("10")).isEmpty());
    // Both show the issue of 10; A saves 30, then B, still showing 10, saves 20.
    // The written arithmetic from the screen would leave 100 - 30 - 10 = 60.
    ASSERT_TRUE(save(Kind::Issue, S("I1"), S("P1"), S("30"), S("I1")).isEmpty());
    EXPECT_EQ(stock("P1"), S("70"));
    ASSERT_TRUE(save(Kind::Issue, S("I1"), S("P1"), S("20"), S("I1")).isEmpty());
    EXPECT_EQ(stock("P1"), S("80"));

    // A deletes it; B's delete finds it gone and moves nothing more.
    finishedgoods::store(Kind::Issue).remove(S("I1"));
    EXPECT_EQ(stock("P1"), S("100"));
    try {
        finishedgoods::store(Kind::Issue).remove(S("I1"));
        ADD_FAILURE() << "a document deleted elsewhere was deleted again";
    } catch (const DbError &e) {
        EXPECT_NE(e.text(), S("資料刪除完畢!"));
        EXPECT_FALSE(e.text().isEmpty());
    }
    EXPECT_EQ(stock("P1"), S("100"));
    // B's edit of it is refused too, and moves nothing.
    EXPECT_FALSE(save(Kind::Issue, S("I1"), S("P1"), S("5"), S("I1")).isEmpty());
    EXPECT_EQ(stock("P1"), S("100"));
}

TEST_F(FinishedGoodsStore, AnIssueRowMadeByADeliveryNoteIsLeftToTheNote)
{
    product("P1", S("50"));
    insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱")}, {S("C1"), S("甲")});
    Document note;
    note.header = {{deliveries::kDate, S("1130503")}, {S("客戶代號"), S("C1")}, {S("請款年月"), S("11305")}};
    note.lines = {{{S("印件代號"), S("P1")}, {S("數量"), S("5")}}};
    const QString noteNumber = deliveries::save(note, SaveRequest::forNew());
    const QString row = db::scalar(S("select 出庫單號 from 產品出庫資料 where 送貨單號 = ?"), {noteNumber}).toString();
    ASSERT_FALSE(row.isEmpty());
    EXPECT_EQ(stock("P1"), S("45"));
    // Shown like any issue.
    ASSERT_TRUE(finishedgoods::read(Kind::Issue, row));

    for (const QString &result : {save(Kind::Issue, row, S("P1"), S("1"), row), [&] {
             try {
                 finishedgoods::store(Kind::Issue).remove(row);
             } catch (const DbError &e) {
                 return e.text();
             }
             return QString();
         }()})
        EXPECT_EQ(result, finishedgoods::kDeliveryRowRefusal);
    try {
        finishedgoods::store(Kind::Issue).remove(row);
    } catch (const DbError &e) {
        EXPECT_EQ(ErrorTitle(e, QString()), S("警告"));
        EXPECT_EQ(ErrorIcon(e, 0), vbExclamation);
    }
    EXPECT_EQ(stock("P1"), S("45"));
    EXPECT_EQ(db::scalar(S("select 出庫數量 from 產品出庫資料 where 出庫單號 = ?"), {row}).toDouble(), 5);

    // The note itself still puts its goods back.
    deliveries::remove(noteNumber);
    EXPECT_EQ(stock("P1"), S("50"));
}

TEST_F(FinishedGoodsStore, NumbersGoOnFromTheGreatestSerialOfTheMonthSharedWithDeliveries)
{
    EXPECT_EQ(finishedgoods::nextNumber(Kind::Receipt), S("113050001"));
    EXPECT_EQ(finishedgoods::nextNumber(Kind::Issue), S("113050001"));
    for (const char *n : {"113059999", "11305ABCD", "113040020"})
        insertRow(S("產品入庫資料"), {S("入庫單號")}, {S(n)});
    // 10000 follows 9999; a typed number ending in letters does not restart
    // the month.
    EXPECT_EQ(finishedgoods::nextNumber(Kind::Receipt), S("1130510000"));
    insertRow(S("產品入庫資料"), {S("入庫單號")}, {S("1130510000")});
    EXPECT_EQ(finishedgoods::nextNumber(Kind::Receipt), S("1130510001"));

    // Issue numbers run on from the delivery notes' stock-out rows.
    insertRow(S("產品出庫資料"), {S("出庫單號"), S("送貨單號")}, {S("113050041"), S("113050001")});
    EXPECT_EQ(finishedgoods::nextNumber(Kind::Issue), S("113050042"));

    // A proposal another workstation took meanwhile moves on; a typed
    // number in use is refused.
    insertRow(S("產品出庫資料"), {S("出庫單號")}, {S("113050042")});
    SaveRequest proposed = SaveRequest::forNew(true);
    EXPECT_EQ(finishedgoods::save(Kind::Issue, values(Kind::Issue, S("113050042"), QString(), S("1")), proposed),
              S("113050043"));
    EXPECT_EQ(save(Kind::Issue, S("113050042"), QString(), S("1")), S("出庫單號重複!"));
}

TEST_F(FinishedGoodsStore, ARenameMovesTheRowAndAClashChangesNothing)
{
    product("P1", S("0"));
    ASSERT_TRUE(save(Kind::Receipt, S("A1"), S("P1"), S("4")).isEmpty());
    ASSERT_TRUE(save(Kind::Receipt, S("A2"), S("P1"), S("1")).isEmpty());
    EXPECT_EQ(save(Kind::Receipt, S("A2"), S("P1"), S("9"), S("A1")), S("入庫單號重複!"));
    EXPECT_EQ(stock("P1"), S("5"));
    EXPECT_TRUE(finishedgoods::read(Kind::Receipt, S("A1")));

    ASSERT_TRUE(save(Kind::Receipt, S("A3"), S("P1"), S("6"), S("A1")).isEmpty());
    EXPECT_FALSE(finishedgoods::read(Kind::Receipt, S("A1")));
    EXPECT_EQ(previous(Kind::Receipt, S("A3")), S("6"));
    EXPECT_EQ(stock("P1"), S("7"));
}

TEST_F(FinishedGoodsStore, StockTextsAreReadByTheirLeadingNumberAndWrittenPlain)
{
    struct Case {
        const char *product;
        QVariant before;
        const char *after;
    } cases[] = {
        {"T1", S("12abc"), "22"},
        {"T2", S(""), "10"},
        {"T3", QVariant(), "10"},
        {"T4", S("1e15"), "1000000000000010"},
        {"T5", S(" 2.5"), "12.5"},
    };
    int n = 0;
    for (const Case &c : cases) {
        product(c.product, c.before);
        ASSERT_TRUE(save(Kind::Receipt, QStringLiteral("X%1").arg(++n), S(c.product), S("10")).isEmpty());
        EXPECT_EQ(stock(c.product), S(c.after)) << c.product;
    }
}

TEST_F(FinishedGoodsStore, TheLookUpsTakeAWorkOrderAndTheExactCustomerFirst)
{
    insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱")}, {S("B2"), S("A1")});
    insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱")}, {S("A1"), S("甲")});
    insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱")}, {S("B1"), S("A1")});
    insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱")}, {S("C2"), S("同名")});
    insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱")}, {S("C1"), S("同名")});
    EXPECT_EQ(lookups::customer(S("A1")).value(0), S("A1"));
    EXPECT_EQ(lookups::customer(S("同名")).value(0), S("C1"));

    insertRow(S("訂單資料"), {S("工單單號"), S("異動日期"), S("產品代號"), S("品名"), S("數量"), S("客戶代號")},
              {S("W1"), S("1130501"), S("P1"), S("大標"), S("12.50"), S("A1")});
    EXPECT_EQ(finishedgoods::lookUpWorkOrder(S("W1")),
              (QStringList{S("W1"), S("1130501"), S("P1"), S("大標"), S("12.5"), S("A1"), S("甲")}));
    EXPECT_TRUE(finishedgoods::lookUpWorkOrder(S("W")).isEmpty());
}

TEST_F(FinishedGoodsStore, TheQueryListsByConditionWithinTheDatesNewestFirst)
{
    insertRow(S("產品資料"), {S("產品代號"), S("成品規格")}, {S("P1"), S("5*5")});
    struct Row {
        const char *number, *date, *product, *name, *order;
    } rows[] = {
        {"113050001", "1130501", "P1", "圓形貼紙", "W1"},
        {"113050002", "1130515", "GONE", "方形標籤", "W2"},
        {"113050003", "1130601", "P1", "圓形貼紙", "W1"},
        {"113050004", "", "P1", "圓%標", "X1"},
    };
    for (const Row &r : rows)
        insertRow(S("產品入庫資料"), {S("入庫單號"), S("入庫日期"), S("產品代號"), S("產品名稱"), S("工單單號"), S("入庫數量")},
                  {S(r.number), S(r.date), S(r.product), S(r.name), S(r.order), 250.0});
    auto run = [](int condition, const char *text, const char *from = "1130501", const char *to = "1130531") {
        const db::Statement s = finishedgoods::queryStatement(Kind::Receipt, condition, S(text), S(from), S(to));
        const RowArray found = db::select(s.sql, s.params);
        QStringList numbers;
        for (int r = 0; r < found.rowCount(); ++r)
            numbers << found.text(8, r);
        return numbers.join(u',');
    };
    EXPECT_EQ(run(0, ""), S("113050002,113050001"));
    EXPECT_EQ(run(0, "1130500"), S("113050002,113050001"));
    EXPECT_EQ(run(1, "P"), S("113050001"));
    EXPECT_EQ(run(2, "標"), S("113050002"));
    EXPECT_EQ(run(2, "%", "", "9999999"), S("113050004"));  // the text matches itself
    EXPECT_EQ(run(3, "W2"), S("113050002"));
    EXPECT_EQ(run(0, "", "1130601", "1130501"), S(""));
    EXPECT_EQ(run(0, "", "1130501", ""), S(""));

    // A document whose product is gone is listed with an empty size.
    const db::Statement s = finishedgoods::queryStatement(Kind::Receipt, 0, QString(), S("1130501"), S("1130531"));
    const RowArray found = db::select(s.sql, s.params);
    EXPECT_EQ(found.columns,
              (QStringList{S("入庫單號"), S("入庫日期"), S("產品代號"), S("產品名稱"), S("成品規格"), S("入庫數量"),
                           S("工單單號"), S("備註"), S("H入庫單號")}));
    EXPECT_EQ(found.text(4, 0), QString());
    EXPECT_EQ(found.text(4, 1), S("5*5"));
}
