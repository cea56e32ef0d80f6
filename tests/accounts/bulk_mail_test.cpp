// The bulk-mail forms: candidates by range and month, the sheet's editing
// rules, the save (the table holds exactly the ticked rows) and the four
// outputs with their two printouts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "accounts/bulk_mail_form.h"
#include "accounts/bulk_mail_reports.h"
#include "accounts/register_accounts.h"
#include "core/line_sheet.h"
#include "core/main_form.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "masters/customer_picker.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/report/preview.h"
#include "platform/sheet/sheet.h"
#include "tests/support/print_fixture.h"

using namespace report;

namespace {

class BulkMail : public PrintTest {
protected:
    BulkMail() : PrintTest(QDate(2024, 3, 15)) {}
    void SetUp() override
    {
        PrintTest::SetUp();
        addCompany({.name = "好印標籤社", .address = "新北市三重區", .phone = "02-1234", .billingName = "好印有限公司"});
        party("客戶", "A01", "甲印");
        party("客戶", "B02", "乙印");
        party("客戶", "C03", "丙印");
    }

    static void party(const QString &who, const QString &code, const QString &name)
    {
        insertRow(who + "資料", {who + "代號", who + "簡稱", who + "全銜", "電話1", "聯絡人", "通訊地址"},
                  {code, name, name + "有限公司", "02-" + code, "王" + code, "台北市" + code + "路"});
    }
    static void note(const QString &no, const QString &customer, const QString &month)
    {
        insertRow("送貨資料", {"送貨單號", "客戶代號", "請款年月", "合計"}, {no, customer, month, 100});
    }
    static QStringList row(BulkMailForm &f, int r)
    {
        QStringList out;
        for (int c = 1; c <= 5; ++c)
            out << f.fml明細->textRC(r, c);
        return out;
    }
    static QStringList codes(BulkMailForm &f)
    {
        QStringList out;
        for (int r = 1; r <= f.UsedRowCount(); ++r)
            out << f.fml明細->textRC(r, 1);
        return out;
    }
    static QStringList stored(const QString &table = "大宗郵件", const QString &code = "客戶代號")
    {
        const RowArray r = db::select(QString("select %1, 聯絡人 from %2 order by %1").arg(code, table));
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.text(0, i) + "/" + r.text(1, i);
        return out;
    }
    // An edit of a cell as the user ends it: true when taken.
    static bool edit(BulkMailForm &f, int r, int c, const QString &text)
    {
        f.fml明細->setActiveCell(r, c);
        QString t = text;
        const bool taken = f.fml明細->editEnding(r, c, t);
        if (taken)
            f.fml明細->setTextRC(r, c, t);
        return taken;
    }
    static void click(BulkMailForm &f, int r, int c)
    {
        QTableView *v = f.fml明細->view();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(r - 1, c - 1)).center());
        QApplication::processEvents();
    }
};

