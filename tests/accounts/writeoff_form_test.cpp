/*
 * Drives the receivable and payable write-off forms through their widgets and compares the result
 * with the grid, the recorded messages and the database rows. The fixture seeds a company, two
 * customers, four delivery notes and a bank, and pins today's date, so document numbers and
 * default periods are predictable. A typical test starts a new document, confirms a party, loads
 * its open items, enters a payment, spreads it over the lines and saves. The amounts then have to
 * agree in three places: the grid lines, the totals on the form and the received amount stored on
 * the notes. Some tests store documents directly through writeoffs::save, so that the form opens
 * on data it did not enter itself.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "accounts/writeoff_form.h"
#include "accounts/writeoff_store.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/toolbar.h"
#include "tests/support/support.h"

using writeoffs::Side;

namespace {

// GoogleTest builds a new fixture for each test, so the seeded rows and the temporary folder are
// not carried from one test to the next. The pinned date and the shared values live outside the
// fixture object, which is why SetUp and TearDown both handle them.
class WriteOffFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        // 2024-03-15 is 1130315 in the ROC calendar, since 2024 - 1911 = 113. The expected numbers
        // such as 1130315001 and the default query and print periods follow from this date.
        setTodayForTests(QDate(2024, 3, 15));
        insertRow("公司基本資料", {"公司名稱"}, {"好印標籤"});
        insertRow("客戶資料", {"客戶代號", "客戶簡稱"}, {"A01", "甲印"});
        insertRow("客戶資料", {"客戶代號", "客戶簡稱"}, {"B02", "乙印"});
        // A01 owes 600 + 300 + 400 = 1300 over two months, with nothing received. N4 belongs to
        // B02 and starts with 100 received that no document accounts for, so it shows whether a
        // form action disturbs notes it should leave alone.
        note("N1", "A01", "11301", 600, 0);
        note("N2", "A01", "11302", 300, 0);
        note("N3", "A01", "11302", 400, 0);
        note("N4", "B02", "11302", 900, 100);
        insertRow("銀行資料", {"銀行代號", "銀行名稱"}, {"0001", "台灣銀行"});
    }
    void TearDown() override
    {
        setTodayForTests(QDate());
        resetSharedValues();
    }
    // got is the amount already received, so the note's open amount is total - got: N4 with 900
    // and 100 has 800 left.
    static void note(const QString &no, const QString &customer, const QString &month, double total, double got)
    {
        insertRow("送貨資料", {"送貨單號", "客戶代號", "請款年月", "總計", "已收金額"}, {no, customer, month, total, got});
    }
    // Reads the stored value rather than the grid, so a check made with it shows what a save or
    // delete really wrote.
    static double received(const QString &no)
    {
        return db::scalar("select 已收金額 from 送貨資料 where 送貨單號 = ?", {no}).toDouble();
    }
    // The form is shown before FirstActivation runs. That call puts a stored document on the form,
    // or reports that there is none, so tests that expect a loaded document must insert it before
    // calling open().
    static void open(WriteOffForm &f)
    {
        showActive(&f);
        f.FirstActivation();
    }
    // Imitates a user finishing a cell edit: the text goes through editEnding first and is stored
    // only if accepted. A refused text therefore leaves the cell as it was, and the return value
    // tells the test which of the two happened.
    static bool edit(WriteOffForm &f, int row, int col, const QString &text)
    {
        f.fml明細->setActiveCell(row, col);
        QString t = text;
        const bool taken = f.fml明細->editEnding(row, col, t);
        if (taken)
            f.fml明細->setTextRC(row, col, t);
        return taken;
    }
    // Joins one grid column over the document's lines with slashes; row 0 is skipped because lines
    // start at row 1. Empty cells stay visible as gaps, so three untouched lines give "//".
    // Columns used here are 2 note number, 3 total, 4 received, 5 open, 6 applied and 7 discount.
    static QString column(WriteOffForm &f, int col)
    {
        QStringList out;
        for (int r = 1; r <= f.lineSheet()->LineCount; ++r)
            out << f.fml明細->textRC(r, col);
        return out.join(QLatin1Char('/'));
    }
    // The party has to be confirmed with Enter before the month button loads its items. An empty
    // month loads the party's open items of all months.
    static void loadItems(WriteOffForm &f, const QString &party, const QString &month = QString())
    {
        f.txt對象代號->setText(party);
        pressEnter(f.txt對象代號);
        f.txt年月->setText(month);
        f.scmd確定年月->click();
    }

    // As a member it is constructed before SetUp inserts rows and destroyed after TearDown.
    TempDataFolder data;
};

TEST_F(WriteOffFormTest, AReceiptIsEnteredWrittenOffInOneBatchEditedAndDeleted)
{
    // Declared before the form, so it is already recording when open() raises the no-document
    // message, and it outlives the form.
    MessageRecorder msgs;
    frm收款銷帳作業 f;
    open(f);
    // No document yet: the message, and no received amount is reset.
    EXPECT_TRUE(msgs.saw("資料庫無任何資料, 請先新增資料!"));
    EXPECT_DOUBLE_EQ(received("N4"), 100);

    f.StartNew();
    EXPECT_EQ(f.txt單號->text(), "1130315001");
    EXPECT_EQ(f.txt日期->text(), "1130315");
    // The party by its short name, then the payment.
    typeText(f.txt對象代號, "甲印");
    pressEnter(f.txt對象代號);
    EXPECT_EQ(f.txt對象代號->text(), "A01");
    EXPECT_EQ(f.lbl對象簡稱->text(), "甲印");
    f.txt支票金額->setText("1000");
    f.txt現金->setText("200");
    EXPECT_EQ(f.lbl合計->text(), "1200");
    EXPECT_EQ(f.lbl未銷->text(), "1200");
    // The month padded before its items load: 1302 is 01302, which has none.
    f.txt年月->setText("1302");
    f.scmd確定年月->click();
    EXPECT_EQ(f.txt年月->text(), "01302");
    EXPECT_EQ(f.lineSheet()->LineCount, 0);
    f.txt年月->clear();
    f.scmd確定年月->click();
    ASSERT_EQ(f.lineSheet()->LineCount, 3);
    EXPECT_EQ(column(f, 2), "N1/N2/N3");
    EXPECT_EQ(f.fml明細->maxRow(), 3);
    // Nothing is typed below the lines, nor into the loaded amounts.
    EXPECT_FALSE(f.fml明細->editStarting(4, 6));
    EXPECT_FALSE(f.fml明細->editStarting(1, 5));

    // The payment of 1200 covers N1 with 600 and N2 with 300; the remaining 300 goes to N3, which
    // leaves 100 of its 400 open.
    f.scmd整批銷帳->click();
    EXPECT_EQ(column(f, 6), "600/300/300");
    EXPECT_EQ(f.lbl未銷->text(), "0");
    EXPECT_EQ(f.lbl總未收->text(), "100");
    // A discount on the last line; an amount past ten digits is refused and the cell keeps its value.
    EXPECT_TRUE(edit(f, 3, 7, "00050"));
    EXPECT_EQ(f.fml明細->textRC(3, 7), "50");
    EXPECT_EQ(f.lbl總未收->text(), "50");
    EXPECT_FALSE(edit(f, 3, 6, "12345678901"));
    EXPECT_TRUE(msgs.saw("最多只可輸入10個字元!", "訊息"));
    EXPECT_EQ(f.fml明細->textRC(3, 6), "300");
    // 明細刪除 does nothing.
    f.fml明細->setActiveCell(1, 6);
    f.scmd刪除->click();
    EXPECT_EQ(f.lineSheet()->LineCount, 3);

    // Drops the earlier messages, so the checks below can match only what the save reports.
    msgs.clear();
    f.SaveRecord();
    EXPECT_TRUE(msgs.saw("資料儲存完畢!", "資料儲存"));
    EXPECT_DOUBLE_EQ(received("N1"), 600);
    // A discount settles a note just as a payment does: 300 applied plus 50 discount gives 350.
    EXPECT_DOUBLE_EQ(received("N3"), 350);
    EXPECT_EQ(f.ModeWord, kModeEdit);
    EXPECT_EQ(f.CurrentCode(), "1130315001");
    // Shown again: the lines as their notes stand without this document.
    EXPECT_EQ(column(f, 4), "0/0/0");
    // The document's own amounts are taken out again for display, so N3 shows its full 400 open
    // although 350 is stored as received. Otherwise an edit would be measured against a balance
    // already reduced by the same document.
    EXPECT_EQ(column(f, 5), "600/300/400");
    EXPECT_EQ(f.lbl總未收->text(), "50");
    EXPECT_TRUE(f.txt對象代號->property("readOnly").toBool() || f.txt對象代號->isReadOnly());
    EXPECT_FALSE(f.scmd確定年月->isEnabled());
    // The settled note leaves the open items.
    EXPECT_EQ(writeoffs::openItems(Side::Receivable, "A01", QString()).rowCount(), 1);

    // An edit lowers the first line; the note follows by the difference.
    EXPECT_TRUE(edit(f, 1, 6, "500"));
    msgs.answer(vbYes);
    f.SaveRecord();
    EXPECT_TRUE(msgs.saw("資料更新完畢!"));
    EXPECT_DOUBLE_EQ(received("N1"), 500);
    // Applied is now 500 + 300 + 300 = 1100 out of a payment of 1200. The discount of 50 uses up
    // none of the payment.
    EXPECT_EQ(f.lbl未銷->text(), "100");

    // A delete takes the stored applications back, whatever the grid shows.
    EXPECT_TRUE(edit(f, 2, 6, "1"));
    msgs.answer(vbYes);
    f.DeleteRecord();
    EXPECT_TRUE(msgs.saw("資料刪除完畢!"));
    for (const char *no : {"N1", "N2", "N3"})
        EXPECT_DOUBLE_EQ(received(no), 0) << no;
    EXPECT_DOUBLE_EQ(received("N4"), 100);
}

// Runs the batch button on several sets of notes, including a payment that is too large, a
// negative note and no payment at all.
TEST_F(WriteOffFormTest, TheBatchSpreadsThePaymentOldestFirst)
{
    struct Case {
        std::vector<double> open;
        const char *total, *applied, *unapplied, *stillOpen;
    };
    // In the third case 500 - 300 leaves 200, the note of -100 raises that to 300, and the last
    // note takes all 300 of its 400. In the second case the notes add up to 1300, so 2000 leaves
    // 700 unapplied.
    const Case cases[] = {
        {{600, 300, 400}, "1000", "600/300/100", "0", "300"},
        {{600, 300, 400}, "2000", "600/300/400", "700", "0"},
        {{300, -100, 400}, "500", "300/-100/300", "0", "100"},
        {{600, 300, 400}, "0", "//", "0", "1300"},
    };
    MessageRecorder msgs;
    for (const Case &c : cases) {
        // Removes the seeded notes and those of the previous case, so the grid holds exactly this
        // case's three lines, in months 11301 to 11303.
        db::execute("delete from 送貨資料");
        for (size_t i = 0; i < c.open.size(); ++i)
            note(QStringLiteral("M%1").arg(i), "A01", QStringLiteral("1130%1").arg(i + 1), c.open[i], 0);
        frm收款銷帳作業 f;
        open(f);
        f.StartNew();
        loadItems(f, "A01");
        f.txt現金->setText(c.total);
        ASSERT_EQ(f.lineSheet()->LineCount, 3);
        // A discount typed beforehand shows what the batch does to that column: with a payment the
        // batch sets it to 0, so the whole open amount is available for the payment. The case with
        // no payment is left out of that check.
        EXPECT_TRUE(edit(f, 1, 7, "5"));
        f.scmd整批銷帳->click();
        EXPECT_EQ(column(f, 6), c.applied) << c.total;
        EXPECT_EQ(f.lbl未銷->text(), c.unapplied) << c.total;
        if (QString::fromUtf8(c.total) != "0") {
            EXPECT_EQ(column(f, 7), "0/0/0");
        }
    }
}

// The save checks run in the order party, date, due date, document number. Each correction below
// uncovers the next refusal, so a change in that order breaks this test.
TEST_F(WriteOffFormTest, SaveChecksAndAVanishedDocument)
{
    MessageRecorder msgs;
    frm收款銷帳作業 f;
    open(f);
    f.StartNew();
    // A code never confirmed is looked up first: naming nobody, it is refused
    // and kept; naming a party, it is taken.
    f.txt對象代號->setText("Z99");
    // February has no day 30, but the unknown party is reported first. The same date is refused in
    // the next attempt, once the party is valid.
    f.txt日期->setText("1130230");
    f.SaveRecord();
    EXPECT_TRUE(msgs.saw(UnknownPartyCodeMessage("客戶代號", "Z99"), "錯誤"));
    EXPECT_EQ(f.txt對象代號->text(), "Z99");
    f.txt對象代號->setText("A01");
    f.SaveRecord();
    EXPECT_TRUE(msgs.saw("「日期」日期輸入錯誤!"));
    // The name is filled in although that save was refused, because the party lookup comes before
    // the date check.
    EXPECT_EQ(f.lbl對象簡稱->text(), "甲印");
    f.txt日期->setText("1130301");
    f.txt到期日->setText("1131340");
    f.SaveRecord();
    EXPECT_TRUE(msgs.saw("「到期日」日期輸入錯誤!"));
    // Six digits are accepted and padded on the left to seven, so 130401 is stored as 0130401.
    f.txt到期日->setText("130401");
    f.txt單號->clear();
    f.SaveRecord();
    EXPECT_TRUE(msgs.saw("「銷帳單號」欄位不可為空白!"));
    EXPECT_EQ(countRows("收款銷帳資料"), 0);
    f.txt單號->setText("1130315001");
    msgs.clear();
    f.SaveRecord();
    EXPECT_TRUE(msgs.saw("資料儲存完畢!"));
    EXPECT_EQ(db::scalar("select 到期日 from 收款銷帳資料").toString(), "0130401");

    // Deleted elsewhere: a reload clears without a word and leaves nothing to save.
    db::execute("delete from 收款銷帳資料");
    msgs.clear();
    msgs.answer(vbYes);
    f.Reload();
    EXPECT_EQ(msgs.shown().size(), 1u);
    EXPECT_FALSE(f.Toolbar1->isButtonEnabled("save"));
    EXPECT_FALSE(f.Toolbar1->isButtonEnabled("del"));
}

TEST_F(WriteOffFormTest, QueryConditionsAndTheirBoxes)
{
    for (const char *no : {"1130301001", "1130310001"}) {
        Document d;
        d.header = {{"銷帳單號", no}, {"客戶代號", "A01"}, {"日期", QString::fromUtf8(no).left(7)}, {"請款年月", "11302"}};
        writeoffs::save(Side::Receivable, d, SaveRequest::forNew());
    }
    MessageRecorder msgs;
    frm收款銷帳作業 f;
    open(f);
    f.EnterQueryMode();
    // Condition 0 from the first day of the month 60 days back to this month's end.
    EXPECT_EQ(f.txt查詢日期[0]->text(), "1130101");
    EXPECT_EQ(f.txt查詢日期[1]->text(), "1130331");
    EXPECT_EQ(f.MSHFlexGrid1->gridModel()->rowCount(), 2);
    // The higher number comes first in the list, although it was saved last.
    EXPECT_EQ(f.MSHFlexGrid1->text(0, 0), "1130310001");
    f.ChooseQueryOption(3);
    EXPECT_EQ(f.lbl查詢名稱->text(), "客戶簡稱:");
    EXPECT_EQ(f.txt查詢日期[0]->text(), "11303");
    EXPECT_TRUE(f.txt查詢日期[1]->isHidden());
    f.txt查詢日期[0]->setText("1302");
    f.ConfirmConditions();
    EXPECT_EQ(f.MSHFlexGrid1->gridModel()->rowCount(), 2);
    f.ChooseQueryOption(4);
    EXPECT_TRUE(f.txt查詢日期[0]->isHidden());
    // An add resets the panel to condition 0.
    f.StartNew();
    f.EnterQueryMode();
    EXPECT_EQ(f.queryOption(), 0);
}

TEST_F(WriteOffFormTest, TheTwoListsPrintFromThePrintPanel)
{
    // Only the first element spells out std::tuple; it fixes the element type of the list, and the
    // braced entries convert to it.
    for (const auto &[no, party, cheque, applied] :
         {std::tuple{"1130301001", "A01", 1000, 1000}, {"1130302001", "A01", 500, 200}, {"1130305001", "B02", 800, 0}}) {
        Document d;
        d.header = {{"銷帳單號", no}, {"客戶代號", party}, {"日期", QString::fromUtf8(no).left(7)},
                    {"支票金額", cheque}, {"入帳銀行", "台灣銀行"}};
        writeoffs::save(Side::Receivable, d, SaveRequest::forNew());
        // The documents have no lines, so the unapplied amount is written straight into the table:
        // 1000 - 1000 = 0, 500 - 200 = 300 and 800 - 0 = 800. The first document is therefore
        // missing from the second list.
        db::execute("update 收款銷帳資料 set 收款未銷 = ? where 銷帳單號 = ?", {cheque - applied, no});
    }
    MessageRecorder msgs;
    frm收款銷帳作業 f;
    open(f);
    f.EnterPrintMode();
    // The print period defaults to the whole current month, which covers all three documents.
    EXPECT_EQ(f.PrintDates.from->text(), "1130301");
    EXPECT_EQ(f.PrintDates.to->text(), "1130331");
    report::Document d = PreviewedBy(f.ssc預覽列印);
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(d.texts("Label1"), QStringList{"收款銷帳明細表"});
    EXPECT_EQ(d.texts("txt公司名稱"), QStringList{"好印標籤"});
    EXPECT_EQ(d.texts("txt日期1"), QStringList{"113/03/01"});
    EXPECT_EQ(d.texts("txt日期2"), QStringList{"113/03/31"});
    EXPECT_EQ(d.texts("txt銷帳單號"), (QStringList{"1130301001", "1130302001", "1130305001"}));
    // The short name on the party's first row only.
    EXPECT_EQ(d.texts("txt客戶簡稱"), (QStringList{"甲印", "乙印"}));
    EXPECT_EQ(d.texts("txt日期"), (QStringList{"113/03/01", "113/03/02", "113/03/05"}));
    EXPECT_EQ(d.texts("txt支票金額"), (QStringList{"1,000", "500", "800"}));
    EXPECT_EQ(d.texts("Field1"), QStringList{"2,300"});
    // The not-fully-applied list counts its documents; a party text narrows both.
    f.sopt選擇報表[1]->click();
    d = PreviewedBy(f.ssc預覽列印);
    EXPECT_EQ(d.texts("Label1"), QStringList{"收款未銷明細表"});
    EXPECT_EQ(d.texts("txt銷帳單號"), (QStringList{"1130302001", "1130305001"}));
    EXPECT_EQ(d.texts("txt收款未銷"), (QStringList{"300", "800"}));
    EXPECT_EQ(d.texts("txt件數"), QStringList{"2"});
    f.txt列印對象->setText("乙");
    d = PreviewedBy(f.ssc預覽列印);
    EXPECT_EQ(d.texts("txt銷帳單號"), QStringList{"1130305001"});
    // Nothing found.
    f.PrintDates.from->setText("1140101");
    f.PrintDates.to->clear();
    EXPECT_EQ(PreviewedBy(f.ssc預覽列印).pages.size(), 0u);
    EXPECT_TRUE(msgs.saw("資料庫中沒有符合條件的資料!", "訊息"));
}

// Shows that a save compares its lines with the notes as they stand in the database, not as they
// stood when the items were loaded.
TEST_F(WriteOffFormTest, AStaleBatchIsRefusedAndItsLinesLoadAgain)
{
    // Two workstations load A01's open items and batch 1000; B saves first.
    MessageRecorder msgs;
    frm收款銷帳作業 a, b;
    for (WriteOffForm *f : {static_cast<WriteOffForm *>(&a), static_cast<WriteOffForm *>(&b)}) {
        open(*f);
        f->StartNew();
        loadItems(*f, "A01");
        f->txt現金->setText("1000");
        f->scmd整批銷帳->click();
    }
    b.SaveRecord();
    ASSERT_TRUE(msgs.saw("資料儲存完畢!"));
    msgs.clear();
    // Both forms were started with the same next number. A different one here makes sure the
    // refusal comes from the settled notes and not from a duplicate document number.
    a.txt單號->setText("1130315002");
    a.SaveRecord();
    EXPECT_TRUE(msgs.saw("第1項送貨單「N1」已被其他沖帳資料沖銷, 請重新載入!", "儲存錯誤"));
    EXPECT_EQ(countRows("收款銷帳資料"), 1);
    // Still 600 and not 1200: the refused save wrote neither its document nor its amounts.
    EXPECT_DOUBLE_EQ(received("N1"), 600);
    EXPECT_DOUBLE_EQ(received("N3"), 100);
    // A's lines as the notes stand now: only N3 is open, with 300 left.
    EXPECT_EQ(a.ModeWord, kModeNew);
    EXPECT_EQ(column(a, 2), "N3");
    EXPECT_EQ(column(a, 4), "100");
    EXPECT_EQ(column(a, 5), "300");
    // The payment of 1000 is still on the form, but N3 has just 300 left, so N3 ends at 100 + 300
    // = 400.
    a.scmd整批銷帳->click();
    msgs.clear();
    a.SaveRecord();
    EXPECT_TRUE(msgs.saw("資料儲存完畢!"));
    EXPECT_DOUBLE_EQ(received("N3"), 400);
}

TEST_F(WriteOffFormTest, ALinePastItsOpenAmountIsRefusedOnItsRow)
{
    MessageRecorder msgs;
    frm收款銷帳作業 f;
    open(f);
    f.StartNew();
    loadItems(f, "A01");
    f.txt現金->setText("1000");
    // One more than the 300 open on N2. The payment of 1000 is large enough, so the line's own
    // limit is what stops the save.
    EXPECT_TRUE(edit(f, 2, 6, "301"));
    // Moves the cursor away first, so finding it on row 2, column 6 afterwards proves that the
    // refusal put it there.
    f.fml明細->setActiveCell(1, 1);
    f.SaveRecord();
    EXPECT_TRUE(msgs.saw("第2項本次沖帳加折讓金額超過送貨單「N2」的未收金額300, 無法儲存!", "儲存錯誤"));
    EXPECT_EQ(f.fml明細->row(), 2);
    EXPECT_EQ(f.fml明細->col(), 6);
    EXPECT_EQ(countRows("收款銷帳資料"), 0);
    EXPECT_DOUBLE_EQ(received("N2"), 0);
    // The typed amounts stay for the user to correct.
    EXPECT_EQ(column(f, 6), "/301/");
}

TEST_F(WriteOffFormTest, CentsShowAndSaveAtFourDecimals)
{
    // Two documents of 100.1 each on a note of 200.2; the second shown again
    // and written off once more in one batch.
    note("C1", "A01", "11303", 200.2, 0);
    for (const char *no : {"1130315001", "1130315002"}) {
        Document d;
        d.header = {{"銷帳單號", no}, {"客戶代號", "A01"}, {"日期", "1130315"}, {"現金", "100.1"}};
        d.lines << QVariantMap{{"送貨單號", "C1"}, {"本次沖帳", "100.1"}};
        writeoffs::save(Side::Receivable, d, SaveRequest::forNew());
    }
    MessageRecorder msgs;
    frm收款銷帳作業 f;
    open(f);
    // Of the two stored documents the form opens on the one with the higher number.
    ASSERT_EQ(f.CurrentCode(), "1130315002");
    // The note has 200.2 received from both documents. Without the shown one that is 100.1, which
    // leaves 100.1 open.
    EXPECT_EQ(column(f, 4), "100.1");
    EXPECT_EQ(column(f, 5), "100.1");
    EXPECT_EQ(f.lbl總未收->text(), "0");
    f.scmd整批銷帳->click();
    EXPECT_EQ(column(f, 6), "100.1");
    EXPECT_EQ(f.lbl未銷->text(), "0");
    EXPECT_EQ(f.lbl總未收->text(), "0");
    msgs.answer(vbYes);
    f.SaveRecord();
    EXPECT_TRUE(msgs.saw("資料更新完畢!"));
    // EXPECT_EQ compares the doubles exactly, where EXPECT_DOUBLE_EQ would let a tiny rounding
    // difference pass.
    EXPECT_EQ(db::scalar("select 本次沖帳 from 收款銷帳明細 where 銷帳單號 = '1130315002'").toDouble(), 100.1);
    EXPECT_EQ(received("C1"), 200.2);
    EXPECT_EQ(db::scalar("select 總未收款 from 收款銷帳資料 where 銷帳單號 = '1130315002'").toDouble(), 0);
}

TEST_F(WriteOffFormTest, ADocumentWhosePartyIsGoneTakesANewParty)
{
    Document d;
    d.header = {{"銷帳單號", "1130315001"}, {"客戶代號", "B02"}, {"日期", "1130315"}, {"現金", "100"}};
    d.lines << QVariantMap{{"送貨單號", "N4"}, {"本次沖帳", "100"}};
    writeoffs::save(Side::Receivable, d, SaveRequest::forNew());
    // Deleting the customer after the save leaves a document whose party code can no longer be
    // looked up. The party box then stays open for a replacement, while loading new items stays
    // blocked so the stored lines are kept.
    db::execute("delete from 客戶資料 where 客戶代號 = 'B02'");
    MessageRecorder msgs;
    frm收款銷帳作業 f;
    open(f);
    ASSERT_EQ(f.CurrentCode(), "1130315001");
    EXPECT_TRUE(f.lbl對象簡稱->text().isEmpty());
    EXPECT_FALSE(f.txt對象代號->isReadOnly());
    EXPECT_TRUE(f.scmd對象->isEnabled());
    EXPECT_FALSE(f.scmd確定年月->isEnabled());
    f.SaveRecord();
    EXPECT_TRUE(msgs.saw(UnknownPartyCodeMessage("客戶代號", "B02"), "錯誤"));
    EXPECT_EQ(f.txt對象代號->text(), "B02");
    // A party chosen keeps the document's lines.
    f.txt對象代號->setText("A01");
    pressEnter(f.txt對象代號);
    EXPECT_EQ(f.lbl對象簡稱->text(), "甲印");
    EXPECT_EQ(column(f, 2), "N4");
    msgs.answer(vbYes);
    f.SaveRecord();
    EXPECT_TRUE(msgs.saw("資料更新完畢!"));
    EXPECT_EQ(db::scalar("select 客戶代號 from 收款銷帳資料").toString(), "A01");
    // N4 had 100 from the start and 100 from this document. Saving again replaces the document's
    // own share instead of adding to it, so the total stays at 200 and does not become 300.
    EXPECT_DOUBLE_EQ(received("N4"), 200);
    EXPECT_TRUE(f.txt對象代號->isReadOnly());
}

// The running number grows to four digits after 999, making the code eleven characters long.
// Compared as text, 11303151000 sorts before 1130315999, so picking the last code in text order
// after the save would show the wrong document.
TEST_F(WriteOffFormTest, TheThousandthDocumentOfADayIsShownOnceSaved)
{
    Document d;
    d.header = {{"銷帳單號", "1130315999"}, {"客戶代號", "A01"}, {"日期", "1130315"}};
    writeoffs::save(Side::Receivable, d, SaveRequest::forNew());
    MessageRecorder msgs;
    frm收款銷帳作業 f;
    open(f);
    f.StartNew();
    EXPECT_EQ(f.txt單號->text(), "11303151000");
    f.txt對象代號->setText("A01");
    pressEnter(f.txt對象代號);
    f.SaveRecord();
    EXPECT_TRUE(msgs.saw("資料儲存完畢!"));
    EXPECT_EQ(f.CurrentCode(), "11303151000");
    EXPECT_EQ(f.txt單號->text(), "11303151000");
}

// Runs the same steps on the payable form, where the open items are material receipts and the
// party is a vendor.
TEST_F(WriteOffFormTest, ThePayableTwinWorksOnMaterialReceipts)
{
    insertRow("廠商資料", {"廠商代號", "廠商簡稱", "發票稅率"}, {"V01", "大紙", 5});
    // The receipts carry no vendor code of their own; they reach V01 through this purchase order.
    insertRow("採購資料", {"採購單號", "廠商代號"}, {"P1", "V01"});
    insertRow("物料入庫資料", {"入庫單號", "採購單號", "付款年月", "合計", "已付金額"}, {"R1", "P1", "11302", 1000, 0});
    insertRow("物料入庫資料", {"入庫單號", "採購單號", "付款年月", "合計", "已付金額"}, {"R2", "P1", "11303", 200, 0});
    MessageRecorder msgs;
    frm付款銷帳作業 f;
    open(f);
    f.StartNew();
    EXPECT_EQ(f.txt單號->objectName(), "txt付款單號");
    loadItems(f, "V01");
    ASSERT_EQ(f.lineSheet()->LineCount, 2);
    // The open amounts include tax: 1000 * 1.05 = 1050 and 200 * 1.05 = 210. A payment of 1100
    // then settles R1 and leaves 50 for R2.
    EXPECT_EQ(column(f, 3), "1050/210");  // with the vendor's 5 %
    f.txt支票金額->setText("1100");
    f.scmd整批銷帳->click();
    f.SaveRecord();
    EXPECT_TRUE(msgs.saw("資料儲存完畢!"));
    EXPECT_DOUBLE_EQ(db::scalar("select 已付金額 from 物料入庫資料 where 入庫單號 = 'R1'").toDouble(), 1050);
    EXPECT_DOUBLE_EQ(db::scalar("select 已付金額 from 物料入庫資料 where 入庫單號 = 'R2'").toDouble(), 50);
    // The payable form shows the document just saved.
    EXPECT_EQ(f.CurrentCode(), "1130315001");
}

}  // namespace
