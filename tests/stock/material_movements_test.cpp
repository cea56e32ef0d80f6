#include <gtest/gtest.h>

#include <QDate>

#include <atomic>
#include <functional>
#include <thread>

#include "core/roc_dates.h"
#include "core/store_error.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "stock/material_movements.h"
#include "tests/support/support.h"

using materialdocs::Kind;

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

// A fresh database on 2024-05-03 (113/05/03): materials M1 and M2 (規格 A4)
// with stock 10, M3 with a stock that holds no number, and purchase order P1
// with lines 1..3.
class MaterialDocuments : public ::testing::Test {
protected:
    void SetUp() override
    {
        setTodayForTests(QDate(2024, 5, 3));
        for (const auto &[code, stock] : {std::pair{"M1", "10"}, {"M2", "10"}, {"M3", "abc"}})
            insertRow(S("物料資料"), {S("物料號碼"), S("物料代號"), S("規格"), S("庫存")},
                      {S(code) + S("X"), S(code), S("A4"), S(stock)});
        insertRow(S("採購資料"), {S("採購單號")}, {S("P1")});
        for (int seq : {1, 2, 3})
            insertRow(S("採購明細資料"), {S("採購單號"), S("序"), S("物料代號"), S("規格"), S("入清")},
                      {S("P1"), seq, S("M1"), S("A4"), S("N")});
    }
    void TearDown() override { setTodayForTests(QDate()); }
    TempDataFolder data;
};

QString stockOf(const char *code)
{
    return db::scalar(S("select 庫存 from 物料資料 where 物料代號 = ?"), {S(code)}).toString();
}

// 入清 and 已入數量 of purchase line `seq` of P1, as "Y/5".
QString mark(int seq)
{
    const RowArray r = db::select(S("select 入清, 已入數量 from 採購明細資料 where 採購單號 = 'P1' and 序 = ?"), {seq});
    return r.text(0, 0) + S("/") + r.text(1, 0);
}

QVariantMap receiptLine(const char *code, const QString &qty, int seq = 0, const char *closed = "")
{
    return {{S("物料代號"), S(code)}, {S("物料名稱"), S(code)}, {S("規格"), S("A4")}, {S("數量"), qty},
            {S("單位"), S("張")},     {S("單價"), S("2")},      {S("小計"), QString::number(2 * vb::Val(qty))},
            {S("備註"), S("")},       {S("採購序"), seq ? QString::number(seq) : S("")}, {S("入清"), S(closed)}};
}

Document receipt(const QString &number, const QList<QVariantMap> &lines, const QString &order = S("P1"))
{
    Document d;
    d.header = {{S("入庫單號"), number}, {S("單別"), order.isEmpty() ? S("盤盈") : S("入庫")},
                {S("入庫日期"), S("1130503")}, {S("採購單號"), order}, {S("付款年月"), S("11306")}};
    d.lines = lines;
    return d;
}

QVariantMap issueLine(const char *code, const QString &qty, const char *grade = "A4")
{
    return {{S("物料代號"), S(code)}, {S("物料名稱"), S(code)}, {S("規格"), S(grade)}, {S("數量"), qty}, {S("單位"), S("張")}};
}

Document issue(const QString &number, const QList<QVariantMap> &lines)
{
    Document d;
    d.header = {{S("出庫單號"), number}, {S("單別"), S("領料")}, {S("出庫日期"), S("1130503")}};
    d.lines = lines;
    return d;
}

QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DbError &e) {
        return e.text();
    }
    return QString();
}

