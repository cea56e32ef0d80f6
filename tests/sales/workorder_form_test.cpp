// The work-order screen: the amounts after each kind of change, an order
// entered through the screen with outsourcing and purchase lines, saved and
// shown back, the payment month the sheets propose, and the columns the
// screen hands to its store.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "core/control_locks.h"
#include "masters/product_picker.h"
#include "masters/vendor_picker.h"
#include "platform/listgrid/listgrid.h"
#include "sales/copy_dialogs.h"

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/store_error.h"
#include "platform/db/db.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"
#include "sales/workorder_form.h"
#include "sales/workorder_store.h"
#include "tests/support/support.h"

namespace {

// Each test gets its own fixture: master rows seeded through the database, a fixed today, and
// helpers that drive the real form. Expected order numbers, payment months and amounts throughout
// depend on this seed, so changing a price, rate or date here changes results in several tests.
class WorkOrderForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shared values outlive a single form, for instance the closing day of the last customer
        // entered, so they are reset before anything is seeded and again in TearDown.
        resetSharedValues();
        // 2024-05-03 is 1130503 in the ROC calendar (2024 − 1911 = 113). New order dates, numbers
        // such as 113050001 and the month 11305 all follow from it.
        setTodayForTests(QDate(2024, 5, 3));
        // The tax rate is stored as a percentage, so 5 becomes a TaxRate of 0.05. C002 differs in
        // its rate of 10 and has no closing day, which lets one test switch rates on the same
        // amounts.
        insertRow("客戶資料", {"客戶代號", "客戶簡稱", "發票稅率", "結帳日"}, {"C001", "大華", 5, "25"});
        insertRow("客戶資料", {"客戶代號", "客戶簡稱", "發票稅率"}, {"C002", "小明", 10});
        insertRow("廠商資料", {"廠商代號", "廠商簡稱"}, {"V01", "好紙行"});
        insertRow("產品資料", {"產品代號", "產品名稱", "售價", "單位", "成品規格"},
                  {"P001", "鋁箔貼紙", 12.5, "張", "50*30"});
        insertRow("員工資料", {"員工代號", "員工姓名"}, {"E01", "林師傅"});
        // Each entry gives code, category and content. The content is what the tests enter in the
        // form's combo boxes.
        const char *phrases[][3] = {{"01-001", "01-單位", "張"},     {"01-002", "01-單位", "車"},
                                    {"11-001", "11-單別", "商標"},   {"09-001", "09-加工種類", "燙金"},
                                    {"07-001", "07-其他費用", "運費"}, {"12-001", "12-儲位", "A1"}};
        for (const auto &p : phrases)
            insertRow("片語資料", {"代號", "類別", "內容"}, {p[0], p[1], p[2]});
    }
    void TearDown() override
    {
        // The fixed date is process-wide, so an invalid QDate replaces it here; otherwise
        // 2024-05-03 would carry over into tests outside this fixture.
        setTodayForTests(QDate());
        resetSharedValues();
    }
    // FirstActivation is called explicitly once the pending show events have run. Rows that the
    // form should find on opening must be stored before this call: the copy and conversion tests
    // save their order first and then expect it to be the current one.
    static void open(frm訂單作業系統 &f)
    {
        f.show();
        QApplication::processEvents();
        f.FirstActivation();
    }
    // An edit of a cell as the user makes it: a key goes down in the cell,
    // then the edit ends through the sheet's own path.
    static bool edit(Sheet *s, int row, int col, const QString &text)
    {
        s->setActiveCell(row, col);
        s->keyPressed(Qt::Key_Shift, Qt::NoModifier);
        // The text is handed over as a modifiable copy because ending the edit can rewrite it, and
        // the rewritten value is what goes into the cell: 1234.5 typed as a cost ends up as 1235.
        // When the edit is refused, this helper writes nothing and returns false.
        QString t = text;
        const bool taken = s->editEnding(row, col, t);
        if (taken)
            s->setTextRC(row, col, t);
        return taken;
    }
    // Joins subtotal, extra charges, tax and grand total in that order. An empty box leaves
    // nothing between its slashes, so "0//0/0" means that the extra charges are blank, not zero.
    static QString totals(frm訂單作業系統 &f)
    {
        return f.txt合計->text() + QLatin1Char('/') + f.txt另計合計->text() + QLatin1Char('/') + f.txt稅額->text()
               + QLatin1Char('/') + f.txt總計->text();
    }
    static QString cell(const QString &sql, const QVariantList &params = {})
    {
        return db::scalar(sql, params).toString();
    }

    // As a fixture member it is constructed before SetUp and destroyed after TearDown, so the
    // folder exists for every row the fixture inserts.
    TempDataFolder data;
};

}  // namespace

