// The invoice form: a new invoice with its proposal, the save's checks in
// their order, the totals, the lines and their look-ups, a printed invoice
// that may only be voided, the moves, and the invoice made from a delivery
// note through the delivery form's button.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QPointer>

#include "core/control_locks.h"
#include "core/main_form.h"
#include "core/permissions.h"
#include "core/picker_form.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "invoices/invoice_form.h"
#include "invoices/invoice_print.h"
#include "invoices/invoice_settings_dialog.h"
#include "invoices/invoice_store.h"
#include "invoices/multi_invoice_dialog.h"
#include "invoices/register_invoices.h"
#include "platform/db/db.h"
#include "platform/report/preview.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"
#include "sales/delivery_form.h"
#include "sales/delivery_store.h"
#include "core/unsettled_write.h"
#include "tests/support/commit_cut.h"
#include "tests/support/held_turn.h"
#include "tests/support/print_fixture.h"
#include "tests/support/server_database.h"

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }


// 2024-05-03 (113-05-03, period 1130506): customer C001 (5 %), product P1
// at 12.5, the period's run from AB10000000.
class InvoiceForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        resetWorkFormRegistry();
        setTodayForTests(QDate(2024, 5, 3));
        insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱"), S("發票稅率"), S("統一編號")},
                  {S("C001"), S("大華"), 5, S("12345678")});
        insertRow(S("產品資料"), {S("產品代號"), S("產品名稱"), S("售價"), S("庫存")},
                  {S("P1"), S("貼紙"), 12.5, 100});
        insertRow(S("發票月份資料"), {S("發票月份"), S("發票號碼")}, {S("1130506"), S("AB10000000")});
    }
    void TearDown() override
    {
        resetWorkFormRegistry();
        setTodayForTests(QDate());
        resetSharedValues();
    }
    static void open(frm發票列印作業 &f)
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
    static void enter(QLineEdit *box)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
    }
    // An edit of a cell as the user ends it: the sheet's own path.
    static void edit(frm發票列印作業 &f, int row, int col, const QString &text)
    {
        f.fml明細->setActiveCell(row, col);
        QString t = text;
        if (f.fml明細->editEnding(row, col, t))
            f.fml明細->setTextRC(row, col, t);
    }
    static void typeLine(frm發票列印作業 &f, int row, const char *name, const char *qty, const char *price)
    {
        edit(f, row, 2, S(name));
        edit(f, row, 3, S(qty));
        edit(f, row, 4, S(price));
    }
    // A new invoice for C001 with one line of the amount.
    static void fill(frm發票列印作業 &f, const char *amount = "100")
    {
        f.txt客戶代號->setText(S("C001"));
        enter(f.txt客戶代號);
        typeLine(f, 1, "貼紙", "1", amount);
    }
    static QString totals(frm發票列印作業 &f)
    {
        return f.lbl合計->text() + QLatin1Char('/') + f.lbl稅額->text() + QLatin1Char('/') + f.lbl總計->text();
    }
    static QString text(const QString &sql, const QVariantList &params = {}) { return db::scalar(sql, params).toString(); }
    static void stored(const char *number, const char *date, const char *time, const char *printed = "N",
                       const QString &note = QString())
    {
        insertRow(S("發票列印作業"),
                  {S("發票號碼"), S("建檔日期"), S("建檔時間"), S("發票月份"), S("客戶代號"), S("統一編號"), S("課稅別"),
                   S("作廢"), S("合計"), S("稅額"), S("總計"), S("內稅"), S("列印"), S("送貨單號")},
                  {S(number), S(date), S(time), S("1130506"), S("C001"), S("12345678"), S("應稅"), S("N"), 100, 5, 105,
                   S("0"), S(printed), note});
        insertRow(S("發票明細"), {S("發票號碼"), S("序"), S("品名代號"), S("發票品名"), S("數量"), S("單價"), S("金額")},
                  {S(number), 1, S("P1"), S("貼紙"), 8, 12.5, 100});
    }

    TempDataFolder data;
};

}  // namespace

TEST_F(InvoiceForm, ANewInvoiceTakesTodayThePeriodAndTheProposalOrTheNewestInvoicesDate)
{
    MessageRecorder msgs;
    {
        frm發票列印作業 f;
        open(f);
        EXPECT_TRUE(msgs.shown().empty());
        EXPECT_EQ(f.ModeWord, kModeNew);
        EXPECT_EQ(f.txt發票號碼->text(), S("AB10000000"));
        EXPECT_EQ(f.txt建檔日期->text(), S("113-05-03"));
        EXPECT_EQ(f.txt發票月份->text(), S("1130506"));
        EXPECT_TRUE(QRegularExpression(S("^\\d\\d:\\d\\d$")).match(f.lbl建檔時間->text()).hasMatch());
        EXPECT_EQ(f.cbo作廢->currentText(), S("N"));
        EXPECT_EQ(f.cbo課稅別->currentText(), S("應稅"));
        EXPECT_FALSE(f.chk內稅->isChecked());
        EXPECT_EQ(QApplication::focusWidget(), f.txt發票號碼);
        // 修改 on an empty table.
        f.Toolbar1->buttonClicked(S("edit"));
        EXPECT_TRUE(msgs.saw(S("資料庫無任何資料, 請先新增資料!"), S("訊息")));
    }
    stored("AB10000004", "113-05-01", "10:00");
    msgs.clear();
    frm發票列印作業 f;
    open(f);
    EXPECT_EQ(f.txt發票號碼->text(), S("AB10000005"));
    EXPECT_EQ(f.txt建檔日期->text(), S("113-05-01"));
    // The form stands on the newest invoice for the keys that act on one.
    EXPECT_EQ(f.CurrentCode(), S("AB10000004"));
}

TEST_F(InvoiceForm, WithTheRunUsedUpANewInvoiceAsksForTheNextRun)
{
    QString n = S("AB10000000");
    for (int i = 0; i < invoices::kRunLength; ++i, n = invoices::SuccessorNumber(n))
        insertRow(S("發票列印作業"), {S("發票號碼"), S("發票月份"), S("建檔日期")}, {n, S("1130506"), S("113-05-02")});
    // A number skipped earlier stays skipped.
    db::execute(S("delete from 發票列印作業 where 發票號碼 = 'AB10000017'"));
    MessageRecorder msgs;
    frm發票列印作業 f;
    open(f);
    EXPECT_TRUE(msgs.saw(invoices::kNoTrackMessage, invoices::kNumberingTitle));
    EXPECT_TRUE(f.txt發票號碼->text().isEmpty());
}

