/*
 * Puts the two copy dialogs, one for a quotation and one for an order, through the same
 * parameterized tests, then checks what is particular to each. A DialogKind hides which shared()
 * values carry the proposal in and the number, date and confirmation out. A test prepares the
 * proposal, makes the dialog with a check function, works on it while showModal() is running, and
 * reads the answer back through the same kind. Shared values and the test date outlive a single
 * dialog, so they are set again before they matter.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "sales/copy_dialogs.h"
#include "sales/quotation_store.h"
#include "tests/support/support.h"

namespace {

// What differs between the two copy dialogs for their caller: which values
// carry the proposal and the answer.
struct DialogKind {
    const char *name;
    // The caller owns the dialog. The check gets number and date and returns an empty string to
    // accept them, or the message to refuse them with.
    std::function<std::unique_ptr<CopyDialog>(CopyCheck)> make;
    // Called before make in each test. It also clears the confirmation, so a true found later was
    // set by the dialog.
    std::function<void(const QString &proposal)> prepare;  // as the caller does
    // Reads the same shared value that prepare put the proposal in: after a cancel it must still
    // be the proposal, after OK it is the number from the box.
    std::function<QString()> number;
    std::function<QString()> date;
    std::function<bool()> confirmed;
    QString numberCaption;
    QString dateCaption;
};

// CopyDataDate is not written by prepare, so a test that expects an empty date relies on the reset
// in SetUp().
const DialogKind kQuoteCopy{
    "QuoteCopy",
    [](CopyCheck check) { return std::make_unique<frm複製資料>(std::move(check), nullptr); },
    [](const QString &proposal) {
        shared().CopyDataKind = QStringLiteral("報價");
        shared().HandoffNumber = proposal;
        shared().CopyDataConfirmed = false;
    },
    [] { return shared().HandoffNumber; },
    [] { return shared().CopyDataDate; },
    [] { return shared().CopyDataConfirmed; },
    QStringLiteral("新報價單號:"),
    QStringLiteral("新報價日期:"),
};

// The order goes through other shared values than the quotation: CopyNewNumber instead of
// HandoffNumber, and HandoffKind instead of CopyDataKind. Mixing the two sets would make a test
// read a value its dialog never wrote.
const DialogKind kOrderCopy{
    "OrderCopy",
    [](CopyCheck check) { return std::make_unique<frm複製報價單>(std::move(check)); },
    [](const QString &proposal) {
        shared().HandoffKind = QStringLiteral("訂單");
        shared().CopyNewNumber = proposal;
        shared().CopyConfirmed = false;
    },
    [] { return shared().CopyNewNumber; },
    [] { return shared().CopyNewDate; },
    [] { return shared().CopyConfirmed; },
    QStringLiteral("新訂單單號:"),
    QStringLiteral("訂單日期:"),
};

// Today is 2024-03-05, 113/03/05.
class CopyDialogTest : public ::testing::TestWithParam<const DialogKind *> {
protected:
    void SetUp() override
    {
        resetSharedValues();
        // The date box shows ROC dates, 2024 - 1911 = 113, so this day appears as 1130305.
        setTodayForTests(QDate(2024, 3, 5));
    }
    // The null date keeps the fixed day from reaching tests that run later in the same process.
    void TearDown() override { setTodayForTests(QDate()); }

    const DialogKind &kind() const { return *GetParam(); }

    // Shows the dialog as its caller does and lets `act` work on it; a
    // dialog left open is rejected, as a test's answer leaves it.
    int run(CopyDialog &dlg, const std::function<void()> &act)
    {
        // Made before showModal(), which returns only when the dialog has ended, so act has to run
        // from inside that call.
        ModalAnswerer answer([&](QDialog *) { act(); });
        return showModal(&dlg);
    }

    // Accepts everything and keeps what it was asked.
    CopyCheck recordingCheck()
    {
        // Captures the fixture, so the dialog holding this check must not outlive the test. Each
        // call overwrites checked, which therefore holds the last pair asked about.
        return [this](const QString &number, const QString &date) {
            checked = {number, date};
            return QString();
        };
    }

    // Stays empty until the check is called, which is how the cancel test shows that nothing was
    // asked.
    QStringList checked;
};

} // namespace

TEST_P(CopyDialogTest, OkUntouchedReturnsTheProposalAndToday)
{
    kind().prepare(QStringLiteral("113030007"));
    auto dlg = kind().make(recordingCheck());
    const int result = run(*dlg, [&] {
        EXPECT_EQ(dlg->numberLabel()->text(), kind().numberCaption);
        EXPECT_EQ(dlg->dateLabel()->text(), kind().dateCaption);
        EXPECT_EQ(dlg->numberBox()->text(), QStringLiteral("113030007"));
        EXPECT_EQ(dlg->dateBox()->text(), QStringLiteral("1130305"));
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // The number would equal the proposal even if OK stored nothing; the confirmation and the
    // date, both unset before, show that it did.
    EXPECT_TRUE(kind().confirmed());
    EXPECT_EQ(kind().number(), QStringLiteral("113030007"));
    EXPECT_EQ(kind().date(), QStringLiteral("1130305"));
    EXPECT_EQ(checked, QStringList({QStringLiteral("113030007"), QStringLiteral("1130305")}));
}

TEST_P(CopyDialogTest, TypedNumberIsUpperCasedAndTheDateTakesDigitsOnlyAndIsPadded)
{
    kind().prepare(QStringLiteral("113030007"));
    auto dlg = kind().make(recordingCheck());
    run(*dlg, [&] {
        dlg->numberBox()->clear();
        QTest::keyClicks(dlg->numberBox(), QStringLiteral("ab12 "));
        dlg->dateBox()->clear();
        // A two-digit ROC year: six digits, padded at OK without leaving the box.
        QTest::keyClicks(dlg->dateBox(), QStringLiteral("9a5/0-1.0x1"));
        // Of the keys 9a5/0-1.0x1 the digits 9, 5, 0, 1, 0 and 1 remain. The box still holds six
        // digits here, since padding waits for OK.
        EXPECT_EQ(dlg->dateBox()->text(), QStringLiteral("950101"));
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(kind().confirmed());
    EXPECT_EQ(kind().number(), QStringLiteral("AB12"));
    // One zero in front brings 950101 to the seven digits of a full ROC date, year 095.
    EXPECT_EQ(kind().date(), QStringLiteral("0950101"));
    // The check must see the upper-cased, trimmed number and the padded date, the same values that
    // are handed back, or it would judge something other than what the caller uses.
    EXPECT_EQ(checked, QStringList({QStringLiteral("AB12"), QStringLiteral("0950101")}));
}

TEST_P(CopyDialogTest, CancelAndTheCloseBoxLeaveTheProposalUnconfirmed)
{
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "cancel");
        kind().prepare(QStringLiteral("113030007"));
        auto dlg = kind().make(recordingCheck());
        const int result = run(*dlg, [&] {
            // Changed so that a cancel which wrote the box back would show up as X1 in the shared
            // number.
            dlg->numberBox()->setText(QStringLiteral("X1"));
            if (closeBox)
                dlg->close();
            else
                QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
            // Shows that the button or the close box ended the dialog. Without this, a dialog left
            // open would be rejected by run() and pass the checks below just the same.
            EXPECT_FALSE(dlg->isVisible());
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_FALSE(kind().confirmed());
        EXPECT_EQ(kind().number(), QStringLiteral("113030007"));
        EXPECT_TRUE(kind().date().isEmpty());
        EXPECT_TRUE(checked.isEmpty());
    }
}

TEST_P(CopyDialogTest, ARefusalOfTheCheckKeepsTheDialogOpen)
{
    MessageRecorder messages;
    kind().prepare(QStringLiteral("113030007"));
    auto dlg = kind().make([](const QString &, const QString &) { return QStringLiteral("單號重複!"); });
    run(*dlg, [&] {
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->focusWidget(), dlg->numberBox());
    });
    EXPECT_TRUE(messages.saw(QStringLiteral("單號重複!"), QStringLiteral("錯誤")));
    EXPECT_FALSE(kind().confirmed());
    EXPECT_EQ(kind().number(), QStringLiteral("113030007"));
    EXPECT_TRUE(kind().date().isEmpty());
}

// The names come from DialogKind::name because the parameters are pointers; gtest wants them
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Both, CopyDialogTest, ::testing::Values(&kQuoteCopy, &kOrderCopy),
                         [](const auto &info) { return std::string(info.param->name); });

// The quotation's copy dialog with the quotation store's own check.
TEST(QuoteCopyDialog, RefusesWhatTheCopyCouldNotStoreAndFocusesTheBoxAtFault)
{
    TempDataFolder data;
    resetSharedValues();
    setTodayForTests(QDate(2024, 3, 5));
    // The only quotation stored; the last case types its number again to be refused as a
    // duplicate.
    insertRow(quotes::kTable, {quotes::kNumber, quotes::kDate}, {QStringLiteral("113030001"), QStringLiteral("1130301")});
    struct Case {
        const char *number;
        const char *date;
        QString message;
        bool dateAtFault;
    };
    // Each case spoils one value and leaves the other acceptable, so the message and the focus can
    // be traced to that value.
    const Case cases[] = {
        {"", "1130305", quotes::kBlankNumberMessage, false},
        {"113030002", "1131301", quotes::kDateMessage, true},  // 13th month
        {"113030002", "", quotes::kDateMessage, true},
        {"113030001", "1130305", quotes::kDuplicateMessage, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        MessageRecorder messages;
        shared().CopyDataKind = QStringLiteral("報價");
        shared().HandoffNumber = QStringLiteral("113030002");
        shared().CopyDataConfirmed = false;
        // Built without a check argument, so the dialog's own check decides; the other tests pass
        // one in.
        frm複製資料 dlg;
        ModalAnswerer answer([&](QDialog *) {
            dlg.txt代號->setText(QString::fromUtf8(c.number));
            dlg.txt日期->setText(QString::fromUtf8(c.date));
            QTest::mouseClick(dlg.scmd複製, Qt::LeftButton);
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(dlg.focusWidget(), c.dateAtFault ? dlg.txt日期 : dlg.txt代號);
            // Put right, the same dialog returns.
            dlg.txt代號->setText(QStringLiteral("113030002"));
            dlg.txt日期->setText(QStringLiteral("1130305"));
            QTest::mouseClick(dlg.scmd複製, Qt::LeftButton);
        });
        EXPECT_EQ(showModal(&dlg), QDialog::Accepted);
        // Asserted because the next lines index the first message. Exactly one also means that the
        // corrected second OK raised none.
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, c.message);
        EXPECT_EQ(messages.shown()[0].title, QStringLiteral("錯誤"));
        EXPECT_TRUE(shared().CopyDataConfirmed);
        EXPECT_EQ(shared().HandoffNumber, QStringLiteral("113030002"));
        EXPECT_EQ(shared().CopyDataDate, QStringLiteral("1130305"));
    }
    // This test does not use the fixture, so no TearDown() puts the date back for it.
    setTodayForTests(QDate());
}

// The order copy dialog drops every key but a few while a box is full; the
// quotation's copy dialog only stops at its length.
TEST(OrderCopyDialog, AFullBoxTakesOnlyEnterBackspaceDeleteInsertHomeAndEnd)
{
    resetSharedValues();
    shared().HandoffKind = QStringLiteral("訂單");
    shared().CopyNewNumber = QStringLiteral("113030007");
    frm複製報價單 order([](const QString &, const QString &) { return QString(); });
    ModalAnswerer answer([&](QDialog *) {
        QLineEdit *box = order.txt報價單號;
        // The proposal has nine characters, which fills the box, and the cursor stands behind the
        // last one.
        box->setCursorPosition(9);
        QTest::keyClick(box, Qt::Key_Left);
        QTest::keyClick(box, Qt::Key_A);
        // Left would have moved the cursor to 8 had it been let through.
        EXPECT_EQ(box->cursorPosition(), 9);
        EXPECT_EQ(box->text(), QStringLiteral("113030007"));
        QTest::keyClick(box, Qt::Key_Home);
        EXPECT_EQ(box->cursorPosition(), 0);
        QTest::keyClick(box, Qt::Key_Delete);
        EXPECT_EQ(box->text(), QStringLiteral("13030007"));
        // Not full any more: keys work again.
        QTest::keyClick(box, Qt::Key_Right);
        // Delete left eight characters with the cursor at 0 and Right moved it to 1, so the z
        // lands behind the first digit, in upper case: 1Z3030007.
        QTest::keyClicks(box, QStringLiteral("z"));
        EXPECT_EQ(box->text(), QStringLiteral("1Z3030007"));
        // The box is full again with nine characters, so this also shows Backspace getting
        // through.
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->text(), QStringLiteral("13030007"));

        QLineEdit *date = order.txt報價日期;
        date->setCursorPosition(7);
        QTest::keyClicks(date, QStringLiteral("9"));
        // Only the length is compared, because this test fixes no date and the digits depend on
        // the day it runs.
        EXPECT_EQ(date->text().size(), 7);
    });
    showModal(&order);

    shared().CopyDataKind = QStringLiteral("報價");
    shared().HandoffNumber = QStringLiteral("113030007");
    frm複製資料 quote([](const QString &, const QString &) { return QString(); }, nullptr);
    ModalAnswerer answerQuote([&](QDialog *) {
        QLineEdit *box = quote.txt代號;
        box->setCursorPosition(9);
        QTest::keyClick(box, Qt::Key_Left);
        // The same key that the full order box dropped moves the cursor here; only the typed z is
        // stopped, by the length.
        EXPECT_EQ(box->cursorPosition(), 8);
        QTest::keyClicks(box, QStringLiteral("z"));
        EXPECT_EQ(box->text(), QStringLiteral("113030007"));
    });
    showModal(&quote);
}