TEST_F(WorkOrderForm, AmountsFollowEveryKindOfChange)
{
    MessageRecorder msgs;
    frm訂單作業系統 f;
    open(f);
    // No order is seeded by the fixture, so opening the form reports an empty database. Tests that
    // count messages have to clear this one first.
    EXPECT_TRUE(msgs.saw(QStringLiteral("資料庫無任何資料, 請先新增資料!")));
    f.StartNew();
    EXPECT_EQ(totals(f), QStringLiteral("///")) << "a new order starts without amounts";
    EXPECT_EQ(f.txt異動日期->text(), QStringLiteral("1130503"));

    f.txt客戶代號->setText(QStringLiteral("C001"));
    // The tests put the code in the box and then call the lookup themselves. It fills in the short
    // name, the rate and the shared closing day.
    f.CustomerEnter();
    EXPECT_EQ(f.lbl客戶簡稱->text(), QStringLiteral("大華"));
    EXPECT_DOUBLE_EQ(f.TaxRate, 0.05);
    EXPECT_EQ(shared().CustomerClosingDay, QStringLiteral("25"));

    struct Step {
        const char *what;
        std::function<void()> change;
        const char *totals;
    };
    // The steps are cumulative: each one changes the form as the previous one left it, so
    // reordering or removing one invalidates the expected totals after it. Amounts are whole
    // numbers with halves rounded away from zero, and the tax is taken on subtotal plus extra
    // charges.
    const Step steps[] = {
        {"quantity", [&] { f.txt數量->setText(QStringLiteral("1000")); }, "0//0/0"},
        {"price", [&] { f.txt單價->setText(QStringLiteral("1.25")); }, "1250//63/1313"},  // 62.5 away from zero
        {"unit 車 without runs", [&] { f.cbo單位->setEditText(QStringLiteral("車")); }, "0//0/0"},
        {"press runs", [&] { f.txt印刷車數->setText(QStringLiteral("8")); }, "10//1/11"},  // 0.5 rounds up
        {"unit back", [&] { f.cbo單位->setEditText(QStringLiteral("張")); }, "1250//63/1313"},
        {"extra charge line", [&] {
             // Quantity times price fills the line's subtotal without a further call, and the
             // subtotal, tax and grand total follow from the two setText calls alone.
             f.txt數量_其他[0]->setText(QStringLiteral("2"));
             f.txt單價_其他[0]->setText(QStringLiteral("75.25"));
         }, "1250/151/70/1471"},  // 150.5 → 151; (1250 + 151) × 5 % = 70.05
        {"die and plate fees", [&] {
             // The fees join the extra charges: 151 + 100 + 49 = 300. In the next step the typed
             // subtotal 1 replaces the computed 151, giving 1 + 149 = 150, and tax of 70 on 1400.
             f.txt刀費->setText(QStringLiteral("100"));
             f.txt版費->setText(QStringLiteral("49"));
         }, "1250/300/78/1628"},  // 77.5 → 78
        {"typed subtotal", [&] { f.txt小計_其他[0]->setText(QStringLiteral("1")); }, "1250/150/70/1470"},
        {"untaxed", [&] { f.cbo稅別->setCurrentIndex(1); }, "1250/150/0/1400"},
        {"taxed again", [&] { f.cbo稅別->setCurrentIndex(0); }, "1250/150/70/1470"},
        {"a customer of another rate", [&] {
             // The amounts stay and only the rate changes: 10 % of 1400 is 140. The steps after
             // this one type over the tax and then the total; a typed tax still moves the grand
             // total (1400 + 1 = 1401), while a typed total moves nothing.
             f.txt客戶代號->setText(QStringLiteral("C002"));
             f.CustomerEnter();
         }, "1250/150/140/1540"},
        {"a typed tax", [&] { f.txt稅額->setText(QStringLiteral("1")); }, "1250/150/1/1401"},
        {"a typed total changes nothing else", [&] { f.txt總計->setText(QStringLiteral("9")); }, "1250/150/1/9"},
    };
    for (const Step &s : steps) {
        s.change();
        EXPECT_EQ(totals(f), QString::fromUtf8(s.totals)) << s.what;
    }

    // A code that matches nothing and a cancelled picker: no customer, no
    // rate, and the tax follows at once.
    ModalAnswerer cancel([](QDialog *d) { d->reject(); });
    // The previous steps left a typed tax of 1 and a typed total of 9. Losing the customer
    // recalculates both, so typed amounts last only until the next change that affects them: 1250
    // + 150 + 0 = 1400.
    f.txt客戶代號->setText(QStringLiteral("NOBODY"));
    f.CustomerEnter();
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_EQ(f.txt客戶代號->text(), QString());
    EXPECT_EQ(f.lbl客戶簡稱->text(), QString());
    EXPECT_DOUBLE_EQ(f.TaxRate, 0.0);
    EXPECT_EQ(totals(f), QStringLiteral("1250/150/0/1400"));
}

