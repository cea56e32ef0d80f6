// What the materials form adds to the record form: the number issued at
// save, moves in code and 規格 order over the numbers read at the written
// moments, the stock box open only for a new material, the cost written only
// when typed, the vendor look-up, the four-condition query of its own and
// the stock list's panel.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "masters/material_form.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"
#include "tests/support/support.h"

namespace {

class MaterialForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        setTodayForTests(QDate(2024, 5, 15));
        insertRow("片語資料", {"代號", "類別", "內容"}, {"01-001", "01-單位", "張"});
        insertRow("片語資料", {"代號", "類別", "內容"}, {"01-002", "01-單位", "卷"});
        insertRow("廠商資料", {"廠商代號", "廠商簡稱"}, {"V01", "大華"});
        insertRow("公司基本資料", {"公司名稱"}, {"好印標籤"});
    }
    void TearDown() override
    {
        setTodayForTests(QDate());
        resetSharedValues();
    }
    // Three materials whose numbers run against their code and 規格 order.
    static void addThree()
    {
        const QStringList cols{"物料號碼", "物料代號", "物料名稱", "規格", "成本", "庫存", "廠商代號", "廠商簡稱"};
        insertRow("物料資料", cols, {"1130101003", "B01", "膠帶", "", 5, "7", "V01", "大華"});
        insertRow("物料資料", cols, {"1130101001", "A01", "貼紙", "Z", 2, "3", "", ""});
        insertRow("物料資料", cols, {"1130101002", "A01", "貼紙", "B", 12.5, "10", "", ""});
    }
    void open(frm物料管理系統 &f)
    {
        showActive(&f);
        f.FirstActivation();
    }
    static QString cell(const QString &sql) { return db::scalar(sql).toString(); }

    TempDataFolder data;
};

}  // namespace

TEST_F(MaterialForm, TheFirstMaterialEverGetsTodaysFirstNumberAtSave)
{
    MessageRecorder msgs;
    frm物料管理系統 f;
    open(f);
    EXPECT_TRUE(msgs.saw("資料庫無任何資料, 請先新增資料!", "訊息"));
    EXPECT_TRUE(f.txt物料代號->isReadOnly());
    EXPECT_FALSE(f.Toolbar1->isButtonEnabled("save"));

    QTest::keyClick(&f, Qt::Key_F1);
    EXPECT_EQ(f.ModeWord, "新增");
    EXPECT_EQ(f.statusPanel(2)->text(), "新增中...");
    EXPECT_TRUE(f.txt物料號碼->text().isEmpty());
    EXPECT_FALSE(f.txt庫存->isReadOnly());
    EXPECT_EQ(f.cbo單位->count(), 2);
    msgs.clear();
    f.SaveRecord();
    EXPECT_TRUE(msgs.saw("「物料代號」、「物料名稱」欄位不可為空白!", "錯誤"));

    f.txt物料代號->setFocus();
    QTest::keyClicks(f.txt物料代號, "p1");
    EXPECT_EQ(f.txt物料代號->text(), "P1");
    f.txt物料名稱->setText("銅版貼紙");
    f.txt成本->setFocus();
    QTest::keyClicks(f.txt成本, "12.5");
    f.txt庫存->setFocus();
    EXPECT_EQ(f.txt成本->text(), "12.500");
    f.cbo單位->setCurrentIndex(1);
    f.SaveRecord();
    EXPECT_TRUE(msgs.saw("資料儲存完畢!", "資料儲存"));
    EXPECT_EQ(joinedRows("select 物料號碼, '|', 成本, '|', 庫存, '|', 單位 from 物料資料"), "1130515001|12.5|0|卷");
    // Ready for the next one, which takes the next number.
    EXPECT_EQ(f.ModeWord, "新增");
    EXPECT_TRUE(f.txt物料號碼->text().isEmpty());
    EXPECT_EQ(f.statusPanel(4)->text(), "1");
    f.txt物料代號->setText("P2");
    f.txt物料名稱->setText("PET貼紙");
    f.SaveRecord();
    EXPECT_EQ(countRows("物料資料", "物料號碼 = '1130515002'"), 1);
}

