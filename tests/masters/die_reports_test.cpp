/*
 * Checks the two die reports by laying them out and reading back the printed texts by field name,
 * so nothing here depends on a printer. Each test starts from the same four dies and one vendor,
 * and the expected lists follow from which of those rows the report's arguments let through. The
 * list report is chosen by shape and date range, the requisition by die number.
 */
#include <gtest/gtest.h>

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "masters/die_reports.h"
#include "tests/support/print_fixture.h"

using namespace report;

namespace {

class DieReports : public PrintTest {
protected:
    DieReports() : PrintTest(QDate(2024, 5, 3)) {}
    void SetUp() override
    {
        PrintTest::SetUp();
        shared().ReportCompanyName = QStringLiteral("好印標籤社");
        insertRow(QStringLiteral("廠商資料"), {QStringLiteral("廠商代號"), QStringLiteral("廠商簡稱")}, {"V01", "精密刀模"});
        const QStringList cols{QStringLiteral("刀模編號"), QStringLiteral("刀模型狀"), QStringLiteral("最近異動日"),
                               QStringLiteral("尺寸1"),    QStringLiteral("尺寸2"),    QStringLiteral("費用"),
                               QStringLiteral("廠商代號")};
        // The rows differ where the reports must choose or cope: a missing second size, a vendor
        // code without a vendor row, a blank vendor, a blank fee, and one date outside May.
        insertRow(QStringLiteral("刀模資料"), cols, {"A0001", "A", "1130502", "100", "", "1200", "V01"});
        insertRow(QStringLiteral("刀模資料"), cols, {"A0002", "A", "1130520", "50", "30", "1200.5", "V99"});
        insertRow(QStringLiteral("刀模資料"), cols, {"AB0001", "AB", "1130415", "50", "30", "9", ""});
        insertRow(QStringLiteral("刀模資料"), cols, {"B0001", "B", "1130510", "20", "20", "", ""});
    }
};

}  // namespace

TEST_F(DieReports, TheListCountsAndTotalsTheDiesOfAShapeChangedInTheDates)
{
    rpt刀模明細表 r(QStringLiteral("A"), QStringLiteral("1130501"), QStringLiteral("1130531"));
    const Document d = r.layout();
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(d.layout.orientation, 2);
    // B0001 drops out by its shape; AB0001 is dated in April, so the dates alone already exclude
    // it.
    EXPECT_EQ(d.texts(QStringLiteral("txt刀模編號")), (QStringList{"A0001", "A0002"}));
    EXPECT_EQ(d.texts(QStringLiteral("txt最近異動日")), (QStringList{"113/05/02", "113/05/20"}));
    EXPECT_EQ(d.texts(QStringLiteral("txt刀模尺寸")), (QStringList{"100 * ", "50 * 30"}));
    EXPECT_EQ(d.texts(QStringLiteral("txt廠商簡稱")), (QStringList{"精密刀模", ""}));
    // Halves round up here: 1200.5 prints as 1,201, and the sum 2400.5 as 2,401.
    EXPECT_EQ(d.texts(QStringLiteral("txt費用")), (QStringList{"1,200", "1,201"}));
    EXPECT_EQ(d.texts(QStringLiteral("txt筆數")), (QStringList{"2"}));
    EXPECT_EQ(d.texts(QStringLiteral("txt費用合計")), (QStringList{"2,401"}));
    EXPECT_EQ(d.texts(QStringLiteral("txt入庫日期_起")), (QStringList{"1130501"}));
    EXPECT_TRUE(d.pages[0].hasText(QStringLiteral("好印標籤社")));
}

TEST_F(DieReports, TheListRepeatsItsHeadingOnEveryPageAndCountsOnce)
{
    for (int i = 3; i <= 40; ++i)
        insertRow(QStringLiteral("刀模資料"), {QStringLiteral("刀模編號"), QStringLiteral("刀模型狀"), QStringLiteral("最近異動日")},
                  {QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0')), "A", "1130503"});
    // An empty shape takes in all shapes, leaving only the dates to choose.
    rpt刀模明細表 r(QString(), QStringLiteral("1130501"), QStringLiteral("1130531"));
    const Document d = r.layout();
    ASSERT_GE(d.pages.size(), 2u);
    for (const Page &p : d.pages)
        EXPECT_TRUE(p.hasText(QStringLiteral("刀模明細表")));
    // 38 added dies plus A0001, A0002 and B0001 make 41; a count restarted on each page would give
    // several smaller figures.
    EXPECT_EQ(d.texts(QStringLiteral("txt筆數")), (QStringList{"41"}));
}

TEST_F(DieReports, TheRequisitionTakesAHalfSheetPerDie)
{
    // -9 in the first argument selects every die, -8 the single die named in the second; otherwise
    // the two are the ends of a range.
    rpt刀模請購單 all(QStringLiteral("-9"), QString());
    const Document d = all.layout();
    ASSERT_EQ(d.pages.size(), 4u);
    EXPECT_EQ(d.layout.paperSize, 256);
    // At 1440 twips to the inch this is 8.5 by 5.5 inches.
    EXPECT_EQ(d.layout.paperTwips(), QSize(12240, 7920));
    EXPECT_EQ(d.texts(QStringLiteral("fld刀模編號")), (QStringList{"A0001", "A0002", "AB0001", "B0001"}));
    // The code comes from the die and the bracketed name from the vendor row, so V99 keeps its
    // code with empty brackets.
    EXPECT_EQ(d.texts(QStringLiteral("fld廠商")), (QStringList{"V01[精密刀模]", "V99[]", "[]", "[]"}));
    // Unlike the list, the requisition keeps the half, and a blank fee prints as 0.
    EXPECT_EQ(d.texts(QStringLiteral("fld費用")), (QStringList{"1,200", "1,200.5", "9", "0"}));
    EXPECT_EQ(d.texts(QStringLiteral("fld最近異動日")).first(), QStringLiteral("113/05/02"));

    rpt刀模請購單 one(QStringLiteral("-8"), QStringLiteral("B0001"));
    EXPECT_EQ(one.layout().texts(QStringLiteral("fld刀模編號")), (QStringList{"B0001"}));
    // The bounds compare as text: AB0001 sorts after A0002 and before AB9999, while B0001 lies
    // beyond.
    rpt刀模請購單 range(QStringLiteral("A0002"), QStringLiteral("AB9999"));
    EXPECT_EQ(range.layout().texts(QStringLiteral("fld刀模編號")), (QStringList{"A0002", "AB0001"}));
}
