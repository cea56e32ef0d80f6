// The delivery form on the document form: a note typed through the header
// and the sheet, saved with its effects on stock and work orders, shown
// again and stepped through; what a shown note leaves behind; the totals at
// the form's own rate.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>

#include "core/control_locks.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/picker_form.h"
#include "core/text_helpers.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"
#include "sales/delivery_form.h"
#include "sales/delivery_store.h"
#include "core/unsettled_write.h"
#include "tests/support/commit_cut.h"
#include "tests/support/server_database.h"
#include "tests/support/support.h"

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

// 2024-05-03 (113/05/03): customer C001 at 5 % with two delivery addresses
// and a salesman, C002 at no rate; products P1 (100 in stock) and P2 (50);
// work orders W1 and W2 not delivered.
class DeliveryForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        setTodayForTests(QDate(2024, 5, 3));
        insertRow(S("客戶資料"),
                  {S("客戶代號"), S("客戶簡稱"), S("電話1"), S("發票稅率"), S("統一編號"), S("結帳日"), S("送貨地址1"),
                   S("送貨地址2"), S("業務員代號"), S("業務員名稱")},
                  {S("C001"), S("大華"), S("02-1234"), 5, S("12345678"), S("25"), S("台北市一路"), S("新北市二路"),
                   S("E01"), S("老王")});
        insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱"), S("發票稅率")}, {S("C002"), S("小明"), S("")});
        insertRow(S("產品資料"), {S("產品代號"), S("產品名稱"), S("售價"), S("單位"), S("庫存")},
                  {S("P9"), S("圓標"), S("1.25"), S("張"), S("0")});
        for (const auto &[code, stock] : {std::pair{"P1", "100"}, std::pair{"P2", "50"}})
            insertRow(S("產品資料"), {S("產品代號"), S("庫存")}, {S(code), S(stock)});
        for (const char *w : {"W1", "W2"})
            insertRow(S("訂單資料"), {S("工單單號"), S("客戶代號"), S("完工日期"), S("送清")},
                      {S(w), S("C001"), QString(), S("N")});
    }
    void TearDown() override
    {
        setTodayForTests(QDate());
        resetSharedValues();
    }
    static void open(frm送貨作業系統 &f)
    {
        showActive(&f);
        f.FirstActivation();
    }
    // The form opened on a stored note, in 修改.
    static void openOn(frm送貨作業系統 &f, const QString &number)
    {
        open(f);
        f.ShowForEdit(number);
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), k, m);
        QApplication::processEvents();
    }
    // An edit of a cell as the user ends it: the sheet's own path.
    static void edit(frm送貨作業系統 &f, int row, int col, const QString &text)
    {
        f.fml明細->setActiveCell(row, col);
        QString t = text;
        if (f.fml明細->editEnding(row, col, t))
            f.fml明細->setTextRC(row, col, t);
    }
    static void typeLine(frm送貨作業系統 &f, int row, const char *order, const char *product, const char *qty,
                         const char *spares, const char *price, const char *done)
    {
        edit(f, row, 1, S(order));
        edit(f, row, 2, S(product));
        edit(f, row, 3, S("貼紙"));
        edit(f, row, 4, S(qty));
        edit(f, row, 6, S(spares));
        edit(f, row, 7, S(price));
        edit(f, row, 9, S(done));
    }
    static QString totals(frm送貨作業系統 &f)
    {
        return f.txt合計->text() + QLatin1Char('/') + f.txt稅額->text() + QLatin1Char('/') + f.txt總計->text();
    }
    static QString text(const QString &sql, const QVariantList &params = {}) { return db::scalar(sql, params).toString(); }
    static QString stock(const char *product)
    {
        return text(S("select 庫存 from 產品資料 where 產品代號 = ?"), {S(product)});
    }
    static QString delivered(const char *order)
    {
        return text(S("select 送清 from 訂單資料 where 工單單號 = ?"), {S(order)});
    }

    TempDataFolder data;
};

// A stored note of C001 with one line of W2.
QString storedNote(const QString &date, const QString &number = QString())
{
    Document d;
    d.header = {{deliveries::kNumber, number}, {deliveries::kDate, date},  {S("客戶代號"), S("C001")},
                {S("請款年月"), S("11305")},   {S("送貨地址"), S("別處")}, {S("合計"), S("100")},
                {S("稅額"), S("7")},           {S("總計"), S("107")}};
    d.lines = {{{S("工單單號"), S("W2")}, {S("印件代號"), S("P2")}, {S("數量"), S("1")}, {S("單價"), S("100")},
                {S("送清"), S("N")}}};
    return deliveries::save(d, SaveRequest::forNew());
}

}  // namespace

