// The quotation form on the document form: a quotation typed through the
// sheet and saved, the sheet's rules and arithmetic, the row guard and line
// delete, the won flag, the copy through its dialog, the second toolbar's
// rights, and the opening and query panel over awkward stored quotations.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <future>
#include <memory>
#include <thread>

#include "core/control_locks.h"
#include "core/permissions.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"
#include "sales/copy_dialogs.h"
#include "sales/quotation_form.h"
#include "sales/quotation_store.h"
#include "tests/support/held_turn.h"
#include "tests/support/refuse_writes.h"
#include "tests/support/support.h"
#include "tests/support/wait_recorder.h"

namespace {

class QuoteForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        setTodayForTests(QDate(2024, 5, 3));
        insertRow("客戶資料", {"客戶代號", "客戶簡稱", "電話1", "傳真號碼", "聯絡人", "發票稅率"},
                  {"C001", "大華", "02-1234", "02-5678", "王小明", 5});
        insertRow("客戶資料", {"客戶代號", "客戶簡稱", "發票稅率"}, {"C002", "小明", ""});
        insertRow("片語資料", {"代號", "類別", "內容"}, {"01-001", "01-單位", "張"});
        insertRow("片語資料", {"代號", "類別", "內容"}, {"01-002", "01-單位", "卷"});
        insertRow("公司基本資料", {"公司名稱"}, {"好印標籤"});
    }
    void TearDown() override
    {
        setTodayForTests(QDate());
        resetSharedValues();
    }
    void open(frm報價作業系統1 &f)
    {
        showActive(&f);
        f.FirstActivation();
    }
    // An edit of a cell as the user ends it: the sheet's own path.
    static bool edit(frm報價作業系統1 &f, int row, int col, const QString &text)
    {
        f.fml明細->setActiveCell(row, col);
        QString t = text;
        const bool taken = f.fml明細->editEnding(row, col, t);
        if (taken)
            f.fml明細->setTextRC(row, col, t);
        return taken;
    }
    static QString totals(frm報價作業系統1 &f)
    {
        return f.txt合計->text() + QLatin1Char('/') + f.txt稅額->text() + QLatin1Char('/') + f.txt總計->text();
    }
    // Keys as the user types them: each to whatever holds the focus (the
    // sheet, then the cell editor it opens).
    static void type(const QString &keys)
    {
        for (const QChar ch : keys)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        QApplication::processEvents();
    }
    static void key(Qt::Key k)
    {
        QTest::keyClick(QApplication::focusWidget(), k);
        QApplication::processEvents();
    }
    QString cell(const QString &sql, const QVariantList &params = {}) { return db::scalar(sql, params).toString(); }

    TempDataFolder data;
};

Document stored(const QString &number, const QString &customer, int lines)
{
    Document d;
    d.header = {{quotes::kNumber, number},
                {quotes::kDate, QStringLiteral("1130420")},
                {quotes::kWon, QStringLiteral("N")},
                {QStringLiteral("客戶代號"), customer},
                {QStringLiteral("合計"), QStringLiteral("100")},
                {QStringLiteral("稅額"), QStringLiteral("5")},
                {QStringLiteral("總計"), QStringLiteral("105")}};
    for (int i = 1; i <= lines; ++i)
        d.lines.append({{QStringLiteral("項目"), QStringLiteral("品%1").arg(i)},
                        {QStringLiteral("數量"), QStringLiteral("1")},
                        {QStringLiteral("單價"), QStringLiteral("100")},
                        {QStringLiteral("小計"), QStringLiteral("100")}});
    quotes::store().save(d, SaveRequest::forNew());
    return d;
}

}  // namespace