// The issue's case: a new invoice dated back into the last period keeps the
// proposal of today's, which the save refuses as outside the period's runs.
TEST_F(InvoiceForm, TheProposalFollowsThePeriodWhileTheNumberBoxHoldsItATypedNumberStays)
{
    insertRow(S("發票月份資料"), {S("發票月份"), S("發票號碼")}, {S("1130304"), S("CD20000000")});
    insertRow(S("發票列印作業"), {S("發票號碼"), S("發票月份"), S("建檔日期"), S("建檔時間")},
              {S("CD20000004"), S("1130304"), S("113-04-20"), S("10:00")});
    MessageRecorder msgs;
    frm發票列印作業 f;
    open(f);
    ASSERT_EQ(f.txt發票號碼->text(), S("AB10000000"));

    // Dated into March-April: that period's next number; the date stays the clerk's.
    f.txt建檔日期->setText(S("113-04-25"));
    enter(f.txt建檔日期);
    EXPECT_EQ(f.txt發票月份->text(), S("1130304"));
    EXPECT_EQ(f.txt發票號碼->text(), S("CD20000005"));
    EXPECT_EQ(f.txt建檔日期->text(), S("113-04-25"));
    // The period typed into its box, into one without runs and back: only a
    // whole period proposes, and one without runs proposes nothing, unsaid.
    f.txt發票月份->selectAll();
    QTest::keyClicks(f.txt發票月份, S("1130102"));
    EXPECT_EQ(f.txt發票號碼->text(), QString());
    f.txt發票月份->selectAll();
    QTest::keyClicks(f.txt發票月份, S("1130304"));
    EXPECT_EQ(f.txt發票號碼->text(), S("CD20000005"));
    EXPECT_TRUE(msgs.shown().empty()) << msgs.said();

    // Saved under it: the period's run goes on, today's is untouched.
    fill(f);
    msgs.answer(vbOK);  // 資料儲存完畢!
    msgs.answer(vbNo);  // 確定要列印嗎?
    key(Qt::Key_F8);
    ASSERT_TRUE(msgs.saw(S("資料儲存完畢!"), S("資料儲存"))) << msgs.said();
    EXPECT_EQ(text(S("select 發票月份 || '/' || 建檔日期 from 發票列印作業 where 發票號碼 = 'CD20000005'")),
              S("1130304/113-04-25"));
    EXPECT_EQ(f.txt發票號碼->text(), S("AB10000000"));

    // A number the clerk typed stays whatever the period.
    f.txt發票號碼->setText(S("CD20000100"));
    f.txt建檔日期->setText(S("113-04-26"));
    enter(f.txt建檔日期);
    EXPECT_EQ(f.txt發票月份->text(), S("1130304"));
    EXPECT_EQ(f.txt發票號碼->text(), S("CD20000100"));

    // A stored invoice (the newest) moved to another period keeps its number.
    msgs.setFallback(vbNo);  // 此筆資料已修改, 是否先儲存?
    f.Toolbar1->buttonClicked(S("edit"));
    ASSERT_EQ(f.txt發票號碼->text(), S("CD20000005"));
    f.txt建檔日期->setText(S("113-05-02"));
    enter(f.txt建檔日期);
    EXPECT_EQ(f.txt發票月份->text(), S("1130506"));
    EXPECT_EQ(f.txt發票號碼->text(), S("CD20000005"));
}

TEST_F(InvoiceForm, TheSaveChecksInTheirOrderWithTheirMessages)
{
    // Another period with a run: a new invoice moved into it takes its proposal.
    insertRow(S("發票月份資料"), {S("發票月份"), S("發票號碼")}, {S("1130304"), S("AB20000000")});
    const struct {
        const char *what, *date, *period, *taxId;
        bool lines;
        std::vector<int> answers;
        QString message;
        const char *title;
        const char *focus;
    } cases[] = {
        {"no tax id", "113-05-03", "1130506", "", true, {}, invoices::kRequiredMessage, "錯誤", "txt統一編號"},
        {"no line", "113-05-03", "1130506", "12345678", false, {}, invoices::kRequiredMessage, "錯誤", "fml明細"},
        {"a short date", "113-5-03", "1130506", "12345678", true, {}, invoices::kDateLengthMessage, "錯誤",
         "txt建檔日期"},
        {"no such day", "113-02-30", "1130506", "12345678", true, {}, invoices::kDateMessage, "錯誤", "txt建檔日期"},
        {"slashes", "113/05/03", "1130506", "12345678", true, {}, invoices::kDateMessage, "錯誤", "txt建檔日期"},
        {"another period, No", "113-05-03", "1130304", "12345678", true, {vbNo}, S("建檔日期與發票月份不符,是否繼續?"),
         "詢問", "txt發票月份"},
        {"a nine-digit tax id, No", "113-05-03", "1130506", "123456789", true, {vbNo}, S("統一編號不是8碼,是否繼續?"),
         "詢問", "txt統一編號"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MessageRecorder msgs;
        for (int a : c.answers)
            msgs.answer(a);
        frm發票列印作業 f;
        open(f);
        if (c.lines)
            fill(f);
        else {
            f.txt客戶代號->setText(S("C001"));
            enter(f.txt客戶代號);
        }
        f.txt建檔日期->setText(S(c.date));
        f.txt發票月份->setText(S(c.period));
        f.txt統一編號->setText(S(c.taxId));
        msgs.clear();
        key(Qt::Key_F8);
        ASSERT_FALSE(msgs.shown().empty());
        EXPECT_EQ(msgs.shown().back().text, c.message);
        EXPECT_EQ(msgs.shown().back().title, S(c.title));
        // Where the missing value is typed: its box, or the first line's first cell.
        if (S(c.focus) == S("fml明細")) {
            EXPECT_EQ(QApplication::focusWidget(), f.fml明細->view());
            EXPECT_EQ(f.fml明細->row(), 1);
            EXPECT_EQ(f.fml明細->col(), 1);
        } else {
            EXPECT_EQ(QApplication::focusWidget(), f.box(S(c.focus)));
        }
        EXPECT_EQ(countRows(S("發票列印作業")), 0);
    }
    // The required message is a warning.
    MessageRecorder msgs;
    frm發票列印作業 f;
    open(f);
    key(Qt::Key_F8);
    EXPECT_EQ(msgs.shown().back().style & 0xF0, vbExclamation);

    // A code never looked up that names no customer is refused naming it,
    // again and again, and stays in its box for the clerk to put right.
    fill(f);
    f.txt客戶代號->setText(S("C999"));
    for (int i = 0; i < 2; ++i) {
        msgs.clear();
        key(Qt::Key_F8);
        EXPECT_TRUE(msgs.saw(UnknownPartyCodeMessage(S("客戶代號"), S("C999")), S("錯誤")));
        EXPECT_EQ(QApplication::focusWidget(), f.txt客戶代號);
        EXPECT_EQ(f.txt客戶代號->selectedText(), S("C999"));
    }

    // Both questions answered Yes: saved as typed, then a fresh invoice.
    f.txt客戶代號->setText(S("C001"));
    enter(f.txt客戶代號);
    f.txt發票號碼->setText(S("AB20000000"));
    f.txt發票月份->setText(S("1130304"));
    f.txt統一編號->setText(S("123456789"));
    msgs.clear();
    msgs.answer(vbYes);
    msgs.answer(vbYes);
    msgs.answer(vbOK);  // 資料儲存完畢!
    msgs.answer(vbNo);  // 確定要列印嗎?
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(S("資料儲存完畢!"), S("資料儲存")));
    EXPECT_TRUE(msgs.saw(S("確定要列印嗎?"), S("詢問")));
    EXPECT_EQ(text(S("select 發票月份 || '/' || 統一編號 || '/' || 列印 from 發票列印作業 where 發票號碼 = 'AB20000000'")),
              S("1130304/123456789/N"));
    EXPECT_EQ(f.ModeWord, kModeNew);
    // Filed under the period typed: this period's run is untouched.
    EXPECT_EQ(f.txt發票號碼->text(), S("AB10000000"));
}

