/*
 * Lays out a work order's two tickets, the work ticket and the print ticket, and runs the print
 * commands for them and for the purchase sheets. A command turns a selection into rows, stops with
 * a message when there are none, and otherwise builds a report to preview or print. The report
 * constructors place controls at fixed positions and install format handlers, which fill the
 * unbound fields from the current order during layout. Ganged items and outsourcing lines are
 * indexed by order number and handed to sub-reports one page at a time; a member keeps the place
 * between passes and returns to 0 for the next order.
 */
#include "sales/workorder_tickets.h"

#include <optional>

#include "core/roster_heading.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "masters/memo_reports.h"
#include "platform/db/db.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"

using namespace report;
using namespace ticketprint;

namespace {

const QString kPrintErrorTitle = QStringLiteral("印表錯誤");
// Stands in the print ticket's cost total box on every page of an order but its last.
const QString kNextPage = QStringLiteral("接  下  頁");

// The grid of the tickets' rows: three caption and value pairs.
const int kCaption1 = 90, kValue1 = 1440, kCaption2 = 3780, kValue2 = 5130, kCaption3 = 7380, kValue3 = 8730;
// Positions and sizes are in twips. A caption cell of 1260 ends on a rule (90 + 1260 = 1350, 3780
// + 1260 = 5040, 7380 + 1260 = 8640) and its value starts 90 further on. The last value box, 8730
// + 2250, ends at kRight.
const int kCaptionWidth = 1260, kRight = 10980;
const int kMark = 360;  // side of a mark box
// A box that would end where the next box starts gives up this much of its
// width, so that their texts do not run together.
const int kApart = 45;
// A text whose box starts on a rule or on a box's edge is set this far
// inside it, clear of it.
const int kClear = 45;

Font caption() { return ming(14, true); }

Control &addCaption(Report &r, Section &s, const QString &text, int left, int top, int width = kCaptionWidth,
                    const Font &font = caption())
{
    // The control's name comes from its text without half-width blanks, full-width blanks (U+3000)
    // and the full-width colon (U+FF1A): "開單日期：" gives "lbl開單日期". Captions with equal text, such
    // as the several "cm", share a name, so look a caption up by name only where its text occurs
    // once in the report.
    QString name = text;
    name.remove(QLatin1Char(' ')).remove(QChar(0x3000)).remove(QChar(0xFF1A));
    return r.addLabel(s, QStringLiteral("lbl") + name, text, left, top, width, 360, font);
}

// A caption of the grid fills its cell and stands in its middle, clear of
// the rules on either side.
void addCellCaption(Report &r, Section &s, const QString &text, int left, int top)
{
    addCaption(r, s, text, left, top).align = Align::Center;
}

// A mark box: a square with its "V" field on top and its caption's box
// starting at its edge; the caption's text keeps clear of the edge.
void addMark(Report &r, Section &s, const QString &name, int left, int top, const QString &text, bool bold,
             int captionWidth = 0)
{
    // The square and the field on it are two controls: the square is called name + "框", the field
    // has the plain name. The field is bound to no column, so it stays empty until a format
    // handler writes the "V" into it by that name.
    r.addBox(s, name + QStringLiteral("框"), left, top, kMark, kMark);
    r.addField(s, name, QString(), left, top, kMark, kMark, ming(12, bold)).align = Align::Center;
    // Without a given width the caption gets 290 twips a character, but at least 720: "方型圓角" gets
    // 4 × 290 = 1160, "圓型" gets 720 instead of 580. An empty text adds no caption at all.
    if (!text.isEmpty())
        addCaption(r, s, text, left + kMark, top, captionWidth > 0 ? captionWidth : qMax(720, int(text.size()) * 290))
            .insetLeft = kClear;
}

// The eight remark lines of a ticket read in one size: one long remark sets
// them all smaller.
void remarksInOneSize(Report &r)
{
    // The fields are looked up by name, so fld備註1 to fld備註8 must have been added before this is
    // called.
    for (int i = 1; i <= 8; ++i)
        r.control(QStringLiteral("fld備註%1").arg(i)).shrinkGroup = QStringLiteral("備註");
}

// One-line boxes: a long text is set smaller rather than broken in two.
void fitOnOneLine(Section &band)
{
    // Works on the controls the band holds at the time of the call, so it comes after the band's
    // texts have been added. Titles 540 high are over the 420 limit and stay out of the loop
    // below.
    ShrinkFieldsToFit(band);
    for (Control &c : band.controls)
        if ((c.kind == ControlKind::Field || c.kind == ControlKind::Label) && c.height <= 420) {
            c.wordWrap = false;
            c.shrinkToFit = true;
        }
}

// A date "1151213" as "115/12/13".
QString dateText(const QString &roc) { return MemoListDate(vb::Trim(roc)); }

// The number text of a value's leading number, formatted as an amount.
QString amountText(const QString &text) { return FormatAmount(vb::NumberText(vb::Val(text))); }

// Row indices of each order in rows ordered by order (column `column`).
std::map<QString, std::vector<int>> rowsByOrder(const RowArray &rows, const QString &column)
{
    // Gives, under the trimmed order number, the indices of its rows in ascending order, so an
    // order's lines keep the sequence in which they were read. When the column is missing or there
    // are no rows the map is empty, and the tickets then find no lines for any order.
    std::map<QString, std::vector<int>> out;
    const int c = rows.columnIndex(column);
    if (c < 0 || rows.holdsNoRows())
        return out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out[vb::Trim(rows(c, r).toString())].push_back(r);
    return out;
}

// The rows `picked` of `rows`, same columns.
RowArray subset(const RowArray &rows, const std::vector<int> &picked)
{
    // Starts with no rows but the full column count, and takes over the column names as well: the
    // sub-reports' fields find their values by column name. The indices must be valid rows of the
    // source, as those from rowsByOrder are.
    RowArray out(rows.columnCount(), 0);
    out.columns = rows.columns;
    for (int r : picked) {
        std::vector<QVariant> values;
        values.reserve(static_cast<size_t>(rows.columnCount()));
        for (int c = 0; c < rows.columnCount(); ++c)
            values.push_back(rows(c, r));
        out.appendRow(values);
    }
    return out;
}

}  // namespace

QString TicketDieSize(const QString &size1, const QString &size2)
{
    // Blank only when both sizes are blank. With one of them missing, the other is still printed
    // and the blank one is read as 0: "120" and "" give "120 X 0".
    if (vb::Trim(size1).isEmpty() && vb::Trim(size2).isEmpty())
        return QString("");
    return vb::NumberText(vb::Val(size1)) + QStringLiteral(" X ") + vb::NumberText(vb::Val(size2));
}

// ---- the work ticket ----------------------------------------------------------------------------

namespace {
const int kGangRows = 25;  // the ganged items' table is ruled down to this many rows
// Heights of the ganged items' headings, rows and closing rule.
const int kGangHead = 405, kGangRow = 402, kGangFoot = 45;
// The rows an A4 page less its margins (16,838 − 2 × 500 twips) holds under
// the headings: 38. The items of a longer order go on on further pages.
const int kGangRowsPerPage = (16838 - 2 * 500 - kGangHead - kGangFoot) / kGangRow;
}

