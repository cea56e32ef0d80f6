// The finished-goods forms as a user drives them: a receipt taken from a
// work order, saved, edited and deleted with the stock following; an issue
// refused beyond the stock; the numbers stepped through as read when the
// form showed the newest; the look-ups; the closing questions; a renumbering.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/picker_form.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"
#include "stock/finished_goods_form.h"
#include "stock/finished_goods_store.h"
#include "tests/support/support.h"

using finishedgoods::Kind;

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

// 2024-05-03 (113/05/03): customer C001 大華; products P1 圓標 (5 in
// stock) and P2; work order W1 of 12.50 P1 for C001.
class FinishedGoodsForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        setTodayForTests(QDate(2024, 5, 3));
        insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱")}, {S("C001"), S("大華")});
        insertRow(S("產品資料"), {S("產品代號"), S("產品名稱"), S("庫存")}, {S("P1"), S("圓標"), S("5")});
        insertRow(S("產品資料"), {S("產品代號"), S("產品名稱"), S("庫存")}, {S("P2"), S("方標"), S("0")});
        insertRow(S("訂單資料"), {S("工單單號"), S("異動日期"), S("產品代號"), S("品名"), S("數量"), S("客戶代號")},
                  {S("W1"), S("1130501"), S("P1"), S("大標"), 12.5, S("C001")});
    }
    void TearDown() override
    {
        setTodayForTests(QDate());
        resetSharedValues();
    }
    static void open(FinishedGoodsForm &f)
    {
        f.show();
        QApplication::setActiveWindow(&f);
        QApplication::processEvents();
        f.FirstActivation();
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), k, m);
        QApplication::processEvents();
    }
    static void type(QLineEdit *box, const char *text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, S(text));
    }
    static void enter(QLineEdit *box)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
    }
    static QString stock(const char *code)
    {
        return db::scalar(S("select 庫存 from 產品資料 where 產品代號 = ?"), {S(code)}).toString();
    }
    static QString status(FinishedGoodsForm &f, int panel) { return f.statusPanel(panel)->text(); }
    static void store(Kind kind, const char *number, const char *product, double quantity)
    {
        const finishedgoods::Names &n = finishedgoods::names(kind);
        finishedgoods::save(kind, {{n.number, S(number)}, {n.date, S("1130503")}, {S("產品代號"), S(product)},
                                   {n.quantity, quantity}, {S("客戶代號"), S("C001")}},
                            SaveRequest::forNew());
    }

    TempDataFolder data;
};

}  // namespace

