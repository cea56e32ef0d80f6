/*
 * Lays out the printed register list and fills it while the report runs. The constructor places
 * the controls of one group (heading, detail line, footer) and installs handlers. At report start
 * the sums are cleared, each detail row then fills its fields by control name and adds to the
 * sums, and the footer prints the row count and those sums. Control names tie layout to handlers,
 * so a name changed in one place must change in the other.
 */
#include "invoices/invoice_register_report.h"

#include <iterator>

#include "core/roc_dates.h"
#include "core/roster_heading.h"
#include "core/vb.h"

using namespace report;

namespace {

// One printed column: the row column named here is also the detail field's name after "txt", which
// is how the detail handler finds the field again.
struct Column {
    QString heading;
    QString column;
    int left, width;
    Align align;
};

constexpr int kRight = 10710;  // the rules' right edge

QString amountText(const QVariant &v) { return vb::Format(v.toDouble(), QStringLiteral("#,##0")); }

}  // namespace

InvoiceRegisterReport::InvoiceRegisterReport(registers::Party party, const registers::ListSelection &selection,
                                             const RowArray &rows)
{
    const registers::Names &n = registers::names(party);
    setTitle(n.listTitle);
    // Clearing here and not only at construction keeps a second run of the same report from adding
    // to the sums of the first.
    onReportStart = [this] {
        // Letter upright; the deeper margin at the foot.
        setPage(1, 1, 400, 300, 400, 1000);
        for (double &s : m_sums)
            s = 0;
    };
    setRows(rows);
    const Font f = ming(12);

    Group &whole = addGroup();
    Section &head = whole.header;
    head.name = QStringLiteral("GroupHeader1");
    head.height = 2310;
    head.repeatOnEveryPage = true;
    RosterHeading h;
    h.title = title();
    h.titleName = QStringLiteral("Label1");
    h.companyLeft = 90;
    h.companyWidth = 10620;
    const bool customer = party == registers::Party::Customer;
    // Both titles are centred on 5400, the middle of the rules from 90 to 10710: 3870 + 3060 / 2
    // and 3825 + 3150 / 2. The narrower box goes with the customer list.
    h.titleLeft = customer ? 3870 : 3825;
    h.titleWidth = customer ? 3060 : 3150;
    h.pageCaption = {QStringLiteral("Label頁次"), 8370, 1080, 1260, 300};
    h.page = {QStringLiteral("txt頁次"), 9630, 1080, 810, 300};
    h.dateCaption = {QStringLiteral("Label印表日期"), 8370, 1425, 1260, 300};
    h.date = {QStringLiteral("txt印表日期"), 9630, 1425, 1080, 300};
    h.font = f;
    h.centred = true;
    h.centredCaptions = true;
    AddRosterHeading(*this, head, h);
    addLabel(head, QStringLiteral("Label日期"), QStringLiteral("發票日期："), 90, 1425, 1260, 300, f).align = Align::Center;
    addLabel(head, QStringLiteral("txt日期起"), ListDateText(selection.dateFrom), 1350, 1425, 1080, 300, f).align =
        Align::Center;
    addLabel(head, QStringLiteral("Label至"), QStringLiteral("～"), 2430, 1425, 360, 300, f).align = Align::Center;
    addLabel(head, QStringLiteral("txt日期迄"), ListDateText(selection.dateToText()), 2790, 1425, 1080, 300, f).align =
        Align::Center;
    addLine(head, QStringLiteral("Line1"), 90, 1815, kRight, 1815);

    // Neighbours stand 45 apart, and the last column ends on the rules' right edge: 8280 + 2430 =
    // 10710. A changed width has to be made up in the columns after it. The party heading spaces
    // out the two characters of the word, so it needs a word of at least two.
    const Column columns[] = {
        {QStringLiteral("發 票 號 碼"), registers::kNumber, 90, 1620, Align::Left},
        {QStringLiteral("發票日期"), registers::kDate, 1755, 1080, Align::Center},
        {QStringLiteral("%1　　%2").arg(n.word[0]).arg(n.word[1]), n.shortName, 2880, 1530, Align::Left},
        {QStringLiteral("金　額"), registers::kAmount, 4455, 1260, Align::Right},
        {QStringLiteral("發票稅額"), registers::kTax, 5760, 1170, Align::Right},
        {QStringLiteral("發票總額"), registers::kTotal, 6975, 1260, Align::Right},
        {QStringLiteral("說　　　　明"), registers::kRemark, 8280, 2430, Align::Left},
    };
    Section &d = detail();
    d.height = 465;
    for (int i = 0; i < int(std::size(columns)); ++i) {
        const Column &c = columns[i];
        // Numbering from 10 keeps these names apart from Label1, Line1, Line2 and Line3.
        addLabel(head, QStringLiteral("Label%1").arg(i + 10), c.heading, c.left, 1905, c.width, 300, f).align =
            Align::Center;
        addLine(head, QStringLiteral("Line%1").arg(i + 10), c.left, 2265, c.left + c.width, 2265);
        Control &field = addField(d, QStringLiteral("txt") + c.column, QString(), c.left, 75, c.width, 300, f);
        field.align = c.align;
        field.shrinkToFit = true;
    }
    addLine(d, QStringLiteral("Line2"), 90, 450, kRight, 450);
    const QStringList amounts{registers::kAmount, registers::kTax, registers::kTotal};
    // The column array and the amount names are captured by value because the handler runs after
    // the constructor's locals are gone. The plain texts go in first; date and amounts are then
    // overwritten in their printed form, so the loop has to stay ahead of them. The sums rely on
    // one call for each row.
    d.onFormat = [this, columns, amounts](Section &) {
        for (const Column &c : columns)
            control(QStringLiteral("txt") + c.column).text = vb::Trim(text(c.column));
        control(QStringLiteral("txt") + registers::kDate).text = ListDateText(text(registers::kDate));
        for (int i = 0; i < 3; ++i) {
            const QVariant v = value(amounts[i]);
            control(QStringLiteral("txt") + amounts[i]).text = amountText(v);
            m_sums[i] += v.toDouble();
        }
    };

    Section &foot = whole.footer;
    foot.name = QStringLiteral("GroupFooter1");
    foot.height = 630;
    addLabel(foot, QStringLiteral("Label合計"), QStringLiteral("合　　計："), 90, 90, 1260, 300, f);
    addField(foot, QStringLiteral("txt筆數"), QString(), 1350, 90, 630, 300, f).align = Align::Right;
    addLabel(foot, QStringLiteral("Label件"), QStringLiteral("件"), 1980, 90, 360, 300, f);
    // The right edges meet those of the amount columns above: 4185 + 1530 = 5715 = 4455 + 1260.
    // The first box starts further left than its column, which gives the larger type more room.
    const int sumPlaces[3][2] = {{4185, 1530}, {5760, 1170}, {6975, 1260}};
    for (int i = 0; i < 3; ++i) {
        Control &sum = addField(foot, QStringLiteral("txt合計") + amounts[i], QString(), sumPlaces[i][0], 90,
                                sumPlaces[i][1], 330, ming(14));
        sum.align = Align::Right;
        sum.shrinkToFit = true;
    }
    addLine(foot, QStringLiteral("Line3"), 90, 540, kRight, 540);
    foot.onFormat = [this, amounts](Section &) {
        // The count comes from the rows handed in, while the sums are what the detail handler has
        // gathered by the time the footer is formatted.
        control(QStringLiteral("txt筆數")).text = QString::number(rowCount());
        for (int i = 0; i < 3; ++i)
            control(QStringLiteral("txt合計") + amounts[i]).text = vb::Format(m_sums[i], QStringLiteral("#,##0"));
    };
}
