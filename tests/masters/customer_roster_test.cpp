/*
 * Checks the printed customer rosters by laying them out and reading back texts, fonts and
 * alignment by control name. The fixture fixes the print date and fills the shared values, each
 * report test adds its customer rows, and PrintFrom and PrintTo then decide which of those rows
 * reach the page. The reports take their selection from that shared state, so a test sets it
 * before it builds a report.
 */
#include <gtest/gtest.h>

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "masters/customer_roster_reports.h"
#include "tests/support/print_fixture.h"

using namespace report;

namespace {

class CustomerRosters : public PrintTest {
protected:
    CustomerRosters() : PrintTest(QDate(2024, 5, 3)) {}
    void SetUp() override
    {
        // The base runs first, so nothing it sets can overwrite the two values below.
        PrintTest::SetUp();
        shared().ReportCompanyName = QStringLiteral("好印標籤社");
        shared().PrintFrom = QStringLiteral("-9");
    }
    // Customer 1 gets a null filing date and the rest 1090503, so one roster covers both forms.
    // Padding to three digits (1 gives C001) keeps text order equal to number order.
    static void addCustomers(int n)
    {
        for (int i = 1; i <= n; ++i)
            insertRow(QStringLiteral("客戶資料"),
                      {QStringLiteral("客戶代號"), QStringLiteral("客戶全銜"), QStringLiteral("建檔日期")},
                      {QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("客戶%1").arg(i),
                       i == 1 ? QString() : QStringLiteral("1090503")});
    }
};

}  // namespace

TEST(CustomerRosterDate, PartsWithoutLeadingZeros)
{
    EXPECT_EQ(CustomerRosterDate("1090503"), "109 年 5 月 3 日");
    EXPECT_EQ(CustomerRosterDate(""), "0 年 0 月 0 日");
}

TEST_F(CustomerRosters, ShortRostersRepeatTheHeadingPerPageAndCountOnceAtTheEnd)
{
    addCustomers(70);
    for (int style = 0; style < 2; ++style) {
        SCOPED_TRACE(style);
        std::unique_ptr<Report> r;
        if (style == 0)
            r = std::make_unique<rpt客戶名冊資料表_簡表1>();
        else
            r = std::make_unique<rpt客戶名冊資料表_簡表2>();
        const Document d = r->layout();
        EXPECT_EQ(d.layout.orientation, style == 0 ? 1 : 2);
        // Fatal on purpose: pages.back() below needs a page, and the repeated heading is only
        // proved by several.
        ASSERT_GE(d.pages.size(), 3u);
        QStringList numbers;
        for (size_t p = 0; p < d.pages.size(); ++p) {
            const Page &page = d.pages[p];
            numbers << page.find("txt頁次")->text;
            EXPECT_EQ(page.find("txt公司名稱")->text, "好印標籤社");
            EXPECT_EQ(page.find("txt公司名稱")->font, kai(20));
            EXPECT_EQ(page.find("Label1")->font, kai(18));
            EXPECT_EQ(page.find("txt列表日期")->text, "113/5/3");
            EXPECT_TRUE(page.hasText("印表日期："));
            EXPECT_TRUE(page.hasText("頁　　次："));
            EXPECT_TRUE(page.hasText("客戶代號"));
        }
        QStringList expected;
        for (size_t p = 1; p <= d.pages.size(); ++p)
            expected << QString::number(p);
        EXPECT_EQ(numbers, expected);
        // texts() gathers over the whole document, so a one-element list proves the total is
        // printed once.
        EXPECT_EQ(d.texts("txt筆數"), QStringList{"70"});
        EXPECT_TRUE(d.pages.back().hasText("合　　計："));
        EXPECT_EQ(d.texts("txt客戶代號").size(), 70);
        EXPECT_EQ(d.texts("txt客戶代號").front(), "C001");
        // Only the second style prints the address.
        EXPECT_EQ(d.texts("txt通訊地址").isEmpty(), style == 0);
    }
}

TEST_F(CustomerRosters, DetailedRosterOneCustomerAndARange)
{
    addCustomers(3);
    // "-8" prints the single customer named in PrintTo; any other code here starts a range.
    shared().PrintFrom = QStringLiteral("-8");
    shared().PrintTo = QStringLiteral("C001");
    rpt客戶名冊資料表 one;
    Document d = one.layout();
    EXPECT_EQ(d.texts("txt客戶代號"), QStringList{"C001"});
    EXPECT_EQ(d.texts("txt建檔日期"), QStringList{"0 年 0 月 0 日"});
    EXPECT_EQ(d.pages.front().find("txt頁次")->text, "1");
    // The rate stands as the layout writes it, with no alignment of its own.
    EXPECT_EQ(d.pages.front().find("txt發票稅率")->align, report::Align::Left);

    shared().PrintFrom = QStringLiteral("C002");
    shared().PrintTo = QStringLiteral("zzzzzzzzzz");
    rpt客戶名冊資料表 range;
    d = range.layout();
    EXPECT_EQ(d.texts("txt客戶代號"), (QStringList{"C002", "C003"}));
    EXPECT_EQ(d.texts("txt建檔日期").front(), "109 年 5 月 3 日");
}
