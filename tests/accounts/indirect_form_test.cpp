// The indirect document forms: opening, a document typed through the sheet
// with subjects and staff found or picked, the totals, the line delete, the
// number issued at save, the query and print panels.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "accounts/indirect_form.h"
#include "accounts/indirect_store.h"
#include "core/control_locks.h"
#include "core/picker_form.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/toolbar.h"
#include "tests/support/support.h"

namespace {

// Each test starts from two subjects, one staff member and a fixed day, 2024-05-03, which is
// 1130503 in the ROC dates the forms show (2024 - 1911 = 113). The document tables start empty, so
// a test adds its documents with stored() or types them through edit(), then reads the sheet back
// through line() and totals().
class IndirectForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        // The day must be fixed before a form opens: the proposed document date, the issued
        // numbers and the default query and print ranges all follow from it, and the expected
        // texts are written for this day.
        setTodayForTests(QDate(2024, 5, 3));
        insertRow("公司基本資料", {"公司名稱"}, {"好印標籤"});
        insertRow("科目資料", {"代號", "科目"}, {"6101", "文具用品"});
        insertRow("科目資料", {"代號", "科目"}, {"6102", "郵電費"});
        insertRow("員工資料", {"員工代號", "員工姓名"}, {"E01", "王小明"});
    }
    void TearDown() override
    {
        // The fixed day and the shared values live outside the fixture, so they are put back here;
        // otherwise they would carry over into the next test.
        setTodayForTests(QDate());
        resetSharedValues();
    }
    // Runs the opening steps in order: the window is shown, its pending events are handled, then
    // FirstActivation is called directly. The form must have no earlier document loaded by hand,
    // since this step picks the newest one or reports the empty table.
    static void open(IndirectDocumentForm &f)
    {
        f.show();
        QApplication::processEvents();
        f.FirstActivation();
    }
    // An edit of a cell as the user ends it: the sheet's own path.
    static bool edit(IndirectDocumentForm &f, int row, int col, const QString &text)
    {
        f.fml明細->setActiveCell(row, col);
        // editEnding takes the text by reference and may rewrite it, so it works on a copy: "6102"
        // comes back as 郵電費 and "010" as 10. The rewritten text goes into the cell, and only when
        // the edit was taken; a refused edit leaves the cell alone.
        QString t = text;
        const bool taken = f.fml明細->editEnding(row, col, t);
        if (taken)
            f.fml明細->setTextRC(row, col, t);
        return taken;
    }
    // Joins columns 1 to 5 with bars: subject, amount, staff code, staff name and a last column
    // these tests leave blank. An empty cell still gives its bar, so a row with a subject alone
    // reads as the subject followed by "||||".
    static QString line(IndirectDocumentForm &f, int row)
    {
        QStringList cells;
        for (int c = 1; c <= 5; ++c)
            cells << f.fml明細->textRC(row, c);
        return cells.join(QLatin1Char('|'));
    }
    static QString totals(IndirectDocumentForm &f)
    {
        return f.txt合計->text() + QLatin1Char('/') + f.txt稅額->text() + QLatin1Char('/') + f.txt總計->text();
    }
    // Saves a document straight through the store under a number the caller chooses, one line per
    // amount, all on the same subject. No totals are handed over; those a test expects are worked
    // out from the amounts.
    static void stored(indirect::Kind kind, const QString &number, const QString &date, const QList<int> &amounts)
    {
        Document d;
        d.header = {{indirect::kNumber, number}, {indirect::kDate, date}};
        for (int a : amounts)
            d.lines.append({{QStringLiteral("科目"), QStringLiteral("文具用品")}, {QStringLiteral("金額"), a}});
        indirect::save(kind, d, SaveRequest::forNew());
    }
    static QString cell(const QString &sql) { return db::scalar(sql).toString(); }

    // As a member it is built before SetUp inserts its rows and destroyed after TearDown, and
    // googletest makes a new fixture for each test, so no rows pass from one test to another.
    TempDataFolder data;
};

}  // namespace

