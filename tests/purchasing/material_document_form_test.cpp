// The material receipt and issue forms: a receipt against a purchase order
// whose open lines fill the sheet and close on save, a stock-take surplus
// without the order's fields, an issue refused by the stock check.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "platform/sheet/sheet.h"
#include "purchasing/material_document_form.h"
#include "tests/support/support.h"

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

class MaterialForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        setTodayForTests(QDate(2024, 5, 3));
        insertRow("物料資料", {"物料號碼", "物料代號", "物料名稱", "規格", "單位", "成本", "庫存"},
                  {"1130501001", "P01", "銅版貼紙", "A4", "張", 12.5, "30"});
        insertRow("採購資料", {"採購單號", "廠商代號"}, {"113050001", "V01"});
        for (int seq : {1, 2, 3})
            insertRow("採購明細資料", {"採購單號", "序", "物料代號", "物料名稱", "規格", "數量", "單位", "單價", "小計", "入清"},
                      {"113050001", seq, "P01", "銅版貼紙", "A4", seq * 10, "張", 2, seq * 20, seq == 2 ? "Y" : "N"});
    }
    void TearDown() override
    {
        setTodayForTests(QDate());
        resetSharedValues();
    }
    TempDataFolder data;
};

QString stock() { return db::scalar(S("select 庫存 from 物料資料")).toString(); }

TEST_F(MaterialForms, AReceiptAgainstAnOrderClosesItsLinesAndRaisesTheStock)
{
    MessageRecorder messages;
    frm物料入庫作業 f;
    showActive(&f);
    f.FirstActivation();
    f.ToolbarClick(S("add"));
    EXPECT_EQ(f.box(S("txt入庫單號"))->text(), S("113050001"));
    EXPECT_EQ(f.cbo單別->currentText(), S("入庫"));
    // A row typed first is gone when the order's lines come.
    f.fml明細->setTextRC(5, 1, S("X"));
    f.txt採購單號->setText(S("113050001"));
    f.FetchOpenPurchaseLines();
    EXPECT_EQ(f.lineSheet()->LineCount, 2);
    EXPECT_EQ(f.fml明細->textRC(2, f.columnOf(S("入清"))), S("Y"));
    EXPECT_EQ(f.fml明細->textRC(5, 1), S(""));
    EXPECT_EQ(f.txt合計->text(), S("80"));
    f.box(S("txt付款年月"))->setText(S("11306"));
    ASSERT_TRUE(f.SaveRecord(true));
    EXPECT_EQ(stock(), S("70"));
    EXPECT_EQ(db::scalar(S("select group_concat(入清, '') from 採購明細資料 order by 序")).toString(), S("YYY"));
    // The next new receipt is ready.
    EXPECT_EQ(f.box(S("txt入庫單號"))->text(), S("113050002"));

    // 盤盈 hides the order's fields.
    f.cbo單別->setCurrentText(S("盤盈"));
    EXPECT_FALSE(f.txt採購單號->isVisible());
    EXPECT_TRUE(f.txt採購單號->text().isEmpty());
}

TEST_F(MaterialForms, AnIssueOverTheStockIsRefusedAsAWarning)
{
    MessageRecorder messages;
    frm物料出庫作業 f;
    showActive(&f);
    f.FirstActivation();
    f.ToolbarClick(S("add"));
    for (int row : {1, 2}) {
        f.fml明細->setTextRC(row, 1, S("P01"));
        f.fml明細->setTextRC(row, 3, S("A4"));
        f.fml明細->setTextRC(row, 4, S("20"));
    }
    f.lineSheet()->LineCount = 2;
    EXPECT_FALSE(f.SaveRecord(true));
    EXPECT_TRUE(messages.saw(S("第「1」筆明細的數量大於庫存數！請更改或刪除此筆明細資料！"), S("警告")));
    EXPECT_EQ(stock(), S("30"));
    f.fml明細->setTextRC(2, 4, S("10"));
    ASSERT_TRUE(f.SaveRecord(true));
    EXPECT_EQ(stock(), S("0"));
}

}  // namespace
