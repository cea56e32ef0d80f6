/*
 * Lays out and prints purchase orders on four sheets, a full page and a short one for each of two
 * kinds of order. Each constructor places named controls in a page header and a detail section,
 * and its format callbacks later fill them by name from the current row. The base class supplies
 * the header texts, the page-end handling and the tall last line that brings totals, remarks or
 * signatures into view. PrintPurchaseOrders pads the rows to the line count of the chosen sheet,
 * builds that sheet and previews or prints it.
 */
#include "purchasing/purchase_report.h"

#include "core/half_sheet_form.h"
#include "core/print_work.h"
#include "core/roc_dates.h"
#include "core/roster_heading.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/ui/msgbox.h"
#include "purchasing/purchase_print.h"

using namespace report;
using namespace purchaseprint;

namespace {

const QString kNextPage = QStringLiteral("接 下 頁");
const QString kPrintErrorTitle = QStringLiteral("錯誤印表");
// Rule thicknesses; the heavy one is used for the top rule of the column headings alone.
const int kLight = 15, kHeavy = 30;

// A quantity, price or amount as the sheets print it: through FormatAmount,
// empty when that reads "0".
QString amountText(const QString &value)
{
    // The test is on the formatted text, not on the number, so another spelling of zero would
    // still print.
    const QString text = FormatAmount(value);
    return text == QLatin1String("0") ? QString("") : text;
}

QString dateText(const QString &rocDate) { return ListDateText(rocDate); }

struct Column {
    const char *heading;
    int left, width;
};

// Column headings between two rules, and the detail line's rules at their edges.
void addColumns(Report &r, Section &header, Section &line, int headingTop, int headingBottom, int lineHeight,
                const std::vector<Column> &columns, const Font &font)
{
    int n = 0;
    // The columns must be listed from left to right and there must be at least one, as front() and
    // back() give the outer edges. On the full page these are 180 and 9990 + 1080 = 11070.
    const int left = columns.front().left;
    const int right = columns.back().left + columns.back().width;
    for (const Column &c : columns) {
        // The heading starts 45 below the upper rule and ends 15 above the lower one: between 3195
        // and 3615 it stands at 3240 and is 360 high, ending at 3600.
        Control &h = r.addLabel(header, QStringLiteral("lbl欄%1").arg(++n), QString::fromUtf8(c.heading), c.left,
                                headingTop + 45, c.width, headingBottom - headingTop - 60, font);
        h.align = Align::Center;
        h.wordWrap = false;
        h.shrinkToFit = true;
        r.addLine(header, QStringLiteral("LineHead%1").arg(n), c.left, headingTop, c.left, headingBottom, kLight);
        // The detail rules are as tall as an ordinary line, so on the page's taller last line they
        // stop above the page-end block.
        r.addLine(line, QStringLiteral("LineRow%1").arg(n), c.left, 0, c.left, lineHeight, kLight);
    }
    r.addLine(header, "LineHeadRight", right, headingTop, right, headingBottom, kLight);
    r.addLine(header, "LineHeadTop", left, headingTop, right, headingTop, kHeavy);
    r.addLine(header, "LineHeadBottom", left, headingBottom, right, headingBottom, kLight);
    r.addLine(line, "LineRowRight", right, 0, right, lineHeight, kLight);
    r.addLine(line, "LineRowBottom", left, lineHeight, right, lineHeight, kLight);
}

// Adds a field without text, which the format callbacks set by name later. It stays on one line
// and shrinks to fit, so that a long value keeps to its cell instead of wrapping into the line
// below.
Control &cellField(Report &r, Section &s, const char *name, int left, int top, int width, int height, const Font &font,
                   Align align = Align::Left)
{
    Control &c = r.addField(s, QString::fromUtf8(name), QString(), left, top, width, height, font);
    c.align = align;
    c.wordWrap = false;
    c.shrinkToFit = true;
    return c;
}

Control &caption(Report &r, Section &s, const char *name, const char *text, int left, int top, int width,
                 const Font &font)
{
    Control &c = r.addLabel(s, QString::fromUtf8(name), QString::fromUtf8(text), left, top, width, 300, font);
    c.wordWrap = false;
    return c;
}

// The company heading every sheet starts with.
void addCompany(Report &r, Section &h, int nameLeft, int nameWidth, const Font &nameFont, int captionLeft,
                int valueLeft, const char *addressCaption, const char *phoneCaption, const Font &lineFont)
{
    // Each caption gets the room from captionLeft to valueLeft, so its value starts where it ends;
    // 3330 and 4410 leave 1080. fld電話 takes the telephone and the fax together.
    r.addField(h, "fld公司名稱", QString(), nameLeft, 0, nameWidth, 540, nameFont).align = Align::Center;
    caption(r, h, "lbl通訊地址", addressCaption, captionLeft, 540, valueLeft - captionLeft, lineFont);
    cellField(r, h, "fld公司地址", valueLeft, 540, 6000, 270, lineFont);
    caption(r, h, "lbl電話", phoneCaption, captionLeft, 810, valueLeft - captionLeft, lineFont);
    cellField(r, h, "fld電話", valueLeft, 810, 6000, 270, lineFont);
}

// A header value with its caption before it.
struct HeaderValue {
    const char *label, *text, *field;
    int left, valueLeft, top, width;
    // The half sheets give no size, so their values print at 12 points beside captions of 11.
    double points = 12;
};

// Each value stands on its caption's row.
void addHeaderValues(Report &r, Section &h, const std::vector<HeaderValue> &values, double captionPoints,
                     int valueHeight)
{
    for (const HeaderValue &f : values) {
        caption(r, h, f.label, f.text, f.left, f.top, f.valueLeft - f.left, ming(captionPoints));
        cellField(r, h, f.field, f.valueLeft, f.top, f.width, valueHeight, ming(f.points));
    }
}

void addTitle(Report &r, Section &h, const char *text, int left, int width, const Font &font)
{
    // The text is 420 high and starts 60 below the top of its box, which leaves another 60 beneath
    // it: 1230 to 1650 inside 1170 to 1710.
    r.addLabel(h, "lbl標題", QString::fromUtf8(text), left, 1170 + 60, width, 420, font).align = Align::Center;
    r.addBox(h, "box標題", left, 1170, width, 540, kLight);
}

}  // namespace