TEST_F(IndirectForm, OpensOnTheNewestOrSaysTheTableIsEmpty)
{
    {
        MessageRecorder msgs;
        frm間接費用管理 f;
        open(f);
        EXPECT_TRUE(msgs.saw(QStringLiteral("資料庫無任何資料, 請先新增資料!"), QStringLiteral("訊息")));
        EXPECT_TRUE(IsLocked(f.txt日期));
        EXPECT_FALSE(f.fml明細->isEnabled());
        EXPECT_FALSE(f.Toolbar1->isButtonEnabled(QStringLiteral("save")));
    }
    stored(indirect::Kind::Expense, QStringLiteral("1130401001"), QStringLiteral("1130401"), {10});
    stored(indirect::Kind::Expense, QStringLiteral("1130402001"), QStringLiteral("1130402"), {20, 30});
    MessageRecorder msgs;
    frm間接費用管理 f;
    open(f);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("間接費用管理"));
    EXPECT_EQ(f.ModeWord, kModeEdit);
    EXPECT_EQ(f.txt單號->text(), QStringLiteral("1130402001"));
    // The tax is 5% of the sum, with a half rounded up: 20 + 30 = 50, 5% is 2.5, taken as 3, and
    // the total is 53.
    EXPECT_EQ(totals(f), QStringLiteral("50/3/53"));
    EXPECT_EQ(f.lineSheet()->LineCount, 2);
    EXPECT_TRUE(IsLocked(f.txt合計));
    // Deleted elsewhere: the step back goes to its neighbour by number.
    indirect::store(indirect::Kind::Expense).remove(QStringLiteral("1130402001"));
    f.ToolbarClick(QStringLiteral("previous"));
    EXPECT_EQ(f.txt單號->text(), QStringLiteral("1130401001"));
    EXPECT_TRUE(msgs.shown().size() == 0) << msgs.last().toStdString();
}

// Saved, the new document shows as saved, not the greatest number (a
// later day's, another clerk's); renumbered, it shows under its new number.
TEST_F(IndirectForm, ADocumentTypedThroughTheSheetIsNumberedAtSaveWithTotalsFromItsLines)
{
    // Two documents set the trap for the numbering: today's 001 makes the next number 1130503002,
    // while 1130510001 stays the greatest in the table and must not be the one shown after the
    // save.
    stored(indirect::Kind::Expense, QStringLiteral("1130503001"), QStringLiteral("1130503"), {1});
    stored(indirect::Kind::Expense, QStringLiteral("1130510001"), QStringLiteral("1130510"), {7});
    MessageRecorder msgs;
    frm間接費用管理 f;
    open(f);
    f.ToolbarClick(QStringLiteral("add"));
    EXPECT_EQ(f.ModeWord, kModeNew);
    EXPECT_EQ(f.txt單號->text(), QString()) << "no number is proposed";
    EXPECT_EQ(f.txt日期->text(), QStringLiteral("1130503"));
    EXPECT_TRUE(IsLocked(f.txt總計));

    // A subject by its code, staff by name; the hidden code follows.
    EXPECT_TRUE(edit(f, 1, 1, QStringLiteral("6102")));
    EXPECT_TRUE(edit(f, 1, 2, QStringLiteral("1000")));
    EXPECT_TRUE(edit(f, 1, 4, QStringLiteral("王小明")));
    EXPECT_TRUE(edit(f, 2, 1, QStringLiteral("文具用品")));
    EXPECT_TRUE(edit(f, 2, 2, QStringLiteral("010")));
    EXPECT_TRUE(edit(f, 2, 4, QStringLiteral("e01")));
    EXPECT_EQ(line(f, 1), QStringLiteral("郵電費|1000|E01|王小明|"));
    EXPECT_EQ(line(f, 2), QStringLiteral("文具用品|10|E01|王小明|"));
    // 1000 + 10 = 1010; 5% is 50.5, rounded up to 51, which makes 1061. Rounding a half to the
    // even number would give 50 here and 2 for the sum of 50 above.
    EXPECT_EQ(totals(f), QStringLiteral("1010/51/1061"));
    // An amount too long is refused and the cell keeps its value.
    EXPECT_FALSE(edit(f, 2, 2, QStringLiteral("12345678901")));
    EXPECT_TRUE(msgs.saw(QStringLiteral("最多只可輸入10個字元!")));
    EXPECT_EQ(f.fml明細->textRC(2, 2), QStringLiteral("10"));
    // A staff code is typed in capitals.
    f.fml明細->setActiveCell(3, 4);
    f.fml明細->view()->setFocus();
    // The key goes to whatever has the focus: first the sheet's view, which opens an editor and
    // passes the focus to it. That is why the focus widget is asked for again before the text is
    // read.
    QTest::keyClick(QApplication::focusWidget(), 'e');
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("E"));
    // Escape drops the open edit, so row 3 stays blank and the save below writes two lines, not
    // three.
    QTest::keyClick(editor, Qt::Key_Escape);

    ASSERT_TRUE(f.SaveRecord());
    EXPECT_TRUE(msgs.saw(QStringLiteral("資料儲存完畢!"), QStringLiteral("資料儲存")));
    EXPECT_EQ(f.ModeWord, kModeEdit);
    EXPECT_EQ(f.txt單號->text(), QStringLiteral("1130503002"));
    EXPECT_EQ(joinedRows("select 合計, '/', 稅額, '/', 總計 from 間接費用資料 where 單號 = '1130503002'"),
              QStringLiteral("1010/51/1061"));
    // joinedRows puts the columns of a row together without a separator and a comma between rows,
    // so "E01王小明1000" is code, name and amount.
    EXPECT_EQ(joinedRows("select 經辦代號, 經辦, 金額 from 間接費用明細 where 單號 = '1130503002' order by 序"),
              QStringLiteral("E01王小明1000,E01王小明10"));
    EXPECT_EQ(totals(f), QStringLiteral("1010/51/1061"));

    // The fallback must be set before the click, because clicking the number box asks whether to
    // change the number. Yes lets a new one be typed, and the next save moves the document to it.
    msgs.setFallback(vbYes);
    QTest::mouseClick(f.txt單號, Qt::LeftButton);
    ASSERT_TRUE(msgs.saw(QStringLiteral("確定修改單號?")));
    f.txt單號->setText(QStringLiteral("1130503009"));
    ASSERT_TRUE(f.SaveRecord());
    EXPECT_EQ(f.txt單號->text(), QStringLiteral("1130503009"));
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("1130503009"));
    EXPECT_EQ(totals(f), QStringLiteral("1010/51/1061"));
    msgs.setFallback(-1);
}

