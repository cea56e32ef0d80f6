// The bank master on the record form: what it sets differently from the
// other master forms (focus after a query, the option click that keeps the
// focus, a rename onto a code in use, the bank list on its print panel) and
// its registration.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/control_locks.h"
#include "core/main_form.h"
#include "core/shared_values.h"
#include "masters/bank_form.h"
#include "masters/register_masters.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/report/preview.h"
#include "tests/masters/form_test_fixture.h"
#include "tests/support/support.h"

namespace {

// The shared values outlive a single test, so they are reset before and after each one; otherwise
// a print range set here could reach the next test. The rows are written by addBank, while the
// base fixture supplies the form, the recorded messages and the helpers that open it, press keys
// and read the list.
struct BankForm : FormTest<frm銀行基本資料> {
    BankForm() { resetSharedValues(); }
    ~BankForm() override { resetSharedValues(); }

    // The account number is built from the code the bank is created with, so it still identifies
    // the row after a rename: the bank made as 0003 keeps 123-0003.
    static void addBank(const QString &code, const QString &name, const QString &address = QString())
    {
        insertRow(QStringLiteral("銀行資料"),
                  {QStringLiteral("銀行代號"), QStringLiteral("銀行名稱"), QStringLiteral("戶名"), QStringLiteral("帳號"),
                   QStringLiteral("聯絡電話"), QStringLiteral("傳真號碼"), QStringLiteral("通訊地址")},
                  {code, name, QStringLiteral("好印標籤社"), QStringLiteral("123-") + code, QStringLiteral("02-1234"),
                   QStringLiteral("02-5678"), address});
    }
};

}  // namespace

// Walks a new user's path: the empty table is reported and the fields are locked, F1 switches to
// adding, a save without a name is refused, and a good save leaves the form ready for the next
// bank.
TEST_F(BankForm, AnEmptyTableLocksTheFormAndAddProposesTheFirstCodeAndTheNextAfterASave)
{
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("銀行基本資料"));
    EXPECT_TRUE(messages.saw(QStringLiteral("資料庫無任何資料, 請先新增資料!"), QStringLiteral("訊息")));
    EXPECT_TRUE(IsLocked(form->txt銀行名稱));
    messages.clear();

    press(Qt::Key_F1);
    EXPECT_EQ(form->ModeWord, QStringLiteral("新增"));
    EXPECT_EQ(form->txt銀行代號->text(), QStringLiteral("0001"));
    // Replaces the proposed code by typed keys, since the upper-casing and the limit of 4 are to
    // be seen on typing. The proposed code is then put back for the save.
    form->txt銀行代號->clear();
    QTest::keyClicks(form->txt銀行代號, "b12345");
    EXPECT_EQ(form->txt銀行代號->text(), QStringLiteral("B123"));  // upper-cased, 4 at most
    form->txt銀行代號->setText(QStringLiteral("0001"));

    // Only the code and the name are required.
    form->ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(messages.saw(QStringLiteral("「銀行代號」、「銀行名稱」欄位不可為空白!"), QStringLiteral("錯誤")));
    EXPECT_EQ(countRows(QStringLiteral("銀行資料")), 0);
    typeText(form->txt銀行名稱, QStringLiteral("臺灣銀行"));
    form->ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(messages.saw(QStringLiteral("資料儲存完畢!"), QStringLiteral("資料儲存")));
    // The account holder was left blank. Comparing with '' also shows that it was stored as an
    // empty string, because a null would not match.
    EXPECT_EQ(countRows(QStringLiteral("銀行資料"), QStringLiteral("銀行代號 = '0001' and 戶名 = ''")), 1);
    // A save while adding stays in that mode and proposes the code after the one just stored.
    EXPECT_EQ(form->ModeWord, QStringLiteral("新增"));
    EXPECT_EQ(form->txt銀行代號->text(), QStringLiteral("0002"));
}

