/*
 * Prints the period invoice list on sheets of a fixed number of rows, the last row of each
 * carrying a summary block. Sheet and run are worked out from the row index alone, which relies on
 * the rows coming in run order with 250 to a run. The detail's format step fills the boxes and
 * adds to the sheet's sums; on a closing row it also grows the band, shows the block and has
 * closeSheet() set those sums beside the run's totals from the build. The sums grow row by row, so
 * rows must be formatted in order and once each.
 */
#include "invoices/period_list_report.h"

#include <QDate>

#include <algorithm>

#include "core/print_work.h"
#include "core/vb.h"

using namespace report;
using namespace periodlist;

namespace {

// Positions in the select list of PeriodListRows, where the tax stands before the sales amount,
// unlike in the work table. A column moved there must be moved here.
enum Column { kNumber = 0, kPeriod = 1, kTaxId = 2, kVoid = 3, kKind = 4, kTax = 5, kSales = 6, kTotal = 7, kDate = 8 };

// The closing 0 of the mask makes a zero amount print as 0 instead of nothing; 1234567 prints as
// 1,234,567.
const QString kAmountMask = QStringLiteral("###,###,###,##0");
// The vertical rules of the list's columns.
const int kRules[] = {1800, 3600, 5580, 6120, 6660, 7200, 8910};
const int kLeft = 90, kRight = 10800;

// The summary's sub-columns from the left: the field names' stems and the
// members of the totals they show.
const struct {
    // Names two boxes per column: 應稅 gives fld應稅_本表 for the sheet and fld應稅_本月 for the run.
    const char *stem;
    // Index into both the sheet's sums and the run's totals, which share one layout.
    Total total;
    // The columns join without gaps, 2970 + 630 = 3600 and so on up to 9720 + 1080 = 10800, the
    // right edge of the table. Widening one means moving those after it.
    int left, width;
    // True for a sum of money, right-aligned with the amount mask; false for a count, centred and
    // plain.
    bool amount;
} kSummary[] = {
    {"應稅", TaxableCount, 2970, 630, false},        {"零稅率", ZeroRatedCount, 3600, 450, false},
    {"免稅", ExemptCount, 4050, 450, false},         {"作廢", VoidCount, 4500, 450, false},
    {"空白", BlankCount, 4950, 450, false},          {"發票總金額", TaxableTotal, 5400, 1170, true},
    {"銷售額", TaxableSales, 6570, 1170, true},      {"稅額", TaxableTax, 7740, 900, true},
    {"零稅率銷售額", ZeroRatedSales, 8640, 1080, true}, {"免稅銷售額", ExemptSales, 9720, 1080, true},
};

// Characters stacked from `top` down, one a row of `step`.
void stacked(Report &r, Section &s, const QString &name, const QString &text, int left, int top, int width, int step,
             const Font &f)
{
    // Each character becomes a label of its own, named with its index, such as lbl應稅0 and lbl應稅1.
    for (int i = 0; i < text.size(); ++i)
        r.addLabel(s, QStringLiteral("%1%2").arg(name).arg(i), text.mid(i, 1), left, top + step * i, width, step, f).align =
            Align::Center;
}

}  // namespace

QString rpt統一發票明細::PrintDate()
{
    const QDate d = QDate::currentDate();
    // The year is the Gregorian one less 1911, so 2024 prints as 113. Month and day carry no
    // leading zero.
    return QStringLiteral("%1年%2月%3日").arg(d.year() - 1911).arg(d.month()).arg(d.day());
}