TEST_F(IndirectForm, UnknownTextOpensThePickerAndClosingItKeepsTheCell)
{
    MessageRecorder msgs;
    frm間接收入管理 f;
    open(f);
    f.ToolbarClick(QStringLiteral("add"));
    QString seed;
    {
        ModalAnswerer answer([&](QDialog *d) {
            // The seed is read while the picker is open, from inside the answerer. Each answerer
            // sits in its own block so that the first is gone before the second, which chooses a
            // row, takes over.
            seed = shared().PickerSeed;
            d->reject();
        });
        // 電 is neither a code nor a whole subject name, so the picker opens with it as the seed.
        // Closing the picker refuses the edit, and the row is not counted.
        EXPECT_FALSE(edit(f, 1, 1, QStringLiteral("電")));
        EXPECT_EQ(answer.count(), 1);
    }
    EXPECT_EQ(seed, QStringLiteral("電"));
    EXPECT_EQ(f.fml明細->textRC(1, 1), QString());
    EXPECT_EQ(f.lineSheet()->LineCount, 0);
    {
        // Chosen in the picker: the name goes into the cell.
        ModalAnswerer answer([](QDialog *d) { QTest::keyClick(static_cast<PickerForm *>(d)->MSHFlexGrid1, Qt::Key_Return); });
        EXPECT_TRUE(edit(f, 1, 1, QStringLiteral("電")));
    }
    EXPECT_EQ(f.fml明細->textRC(1, 1), QStringLiteral("郵電費"));
    // Text cut to its limit is not looked up.
    EXPECT_TRUE(edit(f, 1, 1, QString(26, QChar(0x4E00))));
    EXPECT_EQ(f.fml明細->textRC(1, 1), QString(25, QChar(0x4E00)));
    EXPECT_TRUE(msgs.saw(QStringLiteral("最多只可輸入50個字元!")));

    // Delete in 經辦 empties the name and its hidden code.
    EXPECT_TRUE(edit(f, 1, 4, QStringLiteral("E01")));
    f.fml明細->setActiveCell(1, 4);
    f.fml明細->setFocus();
    QTest::keyClick(f.fml明細->view(), Qt::Key_Delete);
    EXPECT_EQ(line(f, 1), QString(25, QChar(0x4E00)) + QStringLiteral("||||"));
}

