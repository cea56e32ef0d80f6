// The phrase form on the record-form framework: the category list that
// drives the code, the category condition of the query, and what it sets
// differently from the other master forms.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "core/control_locks.h"
#include "core/main_form.h"
#include "core/shared_values.h"
#include "masters/phrase_form.h"
#include "masters/phrase_store.h"
#include "platform/listgrid/listgrid.h"
#include "platform/report/preview.h"
#include "platform/ui/toolbar.h"
#include "tests/masters/form_test_fixture.h"
#include "tests/support/support.h"

namespace {

struct PhraseForm : FormTest<frm片語基本資料> {
    // Writes the row straight into the table, past the form and the store, so a test can also
    // stand in for another workstation that saves while the form is open. 備註 is not given a value.
    static void addPhrase(const QString &code, const QString &category, const QString &text)
    {
        insertRow(QStringLiteral("片語資料"), {QStringLiteral("代號"), QStringLiteral("類別"), QStringLiteral("內容")},
                  {code, category, text});
    }
};

} // namespace

TEST_F(PhraseForm, OpensOnTheNewestPhraseWithItsCategoryReadOnly)
{
    // The form opens on the highest code in text order, so of these two rows it shows 05-001.
    addPhrase(QStringLiteral("01-001"), QStringLiteral("01-單位"), QStringLiteral("張"));
    addPhrase(QStringLiteral("05-001"), QStringLiteral("05-機台"), QStringLiteral("海德堡"));
    open();
    EXPECT_EQ(form->objectName(), QStringLiteral("frm片語基本資料"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("片語基本資料"));
    EXPECT_EQ(form->ModeWord, QStringLiteral("修改"));
    EXPECT_EQ(form->txt代號->text(), QStringLiteral("05-001"));
    EXPECT_EQ(form->cbo類別->count(), 16);
    EXPECT_EQ(form->cbo類別->currentText(), QStringLiteral("05-機台"));
    // The list is locked for a stored phrase, which matches the store: on an edit SavePhrase keeps
    // the category of the stored code whatever the record passed in says.
    EXPECT_TRUE(IsLocked(form->cbo類別));
    EXPECT_EQ(QApplication::focusWidget(), form->txt內容);
    EXPECT_TRUE(messages.shown().empty());

    // After previous stops at the first phrase the list stays read-only.
    form->ToolbarClick(QStringLiteral("first"));
    // First has already landed on 01-001, so previous has nowhere to go and only brings the
    // message.
    form->ToolbarClick(QStringLiteral("previous"));
    EXPECT_TRUE(messages.saw(QStringLiteral("目前的資料錄位置在第一筆!"), QStringLiteral("訊息")));
    EXPECT_TRUE(IsLocked(form->cbo類別));
}

TEST_F(PhraseForm, TheCategoryProposesTheCodeAndTheNextNewPhraseStaysInIt)
{
    // The highest serial in category 05 is now 7, while category 01 is empty. The two proposals
    // below, 01-001 and 05-008, can therefore only come from counting within the chosen category.
    addPhrase(QStringLiteral("05-007"), QStringLiteral("05-機台"), QStringLiteral("海德堡"));
    open();
    form->ToolbarClick(QStringLiteral("add"));
    EXPECT_EQ(form->ModeWord, QStringLiteral("新增"));
    EXPECT_EQ(form->cbo類別->currentText(), QStringLiteral("01-單位"));
    EXPECT_EQ(form->txt代號->text(), QStringLiteral("01-001"));
    EXPECT_FALSE(IsLocked(form->cbo類別));
    // No category remembered yet: the list is to be chosen first.
    EXPECT_EQ(QApplication::focusWidget(), form->cbo類別);

    // A hand-typed code is replaced when another category is chosen.
    form->txt代號->setText(QStringLiteral("X1"));
    // Entry i of the list carries the prefix i + 1, so index 4 is 05-機台. Its highest stored serial
    // is 7, which gives 05-008.
    form->cbo類別->setCurrentIndex(4);
    EXPECT_EQ(form->txt代號->text(), QStringLiteral("05-008"));
    typeText(form->txt內容, QStringLiteral("小森"));
    form->ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(messages.saw(QStringLiteral("資料儲存完畢!"), QStringLiteral("資料儲存")));
    EXPECT_EQ(LoadPhrase(QStringLiteral("05-008"))->類別, QStringLiteral("05-機台"));
    // The save remembers its category here, and the next new phrase starts from it.
    EXPECT_EQ(form->LastSavedCategory, QStringLiteral("05-機台"));

    // The next phrase starts in the same category with its next code.
    EXPECT_EQ(form->ModeWord, QStringLiteral("新增"));
    EXPECT_EQ(form->cbo類別->currentText(), QStringLiteral("05-機台"));
    // 05-008 has just been stored, so the proposal moves on to 05-009.
    EXPECT_EQ(form->txt代號->text(), QStringLiteral("05-009"));
    // With a category remembered there is nothing to choose first, so the focus goes to the text
    // and not to the list as it did on the first add.
    EXPECT_EQ(QApplication::focusWidget(), form->txt內容);

    // A fresh form starts in the first category again.
    open();
    // The remembered category lives in the form object and not in the stored rows: 05-008 is still
    // in the table, yet the new form begins with entry 0.
    form->ToolbarClick(QStringLiteral("add"));
    EXPECT_EQ(form->cbo類別->currentText(), QStringLiteral("01-單位"));
}

TEST_F(PhraseForm, BackToANewPhraseKeepsItsCategoryAndCode)
{
    addPhrase(QStringLiteral("05-007"), QStringLiteral("05-機台"), QStringLiteral("海德堡"));
    open();
    form->ToolbarClick(QStringLiteral("add"));
    // Moves away from entry 0, so that a reset on the way back would show. Category 01 is empty
    // here and a restarted new phrase would propose 01-001.
    form->cbo類別->setCurrentIndex(4);
    ASSERT_EQ(form->txt代號->text(), QStringLiteral("05-008"));
    // Goes to the print panel and back without saving. The half-entered phrase has to survive the
    // change of mode.
    form->ToolbarClick(QStringLiteral("print"));
    form->GoBack();
    EXPECT_EQ(form->ModeWord, QStringLiteral("新增"));
    EXPECT_EQ(form->cbo類別->currentText(), QStringLiteral("05-機台"));
    EXPECT_EQ(form->txt代號->text(), QStringLiteral("05-008"));

    // Saving after the return shows that the form still treats the record as new and stores it
    // under the category chosen before the detour.
    typeText(form->txt內容, QStringLiteral("小森"));
    form->ToolbarClick(QStringLiteral("save"));
    EXPECT_EQ(LoadPhrase(QStringLiteral("05-008"))->類別, QStringLiteral("05-機台"));
}

TEST_F(PhraseForm, AProposalTakenMeanwhileIsSavedUnderTheNextFreeCode)
{
    // Serial 99 is followed by 100, which fills the three digits without changing the width of the
    // code.
    addPhrase(QStringLiteral("01-099"), QStringLiteral("01-單位"), QStringLiteral("張"));
    open();
    form->ToolbarClick(QStringLiteral("add"));
    ASSERT_EQ(form->txt代號->text(), QStringLiteral("01-100"));
    // Another workstation takes the proposed code after the form has shown it and before the form
    // saves.
    addPhrase(QStringLiteral("01-100"), QStringLiteral("01-單位"), QStringLiteral("另一台"));
    typeText(form->txt內容, QStringLiteral("捲"));

    // After a successful save the form goes straight on to the next new phrase, so the code of the
    // saved one can only be read from its box while the message is up.
    QString codeDuringMessage;
    // setMsgBoxHandler hands back the handler it replaces, which is the fixture's recorder. Until
    // it is put back, messages.saw() learns of no message, and the lambda holds references to
    // locals of this test.
    const MsgBoxHandler recorder = setMsgBoxHandler([&](const QString &text, int, const QString &) {
        if (text == QStringLiteral("資料儲存完畢!"))
            codeDuringMessage = form->txt代號->text();
        return int(vbOK);
    });
    form->ToolbarClick(QStringLiteral("save"));
    setMsgBoxHandler(recorder);
    // 01-100 is taken, so the phrase went in as 01-101, and the box already shows that code when
    // the message appears. The next proposal is then 01-102.
    EXPECT_EQ(codeDuringMessage, QStringLiteral("01-101"));
    EXPECT_EQ(LoadPhrase(QStringLiteral("01-101"))->內容, QStringLiteral("捲"));
    EXPECT_EQ(form->txt代號->text(), QStringLiteral("01-102"));

    // A typed code that exists is refused.
    form->txt代號->setText(QStringLiteral("01-100"));
    typeText(form->txt內容, QStringLiteral("箱"));
    form->ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(messages.saw(QStringLiteral("代號重複!"), QStringLiteral("儲存錯誤")));
    EXPECT_EQ(LoadPhrase(QStringLiteral("01-100"))->內容, QStringLiteral("另一台"));
}

TEST_F(PhraseForm, AStoredCategoryOutsideTheListCannotBeShown)
{
    // 99-其他 is none of the sixteen entries, so the list has nothing to select for this row.
    addPhrase(QStringLiteral("99-001"), QStringLiteral("99-其他"), QStringLiteral("?"));
    open();
    // The count has to be asserted before the first message is read by index.
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].title, QStringLiteral("取得所有片語代號錯誤"));
    EXPECT_TRUE(messages.saw(QStringLiteral("依片語代號顯示資料發生錯誤!"), QStringLiteral("錯誤")));
    // As the record could not be shown, the text stays locked and save is off, so the half-filled
    // form cannot be written over the stored row.
    EXPECT_TRUE(IsLocked(form->txt內容));
    EXPECT_FALSE(form->Toolbar1->isButtonEnabled(QStringLiteral("save")));
}