TEST_F(WorkOrderForm, AnOrderEnteredWithOutsourcingAndPurchaseLinesIsSavedAndShownBack)
{
    MessageRecorder msgs;
    frm訂單作業系統 f;
    open(f);
    ASSERT_EQ(f.tab明細->count(), 7);
    EXPECT_EQ(f.tab明細->tabText(5), QStringLiteral("外發"));
    EXPECT_EQ(f.tab明細->tabText(6), QStringLiteral("採購"));
    // With no order in the database, the two sheet pages cannot be selected.
    EXPECT_FALSE(f.tab明細->isTabEnabled(5));
    EXPECT_FALSE(f.tab明細->isTabEnabled(6));
    EXPECT_FALSE(f.outsourcing->helpButton->isVisible());

    f.StartNew();
    f.cbo單別->setEditText(QStringLiteral("商標"));
    f.txt客戶代號->setText(QStringLiteral("C001"));
    f.CustomerEnter();
    f.txt產品代號->setText(QStringLiteral("P001"));
    // The product lookup also brings in the selling price: 1000 × 12.5 = 12500 below, with 5 % tax
    // of 625, though no price was typed.
    f.ProductEnter();
    EXPECT_EQ(f.txt品名->text(), QStringLiteral("鋁箔貼紙"));
    EXPECT_EQ(f.txt成品尺寸->text(), QStringLiteral("50*30")) << "written on the 外發 page all the same";
    f.txt數量->setText(QStringLiteral("1000"));
    EXPECT_EQ(totals(f), QStringLiteral("12500//625/13125"));
    f.txt開單人員->setText(QStringLiteral("E01"));
    f.StaffEnter(2);
    EXPECT_EQ(f.lbl開單人員->text(), QStringLiteral("林師傅"));
    f.cbo名稱_其他[0]->setEditText(QStringLiteral("運費"));
    f.txt數量_其他[0]->setText(QStringLiteral("1"));
    f.txt單價_其他[0]->setText(QStringLiteral("200"));
    f.chk修邊->setChecked(true);
    f.chk刀模型狀[7]->setChecked(true);
    f.cbo刀模儲位->setEditText(QStringLiteral("A1"));
    f.txt顏色1[6]->setText(QStringLiteral("紅"));

    // Outsourcing: the vendor found by its code; the cost rounded; the total.
    Sheet *o = f.fml加工;
    // Outsourcing columns used here: 2 is the vendor code, 3 its short name, 4 the content, 5 the
    // cost and 8 the payment month. Row 2 deliberately gets no vendor, to show that such a line
    // still counts and is saved.
    EXPECT_TRUE(edit(o, 1, 1, QStringLiteral("燙金")));
    EXPECT_TRUE(edit(o, 1, 2, QStringLiteral("V01")));
    EXPECT_EQ(o->textRC(1, 3), QStringLiteral("好紙行"));
    EXPECT_TRUE(edit(o, 1, 5, QStringLiteral("1234.5")));
    EXPECT_EQ(o->textRC(1, 5), QStringLiteral("1235"));
    EXPECT_TRUE(edit(o, 2, 4, QStringLiteral("打孔")));
    EXPECT_TRUE(edit(o, 2, 5, QStringLiteral("100")));
    EXPECT_EQ(f.txt加工合計->text(), QStringLiteral("1335"));
    EXPECT_EQ(f.outsourcing->LineCount, 2);

    // Purchases: the vendor by its short name, the product by its code, whose
    // price makes the amount with the quantity.
    Sheet *p = f.fml採購;
    // Purchase columns used here: 1 and 2 are vendor code and short name, 3 to 5 product code,
    // size and name, 6 the quantity, 7 the unit, 8 the price and 9 the amount. The vendor lookup
    // works from either of its two columns.
    EXPECT_TRUE(edit(p, 1, 2, QStringLiteral("好紙行")));
    EXPECT_EQ(p->textRC(1, 1), QStringLiteral("V01"));
    EXPECT_TRUE(edit(p, 1, 6, QStringLiteral("3")));
    // The quantity was entered first, so the price arriving with the product completes the amount:
    // 3 × 12.5 = 37.5, shown as 38. The code typed in lower case ends up as P001.
    EXPECT_TRUE(edit(p, 1, 3, QStringLiteral("p001")));
    EXPECT_EQ(p->textRC(1, 3), QStringLiteral("P001"));
    EXPECT_EQ(p->textRC(1, 5), QStringLiteral("鋁箔貼紙"));
    EXPECT_EQ(p->textRC(1, 9), QStringLiteral("38")) << "37.5 away from zero";
    // A typed price replaces the one from the product, and the amount is worked out again: 3 × 10
    // = 30.
    EXPECT_TRUE(edit(p, 1, 8, QStringLiteral("10")));
    EXPECT_EQ(p->textRC(1, 9), QStringLiteral("30"));

    f.SaveRecord();
    ASSERT_TRUE(msgs.saw(QStringLiteral("資料儲存完畢!"), QStringLiteral("資料儲存"))) << msgs.last().toStdString();
    // The number is the ROC year and month of the order followed by a four-digit running number,
    // here the first of 11305.
    const QString n = QStringLiteral("113050001");
    // Extra charges are taxed along with the goods: 12500 + 200 = 12700, tax 635, total 13335. The
    // outsourcing total is stored beside them but is not part of what the customer pays.
    EXPECT_EQ(joinedRows("select 客戶代號, '/', 單別, '/', 合計, '/', 另計_小計合計, '/', 總計, '/', "
                         "加工_費用合計, '/', 送清 from 訂單資料 where 工單單號 = ?",
                         {n}),
              QStringLiteral("C001/商標/12500/200/13335/1335/N"));
    // Nobody typed a payment month; both lines carry the one proposed from the order date. The
    // second line keeps its empty vendor code.
    EXPECT_EQ(joinedRows("select 序, ':', 廠商代號, ':', 費用, ':', 付款年月 from 訂單加工 where 工單單號 = ? order by 序",
                         {n}, " "),
              QStringLiteral("1:V01:1235:11305 2::100:11305"));
    EXPECT_EQ(joinedRows("select 廠商代號, '/', 產品代號, '/', 數量, '/', 單價, '/', 小計 from 訂單採購 "
                         "where 工單單號 = ?",
                         {n}),
              QStringLiteral("V01/P001/3/10/30"));
    // The staff member is stored as code and name. Widget arrays count from 0 and columns from 1,
    // so box 7 is 刀模型狀8, just as colour box 6 is 顏色7 below.
    EXPECT_EQ(cell("select 開單人員 || '/' || 開單 || '/' || 修邊 || '/' || 刀模型狀8 || '/' || 刀模儲位 from 訂單資料1 "
                   "where 工單單號 = ?",
                   {n}),
              QStringLiteral("E01/林師傅/1/1/A1"));
    EXPECT_EQ(cell("select 其他_名稱1 || '/' || 其他_小計1 from 訂單另計 where 工單單號 = ?", {n}),
              QStringLiteral("運費/200"));
    EXPECT_EQ(cell("select 顏色7 from 訂單外發 where 工單單號 = ?", {n}), QStringLiteral("紅"));

    // The saved order is shown for editing with what was stored.
    EXPECT_EQ(f.ModeWord, kModeEdit);
    EXPECT_EQ(f.txt工單單號->text(), n);
    EXPECT_EQ(totals(f), QStringLiteral("12500/200/635/13335"));
    EXPECT_EQ(f.lbl客戶簡稱->text(), QStringLiteral("大華"));
    EXPECT_EQ(f.txt加工合計->text(), QStringLiteral("1335"));
    EXPECT_EQ(f.outsourcing->LineCount, 2);
    EXPECT_EQ(f.purchases->LineCount, 1);
    EXPECT_EQ(p->textRC(1, 3), QStringLiteral("P001"));
    EXPECT_TRUE(f.chk修邊->isChecked());
    EXPECT_TRUE(f.chk刀模型狀[7]->isChecked());
    EXPECT_EQ(f.cbo刀模儲位->currentText(), QStringLiteral("A1"));
    EXPECT_EQ(f.cbo名稱_其他[0]->currentText(), QStringLiteral("運費"));
    EXPECT_EQ(f.lbl開單人員->text(), QStringLiteral("林師傅"));
    EXPECT_EQ(f.txt送清->text(), QStringLiteral("N"));

    // A new order leaves nothing of the shown one behind.
    f.StartNew();
    // Checkboxes, combo texts, looked-up names and both sheets are checked separately, because a
    // leftover in one of them would be saved with the next order.
    EXPECT_FALSE(f.chk修邊->isChecked());
    EXPECT_EQ(f.cbo刀模儲位->currentText(), QString());
    EXPECT_EQ(f.lbl開單人員->text(), QString());
    EXPECT_EQ(f.outsourcing->LineCount, 0);
    EXPECT_EQ(f.fml採購->textRC(1, 3), QString());
}

