// The memo form on the record-form framework: codes issued at save, the
// date box, the eleven lines kept as typed, the date range of the query and
// the choice of printout.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "core/control_locks.h"
#include "core/main_form.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "masters/memo_form.h"
#include "masters/memo_reports.h"
#include "masters/memo_store.h"
#include "platform/listgrid/listgrid.h"
#include "platform/report/preview.h"
#include "platform/ui/toolbar.h"
#include "tests/masters/form_test_fixture.h"
#include "tests/support/support.h"

namespace {

// Pins today to ROC 1130517 for the whole of each test, because the issued codes, the date box and
// the default query range all derive from it. The date is set before a test calls open(), and the
// destructor clears it so that it does not leak into later tests.
struct MemoForm : FormTest<frm備忘錄及公告> {
    MemoForm() { setTodayForTests(QDate(2024, 5, 17)); }
    ~MemoForm() override { setTodayForTests(QDate()); }

    // Writes straight to the table, past the form and the store, so that a test picks code and
    // date itself. Call it before open(), which behaves differently on an empty table.
    static void addMemo(const QString &code, const QString &date, const QString &to)
    {
        insertRow(QStringLiteral("備忘錄"), {QStringLiteral("代號"), QStringLiteral("日期"), QStringLiteral("對象")},
                  {code, date, to});
    }
};

} // namespace

TEST_F(MemoForm, ANewMemoGetsItsCodeAtSaveWithTheDatePadded)
{
    open();
    EXPECT_TRUE(messages.saw(QStringLiteral("資料庫無任何資料, 請先新增資料!"), QStringLiteral("訊息")));
    form->ToolbarClick(QStringLiteral("add"));
    EXPECT_EQ(form->ModeWord, QStringLiteral("新增"));
    EXPECT_TRUE(form->txt代號->text().isEmpty());
    EXPECT_TRUE(form->txt代號->isReadOnly());
    EXPECT_EQ(form->txt日期->text(), QStringLiteral("1130517"));
    // The new memo starts in the date box, not in the read-only code box.
    EXPECT_EQ(QApplication::focusWidget(), form->txt日期);
    // The whole date is selected, so the first key typed replaces it.
    EXPECT_EQ(form->txt日期->selectedText(), QStringLiteral("1130517"));
    // The line boxes count from 0, so the last of the eleven is index 10.
    ASSERT_EQ(form->txt摘要[10]->objectName(), QStringLiteral("txt摘要_10"));

    // Saved by F8 while the date box still holds six digits.
    form->txt日期->setText(QStringLiteral("950101"));
    form->txt對象->setText(QStringLiteral(" 全體同仁 "));
    form->txt摘要[0]->setText(QStringLiteral("  週六停機 "));
    QString codeDuringMessage;
    // The issued code is on screen only while the success message is up, since the form then
    // clears for the next memo; the handler therefore reads the box from inside the message. The
    // call returns the handler it replaces, which must go back afterwards or the recorder would
    // miss the date error checked further down.
    const MsgBoxHandler recorder = setMsgBoxHandler([&](const QString &text, int, const QString &) {
        if (text == QStringLiteral("資料儲存完畢!"))
            codeDuringMessage = form->txt代號->text();
        return int(vbOK);
    });
    form->ToolbarClick(QStringLiteral("save"));
    setMsgBoxHandler(recorder);
    EXPECT_EQ(codeDuringMessage, QStringLiteral("113051701"));
    const auto saved = LoadMemo(QStringLiteral("113051701"));
    ASSERT_TRUE(saved.has_value());
    // The save pads 950101 to 0950101 and trims the addressee, but leaves the leading and trailing
    // blanks of a line alone, as they are its layout.
    EXPECT_EQ(saved->日期, QStringLiteral("0950101"));
    EXPECT_EQ(saved->對象, QStringLiteral("全體同仁"));
    EXPECT_EQ(saved->摘要[0], QStringLiteral("  週六停機 "));

    // Ready for the next memo; an impossible date stops the save.
    EXPECT_EQ(form->ModeWord, QStringLiteral("新增"));
    EXPECT_TRUE(form->txt代號->text().isEmpty());
    // 30 February has the right seven digits, so only a check against the calendar can refuse it.
    form->txt日期->setText(QStringLiteral("1130230"));
    form->ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(messages.saw(QStringLiteral("「日期」輸入錯誤!"), QStringLiteral("錯誤")));
    EXPECT_EQ(countRows(QStringLiteral("備忘錄")), 1);

    // Each new save issues a fresh code.
    form->txt日期->setText(QStringLiteral("1130517"));
    form->ToolbarClick(QStringLiteral("save"));
    form->ToolbarClick(QStringLiteral("save"));
    EXPECT_EQ(countRows(QStringLiteral("備忘錄")), 3);
    // The serials run 01, 02, 03: the refused save in between used none up.
    EXPECT_EQ(NewestMemoCode().value(), QStringLiteral("113051703"));
}