TEST_F(PhraseForm, QueryByCategoryListAndPrintRangeToSixLettersZ)
{
    addPhrase(QStringLiteral("01-001"), QStringLiteral("01-單位"), QStringLiteral("張"));
    addPhrase(QStringLiteral("13-001"), QStringLiteral("13-項目"), QStringLiteral("貼紙"));
    addPhrase(QStringLiteral("13-002"), QStringLiteral("13-項目"), QStringLiteral("吊牌"));
    open();
    form->ToolbarClick(QStringLiteral("search"));
    EXPECT_EQ(form->queryOption(), 0);
    EXPECT_EQ(form->lbl查詢名稱->text(), QStringLiteral("類　　別:"));
    EXPECT_FALSE(form->cbo查詢類別->isHidden());
    EXPECT_TRUE(form->txt查詢內容->isHidden());
    // The refilled list chooses nothing: every phrase; the list has the focus.
    EXPECT_EQ(form->MSHFlexGrid1->rowCount(), 3);
    EXPECT_EQ(QApplication::focusWidget(), form->MSHFlexGrid1);
    EXPECT_EQ(form->cbo查詢類別->count(), 16);
    // Index -1 leaves the condition empty, and an empty category condition selects all rows
    // instead of none.
    EXPECT_EQ(form->cbo查詢類別->currentIndex(), -1);

    form->CallUpConditions();
    // Index 12 is the thirteenth entry, 13-項目, which two of the three phrases carry.
    form->cbo查詢類別->setCurrentIndex(12);
    form->ConfirmConditions();
    ASSERT_EQ(form->MSHFlexGrid1->rowCount(), 2);
    // The grid is read by row and then column, the reverse of RowArray::text in the store tests.
    // Column 4 is H代號, the zero-width column that carries the code.
    EXPECT_EQ(form->MSHFlexGrid1->text(0, 0), QStringLiteral("13-項目"));
    EXPECT_EQ(form->MSHFlexGrid1->text(1, 4), QStringLiteral("13-002"));

    // Back from a row, the list is refilled before the query runs: it
    // chooses nothing and the list shows every phrase.
    form->MSHFlexGrid1->setCurrentRow(1);
    // Row 1 of the filtered list is 13-002; in the full list the same phrase would be row 2.
    form->OpenListRow();
    EXPECT_EQ(form->CurrentCode(), QStringLiteral("13-002"));
    form->ToolbarClick(QStringLiteral("search"));
    EXPECT_EQ(form->cbo查詢類別->currentIndex(), -1);
    EXPECT_EQ(form->MSHFlexGrid1->rowCount(), 3);

    // The code condition types its text; choosing it leaves the focus alone.
    form->CallUpConditions();
    // The button gets the focus before the click, so the check below can tell whether the click
    // moved it to the text box.
    form->sopt查詢條件[1]->setFocus();
    form->sopt查詢條件[1]->click();
    EXPECT_TRUE(form->cbo查詢類別->isHidden());
    EXPECT_FALSE(form->txt查詢內容->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), form->sopt查詢條件[1]);
    // The blanks are trimmed and the rest is searched anywhere in the code. Only 01-001 contains
    // 01- with its dash; 13-001 merely ends in 01.
    form->txt查詢內容->setText(QStringLiteral(" 01- "));
    form->ConfirmConditions();
    EXPECT_EQ(form->MSHFlexGrid1->rowCount(), 1);

    form->ChoosePrintOption(2);
    form->ToolbarClick(QStringLiteral("print"));
    // The lower end is the phrase opened from the list above, although the list now holds only
    // 01-001. The upper end sorts after all the codes here.
    EXPECT_EQ(form->txt列印範圍[0]->text(), QStringLiteral("13-002"));
    EXPECT_EQ(form->txt列印範圍[1]->text(), QStringLiteral("zzzzzz"));
    EXPECT_FALSE(IsLocked(form->txt列印範圍[0]));
    // The report takes its heading from the company record and would stop with a message if there
    // were none.
    insertRow(QStringLiteral("公司基本資料"), {QStringLiteral("公司名稱")}, {QStringLiteral("好印標籤社")});
    int pages = 0;
    {
        // The answerer must exist before the click, because the preview is modal and the click
        // does not return until it is closed. If another kind of dialog came up, pages would stay
        // 0.
        ModalAnswerer modal([&](QDialog *d) {
            if (auto *p = dynamic_cast<report::PreviewDialog *>(d))
                pages = p->pageCount();
            d->reject();
        });
        form->ssc預覽列印->click();
    }
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(shared().PrintFrom, QStringLiteral("13-002"));
}