TEST_F(DeliveryForm, ANoteTypedOnTheFormIsSavedWithItsEffectsShownAgainAndStepped)
{
    MessageRecorder msgs;
    frm送貨作業系統 f;
    open(f);
    EXPECT_EQ(f.ModeWord, kModeNew);
    EXPECT_TRUE(f.txt送貨單號->text().isEmpty());
    EXPECT_EQ(f.txt送貨日期->text(), S("1130503"));
    EXPECT_EQ(f.txt請款年月->text(), S("11305"));
    EXPECT_EQ(totals(f), S("0/0/0"));
    EXPECT_FALSE(f.Toolbar1->isButtonEnabled(S("del")));
    EXPECT_TRUE(f.Toolbar1->isButtonEnabled(S("save")));

    // The customer by its short name fills the header and the rate.
    f.txt客戶代號->setText(S("大華"));
    pressEnter(f.txt客戶代號);
    EXPECT_EQ(f.txt客戶代號->text(), S("C001"));
    EXPECT_EQ(f.lbl客戶簡稱->text(), S("大華"));
    EXPECT_EQ(f.txt統一編號->text(), S("12345678"));
    EXPECT_EQ(f.txt聯絡電話->text(), S("02-1234"));
    EXPECT_EQ(f.txt業務員代號->text(), S("E01"));
    EXPECT_EQ(f.lbl業務員名稱->text(), S("老王"));
    EXPECT_EQ(f.CustomerClosingDay, S("25"));
    EXPECT_DOUBLE_EQ(f.TaxRate, 0.05);
    EXPECT_EQ(f.cbo送貨地址->currentText(), S("台北市一路"));
    EXPECT_EQ(f.cbo送貨地址->count(), 3);  // two addresses and an empty entry
    EXPECT_EQ(f.txt請款年月->text(), S("11305"));  // the 3rd is before the 25th

    typeLine(f, 1, "W1", "P1", "10", "2", "2.5", "Y");
    typeLine(f, 2, "W2", "P2", "5", "0", "3", "N");
    EXPECT_EQ(f.fml明細->textRC(1, 8), S("25"));
    EXPECT_EQ(f.fml明細->textRC(2, 8), S("15"));
    EXPECT_EQ(f.lineSheet()->LineCount, 2);
    EXPECT_EQ(totals(f), S("40/2/42"));

    f.txt備註[0]->setFocus();
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(S("資料儲存完畢!"), S("資料儲存")));
    const QString n = S("113050001");
    EXPECT_EQ(f.ModeWord, kModeEdit);
    EXPECT_EQ(f.CurrentCode(), n);
    EXPECT_EQ(f.txt送貨單號->text(), n);
    // The store's effects: stock less quantity and spares, the completed
    // order delivered, one stock-out row per line.
    EXPECT_EQ(stock("P1"), S("88"));
    EXPECT_EQ(stock("P2"), S("45"));
    EXPECT_EQ(delivered("W1"), S("Y"));
    EXPECT_EQ(delivered("W2"), S("N"));
    EXPECT_EQ(countRows(S("產品出庫資料"), S("送貨單號 = ?"), {n}), 2);
    EXPECT_EQ(text(S("select 送貨地址 || '/' || 業務員名稱 || '/' || cast(總計 as integer) from 送貨資料 where 送貨單號 = ?"), {n}),
              S("台北市一路/老王/42"));

    // Shown again: the stored lines with what they were stored with, the
    // customer kept read-only.
    EXPECT_EQ(f.lineSheet()->LineCount, 2);
    EXPECT_EQ(f.fml明細->textRC(1, 11), S("Y"));
    // A loaded line takes no pick from the buttons.
    f.fml明細->setActiveCell(1, 2);
    f.fml明細->activeCellChanged(1, 2);
    EXPECT_FALSE(f.scmd輔助->isEnabled());
    EXPECT_FALSE(f.scmd另計->isEnabled());
    f.fml明細->setActiveCell(3, 2);
    f.fml明細->activeCellChanged(3, 2);
    EXPECT_TRUE(f.scmd輔助->isEnabled());
    EXPECT_TRUE(f.scmd另計->isEnabled());
    EXPECT_EQ(f.fml明細->textRC(2, 14), text(S("select 出庫單號 from 送貨明細資料 where 送貨單號 = ? and 序 = 2"), {n}));
    EXPECT_TRUE(IsLocked(f.txt客戶代號));
    EXPECT_FALSE(f.scmd客戶代號->isEnabled());
    EXPECT_TRUE(f.Toolbar1->isButtonEnabled(S("del")));
    EXPECT_EQ(totals(f), S("40/2/42"));

    // An edit of the shown note gives stock back by difference.
    edit(f, 1, 4, S("8"));
    key(Qt::Key_F8);
    EXPECT_EQ(stock("P1"), S("90"));

    // A stored note whose number box was emptied is not saved.
    f.txt送貨單號->clear();
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(deliveries::kBlankNumberMessage, S("錯誤")));
    EXPECT_EQ(countRows(S("送貨資料"), S("送貨單號 = ?"), {n}), 1);
    f.txt送貨單號->setText(n);

    // A later note, then the steps between the two.
    const QString later = storedNote(S("1130502"));
    EXPECT_EQ(later, S("113050002"));
    key(Qt::Key_PageDown);
    EXPECT_EQ(f.CurrentCode(), later);
    EXPECT_EQ(f.cbo送貨地址->currentText(), S("別處"));  // stored, though none of the customer's
    EXPECT_EQ(totals(f), S("100/7/107"));                 // stored, though not 5 %
    key(Qt::Key_PageDown);
    EXPECT_TRUE(msgs.saw(S("目前的資料錄位置在最後一筆!"), S("訊息")));
    EXPECT_EQ(f.CurrentCode(), later);
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(f.CurrentCode(), n);
    EXPECT_EQ(f.lineSheet()->LineCount, 2);
    key(Qt::Key_PageUp);
    EXPECT_TRUE(msgs.saw(S("目前的資料錄位置在第一筆!"), S("訊息")));
}

