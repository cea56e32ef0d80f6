// Several invoices for one delivery note: one invoice for every four lines
// in one transaction, taxed at the customer's rate, numbered on from the
// period's highest number within its runs, the note left on its highest
// valid invoice, refused whole when the note, its customer or a number is
// missing; the dialog's hand-back.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/store_error.h"
#include "invoices/invoice_numbers.h"
#include "invoices/invoice_store.h"
#include "invoices/multi_invoice_dialog.h"
#include "platform/db/db.h"
#include "platform/ui/msgbox.h"
#include "core/unsettled_write.h"
#include "tests/support/commit_cut.h"
#include "tests/support/server_database.h"
#include "tests/support/support.h"

namespace {

// Table and column names in these tests are Chinese text, so literals go through this one
// conversion from UTF-8 before reaching the database helpers.
QString S(const char *t) { return QString::fromUtf8(t); }

const QString kNote = S("1130500007");
const QString kPeriod = S("1130506");
// The first test reads these three values back from the stored invoices. The period is handed over
// beside the date, so a test picks the runs to number from through the stamp, not through today's
// date.
const invoices::IssueStamp kStamp{S("113-05-20"), S("14:05"), kPeriod};

// Writes the note's header and its numbered lines. Each line has quantity 10 at amount / 10, so
// its subtotal is the amount itself, and the numbered names (貼紙1, 貼紙2, ...) let a test tell which
// line landed on which invoice. The customer is stored by code only; no customer row is made,
// which is how a test gets a note whose customer is gone.
void addNote(int lines, const char *customer = "C001", double amount = 100)
{
    insertRow(S("送貨資料"), {S("送貨單號"), S("客戶代號")}, {kNote, S(customer)});
    for (int i = 1; i <= lines; ++i)
        insertRow(S("送貨明細資料"), {S("送貨單號"), S("序"), S("印件代號"), S("印件名稱"), S("數量"), S("單價"), S("小計")},
                  {kNote, i, S("P%1").arg(i), S("貼紙%1").arg(i), 10, amount / 10, amount});
}

// Puts a number in use without tying it to a note. By default it is void and undated: it still
// counts when the next number is sought, but is no valid invoice.
void addInvoice(const QString &number, const QString &period = kPeriod, const char *date = "", const char *voided = "Y")
{
    insertRow(S("發票列印作業"), {S("發票號碼"), S("發票月份"), S("作廢"), S("建檔日期")},
              {number, period, S(voided), S(date)});
}

// Stores only the first number of a run. The run's end follows from its length of 250 numbers, so
// AB30000000 runs to AB30000249.
void addTrack(const char *first, const QString &period = kPeriod)
{
    insertRow(S("發票月份資料"), {S("發票月份"), S("發票號碼")}, {period, S(first)});
}

// Issues for kNote and returns the refusal's text, or an empty string when the issue goes through,
// so comparing the result with a message also fails if nothing was refused. An exception of
// another type is not caught and fails the test.
QString issueRefusal()
{
    try {
        invoices::IssueInvoicesForNote(kNote, kStamp);
    } catch (const DbError &e) {
        // Checked here so that each refusal in these tests is held to the same title as well as to
        // its own text.
        EXPECT_EQ(ErrorTitle(e, QString()), S("儲存錯誤"));
        return e.text();
    }
    return QString();
}

class MultiInvoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture's members are constructed before SetUp runs, so the temporary data is
        // already in place when this customer is written.
        insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱"), S("統一編號"), S("發票稅率")}, {S("C001"), S("大華"), S("12345678"), 10});
    }
    TempDataFolder data;
};