TEST_F(QuoteForm, ANewQuotationTypedThroughTheSheetIsSavedAndShownForEditing)
{
    stored(QStringLiteral("113040001"), QStringLiteral("C001"), 1);
    MessageRecorder msgs;
    frm報價作業系統1 f;
    open(f);
    // Opens in 新增, standing on the newest quotation for reload and print.
    EXPECT_EQ(f.ModeWord, kModeNew);
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("113040001"));
    EXPECT_EQ(f.txt報價日期->text(), QStringLiteral("1130503"));
    EXPECT_EQ(f.txt成交->text(), QStringLiteral("N"));
    EXPECT_FALSE(f.Toolbar2->isButtonEnabled(QStringLiteral("成交")));
    EXPECT_FALSE(f.Toolbar2->isButtonEnabled(QStringLiteral("複製")));

    // The customer by its short name, without the picker.
    f.txt客戶代號->setText(QStringLiteral("大華"));
    pressEnter(f.txt客戶代號);
    EXPECT_EQ(f.txt客戶代號->text(), QStringLiteral("C001"));
    EXPECT_EQ(f.lbl客戶簡稱->text(), QStringLiteral("大華"));
    EXPECT_EQ(f.txt聯絡人->text(), QStringLiteral("王小明"));
    EXPECT_DOUBLE_EQ(f.TaxRate, 0.05);

    // Enter in 品名 goes into the sheet's first cell; keys typed there fill
    // the line and Enter moves on through the cells.
    pressEnter(f.txt品名);
    EXPECT_EQ(f.fml明細->row(), 1);
    EXPECT_EQ(f.fml明細->col(), 1);
    type(QStringLiteral("ab"));
    key(Qt::Key_Return);
    EXPECT_EQ(f.fml明細->textRC(1, 1), QStringLiteral("ab"));
    EXPECT_EQ(f.fml明細->col(), 2);
    f.fml明細->setActiveCell(1, 5);
    type(QStringLiteral("2x"));  // letters never reach a number cell
    key(Qt::Key_Return);
    f.fml明細->setActiveCell(1, 7);
    type(QStringLiteral("12.345"));
    key(Qt::Key_Return);
    EXPECT_EQ(f.fml明細->textRC(1, 5), QStringLiteral("2"));
    EXPECT_EQ(f.fml明細->textRC(1, 8), QStringLiteral("25"));
    EXPECT_EQ(f.lineSheet()->LineCount, 1);
    EXPECT_EQ(totals(f), QStringLiteral("25/1/26"));
    // A text cell typed into again continues its text.
    f.fml明細->setActiveCell(1, 1);
    type(QStringLiteral("c"));
    key(Qt::Key_Return);
    EXPECT_EQ(f.fml明細->textRC(1, 1), QStringLiteral("abc"));

    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(QStringLiteral("資料儲存完畢!"), QStringLiteral("資料儲存")));
    EXPECT_EQ(f.ModeWord, kModeEdit);
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("113050001"));
    EXPECT_EQ(f.txt報價單號->text(), QStringLiteral("113050001"));
    EXPECT_TRUE(f.Toolbar2->isButtonEnabled(QStringLiteral("成交")));
    EXPECT_EQ(joinedRows("select 項目, '/', 數量, '/', 單價, '/', 小計 from 報價明細 where 報價單號 = ?",
                         {QStringLiteral("113050001")}),
              QStringLiteral("abc/2/12.345/25"));
    EXPECT_EQ(cell("select 總計 from 報價資料 where 報價單號 = ?", {QStringLiteral("113050001")}), QStringLiteral("26"));

    // 預視 previews the stored quotation.
    int previews = 0;
    ModalAnswerer answer([&](QDialog *d) {
        ++previews;
        d->reject();
    });
    f.Toolbar2Click(QStringLiteral("預視"));
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(msgs.shown().back().text, QStringLiteral("資料儲存完畢!"));
}

TEST_F(QuoteForm, LineAmountsAndTotalsFollowEveryEdit)
{
    MessageRecorder msgs;
    frm報價作業系統1 f;
    open(f);
    struct Case {
        const char *qty, *price;
        double rate;
        const char *qtyShown, *priceShown, *amount, *totals;
    };
    const Case cases[] = {
        {"3", "0.5", 0.05, "3", "0.5", "2", "2/0/2"},             // 1.5 rounds up; tax 0.1 rounds to 0
        {"2", "12.345", 0.05, "2", "12.345", "25", "25/1/26"},    // 24.69
        {"1.239", "10", 0, "1.24", "10", "12", "12/0/12"},        // quantity kept to two places
        {"", "5", 0.05, "0", "5", "0", "0/0/0"},                  // an emptied quantity is 0
        {"1000", "1.25", 0.05, "1000", "1.25", "1250", "1250/63/1313"},  // 62.5 rounds away from zero
        {"4", "12.3456", 0, "4", "12.346", "49", "49/0/49"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.qty + std::string(" x ") + c.price);
        // Each case on a new quotation, the last one given up.
        f.LeaveRecordFirst(nullptr, RecordForm::Changes::Drop);
        f.StartNew();
        f.TaxRate = c.rate;
        ASSERT_TRUE(edit(f, 1, 7, QString::fromUtf8(c.price)));
        ASSERT_TRUE(edit(f, 1, 5, QString::fromUtf8(c.qty)));
        EXPECT_EQ(f.fml明細->textRC(1, 5), QString::fromUtf8(c.qtyShown));
        EXPECT_EQ(f.fml明細->textRC(1, 7), QString::fromUtf8(c.priceShown));
        EXPECT_EQ(f.fml明細->textRC(1, 8), QString::fromUtf8(c.amount));
        EXPECT_EQ(totals(f), QString::fromUtf8(c.totals));
    }
    // Two lines at 5 %; a hand-typed 小計 counts until the next quantity edit.
    f.LeaveRecordFirst(nullptr, RecordForm::Changes::Drop);
    f.StartNew();
    f.TaxRate = 0.05;
    edit(f, 1, 5, QStringLiteral("1000"));
    edit(f, 1, 7, QStringLiteral("1"));
    edit(f, 2, 1, QStringLiteral("x"));
    edit(f, 2, 8, QStringLiteral("250"));
    EXPECT_EQ(f.lineSheet()->LineCount, 2);
    EXPECT_EQ(totals(f), QStringLiteral("1250/63/1313"));
    // No lines: all three are 0.
    f.fml明細->setActiveCell(2, 1);
    f.DeleteLine();
    f.fml明細->setActiveCell(1, 1);
    f.DeleteLine();
    EXPECT_EQ(f.lineSheet()->LineCount, 0);
    EXPECT_EQ(totals(f), QStringLiteral("0/0/0"));
}