QString PurchaseCopyLabels()
{
    const QString stars(25, QLatin1Char('*'));
    // U+3000 is the ideographic space, as wide as the Chinese characters beside it.
    const QString gap(6, QChar(0x3000));
    return stars + gap + QStringLiteral("（白）存根聯") + gap + QStringLiteral("（紅）會計聯") + gap + stars;
}

// ---- the shared walk ------------------------------------------------------------------------

PurchaseSheetReport::PurchaseSheetReport(const RowArray &sheetRows, const CompanyHeading &company, int linesPerPage)
    : m_company(company), m_lines(linesPerPage > 0 ? linesPerPage : 1)
{
    // m_lines is at least 1 by now, because the initializer turns a zero or negative line count
    // into 1.
    setRows(sheetRows);
}

QString PurchaseSheetReport::cell(int column, int row) const { return PrintCellText(rows(), column, row); }

// Finds the control by its name, so the names used in the format callbacks must match those given
// in the constructors exactly.
void PurchaseSheetReport::setText(const QString &name, const QString &text) { control(name).text = text; }

// Telephone and fax share one field with the fax caption between them; the caption prints even
// when the fax is empty.
void PurchaseSheetReport::showCompany(const QString &faxCaption)
{
    setText(QStringLiteral("fld公司名稱"), m_company.name);
    setText(QStringLiteral("fld公司地址"), m_company.address);
    setText(QStringLiteral("fld電話"), m_company.phone + faxCaption + m_company.fax);
}

// Prepares the current detail line and tells whether it has a row to show. A page's last line
// takes the greater height, which uncovers the page-end block, and breaks the page after itself.
// The height is set on each call because one section serves all lines; without that, the line
// after a page end would stay tall. The callbacks leave at once on false, before they touch a
// field.
bool PurchaseSheetReport::startLine(Section &s, int lineHeight, int lastLineHeight)
{
    const int r = row();
    const bool last = endsPage(r);
    s.height = last ? lastLineHeight : lineHeight;
    if (last)
        s.breakAfter();
    return !rows().holdsNoRows() && r < rowCount();
}

// Tells whether the next row belongs to the same order, by comparing column 0. With the keys A, A,
// B it is true for the first row, false for the second, and false for the third because no row
// follows. The last row therefore counts as the end of its order.
bool PurchaseSheetReport::continues(int r) const
{
    return r + 1 < rowCount() && cell(0, r + 1) == cell(0, r);
}

