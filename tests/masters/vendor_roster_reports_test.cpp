#include <gtest/gtest.h>

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "masters/vendor_roster_reports.h"
#include "masters/vendor_store.h"
#include "tests/support/print_fixture.h"

using namespace report;

namespace {

class VendorRosters : public PrintTest {
protected:
    VendorRosters() : PrintTest(QDate(2024, 5, 3)) {}
    void SetUp() override
    {
        PrintTest::SetUp();
        shared().ReportCompanyName = QStringLiteral("好印標籤社");
    }
    static void addVendors(int n)
    {
        for (int i = 1; i <= n; ++i) {
            VendorRecord r = NewVendorDefaults();
            r.廠商代號 = QStringLiteral("V%1").arg(i, 3, 10, QLatin1Char('0'));
            r.廠商簡稱 = QStringLiteral("簡%1").arg(i);
            r.廠商全銜 = QStringLiteral("大發紙業有限公司%1").arg(i);
            r.建檔日期 = QStringLiteral("0950101");
            r.付款方式 = QStringLiteral("月結30天");
            r.電話1 = QStringLiteral("02-%1").arg(i);
            SaveVendor(r, {});
        }
    }
};

} // namespace

TEST(VendorRosterDate, YearMonthDayWithoutLeadingZeros)
{
    EXPECT_EQ(VendorRosterDate("1130517"), "113 年 5 月 17 日");
    EXPECT_EQ(VendorRosterDate("0950101"), "95 年 1 月 1 日");
    EXPECT_EQ(VendorRosterDate(""), "0 年 0 月 0 日");
}

TEST_F(VendorRosters, ShortRosterRepeatsItsHeadingAndCountsOnceAtTheEnd)
{
    addVendors(60);
    shared().PrintFrom = "-9";
    rpt廠商名冊資料表_簡表 r;
    const Document d = r.layout();

    // Landscape Letter, margins 500 top and bottom: (12240 - 1000 - 2085) / 375
    // = 24 rows a page, so 24 + 24 + 12 and the count.
    EXPECT_EQ(d.layout.paperTwips(), QSize(15840, 12240));
    ASSERT_EQ(d.pages.size(), 3u);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const Page &page = d.pages[size_t(p)];
        EXPECT_EQ(page.find("txt頁次")->text, QString::number(p + 1));
        EXPECT_EQ(page.find("txt公司名稱")->text, "好印標籤社");
        EXPECT_EQ(page.find("txt公司名稱")->font, kai(20));
        EXPECT_EQ(page.find("txt列表日期")->text, "113/5/3");
        EXPECT_EQ(page.find("Label1")->rect, QRect(400 + 5850, 500 + 540, 3150, 540));
        EXPECT_TRUE(page.hasText("廠　　商　　名　　稱"));
        EXPECT_EQ(page.find("txt廠商代號")->rect.top(), 500 + 2085 + 60);
    }
    EXPECT_EQ(d.pages[0].all("txt廠商代號").size(), 24u);
    EXPECT_EQ(d.pages[1].find("txt廠商代號")->text, "V025");
    // The name column holds the full name.
    EXPECT_EQ(d.pages[0].find("txt廠商全銜")->text, "大發紙業有限公司1");
    EXPECT_EQ(d.texts("txt筆數"), QStringList({"60"}));
    EXPECT_EQ(d.pages[0].find("txt筆數"), nullptr);
    EXPECT_EQ(d.pages[2].find("Label10")->text, "合　　計：");
}

TEST_F(VendorRosters, DetailedRosterPrintsOneBlockPerVendorWithItsDate)
{
    addVendors(9);
    shared().PrintFrom = "V002";
    shared().PrintTo = "V007";
    rpt廠商名冊資料表 r;
    const Document d = r.layout();

    // Portrait Letter, margins 300: (15840 - 600 - 1635) / 3180 = 4 blocks a page.
    EXPECT_EQ(d.layout.paperTwips(), QSize(12240, 15840));
    ASSERT_EQ(d.pages.size(), 2u);
    EXPECT_EQ(d.texts("txt廠商代號"), QStringList({"V002", "V003", "V004", "V005", "V006", "V007"}));
    EXPECT_EQ(d.pages[1].find("txt頁次")->text, "2");
    EXPECT_EQ(d.pages[1].find("txt公司名稱")->text, "好印標籤社");
    const Page &p = d.pages[0];
    EXPECT_EQ(p.find("txt建檔日期")->text, "95 年 1 月 1 日");
    EXPECT_EQ(p.find("txt付款方式")->text, "月結30天");
    EXPECT_EQ(p.find("txt發票稅率")->text, "5");
    EXPECT_EQ(p.find("txt結帳日")->text, "31");
    EXPECT_EQ(p.find("txt廠商代號")->rect, QRect(400 + 1560, 300 + 1635 + 90, 2130, 270));
    EXPECT_EQ(p.find("txt廠商代號")->font, ming(11));
    EXPECT_EQ(p.all("Line2")[1]->line.y1(), 300 + 1635 + 3180 + 3150);

    shared().PrintFrom = "-8";
    shared().PrintTo = "V009";
    rpt廠商名冊資料表 one;
    EXPECT_EQ(one.layout().texts("txt廠商代號"), QStringList({"V009"}));
}