TEST_F(QuoteForm, LimitsCutTextsButRefuseNumbersAndTheRowGuardHolds)
{
    MessageRecorder msgs;
    frm報價作業系統1 f;
    open(f);
    ASSERT_TRUE(edit(f, 1, 5, QStringLiteral("5")));
    edit(f, 1, 7, QStringLiteral("2"));
    // A number too long is refused: the cell and the amount stay.
    EXPECT_FALSE(edit(f, 1, 5, QStringLiteral("12345678901")));
    EXPECT_TRUE(msgs.saw(QStringLiteral("最多只可輸入10個字元!"), QStringLiteral("訊息")));
    EXPECT_EQ(f.fml明細->textRC(1, 5), QStringLiteral("5"));
    EXPECT_EQ(f.fml明細->textRC(1, 8), QStringLiteral("10"));
    // Texts are cut at their byte limits, with the column's own number.
    ASSERT_TRUE(edit(f, 1, 1, QString(51, QChar(0x5370))));
    EXPECT_EQ(f.fml明細->textRC(1, 1), QString(50, QChar(0x5370)));
    EXPECT_TRUE(msgs.saw(QStringLiteral("最多只可輸入100個字元!")));
    ASSERT_TRUE(edit(f, 1, 6, QStringLiteral("一二三")));
    EXPECT_EQ(f.fml明細->textRC(1, 6), QStringLiteral("一二"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("最多只可輸入4個字元!")));

    // Row 3 under a blank row 2 takes no typing.
    msgs.clear();
    f.fml明細->setFocus();
    f.fml明細->setActiveCell(3, 1);
    f.LinesCellChanged();  // as the user's move reports it
    type(QStringLiteral("x"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("前一列資料尚未輸入!"), QStringLiteral("警告")));
    EXPECT_TRUE(f.fml明細->textRC(3, 1).isEmpty());
    EXPECT_FALSE(f.scmd刪除->isEnabled());
    EXPECT_FALSE(f.scmd輔助->isEnabled());
    EXPECT_EQ(f.lineSheet()->LineCount, 1);

    // The remark tab rests the line tools; back on 明細 they stay off until the sheet moves.
    f.fml明細->setActiveCell(1, 1);
    f.LinesCellChanged();
    EXPECT_TRUE(f.scmd輔助->isEnabled());
    f.tab明細->setCurrentIndex(1);
    EXPECT_FALSE(f.scmd輔助->isEnabled());
    EXPECT_FALSE(f.scmd刪除->isEnabled());
    f.tab明細->setCurrentIndex(0);
    EXPECT_FALSE(f.scmd刪除->isEnabled());
}

