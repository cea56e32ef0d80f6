// The material receipt and issue forms: a receipt against a purchase order
// whose open lines fill the sheet and close on save, a stock-take surplus
// without the order's fields, an issue refused by the stock check.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/msgbox.h"
#include "platform/listgrid/listgrid.h"
#include "purchasing/material_document_form.h"
#include "purchasing/purchase_line_picker.h"
#include "purchasing/material_reports.h"
#include "purchasing/purchase_form.h"
#include "stock/material_movements.h"
#include "stock/material_print.h"
#include "tests/support/print_fixture.h"

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

class MaterialForms : public PrintTest {
protected:
    MaterialForms() : PrintTest(QDate(2024, 5, 3)) {}
    void SetUp() override
    {
        PrintTest::SetUp();
        insertRow("物料資料", {"物料號碼", "物料代號", "物料名稱", "規格", "單位", "成本", "庫存"},
                  {"1130501001", "P01", "銅版貼紙", "A4", "張", 12.5, "30"});
        insertRow("採購資料", {"採購單號", "廠商代號"}, {"113050001", "V01"});
        for (int seq : {1, 2, 3})
            insertRow("採購明細資料", {"採購單號", "序", "物料代號", "物料名稱", "規格", "數量", "單位", "單價", "小計", "入清"},
                      {"113050001", seq, "P01", "銅版貼紙", "A4", seq * 10, "張", 2, seq * 20, seq == 2 ? "Y" : "N"});
    }
};

QString stock() { return db::scalar(S("select 庫存 from 物料資料")).toString(); }

using materialdocs::Kind;

// A stock-take surplus of `lines` lines of P01, quantity 1 each (the first
// 0 when `zeroFirst`), dated and handled as given.
QString surplus(const char *number, int lines, bool zeroFirst = false, const char *date = "1130503",
                const char *clerk = "")
{
    Document d;
    d.header = {{"入庫單號", S(number)}, {"單別", S("盤盈")}, {"入庫日期", S(date)}, {"經辦代號", S(clerk)},
                {"經辦名稱", S(clerk).isEmpty() ? S("") : S("王") + S(clerk)}};
    for (int i = 0; i < lines; ++i)
        d.lines << QVariantMap{{"物料代號", "P01"}, {"規格", "A4"}, {"數量", zeroFirst && i == 0 ? "0" : "1"}};
    return materialdocs::save(Kind::Receipt, d, SaveRequest::forNew());
}

TEST_F(MaterialForms, AReceiptAgainstAnOrderClosesItsLinesAndRaisesTheStock)
{
    MessageRecorder messages;
    frm物料入庫作業 f;
    showActive(&f);
    f.FirstActivation();
    f.ToolbarClick(S("add"));
    EXPECT_EQ(f.box(S("txt入庫單號"))->text(), S("113050001"));
    EXPECT_EQ(f.cbo單別->currentText(), S("入庫"));
    // A row typed first is gone when the order's lines come.
    f.fml明細->setTextRC(5, 1, S("X"));
    f.txt採購單號->setText(S("113050001"));
    f.FetchOpenPurchaseLines();
    EXPECT_EQ(f.lineSheet()->LineCount, 2);
    EXPECT_EQ(f.fml明細->textRC(2, f.columnOf(S("入清"))), S("Y"));
    EXPECT_EQ(f.fml明細->textRC(5, 1), S(""));
    EXPECT_EQ(f.txt合計->text(), S("80"));
    f.box(S("txt付款年月"))->setText(S("11306"));
    ASSERT_TRUE(f.SaveRecord(true));
    EXPECT_EQ(stock(), S("70"));
    EXPECT_EQ(joinedRows(S("select 入清 from 採購明細資料 order by 序"), {}, S("")), S("YYY"));
    // The next new receipt is ready.
    EXPECT_EQ(f.box(S("txt入庫單號"))->text(), S("113050002"));

    // 盤盈 hides the order's fields.
    f.cbo單別->setCurrentText(S("盤盈"));
    EXPECT_FALSE(f.txt採購單號->isVisible());
    EXPECT_TRUE(f.txt採購單號->text().isEmpty());
}

