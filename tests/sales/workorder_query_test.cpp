// The work-order query list's statement: every condition and sort order over
// a small shop, typed wildcards and quotes matched as characters, the
// default date range, and what each condition asks of its panel.

#include <gtest/gtest.h>

#include "core/roc_dates.h"
#include "platform/db/db.h"
#include "sales/workorder_query.h"
#include "tests/support/support.h"

using namespace orderquery;

namespace {

// Quantity 1000 and delivery date 1151231 are the same for all the orders, so cases can tell them
// apart only by the arguments. Dates are ROC text, the year plus 1911 giving the western one:
// 1151201 is 2026-12-01.
void addOrder(const QString &number, const QString &customer, const QString &date, const QString &product,
              const QString &name, const QString &size1, const QString &size2)
{
    insertRow(QStringLiteral("訂單資料"),
              {QStringLiteral("工單單號"), QStringLiteral("客戶代號"), QStringLiteral("異動日期"), QStringLiteral("產品代號"),
               QStringLiteral("品名"), QStringLiteral("刀模尺寸1"), QStringLiteral("刀模尺寸2"), QStringLiteral("數量"),
               QStringLiteral("交貨日期")},
              {number, customer, date, product, name, size1, size2, 1000, QStringLiteral("1151231")});
}

// Writes an order's row in 訂單資料1. SetUp gives one to two of its six orders; the other four show
// whether a condition or sort keeps an order that has none.
void addSide(const QString &number, const QString &ref, const QString &dieStore, const QString &sampleStore)
{
    insertRow(QStringLiteral("訂單資料1"),
              {QStringLiteral("工單單號"), QStringLiteral("客戶單號"), QStringLiteral("刀模儲位"), QStringLiteral("樣品儲位")},
              {number, ref, dieStore, sampleStore});
}

class WorkOrderQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default range test counts its 60 days back from this day, so moving it changes the
        // dates expected there.
        setTodayForTests(QDate(2026, 12, 13));
        insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱")},
                  {QStringLiteral("A01"), QStringLiteral("好印社")});
        // Its short name holds the other customer's code.
        insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱")},
                  {QStringLiteral("B02"), QStringLiteral("小A01店")});
        addOrder("11512010001", "A01", "1151201", "P-100", "圓形標籤", "5", "10");
        // Stands beside the P-100 rows for the typed % case: read as a wildcard, 100% would match
        // P-100 too, and the case expects this order alone.
        addOrder("11512010002", "B02", "1151205", "X100%", "100%防水貼紙", "5.5", "8");
        // Sizes 0 and 0 list with an empty size text, yet still sort first when sizes are compared
        // as numbers.
        addOrder("11511010001", "A01", "1151101", "P-200", "方形標籤", "0", "0");
        // Dated before the 1151101 that query() starts from, so it turns up only in the case that
        // empties the start date.
        addOrder("11510010001", "A01", "1151001", "P-100", "圓形標籤", "5", "10");
        addOrder("11512010003", "Z99", "1151210", "P-100", "圓形標籤", "5", "10");  // customer missing
        // Size 12 has to sort after 5.5; compared as text it would come before 5. The quote in the
        // name would end an SQL literal early if typed text were pasted into the statement instead
        // of bound or escaped.
        addOrder("11512010004", "A01", "1151211", "P-300", "O'Neil標籤", "12", "2");
        addSide("11512010001", "PO-1", "A架", "S1");
        // Empty sample store: this order stays out of the sample store case but still counts as
        // having a die store.
        addSide("11512010002", "PO-2%", "B架", "");
    }
    void TearDown() override { setTodayForTests(QDate()); }

    // Runs the statement as the list would and returns the order numbers in row order, so
    // comparing with an expected list checks the sort as well as the matches. The number comes
    // from the last column, H工單單號.
    QStringList numbers(const Query &q)
    {
        const db::Statement s = queryStatement(q);
        const RowArray r = db::select(s.sql, s.params);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.text(r.columnCount() - 1, i);
        return out;
    }

    // As a member it is built before SetUp inserts its rows and destroyed after TearDown has run.
    TempDataFolder folder;
};