rpt工作傳票合版::rpt工作傳票合版(const RowArray &rows, int padTo)
{
    // Blank rows carry the ruled table down to padTo rows: 3 items with padTo 25 get 22 empty
    // rows. A list without items is not padded, and a padTo of 0, or one not above the row count,
    // adds nothing.
    RowArray padded = rows;
    if (!rows.holdsNoRows() && rows.rowCount() > 0)
        for (int n = rows.rowCount(); n < padTo; ++n)
            padded.appendRow(std::vector<QVariant>(static_cast<size_t>(rows.columnCount())));
    setRows(padded);

    Section &h = reportHeader();
    h.height = kGangHead;
    // Clear of the body's closing rule just above them.
    addLabel(h, "Label1", QStringLiteral("產品代號"), 90, 45, 2430, 345, caption()).align = Align::Center;
    addLabel(h, "Label2", QStringLiteral("品　　名"), 2520, 45, 6030, 345, caption()).align = Align::Center;
    addLabel(h, "Label3", QStringLiteral("數　　量"), 8550, 45, 2430, 345, caption()).align = Align::Center;
    fitOnOneLine(h);
    addLine(h, "Line1", 90, 390, kRight, 390);
    // The x positions are the edges of the heading boxes (90 + 2430 = 2520, 2520 + 6030 = 8550,
    // 8550 + 2430 = 10980). The same four stand again in the detail band, so a column is moved in
    // both lists.
    int n = 0;
    for (int x : {90, 2520, 8550, kRight})
        addLine(h, QStringLiteral("LineHead%1").arg(++n), x, 0, x, 405);

    Section &d = detail();
    // The upright rules below run the whole 402 of the row, which joins them from row to row
    // without gaps. kGangRowsPerPage is worked out from this height, so the page split follows
    // when kGangRow changes; the 402 written in the rules does not.
    d.height = kGangRow;  // the spacer label's 400 and 2
    addField(d, "txt產品代號", "產品代號", 180, 20, 2280, 360, ming(14));
    addField(d, "txt品名", "品名", 2610, 20, 5880, 360, ming(14));
    addField(d, "txt數量", "數量", 8640, 20, 1560, 360, ming(14, true)).align = Align::Center;
    addField(d, "txt單位", "單位", 10260, 20, 660, 360, ming(14));
    fitOnOneLine(d);
    addLabel(d, "lbl", QString(), 0, 0, 90, 400).visible = false;
    n = 0;
    for (int x : {90, 2520, 8550, kRight})
        addLine(d, QStringLiteral("LineRow%1").arg(++n), x, 0, x, 402);
    addLine(d, "Line2", 90, 390, kRight, 390);

    Section &f = reportFooter();
    f.height = kGangFoot;
    addLine(f, "Line3", 90, 0, kRight, 0);
}