rpt統一發票明細::rpt統一發票明細(const RowArray &rows, const Build &build) : m_build(build)
{
    setTitle(QStringLiteral("統一發票明細表"));
    onReportStart = [this] { setPage(1, 9, 500, 400, 200, 400); };
    setRows(rows);
    const Font f = ming(10);

    // ---- page header ----
    Section &h = pageHeader();
    // Equals the bottom of the column box, 2160 + 1080, so the first row joins the headings
    // without a gap.
    h.height = 3240;
    addLabel(h, "lbl標題", QStringLiteral("營業人使用收銀機專用統一發票明細表"), 2520, 0, 5850, 450, kai(16)).align =
        Align::Center;
    addLabel(h, "lbl中華民國", QStringLiteral("中  華  民  國"), 3870, 540, 1260, 270, f);
    addField(h, "fld年", QString(), 5130, 540, 450, 270, ming(10, true)).align = Align::Center;
    addLabel(h, "lbl年", QStringLiteral("年"), 5580, 540, 270, 270, f);
    addField(h, "fld月份", QString(), 5850, 540, 630, 270, ming(10, true)).align = Align::Center;
    addLabel(h, "lbl月份", QStringLiteral("月份"), 6480, 540, 540, 270, f);
    addBox(h, "box公司", 90, 990, 4590, 1080);
    addLine(h, "Line公司1", 90, 1350, 4680, 1350);
    addLine(h, "Line公司2", 90, 1710, 4680, 1710);
    addLine(h, "Line公司3", 1440, 990, 1440, 2070);
    const char *companyRows[][2] = {{"統 一 編 號", "fld統一編號"}, {"營業人名稱", "fld營業人名稱"}, {"稅 籍 編 號", "fld稅籍編號"}};
    // The box has three rows of 360 between 990 and 2070; each text starts 90 below the rule above
    // it.
    for (int i = 0; i < 3; ++i) {
        addLabel(h, QStringLiteral("lbl公司%1").arg(i), QString::fromUtf8(companyRows[i][0]), 90, 1080 + 360 * i, 1350,
                 270, f)
            .align = Align::Center;
        addField(h, QString::fromUtf8(companyRows[i][1]), QString(), 1530, 1080 + 360 * i, 3150, 270, f);
    }
    addLabel(h, "lbl印表日期", QStringLiteral("印表日期:"), 8460, 1710, 900, 270, f);
    addField(h, "fld印表日期", QString(), 9360, 1710, 1440, 270, f);
    addBox(h, "box欄", kLeft, 2160, kRight - kLeft, 1080);
    // The rules at 6120 and 6660 divide the three tax kinds under one common heading, so they
    // start at 2430, below it. The others run the full height of the box.
    for (int x : kRules)
        addLine(h, QStringLiteral("Line欄%1").arg(x), x, x == 6120 || x == 6660 ? 2430 : 2160, x, 3240);
    addLine(h, "Line課稅別", 5580, 2430, 7200, 2430);
    // Each left and width spans the space between two neighbouring rules, for example 3600 + 1980
    // = 5580, so a change to kRules must be made here too.
    const struct {
        const char *text;
        int left, top, width;
    } headings[] = {{"發票號碼", 90, 2610, 1710},
                    {"買       受       人", 1800, 2340, 1800},
                    {"統   一   編   號", 1800, 2610, 1800},
                    {"(二聯式免填)", 1800, 2880, 1800},
                    {"銷        售        額", 3600, 2610, 1980},
                    {"課       稅       別", 5580, 2160, 1620},
                    {"稅                 額", 7200, 2610, 1710},
                    {"備                註", 8910, 2610, 1890}};
    int n = 0;
    for (const auto &c : headings)
        addLabel(h, QStringLiteral("lbl欄%1").arg(++n), QString::fromUtf8(c.text), c.left, c.top, c.width, 270, f).align =
            Align::Center;
    stacked(*this, h, QStringLiteral("lbl應稅"), QStringLiteral("應稅"), 5580, 2475, 540, 360, f);
    // Three characters at a step of 240 end at 2475 + 720 = 3195, the same bottom as two at 360,
    // so the three stacks are equally high.
    stacked(*this, h, QStringLiteral("lbl零稅率"), QStringLiteral("零稅率"), 6120, 2475, 540, 240, f);
    stacked(*this, h, QStringLiteral("lbl免稅"), QStringLiteral("免稅"), 6660, 2475, 540, 360, f);
    h.onFormat = [this](Section &) {
        // The period is three digits of year and two months: 1130102 shows 113 and 01-02. Going
        // through a number drops the leading zero of a year such as 099.
        const QString p = m_build.period;
        set(QStringLiteral("fld年"), QString::number(int(vb::Val(p.left(3)))));
        set(QStringLiteral("fld月份"), p.mid(3, 2) + QLatin1Char('-') + p.right(2));
        set(QStringLiteral("fld統一編號"), m_build.company.taxId);
        set(QStringLiteral("fld營業人名稱"), m_build.company.name);
        set(QStringLiteral("fld稅籍編號"), m_build.company.taxRegistration);
        set(QStringLiteral("fld印表日期"), PrintDate());
    };

    // ---- detail: one number; the 25th of a sheet closes it ----
    Section &d = detail();
    d.height = kRowHeight;
    // A row draws its top line and no bottom one; the next row's top line closes it, and on a
    // sheet's last row the top of the summary box does.
    addLine(d, "Line行上", kLeft, 0, kRight, 0);
    addLine(d, "Line行左", kLeft, 0, kLeft, 360);
    addLine(d, "Line行右", kRight, 0, kRight, 360);
    // The same positions as in the header, so that the rules run on unbroken from the headings
    // through the rows.
    for (int x : kRules)
        addLine(d, QStringLiteral("Line行%1").arg(x), x, 0, x, 360);
    addField(d, "fld發票號碼", QString(), 270, 90, 1350, 240, f);
    addField(d, "fld買受人", QString(), 1890, 90, 1620, 240, f);
    addField(d, "fld銷售額", QString(), 3780, 90, 1620, 240, f).align = Align::Right;
    addField(d, "fld應稅", QString(), 5670, 90, 360, 240, f).align = Align::Center;
    addField(d, "fld零稅率", QString(), 6210, 90, 360, 240, f).align = Align::Center;
    addField(d, "fld免稅", QString(), 6750, 90, 360, 240, f).align = Align::Center;
    addField(d, "fld稅額", QString(), 7380, 90, 1350, 240, f).align = Align::Right;
    addField(d, "fld備註", QString(), 9270, 90, 1350, 240, f).align = Align::Center;

    // The summary block, below an ordinary row's height.
    const Font small = ming(9);
    // The block spans 360 to 2790, and the vertical rules below end there as well.
    addBox(d, "box摘要", kLeft, 360, kRight - kLeft, 2430);
    addLine(d, "Line申報", 360, 360, 360, 2790);
    addLine(d, "Line區分左", 2430, 360, 2430, 2790);
    addLine(d, "Line區分右", 2970, 360, 2970, 2790);
    // Splits the corner cell between the caption for the rows and the one for the columns.
    addLine(d, "Line斜", 2430, 360, 2970, 1710);
    // Two bands of 540 follow, from 1710 for the sheet's figures and from 2250 for the run's; each
    // has its caption in the upper half and its values in the lower.
    addLine(d, "Line本表", 2430, 1710, kRight, 1710);
    addLine(d, "Line本月", 2430, 2250, kRight, 2250);
    addLine(d, "Line使用", 5400, 360, 5400, 2790);
    addLine(d, "Line零稅率", 8640, 360, 8640, 2790);
    addLine(d, "Line免稅", 9720, 360, 9720, 2790);
    addLine(d, "Line使用下", 2970, 630, 8640, 630);
    addLine(d, "Line份數下", 2970, 900, 4950, 900);
    addLine(d, "Line應稅下", 5400, 900, 8640, 900);
    // The columns starting at 2970, 8640 and 9720 have their full-height rules from above, so the
    // loop passes over them.
    for (const auto &c : kSummary)
        if (c.left > 2970 && c.left < 8640)
            addLine(d, QStringLiteral("Line摘要%1").arg(c.left), c.left, c.left < 5400 ? 900 : 900, c.left, 2790);
    stacked(*this, d, QStringLiteral("lbl申報"), QStringLiteral("申報單位"), 90, 630, 270, 630, f);
    addLabel(d, "lbl專用章", QStringLiteral("(請蓋統一發票專用章)"), 360, 2250, 2070, 270, small).align = Align::Center;
    addLabel(d, "lbl申報日期", QStringLiteral("申報日期:   年   月   日"), 360, 2520, 2070, 270, small).align = Align::Center;
    addLabel(d, "lbl區分", QStringLiteral("區分"), 2610, 450, 360, 270, small);
    addLabel(d, "lbl項目", QStringLiteral("項目"), 2430, 1350, 360, 270, small);
    addLabel(d, "lbl本表", QStringLiteral("本表"), 2430, 1710, 540, 270, small).align = Align::Center;
    addLabel(d, "lbl本表合計", QStringLiteral("合計"), 2430, 1980, 540, 270, small).align = Align::Center;
    addLabel(d, "lbl本月", QStringLiteral("本月"), 2430, 2250, 540, 270, small).align = Align::Center;
    addLabel(d, "lbl本月總計", QStringLiteral("總計"), 2430, 2520, 540, 270, small).align = Align::Center;
    addLabel(d, "lbl發票使用", QStringLiteral("發  票  使  用  情  形"), 2970, 360, 2430, 270, small).align = Align::Center;
    addLabel(d, "lbl使用分數", QStringLiteral("使 用 分 數"), 2970, 630, 1980, 270, small).align = Align::Center;
    addLabel(d, "lbl銷售額及稅額", QStringLiteral("銷  售  額  及  稅  額  計  算"), 5400, 360, 3240, 270, small).align =
        Align::Center;
    addLabel(d, "lbl應稅欄", QStringLiteral("應                    稅"), 5400, 630, 3240, 270, small).align = Align::Center;
    // The formulas are printed text. Nothing here calculates by them; the figures below are sums
    // of the stored amounts. They describe a price with 5% tax in it: 1,050 is 1,000 of sales and
    // 50 of tax.
    const struct {
        const char *text;
        int left, top, width;
    } subHeads[] = {{"應稅", 2970, 990, 630},        {"零稅率", 3600, 990, 450},   {"免稅", 4050, 990, 450},
                    {"作廢", 4500, 720, 450},        {"空白", 4950, 720, 450},     {"發票總金額", 5400, 990, 1170},
                    {"(1)", 5400, 1260, 1170},       {"銷售額", 6570, 990, 1170},  {"(2)=(1)100/105", 6570, 1260, 1170},
                    {"稅額", 7740, 990, 900},        {"(3)=(2)5%", 7740, 1260, 900}, {"零稅率", 8640, 720, 1080},
                    {"銷售額", 8640, 990, 1080},     {"免    稅", 9720, 720, 1080}, {"銷售額", 9720, 990, 1080}};
    // Numbering can start again because the prefix differs from that of the page header's labels,
    // and names stay distinct.
    n = 0;
    for (const auto &c : subHeads)
        addLabel(d, QStringLiteral("lbl摘要%1").arg(++n), QString::fromUtf8(c.text), c.left, c.top, c.width, 270,
                 QString::fromUtf8(c.text).startsWith(QLatin1Char('(')) ? ming(8) : small)
            .align = Align::Center;
    // The values stand at 1980 and 2520, beside the captions 合計 and 總計. They stay empty until
    // closeSheet() fills them.
    for (const auto &c : kSummary) {
        const QString stem = QString::fromUtf8(c.stem);
        addField(d, QStringLiteral("fld%1_本表").arg(stem), QString(), c.left, 1980, c.width, 240, small).align =
            c.amount ? Align::Right : Align::Center;
        addField(d, QStringLiteral("fld%1_本月").arg(stem), QString(), c.left, 2520, c.width, 240, small).align =
            c.amount ? Align::Right : Align::Center;
    }
    addLabel(d, "lbl籍徵", QStringLiteral("籍徵機關編號頁次:"), 450, 2880, 1710, 270, f);
    addBox(d, "box籍徵1", 2250, 2880, 450, 270);
    addBox(d, "box籍徵2", 2700, 2880, 450, 270);
    addLabel(d, "lbl本期", QStringLiteral("本表為本期(月)"), 3750, 2880, 1920, 270, f);
    addLabel(d, "lbl3", QStringLiteral("3"), 5670, 2880, 270, 270, f);
    addLabel(d, "lbl聯式", QStringLiteral("聯式發票明細表共"), 5940, 2880, 1710, 270, f);
    // Fixed text: a run of 250 numbers at 25 to a sheet takes ten sheets.
    addLabel(d, "lbl10", QStringLiteral("10"), 7650, 2880, 360, 270, f);
    addLabel(d, "lbl張之第", QStringLiteral("張之第"), 8370, 2880, 720, 270, f);
    addField(d, "fld頁數", QString(), 9090, 2880, 540, 270, f).align = Align::Center;
    addLabel(d, "lbl張", QStringLiteral("張"), 9720, 2880, 270, 270, f);

    // Every text keeps to one line, set smaller where its box is narrow.
    for (Section *band : {&h, &d})
        for (Control &c : band->controls)
            if (c.kind == ControlKind::Label || c.kind == ControlKind::Field) {
                c.wordWrap = false;
                c.shrinkToFit = true;
            }
    // What lies below an ordinary row's height prints on a sheet's closing
    // row only; on the others it is hidden rather than laid out and clipped.
    for (Control &c : d.controls)
        if (std::min(c.top, c.top + c.height) >= kRowHeight)
            m_closingOnly.push_back(&c);

    d.onFormat = [this](Section &s) {
        const int r = row();
        // Rows count from 0, so with 25 to a sheet the closing ones are 24, 49, 74 and so on.
        const bool closing = (r + 1) % kRowsPerSheet == 0;
        // The same section serves every row, so the height is set each time; otherwise the row
        // after a closing one would stay tall.
        s.height = closing ? kClosingHeight : kRowHeight;
        // These pointers were collected after the last control had been added. A control added to
        // the band after that point would not be switched here, and might move the ones pointed
        // to.
        for (Control *c : m_closingOnly)
            c->visible = closing;
        // The sums are emptied on a sheet's first row, before that row is counted below.
        if (r % kRowsPerSheet == 0)
            m_sheet = {};
        set(QStringLiteral("fld發票號碼"), cell(kNumber, r));
        set(QStringLiteral("fld買受人"), cell(kTaxId, r));
        set(QStringLiteral("fld銷售額"), vb::Format(vb::Val(cell(kSales, r)), kAmountMask));
        set(QStringLiteral("fld稅額"), vb::Format(vb::Val(cell(kTax, r)), kAmountMask));
        // Boxes keep the text of the previous row, so the marks are cleared before this row sets
        // its own.
        for (const char *name : {"fld應稅", "fld零稅率", "fld免稅", "fld備註"})
            set(QString::fromUtf8(name), QString());
        // For numbers without a valid invoice: the buyer and amounts written above are taken out
        // again, so the row shows its number and remark.
        const auto emptyAmounts = [this] {
            for (const char *name : {"fld買受人", "fld銷售額", "fld稅額"})
                set(QString::fromUtf8(name), QString());
        };
        const QString kind = cell(kKind, r);
        // Tested first, because a blank row has neither a void mark nor a tax kind. The text must
        // equal the blank date that the build writes.
        if (cell(kDate, r) == QLatin1String("9999999")) {
            set(QStringLiteral("fld備註"), QStringLiteral("空白"));
            emptyAmounts();
            m_sheet[BlankCount] += 1;
        } else if (cell(kVoid, r) == QLatin1String("Y")) {
            set(QStringLiteral("fld備註"), QStringLiteral("作廢"));
            emptyAmounts();
            // A void number is counted here and adds to no amount, as in the run's totals.
            m_sheet[VoidCount] += 1;
        } else if (kind == QStringLiteral("應稅")) {
            set(QStringLiteral("fld應稅"), QStringLiteral("V"));
            // Taxable invoices feed four members; the two kinds below have just a count and a
            // sales sum in the summary.
            m_sheet[TaxableCount] += 1;
            m_sheet[TaxableTotal] += vb::Val(cell(kTotal, r));
            m_sheet[TaxableSales] += vb::Val(cell(kSales, r));
            m_sheet[TaxableTax] += vb::Val(cell(kTax, r));
        } else if (kind == QStringLiteral("零稅率")) {
            set(QStringLiteral("fld零稅率"), QStringLiteral("V"));
            m_sheet[ZeroRatedCount] += 1;
            m_sheet[ZeroRatedSales] += vb::Val(cell(kSales, r));
        } else if (kind == QStringLiteral("免稅")) {
            set(QStringLiteral("fld免稅"), QStringLiteral("V"));
            m_sheet[ExemptCount] += 1;
            m_sheet[ExemptSales] += vb::Val(cell(kSales, r));
        }
        // Comes after the counting, so that the closing row is itself included in the sheet's
        // figures.
        if (closing)
            closeSheet(r);
        // No empty sheet after the list.
        if (closing && r + 1 < rowCount())
            s.breakAfter();
    };
}