TEST_F(WorkOrderForm, TheDieLayoutProposesSizesInANewOrderAndRepeatsInEither)
{
    MessageRecorder msgs;
    frm訂單作業系統 f;
    open(f);
    f.StartNew();
    f.cbo單位->setEditText(QStringLiteral("車"));
    f.txt單價->setText(QStringLiteral("2"));
    f.cbo機台->setEditText(QStringLiteral("小台"));
    f.cbo用紙->setEditText(QStringLiteral("銅版紙"));
    f.txt刀模尺寸[0]->setText(QStringLiteral("50"));
    f.txt刀模尺寸[1]->setText(QStringLiteral("30"));
    f.txt刀距->setText(QStringLiteral("3"));
    f.txt上下模距->setText(QStringLiteral("3"));
    f.txt放數->setText(QStringLiteral("20"));
    f.txt數量->setText(QStringLiteral("10000"));
    // The quantity alone triggers no layout; it waits until both counts are there.
    EXPECT_EQ(f.txt模數->text(), QString()) << "nothing without both die counts";
    f.txt刀模數->setText(QStringLiteral("4"));
    f.txt跳模數->setText(QStringLiteral("2"));
    auto layout = [&f] {
        return QStringList{f.txt跳距->text(), f.txt模數->text(), f.txt印刷車數->text(), f.txt紙寬[3]->text(),
                           f.txt紙長[3]->text(), f.txt紙寬[0]->text(), f.txt紙長[0]->text()}
            .join(QLatin1Char('/'));
    };
    // Two repeats of a 30 die with a gap of 3 make 2 × 33 = 66, and 4 × 2 = 8 dies per run turn
    // 10000 pieces into 1250 runs. With the unit 車, the amount is runs times price: 1250 × 2 =
    // 2500.
    EXPECT_EQ(layout(), QStringLiteral("66/8/1250/22/1/22/100"));
    EXPECT_EQ(f.txt合計->text(), QStringLiteral("2500")) << "the amount follows the new press runs";

    // In 修改 the repeats follow the die, the paper sizes stay as they are.
    f.txt數量->setText(QStringLiteral("1000"));
    // While the order is still new, a smaller quantity also proposes the paper length again: 1000
    // / 8 = 125 runs, and the length drops from 100 to 50.
    EXPECT_EQ(layout(), QStringLiteral("66/8/125/22/0.5/22/50"));
    f.txt客戶代號->setText(QStringLiteral("C001"));
    f.CustomerEnter();
    f.txt品名->setText(QStringLiteral("標籤"));
    f.SaveRecord();
    ASSERT_TRUE(msgs.saw(QStringLiteral("資料儲存完畢!"))) << msgs.last().toStdString();
    ASSERT_EQ(f.ModeWord, kModeEdit);
    EXPECT_EQ(layout(), QStringLiteral("66/8/125/22/0.5/22/50")) << "shown as stored";
    f.txt跳模數->setText(QStringLiteral("4"));
    // Now 4 × 33 = 132 and 4 × 4 = 16 dies, so 1000 / 16 = 62.5 becomes 63 runs. The last four
    // values are the stored paper sizes, untouched although the die changed.
    EXPECT_EQ(layout(), QStringLiteral("132/16/63/22/0.5/22/50"));

    // A shown order's paper sizes are released one box at a time, on a question.
    EXPECT_TRUE(IsLocked(f.txt紙寬[3]));
    // The answer is queued before the click, because the click itself raises the question.
    msgs.answer(vbYes);
    QTest::mouseClick(f.txt紙寬[3], Qt::LeftButton);
    EXPECT_TRUE(msgs.saw(QStringLiteral("確定修改紙寬?"), QStringLiteral("詢問")));
    EXPECT_FALSE(IsLocked(f.txt紙寬[3]));
    EXPECT_TRUE(IsLocked(f.txt紙長[3]));
}

