/*
 * Lays out and fills the printed delivery note, and runs the command that previews or prints it.
 * The constructor places every control of the page header and the detail band once. Two format
 * handlers then fill those same controls by name from the current row, so whatever a handler sets
 * for one row stays until it is set again. The row's position alone decides where a page closes:
 * each tenth row grows to show remarks, totals and sign-off. PrintDeliveryNotes gathers rows,
 * company heading, paper size and remarks first, because the report takes them all in its
 * constructor.
 */
#include "sales/delivery_report.h"

#include <optional>
#include <tuple>

#include "core/company_heading.h"
#include "core/half_sheet_form.h"
#include "core/print_work.h"
#include "core/roc_dates.h"
#include "core/roster_heading.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "sales/quotation_print.h"

using namespace report;
using namespace deliveryprint;

namespace {

// The outer rules of the form, in twips; the last column ends at kRight, as 9090 + 1980 = 11070.
const int kLeft = 180, kRight = 11070;
// The inner boundaries of the line table's columns.
const int kGrid[] = {1260, 2250, 5310, 6210, 6660, 7380, 8190, 9090};
// Nine plain rows and the closing one take 9 * 285 + 1620 = 4185; with the 2625 of the page header
// that is 6810 of the 7920 the paper is high. Raising either height uses up what is left for the
// margins.
const int kRowHeight = 285, kClosingHeight = 1620;

// Stands in the subtotal and tax boxes of a page whose note goes on, while kNextPage stands in the
// grand total's.
const QString kHidden = QStringLiteral("********");
const QString kNextPage = QStringLiteral("接 下 頁");
const QString kPrintErrorTitle = QStringLiteral("印表錯誤");

// Every text of the note is one line: a long text is set smaller rather
// than broken in two.
void keepOnOneLine(Section &band)
{
    // Reaches only the controls already in the band, so it has to be called after the last field
    // and label are added. Rules are passed over by their kind.
    for (Control &c : band.controls)
        if (c.kind == ControlKind::Field || c.kind == ControlKind::Label) {
            c.wordWrap = false;
            c.shrinkToFit = true;
        }
}

// The header values start a little right of where their captions' boxes
// end, and the line cells, the headings and the totals keep a little inside
// their column's rules, so a long value never runs into its caption, its
// neighbour or a rule.
const int kInset = 60, kCellInset = 45;

}  // namespace