// The issue's case: AB10000000 issued and AB10009999 (one wrong digit)
// stored before such numbers were refused. The proposal goes on in the run;
// a number outside it, typed new or renumbered, is refused naming the run
// with the focus in its box; the stray invoice itself may still be voided.
TEST_F(InvoiceForm, ANumberOutsideThePeriodsRunIsRefusedAndAStrayOneStoredBlocksNothing)
{
    stored("AB10000000", "113-05-01", "09:00");
    stored("AB10009999", "113-05-02", "09:00");
    const auto outside = [](const char *number) {
        return S("發票號碼 %1 不在本期的字軌範圍內 (AB10000000~AB10000249)!").arg(S(number));
    };
    MessageRecorder msgs;
    frm發票列印作業 f;
    open(f);
    EXPECT_TRUE(msgs.shown().empty()) << msgs.said();
    EXPECT_EQ(f.txt發票號碼->text(), S("AB10000001"));

    fill(f);
    f.txt發票號碼->setText(S("AB10009998"));
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(outside("AB10009998"), S("儲存錯誤"))) << msgs.said();
    EXPECT_EQ(QApplication::focusWidget(), f.txt發票號碼);
    EXPECT_EQ(f.txt發票號碼->selectedText(), S("AB10009998"));
    EXPECT_EQ(countRows(S("發票列印作業")), 2);
    EXPECT_EQ(f.ModeWord, kModeNew);

    // Mended to the proposal: saved, and the next one goes on.
    f.txt發票號碼->setText(S("AB10000001"));
    msgs.clear();
    msgs.answer(vbOK);  // 資料儲存完畢!
    msgs.answer(vbNo);  // 確定要列印嗎?
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(S("資料儲存完畢!"), S("資料儲存"))) << msgs.said();
    EXPECT_EQ(f.txt發票號碼->text(), S("AB10000002"));

    // Renumbered out of the run: refused under the update's title.
    f.OpenInvoiceForEdit(S("AB10000001"));
    msgs.clear();
    msgs.answer(vbYes);
    QTest::mouseClick(f.txt發票號碼, Qt::LeftButton);
    ASSERT_TRUE(msgs.saw(S("確定修改發票號碼?"), S("詢問")));
    f.txt發票號碼->setText(S("AB10009997"));
    msgs.answer(vbYes);  // 確定更新此筆資料?
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(outside("AB10009997"), S("更新錯誤"))) << msgs.said();
    EXPECT_EQ(QApplication::focusWidget(), f.txt發票號碼);
    EXPECT_EQ(countRows(S("發票列印作業"), S("發票號碼 = 'AB10000001'")), 1);
    EXPECT_EQ(countRows(S("發票列印作業"), S("發票號碼 = 'AB10009997'")), 0);

    // The stray invoice voided under its own number.
    frm發票列印作業 g;
    open(g);
    g.OpenInvoiceForEdit(S("AB10009999"));
    g.cbo作廢->setCurrentIndex(1);
    msgs.clear();
    msgs.answer(vbYes);
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(S("資料更新完畢!"), S("資料更新"))) << msgs.said();
    EXPECT_EQ(text(S("select 作廢 from 發票列印作業 where 發票號碼 = 'AB10009999'")), S("Y"));
}

TEST_F(InvoiceForm, TotalsAtTheFixedRateByTaxKindAndIncludedTax)
{
    const struct {
        const char *amounts[2];
        int kind;
        bool included;
        const char *totals;
        bool includedAfter;
    } cases[] = {
        {{"50", nullptr}, 0, false, "50/3/53", false},
        {{"30", nullptr}, 0, false, "30/2/32", false},
        {{"1000", "234"}, 0, false, "1234/62/1296", false},
        {{"1000", "234"}, 0, true, "1175/59/1234", true},
        {{"21", nullptr}, 0, true, "20/1/21", true},
        {{"105", nullptr}, 0, true, "100/5/105", true},
        {{"1000", "234"}, 1, true, "1234/0/1234", false},  // 零稅率 unticks 內稅
        {{"1000", "234"}, 2, false, "1234/0/1234", false},
        {{nullptr, nullptr}, 0, false, "0/0/0", false},
    };
    MessageRecorder msgs;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.totals);
        frm發票列印作業 f;
        open(f);
        for (int i = 0; i < 2 && c.amounts[i]; ++i) {
            typeLine(f, i + 1, "貼紙", "1", "1");
            edit(f, i + 1, 5, S(c.amounts[i]));
        }
        f.chk內稅->setChecked(c.included);
        f.cbo課稅別->setCurrentIndex(c.kind);
        f.TaxKindChosen();
        EXPECT_EQ(totals(f), S(c.totals));
        EXPECT_EQ(f.chk內稅->isChecked(), c.includedAfter);
    }
    // The customer's own rate changes neither the invoice's tax nor another form's.
    db::execute(S("update 客戶資料 set 發票稅率 = 10"));
    frm發票列印作業 f;
    open(f);
    fill(f, "50");
    EXPECT_EQ(totals(f), S("50/3/53"));
    EXPECT_DOUBLE_EQ(shared().TaxRate, 0.0);
}