// The press and the materials are lists that also take typing: a press
// typed and left with Tab or Enter lays nothing out again, even when it is
// one of the list's entries; one picked from the opened list does.
TEST_F(WorkOrderForm, OnlyAPressPickedFromItsListLaysTheDiesOutAgain)
{
    // The presses are stored before the form is opened so that its list can offer them; the pick
    // further down finds its row with findText.
    for (const char *press : {"小台", "大台"})
        insertRow("片語資料", {"代號", "類別", "內容"}, {QString::fromUtf8(press), "05-機台", QString::fromUtf8(press)});
    MessageRecorder msgs;
    frm訂單作業系統 f;
    open(f);
    f.StartNew();
    f.cbo機台->setEditText(QStringLiteral("小台"));
    f.txt刀模尺寸[0]->setText(QStringLiteral("50"));
    f.txt刀模尺寸[1]->setText(QStringLiteral("30"));
    f.txt刀距->setText(QStringLiteral("3"));
    f.txt上下模距->setText(QStringLiteral("3"));
    f.txt刀模數->setText(QStringLiteral("4"));
    f.txt跳模數->setText(QStringLiteral("2"));
    // The width for the small press is the reference value: it must survive both typed attempts
    // and differ after the pick.
    const QString small = f.txt紙寬[3]->text();
    ASSERT_EQ(small, QStringLiteral("22"));

    QComboBox *press = f.cbo機台;
    for (Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return}) {
        press->setFocus();
        QApplication::processEvents();
        press->lineEdit()->selectAll();
        typeText(press, QStringLiteral("大台"));
        // The key goes to whichever widget holds the focus after typing, as a real key press
        // would.
        QTest::keyClick(QApplication::focusWidget(), leave);
        QApplication::processEvents();
        EXPECT_EQ(press->currentText(), QStringLiteral("大台")) << leave;
        EXPECT_EQ(f.txt紙寬[3]->text(), small) << leave;
    }
    press->showPopup();
    QApplication::processEvents();
    QAbstractItemView *view = press->view();
    // The entry is made current first, and then its own rectangle is clicked in the popup's
    // viewport, so the choice travels the same route as a user's mouse click.
    view->setCurrentIndex(view->model()->index(press->findText(QStringLiteral("大台")), 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->currentIndex()).center());
    QApplication::processEvents();
    EXPECT_EQ(press->currentText(), QStringLiteral("大台"));
    EXPECT_NE(f.txt紙寬[3]->text(), small);
}

