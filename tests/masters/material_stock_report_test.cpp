// The material stock list: what it selects, how it values and formats a
// line, the heading on every page and the count after the last material.

#include <gtest/gtest.h>

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "masters/material_stock_report.h"
#include "platform/report/preview.h"
#include "tests/support/print_fixture.h"

using namespace report;

namespace {

// Four materials chosen for their edges: AB, AB-1 and ABZ9 share a beginning while AC lies outside
// it, and the stocks are positive, zero, negative and above a thousand. The fixed day, 2024-03-05,
// prints as 1130305.
class MaterialStockReport : public PrintTest {
protected:
    MaterialStockReport() : PrintTest(QDate(2024, 3, 5)) {}
    void SetUp() override
    {
        PrintTest::SetUp();
        shared().ReportCompanyName = QStringLiteral("好印標籤社");
        const QStringList cols{"物料號碼", "物料代號", "物料名稱", "規格", "成本", "庫存", "單位", "廠商簡稱"};
        insertRow("物料資料", cols, {"1", "AB", "銅版貼紙", "A4", 12.4, "3", "卷", "大華"});
        insertRow("物料資料", cols, {"2", "AB-1", "PET貼紙", "", 2, "0", "卷", "大華"});
        insertRow("物料資料", cols, {"3", "ABZ9", "油墨", "1kg", 1.5, "-1", "罐", "永豐"});
        insertRow("物料資料", cols, {"4", "AC", "膠帶", "", 0.123456, "1234", "卷", "永豐"});
    }
};

}  // namespace

TEST_F(MaterialStockReport, ValuesEachLineFromTheStoredTextsThenFormatsThem)
{
    // The value is rounded to a whole number: 3 × 12.4 = 37.2 gives 37, and -0.2 gives 0.
    EXPECT_EQ(MaterialStockValue("3", "12.4"), 37);
    EXPECT_EQ(MaterialStockValue("1234", "0.5"), 617);
    EXPECT_EQ(MaterialStockValue("-0.2", "1"), 0);
    materials::StockListChoice c;
    // An empty upper code is padded to fifteen z, which lies above all the codes here, so the
    // whole list is selected.
    c.codeTo = materials::paddedCodeTo(QString());
    rpt物料名冊資料表 r(c);
    const Document d = r.layout();
    EXPECT_EQ(d.layout.orientation, 1);
    EXPECT_EQ(d.texts("txt物料代號"), (QStringList{"AB", "AB-1", "ABZ9", "AC"}));
    EXPECT_EQ(d.texts("txt成本"), (QStringList{"12.4", "2", "1.5", "0.1235"}));
    EXPECT_EQ(d.texts("txt庫存"), (QStringList{"3", "0", "-1", "1,234"}));
    // -1 × 1.5 = -1.5 prints as -2, and 1234 × 0.123456 = 152.3 as 152. The comma in 1,234 belongs
    // to the printed text alone.
    EXPECT_EQ(d.texts("txt庫存價值"), (QStringList{"37", "0", "-2", "152"}));
    EXPECT_EQ(d.texts("txt筆數"), QStringList{"4"});
    EXPECT_EQ(d.texts("txt代號2"), QStringList{QString(15, 'z')});
    EXPECT_EQ(d.texts("txt列表日期"), QStringList{"1130305"});
    EXPECT_EQ(d.texts("txt公司名稱"), QStringList{"好印標籤社"});
}

TEST_F(MaterialStockReport, TheStockSwitchAndTheUpperCodeChooseTheLines)
{
    struct Case {
        bool inStockOnly;
        const char *to;
        QStringList codes;
    };
    // AB is padded with z, so the range takes in everything that begins with AB and stops before
    // AC. The stock switch drops negative stock as well as zero.
    const Case cases[] = {
        {false, "AB", {"AB", "AB-1", "ABZ9"}},
        {true, "AB", {"AB"}},
        {true, "", {"AB", "AC"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.to);
        materials::StockListChoice c;
        c.codeTo = materials::paddedCodeTo(QString::fromUtf8(k.to));
        c.inStockOnly = k.inStockOnly;
        rpt物料名冊資料表 r(c);
        const Document d = r.layout();
        EXPECT_EQ(d.texts("txt物料代號"), k.codes);
        EXPECT_EQ(d.texts("txt筆數"), QStringList{QString::number(k.codes.size())});
    }
}

TEST_F(MaterialStockReport, LongListsRepeatTheHeadingAndCountEveryLine)
{
    const QStringList cols{"物料號碼", "物料代號", "物料名稱", "庫存"};
    // The codes run from B000 to B119, three digits wide. They all begin with B, so the range
    // below leaves out the fixture's four materials.
    for (int i = 0; i < 120; ++i)
        insertRow("物料資料", cols, {QStringLiteral("N%1").arg(i), QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0')), "紙", "1"});
    materials::StockListChoice c;
    c.codeFrom = QStringLiteral("B");
    c.codeTo = materials::paddedCodeTo(QStringLiteral("B"));
    rpt物料名冊資料表 r(c);
    const Document d = r.layout();
    ASSERT_GE(d.pages.size(), 2u);
    EXPECT_EQ(d.texts("txt物料代號").size(), 120);
    // The lower code stands in the heading, so it must occur once on each page, while the count
    // below occurs once in the whole document.
    EXPECT_EQ(d.texts("txt代號1").size(), int(d.pages.size()));
    EXPECT_EQ(d.texts("fld頁次").first(), "1");
    EXPECT_EQ(d.texts("txt筆數"), QStringList{"120"});
}

TEST_F(MaterialStockReport, NothingSelectedSaysSoAndPrintsNothing)
{
    insertRow("公司基本資料", {"公司名稱"}, {"好印標籤社"});
    MessageRecorder messages;
    materials::StockListChoice c;
    c.codeTo = materials::paddedCodeTo(QString());
    c.name = QStringLiteral("不存在");
    int shown = 0;
    // Counts the dialogs that open. None may, as the preview must not appear for an empty list.
    ModalAnswerer answer([&](QDialog *) { ++shown; });
    PrintMaterialStockList(c, true);
    EXPECT_TRUE(messages.saw("查無任何資料!", "訊息"));
    EXPECT_EQ(shown, 0);
    // The choice is put into the shared values even when nothing is found: PrintFrom holds the
    // name and PrintDateTo the padded upper code.
    EXPECT_EQ(shared().PrintFrom, "不存在");
    EXPECT_EQ(shared().PrintDateTo, QString(15, 'z'));
}