// A new query keeps the row the list stood on where the new list reaches
// it, else stands on its last row.
TEST_F(PhraseForm, ANewQueryKeepsTheRowNumberOrTakesTheLastRowOfAShorterList)
{
    // Four phrases of category 01 fill rows 0 to 3 and three of category 13 fill rows 4 to 6, so
    // row 4 is 13-001.
    for (const char *code : {"01-001", "01-002", "01-003", "01-004"})
        addPhrase(QString::fromUtf8(code), QStringLiteral("01-單位"), QStringLiteral("張"));
    for (const char *code : {"13-001", "13-002", "13-003"})
        addPhrase(QString::fromUtf8(code), QStringLiteral("13-項目"), QStringLiteral("貼紙"));
    open();
    ListGrid *list = form->MSHFlexGrid1;
    form->ToolbarClick(QStringLiteral("search"));
    ASSERT_EQ(list->rowCount(), 7);
    list->setCurrentRow(4);
    form->CallUpConditions();
    // Nothing was changed in the conditions, so the same seven rows come back and row 4 still
    // exists.
    form->ConfirmConditions();
    EXPECT_EQ(list->currentRow(), 4);
    // Through the record panel and back.
    form->OpenListRow();
    ASSERT_EQ(form->CurrentCode(), QStringLiteral("13-001"));
    form->ToolbarClick(QStringLiteral("search"));
    EXPECT_EQ(list->currentRow(), 4);
    EXPECT_EQ(list->text(4, 4), QStringLiteral("13-001"));

    form->CallUpConditions();
    form->cbo查詢類別->setCurrentIndex(12);
    form->ConfirmConditions();
    // Row 4 lies beyond a list of three, so the current row becomes 3 - 1 = 2.
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_TRUE(messages.shown().empty());
}