// dx shifts the whole header sideways: 0 on the purchase order, -90 on the product sheet, whose
// columns start at 90 instead of 180. The field names must stay in step with showFullPageHeader,
// which fills them.
void PurchaseSheetReport::addFullPageHeader(Section &h, int dx)
{
    addHeaderValues(*this, h, {{"lbl採購日期", "採購日期：", "fld採購日期", 270 + dx, 1530 + dx, 1800, 2200, 12},
                  {"lbl交貨日期", "交貨日期：", "fld交貨日期", 7830 + dx, 9090 + dx, 1800, 1980, 14},
                  {"lbl廠商名稱", "廠商名稱：", "fld廠商代號", 270 + dx, 1530 + dx, 2250, 1080, 12},
                  {"lbl採購單號", "採購單號：", "fld採購單號", 7830 + dx, 9090 + dx, 2250, 1980, 12},
                  {"lbl聯絡人", "聯  絡  人：", "fld聯絡人", 270 + dx, 1530 + dx, 2700, 2300, 12},
                  {"lbl傳真電話", "傳真電話：", "fld傳真電話", 3870 + dx, 5130 + dx, 2700, 2600, 12},
                  {"lbl聯絡電話", "聯絡電話：", "fld聯絡電話", 7830 + dx, 9090 + dx, 2700, 1980, 12}}, 12, 330);
    // The brackets close tightly around the vendor's name: the code field ends at 1530 + 1080 =
    // 2610, the name runs from 2790 to 7560, and the closing bracket ends at 7740, short of the
    // next caption at 7830.
    caption(*this, h, "lbl左括號", "[", 2610 + dx, 2250, 180, ming(12));
    cellField(*this, h, "fld廠商全銜", 2790 + dx, 2250, 4770, 330, ming(14));
    caption(*this, h, "lbl右括號", "]", 7560 + dx, 2250, 180, ming(12));
}

// Fills the header from the order on the current row, taking the column positions from the caller
// because the row sets differ. The company lines are set first, so they print even when there are
// no rows; the order's fields then keep their empty text.
void PurchaseSheetReport::showFullPageHeader(const HeaderColumns &c)
{
    showCompany(QStringLiteral("　傳真："));
    if (rows().holdsNoRows())
        return;
    // A negative current row is raised to 0, so a header formatted before the first detail line
    // shows the first row's order.
    const int r = qMax(row(), 0);
    setText(QStringLiteral("fld採購日期"), dateText(cell(c.date, r)));
    setText(QStringLiteral("fld交貨日期"), dateText(cell(c.delivery, r)));
    setText(QStringLiteral("fld廠商代號"), cell(c.vendorCode, r));
    setText(QStringLiteral("fld廠商全銜"), cell(c.vendorName, r));
    setText(QStringLiteral("fld採購單號"), cell(c.number, r));
    setText(QStringLiteral("fld聯絡人"), cell(c.contact, r));
    setText(QStringLiteral("fld傳真電話"), cell(c.fax, r));
    setText(QStringLiteral("fld聯絡電話"), cell(c.phone, r));
}

// The half sheets' counterpart of showFullPageHeader. Vendor code and name go into one field,
// parted by a full-width blank. c.contact is not read here, so the callers can pass -1 for it.
void PurchaseSheetReport::showHalfSheetHeader(const HeaderColumns &c)
{
    showCompany(QStringLiteral("　傳真: "));
    if (rows().holdsNoRows())
        return;
    const int r = qMax(row(), 0);
    setText(QStringLiteral("fld廠商"), cell(c.vendorCode, r) + QChar(0x3000) + cell(c.vendorName, r));
    setText(QStringLiteral("fld採購單號"), cell(c.number, r));
    setText(QStringLiteral("fld採購日期"), dateText(cell(c.date, r)));
    setText(QStringLiteral("fld聯絡電話"), cell(c.phone, r));
    setText(QStringLiteral("fld傳真號碼"), cell(c.fax, r));
    setText(QStringLiteral("fld交貨日期"), dateText(cell(c.delivery, r)));
}

// Places two signature columns, with the confirmation row 720 below the first. Without `buyer` the
// field fld買方 is not created, so a sheet that passes false must not set it.
void PurchaseSheetReport::addSignatures(Section &d, int left, int right, int top, bool buyer)
{
    caption(*this, d, "lbl買方", "買　方", left, top, 1080, ming(12));
    if (buyer)
        cellField(*this, d, "fld買方", left + 1170, top, 3000, 330, ming(12));
    caption(*this, d, "lbl廠商", "廠　商", right, top, 1080, ming(12));
    caption(*this, d, "lbl確認1", "確　認", left, top + 720, 1080, ming(12));
    caption(*this, d, "lbl確認2", "確　認", right, top + 720, 1080, ming(12));
}

// ---- rpt採購單: the full page ---------------------------------------------------------------