rpt工作傳票::rpt工作傳票(const RowArray &orders, const RowArray &ganged)
    : m_ganged(ganged), m_gangedRows(rowsByOrder(ganged, QStringLiteral("工單單號")))
{
    // Both row sets cover the whole selection. The orders drive the report, one ticket for each
    // row, while the ganged items stay in m_ganged and are picked out by number through
    // m_gangedRows.
    setTitle(QStringLiteral("工作傳票"));
    setRows(orders);
    // The 500s are the top and bottom margins that kGangRowsPerPage takes off the page height.
    // Change them together, or the number of items cut for a page no longer matches the room on
    // it.
    onReportStart = [this] { setPage(1, 9, 300, 500, 300, 500); };

    // ---- the header block of each order ----
    Group &order = addGroup(QStringLiteral("工單單號"), 2895, 750);
    // The break comes after the sign-off row, so the next order's ticket starts on a fresh page.
    order.footer.newPage = NewPage::After;
    Section &h = order.header;
    addLabel(h, "lbl標題", QStringLiteral("工 作 傳 票"), 4410, 0, 2250, 540, kai(18)).align = Align::Center;
    addLabel(h, "lbl合版", QStringLiteral("合版"), 6840, 90, 720, 360, caption());
    addCaption(*this, h, QStringLiteral("開單日期："), 90, 840, 1530);
    // The date reaches to the 新版 box after it.
    addField(h, "fld異動日期", QString(), 1530, 840, 2610 - 1530 - kApart, 360, ming(14));
    addMark(*this, h, QStringLiteral("fld新版"), 2610, 840, QStringLiteral("新版"), false);
    addMark(*this, h, QStringLiteral("fld新刀"), 3780, 840, QStringLiteral("新刀"), false);
    addCaption(*this, h, QStringLiteral("交貨日期："), 7380, 840, 1530);
    addField(h, "fld交貨日期", QString(), 8820, 840, 2160, 360, ming(14));

    addCellCaption(*this, h, QStringLiteral("客　　戶"), kCaption1, 1350);
    addField(h, "fld客戶代號", "客戶代號", kValue1, 1350, 1350 - kApart, 360, ming(14));
    addLabel(h, "Label括1", QStringLiteral("["), 2790, 1350, 180, 360, ming(14));
    addField(h, "fld客戶簡稱", "客戶簡稱", 2970, 1350, 4140 - kApart, 420, ming(16));
    addLabel(h, "Label括2", QStringLiteral("]"), 7110, 1350, 180, 360, ming(14));
    addCellCaption(*this, h, QStringLiteral("工單單號"), kCaption3, 1365);
    addField(h, "fld工單單號", "工單單號", kValue3, 1365, 2250, 420, ming(16));

    // On the rule of the row above: in the middle of its box, clear of it.
    addLabel(h, "lbl貼紙", QStringLiteral("貼紙"), 6570, 1800, 720, 300, ming(11, true)).verticalCentre = true;
    addCellCaption(*this, h, QStringLiteral("品　　名"), kCaption1, 1890);
    addField(h, "fld品名", "品名", kValue1, 1890, 5130 - kApart, 360, ming(14));
    addCellCaption(*this, h, QStringLiteral("產品代號"), kCaption3, 1905);
    addField(h, "fld產品代號", "產品代號", kValue3, 1905, 2250, 360, ming(14));
    addField(h, "fld種", "種", 6570, 2070, 450 - kApart, 300, ming(11, true)).align = Align::Right;
    addLabel(h, "lbl種", QStringLiteral("種"), 7020, 2070, 300, 300, ming(11, true));

    addCellCaption(*this, h, QStringLiteral("數　　量"), kCaption1, 2430);
    // Fields added with an empty column name, like this one, are not filled from the row: the
    // band's onFormat writes their text, because the stored value needs formatting or a condition
    // first.
    addField(h, "fld數量", QString(), kValue1, 2430, 1515 - kApart, 360, ming(14, true));
    addField(h, "fld單位", "單位", 2955, 2430, 765, 360, ming(14));
    addCellCaption(*this, h, QStringLiteral("車　　數"), kCaption2, 2430);
    addField(h, "fld印刷車數", "印刷車數", kValue2, 2430, 1800 - kApart, 360, ming(14));
    addCaption(*this, h, QStringLiteral("車"), 6930, 2430, 360);
    addCellCaption(*this, h, QStringLiteral("放　　數"), kCaption3, 2430);
    addField(h, "fld放數", "放數", kValue3, 2430, 2250, 360, ming(14));
    fitOnOneLine(h);
    // One counter runs through the three loops, which gives the rules distinct names LineH1,
    // LineH2 and so on.
    int n = 0;
    for (int y : {1260, 1800, 2340, 2880})
        addLine(h, QStringLiteral("LineH%1").arg(++n), 90, y, kRight, y);
    // These rules cross all three rows. The middle caption cell exists in the third row only, so
    // its rules at 3780 and 5040 start at 2340; above that the customer and product names run
    // across the same place.
    for (int x : {90, 1350, 7380, 8640, kRight})
        addLine(h, QStringLiteral("LineH%1").arg(++n), x, 1260, x, 2880);
    for (int x : {3780, 5040})
        addLine(h, QStringLiteral("LineH%1").arg(++n), x, 2340, x, 2880);

    // Runs for each order's header. Texts and visibility are set in both directions, on and off,
    // because the controls are shared by all tickets and would otherwise keep the state of the
    // order before.
    h.onFormat = [this](Section &) {
        setText(QStringLiteral("fld異動日期"), dateText(text(QStringLiteral("異動日期"))));
        setText(QStringLiteral("fld交貨日期"), dateText(text(QStringLiteral("交貨日期"))));
        setText(QStringLiteral("fld數量"), amountText(text(QStringLiteral("數量"))));
        // The number and its caption go together: with 種 empty or 0 both disappear, so no lone "0"
        // or unit word is printed.
        const bool kinds = vb::Val(text(QStringLiteral("種"))) != 0;
        control(QStringLiteral("fld種")).visible = kinds;
        control(QStringLiteral("lbl種")).visible = kinds;
        // A flag counts as set when its value reads exactly "1". A column delivered as a bool
        // would read "true" and count as not set.
        control(QStringLiteral("lbl貼紙")).visible = value(QStringLiteral("貼紙")).toString() == QLatin1String("1");
        mark(QStringLiteral("fld新版"), QStringLiteral("新版"));
        mark(QStringLiteral("fld新刀"), QStringLiteral("新刀"));
        // 筆數 decides here alone, whereas the item table further down also needs rows for the order
        // in m_gangedRows.
        const bool ganged = vb::Val(text(QStringLiteral("筆數"))) != 0;
        control(QStringLiteral("lbl合版")).visible = ganged;
    };

    // ---- the production body ----
    Section &d = detail();
    // Header 2895, body 11820 and sign-off 750 make 15465 of the 15838 twips an A4 page has
    // between its margins, so a ticket without ganged items keeps to one page. More height here
    // uses up the 373 that are left.
    d.height = 11820;
    const Font small = ming(10);
    // The two lines of colour names stand in the middle of their boxes, clear
    // of the header's closing rule.
    for (int i = 0; i < 6; ++i)
        addField(d, QStringLiteral("fld顏色%1").arg(i + 1), QStringLiteral("顏色%1").arg(i + 1), 6390 + 990 * (i % 3),
                 i < 3 ? 0 : 270, 990 - kApart, 270, small)
            .verticalCentre = true;
    addLabel(d, "lbl附樣", QStringLiteral("附樣"), 9360, 0, 1560, 270, ming(10, true)).verticalCentre = true;
    addLabel(d, "lbl油墨", QStringLiteral("用UV油墨印"), 9360, 270, 1560, 270, ming(10, true)).verticalCentre = true;
    addCellCaption(*this, d, QStringLiteral("總 模 數"), kCaption1, 90);
    addField(d, "fld模數", "模數", kValue1, 90, 1650, 360, ming(14));
    addCaption(*this, d, QStringLiteral("模"), 3150, 90, 360);
    addCellCaption(*this, d, QStringLiteral("顏　　色"), kCaption2, 90);
    addField(d, "fld顏色", "顏色", kValue2, 90, 810 - kApart, 360, ming(14));
    addCaption(*this, d, QStringLiteral("色"), 5940, 90, 360);
    // One row of the sheet for each entry: its y, caption, the column with the material, then the
    // width and length columns and their captions. The numbers in the column names do not follow
    // the rows: the second paper uses 紙寬4 and 紙長4, 上光 has 2 and 燙金 has 3.
    const struct {
        int y;
        const char *name, *paper, *width, *length, *widthCaption, *lengthCaption;
    } papers[] = {{630, "用 紙 一", "用紙", "紙寬1", "紙長1", "用紙紙寬", "用紙紙長"},
                  {1170, "用 紙 二", "用紙1", "紙寬4", "紙長4", "用紙紙寬", "用紙紙長"},
                  {1710, "上　　光", "上光", "紙寬2", "紙長2", "上光紙寬", "上光紙長"},
                  {2250, "燙　　金", "燙金", "紙寬3", "紙長3", "燙金紙寬", "燙金紙長"}};
    for (const auto &p : papers) {
        const QString paper = QString::fromUtf8(p.paper);
        addCellCaption(*this, d, QString::fromUtf8(p.name), kCaption1, p.y);
        addField(d, QStringLiteral("fld") + paper, paper, kValue1, p.y, 2280, 360, ming(14));
        addCellCaption(*this, d, QString::fromUtf8(p.widthCaption), kCaption2, p.y);
        // Width and length are left unbound so that the format handler can print a stored 0 as an
        // empty box.
        addField(d, QStringLiteral("fld") + QString::fromUtf8(p.width), QString(), kValue2, p.y, 1560, 360, ming(14));
        addCaption(*this, d, QStringLiteral("cm"), 6750, p.y, 540);
        addCellCaption(*this, d, QString::fromUtf8(p.lengthCaption), kCaption3, p.y);
        addField(d, QStringLiteral("fld") + QString::fromUtf8(p.length), QString(), kValue3, p.y, 1560, 360, ming(14));
        addCaption(*this, d, QStringLiteral("米"), 10350, p.y, 360);
    }
    addCellCaption(*this, d, QStringLiteral("刀模編號"), kCaption1, 2790);
    addField(d, "fld刀模編號", "刀模編號", kValue1, 2790, 2280, 360, ming(14));
    addCellCaption(*this, d, QStringLiteral("刀模尺寸"), kCaption2, 2790);
    addField(d, "txt刀模尺寸", QString(), kValue2, 2790, 1845 - kApart, 360, ming(14));
    // The die size's box runs into it: "mm" stands in the middle of the room
    // it has before the rule.
    addCaption(*this, d, QStringLiteral("mm"), 6930, 2790, 420).align = Align::Center;
    addCellCaption(*this, d, QStringLiteral("刀　　距"), kCaption3, 2790);
    addField(d, "fld刀距", "刀距", kValue3, 2790, 1650, 360, ming(14));
    addCaption(*this, d, QStringLiteral("mm"), 10440, 2790, 480);
    addCellCaption(*this, d, QStringLiteral("印刷機台"), kCaption1, 3330);
    addField(d, "fld機台", "機台", kValue1, 3330, 2280, 360, ming(14));
    addCellCaption(*this, d, QStringLiteral("跳　　距"), kCaption2, 3330);
    addField(d, "fld跳距", "跳距", kValue2, 3330, 1650, 360, ming(14));
    addCaption(*this, d, QStringLiteral("mm"), 6840, 3330, 480);
    addCellCaption(*this, d, QStringLiteral("度　　數"), kCaption3, 3330);
    addField(d, "fld印刷度數", QString(), kValue3, 3330, 900 - kApart, 360, ming(14));
    // Its box starts where the degrees' box would end.
    addCaption(*this, d, QStringLiteral("度印刷"), 9630, 3330, 1260).insetLeft = kClear;

    addCellCaption(*this, d, QStringLiteral("刀模型狀"), kCaption1, 3870);
    addMark(*this, d, QStringLiteral("fld刀模型狀1"), 1440, 3870, QStringLiteral("方型圓角"), true);
    addMark(*this, d, QStringLiteral("fld刀模型狀2"), 3600, 3870, QStringLiteral("方型直角"), true);
    addMark(*this, d, QStringLiteral("fld刀模型狀3"), 6210, 3870, QStringLiteral("圓型"), true);
    addMark(*this, d, QStringLiteral("fld刀模型狀4"), 9090, 3870, QStringLiteral("橢圓"), true);
    addMark(*this, d, QStringLiteral("fld刀模型狀5"), 1440, 4320, QStringLiteral("怪型"), true);
    // The caption width is chosen to meet the value box: 3600 + 360 + 720 = 4680, where fld直刀
    // starts. The delivery marks below do the same, as in 180 + 360 + 1440 = 1980 for fld切張交貨1.
    addMark(*this, d, QStringLiteral("fld刀模型狀6"), 3600, 4320, QStringLiteral("直刀"), true, 720);
    addField(d, "fld直刀", QString(), 4680, 4320, 900 - kApart, 360, ming(14));
    addCaption(*this, d, QStringLiteral("cm"), 5580, 4320, 540);
    addMark(*this, d, QStringLiteral("fld刀模型狀7"), 6210, 4320, QStringLiteral("虛線刀"), true, 900);
    addField(d, "fld虛線刀", QString(), 7560, 4320, 900 - kApart, 360, ming(14));
    addCaption(*this, d, QStringLiteral("cm"), 8460, 4320, 540);
    addMark(*this, d, QStringLiteral("fld刀模型狀8"), 9090, 4320, QStringLiteral("利用刀"), true);

    addMark(*this, d, QStringLiteral("fld切張交貨"), 180, 4950, QStringLiteral("切張交貨："), true, 1440);
    addField(d, "fld切張交貨1", "切張交貨1", 1980, 4950, 1440 - kApart, 360, ming(14));
    addCaption(*this, d, QStringLiteral("小張一大張"), 3420, 4950, 1800);
    addMark(*this, d, QStringLiteral("fld沖孔折紙交貨"), 180, 5490, QStringLiteral("沖孔折紙交貨："), true, 1980);
    addField(d, "fld沖孔折紙交貨1", "沖孔折紙交貨1", 2520, 5490, 1260, 360, ming(14));
    addCaption(*this, d, QStringLiteral("張１折／每箱"), 3960, 5490, 1740);
    addField(d, "fld沖孔折紙交貨2", "沖孔折紙交貨2", 5760, 5490, 1380, 360, ming(14));
    addCaption(*this, d, QStringLiteral("張"), 7200, 5490, 360);
    addMark(*this, d, QStringLiteral("fld成捲交貨"), 180, 6030, QStringLiteral("成捲交貨："), true, 1440);
    addField(d, "fld成捲交貨1", "成捲交貨1", 1980, 6030, 1260 - kApart, 360, ming(14));
    // As wide as written, ending where the ↑ box starts: it keeps clear of
    // that box as far as its text at 14 pt leaves room.
    addCaption(*this, d, QStringLiteral("張一捲（客戶使用出紙方向，正面看"), 3240, 6030, 4500).insetRight = kClear;
    // The two arrays belong together by index: "↑" is the caption of the box for 出紙方向_上, and so
    // on. The names built from the directions must agree with the flag list in the body's
    // onFormat.
    const char *arrows[] = {"↑", "↓", "←", "→"};
    const char *directions[] = {"上", "下", "左", "右"};
    for (int i = 0; i < 4; ++i) {
        // Each box with its arrow takes 360 + 360 = 720, the step between them. The fourth
        // therefore ends at 7740 + 4 × 720 = 10620, where the closing bracket is placed.
        addMark(*this, d, QStringLiteral("fld出紙方向_") + QString::fromUtf8(directions[i]), 7740 + 720 * i, 6030,
                QString::fromUtf8(arrows[i]), true, 360);
        // An arrow is as wide as its room between two boxes: it stands in the middle.
        Control &arrow = control(QStringLiteral("lbl") + QString::fromUtf8(arrows[i]));
        // Undoes the inset that addMark gives its captions, as an arrow in a box this narrow needs
        // the full width to stand centred.
        arrow.width = 360;
        arrow.insetLeft = 0;
        arrow.align = Align::Center;
    }
    // Its box starts where the last arrow's ends.
    addCaption(*this, d, QStringLiteral(")"), 10620, 6030, 300).insetLeft = kClear;
    // The flag is both the column read from the row and, after "fld", the name of the mark. A new
    // entry must also be named in the flag list of onFormat, or its box is never ticked.
    const struct {
        const char *flag, *text;
        int x, y;
    } rolls[] = {{"大紙管", "大紙管 75 m/m", 180, 6570}, {"中紙管", "中紙管 45 m/m", 4230, 6570},
                 {"小紙管", "小紙管 25 m/m", 8280, 6570}, {"內捲", "內捲", 180, 7110},
                 {"外捲", "外捲", 4230, 7110},           {"單排出", "單排出", 8280, 7110},
                 {"雙排出", "雙排出", 180, 7650},         {"修邊", "修邊", 4230, 7650}};
    for (const auto &roll : rolls)
        addMark(*this, d, QStringLiteral("fld") + QString::fromUtf8(roll.flag), roll.x, roll.y,
                QString::fromUtf8(roll.text), true, 2160);
    // On the frame's left rule.
    addCaption(*this, d, QStringLiteral("備註："), kCaption1, 8295, 900).insetLeft = kClear;
    // The remarks run in pairs across the sheet, odd numbers on the left and even ones on the
    // right, in four lines of 360. For i = 5 this is 備註6, at x 5670 and y 8640 + 2 × 360 = 9360.
    for (int i = 0; i < 8; ++i) {
        const QString column = QStringLiteral("備註%1").arg(i + 1);
        addField(d, QStringLiteral("fld") + column, column, i % 2 ? 5670 : 180, 8640 + 360 * (i / 2),
                 i % 2 ? 5310 : 5400, 360, ming(14));
    }
    // Comes after the last text of the band, as both this call and the next act on controls that
    // are already there.
    fitOnOneLine(d);
    remarksInOneSize(*this);
    n = 0;
    addLine(d, "LineLeft", 90, 0, 90, 11790);
    addLine(d, "LineRight", kRight, 0, kRight, 11790);
    addLine(d, "LineBottom", 90, 11790, kRight, 11790);
    for (int y : {540, 1080, 1620, 2160, 2700, 3240, 3780, 4770, 8190})
        addLine(d, QStringLiteral("LineD%1").arg(++n), 90, y, kRight, y);
    // The rule after the first caption column goes on to 4770, past the others, because the two
    // lines of 刀模型狀 have a caption there too but no further cells.
    addLine(d, QStringLiteral("LineD%1").arg(++n), 1350, 0, 1350, 4770);
    for (int x : {3780, 5040})
        addLine(d, QStringLiteral("LineD%1").arg(++n), x, 0, x, 3780);
    // These two start at 540, below the first row, whose right-hand side holds the colour names
    // from 6390 on instead of a third caption cell.
    for (int x : {7380, 8640})
        addLine(d, QStringLiteral("LineD%1").arg(++n), x, 540, x, 3780);

    // Fills the unbound fields and marks of the body from the current order. Each is written on
    // every call, with an empty text where nothing applies, so that nothing is left over from the
    // previous ticket.
    d.onFormat = [this](Section &) {
        setText(QStringLiteral("txt刀模尺寸"),
                TicketDieSize(text(QStringLiteral("刀模尺寸1")), text(QStringLiteral("刀模尺寸2"))));
        for (int i = 1; i <= 8; ++i)
            mark(QStringLiteral("fld刀模型狀%1").arg(i), QStringLiteral("刀模型狀%1").arg(i));
        for (const char *flag : {"切張交貨", "沖孔折紙交貨", "成捲交貨", "大紙管", "中紙管", "小紙管", "內捲", "外捲",
                                 "單排出", "雙排出", "修邊", "出紙方向_上", "出紙方向_下", "出紙方向_左", "出紙方向_右"})
            mark(QStringLiteral("fld") + QString::fromUtf8(flag), QString::fromUtf8(flag));
        const auto set = [this](const QString &column) { return value(column).toString() == QLatin1String("1"); };
        // The length is printed only when its own shape is ticked. A 直刀 value stored with an order
        // whose 刀模型狀6 is not "1" stays off the ticket, and 虛線刀 follows 刀模型狀7 in the same way.
        setText(QStringLiteral("fld直刀"), set(QStringLiteral("刀模型狀6")) ? text(QStringLiteral("直刀")) : QString());
        setText(QStringLiteral("fld虛線刀"),
                set(QStringLiteral("刀模型狀7")) ? text(QStringLiteral("虛線刀")) : QString());
        control(QStringLiteral("lbl附樣")).visible = set(QStringLiteral("附樣"));
        control(QStringLiteral("lbl油墨")).visible = set(QStringLiteral("油墨"));
        // A value whose leading number is 0 leaves the box empty, whether it is stored as "", "0"
        // or "0.00". Other values are printed as stored, without reformatting: "52.5" stays
        // "52.5".
        for (const char *column : {"紙寬1", "紙寬2", "紙寬3", "紙寬4", "紙長1", "紙長2", "紙長3", "紙長4", "印刷度數"}) {
            const QString c = QString::fromUtf8(column);
            const QString stored = text(c);
            setText(QStringLiteral("fld") + c, vb::Val(stored) == 0 ? QString() : stored);
        }
    };

    // ---- the ganged items, below the body ----
    Group &inner = addGroup(QString(), 0, 360);
    // This group has no column and no header height; it serves for its footer, which stands
    // between the order's body and the sign-off row.
    Section &g = inner.footer;
    addSubReport(g, "srpt工作傳票合版", 0, 0, 11250, 360);
    // Called again for the same order as long as items are left; m_gangedFrom tells a pass where
    // to begin.
    g.onFormat = [this](Section &s) {
        const QString number = text(QStringLiteral("工單單號"));
        const auto it = m_gangedRows.find(number);
        // Needs both a 筆數 other than 0 and item rows for this number. Otherwise the band is hidden
        // and the ticket goes straight on to the sign-off row.
        const bool any = vb::Val(text(QStringLiteral("筆數"))) != 0 && it != m_gangedRows.end();
        s.visible = any;
        Control &sub = control(QStringLiteral("srpt工作傳票合版"));
        // Dropped before the test, so that an order without items does not carry the table of the
        // order before it.
        sub.subReport.reset();
        if (!any)
            return;
        // One page of items a pass: a longer order goes on on further pages
        // rather than running off this one (MENDS 29).
        const std::vector<int> &items = it->second;
        // With 80 items and 38 to a page the passes take 0 to 37, 38 to 75 and 76 to 79; `to` is
        // one past the last item and qMin stops it at the end of the list.
        const int count = int(items.size()), from = m_gangedFrom, to = qMin(count, from + kGangRowsPerPage);
        // Padding goes by the order's total and not by this pass: 10 items are ruled down to 25
        // rows, while 30 items get 30 rows, and the last 4 of 80 are not filled up.
        sub.subReport = std::make_shared<rpt工作傳票合版>(
            subset(m_ganged, std::vector<int>(items.begin() + from, items.begin() + to)),
            count < kGangRows ? kGangRows : 0);
        // Going back to 0 after the last pass is what lets the next order begin with its first
        // item.
        m_gangedFrom = to < count ? to : 0;
        if (to < count)
            s.layoutAgain();
    };

    // ---- the sign-off row ----
    Section &f = order.footer;
    // Captions and names stand at 360 to 720 and the signature lines at 720, inside the band's
    // height of 750.
    addLabel(f, "Label開單", QStringLiteral("開　單："), 0, 360, 1260, 360, caption());
    addField(f, "fld開單", "開單", 1260, 360, 2250, 360, ming(14));
    addLabel(f, "Label印刷", QStringLiteral("印　刷："), 3690, 360, 1260, 360, caption());
    addField(f, "fld印刷技師", "印刷技師", 4950, 360, 2250, 360, ming(14));
    addLabel(f, "Label品管", QStringLiteral("品　管："), 7380, 360, 1260, 360, caption());
    addField(f, "fld品管", "品管", 8640, 360, 2250, 360, ming(14));
    fitOnOneLine(f);
    addLine(f, "LineSign1", 1170, 720, 3510, 720);
    addLine(f, "LineSign2", 4860, 720, 7200, 720);
    addLine(f, "LineSign3", 8550, 720, kRight, 720);
}