TEST_F(InvoiceForm, LinesTakeTheProductLookedUpAndRefuseANumberTooLong)
{
    MessageRecorder msgs;
    frm發票列印作業 f;
    open(f);
    edit(f, 1, 1, S("p1"));
    EXPECT_EQ(f.fml明細->textRC(1, 1), S("P1"));
    EXPECT_EQ(f.fml明細->textRC(1, 2), S("貼紙"));
    EXPECT_EQ(f.fml明細->textRC(1, 4), S("12.5"));
    edit(f, 1, 3, S("3"));
    EXPECT_EQ(f.fml明細->textRC(1, 5), S("38"));  // 37.5 away from zero
    EXPECT_EQ(totals(f), S("38/2/40"));
    EXPECT_EQ(f.lineSheet()->LineCount, 1);

    // An unknown code opens the picker on it; cancelled, the cell keeps its code.
    int pickers = 0;
    {
        ModalAnswerer cancel([&pickers](QDialog *) { ++pickers; });
        edit(f, 1, 1, S("NOPE"));
    }
    QApplication::setActiveWindow(&f);
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(f.fml明細->textRC(1, 1), S("P1"));

    // A code's letters are capitals as they are typed.
    f.fml明細->setActiveCell(2, 1);
    f.fml明細->view()->setFocus();
    for (const char ch : {'p', '2'})
        QTest::keyClick(QApplication::focusWidget(), ch);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), S("P2"));
    QTest::keyClick(editor, Qt::Key_Escape);

    // A number too long is refused and the cell keeps its value (Mend 22).
    edit(f, 1, 3, S("12345678901"));
    EXPECT_TRUE(msgs.saw(S("最多只可輸入10個字!"), S("訊息")));
    EXPECT_EQ(f.fml明細->textRC(1, 3), S("3"));
    // A code too long is cut, with its message, and not looked up.
    msgs.clear();
    edit(f, 2, 1, S("ABCDEFGHIJKLMNOPQRSTUV"));
    EXPECT_TRUE(msgs.saw(S("最多只可輸入20個字!"), S("訊息")));
    EXPECT_EQ(f.fml明細->textRC(2, 1), S("ABCDEFGHIJKLMNOPQRST"));

    // Delete takes a code and its description together.
    f.fml明細->setFocus();
    f.fml明細->setActiveCell(1, 1);
    QTest::keyClick(f.fml明細->view(), Qt::Key_Delete);
    EXPECT_TRUE(f.fml明細->textRC(1, 1).isEmpty());
    EXPECT_TRUE(f.fml明細->textRC(1, 2).isEmpty());

    // A counted line without its description is refused at save.
    f.txt客戶代號->setText(S("C001"));
    enter(f.txt客戶代號);
    msgs.clear();
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(invoices::kLinesMessage, S("訊息")));
    EXPECT_EQ(countRows(S("發票列印作業")), 0);
    EXPECT_EQ(QApplication::focusWidget(), f.fml明細->view());
    EXPECT_EQ(f.fml明細->row(), 1);
    EXPECT_EQ(f.fml明細->col(), 2);  // the description the line lacks
}

TEST_F(InvoiceForm, APrintedInvoiceMayOnlyBeVoidedAndIsNeverDeleted)
{
    stored("AB10000001", "113-05-01", "09:00", "Y");
    stored("AB10000002", "113-05-02", "09:00", "N");
    MessageRecorder msgs;
    frm發票列印作業 f;
    open(f);
    f.OpenInvoiceForEdit(S("AB10000001"));
    EXPECT_EQ(QApplication::focusWidget(), f.cbo作廢);
    EXPECT_FALSE(IsLocked(f.cbo作廢));
    for (const char *name : {"txt建檔日期", "txt發票月份", "txt客戶代號", "txt統一編號", "txt備註1", "txt備註3"})
        EXPECT_TRUE(IsLocked(f.box(S(name)))) << name;
    EXPECT_TRUE(IsLocked(f.cbo課稅別));
    EXPECT_FALSE(f.chk內稅->isEnabled());
    EXPECT_FALSE(f.scmd客戶代號->isEnabled());
    EXPECT_FALSE(f.fml明細->isEnabled());
    EXPECT_FALSE(f.scmd輔助->isEnabled());
    // No rename question on a printed invoice.
    QTest::mouseClick(f.txt發票號碼, Qt::LeftButton);
    EXPECT_TRUE(msgs.shown().empty());

    // Voided and saved: 列印 stays, and so does everything else.
    f.cbo作廢->setCurrentIndex(1);
    msgs.answer(vbYes);
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(S("確定更新此筆資料?"), S("詢問")));
    EXPECT_TRUE(msgs.saw(S("資料更新完畢!"), S("資料更新")));
    EXPECT_EQ(text(S("select 作廢 || 列印 || cast(總計 as integer) from 發票列印作業 where 發票號碼 = 'AB10000001'")), S("YY105"));
    EXPECT_EQ(countRows(S("發票明細"), S("發票號碼 = 'AB10000001'")), 1);

    msgs.clear();
    key(Qt::Key_F3);
    EXPECT_TRUE(msgs.saw(invoices::kPrintedDeleteRefusal, S("警告")));
    EXPECT_EQ(countRows(S("發票列印作業")), 2);

    // The next invoice is not printed: every box is editable again.
    key(Qt::Key_PageDown);
    EXPECT_EQ(f.txt發票號碼->text(), S("AB10000002"));
    EXPECT_FALSE(IsLocked(f.txt建檔日期));
    EXPECT_FALSE(IsLocked(f.cbo課稅別));
    EXPECT_TRUE(f.fml明細->isEnabled());
    EXPECT_TRUE(f.chk內稅->isEnabled());
    EXPECT_TRUE(IsLocked(f.txt發票號碼));
}

// The copy that leaves the shop is marked: an invoice printed or saved as a
// PDF from the preview the save offers, or from the print panel's preview,
// is printed (only voided from then on, never deleted); a preview closed
// without either leaves it to be mended.
TEST_F(InvoiceForm, AnInvoiceIsMarkedPrintedOnceOnPaperOrInAFileNotForAPreviewClosed)
{
    QTemporaryDir dir;
    enum class Out { Close, Paper, Pdf };
    const struct {
        const char *what;
        Out out;
        bool marked;
    } cases[] = {{"preview closed", Out::Close, false},
                 {"printed from the preview", Out::Paper, true},
                 {"saved from the preview as a PDF", Out::Pdf, true}};
    // A file name of its own each time: an existing file would be asked about.
    int files = 0;
    const auto answer = [&dir, &files](Out out) {
        return [&dir, &files, out](QDialog *d) {
            if (auto *p = dynamic_cast<report::PreviewDialog *>(d)) {
                if (out == Out::Paper)
                    p->printPages();
                else if (out == Out::Pdf)
                    p->savePdf();
                p->accept();
            } else if (auto *printer = qobject_cast<QPrintDialog *>(d)) {
                printToPdf(printer, dir.filePath(S("paper.pdf")));
            } else if (auto *file = qobject_cast<QFileDialog *>(d)) {
                file->findChild<QLineEdit *>(S("fileNameEdit"))->setText(dir.filePath(S("invoice%1.pdf").arg(++files)));
                static_cast<QDialog *>(file)->accept();
            }
        };
    };
    // A closed preview may leave no box focused: the key goes to the form.
    const auto press = [](frm發票列印作業 &form, Qt::Key k) {
        QApplication::setActiveWindow(&form);
        QWidget *w = QApplication::focusWidget();
        QTest::keyClick(w ? w : &form, k);
        QApplication::processEvents();
    };
    const auto mark = [](const QString &number) {
        return text(S("select 列印 from 發票列印作業 where 發票號碼 = ?"), {number});
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MessageRecorder msgs;
        frm發票列印作業 f;
        open(f);
        // The save's 確定要列印嗎? 是.
        const QString number = f.txt發票號碼->text();
        fill(f);
        msgs.answer(vbOK);
        msgs.answer(vbYes);
        {
            ModalAnswerer modal(answer(c.out));
            press(f, Qt::Key_F8);
            EXPECT_GE(modal.count(), 1);
        }
        EXPECT_EQ(mark(number), c.marked ? S("Y") : S("N"));
        f.OpenInvoiceForEdit(number);
        EXPECT_EQ(f.LinesEditable, !c.marked);
        EXPECT_EQ(IsLocked(f.txt建檔日期), c.marked);
        msgs.clear();
        msgs.answer(vbYes);
        press(f, Qt::Key_F3);
        EXPECT_EQ(msgs.saw(invoices::kPrintedDeleteRefusal, S("警告")), c.marked) << msgs.said();
        EXPECT_EQ(countRows(S("發票列印作業"), S("發票號碼 = ?"), {number}), c.marked ? 1 : 0);

        // The print panel's 預覽列印 on the invoice shown.
        const QString shown = invoices::ProposeNumber(S("1130506")).number;
        stored(shown.toUtf8().constData(), "113-05-01", "09:00");
        frm發票列印作業 g;
        open(g);
        g.OpenInvoiceForEdit(shown);
        press(g, Qt::Key_F4);
        ASSERT_EQ(g.ModeWord, kModePrint);
        msgs.clear();
        {
            ModalAnswerer modal(answer(c.out));
            g.ssc預覽列印->click();
            EXPECT_GE(modal.count(), 1);
        }
        EXPECT_EQ(mark(shown), c.marked ? S("Y") : S("N"));
        EXPECT_EQ(g.LinesEditable, !c.marked);
        // The mark is the program's: nothing typed, nothing asked.
        EXPECT_TRUE(msgs.shown().empty()) << msgs.said();
        EXPECT_FALSE(g.RecordChanged());
    }
}

