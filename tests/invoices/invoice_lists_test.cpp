// The invoice query list and the issued-invoice lists: conditions bound and
// matched as typed, invoices whose customer row is gone still listed, the
// orders, and the lists' totals of the invoices that are not void.

#include <gtest/gtest.h>

#include "invoices/invoice_query.h"
#include "invoices/issued_list_report.h"
#include "platform/db/db.h"
#include "tests/support/print_fixture.h"

namespace {

// Table names, column names and many of the values are Chinese, so literals are decoded as UTF-8
// before they reach the database or a comparison.
QString S(const char *t) { return QString::fromUtf8(t); }

using Query = invoices::InvoiceListQuery;

// The subtotal and the total both receive the same amount and the tax is 0, so one figure per
// invoice is enough to work out a sum by hand.
void addInvoice(const char *number, const char *date, const char *customer, const char *voided, const char *kind,
                double total, const char *taxId = "12345678", const char *period = "1130506")
{
    insertRow(S("發票列印作業"),
              {S("發票號碼"), S("建檔日期"), S("建檔時間"), S("發票月份"), S("客戶代號"), S("統一編號"), S("作廢"), S("課稅別"),
               S("合計"), S("稅額"), S("總計")},
              {S(number), S(date), S("09:00"), S(period), S(customer), S(taxId), S(voided), S(kind), total, 0, total});
}

// The statement's last column is taken as the invoice number, so a new column must go before it.
// Row order is kept, which lets one comparison check both the selection and the sorting.
QStringList numbers(const db::Statement &st)
{
    const RowArray r = db::select(st.sql, st.params);
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r(r.columnCount() - 1, i).toString();
    return out;
}

class InvoiceLists : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱")}, {S("C001"), S("大華")});
        insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱")}, {S("C002"), S("50%折扣行")});
        // The four rows differ on purpose: 1 is plain, 2 is void and has its own tax number, 3
        // names a customer without a row, and 4 lies in March and in another period.
        addInvoice("AB00000001", "113-05-02", "C001", "N", "應稅", 300);
        addInvoice("AB00000002", "113-05-09", "C002", "Y", "應稅", 100, "87654321");
        addInvoice("AB00000003", "113-05-05", "GONE", "N", "免稅", 200);
        addInvoice("AB00000004", "113-03-01", "C001", "N", "應稅", 50, "12345678", "1130304");
    }
};

TEST_F(InvoiceLists, TheQueryListMatchesAsTypedAndKeepsInvoicesWithoutTheirCustomer)
{
    // Void invoices are listed unless only they are wanted. The three May totals are 300, 100 and
    // 200, so smallest up gives 2, 3, 1. Customer codes downwards run GONE, C002, C001, which
    // gives 3, 2, 1.
    struct Case {
        const char *name;
        Query::Condition condition;
        const char *text;
        bool voidOnly;
        Query::Order order;
        QStringList expected;
    } cases[] = {
        {"every number, newest first", Query::ByNumber, "", false, Query::DateDown,
         {S("AB00000002"), S("AB00000003"), S("AB00000001")}},
        {"number anywhere", Query::ByNumber, "03", false, Query::NumberDown, {S("AB00000003")}},
        {"customer gone still listed", Query::ByCustomer, "GON", false, Query::NumberDown, {S("AB00000003")}},
        {"short name", Query::ByCustomer, "大華", false, Query::NumberDown, {S("AB00000001")}},
        {"a typed % matches itself", Query::ByCustomer, "50%", false, Query::NumberDown, {S("AB00000002")}},
        {"a quote is only a value", Query::ByNumber, "'", false, Query::NumberDown, {}},
        {"tax number", Query::ByTaxId, "8765", false, Query::NumberDown, {S("AB00000002")}},
        {"period ignores the dates", Query::ByPeriod, "1130304", false, Query::NumberDown, {S("AB00000004")}},
        {"tax kind", Query::ByTaxKind, "免稅", false, Query::NumberDown, {S("AB00000003")}},
        {"void only", Query::ByNumber, "", true, Query::NumberDown, {S("AB00000002")}},
        {"total from the smallest up", Query::ByNumber, "", false, Query::TotalUp,
         {S("AB00000002"), S("AB00000003"), S("AB00000001")}},
        {"customer code down", Query::ByNumber, "", false, Query::CustomerDown,
         {S("AB00000003"), S("AB00000002"), S("AB00000001")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Query q;
        q.condition = c.condition;
        q.text = S(c.text);
        // Every case carries the May range, which hides invoice 4. Only the period condition sets
        // the range aside and finds it.
        q.dateFrom = S("113-05-01");
        q.dateTo = S("113-05-31");
        q.voidOnly = c.voidOnly;
        q.order = c.order;
        EXPECT_EQ(numbers(invoices::InvoiceListStatement(q)), c.expected);
    }
}

TEST_F(InvoiceLists, TheIssuedListsCountEveryLineAndSumTheValidOnes)
{
    IssuedListSelection s;
    s.dateFrom = S("113-05-01");
    // Dates are text, so an upper bound of nines sorts after every date starting with 113. The
    // lower bound alone drops the March invoice.
    s.dateTo = S("9999999999");
    s.customerFrom = S("");
    s.customerTo = S("zzzzzzzzzz");
    s.withVoid = true;
    const db::Statement all = IssuedInvoiceRows(s);
    const RowArray rows = db::select(all.sql, all.params);
    // By customer: GONE's invoice listed too, with an empty name.
    ASSERT_EQ(rows.rowCount(), 3);
    // Cells are addressed column first, then row: column 0 holds the number and column 3 the
    // customer's name.
    EXPECT_EQ(rows(0, 0).toString(), S("AB00000001"));
    EXPECT_EQ(rows(0, 2).toString(), S("AB00000003"));
    EXPECT_TRUE(rows(3, 2).toString().isEmpty());
    rpt依客戶排發票明細 report(rows, s);
    const report::Document doc = report.layout();
    ASSERT_EQ(doc.pages.size(), 1u);
    const report::Page &p = doc.pages[0];
    // The count includes the void invoice but the sum does not: 300 + 200 = 500, without the 100.
    EXPECT_EQ(p.find(S("txt筆數"))->text, S("3"));
    EXPECT_EQ(p.find(S("txt總計1"))->text, S("500"));
    EXPECT_TRUE(p.hasText(S("依客戶排發票明細表")));
    EXPECT_TRUE(p.hasText(S("9999999999")));
    // The void cell is printed for every row, void or not, hence three.
    EXPECT_EQ(p.all(S("txt作廢")).size(), 3u);

    // Without the void ones; by number in a number range.
    s.withVoid = false;
    // The earlier bounds stay in force beside the number range. From number 2 up, 2 is void and 4
    // is before the first date, so only 3 remains.
    s.byNumber = true;
    s.numberFrom = S("AB00000002");
    s.numberTo = S("zzzzzzzzzz");
    EXPECT_EQ(db::select(IssuedInvoiceRows(s).sql, IssuedInvoiceRows(s).params).rowCount(), 1);
}

}  // namespace
