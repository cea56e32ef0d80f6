#include "platform/db/rows_after.h"

#include <QRegularExpression>

#include <algorithm>

#include "platform/db/db_error.h"

namespace db {

namespace {

QString quoted(QString name) { return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

// One column of the order with the place's value in it.
struct PlaceColumn {
    QString name;
    QString beyond;  // "<" or ">": the way the list goes on
    bool nullsBefore = false;  // its Nulls come before its values in the list
    bool neverNull = false;    // a key's column
    bool null = false;         // the place's value is Null
    QVariant value;
};

QString equal(const PlaceColumn &c, QVariantList &params)
{
    if (c.null)
        return c.name + QStringLiteral(" is null");
    params << c.value;
    return c.name + QStringLiteral(" = ?");
}

// The rows past the place's value in this column; empty where none is
// (the place's Null stands after every value).
QString past(const PlaceColumn &c, QVariantList &params)
{
    if (c.null)
        return c.nullsBefore ? c.name + QStringLiteral(" is not null") : QString();
    params << c.value;
    if (c.nullsBefore || c.neverNull)
        return QStringLiteral("%1 %2 ?").arg(c.name, c.beyond);
    return QStringLiteral("(%1 %2 ? or %1 is null)").arg(c.name, c.beyond);
}

// What every row after the place holds in the order's first column, where
// an index on it can be read from there on; empty where that is every row.
QString from(const PlaceColumn &c, QVariantList &params)
{
    if (c.null)
        return c.nullsBefore ? QString() : c.name + QStringLiteral(" is null");
    params << c.value;
    return QStringLiteral("%1 %2= ?").arg(c.name, c.beyond);
}

// The condition of the rows after the place: (a > x) or (a = x and b > y)
// or …, each a column further on, behind the first column's bound.
QString after(const std::vector<PlaceColumn> &place, QVariantList &params)
{
    QStringList any;
    QVariantList anyParams;
    for (size_t i = 0; i < place.size(); ++i) {
        QVariantList columnParams;
        QStringList all;
        for (size_t j = 0; j < i; ++j)
            all << equal(place[j], columnParams);
        const QString beyond = past(place[i], columnParams);
        if (beyond.isEmpty())
            continue;
        all << beyond;
        any << all.join(QStringLiteral(" and "));
        anyParams << columnParams;
    }
    QString where = any.isEmpty() ? QStringLiteral("1 = 0") : QStringLiteral("(%1)").arg(any.join(QStringLiteral(") or (")));
    // A place of one column with a value is that column's own comparison,
    // the bound its index is read from: tested again, a text key compared
    // without regard to case would cost a second comparison every row.
    if (place.size() == 1 && !place.front().null) {
        params << anyParams;
        return where;
    }
    const QString first = from(place.front(), params);
    if (!first.isEmpty())
        where = first + QStringLiteral(" and (") + where + QLatin1Char(')');
    params << anyParams;
    return where;
}

} // namespace

QString orderFault(const Statement &list, const QStringList &columns)
{
    const int n = int(columns.size());
    std::vector<int> order;
    for (const OrderColumn &o : list.order) {
        const std::vector<int> c = columnsOf({o.column}, n);
        if (c.empty())
            break;
        order.push_back(c.front());
    }
    if (list.order.isEmpty() || int(order.size()) != list.order.size())
        return QStringLiteral("清單未指明其排序所依的欄位, 無法從已讀到之處接著讀取");
    // Both engines read a name without regard to case.
    for (const int c : order)
        for (int other = 0; other < n; ++other)
            if (other != c && columns.at(other).compare(columns.at(c), Qt::CaseInsensitive) == 0)
                return QStringLiteral("清單的排序欄「%1」與清單的另一欄同名, 無法從已讀到之處接著讀取 "
                                      "(清單的查詢須為其中一欄另取名稱)")
                    .arg(columns.at(c));
    return QString();
}

Statement rowsAfter(const Statement &list, const CellRows &rows, int row, qint64 limit, NullsSort nulls)
{
    static const QRegularExpression end(QStringLiteral("[\\s;]+$"));
    QString inner = list.sql;
    inner.remove(end);
    Statement s = list;
    // The engines hand a subquery's rows out in its own order; the
    // condition goes into it, where its order's index is read from the place
    // on.
    s.sql = QStringLiteral("select * from (%1) as rest").arg(inner);
    auto limited = [&s, limit] {
        if (limit >= 0) {
            s.sql += QStringLiteral(" limit ?");
            s.params << limit;
        }
        return s;
    };
    if (row < 0)
        return limited();
    const int n = rows.columnCount();
    if (rows.columns().size() != n || row >= rows.rowCount())
        throw DbError(QStringLiteral("no such row of the list's to read on from"), 0, false, list.sql);
    if (const QString fault = orderFault(list, rows.columns()); !fault.isEmpty())
        throw DbError(fault, 0, false, list.sql);
    const std::vector<int> key = columnsOf(list.keyColumns, n);
    std::vector<PlaceColumn> place;
    for (int i = 0; i < list.order.size(); ++i) {
        const OrderColumn &o = list.order.at(i);
        const int c = columnsOf({o.column}, n).front();
        PlaceColumn p;
        p.name = quoted(rows.columns().at(c));
        p.beyond = o.descending ? QStringLiteral("<") : QStringLiteral(">");
        const bool asEngine = o.nulls == OrderColumn::Nulls::AsEngine || o.nulls == OrderColumn::Nulls::None;
        const bool smallest = asEngine ? nulls == NullsSort::Smallest : (o.nulls == OrderColumn::Nulls::First) != o.descending;
        p.nullsBefore = smallest != o.descending;
        p.neverNull = o.nulls == OrderColumn::Nulls::None || std::find(key.begin(), key.end(), c) != key.end();
        p.null = rows.kind(row, c) == CellRows::Kind::Null;
        // The place's own value, not the double nearest it: a row between
        // the two would be skipped, or read again.
        const QByteArrayView exact = rows.decimal(row, c);
        p.value = exact.isEmpty() ? rows.value(row, c) : QVariant(QString::fromLatin1(exact));
        place.push_back(p);
    }

    const QString rest = s.sql;
    const QVariantList restParams = s.params;
    PlaceColumn &first = place.front();
    if (first.null || first.nullsBefore || first.neverNull) {
        s.sql += QStringLiteral(" where ") + after(place, s.params);
        return limited();
    }
    // The first column's Nulls stand after every value: the rows with a
    // value past the place's, from its index, and then those without.
    first.neverNull = true;
    s.sql += QStringLiteral(" where ") + after(place, s.params);
    s.sql += QStringLiteral(" union all ") + rest + QStringLiteral(" where %1 is null").arg(first.name);
    s.params << restParams;
    return limited();
}

} // namespace db
