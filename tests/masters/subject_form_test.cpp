// The account-subject master on the record form: its own query condition
// whatever another form chose, the upper-casing query box, a rename onto a
// code in use, and a print panel that prints nothing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/shared_values.h"
#include "masters/subject_form.h"
#include "platform/listgrid/listgrid.h"
#include "tests/masters/form_test_fixture.h"
#include "tests/support/support.h"

namespace {

// The shared values live outside the form, so they are reset on both sides: nothing left by an
// earlier test reaches the form, and a QueryCondition set here does not outlive the test.
struct SubjectForm : FormTest<frm科目管理系統> {
    SubjectForm() { resetSharedValues(); }
    ~SubjectForm() override { resetSharedValues(); }

    // Writes the row straight into the table, past the form's upper-casing and checks, so a name
    // such as "a級旅費" is stored in lower case as given.
    static void addSubject(const QString &code, const QString &name)
    {
        insertRow(QStringLiteral("科目資料"), {QStringLiteral("代號"), QStringLiteral("科目")}, {code, name});
    }
};

}  // namespace

TEST_F(SubjectForm, AnEmptyTableProposesNoCodeAndOnlyTheCodeIsRequired)
{
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("科目管理系統"));
    EXPECT_TRUE(messages.saw(QStringLiteral("資料庫無任何資料, 請先新增資料!"), QStringLiteral("訊息")));
    press(Qt::Key_F1);
    EXPECT_EQ(form->ModeWord, QStringLiteral("新增"));
    EXPECT_TRUE(form->txt代號->text().isEmpty());
    form->ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(messages.saw(QStringLiteral("「代號」欄位不可為空白!"), QStringLiteral("錯誤")));
    QTest::keyClicks(form->txt代號, "a100");
    EXPECT_EQ(form->txt代號->text(), QStringLiteral("A100"));
    form->ToolbarClick(QStringLiteral("save"));
    // No name was typed, yet the row must hold an empty string: a name stored as NULL would not
    // equal '' and the count would be 0.
    EXPECT_EQ(countRows(QStringLiteral("科目資料"), QStringLiteral("代號 = 'A100' and 科目 = ''")), 1);
    EXPECT_EQ(form->ModeWord, QStringLiteral("新增"));
    // After a save the form stays ready for the next new record and counts on from the code just
    // saved, A100 to A101.
    EXPECT_EQ(form->txt代號->text(), QStringLiteral("A101"));
}

TEST_F(SubjectForm, ARenameOntoACodeInUseIsRefusedAndARenameKeepsTheName)
{
    addSubject(QStringLiteral("6111"), QStringLiteral("文具用品"));
    addSubject(QStringLiteral("6112"), QStringLiteral("旅費"));
    open();
    EXPECT_EQ(form->txt代號->text(), QStringLiteral("6112"));
    EXPECT_EQ(QApplication::focusWidget(), form->txt科目);
    // No answer is queued, so the question gets the recorder's default Yes and the code box opens
    // for the rename.
    QTest::mouseClick(form->txt代號, Qt::LeftButton);
    EXPECT_TRUE(messages.saw(QStringLiteral("確定修改代號?"), QStringLiteral("詢問")));
    form->txt代號->setText(QStringLiteral("6111"));
    form->ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(messages.saw(QStringLiteral("代號重複!"), QStringLiteral("更新錯誤")));
    // The refused save must leave the old row whole, with neither its code nor its name touched.
    EXPECT_EQ(countRows(QStringLiteral("科目資料"), QStringLiteral("代號 = '6112' and 科目 = '旅費'")), 1);

    // The rename is still under way after the refusal: another code goes in without a second
    // click, and the save still finds the row by its old code 6112.
    form->txt代號->setText(QStringLiteral("6120"));
    form->ToolbarClick(QStringLiteral("save"));
    EXPECT_EQ(countRows(QStringLiteral("科目資料"), QStringLiteral("代號 = '6120' and 科目 = '旅費'")), 1);
    // Two rows, not three: the save changed the existing row and did not insert a new one.
    EXPECT_EQ(countRows(QStringLiteral("科目資料")), 2);
    EXPECT_EQ(form->txt代號->text(), QStringLiteral("6120"));  // the renamed one, as saved
    EXPECT_EQ(form->txt科目->text(), QStringLiteral("旅費"));
}

