/*
 * Builds the SQL for the open-item, monthly payment and reconciliation lists and lays out the
 * reports that print their rows. A report's constructor does all the layout: it creates groups,
 * bands and named controls, then hangs formatters on the bands that run while the pages are made.
 * Detail or receipt formatters add amounts into member sums, and footers further out print those
 * sums, so totals depend on bands being formatted in row order. Groups break where neighbouring
 * rows differ, so each statement's order by has to match the grouping of the report that prints
 * it.
 */
#include "accounts/receivable_list_reports.h"

#include <iterator>
#include <vector>

#include "core/roc_dates.h"
#include "core/roster_heading.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "core/vb.h"

using namespace report;

namespace {

// The names of one side: the receivable texts, or the payable ones.
struct SideNames {
    QString code, name;  // 客戶代號, 客戶簡稱
    QString nameHeading;  // "客 戶 簡 稱"
    QString month;       // 請款年月
    QString document;    // 送貨單號
    QString due, settled, open;  // 應收金額, 已收金額, 未收金額
    QString outstandingTitle, ageingTitle;
    QString partyHeading;        // "客　　戶" over code and name (ageing)
    QString monthHeading;        // "請款月" (ageing)
    QString openTotalHeading;    // "未收總計" (ageing)
};

// Both sets are built once, on the first call, and live until the program ends, so callers may
// keep the reference. The initialisers are positional: a member added to SideNames needs its text
// at the same place in both, or the later texts shift by one.
const SideNames &sideNames(AccountSide side)
{
    static const SideNames receivable{
        QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱"), QStringLiteral("客 戶 簡 稱"), QStringLiteral("請款年月"), QStringLiteral("送貨單號"),
        QStringLiteral("應收金額"), QStringLiteral("已收金額"), QStringLiteral("未收金額"),
        QStringLiteral("未收款明細表"), QStringLiteral("未收帳齡分析"), QStringLiteral("客　　戶"),
        QStringLiteral("請款月"), QStringLiteral("未收總計")};
    static const SideNames payable{
        QStringLiteral("廠商代號"), QStringLiteral("廠商簡稱"), QStringLiteral("廠 商 簡 稱"), QStringLiteral("付款年月"), QStringLiteral("入庫單號"),
        QStringLiteral("應付金額"), QStringLiteral("已付金額"), QStringLiteral("未付金額"),
        QStringLiteral("未付款明細表"), QStringLiteral("未付帳齡分析"), QStringLiteral("廠　　商"),
        QStringLiteral("付款月"), QStringLiteral("未付總計")};
    return side == AccountSide::Receivable ? receivable : payable;
}

// The one amount column named alike on both sides, which is why it stands outside SideNames. It
// serves both as the column read from a row and as part of a control's name.
const QString kDiscount = QStringLiteral("折讓");
// A receipt's amounts before tax, of tax and in all.
const QString kReceiptAmounts[3] = {QStringLiteral("合計"), QStringLiteral("稅額"), QStringLiteral("總計")};

// Rounds to whole units with thousands separators for display alone, so 1234.6 prints as 1,235;
// the sums go on adding the unrounded values.
QString wholeAmount(double v) { return vb::Format(v, QStringLiteral("#,##0")); }

// Received amounts and allowances that print as 0 print blank.
QString blankWhenZero(const QString &formatted) { return vb::Val(formatted) == 0 ? QString() : formatted; }

// "95 年 3 月" for the month 09503.
QString MonthCaption(const QString &month)
{
    // Going through a number drops the leading zeros: 09503 splits into 095 and 03, which come out
    // as 95 and 3.
    const auto number = [](const QString &t) { return QString::number(static_cast<long long>(vb::Val(t))); };
    return number(month.left(3)) + QStringLiteral(" 年 ") + number(month.mid(3, 2)) + QStringLiteral(" 月");
}

// Texts keep this far inside their columns, so that full columns side by
// side still read apart.
const int kInset = 30;

// A column of a list: its heading (none: it shares the one before), field,
// bound column and place.
struct Column {
    QString heading;
    // The control's name, by which the formatters find it again with control(); it has to be
    // unique within the report.
    QString field;
    // Empty when the control is not bound to a column; its text then comes from a formatter, or
    // stays blank if none sets it.
    QString column;
    int left, width;
    Align align;
    // 0 means as wide as the column itself. A wider value lets one heading stand over a pair of
    // columns, the second of which has an empty heading.
    int headingWidth = 0;  // when the heading spans more than its field
};

// The column headings at `top`, each underlined across its width at
// `underline`, in `font`.
void addColumnHeadings(Report &r, Section &band, const std::vector<Column> &columns, int top, int underline,
                       const Font &font, int firstLabel)
{
    // Counts the headings printed, not the columns, so a column that shares its neighbour's
    // heading leaves no gap in the label numbers.
    int n = firstLabel;
    for (const Column &c : columns) {
        if (c.heading.isEmpty())
            continue;
        // For the ageing list's party heading this gives 2250 from 945, which ends at 3195, just
        // where the name column (2025 + 1170) ends.
        const int width = c.headingWidth > 0 ? c.headingWidth : c.width;
        Control &l = r.addLabel(band, QStringLiteral("Label%1").arg(n), c.heading, c.left + kInset, top,
                                width - 2 * kInset, 270, font);
        l.align = Align::Center;
        l.wordWrap = false;
        l.shrinkToFit = true;
        // The line takes the full width while the text above it is inset. Neighbouring columns lie
        // 45 apart, for example 90 + 1035 = 1125 against 1170, so the underlines stay separate.
        r.addLine(band, QStringLiteral("LineHead%1").arg(n), c.left, underline, c.left + width, underline);
        ++n;
    }
}

void addFields(Report &r, Section &band, const std::vector<Column> &columns, int top, int height, const Font &font)
{
    for (const Column &c : columns) {
        // The inset is taken from both sides: a column at 90 of width 1035 gets a field at 120 of
        // width 975. Callers that place totals under a column repeat this sum to stay aligned.
        Control &f = r.addField(band, c.field, c.column, c.left + kInset, top, c.width - 2 * kInset, height, font);
        f.align = c.align;
        f.shrinkToFit = true;
    }
}

// A group that prints as a run of pages of its own, numbered from 1, with
// its header at the top of each and a new page after its footer.
Group &addPageRunGroup(Report &r, const QString &column, int headerHeight)
{
    // The caller gets the group back to fill its header and footer. A group added afterwards nests
    // inside this one.
    Group &g = r.addGroup(column);
    g.restartPageNumbers = true;
    g.header.name = QStringLiteral("GroupHeader1");
    g.header.height = headerHeight;
    g.header.repeatOnEveryPage = true;
    g.footer.name = QStringLiteral("GroupFooter1");
    g.footer.newPage = NewPage::After;
    return g;
}

// True when rows a and b belong to the same group of `column`, as the
// engine breaks its groups.
bool sameGroup(const Report &r, int a, int b, const QString &column)
{
    // A row before the first or after the last belongs to no group. Callers can therefore ask
    // about at - 1 and at + 1 without checking the ends: the first row counts as a group's first
    // and the last row as a group's last.
    if (a < 0 || b < 0 || a >= r.rowCount() || b >= r.rowCount())
        return false;
    return r.valueAt(a, column).toString() == r.valueAt(b, column).toString();
}

}  // namespace