TEST_F(WorkOrderForm, SheetsProposeThePaymentMonthOfTheOrderDate)
{
    MessageRecorder msgs;
    frm訂單作業系統 f;
    open(f);
    f.StartNew();
    // Drops the message about the empty database, so that the later check for no messages covers
    // only the proposals.
    msgs.clear();
    struct Case {
        const char *date, *month;
    };
    // With no customer chosen, day 25 keeps the order's month and day 26 moves on by 31 days,
    // which can skip February: 30 January leads to 2 March. The December cases cross the year,
    // including from 099 to 100 with its leading zero, and an empty date proposes nothing.
    const Case cases[] = {
        {"1120525", "11205"}, {"1120526", "11206"}, {"1120131", "11203"},  // 31 days on: March
        {"1120130", "11203"}, {"0991226", "10001"}, {"1121231", "11301"},  {"", ""},
    };
    for (const Case &c : cases) {
        for (LineSheet *s : {f.outsourcing, f.purchases}) {
            s->clear();
            // The two sheets name their payment month column differently, so it is looked up by
            // name.
            const int col = s->columnOf(s == f.outsourcing ? QStringLiteral("付款年月") : QStringLiteral("付款月"));
            f.txt異動日期->setText(QString::fromUtf8(c.date));
            s->sheet->setActiveCell(1, 1);
            // Any key pressed in an empty row is enough to propose the month; no text has to be
            // typed.
            s->sheet->keyPressed(Qt::Key_Down, Qt::NoModifier);
            EXPECT_EQ(s->sheet->textRC(1, col), QString::fromUtf8(c.month)) << c.date;
        }
    }
    EXPECT_TRUE(msgs.shown().empty());

    // An impossible date says so and proposes nothing.
    f.txt異動日期->setText(QStringLiteral("1121340"));
    f.outsourcing->clear();
    f.fml加工->setActiveCell(1, 1);
    f.fml加工->keyPressed(Qt::Key_Down, Qt::NoModifier);
    EXPECT_TRUE(msgs.saw(QStringLiteral("「開單日期」日期輸入錯誤!"), QStringLiteral("錯誤")));
    EXPECT_EQ(f.fml加工->textRC(1, 8), QString());

    // Rows holding only a proposed month count once a line is typed below
    // them, so that line is saved.
    f.txt異動日期->setText(QStringLiteral("1130503"));
    EXPECT_TRUE(edit(f.fml加工, 1, 4, QStringLiteral("一")));
    for (int r = 2; r <= 3; ++r) {
        f.fml加工->setActiveCell(r, 1);
        f.fml加工->keyPressed(Qt::Key_Down, Qt::NoModifier);
    }
    // Rows 2 and 3 hold only a proposed month and do not count yet. Typing in row 4 raises the
    // count to 4, and lines() then returns the two in between as well, so list index 3 is sheet
    // row 4.
    EXPECT_EQ(f.outsourcing->LineCount, 1);
    EXPECT_TRUE(edit(f.fml加工, 4, 4, QStringLiteral("四")));
    EXPECT_EQ(f.outsourcing->LineCount, 4);
    const QList<QVariantMap> lines = f.outsourcing->lines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[3].value(QStringLiteral("內容")).toString(), QStringLiteral("四"));
    EXPECT_EQ(lines[1].value(QStringLiteral("付款年月")).toString(), QStringLiteral("11305"));
}

TEST_F(WorkOrderForm, F9PicksAVendorOrAProductIntoTheSheetsCountingTheLineOnce)
{
    MessageRecorder msgs;
    frm訂單作業系統 f;
    open(f);
    f.StartNew();
    int pickers = 0;
    // An ASSERT inside the lambda leaves only the lambda, not the test. The counter, checked at
    // the end, shows that each F9 opened exactly one picker: one for the vendor and two for
    // products.
    ModalAnswerer pick([&](QDialog *d) {
        ++pickers;
        auto *p = dynamic_cast<PickerForm *>(d);
        ASSERT_NE(p, nullptr);
        p->MSHFlexGrid1->setCurrentRow(1);
        QTest::keyClick(p->MSHFlexGrid1, Qt::Key_Return);
    });

    f.fml加工->setActiveCell(1, 2);
    f.fml加工->keyPressed(Qt::Key_F9, Qt::NoModifier);
    EXPECT_EQ(f.fml加工->textRC(1, 2) + f.fml加工->textRC(1, 3), QStringLiteral("V01好紙行"));
    EXPECT_EQ(f.outsourcing->LineCount, 1);

    Sheet *p = f.fml採購;
    for (int row = 1; row <= 2; ++row) {
        p->setActiveCell(row, 3);
        p->keyPressed(Qt::Key_F9, Qt::NoModifier);
        // One pick fills code, size, unit and price together, yet the line count rises by one per
        // row and not once per filled cell.
        EXPECT_EQ(p->textRC(row, 3) + p->textRC(row, 4) + p->textRC(row, 7) + p->textRC(row, 8),
                  QStringLiteral("P00150*30張12.5"));
        EXPECT_EQ(p->col(), 4) << "on to 成品尺寸";
        EXPECT_EQ(f.purchases->LineCount, row);
    }
    EXPECT_EQ(pickers, 3);
}

