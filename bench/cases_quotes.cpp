// Quotations: the query list as the quotation form runs it (its statement
// into the list grid, first screen painted, then the whole list) and the
// saves of a quotation of ten lines, new and edited. The shop's today is the
// day of its newest quotation, so the default dates hold the last months'
// quotations as they would in the shop.

#include "bench/cases.h"

#include <QApplication>

#include "core/roc_dates.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "sales/quotation_store.h"

namespace bench {

namespace {

const QString kCaption = QStringLiteral("報價作業系統");

// The list's columns as the form sets them.
const QList<int> kWidthsTwips{1000, 0, 1000, 2000, 2000, 1000, 800, 800, 800, 500, 0, 0};

QDate fromRoc(const QString &roc)
{
    return QDate(roc.left(3).toInt() + 1911, roc.mid(3, 2).toInt(), roc.mid(5, 2).toInt());
}

struct QueryCase {
    QString label;
    int option;
    QString text, from, to;
};

void queryList(const Context &c, std::vector<Row> &out, ListGrid *grid, const QueryCase &q)
{
    const db::Statement s = quotes::queryStatement(q.option, q.text, q.from, q.to);
    queryListRows(c, out, grid, kCaption + QStringLiteral(" query list, ") + q.label, s, kWidthsTwips);
}

QVariant rawValue(const QStringList &numeric, const QVariantMap &values, const QString &column)
{
    const QVariant v = values.value(column);
    return numeric.contains(column) ? QVariant(v.toDouble()) : QVariant(v.toString());
}

using Statements = std::vector<std::pair<QString, QVariantList>>;

// What the store writes for the quotation's lines, as plain inserts.
void rawLines(Statements &st, const Document &doc, const QString &number)
{
    const QStringList numeric{QStringLiteral("數量"), QStringLiteral("單價"), QStringLiteral("小計")};
    QStringList cols, marks;
    for (const QString &col : quotes::lineColumns()) {
        cols << col;
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("insert into 報價明細 (%1, 報價單號, 序) values (%2, ?, ?)")
                            .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    int seq = 0;
    for (const QVariantMap &line : doc.lines) {
        QVariantList p;
        for (const QString &col : quotes::lineColumns())
            p << rawValue(numeric, line, col);
        p << number << ++seq;
        st.push_back({sql, p});
    }
}

QVariantList rawHeader(const Document &doc, const QString &number)
{
    const QStringList numeric{QStringLiteral("合計"), QStringLiteral("稅額"), QStringLiteral("總計")};
    QVariantList p;
    for (const QString &col : quotes::headerColumns())
        p << (col == quotes::kNumber ? QVariant(number) : rawValue(numeric, doc.header, col));
    return p;
}

void saves(const Context &c, std::vector<Row> &out, const Document &source, const QString &today)
{
    // A quotation of ten lines: the newest quotation's lines over again.
    Document doc;
    doc.header = source.header;
    doc.header[quotes::kNumber] = QString();
    doc.header[quotes::kDate] = today;
    doc.header[quotes::kWon] = QStringLiteral("N");
    for (int i = 0; i < 10 && !source.lines.isEmpty(); ++i) {
        QVariantMap line = source.lines.at(i % source.lines.size());
        line.remove(QStringLiteral("序"));
        line.remove(quotes::kNumber);
        doc.lines << line;
    }
    const qint64 lines = doc.lines.size();
    const QString drop = QStringLiteral("delete from 報價明細 where 報價單號 = ?");
    const QString dropHeader = QStringLiteral("delete from 報價資料 where 報價單號 = ?");

    // New, the number issued at save; each one deleted again untimed. Raw
    // SQLite writes the same rows under a number found beforehand.
    Sample added;
    for (int i = 0; i < c.runs; ++i) {
        const double t0 = now();
        const QString number = quotes::store().save(doc, SaveRequest::forNew());
        added.ms.push_back(now() - t0);
        quotes::store().remove(number);
    }
    QStringList cols, marks;
    for (const QString &col : quotes::headerColumns()) {
        cols << col;
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("insert into 報價資料 (%1) values (%2)")
                               .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    Sample addedRaw;
    for (int i = 0; i < c.runs; ++i) {
        const QString number = quotes::nextNumber(today);
        Statements st{{insert, rawHeader(doc, number)}};
        rawLines(st, doc, number);
        const double t0 = now();
        rawWrite(c.dbFile, st);
        addedRaw.ms.push_back(now() - t0);
        rawWrite(c.dbFile, {{drop, {number}}, {dropHeader, {number}}});
    }
    Row r1{kCaption + QStringLiteral(" save (new, 10 lines, number issued)"), lines, added, addedRaw,
           Budget::Absolute, kSaveMs, {}};
    out.push_back(r1);

    // An edit of a stored quotation of ten lines: header rewritten, lines
    // deleted and written again.
    const QString number = quotes::store().save(doc, SaveRequest::forNew());
    Document edited = doc;
    edited.header[quotes::kNumber] = number;
    ScreenEdit screen(*quotes::store().read(number));
    int run = 0;
    Sample edit = timeRuns(c.runs, [&] {
        edited.lines[0][QStringLiteral("數量")] = 1000 + ++run;
        quotes::store().save(edited, screen.request(number));
    });
    QStringList sets;
    for (const QString &col : quotes::headerColumns())
        sets << col + QStringLiteral(" = ?");
    const QString update =
        QStringLiteral("update 報價資料 set %1 where 報價單號 = ?").arg(sets.join(QLatin1Char(',')));
    Statements st{{update, rawHeader(edited, number) << number}, {drop, {number}}};
    rawLines(st, edited, number);
    Row r2{kCaption + QStringLiteral(" save (edit, 10 lines rewritten)"), lines, edit,
           timeRuns(c.runs, [&] { rawWrite(c.dbFile, st); }), Budget::Absolute, kSaveMs, {}};
    quotes::store().remove(number);
    out.push_back(r2);
    for (Row *r : {&out[out.size() - 2], &out.back()})
        if (r->ratio() > 5 || !r->met())
            r->note = r->operation + QStringLiteral(": the save also checks every header and line value (dates "
                                                    "padded and checked, numbers read, texts cut to what is "
                                                    "stored) on a connection of its own");
}

}  // namespace

void benchQuotations(const Context &c, std::vector<Row> &out)
{
    const QString newest = db::scalar(QStringLiteral("select max(報價單號) from 報價資料")).toString();
    const std::optional<Document> source = quotes::store().read(newest);
    if (!source)
        return;
    const QString today = source->header.value(quotes::kDate).toString();
    setTodayForTests(fromRoc(today));

    ListGrid grid;
    grid.resize(1000, 560);
    grid.show();
    QApplication::processEvents();

    // The condition the query panel opens with: option 0, no text, from the
    // first of the month 60 days ago to the end of this month.
    const QString from = RocDaysAgo60().left(5) + QStringLiteral("01"), to = MonthEndRoc();
    const QString first = db::scalar(QStringLiteral("select min(報價日期) from 報價資料")).toString();
    // A customer and a product name as a user looks them up: those of the
    // newest quotation; and a customer with a single quotation, whose search
    // walks every quotation.
    const std::optional<quotes::Customer> customer = quotes::customerOf(newest);
    const QString product = source->header.value(QStringLiteral("品名")).toString().trimmed();
    const QString rare =
        db::scalar(QStringLiteral("select c.客戶簡稱 from 客戶資料 c join 報價資料 q on q.客戶代號 = c.客戶代號 "
                                  "group by c.客戶代號 having count(*) = 1 order by c.客戶代號 limit 1"))
            .toString()
            .trimmed();

    const qsizetype firstRow = qsizetype(out.size());
    queryList(c, out, &grid, {QStringLiteral("default"), 0, QString(), from, to});
    out[firstRow].note = kCaption + QStringLiteral(" query list: the default condition is 報價單號 containing "
                                                   "nothing from %1 to %2; the searches run from %3 to %2")
                                        .arg(from, to, first);
    if (customer) {
        queryList(c, out, &grid,
                  {QStringLiteral("客戶簡稱 %1").arg(customer->shortName), 2, customer->shortName, first, to});
        if (Row &r = out[out.size() - 2]; serverBaseline() && !r.met())
            r.note = r.operation + QStringLiteral(": the list's cursor runs the plan libpq's statement runs (every "
                                                  "quotation of the name's customers joined and sorted), reads 64 "
                                                  "lines and the list converts and paints them; libpq stops at the 18 "
                                                  "rows shown");
    }
    queryList(c, out, &grid, {QStringLiteral("品名 %1").arg(product), 3, product, first, to});
    if (Row &r = out[out.size() - 2]; !r.met())
        r.note = r.operation + QStringLiteral(": the list's first round trip on the server reads 64 lines where "
                                              "a screen shows 18 (raw reads the 18): newest first, the name of more "
                                              "than half of all quotations is tested to find them");
    if (!rare.isEmpty()) {
        queryList(c, out, &grid, {QStringLiteral("客戶簡稱 %1, few rows").arg(rare), 2, rare, first, to});
        Row &r = out[out.size() - 2];
        if (!r.met())
            r.note = r.operation + QStringLiteral(": a text matched anywhere in a name can use no index, so a "
                                                  "search that finds few quotations walks every quotation and "
                                                  "its customer before the list is whole");
    }
    grid.close();

    saves(c, out, *source, today);
    setTodayForTests(QDate());
}

}  // namespace bench
