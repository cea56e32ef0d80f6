/*
 * Checks the two printed vendor rosters without a printer: vendors are saved through the store, a
 * report lays them out into a document, and its pages are searched for boxes by name to compare
 * text, font and place. The shared print range and company name steer what is laid out, so they
 * are set before layout() is called. A last test reads the boxes from the reports themselves,
 * before any page exists, and then looks at one page to see how captions are fitted. Measurements
 * are in twips, 1440 to the inch.
 */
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
    // The fixed day is what the short roster prints as its list date: 2024 - 1911 = 113, so
    // 113/5/3.
    VendorRosters() : PrintTest(QDate(2024, 5, 3)) {}
    void SetUp() override
    {
        // The base class sets up first, so the company name is put in place last and nothing done
        // there can replace it.
        PrintTest::SetUp();
        shared().ReportCompanyName = QStringLiteral("好印標籤社");
    }
    // Codes are padded to three digits so that their order as text is their order as numbers. The
    // tax rate and closing day are not set here: the 5 and 31 checked in the detailed roster come
    // from the defaults for a new vendor.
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
    // The last four digits are month and day and the rest is the year; each part is printed as a
    // number, so 05 becomes 5 and 0950101 starts with 95.
    EXPECT_EQ(VendorRosterDate("1130517"), "113 年 5 月 17 日");
    EXPECT_EQ(VendorRosterDate("0950101"), "95 年 1 月 1 日");
    // A vendor without a date still gets the full wording, with 0 for each part.
    EXPECT_EQ(VendorRosterDate(""), "0 年 0 月 0 日");
}

TEST_F(VendorRosters, ShortRosterRepeatsItsHeadingAndCountsOnceAtTheEnd)
{
    addVendors(60);
    // "-9" stands in place of a starting code and selects all the vendors, as the count of 60 at
    // the end confirms; no upper end is set.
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
        // Places on a page are the margins, 400 left and 500 top, plus the place of the box in its
        // section.
        EXPECT_EQ(page.find("Label1")->rect, QRect(400 + 5850, 500 + 540, 3150, 540));
        EXPECT_TRUE(page.hasText("廠　　商　　名　　稱"));
        // The first row begins below the margin and the 2085 of the heading, and its boxes sit 60
        // further down. This holds on the last page too, though it is only half full.
        EXPECT_EQ(page.find("txt廠商代號")->rect.top(), 500 + 2085 + 60);
    }
    EXPECT_EQ(d.pages[0].all("txt廠商代號").size(), 24u);
    // With 24 rows on the first page, the second has to start at the 25th vendor, with none lost
    // or repeated at the break.
    EXPECT_EQ(d.pages[1].find("txt廠商代號")->text, "V025");
    // The name column holds the full name.
    EXPECT_EQ(d.pages[0].find("txt廠商全銜")->text, "大發紙業有限公司1");
    // Gathered over the whole document, so a single entry shows that the count is printed once.
    EXPECT_EQ(d.texts("txt筆數"), QStringList({"60"}));
    EXPECT_EQ(d.pages[0].find("txt筆數"), nullptr);
    EXPECT_EQ(d.pages[2].find("Label10")->text, "合　　計：");
}

TEST_F(VendorRosters, DetailedRosterPrintsOneBlockPerVendorWithItsDate)
{
    addVendors(9);
    // Both ends belong to the range: V002 to V007 are six vendors, four on the first page and two
    // on the second.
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
    // The next caption starts at 3780 = 1350 + 2430, just where this box would end, hence the 45
    // taken off its width.
    EXPECT_EQ(p.find("txt廠商代號")->rect, QRect(400 + 1350, 300 + 1635 + 90, 2430 - 45, 270));
    EXPECT_EQ(p.find("txt廠商代號")->font, ming(11));
    // Index 1 is the closing line of the second block, so its height counts one whole block of
    // 3180 and then 3150 within the next.
    EXPECT_EQ(p.all("Line2")[1]->line.y1(), 300 + 1635 + 3180 + 3150);

    // "-8" as the starting code asks for a single vendor, the one named in PrintTo. A new report
    // object is used for the changed range.
    shared().PrintFrom = "-8";
    shared().PrintTo = "V009";
    rpt廠商名冊資料表 one;
    EXPECT_EQ(one.layout().texts("txt廠商代號"), QStringList({"V009"}));
}