// The invoice on the record panel printed from the print panel is shown
// afresh, locked as printed; what was typed into it meanwhile is asked
// about first, as every reshow asks.
TEST_F(InvoiceForm, ThePrintsReshowAsksAboutAChangeHeldBehindThePrintPanel)
{
    QTemporaryDir dir;
    int n = 0;
    for (const int answer : {int(vbCancel), int(vbNo), int(vbYes)}) {
        SCOPED_TRACE(answer);
        const QString number = S("AB1000001%1").arg(++n);
        stored(number.toUtf8().constData(), "113-05-01", "09:00");
        MessageRecorder msgs;
        frm發票列印作業 f;
        open(f);
        f.OpenInvoiceForEdit(number);
        f.txt備註[0]->setFocus();
        QTest::keyClicks(f.txt備註[0], "memo");
        key(Qt::Key_F4);
        ASSERT_EQ(f.ModeWord, kModePrint);
        msgs.answer(answer);
        msgs.setFallback(vbOK);
        printedBy([&] { f.PrintInvoiceSelection(false, {S("-8"), number}); },
                  [&](QDialog *d) {
                      if (auto *printDialog = qobject_cast<QPrintDialog *>(d))
                          printToPdf(printDialog, dir.filePath(number + S(".pdf")));
                  });
        EXPECT_EQ(text(S("select 列印 || coalesce(備註1, '') from 發票列印作業 where 發票號碼 = ?"), {number}), S("Y"));
        ASSERT_FALSE(msgs.shown().empty());
        EXPECT_EQ(msgs.shown().front().text, kSaveChangesQuestion) << msgs.said();
        if (answer == vbCancel) {
            EXPECT_EQ(f.txt備註[0]->text(), S("memo"));
            EXPECT_TRUE(f.RecordChanged());
            continue;
        }
        // A printed invoice takes no change but its void flag: 是 is refused in those words.
        if (answer == vbYes) {
            EXPECT_TRUE(msgs.saw(invoices::kPrintedChangeRefusal)) << msgs.said();
        }
        EXPECT_FALSE(msgs.saw(kChangedElsewhereMessage)) << msgs.said();
        EXPECT_TRUE(f.txt備註[0]->text().isEmpty());
        EXPECT_TRUE(IsLocked(f.txt備註[0]));
        EXPECT_FALSE(f.RecordChanged());
    }
}

TEST_F(InvoiceForm, AnInvoicePrintedElsewhereSinceItWasShownIsRefusedAndShownAsStored)
{
    stored("AB10000001", "113-05-01", "09:00");
    MessageRecorder msgs;
    frm發票列印作業 a;
    open(a);
    a.OpenInvoiceForEdit(S("AB10000001"));
    ASSERT_TRUE(a.LinesEditable);
    // Another workstation prints it while A edits.
    ASSERT_EQ(invoiceprint::markPrinted(invoiceprint::printRows({S("-8"), S("AB10000001")})).printed,
              QStringList{S("AB10000001")});
    a.txt備註[0]->setText(S("A"));
    edit(a, 1, 5, S("300"));
    msgs.answer(vbYes);
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(invoices::kPrintedChangeRefusal, S("更新錯誤"))) << msgs.last().toStdString();
    EXPECT_EQ(text(S("select 備註1 || '/' || cast(總計 as integer) || '/' || 列印 from 發票列印作業")), S("/105/Y"));
    EXPECT_EQ(text(S("select cast(金額 as integer) from 發票明細")), S("100"));
    // The invoice as stored, printed: only 作廢 may change.
    EXPECT_EQ(a.ModeWord, kModeEdit);
    EXPECT_TRUE(a.txt備註[0]->text().isEmpty());
    EXPECT_EQ(a.fml明細->textRC(1, 5), S("100"));
    EXPECT_FALSE(a.LinesEditable);
    EXPECT_TRUE(IsLocked(a.txt備註[0]));
    EXPECT_FALSE(IsLocked(a.cbo作廢));

    a.cbo作廢->setCurrentIndex(1);
    msgs.clear();
    msgs.answer(vbYes);
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(S("資料更新完畢!"), S("資料更新")));
    EXPECT_EQ(text(S("select 作廢 || 列印 || cast(總計 as integer) from 發票列印作業")), S("YY105"));
}

// AB10000001 issued for a note and voided, AB10000002 issued for it: the
// edit that makes AB10000001 valid again is refused naming AB10000002,
// printed or not, and AB10000001 stays void.
TEST_F(InvoiceForm, AVoidInvoiceIsNotMadeValidAgainWhileItsNoteHasAValidOne)
{
    const QString n = S("1130500001");
    insertRow(S("送貨資料"), {S("送貨單號"), S("客戶代號"), S("發票號碼")}, {n, S("C001"), S("AB10000002")});
    for (const char *printed : {"N", "Y"}) {
        SCOPED_TRACE(printed);
        db::execute(S("delete from 發票明細"));
        db::execute(S("delete from 發票列印作業"));
        stored("AB10000001", "113-05-01", "09:00", printed, n);
        db::execute(S("update 發票列印作業 set 作廢 = 'Y' where 發票號碼 = 'AB10000001'"));
        stored("AB10000002", "113-05-02", "09:00", "N", n);
        MessageRecorder msgs;
        frm發票列印作業 f;
        open(f);
        f.OpenInvoiceForEdit(S("AB10000001"));
        ASSERT_EQ(f.cbo作廢->currentText(), S("Y"));
        f.cbo作廢->setCurrentIndex(f.cbo作廢->findText(S("N")));
        msgs.answer(vbYes);  // 確定更新此筆資料?
        key(Qt::Key_F8);
        EXPECT_TRUE(msgs.saw(invoices::noteInvoicedText(n, S("AB10000002")), S("更新錯誤"))) << msgs.said();
        EXPECT_EQ(text(S("select 作廢 from 發票列印作業 where 發票號碼 = 'AB10000001'")), S("Y"));
        EXPECT_EQ(text(S("select 發票號碼 from 送貨資料")), S("AB10000002"));
    }
}

