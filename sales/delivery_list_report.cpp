/*
 * Builds the SQL of the two delivery lists and lays out their rows as banded reports. A statement
 * binds six values in the order date, customer, number, each as a from/to pair; the rows it yields
 * go into a report's constructor. There a static column table drives both the heading band and the
 * detail fields, so the two stay aligned. Texts that are worked out rather than read are set in
 * the format callbacks while the report runs, and those also gather the total or count that the
 * group footer prints at the end.
 */
#include "sales/delivery_list_report.h"

#include <iterator>

#include "core/roc_dates.h"
#include "core/roster_heading.h"
#include "core/vb.h"
#include "platform/ui/look.h"

using namespace report;

// The pairs follow the order date, customer, number. Each comparison is by text: the empty string
// sorts before every other text, "9999999" is not below any seven-digit date, and a run of "z"
// sorts after codes made of digits and capital letters.
ListRanges AllOpenDeliveryListSelection()
{
    return {QString(), QStringLiteral("9999999"), QString(), QString(10, QLatin1Char('z')), QString(),
            QString(9, QLatin1Char('z'))};
}

db::Statement DailyDeliveryRows(const ListRanges &s)
{
    // The customer and note ranges usually take in every note, so the dates
    // lead the search.
    db::Statement st;
    // likelihood() hands back its first argument unchanged and only advises the query planner, so
    // it has no effect on which rows are listed. The placeholders must stay in the order of
    // s.values().
    st.sql = QStringLiteral(
        "select * from 每日送貨明細表 where 送貨日期 between ? and ? "
        "and likelihood(客戶代號 between ? and ?, 0.9) and likelihood(送貨單號 between ? and ?, 0.9) "
        "order by 送貨日期, 送貨單號, 序");
    st.params = s.values();
    return st;
}

db::Statement UndeliveredRows(const ListRanges &s)
{
    // Few orders are still open, so the flag leads the search, not the dates
    // (the dates as an expression keep their index out of it).
    db::Statement st;
    // The brackets around the three flag tests are needed because "and" binds tighter than "or";
    // without them the ranges would limit only the Null case. A Null 異動日期 stays Null after the
    // concatenation, so such an order fails the range test and is not listed.
    st.sql = QStringLiteral(
        "select * from 訂單明細表 where (送清 = 'N' or 送清 = '' or 送清 is null) "
        "and (異動日期 || '') between ? and ? and likelihood(客戶代號 between ? and ?, 0.9) "
        "and likelihood(工單單號 between ? and ?, 0.9) "
        "order by 交貨日期, 客戶代號, 工單單號");
    st.params = s.values();
    return st;
}

QString DueDateGregorian(const QString &rocDate)
{
    const QString t = vb::Trim(rocDate);
    if (t.isEmpty())
        return t;
    // Expects seven digits, with the year padded to three: "1130105" gives 113 + 1911 = 2024 and
    // so "2024/01/05", and "0990105" gives "2010/01/05". The fixed width lets two results be
    // compared as text in date order.
    return vb::Format(vb::Val(t.left(3)) + 1911, QStringLiteral("0000")) + QLatin1Char('/') + t.mid(3, 2) +
           QLatin1Char('/') + t.right(2);
}