TEST_F(MemoForm, ACodeThatCannotBeIssuedIsReportedAsSuch)
{
    open();
    form->ToolbarClick(QStringLiteral("add"));
    form->txt對象->setText(QStringLiteral("全體同仁"));
    // Without the table the serial cannot be read, so the save fails before any insert. The title
    // must name the numbering step, and the form must stay in 新增 with the typed text so that
    // nothing has to be entered again.
    db::execute(QStringLiteral("drop table 備忘錄"));
    form->ToolbarClick(QStringLiteral("save"));
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown().back().title, QStringLiteral("取得代號流水號錯誤"));
    EXPECT_EQ(form->ModeWord, QStringLiteral("新增"));
    EXPECT_EQ(form->txt對象->text(), QStringLiteral("全體同仁"));
}

TEST_F(MemoForm, LinesShowAndSaveTheirBlanks)
{
    // Columns count from 1 and the boxes from 0, so 摘要2 shows in txt摘要[1].
    QStringList cols = {QStringLiteral("代號"), QStringLiteral("日期"), QStringLiteral("摘要2")};
    insertRow(QStringLiteral("備忘錄"), cols, {QStringLiteral("113051701"), QStringLiteral("1130517"), QStringLiteral("  縮排 ")});
    open();
    EXPECT_EQ(form->ModeWord, QStringLiteral("修改"));
    EXPECT_EQ(form->txt摘要[1]->text(), QStringLiteral("  縮排 "));
    EXPECT_EQ(QApplication::focusWidget(), form->txt日期);

    form->txt摘要[2]->setText(QStringLiteral(" 第三行"));
    // An edit asks before it writes, unlike a new memo, so the answer has to be queued before the
    // save is triggered.
    messages.answer(vbYes);  // 確定更新此筆資料?
    form->ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(messages.saw(QStringLiteral("資料更新完畢!"), QStringLiteral("資料更新")));
    const auto m = LoadMemo(QStringLiteral("113051701"));
    EXPECT_EQ(m->摘要[1], QStringLiteral("  縮排 "));
    EXPECT_EQ(m->摘要[2], QStringLiteral(" 第三行"));
}