// Nine lines split as 4, 4 and 1. The highest number in use is AB10000010, so the three invoices
// take 11, 12 and 13.
TEST_F(MultiInvoice, NineLinesMakeThreeInvoicesAfterThePeriodsHighestNumber)
{
    addTrack("AB10000000");
    // The higher number is inserted before the lower one, so numbering from the row added last
    // would give AB10000004 and fail.
    addInvoice(S("AB10000010"));
    addInvoice(S("AB10000003"));
    addNote(9);
    const QStringList issued = invoices::IssueInvoicesForNote(kNote, kStamp);
    EXPECT_EQ(issued, (QStringList{S("AB10000011"), S("AB10000012"), S("AB10000013")}));
    EXPECT_EQ(countRows(S("發票明細"), S("發票號碼 = ?"), {S("AB10000011")}), 4);
    EXPECT_EQ(countRows(S("發票明細"), S("發票號碼 = ?"), {S("AB10000013")}), 1);
    // Lines keep the note's order across invoices while 序 starts again at 1 on each: the note's
    // fifth line is the first of the second invoice.
    EXPECT_EQ(db::scalar(S("select 發票品名 from 發票明細 where 發票號碼 = 'AB10000012' and 序 = 1")).toString(), S("貼紙5"));
    // The note has room for one invoice number only; after this issue it is the last of the three.
    EXPECT_EQ(db::scalar(S("select 發票號碼 from 送貨資料 where 送貨單號 = ?"), {kNote}).toString(), S("AB10000013"));
    // Every invoice of the issue: the same stamp, the customer's number, not
    // printed; taxed at the customer's 10 %, not the invoice form's 5 %.
    EXPECT_EQ(countRows(S("發票列印作業"),
                        S("建檔日期 = '113-05-20' and 建檔時間 = '14:05' and 發票月份 = ? and 客戶代號 = 'C001' and "
                          "統一編號 = '12345678' and 課稅別 = '應稅' and 作廢 = 'N' and 列印 = 'N' and 內稅 = '0' and "
                          "送貨單號 = ?"),
                        {kPeriod, kNote}),
              3);
    // Four lines of 100 make 400, 10 % of that is 40, and the tax is added on top for 440.
    EXPECT_EQ(joinedRows(S("select 合計, '/', 稅額, '/', 總計 from 發票列印作業 where 發票號碼 = 'AB10000011'")),
              S("400/40/440"));
}

// The tax is rounded to a whole number and the total is built from the rounded tax. For 29 % of 50
// the exact tax is 14.5, which a double product can hold as slightly less; rounding that directly
// would give 14, where 15 and a total of 65 are expected.
TEST_F(MultiInvoice, EachInvoiceIsTaxedAtItsCustomersRateAHalfAwayFromZero)
{
    addTrack("AB20000000");
    const struct {
        const char *what;
        QVariant rate;  // 發票稅率, a percent
        double amount;  // the invoice's 合計
        const char *taxAndTotal;
    } cases[] = {
        {"5 %: 52.5 rounds up", 5, 1050, "53/1103"},
        {"no tax", 0, 1050, "0/1050"},
        {"10 %", 10, 1050, "105/1155"},
        {"no rate stored", QVariant(), 1050, "0/1050"},
        {"29 % of 50: a half held just below it in binary", 29, 50, "15/65"},
        {"a credit: -52.5 rounds down", 5, -1050, "-53/-1103"},
    };
    int i = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The increment in the first initializer is complete before the second one reads i, so
        // customer T1 goes with note 1130500201, T2 with 1130500202 and so on. The cases share one
        // database and need separate keys.
        const QString customer = S("T%1").arg(++i), note = S("11305002%1").arg(i, 2, 10, QLatin1Char('0'));
        insertRow(S("客戶資料"), {S("客戶代號"), S("發票稅率")}, {customer, c.rate});
        insertRow(S("送貨資料"), {S("送貨單號"), S("客戶代號")}, {note, customer});
        // Four lines summing to the amount.
        for (int line = 1; line <= 4; ++line)
            insertRow(S("送貨明細資料"), {S("送貨單號"), S("序"), S("印件名稱"), S("數量"), S("單價"), S("小計")},
                      {note, line, S("貼紙"), 1, c.amount / 4, c.amount / 4});
        const QStringList issued = invoices::IssueInvoicesForNote(note, kStamp);
        // Four lines fill exactly one invoice. This has to stop the test on failure, because
        // first() below must not be called on an empty list.
        ASSERT_EQ(issued.size(), 1);
        EXPECT_EQ(joinedRows(S("select 稅額, '/', 總計 from 發票列印作業 where 發票號碼 = ?"), {issued.first()}),
                  S(c.taxAndTotal));
    }
}