// The closing row's block: the sheet's counts and sums beside its run's.
void rpt統一發票明細::closeSheet(int r)
{
    // Every run is 250 rows: the row's run and its sheet within it.
    const size_t run = size_t(r / kRunLength);
    // Row 274 is in run 274 / 250 = 1, the second, and on its sheet (274 % 250) / 25 + 1 = 1; row
    // 249 closes sheet 10 of the first run. A run without totals shows zeros instead of reading
    // past the end.
    const RunTotals runTotals = run < m_build.runs.size() ? m_build.runs[run] : RunTotals{};
    for (const auto &c : kSummary) {
        const QString stem = QString::fromUtf8(c.stem);
        // Totals are held as doubles, counts included; a count goes through a whole number so that
        // it prints without decimals.
        const auto text = [&c](double v) {
            return c.amount ? vb::Format(v, kAmountMask) : QString::number(qint64(v));
        };
        set(QStringLiteral("fld%1_本表").arg(stem), text(m_sheet[c.total]));
        set(QStringLiteral("fld%1_本月").arg(stem), text(runTotals[c.total]));
    }
    set(QStringLiteral("fld頁數"), QString::number((r % kRunLength) / kRowsPerSheet + 1));
}

QString rpt統一發票明細::cell(int column, int row) const { return PrintCellText(rows(), column, row); }

// The box is found by name, so the text given here must match a name used at layout, including
// those put together from a stem.
void rpt統一發票明細::set(const QString &name, const QString &text) { control(name).text = text; }