TEST_F(FinishedGoodsForms, AReceiptFromAWorkOrderIsSavedEditedAndDeletedWithTheStock)
{
    MessageRecorder msgs;
    frm入庫作業系統 f;
    open(f);
    EXPECT_TRUE(msgs.saw(S("資料庫無任何資料, 請先新增資料!")));
    EXPECT_EQ(f.windowTitle(), S("入庫作業系統"));
    EXPECT_EQ(f.txt單號->objectName(), S("txt入庫單號"));
    EXPECT_FALSE(f.Toolbar1->isButtonEnabled(S("print")));

    key(Qt::Key_F1);
    EXPECT_EQ(f.ModeWord, kModeNew);
    EXPECT_EQ(f.txt單號->text(), S("113050001"));
    EXPECT_EQ(f.txt日期->text(), S("1130503"));
    EXPECT_EQ(f.txt原數量->text(), S("0"));
    EXPECT_EQ(status(f, 2), S("新增中..."));
    EXPECT_EQ(status(f, 4), S("0"));
    EXPECT_EQ(f.focusWidget(), f.txt單號);

    // The work order fills product, quantity and customer at once.
    type(f.txt工單單號, "W1");
    enter(f.txt工單單號);
    EXPECT_EQ(f.txt產品代號->text(), S("P1"));
    EXPECT_EQ(f.txt產品名稱->text(), S("大標"));
    EXPECT_EQ(f.txt數量->text(), S("12.5"));
    EXPECT_EQ(f.txt客戶代號->text(), S("C001"));
    EXPECT_EQ(f.lbl客戶簡稱->text(), S("大華"));

    // F4 does nothing here.
    key(Qt::Key_F4);
    EXPECT_EQ(f.ModeWord, kModeNew);
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(S("資料儲存完畢!"), S("資料儲存")));
    EXPECT_EQ(stock("P1"), S("17.5"));
    EXPECT_EQ(f.ModeWord, kModeNew);
    EXPECT_EQ(f.txt單號->text(), S("113050002"));

    // 修改 reads the numbers again and shows the newest.
    f.ToolbarClick(S("edit"));
    EXPECT_EQ(f.CurrentCode(), S("113050001"));
    EXPECT_EQ(f.txt數量->text(), S("12.5"));
    EXPECT_EQ(f.txt原數量->text(), S("12.5"));
    EXPECT_EQ(f.lbl客戶簡稱->text(), S("大華"));
    EXPECT_TRUE(f.txt產品代號->isReadOnly());
    EXPECT_TRUE(f.txt客戶代號->isReadOnly());
    EXPECT_FALSE(f.scmd工單單號->isEnabled());
    EXPECT_FALSE(f.scmd產品代號->isEnabled());
    EXPECT_FALSE(f.scmd印件名稱篩選->isEnabled());
    EXPECT_TRUE(f.scmd客戶代號->isEnabled());
    EXPECT_EQ(f.focusWidget(), f.txt日期);
    EXPECT_EQ(status(f, 2), S("1"));
    EXPECT_EQ(status(f, 4), S("1"));

    type(f.txt數量, "20");
    msgs.clear();
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(S("確定更新此筆資料?")));
    EXPECT_TRUE(msgs.saw(S("資料更新完畢!"), S("資料更新")));
    EXPECT_EQ(stock("P1"), S("25"));
    EXPECT_EQ(f.txt原數量->text(), S("20"));
    // Saved again unchanged: the stock moves no further.
    key(Qt::Key_F8);
    EXPECT_EQ(stock("P1"), S("25"));

    msgs.clear();
    key(Qt::Key_F3);
    EXPECT_TRUE(msgs.saw(S("資料刪除完畢!")));
    EXPECT_EQ(stock("P1"), S("5"));
    // The last receipt went: its delete's message is the only one.
    EXPECT_FALSE(msgs.saw(S("資料庫無任何資料, 請先新增資料!")));
}

TEST_F(FinishedGoodsForms, AnIssueBeyondTheStockIsRefusedAndTheQuantityBoxTakesTheFocus)
{
    MessageRecorder msgs;
    frm出庫作業系統 f;
    open(f);
    key(Qt::Key_F1);
    EXPECT_EQ(f.txt數量->objectName(), S("txt出庫數量"));
    f.txt產品代號->setText(S("P1"));
    type(f.txt數量, "6");
    f.txt備註->setFocus();
    msgs.clear();
    key(Qt::Key_F8);
    ASSERT_EQ(msgs.shown().size(), 1u);
    EXPECT_EQ(msgs.last(), finishedgoods::kStockRefusal);
    EXPECT_EQ(msgs.shown().back().title, S("警告"));
    EXPECT_EQ(msgs.shown().back().style & 0x70, int(vbExclamation));
    EXPECT_EQ(f.focusWidget(), f.txt數量);
    EXPECT_EQ(countRows(S("產品出庫資料")), 0);
    EXPECT_EQ(stock("P1"), S("5"));

    type(f.txt數量, "5");
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(S("資料儲存完畢!")));
    EXPECT_EQ(stock("P1"), S("0"));
}