// The name is looked up in the whole report, not in the band being formatted, so control names
// must differ between the bands. Inside the body `text` is the parameter, which hides the method
// that reads a column.
void rpt工作傳票::setText(const QString &name, const QString &text) { control(name).text = text; }

void rpt工作傳票::mark(const QString &name, const QString &column)
{
    // Writes an empty text when the flag is not "1", which takes away the "V" an earlier order may
    // have left in the same control.
    control(name).text = value(column).toString() == QLatin1String("1") ? QStringLiteral("V") : QString();
}

// ---- the print ticket ---------------------------------------------------------------------------

rpt印刷明細::rpt印刷明細(const RowArray &rows)
{
    // The table of outsourcing lines for one page of a print ticket; the caller has already cut
    // the rows to that page. It is set 90 to the right on the ticket, so its rule at 1260 meets
    // the ticket's rule at 1350 and its width of 10890 reaches kRight.
    setRows(rows);
    Section &h = reportHeader();
    h.height = 465;
    addLabel(h, "Label1", QStringLiteral("印刷流程"), 0, 45, 1260, 360, caption()).align = Align::Center;
    addLabel(h, "Label2", QStringLiteral("廠　　商"), 1260, 45, 1980, 360, caption()).align = Align::Center;
    addLabel(h, "Label3", QStringLiteral("事　　　項"), 3240, 45, 5850, 360, caption()).align = Align::Center;
    addLabel(h, "Label4", QStringLiteral("費　　用"), 9180, 45, 1710, 360, caption()).align = Align::Center;
    fitOnOneLine(h);
    addLine(h, "Line1", 0, 450, 10890, 450);
    int n = 0;
    for (int x : {1260, 3240, 9090})
        addLine(h, QStringLiteral("LineHead%1").arg(++n), x, 0, x, 465);

    Section &d = detail();
    // Row height and kStepsPerPage go together: the print ticket gives this table the space
    // between its rules at 4950 and 11430. Check both when either changes.
    d.height = 377;  // the spacer label's 375 and 2
    addField(d, "fld種類", "種類", 90, 30, 1110, 320, ming(12, true)).align = Align::Center;
    addField(d, "fld廠商簡稱", "廠商簡稱", 1320, 30, 1860, 320, ming(12, true)).align = Align::Center;
    addField(d, "fld內容", "內容", 3330, 30, 5700, 320, ming(12, true));
    addField(d, "fld費用", QString(), 9150, 30, 1680, 320, ming(12)).align = Align::Center;
    fitOnOneLine(d);
    addLabel(d, "lbl", QString(), 0, 0, 90, 375).visible = false;
    addLine(d, "Line2", 0, 375, 10890, 375);
    n = 0;
    for (int x : {1260, 3240, 9090})
        addLine(d, QStringLiteral("LineRow%1").arg(++n), x, 0, x, 377);
    d.onFormat = [this](Section &) {
        // A line without a fee, or with a fee of 0, shows an empty box rather than a zero.
        const double fee = vb::Val(text(QStringLiteral("費用")));
        control(QStringLiteral("fld費用")).text = fee == 0 ? QString() : FormatAmount(vb::NumberText(fee));
    };
}

