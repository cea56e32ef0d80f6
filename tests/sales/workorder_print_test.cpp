// The work-order tickets: the print work table of outsourcing lines and the
// purchase-sheet tables with their padding, the saved queries, two print
// runs at once, and the laid-out pages of both tickets.

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "core/print_work.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "sales/workorder_print.h"
#include "sales/workorder_tickets.h"
#include "tests/support/print_fixture.h"

using namespace ticketprint;

namespace {

// Adds one order with eight fixed values, then any extras. `more` and `moreColumns` must be the
// same length and in the same order, because they are simply appended to the two lists. Expected
// texts elsewhere build on the fixed values: quantity 1000 prints as "1,000" and is the divisor of
// the cost per unit, and C001 is the customer that the fixture inserts.
void addOrder(const QString &number, const QVariantList &more = {}, const QStringList &moreColumns = {})
{
    QStringList cols{QStringLiteral("工單單號"), QStringLiteral("客戶代號"), QStringLiteral("異動日期"), QStringLiteral("交貨日期"),
                     QStringLiteral("品名"), QStringLiteral("數量"), QStringLiteral("單價"), QStringLiteral("合計")};
    QVariantList values{number, QStringLiteral("C001"), QStringLiteral("1151201"), QStringLiteral("1151215"),
                        QStringLiteral("圓形標籤"), 1000, 1.5, 1500};
    insertRow(QStringLiteral("訂單資料"), cols + moreColumns, values + more);
}

// `lines` outsourcing lines numbered 10, 20, ... with a charge of 100 each.
void addSteps(const QString &number, int lines)
{
    for (int i = 1; i <= lines; ++i)
        insertRow(QStringLiteral("訂單加工"),
                  {QStringLiteral("工單單號"), QStringLiteral("序"), QStringLiteral("種類"), QStringLiteral("廠商代號"),
                   QStringLiteral("廠商簡稱"), QStringLiteral("內容"), QStringLiteral("費用"), QStringLiteral("付款年月")},
                  {number, 10 * i, QStringLiteral(" 上光 "), QStringLiteral("V01"), QStringLiteral("光華"),
                   QStringLiteral("步驟%1").arg(i), 100, QStringLiteral("11512")});
}

// Collects one column as text, top row first. Cells are addressed column first, then row, here and
// in the direct `w2(3, 0)` style of access. A null cell comes out as an empty string, so a test
// that must tell the two apart asks the cell for isNull() instead.
QStringList column(const RowArray &r, int c)
{
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(c, i);
    return out;
}

// Gives each test one customer and one company on top of the base fixture. Orders from addOrder
// point at C001, which is where the short name 大華 comes from. The company row feeds the ticket
// headings, and a test that wants the missing-company error has to delete it first.
class TicketPrint : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱")},
                  {QStringLiteral("C001"), QStringLiteral("大華")});
        addCompany({.name = QStringLiteral("好印標籤社"), .address = QStringLiteral("新北市"), .phone = QStringLiteral("02-1111"),
                    .fax = QStringLiteral("02-2222")});
    }
};

// Selects every order. The first value is a mode marker when it is "-9"; with "-8" the second
// value names a single order, and otherwise the two are the first and last number of a range.
const PrintSelection kAll{QStringLiteral("-9"), QString()};

}  // namespace

// A print run rebuilds the whole step table for its selection, and the test reads both the table
// and the rows handed back. The three orders cover the padding cases: no line at all, less than a
// page, and more than a page.
TEST_F(TicketPrint, StepTableHoldsEveryLineInPagesOfSixteenAndNothingOfEarlierRuns)
{
    addOrder(QStringLiteral("W1"));
    addOrder(QStringLiteral("W2"));
    addOrder(QStringLiteral("W3"));
    addSteps(QStringLiteral("W2"), 5);
    addSteps(QStringLiteral("W3"), 20);
    // A leftover row for an order that is not in the selection. It has to be gone after the run,
    // which shows that the table is emptied as a whole and not merely for the orders being
    // printed.
    insertRow(kStepTable, {QStringLiteral("工單單號"), QStringLiteral("序")}, {QStringLiteral("OLD"), 1});
    // Both ends of the range belong to it, and W2 comes along because it lies between them.
    const TicketRows rows = ticketRows(Ticket::Print, {QStringLiteral("W1"), QStringLiteral("W3")});
    // Every order is rounded up to whole pages of 16 rows: W1 with 0 lines still gets 16, W2 with
    // 5 gets 16, and W3 with 20 gets 32, which makes 64.
    EXPECT_EQ(countRows(kStepTable), 16 + 16 + 32);
    EXPECT_EQ(countRows(kStepTable, QStringLiteral("工單單號 = 'OLD'")), 0);
    // No line: sixteen rows carrying only the key.
    EXPECT_EQ(countRows(kStepTable, QStringLiteral("工單單號 = 'W1' and 種類 is null and 費用 is null")), 16);
    // Five lines, then filler rows 6 to 16.
    const RowArray w2 = db::select(QStringLiteral("select 序, 種類, 內容, 費用, 付款年月 from 訂單加工報表 "
                                                  "where 工單單號 = 'W2' order by 序"));
    EXPECT_EQ(column(w2, 0).mid(0, 6), QStringList({"1", "2", "3", "4", "5", "6"}));
    // Takes the fifth line and the first filler row: the trimmed kind, then nothing.
    EXPECT_EQ(column(w2, 1).mid(4, 2), QStringList({"上光", ""}));
    EXPECT_EQ(w2(3, 0).toDouble(), 100);
    // The filler's 內容 is null and not just an empty text.
    EXPECT_TRUE(w2(2, 5).isNull());
    // Twenty lines renumbered 1 to 20 in their order, padded to 32.
    EXPECT_EQ(countRows(kStepTable, QStringLiteral("工單單號 = 'W3' and 內容 = '步驟17' and 序 = 17")), 1);
    // W3 has 20 lines in 32 rows, so numbers 21 to 32 are the 12 filler rows.
    EXPECT_EQ(countRows(kStepTable, QStringLiteral("工單單號 = 'W3' and 內容 is null and 序 between 21 and 32")), 12);
    EXPECT_EQ(column(rows.orders, 0), QStringList({"W1", "W2", "W3"}));
    EXPECT_EQ(rows.steps.rowCount(), 64);

    // The work ticket leaves the table alone; one order is that order only.
    const TicketRows work = ticketRows(Ticket::Work, {QStringLiteral("-8"), QStringLiteral(" W2 ")});
    // The blanks around " W2 " are dropped before the number is compared.
    EXPECT_EQ(column(work.orders, 0), QStringList({"W2"}));
    EXPECT_EQ(countRows(kStepTable), 64);
    // The number is matched literally: "W%" finds nothing, although as a pattern it would match
    // three orders.
    EXPECT_EQ(ticketRows(Ticket::Work, {QStringLiteral("-8"), QStringLiteral("W%")}).orders.rowCount(), 0);
    // A range without orders gives no rows but still empties the step table, as the count on the
    // next line shows. The 64 rows of the earlier run do not survive it.
    EXPECT_EQ(ticketRows(Ticket::Print, {QStringLiteral("X"), QStringLiteral("Y")}).orders.rowCount(), 0);
    EXPECT_EQ(countRows(kStepTable), 0);
}

