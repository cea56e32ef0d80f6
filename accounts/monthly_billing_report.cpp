/*
 * Prints one line per customer and month, grouped by month, from rows the caller has already read
 * with MonthlyBillingRows. The constructor only describes the layout: a month group with heading
 * and footer, and the detail line between them. Some fields are bound to a column, while others
 * start empty and get their text from an onFormat handler when their section is laid out. The
 * handlers find controls by name, so a name given in the layout must stay the same in the handler.
 */
#include "accounts/monthly_billing_report.h"

#include "accounts/billing_statement_report.h"
#include "core/roc_dates.h"
#include "core/vb.h"

using namespace report;

db::Statement MonthlyBillingRows(const ListRanges &s)
{
    // The ends are bound just as they stand in s; an open one is not filled here. The month has to
    // lead the order, since the report groups by it and a month's rows must lie together.
    return {QStringLiteral("select * from 每月請款 where 請款年月 between ? and ? and 客戶代號 between ? and ? "
                           "order by 請款年月, 客戶代號"),
            {s.dateFrom, s.dateTo, s.partyFrom, s.partyTo}};
}

rpt每月請款總表::rpt每月請款總表(const RowArray &rows, const QString &company)
{
    setTitle(QStringLiteral("每月請款總表"));
    setRows(rows);
    // The page is set when the report starts, not while it is being built.
    onReportStart = [this] { setPage(1, 1, 400, 500, 400, 1000); };
    const Font f = ming(12);

    // ---- the month's heading, on every page of the month ----
    Group &month = addGroup(QStringLiteral("請款年月"));
    month.restartPageNumbers = true;
    Section &h = month.header;
    h.name = QStringLiteral("GroupHeader1");
    h.height = 2280;
    h.repeatOnEveryPage = true;
    addField(h, QStringLiteral("txt公司名稱"), QString(), 90, 0, 11250, 540, kai(20)).align = Align::Center;
    addLabel(h, QStringLiteral("Label1"), QStringLiteral("每月請款總表"), 3870, 540, 3600, 540, kai(18)).align =
        Align::Center;
    addLabel(h, QStringLiteral("Label2"), QStringLiteral("請款年月："), 90, 1215, 1260, 300, f);
    addField(h, QStringLiteral("fld請款年月"), QString(), 1350, 1215, 2400, 300, f);
    // Hidden, but needed: it is bound to the month column, and the heading's handler reads the raw
    // month from it to write the caption into fld請款年月.
    addField(h, QStringLiteral("txt請款年月"), QStringLiteral("請款年月"), 3870, 1215, 900, 300, f).visible = false;
    addLabel(h, QStringLiteral("Label3"), QStringLiteral("頁　　次："), 8280, 1125, 1260, 300, f);
    addPageNumber(h, QStringLiteral("txt頁次"), 9540, 1125, 1800, 300, f);
    addLabel(h, QStringLiteral("Label4"), QStringLiteral("印表日期："), 8280, 1455, 1260, 300, f);
    addField(h, QStringLiteral("txt印表日期"), QString(), 9540, 1455, 1800, 300, f);
    addLine(h, QStringLiteral("Line1"), 90, 1845, 11340, 1845);
    // The left edges and widths recur in the tables of the detail and the footer, and a column
    // moved here must be moved there too. 合計, for example, is 6870 + 1530 in all three, so
    // heading, amounts and sum share the right edge 8400.
    const struct {
        const char *name, *text;
        int left, width;
        Align align;
    } headings[] = {
        {"Label5", "客　戶", 90, 3000, Align::Left},         {"Label6", "聯  絡  電  話", 3180, 2070, Align::Left},
        {"Label7", "聯  絡  人", 5340, 1440, Align::Left},    {"Label8", "合　計", 6870, 1530, Align::Right},
        {"Label9", "稅　額", 8490, 1170, Align::Right},      {"Label10", "總　計", 9750, 1590, Align::Right},
    };
    for (const auto &c : headings)
        addLabel(h, QString::fromUtf8(c.name), QString::fromUtf8(c.text), c.left, 1935, c.width, 300, f).align =
            c.align;
    addLine(h, QStringLiteral("Line2"), 90, 2265, 11340, 2265);
    // Runs after the constructor has returned, so company is captured as a copy; the parameter is
    // a reference that may be gone by then.
    h.onFormat = [this, company](Section &) {
        control(QStringLiteral("fld請款年月")).text =
            BillingMonthCaption(control(QStringLiteral("txt請款年月")).text, true);
        control(QStringLiteral("txt公司名稱")).text = company;
        control(QStringLiteral("txt印表日期")).text = TodayRocSlashed();
    };

    // ---- one customer's month ----
    Section &d = detail();
    d.height = 465;
    // The three amounts have no column, because their text is not the stored value but the
    // formatted one the handler below sets.
    const struct {
        const char *name, *column;
        int left, width;
        Align align;
    } line[] = {
        {"txt客戶代號", "客戶代號", 90, 1170, Align::Left}, {"txt客戶簡稱", "客戶簡稱", 1305, 1785, Align::Left},
        {"txt電話1", "電話1", 3180, 2070, Align::Left},     {"txt聯絡人", "聯絡人", 5340, 1440, Align::Left},
        {"txt合計", "", 6870, 1530, Align::Right},           {"txt稅額", "", 8490, 1170, Align::Right},
        {"txt總計", "", 9750, 1590, Align::Right},
    };
    for (const auto &c : line) {
        Control &field = addField(d, QString::fromUtf8(c.name), QString::fromUtf8(c.column), c.left, 90, c.width, 300, f);
        field.align = c.align;
        field.shrinkToFit = true;
    }
    addLine(d, QStringLiteral("Line3"), 90, 450, 11340, 450);
    d.onFormat = [this](Section &) {
        // Each column name serves twice: with txt before it as the name of the control, and alone
        // to read the current row. A value of 1234567 prints as 1,234,567, and an empty one as 0.
        for (const char *column : {"合計", "稅額", "總計"})
            control(QStringLiteral("txt") + QString::fromUtf8(column)).text =
                vb::Format(vb::Val(text(QString::fromUtf8(column))), QStringLiteral("#,##0"));
    };

    // ---- the month's sums, then a new page ----
    Section &foot = month.footer;
    foot.name = QStringLiteral("GroupFooter1");
    foot.height = 585;
    // Ending the page after each month's sums lets the next month begin on a fresh page, which the
    // page numbers restarted by the group rely on.
    foot.newPage = NewPage::After;
    addLabel(foot, QStringLiteral("Label11"), QStringLiteral("合　　計："), 90, 120, 1260, 300, f);
    const Font big = ming(14);
    const struct {
        const char *name, *column, *mask;
        int left, width;
    } sums[] = {
        {"Field2", "合計", "###,###,##0", 6870, 1530},
        {"Field1", "稅額", "###,###,##0", 8490, 1170},
        {"txt總金額", "總計", "#,##0", 9750, 1590},
    };
    for (const auto &c : sums) {
        Control &sum = addSummary(foot, QString::fromUtf8(c.name), SummaryFunc::Sum, QString::fromUtf8(c.column),
                                  c.left, 90, c.width, 360, big);
        sum.align = Align::Right;
        sum.shrinkToFit = true;
    }
    addLine(foot, QStringLiteral("Line4"), 90, 555, 11340, 555);
    // The table is local to the constructor, so the handler keeps a copy of it. The copied
    // pointers stay good because they point to string literals.
    foot.onFormat = [this, sums](Section &) {
        for (const auto &c : sums) {
            Control &sum = control(QString::fromUtf8(c.name));
            // Formats the number the summary holds in value, not its text, which may already carry
            // another format.
            sum.text = vb::Format(sum.value.toDouble(), QString::fromUtf8(c.mask));
        }
    };
}