TEST_F(DeliveryForm, AHandedOverNoteOpensAndShowingANoteLeavesNothingOfTheLastOne)
{
    const QString first = storedNote(S("1130501"));
    // The second note has neither salesman nor address and keeps no lines.
    Document bare;
    bare.header = {{deliveries::kDate, S("1130502")}, {S("客戶代號"), S("C002")}, {S("請款年月"), S("11305")}};
    const QString second = deliveries::save(bare, SaveRequest::forNew());
    db::execute(S("update 送貨資料 set 業務員代號 = 'E01', 業務員名稱 = '老王', 備註1 = '易碎' where 送貨單號 = ?"),
                {first});

    // As the work-order screen hands over a delivered order.
    shared().HandoffNumber = S("W2");
    shared().OpenWithKey = first;
    shared().AddWorkOrderToDelivery = true;
    MessageRecorder msgs;
    frm送貨作業系統 f;
    open(f);
    EXPECT_EQ(f.ModeWord, kModeEdit);
    EXPECT_EQ(f.CurrentCode(), first);
    EXPECT_TRUE(shared().OpenWithKey.isEmpty());
    EXPECT_FALSE(shared().AddWorkOrderToDelivery);
    EXPECT_EQ(f.lbl業務員名稱->text(), S("老王"));
    EXPECT_EQ(f.txt備註[0]->text(), S("易碎"));
    EXPECT_DOUBLE_EQ(f.TaxRate, 0.05);

    key(Qt::Key_PageDown);
    EXPECT_EQ(f.CurrentCode(), second);
    for (QLineEdit *b : {f.txt業務員代號, f.txt備註[0], f.txt統一編號})
        EXPECT_TRUE(b->text().isEmpty()) << b->objectName().toStdString();
    EXPECT_TRUE(f.lbl業務員名稱->text().isEmpty());
    EXPECT_TRUE(f.cbo送貨地址->currentText().isEmpty());
    EXPECT_EQ(f.cbo送貨地址->count(), 1);
    EXPECT_EQ(f.lineSheet()->LineCount, 0);
    EXPECT_TRUE(f.fml明細->textRC(1, 1).isEmpty());
    EXPECT_DOUBLE_EQ(f.TaxRate, 0.0);  // C002's empty rate
    EXPECT_FALSE(f.scmd刪除->isEnabled());

    // The quick look-up by a work order the note delivers, or a number none has.
    f.QuickFindDelivery(QString(), S("W2"));
    EXPECT_EQ(f.CurrentCode(), first);
    f.QuickFindDelivery(first.left(5), QString());
    EXPECT_TRUE(msgs.saw(S("找不到資料!"), S("訊息")));
    EXPECT_EQ(f.CurrentCode(), first);
    EXPECT_TRUE(f.Toolbar2->isButtonEnabled(S("速查")));
    key(Qt::Key_F1);
    EXPECT_FALSE(f.Toolbar2->isButtonEnabled(S("速查")));

    // A note whose customer is gone is shown with an empty name (Mend 32);
    // its save asks for a customer, naming the code it keeps.
    db::execute(S("delete from 客戶資料 where 客戶代號 = 'C002'"));
    msgs.clear();
    f.ToolbarClick(S("edit"));  // the newest note
    EXPECT_TRUE(msgs.shown().empty());
    EXPECT_EQ(f.CurrentCode(), second);
    EXPECT_EQ(f.txt客戶代號->text(), S("C002"));
    EXPECT_TRUE(f.lbl客戶簡稱->text().isEmpty());
    EXPECT_EQ(f.txt請款年月->text(), S("11305"));
    key(Qt::Key_F8);
    ASSERT_EQ(msgs.shown().size(), 1u);
    EXPECT_EQ(msgs.shown()[0].text, UnknownPartyCodeMessage(S("客戶代號"), S("C002")));
    EXPECT_EQ(msgs.shown()[0].style, vbExclamation);
    EXPECT_EQ(msgs.shown()[0].title, S("錯誤"));
    EXPECT_EQ(QApplication::focusWidget(), f.txt客戶代號);
    EXPECT_EQ(f.txt客戶代號->text(), S("C002"));
    EXPECT_EQ(text(S("select 客戶代號 from 送貨資料 where 送貨單號 = ?"), {second}), S("C002"));
    // ... and listed on the query panel, with an empty name.
    f.ToolbarClick(S("search"));
    QStringList listed;
    for (int r = 0; r < f.MSHFlexGrid1->rowCount(); ++r)
        listed << f.MSHFlexGrid1->text(r, f.MSHFlexGrid1->columnCount() - 1) + QLatin1Char('/') + f.MSHFlexGrid1->text(r, 2);
    EXPECT_TRUE(listed.contains(second + QLatin1Char('/'))) << listed.join(QLatin1Char(' ')).toStdString();
}

TEST_F(DeliveryForm, TotalsFollowTheCustomersRateAndATypedTax)
{
    MessageRecorder msgs;
    frm送貨作業系統 f;
    open(f);
    // No note stored: none is shown, and nothing can be deleted or saved.
    f.ToolbarClick(S("edit"));
    EXPECT_TRUE(msgs.saw(S("資料庫無任何資料, 請先新增資料!"), S("訊息")));
    EXPECT_FALSE(f.Toolbar1->isButtonEnabled(S("del")));
    EXPECT_FALSE(f.Toolbar1->isButtonEnabled(S("save")));
    key(Qt::Key_F1);
    typeLine(f, 1, "", "", "3", "0", "33.5", "N");
    EXPECT_EQ(totals(f), S("101/0/101"));  // 100.5 rounds away from zero; no customer, no rate
    f.txt客戶代號->setText(S("C001"));
    pressEnter(f.txt客戶代號);
    EXPECT_EQ(totals(f), S("101/5/106"));
    f.txt客戶代號->setText(S("小明"));
    pressEnter(f.txt客戶代號);
    EXPECT_EQ(f.txt客戶代號->text(), S("C002"));
    EXPECT_EQ(totals(f), S("101/0/101"));
    // Past the closing day the customer is billed the next month.
    db::execute(S("update 客戶資料 set 結帳日 = '2' where 客戶代號 = 'C002'"));
    f.txt客戶代號->setText(S("C002"));
    pressEnter(f.txt客戶代號);
    EXPECT_EQ(f.txt請款年月->text(), S("11306"));
    // A tax typed by hand gives the total at once.
    f.txt稅額->setFocus();
    f.txt稅額->selectAll();
    QTest::keyClicks(f.txt稅額, S("7"));
    EXPECT_EQ(f.txt總計->text(), S("108"));
}

TEST_F(DeliveryForm, LineRulesProductLookUpAndTheDeliveredFlag)
{
    MessageRecorder msgs;
    frm送貨作業系統 f;
    open(f);
    // A product by its name takes its code, name, unit and price, delivered.
    edit(f, 1, 2, S("圓標"));
    EXPECT_EQ(f.fml明細->textRC(1, 2), S("P9"));
    EXPECT_EQ(f.fml明細->textRC(1, 3), S("圓標"));
    EXPECT_EQ(f.fml明細->textRC(1, 5), S("張"));
    EXPECT_EQ(f.fml明細->textRC(1, 7), S("1.25"));
    EXPECT_EQ(f.fml明細->textRC(1, 9), S("Y"));
    edit(f, 1, 7, S("12.34567"));  // four places kept
    edit(f, 1, 4, S("2.004"));
    EXPECT_EQ(f.fml明細->textRC(1, 7), S("12.3457"));
    EXPECT_EQ(f.fml明細->textRC(1, 4), S("2"));
    EXPECT_EQ(f.fml明細->textRC(1, 8), S("25"));

    // 送清 takes no typing; a click toggles it on a used line only.
    f.fml明細->setActiveCell(1, 9);
    f.fml明細->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), S("x"));
    QApplication::processEvents();
    EXPECT_EQ(f.fml明細->textRC(1, 9), S("Y"));
    const auto click = [&](int row) {
        QTableView *v = f.fml明細->view();
        const QRect r = v->visualRect(v->model()->index(row - 1, 8));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
    };
    click(1);
    EXPECT_EQ(f.fml明細->textRC(1, 9), S("N"));
    click(1);
    EXPECT_EQ(f.fml明細->textRC(1, 9), S("Y"));
    click(2);
    EXPECT_TRUE(f.fml明細->textRC(2, 9).isEmpty());
}

