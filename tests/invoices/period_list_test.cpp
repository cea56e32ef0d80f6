// The period invoice list: every number of the period's runs, blank or
// issued, with per-run counts and sums; the print lists the period's rows by
// number, so the sheets and run totals switch every 250 rows; a failed build
// and a failed print each say so under their own title.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPrintDialog>

#include "core/shared_values.h"
#include "invoices/period_list.h"
#include "invoices/period_list_form.h"
#include "invoices/period_list_report.h"
#include "platform/db/db.h"
#include "platform/ui/msgbox.h"
#include "tests/support/print_fixture.h"

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

const QString kPeriod = S("1130506");

void addTrack(const QString &first, const QString &period = kPeriod)
{
    insertRow(S("發票月份資料"), {S("發票月份"), S("發票號碼")}, {period, first});
}

void addInvoice(const QString &number, const char *voided, const char *kind, double sales, double tax, double total,
                const QString &period = kPeriod)
{
    insertRow(S("發票列印作業"),
              {S("發票號碼"), S("建檔日期"), S("發票月份"), S("統一編號"), S("作廢"), S("課稅別"), S("合計"), S("稅額"), S("總計")},
              {number, S("113-05-10"), period, S("12345678"), S(voided), S(kind), sales, tax, total});
}

struct Built {
    bool found = false;
    periodlist::Build build;
    RowArray rows;
};

Built build(const QString &first = QString(), const QString &period = kPeriod)
{
    Built b;
    db::Connection c;
    db::Transaction t(c);
    b.found = periodlist::BuildPeriodInvoiceList(c, period, first, b.build);
    const db::Statement st = periodlist::PeriodListRows(period);
    b.rows = c.select(st.sql, st.params);
    t.commit();
    return b;
}

class PeriodList : public PrintTest {};

TEST_F(PeriodList, EveryRunListsItsTwoHundredFiftyNumbersWithItsOwnTotals)
{
    addTrack(S("CD00012000"));
    addTrack(S("AB00000251"));
    addTrack(S("AB00000001"));
    addInvoice(S("AB00000001"), "N", "應稅", 1000.4, 50.2, 1050.6);
    addInvoice(S("AB00000002"), "Y", "應稅", 500, 25, 525);
    addInvoice(S("AB00000003"), "N", "零稅率", 300, 0, 300);
    addInvoice(S("AB00000004"), "N", "免稅", 200.5, 0, 200.5);
    // Another period's invoice inside a run: counted in its run, not listed.
    addInvoice(S("AB00000005"), "N", "應稅", 100, 5, 105, S("1130304"));
    addInvoice(S("AB00000300"), "N", "應稅", 10, 1, 11);

    const Built b = build();
    ASSERT_TRUE(b.found);
    EXPECT_EQ(countRows(S("發票列印作業報表")), 750);
    ASSERT_EQ(b.rows.rowCount(), 749);
    EXPECT_EQ(b.rows(0, 0).toString(), S("AB00000001"));
    EXPECT_EQ(b.rows(0, 4).toString(), S("AB00000006"));
    EXPECT_EQ(b.rows(8, 4).toString(), S("9999999"));  // a blank number
    EXPECT_EQ(b.rows(0, 248).toString(), S("AB00000250"));
    EXPECT_EQ(b.rows(0, 249).toString(), S("AB00000251"));
    EXPECT_EQ(b.rows(0, 499).toString(), S("CD00012000"));
    EXPECT_EQ(b.rows(0, 748).toString(), S("CD00012249"));

    ASSERT_EQ(b.build.runs.size(), 3u);
    const periodlist::RunTotals &t = b.build.runs[0];
    EXPECT_EQ(t[periodlist::TaxableCount], 2);
    EXPECT_EQ(t[periodlist::VoidCount], 1);
    EXPECT_EQ(t[periodlist::ZeroRatedCount], 1);
    EXPECT_EQ(t[periodlist::ExemptCount], 1);
    EXPECT_EQ(t[periodlist::BlankCount], 245);
    // Each amount rounded to a whole number, halves away from zero, then added.
    EXPECT_EQ(t[periodlist::TaxableSales], 1000 + 100);
    EXPECT_EQ(t[periodlist::TaxableTax], 50 + 5);
    EXPECT_EQ(t[periodlist::TaxableTotal], 1051 + 105);
    EXPECT_EQ(t[periodlist::ExemptSales], 201);
    EXPECT_EQ(b.build.runs[1][periodlist::TaxableCount], 1);
    EXPECT_EQ(b.build.runs[2][periodlist::BlankCount], 250);
    EXPECT_EQ(shared().PeriodTrackTotals[periodlist::BlankCount], (std::vector<double>{245, 249, 250}));

    // One run by its first number; a number inside a run names none.
    EXPECT_EQ(build(S("AB00000251")).rows.rowCount(), 250);
    EXPECT_FALSE(build(S("AB00000252")).found);
    // A period typed with six digits is padded.
    addTrack(S("ZZ00000001"), S("0990102"));
    EXPECT_EQ(build(QString(), S("990102")).rows.rowCount(), 250);
}

