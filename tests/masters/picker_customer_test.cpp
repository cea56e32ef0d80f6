/*
 * Opens the customer picker through PickCustomer, or builds its form directly, and checks what it
 * lists, hands back and where it stands. A ModalAnswerer must exist before each PickCustomer call,
 * because its function inspects the dialog while that call is still running. The choice comes back
 * through shared().PickedRow, which is reset before each test. A seed found in code or short name
 * narrows the list, and one found nowhere brings back every customer.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "core/shared_values.h"
#include "masters/customer_picker.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/look.h"
#include "tests/support/expect_picked.h"
#include "tests/support/support.h"

namespace {

// Three customers cover the searches: two short names hold 鼎, and C003 is reached by its code.
class CustomerPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        // Every handed-back column gets a distinct value, so two swapped columns would show up. 備註
        // is filled as well but is not among the fourteen.
        insertRow("客戶資料",
                  {"客戶代號", "客戶簡稱", "電話1", "傳真號碼", "聯絡人", "發票稅率", "統一編號", "結帳日",
                   "通訊地址", "送貨地址1", "送貨地址2", "送貨地址3", "業務員代號", "業務員名稱", "備註"},
                  {"A001", "金鼎彩印", "02-2345", "02-2346", "林小姐", 5.0, "12345678", "25", "台北市一路",
                   "新北市二路", "桃園市三路", "台中市四路", "E01", "王大明", "不在清單"});
        insertRow("客戶資料", {"客戶代號", "客戶簡稱"}, {"B002", "華鼎"});
        insertRow("客戶資料", {"客戶代號", "客戶簡稱"}, {"C003", "佳和"});
    }
    TempDataFolder folder;
};

TEST_F(CustomerPickerTest, PickHandsBackTheFourteenColumnsInOrder)
{
    QStringList listed;
    ModalAnswerer answer([&](QDialog *d) {
        auto *p = static_cast<frm客戶輔助視窗 *>(d);
        EXPECT_EQ(p->windowTitle(), "客戶輔助視窗");
        EXPECT_EQ(p->objectName(), "frm客戶輔助視窗");
        ListGrid *g = p->MSHFlexGrid1;
        for (int r = 0; r < g->rowCount(); ++r)
            listed << g->text(r, 0);
        EXPECT_EQ(g->columnCount(), 14);
        EXPECT_EQ(g->heading(2), "聯絡電話");
        EXPECT_EQ(g->columnWidthTwips(0), 1300);
        EXPECT_EQ(g->columnWidthTwips(1), 2000);
        EXPECT_EQ(g->columnWidthTwips(2), 1800);
        // Columns 3 to 13 are loaded but hidden: the pick takes its values from the row, so they
        // must be there even though the user sees just three.
        for (int c = 3; c < 14; ++c)
            EXPECT_TRUE(g->isColumnHidden(c)) << c;
        QTest::keyClick(g, Qt::Key_Return);
    });
    ASSERT_TRUE(PickCustomer("鼎"));
    EXPECT_EQ(listed, (QStringList{"A001", "B002"}));  // short name contains the seed

    // The tax rate goes in as the number 5.0 and comes back as the text "5", without a decimal
    // part.
    ExpectPickedRow<CustomerPick>({{CustomerPick::Code, "A001"},
                                   {CustomerPick::ShortName, "金鼎彩印"},
                                   {CustomerPick::Telephone, "02-2345"},
                                   {CustomerPick::Fax, "02-2346"},
                                   {CustomerPick::Contact, "林小姐"},
                                   {CustomerPick::TaxRate, "5"},
                                   {CustomerPick::BusinessNumber, "12345678"},
                                   {CustomerPick::ClosingDay, "25"},
                                   {CustomerPick::MailingAddress, "台北市一路"},
                                   {CustomerPick::DeliveryAddress1, "新北市二路"},
                                   {CustomerPick::DeliveryAddress2, "桃園市三路"},
                                   {CustomerPick::DeliveryAddress3, "台中市四路"},
                                   {CustomerPick::SalesmanCode, "E01"},
                                   {CustomerPick::SalesmanName, "王大明"}});
}

TEST_F(CustomerPickerTest, CodeSeedNoMatchAndEsc)
{
    QStringList listed;
    // Presses no key, so no customer is chosen and PickCustomer returns false. The list is cleared
    // first because the rows are appended and the same function serves several calls.
    auto list = [&](QDialog *d) {
        auto *g = static_cast<frm客戶輔助視窗 *>(d)->MSHFlexGrid1;
        listed.clear();
        for (int r = 0; r < g->rowCount(); ++r)
            listed << g->text(r, 0);
    };
    ModalAnswerer answer(list);
    // The lower-case seed must find C003, so case does not count.
    EXPECT_FALSE(PickCustomer("c00"));  // left open: rejected, nothing chosen
    EXPECT_EQ(listed, QStringList{"C003"});
    EXPECT_FALSE(PickCustomer("O'Neil"));
    EXPECT_EQ(listed, (QStringList{"A001", "B002", "C003"}));
    // A typed _ or % is a character, not a wildcard.
    insertRow("客戶資料", {"客戶代號", "客戶簡稱"}, {"D_04", "百分百%"});
    EXPECT_FALSE(PickCustomer("_"));
    EXPECT_EQ(listed, QStringList{"D_04"});
    // D_04 alone is the telling result: % as a wildcard would list all four customers, and so
    // would the fallback for a seed without a match.
    EXPECT_FALSE(PickCustomer("%"));
    EXPECT_EQ(listed, QStringList{"D_04"});
    EXPECT_TRUE(shared().PickedRow[0].toString().isEmpty());
}

TEST_F(CustomerPickerTest, OpenedFromBulkMailDetailSitsBesideTheFormBeforeIt)
{
    QWidget before, bulkMail;
    // The object name is what marks this window as the bulk mail detail, so it is set before the
    // picker is constructed. Although bulkMail was shown last, the picker must line up with the
    // window shown before it.
    bulkMail.setObjectName("frm大宗郵件明細");
    before.setGeometry(40, 30, 600, 400);
    bulkMail.setGeometry(200, 150, 600, 400);
    before.show();
    bulkMail.show();
    frm客戶輔助視窗 p;
    EXPECT_EQ(p.x() + p.frameGeometry().width(), before.x() + twipsToPixels(11850));
    EXPECT_EQ(p.y(), before.y() + twipsToPixels(1150));
}

}  // namespace
