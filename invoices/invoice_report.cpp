/*
 * Draws the invoice sheet in two stages: the constructor places the controls of the page header
 * and the detail section once, and two onFormat handlers fill in their texts later, as the
 * sections are formatted. The control names tie the stages together, so a name changed in one has
 * to change in the other. The handlers read the rows through cell() and write through setText().
 * The families and headings share this layout and differ by small shifts, chosen by two flags.
 */
#include "invoices/invoice_report.h"

#include <QMargins>

#include "core/half_sheet_form.h"
#include "core/print_work.h"
#include "core/roster_heading.h"
#include "core/text_helpers.h"
#include "invoices/invoice_print.h"

using namespace report;
using namespace invoiceprint;

namespace {

constexpr int kLongNameLength = 20;
// An amount's box that would end where its "元" starts gives up this much,
// so that the figures keep apart from it.
constexpr int kApart = 45;

QString dollars(const QString &amount) { return QStringLiteral("$ ") + FormatAmount(amount); }

}  // namespace

// size() counts UTF-16 units, so a rare character outside the basic plane counts as two towards
// the 20.
bool IsLongInvoiceCompanyName(const QString &name) { return name.size() >= kLongNameLength; }

// A name of 20 characters comes back as 21: the first 19, a blank, then the last one. The report
// calls neither this nor the test above; it prints options.companyName as given and picks the box
// from options.longName, so whoever fills the options has to keep the two in agreement.
QString InvoiceCompanyNameText(const QString &name)
{
    if (!IsLongInvoiceCompanyName(name))
        return name;
    return name.left(kLongNameLength - 1) + QLatin1Char(' ') + name.mid(kLongNameLength - 1);
}

