/*
 * Queries the work orders within three ranges and lays them out as a printed list. The constructor
 * only places controls and installs handlers; the figures arise while the sections are formatted.
 * Each detail line adds to the members for count and quantity and remembers its group key, and the
 * closing footer prints the totals. The byCustomer flag has to be the same for the query and the
 * report, since the rows must arrive sorted by the key the report groups on.
 */
#include "sales/workorder_list_report.h"

#include "core/roc_dates.h"
#include "core/roster_heading.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/ui/look.h"

using namespace report;

db::Statement WorkOrderListRows(bool byCustomer, const ListRanges &s)
{
    // The customer and number ranges usually take in most orders (first to
    // last customer, every number), so the order date leads the search.
    db::Statement st;
    // SQLite's likelihood() leaves the result unchanged; 0.9 only tells the planner that the term
    // is true for most rows, which steers it away from searching by customer or number.
    st.sql = QStringLiteral(
        "select * from 訂單明細表 where 異動日期 between ? and ? "
        "and likelihood(客戶代號 between ? and ?, 0.9) and likelihood(工單單號 between ? and ?, 0.9) ");
    // The group key has to lead the sort, or one customer or date would break into several groups.
    // The order number comes last, to settle the order within a day.
    st.sql += byCustomer ? QStringLiteral("order by 客戶代號, 異動日期, 工單單號")
                         : QStringLiteral("order by 異動日期, 工單單號");
    // The values must come in the order of the placeholders: dates, customers, numbers, each as
    // from and to.
    st.params = s.values();
    return st;
}