TEST_F(IndirectForm, TheLineDeleteActsOnlyOnACountedRow)
{
    MessageRecorder msgs;
    frm間接費用管理 f;
    open(f);
    f.ToolbarClick(QStringLiteral("add"));
    // Nothing counted yet: the button deletes nothing and the counter stays 0.
    f.scmd刪除->setEnabled(true);
    QTest::mouseClick(f.scmd刪除, Qt::LeftButton);
    EXPECT_EQ(f.lineSheet()->LineCount, 0);
    for (int r = 1; r <= 3; ++r)
        edit(f, r, 2, QString::number(r * 100));
    // The rows have amounts but no subject and still count: 100 + 200 + 300 = 600, tax 30.
    // Deleting row 2 moves the 300 up into its place and leaves 400 + 20 = 420.
    EXPECT_EQ(totals(f), QStringLiteral("600/30/630"));
    f.fml明細->setActiveCell(2, 2);
    QTest::mouseClick(f.scmd刪除, Qt::LeftButton);
    EXPECT_EQ(f.lineSheet()->LineCount, 2);
    EXPECT_EQ(f.fml明細->textRC(2, 2), QStringLiteral("300"));
    EXPECT_EQ(totals(f), QStringLiteral("400/20/420"));
    ASSERT_TRUE(f.SaveRecord());
    // The serial 序 is written from the row's place at save, so the deleted line leaves no gap: the
    // 300 typed in row 3 is stored as 2.
    EXPECT_EQ(joinedRows("select 序, ':', 金額 from 間接費用明細 order by 序"), QStringLiteral("1:100,2:300"));
}

TEST_F(IndirectForm, AFailedNewSaveLeavesTheNumberBoxEmptyForTheNextSave)
{
    // A number is the seven-digit day and a three-digit serial. With 999 taken, the day has no
    // number left, and the save has to fail before anything is put in the number box.
    insertRow("間接費用資料", {"單號"}, {"1130503999"});
    MessageRecorder msgs;
    frm間接費用管理 f;
    open(f);
    f.ToolbarClick(QStringLiteral("add"));
    edit(f, 1, 2, QStringLiteral("5"));
    EXPECT_FALSE(f.SaveRecord());
    EXPECT_TRUE(msgs.saw(indirect::kDayFullMessage, indirect::kNumberingTitle));
    EXPECT_EQ(f.txt單號->text(), QString());
    EXPECT_EQ(f.ModeWord, kModeNew);
    // The next day numbers afresh.
    setTodayForTests(QDate(2024, 5, 4));
    // The same unsaved document is saved again, its line still in the sheet. The number takes the
    // day of the save, not the day the entry was begun, and the serial starts at 001.
    ASSERT_TRUE(f.SaveRecord());
    EXPECT_EQ(f.txt單號->text(), QStringLiteral("1130504001"));
}