TEST_F(DeliveryForm, WorkOrderAndExtraChargePicksFillTheLine)
{
    db::execute(S("update 訂單資料 set 產品代號 = 'P1', 品名 = '大標', 數量 = 100, 印刷車數 = 3, 單價 = 0.5, 單位 = ? "
                  "where 工單單號 = ?"),
                {S("車"), S("W2")});
    db::execute(S("update 訂單資料 set 送清 = 'Y' where 工單單號 = 'W1'"));
    insertRow(S("訂單另計"), {S("工單單號"), S("其他_名稱1"), S("其他_數量1"), S("其他_單價1"), S("其他_小計1")},
              {S("W2"), S("刀模費"), S("1"), S("500"), S("480")});
    MessageRecorder msgs;
    frm送貨作業系統 f;
    open(f);
    f.txt客戶代號->setText(S("C001"));
    pressEnter(f.txt客戶代號);
    ModalAnswerer answer([](QDialog *d) {
        QTest::keyClick(static_cast<PickerForm *>(d)->MSHFlexGrid1, Qt::Key_Return);
    });
    // F9 in 工單單號: the undelivered order, counted in runs.
    f.fml明細->setActiveCell(1, 1);
    QTest::keyClick(f.fml明細->view(), Qt::Key_F9);
    EXPECT_EQ(f.fml明細->textRC(1, 1), S("W2"));
    EXPECT_EQ(f.fml明細->textRC(1, 2), S("P1"));
    EXPECT_EQ(f.fml明細->textRC(1, 3), S("大標"));
    EXPECT_EQ(f.fml明細->textRC(1, 4), S("3"));
    EXPECT_EQ(f.fml明細->textRC(1, 6), S("0"));
    EXPECT_EQ(f.fml明細->textRC(1, 8), S("2"));  // 1.5 rounds up
    EXPECT_EQ(f.fml明細->textRC(1, 9), S("Y"));
    // The order brings its charge along below it.
    EXPECT_EQ(f.lineSheet()->LineCount, 2);
    EXPECT_EQ(f.fml明細->textRC(2, 3), S("刀模費"));
    // F7 on that line: the charge picked again, with its stored amount.
    f.fml明細->setTextRC(2, 3, QString());
    f.fml明細->setTextRC(2, 8, QString());
    f.fml明細->setActiveCell(2, 3);
    QTest::keyClick(f.fml明細->view(), Qt::Key_F7);
    EXPECT_EQ(f.fml明細->textRC(2, 3), S("刀模費"));
    EXPECT_EQ(f.fml明細->textRC(2, 8), S("480"));
    EXPECT_EQ(f.lineSheet()->LineCount, 2);
    EXPECT_EQ(totals(f), S("482/24/506"));
    // A subtotal typed over gives tax and total at once.
    f.txt合計->setFocus();
    f.txt合計->selectAll();
    QTest::keyClicks(f.txt合計, S("1000"));
    EXPECT_EQ(totals(f), S("1000/50/1050"));
}

TEST_F(DeliveryForm, TheSalesmanByCodeOrNameOrThePicker)
{
    insertRow(S("員工資料"), {S("員工代號"), S("員工姓名")}, {S("E01"), S("老王")});
    insertRow(S("員工資料"), {S("員工代號"), S("員工姓名")}, {S("E02"), S("小李")});
    MessageRecorder msgs;
    frm送貨作業系統 f;
    open(f);
    f.txt業務員代號->setText(S("小李"));
    pressEnter(f.txt業務員代號);
    EXPECT_EQ(f.txt業務員代號->text(), S("E02"));
    EXPECT_EQ(f.lbl業務員名稱->text(), S("小李"));
    // A change names nobody until a look-up; nothing found opens the picker.
    int pickers = 0;
    ModalAnswerer answer([&](QDialog *d) {
        ++pickers;
        d->reject();
    });
    f.txt業務員代號->setText(S("E9"));
    EXPECT_TRUE(f.lbl業務員名稱->text().isEmpty());
    pressEnter(f.txt業務員代號);
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(f.txt業務員代號->text(), S("E9"));
    EXPECT_TRUE(f.lbl業務員名稱->text().isEmpty());
}

// As a new user met it: a cell editor open (a double click, or Tab from the
// cell before), then a click on a header box and typing. The text goes to
// the box; the line keeps what its edit left.
TEST_F(DeliveryForm, AClickOnAHeaderBoxEndsTheCellEditAndTheTypingGoesThere)
{
    MessageRecorder msgs;
    frm送貨作業系統 f;
    open(f);
    f.txt客戶代號->setText(S("C001"));
    pressEnter(f.txt客戶代號);
    typeLine(f, 1, "W1", "P1", "10", "0", "2.5", "Y");
    ASSERT_EQ(totals(f), S("25/1/26"));
    QTableView *v = f.fml明細->view();
    const auto cell = [v](int row, int col) { return v->visualRect(v->model()->index(row - 1, col - 1)).center(); };
    const auto clickAndType = [](QLineEdit *box, const QString &text) {
        QTest::mouseClick(box, Qt::LeftButton);
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
        QApplication::processEvents();
    };

    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cell(1, 7));
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, cell(1, 7));
    ASSERT_TRUE(f.fml明細->isEditing());
    clickAndType(f.txt送貨日期, S("1151340"));
    EXPECT_EQ(QApplication::focusWidget(), f.txt送貨日期);
    EXPECT_EQ(f.txt送貨日期->text(), S("1151340"));
    EXPECT_FALSE(f.fml明細->isEditing());
    EXPECT_EQ(f.fml明細->textRC(1, 7), S("2.5"));
    EXPECT_EQ(totals(f), S("25/1/26"));

    // Tab from a quantity typed into the unit's editor, then a remark box.
    f.fml明細->setFocus();
    f.fml明細->setActiveCell(1, 4);
    QTest::keyClick(v, Qt::Key_1);
    ASSERT_TRUE(f.fml明細->isEditing());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_TRUE(f.fml明細->isEditing());
    EXPECT_EQ(f.fml明細->col(), 5);
    clickAndType(f.txt備註[0], S("abc"));
    EXPECT_EQ(QApplication::focusWidget(), f.txt備註[0]);
    EXPECT_EQ(f.txt備註[0]->text(), S("abc"));
    EXPECT_EQ(f.fml明細->textRC(1, 4), S("12"));  // taken by its rules
    EXPECT_EQ(totals(f), S("30/2/32"));
    for (int col = 1; col <= 10; ++col)
        EXPECT_NE(f.fml明細->textRC(1, col), S("abc")) << col;

    // The impossible date is refused at save, never stored as a price.
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(deliveries::kDateMessage, S("錯誤")));
    EXPECT_EQ(QApplication::focusWidget(), f.txt送貨日期);
    EXPECT_EQ(countRows(S("送貨資料")), 0);
}