TEST_F(FinishedGoodsForms, TheMovesStepThroughTheNumbersAsRead)
{
    for (const char *n : {"R1", "R2", "R3"})
        store(Kind::Receipt, n, "P2", 1);
    MessageRecorder msgs;
    frm入庫作業系統 f;
    open(f);
    EXPECT_EQ(f.CurrentCode(), S("R3"));
    EXPECT_EQ(status(f, 2), S("3"));
    key(Qt::Key_PageUp);
    EXPECT_EQ(f.txt單號->text(), S("R2"));
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(f.txt單號->text(), S("R1"));
    key(Qt::Key_PageUp);
    EXPECT_TRUE(msgs.saw(S("目前的資料錄位置在第一筆!"), S("訊息")));
    EXPECT_EQ(status(f, 2), S("1"));

    // A receipt saved after the numbers were read: shown from the table at
    // its place among the receipts as stored; back from there is the last
    // before it.
    store(Kind::Receipt, "R4", "P2", 1);
    f.ShowForEdit(S("R4"));
    EXPECT_EQ(f.txt單號->text(), S("R4"));
    EXPECT_EQ(status(f, 2), S("4"));
    EXPECT_EQ(status(f, 4), S("4"));
    key(Qt::Key_PageUp);
    EXPECT_EQ(f.txt單號->text(), S("R3"));

    // A number another workstation deleted meanwhile is passed over, the
    // numbers read again.
    finishedgoods::store(Kind::Receipt).remove(S("R2"));
    msgs.clear();
    key(Qt::Key_PageUp);
    EXPECT_TRUE(msgs.shown().empty()) << msgs.said();
    EXPECT_EQ(f.txt單號->text(), S("R1"));
    EXPECT_EQ(status(f, 2), S("1"));
    EXPECT_EQ(status(f, 4), S("3"));
    EXPECT_FALSE(f.txt日期->isReadOnly());
    EXPECT_TRUE(f.Toolbar1->isButtonEnabled(S("save")));
}

// The query panel counts nothing in the status bar: its four count panels
// stand empty and flat while the list shows and after it runs again; back on
// the record panel they count again, the date panels untouched throughout.
TEST_F(FinishedGoodsForms, TheQueryPanelEmptiesTheFourCountPanels)
{
    for (const Kind kind : {Kind::Receipt, Kind::Issue}) {
        SCOPED_TRACE(kind == Kind::Receipt ? "receipt" : "issue");
        for (const char *n : {"N1", "N2"})
            store(kind, n, "P1", 1);
        MessageRecorder msgs;
        FinishedGoodsForm f(kind);
        open(f);
        ASSERT_EQ(f.ModeWord, kModeEdit);
        // Each panel's text, "|" after a bevelled one.
        const auto panels = [&f] {
            QStringList out;
            for (int i = 1; i <= 4; ++i)
                out << f.statusPanel(i)->text() + (f.statusPanel(i)->frameStyle() == QFrame::NoFrame ? "" : "|");
            return out.join(QLatin1Char(','));
        };
        const QString counted = S("目前筆數|,2|,總筆數|,2|");
        EXPECT_EQ(panels(), counted);

        f.ToolbarClick(QStringLiteral("search"));
        ASSERT_EQ(f.ModeWord, kModeQuery);
        ASSERT_EQ(f.MSHFlexGrid1->rowCount(), 2);
        EXPECT_EQ(panels(), S(",,,"));
        f.CallUpConditions();
        f.ConfirmConditions();
        ASSERT_EQ(f.MSHFlexGrid1->rowCount(), 2);
        EXPECT_EQ(panels(), S(",,,"));
        EXPECT_EQ(status(f, 6), S("系統日期"));

        f.scmd回前畫面_查詢->click();
        EXPECT_EQ(f.ModeWord, kModeEdit);
        EXPECT_EQ(panels(), counted);
        EXPECT_TRUE(msgs.shown().empty()) << msgs.said();
    }
}