TEST_F(PeriodList, TwoRunsSwitchSheetsAndTotalsAtRow251)
{
    addTrack(S("AB00000001"));
    addTrack(S("AB00000251"));
    addInvoice(S("AB00000002"), "N", "應稅", 1000, 50, 1050);
    addInvoice(S("AB00000260"), "Y", "應稅", 0, 0, 0);
    const Built b = build();
    rpt統一發票明細 report(b.rows, b.build);
    const report::Document doc = report.layout();
    ASSERT_EQ(doc.pages.size(), 20u);
    const auto last = [&](int page, const char *name) {
        const std::vector<const report::Item *> items = doc.pages[size_t(page)].all(S(name));
        return items.empty() ? QString() : items.back()->text;
    };
    // Sheets number 1 to 10 within each run.
    EXPECT_EQ(last(0, "fld頁數"), S("1"));
    EXPECT_EQ(last(9, "fld頁數"), S("10"));
    EXPECT_EQ(last(10, "fld頁數"), S("1"));
    // The first run's totals on its sheets, the second's from sheet 11 on.
    EXPECT_EQ(last(0, "fld應稅_本月"), S("1"));
    EXPECT_EQ(last(0, "fld發票總金額_本月"), S("1,050"));
    EXPECT_EQ(last(0, "fld應稅_本表"), S("1"));
    EXPECT_EQ(last(0, "fld空白_本表"), S("24"));
    EXPECT_EQ(last(9, "fld作廢_本月"), S("0"));
    EXPECT_EQ(last(10, "fld作廢_本月"), S("1"));
    EXPECT_EQ(last(10, "fld空白_本月"), S("249"));
    EXPECT_EQ(last(10, "fld作廢_本表"), S("1"));
    EXPECT_TRUE(doc.pages[10].hasText(S("作廢")));
    EXPECT_EQ(doc.pages[0].all(S("fld發票號碼")).size(), 25u);
    EXPECT_EQ(doc.pages[0].find(S("fld年"))->text, S("113"));
    EXPECT_EQ(doc.pages[0].find(S("fld月份"))->text, S("05-06"));
    EXPECT_TRUE(doc.pages[0].hasText(rpt統一發票明細::PrintDate()));
}

// Runs are built in the order of their first numbers' text, each in its
// own number order; the report is handed the period's rows by number, so a
// run passing 99999999 lists its nine-digit tail first, before the other
// run it interleaves with.
TEST_F(PeriodList, ThePrintIsHandedThePeriodsRowsByNumber)
{
    addCompany({.name = S("好印標籤社"), .taxId = S("87654321")});
    addTrack(S("AB99999901"));
    addTrack(S("AB10000200"));
    addInvoice(S("AB100000000"), "N", "應稅", 100, 5, 105);
    addInvoice(S("AB10000201"), "N", "應稅", 10, 1, 11, S("1130304"));  // another period's

    frm統一發票明細 f;
    f.txt發票月份->setText(kPeriod);
    MessageRecorder messages;
    const Printed printed = printedBy([&] { f.PrintPeriodInvoiceList(true); });
    EXPECT_TRUE(messages.shown().empty()) << messages.said();
    QStringList numbers;
    for (const report::Page &page : printed.preview.pages)
        numbers << textsOn(page, S("fld發票號碼"));
    ASSERT_EQ(numbers.size(), 499);
    EXPECT_EQ(numbers[0], S("AB100000000"));
    EXPECT_EQ(numbers[150], S("AB100000150"));
    EXPECT_EQ(numbers[151], S("AB10000200"));
    EXPECT_EQ(numbers[152], S("AB10000202"));
    EXPECT_EQ(numbers[399], S("AB10000449"));
    EXPECT_EQ(numbers[400], S("AB99999901"));
    EXPECT_EQ(numbers.last(), S("AB99999999"));
    // The company as the print reads it.
    EXPECT_EQ(textsByPage(printed.preview, S("fld營業人名稱")).first(), S("好印標籤社"));
    EXPECT_EQ(textsByPage(printed.preview, S("fld統一編號")).first(), S("87654321"));
}

TEST_F(PeriodList, AFailedBuildIsAQueryErrorAndAFailedPrintAnError)
{
    addTrack(S("AB00000001"));
    frm統一發票明細 f;
    f.txt發票月份->setText(kPeriod);

    // The printer cannot start: the print step fails after the build.
    {
        MessageRecorder messages;
        printedBy([&] { f.PrintPeriodInvoiceList(false); },
                  [](QDialog *d) {
                      if (auto *printer = qobject_cast<QPrintDialog *>(d))
                          printToPdf(printer, S("/nonexistent-folder/period-list.pdf"));
                  });
        ASSERT_EQ(messages.shown().size(), 1u) << messages.said();
        EXPECT_EQ(messages.shown()[0].title, S("錯誤"));
        EXPECT_EQ(messages.shown()[0].style, vbCritical);
        EXPECT_EQ(countRows(S("發票列印作業報表")), 250);
    }
    // The runs cannot be read: the build fails and its work is undone.
    {
        db::execute(S("alter table 發票月份資料 rename to 發票月份資料舊"));
        MessageRecorder messages;
        const Printed printed = printedBy([&] { f.PrintPeriodInvoiceList(true); });
        EXPECT_EQ(printed.windows, 0);
        ASSERT_EQ(messages.shown().size(), 1u) << messages.said();
        EXPECT_EQ(messages.shown()[0].title, S("查詢錯誤"));
        EXPECT_EQ(messages.shown()[0].style, vbCritical);
        EXPECT_EQ(countRows(S("發票列印作業報表")), 250);
        db::execute(S("alter table 發票月份資料舊 rename to 發票月份資料"));
    }
}

}  // namespace