TEST_F(QuoteForm, WonFlagIsWrittenAtOnceAndAFailedWriteReverts)
{
    stored(QStringLiteral("113040001"), QStringLiteral("C001"), 2);
    MessageRecorder msgs;
    frm報價作業系統1 f;
    open(f);
    f.ShowForEdit(QStringLiteral("113040001"));
    f.txt品名->setText(QStringLiteral("unsaved"));

    refuseWrites(QStringLiteral("不可成交"), QStringLiteral("update of 成交"), QStringLiteral("報價資料"),
                 QStringLiteral("資料鎖定中"));
    f.Toolbar2Click(QStringLiteral("成交"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("確定此筆報價單已成交?"), QStringLiteral("詢問")));
    EXPECT_TRUE(msgs.saw(QStringLiteral("資料鎖定中"), QStringLiteral("成交錯誤")));
    EXPECT_EQ(f.txt成交->text(), QStringLiteral("N"));

    allowWrites(QStringLiteral("不可成交"), QStringLiteral("報價資料"));
    f.Toolbar2Click(QStringLiteral("成交"));
    EXPECT_EQ(f.txt成交->text(), QStringLiteral("Y"));
    EXPECT_EQ(cell("select 成交 || 品名 from 報價資料"), QStringLiteral("Y"));  // nothing else written
    // The screen's own flag is no other workstation's change.
    EXPECT_TRUE(f.SaveRecord(true));

    // Won: no rename question, and the delete asks its own question.
    msgs.clear();
    QTest::mouseClick(f.txt報價單號, Qt::LeftButton);
    EXPECT_FALSE(msgs.saw(QStringLiteral("確定修改報價單號?")));
    msgs.answer(vbNo);
    f.DeleteRecord();
    EXPECT_TRUE(msgs.saw(QStringLiteral("此筆報價單已成交,確定要刪除?"), QStringLiteral("刪除詢問")));

    msgs.answer(vbYes);
    f.Toolbar2Click(QStringLiteral("成交"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("確定此筆報價單取消成交?")));
    EXPECT_EQ(cell("select 成交 from 報價資料"), QStringLiteral("N"));
}

TEST_F(QuoteForm, CopyGoesThroughTheDialogAndShowsTheCopy)
{
    stored(QStringLiteral("113040001"), QStringLiteral("C001"), 2);
    quotes::setWon(QStringLiteral("113040001"), true);
    MessageRecorder msgs;
    frm報價作業系統1 f;
    open(f);
    f.ShowForEdit(QStringLiteral("113040001"));
    EXPECT_EQ(f.lbl客戶簡稱->text(), QStringLiteral("大華"));
    EXPECT_DOUBLE_EQ(f.TaxRate, 0.05);
    edit(f, 3, 1, QStringLiteral("新的一列"));  // unsaved, yet copied

    // The dialog refuses a number in use, then takes the proposal.
    int round = 0;
    ModalAnswerer answer([&](QDialog *d) {
        auto *dialog = dynamic_cast<frm複製資料 *>(d);
        ASSERT_NE(dialog, nullptr);
        if (round++ == 0) {
            EXPECT_EQ(dialog->txt代號->text(), QStringLiteral("113050001"));
            dialog->txt代號->setText(QStringLiteral("113040001"));
            dialog->scmd複製->click();
            EXPECT_TRUE(msgs.saw(quotes::kDuplicateMessage));
            dialog->txt代號->setText(QStringLiteral("113050001"));
        }
        dialog->scmd複製->click();
    });
    f.Toolbar2Click(QStringLiteral("複製"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("資料複製完畢!"), QStringLiteral("資料更新")));
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("113050001"));
    EXPECT_EQ(f.txt成交->text(), QStringLiteral("N"));
    EXPECT_EQ(f.lineSheet()->LineCount, 3);
    EXPECT_EQ(cell("select count(*) from 報價明細 where 報價單號 = '113040001'"), QStringLiteral("2"));
    EXPECT_EQ(cell("select 報價日期 from 報價資料 where 報價單號 = '113050001'"), QStringLiteral("1130503"));
}

TEST_F(QuoteForm, SecondToolbarOpensOnlyWhatTheUsersOwnRightsAllow)
{
    MessageRecorder msgs;
    frm報價作業系統1 f;
    open(f);
    struct Case {
        const char *key;
        PermissionGroup group;
        const char *rights;
        bool opens;
    };
    const Case cases[] = {
        {"公司章", grp訂單作業, "", false},
        {"公司章", grp訂單作業, "111111", false},   // too short for place 7
        {"公司章", grp訂單作業, "111111X", false},
        {"公司章", grp訂單作業, "1111111", true},
        {"客戶", grp基本資料, "0", false},
        {"客戶", grp基本資料, "1", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.rights);
        msgs.clear();
        shared().DetailRights.fill(QString());
        shared().DetailRights[size_t(c.group)] = QString::fromUtf8(c.rights);
        int dialogs = 0;
        ModalAnswerer answer([&](QDialog *d) {
            ++dialogs;
            d->reject();
        });
        f.Toolbar2Click(QString::fromUtf8(c.key));
        EXPECT_EQ(msgs.saw(QStringLiteral("你的權限無法使用該項功能!")), !c.opens);
        if (QString::fromUtf8(c.key) == QStringLiteral("公司章")) {
            EXPECT_EQ(dialogs, c.opens ? 1 : 0);
        }
    }
}

