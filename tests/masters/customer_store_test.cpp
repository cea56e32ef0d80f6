/*
 * Exercises the customer store against a real database: saving, code proposals, renames, deletes,
 * moves, searches and print selections. Each test opens its own empty data folder, fills it
 * through customers::save or straight inserts, and then checks both what the store returns and
 * what the tables hold. The tests for edits, renames and deletes share one table of the places
 * that carry a customer code, so a new place is covered by adding a row there. Refusals arrive as
 * DbError, and the tests compare their exact text because the user reads it.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>

#include <functional>
#include <future>
#include <limits>
#include <thread>

#include "core/numbering.h"
#include "masters/customer_store.h"
#include "masters/lookups.h"
#include "platform/db/db.h"
#include "tests/support/pulled_cable.h"
#include "tests/support/support.h"
#include "tests/support/tcp_proxy.h"

namespace {

// The nine tables that hold a customer code, with their own keys.
struct Holder {
    const char *table;
    // Column that addHolderRow fills, since a row needs its table's own key as well as the
    // customer code.
    const char *key;
    bool everyEdit;  // copies code and short name on every edit save
};
// Names are kept as UTF-8 literals, so every use goes through QString::fromUtf8 before it reaches
// SQL.
const Holder kHolders[] = {
    {"訂單資料", "工單單號", false},     {"報價資料", "報價單號", false},     {"送貨資料", "送貨單號", false},
    {"收款銷帳資料", "銷帳單號", false}, {"客戶發票登錄", "發票號碼", true}, {"產品入庫資料", "入庫單號", false},
    {"產品出庫資料", "出庫單號", false}, {"產品資料", "產品代號", true},     {"發票列印作業", "發票號碼", false},
};

// Builds a record that passes every check of a save: all columns are present, the required code,
// short name and full name are filled, and the rate is 5. Tests then spoil or replace single
// columns, so a refusal can be traced to that one change.
QVariantMap customer(const QString &code, const QString &shortName = QStringLiteral("大同"))
{
    QVariantMap v;
    // Starts each column as a null string, so columns a test doesn't care about still exist in the
    // map.
    for (const QString &c : customers::columns())
        v.insert(c, QString());
    v[QStringLiteral("客戶代號")] = code;
    v[QStringLiteral("客戶簡稱")] = shortName;
    v[QStringLiteral("客戶全銜")] = shortName + QStringLiteral("有限公司");
    v[QStringLiteral("發票稅率")] = 5;
    return v;
}

// Puts one row for the code into the holder's table. The key is K1 each time, so a test calls this
// once per table, and the short name is left unset for tests that need to see it filled in.
void addHolderRow(const Holder &h, const QString &code)
{
    insertRow(QString::fromUtf8(h.table), {QString::fromUtf8(h.key), QStringLiteral("客戶代號")},
              {QStringLiteral("K1"), code});
}

QString textAt(const QString &sql, const QVariantList &params = {}) { return db::scalar(sql, params).toString(); }

}  // namespace

TEST(CustomerStore, NewCustomerKeepsEveryTypedTextWithQuotesAndTheRateAsNumber)
{
    TempDataFolder data;
    QVariantMap v;
    // Each column gets a text with its own name in it, so two columns swapped on the way to the
    // table would show. The quote tests SQL handling and the outer blanks test trimming.
    for (const QString &c : customers::columns())
        v.insert(c, c == QStringLiteral("發票稅率") ? QString() : QStringLiteral(" O'%1 ").arg(c));
    v[QStringLiteral("客戶代號")] = QStringLiteral("C'01");
    // The filing date is validated on save, so the generic text would be refused here; a real date
    // replaces it.
    v[QStringLiteral("建檔日期")] = QStringLiteral(" 1130105 ");
    EXPECT_EQ(customers::save(v, SaveRequest::forNew()), QStringLiteral("C'01"));

    const auto row = customers::read(QStringLiteral("C'01"));
    ASSERT_TRUE(row);
    for (const QString &c : customers::columns()) {
        // These three don't hold the generic text, so the comparison below can't apply to them.
        if (c == QStringLiteral("客戶代號") || c == QStringLiteral("發票稅率") || c == QStringLiteral("建檔日期"))
            continue;
        EXPECT_EQ(row->value(c).toString(), QStringLiteral("O'%1").arg(c)) << c.toStdString();
    }
    EXPECT_EQ(row->value(QStringLiteral("發票稅率")).toDouble(), 0.0);  // empty box stores 0

    v = customer(QStringLiteral("C02"));
    v[QStringLiteral("發票稅率")] = QStringLiteral("5");
    customers::save(v, SaveRequest::forNew());
    EXPECT_EQ(customers::read(QStringLiteral("C02"))->value(QStringLiteral("發票稅率")).toDouble(), 5.0);
}

TEST(CustomerStore, TypedDuplicateIsRefusedAProposedOneMovesOn)
{
    TempDataFolder data;
    customers::save(customer(QStringLiteral("C001")), SaveRequest::forNew());
    try {
        // Differs from the stored code only in case, so this also shows that codes clash without
        // regard to case.
        customers::save(customer(QStringLiteral("c001"), QStringLiteral("別家")), SaveRequest::forNew());
        FAIL() << "duplicate saved";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("代號重複!"));
        EXPECT_TRUE(e.isDuplicateKey());
    }
    // The refused save must not have left a second row behind.
    EXPECT_EQ(countRows(QStringLiteral("客戶資料")), 1);

    // Another workstation saved the proposal first: the next free code is used.
    EXPECT_EQ(customers::save(customer(QStringLiteral("C001")), SaveRequest::forNew(true)), QStringLiteral("C002"));
    EXPECT_EQ(countRows(QStringLiteral("客戶資料")), 2);
}

TEST(CustomerStore, ProposalsFollowTheNumericGreatestCode)
{
    TempDataFolder data;
    EXPECT_EQ(customers::proposeCode(), QString());
    // As text "C99" sorts after "C100". Picking the greatest text would propose C100 again once it
    // exists; comparing the number gives C101 in the last check of this group.
    insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號")}, {QStringLiteral("C99")});
    EXPECT_EQ(customers::proposeCode(), QStringLiteral("C100"));
    insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號")}, {QStringLiteral("C100")});
    EXPECT_EQ(customers::proposeCode(), QStringLiteral("C101"));

    // A code without digits sorting last once stopped every proposal: it was
    // proposed again and every save of it failed with "代號重複!".
    TempDataFolder other;
    // No digits means nothing to count up, so the proposal is empty rather than ABC again.
    insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號")}, {QStringLiteral("ABC")});
    EXPECT_EQ(customers::proposeCode(), QString());
    insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號")}, {QStringLiteral("A0041")});
    insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號")}, {QStringLiteral("ZZZ")});
    // ZZZ sorts last but has no number, so A0041 leads: 41 + 1 = 42, padded back to the same width
    // as A0042.
    EXPECT_EQ(customers::save(customer(customers::proposeCode()), SaveRequest::forNew(true)), QStringLiteral("A0042"));
    EXPECT_EQ(customers::proposeCode(), QStringLiteral("A0043"));
}

TEST(CustomerStore, EditWithoutRenameRewritesOnlyTheTwoShortNameTables)
{
    TempDataFolder data;
    customers::save(customer(QStringLiteral("C001")), SaveRequest::forNew());
    for (const Holder &h : kHolders)
        addHolderRow(h, QStringLiteral("C001"));
    // Stale names are planted in both tables, so the new name found later can only have come from
    // the save.
    db::execute(QStringLiteral("update 客戶發票登錄 set 客戶簡稱 = 'old'"));
    db::execute(QStringLiteral("update 產品資料 set 客戶簡稱 = 'old'"));

    // The second argument of forEdit says whether a rename was confirmed; the first is the code
    // the record was opened under.
    customers::save(customer(QStringLiteral("C001"), QStringLiteral("新'名")), SaveRequest::forEdit(QStringLiteral("C001"), false));
    // No where clause is needed: each of these tables holds a single row at this point.
    EXPECT_EQ(textAt(QStringLiteral("select 客戶簡稱 from 客戶發票登錄")), QStringLiteral("新'名"));
    EXPECT_EQ(textAt(QStringLiteral("select 客戶簡稱 from 產品資料")), QStringLiteral("新'名"));
    EXPECT_EQ(textAt(QStringLiteral("select 客戶簡稱 from 客戶資料")), QStringLiteral("新'名"));

    // A key box that differs without a confirmed rename moves nothing: the
    // customer and every holder keep the old code.
    EXPECT_EQ(customers::save(customer(QStringLiteral("C009"), QStringLiteral("三名")), SaveRequest::forEdit(QStringLiteral("C001"), false)),
              QStringLiteral("C001"));
    EXPECT_EQ(textAt(QStringLiteral("select 客戶簡稱 from 客戶資料 where 客戶代號 = 'C001'")), QStringLiteral("三名"));
    // The typed C009 must not appear as a new customer either.
    EXPECT_FALSE(customers::read(QStringLiteral("C009")));
    for (const Holder &h : kHolders)
        EXPECT_EQ(countRows(QString::fromUtf8(h.table), QStringLiteral("客戶代號 = 'C001'")), 1) << h.table;
}

TEST(CustomerStore, ConfirmedRenameMovesEveryHolderAndAClashChangesNothing)
{
    TempDataFolder data;
    customers::save(customer(QStringLiteral("C001")), SaveRequest::forNew());
    customers::save(customer(QStringLiteral("C002")), SaveRequest::forNew());
    for (const Holder &h : kHolders)
        addHolderRow(h, QStringLiteral("C001"));

    // C002 belongs to another customer. Had some holders moved before the clash was noticed, their
    // documents would now belong to the wrong customer, so all of them are checked for the old
    // code afterwards.
    try {
        customers::save(customer(QStringLiteral("C002")), SaveRequest::forEdit(QStringLiteral("C001"), true));
        FAIL() << "renamed onto an existing code";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("代號重複!"));
    }
    for (const Holder &h : kHolders)
        EXPECT_EQ(countRows(QString::fromUtf8(h.table), QStringLiteral("客戶代號 = 'C001'")), 1) << h.table;

    // A rename returns the new code, which is what the caller must use from here on; the old one
    // no longer reads.
    EXPECT_EQ(customers::save(customer(QStringLiteral("X9")), SaveRequest::forEdit(QStringLiteral("C001"), true)), QStringLiteral("X9"));
    EXPECT_FALSE(customers::read(QStringLiteral("C001")));
    EXPECT_TRUE(customers::read(QStringLiteral("X9")));
    for (const Holder &h : kHolders)
        EXPECT_EQ(countRows(QString::fromUtf8(h.table), QStringLiteral("客戶代號 = 'X9'")), 1) << h.table;
}

TEST(CustomerStore, CopiesRewriteOnlyRowsThatDifferCaseIncluded)
{
    TempDataFolder data;
    customers::save(customer(QStringLiteral("c001"), QStringLiteral("名")), SaveRequest::forNew());
    for (const Holder &h : kHolders)
        addHolderRow(h, QStringLiteral("c001"));
    // The first product row already agrees with the customer, so P3 with its NULL name is the only
    // product out of date.
    db::execute(QStringLiteral("update 產品資料 set 客戶簡稱 = '名'"));
    // A second product already holding the values, a third holding stale ones.
    db::execute(QStringLiteral("insert into 產品資料 (產品代號, 客戶代號, 客戶簡稱) values ('P2', 'c001', '名'), "
                               "('P3', 'c001', NULL)"));

    customers::save(customer(QStringLiteral("c001"), QStringLiteral("名")), SaveRequest::forEdit(QStringLiteral("c001"), false));
    EXPECT_EQ(textAt(QStringLiteral("select 客戶簡稱 from 產品資料 where 產品代號 = 'P3'")), QStringLiteral("名"))
        << "a stale copy is still brought up to date";

    // A rename that only changes the letters' case reaches every holder.
    customers::save(customer(QStringLiteral("C001"), QStringLiteral("名")), SaveRequest::forEdit(QStringLiteral("c001"), true));
    // lower() finds the row whichever case it is stored in, and the fetched text is then compared
    // as a QString, which is case-sensitive. A holder left at c001 therefore fails here.
    for (const Holder &h : kHolders)
        EXPECT_EQ(textAt(QStringLiteral("select 客戶代號 from \"%1\" where lower(客戶代號) = 'c001'")
                             .arg(QString::fromUtf8(h.table))),
                  QStringLiteral("C001"))
            << h.table;
}

TEST(CustomerStore, DeleteIsRefusedWhileAnyHolderHasTheCode)
{
    for (const Holder &h : kHolders) {
        // A fresh folder for each round leaves exactly one table holding the code, so each refusal
        // proves that this very table is looked at.
        TempDataFolder data;
        customers::save(customer(QStringLiteral("C001")), SaveRequest::forNew());
        addHolderRow(h, QStringLiteral("C001"));
        try {
            customers::remove(QStringLiteral("C001"));
            // ADD_FAILURE records the miss and goes on, where FAIL would leave the test and hide
            // the remaining tables.
            ADD_FAILURE() << "deleted although " << h.table << " holds it";
        } catch (const DbError &e) {
            EXPECT_EQ(e.text(), customers::kDeleteRefusal);
        }
        EXPECT_EQ(countRows(QStringLiteral("客戶資料")), 1) << h.table;
    }
    TempDataFolder data;
    // With no holder the delete goes through, quote in the code included.
    customers::save(customer(QStringLiteral("C'1")), SaveRequest::forNew());
    customers::remove(QStringLiteral("C'1"));
    EXPECT_EQ(countRows(QStringLiteral("客戶資料")), 0);
    // An empty code is refused by both calls and is not taken as a code that merely matches
    // nothing.
    EXPECT_THROW(customers::remove(QString()), DbError);
    EXPECT_THROW(customers::save(customer(QString()), SaveRequest::forNew()), DbError);
    // Deleted meanwhile by another workstation: said, not reported done.
    try {
        customers::remove(QStringLiteral("C'1"));
        ADD_FAILURE() << "a delete of nothing succeeded";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("找不到此筆資料: C'1"));
    }
}

// Whoever calls the store (a form, a converter, a copy dialog) gets the
// form's checks: nothing impossible is stored, no text becomes a 0.
TEST(CustomerStore, SaveRefusesWhatTheFormRefusesWithItsMessages)
{
    TempDataFolder data;
    const QString required = QStringLiteral("「客戶代號」、「客戶簡稱」、「客戶全銜」欄位不可為空白!");
    const QString badDate = QStringLiteral("「建檔日期」日期輸入錯誤!");
    const QString badRate = QStringLiteral("「發票稅率」輸入錯誤!");
    const struct {
        const char *column;
        // A QVariant, so that a case can pass a number as well as typed text: the infinity arrives
        // as a double and never goes through text parsing.
        QVariant value;
        QString message;
    } cases[] = {
        {"建檔日期", QStringLiteral("1131345"), badDate},  {"建檔日期", QStringLiteral("abc"), badDate},
        {"建檔日期", QStringLiteral("113/02/30"), badDate}, {"建檔日期", QStringLiteral("1130230"), badDate},
        {"客戶簡稱", QStringLiteral("  "), required},       {"客戶全銜", QString(), required},
        {"客戶代號", QString(QChar(0)), required},
        {"發票稅率", QStringLiteral("abc"), badRate},       {"發票稅率", QStringLiteral("5%"), badRate},
        {"發票稅率", QStringLiteral("1,000"), badRate},     {"發票稅率", QStringLiteral("1e309"), badRate},
        {"發票稅率", std::numeric_limits<double>::infinity(), badRate},
    };
    for (const auto &c : cases) {
        // Each case starts from a valid record and spoils one column, so the message must be about
        // that column. 1131345 has month 13, 1130230 is 30 February, 1e309 is beyond the range of
        // a double, and the lone NUL counts as an empty code.
        QVariantMap v = customer(QStringLiteral("C001"));
        v[QString::fromUtf8(c.column)] = c.value;
        try {
            customers::save(v, SaveRequest::forNew());
            ADD_FAILURE() << c.column << " " << c.value.toString().toStdString() << " was saved";
        } catch (const DbError &e) {
            EXPECT_EQ(e.text(), c.message) << c.column << " " << c.value.toString().toStdString();
        }
        EXPECT_EQ(countRows(QStringLiteral("客戶資料")), 0);
    }

    // What the boxes have always taken: a six-digit date gets its zero, an
    // empty date and an empty rate pass, the rate is stored as its number.
    QVariantMap v = customer(QStringLiteral("C001"));
    // Year 95 has two digits, so 950101 is stored as 0950101, the same seven digits as later
    // dates.
    v[QStringLiteral("建檔日期")] = QStringLiteral("950101");
    v[QStringLiteral("發票稅率")] = QStringLiteral(" 12.5 ");
    customers::save(v, SaveRequest::forNew());
    v = customer(QStringLiteral("C002"));
    v[QStringLiteral("發票稅率")] = QString();
    customers::save(v, SaveRequest::forNew());
    EXPECT_EQ(customers::read(QStringLiteral("C001"))->value(QStringLiteral("建檔日期")).toString(), QStringLiteral("0950101"));
    EXPECT_EQ(customers::read(QStringLiteral("C001"))->value(QStringLiteral("發票稅率")).toDouble(), 12.5);
    EXPECT_EQ(customers::read(QStringLiteral("C002"))->value(QStringLiteral("發票稅率")).toDouble(), 0.0);

    // An edit is checked as well.
    v = customer(QStringLiteral("C001"));
    v[QStringLiteral("建檔日期")] = QStringLiteral("1131345");
    // The refused edit must leave the stored row as it was, so the date read next is still the one
    // from the first save.
    EXPECT_THROW(customers::save(v, SaveRequest::forEdit(QStringLiteral("C001"), false)), DbError);
    EXPECT_EQ(customers::read(QStringLiteral("C001"))->value(QStringLiteral("建檔日期")).toString(), QStringLiteral("0950101"));
}

// A NUL inside a code would be stored beside the code it ends in, and other
// readers would see both as that code; a lone surrogate has no stored form.
TEST(CustomerStore, TextsThatCannotBeStoredFaithfullyAreStripped)
{
    TempDataFolder data;
    // C012 is stored first so that the next save has something to collide with if its code were
    // cut at the NUL.
    customers::save(customer(QStringLiteral("C012")), SaveRequest::forNew());
    // Only the NUL is removed, not what follows it: C012, NUL, X becomes C012X.
    QVariantMap v = customer(QStringLiteral("C012") + QChar(0) + QStringLiteral("X"));
    // A high surrogate without its low half and a low one without its high half; both go and the
    // characters around them stay.
    v[QStringLiteral("客戶簡稱")] = QStringLiteral("大") + QChar(0xD800) + QStringLiteral("同") + QChar(0xDC00);
    v[QStringLiteral("客戶全銜")] = QStringLiteral("\U00020000有限公司");  // a pair: kept
    EXPECT_EQ(customers::save(v, SaveRequest::forNew()), QStringLiteral("C012X"));
    const auto row = customers::read(QStringLiteral("C012X"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(QStringLiteral("客戶簡稱")).toString(), QStringLiteral("大同"));
    EXPECT_EQ(row->value(QStringLiteral("客戶全銜")).toString(), QStringLiteral("\U00020000有限公司"));
    // Any other form of the code, such as one with the NUL still inside, would be counted here.
    EXPECT_EQ(db::scalar(QStringLiteral("select count(*) from 客戶資料 where 客戶代號 not in ('C012', 'C012X')")).toInt(), 0);
}

TEST(CustomerStore, MovesInCodeOrder)
{
    TempDataFolder data;
    // With no customers a move has no target, and the result is empty instead of an error.
    EXPECT_FALSE(customers::move(kMoveFirst, QString()));
    EXPECT_FALSE(customers::newestCode());
    // Saved out of order, so the moves below can't pass by following the order of insertion.
    for (const char *c : {"B2", "A1", "C3"})
        customers::save(customer(QString::fromUtf8(c)), SaveRequest::forNew());
    EXPECT_EQ(*customers::newestCode(), QStringLiteral("C3"));
    EXPECT_EQ(*customers::move(kMoveFirst, QString()), QStringLiteral("A1"));
    EXPECT_EQ(*customers::move(kMoveLast, QString()), QStringLiteral("C3"));
    EXPECT_EQ(*customers::move(kMoveNext, QStringLiteral("A1")), QStringLiteral("B2"));
    EXPECT_EQ(*customers::move(kMovePrevious, QStringLiteral("B2")), QStringLiteral("A1"));
    // Moves stop at both ends and don't wrap round to the other side.
    EXPECT_FALSE(customers::move(kMovePrevious, QStringLiteral("A1")));
    EXPECT_FALSE(customers::move(kMoveNext, QStringLiteral("C3")));
}

TEST(CustomerStore, QueryPerOptionMatchesAnywhereInItsColumn)
{
    TempDataFolder data;
    const QStringList cols{QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱"), QStringLiteral("電話1"),
                           QStringLiteral("統一編號"), QStringLiteral("通訊地址"), QStringLiteral("結帳日")};
    // The values are chosen so that a search text hits the column under test and the expected rows
    // only.
    insertRow(QStringLiteral("客戶資料"), cols,
              {QStringLiteral("A01"), QStringLiteral("大同'紙業"), QStringLiteral("02-2345"), QStringLiteral("12345678"),
               QStringLiteral("台北市中山路"), QStringLiteral("25")});
    insertRow(QStringLiteral("客戶資料"), cols,
              {QStringLiteral("B02"), QStringLiteral("新光"), QStringLiteral("07-999"), QStringLiteral("87654321"),
               QStringLiteral("高雄市"), QStringLiteral("5")});
    // Typed % and _ match themselves: "_" once listed every customer.
    insertRow(QStringLiteral("客戶資料"), cols,
              {QStringLiteral("C_3"), QStringLiteral("全100%"), QString(), QString(), QStringLiteral("a\\b"), QString()});
    struct Case {
        // Picks the column searched, numbered in the order of cols above: 0 is the code, 1 the
        // short name, up to 5 for the closing day.
        int option;
        const char *text;
        QStringList codes;
    };
    // A few cases need care. "5" finds both 25 and 5 because it matches anywhere in the text. An
    // empty text lists everyone. "A_1" finds nothing, although as a wildcard it would match A01.
    // The text with "drop table" is searched for like any other and matches no name.
    const Case cases[] = {
        {0, "01", {"A01"}},     {1, "'紙", {"A01"}},       {2, "99", {"B02"}},       {3, "4321", {"B02"}},
        {4, "中山", {"A01"}},   {5, "5", {"A01", "B02"}},  {1, "", {"A01", "B02", "C_3"}},
        {1, "x'); drop table 客戶資料;--", {}},
        {0, "_", {"C_3"}},      {1, "0%", {"C_3"}},        {1, "%", {"C_3"}},        {4, "\\", {"C_3"}},
        {0, "A_1", {}},
    };
    for (const Case &c : cases) {
        const auto s = customers::queryStatement(c.option, QString::fromUtf8(c.text));
        const RowArray rows = db::select(s.sql, s.params);
        QStringList got;
        // Column 7 is read below, so the loop is entered only for a result that has rows and more
        // than one column.
        for (int r = 0; r < rows.rowCount() && rows.columnCount() > 1; ++r)
            got << rows.text(7, r);  // the hidden key column
        // The lists are compared in sequence, so the statement must also return the customers in
        // code order.
        EXPECT_EQ(got, c.codes) << c.option << " " << c.text;
    }
    // All three customers are still there after the "drop table" text was searched for.
    EXPECT_EQ(countRows(QStringLiteral("客戶資料")), 3);
}

// A workstation whose cable is pulled as it asks: the quick search by phone,
// a customer's record and a save each end within the one bound of a server
// that says nothing (as a new connection is given), in the program's words,
// the quick search never running again over a new connection inside it.
TEST(CustomerStore, OnTheServerEveryCallOverAPulledCableEndsWithinOneBound)
{
    TempDataFolder data;
    // Without a server there is no connection to cut, so the test is skipped, not passed.
    if (!onServer())
        GTEST_SKIP() << "no server named: MAROVEL_DATABASE is unset";
    // Added over the direct connection, before any cable is involved, so the reads have a row to
    // ask for.
    insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號"), QStringLiteral("電話1")},
              {QStringLiteral("A1"), QStringLiteral("02-1111")});
    // Taken before the calls are sent through the proxy, which needs the real server's connection
    // string.
    const db::DatabaseChoice direct = db::currentDatabase();
    const struct {
        const char *call;
        std::function<void()> action;
    } calls[] = {
        {"the quick search by phone", [] { customers::quickFind(QString(), QStringLiteral("02-1111")); }},
        {"a record read", [] { customers::read(QStringLiteral("A1")); }},
        {"a save",
         [] {
             // The save is spelled out as its own transaction, so the cut can fall on the insert
             // or the commit.
             db::Connection c;
             db::Transaction t(c);
             c.execute("insert into 客戶資料 (客戶代號) values ('P1')");
             t.commit();
         }},
    };
    for (const auto &call : calls) {
        // A new cable and proxy for each call, because the one before ended with its cable pulled.
        PulledCable cable;
        if (!cable.ready())
            GTEST_SKIP() << "a network namespace of its own takes root and iproute2";
        TcpProxy proxy(direct.conninfo, cable.hostAddress());
        const CallOverAPulledCable done = callOverAPulledCable(cable, proxy.conninfo(), call.action);
        // Fatal, since the error and the time below mean something only if the call has come back.
        ASSERT_TRUE(done.joined) << call.call;
        ASSERT_TRUE(done.error.has_value()) << call.call << " went through a pulled cable";
        const QString said = done.error->text();
        SCOPED_TRACE(said.toStdString());
        // No Latin letter may appear: the program's messages are Chinese, so a letter would mean
        // that the database library's own text got through.
        EXPECT_FALSE(said.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << said.toStdString();
        // The time must fall in a window, from 500 ms under the bound to 5 s over it. Ending much
        // sooner would mean the call failed for some other reason than the silent server.
        EXPECT_GE(done.ms, db::kServerSilentMs - 500) << call.call;
        EXPECT_LT(done.ms, db::kServerSilentMs + 5000) << call.call << " waited past the one bound";
    }
    // Only A1 is left, so the interrupted save of P1 stored nothing.
    EXPECT_EQ(countRows(QStringLiteral("客戶資料")), 1);
}

TEST(CustomerStore, QuickFindSalesmanAndPrintRange)
{
    TempDataFolder data;
    insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱"), QStringLiteral("電話1")},
              {QStringLiteral("A1"), QStringLiteral("大同"), QStringLiteral("123")});
    insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱"), QStringLiteral("電話1")},
              {QStringLiteral("B2"), QStringLiteral("大同"), QStringLiteral("456")});
    // Both customers share the name, so the phone number has to decide; given together, the two
    // must both match.
    EXPECT_EQ(customers::quickFind(QStringLiteral("大同"), QStringLiteral("456")), QStringLiteral("B2"));
    // An empty name is left out of the search and doesn't have to match an empty column.
    EXPECT_EQ(customers::quickFind(QString(), QStringLiteral("123")), QStringLiteral("A1"));
    EXPECT_EQ(customers::quickFind(QStringLiteral("大"), QString()), QString());  // exact only
    EXPECT_EQ(customers::quickFind(QStringLiteral("'"), QString()), QString());

    insertRow(QStringLiteral("員工資料"), {QStringLiteral("員工代號"), QStringLiteral("員工姓名")},
              {QStringLiteral("E01"), QStringLiteral("王小明")});
    // The same lookup takes a name or a code and returns the code first and the name second.
    EXPECT_EQ(lookups::employee(QStringLiteral("王小明")).value(0), QStringLiteral("E01"));
    EXPECT_EQ(lookups::employee(QStringLiteral("E01")).value(1), QStringLiteral("王小明"));
    // Part of a name is not enough; the lookup needs the whole text.
    EXPECT_TRUE(lookups::employee(QStringLiteral("王")).isEmpty());

    // Runs the print statement for a selection and returns the codes from column 0, in the order
    // they would be printed.
    auto codes = [](const PrintSelection &s) {
        const auto st = customers::printStatement(s);
        const RowArray rows = db::select(st.sql, st.params);
        QStringList got;
        for (int r = 0; r < rows.rowCount() && rows.columnCount() > 1; ++r)
            got << rows.text(0, r);
        return got;
    };
    // "-9" selects every customer and "-8" only the one in the second field. Anything else is a
    // range with its lower end included: B2 up to a run of z, which sorts after both codes, gives
    // B2 alone.
    EXPECT_EQ(codes({QStringLiteral("-9"), QString()}), (QStringList{"A1", "B2"}));
    EXPECT_EQ(codes({QStringLiteral("-8"), QStringLiteral("B2")}), QStringList{"B2"});
    EXPECT_EQ(codes({QStringLiteral("B2"), QStringLiteral("zzzzzzzzzz")}), QStringList{"B2"});
    // A quote is an ordinary range limit here: it selects no one and does not break the statement.
    EXPECT_EQ(codes({QStringLiteral("'"), QStringLiteral("'")}), QStringList{});
}