// A receipt of the kind 入庫 saved without its order: the refusal's 確定
// leaves the focus in 採購單號, where the number is typed.
TEST_F(MaterialForms, AReceiptWithoutItsOrderPutsTheFocusInTheOrderNumber)
{
    MessageRecorder messages;
    frm物料入庫作業 f;
    showActive(&f);
    f.FirstActivation();
    f.ToolbarClick(S("add"));
    f.fml明細->setTextRC(1, 1, S("P01"));
    f.fml明細->setTextRC(1, 3, S("A4"));
    f.fml明細->setTextRC(1, f.columnOf(S("數量")), S("3"));
    f.lineSheet()->LineCount = 1;
    f.box(S("txt備註"))->setFocus();
    f.box(S("txt備註"))->setText(S("月初"));
    EXPECT_FALSE(f.SaveRecord(true));
    EXPECT_TRUE(messages.saw(materialdocs::kOrderBlankMessage)) << messages.said();
    EXPECT_EQ(f.window()->focusWidget(), f.txt採購單號);
    EXPECT_EQ(stock(), S("30"));
}

// Typing into a filled 物料代號, 物料名稱 or 規格 cell goes on with its
// text (the receipt's remark too), a code's letters in capitals; a
// quantity, unit or the order's remark starts anew. The same on the three
// sheets of materials.
TEST_F(MaterialForms, TypingIntoAFilledTextCellGoesOnWithItsText)
{
    MessageRecorder messages;
    frm物料入庫作業 receipt;
    frm物料出庫作業 issue;
    frm採購作業系統 order;
    const struct {
        DocumentForm *form;
        bool remarkGoesOn;  // false: no remark, or one typed anew
    } sheets[] = {{&receipt, true}, {&issue, false}, {&order, false}};
    for (const auto &[form, remarkGoesOn] : sheets) {
        SCOPED_TRACE(form->objectName().toStdString());
        showActive(form);
        form->FirstActivation();
        form->ToolbarClick(S("add"));
        Sheet *sheet = form->fml明細;
        const QList<std::pair<QString, QString>> filled = {
            {S("物料代號"), S("P01")}, {S("物料名稱"), S("銅版貼紙")}, {S("規格"), S("A4")},
            {S("數量"), S("3")},      {S("單位"), S("張")},         {S("備註"), S("急")}};
        for (const auto &[heading, text] : filled)
            if (form->columnOf(heading) > 0)
                sheet->setTextRC(1, form->columnOf(heading), text);
        form->lineSheet()->LineCount = 1;
        const struct {
            const char *heading;
            const char *keys;
            QString expected;  // in the cell editor
        } typed[] = {{"物料代號", "ab", S("P01AB")},
                     {"物料名稱", "7", S("銅版貼紙7")},
                     {"規格", "x", S("A4x")},
                     {"數量", "5", S("5")},
                     {"單位", "x", S("x")},
                     {"備註", "x", remarkGoesOn ? S("急x") : S("x")}};
        for (const auto &t : typed) {
            const int col = form->columnOf(S(t.heading));
            if (col == 0)
                continue;
            SCOPED_TRACE(t.heading);
            sheet->setActiveCell(1, col);
            sheet->view()->setFocus();
            for (const char ch : std::string(t.keys))
                QTest::keyClick(QApplication::focusWidget(), ch);
            auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->text(), t.expected);
            QTest::keyClick(editor, Qt::Key_Escape);
        }
        // Ended with Enter, the name keeps what was typed on to it.
        sheet->setActiveCell(1, form->columnOf(S("物料名稱")));
        QTest::keyClick(QApplication::focusWidget(), '7');
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(sheet->textRC(1, form->columnOf(S("物料名稱"))), S("銅版貼紙7"));
        form->hide();
    }
}

TEST_F(MaterialForms, AnIssueOverTheStockIsRefusedAsAWarning)
{
    MessageRecorder messages;
    frm物料出庫作業 f;
    showActive(&f);
    f.FirstActivation();
    f.ToolbarClick(S("add"));
    for (int row : {1, 2}) {
        f.fml明細->setTextRC(row, 1, S("P01"));
        f.fml明細->setTextRC(row, 3, S("A4"));
        f.fml明細->setTextRC(row, 4, S("20"));
    }
    f.lineSheet()->LineCount = 2;
    EXPECT_FALSE(f.SaveRecord(true));
    EXPECT_TRUE(messages.saw(S("第「1」筆明細的數量大於庫存數！請更改或刪除此筆明細資料！"), S("警告")));
    EXPECT_EQ(stock(), S("30"));
    f.fml明細->setTextRC(2, 4, S("10"));
    ASSERT_TRUE(f.SaveRecord(true));
    EXPECT_EQ(stock(), S("0"));
}