// The texts are copied into m_texts because the handlers set up here read them later, while pages
// are formatted, when the caller's reference can no longer be relied on.
rpt送貨單_xp::rpt送貨單_xp(const RowArray &noteRows, const DeliveryNoteTexts &texts) : m_texts(texts)
{
    setTitle(QStringLiteral("送貨單"));
    setRows(noteRows);
    UseHalfSheetPaper(*this, kPaperWidth, kPaperHeight, m_texts.halfSheetPaperSize);

    // ---- page header: company, the note's header, column headings ----
    Section &h = pageHeader();
    // The heading row's vertical rules run down to this same 2625, so they meet the rules of the
    // first line row without a gap.
    h.height = 2625;
    addField(h, "fld公司名稱", QString(), 180, 0, 10890, 540, kai(20)).align = Align::Center;
    addField(h, "fld公司地址", QString(), 180, 540, 10890, 270, ming(10)).align = Align::Center;
    const struct {
        const char *name, *text;
        int left, top;
    } captions[] = {{"Label1", "送貨日期:", 360, 900},   {"Label2", "送貨單號:", 8460, 900},
                    {"Label3", "客戶名稱:", 360, 1305},  {"Label6", "發票號碼:", 8460, 1305},
                    {"Label7", "統一編號:", 360, 1620},  {"Label8", "電話號碼:", 4230, 1620},
                    {"Label9", "業  務  員:", 8460, 1620}, {"Label10", "送貨地址:", 360, 1935},
                    {"Label11", "聯  絡  人:", 8460, 1935}};
    for (const auto &c : captions)
        addLabel(h, QString::fromUtf8(c.name), QString::fromUtf8(c.text), c.left, c.top, 1080, 270, ming(11));
    // The brackets fill the gaps around the customer's name: the code's box ends at 1440 + 900 =
    // 2340, the name's starts at 2520 and ends at 8100, where the closing bracket stands.
    addLabel(h, "Label4", QStringLiteral("["), 2340, 1305, 180, 270, ming(11));
    addLabel(h, "Label5", QStringLiteral("]"), 8100, 1305, 180, 270, ming(11));
    addField(h, "fld送貨日期", QString(), 1440 + kInset, 855, 1710 - 90 - kInset, 315, ming(14));
    addField(h, "fld送貨單號", QString(), 9540 + kInset, 855, 1530 - kInset, 315, ming(14));
    addField(h, "fld客戶代號", QString(), 1440 + kInset, 1305, 900 - 2 * kInset, 270, ming(11));
    // The inset is taken from both ends: the text runs from 2580 for 5460 twips to 8040, 60 short
    // of the closing bracket.
    addField(h, "fld客戶全銜", QString(), 2520 + kInset, 1290, 5580 - 2 * kInset, 285, ming(12));
    addField(h, "fld發票號碼", QString(), 9540 + kInset, 1305, 1530 - kInset, 270, ming(11));
    addField(h, "fld統一編號", QString(), 1440 + kInset, 1620, 2790 - 2 * kInset, 270, ming(11));
    addField(h, "fld電話號碼", QString(), 5310 + kInset, 1620, 2970 - 2 * kInset, 270, ming(11));
    addField(h, "fld業務員", QString(), 9540 + kInset, 1620, 1530 - kInset, 270, ming(11));
    addField(h, "fld送貨地址", QString(), 1440 + kInset, 1935, 6840 - 2 * kInset, 270, ming(11));
    addField(h, "fld聯絡人", QString(), 9540 + kInset, 1935, 1530 - kInset, 270, ming(11));
    // Left and width follow kGrid, so a moved boundary must be changed here, in kGrid and in the
    // detail fields alike: the name column, for one, runs from 2250 to 5310, a width of 3060.
    const struct {
        const char *text;
        int left, width;
    } headings[] = {{"工單單號", 180, 1080}, {"成品尺寸", 1275, 990}, {"品　　　　　　　　名", 2250, 3060},
                    {"數量", 5310, 900},     {"單位", 6210, 450},     {"備品", 6660, 720},
                    {"單價", 7380, 810},     {"金額", 8190, 900},     {"備　     註", 9090, 1980}};
    // Numbers the headings lblHead1 onwards and keeps their count, which the loop that joins them
    // into one shrink group needs; it is reset only after that.
    int n = 0;
    for (const auto &c : headings)
        addLabel(h, QStringLiteral("lblHead%1").arg(++n), QString::fromUtf8(c.text), c.left + kCellInset, 2340,
                 c.width - 2 * kCellInset, 270, ming(10))
            .align = Align::Center;
    ShrinkFieldsToFit(h);
    keepOnOneLine(h);
    // The headings read in one size: the narrow 單位 sets them all.
    for (int i = 1; i <= n; ++i)
        control(QStringLiteral("lblHead%1").arg(i)).shrinkGroup = QStringLiteral("headings");
    addLine(h, "LineHeadTop", kLeft, 1185, kRight, 1185);
    addLine(h, "LineHeadLeft", kLeft, 1185, kLeft, 2625);
    addLine(h, "LineHeadRight", kRight, 1185, kRight, 2625);
    addLine(h, "LineHeadings1", kLeft, 2250, kRight, 2250);
    addLine(h, "LineHeadings2", kLeft, 2610, kRight, 2610);
    n = 0;
    for (int x : kGrid)
        addLine(h, QStringLiteral("LineHead%1").arg(++n), x, 2250, x, 2625);

    // The company lines are filled before the check for rows, so they print even on a note without
    // data. A row position below zero is raised to 0, so the header can be formatted before the
    // first detail row.
    h.onFormat = [this](Section &) {
        setText(QStringLiteral("fld公司名稱"), m_texts.companyName + QStringLiteral("－送貨簽認單"));
        setText(QStringLiteral("fld公司地址"), m_texts.companyAddress + QStringLiteral("　電話: ") + m_texts.companyPhone +
                                                   QStringLiteral("　傳真: ") + m_texts.companyFax);
        if (rows().holdsNoRows() || rows().columnCount() <= 1)
            return;
        // Every row of a page belongs to one note: its first row speaks for the page.
        const int r = qMax(row(), 0);
        setText(QStringLiteral("fld送貨日期"), ListDateText(cell(kDate, r)));
        setText(QStringLiteral("fld送貨單號"), cell(kNumber, r));
        setText(QStringLiteral("fld客戶代號"), cell(kCustomerCode, r));
        setText(QStringLiteral("fld客戶全銜"), cell(kCustomerName, r));
        setText(QStringLiteral("fld發票號碼"), cell(kInvoice, r));
        setText(QStringLiteral("fld統一編號"), cell(kTaxId, r));
        setText(QStringLiteral("fld電話號碼"), cell(kPhone, r));
        setText(QStringLiteral("fld業務員"), cell(kSalesman, r));
        setText(QStringLiteral("fld送貨地址"), cell(kAddress, r));
        setText(QStringLiteral("fld聯絡人"), cell(kContact, r));
    };

    // ---- detail: one line row; the tenth of a page closes it ----
    Section &d = detail();
    d.height = kRowHeight;
    addField(d, "fld工單單號", QString(), 270, 45, 990 - 45 - kCellInset, 240, ming(10));
    addField(d, "fld成品尺寸", QString(), 1260 + kCellInset, 45, 990 - 2 * kCellInset, 240, ming(10)).align = Align::Center;
    addField(d, "fld印件名稱", QString(), 2295, 45, 2565 - kCellInset, 240, ming(10));
    // The sticker mark shares the item name's column: the name ends at 2295 + 2520 = 4815, the
    // mark runs from 4860 to 5265, 45 short of the rule at 5310.
    addLabel(d, "lbl貼紙", QStringLiteral("貼紙"), 4860, 45, 450 - kCellInset, 240, ming(9)).align = Align::Right;
    // A right-aligned number keeps clear of the rule it ends at; a long one
    // set smaller takes the room on its left.
    const auto number = [&](const char *name, int column, int width) {
        // For the quantity, column 5310 and width 900 give a field from 5325 to 6165, 45 short of
        // the rule at 6210.
        addField(d, QString::fromUtf8(name), QString(), column + kCellInset / 3, 45, width - kCellInset / 3 - kCellInset,
                 240, ming(10))
            .align = Align::Right;
    };
    number("fld送貨數量", 5310, 900);
    addField(d, "fld單位", QString(), 6210 + kCellInset / 2, 45, 450 - kCellInset, 240, ming(10)).align = Align::Center;
    number("fld備品", 6660, 720);
    number("fld單價", 7380, 810);
    number("fld金額", 8190, 900);
    addField(d, "fld備註", QString(), 9135, 45, 1935 - kCellInset, 240, ming(9));
    // The row's rules are 360 long, more than the 285 of a plain row, so that on the tenth row
    // they reach down to the closing block's top rule.
    addLine(d, "LineRowLeft", kLeft, 0, kLeft, 360);
    addLine(d, "LineRowRight", kRight, 0, kRight, 360);
    n = 0;
    for (int x : kGrid)
        addLine(d, QStringLiteral("LineRow%1").arg(++n), x, 0, x, 360);

    // The closing block lies below the line row's height, so only the tenth row shows it.
    for (int i = 0; i < 4; ++i)
        addField(d, QStringLiteral("txt備註%1").arg(i + 1), QString(), 270, 450 + 270 * i, 6120, 270, ming(9));
    // The totals' captions and amounts keep inside the box's rules; the
    // captions read in one size, the wide 營  業  稅 setting it.
    for (const auto &[name, text, top] : {std::tuple{"Label21", "合　　計", 495}, std::tuple{"Label22", "營  業  稅", 855},
                                          std::tuple{"Label23", "總　　計", 1245}}) {
        Control &c = addLabel(d, QString::fromUtf8(name), QString::fromUtf8(text), 6390 + kCellInset, top,
                              990 - 2 * kCellInset, 270, ming(10));
        c.align = Align::Center;
        c.shrinkGroup = QStringLiteral("totals");
    }
    // Each amount ends at 7440 + 1245 = 8685, 45 short of the sign-off box at 8730. The alignment
    // given here is only a start; the format handler sets it anew for each row.
    addField(d, "lbl合計", QString(), 7380 + kInset, 455, 1305 - kInset, 270, ming(12)).align = Align::Right;
    addField(d, "lbl營業稅", QString(), 7380 + kInset, 855, 1305 - kInset, 270, ming(12)).align = Align::Right;
    addField(d, "lbl總計", QString(), 7380 + kInset, 1245, 1305 - kInset, 270, ming(12)).align = Align::Right;
    // The four characters stand in the middle of the sign-off box's height,
    // as clear of its top rule as of its bottom one.
    const QString sign = QStringLiteral("客戶簽收");
    for (int i = 0; i < 4; ++i)
        addLabel(d, QStringLiteral("Label%1").arg(31 + i), sign.mid(i, 1), 8730, 420 + 270 * i, 360, 270, ming(11.5))
            .align = Align::Center;
    ShrinkFieldsToFit(d);
    keepOnOneLine(d);
    addLine(d, "LineCloseTop", kLeft, 360, kRight, 360);
    addLine(d, "LineCloseLeft", kLeft, 360, kLeft, 1530);
    addLine(d, "LineCloseRight", kRight, 360, kRight, 1530);
    addLine(d, "LineCloseBottom", kLeft, 1530, kRight, 1530);
    addLine(d, "LineTotalsLeft", 6390, 360, 6390, 1530);
    addLine(d, "LineTotalsMid", 7380, 360, 7380, 1530);
    addLine(d, "LineTotals1", 6390, 750, 8730, 750);
    addLine(d, "LineTotals2", 6390, 1140, 8730, 1140);
    addLine(d, "LineSignLeft", 8730, 360, 8730, 1530);
    addLine(d, "LineSignRight", 9090, 360, 9090, 1530);

    // The height is set on every row, not only the tenth, because the band is shared: a closing
    // height left standing would carry over to the next page's first row.
    d.onFormat = [this](Section &s) {
        const int r = row();
        // Rows count from 0, so rows 9, 19 and 29 close a page. This holds only while every note
        // fills whole pages of ten rows; one short note would shift the closing block of all notes
        // after it.
        const bool tenth = (r + 1) % kRowsPerPage == 0;
        s.height = tenth ? kClosingHeight : kRowHeight;
        if (rows().holdsNoRows() || rows().columnCount() <= 1)
            return;
        setText(QStringLiteral("fld工單單號"), cell(kWorkOrder, r));
        const QString size = cell(kFinishedSize, r);
        // A size stored as a lone "*" prints as blank.
        setText(QStringLiteral("fld成品尺寸"), size == QLatin1String("*") ? QString("") : size);
        setText(QStringLiteral("fld印件名稱"), cell(kItem, r));
        // Set both ways on each row, or the mark of one line would stay on the lines below it.
        control(QStringLiteral("lbl貼紙")).visible = vb::Val(cell(kSticker, r)) == 1;
        const auto noZero = [](const QString &text) {
            const QString f = FormatAmount(text);
            return f == QLatin1String("0") ? QString("") : f;
        };
        setText(QStringLiteral("fld送貨數量"), noZero(cell(kQuantity, r)));
        setText(QStringLiteral("fld單位"), cell(kUnit, r));
        setText(QStringLiteral("fld備品"), noZero(cell(kSpares, r)));
        const QString price = cell(kPrice, r);
        // The price is tested as a number before it is formatted, whereas quantity and spares are
        // blanked by their formatted text. The amount below is not blanked at all.
        setText(QStringLiteral("fld單價"), vb::Val(price) != 0 ? FormatAmount(price) : QString(""));
        setText(QStringLiteral("fld金額"), FormatAmount(cell(kAmount, r)));
        setText(QStringLiteral("fld備註"), cell(kRemark, r));
        for (int i = 0; i < 4; ++i)
            setText(QStringLiteral("txt備註%1").arg(i + 1), m_texts.remarks[i]);
        // Whole units with thousands separators: 12345 prints as 12,345, and a blank cell counts
        // as 0 and prints "0".
        const auto total = [&](int column) { return vb::Format(vb::Val(cell(column, r)), QStringLiteral("###,###,##0")); };
        // A note that goes on over the page keeps its totals for its last page.
        const bool continues = tenth && r + 1 < rowCount() && cell(kNumber, r + 1) == cell(kNumber, r);
        // A note of 13 lines fills 20 rows: at row 9 the next row bears the same number, so the
        // totals are masked; at row 19 it does not, so they print. The row count is tested first,
        // which keeps the last row from reading past the end.
        if (continues) {
            setText(QStringLiteral("lbl合計"), kHidden, Align::Center);
            setText(QStringLiteral("lbl營業稅"), kHidden, Align::Center);
            setText(QStringLiteral("lbl總計"), kNextPage, Align::Center);
        } else {
            // The right alignment is given again because an earlier page of the note may have left
            // these boxes centred.
            setText(QStringLiteral("lbl合計"), total(kTotal), Align::Right);
            setText(QStringLiteral("lbl營業稅"), total(kTax), Align::Right);
            setText(QStringLiteral("lbl總計"), total(kGrandTotal), Align::Right);
        }
        // No break follows the very last row, which would otherwise ask for a page with nothing on
        // it.
        if (tenth && r + 1 < rowCount())
            s.breakAfter();
    };
}

