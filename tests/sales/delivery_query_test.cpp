// The delivery form's query list: every condition's statement over a small
// shop (a note without lines, a customer gone, lines whose work order is
// missing or has no sizes, typed quotes and wildcards as characters), the
// default boxes, and the panel through the form: the choice of a condition,
// the criteria back on re-entry and the defaults after a new note, the size
// condition keeping the hidden search text.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "sales/delivery_form.h"
#include "sales/delivery_query.h"
#include "tests/support/support.h"

using namespace deliveryquery;

namespace {

// Table and column names are Chinese, so literals are decoded as UTF-8; the same helper builds the
// expected values.
QString S(const char *t) { return QString::fromUtf8(t); }

// Writes the header row alone, so a note stays without lines until addLine is called for its
// number. Dates are seven digits of ROC year, month and day; the billing month is five digits and
// need not agree with the date.
void addNote(const char *number, const char *date, const char *customer, const char *month)
{
    insertRow(S("送貨資料"), {S("送貨單號"), S("送貨日期"), S("客戶代號"), S("請款年月")},
              {S(number), S(date), S(customer), S(month)});
}

// Quantity, price and subtotal are fixed at 100 * 2.5 = 250, so a test can check the subtotal
// column without naming a line. The order number is written as given, whether or not such an order
// exists.
void addLine(const char *number, int seq, const char *order, const char *product, const char *name)
{
    insertRow(S("送貨明細資料"),
              {S("送貨單號"), S("序"), S("工單單號"), S("印件代號"), S("印件名稱"), S("數量"), S("單價"), S("小計")},
              {S(number), seq, S(order), S(product), S(name), 100, 2.5, 250});
}

// Today 2026-12-13 (115/12/13): the default range is 1151101..1151231.
class DeliveryQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared values and the fixed day outlive a single test, so both are set before any
        // row or form can depend on them.
        resetSharedValues();
        setTodayForTests(QDate(2026, 12, 13));
        insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱")}, {S("A01"), S("好印社")});
        // Its short name holds the other customer's code.
        insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱")}, {S("B02"), S("小A01店")});
        // The sizes are text, which is what the prefix searches work on: "1" finds the 10 of W1
        // but not the 8 of W2, and "5" finds both 5 and 5.5.
        insertRow(S("訂單資料"), {S("工單單號"), S("客戶代號"), S("刀模尺寸1"), S("刀模尺寸2")}, {S("W1"), S("A01"), S("5"), S("10")});
        insertRow(S("訂單資料"), {S("工單單號"), S("客戶代號"), S("刀模尺寸1"), S("刀模尺寸2")}, {S("W2"), S("A01"), S("5.5"), S("8")});
        insertRow(S("訂單資料"), {S("工單單號"), S("客戶代號")}, {S("W3"), S("A01")});  // sizes ''
        insertRow(S("訂單資料"), {S("工單單號"), S("客戶代號"), S("刀模尺寸1"), S("刀模尺寸2")},
                  {S("W4"), S("A01"), QVariant(), QVariant()});  // sizes Null
        addNote("115120001", "1151201", "A01", "11512");
        addLine("115120001", 2, "W2", "X100%", "100%防水貼紙");
        addLine("115120001", 1, "W1", "P-100", "圓形標籤");
        addNote("115120002", "1151205", "B02", "11512");  // no lines
        addNote("115120003", "1151210", "Z99", "11512");  // customer gone
        addLine("115120003", 1, "W1", "P-100", "圓形標籤");
        // Dated in December but billed in 11601: a date range takes this note in while billing
        // month 11512 leaves it out.
        addNote("115120004", "1151211", "A01", "11601");
        addLine("115120004", 1, "W9", "P-300", "方_形");  // order missing
        addNote("115110001", "1151101", "A01", "11511");
        addLine("115110001", 1, "W3", "P-200", "O'Neil標籤");
        addLine("115110001", 2, "W4", "P-200", "方形標籤");
        addNote("115100001", "1151020", "A01", "11510");  // before the range
        addLine("115100001", 1, "W1", "P-100", "圓形標籤");
    }
    void TearDown() override
    {
        // Both are global to the process, and a later test would otherwise inherit this day or a
        // condition left by a form.
        setTodayForTests(QDate());
        resetSharedValues();
    }

    // Runs the statement with its own parameter list; the two belong together, as the values are
    // bound to the placeholders by position.
    static RowArray run(const Query &q)
    {
        const db::Statement s = queryStatement(q);
        return db::select(s.sql, s.params);
    }
    // The hidden note numbers of the rows, in list order.
    static QString listed(const Query &q)
    {
        // RowArray takes the column first and the row second. A note appears once per listed line,
        // so the joined text checks order, repeats and omissions at once; no rows give an empty
        // string.
        const RowArray r = run(q);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.text(r.columnCount() - 1, i);
        return out.join(QLatin1Char(' '));
    }

    // A fixture member is built before SetUp and destroyed after TearDown, so the folder exists
    // for as long as the rows are in use.
    TempDataFolder folder;
};