rpt印刷傳票::rpt印刷傳票(const RowArray &orders, const RowArray &steps, const CompanyHeading &company,
                       bool hideAmounts)
    : m_steps(steps), m_stepRows(rowsByOrder(steps, QStringLiteral("工單單號"))), m_company(company),
      m_hideAmounts(hideAmounts)
{
    // Takes the outsourcing lines of all selected orders at once; m_stepRows then finds those of
    // an order by its number.
    setTitle(QStringLiteral("印刷傳票"));
    setRows(orders);
    // Keeps the paper size already set for the report and replaces the margins. m_page starts at 0
    // so that a new run begins with the first lines of the first order, wherever an earlier run
    // stopped.
    onReportStart = [this] {
        setPage(1, pageSetup().paperSize, 300, 300, 300, 300);
        m_page = 0;
    };
    // The group header has no height: company heading, order data and amounts all stand in the
    // detail band. This is what makes an order's further pages complete tickets, since the whole
    // band is laid out again.
    Group &order = addGroup(QStringLiteral("工單單號"), 0, 885);
    order.footer.newPage = NewPage::After;

    Section &d = detail();
    d.height = 14145;
    addField(d, "fld公司名稱", QString(), 90, 0, 10890, 540, kai(22)).align = Align::Center;
    addField(d, "txt地址", QString(), 90, 540, 10890, 285, ming(10)).align = Align::Center;
    addLabel(d, "lbl標題", QStringLiteral("印 刷 傳 票"), 4410, 855, 2250, 540, kai(18)).align = Align::Center;
    addCaption(*this, d, QStringLiteral("開單日期："), 90, 1260, 1500);
    addField(d, "fld異動日期", QString(), 1620, 1260, 1935, 360, ming(14));
    addMark(*this, d, QStringLiteral("fld新版"), 8370, 1260, QStringLiteral("新版"), false, 720);
    addMark(*this, d, QStringLiteral("fld舊版"), 9810, 1260, QStringLiteral("舊版"), false, 720);

    addCellCaption(*this, d, QStringLiteral("客　　戶"), kCaption1, 1800);
    addField(d, "fld客戶代號", "客戶代號", kValue1, 1800, 1290, 360, ming(14));
    addLabel(d, "Label括1", QStringLiteral("["), 2790, 1800, 180, 360, ming(14));
    addField(d, "fld客戶簡稱", "客戶簡稱", 3030, 1770, 4020, 420, ming(16));
    addLabel(d, "Label括2", QStringLiteral("]"), 7110, 1800, 180, 360, ming(14));
    addCellCaption(*this, d, QStringLiteral("工單單號"), kCaption3, 1815);
    addField(d, "fld工單單號", "工單單號", kValue3, 1785, 2160, 420, ming(16));
    addCellCaption(*this, d, QStringLiteral("品　　名"), kCaption1, 2340);
    addField(d, "fld品名", "品名", kValue1, 2340, 5850, 360, ming(14, true));
    addCellCaption(*this, d, QStringLiteral("產品代號"), kCaption3, 2355);
    addField(d, "fld產品代號", "產品代號", kValue3, 2355, 2160, 360, ming(14));
    addCellCaption(*this, d, QStringLiteral("紙　　質"), kCaption1, 2880);
    addField(d, "fld紙質", "紙質", kValue1, 2880, 2250, 360, ming(14));
    addCellCaption(*this, d, QStringLiteral("紙張尺寸"), kCaption2, 2880);
    addField(d, "fld紙張尺寸", "紙張尺寸", kValue2, 2880, 2190, 360, ming(14));
    addCellCaption(*this, d, QStringLiteral("令　　數"), kCaption3, 2880);
    addField(d, "fld令數1", "令數1", kValue3, 2880, 660, 360, ming(14)).align = Align::Right;
    addCaption(*this, d, QStringLiteral("令"), 9450, 2880, 360);
    addField(d, "fld令數2", "令數2", 9810, 2880, 660, 360, ming(14)).align = Align::Right;
    addCaption(*this, d, QStringLiteral("張"), 10530, 2880, 360);
    addCellCaption(*this, d, QStringLiteral("放　　數"), kCaption1, 3420);
    addField(d, "fld放數", "放數", kValue1, 3420, 1740, 360, ming(14));
    addCaption(*this, d, QStringLiteral("張"), 3240, 3420, 360);
    addCellCaption(*this, d, QStringLiteral("印刷尺寸"), kCaption2, 3420);
    addField(d, "fld印刷尺寸", "印刷尺寸", kValue2, 3420, 2160, 360, ming(14));
    addCellCaption(*this, d, QStringLiteral("印刷車數"), kCaption3, 3420);
    addField(d, "fld印刷車數", "印刷車數", kValue3, 3420, 1650, 360, ming(14));
    addCaption(*this, d, QStringLiteral("車"), 10440, 3420, 360);
    addCellCaption(*this, d, QStringLiteral("成品尺寸"), kCaption1, 3960);
    addField(d, "fld成品尺寸", "成品尺寸", kValue1, 3960, 2205, 360, ming(14));
    addCellCaption(*this, d, QStringLiteral("模　　數"), kCaption2, 3960);
    addField(d, "fld模數", "模數", kValue2, 3960, 1650, 360, ming(14));
    addCaption(*this, d, QStringLiteral("模"), 6840, 3960, 360);
    addCellCaption(*this, d, QStringLiteral("交貨日期"), kCaption3, 3960);
    addField(d, "fld交貨日期", QString(), kValue3, 3960, 2160, 360, ming(14, true));
    addCellCaption(*this, d, QStringLiteral("顏　　色"), kCaption1, 4500);
    addCaption(*this, d, QStringLiteral("正"), 1440, 4500, 360);
    addField(d, "fld正色", "正色", 1800, 4500, 750, 360, ming(14));
    addCaption(*this, d, QStringLiteral("色"), 2610, 4500, 360);
    addCaption(*this, d, QStringLiteral("反"), 6300, 4500, 360);
    addField(d, "fld反色", "反色", 6660, 4500, 750, 360, ming(14));
    addCaption(*this, d, QStringLiteral("色"), 7470, 4500, 360);
    // 顏色7 to 顏色12 belong to the 正 side and 顏色13 to 顏色18 to the 反 side, each as two lines of three.
    // For i = 7 this is 顏色14: x = 8010 + 990 × 1 = 9000, and as 7 % 6 = 1 is below 3, the upper
    // line at 4425.
    for (int i = 0; i < 12; ++i) {
        const QString column = QStringLiteral("顏色%1").arg(i + 7);
        const int x = (i < 6 ? 3150 : 8010) + 990 * (i % 3);
        addField(d, QStringLiteral("fld") + column, column, x, (i % 6) < 3 ? 4425 : 4695, 930, 255, ming(10, true));
    }
    // Only a place for the table: the report itself is made in onFormat, for each page anew.
    addSubReport(d, "srpt印刷明細", 90, 4950, 10890, 390);

    // The amounts are bound to no column because onFormat formats them, hides them on request and
    // empties them on pages that are not the order's last.
    const auto amount = [&](const char *name, int x, int y, int width) {
        addField(d, QString::fromUtf8(name), QString(), x, y, width, 360, ming(14)).align = Align::Center;
    };
    addCellCaption(*this, d, QStringLiteral("數　　量"), kCaption1, 11520);
    amount("fld數量", kValue1, 11520, 1650);
    addField(d, "fld單位", "單位", 3150, 11520, 570, 360, ming(14));
    addCellCaption(*this, d, QStringLiteral("單　　價"), kCaption2, 11520);
    amount("fld單價", kValue2, 11520, 2160);
    addCellCaption(*this, d, QStringLiteral("成本單價"), kCaption3, 11520);
    amount("txt成本單價", kValue3, 11520, 2160);
    addCellCaption(*this, d, QStringLiteral("送貨數量"), kCaption1, 12060);
    amount("fld送貨數量", kValue1, 12060, 2250);
    addCellCaption(*this, d, QStringLiteral("總　　價"), kCaption2, 12060);
    amount("fld合計", kValue2, 12060, 2160);
    addCellCaption(*this, d, QStringLiteral("成本總計"), kCaption3, 12060);
    amount("fld加工_費用合計", kValue3, 12060, 2160);
    // On the frame's left rule.
    addCaption(*this, d, QStringLiteral("備註："), kCaption1, 12615, 900).insetLeft = kClear;
    for (int i = 0; i < 8; ++i) {
        const QString column = QStringLiteral("備註%1").arg(i + 1);
        // The first column starts after the caption 備註：.
        addField(d, QStringLiteral("fld") + column, column, i % 2 ? 6030 : 1050, 12600 + 360 * (i / 2),
                 i % 2 ? 4890 : 4830, 360, ming(14, true));
    }
    // Runs before the rules are drawn but after all texts, and leaves out the company name and the
    // title, which are 540 high.
    fitOnOneLine(d);
    remarksInOneSize(*this);
    int n = 0;
    addLine(d, "LineLeft", 90, 1710, 90, 14130);
    addLine(d, "LineRight", kRight, 1710, kRight, 14130);
    addLine(d, "LineBottom", 90, 14130, kRight, 14130);
    for (int y : {1710, 2250, 2790, 3330, 3870, 4410, 4950, 11430, 11970, 12510})
        addLine(d, QStringLiteral("LineD%1").arg(++n), 90, y, kRight, y);
    addLine(d, QStringLiteral("LineD%1").arg(++n), 1350, 1710, 1350, 4950);
    for (int x : {3780, 5040})
        addLine(d, QStringLiteral("LineD%1").arg(++n), x, 2790, x, 4410);
    // The outer caption rules start at the top of the frame, the middle pair at 2790, as the first
    // two rows have no middle cell. All of them stop at 4410 or 4950 and are taken up again at
    // 11430, which leaves the space between for the outsourcing table.
    for (int x : {7380, 8640})
        addLine(d, QStringLiteral("LineD%1").arg(++n), x, 1710, x, 4410);
    for (int x : {1350, 3780, 5040, 7380, 8640})
        addLine(d, QStringLiteral("LineD%1").arg(++n), x, 11430, x, 12510);

    // Runs once for each page of an order's ticket. m_page says which page this is, and all texts
    // are written again on each pass, as the last pass may have emptied them.
    d.onFormat = [this](Section &s) {
        setText(QStringLiteral("fld公司名稱"), m_company.name);
        setText(QStringLiteral("txt地址"), m_company.address + QStringLiteral("  TEL：") + m_company.phone +
                                               QStringLiteral("  FAX：") + m_company.fax);
        setText(QStringLiteral("fld異動日期"), dateText(text(QStringLiteral("異動日期"))));
        setText(QStringLiteral("fld交貨日期"), dateText(text(QStringLiteral("交貨日期"))));
        // Exactly one of the two boxes is ticked: whatever is not "1" in 新版, an empty value
        // included, counts as 舊版.
        const bool newPlate = value(QStringLiteral("新版")).toString() == QLatin1String("1");
        setText(QStringLiteral("fld新版"), newPlate ? QStringLiteral("V") : QString());
        setText(QStringLiteral("fld舊版"), newPlate ? QString() : QStringLiteral("V"));

        // This page's outsourcing lines: sixteen a page, the order's further
        // lines on further pages of its ticket (MENDS 29).
        const auto it = m_stepRows.find(text(QStringLiteral("工單單號")));
        // An order without outsourcing lines has no entry in the map. It gets 0 lines, no table
        // and a single page.
        const int lines = it == m_stepRows.end() ? 0 : int(it->second.size());
        Control &sub = control(QStringLiteral("srpt印刷明細"));
        sub.subReport.reset();
        if (lines > 0) {
            const auto from = it->second.begin() + qMin(lines, m_page * kStepsPerPage);
            const auto to = it->second.begin() + qMin(lines, (m_page + 1) * kStepsPerPage);
            sub.subReport = std::make_shared<rpt印刷明細>(subset(m_steps, std::vector<int>(from, to)));
        }
        const bool more = (m_page + 1) * kStepsPerPage < lines;

        const double quantity = vb::Val(text(QStringLiteral("數量")));
        const double cost = vb::Val(text(QStringLiteral("加工_費用合計")));
        // Cost per piece, rounded to two decimals: 1000 over 3000 pieces is 0.33. A quantity of 0
        // or an unreadable one gives 0 and avoids the division.
        const double unitCost = quantity == 0 ? 0 : vb::Val(vb::Format(cost / quantity, QStringLiteral("0.00")));
        const double delivered = vb::Val(text(QStringLiteral("送貨數量")));
        setText(QStringLiteral("fld數量"), amountText(text(QStringLiteral("數量"))));
        setText(QStringLiteral("fld單價"), amountText(text(QStringLiteral("單價"))));
        setText(QStringLiteral("fld合計"), amountText(text(QStringLiteral("合計"))));
        // Nothing delivered yet leaves the box empty, whereas the other amounts are formatted even
        // when they are 0.
        setText(QStringLiteral("fld送貨數量"), delivered == 0 ? QString() : amountText(text(QStringLiteral("送貨數量"))));
        setText(QStringLiteral("fld加工_費用合計"), amountText(text(QStringLiteral("加工_費用合計"))));
        setText(QStringLiteral("txt成本單價"), FormatAmount(vb::NumberText(unitCost)));
        // Set on each pass in both directions, because the branch for further pages below may have
        // made the cost total visible again. Quantity and delivered quantity are shown whatever
        // m_hideAmounts says.
        for (const char *name : {"fld單價", "fld合計", "txt成本單價", "fld加工_費用合計"})
            control(QString::fromUtf8(name)).visible = !m_hideAmounts;
        if (more) {
            // The amounts belong to the whole order: they print once, on its last page.
            for (const char *name : {"fld數量", "fld單價", "fld合計", "fld送貨數量", "txt成本單價"})
                setText(QString::fromUtf8(name), QString());
            // The cost total's box carries the note that the ticket goes on. It is made visible
            // even when amounts are hidden, so this must come after the loop that sets the
            // visibility.
            setText(QStringLiteral("fld加工_費用合計"), kNextPage);
            control(QStringLiteral("fld加工_費用合計")).visible = true;
            // The next pass of this order reads the raised number and takes the following lines;
            // breakAfter puts that pass on a new page.
            ++m_page;
            s.layoutAgain();
            s.breakAfter();
        } else {
            // The order's last page: the next order starts again with its first lines.
            m_page = 0;
        }
    };

    Section &f = order.footer;
    // The captions' spaces make them wider than their written boxes; the
    // signature lines start after them.
    addLabel(f, "Label主管", QStringLiteral("主    管 ："), 90, 360, 1560, 360, ming(14));
    addLabel(f, "Label審核", QStringLiteral("審     核："), 3780, 360, 1560, 360, ming(14));
    addLabel(f, "Label經辦", QStringLiteral("經     辦："), 7470, 360, 1560, 360, ming(14));
    // The name from 開單 is printed on the 經辦 line; the other two lines stay empty for signatures.
    addField(f, "fld開單", "開單", 9090, 360, 1800, 360, ming(14));
    fitOnOneLine(f);
    addLine(f, "LineSign1", 1650, 720, 3540, 720);
    addLine(f, "LineSign2", 5340, 720, 7185, 720);
    addLine(f, "LineSign3", 9030, 720, 10875, 720);
}