rpt採購單::rpt採購單(const RowArray &sheetRows, const CompanyHeading &company)
    : PurchaseSheetReport(sheetRows, company, kFullPageLines)
{
    setTitle(QStringLiteral("原物料採購單"));
    onReportStart = [this] { setPage(1, 1, 300, 500, 200, 0); };
    // The last line must hold the whole page-end block, whose lowest caption ends at 4320 + 720 +
    // 300 = 5340. A full page adds up to 3615 + 14 × 380 + 5670 = 14605, so a change to a height
    // or to the line count has to be checked against the paper.
    const int kLine = 380, kLastLine = 5670;

    Section &h = pageHeader();
    h.height = 3615;
    addCompany(*this, h, 180, 10890, kai(20), 3330, 4410, "通訊地址：", "電話：", ming(10));
    addTitle(*this, h, "原物料採購單", 4320, 2610, kai(18));
    addFullPageHeader(h, 0);

    Section &d = detail();
    d.height = kLine;
    // The headings end at 3615, the height of the header section, so their rules meet those of the
    // first detail line.
    addColumns(*this, h, d, 3195, 3615, kLine,
               {{"項次", 180, 540},
                {"物料代號", 720, 1350},
                {"物　　料　　名　　稱", 2070, 3240},
                {"規　格", 5310, 1530},
                {"數 量", 6840, 810},
                {"單位", 7650, 540},
                {"單 價", 8190, 900},
                {"金 額", 9090, 900},
                {"備　註", 9990, 1080}},
               ming(12));
    cellField(*this, d, "fld序", 180, 60, 540, 280, ming(12), Align::Center);
    cellField(*this, d, "fld物料代號", 810, 60, 1260, 280, ming(11), Align::Center);
    cellField(*this, d, "fld物料名稱", 2160, 60, 3150, 280, ming(11));
    cellField(*this, d, "fld規格", 5400, 60, 1440, 280, ming(11));
    // Right-aligned numbers stop 90 short of the column's right rule: 6840 + 720 = 7560, against a
    // rule at 7650.
    cellField(*this, d, "fld數量", 6840, 60, 720, 280, ming(11), Align::Right);
    cellField(*this, d, "fld單位", 7650, 60, 540, 280, ming(11), Align::Center);
    cellField(*this, d, "fld單價", 8190, 60, 810, 280, ming(11), Align::Right);
    cellField(*this, d, "fld金額", 9090, 60, 810, 280, ming(11), Align::Right);
    cellField(*this, d, "fld備註", 10080, 60, 990, 280, ming(11));
    // The page-end block, below the line: only the page's last line is tall enough to show it.
    caption(*this, d, "lbl合計", "合　計：", 270, 495, 1080, ming(12));
    cellField(*this, d, "fld合計", 1350, 495, 3000, 330, ming(14));
    caption(*this, d, "lbl備註", "備　註：", 270, 990, 1080, ming(12));
    // The temporary byte array lives until the call is over, long enough for cellField to turn the
    // name into a QString. The eight remarks end at 990 + 360 × 7 + 330 = 3840, above the
    // signatures at 4320.
    for (int i = 0; i < 8; ++i)
        cellField(*this, d, QStringLiteral("fld備註%1").arg(i + 1).toUtf8().constData(), 1350, 990 + 360 * i, 9720,
                  330, ming(12));
    addSignatures(d, 270, 5670, 4320, true);

    h.onFormat = [this](Section &) {
        // The values are matched by position, so they must keep the member order of HeaderColumns,
        // with the number after the vendor's name and the fax before the telephone.
        showFullPageHeader({kDate, kDeliveryDate, kVendorCode, kVendorName, kNumber, kContact, kFax, kPhone});
    };
    // The heights are captured by value because the callback runs after the constructor has
    // returned.
    d.onFormat = [this, kLine, kLastLine](Section &s) {
        if (!startLine(s, kLine, kLastLine))
            return;
        const int r = row();
        setText(QStringLiteral("fld序"), cell(kLineNo, r));
        setText(QStringLiteral("fld物料代號"), cell(kCode, r));
        setText(QStringLiteral("fld物料名稱"), cell(kName, r));
        setText(QStringLiteral("fld規格"), cell(kSpec, r));
        setText(QStringLiteral("fld數量"), amountText(cell(kQuantity, r)));
        setText(QStringLiteral("fld單位"), cell(kUnit, r));
        setText(QStringLiteral("fld單價"), amountText(cell(kPrice, r)));
        setText(QStringLiteral("fld金額"), amountText(cell(kAmount, r)));
        setText(QStringLiteral("fld備註"), cell(kRemark, r));
        // The total comes ready from the row and is not summed here. It is set on every line but
        // lies at 495, below an ordinary line's 380, so it shows at the page end alone. An order
        // of 20 lines takes two pages: the first ends at row 14 with row 15 still in the same
        // order and prints the next-page text, the second prints the total.
        setText(QStringLiteral("fld合計"), endsPage(r) && continues(r)
                                               ? kNextPage
                                               : vb::Format(vb::Val(cell(kTotal, r)), QStringLiteral("###,###,##0")));
        // kRemark1 + i reads columns 18 to 25.
        for (int i = 0; i < 8; ++i)
            setText(QStringLiteral("fld備註%1").arg(i + 1), cell(kRemark1 + i, r));
        setText(QStringLiteral("fld買方"), cell(kBuyer, r));
    };
}

// ---- rpt採購單2_xp: the half sheet ------------------------------------------------------------