TEST_F(FinishedGoodsForms, ShowingClearsEveryBoxAndFillsItWithoutTheWorkOrderEmptyingThem)
{
    store(Kind::Issue, "I1", "P2", 0);
    db::execute(S("update 產品出庫資料 set 工單單號 = 'W1', 產品名稱 = '方標', 出庫數量 = 12.5, 原出庫數量 = 12.5, "
                  "客戶代號 = 'GONE', 備註 = 'r' where 出庫單號 = 'I1'"));
    store(Kind::Issue, "I2", "P2", 0);
    db::execute(S("update 產品出庫資料 set 出庫日期 = '', 備註 = '' where 出庫單號 = 'I2'"));
    MessageRecorder msgs;
    frm出庫作業系統 f;
    open(f);
    // I1: its work order, product and quantity as stored, a customer that is
    // gone without a name; I2: nothing left of I1 where its remark and date
    // are empty, its customer with its name.
    f.txt備註->setText(S("left over"));
    f.LeaveRecordFirst(nullptr, RecordForm::Changes::Drop);
    f.ShowForEdit(S("I1"));
    EXPECT_EQ(f.txt工單單號->text(), S("W1"));
    EXPECT_EQ(f.txt產品代號->text(), S("P2"));
    EXPECT_EQ(f.txt數量->text(), S("12.5"));
    EXPECT_EQ(f.txt客戶代號->text(), S("GONE"));
    EXPECT_TRUE(f.lbl客戶簡稱->text().isEmpty());
    EXPECT_EQ(f.txt備註->text(), S("r"));
    f.ShowForEdit(S("I2"));
    EXPECT_TRUE(f.txt備註->text().isEmpty());
    EXPECT_TRUE(f.txt日期->text().isEmpty());
    EXPECT_EQ(f.lbl客戶簡稱->text(), S("大華"));
}

TEST_F(FinishedGoodsForms, TheWorkOrderAndCustomerBoxesLookUpAndEmptyWhatDependsOnThem)
{
    MessageRecorder msgs;
    frm入庫作業系統 f;
    open(f);
    key(Qt::Key_F1);
    type(f.txt工單單號, "W1");
    enter(f.txt工單單號);
    ASSERT_EQ(f.txt產品代號->text(), S("P1"));
    // Typing in the work-order box empties what the order gave.
    f.txt工單單號->setFocus();
    QTest::keyClick(f.txt工單單號, Qt::Key_End);
    QTest::keyClick(f.txt工單單號, Qt::Key_2);
    for (QLineEdit *b : {f.txt產品代號, f.txt產品名稱, f.txt數量, f.txt客戶代號})
        EXPECT_TRUE(b->text().isEmpty()) << b->objectName().toStdString();
    EXPECT_TRUE(f.lbl客戶簡稱->text().isEmpty());

    // No such order: the order picker, seeded and of this kind; left without
    // a choice, nothing changes.
    int pickers = 0;
    {
        ModalAnswerer answer([&](QDialog *d) {
            ++pickers;
            EXPECT_EQ(d->objectName(), S("frm訂單輔助視窗"));
            d->reject();
        });
        enter(f.txt工單單號);
    }
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(shared().HandoffKind, S("入庫"));
    EXPECT_EQ(shared().PickerSeed, S("W12"));
    EXPECT_EQ(f.txt工單單號->text(), S("W12"));

    // The order picker lists W1 (no receipt names it yet) and a pick fills
    // the boxes, the focus in the product code.
    f.txt工單單號->clear();
    {
        ModalAnswerer answer([](QDialog *d) {
            QTest::keyClick(static_cast<PickerForm *>(d)->MSHFlexGrid1, Qt::Key_Return);
        });
        f.scmd工單單號->click();
    }
    EXPECT_EQ(f.txt工單單號->text(), S("W1"));
    EXPECT_EQ(f.txt數量->text(), S("12.5"));
    EXPECT_EQ(f.focusWidget(), f.txt產品代號);

    // A short name becomes its customer's code; nothing found and nothing
    // picked empties the box and the label.
    type(f.txt客戶代號, "");
    typeText(f.txt客戶代號, S("大華"));
    enter(f.txt客戶代號);
    EXPECT_EQ(f.txt客戶代號->text(), S("C001"));
    EXPECT_EQ(f.lbl客戶簡稱->text(), S("大華"));
    {
        ModalAnswerer answer([](QDialog *d) { d->reject(); });
        type(f.txt客戶代號, "ZZ");
        enter(f.txt客戶代號);
    }
    EXPECT_TRUE(f.txt客戶代號->text().isEmpty());
    EXPECT_TRUE(f.lbl客戶簡稱->text().isEmpty());

    // The product picker of every customer, by name: the focus then in the
    // quantity box.
    f.txt產品名稱->setText(S("方"));
    {
        ModalAnswerer answer([](QDialog *d) {
            QTest::keyClick(static_cast<PickerForm *>(d)->MSHFlexGrid1, Qt::Key_Return);
        });
        f.scmd印件名稱篩選->click();
    }
    EXPECT_TRUE(shared().CallerMode.isEmpty());
    EXPECT_TRUE(shared().ProductPickerCustomer.isEmpty());
    EXPECT_EQ(f.txt產品代號->text(), S("P2"));
    EXPECT_EQ(f.txt產品名稱->text(), S("方標"));
    EXPECT_EQ(f.focusWidget(), f.txt數量);
}