// The same form tries two renames of bank 0003, first onto 0001, which is taken, then onto the
// free 0009.
TEST_F(BankForm, ARenameOntoACodeInUseIsRefusedAConfirmedRenameEndsOnTheRenamedBank)
{
    addBank(QStringLiteral("0001"), QStringLiteral("臺灣銀行"));
    addBank(QStringLiteral("0002"), QStringLiteral("第一銀行"));
    addBank(QStringLiteral("0003"), QStringLiteral("華南銀行"));
    open();
    // With several banks stored the form opens on the one with the highest code. The focus goes to
    // the name because the code is locked.
    EXPECT_EQ(form->txt銀行代號->text(), QStringLiteral("0003"));
    EXPECT_EQ(QApplication::focusWidget(), form->txt銀行名稱);
    EXPECT_TRUE(IsLocked(form->txt銀行代號));

    // Yes to the rename question, yes to the save.
    QTest::mouseClick(form->txt銀行代號, Qt::LeftButton);
    EXPECT_TRUE(messages.saw(QStringLiteral("確定修改銀行代號?"), QStringLiteral("詢問")));
    form->txt銀行代號->setText(QStringLiteral("0001"));
    form->ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(messages.saw(QStringLiteral("銀行代號重複!"), QStringLiteral("更新錯誤")));
    // Neither bank may change: the refused save must not write over 0001 nor drop 0003.
    EXPECT_EQ(countRows(QStringLiteral("銀行資料"), QStringLiteral("銀行代號 = '0003' and 銀行名稱 = '華南銀行'")), 1);
    EXPECT_EQ(countRows(QStringLiteral("銀行資料"), QStringLiteral("銀行代號 = '0001' and 銀行名稱 = '臺灣銀行'")), 1);
    EXPECT_EQ(form->txt銀行代號->text(), QStringLiteral("0001"));  // what was typed stays

    // No second click on the code is needed: after the refusal the rename is still confirmed and
    // only another code has to be typed.
    form->txt銀行代號->setText(QStringLiteral("0009"));
    form->ToolbarClick(QStringLiteral("save"));
    // The account 123-0003 under the new code shows that the old row was moved with its contents.
    // The check below makes sure no copy stays behind under 0003.
    EXPECT_EQ(countRows(QStringLiteral("銀行資料"), QStringLiteral("銀行代號 = '0009' and 帳號 = '123-0003'")), 1);
    EXPECT_EQ(countRows(QStringLiteral("銀行資料"), QStringLiteral("銀行代號 = '0003'")), 0);
    EXPECT_EQ(form->ModeWord, QStringLiteral("修改"));
    EXPECT_EQ(form->txt銀行代號->text(), QStringLiteral("0009"));
    EXPECT_EQ(form->txt帳號->text(), QStringLiteral("123-0003"));
}

// The save has to notice that its row is gone. Reporting success would lose the edit silently, and
// inserting the row would bring back a bank someone else deleted.
TEST_F(BankForm, AnEditOfABankDeletedElsewhereIsNotWrittenBack)
{
    addBank(QStringLiteral("0001"), QStringLiteral("臺灣銀行"));
    open();
    // Goes straight to the database behind the open form, which still shows the bank.
    db::execute(QStringLiteral("delete from 銀行資料"));
    typeText(form->txt銀行名稱, QStringLiteral("改名"));
    form->ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(messages.saw(kDeletedElsewhereMessage, QStringLiteral("更新錯誤")));
    EXPECT_EQ(countRows(QStringLiteral("銀行資料")), 0);
}

