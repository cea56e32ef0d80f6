// The month's billing lists: the two views they read, the billing statements
// (statements per customer and month, their pages and page numbers, notes,
// sums, the two layouts, half and whole sheets) and the monthly summary,
// each run from its form as a user runs it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "accounts/billing_forms.h"
#include "accounts/billing_statement_report.h"
#include "core/half_sheet_form.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "platform/report/preview.h"
#include "tests/support/print_fixture.h"

using namespace report;

namespace {

class Billing : public PrintTest {
protected:
    Billing() : PrintTest(QDate(2024, 3, 15)) {}
    void SetUp() override
    {
        PrintTest::SetUp();
        addCompany({.name = "好印標籤社", .address = "新北市三重區", .phone = "02-1234", .fax = "02-5678",
                    .billingName = "好印標籤有限公司"});
        customer("A01", "甲印", "甲印刷有限公司");
        customer("B02", "乙印", "乙印刷有限公司");
    }
    static void customer(const QString &code, const QString &name, const QString &full)
    {
        insertRow("客戶資料", {"客戶代號", "客戶簡稱", "客戶全銜", "電話1", "聯絡人", "通訊地址", "收款方式", "統一編號"},
                  {code, name, full, "02-" + code, "王" + code, "台北市" + code, "月結", "1234" + code});
    }
    static void note(const QString &no, const QString &customer, const QString &month, double net, double tax,
                     const QString &date = "1130305")
    {
        insertRow("送貨資料", {"送貨單號", "送貨日期", "客戶代號", "請款年月", "合計", "稅額", "總計"},
                  {no, date, customer, month, net, tax, net + tax});
    }
    static void line(const QString &note, int seq, double amount, const QString &order = "",
                     const QString &unit = "張", double quantity = 1000)
    {
        insertRow("送貨明細資料", {"送貨單號", "序", "工單單號", "印件代號", "印件名稱", "數量", "單位", "單價", "小計"},
                  {note, seq, order, "P" + QString::number(seq), "品" + note + "-" + QString::number(seq), quantity,
                   unit, quantity == 0 ? 0 : amount / quantity, amount});
    }
};

TEST_F(Billing, TheViewsKeepTheirColumnsAndRows)
{
    insertRow("訂單資料", {"工單單號", "成品尺寸", "刀模尺寸1", "刀模尺寸2"}, {"W1", "60x40", "50", "30"});
    insertRow("訂單資料1", {"工單單號", "客戶單號"}, {"W1", "PO-77"});
    note("N1", "A01", "11303", 100.4, 5);
    line("N1", 1, 60, "W1");
    line("N1", 2, 40.4);
    note("N2", "A01", "11303", 200, 10);
    line("N2", 1, 200);
    note("N3", "GONE", "11304", 7, 0);  // its customer since removed
    line("N3", 1, 7);

    const RowArray lines = db::select("select * from 請款明細表 order by 送貨單號, 序");
    ASSERT_EQ(lines.rowCount(), 4);
    EXPECT_EQ(lines.columns.at(2), "請款年月");
    EXPECT_EQ(lines.columns.at(3), "客戶代號");
    for (const char *c : {"送貨單號", "序", "客戶單號", "小計", "送貨日期", "印件代號", "印件名稱", "數量", "單位",
                          "單價", "合計", "稅額", "總計", "客戶全銜", "通訊地址", "電話1", "傳真號碼", "聯絡人",
                          "收款方式", "統一編號", "成品尺寸", "刀模尺寸1", "刀模尺寸2"})
        EXPECT_GE(lines.columnIndex(QString::fromUtf8(c)), 0) << c;
    const auto at = [&](const char *column, int row) { return lines.text(lines.columnIndex(QString::fromUtf8(column)), row); };
    EXPECT_EQ(at("客戶單號", 0), "PO-77");
    EXPECT_EQ(at("成品尺寸", 0), "60x40");
    EXPECT_EQ(at("刀模尺寸1", 0), "50");
    EXPECT_EQ(at("客戶全銜", 0), "甲印刷有限公司");
    EXPECT_EQ(at("客戶單號", 1), "");
    EXPECT_EQ(at("合計", 1), "100.4");
    EXPECT_EQ(at("客戶全銜", 3), "");
    EXPECT_EQ(lines(lines.columnIndex("小計"), 1).toDouble(), 40.4);  // a number

    const RowArray months = db::select("select * from 每月請款 order by 請款年月, 客戶代號");
    EXPECT_EQ(months.columns, (QStringList{"請款年月", "客戶代號", "客戶簡稱", "電話1", "聯絡人", "合計", "稅額", "總計"}));
    ASSERT_EQ(months.rowCount(), 2);  // one row a customer and month
    EXPECT_EQ(months.text(1, 0), "A01");
    EXPECT_EQ(months.text(2, 0), "甲印");
    EXPECT_EQ(months.text(3, 0), "02-A01");
    EXPECT_EQ(months.text(4, 0), "王A01");
    EXPECT_DOUBLE_EQ(months(5, 0).toDouble(), 300.4);
    EXPECT_DOUBLE_EQ(months(6, 0).toDouble(), 15);
    EXPECT_DOUBLE_EQ(months(7, 0).toDouble(), 315.4);
    EXPECT_EQ(months.text(1, 1), "GONE");
    EXPECT_EQ(months.text(2, 1), "");
}

// One customer over two months and two customers in one month: a statement
// each, each on its own pages numbered from 1; a note's number and date on
// its first line only; the notes' totals summed into the footer.
TEST_F(Billing, EachCustomerAndMonthIsAStatementOfItsOwnPages)
{
    insertRow("訂單資料", {"工單單號", "刀模尺寸1", "刀模尺寸2", "成品尺寸"}, {"W1", "50", "30", "99x99"});
    note("11303050001", "A01", "11303", 100.4, 5);
    line("11303050001", 1, 60, "W1");
    line("11303050001", 2, 40.4, "", "");
    line("11303050001", 3, 0);  // 小計 0: left out
    note("11303060001", "A01", "11303", 200.4, 10);
    line("11303060001", 1, 200.4);
    note("11304010001", "A01", "11304", 7, 0, "1130401");
    line("11304010001", 1, 7);
    note("11303070001", "B02", "11303", 5, 0);
    line("11303070001", 1, 5);

    frm請款明細表 f;
    showActive(&f);
    f.txt請款年月_末->setText("11304");
    f.opt報表[0]->setChecked(true);  // 整張
    const Document d = PreviewedBy(f.ssc預覽列印);
    ASSERT_EQ(d.pages.size(), 3u);
    EXPECT_EQ(d.layout.paperSize, 1);
    EXPECT_EQ(textsByPage(d, "txt客戶代號"), (QStringList{"A01", "A01", "B02"}));
    EXPECT_EQ(textsByPage(d, "txt請款月"), (QStringList{"113年3月", "113年4月", "113年3月"}));
    EXPECT_EQ(textsByPage(d, "txt頁次"), (QStringList{"1", "1", "1"}));
    EXPECT_EQ(textsByPage(d, "txt公司名稱"), (QStringList(3, "好印標籤有限公司")));
    EXPECT_EQ(d.pages[0].find("txt地址")->text, "新北市三重區  TEL：02-1234  FAX：02-5678");
    EXPECT_EQ(d.pages[0].find("fld日期")->text, "113/3/15");
    EXPECT_EQ(d.pages[0].find("txt客戶全銜")->text, "甲印刷有限公司");

    // The first statement: two notes, three lines, the line of 0 left out.
    const Page &first = d.pages[0];
    std::vector<QString> numbers;
    for (const Item *i : first.all("txt送貨單號"))
        numbers.push_back(i->text);
    EXPECT_EQ(numbers, (std::vector<QString>{"11303050001", "11303060001"}));
    EXPECT_EQ(first.all("txt送貨日期").front()->text, "113/03/05");
    EXPECT_EQ(first.all("txt小計").size(), 3u);
    EXPECT_EQ(first.all("txt應出數量").front()->text, "1,000 張");
    EXPECT_EQ(first.all("txt應出數量")[1]->text, "1,000");  // no unit, no trailing space
    EXPECT_EQ(first.all("txt單價")[1]->text, "0.0404");
    EXPECT_EQ(first.all("txt成品尺寸").front()->text, "50*30");  // the die size, not 成品尺寸
    EXPECT_EQ(first.all("txt成品尺寸")[1]->text, "");
    EXPECT_EQ(first.all("Line33").size(), 2u);  // a rule after each note
    EXPECT_EQ(first.find("txt合計")->text, "301");
    EXPECT_EQ(first.find("txt稅額")->text, "15");
    EXPECT_EQ(first.find("txt總計")->text, "316");
    EXPECT_EQ(first.find("txt收款方式")->text, "月結");
    EXPECT_EQ(d.pages[1].find("txt合計")->text, "7");

    EXPECT_EQ(shared().ReportCompanyName, "好印標籤有限公司");
    EXPECT_EQ(shared().PrintDateFrom, "11303");
    EXPECT_EQ(shared().PrintTo2, "zzzzzzzzzz");
    EXPECT_FALSE(shared().BillingHalfSheet);
}

// A statement longer than a page repeats its header with the page number
// counting up; a note continued on the next page shows no number there.
TEST_F(Billing, ALongStatementRepeatsItsHeaderAndCountsItsPages)
{
    note("11303050001", "A01", "11303", 1000, 50);
    for (int i = 1; i <= 30; ++i)
        line("11303050001", i, 50);
    frm請款明細表 f;
    showActive(&f);  // 中一刀 by default: twelve lines a half sheet
    const Document d = PreviewedBy(f.ssc預覽列印);
    ASSERT_GE(d.pages.size(), 3u);
    EXPECT_EQ(d.layout.paperSize, 256);
    EXPECT_EQ(d.layout.paperTwips(), QSize(12240, 7920));
    EXPECT_EQ(d.printer.paperSize, 256);  // no paper chosen for half sheets
    EXPECT_EQ(textsByPage(d, "txt頁次"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(textsByPage(d, "Label1"), (QStringList(3, "請款明細表")));
    EXPECT_EQ(d.pages[0].all("txt送貨單號").size(), 1u);
    EXPECT_TRUE(d.pages[1].all("txt送貨單號").empty());
    EXPECT_TRUE(d.pages[0].all("txt合計").empty());
    EXPECT_EQ(d.pages.back().find("txt合計")->text, "1,000");
    EXPECT_TRUE(shared().BillingHalfSheet);
    EXPECT_EQ(shared().HalfSheetPaperSize, "");

    // The paper chosen for half sheets goes to the printer.
    saveHalfSheetPaperSize("9");
    EXPECT_EQ(PreviewedBy(f.ssc預覽列印).printer.paperSize, 9);
}

// With the customers' order numbers the other layout prints them in place of
// the die size.
TEST_F(Billing, TheOrderNumberLayoutPrintsTheCustomersOrderNumbers)
{
    insertRow("訂單資料", {"工單單號", "刀模尺寸1", "刀模尺寸2"}, {"W1", "50", "30"});
    insertRow("訂單資料1", {"工單單號", "客戶單號"}, {"W1", "PO-77"});
    note("11303050001", "A01", "11303", 60, 3);
    line("11303050001", 1, 60, "W1");
    frm請款明細表 f;
    showActive(&f);
    f.schk客戶單號->setChecked(true);
    const Document d = PreviewedBy(f.ssc預覽列印);
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(d.texts("txt客戶單號"), QStringList{"PO-77"});
    EXPECT_TRUE(d.texts("txt成品尺寸").isEmpty());
    EXPECT_EQ(d.texts("Label221"), QStringList{"客戶單號"});
    // The product code moves to the fourth column, inside its heading.
    const QRect code = d.pages[0].find("txt代料")->rect;
    EXPECT_GE(code.left(), 400 + 3105);
    EXPECT_LE(code.right(), 400 + 3105 + 1440);
}

// The opening defaults; a short name typed becomes its code; a customer
// added after the form opened is found by its short name at the run; any
// other text bounds the range as typed.
TEST_F(Billing, CustomerBoxesAreResolvedAtTheRunAndOtherwiseUsedAsTyped)
{
    note("11303050001", "A01", "11303", 1, 0);
    line("11303050001", 1, 1);
    note("11303050002", "B02", "11303", 2, 0);
    line("11303050002", 1, 2);
    frm請款明細表 f;
    showActive(&f);
    EXPECT_EQ(f.txt單號_起->text(), "");
    EXPECT_EQ(f.txt單號_末->text(), "zzzzzzzzzz");
    EXPECT_EQ(f.txt請款年月_起->text(), "11303");
    EXPECT_EQ(f.txt請款年月_末->text(), "11303");
    EXPECT_EQ(f.txt客戶代號[0]->text(), "A01");
    EXPECT_EQ(f.lbl客戶簡稱[0]->text(), "甲印");
    EXPECT_EQ(f.txt客戶代號[1]->text(), "B02");
    EXPECT_TRUE(f.opt報表[1]->isChecked());
    EXPECT_FALSE(f.schk客戶單號->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), f.txt單號_起);

    customer("C03", "丙印", "丙印刷有限公司");  // added while the form is open
    note("11303050003", "C03", "11303", 3, 0);
    line("11303050003", 1, 3);
    f.txt客戶代號[0]->setText("乙印");
    f.txt客戶代號[1]->setText("丙印");
    Document d = PreviewedBy(f.ssc預覽列印);
    EXPECT_EQ(f.txt客戶代號[0]->text(), "B02");
    EXPECT_EQ(f.txt客戶代號[1]->text(), "C03");
    EXPECT_EQ(f.lbl客戶簡稱[1]->text(), "丙印");
    EXPECT_EQ(textsByPage(d, "txt客戶代號"), (QStringList{"B02", "C03"}));

    // No customer has the code: the range ends there instead of opening.
    f.txt客戶代號[0]->setText("A01");
    f.txt客戶代號[1]->setText("B99");
    d = PreviewedBy(f.ssc預覽列印);
    EXPECT_EQ(f.txt客戶代號[1]->text(), "B99");
    EXPECT_EQ(f.lbl客戶簡稱[1]->text(), "");
    EXPECT_EQ(shared().PrintTo, "B99");
    EXPECT_EQ(textsByPage(d, "txt客戶代號"), (QStringList{"A01", "B02"}));
}

TEST_F(Billing, MonthsArePaddedAndCheckedBeforeTheRun)
{
    note("01303050001", "A01", "01303", 1, 0);
    line("01303050001", 1, 1);
    frm請款明細表 statements;
    frm每月請款總表 summary;
    for (ListSelectionForm *f : {static_cast<ListSelectionForm *>(&statements), static_cast<ListSelectionForm *>(&summary)}) {
        SCOPED_TRACE(f->objectName().toStdString());
        showActive(f);
        auto *from = f->findChild<QLineEdit *>("txt請款年月_起");
        auto *to = f->findChild<QLineEdit *>("txt請款年月_末");
        const struct {
            const char *from, *to;
            QLineEdit *focus;
        } bad[] = {{"11313", "11303", from}, {"113", "11303", from}, {"", "11303", from}, {"11303", "11300", to}};
        for (const auto &c : bad) {
            MessageRecorder msgs;
            from->setText(c.from);
            to->setText(c.to);
            EXPECT_EQ(PreviewedBy(f->ssc預覽列印).pages.size(), 0u) << c.from << " " << c.to;
            EXPECT_TRUE(msgs.saw("「請款年月」日期輸入錯誤!", "錯誤"));
            EXPECT_EQ(QApplication::focusWidget(), c.focus);
        }
        // A four-digit month is the month with its leading zero, not a
        // month compared as typed.
        from->setText("1303");
        to->setText("1303");
        const Document d = PreviewedBy(f->ssc預覽列印);
        EXPECT_EQ(from->text(), "01303");
        EXPECT_EQ(to->text(), "01303");
        EXPECT_EQ(d.pages.size(), 1u);
        EXPECT_EQ(shared().PrintDateFrom, "01303");
    }
}

// The summary: a line a customer and month, each month on its own pages
// numbered from 1 with its sums; the company name, not the billing name.
TEST_F(Billing, TheMonthlySummaryGroupsByMonthWithItsOwnPagesAndSums)
{
    note("N1", "A01", "11301", 100.4, 5);
    note("N2", "A01", "11301", 200.4, 10);
    note("N3", "B02", "11301", 1000, 50);
    note("N4", "A01", "11303", 7, 0);
    note("N5", "B02", "11302", 0, 0);
    for (int i = 10; i < 40; ++i) {  // enough customers for a second page of 11302
        const QString code = QString("M%1").arg(i);
        customer(code, code, code);
        note(code, code, "11302", 1, 0);
    }
    frm每月請款總表 f;
    showActive(&f);
    EXPECT_EQ(f.txt請款年月_起->text(), "11303");
    EXPECT_EQ(QApplication::focusWidget(), f.txt請款年月_起);
    f.txt請款年月_起->setText("11301");
    const Document d = PreviewedBy(f.ssc預覽列印);
    ASSERT_GE(d.pages.size(), 4u);
    QStringList months = textsByPage(d, "fld請款年月");
    EXPECT_EQ(months.first(), "113 年 1 月");
    EXPECT_EQ(months.last(), "113 年 3 月");
    EXPECT_EQ(months.count("113 年 2 月"), int(d.pages.size()) - 2);
    QStringList pages = textsByPage(d, "txt頁次");
    EXPECT_EQ(pages.first(), "1");
    EXPECT_EQ(pages[1], "1");
    EXPECT_EQ(pages[2], "2");
    EXPECT_EQ(pages.last(), "1");
    EXPECT_EQ(textsByPage(d, "txt公司名稱").first(), "好印標籤社");
    const Page &january = d.pages[0];
    EXPECT_EQ(january.all("txt客戶代號").size(), 2u);
    EXPECT_EQ(january.find("txt合計")->text, "301");
    EXPECT_EQ(january.find("Field2")->text, "1,301");
    EXPECT_EQ(january.find("Field1")->text, "65");
    EXPECT_EQ(january.find("txt總金額")->text, "1,366");
    EXPECT_EQ(d.pages[1].find("Field2"), nullptr);  // the sums after the month's last line only
}

// A converted customer whose short name is empty text is not what an empty
// box means: both boxes cleared print every customer, and Enter in an
// emptied box (the picker given up) fills nothing.
TEST_F(Billing, EmptiedCustomerBoxesAreAnOpenRangeNotTheCustomerWithoutAName)
{
    customer("Z09", "", "無簡稱有限公司");
    for (const char *c : {"A01", "B02", "Z09"}) {
        const QString code = QString::fromLatin1(c);
        note("N" + code, code, "11303", 10, 0);
        line("N" + code, 1, 10);
    }
    frm請款明細表 statements;
    frm每月請款總表 summary;
    for (ListSelectionForm *f : {static_cast<ListSelectionForm *>(&statements), static_cast<ListSelectionForm *>(&summary)}) {
        SCOPED_TRACE(f->objectName().toStdString());
        showActive(f);
        auto *from = f->findChild<QLineEdit *>("txt客戶代號_0");
        auto *to = f->findChild<QLineEdit *>("txt客戶代號_1");
        auto *fromName = f->findChild<QLabel *>("lbl客戶簡稱_0");
        ASSERT_TRUE(from && to && fromName);
        {
            ModalAnswerer cancel([](QDialog *d) { d->reject(); });
            from->setFocus();
            from->selectAll();
            QTest::keyClick(from, Qt::Key_Backspace);
            pressEnter(from);
        }
        EXPECT_EQ(from->text(), "");
        EXPECT_EQ(fromName->text(), "");
        to->clear();
        const Document d = PreviewedBy(f->ssc預覽列印);
        EXPECT_EQ(from->text(), "");
        EXPECT_EQ(to->text(), "");
        EXPECT_EQ(shared().PrintFrom, "");
        EXPECT_EQ(shared().PrintTo, "zzzzzzzzzz");
        QStringList codes;
        for (const Page &p : d.pages)
            for (const Item *i : p.all("txt客戶代號"))
                if (!codes.contains(i->text))
                    codes << i->text;
        EXPECT_EQ(codes, (QStringList{"A01", "B02", "Z09"}));
    }
}

// A picker given up empties the summary's box and its label; the
// statements keep a box whose label still names a customer.
TEST_F(Billing, ACancelledPickerEmptiesOnlyTheSummarysBox)
{
    frm請款明細表 statements;
    frm每月請款總表 summary;
    showActive(&statements);
    showActive(&summary);
    ModalAnswerer cancel([](QDialog *d) { d->reject(); });
    statements.txt客戶代號[0]->setText("XYZ");
    statements.PartyLookUpAt(0);
    EXPECT_EQ(statements.txt客戶代號[0]->text(), "XYZ");
    EXPECT_EQ(statements.lbl客戶簡稱[0]->text(), "甲印");
    summary.txt客戶代號[0]->setText("XYZ");
    summary.PartyLookUpAt(0);
    EXPECT_EQ(summary.txt客戶代號[0]->text(), "");
    EXPECT_EQ(summary.lbl客戶簡稱[0]->text(), "");
}

} // namespace