TEST_F(DeliveryForm, AfterTheLastNoteIsDeletedItsLinesGoAndTheirButtonsAreOff)
{
    const QString n = storedNote(S("1130501"));
    MessageRecorder msgs;
    frm送貨作業系統 f;
    openOn(f, n);
    f.fml明細->setActiveCell(1, 1);
    f.fml明細->activeCellChanged(1, 1);
    ASSERT_EQ(f.lineSheet()->LineCount, 1);
    ASSERT_TRUE(f.scmd刪除->isEnabled());
    ASSERT_TRUE(f.scmd發票->isEnabled());
    key(Qt::Key_F3);
    EXPECT_TRUE(msgs.saw(S("資料刪除完畢!"), S("資料刪除")));
    EXPECT_FALSE(msgs.saw(S("資料庫無任何資料, 請先新增資料!")));
    EXPECT_EQ(f.lineSheet()->LineCount, 0);
    EXPECT_TRUE(f.fml明細->textRC(1, 1).isEmpty());
    EXPECT_TRUE(f.fml明細->textRC(1, 3).isEmpty());
    for (QPushButton *b : {f.scmd刪除, f.scmd發票, f.scmd輔助, f.scmd另計})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(f.fml明細->isEnabled());
    // A new note has its grid back.
    key(Qt::Key_F1);
    EXPECT_TRUE(f.fml明細->isEnabled());
    EXPECT_FALSE(f.scmd發票->isEnabled());
}

TEST_F(DeliveryForm, EscCancelsACellEditAndAChangedNoteAsksBeforeTheFormCloses)
{
    const QString n = storedNote(S("1130501"));
    MessageRecorder msgs;
    frm送貨作業系統 f;
    openOn(f, n);
    // Esc in an open cell editor: that edit only.
    f.fml明細->setFocus();
    f.fml明細->setActiveCell(1, 4);
    QTest::keyClicks(f.fml明細->view(), S("9"));
    ASSERT_TRUE(f.fml明細->isEditing());
    key(Qt::Key_Escape);
    EXPECT_FALSE(f.fml明細->isEditing());
    EXPECT_EQ(f.fml明細->textRC(1, 4), S("1"));
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(msgs.shown().empty());

    // A changed note: Cancel stays, Yes saves and closes.
    f.txt備註[0]->setText(S("易碎"));
    f.txt備註[0]->setFocus();
    msgs.answer(vbCancel);
    key(Qt::Key_Escape);
    EXPECT_TRUE(msgs.saw(kSaveChangesQuestion, S("詢問")));
    EXPECT_TRUE(f.isVisible());
    msgs.answer(vbYes);
    key(Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(text(S("select 備註1 from 送貨資料 where 送貨單號 = ?"), {n}), S("易碎"));

    // A half-typed new note, No: closed without a save.
    frm送貨作業系統 g;
    open(g);
    g.txt備註[0]->setText(S("未存"));
    msgs.clear();
    msgs.answer(vbNo);
    g.close();
    EXPECT_TRUE(msgs.saw(kSaveChangesQuestion));
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(countRows(S("送貨資料")), 1);
    // Unchanged: it closes at once.
    frm送貨作業系統 h;
    open(h);
    msgs.clear();
    h.setFocus();
    key(Qt::Key_Escape);
    EXPECT_FALSE(h.isVisible());
    EXPECT_TRUE(msgs.shown().empty());
}

// A new note and a rename show the note saved, never the greatest number
// (another workstation's, as soon as two save); a plain edit reads the
// note back, so its new lines show their stock-out numbers and a second
// save of the unchanged note issues none again. No edit is asked about.
TEST_F(DeliveryForm, WhatShowsAfterASaveAndASecondUnchangedSaveKeepsTheStockOutNumbers)
{
    const QString first = storedNote(S("1130501"));
    const QString greatest = storedNote(S("1130502"), S("113059999"));
    MessageRecorder msgs;
    frm送貨作業系統 f;
    open(f);
    f.txt送貨單號->setText(S("113050500"));  // typed below the greatest
    f.txt客戶代號->setText(S("C001"));
    pressEnter(f.txt客戶代號);
    typeLine(f, 1, "W1", "P1", "1", "0", "10", "Y");
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(S("資料儲存完畢!")));
    EXPECT_EQ(f.CurrentCode(), S("113050500"));
    EXPECT_EQ(f.txt客戶代號->text(), S("C001"));
    EXPECT_EQ(f.fml明細->textRC(1, 1), S("W1"));

    f.ShowForEdit(first);
    typeLine(f, 2, "", "P2", "2", "0", "5", "N");
    msgs.clear();
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(S("資料更新完畢!"), S("資料更新")));
    EXPECT_FALSE(msgs.saw(S("確定更新此筆資料?")));
    EXPECT_EQ(f.CurrentCode(), first);
    EXPECT_FALSE(f.RecordChanged());
    const auto stockOuts = [&] {
        return joinedRows(S("select 出庫單號 from 送貨明細資料 where 送貨單號 = ? order by 序"), {first});
    };
    const QString numbers = stockOuts();
    EXPECT_EQ(numbers.split(QLatin1Char(',')).size(), 2);
    EXPECT_EQ(f.fml明細->textRC(2, 14), numbers.section(QLatin1Char(','), 1, 1));  // on screen
    key(Qt::Key_F8);
    EXPECT_EQ(stockOuts(), numbers);
    EXPECT_EQ(countRows(S("產品出庫資料"), S("送貨單號 = ?"), {first}), 2);
    EXPECT_EQ(stock("P2"), S("46"));  // 50 less the two stored notes' 1 and the new line's 2, taken once

    // A rename shows the note under its new number.
    msgs.answer(vbYes);
    QTest::mouseClick(f.txt送貨單號, Qt::LeftButton);
    f.txt送貨單號->setText(S("113050300"));
    key(Qt::Key_F8);
    EXPECT_EQ(f.CurrentCode(), S("113050300"));
    EXPECT_EQ(f.txt送貨單號->text(), S("113050300"));
    EXPECT_NE(greatest, S("113050300"));
    EXPECT_EQ(countRows(S("送貨資料"), S("送貨單號 = '113050300'")), 1);
}