TEST_F(BulkMail, CandidatesComeByRangeAndByMonthEachOnce)
{
    note("N1", "A01", "11302");
    note("N2", "A01", "11302");  // two notes, one row
    note("N3", "C03", "11302");
    note("N4", "B02", "11303");
    note("N5", "B02", "01302");
    BulkMailForm f(BulkMailForm::Kind::Customers);
    showActive(&f);
    EXPECT_EQ(f.objectName(), "frm大宗郵件明細");
    EXPECT_EQ(f.windowTitle(), "大宗郵件明細");
    EXPECT_EQ(f.txt代號[0]->text(), "A01");
    EXPECT_EQ(f.lbl簡稱[0]->text(), "甲印");
    EXPECT_EQ(f.txt代號[1]->text(), "C03");
    EXPECT_EQ(f.lbl簡稱[1]->text(), "丙印");
    EXPECT_EQ(QApplication::focusWidget(), f.txt年月);

    QTest::mouseClick(f.cmd確認, Qt::LeftButton);  // no month: every customer of the range
    EXPECT_EQ(f.UsedRowCount(), 3);
    EXPECT_EQ(row(f, 1), (QStringList{"A01", "甲印", "02-A01", "王A01", "Y"}));
    EXPECT_EQ(codes(f), (QStringList{"A01", "B02", "C03"}));

    f.txt年月->setText("11302");
    QTest::mouseClick(f.cmd確認, Qt::LeftButton);
    EXPECT_EQ(codes(f), (QStringList{"A01", "C03"}));
    f.txt代號[1]->setText("B02");
    QTest::mouseClick(f.cmd確認, Qt::LeftButton);
    EXPECT_EQ(codes(f), QStringList{"A01"});
    f.txt年月->setText("1302");  // padded
    QTest::mouseClick(f.cmd確認, Qt::LeftButton);
    EXPECT_EQ(f.txt年月->text(), "01302");
    EXPECT_EQ(codes(f), QStringList{"B02"});

    MessageRecorder msgs;
    f.txt年月->setText("11313");
    QTest::mouseClick(f.cmd確認, Qt::LeftButton);
    EXPECT_TRUE(msgs.saw("「請款年月」日期輸入錯誤!", "錯誤"));
    EXPECT_EQ(codes(f), QStringList{"B02"});  // the sheet as it was
    EXPECT_EQ(QApplication::focusWidget(), f.txt年月);

    f.txt年月->clear();
    f.txt代號[0]->setText("C03");
    f.txt代號[1]->setText("A01");
    QTest::mouseClick(f.cmd確認, Qt::LeftButton);
    EXPECT_TRUE(msgs.saw("查無任何資料!", "訊息"));
    EXPECT_EQ(f.UsedRowCount(), 0);
    EXPECT_EQ(f.fml明細->textRC(1, 1), "");
}

TEST_F(BulkMail, AnEmptyMasterIsSaidAtOpeningAndFindsNothing)
{
    MessageRecorder msgs;
    BulkMailForm f(BulkMailForm::Kind::Vendors);
    showActive(&f);
    EXPECT_EQ(f.objectName(), "frm大宗郵件");
    EXPECT_TRUE(msgs.saw("請先新增「廠商資料」!", "訊息"));
    EXPECT_EQ(f.txt代號[0]->text(), "");
    EXPECT_EQ(f.fml明細->columnHeading(1), "廠商代號");
    QTest::mouseClick(f.cmd確認, Qt::LeftButton);
    EXPECT_TRUE(msgs.saw("查無任何資料!", "訊息"));
}