rpt發票列印作業::rpt發票列印作業(const RowArray &rows, const InvoiceLayoutOptions &options) : m_options(options)
{
    setTitle(QStringLiteral("統一發票"));
    setRows(rows);
    // The sheet is the same for both families; only the margins move the print.
    UseHalfSheetPaper(*this, kPaperWidth, kPaperHeight, QString(),
                      QMargins(options.leftMargin, options.topMargin, 0, 0));

    const bool xp = options.secondFamily;
    // The two-line name box is 180 twips taller (435 against 255) and pushes the rows under it
    // down. Putting the buyer's number on the date's row wins that back, so the buyer's name sits
    // at 1575 under either heading.
    const bool two = options.longName;

    // ---- page header: the company, the invoice's date, time and buyer ----
    Section &h = pageHeader();
    // This header, three line slots of 630 and a closing row of 2250 take 6320 of the sheet's 7920
    // twips, which leaves 1600 for the top margin.
    h.height = 2180;
    Control &name = addField(h, "fld公司名稱", QString(), 90, 495, 3600, two ? 435 : 255, ming(two ? 9 : 11));
    name.align = Align::Center;
    name.wordWrap = two;
    const int companyRow = two ? 915 : (xp ? 750 : 735);
    addLabel(h, xp ? "Label1" : "lbl公司統編", QStringLiteral("統編:"), 630, companyRow, 720, 225, ming(9));
    addField(h, "fld統一編號", QString(), 1080, companyRow, 900, 225, ming(9));
    addLabel(h, xp ? "Label2" : "Label11", QStringLiteral("TEL:"), xp ? 1875 : 1870, companyRow, 630, 225, ming(9));
    addField(h, "fld電話", QString(), 2295, companyRow, 1395, 225, ming(9));
    addField(h, "fld公司地址", QString(), 90, two ? 1140 : 960, 3600, 255, ming(9)).align = Align::Center;
    const int dateRow = two ? 1365 : 1170;
    addField(h, "fld建檔日期", QString(), 630, dateRow, 855, 225, ming(9));
    addField(h, "fld建檔時間", QString(), two && xp ? 1395 : 1440, dateRow, 480, 225, ming(9));
    if (two) {
        // The buyer's number and the tax kind share the date's row.
        addLabel(h, xp ? "Label3" : "Label13", QStringLiteral("統號:"), 1845, 1365, 570, 225, ming(9));
        addField(h, "fld客戶統一編號", QString(), 2295, 1365, 855, 225, ming(9));
        addField(h, "fld課稅別", QString(), 3070, 1365, 615, 225, ming(9));
    } else {
        const int buyerRow = xp ? 1375 : 1360;
        addLabel(h, xp ? "Label3" : "Label13", QStringLiteral("統一編號:"), 630, buyerRow, 900, 225, ming(9));
        addField(h, "fld客戶統一編號", QString(), 1440, buyerRow, xp ? 900 : 855, 225, ming(9));
        addField(h, "fld課稅別", QString(), 2340, buyerRow, 870, 225, ming(9));
    }
    addField(h, "fld客戶全銜", QString(), 630, 1575, 3060, 225, ming(9));
    ShrinkFieldsToFit(h);

    // Works from m_options, the report's own copy, because the constructor's `options` reference
    // may be gone by the time a page is formatted.
    h.onFormat = [this](Section &) {
        setText(QStringLiteral("fld公司名稱"), m_options.companyName);
        setText(QStringLiteral("fld統一編號"), m_options.companyTaxId);
        setText(QStringLiteral("fld電話"), m_options.companyPhone);
        setText(QStringLiteral("fld公司地址"), m_options.companyAddress);
        control(QStringLiteral("fld建檔時間")).visible = !m_options.omitTime;
        // Cells are read by position, so rows with too few columns are not read at all; the
        // company's heading above is already filled in by then.
        if (this->rows().columnCount() < kColumnCount)
            return;
        // The four rows of a sheet belong to one invoice: its first speaks for the sheet.
        const int r = qMax(row(), 0);
        setText(QStringLiteral("fld建檔日期"), cell(kDate, r));
        setText(QStringLiteral("fld建檔時間"), cell(kTime, r));
        setText(QStringLiteral("fld客戶統一編號"), cell(kBuyerTaxId, r));
        setText(QStringLiteral("fld課稅別"), cell(kTaxKind, r));
        setText(QStringLiteral("fld客戶全銜"), cell(kBuyerName, r));
    };

    // ---- detail: a line slot; the fourth of a block closes the invoice ----
    Section &d = detail();
    d.height = kLineHeight;
    const int captionWidth = xp ? 630 : 645;
    addField(d, "fld發票品名", QString(), 180, 0, 3330, 225, ming(10));
    addLabel(d, "lbl數量", QStringLiteral("數量:"), 180, 210, 630, 225, ming(10));
    addField(d, "fld數量", QString(), 720, 210, 900, 225, ming(10)).align = Align::Right;
    addLabel(d, "lbl單價", QStringLiteral("單價:"), 1710, 210, captionWidth, 225, ming(10));
    // 2160 + 1080 ends at 3240, just where the second family's "元" begins, so its box stops at
    // 3195. The first family has no "元" on this row and keeps the full width.
    addField(d, "fld單價", QString(), 2160, 210, xp ? 1080 - kApart : 1080, 225, ming(10)).align = Align::Right;
    if (xp)
        addLabel(d, "lblTXTZ", QStringLiteral("元"), 3240, 210, 270, 225, ming(10)).align = Align::Center;
    // The amount's row reaches 15 twips below a line slot's band, which cuts it there.
    addLabel(d, "lbl金額", QStringLiteral("金額:"), 1710, 420, captionWidth, 225, ming(10));
    addField(d, "fld金額", QString(), 2160, 420, 1080 - kApart, 225, ming(10)).align = Align::Right;
    addLabel(d, "lbl元", QStringLiteral("元"), 3240, 420, 270, 225, ming(10)).align = Align::Center;
    // Below the line slot's height: only the fourth row of a block shows them.
    addLabel(d, "Label8", QStringLiteral("備註:"), 180, 810, 630, 225, ming(10));
    for (int i = 0; i < 3; ++i)
        addField(d, QStringLiteral("fld備註%1").arg(i + 1), QString(), 720, 810 + 210 * i, 2790, 225, ming(10));
    const char *totals[] = {"fld合計", "fld稅額", "fld總計"};
    const char *units[] = {xp ? "Label9" : "Label5", xp ? "Label10" : "Label6", xp ? "Label11" : "Label7"};
    // The rows start at 1575, 1785 and 1995, and the last ends at 2220, inside the closing height
    // of 2250. A taller font or wider step has to stay within it.
    for (int i = 0; i < 3; ++i) {
        addField(d, QString::fromUtf8(totals[i]), QString(), 1710, 1575 + 210 * i, 1530 - kApart, 225, ming(11)).align =
            Align::Right;
        addLabel(d, QString::fromUtf8(units[i]), QStringLiteral("元"), 3240, 1575 + 210 * i, 270, 225, ming(11)).align =
            Align::Center;
    }
    ShrinkFieldsToFit(d);

    d.onFormat = [this, xp](Section &s) {
        const int r = row();
        // Rows count from 0, so rows 3, 7 and 11 close a block: (3 + 1) % 4 is 0. This relies on
        // complete blocks of four; one short block would shift the closing row of the invoices
        // after it.
        const bool fourth = (r + 1) % kRowsPerInvoice == 0;
        // Set for either case because one section serves all rows: row 4 has to go back to 630
        // after row 3 took 2250.
        s.height = fourth ? kClosingHeight : kLineHeight;
        if (this->rows().columnCount() < kColumnCount)
            return;
        // A row with no item is an unused slot of the block. Its captions are hidden, and so is
        // the amount, since dollars() puts "$ " in front even of an empty figure.
        const bool slot = !cell(kItem, r).isEmpty();
        for (const char *name : {"lbl數量", "lbl單價", "lbl金額", "lbl元", "fld金額"})
            control(QString::fromUtf8(name)).visible = slot;
        if (xp)
            control(QStringLiteral("lblTXTZ")).visible = slot;
        setText(QStringLiteral("fld發票品名"), cell(kItem, r));
        setText(QStringLiteral("fld數量"), FormatAmount(cell(kQuantity, r)));
        setText(QStringLiteral("fld單價"), FormatAmount(cell(kPrice, r)));
        setText(QStringLiteral("fld金額"), dollars(cell(kAmount, r)));
        // Counts on the three remark columns standing side by side from kRemark1.
        for (int i = 0; i < 3; ++i)
            setText(QStringLiteral("fld備註%1").arg(i + 1), cell(kRemark1 + i, r));
        // Remarks and totals are filled in on every row but show on the closing one only, so the
        // printed values are those of the block's fourth row, while the page header reads its
        // first.
        setText(QStringLiteral("fld合計"), dollars(cell(kTotal, r)));
        setText(QStringLiteral("fld稅額"), dollars(cell(kTax, r)));
        setText(QStringLiteral("fld總計"), dollars(cell(kGrandTotal, r)));
        // One invoice a sheet, and no blank sheet after the last.
        if (fourth && r + 1 < rowCount())
            s.breakAfter();
    };
}

// Column first, then row: both are plain ints, so a swapped pair would still compile.
QString rpt發票列印作業::cell(int column, int row) const { return PrintCellText(rows(), column, row); }

void rpt發票列印作業::setText(const QString &name, const QString &text) { control(name).text = text; }
