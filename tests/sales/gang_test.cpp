/*
 * Exercises gang::Save and the dialogs that edit ganged items and a customer order number, against
 * a database seeded for each test. Store tests call gang::Save directly and read the tables back.
 * Dialog tests first create a ModalAnswerer whose callback drives the form, then call the blocking
 * Run or Edit function, and afterwards check the values handed back and the stored rows. Results
 * seen inside a callback are copied to locals, because the form is only there to inspect while it
 * runs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/line_sheet.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "platform/sheet/sheet.h"
#include "sales/gang_dialog.h"
#include "sales/gang_store.h"
#include "sales/order_number_dialog.h"
#include "tests/support/support.h"

namespace {

// Seeds one order (113030001, quantity 1000, price 2.5) and one product (P01, price 1.2, unit 張).
// The expected amounts and looked-up values in the tests depend on these figures.
class Ganging : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Values reached through shared(), such as PickerSeed, could otherwise carry over from an
        // earlier test.
        resetSharedValues();
        insertRow("訂單資料", {"工單單號", "客戶代號", "數量", "單價"}, {"113030001", "A01", 1000, 2.5});
        insertRow("產品資料", {"產品代號", "產品名稱", "售價", "單位"}, {"P01", "圓形貼紙", 1.2, "張"});
    }
    static QVariantMap item(const QString &code, double quantity, double price, const QString &done = "N")
    {
        // The subtotal is worked out here and not by the store: 100 at price 2 gives 200.
        return {{"產品代號", code}, {"品名", "品" + code}, {"數量", quantity},   {"單位", "張"},
                {"單價", price},    {"小計", quantity * price}, {"已出數量", 0}, {"送清", done}};
    }
    // An edit of a cell as the user ends it.
    static bool edit(frm訂單合版 &f, int row, int col, const QString &text)
    {
        // Grid columns used by these tests: 1 code, 2 name, 3 quantity, 4 unit, 5 price, 6 amount,
        // 8 the 送清 flag.
        f.fml明細->setActiveCell(row, col);
        QString t = text;
        // editEnding may rewrite t, as when a product name becomes its code, so the cell must
        // receive t and not the text typed. A refused edit leaves the cell unwritten.
        const bool taken = f.fml明細->editEnding(row, col, t);
        if (taken)
            f.fml明細->setTextRC(row, col, t);
        return taken;
    }
    // F8 as the user presses it, to the control holding the focus.
    static void pressF8(frm訂單合版 &f)
    {
        f.activateWindow();
        f.fml明細->setFocus();
        // Lets the pending activation and focus events run before the focus widget is read;
        // without a focus widget the key goes to the form itself.
        QApplication::processEvents();
        QWidget *w = QApplication::focusWidget();
        QTest::keyClick(w ? w : &f, Qt::Key_F8);
    }
    static QString items(const QString &orderNo)
    {
        // Sorting by 序 keeps the joined string stable, so one comparison checks values, order and
        // numbering together.
        const RowArray r = db::select("select 產品代號, 數量, 小計, 送清, 序 from 訂單合版 where 工單單號 = ? order by 序",
                                      {orderNo});
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << QStringList{r.text(0, i), r.text(1, i), r.text(2, i), r.text(3, i), r.text(4, i)}.join('/');
        return out.join(' ');
    }
    // Built before SetUp inserts its rows and destroyed with the fixture, which GoogleTest creates
    // anew for each test.
    TempDataFolder folder;
};

TEST_F(Ganging, StoreReplacesTheItemsAndWritesTotalsInOneGo)
{
    gang::Save("113030001", {item("P01", 100, 2), item("", 0, 0, "x")}, {100, 200, true});
    // The second item has an empty code, hence the leading slash after the space; its flag "x" is
    // stored as N.
    EXPECT_EQ(items("113030001"), "P01/100/200/N/1 /0/0/N/2");
    EXPECT_EQ(db::scalar("select 種 from 訂單資料1 where 工單單號 = '113030001'").toString(), "2");
    EXPECT_EQ(db::scalar("select 合版數量轉單 from 訂單資料 where 工單單號 = '113030001'").toString(), "1");

    // A second save replaces both earlier items, restarts numbering at 1 and reuses the order's
    // single 訂單資料1 row.
    gang::Save("113030001", {item("P02", 5, 1, "Y")}, {5, 5, false});
    EXPECT_EQ(items("113030001"), "P02/5/5/Y/1");
    EXPECT_EQ(countRows("訂單資料1"), 1);

    // An unknown order or an empty number changes nothing.
    EXPECT_THROW(gang::Save("NOPE", {item("P09", 1, 1)}, {1, 1, false}), DbError);
    EXPECT_THROW(gang::Save(" ", {item("P09", 1, 1)}, {1, 1, false}), DbError);
    EXPECT_EQ(countRows("訂單合版"), 1);
    EXPECT_EQ(countRows("訂單資料1"), 1);

    // An empty list removes the items but keeps the 訂單資料1 row, with its count set to 0.
    gang::Save("113030001", {}, {0, 0, false});
    EXPECT_EQ(countRows("訂單合版"), 0);
    EXPECT_EQ(db::scalar("select 種 from 訂單資料1").toString(), "0");
}

TEST_F(Ganging, TheDialogReadsTheItemsByTheOrdersNumberAfterARenumbering)
{
    gang::Save("113030001", {item("P01", 100, 2), item("P02", 50, 3, "Y")}, {150, 350, false});
    // The order renumbered, its items moving with it as the order's store does.
    db::execute("update 訂單資料 set 工單單號 = '113030009' where 工單單號 = '113030001'");
    db::execute("update 訂單合版 set 工單單號 = '113030009' where 工單單號 = '113030001'");

    QStringList shown;
    ModalAnswerer look([&](QDialog *d) {
        auto *f = static_cast<frm訂單合版 *>(d);
        shown << f->lbl訂單單號->text() << QString::number(f->GangRowsUsed()) << f->fml明細->textRC(2, 1)
              << f->fml明細->textRC(2, 8) << f->lbl數量合計->text() << f->lbl合計->text();
    });
    // The padded number still finds the order, and the form shows it trimmed. The totals are 100 +
    // 50 = 150 and 200 + 150 = 350.
    const GangHandBack back = RunGangDialog(" 113030009 ", 2.5);
    EXPECT_EQ(shown, (QStringList{"113030009", "2", "P02", "Y", "150", "350"}));
    // Closed without saving: the count comes back, the quantity stays.
    EXPECT_EQ(back.itemCount, "2");
    EXPECT_FALSE(back.replaceQuantity);
    EXPECT_EQ(back.quantity, 0);
}

TEST_F(Ganging, EditedLinesSavedWithF8HandTheTotalBack)
{
    MessageRecorder msgs;
    ModalAnswerer work([&](QDialog *d) {
        auto *f = static_cast<frm訂單合版 *>(d);
        EXPECT_EQ(f->GangRowsUsed(), 0);
        // A product found by its name fills the line; a quantity rounds to
        // two places and the amount follows.
        EXPECT_TRUE(edit(*f, 1, 1, "圓形貼紙"));
        EXPECT_EQ(f->fml明細->textRC(1, 1), "P01");
        EXPECT_EQ(f->fml明細->textRC(1, 4), "張");
        EXPECT_TRUE(edit(*f, 1, 3, "12.345"));
        EXPECT_EQ(f->fml明細->textRC(1, 6), "15");  // 12.35 x 1.2 = 14.82
        // A second line typed without a price takes the order's.
        EXPECT_TRUE(edit(*f, 2, 2, "另一款"));
        EXPECT_EQ(f->fml明細->textRC(2, 5), "2.5");
        // 100 x 2.5 = 250, which with the first line's rounded 15 makes the total of 265; the
        // quantities add up to 12.35 + 100 = 112.35.
        EXPECT_TRUE(edit(*f, 2, 3, "100"));
        EXPECT_EQ(f->fml明細->textRC(2, 8), "N");
        EXPECT_EQ(f->lbl數量合計->text(), "112.35");
        EXPECT_EQ(f->lbl合計->text(), "265");
        // With this box ticked, the saved total comes back as a quantity to replace the order's.
        f->schk轉工單->setChecked(true);
        pressF8(*f);
        EXPECT_FALSE(f->isVisible());
    });
    const GangHandBack back = RunGangDialog("113030001", 2.5);
    EXPECT_TRUE(msgs.saw("資料儲存完畢!", "資料儲存"));
    EXPECT_TRUE(back.replaceQuantity);
    EXPECT_DOUBLE_EQ(back.quantity, 112.35);
    EXPECT_EQ(back.itemCount, "2");
    EXPECT_EQ(items("113030001"), "P01/12.35/15/N/1 /100/250/N/2");
    EXPECT_EQ(db::scalar("select 合版金額合計 from 訂單資料").toDouble(), 265);
}

TEST_F(Ganging, ACodeTooLongIsCutWithoutALookUpAndAnUnknownOneOpensThePicker)
{
    MessageRecorder msgs;
    QStringList seeds;
    ModalAnswerer work([&](QDialog *d) {
        // The callback also runs for the picker opened from inside the form, so the name must be
        // checked before the cast below.
        if (d->objectName() != "frm訂單合版") {
            seeds << shared().PickerSeed;  // the product picker, cancelled
            return;
        }
        auto *f = static_cast<frm訂單合版 *>(d);
        // Sixteen characters are cut to fifteen, dropping the P. The edit is still accepted, and
        // the empty seeds list shows that no picker opened.
        EXPECT_TRUE(edit(*f, 1, 1, "ABCDEFGHIJKLMNOP"));
        EXPECT_EQ(f->fml明細->textRC(1, 1), "ABCDEFGHIJKLMNO");
        EXPECT_TRUE(msgs.saw("最多只可輸入15個字!", "訊息"));
        EXPECT_TRUE(seeds.isEmpty());
        EXPECT_TRUE(edit(*f, 1, 1, "X9"));
        // Cancelling the picker keeps the unknown code in the cell.
        EXPECT_EQ(f->fml明細->textRC(1, 1), "X9");
        // Typing below a blank line is refused.
        f->fml明細->setActiveCell(3, 2);
        // Row 1 is filled but row 2 is blank, so row 3 takes no input.
        EXPECT_FALSE(f->fml明細->charTyped(3, 2, QLatin1Char('a')));
        EXPECT_TRUE(msgs.saw("前一列資料尚未輸入!", "警告"));
    });
    RunGangDialog("113030001", 0);
    EXPECT_EQ(seeds, QStringList{"X9"});
}

TEST_F(Ganging, AFailedSaveKeepsTheDialogOpen)
{
    MessageRecorder msgs;
    bool stillOpen = false;
    ModalAnswerer work([&](QDialog *d) {
        auto *f = static_cast<frm訂單合版 *>(d);
        EXPECT_TRUE(edit(*f, 1, 2, "品"));
        // Removing the order while the form is open makes the save fail, since the store throws
        // for an unknown order.
        db::execute("delete from 訂單資料");
        pressF8(*f);
        stillOpen = f->isVisible();
    });
    RunGangDialog("113030001", 0);
    EXPECT_TRUE(stillOpen);
    // A single message, the error, also proves that no success message was shown.
    EXPECT_EQ(msgs.shown().size(), 1u);
    EXPECT_EQ(msgs.shown()[0].title, "儲存錯誤");
}

// Uses no fixture, as only a line edit is involved. The two blocks depend on their order: the
// cancel case expects the value left by the first.
TEST(CustomerOrderNumber, OkTrimsAndUpperCasesCancelKeeps)
{
    QLineEdit screen;
    screen.setText("old");
    {
        ModalAnswerer ok([](QDialog *d) {
            auto *f = static_cast<frm客戶單號 *>(d);
            EXPECT_EQ(f->txt客戶單號->text(), "old");
            f->txt客戶單號->clear();
            QTest::keyClicks(f->txt客戶單號, " po-12a ");
            // Return accepts the form, after which " po-12a " reaches the caller's field as
            // "PO-12A".
            QTest::keyClick(f->txt客戶單號, Qt::Key_Return);
        });
        EditCustomerOrderNumber(&screen);
    }
    EXPECT_EQ(screen.text(), "PO-12A");
    {
        ModalAnswerer cancel([](QDialog *d) {
            auto *f = static_cast<frm客戶單號 *>(d);
            f->txt客戶單號->setText("X");
            f->scmd取消->click();
        });
        EditCustomerOrderNumber(&screen);
    }
    // The "X" set before cancelling never reaches the caller's field.
    EXPECT_EQ(screen.text(), "PO-12A");
}

}  // namespace
