/*
 * Lays out the printed write-off list and the not-fully-applied list for either side. The
 * constructor places the heading, columns, rules and footer once; the onFormat handlers then fill
 * the texts from the row array as sections are formatted. One list of columns drives the headings,
 * the detail fields and their filling, so the three stay in step. Rows of one party must stand
 * together, because both the short name and the rule after a party depend on neighbouring rows.
 */
#include "accounts/writeoff_reports.h"

#include <vector>

#include "core/roc_dates.h"
#include "core/roster_heading.h"
#include "core/vb.h"

using namespace report;
using writeoffs::Side;

namespace {

// One printed column. The column member is the name in the row array and, after "txt", also the
// name of the detail control, so it must be unique within a list. With neither flag set the value
// prints as trimmed text.
struct Column {
    QString heading, column;
    int left, width;
    Align align;
    bool date = false, amount = false;
};

// Shows whole units with thousands separators, so 1234567 gives 1,234,567; a null value counts as
// 0.
QString amountText(const QVariant &v) { return vb::Format(v.toDouble(), QStringLiteral("#,##0")); }

}  // namespace

WriteOffListReport::WriteOffListReport(Side side, const WriteOffListChoice &choice, const RowArray &rows)
{
    const writeoffs::Names &n = writeoffs::names(side);
    const bool unapplied = choice.unappliedOnly;
    // The receivable not-fully-applied list stands 90 twips further right
    // than the other three.
    const int x = unapplied && side == Side::Receivable ? 90 : 0;
    // The right edge of the last column and of the full-width rules: 9720 + 990 = 10710 in the
    // write-off list, and 90 + 7110 + 3510 = 10710, plus the shift, in the other.
    const int right = 10710 + x;
    const QString title = n.dateWord + (unapplied ? QStringLiteral("未銷明細表") : QStringLiteral("銷帳明細表"));
    setTitle(title);
    const int leftMargin = !unapplied && side == Side::Payable ? 300 : 400;
    const int rightMargin = !unapplied && side == Side::Payable ? 200 : 400;
    // The margins are captured by value since the handler runs after the constructor's locals are
    // gone. The paper size is read only then, so one set after construction is kept.
    onReportStart = [this, leftMargin, rightMargin] { setPage(1, pageSetup().paperSize, leftMargin, 300, rightMargin, 1000); };
    setRows(rows);
    const Font f = ming(11);

    // The outer group spans all rows: its header is the page heading and its footer holds the
    // grand total or the count. It is added before the party group so that it encloses it.
    Group &whole = addGroup();
    Section &head = whole.header;
    head.name = QStringLiteral("GroupHeader1");
    head.height = 2085;
    head.repeatOnEveryPage = true;
    RosterHeading h;
    h.title = title;
    h.companyLeft = 90 + x;
    h.companyWidth = 10620;
    h.titleLeft = (unapplied && side == Side::Receivable) ? 3960 : 3870;
    h.titleWidth = 3060;
    h.pageCaption = {QStringLiteral("Label頁次"), 8640 + x, 1125, 1080, 270};
    h.page = {QStringLiteral("txt頁次"), 9720 + x, 1125, 990, 270};
    h.dateCaption = {QStringLiteral("Label印表日期"), 8640 + x, 1395, 1080, 270};
    h.date = {QStringLiteral("txt印表日期"), 9720 + x, 1395, 990, 270};
    h.font = f;
    h.centred = true;
    AddRosterHeading(*this, head, h);
    const int dateWidth = unapplied ? 990 : 900;
    // The second date starts where the 270 wide ～ box ends. In the write-off list the first date
    // ends at 1170 + 900 = 2070, and 2070 + 270 = 2340.
    const int to = unapplied ? 2430 + x : 2340;
    addLabel(head, QStringLiteral("Label日期起迄"), QStringLiteral("日期起迄："), 90 + x, 1395, 1080, 270, f);
    addLabel(head, QStringLiteral("txt日期1"), ListDateText(choice.dateFrom), 1170 + x, 1395, dateWidth, 270, f);
    addLabel(head, QStringLiteral("Label至"), QStringLiteral("～"), to - 270, 1395, 270, 270, f);
    addLabel(head, QStringLiteral("txt日期2"), ListDateText(choice.dateTo), to, 1395, dateWidth, 270, f);
    addLine(head, QStringLiteral("Line1"), 90 + x, 1710, right, 1710);
    // Texts keep to their places at any font's width.
    for (const char *name : {"Label頁次", "Label印表日期", "Label日期起迄", "txt日期1", "txt日期2"})
        control(QString::fromUtf8(name)).shrinkToFit = true;

    // The two characters are kept apart so that each list can put its own spacing between them.
    const QString partyHeading = side == Side::Receivable ? QStringLiteral("客") : QStringLiteral("廠");
    const QString partyTail = side == Side::Receivable ? QStringLiteral("戶") : QStringLiteral("商");
    std::vector<Column> columns;
    // Positions are absolute with a gap of 45 twips between columns, for example 90 + 1080 + 45 =
    // 1215. Widening a column means moving every one after it.
    if (!unapplied) {
        columns = {
            {n.key, n.key, 90, 1080, Align::Center},
            {partyHeading + QStringLiteral("   ") + partyTail, n.partyName, 1215, 1080, Align::Left},
            {n.dateWord.left(1) + QStringLiteral("款日"), QStringLiteral("日期"), 2340, 900, Align::Center, true},
            {QStringLiteral("支 票 號 碼"), QStringLiteral("支票號碼"), 3285, 1260, Align::Left},
            {QStringLiteral("支票金額"), QStringLiteral("支票金額"), 4590, 990, Align::Right, false, true},
            {QStringLiteral("現    金"), QStringLiteral("現金"), 5625, 990, Align::Right, false, true},
            {QStringLiteral("到期日"), QStringLiteral("到期日"), 6660, 900, Align::Center, true},
            {n.bank.left(1) + QStringLiteral("   ") + n.bank.mid(1, 1) + QStringLiteral("   ") + n.bank.mid(2, 1)
                 + QStringLiteral("   ") + n.bank.mid(3, 1),
             n.bank, 7605, 2070, Align::Left},
            {QStringLiteral("合    計"), QStringLiteral("合計"), 9720, 990, Align::Right, false, true},
        };
    } else {
        // Here positions are counted from the shifted left edge, with gaps of 90 twips.
        const int l = 90 + x;
        columns = {
            {n.key, n.key, l, 1080, Align::Center},
            {partyHeading + QStringLiteral("　　") + partyTail, n.partyName, l + 1170, 1350, Align::Left},
            {n.dateWord.left(1) + QStringLiteral("款日"), QStringLiteral("日期"), l + 2610, 900, Align::Center, true},
            {QStringLiteral("支票金額"), QStringLiteral("支票金額"), l + 3600, 1080, Align::Right, false, true},
            {QStringLiteral("現    金"), QStringLiteral("現金"), l + 4770, 1080, Align::Right, false, true},
            {n.unapplied, n.unapplied, l + 5940, 1080, Align::Right, false, true},
            {QStringLiteral("備　　　　　　註"), QStringLiteral("備註"), l + 7110, 3510, Align::Left},
        };
    }
    Section &d = detail();
    d.height = 405;
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column &c = columns[i];
        // Numbering from 10 keeps these names clear of Line1, Line2 and Line3, which are used for
        // the full-width rules.
        Control &heading = addLabel(head, QStringLiteral("Label%1").arg(i + 10), c.heading, c.left, 1785, c.width, 270, f);
        heading.align = Align::Center;
        heading.shrinkToFit = true;
        addLine(head, QStringLiteral("Line%1").arg(i + 10), c.left, 2070, c.left + c.width, 2070);
        Control &field = addField(d, QStringLiteral("txt") + c.column, QString(), c.left, 60, c.width, 270, f);
        field.align = c.align;
        field.shrinkToFit = true;
    }
    // The columns and names are copied into the handler because the local vector ends with the
    // constructor. Each run formats the current row.
    d.onFormat = [this, columns, n](Section &) {
        for (const Column &c : columns) {
            Control &field = control(QStringLiteral("txt") + c.column);
            if (c.date)
                field.text = ListDateText(vb::Trim(text(c.column)));
            else if (c.amount)
                field.text = amountText(value(c.column));
            else
                field.text = vb::Trim(text(c.column));
        }
        // The short name on each party's first row only.
        const QString code = vb::Trim(text(n.partyKey));
        // Visibility is set on every row, both ways, because one control serves them all. Codes A,
        // A, B show the name, hide it, then show it. Row 0 is tested first so that no row before
        // it is read. Page breaks play no part, so a party carried over to a new page does not get
        // its name again.
        control(QStringLiteral("txt") + n.partyName).visible =
            row() == 0 || vb::Trim(textAt(row() - 1, n.partyKey)) != code;
    };

    // A rule after each party.
    Group &party = addGroup(n.partyKey);
    // The header takes no room; the group exists for its footer, which closes when the party code
    // changes.
    party.header.height = 0;
    party.footer.name = QStringLiteral("GroupFooter2");
    party.footer.height = 15;
    addLine(party.footer, QStringLiteral("Line2"), 90 + x, 0, right, 0);

    // The reference taken before the party group was added is used again here, so addGroup must
    // not move earlier groups in memory.
    Section &foot = whole.footer;
    foot.name = QStringLiteral("GroupFooter1");
    foot.height = 495;
    addLabel(foot, QStringLiteral("Label合計"), QStringLiteral("合　　計："), 90 + x, 90, 1080, 270, f).shrinkToFit = true;
    addLine(foot, QStringLiteral("Line3"), 90 + x, 450, right, 450);
    if (!unapplied) {
        Control &sum = addField(foot, QStringLiteral("Field1"), QString(), 7920, 75, 2790, 360, ming(12));
        sum.align = Align::Right;
        // Sums every row afresh from zero, so formatting the footer again cannot double the total.
        // Amounts are rounded only after adding: three of 0.4 each print as 0 but total 1. With no
        // rows it prints 0.
        foot.onFormat = [this](Section &) {
            double total = 0;
            for (int r = 0; r < rowCount(); ++r)
                total += valueAt(r, QStringLiteral("合計")).toDouble();
            control(QStringLiteral("Field1")).text = amountText(total);
        };
    } else {
        addField(foot, QStringLiteral("txt件數"), QString(), 1170 + x, 90, 810, 270, f).align = Align::Center;
        addLabel(foot, QStringLiteral("Label件"), QStringLiteral("件"), 1980 + x, 90, 360, 270, f);
        // This list closes with its number of rows instead of a sum.
        foot.onFormat = [this](Section &) { control(QStringLiteral("txt件數")).text = QString::number(rowCount()); };
    }
}