// The sheet's rules, one edit after another on a list of A01 and B02.
TEST_F(BulkMail, TheSheetsRulesEditByEdit)
{
    BulkMailForm f(BulkMailForm::Kind::Customers);
    showActive(&f);
    party("客戶", "D04", "丁印");  // added after the form opened
    f.txt代號[1]->setText("B02");
    QTest::mouseClick(f.cmd確認, Qt::LeftButton);
    ASSERT_EQ(f.UsedRowCount(), 2);
    MessageRecorder msgs;
    QStringList seeds;
    bool choose = false;
    ModalAnswerer picker([&](QDialog *d) {
        seeds << shared().PickerSeed;
        if (choose)
            QTest::keyClick(static_cast<frm客戶輔助視窗 *>(d)->MSHFlexGrid1, Qt::Key_Return);
    });
    const QString duplicate = "此筆客戶資料重複! 請重新點選資料!";
    Sheet *s = f.fml明細;

    // A code typed in the next row: the row filled from the list, ticked.
    EXPECT_TRUE(edit(f, 3, 1, "C03"));
    EXPECT_EQ(row(f, 3), (QStringList{"C03", "丙印", "02-C03", "王C03", "Y"}));
    EXPECT_EQ(f.UsedRowCount(), 3);
    // A short name already listed: refused, the cell as it was.
    EXPECT_FALSE(edit(f, 4, 1, "甲印"));
    EXPECT_TRUE(msgs.saw(duplicate, "警告"));
    EXPECT_EQ(f.UsedRowCount(), 3);
    // Its own code again, in its own row: refused too.
    msgs.clear();
    EXPECT_FALSE(edit(f, 3, 1, "C03"));
    EXPECT_TRUE(msgs.saw(duplicate, "警告"));
    // A code the list does not hold: the picker, seeded; given up, the code
    // stays as typed and nothing else changes.
    EXPECT_TRUE(edit(f, 4, 1, "ZZ9"));
    EXPECT_EQ(seeds, QStringList{"ZZ9"});
    EXPECT_EQ(row(f, 4), (QStringList{"ZZ9", "", "", "", ""}));
    EXPECT_EQ(f.UsedRowCount(), 4);
    // 列印 follows a click while the row has a code: blank -> Y -> N.
    click(f, 4, 5);
    EXPECT_EQ(s->textRC(4, 5), "Y");
    click(f, 4, 5);
    EXPECT_EQ(s->textRC(4, 5), "N");
    click(f, 1, 5);
    EXPECT_EQ(s->textRC(1, 5), "N");
    click(f, 1, 5);
    EXPECT_EQ(s->textRC(1, 5), "Y");
    // A customer added since the form opened: typed, found by the picker.
    choose = true;
    EXPECT_TRUE(edit(f, 4, 1, "D04"));
    EXPECT_EQ(row(f, 4), (QStringList{"D04", "丁印", "02-D04", "王D04", "Y"}));
    choose = false;
    // A contact past 20 bytes: cut, said so.
    EXPECT_TRUE(edit(f, 2, 4, "陳大文先生請轉會計部門收"));
    EXPECT_EQ(s->textRC(2, 4), "陳大文先生請轉會計部");
    EXPECT_TRUE(msgs.saw("最多只可輸入20個字元!", "訊息"));
    // Delete: in the code column the row is emptied but kept; elsewhere nothing.
    s->setActiveCell(2, 4);
    EXPECT_TRUE(s->keyPressed(Qt::Key_Delete, Qt::NoModifier));
    EXPECT_EQ(s->textRC(2, 4), "陳大文先生請轉會計部");
    s->setActiveCell(2, 1);
    EXPECT_TRUE(s->keyPressed(Qt::Key_Delete, Qt::NoModifier));
    EXPECT_EQ(row(f, 2), (QStringList{"", "", "", "", ""}));
    EXPECT_EQ(f.UsedRowCount(), 4);
    click(f, 2, 5);  // no code: no flag
    EXPECT_EQ(s->textRC(2, 5), "");
    EXPECT_TRUE(s->keyPressed(Qt::Key_F2, Qt::NoModifier));
    // Below a blank row nothing is typed.
    s->setActiveCell(6, 1);
    msgs.clear();
    EXPECT_FALSE(s->charTyped(6, 1, QLatin1Char('A')));
    EXPECT_TRUE(msgs.saw("前一列資料尚未輸入!", "警告"));
    // Short name, telephone and 列印 take no typing.
    for (int c : {2, 3, 5})
        EXPECT_FALSE(s->charTyped(1, c, QLatin1Char('x'))) << c;
    // 輔助 on a code picks for the row, refusing a listed customer.
    s->setActiveCell(5, 1);
    s->activeCellChanged(5, 1);
    ASSERT_TRUE(f.cmd輔助->isEnabled());
    choose = true;
    seeds.clear();
    QTest::mouseClick(f.cmd輔助, Qt::LeftButton);  // the picker offers A01 first: listed
    EXPECT_TRUE(msgs.saw(duplicate, "警告"));
    EXPECT_EQ(f.UsedRowCount(), 4);
    s->setTextRC(5, 1, "B0");
    QTest::mouseClick(f.cmd輔助, Qt::LeftButton);
    ASSERT_FALSE(seeds.isEmpty());
    EXPECT_EQ(seeds.last(), "B0");
    EXPECT_EQ(row(f, 5), (QStringList{"B02", "乙印", "02-B02", "王B02", "Y"}));
    EXPECT_EQ(f.UsedRowCount(), 5);
    EXPECT_EQ(s->col(), 2);  // on to the next cell
    // 明細刪除 removes the row; the rows below move up.
    s->setActiveCell(2, 1);
    s->activeCellChanged(2, 1);
    QTest::mouseClick(f.cmd刪除, Qt::LeftButton);
    EXPECT_EQ(codes(f), (QStringList{"A01", "C03", "D04", "B02"}));

    // The save keeps the ticked rows with codes, contacts as edited.
    click(f, 2, 5);  // C03 left out
    EXPECT_EQ(PreviewedBy(f.scmd橫式信封).pages.size(), 0u);
    EXPECT_EQ(stored(), (QStringList{"A01/王A01", "B02/王B02", "D04/王D04"}));
}