namespace {

// One column of a list: its heading, its detail control and where both stand across the page.
struct Column {
    // Empty: neither a label nor an underline is drawn.
    const char *heading;
    // Name of the detail control, by which the format callbacks find it.
    const char *field;
    const char *column;  // empty: filled in the detail's format
    int left, width;
    Align align;
    // In the undelivered list 工單單號 starts at 1125 and has 1530 here, so its heading reaches 2655,
    // the right edge of the 單別 column (2115 + 540).
    int headingWidth = 0;  // when the heading spans more than its field
};

// The heading band both lists share: company and title, print date and page,
// a rule, then the column headings each underlined across its own width.
void addHeadingBand(Report &r, const QString &title, int companyLeft, int companyWidth, int titleLeft, int titleWidth,
                    int dateWidth, int pageCaptionLeft, int pageLeft, int right, const Font &font, const Column *columns, int count)
{
    // The group is given no key of its own. The constructors reach it again as group(0) to fill
    // its footer, so it has to be the first group added.
    Group &whole = r.addGroup();
    Section &head = whole.header;
    head.name = QStringLiteral("GroupHeader1");
    head.height = 2085;
    head.repeatOnEveryPage = true;
    RosterHeading h;
    h.title = title;
    h.titleName = QStringLiteral("Label1");
    h.companyLeft = companyLeft;
    h.companyWidth = companyWidth;
    h.titleLeft = titleLeft;
    h.titleWidth = titleWidth;
    h.dateCaption = {QStringLiteral("Label印表日期"), 90, 1395, 1080, 270};
    h.date = {QStringLiteral("txt印表日期"), 90 + 1080, 1395, dateWidth, 270};
    h.pageCaption = {QStringLiteral("Label頁次"), pageCaptionLeft, 1395, pageLeft - pageCaptionLeft, 270};
    h.page = {QStringLiteral("txt頁次"), pageLeft, 1395, 720, 270};
    h.font = font;
    h.centred = true;
    h.slashedDate = false;
    AddRosterHeading(r, head, h);
    // A point smaller: with their full-width colons the captions would
    // otherwise run up against the values beside them.
    Font captions = font;
    captions.points -= 1;
    // The controls are looked up by name, so this can run only after AddRosterHeading has made
    // them.
    r.control(h.dateCaption.name).font = captions;
    r.control(h.pageCaption.name).font = captions;
    r.addLine(head, QStringLiteral("Line1"), 90, 1710, right, 1710);
    for (int i = 0; i < count; ++i) {
        const Column &c = columns[i];
        if (!*c.heading)
            continue;
        const int width = c.headingWidth > 0 ? c.headingWidth : c.width;
        // Numbering from 10 keeps these names clear of Label1, Line1, Line2 and Line3, which the
        // title, the rules and the footer use.
        r.addLabel(head, QStringLiteral("Label%1").arg(i + 10), QString::fromUtf8(c.heading), c.left, 1785, width, 270, font)
            .align = Align::Center;
        r.addLine(head, QStringLiteral("Line%1").arg(i + 10), c.left, 2070, c.left + width, 2070);
    }
}

void addDetailFields(Report &r, Section &d, const Font &font, const Column *columns, int count)
{
    // A field's text keeps a little inside its column so that full columns
    // side by side still read apart.
    const int inset = 15;
    for (int i = 0; i < count; ++i) {
        const Column &c = columns[i];
        // A column without a data source still gets its field here, because the format callback
        // later sets that field's text by name. A 990 wide column at 90 gives a field 960 wide at
        // 105.
        Control &f = r.addField(d, QString::fromUtf8(c.field), QString::fromUtf8(c.column), c.left + inset, 75,
                                c.width - 2 * inset, 270, font);
        f.align = c.align;
        f.shrinkToFit = true;
    }
}

}  // namespace

rpt每日送貨明細表::rpt每日送貨明細表(const RowArray &rows)
{
    setTitle(QStringLiteral("每日送貨明細表"));
    onReportStart = [this] {
        setPage(2, 1, 300, 500, 200, 500);
        // Cleared at each start, so running the same report object again does not add to the
        // earlier total.
        m_total = 0;
    };
    setRows(rows);
    static const Column columns[] = {
        {"送貨日期", "txt送貨日期", "", 90, 990, Align::Center},
        {"送貨單號", "txt送貨單號", "送貨單號", 1125, 1170, Align::Center},
        {"客　戶", "txt客戶簡稱", "客戶簡稱", 2340, 990, Align::Left},
        {"工單單號", "txt工單單號", "工單單號", 3375, 1080, Align::Left},
        {"成品尺寸", "txt成品尺寸", "成品尺寸", 4500, 1260, Align::Center},
        {"印　　件　　名　　稱", "txt印件名稱", "印件名稱", 5805, 4410, Align::Left},
        {"數   量", "txt數量", "數量", 10260, 990, Align::Right},
        {"單位", "txt單位", "單位", 11295, 540, Align::Left},
        {"備  品", "txt備品", "備品", 11880, 765, Align::Right},
        {"單   價", "txt單價", "單價", 12690, 990, Align::Right},
        {"小   計", "txt小計", "小計", 13725, 1035, Align::Right},
    };
    const int count = int(std::size(columns));
    const Font f = ming(11);
    // The last column ends at 13725 + 1035 = 14760, the same right edge as the heading rule, the
    // detail line and the footer line. A change of column widths has to keep these in step.
    addHeadingBand(*this, title(), 180, 14580, 5940, 3060, 1620, 12960, 14040, 14760, f, columns, count);

    Section &d = detail();
    d.height = 420;
    addDetailFields(*this, d, f, columns, count);
    addLine(d, QStringLiteral("Line2"), 90, 405, 14760, 405);
    d.onFormat = [this](Section &) {
        control(QStringLiteral("txt送貨日期")).text = ListDateText(text(QStringLiteral("送貨日期")));
        // A lone "*" is the separator with no size on either side, so the cell is left blank.
        if (text(QStringLiteral("成品尺寸")) == QStringLiteral("*"))
            control(QStringLiteral("txt成品尺寸")).text.clear();
        // The total grows as lines are formatted, so it is complete only once the last detail line
        // has been through here.
        m_total += vb::Val(text(QStringLiteral("小計")));
    };

    Section &foot = group(0).footer;
    foot.name = QStringLiteral("GroupFooter1");
    foot.height = 510;
    addLine(foot, QStringLiteral("Line3"), 90, 450, 14760, 450);
    addLabel(foot, QStringLiteral("Label合計"), QStringLiteral("合　　計："), 90, 90, 1080, 270, f).shrinkToFit = true;
    // Bound to no column; the footer's format callback supplies the text. It ends at 10890 + 3870
    // = 14760, right-aligned under the 小計 column.
    Control &sum = addField(foot, QStringLiteral("Field1"), QString(), 10890, 75, 3870, 360, ming(12));
    sum.align = Align::Right;
    sum.shrinkToFit = true;
    foot.onFormat = [this](Section &) { control(QStringLiteral("Field1")).text = vb::NumberText(m_total); };
}