TEST_F(InvoiceForm, MovesRenumberingAndDeletingFollowTheDateTimeAndNumberOrder)
{
    stored("AB10000009", "113-05-01", "09:00");
    stored("AB10000003", "113-05-02", "08:00");
    stored("AB10000005", "113-05-02", "08:00");
    MessageRecorder msgs;
    frm發票列印作業 f;
    open(f);
    f.Toolbar1->buttonClicked(S("edit"));
    EXPECT_EQ(f.txt發票號碼->text(), S("AB10000005"));
    EXPECT_EQ(f.txt建檔日期->text(), S("113-05-02"));
    EXPECT_EQ(f.lbl客戶簡稱->text(), S("大華"));
    EXPECT_EQ(totals(f), S("100/5/105"));
    EXPECT_EQ(f.fml明細->textRC(1, 2), S("貼紙"));
    key(Qt::Key_PageDown);
    EXPECT_TRUE(msgs.saw(S("目前的資料錄位置在最後一筆!"), S("訊息")));
    key(Qt::Key_PageUp);
    EXPECT_EQ(f.txt發票號碼->text(), S("AB10000003"));
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(f.txt發票號碼->text(), S("AB10000009"));

    // Renumbered after the question: the form goes to the first invoice.
    msgs.answer(vbYes);
    QTest::mouseClick(f.txt發票號碼, Qt::LeftButton);
    EXPECT_TRUE(msgs.saw(S("確定修改發票號碼?"), S("詢問")));
    f.txt發票號碼->setText(S("AB10000001"));
    msgs.answer(vbYes);
    key(Qt::Key_F8);
    EXPECT_EQ(countRows(S("發票列印作業"), S("發票號碼 = 'AB10000009'")), 0);
    EXPECT_EQ(countRows(S("發票明細"), S("發票號碼 = 'AB10000001'")), 1);
    EXPECT_EQ(f.txt發票號碼->text(), S("AB10000001"));

    // Deleted elsewhere: the next step lands on the newest.
    db::execute(S("delete from 發票列印作業 where 發票號碼 = 'AB10000001'"));
    key(Qt::Key_PageDown);
    EXPECT_EQ(f.txt發票號碼->text(), S("AB10000005"));

    // Deleting shows the newest that remains.
    msgs.answer(vbYes);
    key(Qt::Key_F3);
    EXPECT_TRUE(msgs.saw(S("資料刪除完畢!"), S("資料刪除")));
    EXPECT_EQ(f.txt發票號碼->text(), S("AB10000003"));
}