// The saved query must give one row per order however many side rows there are. W1 has rows in
// each side table and W2 has none, so W2 also shows that an order without side rows is not
// dropped.
TEST_F(TicketPrint, SavedQueryGivesOneRowPerOrderWithItsSideRowsAndCounts)
{
    addOrder(QStringLiteral("W1"));
    addOrder(QStringLiteral("W2"));
    insertRow(QStringLiteral("訂單資料1"), {QStringLiteral("工單單號"), QStringLiteral("種"), QStringLiteral("開單")},
              {QStringLiteral("W1"), QStringLiteral("3"), QStringLiteral("王小明")});
    insertRow(QStringLiteral("訂單外發"), {QStringLiteral("工單單號"), QStringLiteral("顏色18"), QStringLiteral("紙張尺寸")},
              {QStringLiteral("W1"), QStringLiteral("金"), QStringLiteral("787x1092")});
    // Three ganged rows meet two deliveries on the same order. Joined directly they would give W1
    // six rows and a delivered sum of 4500; the test expects one row, a count of 3 and a sum of
    // 600 + 900 = 1500.
    for (int i = 1; i <= 3; ++i)
        insertRow(QStringLiteral("訂單合版"), {QStringLiteral("工單單號"), QStringLiteral("序"), QStringLiteral("品名")},
                  {QStringLiteral("W1"), i, QStringLiteral("合版%1").arg(i)});
    insertRow(QStringLiteral("送貨明細資料"), {QStringLiteral("送貨單號"), QStringLiteral("序"), QStringLiteral("工單單號"), QStringLiteral("數量")},
              {QStringLiteral("D1"), 1, QStringLiteral("W1"), 600});
    insertRow(QStringLiteral("送貨明細資料"), {QStringLiteral("送貨單號"), QStringLiteral("序"), QStringLiteral("工單單號"), QStringLiteral("數量")},
              {QStringLiteral("D2"), 1, QStringLiteral("W1"), 900});
    const RowArray r = db::select(QStringLiteral("select * from 工作傳票查詢 order by 工單單號"));
    // Stops the test here on a wrong count, because the checks below read rows 0 and 1 by index.
    ASSERT_EQ(r.rowCount(), 2);
    // Looks a cell up by column name, so that these checks do not depend on where a column stands
    // among the 110.
    const auto at = [&](const char *name, int row) { return r.text(r.columnIndex(QString::fromUtf8(name)), row); };
    // The query is read with `select *`, so its first name, last name and column count together
    // pin the shape of the result. Adding a column to the query means changing the count here.
    EXPECT_EQ(r.columns.first(), QStringLiteral("工單單號"));
    EXPECT_EQ(r.columns.last(), QStringLiteral("送貨數量"));
    EXPECT_EQ(r.columnCount(), 110);
    EXPECT_EQ(at("客戶簡稱", 0), QStringLiteral("大華"));
    EXPECT_EQ(at("公司名稱", 1), QStringLiteral("好印標籤社"));
    EXPECT_EQ(at("筆數", 0), QStringLiteral("3"));
    // Without ganged rows or deliveries the count and the sum read 0, not blank.
    EXPECT_EQ(at("筆數", 1), QStringLiteral("0"));
    EXPECT_EQ(at("送貨數量", 0), QStringLiteral("1500"));
    EXPECT_EQ(at("送貨數量", 1), QStringLiteral("0"));
    EXPECT_EQ(at("開單", 0), QStringLiteral("王小明"));
    EXPECT_EQ(at("顏色18", 0), QStringLiteral("金"));
    EXPECT_EQ(at("紙張尺寸", 0), QStringLiteral("787x1092"));

    const TicketRows work = ticketRows(Ticket::Work, kAll);
    EXPECT_EQ(column(work.ganged, 1), QStringList({"合版1", "合版2", "合版3"}));
}

