// Indirect expenses and income: each kind's query list as its form runs it
// (the default condition, and a subject over every date), its two lists
// over the shop's last year (the rows read once, laid out, written to PDF),
// the monthly summary of the last month and of the last year, and the
// saves of an expense document of twenty lines (new, numbered at save;
// edit). The shop's today is the day of its newest expense document.

#include "bench/cases.h"

#include <QApplication>

#include <cmath>
#include <memory>

#include "accounts/indirect_list_report.h"
#include "accounts/indirect_store.h"
#include "accounts/monthly_summary_report.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"

namespace bench {

namespace {

using indirect::Kind;

QDate fromRoc(const QString &roc)
{
    return QDate(roc.left(3).toInt() + 1911, roc.mid(3, 2).toInt(), roc.mid(5, 2).toInt());
}

void queryLists(const Context &c, std::vector<Row> &out, ListGrid *grid, Kind kind)
{
    const indirect::Names &n = indirect::names(kind);
    const auto one = [&](const QString &label, int option, const QString &text, const QString &from,
                         const QString &to) {
        const db::Statement s = indirect::queryStatement(kind, option, text, from, to);
        queryListRows(c, out, grid, n.caption + QStringLiteral(" query list, ") + label, s,
                      indirect::queryListWidths());
    };
    one(QStringLiteral("default"), 0, QString(), RocDaysAgo60().left(5) + QStringLiteral("01"), MonthEndRoc());
    // The subject of the newest line, every date.
    const QString subject =
        db::scalar(QStringLiteral("select 科目 from \"%1\" order by 單號 desc, 序 desc limit 1").arg(n.lineTable)).toString();
    one(QStringLiteral("科目 %1").arg(subject), 1, subject, QString(), QStringLiteral("9999999"));
    Row &r = out.back();
    // On the server libpq walks them as well: the list's own note holds.
    if (!r.met() && !serverBaseline())
        r.note = r.operation + QStringLiteral(": a text matched anywhere in a subject can use no index, so the "
                                              "search walks every line of every date");
}

void lists(const Context &c, std::vector<Row> &out, Kind kind, const QString &from, const QString &to)
{
    for (const bool bySubject : {true, false}) {
        indirect::ListSelection s;
        s.scope = indirect::ListSelection::Scope::Range;
        s.dateFrom = from;
        s.dateTo = to;
        s.bySubject = bySubject;
        const db::Statement st = indirect::listRows(kind, s);
        roster(c, out,
               indirect::names(kind).lineView + (bySubject ? QStringLiteral(" by 科目") : QStringLiteral(" by 日期")) +
                   QStringLiteral(" (一年)"),
               [=] { return std::make_unique<IndirectListReport>(kind, s, db::select(st.sql, st.params)); }, st.sql,
               st.params);
    }
}

void summary(const Context &c, std::vector<Row> &out, const QString &label, const QString &from, const QString &to)
{
    const db::Statement totals = indirect::summaryTotals(from, to);
    roster(c, out, QStringLiteral("每月收支明細表 (%1)").arg(label),
           [=] { return std::make_unique<rpt每月收支明細>(from, to, db::select(totals.sql, totals.params)); },
           totals.sql, totals.params);
}

using Statements = std::vector<std::pair<QString, QVariantList>>;

QString inserts(const QString &table, const QStringList &columns)
{
    return QStringLiteral("insert into \"%1\" (%2) values (%3)")
        .arg(table, columns.join(QLatin1Char(',')), QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
}

// What the store writes, as plain statements: the header, then the lines.
void rawDocument(Statements &st, const Document &doc, const QString &number)
{
    double sum = 0;
    QStringList lineColumns = indirect::lineColumns();
    lineColumns << QStringLiteral("序") << indirect::kNumber;
    int seq = 0;
    Statements lines;
    for (const QVariantMap &line : doc.lines) {
        QVariantList p;
        for (const QString &col : indirect::lineColumns())
            p << (col == QStringLiteral("金額") ? QVariant(line.value(col).toDouble()) : line.value(col));
        p << ++seq << number;
        sum += line.value(QStringLiteral("金額")).toDouble();
        lines.push_back({inserts(QStringLiteral("間接費用明細"), lineColumns), p});
    }
    const double tax = std::round(sum * 0.05);
    st.push_back({inserts(QStringLiteral("間接費用資料"), indirect::headerColumns()),
                  {number, doc.header.value(indirect::kDate), sum, tax, sum + tax}});
    st.insert(st.end(), lines.begin(), lines.end());
}

void saves(const Context &c, std::vector<Row> &out, const QString &today)
{
    // Twenty lines: the newest lines of the shop over again.
    const RowArray source = db::select(
        QStringLiteral("select 科目, 金額, 經辦代號, 經辦, 說明 from 間接費用明細 order by 單號 desc, 序 desc limit 20"));
    if (source.rowCount() == 0)
        return;
    Document doc;
    doc.header = {{indirect::kNumber, QString()}, {indirect::kDate, today}};
    for (int i = 0; i < 20; ++i) {
        QVariantMap line;
        for (int col = 0; col < source.columnCount(); ++col)
            line.insert(source.columns.at(col), source(col, i % source.rowCount()));
        doc.lines << line;
    }
    const qint64 lines = doc.lines.size();
    const QString drop = QStringLiteral("delete from 間接費用明細 where 單號 = ?");
    const QString dropHeader = QStringLiteral("delete from 間接費用資料 where 單號 = ?");
    const QString caption = indirect::names(Kind::Expense).caption;

    // New, numbered inside the save; each deleted again untimed. Raw SQLite
    // writes the same rows under a number found beforehand.
    Sample added;
    for (int i = 0; i < c.runs; ++i) {
        const double t0 = now();
        const QString number = indirect::save(Kind::Expense, doc, SaveRequest::forNew());
        added.ms.push_back(now() - t0);
        indirect::store(Kind::Expense).remove(number);
    }
    Sample addedRaw;
    for (int i = 0; i < c.runs; ++i) {
        const QString number = indirect::nextNumber(Kind::Expense);
        Statements st;
        rawDocument(st, doc, number);
        const double t0 = now();
        rawWrite(c.dbFile, st);
        addedRaw.ms.push_back(now() - t0);
        rawWrite(c.dbFile, {{drop, {number}}, {dropHeader, {number}}});
    }
    out.push_back({caption + QStringLiteral(" save (new, 20 lines, number issued)"), lines, added, addedRaw,
                   Budget::Absolute, kSaveMs, {}});

    // An edit: the lines deleted and written again, the header rewritten.
    const QString number = indirect::save(Kind::Expense, doc, SaveRequest::forNew());
    Document edited = doc;
    edited.header[indirect::kNumber] = number;
    ScreenEdit screen(*indirect::store(Kind::Expense).read(number));
    int run = 0;
    Sample edit = timeRuns(c.runs, [&] {
        edited.lines[0][QStringLiteral("金額")] = 1000 + ++run;
        indirect::save(Kind::Expense, edited, screen.request(number));
    });
    Statements st{{drop, {number}}, {dropHeader, {number}}};
    rawDocument(st, edited, number);
    out.push_back({caption + QStringLiteral(" save (edit, 20 lines rewritten)"), lines, edit,
                   timeRuns(c.runs, [&] { rawWrite(c.dbFile, st); }), Budget::Absolute, kSaveMs, {}});
    indirect::store(Kind::Expense).remove(number);
}

}  // namespace

void benchIndirect(const Context &c, std::vector<Row> &out)
{
    const QString today = db::scalar(QStringLiteral("select max(日期) from 間接費用資料")).toString();
    if (today.size() != 7)
        return;
    setTodayForTests(fromRoc(today));

    ListGrid grid;
    grid.resize(1000, 560);
    grid.show();
    QApplication::processEvents();
    for (const Kind kind : {Kind::Expense, Kind::Income})
        queryLists(c, out, &grid, kind);
    grid.close();

    const QString yearAgo = RocDate(Today().addYears(-1).addDays(1));
    for (const Kind kind : {Kind::Expense, Kind::Income})
        lists(c, out, kind, yearAgo, today);
    summary(c, out, QStringLiteral("一月"), MonthStartRoc(), MonthEndRoc());
    summary(c, out, QStringLiteral("一年"), yearAgo, today);

    saves(c, out, today);
    setTodayForTests(QDate());
}

}  // namespace bench