// The list holds a row per line: a quotation without lines is never
// listed, one whose customer is gone is; both are shown. A query run again
// stands on the row number it stood on, or on its last row when shorter.
TEST_F(QuoteForm, TheListHoldsQuotationsByTheirLinesAndARunAgainKeepsTheRowNumber)
{
    stored(QStringLiteral("113040001"), QStringLiteral("C001"), 3);
    stored(QStringLiteral("113040002"), QStringLiteral("GONE"), 1);
    stored(QStringLiteral("113040003"), QStringLiteral("C001"), 0);
    MessageRecorder msgs;
    frm報價作業系統1 f;
    open(f);
    // Another form's query option leaves this one's alone.
    shared().QueryCondition = 7;
    f.EnterQueryMode();
    f.txt查詢日期[0]->setText(QStringLiteral("1130101"));
    f.ConfirmConditions();
    ListGrid *list = f.MSHFlexGrid1;
    const int key = list->columnCount() - 1;
    EXPECT_EQ(list->rowCount(), 4);
    EXPECT_EQ(list->text(0, key), QStringLiteral("113040002"));
    EXPECT_EQ(list->text(0, 2), QString());
    for (int r = 1; r < 4; ++r)
        EXPECT_EQ(list->text(r, key), QStringLiteral("113040001")) << r;
    EXPECT_EQ(list->model()->index(1, 9).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_EQ(list->model()->index(1, 6).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);

    list->setCurrentRow(2);
    f.ConfirmConditions();
    EXPECT_EQ(list->currentRow(), 2);
    list->setCurrentRow(3);
    f.txt查詢內容->setText(QStringLiteral("0001"));
    f.ConfirmConditions();
    EXPECT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->currentRow(), 2);

    f.ShowForEdit(QStringLiteral("113040002"));
    EXPECT_FALSE(msgs.saw(QStringLiteral("依報價單號顯示資料發生錯誤!")));
    EXPECT_TRUE(f.lbl客戶簡稱->text().isEmpty());
    // Its save asks for a customer first, naming the code it keeps.
    msgs.answer(vbYes);
    f.SaveRecord();
    EXPECT_TRUE(msgs.saw(UnknownPartyCodeMessage(QStringLiteral("客戶代號"), QStringLiteral("GONE")), QStringLiteral("錯誤")));
    EXPECT_EQ(f.txt客戶代號->text(), QStringLiteral("GONE"));

    // Showing a quotation without lines after one with lines leaves nothing behind.
    msgs.answer(vbNo);
    f.ShowForEdit(QStringLiteral("113040001"));
    EXPECT_EQ(f.lineSheet()->LineCount, 3);
    f.ShowForEdit(QStringLiteral("113040003"));
    EXPECT_FALSE(msgs.saw(QStringLiteral("依報價單號顯示資料發生錯誤!")));
    EXPECT_EQ(f.lineSheet()->LineCount, 0);
    EXPECT_TRUE(f.fml明細->textRC(1, 1).isEmpty());
    EXPECT_EQ(f.txt合計->text(), QStringLiteral("100"));  // stored totals, not recomputed
}

TEST_F(QuoteForm, AFailedMoveReportsOnlyItsErrorAndTheExportButtonShowsItsCaption)
{
    stored(QStringLiteral("113040001"), QStringLiteral("C001"), 1);
    MessageRecorder msgs;
    frm報價作業系統1 f;
    open(f);
    f.ShowForEdit(QStringLiteral("113040001"));
    msgs.clear();
    db::execute(QStringLiteral("alter table 報價資料 rename to 報價資料舊"));
    f.ToolbarClick(QStringLiteral("next"));
    ASSERT_EQ(msgs.shown().size(), 1u);
    EXPECT_EQ(msgs.shown().front().title, QStringLiteral("移動資料錯誤"));
    EXPECT_FALSE(msgs.saw(QStringLiteral("目前的資料錄位置在最後一筆!")));

    const QFontMetrics m = f.ssc轉Excel檔->fontMetrics();
    EXPECT_GT(f.ssc轉Excel檔->minimumWidth(), m.horizontalAdvance(QStringLiteral("轉Excel檔")));
}

TEST_F(QuoteForm, TheProductButtonBesideTheNameHasNoCaption)
{
    frm報價作業系統1 f;
    open(f);
    EXPECT_EQ(f.scmd客戶代號->text(), QStringLiteral("客戶視窗"));
    EXPECT_TRUE(f.scmd篩選->text().isEmpty());
    // Still a button to press beside the name, as narrow as a picker's.
    EXPECT_TRUE(f.scmd篩選->isVisible());
    EXPECT_EQ(f.scmd篩選->width(), twipsToPixels(450));
}