void rpt印刷傳票::setText(const QString &name, const QString &text) { control(name).text = text; }

// ---- the print commands -------------------------------------------------------------------------

namespace {

// Shows or prints the ticket of `rows`. Both tickets need the company
// record, though only the print ticket prints it.
void showTicket(QWidget *parent, bool preview, Ticket ticket, bool hideAmounts, const TicketRows &rows,
                std::optional<WaitCursor> &wait)
{
    const CompanyHeading company = RequireCompanyHeading();
    // Handed on before the report is built, for both kinds of ticket, although the work ticket's
    // constructor takes no company.
    SetReportCompany(company);
    std::unique_ptr<Report> report;
    if (ticket == Ticket::Work)
        report = std::make_unique<rpt工作傳票>(rows.orders, rows.ganged);
    else
        report = std::make_unique<rpt印刷傳票>(rows.orders, rows.steps, company, hideAmounts);
    // Ends the wait cursor once the report is built, before the preview or the print dialog waits
    // for the user.
    wait.reset();
    if (preview)
        report->preview(parent);
    else
        report->printWithDialog(parent);
}

}  // namespace

namespace {

// The tickets of the selection, or `nothing` (訊息) when it names no order.
void printTickets(QWidget *parent, bool preview, Ticket ticket, bool hideAmounts, const PrintSelection &selection,
                  const QString &nothing, int nothingIcon)
{
    GuardedPrint(
        [&](std::optional<WaitCursor> &wait) {
            // The range is kept in shared() before the rows are read, so it is remembered even
            // when the selection turns out to name no order.
            shared().PrintFrom = selection.from;
            shared().PrintTo = selection.to;
            const TicketRows rows = ticketRows(ticket, selection);
            // Tested on the orders alone: missing ganged items or outsourcing lines do not stop a
            // ticket. The wait cursor is taken away first, as the message waits for an answer.
            if (rows.orders.rowCount() == 0) {
                wait.reset();
                MsgBox(nothing, nothingIcon, QStringLiteral("訊息"));
                return;
            }
            showTicket(parent, preview, ticket, hideAmounts, rows, wait);
        },
        vbCritical, kPrintErrorTitle);
}

}  // namespace