TEST_F(InvoiceForm, TheQueryPrintAndSettingsKeysOpenTheirPanelsAndTheCustomerKeyNeedsItsRight)
{
    MessageRecorder msgs;
    frm發票列印作業 f;
    open(f);
    key(Qt::Key_F2);
    EXPECT_EQ(f.ModeWord, kModeQuery);
    f.Toolbar1->buttonClicked(S("add"));
    showActive(&f);
    f.txt建檔日期->setFocus();
    key(Qt::Key_F4);
    EXPECT_EQ(f.ModeWord, kModePrint);
    // One invoice or a range: 列印全部 stays hidden, the range from the
    // current number to ten z, locked until 列印範圍 is chosen.
    EXPECT_TRUE(f.sopt條件設定[0]->isChecked());
    EXPECT_TRUE(f.sopt條件設定[1]->isHidden());
    EXPECT_EQ(f.txt列印範圍[1]->text(), QString(10, QLatin1Char('z')));
    EXPECT_TRUE(IsLocked(f.txt列印範圍[0]));
    f.ChoosePrintOption(2);
    EXPECT_FALSE(IsLocked(f.txt列印範圍[0]));
    // Nothing valid in the range: said, and nothing printed.
    f.txt列印範圍[0]->setText(S("ZZ00000000"));
    QTest::mouseClick(f.ssc預覽列印, Qt::LeftButton);
    EXPECT_TRUE(msgs.saw(S("查無任何資料!"), S("訊息")));
    {
        int dialogs = 0;
        ModalAnswerer settings([&dialogs](QDialog *d) {
            if (auto *s = dynamic_cast<frm發票列印作業_邊界設定 *>(d)) {
                ++dialogs;
                EXPECT_EQ(s->txt上->text(), S("450"));
                EXPECT_EQ(s->opt作業系統[0]->text(), S("版式1"));
                s->opt作業系統[1]->setChecked(true);
                s->scmd確定->click();
            }
        });
        f.Toolbar1->buttonClicked(S("設定"));
        EXPECT_EQ(dialogs, 1);
    }
    EXPECT_EQ(text(S("select 上邊界 || '/' || 左邊界 || '/' || 作業系統 || '/' || 不印時間 from 發票設定")), S("450/200/2/0"));
    f.Toolbar1->buttonClicked(S("add"));
    EXPECT_EQ(f.ModeWord, kModeNew);
    showActive(&f);
    f.txt建檔日期->setFocus();
    for (const char *rights : {"", "0", "x1"}) {
        shared().DetailRights[grp基本資料] = S(rights);
        msgs.clear();
        f.Toolbar2->buttonClicked(S("客戶"));
        EXPECT_TRUE(msgs.saw(S("你的權限無法使用該項功能!"), S("訊息"))) << rights;
    }
    // Esc with nothing typed closes at once.
    msgs.clear();
    key(Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(msgs.shown().empty());
}

// ---- From the delivery form --------------------------------------------------------------------

namespace {

class FromDelivery : public InvoiceForm {
protected:
    void SetUp() override
    {
        InvoiceForm::SetUp();
        shared().DetailRights[grp電子發票] = S("1");
        RegisterInvoicesForms();
    }
    // A stored note of C001 with lines of 100, 200, ...
    static QString note(int lines)
    {
        Document d;
        d.header = {{deliveries::kDate, S("1130503")}, {S("客戶代號"), S("C001")}, {S("請款年月"), S("11305")}};
        for (int i = 1; i <= lines; ++i)
            d.lines.append({{S("印件代號"), S("P1")}, {S("印件名稱"), S("貼紙%1").arg(i)}, {S("數量"), S("1")},
                            {S("單價"), S("10")}, {S("小計"), QString::number(i * 100)}, {S("送清"), S("Y")}});
        return deliveries::save(d, SaveRequest::forNew());
    }
    static frm發票列印作業 *invoiceForm()
    {
        return dynamic_cast<frm發票列印作業 *>(existingWorkForm(S("frm發票列印作業")));
    }
    static void openDelivery(frm送貨作業系統 &d, const QString &number)
    {
        d.show();
        QApplication::setActiveWindow(&d);
        QApplication::processEvents();
        d.FirstActivation();
        d.ShowForEdit(number);
    }
    static frm發票列印作業 *pressInvoiceButton(frm送貨作業系統 &d)
    {
        d.scmd發票->click();
        QApplication::processEvents();
        frm發票列印作業 *f = invoiceForm();
        if (f) {
            QApplication::setActiveWindow(f);
            f->FirstActivation();
        }
        return f;
    }
    // Closed, and gone as its default instance goes.
    static void closeForm(QWidget *f)
    {
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

}  // namespace

TEST_F(FromDelivery, AFourLineNoteGetsANewInvoiceSavedUnderItsProposalAndShownOnTheNote)
{
    const QString n = note(4);
    MessageRecorder msgs;
    frm送貨作業系統 d;
    openDelivery(d, n);
    frm發票列印作業 *f = pressInvoiceButton(d);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(shared().InvoiceDeliveryNo.isEmpty());
    EXPECT_EQ(f->ModeWord, kModeNew);
    EXPECT_EQ(f->txt發票號碼->text(), S("AB10000000"));
    EXPECT_EQ(f->txt送貨單號->text(), n);
    EXPECT_EQ(f->txt客戶代號->text(), S("C001"));
    EXPECT_EQ(f->lbl客戶簡稱->text(), S("大華"));
    EXPECT_EQ(f->txt統一編號->text(), S("12345678"));
    EXPECT_EQ(f->lineSheet()->LineCount, 4);
    EXPECT_EQ(f->fml明細->textRC(4, 2), S("貼紙4"));
    EXPECT_EQ(f->fml明細->textRC(4, 5), S("400"));
    EXPECT_EQ(totals(*f), S("1000/50/1050"));
    EXPECT_FALSE(f->RecordChanged());

    // Printed at once from the question's preview: marked, and locked when shown again.
    msgs.answer(vbOK);   // 資料儲存完畢!
    msgs.answer(vbYes);  // 確定要列印嗎?
    {
        ModalAnswerer printFromPreview([](QDialog *d) {
            if (auto *p = dynamic_cast<report::PreviewDialog *>(d))
                p->printPages();
            else if (auto *printer = qobject_cast<QPrintDialog *>(d))
                printToPdf(printer, QDir::temp().filePath(S("invoice-form-test.pdf")));
        });
        key(Qt::Key_F8);
        EXPECT_EQ(printFromPreview.count(), 2);
    }
    EXPECT_TRUE(msgs.saw(S("資料儲存完畢!"), S("資料儲存")));
    EXPECT_EQ(text(S("select 列印 from 發票列印作業 where 發票號碼 = 'AB10000000'")), S("Y"));
    EXPECT_EQ(text(S("select 發票號碼 from 送貨資料 where 送貨單號 = ?"), {n}), S("AB10000000"));
    EXPECT_EQ(countRows(S("發票明細"), S("發票號碼 = 'AB10000000'")), 4);
    closeForm(f);
    // The note's poll brings the number into its box.
    QElapsedTimer waited;
    waited.start();
    while (d.txt發票號碼->text().isEmpty() && waited.elapsed() < 10000)
        QTest::qWait(50);
    EXPECT_EQ(d.txt發票號碼->text(), S("AB10000000"));
    EXPECT_FALSE(d.RecordChanged());

    // Opened again from the note: its invoice in 修改.
    f = pressInvoiceButton(d);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ModeWord, kModeEdit);
    EXPECT_EQ(f->txt發票號碼->text(), S("AB10000000"));
    closeForm(f);
}

TEST_F(FromDelivery, AnEditSaveKeepsTheNoteThatAnotherWorkstationRenumberedMeanwhile)
{
    const QString n = note(1);
    stored("AB10000001", "113-05-03", "09:00", "N", n);
    db::execute(S("update 送貨資料 set 發票號碼 = 'AB10000001' where 送貨單號 = ?"), {n});
    MessageRecorder msgs;
    frm發票列印作業 f;
    open(f);
    f.OpenInvoiceForEdit(S("AB10000001"));
    ASSERT_EQ(f.txt送貨單號->text(), n);
    // Another workstation renumbers the note.
    Document renamed = *deliveries::store().read(n);
    renamed.header[deliveries::kNumber] = S("1130500099");
    deliveries::save(renamed, SaveRequest::forEdit(n, true));

    f.txt備註[0]->setText(S("改"));
    msgs.answer(vbYes);
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(S("資料更新完畢!"), S("資料更新"))) << msgs.last().toStdString();
    EXPECT_EQ(text(S("select 送貨單號 || '/' || 備註1 from 發票列印作業")), S("1130500099/改"));
    EXPECT_EQ(text(S("select 發票號碼 from 送貨資料 where 送貨單號 = '1130500099'")), S("AB10000001"));
    EXPECT_EQ(invoices::validInvoiceOf(S("1130500099")).value_or(QString()), S("AB10000001"));
}

TEST_F(FromDelivery, ALongNoteOpensItsValidInvoiceOrAsksForSeveralInvoicesFirst)
{
    const QString invoiced = note(6), open = note(6);
    stored("AB10000011", "113-05-03", "09:00", "N", invoiced);
    stored("AB10000012", "113-05-03", "09:00", "N", invoiced);
    MessageRecorder msgs;
    {
        frm送貨作業系統 d;
        openDelivery(d, invoiced);
        frm發票列印作業 *f = pressInvoiceButton(d);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(msgs.shown().empty());
        EXPECT_EQ(f->ModeWord, kModeEdit);
        EXPECT_EQ(f->txt發票號碼->text(), S("AB10000012"));
        closeForm(f);
    }
    frm送貨作業系統 d;
    openDelivery(d, open);
    msgs.clear();
    // The several-invoice dialog left: no invoice form.
    {
        ModalAnswerer leave([](QDialog *d) {
            if (auto *m = dynamic_cast<frm多張發票號碼 *>(d))
                m->scmd取消->click();
        });
        EXPECT_EQ(pressInvoiceButton(d), nullptr);
        EXPECT_EQ(leave.count(), 1);
    }
    EXPECT_TRUE(msgs.shown().empty()) << msgs.last().toStdString();
    EXPECT_EQ(countRows(S("發票列印作業"), S("送貨單號 = ?"), {open}), 0);

    // Issued: two invoices, the note shows the last, invoice printing opens on it.
    frm發票列印作業 *f = nullptr;
    {
        ModalAnswerer issue([](QDialog *d) {
            if (auto *m = dynamic_cast<frm多張發票號碼 *>(d))
                m->scmd確定->click();
        });
        f = pressInvoiceButton(d);
    }
    EXPECT_TRUE(msgs.saw(S("資料儲存完畢! 系統已開立 2 張發票!"), S("訊息"))) << msgs.last().toStdString();
    EXPECT_EQ(countRows(S("發票列印作業"), S("送貨單號 = ?"), {open}), 2);
    EXPECT_EQ(d.txt發票號碼->text(), shared().HandoffText);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ModeWord, kModeEdit);
    EXPECT_EQ(f->txt發票號碼->text(), shared().HandoffText);
    closeForm(f);
}