TEST_F(MaterialDocuments, NumbersAreTodaysMonthByNumericSerialAndAClashMovesOn)
{
    for (Kind kind : {Kind::Receipt, Kind::Issue}) {
        const auto &n = materialdocs::names(kind);
        EXPECT_EQ(materialdocs::nextNumber(kind), S("113050001"));
        insertRow(n.table, {n.number}, {S("113040077")});
        insertRow(n.table, {n.number}, {S("113050041")});
        EXPECT_EQ(materialdocs::nextNumber(kind), S("113050042"));
        insertRow(n.table, {n.number}, {S("113059999")});
        EXPECT_EQ(materialdocs::nextNumber(kind), S("1130510000"));
        insertRow(n.table, {n.number}, {S("1130510000")});
        EXPECT_EQ(materialdocs::nextNumber(kind), S("1130510001"));  // never a number that exists
        const Document d = kind == Kind::Receipt ? receipt(S("113050041"), {}) : issue(S("113050041"), {});
        // A proposed number taken meanwhile moves on; a typed one is refused.
        EXPECT_EQ(materialdocs::save(kind, d, SaveRequest::forNew(true)), S("1130510001"));
        EXPECT_EQ(errorOf([&] { materialdocs::save(kind, d, SaveRequest::forNew(false)); }), n.duplicateMessage);
    }
}

TEST_F(MaterialDocuments, AReceiptKeepsStockAndPurchaseLinesByDifference)
{
    const QString r = materialdocs::save(
        Kind::Receipt, receipt(S("113050001"), {receiptLine("M1", S("2.5"), 1, "Y"), receiptLine("M2", S("3"), 2, "N"),
                                                receiptLine("M1", S("1"), 3, "")}),
        SaveRequest::forNew(true));
    EXPECT_EQ(stockOf("M1"), S("13.5"));
    EXPECT_EQ(stockOf("M2"), S("13"));
    EXPECT_EQ(mark(1), S("Y/2.5"));
    EXPECT_EQ(mark(2), S("N/3"));
    EXPECT_EQ(mark(3), S("N/1"));  // a blank cell leaves the line open
    EXPECT_EQ(db::scalar(S("select 合計 from 物料入庫資料")).toDouble(), 13);

    // Quantity down, a line removed, a material changed.
    materialdocs::save(Kind::Receipt,
                       receipt(r, {receiptLine("M1", S("1"), 1, "Y"), receiptLine("M3", S("1"), 2, "Y")}),
                       SaveRequest::forEdit(r));
    EXPECT_EQ(stockOf("M1"), S("11"));
    EXPECT_EQ(stockOf("M2"), S("10"));
    EXPECT_EQ(stockOf("M3"), S("1"));  // no number counted as 0
    EXPECT_EQ(mark(2), S("Y/1"));
    EXPECT_EQ(mark(3), S("N/0"));  // its line removed: reopened

    // Another order: the old order's lines reopen.
    insertRow(S("採購資料"), {S("採購單號")}, {S("P2")});
    insertRow(S("採購明細資料"), {S("採購單號"), S("序"), S("入清")}, {S("P2"), 1, S("N")});
    materialdocs::save(Kind::Receipt, receipt(r, {receiptLine("M1", S("1"), 1, "Y")}, S("P2")), SaveRequest::forEdit(r));
    EXPECT_EQ(mark(1), S("N/0"));
    EXPECT_EQ(db::scalar(S("select 入清 from 採購明細資料 where 採購單號 = 'P2'")).toString(), S("Y"));

    materialdocs::store(Kind::Receipt).remove(r);
    EXPECT_EQ(stockOf("M1"), S("10"));
    EXPECT_EQ(stockOf("M3"), S("0"));
    EXPECT_EQ(db::scalar(S("select 入清 from 採購明細資料 where 採購單號 = 'P2'")).toString(), S("N"));
}