namespace {

const int kHalfWidth = 12240, kHalfHeight = 7920;

// A header value's places on the half sheet: caption, value and its width.
struct HalfSheetPlace {
    int left, valueLeft, width;
};

// The half sheets' header values: vendor, number and date on the first row,
// telephone, fax and delivery date on the second.
void addHalfSheetHeader(Report &r, Section &h, const HalfSheetPlace (&first)[3], int firstTop,
                        const HalfSheetPlace (&second)[3], int secondTop)
{
    const auto value = [](const char *label, const char *text, const char *field, const HalfSheetPlace &p, int top) {
        return HeaderValue{label, text, field, p.left, p.valueLeft, top, p.width};
    };
    // Captions and fields are created under the names showHalfSheetHeader fills, so the two have
    // to change together.
    addHeaderValues(r, h, {value("lbl廠商名稱", "廠商名稱：", "fld廠商", first[0], firstTop),
                           value("lbl採購單號", "採購單號：", "fld採購單號", first[1], firstTop),
                           value("lbl採購日期", "採購日期：", "fld採購日期", first[2], firstTop),
                           value("lbl聯絡電話", "聯絡電話：", "fld聯絡電話", second[0], secondTop),
                           value("lbl傳真號碼", "傳真號碼：", "fld傳真號碼", second[1], secondTop),
                           value("lbl交貨日期", "交貨日期：", "fld交貨日期", second[2], secondTop)},
                    11, 300);
}

// The half sheets' signature row and copy labels under a page's last line.
void addHalfSheetEnd(Report &r, Section &d, int formNumberTop, bool buyer)
{
    // Everything here starts at 450 or lower, under the 445 of an ordinary line, and ends at 1260
    // + 300 = 1560, within the 1620 of a page's last line.
    caption(r, d, "lbl買方確認", "買方確認：", 270, 720, 1080, ming(11));
    if (buyer)
        cellField(r, d, "fld買方", 1350, 720, 3000, 300, ming(11));
    caption(r, d, "lbl廠商確認", "廠商確認：", 5670, 720, 1080, ming(11));
    // Right-aligned up to the copy-label row's right edge.
    r.addLabel(d, "lbl表單編號", QStringLiteral("表單編號：採購-01"), 9270, formNumberTop, 11160 - 9270, 300, ming(10))
        .align = Align::Right;
    Control &copies = r.addLabel(d, "lbl聯別", PurchaseCopyLabels(), 270, 1260, 10890, 300, ming(10));
    copies.align = Align::Center;
    copies.wordWrap = false;
    copies.shrinkToFit = true;
}

}  // namespace

rpt採購單2_xp::rpt採購單2_xp(const RowArray &sheetRows, const CompanyHeading &company, const QString &halfSheetPaper)
    : PurchaseSheetReport(sheetRows, company, kHalfSheetLines)
{
    setTitle(QStringLiteral("原物料採購單"));
    UseHalfSheetPaper(*this, kHalfWidth, kHalfHeight, halfSheetPaper);
    // A page adds up to 2895 + 5 × 445 + 1620 = 6740, which leaves 1180 of the sheet's 7920 for
    // the margins.
    const int kLine = 445, kLastLine = 1620;

    Section &h = pageHeader();
    h.height = 2895;
    addCompany(*this, h, 180, 10980, ming(20), 3420, 4410, "通訊地址:", "電話:", ming(11));
    addTitle(*this, h, "原物料採購單", 4500, 2340, ming(16));
    // One set of places serves both rows, so telephone, fax and delivery date stand right under
    // vendor, number and date.
    const HalfSheetPlace places[3] = {{270, 1350, 4100}, {5490, 6570, 1950}, {8550, 9630, 1500}};
    addHalfSheetHeader(*this, h, places, 1830, places, 2155);

    Section &d = detail();
    d.height = kLine;
    // addColumns puts the heading text 45 below the upper rule, so 2600 - 45 brings the text to
    // 2600.
    addColumns(*this, h, d, 2600 - 45, 2895, kLine,
               {{"物  料  代  號", 180, 1710},
                {"物　　料　　名　　稱", 1890, 3240},
                {"規　　格", 5130, 1530},
                {"數  量", 6660, 810},
                {"單位", 7470, 540},
                {"單  價", 8010, 810},
                {"小  計", 8820, 810},
                {"備　     註", 9630, 1530}},
               ming(11));
    cellField(*this, d, "fld物料代號", 225, 110, 1665, 280, ming(11));
    cellField(*this, d, "fld物料名稱", 1935, 110, 3195, 280, ming(11));
    cellField(*this, d, "fld規格", 5175, 110, 1485, 280, ming(11));
    cellField(*this, d, "fld數量", 6660, 110, 810, 280, ming(11), Align::Center);
    cellField(*this, d, "fld單位", 7470, 110, 540, 280, ming(11), Align::Center);
    cellField(*this, d, "fld單價", 8010, 110, 810, 280, ming(11), Align::Center);
    cellField(*this, d, "fld小計", 8820, 110, 810, 280, ming(11), Align::Center);
    cellField(*this, d, "fld備註", 9675, 110, 1485, 280, ming(11));
    addHalfSheetEnd(*this, d, 495, true);

    h.onFormat = [this](Section &) {
        showHalfSheetHeader({kDate, kDeliveryDate, kVendorCode, kVendorName, kNumber, -1, kFax, kPhone});
    };
    // This layout has no total field, so an order that runs over several pages needs no next-page
    // text.
    d.onFormat = [this, kLine, kLastLine](Section &s) {
        if (!startLine(s, kLine, kLastLine))
            return;
        const int r = row();
        setText(QStringLiteral("fld物料代號"), cell(kCode, r));
        setText(QStringLiteral("fld物料名稱"), cell(kName, r));
        setText(QStringLiteral("fld規格"), cell(kSpec, r));
        setText(QStringLiteral("fld數量"), amountText(cell(kQuantity, r)));
        setText(QStringLiteral("fld單位"), cell(kUnit, r));
        setText(QStringLiteral("fld單價"), amountText(cell(kPrice, r)));
        setText(QStringLiteral("fld小計"), amountText(cell(kAmount, r)));
        setText(QStringLiteral("fld備註"), cell(kRemark, r));
        setText(QStringLiteral("fld買方"), cell(kBuyer, r));
    };
}

