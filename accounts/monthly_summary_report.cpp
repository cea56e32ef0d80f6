/*
 * Prints income and expense of a date range one below the other, with the net amount at the end.
 * The main report receives the two sums ready made and writes them as fixed text, while each
 * kind's subjects come from a MonthlySubjectsReport placed as a sub-report with its own query. Two
 * groups without a column and the detail section serve as three bands: income subjects, then
 * income total with expense subjects, then expense total with the net amount.
 */
#include "accounts/monthly_summary_report.h"

#include <memory>

#include "core/roc_dates.h"
#include "core/roster_heading.h"
#include "core/vb.h"

using namespace report;

namespace {

QString amountText(double v) { return vb::Format(v, QStringLiteral("#,##0")); }

Control &centred(Control &c)
{
    c.align = Align::Center;
    return c;
}

}  // namespace

MonthlySubjectsReport::MonthlySubjectsReport(indirect::Kind kind, const QString &from, const QString &to)
{
    const db::Statement rows = indirect::subjectSums(kind, from, to);
    // Hands over the query and its parameters instead of rows, so the caller has to supply nothing
    // but the kind and the range.
    setSource(rows.sql, rows.params);
    // A blank band puts the first subject below the kind's caption.
    reportHeader().height = 410;
    Section &d = detail();
    d.height = 407;
    addLabel(d, QStringLiteral("lbl"), QString(), 0, 0, 90, 405);
    addField(d, QStringLiteral("txt科目"), QString(), 90, 60, 3600, 300, ming(12)).shrinkToFit = true;
    Control &amount = addField(d, QStringLiteral("txt金額"), QString(), 3690, 60, 1980, 300, ming(12));
    amount.align = Align::Right;
    amount.shrinkToFit = true;
    // Both fields have no column and are filled for each row here: the subject trimmed, the amount
    // read as a number, so that 12500 prints as 12,500 and a null as 0.
    d.onFormat = [this](Section &) {
        control(QStringLiteral("txt科目")).text = vb::Trim(text(QStringLiteral("科目")));
        control(QStringLiteral("txt金額")).text = amountText(value(QStringLiteral("金額")).toDouble());
    };
}

rpt每月收支明細::rpt每月收支明細(const QString &from, const QString &to, const RowArray &totals)
{
    setTitle(QStringLiteral("每月收支明細表"));
    // Passes the paper size already in force back unchanged, so only the other page settings are
    // fixed by this report.
    onReportStart = [this] { setPage(1, pageSetup().paperSize, 400, 300, 400, 1000); };
    // The column comes first and the row second: 0 is income, 1 is expense, in the order
    // summaryTotals selects them. No row, or a null sum because no document falls in the range,
    // counts as 0.
    const double income = totals.rowCount() > 0 ? totals(0, 0).toDouble() : 0.0;
    const double expense = totals.rowCount() > 0 ? totals(1, 0).toDouble() : 0.0;

    Section &head = pageHeader();
    head.name = QStringLiteral("PageHeader");
    head.height = 1920;
    // The parts of the heading end at the same right edge as Line1: 180 + 10530 for the company
    // and 9630 + 1080 for the date both give 10710.
    RosterHeading h;
    h.title = title();
    h.titleName = QStringLiteral("Label1");
    h.companyLeft = 180;
    h.companyWidth = 10530;
    h.titleLeft = 3960;
    h.titleWidth = 2970;
    h.dateCaption = {QStringLiteral("Label印表日期"), 8370, 1530, 1260, 270};
    h.date = {QStringLiteral("txt印表日期"), 9630, 1530, 1080, 270};
    h.font = ming(12);
    h.centred = true;
    AddRosterHeading(*this, head, h);
    centred(addLabel(head, QStringLiteral("Label日期"), QStringLiteral("日　　期："), 180, 1530, 1260, 270, ming(12)));
    centred(addLabel(head, QStringLiteral("txt日期1"), ListDateText(from), 1440, 1530, 1080, 270, ming(12)));
    addLabel(head, QStringLiteral("Label至"), QStringLiteral("～"), 2520, 1530, 360, 270, ming(12));
    centred(addLabel(head, QStringLiteral("txt日期2"), ListDateText(to), 2880, 1530, 1080, 270, ming(12)));
    addLine(head, QStringLiteral("Line1"), 180, 1890, 10710, 1890);

    // One band per sub-report, each growing with its rows and pushing the
    // bands below it down.
    const auto kindBand = [this](Section &band, const QString &caption, const QString &name, int top,
                                 indirect::Kind kind, const QString &f, const QString &t) {
        centred(addLabel(band, QStringLiteral("Label") + name, caption, 720, top, 1800, 405, ming(16)));
        // The sub-report's amounts end at 3690 + 1980 = 5670 from its own left edge, which fits
        // its width of 6210. Placed at 2430 they end at 8100, the right edge of the totals at 5310
        // + 2790, so moving one means moving the other.
        addSubReport(band, name, 2430, top, 6210, 390).subReport = std::make_shared<MonthlySubjectsReport>(kind, f, t);
    };
    const auto totalRow = [this](Section &band, const QString &caption, const QString &name, double amount) {
        addLine(band, QStringLiteral("Line") + name, 2430, 0, 8640, 0);
        addLabel(band, QStringLiteral("Label") + name, caption, 2430, 90, 2880, 360, ming(14));
        Control &total = addField(band, name, QString(), 5310, 90, 2790, 360, ming(14));
        total.align = Align::Right;
        total.shrinkToFit = true;
        total.text = amountText(amount);
    };

    Group &incomeBand = addGroup();
    incomeBand.header.name = QStringLiteral("GroupHeader1");
    incomeBand.header.height = 810;
    kindBand(incomeBand.header, QStringLiteral("間接收入："), QStringLiteral("srpt收入明細"), 360,
             indirect::Kind::Income, from, to);

    Group &expenseBand = addGroup();
    expenseBand.header.name = QStringLiteral("GroupHeader2");
    expenseBand.header.height = 1350;
    // The income total stands in the expense group's header and not in the income band, since only
    // a later band is pushed down as the income subjects grow.
    totalRow(expenseBand.header, QStringLiteral("收入合計："), QStringLiteral("txt收入金額"), income);
    kindBand(expenseBand.header, QStringLiteral("間接費用："), QStringLiteral("srpt費用明細"), 900,
             indirect::Kind::Expense, from, to);

    Section &d = detail();
    d.name = QStringLiteral("Detail");
    d.height = 1575;
    totalRow(d, QStringLiteral("費用合計："), QStringLiteral("txt費用金額"), expense);
    addLine(d, QStringLiteral("Line合計"), 180, 900, 10710, 900);
    centred(addLabel(d, QStringLiteral("Label合計"), QStringLiteral("合　　計："), 720, 1035, 1800, 405, ming(16)));
    Control &net = addField(d, QStringLiteral("txt合計"), QString(), 5310, 1035, 2790, 405, ming(16));
    net.align = Align::Right;
    net.shrinkToFit = true;
    // Taken from the numbers and formatted last; it is negative when expense is larger, as with
    // 4000 less 4500, which gives -500.
    net.text = amountText(income - expense);
}