TEST_F(MaterialForms, AnOrderWithoutOpenLinesOpensThePickerSeededWithIt)
{
    insertRow("採購資料", {"採購單號"}, {"113050002"});
    insertRow("採購明細資料", {"採購單號", "序", "物料代號", "入清"}, {"113050002", 1, "P01", "Y"});
    MessageRecorder messages;
    frm物料入庫作業 f;
    showActive(&f);
    f.FirstActivation();
    f.ToolbarClick(S("add"));
    // Nothing typed: nothing.
    int shown = 0;
    QString seed;
    {
        ModalAnswerer none([&](QDialog *) { ++shown; });
        pressEnter(f.txt採購單號);
        EXPECT_EQ(shown, 0);
        // An order whose lines are all closed: the picker, seeded with it;
        // closed without a choice, the box keeps the text and the sheet stays empty.
        f.txt採購單號->setText(S("113050002"));
        f.FetchOpenPurchaseLines();
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(shared().PickerSeed, S("113050002"));
        EXPECT_EQ(f.txt採購單號->text(), S("113050002"));
        EXPECT_EQ(f.lineSheet()->LineCount, 0);
    }
    // A line chosen: all the open lines of its order.
    ModalAnswerer pick([](QDialog *d) {
        auto *p = static_cast<frm採購輔助視窗 *>(d);
        p->MSHFlexGrid1->setCurrentRow(0);
        QTest::keyClick(p->MSHFlexGrid1, Qt::Key_Return);
    });
    f.txt採購單號->setText(S("X"));
    f.FetchOpenPurchaseLines();
    EXPECT_EQ(f.txt採購單號->text(), S("113050001"));
    EXPECT_EQ(f.lineSheet()->LineCount, 2);
    EXPECT_EQ(f.txt合計->text(), S("80"));

    // The payment month from the receipt date, else this month.
    f.box(S("txt入庫日期"))->setText(S("1130415"));
    f.cmd付款年月->click();
    EXPECT_EQ(f.txt付款年月->text(), S("11304"));
    f.box(S("txt入庫日期"))->setText(S("130415"));
    f.cmd付款年月->click();
    EXPECT_EQ(f.txt付款年月->text(), S("11305"));

    // 盤盈 empties the order, its lines and the payment month.
    f.cbo單別->setCurrentText(S("盤盈"));
    EXPECT_EQ(f.lineSheet()->LineCount, 0);
    EXPECT_TRUE(f.txt付款年月->text().isEmpty());
    EXPECT_FALSE(f.scmd採購單號->isVisible());
}

TEST_F(MaterialForms, SlipsPrintWholePagesOfSevenOneDocumentAPage)
{
    surplus("113050001", 0);
    surplus("113050002", 7, true);
    surplus("113050003", 8);
    surplus("113050004", 14);
    const RowArray all = materialprint::slipRows(Kind::Receipt, {"-9", ""});
    EXPECT_EQ(all.rowCount(), 7 + 7 + 14 + 14);
    EXPECT_EQ(countRows(S("物料入庫明細報表"), S("物料代號 is null")), 7 + 0 + 6 + 0);
    const CompanyHeading company{S("好印標籤"), S("台北市"), S("02-1"), S("02-2")};
    MaterialSlipReport slips(Kind::Receipt, all, company);
    const report::Document d = slips.layout();
    EXPECT_EQ(d.layout.paperWidth, 12240);
    EXPECT_EQ(d.layout.paperHeight, 7920);
    EXPECT_EQ(d.texts("fld單號"),
              QStringList({"113050001", "113050002", "113050003", "113050003", "113050004", "113050004"}));
    EXPECT_EQ(d.texts("fld公司地址").front(), S("台北市　TEL：02-1　FAX：02-2"));
    // The zero quantity prints blank, as do the blank rows.
    EXPECT_EQ(d.pages[1].all(S("fld數量")).front()->text, S(""));
    EXPECT_EQ(d.pages[1].all(S("fld數量")).back()->text, S("1"));
    EXPECT_EQ(d.pages[3].all(S("fld數量")).size(), 7u);

    // One document; a range upside down selects nothing and empties the table.
    EXPECT_EQ(materialprint::slipRows(Kind::Receipt, {"-8", "113050003"}).rowCount(), 14);
    EXPECT_EQ(materialprint::slipRows(Kind::Receipt, {"113050004", "113050001"}).rowCount(), 0);
    EXPECT_EQ(countRows(S("物料入庫明細報表")), 0);
}

