/*
 * Compares a record as a screen holds it with the record as stored now, and throws RecordOvertaken
 * at the first difference. One statement joins the header, side rows and lines; the result is then
 * walked by column position, so the select list and the reading code must keep the same order.
 * Further line tables follow with a select each. Both sides of a comparison go through the same
 * normalising helpers: rounded numbers, trimmed texts, MD5 digests for bytes. The refusals for
 * single-row tables and for deletes are thin wrappers around the same check.
 */
#include "core/stored_record_check.h"

#include <QCryptographicHash>

#include <functional>

#include "core/document.h"
#include "core/store_error.h"
#include "core/text_helpers.h"
#include "core/vb.h"

namespace recordcheck {

namespace {

QString quoted(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// Null, an empty text and a text of blanks all become the empty string, so a box left blank
// matches a column holding Null.
QString comparedText(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? QString() : StorableText(v.toString()).trimmed();
}

QByteArray bytesOf(const QVariant &v) { return v.isNull() || !v.isValid() ? QByteArray() : v.toByteArray(); }

// Bytes as the check compares them: their MD5 digest in hexadecimal, as the
// engine gives it of the stored bytes (so a picture is never read to be
// compared); no bytes, none.
QString digestOf(const QVariant &shown)
{
    // A screen that kept only a Digest passes it here and it is used as it stands; hashing it
    // again would give a value that matches nothing stored.
    if (shown.metaType() == QMetaType::fromType<Digest>())
        return shown.value<Digest>().md5;
    const QByteArray bytes = bytesOf(shown);
    return bytes.isEmpty() ? QString() : QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString storedDigest(const QVariant &stored) { return stored.isNull() || !stored.isValid() ? QString() : stored.toString(); }

// A column as the check reads it under `alias`: bytes by their digest.
QString readColumn(const Part &part, const QString &alias, const QString &col)
{
    const QString column = (alias.isEmpty() ? QString() : alias + QLatin1Char('.')) + quoted(col);
    if (!part.binaryColumns.contains(col))
        return column;
    // Without an else branch the case gives Null for a missing or 0-byte value, which storedDigest
    // turns into the empty text digestOf gives for no bytes. A plain md5 of zero bytes would be a
    // non-empty text and count as a change.
    return QStringLiteral("case when length(%1) > 0 then md5(%1) end").arg(column);
}

// A row as the comparison sees its values, for rows compared without an
// order (`stored`: as the check read them).
QString comparedRow(const Part &part, bool stored, const std::function<QVariant(qsizetype)> &value)
{
    QStringList out;
    for (qsizetype i = 0; i < part.columns.size(); ++i) {
        const QString &col = part.columns.at(i);
        const QVariant v = value(i);
        if (part.binaryColumns.contains(col))
            out << (stored ? storedDigest(v) : digestOf(v));
        else
            out << comparedForm(v, part.numericColumns.contains(col));
    }
    // The separator keeps column borders apart: "ab","c" and "a","bc" would otherwise join to the
    // same text.
    return out.join(QChar(0x1f));
}

// Compares one result row, from column `first` on, with the shown values by name. The columns must
// have been selected in the order of part.columns. A name absent from `shown` gives an invalid
// value, which compares as empty.
bool sameRow(const Part &part, const RowArray &rows, int row, int first, const QVariantMap &shown)
{
    int at = first;
    for (const QString &col : part.columns) {
        const QVariant &stored = rows(at++, row);
        if (part.binaryColumns.contains(col) ? storedDigest(stored) != digestOf(shown.value(col))
                                             : !sameValue(stored, shown.value(col), part.numericColumns.contains(col)))
            return false;
    }
    return true;
}

// The condition that finds a part's rows under `alias`: its key, or (a part
// without one) every row.
QString rowsOf(const Part &part, const QString &alias, const QString &key, QVariantList &params)
{
    // No parameter is added here, since the condition has no placeholder; the two must stay in
    // step.
    if (part.keyColumn.isEmpty())
        return QStringLiteral("1 = 1");
    params << key;
    return alias + QLatin1Char('.') + quoted(part.keyColumn) + QStringLiteral(" = ?");
}

}  // namespace

bool sameValue(const QVariant &stored, const QVariant &shown, bool numeric)
{
    // Rounding both sides hides differences below the fourth decimal: 2.50004 equals 2.5, while
    // 2.5001 does not.
    if (numeric)
        return vb::RoundHalfAway(ValueNumber(stored), 4) == vb::RoundHalfAway(ValueNumber(shown), 4);
    return comparedText(stored) == comparedText(shown);
}

QString comparedForm(const QVariant &value, bool numeric)
{
    // Seventeen significant digits keep any two different doubles apart as text.
    return numeric ? QString::number(vb::RoundHalfAway(ValueNumber(value), 4), 'g', 17) : comparedText(value);
}

QVariant digest(const QVariant &bytes) { return QVariant::fromValue(Digest{digestOf(bytes)}); }

void refuseIfRowOvertaken(db::Connection &c, const QString &table, const QStringList &columns,
                          const QVariantList &shown, const QStringList &binaryColumns)
{
    RecordContent record;
    // Pairs columns with values by position and stops at the shorter list. A column left without a
    // value is still compared, as empty.
    for (qsizetype i = 0; i < columns.size() && i < shown.size(); ++i)
        record.header.insert(columns.at(i), shown.at(i));
    refuseIfOvertaken(c, Shape{Part{table, QString(), columns, {}, {}, binaryColumns}, {}, {}, {}}, QString(), record);
}

void refuseDeleteIfOvertaken(db::Connection &c, const Shape &shape, const QString &key, const RecordContent &shown)
{
    AsDelete([&] { refuseIfOvertaken(c, shape, key, shown); });
}

QVariantMap refuseIfOvertaken(db::Connection &c, const Shape &shape, const QString &key, const RecordContent &shown,
                              const QStringList &alsoRead)
{
    // One row per stored line, the header and side rows repeated on each (a
    // round trip is dearer on a server than the repeated values).
    const bool keyed = !shape.header.keyColumn.isEmpty();
    // Column 0 is a constant, followed by the header columns, `alsoRead`, each side row's columns,
    // the line mark and the line columns. With 3 header columns, 1 in `alsoRead` and one side row
    // of 2, the mark is column 7 and the line values start at 8.
    QStringList picked{QStringLiteral("1")};
    QString from;
    QVariantList params;
    if (keyed) {
        from = quoted(shape.header.table) + QStringLiteral(" h");
    } else {
        // A record alone in its tables is never gone: one row whatever they hold.
        from = QStringLiteral("(select 1 as \"one\") o");
        if (!shape.header.table.isEmpty())
            from += QStringLiteral(" left join (select * from %1 order by rowid limit 1) h on 1 = 1")
                        .arg(quoted(shape.header.table));
    }
    for (const QString &col : shape.header.columns)
        picked << readColumn(shape.header, QStringLiteral("h"), col);
    for (const QString &col : alsoRead)
        picked << QStringLiteral("h.") + quoted(col);
    for (size_t i = 0; i < shape.sideRows.size(); ++i) {
        const Part &side = shape.sideRows[i];
        const QString alias = QStringLiteral("s%1").arg(i);
        for (const QString &col : side.columns)
            picked << readColumn(side, alias, col);
        // Keys are appended to `params` in the order their placeholders appear in the statement:
        // side rows, lines, then the where clause. A side table must hold at most one row per key,
        // as a second would double the joined lines and fail the count below.
        const QString on = rowsOf(side, alias, key, params);
        from += QStringLiteral(" left join %1 %2 on %3").arg(quoted(side.table), alias, on);
    }
    QString order;
    if (shape.lines) {
        const Part &lines = *shape.lines;
        // Whether a line was joined: its key, or a mark of the table's own.
        if (lines.keyColumn.isEmpty()) {
            // The constant marks a joined line even when all the line's own columns are Null.
            picked << QStringLiteral("l.\"one\"");
            from += QStringLiteral(" left join (select 1 as \"one\", * from %1) l on 1 = 1").arg(quoted(lines.table));
        } else {
            picked << QStringLiteral("l.") + quoted(lines.keyColumn);
            const QString on = rowsOf(lines, QStringLiteral("l"), key, params);
            from += QStringLiteral(" left join %1 l on %2").arg(quoted(lines.table), on);
        }
        for (const QString &col : lines.columns)
            picked << readColumn(lines, QStringLiteral("l"), col);
        if (!lines.sequenceColumn.isEmpty())
            order = QStringLiteral(" order by l.") + quoted(lines.sequenceColumn);
    }
    QString where;
    if (keyed)
        where = QStringLiteral(" where ") + rowsOf(shape.header, QStringLiteral("h"), key, params);
    const RowArray r =
        c.select(QStringLiteral("select %1 from %2%3%4").arg(picked.join(QLatin1Char(',')), from, where, order), params);
    // Only a keyed header can give no rows; the one-row select used without a key always yields at
    // least one.
    if (r.rowCount() == 0)
        throw RecordOvertaken(true);

    // Row 0 is enough for the header and side rows, which repeat unchanged on every line.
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
        const Part &lines = *shape.lines;
        // A document without lines reads one row whose line is all Null.
        const int stored = r(at, 0).isNull() ? 0 : r.rowCount();
        // Besides finding added or removed lines, this keeps the loops below from indexing past
        // the end of shown.lines.
        if (stored != shown.lines.size())
            throw RecordOvertaken(false);
        if (lines.keyColumn.isEmpty()) {
            // A list its table holds alone has no order of its own.
            QStringList storedRows, shownRows;
            for (int i = 0; i < stored; ++i) {
                storedRows << comparedRow(lines, true, [&](qsizetype c) { return r(at + 1 + int(c), i); });
                const QVariantMap &line = shown.lines.at(i);
                shownRows << comparedRow(lines, false, [&](qsizetype c) { return line.value(lines.columns.at(c)); });
            }
            // Sorting both lists makes the comparison independent of order but still counts
            // duplicates: A, A, B differs from A, B, B.
            storedRows.sort();
            shownRows.sort();
            if (storedRows != shownRows)
                throw RecordOvertaken(false);
        } else {
            // Lines are paired by position, so shown.lines must follow sequenceColumn, and two
            // differing lines that changed places count as a change.
            for (int i = 0; i < stored; ++i)
                if (!sameRow(lines, r, i, at + 1, shown.lines.at(i)))
                    throw RecordOvertaken(false);
        }
    }
    // These tables need both a key and a sequence column, as the statement names them
    // unconditionally. Values start at column 1, after the constant.
    for (const Part &more : shape.moreLines) {
        const QList<QVariantMap> lines = shown.sideLines.value(more.table);
        QStringList cols{QStringLiteral("1")};
        for (const QString &col : more.columns)
            cols << readColumn(more, QString(), col);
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