// Presets a range of 1151101 to 1151231, which holds five of the six orders. Cases about dates,
// sizes or store locations change the returned query themselves. Sort 0 lists the highest order
// number first.
Query query(int condition, const QString &text, int sort = 0)
{
    Query q;
    q.condition = condition;
    q.sort = sort;
    q.text = text;
    q.firstDate = QStringLiteral("1151101");
    q.lastDate = QStringLiteral("1151231");
    return q;
}

}  // namespace

TEST_F(WorkOrderQuery, EachConditionMatchesAsWrittenWithTypedTextAsCharacters)
{
    Query sizes = query(kSize, QString());
    // The blanks around the 5 must be dropped before matching. As a prefix, 5 then finds sizes 5,
    // 5.5 and 5 but neither 0 nor 12.
    sizes.size1 = QStringLiteral(" 5 ");
    Query noSize = query(kSize, QString());
    Query dieStore = query(kDieStore, QString());
    dieStore.location = QStringLiteral("A");
    Query sampleStore = query(kSampleStore, QString());
    sampleStore.location = QStringLiteral("S");
    Query anyStore = query(kDieStore, QString());
    Query reversed = query(kNumber, QString());
    // Ends at 1151001, before the start of 1151101: the result is expected to be empty, not the
    // range with its ends swapped.
    reversed.lastDate = QStringLiteral("1151001");
    Query openStart = query(kNumber, QString());
    openStart.firstDate.clear();
    // Expected lists are in the order shown. Sorting by customer gives A01, B02, Z99 with higher
    // numbers first inside A01; by size 0, 5, 5, 5.5, 12; by die store the three orders without a
    // side row, then A架 and B架. A typed _ finds nothing because no name holds that character,
    // though as a wildcard it would match them all.
    const struct {
        const char *what;
        Query q;
        QStringList expected;
    } cases[] = {
        {"number prefix", query(kNumber, QStringLiteral("1151201")),
         {"11512010004", "11512010003", "11512010002", "11512010001"}},
        {"every order in the range, one whose customer is gone included",
         query(kNumber, QString()),
         {"11512010004", "11512010003", "11512010002", "11512010001", "11511010001"}},
        {"customer code prefix or short name anywhere",
         query(kCustomer, QStringLiteral("a01")),
         {"11512010004", "11512010002", "11512010001", "11511010001"}},
        {"customer short name", query(kCustomer, QStringLiteral("小")), {"11512010002"}},
        {"product code, % typed", query(kProduct, QStringLiteral("100%")), {"11512010002"}},
        {"product code anywhere", query(kProduct, QStringLiteral("100")), {"11512010003", "11512010002", "11512010001"}},
        {"name within the hidden range", query(kName, QStringLiteral("標籤")),
         {"11512010004", "11512010003", "11512010001", "11511010001"}},
        {"name with a quote", query(kName, QStringLiteral("O'Neil")), {"11512010004"}},
        {"name, _ typed", query(kName, QStringLiteral("_")), {}},
        {"first size by prefix", sizes, {"11512010003", "11512010002", "11512010001"}},
        {"empty sizes", noSize, {"11512010004", "11512010003", "11512010002", "11512010001", "11511010001"}},
        {"customer's order number at any date", query(kCustomerRef, QStringLiteral("po-")),
         {"11512010002", "11512010001"}},
        {"customer's order number, % typed", query(kCustomerRef, QStringLiteral("2%")), {"11512010002"}},
        {"customer's order number, _ typed", query(kCustomerRef, QStringLiteral("PO_")), {}},
        {"empty: orders with a side row", query(kCustomerRef, QString()), {"11512010002", "11512010001"}},
        {"die store", dieStore, {"11512010001"}},
        {"sample store", sampleStore, {"11512010001"}},
        {"any die store", anyStore, {"11512010002", "11512010001"}},
        {"end before start", reversed, {}},
        {"empty start date", openStart,
         {"11512010004", "11512010003", "11512010002", "11512010001", "11511010001", "11510010001"}},
        {"sorted by customer", query(kNumber, QString(), 1),
         {"11512010004", "11512010001", "11511010001", "11512010002", "11512010003"}},
        {"sorted by size as numbers", query(kNumber, QString(), 2),
         {"11511010001", "11512010003", "11512010001", "11512010002", "11512010004"}},
        {"customer search sorted by customer", query(kCustomer, QStringLiteral("a01"), 1),
         {"11512010004", "11512010001", "11511010001", "11512010002"}},
        {"customer search sorted by size", query(kCustomer, QStringLiteral("a01"), 2),
         {"11511010001", "11512010001", "11512010002", "11512010004"}},
        {"sorted by die store", query(kNumber, QString(), 3),
         {"11512010004", "11512010003", "11511010001", "11512010001", "11512010002"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(numbers(c.q), c.expected) << c.what;
}

TEST_F(WorkOrderQuery, ListHasItsColumnsInOrder)
{
    // The prefix 1151201000 fits the four December orders, highest number first: row 1 is
    // 11512010003, whose customer is missing, and row 3 is 11512010001, which has a customer,
    // sizes and a side row. text() takes the column first, then the row.
    const db::Statement s = queryStatement(query(kNumber, QStringLiteral("1151201000")));
    const RowArray r = db::select(s.sql, s.params);
    EXPECT_EQ(r.columns, QStringList({"工單單號", "開單日", "客戶", "產品代號", "品名", "刀模儲位", "樣品儲位", "數量", "單價",
                                      "合計", "成品規格", "交貨日", "客戶單號", "客戶代號", "尺寸一", "尺寸二", "小寫單號",
                                      "H工單單號"}));
    ASSERT_EQ(r.rowCount(), 4);
    EXPECT_EQ(r.text(2, 3), QStringLiteral("好印社"));
    EXPECT_EQ(r.text(10, 3), QStringLiteral("5 * 10"));
    EXPECT_EQ(r.text(12, 3), QStringLiteral("PO-1"));
    // An order whose customer row is gone shows an empty name.
    EXPECT_EQ(r.text(17, 1), QStringLiteral("11512010003"));
    EXPECT_EQ(r.text(2, 1), QString());
    // Both sizes "0" show no size.
    const db::Statement all = queryStatement(query(kNumber, QStringLiteral("11511")));
    // The prefix 11511 leaves 11511010001 as the one row, the order with sizes 0 and 0.
    EXPECT_EQ(db::select(all.sql, all.params).text(10, 0), QString());
    EXPECT_EQ(columnWidths().size(), 18);
    // Columns 13 to 17, from 客戶代號 to H工單單號, have width 0 but must stay in the statement: numbers()
    // reads the last of them.
    for (int c = 13; c < 18; ++c)
        EXPECT_EQ(columnWidths().at(c), 0) << "hidden: " << c;
}

TEST_F(WorkOrderQuery, DefaultRangeAndWhatEachConditionShows)
{
    // 60 days before 2026-12-13 is 2026-10-14: from the first of October.
    EXPECT_EQ(defaultFirstDate(), QStringLiteral("1151001"));
    EXPECT_EQ(defaultLastDate(), QStringLiteral("1151231"));
    // The seven digits split as year, month and day: 1151001 becomes 115/10/01.
    EXPECT_EQ(appliedRangeText(defaultFirstDate(), defaultLastDate()), QStringLiteral("訂單日期：115/10/01～115/12/31"));

    const ConditionSetup &name = conditionSetup(kName);
    // A name search hides the date boxes yet still applies the range, which is why the name case
    // above leaves out 11510010001. A search by the customer's order number applies no dates.
    EXPECT_FALSE(name.datesShown);
    EXPECT_TRUE(name.datesApplied);
    EXPECT_EQ(name.maxLength, 40);
    EXPECT_FALSE(conditionSetup(kCustomerRef).datesApplied);
    EXPECT_EQ(conditionSetup(kSize).input, Input::SizeBoxes);
    EXPECT_EQ(conditionSetup(kSampleStore).input, Input::SampleStoreList);
    EXPECT_EQ(conditionSetup(kNumber).caption, QStringLiteral("工  單  單  號:"));
}