TEST_F(MaterialForms, AnIssueSlipNamesItsReceiverAndClerk)
{
    Document d;
    d.header = {{"出庫單號", "113050001"}, {"單別", "領料"}, {"出庫日期", "1130503"},
                {"經辦名稱", "王經辦"},    {"領料人名稱", "李領料"}, {"備註", "急"}};
    d.lines << QVariantMap{{"物料代號", "P01"}, {"規格", "A4"}, {"數量", "2.5"}, {"單位", "張"}};
    materialdocs::save(Kind::Issue, d, SaveRequest::forNew());
    const RowArray rows = materialprint::slipRows(Kind::Issue, {"-8", "113050001"});
    ASSERT_EQ(rows.rowCount(), 7);
    MaterialSlipReport slip(Kind::Issue, rows, CompanyHeading{S("好印標籤"), {}, {}, {}});
    const report::Document p = slip.layout();
    ASSERT_EQ(p.pages.size(), 1u);
    EXPECT_EQ(p.texts("fld領料人"), QStringList({"李領料"}));
    EXPECT_EQ(p.texts("fld經辦"), QStringList({"王經辦"}));
    EXPECT_EQ(p.texts("fld日期"), QStringList({"113/05/03"}));
    EXPECT_EQ(p.texts("fld數量").front(), S("2.5"));
    EXPECT_TRUE(p.pages[0].hasText(S("出庫數量")));
}

TEST_F(MaterialForms, ListsSelectByDatesCodesAndClerk)
{
    surplus("113050001", 2, true, "1130501", "E01");
    surplus("113050002", 1, false, "1130520", "E02");
    surplus("113050003", 1, false, "1130610", "E01");
    const auto numbers = [](const materialprint::ListChoice &c) {
        const db::Statement st = materialprint::listStatement(Kind::Receipt, c);
        const RowArray r = db::select(st.sql, st.params);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.text(r.columnIndex(S("入庫單號")), i);
        return out;
    };
    // An empty last date runs to 9999999, an empty last code to fifteen z.
    EXPECT_EQ(numbers({"", "", "", "", ""}), QStringList({"113050001", "113050001", "113050002", "113050003"}));
    EXPECT_EQ(numbers({"1130501", "1130531", "", "", ""}), QStringList({"113050001", "113050001", "113050002"}));
    EXPECT_EQ(numbers({"", "", "P02", "", ""}), QStringList());
    // The clerk text matches a part of the code or the name.
    EXPECT_EQ(numbers({"", "", "", "", "E02"}), QStringList({"113050002"}));
    EXPECT_EQ(numbers({"", "", "", "", "王E01"}), QStringList({"113050001", "113050001", "113050003"}));

    const materialprint::ListChoice may{"1130501", "", "", "", ""};
    const db::Statement st = materialprint::listStatement(Kind::Receipt, may);
    MaterialListReport list(Kind::Receipt, may, db::select(st.sql, st.params));
    const report::Document d = list.layout();
    EXPECT_EQ(d.texts("fld件數"), QStringList({"4"}));
    EXPECT_EQ(d.texts("fld日期迄"), QStringList({"999/99/99"}));
    // The list shows a zero quantity as 0.
    EXPECT_EQ(d.texts("fld數量").front(), S("0"));
    EXPECT_EQ(d.texts("fld經辦名稱").front(), S("王E01"));
}