// Every box of both rosters where its layout writes it (a line as its start
// and its run across and down). A box of a row that would end where the next
// one starts is 45 twips narrower: in the detailed roster's block every
// caption before its value and every value before the next caption (the tax
// rate before its "%"), in the short roster's rows the code before the name.
// The headings and the count stand as written.
TEST_F(VendorRosters, EveryBoxOfBothRostersStandsAsWritten)
{
    // Expected place of one box, relative to its own section and not to the page. For a line,
    // width and height are its run, and the point size is ignored.
    struct Box {
        const char *name;
        int left, top, width, height;
        double points;
    };
    const int less = 45;
    // The page heading runs down to Line3; from Label2 on the tops start again, because those
    // boxes are measured from the top of a vendor's block. As an example of the narrowing, Label2
    // would end at 180 + 1170 = 1350, where the vendor code starts.
    const Box detailed[] = {
        {"txt公司名稱", 180, 0, 10530, 540, 20},  {"Label1", 3870, 540, 3150, 540, 18},
        {"Label21", 180, 1305, 1170, 270, 11},    {"txt列表日期", 1350, 1305, 1350, 270, 11},
        {"Label28", 7740, 1305, 1170, 270, 11},   {"txt頁次", 8910, 1305, 720, 270, 11},
        {"Line3", 180, 1620, 10530, 0, 10},
        {"Label2", 180, 90, 1170 - less, 270, 11},    {"txt廠商代號", 1350, 90, 2430 - less, 270, 11},
        {"Label3", 3780, 90, 1170 - less, 270, 11},   {"txt廠商簡稱", 4950, 90, 2790 - less, 270, 11},
        {"Label4", 7740, 90, 1170 - less, 270, 11},   {"txt建檔日期", 8910, 90, 1800, 270, 11},
        {"Label5", 180, 360, 1170 - less, 270, 11},   {"txt廠商全銜", 1350, 360, 6390 - less, 270, 11},
        {"Label16", 7740, 360, 1170 - less, 270, 11}, {"txt付款方式", 8910, 360, 1800, 270, 11},
        {"Label6", 180, 630, 1170 - less, 270, 11},   {"txt負責人", 1350, 630, 2430 - less, 270, 11},
        {"Label7", 3780, 630, 1170 - less, 270, 11},  {"txt聯絡人", 4950, 630, 2790 - less, 270, 11},
        {"Label8", 7740, 630, 1170 - less, 270, 11},  {"txt發票稅率", 8910, 630, 360 - less, 270, 11},
        {"Label9", 9270, 630, 270, 270, 11},
        {"Label10", 180, 900, 1170 - less, 270, 11},  {"txt電話1", 1350, 900, 2430 - less, 270, 11},
        {"Label11", 3780, 900, 1170 - less, 270, 11}, {"txt電話2", 4950, 900, 2790 - less, 270, 11},
        {"Label12", 7740, 900, 1170 - less, 270, 11}, {"txt結帳日", 8910, 900, 1800, 270, 11},
        {"Label13", 180, 1170, 1170 - less, 270, 11}, {"txt行動電話", 1350, 1170, 2430 - less, 270, 11},
        {"Label14", 3780, 1170, 1170 - less, 270, 11}, {"txt傳真號碼", 4950, 1170, 2790 - less, 270, 11},
        {"Label15", 7740, 1170, 1170 - less, 270, 11}, {"txt統一編號", 8910, 1170, 1800, 270, 11},
        {"Label17", 180, 1440, 1170 - less, 270, 11}, {"txt通訊地址", 1350, 1440, 9360, 270, 11},
        {"Label18", 180, 1710, 1170 - less, 270, 11}, {"txt送貨地址1", 1350, 1710, 9360, 270, 11},
        {"txt送貨地址2", 1350, 1980, 9360, 270, 11}, {"txt送貨地址3", 1350, 2250, 9360, 270, 11},
        {"Label19", 180, 2520, 1170 - less, 270, 11}, {"txtEMAIL", 1350, 2520, 9360, 270, 11},
        {"Label20", 180, 2790, 1170 - less, 270, 11}, {"txt備註", 1350, 2790, 9360, 270, 11},
        {"Line2", 180, 3150, 10530, 0, 10},
    };
    // Three sections follow one another, each with tops of its own: the heading down to Line10,
    // the row from the vendor code to Line2, and the closing count from Label10. Most columns
    // already stand 45 apart, as 1080 + 3780 = 4860 against 4905, so only the code, ending at 90 +
    // 990 = 1080, needs narrowing.
    const Box brief[] = {
        {"txt公司名稱", 90, 0, 14670, 540, 20},       {"Label1", 5850, 540, 3150, 540, 18},
        {"Label9", 90, 1440, 1080, 270, 10},          {"txt列表日期", 1080, 1440, 990, 270, 10},
        {"Label12", 12960, 1440, 1080, 270, 10}, {"txt頁次", 14040, 1440, 720, 270, 10},
        {"Line3", 90, 1710, 14670, 0, 10},
        {"Label2", 90, 1785, 945, 270, 10},           {"Line4", 90, 2070, 945, 0, 10},
        {"Label3", 1080, 1785, 3780, 270, 10},        {"Line5", 1080, 2070, 3780, 0, 10},
        {"Label4", 4905, 1785, 1440, 270, 10},        {"Line6", 4905, 2070, 1440, 0, 10},
        {"Label5", 6390, 1785, 1440, 270, 10},        {"Line7", 6390, 2070, 1440, 0, 10},
        {"Label6", 7875, 1785, 900, 270, 10},         {"Line8", 7875, 2070, 900, 0, 10},
        {"Label7", 8820, 1785, 1035, 270, 10},        {"Line9", 8820, 2070, 1035, 0, 10},
        {"Label8", 9900, 1785, 4860, 270, 10},        {"Line10", 9900, 2070, 4860, 0, 10},
        {"txt廠商代號", 90, 60, 990 - less, 270, 10}, {"txt廠商全銜", 1080, 60, 3780, 270, 10},
        {"txt電話1", 4905, 60, 1440, 270, 10},        {"txt傳真號碼", 6390, 60, 1440, 270, 10},
        {"txt統一編號", 7875, 60, 900, 270, 10},      {"txt聯絡人", 8820, 60, 1035, 270, 10},
        {"txt通訊地址", 9900, 60, 4860, 270, 10},     {"Line2", 90, 360, 14670, 0, 10},
        {"Label10", 90, 60, 1080, 270, 10},           {"txt筆數", 1170, 60, 540, 270, 10},
        {"Label11", 1710, 60, 360, 270, 10},          {"Line11", 90, 360, 14670, 0, 10},
    };
    const auto check = [](Report &r, const Box &b) {
        const Control &c = r.control(QString::fromUtf8(b.name));
        // Compared as one list, so a failure shows all four numbers of the box together with its
        // name.
        EXPECT_EQ(QList<int>({c.left, c.top, c.width, c.height}), QList<int>({b.left, b.top, b.width, b.height}))
            << b.name;
        // Text size and alignment mean nothing for a line, so only its place is compared.
        if (c.kind == ControlKind::Line)
            return;
        EXPECT_EQ(c.font.points, b.points) << b.name;
        // The layouts give no box an alignment of its own.
        EXPECT_EQ(c.align, Align::Left) << b.name;
    };
    rpt廠商名冊資料表 d;
    for (const Box &b : detailed)
        check(d, b);
    rpt廠商名冊資料表_簡表 s;
    for (const Box &b : brief)
        check(s, b);

    // On the page a caption too wide for its box is set smaller, not cut;
    // the others print at 11 pt.
    addVendors(1);
    shared().PrintFrom = "-9";
    // The page is copied, because the document returned by layout() is gone at the end of this
    // statement.
    const Page page = d.layout().pages.at(0);
    EXPECT_EQ(page.find("Label2")->font.points, 11);
    // The table above gives this caption 11 points too, so the smaller size comes from laying out
    // the page and not from the report's own boxes.
    EXPECT_LT(page.find("Label6")->font.points, 11);
    EXPECT_LT(page.find("Label19")->font.points, 11);
}