// ---- statements ------------------------------------------------------------------------------

db::Statement OpenItemsRows(OpenItemsList list, AccountSide side, const ListRanges &s, bool includeSettled)
{
    // Table and column names differ by side and cannot be bound as parameters, so they are put
    // into the text from the fixed sets above; the ranges the user chose go in as bound values.
    const SideNames &n = sideNames(side);
    const bool outstanding = list == OpenItemsList::Outstanding;
    // The party and number ranges usually take in every party and document,
    // so the months lead the search (said outright: the file's planner
    // would otherwise walk the parties' index to spare the sort).
    db::Statement st;
    // likelihood() returns its first argument unchanged and only tells SQLite's planner how often
    // to expect it to be true: 0.05 makes the month range look selective, 0.9 the party range
    // hardly so. The rows found are the same without it.
    st.sql = QStringLiteral("select * from \"%1\" where likelihood(%2 between ? and ?, 0.05) "
                            "and likelihood(%3 between ? and ?, 0.9) ")
                 .arg(outstanding ? n.outstandingTitle : n.ageingTitle, n.month, n.code);
    // The values bind by position, so they must follow the question marks: months, then parties,
    // then the document numbers that the outstanding list appends below.
    st.params = {s.dateFrom, s.dateTo, s.partyFrom, s.partyTo};
    if (outstanding) {
        st.sql += QStringLiteral("and likelihood(%1 between ? and ?, 0.9) ").arg(n.document);
        st.params << s.numberFrom << s.numberTo;
    }
    // Settled at four decimals is settled, whatever a binary fraction left.
    if (!includeSettled)
        st.sql += QStringLiteral("and round(%1, 4) <> 0 ").arg(n.open);
    // The party code leads because the report groups on it and finds a party's first and last line
    // by comparing neighbours; parties out of order would get several subtotals each.
    st.sql += QStringLiteral("order by %1, %2").arg(n.code, n.month);
    if (outstanding)
        st.sql += QStringLiteral(", ") + n.document;
    return st;
}