TEST_F(IndirectForm, EachFormKeepsItsOwnQueryConditionAndAnEmptyListOpensNothing)
{
    stored(indirect::Kind::Expense, QStringLiteral("1130401001"), QStringLiteral("1130401"), {10});
    MessageRecorder msgs;
    frm間接費用管理 expense;
    frm間接收入管理 income;
    open(expense);
    open(income);
    // Opening the income form on its empty table gave a message. It is cleared so that the last
    // check covers the searches and the list rows alone.
    msgs.clear();
    expense.ToolbarClick(QStringLiteral("search"));
    income.ToolbarClick(QStringLiteral("search"));
    income.ChooseQueryOption(2);
    // The expense search is opened again after the income form chose option 2; a condition shared
    // by the two forms would show up here as 2 instead of 0.
    expense.ToolbarClick(QStringLiteral("search"));
    EXPECT_EQ(expense.queryOption(), 0);
    EXPECT_EQ(income.queryOption(), 2);
    EXPECT_EQ(expense.MSHFlexGrid1->rowCount(), 1);
    // The default range runs from the first day of the month two before today's to the end of this
    // month: for 1130503, 1130301 to 1130531. The document of 1130401 falls inside, which gives
    // the one row.
    EXPECT_EQ(expense.txt查詢日期[0]->text(), QStringLiteral("1130301"));
    EXPECT_EQ(expense.txt查詢日期[1]->text(), QStringLiteral("1130531"));
    expense.OpenListRow();
    EXPECT_EQ(expense.ModeWord, kModeEdit);
    EXPECT_EQ(expense.txt單號->text(), QStringLiteral("1130401001"));

    // The income list is empty: opening its row does nothing.
    income.RunQuery();
    EXPECT_EQ(income.MSHFlexGrid1->rowCount(), 0);
    income.OpenListRow();
    EXPECT_EQ(income.ModeWord, kModeQuery);
    EXPECT_TRUE(msgs.shown().empty()) << msgs.last().toStdString();
}

TEST_F(IndirectForm, ThePrintKindsPrintTheShownDocumentEveryDocumentOrTheRanges)
{
    stored(indirect::Kind::Expense, QStringLiteral("1130101001"), QStringLiteral("1130101"), {10});
    stored(indirect::Kind::Expense, QStringLiteral("1130401001"), QStringLiteral("1130401"), {20, 30});
    stored(indirect::Kind::Expense, QStringLiteral("1130402001"), QStringLiteral("1130402"), {40});
    MessageRecorder msgs;
    frm間接費用管理 f;
    open(f);
    // The first document is dated 1130101, before the default range begins, so printing it alone
    // shows that the single print ignores the dates.
    f.ToolbarClick(QStringLiteral("first"));
    f.ToolbarClick(QStringLiteral("print"));
    EXPECT_EQ(f.lbl列印單筆->text(), QStringLiteral("1130101001"));
    EXPECT_EQ(f.txt列印日期[0]->text(), QStringLiteral("1130301"));
    EXPECT_EQ(f.txt列印日期[1]->text(), QStringLiteral("1130531"));
    EXPECT_EQ(f.txt列印範圍[0]->text(), QString());
    // The number range is compared as text: an empty lower end lets all numbers in, and ten z's
    // sort after any digits, so the untouched range leaves nothing out.
    EXPECT_EQ(f.txt列印範圍[1]->text(), QString(10, QLatin1Char('z')));

    // Each call makes a new preview with the settings of the moment. The number is printed once
    // for each line of a document, so 1130401001, with amounts 20 and 30, appears twice.
    const auto printed = [&f] { return PreviewedBy(f.ssc預覽列印).texts(QStringLiteral("txt單號")).join(QLatin1Char(',')); };
    // The form opens on 列印單筆: the shown document only.
    EXPECT_TRUE(f.sopt條件設定[0]->isChecked());
    EXPECT_TRUE(IsLocked(f.txt列印日期[0]));
    EXPECT_EQ(printed(), QStringLiteral("1130101001"));
    f.ChoosePrintOption(1);
    EXPECT_EQ(printed(), QStringLiteral("1130101001,1130401001,1130401001,1130402001"));
    f.ChoosePrintOption(2);
    EXPECT_FALSE(IsLocked(f.txt列印日期[0]));
    // Both ranges apply together. The dates drop 1130101001; the upper number 1130401999 set next
    // drops 1130402001 as well; a start date of 1130501 then leaves nothing, which gives a message
    // and no pages.
    EXPECT_EQ(printed(), QStringLiteral("1130401001,1130401001,1130402001"));
    f.txt列印範圍[1]->setText(QStringLiteral("1130401999"));
    EXPECT_EQ(printed(), QStringLiteral("1130401001,1130401001"));
    f.txt列印日期[0]->setText(QStringLiteral("1130501"));
    EXPECT_EQ(printed(), QString());
    EXPECT_TRUE(msgs.saw(QStringLiteral("查無任何資料!"), QStringLiteral("訊息")));
}
