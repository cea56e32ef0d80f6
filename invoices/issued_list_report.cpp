/*
 * Selects the issued invoices of a date, number and customer range and lays out the report that
 * prints them. The query filters and sorts; the report formats each row, adding to its count and
 * sums on the way, and prints those in the group footer. One group spans the whole list, with a
 * header that repeats on every page. The two halves are tied by column names: a detail box is
 * called "txt" plus the query's column, and the format step finds it by that name.
 */
#include "invoices/issued_list_report.h"

#include "core/roster_heading.h"
#include "core/vb.h"

using namespace report;

namespace {

// These are query columns and also parts of box names: txt合計 in the detail, txt合計1 in the footer.
// Their order is that of m_sums and of the footer's position arrays.
const char *const kAmounts[] = {"合計", "稅額", "總計"};

}  // namespace

// Values are bound in the order their question marks are appended: dates, numbers if asked,
// customers. A condition added between them needs its values added at the same place.
db::Statement IssuedInvoiceRows(const IssuedListSelection &s)
{
    db::Statement st;
    // Both ends of the range are included. The dates are compared as text, which follows the
    // calendar because each part has a fixed width: 099-12-31 sorts before 100-01-01.
    st.sql = QStringLiteral(
        "select 發票列印作業.發票號碼, 發票列印作業.建檔日期, 發票列印作業.發票月份, 客戶資料.客戶簡稱, "
        "發票列印作業.合計, 發票列印作業.稅額, 發票列印作業.總計, 發票列印作業.課稅別, 發票列印作業.作廢 "
        "from 發票列印作業 left join 客戶資料 on 發票列印作業.客戶代號 = 客戶資料.客戶代號 "
        "where 發票列印作業.建檔日期 between ? and ? ");
    st.params << s.dateFrom << s.dateTo;
    // The number and customer ranges start at their ends, so the dates lead:
    // marked likely, they leave the date index to read only the dates asked.
    if (s.byNumber) {
        st.sql += QStringLiteral("and likelihood(發票列印作業.發票號碼 between ? and ?, 0.9) ");
        st.params << s.numberFrom << s.numberTo;
    }
    st.sql += QStringLiteral("and likelihood(發票列印作業.客戶代號 between ? and ?, 0.9) ");
    st.params << s.customerFrom << s.customerTo;
    // Without void invoices just the mark N passes, so a row with an empty or null mark is left
    // out too; with them the mark is not looked at.
    if (!s.withVoid)
        st.sql += QStringLiteral("and 發票列印作業.作廢 = 'N' ");
    // By number, the period and date still lead, so numbers run in order within one date of a
    // period. By customer, the code sorts rather than the printed short name.
    st.sql += s.byNumber ? QStringLiteral("order by 發票列印作業.發票月份, 發票列印作業.建檔日期, 發票列印作業.發票號碼")
                         : QStringLiteral("order by 發票列印作業.客戶代號, 發票列印作業.發票月份, 發票列印作業.建檔日期, "
                                          "發票列印作業.發票號碼");
    return st;
}

