/*
 * Checks the printed receivable and payable lists from the form's boxes through to the text on the
 * page. The fixture stores a small set of notes, receipts and write-offs, whose figures the
 * expected values are worked out from. Most tests open a form, change its boxes, press its preview
 * button and compare the items of the resulting document by name; messages are caught by a
 * recorder that has to exist before the step that raises them. The last tests query the database
 * views directly, to hold the lists to the same open amounts as the write-off forms.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "accounts/receivable_list_forms.h"
#include "accounts/register_accounts.h"
#include "core/company_heading.h"
#include "core/main_form.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "platform/report/preview.h"
#include "tests/support/print_fixture.h"

using namespace report;

namespace {

// Two customers with delivery notes and two vendors with material receipts,
// partly written off, one note and one receipt settled with an allowance.
class ReceivableLists : public PrintTest {
protected:
    // March 2024 is ROC month 11303, which the forms offer as their default month and which most
    // of the rows below carry.
    ReceivableLists() : PrintTest(QDate(2024, 3, 15)) {}
    // Open amounts to expect from these rows: A01 owes 2,000.5 and 300 for 11303 and nothing for
    // 11302; B02 owes 800 for 11301 and 1,200 for 11303. Changing a row shifts the totals in
    // several tests.
    void SetUp() override
    {
        PrintTest::SetUp();
        addCompany({.name = "好印標籤社"});
        insertRow("客戶資料", {"客戶代號", "客戶簡稱", "電話1"}, {"A01", "甲印", "02-1111"});
        insertRow("客戶資料", {"客戶代號", "客戶簡稱", "電話1"}, {"B02", "乙印", "02-2222"});
        // 1130200001 settled by 980 received and 20 allowed; 1130300001 partly.
        note("1130200001", "A01", "11302", 1000, 1000);
        // The half dollar is deliberate: it shows which printed columns round and which keep
        // decimals.
        note("1130300001", "A01", "11303", 2500.5, 500);
        note("1130300002", "A01", "11303", 300, 0);
        note("1130300003", "B02", "11303", 1200, 0);
        note("1130100001", "B02", "11301", 800, 0);
        // The received amount on a note includes the allowance: 980 + 20 makes the 1,000 stored on
        // 1130200001. The lists have to take the 20 out again to print 980.
        writeOff("收款銷帳明細", "銷帳單號", "1130210001", {{"1130200001", 980, 20}, {"1130300001", 500, 0}});

        // The tax rate sits on the vendor, 5 for V01 and 0 for V02, so equal receipts would give
        // different amounts payable.
        insertRow("廠商資料", {"廠商代號", "廠商簡稱", "聯絡人", "電話1", "付款方式", "發票稅率"},
                  {"V01", "大紙", "王先生", "03-1111", "月結", 5});
        insertRow("廠商資料", {"廠商代號", "廠商簡稱", "聯絡人", "電話1", "發票稅率"}, {"V02", "小墨", "李小姐", "03-2222", 0});
        insertRow("採購資料", {"採購單號", "採購日期", "廠商代號"}, {"P1", "1130205", "V01"});
        insertRow("採購資料", {"採購單號", "採購日期", "廠商代號"}, {"P2", "1130210", "V02"});
        // 113030001 (1,050 with tax) paid by 1,040 and 10 allowed.
        receipt("113030001", "P1", "11303", 1050, {{"M1", 2, 300}, {"M2", 1, 400}});
        // The lines come to 1,235 (1,234.5 rounded), 500 (from 500.4) and 265, exactly 2,000
        // together; with 5 percent tax that is 2,100.
        receipt("113030002", "P1", "11303", 0, {{"M1", 1234.5, 1}, {"M3", 1, 500.4}, {"M4", 0.5, 530}});
        // 200 is paid here without any write-off line, so the paid amount has to come from the
        // receipt itself and the allowance has to read as none.
        receipt("113030003", "P2", "11303", 200, {{"M5", 5, 100}});
        receipt("113020001", "P2", "11302", 0, {{"M5", 7, 100}});
        // A stock gain: no purchase order, nobody to pay.
        receipt("113030004", "", "11303", 0, {{"M6", 1, 99}});
        writeOff("付款銷帳明細", "付款單號", "1130320001", {{"113030001", 1040, 10}});
    }
    // Stores the same figure as sum and as grand total, so these notes carry no tax. The received
    // amount must be given with the allowance already included.
    static void note(const QString &no, const QString &customer, const QString &month, double total, double received)
    {
        insertRow("送貨資料", {"送貨單號", "客戶代號", "請款年月", "合計", "總計", "已收金額"},
                  {no, customer, month, total, total, received});
    }
    struct Line {
        QString material;
        double qty, price;
    };
    // A receipt whose 合計 is the sum of its lines' amounts.
    static void receipt(const QString &no, const QString &order, const QString &month, double paid,
                        const std::vector<Line> &lines)
    {
        double total = 0;
        int seq = 0;
        for (const Line &l : lines) {
            // Each line is rounded to whole dollars before it is added, so the receipt's sum
            // equals the sum of the line amounts as stored.
            const double amount = qRound64(l.qty * l.price);
            total += amount;
            insertRow("物料入庫明細", {"物料代號", "物料名稱", "規格", "數量", "單位", "單價", "小計", "序", "入庫單號"},
                      {l.material, "料" + l.material, "A4", l.qty, "張", l.price, amount, ++seq, no});
        }
        // The header goes in after the lines because its total is known only once the loop has
        // run.
        insertRow("物料入庫資料", {"入庫單號", "採購單號", "付款年月", "合計", "已付金額"}, {no, order, month, total, paid});
    }
    // One document settled within a write-off: the money applied to it, and the allowance granted
    // on top of that money.
    struct Applied {
        QString document;
        double amount, allowance;
    };
    // Write-off lines as the write-off store keeps them.
    static void writeOff(const QString &table, const QString &key, const QString &no, const std::vector<Applied> &lines)
    {
        // The two write-off tables have the same layout but name the settled document differently:
        // a delivery note for receipts of money, a material receipt for payments.
        const QString document = table == "收款銷帳明細" ? "送貨單號" : "入庫單號";
        int seq = 0;
        for (const Applied &a : lines)
            insertRow(table, {document, "本次沖帳", "折讓金額", "序", key}, {a.document, a.amount, a.allowance, ++seq, no});
    }

    // Events are processed after showing so that work the form queues on opening is done before a
    // test reads or overwrites its boxes.
    static void open(QWidget &f)
    {
        f.show();
        QApplication::processEvents();
    }
    // Takes the common base class, so one helper serves the different list forms. The preview uses
    // whatever the boxes hold at that moment.
    static Document previewed(AccountListForm &f) { return PreviewedBy(f.ssc預覽列印); }
};

TEST_F(ReceivableLists, FormsOpenWithThisMonthAndTheFirstAndLastParty)
{
    frm未收款明細表 receivables;
    open(receivables);
    EXPECT_EQ(receivables.windowTitle(), "未收款明細表");
    EXPECT_EQ(receivables.txt年月_起->text(), "11303");
    EXPECT_EQ(receivables.txt年月_末->text(), "11303");
    EXPECT_EQ(receivables.txt單號_起->text(), "");
    // The upper end is nine z even though the box takes ten characters; z sorts after digits, so
    // it still lies above any numeric document number.
    EXPECT_EQ(receivables.txt單號_末->text(), "zzzzzzzzz");
    EXPECT_EQ(receivables.txt單號_起->maxLength(), 10);
    EXPECT_EQ(receivables.txt客戶代號[0]->text(), "A01");
    EXPECT_EQ(receivables.lbl客戶簡稱[0]->text(), "甲印");
    EXPECT_EQ(receivables.txt客戶代號[1]->text(), "B02");
    EXPECT_EQ(receivables.lbl客戶簡稱[1]->text(), "乙印");
    EXPECT_EQ(receivables.chk列印->text(), "未收金額 = 0 要列印");
    EXPECT_FALSE(receivables.chk列印->isChecked());

    frm未付款明細表 payables;
    open(payables);
    EXPECT_EQ(payables.txt單號_末->maxLength(), 9);
    EXPECT_EQ(payables.txt廠商代號[0]->text(), "V01");
    EXPECT_EQ(payables.lbl廠商簡稱[1]->text(), "小墨");
    EXPECT_EQ(payables.chk列印->text(), "未付金額 = 0 要列印");

    frm未收帳齡分析 ageing;
    open(ageing);
    // A form without a document range has no such box at all: the pointer is null, as is chk列印 on
    // the monthly summary. Shared code must test these pointers before using them.
    EXPECT_EQ(ageing.txt單號_起, nullptr);
    EXPECT_NE(ageing.chk列印, nullptr);
    frm每月付款總表 summary;
    open(summary);
    EXPECT_EQ(summary.chk列印, nullptr);
    EXPECT_EQ(summary.txt廠商代號[1]->text(), "V02");

    // A month typed with four digits is zero-filled on leaving the box.
    summary.txt年月_起->setFocus();
    summary.txt年月_起->setText("9503");
    // setText does not emit editingFinished, so the signal is sent by hand to run the same step as
    // leaving the box.
    emit summary.txt年月_起->editingFinished();
    EXPECT_EQ(summary.txt年月_起->text(), "09503");
}

TEST_F(ReceivableLists, OutstandingReceivablesWithSubtotalsAndTotals)
{
    frm未收款明細表 f;
    open(f);
    // Starting from 11302 brings the settled note 1130200001 into the range, so its absence below
    // is due to its open amount of 0 and not to its month.
    f.txt年月_起->setText("11302");
    const Document d = previewed(f);
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(d.layout.orientation, 1);
    EXPECT_EQ(d.layout.paperSize, 1);
    EXPECT_EQ(d.texts("Label1"), QStringList{"未收款明細表"});
    EXPECT_EQ(d.texts("txt公司名稱"), QStringList{"好印標籤社"});
    EXPECT_EQ(d.texts("txt日期_起"), QStringList{"113/02"});
    EXPECT_EQ(d.texts("txt日期_末"), QStringList{"113/03"});
    // The settled note is left out; the customer on its first line only,
    // its open subtotal on its last.
    EXPECT_EQ(d.texts("txt送貨單號"), (QStringList{"1130300001", "1130300002", "1130300003"}));
    // Two items for three rows: a repeated customer has no text item, so these lists cannot be
    // matched to the rows by index.
    EXPECT_EQ(d.texts("txt客戶代號"), (QStringList{"A01", "B02"}));
    EXPECT_EQ(d.texts("txt客戶簡稱"), (QStringList{"甲印", "乙印"}));
    EXPECT_EQ(d.texts("txt請款年月"), (QStringList{"113/03", "113/03", "113/03"}));
    // Amounts on the rows are rounded for print, 2,500.5 to 2,501, while the subtotal below keeps
    // its decimal: 2,000.5 + 300 = 2,300.5.
    EXPECT_EQ(d.texts("txt應收金額"), (QStringList{"2,501", "300", "1,200"}));
    EXPECT_EQ(d.texts("txt已收金額"), (QStringList{"500", "", ""}));
    EXPECT_EQ(d.texts("txt折讓"), (QStringList{"", "", ""}));
    EXPECT_EQ(d.texts("txt未收金額"), (QStringList{"2,001", "300", "1,200"}));
    EXPECT_EQ(d.texts("txt小計"), (QStringList{"2,300.5", "1,200"}));
    EXPECT_EQ(d.pages[0].all("Line2").size(), 2u);
    // Zero totals print 0.
    EXPECT_EQ(d.texts("txt應收金額合計"), QStringList{"4,001"});
    // The totals are added up before rounding: the amounts due make 4,000.5 and print as 4,001,
    // and the open amounts make 3,500.5 and print as 3,501.
    EXPECT_EQ(d.texts("txt已收金額合計"), QStringList{"500"});
    EXPECT_EQ(d.texts("txt折讓合計"), QStringList{"0"});
    EXPECT_EQ(d.texts("txt未收金額合計"), QStringList{"3,501"});
    // The run leaves its document range in the shared values, where the empty lower end stays
    // empty.
    EXPECT_EQ(shared().PrintFrom2, "");
    EXPECT_EQ(shared().PrintTo2, "zzzzzzzzz");

    // Ticked, the settled note is listed with its received amount less the
    // allowance, and the allowance beside it.
    f.chk列印->setChecked(true);
    const Document all = previewed(f);
    EXPECT_EQ(all.texts("txt送貨單號").first(), "1130200001");
    EXPECT_EQ(all.texts("txt已收金額"), (QStringList{"980", "500", "", ""}));
    EXPECT_EQ(all.texts("txt折讓"), (QStringList{"20", "", "", ""}));
    // The subtotals are the same as without the tick, since the settled note adds an open amount
    // of 0.
    EXPECT_EQ(all.texts("txt小計"), (QStringList{"2,300.5", "1,200"}));
    EXPECT_EQ(all.texts("txt折讓合計"), QStringList{"20"});

    // The document range: an empty "to" end means nine "z".
    f.txt單號_起->setText("1130300002");
    f.txt單號_末->clear();
    EXPECT_EQ(previewed(f).texts("txt送貨單號"), (QStringList{"1130300002", "1130300003"}));
    EXPECT_EQ(shared().PrintTo2, "zzzzzzzzz");
}

TEST_F(ReceivableLists, OutstandingPayablesCarryTheVendorsTax)
{
    frm未付款明細表 f;
    open(f);
    MessageRecorder msgs;
    f.txt年月_起->setText("11302");
    f.chk列印->setChecked(true);
    const Document d = previewed(f);
    EXPECT_EQ(d.texts("Label1"), QStringList{"未付款明細表"});
    // The stock gain (no purchase order) owes nobody.
    EXPECT_EQ(d.texts("txt入庫單號"), (QStringList{"113030001", "113030002", "113020001", "113030003"}));
    // Tax is added per receipt: 1,000 and 2,000 at 5 percent give 1,050 and 2,100, while the
    // receipts of V02 at rate 0 stay at 700 and 500.
    EXPECT_EQ(d.texts("txt應付金額"), (QStringList{"1,050", "2,100", "700", "500"}));
    EXPECT_EQ(d.texts("txt已付金額"), (QStringList{"1,040", "", "", "200"}));
    EXPECT_EQ(d.texts("txt折讓"), (QStringList{"10", "", "", ""}));
    // The settled receipt prints an open amount of 0, not a blank, whereas an empty paid amount or
    // allowance prints blank.
    EXPECT_EQ(d.texts("txt未付金額"), (QStringList{"0", "2,100", "700", "300"}));
    EXPECT_EQ(d.texts("txt小計"), (QStringList{"2,100", "1,000"}));
    // On failure the text of the last message is printed, which tells why the run was stopped.
    EXPECT_TRUE(msgs.shown().empty()) << msgs.last().toStdString();
}

TEST_F(ReceivableLists, APartyTextIsResolvedAtPrintAgainstTheDatabase)
{
    frm未收款明細表 f;
    open(f);
    // A customer created after the form opened, and a code no customer has,
    // each bound the range rather than opening it.
    insertRow("客戶資料", {"客戶代號", "客戶簡稱"}, {"C03", "丙印"});
    note("1130300004", "C03", "11303", 90, 0);
    // B00 belongs to nobody but sorts between A01 and B02, so as a lower bound it drops the notes
    // of A01 and keeps those of B02.
    f.txt客戶代號[0]->setText("B00");
    f.txt客戶代號[1]->setText("C03");
    Document d = previewed(f);
    EXPECT_EQ(d.texts("txt送貨單號"), (QStringList{"1130300003", "1130300004"}));
    // A text that matches no customer stays in the box as typed and is passed on as the bound.
    EXPECT_EQ(f.txt客戶代號[0]->text(), "B00");
    EXPECT_EQ(f.txt客戶代號[1]->text(), "C03");
    EXPECT_EQ(shared().PrintFrom, "B00");
    // A short name becomes its code, also of the customer added since.
    f.txt客戶代號[0]->setText("甲印");
    f.txt客戶代號[1]->setText("丙印");
    d = previewed(f);
    // Resolving writes back to the form: the box now holds the code, and the label beside it the
    // short name.
    EXPECT_EQ(f.txt客戶代號[0]->text(), "A01");
    EXPECT_EQ(f.lbl客戶簡稱[0]->text(), "甲印");
    EXPECT_EQ(f.txt客戶代號[1]->text(), "C03");
    EXPECT_EQ(f.lbl客戶簡稱[1]->text(), "丙印");
    EXPECT_EQ(d.texts("txt客戶代號"), (QStringList{"A01", "B02", "C03"}));

    // The summary and the reconciliation sheet use the texts as typed.
    frm每月付款總表 summary;
    open(summary);
    // Left as a name, this text sorts after codes such as V01 and V02, so as a lower bound it
    // leaves nothing to print.
    summary.txt廠商代號[0]->setText("小墨");
    MessageRecorder msgs;
    EXPECT_EQ(previewed(summary).pages.size(), 0u);
    EXPECT_EQ(summary.txt廠商代號[0]->text(), "小墨");
    EXPECT_TRUE(msgs.saw("查無任何資料!", "訊息"));
}

TEST_F(ReceivableLists, AgeingListsOneLineAPartyAndMonth)
{
    frm未收帳齡分析 f;
    open(f);
    // 11301 brings in the oldest note of B02, giving each customer two months.
    f.txt年月_起->setText("11301");
    f.chk列印->setChecked(true);
    const Document d = previewed(f);
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(d.texts("Label1"), QStringList{"未收帳齡分析"});
    EXPECT_EQ(d.texts("txt請款年月"), (QStringList{"113/02", "113/03", "113/01", "113/03"}));
    EXPECT_EQ(d.texts("txt客戶代號"), (QStringList{"A01", "B02"}));
    EXPECT_EQ(d.texts("txt電話1"), (QStringList{"02-1111", "02-2222"}));
    // Notes of one month are added into one row: 2,500.5 + 300 = 2,800.5 for A01 in 113/03,
    // printed as 2,801.
    EXPECT_EQ(d.texts("txt應收金額"), (QStringList{"1,000", "2,801", "800", "1,200"}));
    EXPECT_EQ(d.texts("txt已收金額"), (QStringList{"980", "500", "", ""}));
    EXPECT_EQ(d.texts("txt折讓"), (QStringList{"20", "", "", ""}));
    EXPECT_EQ(d.texts("txt未收金額"), (QStringList{"0", "2,301", "800", "1,200"}));
    // The grand total of the open amounts is the sum of the subtotals.
    EXPECT_EQ(d.texts("txt小計"), (QStringList{"2,301", "2,000"}));
    EXPECT_EQ(d.texts("txt未收金額合計"), QStringList{"4,301"});
    EXPECT_EQ(d.texts("txt折讓合計"), QStringList{"20"});

    // Settled months left out: received and allowance totals of 0 print blank.
    f.chk列印->setChecked(false);
    f.txt年月_起->setText("11303");
    f.txt客戶代號[0]->setText("B02");
    // From here on the name hides the helper open(), so another form could not be opened with it
    // further down in this test.
    const Document open = previewed(f);
    EXPECT_EQ(open.texts("txt請款年月"), QStringList{"113/03"});
    // A zero total is blank on this list but prints 0 on the detailed one; a shared formatting
    // routine would have to keep the two apart.
    EXPECT_EQ(open.texts("txt已收金額合計"), QStringList{""});
    EXPECT_EQ(open.texts("txt折讓合計"), QStringList{""});
    EXPECT_EQ(open.texts("txt應收金額合計"), QStringList{"1,200"});
}

TEST_F(ReceivableLists, MonthlySummaryNumbersThePagesOfEachMonth)
{
    frm每月付款總表 f;
    open(f);
    f.txt年月_起->setText("11301");
    const Document d = previewed(f);
    // One page per month that has receipts: 11301 is in the range but holds none, so it gets no
    // page.
    ASSERT_EQ(d.pages.size(), 2u);
    EXPECT_EQ(d.pages[0].number, 1);
    EXPECT_EQ(d.pages[1].number, 1);
    EXPECT_EQ(d.texts("txt頁次"), (QStringList{"1", "1"}));
    EXPECT_EQ(d.texts("txt年月"), (QStringList{"113 年 2 月", "113 年 3 月"}));
    EXPECT_EQ(d.texts("txt廠商代號"), (QStringList{"V02", "V01", "V02"}));
    // The 3,000 of V01 joins its two March receipts, 1,000 and 2,000. The stock gain of 99 in the
    // same month belongs to no vendor and is not counted.
    EXPECT_EQ(d.texts("txt合計"), (QStringList{"700", "3,000", "500"}));
    EXPECT_EQ(d.texts("txt稅額"), (QStringList{"0", "150", "0"}));
    EXPECT_EQ(d.texts("txt總計"), (QStringList{"700", "3,150", "500"}));
    // Subtotals run over a month's vendors, not over a vendor's months: 3,150 + 500 = 3,650 for
    // March.
    EXPECT_EQ(d.texts("txt總計小計"), (QStringList{"700", "3,650"}));
    EXPECT_EQ(d.texts("txt稅額小計"), (QStringList{"0", "150"}));
}

TEST_F(ReceivableLists, ReconciliationCountsEachReceiptOnce)
{
    frm應付帳款核對單 f;
    open(f);
    f.txt年月_起->setText("11302");
    const Document d = previewed(f);
    EXPECT_EQ(d.layout.orientation, 2);
    // A vendor to a page, each numbered from 1.
    ASSERT_EQ(d.pages.size(), 2u);
    EXPECT_EQ(d.texts("txt頁次"), (QStringList{"1", "1"}));
    EXPECT_EQ(d.texts("txt廠商"), (QStringList{"V01　大紙", "V02　小墨"}));
    // Receipt fields on each receipt's first line, a rule after each receipt.
    EXPECT_EQ(d.texts("txt入庫單號"), (QStringList{"113030001", "113030002", "113020001", "113030003"}));
    EXPECT_EQ(d.texts("txt採購日期"), (QStringList{"113/02/05", "113/02/05", "113/02/10", "113/02/10"}));
    EXPECT_EQ(d.texts("txt物料代號"), (QStringList{"M1", "M2", "M1", "M3", "M4", "M5", "M5"}));
    // Page 0 holds five material lines from two receipts, so two rules show that they follow the
    // receipts and not the lines.
    EXPECT_EQ(d.pages[0].all("Line2").size(), 2u);
    EXPECT_EQ(d.texts("txt數量"), (QStringList{"2", "1", "1,234.5", "1", "0.5", "7", "5"}));
    EXPECT_EQ(d.texts("txt單價"), (QStringList{"300", "400", "1", "500.4", "530", "100", "100"}));
    // The check column has an empty item on each of the seven lines.
    EXPECT_EQ(d.texts("txt核對"), (QStringList{"", "", "", "", "", "", ""}));
    // The sum is stored on the receipt while the rows are its lines. Adding it per row would give
    // 2 x 1,000 + 3 x 2,000 = 8,000 for V01 in place of 3,000.
    EXPECT_EQ(d.texts("txt合計合計"), (QStringList{"3,000", "1,200"}));
    EXPECT_EQ(d.texts("txt稅額合計"), (QStringList{"150", "0"}));
    EXPECT_EQ(d.texts("txt總計合計"), (QStringList{"3,150", "1,200"}));
}

TEST_F(ReceivableLists, MonthsAreCheckedBeforeARun)
{
    frm未付帳齡分析 f;
    open(f);
    MessageRecorder msgs;
    // Three ways to fail the check: too few digits, a month 13, and an empty box.
    for (const QString &month : {QStringLiteral("113"), QStringLiteral("11313"), QString()}) {
        f.txt年月_末->setText(month);
        EXPECT_EQ(previewed(f).pages.size(), 0u) << month.toStdString();
        EXPECT_TRUE(msgs.saw("「付款年月」日期輸入錯誤!", "錯誤"));
        // Cleared on each pass, so a message from an earlier month cannot satisfy the next check.
        msgs.clear();
    }
    // A four-digit month gains its zero; a from-month after the to-month
    // finds nothing.
    f.txt年月_起->setText("11304");
    // 1303 becomes 01303, March of ROC year 13, which is a valid month. The run therefore gets
    // past the check and ends with the message for an empty result.
    f.txt年月_末->setText("1303");
    EXPECT_EQ(previewed(f).pages.size(), 0u);
    EXPECT_EQ(f.txt年月_末->text(), "01303");
    EXPECT_TRUE(msgs.saw("查無任何資料!", "訊息"));
}

TEST_F(ReceivableLists, WithoutPartiesTheWholeRangePrintsAndWithoutCompanyNothing)
{
    // The customers are deleted and the recorder is set up before the form opens, because the
    // missing-customer message is raised while opening.
    db::execute("delete from 客戶資料");
    MessageRecorder msgs;
    frm未收款明細表 f;
    open(f);
    EXPECT_TRUE(msgs.saw("請先新增「客戶資料」!", "訊息"));
    // Without customers the default months are not filled in either, so the test has to type them
    // before it can print.
    EXPECT_EQ(f.txt年月_起->text(), "");
    f.txt年月_起->setText("11301");
    f.txt年月_末->setText("11312");
    // Notes whose customer is gone are listed with an empty name.
    const Document d = previewed(f);
    EXPECT_EQ(d.texts("txt送貨單號"), (QStringList{"1130300001", "1130300002", "1130100001", "1130300003"}));
    // Two empty names for four notes: the rows are still grouped by the customer code on the note,
    // even though the customer record is gone.
    EXPECT_EQ(d.texts("txt客戶簡稱"), (QStringList{"", ""}));

    db::execute("delete from 公司基本資料");
    msgs.clear();
    EXPECT_EQ(previewed(f).pages.size(), 0u);
    EXPECT_TRUE(msgs.saw(kNoCompanyRecord, "印表錯誤"));
}

TEST_F(ReceivableLists, ViewsKeepThePartyCodeWhereTheListsLookAhead)
{
    // The position counts, not just the presence: index 1 is the second column. value() gives an
    // empty string when the view has fewer columns, so the check fails without a crash.
    for (const char *view : {"未收款明細表", "未收帳齡分析"})
        EXPECT_EQ(columnsOf(QString::fromUtf8(view)).value(1), "客戶代號") << view;
    for (const char *view : {"未付款明細表", "未付帳齡分析"})
        EXPECT_EQ(columnsOf(QString::fromUtf8(view)).value(1), "廠商代號") << view;
    // The write-off forms' open items, as they read them.
    for (const QString &c : QStringList{"客戶代號", "請款年月", "送貨單號", "應收金額", "已收金額", "未收金額"})
        EXPECT_TRUE(columnsOf("送貨未銷明細").contains(c)) << c.toStdString();
    for (const QString &c : QStringList{"廠商代號", "付款年月", "入庫單號", "總計", "已付金額", "未付金額"})
        EXPECT_TRUE(columnsOf("採購未付明細").contains(c)) << c.toStdString();
    for (const QString &c : QStringList{"廠商代號", "廠商簡稱", "電話1", "聯絡人", "付款年月", "合計", "稅額", "總計"})
        EXPECT_TRUE(columnsOf("每月付款").contains(c)) << c.toStdString();

    // Tax rounds half away from zero to whole dollars; the open amount the
    // write-off offers is the one the lists print.
    receipt("113030005", "P1", "11303", 0, {{"M1", 1, 1010}});
    // Five percent of 1,010 is 50.5, which must give 51; rounding halves to the even number would
    // give 50.
    EXPECT_EQ(db::scalar("select 稅額 from 採購未付明細 where 入庫單號 = '113030005'").toDouble(), 51);
    EXPECT_EQ(db::scalar("select 未付金額 from 採購未付明細 where 入庫單號 = '113030005'").toDouble(), 1061);
    // The join on the note number compares the two views row by row; 5 is the number of notes the
    // fixture stores, the settled one included.
    EXPECT_EQ(db::scalar("select count(*) from 送貨未銷明細 o join 未收款明細表 l using (送貨單號) "
                         "where o.未收金額 = l.未收金額 and l.未收金額 = l.應收金額 - l.已收金額 - l.折讓")
                  .toInt(),
              5);
    // A note settled in parts of decimals is settled exactly.
    note("1130300009", "A01", "11303", 0.3, 0.1 + 0.2);
    EXPECT_EQ(db::scalar("select 未收金額 from 未收款明細表 where 送貨單號 = '1130300009'").toDouble(), 0.0);
}

// The four lists sum the allowances their own way (a year of items at
// once): what they print must stay what the write-off forms offer.
TEST_F(ReceivableLists, ListsAgreeWithTheOpenItemsTheWriteOffsOffer)
{
    // A second document's allowance on a note already partly allowed, and
    // items of a party that is gone.
    writeOff("收款銷帳明細", "銷帳單號", "1130310001", {{"1130300001", 100, 5.25}, {"1130300003", 0, 7}});
    // These rows go straight into the write-off table, so the paid amounts on the receipts do not
    // change; what moves is the split between money and allowance.
    writeOff("付款銷帳明細", "付款單號", "1130330001", {{"113030001", 0, 0.5}, {"113030003", 50, 2}});
    note("1130300010", "Z09", "11303", 90, 0);
    insertRow("物料入庫資料", {"入庫單號", "採購單號", "付款年月", "合計", "已付金額"}, {"113030010", "P9", "11303", 70, 0});
    // Each case pairs a list with the equivalent query on the write-off view and the rows
    // expected. For example, 6 is the five fixture notes plus the one for Z09, and 4 is V01 in one
    // month, V02 in two, and the receipt whose order does not exist.
    const struct {
        const char *list, *same;
        int rows;
    } cases[] = {
        {"select 送貨單號, 客戶代號, 請款年月, 應收金額, 已收金額, 折讓, 未收金額 from 未收款明細表",
         "select 送貨單號, 客戶代號, 請款年月, 應收金額, 已收金額 - 折讓, 折讓, 未收金額 from 送貨未銷明細", 6},
        {"select 客戶代號, 請款年月, 應收金額, 已收金額, 折讓, 未收金額 from 未收帳齡分析",
         "select 客戶代號, 請款年月, sum(應收金額), sum(已收金額 - 折讓), sum(折讓), round(sum(未收金額), 4) "
         "from 送貨未銷明細 group by 客戶代號, 請款年月", 5},
        {"select 入庫單號, 廠商代號, 付款年月, 應付金額, 已付金額, 折讓, 未付金額 from 未付款明細表",
         "select 入庫單號, 廠商代號, 付款年月, 總計, 已付金額 - 折讓, 折讓, 未付金額 from 採購未付明細", 5},
        {"select 廠商代號, 付款年月, 應付金額, 已付金額, 折讓, 未付金額 from 未付帳齡分析",
         "select 廠商代號, 付款年月, sum(總計), sum(已付金額 - 折讓), sum(折讓), round(sum(未付金額), 4) "
         "from 採購未付明細 group by 廠商代號, 付款年月", 4},
    };
    for (const auto &c : cases) {
        const QString list = QString::fromUtf8(c.list), same = QString::fromUtf8(c.same);
        // The row count is checked separately because EXCEPT removes duplicates, so a list that
        // repeated a row would still pass the two comparisons below.
        EXPECT_EQ(db::scalar("select count(*) from (" + list + ") as l").toInt(), c.rows) << c.list;
        // EXCEPT shows rows of the first query that the second lacks, so it is run in both
        // directions. It also treats nulls as equal, which a join on the columns would not.
        EXPECT_EQ(db::scalar("select count(*) from (" + list + " except " + same + ") as d").toInt(), 0) << c.list;
        EXPECT_EQ(db::scalar("select count(*) from (" + same + " except " + list + ") as d").toInt(), 0) << c.list;
    }
    EXPECT_EQ(db::scalar("select 折讓 from 未收款明細表 where 送貨單號 = '1130300001'").toDouble(), 5.25);
    // The note still has 500 as received, so the list prints 500 - 5.25 = 494.75; the added
    // write-off of 100 is not in that figure.
    EXPECT_EQ(db::scalar("select 已收金額 from 未收款明細表 where 送貨單號 = '1130300001'").toDouble(), 494.75);
}

TEST_F(ReceivableLists, TheSixTilesOpenTheirForms)
{
    // Starts from an empty registry, so a form found below was registered by the accounts module
    // and not by an earlier test.
    resetWorkFormRegistry();
    RegisterAccountsForms();
    for (const char *name : {"frm未收款明細表", "frm未收帳齡分析", "frm每月付款總表", "frm應付帳款核對單", "frm未付款明細表",
                             "frm未付帳齡分析"}) {
        QWidget *w = workFormInstance(QString::fromUtf8(name));
        ASSERT_NE(w, nullptr) << name;
        // The name used for the lookup must equal the form's object name, so renaming a form means
        // changing both.
        EXPECT_EQ(w->objectName(), QString::fromUtf8(name));
        // The test disposes of each form itself before asking for the next one.
        delete w;
    }
    // Reset again at the end, so the registrations made here do not reach the tests that follow.
    resetWorkFormRegistry();
}

}  // namespace