TEST_F(WorkOrderForm, TheShownOrderIsCopiedAndConvertedIntoAProduct)
{
    Document d;
    // The order is stored directly, dated in the previous month and partly paid, so the copy has a
    // number, a payment month and a paid amount that must not simply be carried over.
    d.header = {{orders::kNumber, QStringLiteral("113040001")}, {orders::kDate, QStringLiteral("1130420")},
                {QStringLiteral("客戶代號"), QStringLiteral("C001")},  {QStringLiteral("品名"), QStringLiteral("標籤")},
                {QStringLiteral("數量"), QStringLiteral("100")},       {QStringLiteral("單價"), QStringLiteral("3")}};
    d.lines = {{{QStringLiteral("內容"), QStringLiteral("燙金")}, {QStringLiteral("費用"), 500},
                {QStringLiteral("付款年月"), QStringLiteral("11304")}, {QStringLiteral("已付金額"), QStringLiteral("500")}}};
    d.sideRows[orders::kDetails] = {{QStringLiteral("客戶單號"), QStringLiteral("PO-9")}, {QStringLiteral("修邊"), QStringLiteral("1")}};
    orders::save(d, SaveRequest::forNew());

    MessageRecorder msgs;
    frm訂單作業系統 f;
    open(f);
    ASSERT_EQ(f.CurrentCode(), QStringLiteral("113040001"));
    EXPECT_TRUE(f.Toolbar2->isButtonEnabled(QStringLiteral("複製")));
    // The answerer must exist before the button is clicked, since the copy dialog is modal. The
    // dialog proposes the next number for today's month, 11305, and not for the source order's
    // 11304.
    ModalAnswerer copy([](QDialog *d) {
        auto *dialog = dynamic_cast<frm複製報價單 *>(d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->txt報價單號->text(), QStringLiteral("113050001"));
        dialog->scmd複製->click();
    });
    f.Toolbar2Click(QStringLiteral("複製"));
    ASSERT_TRUE(msgs.saw(QStringLiteral("資料複製完畢!"))) << msgs.last().toStdString();
    const QString n = QStringLiteral("113050001");
    EXPECT_EQ(f.CurrentCode(), n);
    // The copied line keeps its content but gets the new payment month and a paid amount of 0. The
    // details row keeps 修邊 and loses the customer's own order number.
    EXPECT_EQ(joinedRows("select 內容, '/', 付款年月, '/', 已付金額 from 訂單加工 where 工單單號 = ?", {n}),
              QStringLiteral("燙金/11305/0"));
    EXPECT_EQ(cell("select 客戶單號 || '/' || 修邊 from 訂單資料1 where 工單單號 = ?", {n}), QStringLiteral("/1"));

    msgs.answer(vbYes);
    f.Toolbar2Click(QStringLiteral("轉產品"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("轉入產品資料檔成功!!"), QStringLiteral("資料更新")));
    // The new product code is the customer code plus a four-digit running number, and it is
    // written to the box and the stored order alike.
    EXPECT_EQ(f.txt產品代號->text(), QStringLiteral("C001-0001"));
    EXPECT_EQ(cell("select 產品代號 from 訂單資料 where 工單單號 = ?", {n}), QStringLiteral("C001-0001"));
    EXPECT_EQ(joinedRows("select 產品名稱, '/', 售價 from 產品資料 where 產品代號 = 'C001-0001'"), QStringLiteral("標籤/3"));
    // The code the screen itself stored is no other workstation's change.
    EXPECT_TRUE(f.SaveRecord(true));
    // The order now carries a product code, and that is what turns away a second conversion.
    f.Toolbar2Click(QStringLiteral("轉產品"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("此產品已轉入產品檔!!"), QStringLiteral("錯誤")));

    // An order a delivery names stays, with a warning.
    insertRow("送貨明細資料", {"送貨單號", "序", "工單單號"}, {"D1", 1, n});
    msgs.answer(vbYes);
    f.DeleteRecord();
    EXPECT_TRUE(msgs.saw(orders::kDeliveredRefusal, QStringLiteral("警告")));
    EXPECT_EQ(countRows("訂單資料", "工單單號 = ?", {n}), 1);
}

