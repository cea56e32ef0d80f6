// The employee form on the record-form framework: what it adds to or sets
// differently from the other master forms.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/control_locks.h"
#include "core/main_form.h"
#include "core/shared_values.h"
#include "masters/employee_form.h"
#include "masters/employee_store.h"
#include "platform/listgrid/listgrid.h"
#include "platform/report/preview.h"
#include "platform/ui/toolbar.h"
#include "tests/masters/form_test_fixture.h"
#include "tests/support/support.h"

namespace {

// Takes the form, its opening and the message recorder from FormTest. Rows have to be added before
// open(), because the form loads its first record while opening.
struct EmployeeForm : FormTest<frm員工管理系統> {
    static void addEmployee(const QString &code, const QString &name)
    {
        insertRow(QStringLiteral("員工資料"), {QStringLiteral("員工代號"), QStringLiteral("員工姓名")}, {code, name});
    }
};

} // namespace

TEST_F(EmployeeForm, OpensOnTheNewestEmployeeWithTheBoxesOfItsTable)
{
    addEmployee(QStringLiteral("E01"), QStringLiteral("甲"));
    // The bonus goes in as a number and the date as seven-digit ROC text. The boxes must show them
    // as 12.5 and 1130105.
    insertRow(QStringLiteral("員工資料"),
              {QStringLiteral("員工代號"), QStringLiteral("員工姓名"), QStringLiteral("到職日期"), QStringLiteral("百分比")},
              {QStringLiteral("E02"), QStringLiteral("乙"), QStringLiteral("1130105"), 12.5});
    open();
    EXPECT_EQ(form->objectName(), QStringLiteral("frm員工管理系統"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("員工管理系統"));
    EXPECT_EQ(form->ModeWord, QStringLiteral("修改"));
    EXPECT_EQ(form->CurrentCode(), QStringLiteral("E02"));
    EXPECT_EQ(form->txt員工代號->text(), QStringLiteral("E02"));
    EXPECT_EQ(form->txt到職日期->text(), QStringLiteral("1130105"));
    EXPECT_EQ(form->txt百分比->text(), QStringLiteral("12.5"));
    // The cursor starts in the name box because the code of an existing employee is locked until a
    // rename is confirmed.
    EXPECT_EQ(QApplication::focusWidget(), form->txt員工姓名);
    EXPECT_EQ(form->txt百分比->objectName(), QStringLiteral("txt百分比"));
    EXPECT_EQ(form->statusPanel(6)->text(), QStringLiteral("系統日期"));
    // The date depends on the day of the run, so only its presence is checked.
    EXPECT_FALSE(form->statusPanel(7)->text().isEmpty());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(EmployeeForm, AKeyHandedToAnotherFormIsNeitherShownNorTaken)
{
    addEmployee(QStringLiteral("E01"), QStringLiteral("甲"));
    addEmployee(QStringLiteral("E02"), QStringLiteral("乙"));
    // OpenWithKey is shared by the whole program. This form has to ignore it, showing the newest
    // employee instead of E01, and leave it in place for the form it was meant for.
    shared().OpenWithKey = QStringLiteral("E01");
    open();
    EXPECT_EQ(form->txt員工代號->text(), QStringLiteral("E02"));
    EXPECT_EQ(shared().OpenWithKey, QStringLiteral("E01"));
    // Empties the shared key again so that it does not reach a form opened by a later test.
    shared().OpenWithKey.clear();
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(EmployeeForm, CaptionLabelsAreBlueOnLightGrey)
{
    open();
    // Goes through the form's own field definitions, so a field added there is checked without a
    // change here.
    for (const RecordField &f : form->definition().fields) {
        const QLabel *label = form->fieldLabel(f.box);
        // ASSERT ends the test on a missing label, since the lines below dereference the pointer.
        ASSERT_NE(label, nullptr) << f.box.toStdString();
        EXPECT_EQ(label->palette().color(label->foregroundRole()), QColor(0, 0, 255)) << f.box.toStdString();
        EXPECT_TRUE(label->autoFillBackground());
        EXPECT_EQ(label->palette().color(label->backgroundRole()), QColor(192, 192, 192)) << f.box.toStdString();
    }
}

TEST_F(EmployeeForm, EnterInTheMailingAddressFillsOnlyABlankDomicile)
{
    addEmployee(QStringLiteral("E01"), QStringLiteral("甲"));
    open();
    // An empty domicile and one of spaces both count as blank and take the mailing address. A
    // filled one keeps its text.
    const std::pair<QString, QString> cases[] = {{QString(), QStringLiteral("台北市中山路1號")},
                                                 {QStringLiteral("   "), QStringLiteral("台北市中山路1號")},
                                                 {QStringLiteral("桃園市"), QStringLiteral("桃園市")}};
    for (const auto &[domicile, expected] : cases) {
        // Both boxes are set anew on each pass, because the copy made by the previous pass would
        // otherwise make the domicile look filled.
        form->txt戶籍地址->setText(domicile);
        form->txt通訊地址->setText(QStringLiteral("台北市中山路1號"));
        form->txt通訊地址->setFocus();
        // Setting the text by code does not copy anything; the Return key in the mailing address
        // is what triggers the copy.
        QTest::keyClick(form->txt通訊地址, Qt::Key_Return);
        EXPECT_EQ(form->txt戶籍地址->text(), expected) << domicile.toStdString();
    }
}

TEST_F(EmployeeForm, PrintPanelLocksTheRangeBoxesAndPrintsTheRoster)
{
    addEmployee(QStringLiteral("E01"), QStringLiteral("甲"));
    addEmployee(QStringLiteral("E02"), QStringLiteral("乙"));
    open();
    // The option is chosen before the panel opens, and the panel has to apply its locks to that
    // choice.
    form->ChoosePrintOption(2);
    form->ToolbarClick(QStringLiteral("print"));
    EXPECT_EQ(form->lbl列印單筆->text(), QStringLiteral("E02"));
    // The lower bound starts at the employee on screen. The upper one is a run of z that sorts
    // after ordinary codes.
    EXPECT_EQ(form->txt列印範圍[0]->text(), QStringLiteral("E02"));
    EXPECT_EQ(form->txt列印範圍[1]->text(), QStringLiteral("zzzzzzzzzz"));
    EXPECT_TRUE(IsLocked(form->txt列印範圍[0]));
    EXPECT_TRUE(IsLocked(form->txt列印範圍[1]));

    // Option 0 prints just the employee on screen. It reaches the report as -8 in PrintFrom with
    // the code in PrintTo, as checked at the end.
    form->ChoosePrintOption(0);
    int pages = 0;
    {
        // No company record to head the roster: a print error, no window.
        ModalAnswerer none([](QDialog *d) {
            // This handler must not run at all. It still rejects the dialog, so that a window
            // opened by mistake fails the test instead of hanging it.
            ADD_FAILURE() << "a window opened without a company record";
            d->reject();
        });
        form->ssc預覽列印->click();
        EXPECT_TRUE(messages.saw(QStringLiteral("公司基本資料沒有任何資料!"), QStringLiteral("印表錯誤")));
    }
    // With a company name present the same click now gets as far as the preview.
    insertRow(QStringLiteral("公司基本資料"), {QStringLiteral("公司名稱")}, {QStringLiteral("好印標籤社")});
    {
        // The page count has to be read while the dialog is open. Rejecting it then ends the modal
        // loop so that click() can return.
        ModalAnswerer modal([&](QDialog *d) {
            if (auto *p = dynamic_cast<report::PreviewDialog *>(d))
                pages = p->pageCount();
            d->reject();
        });
        form->ssc預覽列印->click();
        EXPECT_EQ(modal.count(), 1);
    }
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(shared().PrintFrom, QStringLiteral("-8"));
    EXPECT_EQ(shared().PrintTo, QStringLiteral("E02"));
}

TEST_F(EmployeeForm, QueryListsUnderTheNameConditionAndOpensTheRow)
{
    // Added out of order, so E01 in the first row below shows that the list is sorted by code.
    for (const char *c : {"E03", "E01", "E02"})
        addEmployee(QString::fromUtf8(c), QStringLiteral("員工") + QString::fromUtf8(c));
    open();
    form->ToolbarClick(QStringLiteral("search"));
    EXPECT_EQ(form->queryOption(), 1);
    EXPECT_EQ(form->lbl查詢名稱->text(), QStringLiteral("員工姓名:"));
    ASSERT_EQ(form->MSHFlexGrid1->rowCount(), 3);
    // ListGrid::text takes the row first, then the column; column 7 holds the code.
    EXPECT_EQ(form->MSHFlexGrid1->text(0, 7), QStringLiteral("E01"));
    EXPECT_EQ(form->statusPanel(2)->text(), QStringLiteral("3"));
    // Rows count from 0, so row 1 is E02, the employee the form must open on.
    form->MSHFlexGrid1->setCurrentRow(1);
    form->scmd看此資料->click();
    EXPECT_EQ(form->ModeWord, QStringLiteral("修改"));
    EXPECT_EQ(form->txt員工姓名->text(), QStringLiteral("員工E02"));

    form->ToolbarClick(QStringLiteral("search"));

    form->ChooseQueryOption(2);
    // A lone quote has to be treated as text to look for. It matches nobody, and an SQL error
    // would show up in the recorded messages.
    typeText(form->txt查詢內容, QStringLiteral("'"));
    form->ConfirmConditions();
    EXPECT_EQ(form->MSHFlexGrid1->rowCount(), 0);
    // With no row to open, the button is switched off.
    EXPECT_FALSE(form->scmd看此資料->isEnabled());
    EXPECT_TRUE(messages.shown().empty());
}

// The rename question unlocks the code; the save carries the new code and
// name into the copies and then shows the first employee.
TEST_F(EmployeeForm, RenamedCodeReachesTheCopiesAndTheFirstEmployeeIsShown)
{
    addEmployee(QStringLiteral("E05"), QStringLiteral("甲"));
    addEmployee(QStringLiteral("E07"), QStringLiteral("乙"));
    // The note keeps the salesman by code and by name but the driver by name alone, so a rename
    // has to reach all three columns.
    insertRow(QStringLiteral("送貨資料"),
              {QStringLiteral("送貨單號"), QStringLiteral("業務員代號"), QStringLiteral("業務員名稱"), QStringLiteral("司機")},
              {QStringLiteral("D1"), QStringLiteral("E07"), QStringLiteral("乙"), QStringLiteral("乙")});
    open();
    ASSERT_EQ(form->CurrentCode(), QStringLiteral("E07"));
    // The answer is queued before the click, because the question appears while the click is being
    // handled.
    messages.answer(vbYes);  // 確定修改員工代號?
    QTest::mouseClick(form->txt員工代號, Qt::LeftButton);
    ASSERT_TRUE(messages.saw(QStringLiteral("確定修改員工代號?"), QStringLiteral("詢問")));
    // Without the unlocked box the new code below would be no change the user could make, so the
    // test stops here if the lock remains.
    ASSERT_FALSE(IsLocked(form->txt員工代號));
    form->txt員工代號->setText(QStringLiteral("E01"));
    // A quote in the name must pass through the updates of the copies as well as that of the
    // employee row.
    form->txt員工姓名->setText(QStringLiteral("乙'二"));

    messages.answer(vbYes);  // 確定更新此筆資料?
    form->ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(messages.saw(QStringLiteral("資料更新完畢!"), QStringLiteral("資料更新")));
    EXPECT_EQ(db::scalar(QStringLiteral("select 業務員代號 || '/' || 業務員名稱 || '/' || 司機 from 送貨資料")).toString(),
              QStringLiteral("E01/乙'二/乙'二"));
    // E01 now sorts before E05, so the first employee is the renamed one, and the boxes show the
    // stored name.
    EXPECT_EQ(form->CurrentCode(), QStringLiteral("E01"));
    EXPECT_EQ(form->txt員工姓名->text(), QStringLiteral("乙'二"));
    // Still two rows: the rename changed the existing row and did not add a second one.
    EXPECT_EQ(countRows(QStringLiteral("員工資料")), 2);

    // A delete of the renamed employee is refused while the note names him.
    messages.clear();
    // The confirmation is answered with yes, so the refusal comes from the delete itself and not
    // from the user.
    messages.answer(vbYes);
    form->ToolbarClick(QStringLiteral("del"));
    EXPECT_TRUE(messages.saw(EmployeeInUseText(), QStringLiteral("刪除錯誤")));
    EXPECT_EQ(countRows(QStringLiteral("員工資料")), 2);
}

TEST_F(EmployeeForm, NewSaveShowsTheCodeUsedWhenTheProposalWasTaken)
{
    addEmployee(QStringLiteral("E0099"), QStringLiteral("甲"));
    open();
    form->ToolbarClick(QStringLiteral("add"));
    ASSERT_EQ(form->txt員工代號->text(), QStringLiteral("E0100"));
    // Takes E0100 after the form has proposed it, as a second workstation could do before the
    // save.
    addEmployee(QStringLiteral("E0100"), QStringLiteral("另一台"));
    typeText(form->txt員工姓名, QStringLiteral("新人"));
    form->txt出生日期->setText(QStringLiteral("800101"));

    QString codeDuringMessage;
    // By the time save returns, the box already shows the next proposal. The code used can only be
    // caught while the success message is up.
    setMsgBoxHandler([&](const QString &text, int, const QString &) {
        if (text == QStringLiteral("資料儲存完畢!"))
            codeDuringMessage = form->txt員工代號->text();
        return int(vbOK);
    });
    form->ToolbarClick(QStringLiteral("save"));
    // The handler refers to local variables and must be removed before they go out of scope.
    setMsgBoxHandler({});
    // E0100 is taken, so the save moves on to E0101, and the user must see that code with the
    // message.
    EXPECT_EQ(codeDuringMessage, QStringLiteral("E0101"));
    // The six digits 800101 are stored with a leading zero, as seven.
    EXPECT_EQ(LoadEmployee(QStringLiteral("E0101"))->出生日期, QStringLiteral("0800101"));
    // The next new employee is under way with the next code.
    EXPECT_EQ(form->ModeWord, QStringLiteral("新增"));
    EXPECT_EQ(form->txt員工代號->text(), QStringLiteral("E0102"));
    // The current code stays on the employee just saved, although the box already proposes E0102.
    EXPECT_EQ(form->CurrentCode(), QStringLiteral("E0101"));
}

TEST_F(EmployeeForm, ABonusThatIsNoNumberAndAnEmployeeDeletedElsewhereAreSaidSo)
{
    addEmployee(QStringLiteral("E01"), QStringLiteral("甲"));
    open();
    form->txt百分比->setText(QStringLiteral("5%"));  // pasted past the key filter
    form->ToolbarClick(QStringLiteral("save"));
    // One message only: the bad number stops the save before any further question or result.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.saw(QStringLiteral("「百分比」輸入錯誤!"), QStringLiteral("錯誤")));
    // The cursor goes to the faulty box so that the user can correct it at once.
    EXPECT_EQ(QApplication::focusWidget(), form->txt百分比);

    messages.clear();
    // Removes the row behind the form's back, while E01 is still on screen.
    db::execute(QStringLiteral("delete from 員工資料"));
    form->ToolbarClick(QStringLiteral("del"));
    EXPECT_TRUE(messages.saw(kDeletedBeforeDeleteMessage, QStringLiteral("刪除錯誤")));
    EXPECT_FALSE(messages.saw(QStringLiteral("資料刪除完畢!")));
}

TEST_F(EmployeeForm, AFailedMoveReportsOnlyItsError)
{
    addEmployee(QStringLiteral("E01"), QStringLiteral("甲"));
    open();
    // With the table under another name the next read fails, which stands for any database error
    // during a move.
    db::execute(QStringLiteral("alter table 員工資料 rename to 員工資料舊"));
    form->ToolbarClick(QStringLiteral("next"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().front().title, QStringLiteral("移動資料錯誤"));
    // The failed move must leave the record on screen as it was.
    EXPECT_EQ(form->txt員工代號->text(), QStringLiteral("E01"));
}

// A new query keeps the row number the list stood on, or its last row when
// the new list is shorter; one that cannot be read leaves the list as it
// was shown, with its count and its row.
TEST_F(EmployeeForm, ANewQueryKeepsTheRowNumberAndAFailedOneKeepsTheList)
{
    for (const char *c : {"E01", "E02", "E03", "E04", "E05"})
        addEmployee(QString::fromUtf8(c), QStringLiteral("員工") + QString::fromUtf8(c));
    // Its name lacks 員工, so that condition leaves five of the six rows, while F finds this one
    // alone.
    addEmployee(QStringLiteral("F01"), QStringLiteral("外包F01"));
    open();
    ListGrid *list = form->MSHFlexGrid1;
    form->ToolbarClick(QStringLiteral("search"));
    ASSERT_EQ(list->rowCount(), 6);
    // Goes through the same steps as the user: call up the conditions, type the name, confirm.
    const auto query = [&](const QString &name) {
        form->CallUpConditions();
        form->txt查詢內容->setText(name);
        form->ConfirmConditions();
    };
    // Rows count from 0. From row 5 the condition E0 leaves five rows, so the list lands on the
    // last, row 4; from row 2 the five rows of 員工E0 still have a row 2, and it stays there.
    const struct {
        int row;           // the row stood on in the list of all six, from 0
        const char *name;  // the new condition
        int rows, lands;
    } cases[] = {
        {2, "E01", 1, 0}, {2, "員工E0", 5, 2}, {4, "F", 1, 0}, {5, "", 6, 5}, {5, "E0", 5, 4}, {1, "員工", 5, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Goes back to all six rows first. The row is set only after that, because this query
        // moves it by the same rule.
        query(QString());
        ASSERT_EQ(list->rowCount(), 6);
        list->setCurrentRow(c.row);
        query(QString::fromUtf8(c.name));
        ASSERT_EQ(list->rowCount(), c.rows);
        EXPECT_EQ(list->currentRow(), c.lands);
    }

    // The last case left the five 員工 rows in the list, so row 3 is E04.
    list->setCurrentRow(3);
    db::execute(QStringLiteral("alter table 員工資料 rename to 員工資料舊"));
    query(QStringLiteral("E02"));
    // The name is restored right after the failed query, because opening the row below has to read
    // the table again.
    db::execute(QStringLiteral("alter table 員工資料舊 rename to 員工資料"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().front().title, QStringLiteral("開始查詢錯誤"));
    // Five rows and not one: the list still shows the earlier result, not that of E02.
    ASSERT_EQ(list->rowCount(), 5);
    EXPECT_EQ(list->text(3, 7), QStringLiteral("E04"));
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_EQ(form->statusPanel(2)->text(), QStringLiteral("5"));
    EXPECT_TRUE(form->scmd看此資料->isEnabled());
    // The kept list has to be usable and not merely visible: its button opens the row it stands
    // on.
    form->scmd看此資料->click();
    EXPECT_EQ(form->txt員工代號->text(), QStringLiteral("E04"));
}

TEST(EmployeeFormRegistration, OpensFromTheMainWindowTile)
{
    TempDataFolder folder;
    // Starts from an empty registry, so that the form can only be found through the registration
    // below.
    resetWorkFormRegistry();
    RegisterEmployeeForm();
    EXPECT_TRUE(isWorkFormRegistered(QStringLiteral("frm員工管理系統")));
    // Has to exist before the form is created, because that is when the message appears.
    MessageRecorder messages;  // the empty table's message
    QWidget *w = workFormInstance(QStringLiteral("frm員工管理系統"));
    EXPECT_NE(dynamic_cast<frm員工管理系統 *>(w), nullptr);
    // Leaves no registration behind for the tests that follow.
    resetWorkFormRegistry();
}