rpt訂單明細表::rpt訂單明細表(bool byCustomer, const RowArray &rows, const ListRanges &selection)
    : m_byCustomer(byCustomer)
{
    setTitle(byCustomer ? QStringLiteral("訂單明細表(依客戶)") : QStringLiteral("訂單明細表(依日期)"));
    onReportStart = [this] { setPage(1, 1, 400, 500, 400, 1000); };
    setRows(rows);

    // The heading, on every page.
    Group &whole = addGroup();
    // This group has no key, so it spans the whole list: its header serves as page heading and its
    // footer holds the totals.
    Section &head = whole.header;
    head.name = QStringLiteral("GroupHeader1");
    head.height = 2700;
    head.repeatOnEveryPage = true;
    RosterHeading h;
    h.title = title();
    h.titleName = QStringLiteral("Label4");
    h.companyLeft = 90;
    h.companyWidth = 10710;
    h.titleLeft = 3510;
    h.titleWidth = 3780;
    h.dateCaption = {QStringLiteral("Label印表日期"), 8910, 1890, 990, 270};
    h.date = {QStringLiteral("txt印表日期"), 9900, 1890, 900, 270};
    h.pageCaption = {QStringLiteral("Label頁次"), 8910, 1620, 990, 270};
    h.page = {QStringLiteral("txt頁次"), 9900, 1620, 900, 270};
    h.font = ming(10);
    h.dateCaptionText = QStringLiteral("印表日期:");
    h.pageCaptionText = QStringLiteral("頁　　次:");
    h.slashedDate = false;
    h.centred = true;
    const struct {
        const char *caption;
        const char *field;
        QString text;
        int top;
    } ranges[] = {
        {"訂單單號：", "txt單號起迄", selection.numberFrom + QStringLiteral(" ～ ") + selection.numberTo, 1350},
        {"客戶代號：", "txt客戶代號起迄", selection.partyFrom + QStringLiteral(" ～ ") + selection.partyTo, 1620},
        {"開單日期：", "txt日期起迄", selection.dateFrom + QStringLiteral(" ～ ") + selection.dateTo, 1890},
    };
    // The counter runs on through both loops: the ranges take Label10 to Label12 and the column
    // headings Label13 to Label19. A range added above shifts the names after it.
    int n = 10;
    for (const auto &r : ranges) {
        addLabel(head, QStringLiteral("Label%1").arg(n++), QString::fromUtf8(r.caption), 90, r.top, 1080, 270, ming(10));
        // Bound to no column; the text is set once here and does not change from row to row.
        addField(head, QString::fromUtf8(r.field), QString(), 1170, r.top, 4500, 270, ming(10)).text = r.text;
    }
    const struct {
        const char *text;
        int left, width;
    } headings[] = {
        {"客　戶", 90, 900},        {"開單日期", 1035, 990},  {"工單單號", 2070, 1080},
        {"產 品 代 號", 3735, 1710}, {"品　　　　　　　名", 5490, 3150}, {"成品尺寸", 8685, 1080},
        {"訂購數量", 9810, 990},
    };
    for (const auto &c : headings)
        addLabel(head, QStringLiteral("Label%1").arg(n++), QString::fromUtf8(c.text), c.left, 2325, c.width, 270, ming(10));
    addLine(head, QStringLiteral("Line1"), 90, 2265, 10800, 2265);
    addLine(head, QStringLiteral("Line2"), 90, 2640, 10800, 2640);
    AddRosterHeading(*this, head, h);

    // Groups of a date or a customer: nothing above, a rule below.
    const QString key = byCustomer ? QStringLiteral("客戶代號") : QStringLiteral("異動日期");
    // Groups by the same column that leads the sort in WorkOrderListRows.
    Group &g = addGroup(key);
    g.header.name = QStringLiteral("GroupHeader2");
    g.header.height = 0;
    g.footer.name = QStringLiteral("GroupFooter2");
    g.footer.height = 60;
    addLine(g.footer, QStringLiteral("Line3"), 90, 30, 10800, 30);

    Section &d = detail();
    d.height = 420;
    const Font f = ming(10);
    addField(d, QStringLiteral("txt客戶簡稱"), QStringLiteral("客戶簡稱"), 90, 75, 855, 270, f);
    // Left unbound, like the quantity below, because the detail handler writes the formatted text
    // itself.
    addField(d, QStringLiteral("txt異動日期"), QString(), 1035, 75, 990, 270, f);
    addField(d, QStringLiteral("txt工單單號"), QStringLiteral("工單單號"), 2070, 75, 1080, 270, f);
    addField(d, QStringLiteral("txt單別"), QStringLiteral("單別"), 3150, 75, 540, 270, f);
    addField(d, QStringLiteral("txt產品代號"), QStringLiteral("產品代號"), 3735, 75, 1710, 270, f);
    addField(d, QStringLiteral("txt品名"), QStringLiteral("品名"), 5490, 75, 3150, 270, f);
    addField(d, QStringLiteral("txt成品尺寸"), QStringLiteral("成品尺寸"), 8685, 75, 1035, 270, f);
    addField(d, QStringLiteral("txt訂購數量"), QString(), 9810, 75, 990, 270, f).align = Align::Right;
    // Only the free texts and the quantity can outgrow their boxes.
    for (const char *name : {"txt客戶簡稱", "txt產品代號", "txt品名", "txt成品尺寸", "txt訂購數量"})
        control(QString::fromUtf8(name)).shrinkToFit = true;
    // The control that shows the group key, hidden on the later lines of a group.
    const QString firstOnly = byCustomer ? QStringLiteral("txt客戶簡稱") : QStringLiteral("txt異動日期");
    d.onFormat = [this, key, firstOnly](Section &) {
        const QString quantity = text(QStringLiteral("訂購數量"));
        // A quantity of zero, or one without a number, prints as blank rather than 0.
        control(QStringLiteral("txt訂購數量")).text = vb::Val(quantity) == 0 ? QString() : FormatAmount(quantity);
        control(QStringLiteral("txt異動日期")).text = ListDateText(text(QStringLiteral("異動日期")));
        // A size of just * prints as blank.
        if (text(QStringLiteral("成品尺寸")) == QStringLiteral("*"))
            control(QStringLiteral("txt成品尺寸")).text.clear();
        const QString groupKey = text(key);
        // The row count is tested too because m_previousGroupKey starts empty: a first row whose
        // own key is empty would otherwise count as a repeat and be hidden.
        const bool first = groupKey != m_previousGroupKey || m_printedRows == 0;
        m_previousGroupKey = groupKey;
        // Of three orders on one date, the first shows the date and the other two leave it blank,
        // also when a new page starts between them.
        control(firstOnly).visible = first;
        // Must follow the test for the first line, which relies on the count still being 0. Count
        // and sum grow with each call, so the totals hold only if every row is formatted once.
        ++m_printedRows;
        m_quantity += vb::Val(quantity);
    };

    Section &foot = whole.footer;
    foot.name = QStringLiteral("GroupFooter1");
    foot.height = 435;
    addLabel(foot, QStringLiteral("Label合計"), QStringLiteral("合　　計："), 90, 60, 1080, 270, f);
    addField(foot, QStringLiteral("txt筆數"), QString(), 1170, 60, 540, 270, f).align = Align::Right;
    addLabel(foot, QStringLiteral("Label件"), QStringLiteral("件"), 1800, 60, 360, 270, f);
    addField(foot, QStringLiteral("txt訂購數量合計"), QString(), 8820, 60, 1980, 270, f).align = Align::Right;
    addLine(foot, QStringLiteral("Line4"), 90, 375, 10800, 375);
    // Filled in while formatting, since the totals are complete only after the last detail line;
    // at construction both are still 0.
    foot.onFormat = [this](Section &) {
        control(QStringLiteral("txt筆數")).text = QString::number(m_printedRows);
        control(QStringLiteral("txt訂購數量合計")).text = FormatAmount(vb::NumberText(m_quantity));
    };
}