TEST_F(FinishedGoodsForms, EscAndTheCloseBoxAskAndTheExitKeyAsksOnlyAboutChanges)
{
    store(Kind::Receipt, "R1", "P2", 1);
    MessageRecorder msgs;
    frm入庫作業系統 f;
    open(f);
    msgs.answer(vbNo);
    key(Qt::Key_Escape);
    EXPECT_TRUE(msgs.saw(S("確定離開系統嗎？")));
    EXPECT_TRUE(f.isVisible());

    type(f.txt備註, "x");
    msgs.clear();
    msgs.answer(vbCancel);
    f.ToolbarClick(S("exit"));
    EXPECT_TRUE(msgs.saw(kSaveChangesQuestion));
    EXPECT_FALSE(msgs.saw(S("確定離開系統嗎？")));
    EXPECT_TRUE(f.isVisible());

    f.Reload();
    msgs.clear();
    f.ToolbarClick(S("exit"));
    EXPECT_TRUE(msgs.shown().empty());
    EXPECT_FALSE(f.isVisible());
}

TEST_F(FinishedGoodsForms, ARenumberedDocumentIsSavedAndShownUnderItsNewNumber)
{
    for (const char *n : {"R1", "R2", "R3"})
        store(Kind::Receipt, n, "P2", 1);
    MessageRecorder msgs;
    frm入庫作業系統 f;
    open(f);
    QTest::mouseClick(f.txt單號, Qt::LeftButton);
    EXPECT_TRUE(msgs.saw(S("確定修改入庫單號?")));
    EXPECT_FALSE(f.txt單號->isReadOnly());
    type(f.txt單號, "R1");
    msgs.clear();
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(S("入庫單號重複!"), S("更新錯誤")));
    EXPECT_EQ(countRows(S("產品入庫資料"), S("入庫單號 = 'R3'")), 1);

    type(f.txt單號, "R9");
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(S("資料更新完畢!")));
    EXPECT_EQ(countRows(S("產品入庫資料"), S("入庫單號 = 'R9'")), 1);
    EXPECT_EQ(f.txt單號->text(), S("R9"));
    EXPECT_EQ(status(f, 2), S("3"));
    EXPECT_EQ(status(f, 4), S("3"));
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(f.txt單號->text(), S("R1"));
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(f.txt單號->text(), S("R9"));
    EXPECT_EQ(stock("P2"), S("3"));
}
