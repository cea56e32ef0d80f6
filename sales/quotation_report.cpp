/*
 * Lays out the quotation printout, fills it row by row and runs the preview, print and CSV
 * commands. The constructor places every control once; afterwards the onFormat handlers of the
 * page header and the detail find the controls by name and write the current row's values into
 * them. The layout needs whole pages of ten rows per quotation, because each tenth row is made
 * tall for the footer box and ends the page. The commands run inside GuardedPrint and drop the
 * wait cursor before a window opens.
 */
#include "sales/quotation_report.h"

#include <QDir>
#include <QStandardPaths>

#include <optional>

#include "core/print_work.h"
#include "core/roc_dates.h"
#include "core/roster_heading.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "platform/ui/file_choosers.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"

using namespace report;
using namespace quoteprint;

namespace {

// Line weights of the layout: light, medium and heavy.
const int kLight = 15, kMedium = 30, kHeavy = 45;
// The outer rules of the table lie 10620 apart, the same width the company name and address boxes
// are centred in.
const int kLeft = 180, kRight = 10800;
// The inner boundaries of the line table's columns.
const int kGrid[] = {2880, 4230, 5580, 6840, 7920, 8550, 9630};
// A full page is the header's 3435, nine rows of 640 and one of 5670, 14865 in all. Raising any of
// these takes room from the ten rows a page has to hold.
const int kRowHeight = 640, kTallRowHeight = 5670;
// The header values start a little right of where their captions' boxes
// end, and the line cells and the totals keep a little inside their rules,
// so a caption and a long value, or a long value and a rule, never run into
// each other.
const int kValueLeft = 1410, kValueWidth = 6060, kInset = 60;

// One-line boxes: a long text is set smaller rather than broken in two.
void keepOnOneLine(Section &band)
{
    // Height is the test for a one-line box. The header values and totals are 360 high and
    // qualify; the company name at 540, the line cells at 510 and the remark at 2880 keep the
    // wrapping they were given.
    for (Control &c : band.controls)
        if (c.kind == ControlKind::Field && c.height <= 360)
            c.wordWrap = false;
}

const QString kHidden = QStringLiteral("***********");
const QString kNextPage = QStringLiteral("接  下  頁");

// The closing 0 of the pattern keeps a zero amount visible: 12345 becomes "$ 12,345" and 0 becomes
// "$ 0".
QString total(double value) { return QStringLiteral("$ ") + vb::Format(value, QStringLiteral("###,###,##0")); }

const QString kPrintErrorTitle = QStringLiteral("印表錯誤");

}  // namespace

QString QuoteDateText(const QString &rocDate)
{
    const QString d = vb::Trim(rocDate);
    if (d.isEmpty())
        return QString("");
    // Going through a number drops the leading zeros: "0980305" is cut into 098, 03 and 05 and
    // comes out as 98, 3 and 5. The cuts are at fixed places, so the date must have its seven
    // digits.
    const auto number = [](const QString &part) { return QString::number(static_cast<long long>(vb::Val(part))); };
    return QLatin1Char(' ') + number(d.left(3)) + QStringLiteral(" 年 ") + number(d.mid(3, 2)) + QStringLiteral(" 月 ") +
           number(d.right(2)) + QStringLiteral(" 日");
}