TEST_F(QuoteForm, AFailedFirstActivationLeavesTheFormClosable)
{
    // The printout's view first: the server keeps it bound to the tables.
    db::execute(QStringLiteral("drop view 報價單"));
    db::execute(QStringLiteral("drop table 報價明細"));
    db::execute(QStringLiteral("drop table 報價資料"));
    MessageRecorder msgs;
    frm報價作業系統1 f;
    open(f);
    EXPECT_TRUE(msgs.saw(QStringLiteral("取得所有報價單號錯誤")) || !msgs.shown().empty());
    EXPECT_TRUE(f.isEnabled());
    EXPECT_TRUE(f.Toolbar1->isButtonEnabled(QStringLiteral("exit")));
    EXPECT_FALSE(f.Toolbar1->isButtonEnabled(QStringLiteral("save")));
    // Its exit asks first, as Esc and the close box do.
    msgs.answer(vbNo);
    f.ToolbarClick(QStringLiteral("exit"));
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(msgs.saw(QStringLiteral("確定離開報價作業系統嗎？")));
    msgs.answer(vbYes);
    f.ToolbarClick(QStringLiteral("exit"));
    EXPECT_FALSE(f.isVisible());
}

TEST_F(QuoteForm, EveryEntryToThePrintPanelOffersTheQuotationOnScreen)
{
    stored(QStringLiteral("113040001"), QStringLiteral("C001"), 1);
    stored(QStringLiteral("113040002"), QStringLiteral("C001"), 1);
    MessageRecorder msgs;
    frm報價作業系統1 f;
    open(f);
    f.ShowForEdit(QStringLiteral("113040001"));
    f.ToolbarClick(QStringLiteral("print"));
    f.sopt條件設定[2]->click();
    EXPECT_FALSE(IsLocked(f.txt列印範圍[0]));
    f.ToolbarClick(QStringLiteral("edit"));
    f.ToolbarClick(QStringLiteral("print"));
    EXPECT_TRUE(f.sopt條件設定[0]->isChecked());
    EXPECT_EQ(f.lbl列印單筆->text(), QStringLiteral("113040002"));
    EXPECT_EQ(f.txt列印範圍[1]->text(), QStringLiteral("zzzzzzzzz"));
    for (QLineEdit *b : f.txt列印範圍)
        EXPECT_TRUE(IsLocked(b));
}

// A cell editor open, a click on the 品名 box, typing: the text goes to the
// box and the line keeps what its edit left.
TEST_F(QuoteForm, AClickOnAHeaderBoxEndsTheCellEditAndTheTypingGoesThere)
{
    MessageRecorder msgs;
    frm報價作業系統1 f;
    open(f);
    f.txt客戶代號->setText(QStringLiteral("C001"));
    pressEnter(f.txt客戶代號);
    edit(f, 1, 1, QStringLiteral("標籤"));
    edit(f, 1, 5, QStringLiteral("10"));
    edit(f, 1, 7, QStringLiteral("2"));
    ASSERT_EQ(totals(f), QStringLiteral("20/1/21"));
    QTableView *v = f.fml明細->view();
    const QPoint at = v->visualRect(v->model()->index(0, 4)).center();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(f.fml明細->isEditing());
    type(QStringLiteral("3"));
    QTest::mouseClick(f.txt品名, Qt::LeftButton);
    QApplication::processEvents();
    type(QStringLiteral("1151340"));
    EXPECT_EQ(QApplication::focusWidget(), f.txt品名);
    EXPECT_EQ(f.txt品名->text(), QStringLiteral("1151340"));
    EXPECT_EQ(f.fml明細->textRC(1, 5), QStringLiteral("3"));  // the edit taken by its rules
    EXPECT_EQ(f.fml明細->textRC(1, 7), QStringLiteral("2"));
    EXPECT_EQ(totals(f), QStringLiteral("6/0/6"));
    // Esc there cancels a cell edit only.
    f.fml明細->setFocus();
    f.fml明細->setActiveCell(1, 7);
    type(QStringLiteral("9"));
    ASSERT_TRUE(f.fml明細->isEditing());
    key(Qt::Key_Escape);
    EXPECT_FALSE(f.fml明細->isEditing());
    EXPECT_EQ(f.fml明細->textRC(1, 7), QStringLiteral("2"));
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(msgs.shown().empty());
}