// Each case seeds its own numbers and then issues a five-line note, which takes two invoices, so
// the number following the first is checked too.
TEST_F(MultiInvoice, NumberedAfterThePeriodsHighestNumberNeverBelowOneUsedInItsRun)
{
    const QString otherPeriod = S("1130304");
    const struct {
        const char *what;
        // Run only after the case's fresh database exists; seeding while the table of cases is
        // being built would write to the fixture's database instead.
        std::function<void()> rows;
        QStringList numbers;
    } cases[] = {
        {"the highest, not the newest",
         [] {
             addInvoice(S("AB20000005"), kPeriod, "113-05-10", "N");
             addInvoice(S("AB10000003"), kPeriod, "113-05-12", "N");
         },
         {S("AB20000006"), S("AB20000007")}},
        {"a void highest counts",
         [] {
             addInvoice(S("AB20000005"), kPeriod, "113-05-10", "Y");
             addInvoice(S("AB10000003"), kPeriod, "113-05-12", "N");
         },
         {S("AB20000006"), S("AB20000007")}},
        {"none in the period: the lowest run's first number",
         [&otherPeriod] { addInvoice(S("CD30000009"), otherPeriod, "113-04-30", "N"); },
         {S("AB10000000"), S("AB10000001")}},
        {"past a higher number typed by hand outside every run",
         [] {
             // ZZ00000001 sorts above the other number but lies in no run of the period, so it is
             // passed over and numbering goes on from AB10000003.
             addInvoice(S("AB10000003"), kPeriod, "113-05-12", "N");
             addInvoice(S("ZZ00000001"), kPeriod, "113-05-13", "N");
         },
         {S("AB10000004"), S("AB10000005")}},
        {"past a number of its run filed under another period",
         [&otherPeriod] {
             // The period's own highest is AB10000003, but 04 cannot simply follow it: AB10000007
             // of the same run is taken under the other period, so the next number is 08.
             addInvoice(S("AB10000003"), kPeriod, "113-05-12", "N");
             addInvoice(S("AB10000007"), otherPeriod, "113-04-30", "N");
         },
         {S("AB10000008"), S("AB10000009")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Gives each case an empty database, so numbers issued by the case before do not raise the
        // highest one. The customer from SetUp is not in it and is added again below.
        TempDataFolder fresh;
        insertRow(S("客戶資料"), {S("客戶代號")}, {S("C001")});
        // The higher run is stored first, so that "the lowest run" in the third case cannot be met
        // by taking the first row.
        addTrack("AB20000000");
        addTrack("AB10000000");
        addTrack("CD30000000", otherPeriod);
        c.rows();
        addNote(5);
        // The invoice form would propose the same first number.
        EXPECT_EQ(invoices::ProposeNumber(kPeriod).number, c.numbers.first());
        EXPECT_EQ(invoices::IssueInvoicesForNote(kNote, kStamp), c.numbers);
    }
}

// Nine lines need three numbers. They may come from two runs, but an issue that cannot get all
// three must leave nothing behind.
TEST_F(MultiInvoice, ARunEndingMidNoteGoesOnInTheNextRunOrRefusesTheWholeIssue)
{
    addTrack("AB30000000");
    // Uses up AB30000000 to AB30000247, leaving 248 and 249 of the run's 250.
    for (int i = 0; i < 248; ++i)
        addInvoice(S("AB3%1").arg(i, 7, 10, QLatin1Char('0')));
    addNote(9);
    // One run only: two numbers are left for three invoices.
    EXPECT_EQ(issueRefusal(), invoices::kNoTrackMessage);
    // The seeded invoices carry no note number and no detail lines, so a row found by either check
    // would come from the two invoices that did have a number.
    EXPECT_EQ(countRows(S("發票列印作業"), S("送貨單號 = ?"), {kNote}), 0);
    EXPECT_EQ(countRows(S("發票明細")), 0);

    // With a second run the same note now goes through: the refused attempt neither used up the
    // last two numbers nor marked the note as invoiced.
    addTrack("CD40000000");
    EXPECT_EQ(invoices::IssueInvoicesForNote(kNote, kStamp),
              (QStringList{S("AB30000248"), S("AB30000249"), S("CD40000000")}));
}

// The numbers handed out need not rise. The last one issued here is AB00000000, yet the note must
// carry AB00001249, the highest of its valid invoices.
TEST_F(MultiInvoice, AnIssueGoingOnInALowerRunLeavesTheNoteOnItsHighestValidInvoice)
{
    addTrack("AB00001000");
    addTrack("AB00000000");
    // AB00001248 is the last but one of the run AB00001000 to AB00001249, so one number is left
    // there for an issue of two.
    insertRow(S("發票列印作業"), {S("發票號碼"), S("發票月份"), S("作廢"), S("建檔日期")},
              {S("AB00001248"), kPeriod, S("N"), S("113-05-19")});
    addNote(5);
    // The newest run's last number, then the lowest run with none used.
    EXPECT_EQ(invoices::IssueInvoicesForNote(kNote, kStamp), (QStringList{S("AB00001249"), S("AB00000000")}));
    EXPECT_EQ(db::scalar(S("select 發票號碼 from 送貨資料 where 送貨單號 = ?"), {kNote}).toString(), S("AB00001249"));
}

// Three reasons for refusal, each with the rest of the data in order, so the message can only come
// from the one thing missing.
TEST_F(MultiInvoice, RefusedWithNothingStoredWhenNoRunTheNoteOrItsCustomerIsMissing)
{
    struct Case {
        const char *name;
        bool track;
        const char *customer;
        bool note;
        QString message;
    } cases[] = {{"no run for the period", false, "C001", true, invoices::kNoTrackMessage},
                 {"customer gone", true, "GONE", true, invoices::kNoNoteMessage},
                 {"note gone", true, "C001", false, invoices::kNoNoteMessage}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A database per case keeps the run or note of one case from supplying what the next one
        // is meant to lack.
        TempDataFolder fresh;
        insertRow(S("客戶資料"), {S("客戶代號")}, {S("C001")});
        // Another period's run does not serve this one.
        insertRow(S("發票月份資料"), {S("發票月份"), S("發票號碼")}, {S("1130304"), S("ZZ00000000")});
        if (c.track)
            addTrack("AB50000000");
        if (c.note)
            addNote(6, c.customer);
        EXPECT_EQ(issueRefusal(), c.message);
        // Six lines would make two invoices; none may be left, not even a first one written before
        // the refusal.
        EXPECT_EQ(countRows(S("發票列印作業")), 0);
    }
}

TEST_F(MultiInvoice, TheDialogHandsTheLastNumberBackOnlyAfterAnIssue)
{
    // The dialog issues in today's period.
    addTrack("AB60000000", CurrentInvoicePeriod());
    addNote(6);
    // The note's number goes to the dialog in HandoffNumber, and the issued number comes back in
    // HandoffText. The text set below shows whether a cancelled dialog wrote to it.
    shared().HandoffNumber = kNote;
    shared().HandoffText = S("before");
    {
        MessageRecorder messages;
        frm多張發票號碼 cancelled;
        EXPECT_FALSE(shared().DialogConfirmed);
        QTest::mouseClick(cancelled.scmd取消, Qt::LeftButton);
        EXPECT_FALSE(shared().DialogConfirmed);
        EXPECT_EQ(shared().HandoffText, S("before"));
        EXPECT_EQ(countRows(S("發票列印作業")), 0);
    }
    MessageRecorder messages;
    frm多張發票號碼 dialog;
    QTest::mouseClick(dialog.scmd確定, Qt::LeftButton);
    EXPECT_TRUE(messages.saw(S("資料儲存完畢! 系統已開立 2 張發票!"), S("訊息"))) << messages.last().toStdString();
    EXPECT_TRUE(shared().DialogConfirmed);
    // Six lines make two invoices. The caller gets the last number, while the dialog's own box
    // shows the first.
    EXPECT_EQ(shared().HandoffText, S("AB60000001"));
    EXPECT_EQ(dialog.txt發票號碼->text(), S("AB60000000"));
}

// A note a valid invoice names is not issued again, whatever happened to
// the issue that made it (one whose answer the line lost, pressed again).
TEST_F(MultiInvoice, ANoteAValidInvoiceNamesIsNotIssuedAgain)
{
    addTrack("AB10000000");
    addNote(6);
    const QStringList first = invoices::IssueInvoicesForNote(kNote, kStamp);
    ASSERT_EQ(first.size(), 2);
    // The refusal names the first of the two invoices, although the note itself carries the last.
    EXPECT_EQ(issueRefusal(), invoices::noteInvoicedText(kNote, first.first()));
    EXPECT_EQ(countRows(S("發票列印作業")), 2);
    // Voided, the note may be issued anew.
    db::execute(S("update 發票列印作業 set 作廢 = 'Y'"));
    EXPECT_EQ(invoices::IssueInvoicesForNote(kNote, kStamp).size(), 2);
}

// The line cut as the issue's commit was on its way back: the dialog says
// it cannot tell yet, issues nothing more meanwhile, and once the server
// answers hands back what was issued, or lets one more 確定 issue it once.
TEST_F(MultiInvoice, AnIssueWhoseCommitsAnswerTheLineLostIsSettledBeforeTheDialogIssuesAgain)
{
    if (!onServer())
        GTEST_SKIP() << "a commit's answer is lost on a line to a server";
    addTrack("AB60000000", CurrentInvoicePeriod());
    addNote(6);
    // The lost answer can hide either outcome: the commit went through, or it was ended and
    // nothing was stored. Each gets a new dialog.
    for (const auto then : {CommitCut::Then::Committed, CommitCut::Then::Ended}) {
        const bool stored = then == CommitCut::Then::Committed;
        SCOPED_TRACE(stored ? "committed" : "ended");
        // Empties both tables so that each pass numbers from AB60000000 again. The note's own row
        // is not reset, so the second pass also shows that a number left on the note does not by
        // itself block an issue.
        db::execute(S("delete from 發票明細"));
        db::execute(S("delete from 發票列印作業"));
        shared().HandoffNumber = kNote;
        // Without this the second pass would start with the number handed back by the first.
        shared().HandoffText.clear();
        MessageRecorder messages;
        messages.setFallback(vbYes);
        frm多張發票號碼 dialog;
        // Presses 確定 again while the outcome is still unknown. It must only report that, because
        // issuing at this point could invoice the note twice.
        const auto meanwhile = [&](CommitCut &) {
            QTest::mouseClick(dialog.scmd確定, Qt::LeftButton);
            EXPECT_TRUE(messages.saw(UnsettledWrite::stillUntoldText())) << messages.said();
            EXPECT_FALSE(shared().DialogConfirmed);
        };
        // The same first press is used for both outcomes; only the message expected at the end
        // differs.
        ASSERT_TRUE(runWithCommitLost(
            messages, {S("發票列印作業"), then, [&] { QTest::mouseClick(dialog.scmd確定, Qt::LeftButton); },
                       UnsettledWrite::lostSaveText(), meanwhile,
                       stored ? S("資料儲存完畢! 系統已開立 2 張發票!") : UnsettledWrite::notSavedText()}));
        if (stored) {
            EXPECT_TRUE(shared().DialogConfirmed);
            EXPECT_EQ(shared().HandoffText, S("AB60000001"));
            EXPECT_EQ(dialog.txt發票號碼->text(), S("AB60000000"));
        } else {
            EXPECT_FALSE(shared().DialogConfirmed);
            // The ended issue left nothing stored, so this press is a real new issue and not a
            // repeat.
            QTest::mouseClick(dialog.scmd確定, Qt::LeftButton);
            EXPECT_TRUE(shared().DialogConfirmed) << messages.said();
        }
        // Two rows for either outcome: an issue made twice would leave four, a lost one none.
        EXPECT_EQ(countRows(S("發票列印作業")), 2);
    }
}

}  // namespace