TEST_F(MaterialForms, ThePrintPanelProposesTheShownAndTheGreatestNumber)
{
    addCompany({.name = "好印標籤"});
    MessageRecorder messages;
    frm物料入庫作業 f;
    showActive(&f);
    f.FirstActivation();
    EXPECT_TRUE(messages.saw(S("資料庫無任何資料, 請先新增資料!")));
    // No receipt at all: the one document is none.
    f.ToolbarClick(S("print"));
    EXPECT_EQ(f.lbl列印單筆->text(), S(""));
    f.ssc列印->click();
    EXPECT_TRUE(messages.saw(materialprint::kNothingMessage, S("訊息")));

    for (const char *n : {"113050001", "113050002", "113050003"})
        surplus(n, 1);
    f.ToolbarClick(S("edit"));
    EXPECT_EQ(f.statusPanel(2)->text(), S("3"));
    f.GoToPrevious();
    EXPECT_EQ(f.statusPanel(2)->text(), S("2"));
    f.ToolbarClick(S("print"));
    EXPECT_EQ(f.lbl列印單筆->text(), S("113050002"));
    EXPECT_EQ(f.txt列印範圍[0]->text(), S("113050002"));
    EXPECT_EQ(f.txt列印範圍[1]->text(), S("113050003"));
    EXPECT_TRUE(f.fra條件設定->isVisible());
    EXPECT_FALSE(f.span明細表->isVisible());
    // The list's settings take the place of the slip's.
    f.sopt選擇報表[1]->click();
    EXPECT_FALSE(f.fra條件設定->isVisible());
    EXPECT_TRUE(f.span明細表->isVisible());
    EXPECT_EQ(f.PrintDates.from->text(), S("1130501"));
    EXPECT_EQ(f.PrintDates.to->text(), S("1130531"));
    EXPECT_EQ(f.PrintCodes.to->text(), QString(15, QLatin1Char('z')));
    EXPECT_EQ(f.PrintDates.from->maxLength(), 8);
    const report::Document list = PreviewedBy(f.ssc預覽列印);
    EXPECT_EQ(list.texts("fld件數"), QStringList({"3"}));
    f.sopt選擇報表[0]->click();
    const report::Document slip = PreviewedBy(f.ssc預覽列印);
    EXPECT_EQ(slip.texts("fld單號"), QStringList({"113050002"}));
}

TEST_F(MaterialForms, ReceiptEntryByKind)
{
    MessageRecorder messages;
    frm物料入庫作業 f;
    showActive(&f);
    f.FirstActivation();
    f.ToolbarClick(S("add"));
    // 入庫 takes its lines from the order: no material picker.
    EXPECT_FALSE(f.scmd輔助->isVisible());
    f.cbo單別->setCurrentText(S("盤盈"));
    EXPECT_TRUE(f.scmd輔助->isVisible());

    // A line the user touches carries 入清 "N".
    const int closed = f.columnOf(S("入清"));
    f.fml明細->setActiveCell(1, f.columnOf(S("物料名稱")));
    QString text = S("銅版");
    ASSERT_TRUE(f.fml明細->editEnding(1, f.columnOf(S("物料名稱")), text));
    f.fml明細->setTextRC(1, f.columnOf(S("物料名稱")), text);
    EXPECT_EQ(f.fml明細->textRC(1, closed), S("N"));
    EXPECT_EQ(f.lineSheet()->LineCount, 1);

    // Row 3 under a blank row 2 takes no typing.
    f.fml明細->setFocus();
    f.fml明細->setActiveCell(3, f.columnOf(S("數量")));
    f.LinesCellChanged();
    QTest::keyClick(QApplication::focusWidget(), '5');
    QApplication::processEvents();
    EXPECT_TRUE(messages.saw(S("前一列資料尚未輸入!"), S("警告")));
    EXPECT_TRUE(f.fml明細->textRC(3, f.columnOf(S("數量"))).isEmpty());

    // A surplus has no payment month: the empty box passes.
    f.fml明細->setTextRC(1, 1, S("P01"));
    f.fml明細->setTextRC(1, 3, S("A4"));
    f.fml明細->setTextRC(1, f.columnOf(S("數量")), S("3"));
    ASSERT_TRUE(f.SaveRecord(true)) << messages.last().toStdString();
    EXPECT_EQ(stock(), S("33"));
}