// After a message box closed without a window manager no window is active:
// the form's window still gives its keys to 品名, and Enter there still
// goes into the sheet's first cell rather than nowhere.
TEST_F(QuoteForm, EnterFromTheNameGoesIntoTheSheetWithNoWindowActive)
{
    frm報價作業系統1 f;
    open(f);
    f.txt品名->setFocus();
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    ASSERT_EQ(f.focusWidget(), f.txt品名);
    QTest::keyClick(f.txt品名, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(f.fml明細->row(), 1);
    EXPECT_EQ(f.fml明細->col(), 1);
    ASSERT_NE(f.focusWidget(), nullptr);
    EXPECT_TRUE(f.focusWidget() == f.fml明細 || f.fml明細->isAncestorOf(f.focusWidget()));
    EXPECT_EQ(f.txt品名->text(), QString());
}

// A new shop has no unit phrases yet: the 單位 cell's list has nothing to
// offer, so a click there, Enter and the typing after it work as on any
// cell, and the price and the note arrive. Keys and clicks go where the
// window system sends them (a popup first, the widget under the pointer).
TEST_F(QuoteForm, AUnitListWithNothingToChooseHoldsNoKeys)
{
    {
        db::Connection c;
        c.execute(QStringLiteral("delete from 片語資料"));
    }
    MessageRecorder msgs;
    frm報價作業系統1 f;
    open(f);
    Sheet &s = *f.fml明細;
    QTableView *v = s.view();
    // Where the window gives a key: an open popup, else its focused control.
    const auto receiver = [&]() -> QWidget * {
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup->focusWidget() ? popup->focusWidget() : popup;
        return f.focusWidget() ? f.focusWidget() : &f;
    };
    const auto userKey = [&](Qt::Key k) {
        QTest::keyClick(receiver(), k);
        QApplication::processEvents();
    };
    const auto userType = [&](const char *keys) {
        for (const char *k = keys; *k; ++k)
            QTest::keyClick(receiver(), *k);
        QApplication::processEvents();
    };
    const auto userClick = [&](int row, int col) {
        const QPoint at = v->visualRect(v->model()->index(row - 1, col - 1)).center();
        QWidget *under = v->viewport()->childAt(at);
        QWidget *target = under ? under : v->viewport();
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(v->viewport(), at));
        QApplication::processEvents();
    };
    pressEnter(f.txt品名);
    userType("ab");
    userKey(Qt::Key_Return);
    s.setActiveCell(1, 5);
    userType("2");
    userKey(Qt::Key_Return);
    ASSERT_EQ(s.col(), 6);
    // The unit cell clicked as it stands, then Enter on.
    userClick(1, 6);
    userKey(Qt::Key_Return);
    EXPECT_EQ(s.col(), 7);
    userType("0.8");
    userKey(Qt::Key_Return);
    userKey(Qt::Key_Return);
    userType("note");
    userKey(Qt::Key_Return);
    EXPECT_EQ(s.textRC(1, 6), QString());
    EXPECT_EQ(s.textRC(1, 7), QStringLiteral("0.8"));
    EXPECT_EQ(s.textRC(1, 9), QStringLiteral("note"));
    // A unit typed into the cell is kept as typed.
    userClick(1, 6);
    userType("pcs");
    userKey(Qt::Key_Return);
    EXPECT_EQ(s.textRC(1, 6), QStringLiteral("pcs"));
    EXPECT_EQ(s.col(), 7);
    EXPECT_TRUE(msgs.shown().empty()) << msgs.said();
}