TEST(PhraseFormRegistration, TheMainWindowTileOpensIt)
{
    TempDataFolder folder;
    MessageRecorder messages;  // the empty table's message
    // The registry is shared by the whole test program, so it is emptied before and after to keep
    // other tests' registrations apart from this one.
    resetWorkFormRegistry();
    RegisterPhraseForm();
    QWidget *w = workFormInstance(QStringLiteral("frm片語基本資料"));
    ASSERT_NE(w, nullptr);
    // The registry returns a plain QWidget pointer, so the cast is what proves which form was
    // built.
    EXPECT_NE(dynamic_cast<frm片語基本資料 *>(w), nullptr);
    resetWorkFormRegistry();
}

// Opened on an empty table the form locks its boxes; phrases another
// workstation adds meanwhile are found by category all the same.
TEST_F(PhraseForm, OpenedOnAnEmptyTableTheCategoryListTakesAChoice)
{
    open();
    ASSERT_TRUE(messages.saw(QStringLiteral("資料庫無任何資料, 請先新增資料!")));
    // Added only after the form has locked its boxes, so the query has to read the table again to
    // find them.
    addPhrase(QStringLiteral("01-001"), QStringLiteral("01-單位"), QStringLiteral("張"));
    addPhrase(QStringLiteral("05-001"), QStringLiteral("05-機台"), QStringLiteral("海德堡"));
    press(Qt::Key_F2);
    ASSERT_EQ(form->ModeWord, QStringLiteral("查詢"));
    form->scmd查詢條件->click();
    ASSERT_EQ(QApplication::focusWidget(), form->cbo查詢類別);
    EXPECT_EQ(form->cbo查詢類別->count(), 16);
    // A real key press is needed: setCurrentIndex would work even on a disabled list, while the
    // key moves from no choice to entry 0 only if the list accepts input.
    QTest::keyClick(form->cbo查詢類別, Qt::Key_Down);
    EXPECT_EQ(form->cbo查詢類別->currentText(), QStringLiteral("01-單位"));
    form->scmd確定->click();
    EXPECT_EQ(listed(4), QStringList{QStringLiteral("01-001")});
}