rpt未送清明細表::rpt未送清明細表(const RowArray &rows)
{
    setTitle(QStringLiteral("未送清明細表"));
    onReportStart = [this] {
        setPage(1, 1, 300, 500, 200, 1000);
        // Restarts the count for each run, for the same reason as the total of the daily list.
        m_rowCounter = 0;
    };
    setRows(rows);
    // "工單單號" heads both the number and the order kind.
    static const Column columns[] = {
        {"客　戶", "txt客戶簡稱", "客戶簡稱", 90, 990, Align::Left},
        {"工單單號", "txt訂單單號", "工單單號", 1125, 990, Align::Center, 1530},
        {"", "Field1", "單別", 2115, 540, Align::Center},
        {"產品代號", "txt產品代號", "產品代號", 2700, 1350, Align::Left},
        {"產　　品　　名　　稱", "txt產品名稱", "品名", 4095, 3060, Align::Left},
        {"成品尺寸", "txt成品尺寸", "成品尺寸", 7200, 1170, Align::Left},
        {"數  量", "txt數量", "數量", 8415, 900, Align::Right},
        {"交貨日期", "txt交貨日期", "", 9360, 900, Align::Center},
        {"逾期", "txt逾期", "", 10305, 495, Align::Center},
    };
    const int count = int(std::size(columns));
    const Font f = ming(10);
    addHeadingBand(*this, title(), 90, 10710, 4140, 2610, 1260, 9090, 10080, 10800, f, columns, count);

    Section &d = detail();
    d.height = 450;
    addDetailFields(*this, d, f, columns, count);
    addLine(d, QStringLiteral("Line2"), 90, 405, 10800, 405);
    d.onFormat = [this](Section &) {
        const QString due = text(QStringLiteral("交貨日期"));
        control(QStringLiteral("txt交貨日期")).text = ListDateText(due);
        // Due before today is overdue; due today is not yet.
        const QString today = Today().toString(QStringLiteral("yyyy/MM/dd"));
        // The test for an empty date comes first because an empty text sorts before today's and
        // would be starred. Both sides are "yyyy/MM/dd", so "2024/01/05" < "2024/01/06" compares
        // as dates do.
        const bool overdue = !vb::Trim(due).isEmpty() && DueDateGregorian(due) < today;
        control(QStringLiteral("txt逾期")).text = overdue ? QStringLiteral("★") : QString();
        if (text(QStringLiteral("成品尺寸")) == QStringLiteral("*"))
            control(QStringLiteral("txt成品尺寸")).text.clear();
        // Counts detail lines, one for each order row, for the footer.
        ++m_rowCounter;
    };

    Section &foot = group(0).footer;
    foot.name = QStringLiteral("GroupFooter1");
    foot.height = 525;
    addLine(foot, QStringLiteral("Line3"), 90, 450, 10800, 450);
    addLabel(foot, QStringLiteral("Label合計"), QStringLiteral("合　　計："), 90, 90, 1080, 270, f);
    addField(foot, QStringLiteral("txt筆數"), QString(), 1170, 90, 810, 270, f).align = Align::Center;
    addLabel(foot, QStringLiteral("Label件"), QStringLiteral("件"), 1980, 90, 360, 270, f);
    foot.onFormat = [this](Section &) { control(QStringLiteral("txt筆數")).text = QString::number(m_rowCounter); };
}