// A line changed and ended with Enter, or still in its editor, is a change:
// 上一筆 and 新增 ask before dropping it.
// A change typed, 上一筆 → 是 stores it; the next quotation's read then
// waits behind another program and 放棄等候 is pressed: the words say the
// wait was given up and nothing was read (not the show's program error),
// and the form stays on the quotation it stood on, as stored, in 修改 with
// its keys, taking typing and F8. On the file the move's own read waits.
TEST_F(QuoteForm, AReadGivenUpLeavesTheQuotationItStoodOnAsStoredWithItsKeys)
{
    stored(QStringLiteral("113040001"), QStringLiteral("C001"), 1);
    stored(QStringLiteral("113040002"), QStringLiteral("C001"), 1);
    const QString contact = QStringLiteral("select 聯絡人 from 報價資料 where 報價單號 = '113040002'");
    HeldByAnother other(data.databaseFile());
    MessageRecorder msgs;
    msgs.setFallback(vbYes);
    // The store's completion message is the moment between the save and
    // the next quotation's read.
    bool holdAtTheSave = true;
    const MsgBoxHandler recorder = setMsgBoxHandler(nullptr);
    setMsgBoxHandler([&](const QString &text, int style, const QString &title) {
        if (holdAtTheSave && text == QStringLiteral("資料更新完畢!")) {
            holdAtTheSave = false;
            other.hold();
        }
        return recorder(text, style, title);
    });
    RecordingDisplay display;
    display.giveUp = true;
    db::setWaitDisplay(&display);
    {
        frm報價作業系統1 f;
        open(f);
        f.ToolbarClick(QStringLiteral("edit"));
        ASSERT_EQ(f.txt報價單號->text(), QStringLiteral("113040002"));
        f.txt聯絡人->setText(QStringLiteral("林"));
        msgs.clear();
        f.ToolbarClick(QStringLiteral("previous"));
        EXPECT_TRUE(msgs.saw(kSaveChangesQuestion)) << msgs.said();
        EXPECT_TRUE(msgs.saw(db::readGaveUpText(), QStringLiteral("讀取資料錯誤"))) << msgs.said();
        EXPECT_FALSE(msgs.saw(f.definition().showErrorMessage)) << msgs.said();
        EXPECT_FALSE(msgs.saw(QStringLiteral("目前的資料錄位置在第一筆!"))) << msgs.said();
        ASSERT_FALSE(display.shown.empty()) << "the wait was not shown";
        other.release();

        EXPECT_EQ(cell(contact), QStringLiteral("林"));
        EXPECT_EQ(f.txt報價單號->text(), QStringLiteral("113040002"));
        EXPECT_EQ(f.txt聯絡人->text(), QStringLiteral("林"));
        EXPECT_EQ(f.lbl客戶簡稱->text(), QStringLiteral("大華"));
        EXPECT_EQ(f.fml明細->textRC(1, 1), QStringLiteral("品1"));
        EXPECT_EQ(f.ModeWord, kModeEdit);
        EXPECT_FALSE(f.RecordChanged());
        for (const char *k : {"save", "reload", "del", "previous"})
            EXPECT_TRUE(f.Toolbar1->isButtonEnabled(QString::fromUtf8(k))) << k;
        EXPECT_FALSE(IsLocked(f.txt聯絡人));

        f.txt聯絡人->setFocus();
        f.txt聯絡人->selectAll();
        QTest::keyClicks(f.txt聯絡人, QStringLiteral("Lin"));
        msgs.clear();
        key(Qt::Key_F8);
        EXPECT_TRUE(msgs.saw(QStringLiteral("資料更新完畢!"))) << msgs.said();
        EXPECT_EQ(cell(contact), QStringLiteral("Lin"));
        // And the move goes where it was asked to once nothing holds it.
        f.ToolbarClick(QStringLiteral("previous"));
        EXPECT_EQ(f.txt報價單號->text(), QStringLiteral("113040001"));
    }
    db::setWaitDisplay(nullptr);
    setMsgBoxHandler(recorder);
}

TEST_F(QuoteForm, AChangedLineIsAskedAboutBeforeAMoveOrANewQuotation)
{
    stored(QStringLiteral("113040001"), QStringLiteral("C001"), 1);
    stored(QStringLiteral("113040002"), QStringLiteral("C001"), 1);
    const QString item = QStringLiteral("select 項目 from 報價明細 where 報價單號 = '113040002'");
    MessageRecorder msgs;
    for (const bool enterEnds : {true, false}) {
        for (const int answer : {int(vbCancel), int(vbNo), int(vbYes)}) {
            for (const Qt::Key command : {Qt::Key_PageUp, Qt::Key_F1}) {
                SCOPED_TRACE(std::string(enterEnds ? "Enter" : "editor open") + " answer " + std::to_string(answer)
                             + (command == Qt::Key_F1 ? " F1" : " PageUp"));
                frm報價作業系統1 f;
                open(f);
                f.ShowForEdit(QStringLiteral("113040002"));
                f.fml明細->setFocus();
                f.fml明細->setActiveCell(1, 1);
                type(QStringLiteral("x"));
                if (enterEnds)
                    key(Qt::Key_Return);
                msgs.clear();
                msgs.answer(answer);
                msgs.setFallback(vbNo);
                if (enterEnds)
                    key(command);
                else
                    f.ToolbarClick(command == Qt::Key_F1 ? QStringLiteral("add") : QStringLiteral("previous"));
                ASSERT_FALSE(msgs.shown().empty());
                EXPECT_EQ(msgs.shown().front().text, kSaveChangesQuestion) << msgs.said();
                if (answer == vbCancel) {
                    EXPECT_EQ(f.txt報價單號->text(), QStringLiteral("113040002"));
                    EXPECT_EQ(f.fml明細->textRC(1, 1), QStringLiteral("品1x"));
                    EXPECT_EQ(cell(item), QStringLiteral("品1"));
                    continue;
                }
                EXPECT_EQ(cell(item), answer == vbYes ? QStringLiteral("品1x") : QStringLiteral("品1"));
                if (command == Qt::Key_F1)
                    EXPECT_EQ(f.ModeWord, kModeNew);
                else
                    EXPECT_EQ(f.txt報價單號->text(), QStringLiteral("113040001"));
                db::execute(QStringLiteral("update 報價明細 set 項目 = '品1' where 報價單號 = '113040002'"));
                msgs.setFallback(-1);
            }
        }
    }
}