// A line fetched from a partly received order offers what is still due
// (never below 0), its amount at the line's price; an untouched line keeps
// the order's amount.
TEST_F(MaterialForms, APartlyReceivedOrderOffersWhatIsStillDue)
{
    db::execute(S("update 採購明細資料 set 已入數量 = 4 where 序 = 1"));
    db::execute(S("update 採購明細資料 set 已入數量 = 35 where 序 = 3"));
    insertRow("採購明細資料", {"採購單號", "序", "物料代號", "規格", "數量", "單價", "小計", "入清"},
              {"113050001", 4, "P01", "A4", 5, 3, 16, "N"});
    MessageRecorder messages;
    frm物料入庫作業 f;
    showActive(&f);
    f.FirstActivation();
    f.ToolbarClick(S("add"));
    f.txt採購單號->setText(S("113050001"));
    f.FetchOpenPurchaseLines();
    ASSERT_EQ(f.lineSheet()->LineCount, 3);
    const int qty = f.columnOf(S("數量")), amount = f.columnOf(S("小計"));
    QStringList shown;
    for (int r = 1; r <= 3; ++r)
        shown << f.fml明細->textRC(r, qty) + S("/") + f.fml明細->textRC(r, amount);
    EXPECT_EQ(shown, QStringList({"6/12", "0/0", "5/16"}));
    EXPECT_EQ(f.txt合計->text(), S("28"));
}

// The material picker of an issue line starts from what the cell held; closed
// without a choice it leaves the row (and the count) as they were. A line
// that names no material is refused at save, the focus on it.
TEST_F(MaterialForms, AnIssueLineNamesAMaterialOrIsRefused)
{
    MessageRecorder messages;
    frm物料出庫作業 f;
    showActive(&f);
    f.FirstActivation();
    f.ToolbarClick(S("add"));
    f.fml明細->setTextRC(1, 1, S("P01"));
    f.fml明細->setTextRC(1, 3, S("A4"));
    f.fml明細->setTextRC(1, 4, S("1"));
    f.lineSheet()->LineCount = 1;
    QStringList seeds;
    {
        ModalAnswerer closeIt([&](QDialog *) { seeds << shared().PickerSeed; });
        f.fml明細->setActiveCell(1, 1);
        QString typed = S("ZZ");
        EXPECT_FALSE(f.fml明細->editEnding(1, 1, typed));
        f.fml明細->setActiveCell(2, 1);
        typed = S("Q");
        EXPECT_FALSE(f.fml明細->editEnding(2, 1, typed));
        EXPECT_EQ(closeIt.count(), 2);
    }
    EXPECT_EQ(seeds, QStringList({"P01", ""}));
    EXPECT_EQ(f.fml明細->textRC(1, 1), S("P01"));
    EXPECT_EQ(f.fml明細->textRC(2, 1), S(""));
    EXPECT_EQ(f.lineSheet()->LineCount, 1);

    // A code that names no material (typed over by other means) is refused.
    f.fml明細->setTextRC(2, 1, S("ZZ"));
    f.fml明細->setTextRC(2, 4, S("1"));
    f.lineSheet()->LineCount = 2;
    f.fml明細->setActiveCell(1, 4);
    EXPECT_FALSE(f.SaveRecord(true));
    EXPECT_TRUE(messages.saw(materialdocs::lineMaterialMessage(2), S("警告")));
    EXPECT_EQ(f.fml明細->row(), 2);
    EXPECT_EQ(countRows(S("物料出庫資料")), 0);
    EXPECT_EQ(stock(), S("30"));
}

// A fetched line whose purchase line another workstation deleted before the
// save is refused, the focus on it; nothing is stored.
TEST_F(MaterialForms, AReceiptLineOfAPurchaseLineDeletedMeanwhileIsRefused)
{
    MessageRecorder messages;
    frm物料入庫作業 f;
    showActive(&f);
    f.FirstActivation();
    f.ToolbarClick(S("add"));
    f.txt採購單號->setText(S("113050001"));
    f.FetchOpenPurchaseLines();
    ASSERT_EQ(f.lineSheet()->LineCount, 2);
    db::execute(S("delete from 採購明細資料 where 序 = 3"));
    EXPECT_FALSE(f.SaveRecord(true));
    EXPECT_TRUE(messages.saw(materialdocs::lineOrderMessage(2), S("警告")));
    EXPECT_EQ(f.fml明細->row(), 2);
    EXPECT_EQ(countRows(S("物料入庫資料")), 0);
    EXPECT_EQ(stock(), S("30"));
}