// The boxes hold the default range for the fixture's day, written out so that these queries do not
// depend on the functions computing the defaults.
Query query(int condition, const QString &text = QString())
{
    Query q;
    q.condition = condition;
    q.text = text;
    q.box2 = QStringLiteral("1151101");
    q.box3 = QStringLiteral("1151231");
    return q;
}

// This condition reads a month from box 2 alone, so the end date that query() filled in is
// cleared. An empty month means every month.
Query month(const QString &text, const QString &m)
{
    Query q = query(kBillingMonth, text);
    q.box2 = m;
    q.box3.clear();
    return q;
}

// Keeps the default date range and leaves the search text empty, so only the two size boxes narrow
// the list.
Query sizes(const QString &s1, const QString &s2)
{
    Query q = query(kSize);
    q.size1 = s1;
    q.size2 = s2;
    return q;
}

}  // namespace

TEST_F(DeliveryQuery, EachConditionListsItsLinesWithTypedTextAsCharacters)
{
    // Only the end moves: the range runs from 1151101 to 1151001, which no date can satisfy.
    Query reversed = query(kNumber);
    reversed.box3 = QStringLiteral("1151001");
    // Nothing typed over a wide or open range: the notes are walked, not picked.
    auto wide = [](int condition, const char *first, const char *last) {
        // An empty first date leaves the start open, and "9999999" sorts after every seven-digit
        // date, which leaves the end open too.
        Query q = query(condition);
        q.box2 = S(first);
        q.box3 = S(last);
        return q;
    };
    // Takes the query by value, so it can be wrapped around wide() to add text to an open range.
    auto typed = [](Query q, const char *text) {
        q.text = S(text);
        return q;
    };
    // Newest number first. 115120001 and 115110001 stand twice for their two lines, 115120002 once
    // although it has none, and 115100001 shows up only when the range reaches back before
    // November.
    const char *everyNote = "115120004 115120003 115120002 115120001 115120001 115110001 115110001 115100001";
    // Each case compares the whole list. Sizes " 5 " and "1", for example, are trimmed and matched
    // as prefixes: W1 (5, 10) fits, W2 (5.5, 8) fails on the second size, so the W1 lines of
    // 115120003 and 115120001 remain and 115100001 falls outside the dates.
    const struct {
        const char *what;
        Query q;
        const char *expected;
    } cases[] = {
        {"every note of the range, one without lines once, one whose customer is gone too", query(kNumber),
         "115120004 115120003 115120002 115120001 115120001 115110001 115110001"},
        {"number prefix, trimmed", query(kNumber, S(" 11512 ")), "115120004 115120003 115120002 115120001 115120001"},
        {"number in the middle does not match", query(kNumber, S("12000")), ""},
        {"end before start", reversed, ""},
        {"every note over an open range", wide(kNumber, "", "9999999"), everyNote},
        {"a wide range still bounds the walk", wide(kNumber, "1140101", "1151130"), "115110001 115110001 115100001"},
        {"every customer over a wide range", wide(kCustomer, "1140101", "1151231"), everyNote},
        {"customer code prefix", query(kCustomer, S("b")), "115120002"},
        {"customer code prefix over an open range", typed(wide(kCustomer, "", "9999999"), "a"),
         "115120004 115120001 115120001 115110001 115110001 115100001"},
        {"short name anywhere", query(kShortName, S("A01")), "115120002"},
        {"short name with a quote", query(kShortName, S("好'")), ""},
        {"billing month, empty box 0: every customer", month(QString(), S("11512")),
         "115120002 115120001 115120001"},
        {"billing month, code prefix or name anywhere over every date", month(S("a01"), QString()),
         "115120004 115120002 115120001 115120001 115110001 115110001 115100001"},
        {"billing month by prefix", month(S("小"), S("1151")), "115120002"},
        {"every month of every customer", month(QString(), QString()), everyNote},
        {"product code prefix", query(kProduct, S("p-1")), "115120003 115120001"},
        {"product code, % typed", query(kProduct, S("X100%")), "115120001"},
        {"product code, % typed is no wildcard", query(kProduct, S("%100")), ""},
        {"empty product: only notes with lines", query(kProduct),
         "115120004 115120003 115120001 115120001 115110001 115110001"},
        {"name with a quote", query(kName, S("O'Neil")), "115110001"},
        {"name, _ typed", query(kName, S("_")), "115120004"},
        {"name, % typed", query(kName, S("%")), "115120001"},
        {"name over an open range: the notes walked, not gathered first", typed(wide(kName, "", "9999999"), "O'Neil"),
         "115110001"},
        {"work-order prefix", query(kOrder, S("w1")), "115120003 115120001"},
        {"sizes by prefix", sizes(S(" 5 "), S("1")), "115120003 115120001"},
        {"first size by prefix", sizes(S("5."), QString()), "115120001"},
        {"empty sizes: lines whose order has both sizes, empty text included, Null not",
         sizes(QString(), QString()), "115120003 115120001 115120001 115110001"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(listed(c.q), QString::fromUtf8(c.expected)) << c.what;
}

TEST_F(DeliveryQuery, NothingTypedOverTheRangeKeepsEveryStoredValueButNull)
{
    // Two notes without lines that differ in what matters here, a Null and an empty customer code.
    // By number both join the seven rows, making nine; by customer the Null one drops out, leaving
    // eight.
    insertRow(S("送貨資料"), {S("送貨單號"), S("送貨日期"), S("客戶代號")}, {S("115120005"), S("1151212"), QVariant()});
    insertRow(S("送貨資料"), {S("送貨單號"), S("送貨日期"), S("客戶代號")}, {S("115120006"), S("1151213"), S("")});
    EXPECT_EQ(listed(query(kNumber)),
              S("115120006 115120005 115120004 115120003 115120002 115120001 115120001 115110001 115110001"));
    // An empty code is stored text and matches; a Null one matches no text.
    EXPECT_EQ(listed(query(kCustomer)), S("115120006 115120004 115120003 115120002 115120001 115120001 115110001 115110001"));
}

// A range months back is picked otherwise than a recent one: the same notes
// and lines in the same order, by number or customer, typed or not.
TEST_F(DeliveryQuery, ARangeMonthsBackListsAsARecentOne)
{
    // The queries carry fixed dates, so moving today changes only how far back their range lies
    // and never which notes belong to it.
    for (const Query &q : {query(kNumber), query(kNumber, S("11512")), query(kCustomer, S("a0"))}) {
        const QString recent = listed(q);
        setTodayForTests(QDate(2027, 6, 1));
        EXPECT_EQ(listed(q), recent) << q.condition << q.text.toStdString();
        // The day goes back before the next query, whose first run has to count as the recent one.
        setTodayForTests(QDate(2026, 12, 13));
    }
    // The loop only compares two runs with each other and would pass if both were empty; this pins
    // the actual rows.
    EXPECT_EQ(listed(query(kCustomer, S("a0"))), S("115120004 115120001 115120001 115110001 115110001"));
}

TEST_F(DeliveryQuery, ListHasItsColumnsAndLinesInOrder)
{
    // Every number in the range starts with 1151, so the prefix removes nothing. Row 0 is
    // 115120004, row 1 115120003, row 2 115120002, rows 3 and 4 115120001, rows 5 and 6 115110001.
    const RowArray r = run(query(kNumber, S("1151")));
    EXPECT_EQ(r.columns, QStringList({"送貨單號", "送貨日", "客戶", "工單單號", "印件代號", "成品規格", "印件名稱", "數量", "單價",
                                      "小計", "序", "H送貨單號"}));
    // Asserted because the checks below read rows by index.
    ASSERT_EQ(r.rowCount(), 7);
    // 115120004: its order is missing.
    EXPECT_EQ(r.text(5, 0), S("*"));
    // 115120003: its customer is gone, its name empty (Mend 32).
    EXPECT_EQ(r.text(0, 1), S("115120003"));
    EXPECT_EQ(r.text(2, 1), QString());
    // 115120002: no lines.
    EXPECT_EQ(r.text(2, 2), S("小A01店"));
    EXPECT_EQ(r.text(3, 2), QString());
    EXPECT_EQ(r.text(5, 2), S("*"));
    // A note without lines has a Null quantity, not 0.
    EXPECT_TRUE(r(7, 2).isNull());
    // 115120001: its lines by 序.
    EXPECT_EQ(r.text(3, 3), S("W1"));
    EXPECT_EQ(r.text(5, 3), S("5*10"));
    EXPECT_EQ(r.text(1, 3), S("1151201"));
    EXPECT_EQ(r(9, 3).toDouble(), 250);
    EXPECT_EQ(r.text(3, 4), S("W2"));
    EXPECT_EQ(r.text(5, 4), S("5.5*8"));
    // 115110001: sizes empty and Null both read "*".
    EXPECT_EQ(r.text(5, 5), S("*"));
    EXPECT_EQ(r.text(5, 6), S("*"));

    // One width for each column of the result. Width 0 hides a column without dropping it, so the
    // note number can still be read from the last one.
    EXPECT_EQ(columnWidths().size(), 12);
    EXPECT_EQ(columnWidths().last(), 0);
    EXPECT_EQ(columnWidths().at(10), 0) << "序 hidden";
}

TEST(DeliveryQueryDefaults, RangeStartsOnTheFirstOfTheMonthThirtyDaysBack)
{
    // 2026-12-13 less 30 days is 2026-11-13, hence 1151101. 2026-01-10 goes back to 2025-12-11, so
    // the start falls in the year before, 1141201, while the end stays in January, 1150131.
    const struct {
        QDate today;
        const char *first, *last, *month;
    } cases[] = {
        {QDate(2026, 12, 13), "1151101", "1151231", "11512"},
        {QDate(2026, 12, 31), "1151201", "1151231", "11512"},  // 30 days back is this month
        {QDate(2026, 1, 10), "1141201", "1150131", "11501"},
    };
    for (const auto &c : cases) {
        setTodayForTests(c.today);
        EXPECT_EQ(defaultFirstDate(), S(c.first)) << c.today.toString().toStdString();
        EXPECT_EQ(defaultLastDate(), S(c.last)) << c.today.toString().toStdString();
        EXPECT_EQ(defaultBillingMonth(), S(c.month)) << c.today.toString().toStdString();
    }
    // There is no fixture here to reset the day.
    setTodayForTests(QDate());
}

namespace {

// FirstActivation is called directly, so the form's start does not depend on the window system
// delivering an activation.
void open(frm送貨作業系統 &f)
{
    f.show();
    QApplication::setActiveWindow(&f);
    QApplication::processEvents();
    f.FirstActivation();
}

// The grid's counterpart of listed(): the last, hidden column holds the note number. The grid
// takes the row first, the reverse of RowArray.
QString shown(frm送貨作業系統 &f)
{
    QStringList keys;
    for (int r = 0; r < f.MSHFlexGrid1->rowCount(); ++r)
        keys << f.MSHFlexGrid1->text(r, f.MSHFlexGrid1->columnCount() - 1);
    return keys.join(QLatin1Char(' '));
}

// Brings the panel up, then clicks the radio button so that its handler rearranges the boxes. The
// list stays as it was until ConfirmConditions. The condition constants serve as indexes into the
// buttons.
void choose(frm送貨作業系統 &f, int condition)
{
    f.CallUpConditions();
    f.sopt查詢條件[size_t(condition)]->click();
}

}  // namespace

TEST_F(DeliveryQuery, PanelChoosesItsConditionKeepsTheLastRunAndResetsAfterANewNote)
{
    frm送貨作業系統 f;
    open(f);
    ASSERT_EQ(f.ModeWord, kModeNew);
    // Another form's choice is not this panel's.
    shared().QueryCondition = 5;
    // Entering the search runs the query at once; the rows below appear without ConfirmConditions.
    f.ToolbarClick(QStringLiteral("search"));
    ASSERT_EQ(f.ModeWord, kModeQuery);
    EXPECT_EQ(f.queryOption(), kNumber);
    EXPECT_EQ(f.txt查詢日期[0]->text(), S("1151101"));
    EXPECT_EQ(f.txt查詢日期[1]->text(), S("1151231"));
    EXPECT_EQ(shown(f), S("115120004 115120003 115120002 115120001 115120001 115110001 115110001"));
    // Counts rows, not notes: five notes give seven.
    EXPECT_EQ(f.statusPanel(2)->text(), S("7"));
    EXPECT_TRUE(f.scmd看此資料->isEnabled());
    EXPECT_EQ(f.MSHFlexGrid1->columnWidthTwips(6), 2500);
    EXPECT_EQ(f.MSHFlexGrid1->columnWidthTwips(10), 0);
    EXPECT_EQ(f.MSHFlexGrid1->columnWidthTwips(11), 0);
    // The role's value also carries the vertical alignment, so it is masked down to the horizontal
    // part.
    EXPECT_EQ(f.MSHFlexGrid1->gridModel()->data(f.MSHFlexGrid1->gridModel()->index(0, 7), Qt::TextAlignmentRole)
                  .value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);

    // 請款年月: box 2 alone, six characters, this month.
    choose(f, kBillingMonth);
    EXPECT_EQ(f.lbl查詢名稱->text(), S("客戶名稱:"));
    EXPECT_EQ(f.lbl查詢日期[0]->text(), S("請款年月:"));
    EXPECT_EQ(f.txt查詢日期[0]->text(), S("11512"));
    // isHidden reads the widget's own flag, so the check does not depend on whether its parents
    // are on screen.
    EXPECT_TRUE(f.txt查詢日期[1]->isHidden());
    EXPECT_TRUE(f.lbl查詢日期[1]->isHidden());
    EXPECT_TRUE(f.txt查詢尺寸[0]->isHidden());
    f.ConfirmConditions();
    EXPECT_EQ(shown(f), S("115120002 115120001 115120001"));

    // 成品尺寸: the size boxes in the search box's place, the range back.
    choose(f, kSize);
    EXPECT_TRUE(f.txt查詢內容->isHidden());
    EXPECT_FALSE(f.txt查詢尺寸[1]->isHidden());
    EXPECT_FALSE(f.lbl尺寸單位->isHidden());
    EXPECT_EQ(f.lbl查詢日期[0]->text(), S("起始日期:"));
    EXPECT_FALSE(f.txt查詢日期[1]->isHidden());
    // The box held the month 11512 a moment ago; changing the condition has to put a full date
    // back into it.
    EXPECT_EQ(f.txt查詢日期[0]->text(), S("1151101"));
    f.txt查詢尺寸[0]->setText(S("5."));
    f.ConfirmConditions();
    EXPECT_EQ(shown(f), S("115120001"));

    // Nothing found: the heading alone, 0 rows, nothing to open.
    choose(f, kName);
    EXPECT_FALSE(f.txt查詢內容->isHidden());
    EXPECT_TRUE(f.txt查詢尺寸[0]->isHidden());
    typeText(f.txt查詢內容, S("沒有"));
    f.ConfirmConditions();
    EXPECT_EQ(shown(f), QString());
    EXPECT_EQ(f.statusPanel(2)->text(), S("0"));
    EXPECT_FALSE(f.scmd看此資料->isEnabled());

    choose(f, kName);
    f.txt查詢內容->setText(S("O'Neil"));
    f.ConfirmConditions();
    // Asserted because OpenListRow below needs this one row to open.
    ASSERT_EQ(shown(f), S("115110001"));
    f.OpenListRow();
    EXPECT_EQ(f.ModeWord, kModeEdit);
    EXPECT_EQ(f.txt送貨單號->text(), S("115110001"));

    // Again: the last run's condition and texts.
    f.txt查詢日期[0]->setText(S("0000000"));
    f.ToolbarClick(QStringLiteral("search"));
    EXPECT_EQ(f.queryOption(), kName);
    EXPECT_EQ(f.txt查詢內容->text(), S("O'Neil"));
    // The zeros typed above were never confirmed, so finding the old date shows that the boxes are
    // refilled from the last run and not merely left alone.
    EXPECT_EQ(f.txt查詢日期[0]->text(), S("1151101"));
    EXPECT_EQ(f.txt查詢尺寸[0]->text(), S("5.")) << "the size of the last size run is kept";
    EXPECT_EQ(shown(f), S("115110001"));

    // A new note, or the newest shown: condition 0 with its defaults again.
    for (const char *key : {"add", "edit"}) {
        SCOPED_TRACE(key);
        // Runs another condition first, which also hides the second date box; without it, finding
        // the defaults afterwards would prove nothing.
        choose(f, kBillingMonth);
        f.ConfirmConditions();
        f.ToolbarClick(QString::fromLatin1(key));
        f.ToolbarClick(QStringLiteral("search"));
        EXPECT_EQ(f.queryOption(), kNumber);
        EXPECT_EQ(f.txt查詢內容->text(), QString());
        EXPECT_FALSE(f.txt查詢日期[1]->isHidden());
        EXPECT_EQ(f.txt查詢日期[0]->text(), S("1151101"));
        EXPECT_EQ(f.txt查詢日期[1]->text(), S("1151231"));
        EXPECT_EQ(f.statusPanel(2)->text(), S("7"));
    }
}

// 成品尺寸 puts its size boxes in the search box's place and leaves the
// hidden box's text as it stands: the size run does not use it, the next
// entry brings it back with the run's texts, and every other condition
// empties it.
TEST_F(DeliveryQuery, TheSizeConditionKeepsTheHiddenSearchText)
{
    frm送貨作業系統 f;
    open(f);
    f.ToolbarClick(QStringLiteral("search"));
    choose(f, kCustomer);
    f.txt查詢內容->setText(S("B0"));
    choose(f, kSize);
    EXPECT_TRUE(f.txt查詢內容->isHidden());
    EXPECT_EQ(f.txt查詢內容->text(), S("B0"));
    f.txt查詢尺寸[0]->setText(S("5."));
    f.ConfirmConditions();
    // With B0 applied as a customer code this note of A01 could not appear, so the hidden text
    // took no part in the run.
    EXPECT_EQ(shown(f), S("115120001"));

    // Leaves the list and enters it again, so that the panel is filled from the stored run.
    f.scmd回前畫面_查詢->click();
    f.ToolbarClick(QStringLiteral("search"));
    EXPECT_EQ(f.queryOption(), kSize);
    EXPECT_EQ(f.txt查詢內容->text(), S("B0"));
    EXPECT_EQ(shown(f), S("115120001"));

    // Walks the conditions numbered below kSize, relying on the constants being consecutive.
    for (int condition = kNumber; condition < kSize; ++condition) {
        SCOPED_TRACE(condition);
        choose(f, condition);
        f.txt查詢內容->setText(S("B0"));
        choose(f, kSize);
        EXPECT_EQ(f.txt查詢內容->text(), S("B0"));
        // Returning to the very condition the text was typed under empties the box as well.
        choose(f, condition);
        EXPECT_EQ(f.txt查詢內容->text(), QString());
    }
}

TEST_F(DeliveryQuery, FormOpenedOnAHandedOverNoteSearchesWithTheDefaults)
{
    // The key has to be in the shared values before the form starts, as that is when it decides to
    // open on a note.
    shared().OpenWithKey = S("115120001");
    frm送貨作業系統 f;
    open(f);
    ASSERT_EQ(f.ModeWord, kModeEdit);
    f.ToolbarClick(QStringLiteral("search"));
    EXPECT_EQ(f.queryOption(), kNumber);
    EXPECT_EQ(f.txt查詢日期[0]->text(), S("1151101"));
    EXPECT_EQ(f.txt查詢日期[1]->text(), S("1151231"));
    // The full default list: the note the form was opened on does not narrow the search.
    EXPECT_EQ(f.statusPanel(2)->text(), S("7"));
}