// ---- rpt產品採購單: the work orders' full sheet -------------------------------------------------

namespace {

// Positions of 產品採購單.
enum ProductColumn {
    // pTerms and pRemarks each begin a run of eight columns, 18 to 25 and 28 to 35. pKey is what
    // decides whether a page continues the same order, while pNumber is the number that prints.
    pKey = 0, pDate = 1, pDelivery = 2, pVendorCode = 3, pVendorName = 4, pContact = 5, pFax = 6, pPhone = 7,
    pLineNo = 8, pSize = 10, pQuantity = 11, pUnit = 12, pPrice = 13, pAmount = 14, pRemark = 15, pTerms = 18,
    pProduct = 26, pNumber = 27, pRemarks = 28
};
// Positions of 產品採購單2.
enum ProductColumn2 {
    // The order differs from 產品採購單: here the telephone comes before the fax and the date is at 17,
    // so rows read for one sheet cannot be shown on the other.
    qKey = 0, qDelivery = 1, qVendorCode = 3, qVendorName = 4, qPhone = 5, qFax = 6, qProduct = 7, qSize = 8,
    qQuantity = 9, qUnit = 10, qPrice = 11, qAmount = 12, qRemark = 13, qName = 15, qNumber = 16, qDate = 17
};

// The blank stays when the first part is empty, so the second keeps its place.
QString joined(const QString &first, const QString &second) { return first + QLatin1Char(' ') + second; }

}  // namespace