// One material named on several lines, in another case too: each line moves
// the stock by itself, rounded at every step, as line after line would.
TEST_F(MaterialDocuments, LinesOfOneMaterialMoveItsStockOneAfterAnother)
{
    const QString r = materialdocs::save(
        Kind::Receipt,
        receipt(S("113050001"), {receiptLine("M1", S("0.004")), receiptLine("m1", S("0.004")), receiptLine("M2", S("2.5")),
                                 receiptLine("M1", S("1"))}),
        SaveRequest::forNew(true));
    EXPECT_EQ(stockOf("M1"), S("11"));  // summed first it would be 11.01
    EXPECT_EQ(stockOf("M2"), S("12.5"));
    materialdocs::save(Kind::Receipt, receipt(r, {receiptLine("m1", S("0.004")), receiptLine("M2", S("1"))}),
                       SaveRequest::forEdit(r));
    EXPECT_EQ(stockOf("M1"), S("10"));
    EXPECT_EQ(stockOf("M2"), S("11"));
    const QString i = materialdocs::save(Kind::Issue, issue(S("113050001"), {issueLine("m2", S("11"))}),
                                         SaveRequest::forNew(true));
    EXPECT_EQ(stockOf("M2"), S("0"));
    materialdocs::store(Kind::Issue).remove(i);
    materialdocs::store(Kind::Receipt).remove(r);
    EXPECT_EQ(stockOf("M1"), S("10"));
    EXPECT_EQ(stockOf("M2"), S("10"));
}

// Either of two receipts of one purchase line deleted: the line stays closed
// while the other says so.
TEST_F(MaterialDocuments, TwoReceiptsOfOneLineEitherDeleted)
{
    for (bool firstGoes : {true, false}) {
        const QString a = materialdocs::save(Kind::Receipt, receipt(S(""), {receiptLine("M1", S("2"), 1, "Y")}),
                                             SaveRequest::forNew(true));
        const QString b = materialdocs::save(Kind::Receipt, receipt(S(""), {receiptLine("M1", S("3"), 1, "N")}),
                                             SaveRequest::forNew(true));
        EXPECT_EQ(mark(1), S("Y/5"));
        materialdocs::store(Kind::Receipt).remove(firstGoes ? b : a);
        EXPECT_EQ(mark(1), firstGoes ? S("Y/2") : S("N/3"));
        materialdocs::store(Kind::Receipt).remove(firstGoes ? a : b);
        EXPECT_EQ(mark(1), S("N/0"));
    }
    EXPECT_EQ(stockOf("M1"), S("10"));
}

TEST_F(MaterialDocuments, AReceiptsChecksAndItsRefusedDelete)
{
    Document d = receipt(S("113050001"), {receiptLine("M1", S("2"))});
    d.header.insert(S("付款年月"), S("11313"));
    EXPECT_EQ(errorOf([&] { materialdocs::save(Kind::Receipt, d, SaveRequest::forNew(true)); }), materialdocs::kPayMonthMessage);
    d.header.insert(S("付款年月"), S("3012"));  // padded to 03012
    d.header.insert(S("採購單號"), S(" "));
    EXPECT_EQ(errorOf([&] { materialdocs::save(Kind::Receipt, d, SaveRequest::forNew(true)); }), materialdocs::kOrderBlankMessage);
    d.header.insert(S("單別"), S("盤盈"));
    d.header.insert(S("入庫日期"), S("130503"));  // padded to 0130503
    const QString r = materialdocs::save(Kind::Receipt, d, SaveRequest::forNew(true));
    EXPECT_EQ(db::scalar(S("select 付款年月 || '/' || 入庫日期 from 物料入庫資料")).toString(), S("03012/0130503"));

    // Paid, or a payment line applies money to it: refused as a warning, nothing goes.
    for (const char *how : {"update 物料入庫資料 set 已付金額 = 0.5",
                            "insert into 付款銷帳明細 (付款單號, 序, 入庫單號, 本次沖帳) select 'F1', 1, 入庫單號, 5 "
                            "from 物料入庫資料"}) {
        db::execute(S(how));
        try {
            materialdocs::store(Kind::Receipt).remove(r);
            ADD_FAILURE() << how;
        } catch (const DbError &e) {
            EXPECT_EQ(e.text(), materialdocs::kPaidRefusal);
            EXPECT_EQ(ErrorTitle(e, S("刪除錯誤")), S("警告"));
        }
        db::execute(S("update 物料入庫資料 set 已付金額 = 0"));
    }
    EXPECT_EQ(stockOf("M1"), S("12"));
    // A renumbered receipt carries its payment lines.
    d.header.insert(S("入庫單號"), S("X1"));
    materialdocs::save(Kind::Receipt, d, SaveRequest::forEdit(r, true));
    EXPECT_EQ(db::scalar(S("select 入庫單號 from 付款銷帳明細")).toString(), S("X1"));

    // Nothing paid at four decimals: the receipt goes with its lines of 0.
    db::execute(S("update 付款銷帳明細 set 本次沖帳 = 0, 折讓金額 = 0.00001"));
    db::execute(S("update 物料入庫資料 set 已付金額 = -5.7e-14"));
    materialdocs::store(Kind::Receipt).remove(S("X1"));
    EXPECT_EQ(countRows(S("物料入庫資料")), 0);
    EXPECT_EQ(countRows(S("付款銷帳明細")), 0);
}