// Column comes before row, the order in which the row array itself is indexed.
QString rpt送貨單_xp::cell(int column, int row) const { return PrintCellText(rows(), column, row); }

void rpt送貨單_xp::setText(const QString &name, const QString &text) { control(name).text = text; }

// For the totals boxes, whose alignment changes with their content; the two-argument form leaves
// the alignment as it is.
void rpt送貨單_xp::setText(const QString &name, const QString &text, Align align)
{
    Control &c = control(name);
    c.text = text;
    c.align = align;
}

// ---- the form's commands ------------------------------------------------------------------------

void PrintDeliveryNotes(QWidget *parent, bool preview, const PrintSelection &selection)
{
    // The whole job runs inside the guard, so an exception from reading or printing ends up as a
    // message under the given title.
    GuardedPrint(
        [&](std::optional<WaitCursor> &wait) {
            const RowArray rows = printRows(selection);
            SharedValues &s = shared();
            const CompanyHeading company = RequireCompanyHeading();
            SetReportCompany(company);
            // A missing paper setting becomes an empty text, which stands for the half sheet
            // itself. This and the company heading are stored before the row check, so they are
            // refreshed even when nothing is printed.
            s.HalfSheetPaperSize = readHalfSheetPaperSize().value_or(QString(""));
            if (rows.rowCount() == 0) {
                // The wait cursor ends before the message opens, since the box waits for the user.
                wait.reset();
                MsgBox(kNothingMessage, vbInformation, QStringLiteral("訊息"));
                return;
            }
            s.DeliveryRemarks = readDeliveryRemarks();
            // The values are matched to the members by position, and the first four are all plain
            // texts: a changed order would still compile and print the wrong line.
            const DeliveryNoteTexts texts{company.name, company.address, company.phone, company.fax, s.DeliveryRemarks,
                                          s.HalfSheetPaperSize};
            // The report lives on this stack frame, so preview and printing must both be finished
            // when their calls return; the preview is modal for that reason.
            rpt送貨單_xp report(rows, texts);
            wait.reset();
            if (preview)
                report.preview(parent);
            else
                report.printWithDialog(parent);
        },
        vbInformation, kPrintErrorTitle);
}