// The handlers set here run after the constructor has returned and capture only this. That is why
// the company heading is kept as a member, while the stamp goes straight into its image control
// and need not be kept.
rpt報價單1_xp::rpt報價單1_xp(const RowArray &quoteRows, const CompanyHeading &company, const QByteArray &stamp)
    : m_company(company)
{
    setTitle(QStringLiteral("報價單"));
    setRows(quoteRows);
    // Restarts the page count with the report, so that a count left by an earlier run does not
    // carry over.
    onReportStart = [this] {
        setPage(1, pageSetup().paperSize, 400, 400, 200, 0);
        m_pageInQuote = 1;
    };

    // ---- page header: company, the quotation's header block, column headings ----
    Section &h = pageHeader();
    h.height = 3435;
    addField(h, "fld公司名稱", QString(), 180, 0, 10620, 540, kai(20)).align = Align::Center;
    addField(h, "fld公司地址", QString(), 180, 540, 10620, 285, ming(10)).align = Align::Center;
    addLabel(h, "報價單", QStringLiteral("報 價 單"), 4320, 900, 2340, 540, kai(20)).align = Align::Center;
    // The number and the page count below are kept invisible, yet the header handler still fills
    // them by name on each page.
    addField(h, "fld報價單號", QString(), 180, 810, 1260, 360, ming(14)).visible = false;
    addLabel(h, "Label39", QStringLiteral("頁　　次："), 7470, 405, 1260, 360, ming(14)).visible = false;
    addField(h, "fld頁數", QString(), 8730, 405, 1170, 360, ming(14)).visible = false;
    addLabel(h, "Label40", QStringLiteral("客　戶："), 180, 1665, 1350, 360, ming(14));
    addField(h, "fld客戶名稱", QString(), kValueLeft, 1635, kValueWidth, 360, kai(16));
    addLabel(h, "Label53", QStringLiteral("聯絡人："), 180, 2115, 1350, 360, ming(14));
    addField(h, "fld聯絡人", QString(), kValueLeft, 2115, kValueWidth, 360, ming(14));
    addLabel(h, "Label18", QStringLiteral("品　名："), 180, 2565, 1350, 360, ming(14));
    addField(h, "fld品名", QString(), kValueLeft, 2565, kValueWidth, 360, ming(14));
    addLabel(h, "Label16", QStringLiteral("電話："), 7650, 1665, 1080, 360, ming(14));
    addField(h, "fld聯絡電話", QString(), 8550, 1665, 2250, 360, ming(14));
    addLabel(h, "Label17", QStringLiteral("傳真："), 7650, 2115, 1080, 360, ming(14));
    addField(h, "fld傳真電話", QString(), 8550, 2115, 2250, 360, ming(14));
    addLabel(h, "Label36", QStringLiteral("日期："), 7650, 2565, 1080, 360, ming(14));
    addField(h, "fld報價日期", QString(), 8550, 2565, 2250, 360, ming(14));
    const struct {
        const char *name, *text;
        int left, width;
    } headings[] = {{"Field1", "項　　　目 ", 180, 2700}, {"Field9", "材　質", 2880, 1350},
                    {"Field10", "顏　色", 4230, 1350},    {"Field8", "規　格", 5580, 1260},
                    {"Field3", "數    量", 6840, 1080},   {"Field4", "單位", 7920, 630},
                    {"Field5", "單  價", 8550, 1080},     {"Field6", "金    額", 9630, 1170}};
    for (const auto &c : headings) {
        // The headings are fields with a fixed text rather than labels, so keepOnOneLine reaches
        // them too. No handler writes to them, so the text stays.
        Control &f = addField(h, QString::fromUtf8(c.name), QString(), c.left, 3105, c.width, 315, ming(12));
        f.text = QString::fromUtf8(c.text);
        f.align = Align::Center;
    }
    ShrinkFieldsToFit(h);
    // Goes over the controls the section holds at this moment, so it has to follow the last
    // addField.
    keepOnOneLine(h);
    int n = 0;
    // The first two underlines lie a little lower than designed, so the
    // Kai customer name and the parentheses of a contact keep clear of them.
    for (int y : {2025, 2445, 2880}) {
        // The left underline ends at 7470, which is where the value boxes end: 1410 plus 6060. The
        // counter runs on through both sides and gives the names LineUnder1 to LineUnder6.
        addLine(h, QStringLiteral("LineUnder%1").arg(++n), 1350, y, 7470, y, kLight);
        addLine(h, QStringLiteral("LineUnder%1").arg(++n), 8550, y, kRight, y, kLight);
    }
    addLine(h, "LineHeadTop", kLeft, 2970, kRight, 2970, kHeavy);
    addLine(h, "LineHeadBottom", kLeft, 3420, kRight, 3420, kLight);
    addLine(h, "LineHeadLeft", kLeft, 2970, kLeft, 3510, kHeavy);
    addLine(h, "LineHeadRight", kRight, 2970, kRight, 3510, kHeavy);
    n = 0;
    // The column rules reach 3510, past the header's height of 3435, and so run into the first
    // line row, whose own rules start at 0. Only the one at 4230 stops at the heading's bottom
    // rule.
    for (int x : kGrid)
        addLine(h, QStringLiteral("LineHead%1").arg(++n), x, 2970, x, x == 4230 ? 3420 : 3510, kLight);

    h.onFormat = [this](Section &) {
        setText(QStringLiteral("fld公司名稱"), m_company.name);
        setText(QStringLiteral("fld公司地址"), m_company.address + QStringLiteral("　TEL：") + m_company.phone +
                                                   QStringLiteral("　FAX：") + m_company.fax);
        // Tested after the company heading is set, so a report without rows still carries it.
        if (rows().holdsNoRows())
            return;
        // Every row of a page belongs to one quotation: its first row speaks for the page.
        const int r = qMax(row(), 0);
        // The row before tells whether the quotation goes on. With 20 rows for one quotation, the
        // page starting at row 10 finds the same number in row 9 and counts 2; the page starting
        // at row 20 finds another number in row 19 and begins again at 1. The count relies on this
        // handler running once a page.
        const bool sameQuote = r > 0 && cell(kNumber, r) == cell(kNumber, r - 1);
        m_pageInQuote = sameQuote ? m_pageInQuote + 1 : 1;
        setText(QStringLiteral("fld報價單號"), cell(kNumber, r));
        setText(QStringLiteral("fld頁數"), QString::number(m_pageInQuote));
        setText(QStringLiteral("fld客戶名稱"), cell(kCustomerName, r));
        setText(QStringLiteral("fld聯絡人"), cell(kContact, r));
        setText(QStringLiteral("fld品名"), cell(kProduct, r));
        setText(QStringLiteral("fld聯絡電話"), cell(kPhone, r));
        setText(QStringLiteral("fld傳真電話"), cell(kFax, r));
        setText(QStringLiteral("fld報價日期"), QuoteDateText(cell(kDate, r)));
    };

    // ---- detail: one line row, the tenth of a page tall with the footer box ----
    Section &d = detail();
    d.height = kRowHeight;
    // Every text of a row stands in the row's middle, a two-line item as a
    // one-line number does, inside its column's rules.
    const auto cellAt = [&](const char *name, int left, int right, Align align, bool wrap) {
        // The inset is taken off on both sides: the unit column from 7920 to 8550 is 630 wide and
        // leaves 510 for its text.
        Control &c = addField(d, QString::fromUtf8(name), QString(), left + kInset, 60, right - left - 2 * kInset, 510,
                              ming(12));
        c.align = align;
        c.wordWrap = wrap;
        c.verticalCentre = true;
    };
    cellAt("fld項目", kLeft, 2880, Align::Left, true);
    cellAt("fld材質", 2880, 4230, Align::Left, true);
    cellAt("fld顏色", 4230, 5580, Align::Left, true);
    cellAt("fld規格", 5580, 6840, Align::Left, false);
    cellAt("fld數量", 6840, 7920, Align::Right, false);
    cellAt("fld單位", 7920, 8550, Align::Center, false);
    cellAt("fld單價", 8550, 9630, Align::Right, false);
    cellAt("fld金額", 9630, kRight, Align::Right, false);
    addLine(d, "line_D", kLeft, 0, kLeft, 630, kHeavy);
    addLine(d, "Line18", kRight, 0, kRight, 630, kHeavy);
    n = 0;
    // These rules are 675 long against a row height of 640, so that in the tall row they reach the
    // footer's top rule at 675.
    for (int x : kGrid)
        addLine(d, QStringLiteral("LineRow%1").arg(++n), x, 0, x, 675, kLight);
    addLine(d, "line", kLeft, 630, kRight, 630, kLight);

    // The footer box lies below the short row's height, so only the tall row shows it.
    addLabel(d, "Label22", QStringLiteral("備註："), 270, 810, 720, 360, ming(12)).visible = false;
    addField(d, "fld備註", QString(), 270, 810, 7200, 2880, ming(12));
    addLabel(d, "lbl金額", QStringLiteral("金　額"), 7560, 2430, 1080, 360, ming(12)).align = Align::Center;
    addLabel(d, "lbl稅額", QStringLiteral("稅　額"), 7560, 2880, 1080, 360, ming(12)).align = Align::Center;
    addLabel(d, "Label85", QStringLiteral("總金額"), 7560, 3330, 1080, 360, ming(12)).align = Align::Center;
    // The three amounts start at 8700, just inside the rule at 8640, and end at 10710, short of
    // the right-hand rule at 10800.
    addField(d, "fld合計", QString(), 8640 + kInset, 2385, 2070 - kInset, 360, ming(16)).align = Align::Right;
    addField(d, "fld稅額", QString(), 8640 + kInset, 2835, 2070 - kInset, 360, ming(16)).align = Align::Right;
    addField(d, "fld總計", QString(), 8640 + kInset, 3285, 2070 - kInset, 360, ming(16)).align = Align::Right;
    const struct {
        int x, first;
        const char *text;
    } boxes[] = {{270, 72, "公司簽章"}, {3690, 81, "稿件確認"}, {7110, 77, "客戶簽章"}};
    // Each caption is set upright, one character to a label and 450 apart, at 3825, 4275, 4725 and
    // 5175. A caption therefore has to have exactly four characters.
    for (const auto &b : boxes) {
        const QString text = QString::fromUtf8(b.text);
        for (int i = 0; i < 4; ++i) {
            // The company box's four labels are named 72, 74, 75, 76.
            const int number = b.first == 72 ? (i == 0 ? 72 : 73 + i) : b.first + i;
            addLabel(d, QStringLiteral("Label%1").arg(number), text.mid(i, 1), b.x, 3825 + 450 * i, 360, 360, ming(12))
                .align = Align::Center;
        }
    }
    // The picture spans 765 to 3555 across and 3735 to 5535 down, which keeps it within the
    // company box's rules at 720, 3600, 3690 and 5580.
    Control &seal = addImage(d, "img公司章", 765, 3735, 2790, 1800);
    seal.setImageBytes(stamp);
    ShrinkFieldsToFit(d);
    keepOnOneLine(d);
    addLine(d, "LineFootTop", kLeft, 675, kRight, 675, kMedium);
    // The side rules take over at 630, where line_D and Line18 stop, so the frame runs unbroken
    // down to the signature boxes.
    addLine(d, "line_PF", kLeft, 630, kLeft, 3690, kHeavy);
    addLine(d, "LineFootRight", kRight, 630, kRight, 3690, kHeavy);
    addLine(d, "LineTotalsTop", 7560, 2340, kRight, 2340, kMedium);
    addLine(d, "LineTotalsLeft", 7560, 2340, 7560, 3690, kMedium);
    addLine(d, "LineTotalsMid", 8640, 2340, 8640, 3690, kLight);
    addLine(d, "LineTotals1", 7560, 2790, kRight, 2790, kLight);
    addLine(d, "LineTotals2", 7560, 3240, kRight, 3240, kLight);
    addLine(d, "LineSignTop", kLeft, 3690, kRight, 3690, kHeavy);
    addLine(d, "LineSignBottom", kLeft, 5580, kRight, 5580, kHeavy);
    addLine(d, "LineSignLeft", kLeft, 3690, kLeft, 5580, kHeavy);
    addLine(d, "LineSignRight", kRight, 3690, kRight, 5580, kHeavy);
    n = 0;
    for (int x : {720, 3600, 4140, 7020, 7560})
        addLine(d, QStringLiteral("LineSign%1").arg(++n), x, 3690, x, 5580, kLight);

    d.onFormat = [this](Section &s) {
        const int r = row();
        // Rows count from 0 over the whole printout, so rows 9, 19 and 29 are the tall ones. This
        // matches the quotations only while each of them fills whole pages.
        const bool tenth = (r + 1) % kRowsPerPage == 0;
        // Height and bottom rule are set on each row, not just the tenth, because one section
        // serves all rows and would otherwise keep the tall row's state.
        s.height = tenth ? kTallRowHeight : kRowHeight;
        control(QStringLiteral("line")).visible = !tenth;
        if (rows().holdsNoRows())
            return;
        setText(QStringLiteral("fld項目"), cell(kItem, r));
        setText(QStringLiteral("fld材質"), cell(kMaterial, r));
        setText(QStringLiteral("fld顏色"), cell(kColour, r));
        setText(QStringLiteral("fld規格"), cell(kSize, r));
        setText(QStringLiteral("fld數量"), FormatAmount(cell(kQuantity, r)));
        setText(QStringLiteral("fld單位"), cell(kUnit, r));
        setText(QStringLiteral("fld單價"), FormatAmount(cell(kPrice, r)));
        setText(QStringLiteral("fld金額"), vb::Format(cell(kAmount, r), QStringLiteral("###,###,##0")));
        // Remark and totals are set without asking for the tenth row, since on a short row they
        // lie outside its height.
        setText(QStringLiteral("fld備註"), cell(kRemark, r));
        setText(QStringLiteral("fld合計"), total(vb::Val(cell(kTotal, r))));
        setText(QStringLiteral("fld稅額"), total(vb::Val(cell(kTax, r))));
        setText(QStringLiteral("fld總計"), total(vb::Val(cell(kGrandTotal, r))));
        // A quotation that goes on over the page keeps its totals for its last page.
        const bool continues = tenth && r + 1 < rowCount() && cell(kNumber, r + 1) == cell(kNumber, r);
        // Overwrites the totals just set, so it has to come after them. For a quotation of 20
        // rows, row 9 sees the same number in row 10 and is masked, while row 19 is followed by
        // another number or by the end and shows the amounts. The test against rowCount() keeps
        // the look ahead from passing the last row.
        if (continues) {
            setText(QStringLiteral("fld合計"), kHidden);
            setText(QStringLiteral("fld稅額"), kHidden);
            setText(QStringLiteral("fld總計"), kNextPage);
        }
        // The break makes every page begin at a multiple of ten, which the header handler needs to
        // take its values from the right quotation.
        if (tenth)
            s.breakAfter();
    };
}

