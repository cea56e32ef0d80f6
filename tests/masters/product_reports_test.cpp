/*
 * Lays out the two product lists and the stock value summary over a fixed set of products and
 * checks the text each named field prints. SetUp stores rows for customers A, B and C, a test
 * picks its rows with a PrintChoice, and layout() returns a Document whose texts() gives one
 * field's printings in page order. The expected totals are worked from the rows in SetUp, so a
 * change to a price or stock there changes the figures in several tests.
 */
#include <gtest/gtest.h>

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "masters/product_reports.h"
#include "platform/report/preview.h"
#include "tests/support/print_fixture.h"

using namespace report;

namespace {

class ProductReports : public PrintTest {
protected:
    // The print date is fixed so that the heading can be compared: 2024-03-05 prints as 1130305,
    // the year being 2024 - 1911 = 113.
    ProductReports() : PrintTest(QDate(2024, 3, 5)) {}
    void SetUp() override
    {
        PrintTest::SetUp();
        shared().ReportCompanyName = QStringLiteral("好印標籤社");
        const QStringList cols{"產品代號", "產品名稱", "客戶代號", "客戶簡稱", "售價", "庫存", "單位"};
        insertRow("產品資料", cols, {"A-0001", "圓形貼紙", "A", "大同", 2.5, "3", "張"});
        insertRow("產品資料", cols, {"A-0002", "方形貼紙", "A", "大同", 2, "1.25", "張"});
        // A blank price and a stock that is no number: the lists print this row with an empty
        // value, and it adds nothing to the totals.
        insertRow("產品資料", cols, {"A-0003", "試印", "A", "大同", "", "abc", "張"});
        insertRow("產品資料", cols, {"B-0001", "吊牌", "B", "新光", 10, "-2", "個"});
        insertRow("產品資料", cols, {"C-0001", "外包裝", "C", "佳和", 1, "1000", "個"});
        // Enough of one customer's rows to need a second page.
        for (int i = 2; i <= 40; ++i)
            insertRow("產品資料", cols,
                      {QStringLiteral("C-%1").arg(i, 4, 10, QLatin1Char('0')), "標籤", "C", "佳和", 1, "1", "張"});
    }
    // Selects by customer code alone, both ends included. With productBound off, the product range
    // left in the choice plays no part.
    static products::PrintChoice customers(const char *from, const char *to)
    {
        products::PrintChoice c;
        c.productBound = false;
        c.customerFrom = QString::fromUtf8(from);
        c.customerTo = QString::fromUtf8(to);
        return c;
    }
};

}  // namespace

TEST_F(ProductReports, StockValueIsStockTimesPriceRoundedHalfAway)
{
    // 3 × 2.5 = 7.5 gives 8 and 1.25 × 2 = 2.5 gives 3. A half goes away from zero on the negative
    // side too, so -0.5 gives -1, and stock text that is no number counts as 0.
    EXPECT_EQ(ProductStockValue("3", "2.5"), 8);
    EXPECT_EQ(ProductStockValue("1.25", "2"), 3);
    EXPECT_EQ(ProductStockValue("abc", "2"), 0);
    EXPECT_EQ(ProductStockValue("-2", "10"), -20);
    EXPECT_EQ(ProductStockValue("-0.25", "2"), -1);
}