db::Statement MonthlyPaymentRows(const ListRanges &s)
{
    // The month leads the sort because the report starts a run of pages at each change of 付款年月.
    // Both ends of the ranges are included.
    return {QStringLiteral("select * from 每月付款 where 付款年月 between ? and ? "
                           "and likelihood(廠商代號 between ? and ?, 0.9) order by 付款年月, 廠商代號"),
            {s.dateFrom, s.dateTo, s.partyFrom, s.partyTo}};
}

db::Statement ReconciliationRows(const ListRanges &s)
{
    // The vendor leads because each has its own run of pages. The receipt number then keeps a
    // receipt's lines together within a month, which the receipt group needs to close once, and 序
    // orders the lines inside it.
    return {QStringLiteral("select * from 應付帳款核對單 where 付款年月 between ? and ? "
                           "and likelihood(廠商代號 between ? and ?, 0.9) order by 廠商代號, 付款年月, 入庫單號, 序"),
            {s.dateFrom, s.dateTo, s.partyFrom, s.partyTo}};
}

// ---- 未收款明細表, 未收帳齡分析 and their payable twins --------------------------------------------

OpenItemsReport::OpenItemsReport(OpenItemsList list, AccountSide side, const RowArray &rows,
                                 const ListRanges &selection)
{
    const SideNames &n = sideNames(side);
    const bool outstanding = list == OpenItemsList::Outstanding;
    setTitle(outstanding ? n.outstandingTitle : n.ageingTitle);
    // The detail formatter only ever adds to the list totals, so they have to be 0 when a run
    // begins; otherwise the amounts of an earlier run would be printed again on top.
    onReportStart = [this] {
        setPage(1, 1, 400, 500, 400, 1000);
        m_subtotal = 0;
        std::fill(std::begin(m_totals), std::end(m_totals), 0.0);
    };
    setRows(rows);

    // Names a control after its column. The same rule is used when the columns are declared, when
    // the detail looks its controls up and, with 合計 added, for the totals.
    const auto field = [](const QString &column) { return QStringLiteral("txt") + column; };
    // The amounts in their order: due, received, allowance, open.
    const QString amounts[4] = {n.due, n.settled, kDiscount, n.open};
    std::vector<Column> columns;
    // The two layouts differ in their first four columns but both keep due, received, allowance,
    // open and subtotal at index 4 to 8. The footer takes its edges from those positions, so a
    // column inserted before them has to be allowed for there.
    if (outstanding) {
        columns = {
            {n.code, field(n.code), n.code, 90, 1035, Align::Left},
            {n.nameHeading, field(n.name), n.name, 1170, 1305, Align::Left},
            {n.month, field(n.month), QString(), 2520, 945, Align::Center},
            {n.document, field(n.document), n.document, 3510, 1170, Align::Center},
            {n.due, field(n.due), QString(), 4725, 1125, Align::Right},
            {n.settled, field(n.settled), QString(), 5895, 1125, Align::Right},
            {QStringLiteral("折  讓"), field(kDiscount), QString(), 7065, 900, Align::Right},
            {n.open, field(n.open), QString(), 8010, 1170, Align::Right},
            {QStringLiteral("小　計"), QStringLiteral("txt小計"), QString(), 9225, 1485, Align::Right},
        };
    } else {
        // The name column has no heading of its own; the party heading before it spans both.
        columns = {
            {n.monthHeading, field(n.month), QString(), 90, 810, Align::Center},
            {n.partyHeading, field(n.code), n.code, 945, 1080, Align::Left, 2250},
            {QString(), field(n.name), n.name, 2025, 1170, Align::Left},
            {QStringLiteral("聯 絡 電 話"), QStringLiteral("txt電話1"), QStringLiteral("電話1"), 3240, 1620, Align::Left},
            {n.due, field(n.due), QString(), 4905, 1170, Align::Right},
            {n.settled, field(n.settled), QString(), 6120, 1170, Align::Right},
            {QStringLiteral("折  讓"), field(kDiscount), QString(), 7335, 945, Align::Right},
            {n.open, field(n.open), QString(), 8325, 1170, Align::Right},
            {n.openTotalHeading, QStringLiteral("txt小計"), QString(), 9540, 1170, Align::Right},
        };
    }
    const Font f = ming(12);

    // The heading, on every page.
    Group &whole = addGroup();
    // The group has no column to break on, so it holds the whole list: its header can repeat on
    // each page, while its footer comes once, after the last party. It is added before the party
    // group to be the outer one.
    Section &head = whole.header;
    head.name = QStringLiteral("GroupHeader1");
    head.height = 2280;
    head.repeatOnEveryPage = true;
    RosterHeading h;
    h.title = title();
    h.companyLeft = 90;
    h.companyWidth = 10620;
    h.titleLeft = 3870;
    h.titleWidth = 3060;
    h.font = f;
    h.centred = true;
    if (outstanding) {
        // The page above the print date at the right; the months at the left.
        h.pageCaption = {QStringLiteral("Label頁次"), 8460, 1155, 1260, 270};
        h.page = {QStringLiteral("txt頁次"), 9720, 1155, 990, 270};
        h.dateCaption = {QStringLiteral("Label印表日期"), 8460, 1425, 1260, 270};
        h.date = {QStringLiteral("txt印表日期"), 9720, 1425, 990, 270};
        // The months come from the selection, not from the rows, so they are known now and are
        // written straight into unbound fields.
        addLabel(head, QStringLiteral("Label月份"), n.month + QStringLiteral("："), 90, 1425, 1260, 270, f);
        addField(head, QStringLiteral("txt日期_起"), QString(), 1350, 1425, 900, 270, f).text =
            ListDateText(selection.dateFrom, QStringLiteral("###/##"));
        addLabel(head, QStringLiteral("Label至"), QStringLiteral("～"), 2340, 1425, 240, 270, f);
        addField(head, QStringLiteral("txt日期_末"), QString(), 2670, 1425, 900, 270, f).text =
            ListDateText(selection.dateTo, QStringLiteral("###/##"));
    } else {
        // The payable caption starts 15 further left; its width is worked out from that start so
        // that it ends at 1350 on both sides, where the date field begins.
        const int left = side == AccountSide::Receivable ? 90 : 75;
        h.dateCaption = {QStringLiteral("Label18"), left, 1425, 1350 - left, 270};
        h.date = {QStringLiteral("txt印表日期"), 1350, 1425, 1170, 270};
        h.pageCaption = {QStringLiteral("Label19"), 8715, 1425, 1275, 270};
        h.page = {QStringLiteral("txt頁次"), 9990, 1425, 720, 270};
    }
    AddRosterHeading(*this, head, h);
    addLine(head, QStringLiteral("Line4"), 90, 1815, 10710, 1815, 45);
    // Numbering from 20 keeps the heading labels clear of Label18 and Label19 above and of Label14
    // in the footer, as control names must not collide.
    addColumnHeadings(*this, head, columns, 1905, 2265, f, 20);

    // A party's lines, a rule after the last.
    Group &party = addGroup(n.code);
    // This footer holds just the rule. The party's subtotal is printed in the detail band instead,
    // beside the party's last line.
    party.header.name = QStringLiteral("GroupHeader2");
    party.footer.name = QStringLiteral("GroupFooter2");
    party.footer.height = 30;
    addLine(party.footer, QStringLiteral("Line2"), 90, 15, 10710, 15);

    Section &d = detail();
    d.height = 450;
    // This has to come before the lookups below, because it creates the controls they ask for by
    // name.
    addFields(*this, d, columns, 75, 300, f);
    // The subtotal shares the detail row but is set in larger type, so it starts a little higher
    // and is taller than the fields beside it.
    Control &subtotal = control(QStringLiteral("txt小計"));
    subtotal.font = ming(14);
    subtotal.top = 60;
    subtotal.height = 330;
    // The detail's controls, looked up once (a section's controls stay put).
    std::vector<Control *> firstOnly = {&control(field(n.code)), &control(field(n.name))};
    if (!outstanding)
        firstOnly.push_back(&control(QStringLiteral("txt電話1")));
    Control *monthField = &control(field(n.month));
    Control *amountFields[4];
    for (int i = 0; i < 4; ++i)
        amountFields[i] = &control(field(amounts[i]));
    // Copies for the formatter, which runs after the constructor has returned and captures its
    // locals by value.
    const QString code = n.code, month = n.month;
    // Besides filling in the row, this keeps the running sums, so the list total is complete only
    // when the last row has been through it. Rows must reach it once each and in order for the
    // sums to be right.
    d.onFormat = [=, this, sub = &subtotal](Section &) {
        const int at = row();
        // A party's code and name on its first line only, its open subtotal
        // on its last: the rows around this one are the rows printed.
        const bool first = !sameGroup(*this, at - 1, at, code);
        // Visibility is set for true and false alike, because the same controls serve all rows and
        // would otherwise keep the state of the row before.
        for (Control *c : firstOnly)
            c->visible = first;
        monthField->text = ListDateText(text(month), QStringLiteral("###/##"));
        for (int i = 0; i < 4; ++i) {
            // The unrounded value goes into the total before it is formatted, so the printed total
            // can differ slightly from the sum of the rounded lines.
            const double v = value(amounts[i]).toDouble();
            m_totals[i] += v;
            const QString shown = wholeAmount(v);
            // A row of 1200, 0, 0, 1200 prints as 1,200, blank, blank, 1,200. The test looks at
            // the formatted text, so a received amount of 0.3, which prints as 0, is blank too,
            // though it still counts in the total.
            amountFields[i]->text = i == 1 || i == 2 ? blankWhenZero(shown) : shown;
        }
        m_subtotal += value(amounts[3]).toDouble();
        // For a party with open amounts of 500 and 700 the first line shows no subtotal, since the
        // next row has the same code; the second shows 1,200 and clears the sum for the next
        // party.
        const bool last = !sameGroup(*this, at, at + 1, code);
        sub->visible = last;
        if (last) {
            sub->text = outstanding ? FormatAmount(vb::NumberText(m_subtotal)) : wholeAmount(m_subtotal);
            m_subtotal = 0;
        }
    };

    // The totals of the whole list.
    Section &foot = whole.footer;
    foot.name = QStringLiteral("GroupFooter1");
    foot.height = 630;
    addLabel(foot, QStringLiteral("Label14"), QStringLiteral("合　　計："), 90, 90, 1260, 300, f);
    // Each total ends where its column ends and begins where the one before
    // it ends; the open total ends where the subtotal column ends.
    const auto right = [&](int i) { return columns[static_cast<size_t>(i)].left + columns[static_cast<size_t>(i)].width; };
    // For the outstanding list the edges are 4680, 5850, 7020, 7965 and 10710. Column 7 is passed
    // over on purpose, so the open total has the room of the open and subtotal columns together.
    const int edges[5] = {right(3), right(4), right(5), right(6), right(8)};
    for (int i = 0; i < 4; ++i) {
        // The first total of the outstanding list starts at 4680 + 30 = 4710 and is 5850 - 4680 -
        // 60 = 1110 wide. The open total, index 3, takes the larger type and the taller box that
        // goes with it.
        Control &t = addField(foot, field(amounts[i]) + QStringLiteral("合計"), QString(), edges[i] + kInset,
                              i == 3 ? 75 : 90, edges[i + 1] - edges[i] - 2 * kInset, i == 3 ? 330 : 300,
                              i == 3 ? ming(14) : f);
        t.align = Align::Right;
        t.shrinkToFit = true;
    }
    addLine(foot, QStringLiteral("Line6"), 90, 540, 10710, 540, 45);
    // Runs after all the detail rows, when m_totals holds the whole list. The outstanding list
    // prints a 0 where the ageing list leaves the place blank.
    foot.onFormat = [=, this](Section &) {
        for (int i = 0; i < 4; ++i) {
            const QString shown = wholeAmount(m_totals[i]);
            // The ageing lists leave a received or allowance total of 0 blank.
            control(field(amounts[i]) + QStringLiteral("合計")).text =
                !outstanding && (i == 1 || i == 2) ? blankWhenZero(shown) : shown;
        }
    };
}