rpt產品採購單::rpt產品採購單(const RowArray &sheetRows, const CompanyHeading &company)
    : PurchaseSheetReport(sheetRows, company, productsheets::kFullSheetLines)
{
    setTitle(QStringLiteral("成品採購單"));
    // The printer's own paper.
    onReportStart = [this] {
        setPage(1, pageSetup().paperSize, 300, 500, 200, 0);
        // The running total restarts with the report, so that a further run of the same object
        // does not add to the sum left by the one before.
        m_total = 0;
    };
    // The last line holds remarks, terms and signatures; the lowest caption ends at 5940 + 720 +
    // 300 = 6960, within 7290.
    const int kLine = 375, kLastLine = 7290;

    Section &h = pageHeader();
    h.height = 3615;
    addCompany(*this, h, 90, 10890, kai(22), 3240, 4320, "通訊地址：", "電話：", ming(10));
    addTitle(*this, h, "成品採購單", 4500, 2040, kai(18));
    addFullPageHeader(h, -90);

    Section &d = detail();
    d.height = kLine;
    addColumns(*this, h, d, 3195, 3615, kLine,
               {{"項次", 90, 540},
                {"品             名             規             格", 630, 4590},
                {"數  量", 5220, 990},
                {"單位", 6210, 540},
                {"單  價", 6750, 1080},
                {"金　額", 7830, 990},
                {"備　　　註", 8820, 2160}},
               ming(12));
    cellField(*this, d, "fld序", 90, 45, 540, 290, ming(12), Align::Center);
    cellField(*this, d, "fld品名規格", 690, 45, 4470, 290, ming(12));
    cellField(*this, d, "fld數量", 5220, 45, 930, 290, ming(12), Align::Right);
    cellField(*this, d, "fld單位", 6210, 45, 540, 290, ming(12), Align::Center);
    cellField(*this, d, "fld單價", 6750, 45, 1020, 290, ming(12), Align::Right);
    cellField(*this, d, "fld金額", 7830, 45, 930, 290, ming(12), Align::Right);
    cellField(*this, d, "fld備註", 8880, 45, 2040, 290, ming(12));
    caption(*this, d, "lbl合計", "合　　計：", 180, 495, 1260, ming(12));
    cellField(*this, d, "fld合計", 1440, 495, 3000, 330, ming(14));
    caption(*this, d, "lbl備", "備", 90, 1260, 360, ming(12));
    caption(*this, d, "lbl註", "註", 90, 1890, 360, ming(12));
    // The remarks fill two columns row by row. For i = 5, the sixth remark, the left edge is 5940
    // and the top 990 + 360 × 2 = 1710.
    for (int i = 0; i < 8; ++i)
        cellField(*this, d, QStringLiteral("fld備註%1").arg(i + 1).toUtf8().constData(), i % 2 == 0 ? 720 : 5940,
                  990 + 360 * (i / 2), 5025, 330, ming(12));
    const char *terms[] = {"交", "易", "條", "件"};
    // Four single characters, 630 apart, form an upright caption beside the eight terms, which run
    // from 2610 to 5460.
    for (int i = 0; i < 4; ++i)
        caption(*this, d, QStringLiteral("lbl條件%1").arg(i + 1).toUtf8().constData(), terms[i], 90, 2880 + 630 * i,
                360, ming(12));
    for (int i = 0; i < 8; ++i)
        cellField(*this, d, QStringLiteral("fld交易條件%1").arg(i + 1).toUtf8().constData(), 720, 2610 + 360 * i,
                  10260, 330, ming(12));
    addSignatures(d, 180, 5580, 5940, false);

    h.onFormat = [this](Section &) {
        showFullPageHeader({pDate, pDelivery, pVendorCode, pVendorName, pNumber, pContact, pFax, pPhone});
    };
    d.onFormat = [this, kLine, kLastLine](Section &s) {
        if (!startLine(s, kLine, kLastLine))
            return;
        const int r = row();
        setText(QStringLiteral("fld序"), cell(pLineNo, r));
        setText(QStringLiteral("fld品名規格"), joined(cell(pProduct, r), cell(pSize, r)));
        setText(QStringLiteral("fld數量"), amountText(cell(pQuantity, r)));
        setText(QStringLiteral("fld單位"), cell(pUnit, r));
        setText(QStringLiteral("fld單價"), amountText(cell(pPrice, r)));
        setText(QStringLiteral("fld金額"), amountText(cell(pAmount, r)));
        setText(QStringLiteral("fld備註"), cell(pRemark, r));
        // The total is summed as the lines are formatted, so each row has to be formatted once and
        // in order; a row formatted twice would count twice.
        m_total += vb::Val(cell(pAmount, r));
        setText(QStringLiteral("fld合計"), vb::Format(m_total, QStringLiteral("###,###,##0")));
        for (int i = 0; i < 8; ++i) {
            setText(QStringLiteral("fld備註%1").arg(i + 1), cell(pRemarks + i, r));
            setText(QStringLiteral("fld交易條件%1").arg(i + 1), cell(pTerms + i, r));
        }
        // Handles a page end with more rows to come. If the order goes on, the text replaces the
        // total and m_total is kept, so amounts of 300 on one page and 50 on the next end in 350.
        // If another order follows, its sum starts from 0, after this order's total has already
        // been set above. The reset happens at page ends alone, so each order has to begin on a
        // new page. After the last row the total simply stands.
        if (endsPage(r) && r + 1 < rowCount()) {
            if (continues(r))
                setText(QStringLiteral("fld合計"), kNextPage);
            else
                m_total = 0;
        }
    };
}

// ---- rpt產品採購單2: the work orders' short sheet -----------------------------------------------