TEST_F(MaterialDocuments, AnIssueTakesStockByDifferenceAndGivesItBack)
{
    const QString n = materialdocs::save(Kind::Issue, issue(S(""), {issueLine("M1", S("2.333")), issueLine("M2", S("10"))}),
                                         SaveRequest::forNew(true));
    EXPECT_EQ(stockOf("M1"), S("7.67"));
    EXPECT_EQ(stockOf("M2"), S("0"));
    const RowArray first = db::select(S("select 原資料, 原出庫數量 from 物料出庫明細 where 序 = 1"));
    ASSERT_EQ(first.rowCount(), 1);
    EXPECT_EQ(first.text(0, 0), S("Y"));
    EXPECT_DOUBLE_EQ(first(1, 0).toDouble(), 2.333);
    // The stored M2 line retyped as M1: M2 gets its 10 back, M1 gives 3.
    materialdocs::save(Kind::Issue, issue(n, {issueLine("M1", S("2.333")), issueLine("M1", S("3"))}),
                       SaveRequest::forEdit(n));
    EXPECT_EQ(stockOf("M1"), S("4.67"));
    EXPECT_EQ(stockOf("M2"), S("10"));
    materialdocs::store(Kind::Issue).remove(n);
    EXPECT_EQ(stockOf("M1"), S("10"));
    EXPECT_EQ(countRows(S("物料出庫明細")), 0);
}