TEST_F(BankForm, TheQueryListsEveryBankByCodeWithTheFocusInTheListAndOptionsKeepTheFocus)
{
    // Stored in reverse order, so the list can only read 0001, 0002, 0003 if it is sorted by code.
    addBank(QStringLiteral("0002"), QStringLiteral("第一銀行"), QStringLiteral("台北市中山路"));
    addBank(QStringLiteral("0001"), QStringLiteral("臺灣銀行"), QStringLiteral("高雄市"));
    // A bank whose name is null and whose other fields are not set. It has to appear in the full
    // list, yet match none of the searches by name, holder or address below.
    insertRow(QStringLiteral("銀行資料"), {QStringLiteral("銀行代號"), QStringLiteral("銀行名稱")},
              {QStringLiteral("0003"), QVariant()});
    open();
    press(Qt::Key_F2);
    EXPECT_EQ(form->ModeWord, QStringLiteral("查詢"));
    EXPECT_EQ(form->queryOption(), 0);
    EXPECT_EQ(form->lbl查詢名稱->text(), QStringLiteral("銀行代號:"));
    EXPECT_EQ(listed(6), (QStringList{"0001", "0002", "0003"}));
    EXPECT_EQ(QApplication::focusWidget(), form->MSHFlexGrid1);
    // The last two columns have zero width, so they are out of sight but still part of the grid;
    // the fax heading checked below belongs to one of them.
    const QList<int> widths{1200, 2500, 2200, 2000, 2000, 0, 0};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(form->MSHFlexGrid1->columnWidthTwips(c), widths[c]) << c;
    EXPECT_EQ(form->MSHFlexGrid1->heading(5), QStringLiteral("傳真號碼"));

    struct Case {
        int option;
        const char *label;
        const char *typed;  // ASCII typed into the box, to see its limit and case
        const char *text;   // then the text searched
        const char *kept;   // what the limit kept of `typed`
        QStringList codes;
    };
    // The searches match anywhere in the field: "2" finds 0002 and 中山 finds the middle of an
    // address. The typed text is longer than the box allows where a limit is tested: 7 digits are
    // cut to 4 for the code, 22 letters to 20 for the name.
    const Case cases[] = {
        {0, "銀行代號:", "0000002", "2", "0000", {"0002"}},
        {1, "銀行名稱:", "abcdefghijklmnopqrstuv", "銀行", "abcdefghijklmnopqrst", {"0001", "0002"}},
        {2, "戶　　名:", "x", "好印", "x", {"0001", "0002"}},
        {3, "通訊地址:", "", "中山", "", {"0002"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        form->scmd查詢條件->click();
        // Remembered so that the option's click can be shown to leave the focus on the very same
        // widget.
        QWidget *before = QApplication::focusWidget();
        form->sopt查詢條件[size_t(c.option)]->click();
        EXPECT_EQ(QApplication::focusWidget(), before);
        EXPECT_EQ(form->lbl查詢名稱->text(), QString::fromUtf8(c.label));
        QTest::keyClicks(form->txt查詢內容, c.typed);
        EXPECT_EQ(form->txt查詢內容->text(), QString::fromUtf8(c.kept));  // no upper-casing
        // Replaces the typed sample, which served only to test the limit, by the text to search
        // for.
        form->txt查詢內容->setText(QString::fromUtf8(c.text));
        form->scmd確定->click();
        EXPECT_EQ(listed(6), c.codes);
    }
    // The address box takes 50 bytes.
    form->scmd查詢條件->click();
    // The address condition is still chosen here because it was the last case of the loop; the
    // limit tested depends on that.
    form->txt查詢內容->clear();
    QTest::keyClicks(form->txt查詢內容, QString(60, QLatin1Char('a')));
    EXPECT_EQ(form->txt查詢內容->text().size(), 50);

    // Back to a record and searching again: condition 0, an empty box.
    form->scmd取消->click();
    form->scmd看此資料->click();
    // Going through a record and back into the search must drop the address condition and the 60
    // letters typed for it.
    form->ToolbarClick(QStringLiteral("edit"));
    form->ToolbarClick(QStringLiteral("search"));
    EXPECT_EQ(form->queryOption(), 0);
    EXPECT_EQ(form->lbl查詢名稱->text(), QStringLiteral("銀行代號:"));
    EXPECT_TRUE(form->txt查詢內容->text().isEmpty());
    EXPECT_TRUE(messages.shown().empty());
}

// The 查詢 list read again after a save here stands on the record saved,
// by its key, whatever rows another workstation deleted or added ahead of
// it meanwhile: under its new code once renamed, on the row that now
// follows its place once it no longer qualifies, and on the next row after
// a delete. A 查詢 of another condition is a new list, on the row number
// the list stood on.
TEST_F(BankForm, TheQueryListAfterASaveStandsOnTheSavedRecordByItsKey)
{
    enum Change { Account, Code, Name, Deleted };
    const struct {
        const char *what;
        Change change;
        bool byName;  // the list of the banks whose name holds 銀行, else every bank
        QStringList deletedElsewhere, addedElsewhere;
        bool otherCondition;  // the list asked for then is of the name condition
        const char *standsOn;
    } cases[] = {
        {"rows deleted ahead", Account, false, {"001", "002"}, {}, false, "004"},
        {"rows added ahead", Account, false, {}, {"0001", "0002", "0003"}, false, "004"},
        {"renamed", Code, false, {"001", "002"}, {}, false, "009"},
        {"no longer qualifies", Name, true, {"001", "002"}, {}, false, "005"},
        {"deleted here", Deleted, false, {"001", "002"}, {}, false, "005"},
        {"another condition", Name, false, {}, {}, true, "005"},  // the row number it stood on
    };
    // Searches for 銀行 in the name. The six banks made below all match, until one is renamed to
    // 合作金庫.
    const auto listByName = [this] {
        form->scmd查詢條件->click();
        form->sopt查詢條件[1]->click();
        form->txt查詢內容->setText(QStringLiteral("銀行"));
        form->scmd確定->click();
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The form of the previous case is destroyed before its rows are deleted, so each case
        // starts with a new form and no remembered place in a list.
        form.reset();
        db::execute(QStringLiteral("delete from 銀行資料"));
        for (int i = 1; i <= 6; ++i)
            addBank(QStringLiteral("00%1").arg(i), QStringLiteral("第%1銀行").arg(i));
        open();
        ListGrid *list = form->MSHFlexGrid1;
        form->ToolbarClick(QStringLiteral("search"));
        if (c.byName)
            listByName();
        // The cases rest on 004 being at row 3. With 001 and 002 deleted it moves up to row 1;
        // with 0001 to 0003 added, which sort before 001 as text, it moves down to row 6.
        ASSERT_EQ(listed(6).indexOf(QStringLiteral("004")), 3);
        list->setCurrentRow(3);
        form->scmd看此資料->click();
        ASSERT_EQ(form->txt銀行代號->text(), QStringLiteral("004"));

        messages.clear();
        // The click on the code and the delete both ask for confirmation; these questions are to
        // be answered with yes.
        messages.setFallback(vbYes);
        switch (c.change) {
        case Account: form->txt戶名->setText(QStringLiteral("改過")); break;
        case Code:
            QTest::mouseClick(form->txt銀行代號, Qt::LeftButton);
            // Stops here if the rename was not confirmed, as the code set next would otherwise not
            // stand for a rename the user agreed to.
            ASSERT_TRUE(form->KeyRenameConfirmed);
            form->txt銀行代號->setText(QStringLiteral("009"));
            break;
        case Name: form->txt銀行名稱->setText(QStringLiteral("合作金庫")); break;
        case Deleted: break;
        }
        form->ToolbarClick(QString::fromLatin1(c.change == Deleted ? "del" : "save"));
        ASSERT_TRUE(messages.saw(c.change == Deleted ? QStringLiteral("資料刪除完畢!") : QStringLiteral("資料更新完畢!")))
            << messages.said();
        messages.setFallback(-1);
        // Drops the messages of the save, so that the check at the end of the round covers only
        // the return to the list.
        messages.clear();
        // Has to happen after the save and before the list is read again; only then do the rows on
        // screen and those in the table differ.
        asAnotherProgram([&c] {
            for (const QString &code : c.deletedElsewhere)
                db::execute(QStringLiteral("delete from 銀行資料 where 銀行代號 = ?"), {code});
            for (const QString &code : c.addedElsewhere)
                addBank(code, QStringLiteral("新銀行"));
        });

        // F2 and the toolbar's 查詢 alike.
        if (++round % 2)
            press(Qt::Key_F2);
        else
            form->ToolbarClick(QStringLiteral("search"));
        // The full list comes back first, and the name search then replaces it. Bank 004 no longer
        // matches, so the new list reads 001, 002, 003, 005, 006 and its row 3 is 005.
        if (c.otherCondition)
            listByName();
        ASSERT_EQ(form->ModeWord, QStringLiteral("查詢"));
        const int row = listed(6).indexOf(QString::fromUtf8(c.standsOn));
        ASSERT_GE(row, 0);
        // The list may reach its row only after the call has returned, so the test waits up to
        // five seconds for it and does not read it once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->currentRow() == row; }, 5000))
            << list->currentRow() << " of " << listed(6).join(u' ').toStdString();
        // Opening the record shows that the marked row is also the one the form acts on.
        form->scmd看此資料->click();
        EXPECT_EQ(form->txt銀行代號->text(), QString::fromUtf8(c.standsOn));
        EXPECT_TRUE(messages.shown().empty()) << messages.said();
    }
}

TEST_F(BankForm, ThePrintPanelListsAllBanksOrTheRangeAndSaysWhenNoneIsThere)
{
    insertRow(QStringLiteral("公司基本資料"), {QStringLiteral("公司名稱")}, {QStringLiteral("好印標籤社")});
    for (const char *code : {"0001", "0002", "0003"})
        addBank(QString::fromUtf8(code), QStringLiteral("銀行") + QString::fromUtf8(code));
    open();
    press(Qt::Key_F4);
    EXPECT_EQ(form->ModeWord, QStringLiteral("列印"));
    EXPECT_EQ(form->printOption(), 1);  // 列印全部 as designed
    // The panel is filled from the bank on screen: its code is the single record and the start of
    // the range. The end is zzzz, which sorts after the codes used here, so an unchanged range
    // runs from the current bank to the last.
    EXPECT_EQ(form->lbl列印單筆->text(), QStringLiteral("0003"));
    EXPECT_EQ(form->txt列印範圍[0]->text(), QStringLiteral("0003"));
    EXPECT_EQ(form->txt列印範圍[1]->text(), QStringLiteral("zzzz"));
    EXPECT_FALSE(IsLocked(form->txt列印範圍[0]));

    // Clicks the preview button and returns how many dialogs opened. Each is rejected from inside
    // the handler, because a modal dialog left open would keep the click from returning.
    const auto preview = [&] {
        QString count;
        ModalAnswerer modal([&](QDialog *d) {
            if (auto *p = dynamic_cast<report::PreviewDialog *>(d))
                count = QString::number(p->pageCount());
            d->reject();
        });
        form->ssc預覽列印->click();
        return modal.count();
    };
    EXPECT_EQ(preview(), 1);
    // Printing everything does not hand over the 0003 standing in the range box; the start of the
    // range is set to this value instead.
    EXPECT_EQ(shared().PrintFrom, QStringLiteral("-9"));

    form->ChoosePrintOption(2);
    // The range 0004 to zzzz holds no bank, so a message has to appear and no preview window.
    form->txt列印範圍[0]->setText(QStringLiteral("0004"));
    EXPECT_EQ(preview(), 0);
    EXPECT_TRUE(messages.saw(QStringLiteral("查無任何資料!"), QStringLiteral("訊息")));
    // Now 0002 and 0003 are in range, and both limits are passed on as they stand in the boxes.
    form->txt列印範圍[0]->setText(QStringLiteral("0002"));
    EXPECT_EQ(preview(), 1);
    EXPECT_EQ(shared().PrintFrom, QStringLiteral("0002"));
    EXPECT_EQ(shared().PrintTo, QStringLiteral("zzzz"));
}

// The registry is emptied first, so that the two forms found can only come from this call, and
// again at the end, so that later tests do not inherit them.
TEST_F(BankForm, RegisteredForTheMainWindow)
{
    resetWorkFormRegistry();
    RegisterMastersForms();
    EXPECT_TRUE(isWorkFormRegistered(QStringLiteral("frm銀行基本資料")));
    EXPECT_TRUE(isWorkFormRegistered(QStringLiteral("frm科目管理系統")));
    resetWorkFormRegistry();
}