rpt依客戶排發票明細::rpt依客戶排發票明細(const RowArray &rows, const IssuedListSelection &s)
{
    setTitle(s.byNumber ? QStringLiteral("依單號排發票明細表") : QStringLiteral("依客戶排發票明細表"));
    onReportStart = [this] { setPage(1, 9, 400, 400, 200, 1000); };
    setRows(rows);

    Group &whole = addGroup();
    Section &head = whole.header;
    head.name = QStringLiteral("GroupHeader1");
    head.height = 2280;
    head.repeatOnEveryPage = true;
    RosterHeading h;
    h.title = title();
    h.titleName = QStringLiteral("Label1");
    h.companyLeft = 90;
    h.companyWidth = 10710;
    h.titleLeft = 3600;
    h.titleWidth = 3690;
    h.pageCaption = {QStringLiteral("Label頁次"), 8460, 1080, 1260, 300};
    h.page = {QStringLiteral("txt頁次"), 9720, 1080, 810, 300};
    h.dateCaption = {QStringLiteral("Label印表日期"), 8460, 1425, 1260, 300};
    h.date = {QStringLiteral("txt印表日期"), 9720, 1425, 1080, 300};
    h.font = ming(12);
    h.centred = true;
    addLabel(head, "Label建檔日期", QStringLiteral("建檔日期："), 90, 1425, 1260, 300, ming(12));
    // The range does not change during a run, so its two texts are set once here and need no
    // format step.
    addField(head, "txt日期1", QString(), 1350, 1425, 1080, 300, ming(12)).text = s.dateFrom;
    addLabel(head, "Label至", QStringLiteral("～"), 2430, 1425, 360, 300, ming(12)).align = Align::Center;
    addField(head, "txt日期2", QString(), 2790, 1425, 1080, 300, ming(12)).text = s.dateTo;
    control(QStringLiteral("txt日期1")).align = Align::Center;
    control(QStringLiteral("txt日期2")).align = Align::Center;
    addLine(head, "Line1", 90, 1815, 10800, 1815);

    // The columns: heading, row column, left, width, alignment.
    struct Column {
        const char *heading, *column;
        int left, width;
        Align align;
    };
    // Each column starts 45 after the previous one ends: 90 + 1530 + 45 = 1665. Both orders end at
    // 5445, so the columns in rest can start at 5490 for either; a changed width must keep that
    // sum.
    const Column byCustomer[] = {{"客　戶", "客戶簡稱", 90, 1530, Align::Left},
                                 {"發票號碼", "發票號碼", 1665, 1530, Align::Left},
                                 {"建檔日期", "建檔日期", 3240, 1080, Align::Center},
                                 {"發票月份", "發票月份", 4365, 1080, Align::Center}};
    const Column byNumber[] = {{"發票號碼", "發票號碼", 90, 1530, Align::Left},
                               {"建檔日期", "建檔日期", 1665, 1080, Align::Center},
                               {"發票月份", "發票月份", 2790, 1080, Align::Center},
                               {"客　戶", "客戶簡稱", 3915, 1530, Align::Left}};
    const Column rest[] = {{"合　計", "合計", 5490, 1260, Align::Right},
                           {"稅　額", "稅額", 6795, 1170, Align::Right},
                           {"總　計", "總計", 8010, 1260, Align::Right},
                           {"課稅別", "課稅別", 9315, 810, Align::Center},
                           {"作廢", "作廢", 10170, 630, Align::Center}};
    QList<Column> columns;
    // Both arrays must have the same length. With different lengths the conditional would yield a
    // pointer, which a range-for cannot walk.
    for (const Column &c : s.byNumber ? byNumber : byCustomer)
        columns << c;
    for (const Column &c : rest)
        columns << c;

    Section &d = detail();
    d.height = 465;
    int n = 0;
    // Headings are named by position and detail boxes by query column, so the format step works
    // for either column order.
    for (const Column &c : columns) {
        ++n;
        addLabel(head, QStringLiteral("Label欄%1").arg(n), QString::fromUtf8(c.heading), c.left, 1905, c.width, 360,
                 ming(12))
            .align = Align::Center;
        addLine(head, QStringLiteral("Line欄%1").arg(n), c.left, 2265, c.left + c.width, 2265);
        addField(d, QStringLiteral("txt") + QString::fromUtf8(c.column), QString(), c.left, 75, c.width, 360, ming(12))
            .align = c.align;
    }
    addLine(d, "Line2", 90, 450, 10800, 450);
    for (const char *name : {"txt客戶簡稱", "txt發票號碼"})
        control(QString::fromUtf8(name)).shrinkToFit = true;
    AddRosterHeading(*this, head, h);

    // Runs for each row and also keeps the sums, so a row must be formatted once, and before the
    // footer; a second pass would add it again.
    d.onFormat = [this](Section &) {
        for (const char *column : {"客戶簡稱", "發票號碼", "建檔日期", "發票月份", "課稅別"})
            control(QStringLiteral("txt") + QString::fromUtf8(column)).text = text(QString::fromUtf8(column));
        for (const char *column : kAmounts)
            control(QStringLiteral("txt") + QString::fromUtf8(column)).text =
                vb::Format(vb::Val(text(QString::fromUtf8(column))), QStringLiteral("#,##0"));
        // A void line counts but adds nothing; every other line shows no mark.
        const bool voided = text(QStringLiteral("作廢")) == QLatin1String("Y");
        control(QStringLiteral("txt作廢")).text = voided ? QStringLiteral("Y") : QString();
        if (!voided)
            for (int i = 0; i < 3; ++i)
                m_sums[i] += vb::Val(text(QString::fromUtf8(kAmounts[i])));
        // One ordinary invoice of 1,050 and one void one of 2,100 give a count of 2 and a 總計 of
        // 1,050.
        ++m_count;
    };

    Section &f = whole.footer;
    f.name = QStringLiteral("GroupFooter1");
    f.height = 615;
    addLabel(f, "Label合計", QStringLiteral("合　　計："), 90, 90, 1260, 360, ming(12));
    addField(f, "txt筆數", QString(), 1350, 90, 810, 360, ming(12)).align = Align::Center;
    addLabel(f, "Label件", QStringLiteral("件"), 2160, 90, 360, 360, ming(12));
    // The right edges of the three amount columns above: 5490 + 1260 = 6750, 6795 + 1170 = 7965,
    // 8010 + 1260 = 9270. If those columns move, these must follow or the sums no longer stand
    // under them.
    const int rights[] = {6750, 7965, 9270};
    const int widths[] = {1260, 1170, 1260};
    // The trailing 1 keeps these names apart from the detail boxes, since control() finds a box by
    // its name.
    for (int i = 0; i < 3; ++i)
        addField(f, QStringLiteral("txt%1%2").arg(QString::fromUtf8(kAmounts[i])).arg(1), QString(), rights[i] - widths[i],
                 90, widths[i], 360, ming(14))
            .align = Align::Right;
    addLine(f, "Line3", 90, 540, 10800, 540);
    // The sums are complete once the rows have been formatted, so they are written here; at layout
    // time they are still zero.
    f.onFormat = [this](Section &) {
        control(QStringLiteral("txt筆數")).text = QString::number(m_count);
        for (int i = 0; i < 3; ++i)
            control(QStringLiteral("txt%1%2").arg(QString::fromUtf8(kAmounts[i])).arg(1)).text =
                vb::Format(m_sums[i], QStringLiteral("#,##0"));
    };
}
