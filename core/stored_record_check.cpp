#include "core/stored_record_check.h"

#include "core/document.h"
#include "core/store_error.h"
#include "core/text_helpers.h"
#include "core/vb.h"

namespace recordcheck {

namespace {

QString quoted(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

QString comparedText(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? QString() : StorableText(v.toString()).trimmed();
}

bool sameRow(const Part &part, const RowArray &rows, int row, int first, const QVariantMap &shown)
{
    int at = first;
    for (const QString &col : part.columns)
        if (!sameValue(rows(at++, row), shown.value(col), part.numericColumns.contains(col)))
            return false;
    return true;
}

}  // namespace

bool sameValue(const QVariant &stored, const QVariant &shown, bool numeric)
{
    if (numeric)
        return vb::RoundHalfAway(ValueNumber(stored), 4) == vb::RoundHalfAway(ValueNumber(shown), 4);
    return comparedText(stored) == comparedText(shown);
}

QVariantMap refuseIfOvertaken(db::Connection &c, const Shape &shape, const QString &key, const RecordContent &shown,
                              const QStringList &alsoRead)
{
    // One row per stored line, the header and side rows repeated on each (a
    // round trip is dearer on a server than the repeated values).
    QStringList picked{QStringLiteral("1")};
    QString joins;
    QVariantList params;
    for (const QString &col : shape.header.columns + alsoRead)
        picked << QStringLiteral("h.") + quoted(col);
    for (size_t i = 0; i < shape.sideRows.size(); ++i) {
        const Part &side = shape.sideRows[i];
        const QString alias = QStringLiteral("s%1").arg(i);
        for (const QString &col : side.columns)
            picked << alias + QLatin1Char('.') + quoted(col);
        joins += QStringLiteral(" left join %1 %2 on %2.%3 = ?").arg(quoted(side.table), alias, quoted(side.keyColumn));
        params << key;
    }
    QString order;
    if (shape.lines) {
        picked << QStringLiteral("l.") + quoted(shape.lines->keyColumn);
        for (const QString &col : shape.lines->columns)
            picked << QStringLiteral("l.") + quoted(col);
        joins += QStringLiteral(" left join %1 l on l.%2 = ?").arg(quoted(shape.lines->table), quoted(shape.lines->keyColumn));
        params << key;
        order = QStringLiteral(" order by l.") + quoted(shape.lines->sequenceColumn);
    }
    params << key;
    const RowArray r = c.select(QStringLiteral("select %1 from %2 h%3 where h.%4 = ?%5")
                                    .arg(picked.join(QLatin1Char(',')), quoted(shape.header.table), joins,
                                         quoted(shape.header.keyColumn), order),
                                params);
    if (r.rowCount() == 0)
        throw RecordOvertaken(true);

    if (!sameRow(shape.header, r, 0, 1, shown.header))
        throw RecordOvertaken(false);
    int at = 1 + int(shape.header.columns.size());
    QVariantMap also;
    for (const QString &col : alsoRead)
        also.insert(col, r(at++, 0));
    for (const Part &side : shape.sideRows) {
        if (!sameRow(side, r, 0, at, shown.sideRows.value(side.table)))
            throw RecordOvertaken(false);
        at += int(side.columns.size());
    }
    if (shape.lines) {
        // A document without lines reads one row whose line is all Null.
        const int stored = r(at, 0).isNull() ? 0 : r.rowCount();
        if (stored != shown.lines.size())
            throw RecordOvertaken(false);
        for (int i = 0; i < stored; ++i)
            if (!sameRow(*shape.lines, r, i, at + 1, shown.lines.at(i)))
                throw RecordOvertaken(false);
    }
    for (const Part &more : shape.moreLines) {
        const QList<QVariantMap> lines = shown.sideLines.value(more.table);
        QStringList cols{QStringLiteral("1")};
        for (const QString &col : more.columns)
            cols << quoted(col);
        const RowArray m = c.select(QStringLiteral("select %1 from %2 where %3 = ? order by %4")
                                        .arg(cols.join(QLatin1Char(',')), quoted(more.table), quoted(more.keyColumn),
                                             quoted(more.sequenceColumn)),
                                    {key});
        if (m.rowCount() != lines.size())
            throw RecordOvertaken(false);
        for (int i = 0; i < m.rowCount(); ++i)
            if (!sameRow(more, m, i, 1, lines.at(i)))
                throw RecordOvertaken(false);
    }
    return also;
}

}  // namespace recordcheck