TEST_F(SubjectForm, TheQueryReadsItsOwnConditionWhateverAnotherFormChose)
{
    // An "a" occurs in one code (A01) and in the name of a different subject (6112), so each
    // result below shows which column was searched.
    addSubject(QStringLiteral("A01"), QStringLiteral("廣告費"));
    addSubject(QStringLiteral("6111"), QStringLiteral("文具用品"));
    addSubject(QStringLiteral("6112"), QStringLiteral("a級旅費"));
    open();
    shared().QueryCondition = 7;  // another form's query panel
    press(Qt::Key_F2);
    EXPECT_EQ(form->queryOption(), 0);
    EXPECT_EQ(form->lbl查詢名稱->text(), QStringLiteral("代  號:"));
    // The list comes in code order, digits before letters, and not in the order of insertion,
    // which was A01 first.
    EXPECT_EQ(listed(2), (QStringList{"6111", "6112", "A01"}));
    // The condition box lies hidden with its frame: the keys go to the list.
    EXPECT_EQ(QApplication::focusWidget(), form->MSHFlexGrid1);

    // The box upper-cases what is typed, for a name too.
    form->scmd查詢條件->click();
    QTest::keyClicks(form->txt查詢內容, "a");
    form->scmd確定->click();
    EXPECT_EQ(listed(2), QStringList{"A01"});
    // The shared value is changed once more between two searches, to show that an open query panel
    // does not pick it up either.
    shared().QueryCondition = 5;
    form->scmd查詢條件->click();
    form->sopt查詢條件[1]->click();
    EXPECT_EQ(form->lbl查詢名稱->text(), QStringLiteral("科  目:"));
    EXPECT_EQ(QApplication::focusWidget(), form->txt查詢內容);
    QTest::keyClicks(form->txt查詢內容, "a");
    EXPECT_EQ(form->txt查詢內容->text(), QStringLiteral("A"));
    form->scmd確定->click();
    EXPECT_EQ(listed(2), QStringList{"6112"});  // names compare without case
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(SubjectForm, F4DoesNothingAndThePrintPanelPrintsNothing)
{
    addSubject(QStringLiteral("6111"), QStringLiteral("文具用品"));
    open();
    press(Qt::Key_F4);
    EXPECT_EQ(form->ModeWord, QStringLiteral("修改"));

    // Nothing modal may open here. If a window does, the test fails, and the reject closes it so
    // that the run does not hang.
    ModalAnswerer none([](QDialog *d) {
        ADD_FAILURE() << "a window opened";
        d->reject();
    });
    form->ToolbarClick(QStringLiteral("print"));
    EXPECT_EQ(form->ModeWord, QStringLiteral("列印"));
    EXPECT_EQ(form->printOption(), 0);  // 列印單筆 as designed
    EXPECT_EQ(form->lbl列印單筆->text(), QStringLiteral("6111"));
    // The upper end of the range starts as ten z's, which sort after codes made of digits and
    // capital letters.
    EXPECT_EQ(form->txt列印範圍[1]->text(), QStringLiteral("zzzzzzzzzz"));
    // F4 and both print buttons are tried in a row; the checks after them cover all three, since
    // mode, messages and window count must be unchanged at the end.
    press(Qt::Key_F4);
    form->ssc預覽列印->click();
    form->ssc列印->click();
    EXPECT_EQ(form->ModeWord, QStringLiteral("列印"));
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(none.count(), 0);
    form->ssc回前畫面_列印->click();
    EXPECT_EQ(form->ModeWord, QStringLiteral("修改"));
}