// A code cell is looked up as typed, on both forms: a short name longer
// than a code finds its party without the picker; a text nobody has goes
// to the picker whole and, given up, stays in the cell as typed.
TEST_F(BulkMail, ACodeCellIsLookedUpAsTyped)
{
    party("客戶", "T01", "台北貼紙印刷");  // a short name of 12 bytes
    party("廠商", "T01", "台北貼紙印刷");
    for (BulkMailForm::Kind kind : {BulkMailForm::Kind::Customers, BulkMailForm::Kind::Vendors}) {
        SCOPED_TRACE(kind == BulkMailForm::Kind::Customers ? "customers" : "vendors");
        BulkMailForm f(kind);
        showActive(&f);
        MessageRecorder msgs;
        QStringList seeds;
        ModalAnswerer picker([&](QDialog *d) {
            seeds << shared().PickerSeed;
            d->reject();
        });
        EXPECT_TRUE(edit(f, 1, 1, "台北貼紙印刷"));
        EXPECT_EQ(row(f, 1), (QStringList{"T01", "台北貼紙印刷", "02-T01", "王T01", "Y"}));
        EXPECT_TRUE(seeds.isEmpty());
        EXPECT_TRUE(edit(f, 2, 1, "台北貼紙印刷廠"));
        EXPECT_EQ(seeds, QStringList{"台北貼紙印刷廠"});
        EXPECT_EQ(row(f, 2), (QStringList{"台北貼紙印刷廠", "", "", "", ""}));
        EXPECT_EQ(f.UsedRowCount(), 2);
    }
}