// Save checks in their written order and focus: the emptied number, the
// customer and billing month (on the customer box), the billing month's
// date (its own box, padded to five digits on leaving), the delivery date.
TEST_F(DeliveryForm, SaveChecksInTheirOrderWithTheirFocusAndTheirTitles)
{
    const QString n = storedNote(S("1130501"));
    MessageRecorder msgs;
    frm送貨作業系統 f;
    openOn(f, n);
    const auto refusal = [&] {
        msgs.clear();
        key(Qt::Key_F8);
        EXPECT_EQ(msgs.shown().size(), 1u);
        return msgs.shown().empty() ? ShownMessage() : msgs.shown().front();
    };
    f.txt送貨單號->clear();
    f.txt客戶代號->setText(S("C0"));  // a code without its name
    f.txt業務員代號->clear();
    typeText(f.txt業務員代號, S("E9"));  // typed, never looked up
    f.txt請款年月->setText(S("1313"));
    f.txt送貨日期->setText(S("1131340"));
    // Codes never looked up come first, each refused as naming nobody.
    ShownMessage m = refusal();
    EXPECT_EQ(m.text, UnknownPartyCodeMessage(S("客戶代號"), S("C0")));
    EXPECT_EQ(m.style, vbExclamation);
    EXPECT_EQ(m.title, S("錯誤"));
    EXPECT_EQ(QApplication::focusWidget(), f.txt客戶代號);
    EXPECT_EQ(f.txt客戶代號->text(), S("C0"));
    f.txt客戶代號->clear();
    m = refusal();
    EXPECT_EQ(m.text, UnknownPartyCodeMessage(S("業務員代號"), S("E9")));
    EXPECT_EQ(QApplication::focusWidget(), f.txt業務員代號);
    f.txt業務員代號->clear();
    m = refusal();
    EXPECT_EQ(m.text, deliveries::kBlankNumberMessage);
    EXPECT_EQ(m.style, vbCritical);
    EXPECT_EQ(m.title, S("錯誤"));
    EXPECT_EQ(QApplication::focusWidget(), f.txt送貨單號);
    f.txt送貨單號->setText(n);
    m = refusal();
    EXPECT_EQ(m.text, deliveries::kBlankMessage);
    EXPECT_EQ(m.style, vbCritical);
    EXPECT_EQ(QApplication::focusWidget(), f.txt客戶代號);
    f.txt客戶代號->setText(S("C001"));
    pressEnter(f.txt客戶代號);
    f.txt請款年月->setText(S("1313"));
    m = refusal();
    EXPECT_EQ(f.txt請款年月->text(), S("01313"));
    EXPECT_EQ(m.text, deliveries::kBillingMonthMessage);
    EXPECT_EQ(m.style, vbExclamation);
    EXPECT_EQ(m.title, S("錯誤"));
    EXPECT_EQ(QApplication::focusWidget(), f.txt請款年月);
    f.txt請款年月->setText(S("1306"));
    f.txt送貨日期->setFocus();
    EXPECT_EQ(f.txt請款年月->text(), S("01306"));  // padded on leaving
    f.txt請款年月->setText(S("11306"));
    m = refusal();
    EXPECT_EQ(m.text, deliveries::kDateMessage);
    EXPECT_EQ(m.style, vbExclamation);
    EXPECT_EQ(QApplication::focusWidget(), f.txt送貨日期);
    f.txt送貨日期->setText(S("1130601"));
    msgs.clear();
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(S("資料更新完畢!")));
    EXPECT_EQ(text(S("select 請款年月 || 業務員代號 from 送貨資料 where 送貨單號 = ?"), {n}), S("11306E01"));
}

TEST_F(DeliveryForm, HeaderBoxesRefillFocusAndFilterAsWritten)
{
    insertRow(S("員工資料"), {S("員工代號"), S("員工姓名")}, {S("E02"), S("小李")});
    const QString n = storedNote(S("1130501"));
    MessageRecorder msgs;
    frm送貨作業系統 f;
    openOn(f, n);
    // Enter in the locked customer box of a shown note refills from the master.
    ASSERT_TRUE(IsLocked(f.txt客戶代號));
    db::execute(S("update 客戶資料 set 電話1 = '03-999' where 客戶代號 = 'C001'"));
    pressEnter(f.txt客戶代號);
    EXPECT_EQ(f.txt聯絡電話->text(), S("03-999"));
    EXPECT_EQ(f.lbl客戶簡稱->text(), S("大華"));

    // The buttons' picks: the customer's focus goes to 統一編號, the salesman's to 備註1.
    ModalAnswerer answer([](QDialog *d) {
        QTest::keyClick(static_cast<PickerForm *>(d)->MSHFlexGrid1, Qt::Key_Return);
    });
    f.Toolbar3->buttonClicked(S("直接送貨"));
    EXPECT_EQ(f.focusWidget(), f.txt統一編號);
    f.scmd業務員->click();
    EXPECT_EQ(f.txt業務員代號->text(), S("E02"));
    EXPECT_EQ(f.focusWidget(), f.txt備註[0]);

    // A failed salesman look-up is reported under its own title.
    db::execute(S("alter table 員工資料 rename to 員工資料舊"));
    msgs.clear();
    f.txt業務員代號->setText(S("E02"));
    pressEnter(f.txt業務員代號);
    ASSERT_EQ(msgs.shown().size(), 1u);
    EXPECT_EQ(msgs.shown()[0].title, S("依業務代號取得業務資料錯誤"));
    EXPECT_EQ(msgs.shown()[0].style, vbCritical);
    db::execute(S("alter table 員工資料舊 rename to 員工資料"));

    // The three totals take digits only.
    for (QLineEdit *b : {f.txt合計, f.txt稅額, f.txt總計}) {
        b->setFocus();
        b->selectAll();
        QTest::keyClicks(b, S("12a.5-"));
        EXPECT_EQ(b->text(), S("125")) << b->objectName().toStdString();
    }
}