// The stock check inside the save: each case a stored issue (or none), the
// lines saved, and the first short row (0: saved).
TEST_F(MaterialDocuments, TheStockCheckSeesTheStoredIssueGivenBack)
{
    struct Case {
        const char *name;
        QList<QVariantMap> stored;
        QList<QVariantMap> saved;
        int shortRow;
    };
    const QList<Case> cases = {
        {"exactly the stock is not short", {}, {issueLine("M1", S("10"))}, 0},
        {"two rows fit one by one, not together", {}, {issueLine("M2", S("1")), issueLine("M1", S("6")), issueLine("M1", S("5"))}, 2},
        {"a stored line removed and retyped", {issueLine("M1", S("10"))}, {issueLine("M1", S("10"))}, 0},
        {"a stored line lowered", {issueLine("M1", S("10"))}, {issueLine("M1", S("4"))}, 0},
        {"a stored line's code edited", {issueLine("M2", S("10"))}, {issueLine("M1", S("10")), issueLine("M2", S("10"))}, 0},
        {"the edited code over the stock", {issueLine("M2", S("5"))}, {issueLine("M1", S("11"))}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db::execute(S("update 物料資料 set 庫存 = '10' where 物料代號 in ('M1', 'M2')"));
        QString n;
        if (!c.stored.isEmpty())
            n = materialdocs::save(Kind::Issue, issue(S(""), c.stored), SaveRequest::forNew(true));
        const QString before = stockOf("M1") + stockOf("M2");
        const SaveRequest request = n.isEmpty() ? SaveRequest::forNew(true) : SaveRequest::forEdit(n);
        const QString error = errorOf([&] { materialdocs::save(Kind::Issue, issue(n, c.saved), request); });
        EXPECT_EQ(error, c.shortRow ? materialdocs::shortRowMessage(c.shortRow) : QString());
        if (c.shortRow) {
            EXPECT_EQ(stockOf("M1") + stockOf("M2"), before);  // nothing written
        }
        db::execute(S("delete from 物料出庫資料"));
        db::execute(S("delete from 物料出庫明細"));
    }
}

// A line whose code and 規格 name no material is refused before the stock
// is checked, and a receipt line whose 採購序 names no line of its order
// (a line deleted since the order was fetched); each refusal names the first
// such line, nothing is written. Each case: the kind, the lines, the refusal.
TEST_F(MaterialDocuments, ALineNamingNoMaterialOrNoLineOfItsOrderIsRefused)
{
    db::execute(S("delete from 採購明細資料 where 序 = 2"));
    struct Case {
        const char *name;
        Kind kind;
        QList<QVariantMap> lines;
        QString refusal;
    };
    const QList<Case> cases = {
        {"an issue's unknown 規格", Kind::Issue, {issueLine("M1", S("1")), issueLine("M1", S("99"), "B5")},
         materialdocs::lineMaterialMessage(2)},
        {"an issue's empty code, before the short row", Kind::Issue, {issueLine("M1", S("99")), issueLine("", S("1"))},
         materialdocs::lineMaterialMessage(2)},
        {"an issue's known materials", Kind::Issue, {issueLine("M1", S("1")), issueLine("M2", S("1"))}, QString()},
        {"a receipt's unknown code", Kind::Receipt, {receiptLine("ZZ", S("1"), 1)}, materialdocs::lineMaterialMessage(1)},
        {"a receipt line of a line gone from its order", Kind::Receipt,
         {receiptLine("M1", S("1"), 1, "Y"), receiptLine("M1", S("1"), 2, "Y")}, materialdocs::lineOrderMessage(2)},
        {"a receipt line of no line at all", Kind::Receipt, {receiptLine("M1", S("1"), 9)}, materialdocs::lineOrderMessage(1)},
        {"a receipt line without a 採購序", Kind::Receipt, {receiptLine("M1", S("1"), 3), receiptLine("M2", S("1"))},
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = stockOf("M1") + stockOf("M2");
        const Document d = c.kind == Kind::Receipt ? receipt(S(""), c.lines) : issue(S(""), c.lines);
        try {
            materialdocs::save(c.kind, d, SaveRequest::forNew(true));
            EXPECT_TRUE(c.refusal.isEmpty());
        } catch (const DbError &e) {
            EXPECT_EQ(e.text(), c.refusal);
            EXPECT_EQ(ErrorTitle(e, S("儲存錯誤")), S("警告"));
            const auto *line = dynamic_cast<const LineRefusal *>(&e);
            ASSERT_TRUE(line);
            EXPECT_EQ(S("%1").arg(line->row()), c.refusal.mid(2, 1));
            EXPECT_EQ(stockOf("M1") + stockOf("M2"), before);
            EXPECT_EQ(countRows(materialdocs::names(c.kind).table), 0);
        }
        for (const char *t : {"物料入庫資料", "物料入庫明細", "物料出庫資料", "物料出庫明細"})
            db::execute(S("delete from ") + S(t));
        db::execute(S("update 物料資料 set 庫存 = '10' where 物料代號 in ('M1', 'M2')"));
    }
}

// What a receipt owes is fixed by its save: the vendor of its order and the
// vendor's rate then. A later change of the rate, an edit, or its order gone
// leave the payable lists as they were; another vendor on its order moves it.
TEST_F(MaterialDocuments, AReceiptsPayableIsFixedWhenItIsSaved)
{
    insertRow(S("廠商資料"), {S("廠商代號"), S("廠商簡稱"), S("發票稅率")}, {S("V1"), S("大紙"), 5});
    insertRow(S("廠商資料"), {S("廠商代號"), S("廠商簡稱"), S("發票稅率")}, {S("V2"), S("小紙"), 10});
    db::execute(S("update 採購資料 set 廠商代號 = 'V1'"));
    Document d = receipt(S("113050001"), {receiptLine("M1", S("500"), 1, "Y")});
    const QString r = materialdocs::save(Kind::Receipt, d, SaveRequest::forNew(false));
    const auto payable = [&] {
        return joinedRows(S("select 廠商代號, '|', 廠商簡稱, '|', 應付金額, '|', 未付金額 from 未付款明細表 "
                            "where 入庫單號 = ?"),
                          {r});
    };
    EXPECT_EQ(payable(), S("V1|大紙|1050|1050"));
    db::execute(S("update 物料入庫資料 set 已付金額 = 1050"));
    db::execute(S("update 廠商資料 set 發票稅率 = 0 where 廠商代號 = 'V1'"));
    EXPECT_EQ(payable(), S("V1|大紙|1050|0"));
    // A remark edited: still at the rate it was saved with.
    d.header.insert(S("備註"), S("補"));
    materialdocs::save(Kind::Receipt, d, SaveRequest::forEdit(r));
    EXPECT_EQ(payable(), S("V1|大紙|1050|0"));
    EXPECT_EQ(db::scalar(S("select 合計 + 稅額 from 每月付款 where 廠商代號 = 'V1'")).toDouble(), 1050);
    // The order gone (data of an older program): the receipt stays listed.
    db::execute(S("delete from 採購資料"));
    EXPECT_EQ(payable(), S("V1|大紙|1050|0"));
    EXPECT_EQ(db::scalar(S("select count(*) from 未付帳齡分析 where 廠商代號 = 'V1'")).toInt(), 1);
    EXPECT_EQ(db::scalar(S("select count(*) from 應付帳款核對單 where 入庫單號 = ?"), {r}).toInt(), 1);
    materialdocs::save(Kind::Receipt, d, SaveRequest::forEdit(r));
    EXPECT_EQ(payable(), S("V1|大紙|1050|0"));
    // Its order now another vendor's: the receipt is that vendor's, at its rate now.
    insertRow(S("採購資料"), {S("採購單號"), S("廠商代號")}, {S("P1"), S("V2")});
    materialdocs::save(Kind::Receipt, d, SaveRequest::forEdit(r));
    EXPECT_EQ(payable(), S("V2|小紙|1100|50"));
}

// Two workstations issuing the last stock at once: the check runs inside
// the save's transaction, so only one of them takes it.
TEST_F(MaterialDocuments, TwoIssuesOfTheLastStockAtOnceOneIsShort)
{
    std::atomic<int> saved{0}, shortOnes{0}, other{0};
    const auto take = [&] {
        try {
            materialdocs::save(Kind::Issue, issue(S(""), {issueLine("M1", S("6"))}), SaveRequest::forNew(true));
            ++saved;
        } catch (const DbError &e) {
            ++(e.text() == materialdocs::shortRowMessage(1) ? shortOnes : other);
        }
    };
    std::thread a(take), b(take);
    a.join();
    b.join();
    EXPECT_EQ(saved.load(), 1);
    EXPECT_EQ(shortOnes.load(), 1);
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(stockOf("M1"), S("4"));
}

}  // namespace

namespace {

// The query lists bind what is typed; a receipt without lines is listed,
// an issue without lines is not; the views read the stored rows.
TEST_F(MaterialDocuments, QueriesAndViews)
{
    materialdocs::save(Kind::Receipt, receipt(S("113050001"), {receiptLine("M1", S("1")), receiptLine("M2", S("1"))}),
                       SaveRequest::forNew(false));
    materialdocs::save(Kind::Receipt, receipt(S("113050002"), {}), SaveRequest::forNew(false));
    materialdocs::save(Kind::Issue, issue(S("113050001"), {}), SaveRequest::forNew(false));
    materialdocs::save(Kind::Issue, issue(S("113050002"), {issueLine("M1", S("1"))}), SaveRequest::forNew(false));
    const auto run = [](Kind kind, int option, const char *text) {
        const db::Statement q = materialdocs::queryStatement(kind, option, S(text), S("1130401"), S("1130531"));
        return db::select(q.sql, q.params);
    };
    const RowArray all = run(Kind::Receipt, 0, "");
    ASSERT_EQ(all.rowCount(), 3);
    EXPECT_EQ(all.text(all.columnCount() - 1, 0), S("113050002"));  // newest first, the hidden key last
    EXPECT_EQ(run(Kind::Receipt, 1, "M2").rowCount(), 1);
    EXPECT_EQ(run(Kind::Receipt, 0, "'%").rowCount(), 0);
    EXPECT_EQ(run(Kind::Issue, 0, "").rowCount(), 1);
    EXPECT_EQ(db::select(S("select \"ID\", 經辦名稱 from 物料入庫明細表")).rowCount(), 2);
    EXPECT_EQ(db::select(S("select \"ID\", 領料人名稱 from 物料出庫明細表")).rowCount(), 1);
}

// A few months are read by date and sorted, a longer range walked by number:
// both list newest number first (not date order) and keep or drop the same
// documents; the few months list a document's lines in their order.
TEST_F(MaterialDocuments, QueryListOrderOverShortAndLongRanges)
{
    const struct {
        const char *number, *date;
        QList<int> lines;  // 序, stored in this order
    } docs[] = {
        {"113050001", "1130502", {2, 1}},
        {"113050002", "1130415", {1}},  // a newer number with an older date
        {"113040009", "1130520", {3, 1, 2}},
        {"113030001", "1130301", {1}},
        {"113050003", "1130510", {}},
    };
    for (Kind kind : {Kind::Receipt, Kind::Issue}) {
        const materialdocs::Names &n = materialdocs::names(kind);
        for (const auto &doc : docs) {
            insertRow(n.table, {n.number, n.date, S("經辦名稱")}, {S(doc.number), S(doc.date), S("王")});
            for (int seq : doc.lines)
                insertRow(n.lineTable, {n.number, S("序"), S("物料代號"), S("物料名稱"), S("規格")},
                          {S(doc.number), seq, S("M%1").arg(seq), S("紙"), S("A4")});
        }
        const auto run = [kind](int option, const char *text, const char *from, const char *to) {
            const db::Statement q = materialdocs::queryStatement(kind, option, S(text), S(from), S(to));
            const RowArray r = db::select(q.sql, q.params);
            QStringList out;
            for (int i = 0; i < r.rowCount(); ++i)
                out << r.text(r.columnCount() - 1, i) + (r.text(2, i).isEmpty() ? QString() : S("/") + r.text(2, i));
            return out.join(u',');
        };
        const QString lineless = kind == Kind::Receipt ? S("113050003,") : QString();
        const QString shortRange = lineless + S("113050002/M1,113050001/M1,113050001/M2,113040009/M1,113040009/M2,113040009/M3");
        // The walk of a long range gives the documents in the same order (the
        // lines within one as the engine reads them).
        const auto documents = [](const QString &rows) {
            QStringList out;
            for (const QString &row : rows.split(u','))
                if (out.isEmpty() || out.back() != row.section(u'/', 0, 0))
                    out << row.section(u'/', 0, 0);
            return out.join(u',');
        };
        SCOPED_TRACE(n.table.toStdString());
        EXPECT_EQ(run(0, "", "1130401", "1130531"), shortRange);
        const QString longRange = run(0, "", "1040101", "1130531");
        EXPECT_EQ(documents(longRange), documents(shortRange) + S(",113030001"));
        EXPECT_EQ(longRange.count(u','), shortRange.count(u',') + 1);
        EXPECT_EQ(run(0, "", "1130401", ""), QString());
        EXPECT_EQ(run(0, "1130500", "1130401", "1130531"), lineless + S("113050002/M1,113050001/M1,113050001/M2"));
        // A line's column leaves the receipt without lines out on either range.
        EXPECT_EQ(run(1, "M3", "1130401", "1130531"), S("113040009/M3"));
        EXPECT_EQ(run(1, "M3", "1040101", "1130531"), S("113040009/M3"));
        EXPECT_EQ(run(4, "王", "1130501", "1130531"),
                  (kind == Kind::Receipt ? S("113050003,") : QString()) + S("113050001/M1,113050001/M2,113040009/M1,113040009/M2,113040009/M3"));
    }
}

}  // namespace
