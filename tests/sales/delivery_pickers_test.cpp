/*
 * Checks how the delivery form finds a customer or an existing note: the customer picker, the
 * lookup by delivery or work-order number, and the dialog in front of that lookup. The dialogs
 * block their caller, so a test first sets up a ModalAnswerer that will work the dialog, and then
 * makes the call. The return value says whether a choice was made, and the choice itself travels
 * through the shared values. Those outlive a test, so the fixture resets them before each one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/picked_row.h"
#include "core/shared_values.h"
#include "masters/customer_picker.h"
#include "platform/listgrid/listgrid.h"
#include "sales/delivery_pickers.h"
#include "tests/support/expect_picked.h"
#include "tests/support/support.h"

namespace {

class DeliveryPickers : public ::testing::Test {
protected:
    void SetUp() override { resetSharedValues(); }

    static void customer(const QString &code, const QString &name)
    {
        // The telephone number is built from the code, so a picked row can be checked for
        // belonging to the right customer.
        insertRow("客戶資料", {"客戶代號", "客戶簡稱", "電話1"}, {code, name, "02-" + code});
    }
    static void order(const QString &no, const QString &customer)
    {
        insertRow("訂單資料", {"工單單號", "客戶代號"}, {no, customer});
    }
    // The codes listed for a seed; the answer presses `key` on the grid.
    static QStringList listed(const QString &seed, bool *chosen = nullptr, Qt::Key key = Qt::Key_Return)
    {
        // Filled by reference from inside the dialog, before PickDeliveryCustomer returns. It
        // stays empty when the dialog has no rows, and equally if no dialog opens.
        QStringList codes;
        // Has to be in place before the call below, which does not return until the dialog is
        // closed.
        ModalAnswerer answer([&](QDialog *d) {
            // The cast is unchecked, so this helper may only be used where the dialog that opens
            // is a PickerForm.
            ListGrid *g = static_cast<PickerForm *>(d)->MSHFlexGrid1;
            for (int r = 0; r < g->rowCount(); ++r)
                codes << g->text(r, 0);
            QTest::keyClick(g, key);
        });
        const bool c = PickDeliveryCustomer(seed);
        if (chosen)
            *chosen = c;
        return codes;
    }
    TempDataFolder folder;
};

TEST_F(DeliveryPickers, CustomersWithWorkOrdersByPrefixElseAllOfThem)
{
    // For the seed "A", A001 matches by its code and B01 by its short name. AB matches too but has
    // no work order, and XA only has the letter further in, so neither of them is listed.
    customer("A001", "甲印刷");
    customer("AB", "乙");  // no work order
    customer("B01", "A字頭");
    customer("C01", "丙");
    customer("XA", "丁");  // "A" inside, not at the start
    // A plain join with the orders would give this customer three rows; the list must show one.
    for (const char *no : {"W1", "W2", "W3"})
        order(no, "A001");
    order("W4", "B01");
    order("W5", "C01");
    order("W6", "XA");

    bool chosen = false;
    // Code or short name starting with the seed; three orders, one row.
    EXPECT_EQ(listed("A", &chosen), (QStringList{"A001", "B01"}));
    EXPECT_TRUE(chosen);
    // Return was pressed without moving in the grid, so the first row is the one picked.
    EXPECT_EQ(picked(CustomerPick::Code, PickedTrim::None), "A001");
    EXPECT_EQ(picked(CustomerPick::Telephone, PickedTrim::None), "02-A001");
    // Nothing matches: every customer with a work order; a typed wildcard is no wildcard.
    EXPECT_EQ(listed("Z"), (QStringList{"A001", "B01", "C01", "XA"}));
    // C01 has no "A" in code or name, so no wildcard reading of "%A" could match it. Its presence
    // shows that the text was taken literally, matched nothing and fell back to the full list.
    EXPECT_EQ(listed("%A"), (QStringList{"A001", "B01", "C01", "XA"}));
    // An empty box: every customer with a work order, in code order.
    EXPECT_EQ(listed(""), (QStringList{"A001", "B01", "C01", "XA"}));
    // Direct delivery: every customer, those without orders too.
    EXPECT_EQ(listed(kDirectDeliverySeed), (QStringList{"A001", "AB", "B01", "C01", "XA"}));
    // Esc chooses nothing.
    listed("A", &chosen, Qt::Key_Escape);
    EXPECT_FALSE(chosen);
    // The earlier calls in this test did pick rows, so an empty element here means that a
    // cancelled pick leaves no older choice behind.
    EXPECT_TRUE(shared().PickedRow[0].toString().isEmpty());
}

// The delivery form reads the general customer picker's names.
TEST_F(DeliveryPickers, APickHandsBackTheCustomerPickersElements)
{
    // Each column gets a value of its own, so two elements handed back in swapped places would
    // fail the check below. The tax rate goes in as 5.0 and comes back as "5".
    insertRow("客戶資料",
              {"客戶代號", "客戶簡稱", "電話1", "傳真號碼", "聯絡人", "發票稅率", "統一編號", "結帳日", "通訊地址",
               "送貨地址1", "送貨地址2", "送貨地址3", "業務員代號", "業務員名稱"},
              {"A001", "甲印刷", "02-1", "02-2", "林", 5.0, "12345678", "25", "一路", "二路", "三路", "四路", "E01",
               "王"});
    order("W1", "A001");
    ASSERT_EQ(listed("A"), QStringList{"A001"});
    ExpectPickedRow<CustomerPick>({{CustomerPick::Code, "A001"},
                                   {CustomerPick::ShortName, "甲印刷"},
                                   {CustomerPick::Telephone, "02-1"},
                                   {CustomerPick::Fax, "02-2"},
                                   {CustomerPick::Contact, "林"},
                                   {CustomerPick::TaxRate, "5"},
                                   {CustomerPick::BusinessNumber, "12345678"},
                                   {CustomerPick::ClosingDay, "25"},
                                   {CustomerPick::MailingAddress, "一路"},
                                   {CustomerPick::DeliveryAddress1, "二路"},
                                   {CustomerPick::DeliveryAddress2, "三路"},
                                   {CustomerPick::DeliveryAddress3, "四路"},
                                   {CustomerPick::SalesmanCode, "E01"},
                                   {CustomerPick::SalesmanName, "王"}});
}

TEST_F(DeliveryPickers, NoCustomerWithWorkOrdersGivesNothingToChoose)
{
    customer("A001", "甲");
    // Starts as true so that the false expected below must come from the call.
    bool chosen = true;
    EXPECT_TRUE(listed("A", &chosen).isEmpty());
    EXPECT_FALSE(chosen);
    EXPECT_TRUE(shared().PickedRow[0].toString().isEmpty());
}

TEST_F(DeliveryPickers, QuickFindMatchesWholeNumbers)
{
    // Work order W11303001 is on both notes and W11303002 only on the second, which lets the table
    // below tell a match on one number from a match on both.
    insertRow("送貨資料", {"送貨單號", "客戶代號"}, {"1130300001", "A001"});
    insertRow("送貨資料", {"送貨單號", "客戶代號"}, {"1130300002", "A001"});
    insertRow("送貨明細資料", {"送貨單號", "序", "工單單號"}, {"1130300001", 1, "W11303001"});
    insertRow("送貨明細資料", {"送貨單號", "序", "工單單號"}, {"1130300002", 1, "W11303002"});
    insertRow("送貨明細資料", {"送貨單號", "序", "工單單號"}, {"1130300002", 2, "W11303001"});

    using deliveries::quickFind;
    // An empty string means that number was not given. When both are given they must meet on the
    // same note: 1130300001 with W11303002 finds nothing, although each exists by itself. The
    // quote characters must be compared as text and not change the statement.
    const struct {
        const char *delivery, *order;
        std::optional<QString> found;
    } cases[] = {
        {"1130300002", "", QStringLiteral("1130300002")},
        {"1130300009", "", std::nullopt},
        {"11303", "", std::nullopt},  // a prefix finds nothing
        {"", "W11303002", QStringLiteral("1130300002")},
        {"", "W1130300", std::nullopt},
        {"1130300002", "W11303001", QStringLiteral("1130300002")},
        {"1130300001", "W11303002", std::nullopt},  // not on that note
        {"'", "' or ''='", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.delivery) + "/" + c.order);
        EXPECT_EQ(quickFind(QString::fromUtf8(c.delivery), QString::fromUtf8(c.order)), c.found);
    }
    // An order on two notes: one of them.
    const auto either = quickFind("", "W11303001");
    // Stops here when nothing was found, because the next line dereferences the optional.
    ASSERT_TRUE(either);
    EXPECT_TRUE(*either == "1130300001" || *either == "1130300002");
}

TEST_F(DeliveryPickers, QuickFindDialogHandsBackTrimmedNumbers)
{
    {
        // Enter moves on from the delivery box; Enter in the order box confirms,
        // its letters upper-cased.
        ModalAnswerer answer([](QDialog *d) {
            auto *dlg = static_cast<frm速查_送貨 *>(d);
            // Qt reports a focus widget only for an active window, so the dialog is activated and
            // waited for before the focus check means anything.
            dlg->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
            dlg->txt送貨單號->setFocus();
            // The blanks around the number are typed on purpose and must be gone from the result.
            // The small "a" stays small, whereas "w1" in the order box becomes "W1".
            QTest::keyClicks(dlg->txt送貨單號, " 11303a ");
            QTest::keyClick(dlg->txt送貨單號, Qt::Key_Return);
            // Lets a queued focus change take effect before the focus is read.
            QCoreApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), dlg->txt工單單號);
            QTest::keyClicks(dlg->txt工單單號, "w1");
            QTest::keyClick(dlg->txt工單單號, Qt::Key_Return);
        });
        EXPECT_TRUE(AskQuickFindDelivery());
        EXPECT_EQ(shared().HandoffText, "11303a");
        EXPECT_EQ(shared().HandoffNumber, "W1");
    }
    {
        ModalAnswerer answer([](QDialog *d) {
            auto *dlg = static_cast<frm速查_送貨 *>(d);
            dlg->txt送貨單號->setText("1130300001");
            dlg->scmd取消->click();
        });
        EXPECT_FALSE(AskQuickFindDelivery());
        // The box held a number and the block before left "11303a" in the shared value, so
        // cancelling has to empty it and not merely skip writing.
        EXPECT_TRUE(shared().HandoffText.isEmpty());
    }
    {
        // Blanks only: nothing to look for.
        ModalAnswerer answer([](QDialog *d) {
            auto *dlg = static_cast<frm速查_送貨 *>(d);
            dlg->txt送貨單號->setText("   ");
            dlg->scmd確定->click();
        });
        // Confirming with blanks counts as no answer, the same result as cancelling.
        EXPECT_FALSE(AskQuickFindDelivery());
    }
}

}  // namespace