// Two screens on one order: a conversion from the screen that read the
// order before the other converted it would make a second product of it:
// refused under the conversion's title, no product made, the order shown
// as stored.
TEST_F(WorkOrderForm, AConversionFromAScreenAnotherWorkstationOvertookIsRefused)
{
    Document d;
    d.header = {{orders::kNumber, QStringLiteral("113040001")}, {orders::kDate, QStringLiteral("1130420")},
                {QStringLiteral("客戶代號"), QStringLiteral("C001")}, {QStringLiteral("品名"), QStringLiteral("標籤")}};
    orders::save(d, SaveRequest::forNew());
    MessageRecorder msgs;
    msgs.setFallback(vbYes);
    frm訂單作業系統 a, b;
    open(a);
    open(b);
    ASSERT_EQ(a.CurrentCode(), QStringLiteral("113040001"));
    ASSERT_EQ(b.CurrentCode(), QStringLiteral("113040001"));
    b.Toolbar2Click(QStringLiteral("轉產品"));
    ASSERT_TRUE(msgs.saw(QStringLiteral("轉入產品資料檔成功!!")));
    // Counted after the first conversion, so an equal count later proves that the refused one
    // added no product.
    const int products = countRows("產品資料");

    msgs.clear();
    a.Toolbar2Click(QStringLiteral("轉產品"));
    EXPECT_TRUE(msgs.saw(kChangedElsewhereMessage, orders::kConvertTitle));
    EXPECT_FALSE(msgs.saw(QStringLiteral("轉入產品資料檔成功!!")));
    EXPECT_EQ(countRows("產品資料"), products);
    // After the refusal, the overtaken screen shows the product code that the other one stored.
    EXPECT_EQ(a.txt產品代號->text(), b.txt產品代號->text());
    EXPECT_EQ(cell("select 產品代號 from 訂單資料"), b.txt產品代號->text());
}

// The conversion stores the product code it shows: leaving asks only about
// what the user typed.
TEST_F(WorkOrderForm, AfterTheConversionTheOrderLeavesWithoutAskingUnlessTheUserTyped)
{
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "nothing typed");
        // Both passes share one data folder, so the first order is still there in the second pass.
        // The higher number makes the new order the one the form opens on.
        const QString number = typed ? QStringLiteral("113040002") : QStringLiteral("113040001");
        Document d;
        d.header = {{orders::kNumber, number}, {orders::kDate, QStringLiteral("1130420")},
                    {QStringLiteral("客戶代號"), QStringLiteral("C001")}, {QStringLiteral("品名"), QStringLiteral("標籤")}};
        orders::save(d, SaveRequest::forNew());
        MessageRecorder msgs;
        msgs.setFallback(vbYes);
        frm訂單作業系統 f;
        open(f);
        ASSERT_EQ(f.CurrentCode(), number);
        if (typed)
            f.txt品名->setText(QStringLiteral("改過"));
        f.Toolbar2Click(QStringLiteral("轉產品"));
        ASSERT_TRUE(msgs.saw(QStringLiteral("轉入產品資料檔成功!!"))) << msgs.said();
        msgs.clear();
        // Answers no to the question about saving, so the form closes without storing the typed
        // name. In the untyped pass, the question must not appear at all.
        msgs.answer(vbNo);
        f.close();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(msgs.saw(kSaveChangesQuestion), typed) << msgs.said();
    }
}

TEST_F(WorkOrderForm, EveryBoxOnTheTabsNamesAColumnTheStoreWrites)
{
    frm訂單作業系統 f;
    int checked = 0;
    for (const auto &[table, column] : f.boundColumns()) {
        // An empty table name stands for the order's header; other names select one of the side
        // tables.
        const QStringList &columns = table.isEmpty() ? orders::headerColumns() : orders::sideColumns(table);
        EXPECT_TRUE(columns.contains(column)) << table.toStdString() << "." << column.toStdString();
        ++checked;
    }
    // Keeps the loop from passing on an empty or badly shortened list.
    EXPECT_GT(checked, 100);
    // and every column has its box
    for (const QString &column : orders::headerColumns()) {
        // A header column may be shown either by a box on the tabs or by a field of the form's
        // definition, so both are searched. Side table columns below must be on the tabs.
        bool shown = f.boundColumns().contains({QString(), column});
        for (const RecordField &field : f.definition().fields)
            shown = shown || field.column == column;
        EXPECT_TRUE(shown) << column.toStdString();
    }
    for (const QString &table : {orders::kDetails, orders::kCharges, orders::kOutsourced})
        for (const QString &column : orders::sideColumns(table))
            EXPECT_TRUE(f.boundColumns().contains({table, column})) << table.toStdString() << "." << column.toStdString();
}