// The 輔助 button keeps its state in 品名, 單位 and 送清, as the written grid does.
TEST_F(DeliveryForm, TheHelpButtonKeepsItsStateInTheNameUnitAndFlagColumns)
{
    MessageRecorder msgs;
    frm送貨作業系統 f;
    open(f);
    Sheet *s = f.fml明細;
    const auto moveTo = [s](int row, int col) {
        s->setActiveCell(row, col);
        s->activeCellChanged(row, col);
    };
    moveTo(1, 2);
    EXPECT_TRUE(f.scmd輔助->isEnabled());
    for (int col : {3, 5, 9}) {
        moveTo(1, col);
        EXPECT_TRUE(f.scmd輔助->isEnabled()) << col;
    }
    moveTo(1, 4);
    EXPECT_FALSE(f.scmd輔助->isEnabled());
    for (int col : {3, 5, 9}) {
        moveTo(1, col);
        EXPECT_FALSE(f.scmd輔助->isEnabled()) << col;
    }
}

// A tax typed over the computed one is added to the subtotal exactly.
TEST_F(DeliveryForm, ATypedTaxAddsToTheSubtotalExactly)
{
    insertRow(S("訂單另計"), {S("工單單號"), S("其他_名稱1"), S("其他_數量1"), S("其他_單價1"), S("其他_小計1")},
              {S("W1"), S("運費"), S("1"), S("1234.5"), S("1234.5")});
    MessageRecorder msgs;
    frm送貨作業系統 f;
    open(f);
    f.txt客戶代號->setText(S("C001"));
    pressEnter(f.txt客戶代號);
    f.AddExtraChargeLines(S("W1"));
    EXPECT_EQ(totals(f), S("1234.5/62/1296.5"));  // 61.725 rounds to 62
    f.txt稅額->setFocus();
    f.txt稅額->selectAll();
    QTest::keyClicks(f.txt稅額, S("62"));
    EXPECT_EQ(f.txt總計->text(), S("1296.5"));
    key(Qt::Key_F8);
    EXPECT_EQ(text(S("select 總計 from 送貨資料")), S("1296.5"));
}

// The lost update between two workstations: B changes the note (its second
// line from 13 to 10 and its remark, a line more, a header box) and saves;
// A, still showing the note as it read it, changes the first line and
// saves. A is refused under the update title, nothing of A's is written
// (the stock follows B's lines alone) and A shows the note as B left it,
// from where its next save goes through. A note B deleted is said gone.
TEST_F(DeliveryForm, ASaveOverAnotherWorkstationsSaveIsRefusedAndShowsTheStoredNote)
{
    using Change = std::function<void(frm送貨作業系統 &)>;
    const std::pair<const char *, Change> cases[] = {
        {"a line and the remark",
         [](frm送貨作業系統 &f) {
             edit(f, 2, 4, S("10"));
             f.txt備註[0]->setText(S("改過"));
         }},
        {"a line added", [](frm送貨作業系統 &f) { typeLine(f, 3, "", "P1", "1", "0", "5", "N"); }},
        {"a header box", [](frm送貨作業系統 &f) { f.txt聯絡電話->setText(S("09-999")); }},
    };
    MessageRecorder msgs;
    msgs.setFallback(vbYes);
    const auto lines = [](const QString &note) {
        return joinedRows(S("select 印件代號, '*', 數量 from 送貨明細資料 where 送貨單號 = ? order by 序"), {note});
    };
    for (const auto &[what, change] : cases) {
        SCOPED_TRACE(what);
        Document d;
        d.header = {{deliveries::kNumber, QString()}, {deliveries::kDate, S("1130503")}, {S("客戶代號"), S("C001")},
                    {S("請款年月"), S("11305")}};
        d.lines = {{{S("印件代號"), S("P1")}, {S("數量"), S("5")}, {S("單價"), S("10")}, {S("送清"), S("N")}},
                   {{S("印件代號"), S("P2")}, {S("數量"), S("13")}, {S("單價"), S("10")}, {S("送清"), S("N")}}};
        const QString note = deliveries::save(d, SaveRequest::forNew());
        frm送貨作業系統 a, b;
        openOn(a, note);
        openOn(b, note);

        change(b);
        msgs.clear();
        ASSERT_TRUE(b.SaveRecord(true));
        EXPECT_TRUE(msgs.saw(S("資料更新完畢!")));
        const QString stocks = stock("P1") + QLatin1Char('/') + stock("P2");
        const QString storedLines = lines(note);
        const QString header = joinedRows(S("select 聯絡電話, 備註1 from 送貨資料 where 送貨單號 = ?"), {note});

        edit(a, 1, 4, S("7"));
        msgs.clear();
        EXPECT_FALSE(a.SaveRecord(true));
        EXPECT_TRUE(msgs.saw(kChangedElsewhereMessage, S("更新錯誤")));
        EXPECT_FALSE(msgs.saw(S("資料更新完畢!")));
        EXPECT_EQ(stock("P1") + QLatin1Char('/') + stock("P2"), stocks);
        EXPECT_EQ(lines(note), storedLines);
        EXPECT_EQ(joinedRows(S("select 聯絡電話, 備註1 from 送貨資料 where 送貨單號 = ?"), {note}), header);
        // A shows what B stored, not what it held.
        EXPECT_EQ(a.lineSheet()->LineCount, b.lineSheet()->LineCount);
        for (int r = 1; r <= b.lineSheet()->LineCount; ++r)
            EXPECT_EQ(a.fml明細->textRC(r, 4), b.fml明細->textRC(r, 4)) << r;
        EXPECT_EQ(a.txt聯絡電話->text(), b.txt聯絡電話->text());
        EXPECT_EQ(a.txt備註[0]->text(), b.txt備註[0]->text());
        EXPECT_FALSE(a.RecordChanged());

        edit(a, 1, 4, S("7"));
        EXPECT_TRUE(a.SaveRecord(true));
        EXPECT_EQ(lines(note).section(QLatin1Char(','), 0, 0), S("P1*7"));
    }

    // Deleted by B: A's save is refused as gone and A shows the newest note.
    const QString note = storedNote(S("1130502"));
    const QString newest = storedNote(S("1130503"));
    frm送貨作業系統 a, b;
    openOn(a, note);
    openOn(b, note);
    msgs.clear();
    b.DeleteRecord();
    ASSERT_TRUE(msgs.saw(S("資料刪除完畢!")));
    const QString p2 = stock("P2");
    edit(a, 1, 4, S("3"));
    msgs.clear();
    EXPECT_FALSE(a.SaveRecord(true));
    EXPECT_TRUE(msgs.saw(kDeletedElsewhereMessage, S("更新錯誤")));
    EXPECT_EQ(countRows(S("送貨資料"), S("送貨單號 = ?"), {note}), 0);
    EXPECT_EQ(stock("P2"), p2);
    EXPECT_EQ(a.CurrentCode(), newest);
}