TEST_F(ProductReports, ListsValueEachRowSumByCustomerAndNumberThePages)
{
    // Both lists must print the same fields and figures; the orientation is the one expected
    // difference, 2 for the sideways list and 1 for the upright one.
    for (const bool sideways : {false, true}) {
        SCOPED_TRACE(sideways);
        std::unique_ptr<ProductStockList> r;
        if (sideways)
            r = std::make_unique<rpt產品名冊資料表>(customers("A", "B"));
        else
            r = std::make_unique<rpt產品名冊資料表_直印>(customers("A", "B"));
        const Document d = r->layout();
        EXPECT_EQ(d.layout.orientation, sideways ? 2 : 1);
        EXPECT_EQ(d.texts("txt產品代號"), (QStringList{"A-0001", "A-0002", "A-0003", "B-0001"}));
        // 8 + 3 for 大同 (the unpriced row blank), -20 for 新光.
        EXPECT_EQ(d.texts("txt庫存價值"), (QStringList{"8", "3", "", "-20"}));
        EXPECT_EQ(d.texts("txt客戶別總庫存價值"), (QStringList{"11", "-20"}));
        // The company total adds the customers' totals: 11 - 20 = -9.
        EXPECT_EQ(d.texts("txt全公司總庫存價值"), QStringList{"-9"});
        EXPECT_EQ(d.texts("txt客戶簡稱"), (QStringList{"大同", "新光"}));  // first row of each customer
        EXPECT_EQ(d.texts("txt客戶起"), QStringList{"A"});
        EXPECT_EQ(d.texts("txt印表日期"), QStringList{"1130305"});
    }

    rpt產品名冊資料表_直印 all(customers("C", "C"));
    const Document d = all.layout();
    ASSERT_GE(d.pages.size(), 2u);
    EXPECT_EQ(d.texts("txt頁次"), (QStringList{"1", "2"}));
    EXPECT_EQ(d.texts("txt客戶起").size(), 2);  // the heading on every page
    // C-0001 is worth 1000 and the 39 rows from the loop 1 each, which makes 1,039. The total is
    // printed once, although the list runs over several pages.
    EXPECT_EQ(d.texts("txt全公司總庫存價值"), QStringList{"1,039"});
}

TEST_F(ProductReports, StockOnlyLeavesOutStockNotAboveZero)
{
    products::PrintChoice c = customers("A", "B");
    c.stockOnly = true;
    rpt產品名冊資料表 r(c);
    const Document d = r.layout();
    // A-0003 has "abc" as its stock and B-0001 has -2, so both drop out and 8 + 3 = 11 remains.
    EXPECT_EQ(d.texts("txt產品代號"), (QStringList{"A-0001", "A-0002"}));
    EXPECT_EQ(d.texts("txt全公司總庫存價值"), QStringList{"11"});
}

TEST_F(ProductReports, SummaryHasOneLinePerCustomerAndIgnoresTheProductRange)
{
    products::PrintChoice c = customers("A", "C");
    c.productBound = true;
    // Applied, this range would leave a single product of customer A. All three customers are
    // still expected.
    c.productFrom = c.productTo = QStringLiteral("A-0001");
    rpt庫存價值總表 r(c);
    const Document d = r.layout();
    EXPECT_EQ(d.layout.orientation, 1);
    EXPECT_EQ(d.texts("txt客戶代號"), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(d.texts("txt客戶簡稱"), (QStringList{"大同", "新光", "佳和"}));
    // Stock is summed before it is rounded for print: 3 + 1.25 + 0 = 4.25 prints as 4.
    EXPECT_EQ(d.texts("txt庫存總數"), (QStringList{"4", "-2", "1,039"}));
    EXPECT_EQ(d.texts("txt庫存價值"), (QStringList{"11", "-20", "1,039"}));
    EXPECT_EQ(d.texts("txt全公司總庫存價值"), QStringList{"1,030"});
    EXPECT_TRUE(d.texts("txt產品代號").isEmpty());
}

// The summary's statement values each product as ProductStockValue does:
// 25 × 4.14 holds 103.49999999999999 in binary and is 104 (half away).
TEST_F(ProductReports, SummaryValuesEachProductAsTheListsDo)
{
    const QStringList cols{"產品代號", "客戶代號", "客戶簡稱", "售價", "庫存"};
    const struct {
        const char *code, *stock;
        double price;
    } products[] = {{"D-0001", "25", 4.14}, {"D-0002", "25", 8.62}, {"D-0003", "3", 0.5},
                    {"D-0004", "-25", 4.14}, {"D-0005", "1.25", 2}, {"D-0006", "7", 0.0001}};
    // Rounded one by one the values are 104, 216, 2, -104, 3 and 0, together 221. Rounding only
    // the sum of the unrounded products would give 219 or 218 instead, so the total shows where
    // the rounding happens.
    double expected = 0;
    for (const auto &p : products) {
        insertRow("產品資料", cols, {p.code, "D", "大興", p.price, p.stock});
        expected += ProductStockValue(QString::fromUtf8(p.stock), QString::number(p.price));
    }
    EXPECT_EQ(expected, 221);
    rpt庫存價值總表 r(customers("D", "D"));
    const Document d = r.layout();
    EXPECT_EQ(d.texts("txt庫存價值"), QStringList{"221"});
    EXPECT_EQ(d.texts("txt庫存總數"), QStringList{"36"});
}