QString rpt報價單1_xp::cell(int column, int row) const { return PrintCellText(rows(), column, row); }

// The name must match one given to a control in the constructor; the compiler does not check it.
void rpt報價單1_xp::setText(const QString &name, const QString &text) { control(name).text = text; }

// ---- the form's commands ------------------------------------------------------------------------

namespace {

// What every print of the quotations reads first: the rows, the company
// heading and the stamp, with the shared values set as the form's other
// printouts expect them. Nothing selected: rows.rowCount() is 0.
struct QuotePrintData {
    RowArray rows;
    CompanyHeading company;
    QByteArray stamp;
};

QuotePrintData readPrintData(const PrintSelection &selection)
{
    SharedValues &s = shared();
    s.PrintFrom = selection.from;
    s.PrintTo = selection.to;
    QuotePrintData data;
    data.rows = printRows(selection);
    // Heading and stamp are read even when no row was found; the caller tests the rows afterwards.
    data.company = RequireCompanyHeading();
    SetReportCompany(data.company);
    data.stamp = stampPicture();
    // The stamp goes to the printout as bytes; no picture file is written.
    s.QuoteSealReady = !data.stamp.isEmpty();
    // Cleared so that no picture path from an earlier printout stays beside the ready flag.
    s.QuoteSealFile.clear();
    return data;
}

}  // namespace

