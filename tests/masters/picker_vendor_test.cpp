/*
 * Covers the vendor picker's columns, its fallback to the full list, the empty table and its place
 * on the screen. PickVendor runs the dialog while a ModalAnswerer presses Enter in the grid, so
 * the first listed vendor ends up in shared().PickedRow and the call returns true; with no rows it
 * returns false. The placement test constructs the form without running it.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "core/shared_values.h"
#include "masters/vendor_picker.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/look.h"
#include "tests/support/expect_picked.h"
#include "tests/support/support.h"

namespace {

// V01 fills all twelve handed-back columns with distinct values. V02 needs just a code and a short
// name, as it serves to show whether a search narrowed the list.
class VendorPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        insertRow("廠商資料",
                  {"廠商代號", "廠商簡稱", "電話1", "傳真號碼", "聯絡人", "發票稅率", "統一編號", "結帳日",
                   "通訊地址", "送貨地址1", "送貨地址2", "送貨地址3"},
                  {"V01", "大華紙業", "02-8888", "02-8889", "陳先生", 5.0, "87654321", "20", "基隆市",
                   "宜蘭市", "花蓮市", "台東市"});
        insertRow("廠商資料", {"廠商代號", "廠商簡稱"}, {"V02", "永豐油墨"});
    }
    TempDataFolder folder;
};

TEST_F(VendorPickerTest, HiddenTelephoneAndTwelveElements)
{
    ModalAnswerer answer([](QDialog *d) {
        auto *p = static_cast<frm廠商輔助視窗 *>(d);
        EXPECT_EQ(p->windowTitle(), "廠商輔助視窗");
        ListGrid *g = p->MSHFlexGrid1;
        // Only V01 has 紙 in its short name; a second row would mean that the seed was ignored or
        // the fallback was used.
        EXPECT_EQ(g->rowCount(), 1);
        EXPECT_EQ(g->columnCount(), 12);
        EXPECT_EQ(g->columnWidthTwips(0), 1400);
        EXPECT_EQ(g->columnWidthTwips(1), 2100);
        // Unlike the customer picker, the telephone in column 2 is hidden too. Hidden columns stay
        // loaded because the pick reads them.
        for (int c = 2; c < 12; ++c)
            EXPECT_TRUE(g->isColumnHidden(c)) << c;
        QTest::keyClick(g, Qt::Key_Return);
    });
    ASSERT_TRUE(PickVendor("紙"));
    ExpectPickedRow<VendorPick>({{VendorPick::Code, "V01"},
                                 {VendorPick::ShortName, "大華紙業"},
                                 {VendorPick::Telephone, "02-8888"},
                                 {VendorPick::Fax, "02-8889"},
                                 {VendorPick::Contact, "陳先生"},
                                 {VendorPick::TaxRate, "5"},
                                 {VendorPick::BusinessNumber, "87654321"},
                                 {VendorPick::ClosingDay, "20"},
                                 {VendorPick::MailingAddress, "基隆市"},
                                 {VendorPick::DeliveryAddress1, "宜蘭市"},
                                 {VendorPick::DeliveryAddress2, "花蓮市"},
                                 {VendorPick::DeliveryAddress3, "台東市"}});
}

TEST_F(VendorPickerTest, NoMatchListsEveryVendorAndEmptyTableChoosesNothing)
{
    int rows = -1;
    // Used by both calls below, so rows always holds the count of the latest dialog. The start
    // value of -1 cannot be mistaken for an empty list.
    ModalAnswerer answer([&](QDialog *d) {
        rows = static_cast<frm廠商輔助視窗 *>(d)->MSHFlexGrid1->rowCount();
        QTest::keyClick(static_cast<frm廠商輔助視窗 *>(d)->MSHFlexGrid1, Qt::Key_Return);
    });
    // No vendor matches, so both are listed and Enter takes the first, V01. A seed without a match
    // can therefore still end in a choice.
    EXPECT_TRUE(PickVendor("沒有"));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(shared().PickedRow[0].toString(), "V01");

    // With the table emptied, the fallback has nothing to list either, and Enter leaves the call
    // without a choice.
    db::execute("delete from 廠商資料");
    EXPECT_FALSE(PickVendor(""));
    EXPECT_EQ(rows, 0);
}

TEST_F(VendorPickerTest, OpenedFromVendorBulkMailSitsBesideTheFormBeforeIt)
{
    QWidget before, bulkMail;
    // The picker recognises the bulk mail form by this object name, so it must be set before the
    // picker is constructed. The form shown last is then passed over and the one before it gives
    // the position.
    bulkMail.setObjectName("frm大宗郵件");
    before.setGeometry(40, 30, 600, 400);
    bulkMail.setGeometry(200, 150, 600, 400);
    before.show();
    bulkMail.show();
    frm廠商輔助視窗 p;
    EXPECT_EQ(p.x() + p.frameGeometry().width(), before.x() + twipsToPixels(11850));
    EXPECT_EQ(p.y(), before.y() + twipsToPixels(1150));
}

}  // namespace