TEST_F(MemoForm, QueryStartsFromTheDefaultDateRangeAndAChangeOfConditionRestoresIt)
{
    addMemo(QStringLiteral("113051701"), QStringLiteral("1130517"), QStringLiteral("王先生"));
    addMemo(QStringLiteral("113030101"), QStringLiteral("1130301"), QStringLiteral("陳小姐"));
    addMemo(QStringLiteral("113010101"), QStringLiteral("1130101"), QStringLiteral("王太太"));
    open();
    form->ToolbarClick(QStringLiteral("search"));
    EXPECT_EQ(form->queryOption(), 0);
    // For 17 May 113 the default range runs from 1 March to 31 May, which leaves out the memo of
    // 1130101.
    EXPECT_EQ(form->txt查詢內容_1->text(), QStringLiteral("1130301"));
    EXPECT_EQ(form->txt查詢內容_2->text(), QStringLiteral("1130531"));
    ASSERT_EQ(form->MSHFlexGrid1->rowCount(), 2);
    EXPECT_EQ(form->MSHFlexGrid1->text(0, 0), QStringLiteral("113051701"));  // newest first

    form->CallUpConditions();
    // Blanking the start date first shows that the click on another condition really refills it.
    form->txt查詢內容_1->setText(QString());
    form->sopt查詢條件[1]->click();
    EXPECT_EQ(form->lbl查詢名稱->text(), QStringLiteral("對　　象:"));
    EXPECT_EQ(form->txt查詢內容_1->text(), QStringLiteral("1130301"));
    EXPECT_EQ(QApplication::focusWidget(), form->txt查詢內容);
    // The code condition resets the range too but leaves the focus alone.
    form->txt查詢內容_2->setFocus();
    form->txt查詢內容_2->setText(QStringLiteral("1130401"));
    form->sopt查詢條件[0]->click();
    EXPECT_EQ(form->txt查詢內容_2->text(), QStringLiteral("1130531"));
    EXPECT_EQ(QApplication::focusWidget(), form->txt查詢內容_2);
    form->sopt查詢條件[1]->click();
    // The wider start date lets in 113010101, so both 王 memos match while 陳小姐 falls out on the
    // text.
    form->txt查詢內容_1->setText(QStringLiteral("1130101"));
    form->txt查詢內容->setText(QStringLiteral("王"));
    form->ConfirmConditions();
    EXPECT_EQ(form->MSHFlexGrid1->rowCount(), 2);

    // Opening a row and coming back brings the last texts back.
    form->MSHFlexGrid1->setCurrentRow(1);
    // Row 1 is the second row; with the newest first that is the January memo.
    form->scmd看此資料->click();
    EXPECT_EQ(form->txt代號->text(), QStringLiteral("113010101"));
    form->ToolbarClick(QStringLiteral("search"));
    EXPECT_EQ(form->txt查詢內容->text(), QStringLiteral("王"));
    EXPECT_EQ(form->txt查詢內容_1->text(), QStringLiteral("1130101"));
    // Two rows again means that the query ran with the restored texts, not with the default range,
    // which would find only one 王 memo.
    EXPECT_EQ(form->MSHFlexGrid1->rowCount(), 2);
}

TEST_F(MemoForm, PrintPanelOffersTheNoticeAndRangesToNineLettersZ)
{
    addMemo(QStringLiteral("113051701"), QStringLiteral("1130517"), QStringLiteral("王先生"));
    addMemo(QStringLiteral("113051702"), QStringLiteral("1130517"), QStringLiteral("陳小姐"));
    open();
    form->ToolbarClick(QStringLiteral("print"));
    // The memo on screen is the one chosen when the form opens.
    EXPECT_EQ(form->printOption(), 0);
    EXPECT_EQ(form->lbl列印單筆->text(), QStringLiteral("113051702"));
    // Codes compare as text and z sorts after every digit, so this upper end takes in all numeric
    // codes.
    EXPECT_EQ(form->txt列印範圍[1]->text(), QStringLiteral("zzzzzzzzz"));
    EXPECT_FALSE(IsLocked(form->txt列印範圍[0]));
    ASSERT_EQ(form->sopt選擇報表.size(), 2u);
    EXPECT_EQ(form->printStyle(), 0);

    form->ChoosePrintStyle(1);
    form->ChoosePrintOption(1);
    // Printing needs a company record; without one it ends in an error message and no preview
    // opens.
    insertRow(QStringLiteral("公司基本資料"), {QStringLiteral("公司名稱")}, {QStringLiteral("好印標籤社")});
    int pages = 0;
    {
        // The preview is modal, so the click below does not return until it closes. The answerer
        // reads the page count and rejects the dialog from inside, and the braces limit it to this
        // one click.
        ModalAnswerer modal([&](QDialog *d) {
            if (auto *p = dynamic_cast<report::PreviewDialog *>(d))
                pages = p->pageCount();
            d->reject();
        });
        form->ssc預覽列印->click();
    }
    EXPECT_EQ(form->printStyle(), 1);
    EXPECT_EQ(pages, 2);
    // -9 is the mark for all memos, left in the shared values where the report reads its range.
    // Two memos therefore gave two pages.
    EXPECT_EQ(shared().PrintFrom, QStringLiteral("-9"));
}

TEST(MemoFormRegistration, TheMainWindowTileOpensIt)
{
    TempDataFolder folder;
    MessageRecorder messages;
    // The registry is shared by the whole process, so it is emptied before and after: the form
    // found must come from this registration, and none is left for other tests.
    resetWorkFormRegistry();
    RegisterMemoForm();
    EXPECT_NE(dynamic_cast<frm備忘錄及公告 *>(workFormInstance(QStringLiteral("frm備忘錄及公告"))), nullptr);
    resetWorkFormRegistry();
}