// The two forms as their screens are written: 備註 of 80 characters; the
// receipt's query dates of eight, the issue's of seven; each query list's
// own widths with 備註 hidden; Enter in the receipt's remark into the sheet,
// in the issue's on to the receiver; the receipt sheet's remark limit
// message; a paid receipt's delete refused before the question.
TEST_F(MaterialForms, TheReceiptAndIssueScreensAsWritten)
{
    insertRow("員工資料", {"員工代號", "員工姓名"}, {"E01", "王經辦"});
    surplus("113050001", 1);
    Document d;
    d.header = {{"出庫單號", "113050001"}, {"單別", "領料"}, {"出庫日期", "1130503"}};
    d.lines << QVariantMap{{"物料代號", "P01"}, {"規格", "A4"}, {"數量", "1"}};
    materialdocs::save(Kind::Issue, d, SaveRequest::forNew());
    MessageRecorder messages;
    frm物料入庫作業 receipt;
    frm物料出庫作業 issue;
    const struct {
        MaterialDocumentForm *form;
        int dateLimit;
        QList<int> widths;
    } forms[] = {{&receipt, 8, {1200, 1000, 1500, 2900, 1500, 900, 900, 0, 0}},
                 {&issue, 7, {1200, 1000, 1500, 2800, 1400, 1000, 1000, 0, 0}}};
    for (const auto &c : forms) {
        MaterialDocumentForm &f = *c.form;
        SCOPED_TRACE(f.objectName().toStdString());
        showActive(&f);
        f.FirstActivation();
        QLineEdit *remark = f.box(S("txt備註"));
        remark->setFocus();
        remark->clear();
        QTest::keyClicks(remark, QString(85, QLatin1Char('a')));
        EXPECT_EQ(remark->text().size(), 80);

        f.ToolbarClick(S("search"));
        QList<int> widths;
        for (int col = 0; col < 9; ++col)
            widths << f.MSHFlexGrid1->columnWidthTwips(col);
        EXPECT_EQ(widths, c.widths);
        f.txt查詢日期[0]->setFocus();
        f.txt查詢日期[0]->clear();
        QTest::keyClicks(f.txt查詢日期[0], S("1130501999"));
        EXPECT_EQ(f.txt查詢日期[0]->text().size(), c.dateLimit);
        f.ToolbarClick(S("edit"));
    }

    // Enter in the remark box.
    for (MaterialDocumentForm *f : {static_cast<MaterialDocumentForm *>(&receipt), static_cast<MaterialDocumentForm *>(&issue)}) {
        showActive(f);
        f->fml明細->setActiveCell(2, 2);
        pressEnter(f->box(S("txt備註")));
        QApplication::processEvents();
        if (f == &receipt) {
            EXPECT_EQ(f->fml明細->row(), 1);
            EXPECT_EQ(f->fml明細->col(), 1);
        } else {
            EXPECT_EQ(QApplication::focusWidget(), issue.txt領料人代號);
        }
    }

    // The receipt sheet's remark cell.
    receipt.ToolbarClick(S("add"));
    receipt.cbo單別->setCurrentText(S("盤盈"));
    const int remarkCol = receipt.columnOf(S("備註"));
    receipt.fml明細->setActiveCell(1, remarkCol);
    QString longRemark(51, QLatin1Char('b'));
    receipt.fml明細->editEnding(1, remarkCol, longRemark);
    EXPECT_TRUE(messages.saw(S("最多只可輸入50個字!"), S("訊息")));

    // Paid: refused at once, no question; the receipt stays.
    messages.setFallback(vbNo);
    db::execute(S("update 物料入庫資料 set 已付金額 = 0.5"));
    receipt.ToolbarClick(S("edit"));
    ASSERT_EQ(receipt.txt已付金額->text(), S("0.5"));
    messages.clear();
    receipt.ToolbarClick(S("del"));
    EXPECT_TRUE(messages.saw(materialdocs::kPaidRefusal, S("警告")));
    EXPECT_FALSE(messages.saw(S("確定要刪除此筆資料?")));
    EXPECT_EQ(countRows(S("物料入庫資料")), 1);
}

}  // namespace