// ---- 每月付款總表 -------------------------------------------------------------------------------

rpt每月付款總表::rpt每月付款總表(const RowArray &rows)
{
    setTitle(QStringLiteral("每月付款總表"));
    onReportStart = [this] { setPage(1, 1, 400, 500, 400, 1000); };
    setRows(rows);
    const Font f = ming(12);
    // The last three columns stand in the order of kReceiptAmounts and bear its names after txt.
    // The detail formatter finds them by that name, and the footer by their index 4 to 6.
    const std::vector<Column> columns = {
        {QStringLiteral("廠　商"), QStringLiteral("txt廠商代號"), QStringLiteral("廠商代號"), 90, 945, Align::Left, 2610},
        {QString(), QStringLiteral("txt廠商簡稱"), QStringLiteral("廠商簡稱"), 1080, 1620, Align::Left},
        {QStringLiteral("聯  絡  電  話"), QStringLiteral("txt電話1"), QStringLiteral("電話1"), 2745, 1620, Align::Left},
        {QStringLiteral("聯  絡  人"), QStringLiteral("txt聯絡人"), QStringLiteral("聯絡人"), 4410, 1350, Align::Left},
        {QStringLiteral("合　　計"), QStringLiteral("txt合計"), QString(), 5805, 1620, Align::Right},
        {QStringLiteral("稅　額"), QStringLiteral("txt稅額"), QString(), 7470, 1440, Align::Right},
        {QStringLiteral("總　　計"), QStringLiteral("txt總計"), QString(), 8955, 1755, Align::Right},
    };

    // A month to a run of pages numbered from 1, its heading on each.
    Group &month = addPageRunGroup(*this, QStringLiteral("付款年月"), 2280);
    // The group breaks on the payment month, so the heading, the page numbers and the footer sums
    // all belong to a single month.
    Section &head = month.header;
    RosterHeading h;
    h.title = title();
    h.companyLeft = 90;
    h.companyWidth = 10620;
    h.titleLeft = 3870;
    h.titleWidth = 3060;
    h.font = f;
    h.centred = true;
    h.pageCaption = {QStringLiteral("Label頁次"), 8460, 1155, 1260, 270};
    h.page = {QStringLiteral("txt頁次"), 9720, 1155, 990, 270};
    h.dateCaption = {QStringLiteral("Label印表日期"), 8460, 1425, 1260, 270};
    h.date = {QStringLiteral("txt印表日期"), 9720, 1425, 990, 270};
    addLabel(head, QStringLiteral("Label付款年月"), QStringLiteral("付款年月："), 90, 1425, 1260, 270, f);
    addField(head, QStringLiteral("txt年月"), QString(), 1350, 1425, 2160, 270, f);
    // The caption is set whenever the header is formatted, because the month changes from one run
    // of pages to the next; 09503 shows as 95 年 3 月.
    head.onFormat = [this](Section &) {
        control(QStringLiteral("txt年月")).text = MonthCaption(text(QStringLiteral("付款年月")));
    };
    AddRosterHeading(*this, head, h);
    addLine(head, QStringLiteral("Line1"), 90, 1815, 10710, 1815, 30);
    addColumnHeadings(*this, head, columns, 1905, 2265, f, 20);

    Section &d = detail();
    d.height = 420;
    addFields(*this, d, columns, 60, 300, f);
    addLine(d, QStringLiteral("Line2"), 90, 405, 10710, 405);
    // Prints and adds up in one pass. An empty amount reads as 0 through Val, so it prints as 0
    // and leaves the sums alone.
    d.onFormat = [this](Section &) {
        for (int i = 0; i < 3; ++i) {
            const double v = vb::Val(text(kReceiptAmounts[i]));
            m_sums[i] += v;
            control(QStringLiteral("txt") + kReceiptAmounts[i]).text = wholeAmount(v);
        }
    };

    // The month's sums; the next month starts a new page.
    Section &foot = month.footer;
    foot.height = 540;
    addLabel(foot, QStringLiteral("Label合計"), QStringLiteral("合　　計："), 90, 90, 1260, 300, f);
    for (int i = 0; i < 3; ++i) {
        // Each sum stands under its own column: for the last one that is a left edge of 8955 + 30
        // and a width of 1755 - 60 = 1695.
        const Column &c = columns[static_cast<size_t>(4 + i)];
        Control &t = addField(foot, QStringLiteral("txt%1小計").arg(kReceiptAmounts[i]), QString(), c.left + kInset, 75,
                              c.width - 2 * kInset, 330, ming(14));
        t.align = Align::Right;
        t.shrinkToFit = true;
    }
    addLine(foot, QStringLiteral("Line3"), 90, 480, 10710, 480);
    // The sums are written out first and cleared after, so the next month begins at 0. Vendors
    // with totals of 1,050 and 2,100 give 3,150 here, and the following month does not include
    // them.
    foot.onFormat = [this](Section &) {
        for (int i = 0; i < 3; ++i) {
            control(QStringLiteral("txt%1小計").arg(kReceiptAmounts[i])).text = wholeAmount(m_sums[i]);
            m_sums[i] = 0;
        }
    };
}