void PrintWorkOrders(QWidget *parent, bool preview, Ticket ticket, bool hideAmounts, const PrintSelection &selection)
{
    // An empty selection is an ordinary answer here and gets the information icon; the command for
    // a single order uses another text and the exclamation icon.
    printTickets(parent, preview, ticket, hideAmounts, selection, kNothingMessage, vbInformation);
}

void PrintWorkOrderTicket(QWidget *parent, const QString &number, const QString &kind)
{
    // Any kind other than kTrademarkKind, an empty one included, gives the print ticket.
    const Ticket ticket = kind == kTrademarkKind ? Ticket::Work : Ticket::Print;
    // Always a preview, with the amounts shown. It takes the same way as a selected range, so
    // shared().PrintFrom and PrintTo afterwards hold "-8" and this number.
    printTickets(parent, true, ticket, false, {QStringLiteral("-8"), vb::Trim(number)}, kNothingFoundMessage,
                 vbExclamation);
}

void PrintWorkOrderPurchaseSheets(QWidget *parent, bool preview, PurchaseSheet sheet, const PrintSelection &selection,
                                  const productsheets::PurchaseLayoutMaker &layout)
{
    GuardedPrint(
        [&](std::optional<WaitCursor> &wait) {
            // The number of lines depends on the sheet and goes into the query, so the rows come
            // back already prepared for that form.
            const int lines = sheet == PurchaseSheet::Full ? kFullSheetLines : kHalfSheetLines;
            // Unlike the tickets, this command does not keep the selection in shared().
            const RowArray rows = purchaseSheetRows(sheet, selection, lines);
            if (rows.rowCount() == 0) {
                wait.reset();
                MsgBox(kNothingMessage, vbInformation, QStringLiteral("訊息"));
                return;
            }
            const CompanyHeading company = RequireCompanyHeading();
            SetReportCompany(company);
            // The layout comes from the caller. Without one, or when it returns no report, the
            // command ends below without a message, and the wait cursor is already gone by then.
            std::unique_ptr<Report> report = layout ? layout(sheet, rows, company) : nullptr;
            wait.reset();
            if (!report)
                return;
            // Prints through print(), whereas the tickets go through printWithDialog().
            if (preview)
                report->preview(parent);
            else
                report->print();
        },
        vbCritical, kPrintErrorTitle);
}
