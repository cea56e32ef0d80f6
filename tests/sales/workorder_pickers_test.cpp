/*
 * Runs the pickers for extra charges and for open delivery orders against a few seeded rows. A
 * test passes a customer code to the picker, the helper notes what the dialog lists and presses
 * Enter on its first row, and the chosen columns are then read back with picked() or
 * ExpectPickedRow. The choice travels through the shared values, so it has to be checked before
 * another pick is made.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "core/picked_row.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "sales/workorder_pickers.h"
#include "tests/support/expect_picked.h"
#include "tests/support/support.h"

namespace {

class WorkOrderPickers : public ::testing::Test {
protected:
    void SetUp() override { resetSharedValues(); }

    // An order counts as undelivered unless the last argument is Y, so the default leaves it open.
    static void order(const QString &no, const QString &customer, const QString &date = QStringLiteral("1130301"),
                      const QString &done = QString())
    {
        insertRow("訂單資料", {"工單單號", "客戶代號", "異動日期", "產品代號", "品名", "數量", "送清"},
                  {no, customer, date, "P1", "貼紙" + no, 100, done});
    }
    // The rows a picker lists, column 0, answered by Enter on the first row.
    static QStringList listedAndPickFirst(const std::function<bool()> &run, bool *chosen = nullptr)
    {
        QStringList listed;
        ModalAnswerer answer([&](QDialog *d) {
            // The cast is unchecked, so run may open only dialogs derived from PickerForm. Rows
            // are noted before the key press, as Enter ends the dialog; columns 0 and 1 are joined
            // with a slash.
            ListGrid *g = static_cast<PickerForm *>(d)->MSHFlexGrid1;
            for (int r = 0; r < g->rowCount(); ++r)
                listed << g->text(r, 0) + QLatin1Char('/') + g->text(r, 1);
            QTest::keyClick(g, Qt::Key_Return);
        });
        const bool c = run();
        if (chosen)
            *chosen = c;
        return listed;
    }
    TempDataFolder folder;
};

TEST_F(WorkOrderPickers, ExtraChargesAreThoseOfTheExactCustomerOnly)
{
    // A010 starts with A01 and BA01 ends with it, so a prefix or substring match would let their
    // charges into the list.
    order("W001", "A01");
    order("W002", "A010");
    order("W003", "BA01");
    order("W004", "A01");
    // Slots 1 and 3 are filled and 2 is not, so the gap must be skipped without losing the entry
    // after it.
    insertRow("訂單另計", {"工單單號", "其他_名稱1", "其他_數量1", "其他_單價1", "其他_小計1", "其他_名稱3", "其他_數量3"},
              {"W001", "刀模費", "1", "500", "500", "打樣", "2"});
    insertRow("訂單另計", {"工單單號", "其他_名稱1"}, {"W002", "A010的版費"});
    insertRow("訂單另計", {"工單單號", "其他_名稱1"}, {"W003", "BA01的版費"});
    // An entry without a name is no charge.
    insertRow("訂單另計", {"工單單號", "其他_名稱1", "其他_名稱2"}, {"W004", "上光", "  "});

    bool chosen = false;
    const QStringList listed = listedAndPickFirst([] { return PickExtraCharge("A01"); }, &chosen);
    // Newest order first, entries in their order within it.
    EXPECT_EQ(listed, (QStringList{"W004/上光", "W001/刀模費", "W001/打樣"}));
    EXPECT_TRUE(chosen);
    EXPECT_EQ(picked(ExtraChargePick::OrderNumber, PickedTrim::None), "W004");
    EXPECT_EQ(picked(ExtraChargePick::Content, PickedTrim::None), "上光");
    EXPECT_EQ(picked(ExtraChargePick::Sequence, PickedTrim::None), "1");
    EXPECT_TRUE(shared().PickedRow[6].toString().isEmpty());  // past the picker's columns

    // A quote in the seed is only a value; a customer with no charges lists none.
    EXPECT_TRUE(listedAndPickFirst([] { return PickExtraCharge("A01' or '1'='1"); }, &chosen).isEmpty());
    // Enter on an empty list chooses nothing, and the picker reports that as false.
    EXPECT_FALSE(chosen);
}

TEST_F(WorkOrderPickers, DeliveryOrdersOfTheCustomerNotYetDelivered)
{
    order("W001", "A01", "1130301", "N");
    order("W002", "A01", "1130302", "Y");
    order("W003", "A01", "1130303", "");
    order("W004", "A010", "1130304", "N");
    db::execute("update 訂單資料 set 刀模尺寸1 = '50', 刀模尺寸2 = '30' where 工單單號 = 'W003'");
    const QStringList listed = listedAndPickFirst([] { return PickDeliveryOrder("A01"); });
    // W002 is delivered and W004 belongs to A010. N and an empty mark both count as open, and the
    // newer W003 comes first, so it is the row picked below.
    EXPECT_EQ(listed, (QStringList{"W003/1130303", "W001/1130301"}));
    // The product is gone: still listed, with no stock.
    EXPECT_EQ(picked(DeliveryOrderPick::FinishedSpec, PickedTrim::None), "50 * 30");
    EXPECT_EQ(picked(DeliveryOrderPick::StockQuantity, PickedTrim::None), "");
    EXPECT_EQ(picked(DeliveryOrderPick::PrintRuns, PickedTrim::None), "");
}

// The delivery form reads these by name: each column its own value.
TEST_F(WorkOrderPickers, APickHandsBackEachColumnUnderItsName)
{
    // The numbers differ from one another, so two swapped columns cannot pass unnoticed: 100
    // ordered, 60 delivered, 40 in stock, 7 repeats.
    insertRow("訂單資料",
              {"工單單號", "客戶代號", "異動日期", "產品代號", "刀模尺寸1", "刀模尺寸2", "品名", "交貨日期", "數量",
               "單價", "單位", "已出數量", "印刷車數", "送清"},
              {"W001", "A01", "1130301", "P1", "50", "30", "貼紙", "1130315", 100, 2.5, "張", 60, 7, "N"});
    insertRow("產品資料", {"產品代號", "庫存"}, {"P1", "40"});
    insertRow("訂單另計", {"工單單號", "其他_名稱1", "其他_數量1", "其他_單價1", "其他_小計1"},
              {"W001", "刀模費", "2", "500", "1000"});

    ASSERT_EQ(listedAndPickFirst([] { return PickDeliveryOrder("A01"); }).size(), 1);
    ExpectPickedRow<DeliveryOrderPick>({{DeliveryOrderPick::OrderNumber, "W001"},
                                        {DeliveryOrderPick::OrderDate, "1130301"},
                                        {DeliveryOrderPick::ProductCode, "P1"},
                                        {DeliveryOrderPick::FinishedSpec, "50 * 30"},
                                        {DeliveryOrderPick::Name, "貼紙"},
                                        {DeliveryOrderPick::DeliveryDate, "1130315"},
                                        {DeliveryOrderPick::OrderQuantity, "100"},
                                        {DeliveryOrderPick::StockQuantity, "40"},
                                        {DeliveryOrderPick::Price, "2.5"},
                                        {DeliveryOrderPick::Unit, "張"},
                                        {DeliveryOrderPick::DeliveredQuantity, "60"},
                                        {DeliveryOrderPick::PrintRuns, "7"}});

    // Asserting a single row first makes sure that the row picked is the one described below.
    ASSERT_EQ(listedAndPickFirst([] { return PickExtraCharge("A01"); }).size(), 1);
    ExpectPickedRow<ExtraChargePick>({{ExtraChargePick::OrderNumber, "W001"},
                                      {ExtraChargePick::Content, "刀模費"},
                                      {ExtraChargePick::Quantity, "2"},
                                      {ExtraChargePick::Price, "500"},
                                      {ExtraChargePick::Amount, "1000"},
                                      {ExtraChargePick::Sequence, "1"}});
}

}  // namespace
