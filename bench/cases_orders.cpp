// Work orders: the saves of an order with its three side records, three
// outsourcing lines and three purchase lines, new and edited. The shop's
// today is the day of its newest order, so a new order is numbered in that
// order's month among the month's orders.

#include "bench/cases.h"

#include "core/roc_dates.h"
#include "platform/db/db.h"
#include "sales/workorder_store.h"

namespace bench {

namespace {

const QString kCaption = QStringLiteral("訂單作業系統");

// Turns a seven-digit date into a calendar date: 1130517 becomes 113 + 1911 = 2024, May 17. An
// empty or too short text yields month or day 0 and so an invalid date.
QDate fromRoc(const QString &roc)
{
    return QDate(roc.left(3).toInt() + 1911, roc.mid(3, 2).toInt(), roc.mid(5, 2).toInt());
}

using Statements = std::vector<std::pair<QString, QVariantList>>;

// Puts one placeholder per column: columns a and b of table t give insert into "t" (a,b) values
// (?,?). The values must come in the same order as cols, which valuesOf ensures when it is given
// the same list.
QString insertSql(const QString &table, const QStringList &cols)
{
    QStringList marks;
    for (qsizetype i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("insert into \"%1\" (%2) values (%3)")
        .arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

// The number and 序 come from the arguments, whatever the row itself holds, so the rows of a stored
// order can be written under another number. A column the row lacks is bound as null.
QVariantList valuesOf(const QVariantMap &row, const QStringList &cols, const QString &number, int seq = 0)
{
    QVariantList p;
    for (const QString &col : cols)
        p << (col == orders::kNumber ? QVariant(number) : col == QStringLiteral("序") ? QVariant(seq) : row.value(col));
    return p;
}

// What the store writes for the side records and lines, as plain inserts.
void rawRest(Statements &st, const Document &doc, const QString &number)
{
    // Each side table gets exactly one row. When the document has none for it, value() returns an
    // empty map and the row is still written, with the number and nulls.
    for (const QString &table : {orders::kDetails, orders::kCharges, orders::kOutsourced}) {
        const QStringList cols = QStringList{orders::kNumber} + orders::sideColumns(table);
        st.push_back({insertSql(table, cols), valuesOf(doc.sideRows.value(table), cols, number)});
    }
    int seq = 0;
    for (const QVariantMap &line : doc.lines)
        st.push_back({insertSql(orders::kProcessing, orders::outsourcingColumns()),
                      valuesOf(line, orders::outsourcingColumns(), number, ++seq)});
    // Counting starts over, so the purchase lines are numbered from 1 on their own and don't
    // continue the outsourcing lines.
    seq = 0;
    for (const QVariantMap &line : doc.sideLines.value(orders::kPurchases))
        st.push_back({insertSql(orders::kPurchases, orders::purchaseColumns()),
                      valuesOf(line, orders::purchaseColumns(), number, ++seq)});
}

// Three lines of a list: the stored ones over again, or made up when the
// order has none.
QList<QVariantMap> threeLines(const QList<QVariantMap> &stored, const QVariantMap &madeUp)
{
    QList<QVariantMap> out;
    for (int i = 0; i < 3; ++i) {
        // Two stored lines give indexes 0, 1, 0. The test for an empty list also keeps the modulo
        // from dividing by zero.
        QVariantMap line = stored.isEmpty() ? madeUp : stored.at(i % stored.size());
        // A line used twice would otherwise carry the same 序 twice, and the number of the order it
        // came from.
        line.remove(QStringLiteral("序"));
        line.remove(orders::kNumber);
        out << line;
    }
    return out;
}

}  // namespace

void benchWorkOrderSaves(const Context &c, std::vector<Row> &out)
{
    // On an empty table max() is null and the text empty; the check below ends the case when no
    // order comes back.
    const QString newest = db::scalar(QStringLiteral("select max(工單單號) from 訂單資料")).toString();
    const std::optional<Document> source = orders::store().read(newest);
    if (!source)
        return;
    const QString today = source->header.value(orders::kDate).toString();
    setTodayForTests(fromRoc(today));

    Document doc = *source;
    // The copy must not keep the source's number: the save issues a new one and returns it.
    doc.header[orders::kNumber] = QString();
    doc.lines = threeLines(source->lines, {{QStringLiteral("種類"), QStringLiteral("燙金")},
                                           {QStringLiteral("費用"), 1200.0},
                                           {QStringLiteral("付款年月"), today.left(5)}});
    // The made-up line agrees with itself: 500 at 2.5 makes the 1250 in 小計.
    doc.sideLines[orders::kPurchases] =
        threeLines(source->sideLines.value(orders::kPurchases), {{QStringLiteral("產品名稱"), QStringLiteral("紙盒")},
                                                                 {QStringLiteral("數量"), 500.0},
                                                                 {QStringLiteral("單價"), 2.5},
                                                                 {QStringLiteral("小計"), 1250.0}});
    // Three outsourcing and three purchase lines; the header and the side records are not counted.
    const qint64 lines = 6;
    const QStringList tables{orders::kTable,     orders::kDetails,   orders::kCharges,
                             orders::kOutsourced, orders::kProcessing, orders::kPurchases};
    auto dropAll = [&tables](const QString &number) {
        Statements st;
        for (const QString &t : tables)
            st.push_back({QStringLiteral("delete from \"%1\" where 工單單號 = ?").arg(t), {number}});
        return st;
    };

    // New, the number issued at save; each one deleted again untimed. Raw
    // SQLite writes the same rows under a number found beforehand.
    Sample added;
    for (int i = 0; i < c.runs; ++i) {
        const double t0 = now();
        const QString number = orders::save(doc, SaveRequest::forNew());
        added.ms.push_back(now() - t0);
        orders::store().remove(number);
    }
    QStringList headerCols = orders::headerColumns();
    Sample addedRaw;
    for (int i = 0; i < c.runs; ++i) {
        // Found before the clock starts, while the save above issues its number inside the timed
        // part. The rows are deleted again after timing, so the next run finds the tables as this
        // one did.
        const QString number = orders::nextNumber();
        Statements st{{insertSql(orders::kTable, headerCols), valuesOf(doc.header, headerCols, number)}};
        rawRest(st, doc, number);
        const double t0 = now();
        rawWrite(c.dbFile, st);
        addedRaw.ms.push_back(now() - t0);
        rawWrite(c.dbFile, dropAll(number));
    }
    out.push_back({kCaption + QStringLiteral(" save (new, 3 side records, 3 + 3 lines, number issued)"), lines, added,
                   addedRaw, Budget::Absolute, kSaveMs, {}});

    // An edit: the header rewritten, side records and lines deleted and
    // written again, the product's price set.
    const QString number = orders::save(doc, SaveRequest::forNew());
    Document edited = *orders::store().read(number);
    // Built from the order as stored, before the runs start changing it; each run's request comes
    // from this one object.
    ScreenEdit screen(edited);
    int run = 0;
    Sample edit = timeRuns(c.runs, [&] {
        // The fee goes 1001, 1002 and so on, so each run saves a line that differs from the stored
        // one.
        edited.lines[0][QStringLiteral("費用")] = 1000 + ++run;
        orders::save(edited, screen.request(number));
    });
    QStringList sets;
    for (const QString &col : headerCols)
        sets << col + QStringLiteral(" = ?");
    // The header values fill the set list in column order, and the number appended last fills the
    // where.
    Statements st{{QStringLiteral("update 訂單資料 set %1 where 工單單號 = ?").arg(sets.join(QLatin1Char(','))),
                   valuesOf(edited.header, headerCols, number) << number}};
    // The header is updated in place, so its delete is left out. The quotes are part of the match:
    // without them 訂單資料 would also be found in a longer name such as 訂單資料1, and that table's
    // delete would be lost.
    for (const auto &drop : dropAll(number))
        if (!drop.first.contains(QLatin1Char('"') + orders::kTable + QLatin1Char('"')))
            st.push_back(drop);
    // The inserts follow the deletes in the list, so the same statements can run again and again
    // under one number. They carry the fee of the last timed edit.
    rawRest(st, edited, number);
    out.push_back({kCaption + QStringLiteral(" save (edit, 3 side records, 3 + 3 lines rewritten)"), lines, edit,
                   timeRuns(c.runs, [&] { rawWrite(c.dbFile, st); }), Budget::Absolute, kSaveMs, {}});
    // Only now, because the raw runs above update this order's header and need it in place.
    orders::store().remove(number);
    // Points at the two rows just added. Nothing may be added to out inside this loop, as growing
    // the vector could move them.
    for (Row *r : {&out[out.size() - 2], &out.back()})
        if (r->ratio() > 5 || !r->met())
            r->note = r->operation + QStringLiteral(": the save also reads every box's number, checks the header, "
                                                    "moves the product's price and rewrites six tables through one "
                                                    "statement each per row on a connection of its own");
    setTodayForTests(QDate());
}

}  // namespace bench