// The case: 9800/490/10290 invoiced and printed; the note's line
// changed on the form to 9625/481/10106 is refused naming the invoice and
// nothing is stored; its remark alone is stored.
TEST_F(DeliveryForm, ANoteWhosePrintedInvoiceIsValidRefusesALineChangeAndStoresARemark)
{
    Document d;
    d.header = {{deliveries::kNumber, QString()}, {deliveries::kDate, S("1130503")}, {S("客戶代號"), S("C001")},
                {S("請款年月"), S("11305")},       {S("合計"), S("9800")},          {S("稅額"), S("490")},
                {S("總計"), S("10290")}};
    d.lines = {{{S("工單單號"), S("W2")}, {S("印件代號"), S("P2")}, {S("數量"), S("392")}, {S("單價"), S("25")},
                {S("小計"), S("9800")}, {S("送清"), S("Y")}}};
    const QString n = deliveries::save(d, SaveRequest::forNew());
    insertRow(S("發票列印作業"), {S("發票號碼"), S("送貨單號"), S("列印"), S("作廢")}, {S("AB10000001"), n, S("Y"), S("N")});
    const auto stored = [&n] {
        return joinedRows(S("select 合計, '/', 稅額, '/', 總計, '/', 備註1 from 送貨資料 where 送貨單號 = ?"), {n})
               + QLatin1Char('|') + joinedRows(S("select 數量, '/', 小計 from 送貨明細資料 where 送貨單號 = ?"), {n})
               + QLatin1Char('|') + stock("P2");
    };
    const QString before = stored();
    ASSERT_EQ(before, S("9800/490/10290/|392/9800|-342"));

    MessageRecorder msgs;
    frm送貨作業系統 f;
    openOn(f, n);
    edit(f, 1, 4, S("385"));
    ASSERT_EQ(totals(f), S("9625/481/10106"));
    EXPECT_FALSE(f.SaveRecord(true));
    EXPECT_TRUE(msgs.saw(deliveries::printedInvoiceChangeRefusal({S("AB10000001")}), S("警告"))) << msgs.said();
    EXPECT_FALSE(msgs.saw(S("資料更新完畢!")));
    EXPECT_EQ(stored(), before);
    // The change stays on screen for the clerk to take back.
    EXPECT_EQ(totals(f), S("9625/481/10106"));

    edit(f, 1, 4, S("392"));
    f.txt備註[0]->setText(S("月底付款"));
    msgs.clear();
    EXPECT_TRUE(f.SaveRecord(true));
    EXPECT_TRUE(msgs.saw(S("資料更新完畢!"))) << msgs.said();
    EXPECT_EQ(stored(), S("9800/490/10290/月底付款|392/9800|-342"));
    EXPECT_EQ(text(S("select 送貨單號 from 發票列印作業 where 發票號碼 = 'AB10000001'")), n);
}

// A new note saved as the line is cut with its commit's answer on the way
// back: numbered by the store, it is stored once, and once the server
// answers the form shows that note, whatever another workstation wrote over
// it or saved after it meanwhile (or, not stored, the note as typed, which
// one more F8 stores once).
TEST_F(DeliveryForm, ANewNoteWhoseCommitsAnswerTheLineLostIsStoredOnce)
{
    if (!onServer())
        GTEST_SKIP() << "a commit's answer is lost on a line to a server";
    for (const auto then : {CommitCut::Then::Committed, CommitCut::Then::Ended}) {
        const bool stored = then == CommitCut::Then::Committed;
        SCOPED_TRACE(stored ? "committed" : "ended");
        db::execute(S("delete from 產品出庫資料"));
        db::execute(S("delete from 送貨明細資料"));
        db::execute(S("delete from 送貨資料"));
        db::execute(S("update 產品資料 set 庫存 = '100' where 產品代號 = 'P1'"));
        MessageRecorder msgs;
        msgs.setFallback(vbNo);
        frm送貨作業系統 f;
        open(f);
        f.txt客戶代號->setText(S("C001"));
        pressEnter(f.txt客戶代號);
        typeLine(f, 1, "W1", "P1", "10", "0", "2", "N");
        f.txt備註[0]->setFocus();
        const auto meanwhile = [&](CommitCut &cut) {
            f.ToolbarClick(S("save"));
            EXPECT_TRUE(msgs.saw(UnsettledWrite::stillUntoldText())) << msgs.said();
            if (!stored)
                return;
            cut.asAnotherWorkstation(S("update 送貨資料 set 備註1 = '別人改' where 送貨單號 = '113050001'"));
            cut.asAnotherWorkstation(S("insert into 送貨資料 (送貨單號, 送貨日期, 客戶代號, 請款年月) "
                                       "values ('113050002', '1130502', 'C002', '11305')"));
        };
        ASSERT_TRUE(runWithCommitLost(
            msgs, {S("送貨資料"), then, [&] { key(Qt::Key_F8); }, UnsettledWrite::lostSaveText(), meanwhile,
                   stored ? UnsettledWrite::savedText(S("113050001")) : UnsettledWrite::notSavedText()}));
        if (stored) {
            EXPECT_EQ(f.ModeWord, kModeEdit);
            EXPECT_EQ(f.txt送貨單號->text(), S("113050001"));
            EXPECT_EQ(f.txt客戶代號->text(), S("C001"));
            EXPECT_EQ(f.txt備註[0]->text(), S("別人改"));
            EXPECT_FALSE(f.RecordChanged());
        } else {
            EXPECT_TRUE(f.RecordChanged());
            f.txt備註[0]->setFocus();
            msgs.clear();
            key(Qt::Key_F8);
            EXPECT_TRUE(msgs.saw(S("資料儲存完畢!"))) << msgs.said();
        }
        EXPECT_EQ(countRows(S("送貨資料"), S("客戶代號 = 'C001'")), 1);
        EXPECT_EQ(stock("P1"), S("90"));
    }
}