void PrintQuotes(QWidget *parent, bool preview, const PrintSelection &selection)
{
    GuardedPrint(
        [&](std::optional<WaitCursor> &wait) {
            const QuotePrintData data = readPrintData(selection);
            if (data.rows.rowCount() == 0) {
                // Ends the wait cursor before the message box waits for the user.
                wait.reset();
                MsgBox(kNothingMessage, vbInformation, QStringLiteral("訊息"));
                return;
            }
            // The report lives on the stack, so the preview has to be finished with it when
            // preview() returns; it does so by being modal.
            rpt報價單1_xp report(data.rows, data.company, data.stamp);
            wait.reset();
            if (preview)
                report.preview(parent);
            else
                report.print();
        },
        vbInformation, kPrintErrorTitle);
}

QString ProposedQuoteCsvFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // When Qt finds no documents folder the path is empty, and the proposal is then relative to
    // the current directory.
    return QDir(folder).filePath(QStringLiteral("報價單_") + TodayRoc() + QStringLiteral(".csv"));
}

void ExportQuotes(QWidget *parent, const PrintSelection &selection)
{
    GuardedPrint(
        [&](std::optional<WaitCursor> &wait) {
            // Read before the user is asked for a file name, so an empty selection ends without
            // the dialog. What gets written is the state at this moment, whatever changes while
            // the dialog is open.
            const RowArray rows = printRows(selection);
            wait.reset();
            if (rows.rowCount() == 0) {
                MsgBox(kNothingMessage, vbInformation, QStringLiteral("訊息"));
                return;
            }
            const QString path = chooseSaveFile(parent, {QStringLiteral("轉Excel檔"), ProposedQuoteCsvFile(),
                                                          QStringLiteral("CSV (*.csv)"), QStringLiteral("csv")});
            // An empty path means the dialog was cancelled, and the command ends without a
            // message.
            if (path.isEmpty())
                return;
            // Puts the wait cursor back for the writing. If writeCsv throws, the message of
            // success below is passed over and the error goes to GuardedPrint.
            wait.emplace();
            writeCsv(path, rows);
            wait.reset();
            MsgBox(kExportedMessage, vbInformation, QStringLiteral("訊息"));
        },
        vbInformation, kPrintErrorTitle);
}