// ---- 應付帳款核對單 ------------------------------------------------------------------------------

rpt應付帳款核對單::rpt應付帳款核對單(const RowArray &rows)
{
    setTitle(QStringLiteral("應付帳款核對單"));
    onReportStart = [this] { setPage(2, 1, 400, 500, 400, 500); };
    setRows(rows);
    const Font f = ming(11);
    // The right edge shared by the rules and the company name; it is where the last column ends,
    // 14355 + 585.
    const int right = 14940;
    // The columns that describe a receipt and not one of its lines. The array is static because
    // the detail formatter still reads it after the constructor has returned, without capturing
    // it.
    static const QString receiptFields[] = {QStringLiteral("txt入庫單號"), QStringLiteral("txt採購日期"),
                                            QStringLiteral("txt付款年月"), QStringLiteral("txt採購單號")};
    // txt核對 is neither bound nor written by a formatter, which keeps it empty for ticking off by
    // hand. The amount column is named after 小計, the line's own amount, and not after one of the
    // receipt's totals.
    const std::vector<Column> columns = {
        {QStringLiteral("入庫單號"), receiptFields[0], QStringLiteral("入庫單號"), 90, 1125, Align::Left},
        {QStringLiteral("採購日期"), receiptFields[1], QString(), 1260, 990, Align::Center},
        {QStringLiteral("付款年月"), receiptFields[2], QStringLiteral("付款年月"), 2295, 855, Align::Center},
        {QStringLiteral("採購單號"), receiptFields[3], QStringLiteral("採購單號"), 3195, 1125, Align::Left},
        {QStringLiteral("物料代號"), QStringLiteral("txt物料代號"), QStringLiteral("物料代號"), 4365, 1350, Align::Left},
        {QStringLiteral("物　　料　　名　　稱"), QStringLiteral("txt物料名稱"), QStringLiteral("物料名稱"), 5760, 3060,
         Align::Left},
        {QStringLiteral("規　　格"), QStringLiteral("txt規格"), QStringLiteral("規格"), 8865, 1530, Align::Left},
        {QStringLiteral("數 量"), QStringLiteral("txt數量"), QString(), 10440, 1035, Align::Right},
        {QStringLiteral("單位"), QStringLiteral("txt單位"), QStringLiteral("單位"), 11520, 630, Align::Center},
        {QStringLiteral("單  價"), QStringLiteral("txt單價"), QString(), 12195, 990, Align::Right},
        {QStringLiteral("金   額"), QStringLiteral("txt小計"), QString(), 13230, 1080, Align::Right},
        {QStringLiteral("核對"), QStringLiteral("txt核對"), QString(), 14355, 585, Align::Center},
    };

    // A vendor to a run of pages numbered from 1, the whole heading on each.
    Group &vendor = addPageRunGroup(*this, QStringLiteral("廠商代號"), 1995);
    // As this header repeats on each page, a vendor's second page shows the vendor, the contact
    // and the column headings again.
    Section &head = vendor.header;
    Control &company = addField(head, QStringLiteral("txt公司名稱"), QString(), 90, 0, right - 90, 540, kai(20));
    company.align = Align::Center;
    company.shrinkToFit = true;
    addLabel(head, QStringLiteral("Label1"), title(), 5490, 540, 3960, 540, kai(18)).align = Align::Center;
    const Font captions = ming(12);
    addLabel(head, QStringLiteral("Label廠商名稱"), QStringLiteral("廠商名稱："), 90, 1170, 1260, 300, captions);
    addField(head, QStringLiteral("txt廠商"), QString(), 1350, 1170, 4050, 300, captions).shrinkToFit = true;
    addLabel(head, QStringLiteral("Label聯絡人"), QStringLiteral("聯絡人："), 5580, 1170, 1035, 300, f);
    addField(head, QStringLiteral("txt聯絡人"), QStringLiteral("聯絡人"), 6615, 1170, 1800, 300, f).shrinkToFit = true;
    addLabel(head, QStringLiteral("Label聯絡電話"), QStringLiteral("聯絡電話："), 8550, 1170, 1260, 300, f);
    addField(head, QStringLiteral("txt電話1"), QStringLiteral("電話1"), 9810, 1170, 2160, 300, f).shrinkToFit = true;
    addLabel(head, QStringLiteral("Label頁次"), QStringLiteral("頁       次："), 12600, 1170, 1620, 300, f).wordWrap = false;
    addPageNumber(head, QStringLiteral("txt頁次"), 14220, 1170, 720, 300, f);
    addLine(head, QStringLiteral("Line1"), 90, 1530, right, 1530);
    addColumnHeadings(*this, head, columns, 1590, 1920, f, 20);
    // The company name is read from the shared values when the page is made, not when the report
    // is built. Vendor code and short name go into one field, joined by a full-width space.
    head.onFormat = [this](Section &) {
        control(QStringLiteral("txt公司名稱")).text = shared().ReportCompanyName;
        control(QStringLiteral("txt廠商")).text =
            text(QStringLiteral("廠商代號")) + QStringLiteral("　") + text(QStringLiteral("廠商簡稱"));
    };

    // A receipt's lines, a rule after the last; its totals count once.
    Group &receipt = addGroup(QStringLiteral("入庫單號"));
    // Nested inside the vendor group, so a vendor's last receipt closes, and is added to the sums,
    // before the vendor's footer prints them.
    receipt.header.name = QStringLiteral("GroupHeader2");
    Section &receiptFoot = receipt.footer;
    receiptFoot.name = QStringLiteral("GroupFooter2");
    receiptFoot.height = 30;
    addLine(receiptFoot, QStringLiteral("Line2"), 90, 15, right, 15);
    // The receipt's totals are taken at its end and not per line: a receipt of three lines with a
    // total of 1,050 adds 1,050, where adding in the detail would give 3,150.
    receiptFoot.onFormat = [this](Section &) {
        for (int i = 0; i < 3; ++i)
            m_sums[i] += vb::Val(text(kReceiptAmounts[i]));
    };

    Section &d = detail();
    d.height = 360;
    addFields(*this, d, columns, 45, 270, f);
    d.onFormat = [this](Section &) {
        // The receipt's own fields on its first line only, also when it goes
        // on over a page.
        const bool first = !sameGroup(*this, row() - 1, row(), QStringLiteral("入庫單號"));
        // The four receipt fields are shown or hidden together, and set on each row because the
        // controls are reused.
        for (const QString &name : receiptFields)
            control(name).visible = first;
        control(QStringLiteral("txt採購日期")).text = ListDateText(text(QStringLiteral("採購日期")));
        // Quantity and unit price go through FormatAmount and not wholeAmount, which would round a
        // price of 2.5 to a whole number. Reading them with Val turns an empty text into 0.
        for (const char *column : {"數量", "單價"})
            control(QStringLiteral("txt") + QString::fromUtf8(column)).text =
                FormatAmount(vb::NumberText(vb::Val(text(QString::fromUtf8(column)))));
        control(QStringLiteral("txt小計")).text = wholeAmount(vb::Val(text(QStringLiteral("小計"))));
    };

    // The vendor's totals; the next vendor starts a new page.
    Section &foot = vendor.footer;
    foot.height = 480;
    static const QString totalCaptions[3] = {QStringLiteral("合　　計："), QStringLiteral("稅　　額："),
                                             QStringLiteral("總　　計：")};
    for (int i = 0; i < 3; ++i) {
        // The caption and amount pairs start at 90, 5040 and 9990. Each takes 1260 + 2160 = 3420,
        // so the last ends at 13410, inside the right edge.
        const int left = 90 + i * 4950;
        addLabel(foot, QStringLiteral("Label%1").arg(kReceiptAmounts[i]), totalCaptions[i], left, 75, 1260, 300, captions);
        addField(foot, QStringLiteral("txt%1合計").arg(kReceiptAmounts[i]), QString(), left + 1260, 75, 2160, 300, captions)
            .align = Align::Right;
    }
    addLine(foot, QStringLiteral("Line3"), 90, 420, right, 420);
    // Clearing after printing starts the next vendor at 0; clearing first would print zeros.
    foot.onFormat = [this](Section &) {
        for (int i = 0; i < 3; ++i) {
            control(QStringLiteral("txt%1合計").arg(kReceiptAmounts[i])).text = wholeAmount(m_sums[i]);
            m_sums[i] = 0;
        }
    };
}