// Both runs refill the same step table. If one could empty or fill it between the other's writing
// and reading, the other would get foreign rows or the wrong number of them. Every run therefore
// has to give back exactly its own order.
TEST_F(TicketPrint, TwoPrintRunsAtOnceNeverSeeEachOthersRows)
{
    addOrder(QStringLiteral("W1"));
    addOrder(QStringLiteral("W2"));
    addSteps(QStringLiteral("W1"), 3);
    addSteps(QStringLiteral("W2"), 20);
    // Both threads add to this counter, so it has to be atomic. The threads only count, and the
    // one assertion is made on the main thread after they have ended.
    std::atomic<int> wrong{0};
    const auto many = [&](const QString &number, int rows) {
        for (int i = 0; i < 15; ++i) {
            try {
                const TicketRows r = ticketRows(Ticket::Print, {QStringLiteral("-8"), number});
                // With duplicates removed, the keys of all step rows must shrink to the one order
                // asked for. A single foreign row would leave a second key.
                QStringList keys = column(r.steps, 0);
                keys.removeDuplicates();
                if (r.steps.rowCount() != rows || keys != QStringList({number}) ||
                    column(r.orders, 0) != QStringList({number}))
                    ++wrong;
            } catch (const DbError &) {
                // A database error, such as a lock that could not be had, counts as a failed run.
                // It must be caught inside the thread, since an exception that leaves a thread's
                // function ends the whole program.
                ++wrong;
            }
        }
    };
    // The two orders differ in their padded size, 3 lines giving 16 rows and 20 giving 32, so a
    // mix-up also shows in the row count.
    std::thread t1(many, QStringLiteral("W1"), 16);
    std::thread t2(many, QStringLiteral("W2"), 32);
    // Both joins must come before the result is read and before `wrong` goes out of scope, because
    // the threads hold it by reference. Destroying a thread that has not been joined would also
    // end the program.
    t1.join();
    t2.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(TicketPrint, PrintTicketGoesOnOverAFurtherPageAndCountsTheCostOnce)
{
    // Twenty lines of 100 each; the stored cost total holds all of them.
    addOrder(QStringLiteral("W1"), {2000.0, QStringLiteral("1")}, {QStringLiteral("加工_費用合計"), QStringLiteral("新版")});
    addSteps(QStringLiteral("W1"), 20);
    // The stored total of 1234.5 differs on purpose from the two lines of 100. Its appearance on
    // the ticket proves that the order's own column is printed and not a sum of the lines.
    addOrder(QStringLiteral("W2"), {1234.5}, {QStringLiteral("加工_費用合計")});
    addSteps(QStringLiteral("W2"), 2);
    const TicketRows rows = ticketRows(Ticket::Print, kAll);
    // The last argument hides the amounts; here they are shown.
    rpt印刷傳票 ticket(rows.orders, rows.steps, RequireCompanyHeading(), false);
    const report::Document d = ticket.layout();
    // Sixteen step rows fill a page: W1's 32 rows take two pages and W2's 16 take one.
    ASSERT_EQ(d.pages.size(), 3u);
    const QStringList first = textsOn(d.pages[0], QStringLiteral("fld內容"));
    const QStringList second = textsOn(d.pages[1], QStringLiteral("fld內容"));
    ASSERT_EQ(first.size(), 16);
    EXPECT_EQ(first.front(), QStringLiteral("步驟1"));
    EXPECT_EQ(first.back(), QStringLiteral("步驟16"));
    ASSERT_EQ(second.size(), 16);
    EXPECT_EQ(second.mid(0, 5), QStringList({"步驟17", "步驟18", "步驟19", "步驟20", ""}));
    // The order's amounts print once, on its last page; the first page says it goes on.
    EXPECT_EQ(d.texts(QStringLiteral("fld加工_費用合計")), QStringList({"接  下  頁", "2,000", "1,234.5"}));
    // One text per page. W1's first page leaves the quantity blank, and its last page carries it.
    EXPECT_EQ(d.texts(QStringLiteral("fld數量")), QStringList({"", "1,000", "1,000"}));
    // Cost per unit: 1234.5 / 1000 to two places.
    EXPECT_EQ(d.texts(QStringLiteral("txt成本單價")), QStringList({"", "2", "1.23"}));
    // The mark repeats on both pages of W1, unlike the amounts. W2 has no 新版 value and gets its V
    // under 舊版 instead.
    EXPECT_EQ(d.texts(QStringLiteral("fld新版")), QStringList({"V", "V", ""}));
    EXPECT_EQ(d.texts(QStringLiteral("fld舊版")), QStringList({"", "", "V"}));
    // The sign-off row closes each order once.
    EXPECT_EQ(d.texts(QStringLiteral("Label經辦")).size(), 2);
    // The address line is put together from the company row: address, telephone and fax in one
    // text.
    EXPECT_EQ(d.texts(QStringLiteral("txt地址")).front(), QStringLiteral("新北市  TEL：02-1111  FAX：02-2222"));
    EXPECT_EQ(d.pages[2].all(QStringLiteral("fld費用")).front()->text, QStringLiteral("100"));

    // Amounts hidden: prices and costs go, their captions and the quantities stay.
    rpt印刷傳票 hidden(rows.orders, rows.steps, RequireCompanyHeading(), true);
    const report::Document h = hidden.layout();
    // An empty list means that no such item was laid out at all, which is stricter than an item
    // with a blank text.
    EXPECT_EQ(h.texts(QStringLiteral("fld單價")), QStringList());
    EXPECT_EQ(h.texts(QStringLiteral("txt成本單價")), QStringList());
    // The notice that the order goes on shares this field with the cost total, and it has to stay
    // when the totals are hidden.
    EXPECT_EQ(h.texts(QStringLiteral("fld加工_費用合計")), QStringList({"接  下  頁"}));
    EXPECT_EQ(h.texts(QStringLiteral("fld數量")), QStringList({"", "1,000", "1,000"}));
    EXPECT_TRUE(h.pages[2].hasText(QStringLiteral("成本總計")));
}

TEST_F(TicketPrint, WorkTicketMarksSizesAndGangedItems)
{
    // The values line up one by one with the column names below them. W1 gets the odd values and
    // W2 none, so most expected lists hold W1's text followed by W2's blank.
    addOrder(QStringLiteral("W1"),
             {QStringLiteral("12.50"), QString(), 1, 0, QStringLiteral("15"), QStringLiteral("Y"), QStringLiteral(" 1"),
              QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("12.0"), QStringLiteral("abc")},
             {QStringLiteral("刀模尺寸1"), QStringLiteral("刀模尺寸2"), QStringLiteral("刀模型狀1"), QStringLiteral("刀模型狀6"),
              QStringLiteral("直刀"), QStringLiteral("大紙管"), QStringLiteral("中紙管"), QStringLiteral("出紙方向_左"),
              QStringLiteral("紙寬1"), QStringLiteral("紙寬2"), QStringLiteral("紙寬3")});
    insertRow(QStringLiteral("訂單資料1"), {QStringLiteral("工單單號"), QStringLiteral("種"), QStringLiteral("貼紙")},
              {QStringLiteral("W1"), QStringLiteral("3"), QStringLiteral("1")});
    // Inserted last to first, so that P1, P2, P3 on the ticket can only come from sorting by 序,
    // not from the order of insertion.
    for (int i = 3; i >= 1; --i)
        insertRow(QStringLiteral("訂單合版"),
                  {QStringLiteral("工單單號"), QStringLiteral("序"), QStringLiteral("產品代號"), QStringLiteral("數量")},
                  {QStringLiteral("W1"), i, QStringLiteral("P%1").arg(i), 500 * i});
    addOrder(QStringLiteral("W2"));
    const TicketRows rows = ticketRows(Ticket::Work, kAll);
    rpt工作傳票 ticket(rows.orders, rows.ganged);
    const report::Document d = ticket.layout();
    ASSERT_GE(d.pages.size(), 3u);
    // Sizes lose their trailing zeros, and a missing second size counts as 0: "12.50" and null
    // give "12.5 X 0". When both are missing, as for W2, the whole text stays blank.
    EXPECT_EQ(d.texts(QStringLiteral("txt刀模尺寸")), QStringList({"12.5 X 0", ""}));
    EXPECT_EQ(d.texts(QStringLiteral("fld刀模型狀1")), QStringList({"V", ""}));
    EXPECT_EQ(d.texts(QStringLiteral("fld刀模型狀6")), QStringList({"", ""}));
    // W1 stores 15 here, yet with its 刀模型狀6 at 0 the field prints blank.
    EXPECT_EQ(d.texts(QStringLiteral("fld直刀")), QStringList({"", ""}));
    // Only "1" marks: not "Y", not " 1".
    EXPECT_EQ(d.texts(QStringLiteral("fld大紙管")), QStringList({"", ""}));
    EXPECT_EQ(d.texts(QStringLiteral("fld中紙管")), QStringList({"", ""}));
    EXPECT_EQ(d.texts(QStringLiteral("fld出紙方向_左")), QStringList({"V", ""}));
    // The three widths show what counts as one: "0" prints blank, "12.0" prints just as it is
    // stored, and "abc" prints blank.
    EXPECT_EQ(d.texts(QStringLiteral("fld紙寬1")), QStringList({"", ""}));
    EXPECT_EQ(d.texts(QStringLiteral("fld紙寬2")), QStringList({"12.0", ""}));
    EXPECT_EQ(d.texts(QStringLiteral("fld紙寬3")), QStringList({"", ""}));
    EXPECT_EQ(d.texts(QStringLiteral("fld數量")), QStringList({"1,000", "1,000"}));
    // Appears once for two orders, because only W1 has ganged items.
    EXPECT_EQ(d.texts(QStringLiteral("lbl合版")).size(), 1);
    EXPECT_EQ(d.texts(QStringLiteral("fld種")), QStringList({"3"}));
    EXPECT_EQ(d.texts(QStringLiteral("lbl貼紙")).size(), 1);
    // Three ganged rows in 序 order, then blank rows to 25; none for W2.
    const QStringList ganged = d.texts(QStringLiteral("txt產品代號"));
    ASSERT_EQ(ganged.size(), 25);
    EXPECT_EQ(ganged.mid(0, 4), QStringList({"P1", "P2", "P3", ""}));
    // Quantities of ganged items print without a thousands separator, unlike the order's own
    // quantity above.
    EXPECT_EQ(d.texts(QStringLiteral("txt數量")).mid(0, 3), QStringList({"500", "1000", "1500"}));
    // Every caption prints at its written size: where its box leaves too
    // little room for its inset, the inset gives way (方型圓角, 沖孔折紙交貨：),
    // where there is room it keeps it (備註：).
    for (const report::Item &i : d.pages[0].items) {
        // Only captions with a text are compared. Lines, boxes and data fields are passed over,
        // and so are captions that are blank on this page.
        if (i.kind != report::ItemKind::Text || !i.name.startsWith(QStringLiteral("lbl")) || i.text.isEmpty())
            continue;
        // Compares the font as laid out with the one the control was given. They would differ if
        // the layout had shrunk the type to make the text fit.
        EXPECT_TRUE(i.font == ticket.control(i.name).font) << i.name.toStdString() << " at " << i.font.points << " pt";
    }
    // Laid-out items are measured from the edge of the paper, while controls are measured from the
    // left margin, so the margin has to be added.
    const int left = d.layout.leftMargin;
    // The expected position is the margin, the control's own left and the inset. The full inset is
    // 45 twips: 備註 at 90 keeps it, 方型圓角 at 1800 is cut to 40 and 沖孔折紙交貨 at 540 to 20.
    EXPECT_EQ(d.pages[0].find(QStringLiteral("lbl方型圓角"))->rect.left(), left + 1800 + 40);
    EXPECT_EQ(d.pages[0].find(QStringLiteral("lbl沖孔折紙交貨"))->rect.left(), left + 540 + 20);
    EXPECT_EQ(d.pages[0].find(QStringLiteral("lbl備註"))->rect.left(), left + 90 + 45);
    // Each order ends with its sign-off row and starts a page of its own.
    const report::Page &last = d.pages.back();
    EXPECT_EQ(last.find(QStringLiteral("fld工單單號"))->text, QStringLiteral("W2"));
    EXPECT_NE(last.find(QStringLiteral("fld開單")), nullptr);
}

// Every box of the work ticket at the left and top its layout writes, and
// as wide as written. A box that would end where the next one starts is 45
// twips narrower, so that their texts keep apart:
//   客戶代號 before "[", 客戶簡稱 before "]", 品名 before 貼紙 and 種,
//   種 before its caption 種, 數量 before 單位, 印刷車數 before 車,
//   each colour name before the next one (the last before 附樣 or
//   用UV油墨印), 顏色 before 色, the die size before mm (written 45 into
//   it), 印刷度數 before 度印刷, 直刀 and 虛線刀 before cm, 切張交貨1
//   before 小張一大張, and 成捲交貨1 before the caption 張一捲…. That
//   caption, as long as its box, keeps clear of the ↑ mark box by an inset
//   instead, which gives way before its type would.
// Widths the layout leaves open are not pinned (-1). The ganged items'
// headings carry no rule above them.
TEST_F(TicketPrint, WorkTicketBoxesStandAsTheLayoutWritesThem)
{
    const int less = 45, open = -1;
    // Positions are in twips. `top` and `width` may be `open`, but `left` is compared in every
    // case and so must be a real value.
    struct Place {
        const char *name;
        int left, top, width;
    };
    // Tops count from the upper edge of the section a control stands in, so they start again at
    // the production body and at the sign-off row. An example for the widths: 客戶代號 starts at 1440
    // and was written 1350 wide, which ends at 2790 where "[" starts, so 1305 is expected.
    const Place ticketPlaces[] = {
        {"lbl標題", 4410, 0, 2250},
        {"lbl合版", 6840, 90, open},
        {"lbl開單日期", 90, 840, 1530},
        {"fld異動日期", 1530, 840, open},
        {"fld新版框", 2610, 840, 360},
        {"lbl新版", 2970, 840, open},
        {"fld新刀框", 3780, 840, 360},
        {"lbl新刀", 4140, 840, open},
        {"lbl交貨日期", 7380, 840, 1530},
        {"fld交貨日期", 8820, 840, open},
        {"lbl客戶", 90, 1350, 1260},
        {"fld客戶代號", 1440, 1350, 1350 - less},
        {"Label括1", 2790, 1350, open},
        {"fld客戶簡稱", 2970, 1350, 4140 - less},
        {"Label括2", 7110, 1350, open},
        {"lbl工單單號", 7380, 1365, 1260},
        {"fld工單單號", 8730, 1365, open},
        {"lbl貼紙", 6570, 1800, open},
        {"lbl品名", 90, 1890, 1260},
        {"fld品名", 1440, 1890, 5130 - less},
        {"lbl產品代號", 7380, 1905, 1260},
        {"fld產品代號", 8730, 1905, open},
        {"fld種", 6570, 2070, 450 - less},
        {"lbl種", 7020, 2070, open},
        {"lbl數量", 90, 2430, 1260},
        {"fld數量", 1440, 2430, 1515 - less},
        {"fld單位", 2955, 2430, open},
        {"lbl車數", 3780, 2430, 1260},
        {"fld印刷車數", 5130, 2430, 1800 - less},
        {"lbl車", 6930, 2430, open},
        {"lbl放數", 7380, 2430, 1260},
        {"fld放數", 8730, 2430, open},
        // the production body
        {"fld顏色1", 6390, 0, 990 - less},
        {"fld顏色2", 7380, 0, 990 - less},
        {"fld顏色3", 8370, 0, 990 - less},
        {"fld顏色4", 6390, 270, 990 - less},
        {"fld顏色5", 7380, 270, 990 - less},
        {"fld顏色6", 8370, 270, 990 - less},
        {"lbl附樣", 9360, 0, open},
        {"lbl油墨", 9360, 270, open},
        {"lbl總模數", 90, 90, 1260},
        {"fld模數", 1440, 90, open},
        {"lbl模", 3150, 90, open},
        {"lbl顏色", 3780, 90, 1260},
        {"fld顏色", 5130, 90, 810 - less},
        {"lbl色", 5940, 90, open},
        {"lbl用紙一", 90, 630, 1260},
        {"fld用紙", 1440, 630, open},
        {"lbl用紙紙寬", 3780, 630, 1260},
        {"fld紙寬1", 5130, 630, open},
        {"lblcm", 6750, 630, open},
        {"lbl用紙紙長", 7380, 630, 1260},
        {"fld紙長1", 8730, 630, open},
        {"lbl米", 10350, 630, open},
        {"fld用紙1", 1440, 1170, open},
        {"fld紙寬4", 5130, 1170, open},
        {"fld紙長4", 8730, 1170, open},
        {"lbl上光紙寬", 3780, 1710, 1260},
        {"fld紙寬3", 5130, 2250, open},
        {"lbl刀模編號", 90, 2790, 1260},
        {"lbl刀模尺寸", 3780, 2790, 1260},
        {"txt刀模尺寸", 5130, 2790, 1845 - less},
        {"lblmm", 6930, 2790, open},
        {"lbl刀距", 7380, 2790, 1260},
        {"fld刀距", 8730, 2790, open},
        {"lbl印刷機台", 90, 3330, 1260},
        {"lbl跳距", 3780, 3330, 1260},
        {"fld跳距", 5130, 3330, open},
        {"lbl度數", 7380, 3330, 1260},
        {"fld印刷度數", 8730, 3330, 900 - less},
        {"lbl度印刷", 9630, 3330, open},
        {"lbl刀模型狀", 90, 3870, 1260},
        {"fld刀模型狀1框", 1440, 3870, 360},
        {"lbl方型圓角", 1800, 3870, open},
        {"fld刀模型狀2框", 3600, 3870, 360},
        {"lbl方型直角", 3960, 3870, open},
        {"fld刀模型狀3框", 6210, 3870, 360},
        {"lbl圓型", 6570, 3870, open},
        {"fld刀模型狀4框", 9090, 3870, 360},
        {"lbl橢圓", 9450, 3870, open},
        {"fld刀模型狀5框", 1440, 4320, 360},
        {"lbl怪型", 1800, 4320, open},
        {"fld刀模型狀6框", 3600, 4320, 360},
        {"lbl直刀", 3960, 4320, open},
        {"fld直刀", 4680, 4320, 900 - less},
        {"fld刀模型狀7框", 6210, 4320, 360},
        {"lbl虛線刀", 6570, 4320, open},
        {"fld虛線刀", 7560, 4320, 900 - less},
        {"fld刀模型狀8框", 9090, 4320, 360},
        {"lbl利用刀", 9450, 4320, open},
        {"fld切張交貨框", 180, 4950, 360},
        {"lbl切張交貨", 540, 4950, open},
        {"fld切張交貨1", 1980, 4950, 1440 - less},
        {"lbl小張一大張", 3420, 4950, open},
        {"fld沖孔折紙交貨框", 180, 5490, 360},
        {"lbl沖孔折紙交貨", 540, 5490, open},
        {"fld沖孔折紙交貨1", 2520, 5490, open},
        {"lbl張１折／每箱", 3960, 5490, open},
        {"fld沖孔折紙交貨2", 5760, 5490, open},
        {"lbl張", 7200, 5490, open},
        {"fld成捲交貨框", 180, 6030, 360},
        {"lbl成捲交貨", 540, 6030, open},
        {"fld成捲交貨1", 1980, 6030, 1260 - less},
        {"lbl張一捲（客戶使用出紙方向，正面看", 3240, 6030, 4500},
        {"fld出紙方向_上框", 7740, 6030, 360},
        {"lbl↑", 8100, 6030, open},
        {"fld出紙方向_下框", 8460, 6030, 360},
        {"lbl↓", 8820, 6030, open},
        {"fld出紙方向_左框", 9180, 6030, 360},
        {"lbl←", 9540, 6030, open},
        {"fld出紙方向_右框", 9900, 6030, 360},
        {"lbl→", 10260, 6030, open},
        {"lbl)", 10620, 6030, open},
        {"fld大紙管框", 180, 6570, 360},
        {"lbl大紙管75m/m", 540, 6570, open},
        {"lbl中紙管45m/m", 4590, 6570, open},
        {"lbl小紙管25m/m", 8640, 6570, open},
        {"lbl內捲", 540, 7110, open},
        {"lbl外捲", 4590, 7110, open},
        {"lbl單排出", 8640, 7110, open},
        {"lbl雙排出", 540, 7650, open},
        {"fld修邊框", 4230, 7650, 360},
        {"lbl修邊", 4590, 7650, open},
        {"lbl備註", 90, 8295, open},
        {"fld備註1", 180, 8640, 5400},
        {"fld備註2", 5670, 8640, 5310},
        {"fld備註7", 180, 9720, 5400},
        {"fld備註8", 5670, 9720, 5310},
        // the sign-off row
        {"Label開單", 0, 360, open},
        {"fld開單", 1260, 360, 2250},
        {"Label印刷", 3690, 360, open},
        {"fld印刷技師", 4950, 360, 2250},
        {"Label品管", 7380, 360, open},
        {"fld品管", 8640, 360, 2250},
    };
    // The ganged items are a report of their own and are checked against a separate list. Their
    // three headings touch without a gap: 90 + 2430 = 2520, and 2520 + 6030 = 8550.
    const Place gangedItems[] = {
        {"Label1", 90, open, 2430},     {"Label2", 2520, open, 6030},  {"Label3", 8550, open, 2430},
        {"txt產品代號", 180, open, open}, {"txt品名", 2610, open, open}, {"txt數量", 8640, open, open},
        {"txt單位", 10260, open, open},
    };
    // An open value is put as -1 on both sides, so it compares equal whatever the control holds.
    // Comparing the three numbers as one list shows them together when a check fails, and the name
    // tells which control it was.
    const auto check = [](report::Report &r, const Place &p) {
        const report::Control &c = r.control(QString::fromUtf8(p.name));
        EXPECT_EQ(QList<int>({c.left, p.top == open ? open : c.top, p.width == open ? open : c.width}),
                  QList<int>({p.left, p.top, p.width}))
            << p.name;
    };
    // Empty rows are enough, since only the controls are read and nothing is laid out. The braces
    // matter: with round brackets this would declare a function instead of a ticket.
    rpt工作傳票 ticket{RowArray(), RowArray()};
    for (const Place &p : ticketPlaces)
        check(ticket, p);
    rpt工作傳票合版 ganged{RowArray()};
    for (const Place &p : gangedItems)
        check(ganged, p);
    // A line at top 0 with height 0 is a level rule along the upper edge of the headings.
    for (const report::Control &c : ganged.reportHeader().controls)
        EXPECT_FALSE(c.kind == report::ControlKind::Line && c.top == 0 && c.height == 0) << c.name.toStdString();
}

TEST_F(TicketPrint, WorkTicketGangedItemsGoOnOverFurtherPagesEveryItemPrinted)
{
    // 30 items fit one page unpadded; 38 fill a page, the sign-off goes on
    // alone; 40 and 80 go on over further pages. W1's pages: its body, then
    // its items.
    const std::pair<int, int> cases[] = {{30, 2}, {38, 3}, {40, 3}, {80, 4}};
    // `pages` counts W1's pages only. 30 items: the body and one page. 38: the body, a full page,
    // and the sign-off alone. 40: the body, 38 items, then 2 with the sign-off. 80: the body, 38,
    // 38, then 4 with the sign-off.
    for (const auto &[count, pages] : cases) {
        // The cases share one database and use the same order numbers, so the rows of the previous
        // case have to go first.
        db::execute(QStringLiteral("delete from 訂單合版"));
        db::execute(QStringLiteral("delete from 訂單資料"));
        db::execute(QStringLiteral("delete from 訂單資料1"));
        addOrder(QStringLiteral("W1"));
        insertRow(QStringLiteral("訂單資料1"), {QStringLiteral("工單單號"), QStringLiteral("種")},
                  {QStringLiteral("W1"), QString::number(count)});
        // Holds the real items and no blanks. The comparison with the ticket therefore also shows
        // that lists of 30 and more get no filler rows, while a list of 3 is filled up to 25.
        QStringList expected;
        for (int i = 1; i <= count; ++i) {
            insertRow(QStringLiteral("訂單合版"), {QStringLiteral("工單單號"), QStringLiteral("序"), QStringLiteral("產品代號")},
                      {QStringLiteral("W1"), i, QStringLiteral("P%1").arg(i)});
            expected << QStringLiteral("P%1").arg(i);
        }
        addOrder(QStringLiteral("W2"));
        const TicketRows rows = ticketRows(Ticket::Work, kAll);
        rpt工作傳票 ticket(rows.orders, rows.ganged);
        const report::Document d = ticket.layout();
        EXPECT_EQ(d.texts(QStringLiteral("txt產品代號")), expected) << count;
        // Has to stop the test on a wrong count, because the pages are read by index below.
        ASSERT_EQ(d.pages.size(), size_t(pages + 1)) << count;  // W2 on a page of its own
        // The lowest point in twips that an item may reach: the height of the paper less the
        // bottom margin.
        const int bottom = d.layout.paperTwips().height() - d.layout.bottomMargin;
        // Page 0 is W1's body, so the item pages start at 1. The division rounds up to whole pages
        // of 38: 30 and 38 give 1, 40 gives 2, 80 gives 3. With 38 items the page that holds only
        // the sign-off is left out, as it has no headings to check.
        for (int p = 1; p < 1 + (count + 37) / 38; ++p) {
            // Every page of items is headed, ruled and closed inside the page.
            EXPECT_EQ(d.pages[size_t(p)].all(QStringLiteral("Label1")).size(), 1u) << count << " page " << p;
            // An item may be a box or a line, and a line may run either way, so the lowest of the
            // box's bottom and both line ends is taken.
            for (const report::Item &i : d.pages[size_t(p)].items)
                EXPECT_LE(qMax(i.rect.bottom(), qMax(i.line.y1(), i.line.y2())), bottom) << count << " " << i.name.toStdString();
        }
        // The order's sign-off follows its last item.
        EXPECT_NE(d.pages[size_t(pages - 1)].find(QStringLiteral("fld開單")), nullptr) << count;
    }
}

TEST_F(TicketPrint, CommandsPreviewTheChosenTicketOrSayWhyNot)
{
    addOrder(QStringLiteral("W1"));
    addSteps(QStringLiteral("W1"), 17);
    {
        // The recorder lives only in this block, and the previews below each set up one of their
        // own.
        MessageRecorder messages;
        // The range X to Y holds no order, and the blank number on the next line names none. Both
        // commands must answer with a message: the first as information, the second as a warning.
        PrintWorkOrders(nullptr, true, Ticket::Print, false, {QStringLiteral("X"), QStringLiteral("Y")});
        PrintWorkOrderTicket(nullptr, QStringLiteral(" "), QStringLiteral("商標"));
        ASSERT_EQ(messages.shown().size(), 2u);
        EXPECT_TRUE(messages.saw(kNothingMessage, QStringLiteral("訊息")));
        EXPECT_EQ(messages.shown()[0].style, vbInformation);
        EXPECT_TRUE(messages.saw(kNothingFoundMessage, QStringLiteral("訊息")));
        EXPECT_EQ(messages.shown()[1].style, vbExclamation);
    }
    // 單筆 picks the ticket by the order's kind; the print ticket's lines are
    // rebuilt for it, whatever an earlier run left in the work table.
    db::execute(QStringLiteral("delete from 訂單加工報表"));
    // Runs a command, insists that it shows no message, and returns the number of pages it
    // printed.
    const auto previewed = [](const std::function<void()> &run) {
        MessageRecorder messages;
        const Printed printed = printedBy(run);
        EXPECT_TRUE(messages.shown().empty());
        return printed.pages();
    };
    // The kind 商標 chooses the work ticket, which takes one page for an order without ganged items.
    // The step table, emptied just before, stays empty because that ticket does not use it.
    EXPECT_EQ(previewed([] { PrintWorkOrderTicket(nullptr, QStringLiteral(" W1 "), QStringLiteral("商標")); }), 1);
    EXPECT_EQ(countRows(kStepTable), 0);
    // Without a kind the print ticket is chosen. Its 17 lines are padded to 32 rows in the work
    // table and so take two pages.
    EXPECT_EQ(previewed([] { PrintWorkOrderTicket(nullptr, QStringLiteral("W1"), QString()); }), 2);
    EXPECT_EQ(countRows(kStepTable, QStringLiteral("工單單號 = 'W1'")), 32);
    // The commands also leave values in the shared state: the company's name, and further down the
    // start of the chosen range.
    EXPECT_EQ(shared().ReportCompanyName, QStringLiteral("好印標籤社"));
    EXPECT_EQ(previewed([] {
                  PrintWorkOrders(nullptr, true, Ticket::Work, false, {QStringLiteral("W1"), QStringLiteral("zzzzzzzzz")});
              }),
              1);
    EXPECT_EQ(shared().PrintFrom, QStringLiteral("W1"));

    // Removes the fixture's company row. The order still exists, so the critical message can only
    // be about the missing company.
    db::execute(QStringLiteral("delete from 公司基本資料"));
    MessageRecorder messages;
    PrintWorkOrders(nullptr, true, Ticket::Work, false, {QStringLiteral("-8"), QStringLiteral("W1")});
    EXPECT_TRUE(messages.saw(QStringLiteral("公司基本資料沒有任何資料!"), QStringLiteral("印表錯誤")));
    EXPECT_EQ(messages.shown().back().style, vbCritical);
}

// Purchase lines are grouped by order and vendor into sheets, and each sheet is filled up to whole
// pages. The full and the half sheet differ in their columns and in their lines per page, but they
// read the same purchase lines.
TEST_F(TicketPrint, PurchaseSheetsAreBlocksPerVendorAndOrderInWholePages)
{
    addOrder(QStringLiteral("W1"), {QStringLiteral("交期請配合")}, {QStringLiteral("備註1")});
    addOrder(QStringLiteral("W2"));
    // Only V01 has a vendor row. V02's lines must still make up a sheet without one.
    insertRow(QStringLiteral("廠商資料"), {QStringLiteral("廠商代號"), QStringLiteral("廠商全銜"), QStringLiteral("電話1")},
              {QStringLiteral("V01"), QStringLiteral("光華紙業股份有限公司"), QStringLiteral("02-3333")});
    insertRow(QStringLiteral("採購備註預設"), {QStringLiteral("備註1")}, {QStringLiteral("貨到付款")});
    const QStringList cols{QStringLiteral("工單單號"), QStringLiteral("序"), QStringLiteral("廠商代號"), QStringLiteral("產品名稱"),
                           QStringLiteral("數量"), QStringLiteral("單價"), QStringLiteral("小計"), QStringLiteral("交貨日期")};
    // Runs on across both vendors, so V02's lines start at 序 4 within the same order.
    int seq = 0;
    for (int i = 1; i <= 3; ++i)
        insertRow(QStringLiteral("訂單採購"), cols,
                  {QStringLiteral("W1"), ++seq, QStringLiteral("V01"), QStringLiteral("貼紙%1").arg(i), 100 * i, 1.5,
                   150 * i, QStringLiteral("115120%1").arg(i)});
    for (int i = 1; i <= 12; ++i)
        insertRow(QStringLiteral("訂單採購"), cols,
                  {QStringLiteral("W1"), ++seq, QStringLiteral("V02"), QStringLiteral("標籤%1").arg(i), 10, 2, 20,
                   QStringLiteral("1151220")});
    // W2's only line has no vendor, so W2 gets no sheet at all.
    insertRow(QStringLiteral("訂單採購"), cols,
              {QStringLiteral("W2"), 1, QString(), QStringLiteral("無廠商"), 1, 1, 1, QString()});

    const RowArray full = purchaseSheetRows(PurchaseSheet::Full, kAll, kFullSheetLines);
    EXPECT_EQ(full.columnCount(), 36);
    // The full sheet has 10 lines a page: V01's 3 lines are filled up to 10, and V02's 12 lines to
    // 20.
    ASSERT_EQ(full.rowCount(), 10 + 20);  // the line without a vendor is left out
    // The first column is the sheet's key, order and vendor joined by a hyphen. Removing
    // duplicates leaves one entry per sheet, in printing order.
    QStringList sheets = column(full, 0);
    sheets.removeDuplicates();
    EXPECT_EQ(sheets, QStringList({"W1-V01", "W1-V02"}));
    EXPECT_EQ(full.text(26, 0), QStringLiteral("貼紙1"));
    EXPECT_EQ(full.text(4, 0), QStringLiteral("光華紙業股份有限公司"));
    // The third line's subtotal, 150 * 3.
    EXPECT_EQ(full.text(14, 2), QStringLiteral("450"));
    EXPECT_EQ(full.text(18, 0), QStringLiteral("貨到付款"));
    EXPECT_EQ(full.text(28, 0), QStringLiteral("交期請配合"));
    // Filler rows carry the sheet's key, vendor, delivery date and 序; numbers 0.
    EXPECT_EQ(full.text(8, 9), QStringLiteral("10"));
    EXPECT_EQ(full.text(3, 9), QStringLiteral("V01"));
    // The lines of this sheet are dated 1151201 to 1151203, and the filler takes the first of
    // them.
    EXPECT_EQ(full.text(2, 9), QStringLiteral("1151201"));  // the block's first line's
    EXPECT_EQ(full.text(11, 9), QStringLiteral("0"));
    // Row 10 is the first row of V02's sheet, directly after the ten rows of V01.
    EXPECT_EQ(full.text(2, 10), QStringLiteral("1151220"));

    // The half sheet: 6 lines a page.
    const RowArray half = purchaseSheetRows(PurchaseSheet::Half, {QStringLiteral("-8"), QStringLiteral("W1")}, kHalfSheetLines);
    EXPECT_EQ(half.columnCount(), 18);
    // V01's 3 lines are filled up to 6. V02's 12 lines are already two whole pages, so no blank
    // page is added.
    EXPECT_EQ(half.rowCount(), 6 + 12);
    EXPECT_EQ(half.text(9, 0), QStringLiteral("100"));
    // The unit price comes with three decimals, in filler rows too, where it reads 0.000.
    EXPECT_EQ(half.text(11, 0), QStringLiteral("1.500"));
    EXPECT_EQ(half.text(9, 5), QStringLiteral("0"));
    EXPECT_EQ(half.text(11, 5), QStringLiteral("0.000"));
    // The half sheet's work table holds the same 18 rows that were handed back.
    EXPECT_EQ(countRows(QStringLiteral("訂單採購報表2")), 18);
}