// Every output saves the list first; with nothing ticked the table is
// emptied and nothing is shown. A code the master lacks is saved but never
// printed.
TEST_F(BulkMail, OutputsSaveTheListAndPrintWhatTheMasterHas)
{
    db::execute("insert into 大宗郵件 (客戶代號, 聯絡人) values ('OLD', '')");
    BulkMailForm f(BulkMailForm::Kind::Customers);
    showActive(&f);
    QTest::mouseClick(f.cmd確認, Qt::LeftButton);
    MessageRecorder msgs;
    ModalAnswerer cancel([](QDialog *d) { d->reject(); });
    EXPECT_TRUE(edit(f, 4, 1, "ZZ9"));
    click(f, 4, 5);
    // An open edit of a contact is taken into the list.
    QApplication::setActiveWindow(&f);
    f.fml明細->setActiveCell(1, 4);
    f.fml明細->view()->setFocus();
    QTest::keyClick(f.fml明細->view(), Qt::Key_X);
    ASSERT_TRUE(f.fml明細->isEditing());
    for (QPushButton *b : {f.scmd橫式信封, f.scmd直式信封}) {
        EXPECT_EQ(PreviewedBy(b).pages.size(), 0u);
        EXPECT_EQ(stored(), (QStringList{"A01/王A01x", "B02/王B02", "C03/王C03", "ZZ9/"}));
        EXPECT_TRUE(msgs.shown().empty());
        EXPECT_EQ(shared().ReportCompanyName, "好印標籤社");
    }
    const Document list = PreviewedBy(f.scmd郵件明細);
    ASSERT_EQ(list.pages.size(), 1u);
    EXPECT_EQ(list.texts("fld客戶簡稱"), (QStringList{"A01 甲印", "B02 乙印", "C03 丙印"}));
    EXPECT_EQ(list.texts("txt序號"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(list.texts("txt通訊地址"), (QStringList{"台北市A01路", "台北市B02路", "台北市C03路"}));
    EXPECT_EQ(list.texts("txt筆數"), QStringList{"3"});
    EXPECT_EQ(list.texts("txt公司名稱"), QStringList{"好印標籤社"});
    EXPECT_EQ(list.texts("txt公司地址"), QStringList{"新北市三重區"});
    EXPECT_EQ(list.texts("txt印表日期"), QStringList{"113/3/15"});
    EXPECT_EQ(list.texts("txt頁次"), QStringList{"1"});

    const Document labels = PreviewedBy(f.scmd橫式標籤);
    ASSERT_EQ(labels.pages.size(), 3u);  // one label a page
    EXPECT_EQ(labels.layout.paperSize, 256);
    EXPECT_EQ(labels.layout.paperTwips(), QSize(7704, 2150));
    EXPECT_EQ(labels.layout.leftMargin, 600);
    EXPECT_EQ(labels.layout.topMargin, 200);
    EXPECT_EQ(labels.layout.rightMargin, 0);
    EXPECT_EQ(labels.layout.bottomMargin, 0);
    EXPECT_EQ(labels.texts("fld客戶全銜"), (QStringList{"甲印有限公司　收", "乙印有限公司　收", "丙印有限公司　收"}));

    for (int r = 1; r <= 4; ++r)
        if (f.fml明細->textRC(r, 5) == "Y")
            click(f, r, 5);
    EXPECT_EQ(PreviewedBy(f.scmd郵件明細).pages.size(), 0u);
    EXPECT_TRUE(msgs.saw("查無任何資料!", "訊息"));
    EXPECT_TRUE(stored().isEmpty());
}

// A long postal list repeats its heading on every page, numbers its pages
// and runs its serials on; the count comes once, at the end.
TEST_F(BulkMail, ALongPostalListRepeatsItsHeadingAndCountsOnce)
{
    QList<bulkmail::Entry> entries;
    for (int i = 100; i < 180; ++i) {
        party("客戶", QString("K%1").arg(i), QString("客%1").arg(i));
        entries.append({QString("K%1").arg(i), QString()});
    }
    const RowArray rows = bulkmail::SaveList(bulkmail::Customers(), entries);
    ASSERT_EQ(rows.rowCount(), 80);
    rpt大宗郵件明細 list(bulkmail::Customers(), rows, {"好印標籤社", "新北市", "02-1234", ""});
    const Document d = list.layout();
    ASSERT_GE(d.pages.size(), 3u);
    for (size_t p = 0; p < d.pages.size(); ++p) {
        EXPECT_TRUE(d.pages[p].hasText("大宗郵件明細表"));
        EXPECT_EQ(d.pages[p].find("txt頁次")->text, QString::number(p + 1));
    }
    const QStringList serials = d.texts("txt序號");
    EXPECT_EQ(serials.size(), 80);
    EXPECT_EQ(serials.last(), "80");
    EXPECT_EQ(d.texts("txt筆數"), QStringList{"80"});
    EXPECT_EQ(d.pages.back().find("txt筆數")->text, "80");
    // Laid out again, it numbers from 1 again.
    EXPECT_EQ(list.layout().texts("txt序號").first(), "1");
}

TEST_F(BulkMail, TheFourFormsAreRegistered)
{
    resetWorkFormRegistry();
    RegisterAccountsForms();
    for (const char *name : {"frm請款明細表", "frm每月請款總表", "frm大宗郵件明細", "frm大宗郵件"})
        EXPECT_TRUE(isWorkFormRegistered(QString::fromUtf8(name))) << name;
    resetWorkFormRegistry();
}

} // namespace
