/*
 * Checks the order in which the product picker tries its searches, and the sixteen texts a pick
 * leaves in shared().PickedRow. PickProduct takes a seed, a mode and a customer code; with the
 * mode 客戶 it looks among that customer's products first, otherwise among everyone's. The helper
 * listed opens the picker without answering it, while the tests that choose a row press Enter
 * through their own ModalAnswerer.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "core/shared_values.h"
#include "masters/product_picker.h"
#include "platform/listgrid/listgrid.h"
#include "tests/support/expect_picked.h"
#include "tests/support/support.h"

namespace {

// Only A-0001 has every column filled. Customer A owns three products and B one, so a search
// limited to a customer is easy to tell from a general one.
class ProductPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        const QStringList cols{"產品代號", "產品名稱", "售價", "庫存", "成品規格", "單位", "刀模型狀", "刀模編號",
                               "尺寸1", "尺寸2", "模數", "跳距", "模距", "色數", "跳模數", "刀模數", "客戶代號"};
        insertRow("產品資料", cols,
                  {"A-0001", "圓形貼紙", 2.5, "120", "50x50", "張", "圓形", "R-0012", 50, 40, 12, 3.5, 1.5, 4, 3, 5, "A"});
        // The name holds another product's code, so a search by name for A-0001 would find this
        // row too.
        insertRow("產品資料", {"產品代號", "產品名稱", "客戶代號"}, {"A-0002", "A-0001 補印", "A"});
        insertRow("產品資料", {"產品代號", "產品名稱", "客戶代號"}, {"A-0010", "方形標籤", "A"});
        insertRow("產品資料", {"產品代號", "產品名稱", "客戶代號"}, {"B-0001", "圓形吊牌", "B"});
    }

    // The codes the picker lists for the seed in the mode, and picks none.
    QStringList listed(const QString &seed, const QString &mode, const QString &customer)
    {
        QStringList codes;
        ModalAnswerer answer([&](QDialog *d) {
            ListGrid *g = static_cast<frm產品輔助視窗 *>(d)->MSHFlexGrid1;
            for (int r = 0; r < g->rowCount(); ++r)
                codes << g->text(r, 0);
        });
        // The answerer only reads the rows and chooses nothing, so the call must return false. It
        // returns after codes has been filled.
        EXPECT_FALSE(PickProduct(seed, mode, customer));
        return codes;
    }
    TempDataFolder folder;
};

TEST_F(ProductPickerTest, CustomerModeSearchesThatCustomersProductsFirst)
{
    // The seed narrows each stage before a wider list is used. For A-00 all three codes beginning
    // with it are listed, not just A-0002, whose name also contains it. For customer C, who has no
    // products, the general search still applies 圓形 and finds two products, not all four.
    const struct {
        const char *seed, *mode, *customer;
        QStringList codes;
    } cases[] = {
        // An exact code lists only the exact matches, not A-0002 that names it.
        {"A-0001", "客戶", "A", {"A-0001"}},
        {"圓形", "客戶", "A", {"A-0001"}},                    // the customer's names holding it
        {"A-00", "客戶", "A", {"A-0010", "A-0002", "A-0001"}},  // beginning with it, newest first
        {"吊牌", "客戶", "A", {"A-0010", "A-0002", "A-0001"}},  // none of A's: all of A's
        {"圓形", "客戶", "C", {"B-0001", "A-0001"}},           // a customer without products: everyone's
        {"", "客戶", "A", {"A-0010", "A-0002", "A-0001"}},
        {"圓形", "", "A", {"B-0001", "A-0001"}},               // general mode
        {"圓形", "客戶 ", "A", {"B-0001", "A-0001"}},          // only exactly 客戶 is the customer mode
        {"無此", "", "", {"B-0001", "A-0010", "A-0002", "A-0001"}},
        {"O'Neil%", "客戶", "A", {"A-0010", "A-0002", "A-0001"}},
    };
    // Seed, mode and customer are printed on failure, because several cases share a seed and
    // differ only in the other two.
    for (const auto &c : cases)
        EXPECT_EQ(listed(QString::fromUtf8(c.seed), QString::fromUtf8(c.mode), QString::fromUtf8(c.customer)), c.codes)
            << c.seed << " / " << c.mode << " / " << c.customer;
}

TEST_F(ProductPickerTest, EnterHandsBackSixteenElementsAndADoubleClickChoosesNothing)
{
    ModalAnswerer answer([](QDialog *d) {
        auto *p = static_cast<frm產品輔助視窗 *>(d);
        EXPECT_EQ(p->windowTitle(), "產品輔助視窗");
        ListGrid *g = p->MSHFlexGrid1;
        EXPECT_EQ(g->columnCount(), 16);
        EXPECT_EQ(g->heading(2), "單價");
        EXPECT_EQ(g->heading(4), "成品尺寸");
        EXPECT_EQ(g->columnWidthTwips(1), 3500);
        for (int c = 5; c < 16; ++c)
            EXPECT_TRUE(g->isColumnHidden(c)) << c;
        // The grid's signal is sent directly, without a mouse event, so the check covers whatever
        // the form has connected to it. The form must still be open for Enter to make the choice.
        emit g->rowDoubleClicked(0);
        EXPECT_TRUE(p->isVisible());
        QTest::keyClick(g, Qt::Key_Return);
    });
    ASSERT_TRUE(PickProduct("A-0001", "客戶", "A"));
    // Neighbouring numbers differ so that a mix-up shows: 跳距 3.5 is the up-down pitch, 模距 1.5 the
    // left-right one, 跳模數 3 the dies around and 刀模數 5 the dies across. The customer code is not
    // handed back.
    ExpectPickedRow<ProductPick>({{ProductPick::Code, "A-0001"},
                                  {ProductPick::Name, "圓形貼紙"},
                                  {ProductPick::Price, "2.5"},
                                  {ProductPick::Stock, "120"},
                                  {ProductPick::FinishedSize, "50x50"},
                                  {ProductPick::Unit, "張"},
                                  {ProductPick::DieShape, "圓形"},
                                  {ProductPick::DieNumber, "R-0012"},
                                  {ProductPick::DieSize1, "50"},
                                  {ProductPick::DieSize2, "40"},
                                  {ProductPick::Dies, "12"},
                                  {ProductPick::UpDownPitch, "3.5"},
                                  {ProductPick::LeftRightPitch, "1.5"},
                                  {ProductPick::Colours, "4"},
                                  {ProductPick::DiesAround, "3"},
                                  {ProductPick::DiesAcross, "5"}});
}

TEST_F(ProductPickerTest, AnEmptyTableListsNothingAndAPickFromItChoosesNothing)
{
    // A second data folder takes the place of the fixture's for the rest of the test, so the four
    // products from SetUp are out of sight and the list has no rows.
    TempDataFolder empty;
    ModalAnswerer answer([](QDialog *d) {
        ListGrid *g = static_cast<frm產品輔助視窗 *>(d)->MSHFlexGrid1;
        EXPECT_EQ(g->rowCount(), 0);
        QTest::keyClick(g, Qt::Key_Return);
    });
    EXPECT_FALSE(PickProduct("", "", ""));
    EXPECT_TRUE(shared().PickedRow[0].toString().isEmpty());
}

}  // namespace