TEST_F(MaterialForm, MovesFollowCodeAndSpecAndTheStockBoxStaysLocked)
{
    addThree();
    MessageRecorder msgs;
    frm物料管理系統 f;
    open(f);
    // The last in code and 規格 order, not the greatest number.
    EXPECT_EQ(f.txt物料號碼->text(), "1130101003");
    EXPECT_EQ(f.lbl廠商簡稱->text(), "大華");
    EXPECT_EQ(f.statusPanel(2)->text(), "3");
    EXPECT_EQ(f.statusPanel(4)->text(), "3");
    EXPECT_TRUE(f.txt庫存->isReadOnly());
    EXPECT_TRUE(f.txt物料號碼->isReadOnly());

    QTest::keyClick(f.txt物料代號, Qt::Key_PageDown);
    EXPECT_TRUE(msgs.saw("目前的資料錄位置在最後一筆!", "訊息"));
    EXPECT_TRUE(f.txt庫存->isReadOnly());
    QTest::keyClick(f.txt物料代號, Qt::Key_PageUp);
    EXPECT_EQ(f.txt物料號碼->text(), "1130101001");
    EXPECT_EQ(f.txt成本->text(), "2");
    QTest::keyClick(f.txt物料代號, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(f.txt物料號碼->text(), "1130101002");
    EXPECT_EQ(f.statusPanel(2)->text(), "1");
    QTest::keyClick(f.txt物料代號, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.txt物料號碼->text(), "1130101002");

    // Another workstation's material appears once the numbers are read again.
    insertRow("物料資料", {"物料號碼", "物料代號", "物料名稱"}, {"1130101009", "C01", "油墨"});
    f.GoToLast();
    EXPECT_EQ(f.txt物料號碼->text(), "1130101003");
    f.ToolbarClick("edit");
    EXPECT_EQ(f.txt物料號碼->text(), "1130101009");
}

TEST_F(MaterialForm, AnEditKeepsTheStockAndAnUntypedCostThatOthersChanged)
{
    addThree();
    MessageRecorder msgs;
    frm物料管理系統 f;
    open(f);
    // A receipt and a purchase order saved after the material was shown.
    db::execute("update 物料資料 set 庫存 = '40', 成本 = 6.25 where 物料代號 = 'B01'");
    f.txt物料名稱->setText("封箱膠帶");
    f.SaveRecord();
    EXPECT_TRUE(msgs.saw("確定更新此筆資料?", "詢問"));
    EXPECT_TRUE(msgs.saw("資料更新完畢!", "資料更新"));
    EXPECT_EQ(joinedRows("select 物料名稱, '|', 庫存, '|', 成本 from 物料資料 where 物料代號 = 'B01'"), "封箱膠帶|40|6.25");
    EXPECT_EQ(f.txt成本->text(), "5.000");  // the cost box was formatted, not typed into
    EXPECT_FALSE(f.costEdited());

    // A cost typed over the 5.000 the box showed would undo the order's
    // 6.25 unseen: refused, and the stored cost is shown to type over.
    const auto typeCost = [&f] {
        f.txt成本->setFocus();
        f.txt成本->selectAll();
        QTest::keyClicks(f.txt成本, "7");
    };
    typeCost();
    msgs.clear();
    EXPECT_FALSE(f.SaveRecord());
    EXPECT_TRUE(msgs.saw(kChangedElsewhereMessage, "更新錯誤"));
    EXPECT_EQ(cell("select 成本 from 物料資料 where 物料代號 = 'B01'"), "6.25");
    EXPECT_EQ(f.txt成本->text(), "6.250");
    typeCost();
    f.SaveRecord();
    EXPECT_EQ(cell("select 成本 from 物料資料 where 物料代號 = 'B01'"), "7");
}

// A cost typed and saved is not written again by a later save from the same
// screen: another workstation's newer cost stays.
TEST_F(MaterialForm, ASavedTypedCostIsNotWrittenOverALaterOne)
{
    addThree();
    MessageRecorder msgs;
    frm物料管理系統 a, b;
    open(a);
    a.txt成本->setFocus();
    a.txt成本->selectAll();
    QTest::keyClicks(a.txt成本, "12.5");
    ASSERT_TRUE(a.SaveRecord(true));
    EXPECT_EQ(cell("select 成本 from 物料資料 where 物料代號 = 'B01'"), "12.5");
    EXPECT_FALSE(a.costEdited());
    // The other workstation shows the material and types its own cost.
    open(b);
    ASSERT_EQ(b.txt物料代號->text(), "B01");
    b.txt成本->setFocus();
    b.txt成本->selectAll();
    QTest::keyClicks(b.txt成本, "99");
    ASSERT_TRUE(b.SaveRecord(true));
    // Only the name changes on the first screen.
    a.txt物料名稱->setText("封箱膠帶");
    ASSERT_TRUE(a.SaveRecord(true));
    EXPECT_EQ(joinedRows("select 物料名稱, '|', 成本 from 物料資料 where 物料代號 = 'B01'"), "封箱膠帶|99");
}

TEST_F(MaterialForm, ANewSpecReachesTheLinesAndAnUnlockedNumberRenamesTheRow)
{
    addThree();
    insertRow("採購明細資料", {"採購單號", "序", "物料代號", "規格"}, {"PO1", 1, "B01", ""});
    MessageRecorder msgs;
    frm物料管理系統 f;
    open(f);
    f.txt規格->setText("48mm");
    f.SaveRecord();
    EXPECT_EQ(cell("select 規格 from 採購明細資料"), "48mm");
    // Onto a pair in use: refused under the edit's title, the lines unchanged.
    f.txt物料代號->setText("A01");
    f.txt規格->setText("B");
    f.SaveRecord();
    EXPECT_TRUE(msgs.saw("「物料代號」、「規格」重複!", "更新錯誤"));
    EXPECT_EQ(cell("select 物料代號 || 規格 from 採購明細資料"), "B0148mm");

    f.ToolbarClick("reload");
    QTest::mouseClick(f.txt物料號碼, Qt::LeftButton);
    EXPECT_TRUE(msgs.saw("確定修改物料編號?", "詢問"));
    EXPECT_FALSE(f.txt物料號碼->isReadOnly());
    EXPECT_TRUE(f.txt庫存->isReadOnly());
    f.txt物料號碼->setText("X1");
    f.SaveRecord();
    EXPECT_EQ(countRows("物料資料", "物料號碼 = 'X1' and 物料代號 = 'B01'"), 1);
    // After a renumbering the form shows the material under its new number.
    EXPECT_EQ(f.txt物料號碼->text(), "X1");
    EXPECT_EQ(f.txt物料代號->text(), "B01");
}

TEST_F(MaterialForm, AVendorIsKeptWithTheShortNameItsLookUpBrought)
{
    addThree();
    MessageRecorder msgs;
    frm物料管理系統 f;
    open(f);
    f.GoToFirst();
    f.txt廠商代號->setText("大華");
    pressEnter(f.txt廠商代號);
    EXPECT_EQ(f.txt廠商代號->text(), "V01");
    EXPECT_EQ(f.lbl廠商簡稱->text(), "大華");
    f.SaveRecord();
    EXPECT_EQ(cell("select 廠商代號 || '|' || 廠商簡稱 from 物料資料 where 物料號碼 = '1130101002'"), "V01|大華");

    // Typed without the look-up: looked up by the save, refused naming a
    // code that names nobody, and nothing stored.
    f.txt廠商代號->clear();
    typeText(f.txt廠商代號, "V09");
    f.SaveRecord();
    EXPECT_TRUE(msgs.saw(UnknownPartyCodeMessage("廠商代號", "V09"), "錯誤"));
    EXPECT_EQ(f.txt廠商代號->text(), "V09");
    EXPECT_EQ(cell("select 廠商代號 || '|' || 廠商簡稱 from 物料資料 where 物料號碼 = '1130101002'"), "V01|大華");

    // No such vendor: the picker, closed without a choice, empties both.
    int pickers = 0;
    ModalAnswerer answer([&](QDialog *d) {
        ++pickers;
        d->reject();
    });
    f.txt廠商代號->setText("無此廠商");
    pressEnter(f.txt廠商代號);
    EXPECT_EQ(pickers, 1);
    EXPECT_TRUE(f.txt廠商代號->text().isEmpty());
    // The button's picker closed without a choice leaves them as they were.
    f.txt廠商代號->setText("大華");
    pressEnter(f.txt廠商代號);
    f.scmd廠商代號->click();
    EXPECT_EQ(pickers, 2);
    EXPECT_EQ(f.txt廠商代號->text(), "V01");
    EXPECT_EQ(f.lbl廠商簡稱->text(), "大華");
}

TEST_F(MaterialForm, AnyLineTableRefusesTheDeleteWithAWarning)
{
    addThree();
    insertRow("物料出庫明細", {"出庫單號", "序", "物料代號", "規格"}, {"O1", 1, "B01", ""});
    MessageRecorder msgs;
    frm物料管理系統 f;
    open(f);
    QTest::keyClick(f.txt物料代號, Qt::Key_F3);
    ASSERT_FALSE(msgs.shown().empty());
    EXPECT_EQ(msgs.shown().back().text, "此筆物料資料有出、入庫資料, 故無法刪除資料!");
    EXPECT_EQ(msgs.shown().back().title, "警告");
    EXPECT_EQ(msgs.shown().back().style & 0x30, vbExclamation);
    EXPECT_EQ(countRows("物料資料"), 3);

    f.GoToFirst();
    f.ToolbarClick("del");
    EXPECT_TRUE(msgs.saw("資料刪除完畢!", "資料刪除"));
    EXPECT_EQ(f.txt物料號碼->text(), "1130101003");
    EXPECT_EQ(f.statusPanel(4)->text(), "2");
}

TEST_F(MaterialForm, TheQueryKeepsItsOwnConditionsAndOpensTheChosenMaterial)
{
    addThree();
    MessageRecorder msgs;
    frm物料管理系統 f;
    open(f);
    // Another form's query panel left its own option behind.
    shared().QueryCondition = 3;
    f.ToolbarClick("search");
    ASSERT_EQ(f.MSHFlexGrid1->rowCount(), 3);
    EXPECT_EQ(f.MSHFlexGrid1->text(0, 2), "B");
    EXPECT_EQ(f.MSHFlexGrid1->columnWidthTwips(7), 0);

    f.CallUpConditions();
    f.txt查詢內容N[3]->setFocus();
    QTest::keyClicks(f.txt查詢內容N[3], "v0");
    EXPECT_EQ(f.txt查詢內容N[3]->text(), "V0");
    f.ConfirmConditions();
    ASSERT_EQ(f.MSHFlexGrid1->rowCount(), 1);
    EXPECT_EQ(f.statusPanel(2)->text(), "1");
    f.OpenListRow();
    EXPECT_EQ(f.ModeWord, "修改");
    EXPECT_EQ(f.txt物料號碼->text(), "1130101003");
    // Back on the query panel the condition returns.
    f.ToolbarClick("search");
    EXPECT_EQ(f.txt查詢內容N[3]->text(), "V0");
    EXPECT_EQ(f.MSHFlexGrid1->rowCount(), 1);

    // Nothing found: nothing to open.
    f.CallUpConditions();
    f.txt查詢內容N[1]->setText("無");
    f.ConfirmConditions();
    EXPECT_FALSE(f.scmd看此資料->isEnabled());
    msgs.clear();
    QTest::keyClick(f.MSHFlexGrid1, Qt::Key_Return);
    EXPECT_EQ(f.ModeWord, "查詢");
    EXPECT_TRUE(msgs.shown().empty());

    // Through 新增 the conditions start empty.
    f.ToolbarClick("add");
    f.ToolbarClick("search");
    for (QLineEdit *box : f.txt查詢內容N)
        EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(f.MSHFlexGrid1->rowCount(), 3);
}

TEST_F(MaterialForm, ThePrintPanelSelectsByItsBoxesWhateverTheOption)
{
    addThree();
    MessageRecorder msgs;
    frm物料管理系統 f;
    open(f);
    f.ToolbarClick("print");
    EXPECT_TRUE(f.txt列印範圍N[0]->text().isEmpty());
    EXPECT_EQ(f.txt列印範圍N[1]->text(), QString(15, 'z'));
    EXPECT_EQ(f.schk庫存->text(), "庫存 <= 0 不印");
    f.sopt條件設定[0]->click();
    EXPECT_FALSE(f.txt列印範圍N[1]->isReadOnly());
    f.txt列印範圍N[1]->setText("a");
    f.schk庫存->setChecked(true);
    const materials::StockListChoice c = f.stockListChoice();
    EXPECT_EQ(c.codeTo, "azzzzzzzzzzzzzz");
    EXPECT_TRUE(c.inStockOnly);

    // The vendor box takes the picked vendor's short name.
    ModalAnswerer answer([](QDialog *d) { QTest::keyClick(d->findChild<ListGrid *>(), Qt::Key_Return); });
    f.scmd廠商->click();
    EXPECT_EQ(f.txt列印範圍N[4]->text(), "大華");
    f.txt列印範圍N[2]->setText("無此物料");
    f.PrintMaterialStockList(true);
    EXPECT_TRUE(msgs.saw("查無任何資料!", "訊息"));
}

TEST_F(MaterialForm, EscAndTheCloseBoxAskBeforeClosingTheExitKeyDoesNot)
{
    addThree();
    MessageRecorder msgs;
    frm物料管理系統 f;
    open(f);
    msgs.answer(vbNo);
    QTest::keyClick(f.txt物料代號, Qt::Key_Escape);
    EXPECT_TRUE(msgs.saw("確定離開系統嗎？", ""));
    EXPECT_TRUE(f.isVisible());
    msgs.clear();
    f.ToolbarClick("exit");
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(msgs.shown().empty());
}