rpt產品採購單2::rpt產品採購單2(const RowArray &sheetRows, const CompanyHeading &company)
    : PurchaseSheetReport(sheetRows, company, productsheets::kHalfSheetLines)
{
    setTitle(QStringLiteral("成品採購單"));
    const int kWidth = 17008, kHeight = 7936;
    // Width and height are captured by value, as this runs when the report starts and the
    // constructor's locals are gone by then.
    onReportStart = [this, kWidth, kHeight] {
        setPage(1, 256, 200, 300, 400, 200);
        pageSetup().paperWidth = kWidth;
        pageSetup().paperHeight = kHeight;
    };
    const int kLine = 445, kLastLine = 1620;

    Section &h = pageHeader();
    h.height = 2895;
    addCompany(*this, h, 180, 10980, kai(22), 3420, 4410, "通訊地址:", "電話:", ming(11));
    addTitle(*this, h, "成品採購單", 4770, 1800, kai(16));
    addHalfSheetHeader(*this, h, {{360, 1440, 3700}, {5220, 6300, 2200}, {8550, 9630, 1500}}, 1785,
                       {{375, 1440, 3700}, {5220, 6300, 2200}, {8550, 9630, 1500}}, 2100);

    Section &d = detail();
    d.height = kLine;
    // The top is lowered by 45 for the same reason as on the other half sheet: the heading text
    // lands on 2520.
    addColumns(*this, h, d, 2520 - 45, 2895, kLine,
               {{"產品代號", 180, 1710},
                {"品　　　名　　　規　　　格", 1890, 4050},
                {"數  量", 5940, 900},
                {"單位", 6840, 540},
                {"單  價", 7380, 1080},
                {"小  計", 8460, 990},
                {"備　     　註", 9450, 1710}},
               ming(11));
    cellField(*this, d, "fld產品代號", 190, 110, 1690, 280, ming(11));
    cellField(*this, d, "fld品名規格", 1980, 110, 3920, 280, ming(11));
    cellField(*this, d, "fld數量", 5940, 110, 900, 280, ming(11), Align::Center);
    cellField(*this, d, "fld單位", 6840, 110, 540, 280, ming(11), Align::Center);
    cellField(*this, d, "fld單價", 7380, 110, 1080, 280, ming(11), Align::Center);
    cellField(*this, d, "fld小計", 8460, 110, 990, 280, ming(11), Align::Center);
    cellField(*this, d, "fld備註", 9540, 110, 1600, 280, ming(11));
    addHalfSheetEnd(*this, d, 450, false);

    h.onFormat = [this](Section &) {
        showHalfSheetHeader({qDate, qDelivery, qVendorCode, qVendorName, qNumber, -1, qFax, qPhone});
    };
    d.onFormat = [this, kLine, kLastLine](Section &s) {
        if (!startLine(s, kLine, kLastLine))
            return;
        const int r = row();
        // Numbers as the saved query delivers them.
        const QString quantity = cell(qQuantity, r), price = cell(qPrice, r);
        setText(QStringLiteral("fld產品代號"), cell(qProduct, r));
        setText(QStringLiteral("fld品名規格"), joined(cell(qName, r), cell(qSize, r)));
        // Quantity and price are compared as text, so just "0" and "0.000" are blanked; a price of
        // "0.00" would print. The amount below goes out unchanged.
        setText(QStringLiteral("fld數量"), quantity == QLatin1String("0") ? QString("") : quantity);
        setText(QStringLiteral("fld單位"), cell(qUnit, r));
        setText(QStringLiteral("fld單價"), price == QLatin1String("0.000") ? QString("") : price);
        setText(QStringLiteral("fld小計"), cell(qAmount, r));
        setText(QStringLiteral("fld備註"), cell(qRemark, r));
    };
}

// Any value other than Full gives the short sheet. The caller must pass rows laid out for that
// same sheet, because the two read their columns by different positions. The caller owns the
// report returned.
std::unique_ptr<Report> MakeProductPurchaseSheet(productsheets::PurchaseSheet sheet, const RowArray &rows,
                                                 const CompanyHeading &company)
{
    if (sheet == productsheets::PurchaseSheet::Full)
        return std::make_unique<rpt產品採購單>(rows, company);
    return std::make_unique<rpt產品採購單2>(rows, company);
}

// ---- the form's print run --------------------------------------------------------------------

void PrintPurchaseOrders(QWidget *parent, bool preview, bool halfSheet, const PrintSelection &selection)
{
    GuardedPrint(
        [&](std::optional<WaitCursor> &wait) {
            SharedValues &s = shared();
            // The line count has to be the one the chosen sheet's constructor uses, 6 or 15, and
            // must be set before printRows pads the orders with it. Otherwise page ends would no
            // longer fall on an order's last padded row.
            s.PurchaseLinesPerPage = qint16(halfSheet ? kHalfSheetLines : kFullPageLines);
            const RowArray rows = printRows(selection, s.PurchaseLinesPerPage);
            const CompanyHeading company = RequireCompanyHeading();
            SetReportCompany(company);
            s.HalfSheetPaperSize = readHalfSheetPaperSize().value_or(QString(""));
            if (rows.rowCount() == 0) {
                // reset() ends the wait cursor right away instead of when the print run is over,
                // so that it is gone while the message waits for an answer.
                wait.reset();
                MsgBox(kNothingMessage, vbInformation, QStringLiteral("訊息"));
                return;
            }
            // The report is destroyed when this function object returns, so preview and print must
            // be finished with it by the time they come back.
            std::unique_ptr<Report> report;
            if (halfSheet)
                report = std::make_unique<rpt採購單2_xp>(rows, company, s.HalfSheetPaperSize);
            else
                report = std::make_unique<rpt採購單>(rows, company);
            wait.reset();
            if (preview)
                report->preview(parent);
            else
                report->print();
        },
        vbInformation, kPrintErrorTitle);
}