TEST_F(FromDelivery, AHandedNumberIsUsedOnlyWhileNoInvoiceHoldsItAndAnOpenFormRefusesTheHandOver)
{
    const QString n = note(1);
    stored("AB10000003", "113-05-01", "09:00");
    MessageRecorder msgs;
    const struct {
        const char *handed, *shown;
    } cases[] = {{"AB10000007", "AB10000007"}, {"AB10000003", "AB10000004"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.handed);
        db::execute(S("update 送貨資料 set 發票號碼 = ?"), {S(c.handed)});
        frm送貨作業系統 d;
        openDelivery(d, n);
        frm發票列印作業 *f = pressInvoiceButton(d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->txt發票號碼->text(), S(c.shown));
        closeForm(f);
    }
    // Open from the main window: the hand-over waits for its next opening.
    QWidget *open = workFormInstance(S("frm發票列印作業"));
    open->show();
    frm送貨作業系統 d;
    openDelivery(d, n);
    msgs.clear();
    d.scmd發票->click();
    EXPECT_TRUE(msgs.saw(S("發票列印作業已開啟，請先關閉再執行此功能！"), S("錯誤")));
    EXPECT_EQ(shared().InvoiceDeliveryNo, n);
    closeForm(open);
}

// A note's single invoice is stored once: a new one for a note that a valid
// invoice names by now (another workstation's, or this one's stored with its
// commit's answer lost) is refused by the store.
TEST_F(FromDelivery, ANotesSingleInvoiceIsStoredOnceWhateverCameBetween)
{
    const QString n = note(2);
    MessageRecorder msgs;
    msgs.setFallback(vbNo);
    frm送貨作業系統 d;
    openDelivery(d, n);
    frm發票列印作業 *f = pressInvoiceButton(d);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->ModeWord, kModeNew);
    asAnotherProgram([&] {
        Document other;
        other.header = {{S("發票號碼"), S("AB10000100")}, {S("建檔日期"), S("113-05-10")}, {S("發票月份"), S("1130506")},
                        {S("建檔時間"), S("09:00")},      {S("客戶代號"), S("C001")},     {S("統一編號"), S("12345678")},
                        {S("課稅別"), S("應稅")},         {S("作廢"), S("N")},            {S("送貨單號"), n}};
        other.lines = {{{S("發票品名"), S("貼紙")}, {S("數量"), S("1")}, {S("單價"), S("10")}, {S("金額"), S("10")}}};
        invoices::save(other, SaveRequest::forNew());
    });
    msgs.clear();
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(invoices::noteInvoicedText(n, S("AB10000100")))) << msgs.said();
    EXPECT_EQ(countRows(S("發票列印作業"), S("送貨單號 = ?"), {n}), 1);
    closeForm(f);
}

TEST_F(FromDelivery, AnInvoiceWhoseCommitsAnswerTheLineLostIsStoredOnce)
{
    if (!onServer())
        GTEST_SKIP() << "a commit's answer is lost on a line to a server";
    for (const auto then : {CommitCut::Then::Committed, CommitCut::Then::Ended}) {
        const bool stored = then == CommitCut::Then::Committed;
        SCOPED_TRACE(stored ? "committed" : "ended");
        const QString n = note(2);
        MessageRecorder msgs;
        msgs.setFallback(vbNo);
        frm送貨作業系統 d;
        openDelivery(d, n);
        frm發票列印作業 *f = pressInvoiceButton(d);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->ModeWord, kModeNew);
        const QString number = f->txt發票號碼->text();
        const auto meanwhile = [&](CommitCut &) {
            key(Qt::Key_F8);
            EXPECT_TRUE(msgs.saw(UnsettledWrite::stillUntoldText())) << msgs.said();
        };
        ASSERT_TRUE(runWithCommitLost(msgs, {S("發票列印作業"), then, [&] { key(Qt::Key_F8); },
                                             UnsettledWrite::lostSaveText(), meanwhile,
                                             stored ? UnsettledWrite::savedText(number) : UnsettledWrite::notSavedText()}));
        if (stored) {
            EXPECT_EQ(f->ModeWord, kModeEdit);
            EXPECT_EQ(f->txt發票號碼->text(), number);
            EXPECT_FALSE(f->RecordChanged());
        } else {
            msgs.clear();
            key(Qt::Key_F8);
            EXPECT_TRUE(msgs.saw(S("資料儲存完畢!"))) << msgs.said();
        }
        EXPECT_EQ(countRows(S("發票列印作業"), S("送貨單號 = ?"), {n}), 1);
        EXPECT_EQ(text(S("select 發票號碼 from 送貨資料 where 送貨單號 = ?"), {n}), number);
        closeForm(f);
    }
}

// Over a line too slow or behind a lock, a note whose read did not come
// opens no invoice form: the note's own read again before the hand-over,
// and the invoice form's read of the note as it opens (given up, it says
// so and closes, on nothing it did not read).
TEST_F(FromDelivery, ANoteWhoseReadDidNotComeOpensNoInvoiceForm)
{
    const QString n = note(2);
    MessageRecorder msgs;
    struct GivesUp : db::WaitDisplay {
        int shown = 0;
        bool show(const db::WaitState &wait) override
        {
            ++shown;
            return wait.canGiveUp;
        }
        void hide() override {}
    } display;
    frm送貨作業系統 d;
    openDelivery(d, n);
    db::setWaitDisplay(&display);
    {
        HeldByAnother other(data.databaseFile(), S("送貨資料"));
        other.hold();
        d.scmd發票->click();
        QApplication::processEvents();
    }
    EXPECT_GT(display.shown, 0);
    EXPECT_TRUE(msgs.saw(db::readGaveUpText())) << msgs.said();
    EXPECT_TRUE(!invoiceForm() || !invoiceForm()->isVisible()) << "the invoice form opened on a note not read";
    EXPECT_EQ(d.txt送貨單號->text(), n);

    // The note read again; the lock comes as the invoice form, its numbers
    // read, reads the note.
    struct LockedAtTheNote : frm發票列印作業 {
        HeldByAnother *other = nullptr;
        void startFirstRecord() override
        {
            other->hold();
            frm發票列印作業::startFirstRecord();
        }
    };
    HeldByAnother other(data.databaseFile(), S("送貨明細資料"));
    registerWorkForm(S("frm發票列印作業"), [&other] {
        auto *f = new LockedAtTheNote;
        f->other = &other;
        return f;
    });
    msgs.clear();
    d.scmd發票->click();
    QPointer<frm發票列印作業> opened = invoiceForm();
    ASSERT_TRUE(opened);
    QApplication::setActiveWindow(opened);
    opened->FirstActivation();
    other.release();
    db::setWaitDisplay(nullptr);
    EXPECT_TRUE(msgs.saw(db::readGaveUpText())) << msgs.said();
    QTest::qWait(50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!opened || !opened->isVisible()) << "the invoice form stayed open on a note it did not read";
}
