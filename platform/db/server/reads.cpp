/*
 * Turns statements into rows held in memory, whole or as a range. readAll is the one place here
 * that runs a caller's statement; readRange wraps the statement in an outer select before handing
 * it on. take and putRow then copy the answer into a row array, cell rows or both. The thread's
 * session remembers which extension types are text, so that question is not repeated for each
 * read.
 */
#include "platform/db/server/reads.h"

#include <algorithm>

#include "platform/db/server/session.h"
#include "platform/db/server/statements.h"

namespace db::server {

namespace {

// Whether a type an extension made is a text (citext), asked of the server
// once a session.
bool madeTypeIsText(Connection &c, Oid type)
{
    const auto known = threadSession().textTypes.constFind(type);
    if (known != threadSession().textTypes.cend())
        return *known;
    const Rows named(run(c, QStringLiteral("select %1::oid::regtype::text").arg(type), {}, Call::Read));
    const bool text = named.count() == 1 && pq::takesText(named.value(0, 0).toString());
    // A no is kept as well, including where the lookup did not give exactly one row.
    threadSession().textTypes.insert(type, text);
    return text;
}

} // namespace

Rows readAll(Connection &c, const QString &sql, const QVariantList &params, pq::Format format)
{
    if (format == pq::Format::Text)
        return Rows(run(c, sql, params, Call::Read));
    return Rows(run(c, sql, params, Call::Read, Refusal::EndsTheSave, format),
                [&c](Oid type) { return madeTypeIsText(c, type); });
}

RowArray selectBinary(Connection &c, const QString &sql, const QVariantList &params)
{
    Rows all = readAll(c, sql, params, pq::Format::Binary);
    // Nothing has been taken from the binary rows yet, so the second run replaces them whole and
    // no row comes twice.
    if (!all.readable())
        all = readAll(c, sql, params);
    RowArray out = noRowsOf(all.names());
    take(all, 0, -1, &out, nullptr);
    return out;
}

QString withoutEnd(const QString &sql)
{
    QString s = sql;
    while (!s.isEmpty() && (s.back().isSpace() || s.back() == QLatin1Char(';')))
        s.chop(1);
    return s;
}

void putRow(const Rows &rows, int row, RowArray *array, CellRows *cells)
{
    if (array) {
        std::vector<QVariant> values;
        values.reserve(size_t(rows.columnCount()));
        for (int c = 0; c < rows.columnCount(); ++c)
            values.push_back(rows.value(row, c));
        array->appendRow(values);
    }
    if (cells)
        for (int c = 0; c < rows.columnCount(); ++c)
            rows.addTo(*cells, row, c);
}

// One empty column per name, so a read that finds nothing still shows its columns.
RowArray noRowsOf(const QStringList &names)
{
    return RowArray::fromColumns(std::vector<std::vector<QVariant>>(size_t(names.size())), names);
}

Rows readRange(Connection &c, const QString &sql, const QVariantList &params, qint64 offset, qint64 limit)
{
    // The line break before the closing bracket matters: a statement ending in a "--" comment
    // would otherwise swallow it.
    QString part = QStringLiteral("select * from (\n") + withoutEnd(sql) + QStringLiteral("\n) as marovel_rows");
    if (limit >= 0)
        part += QStringLiteral(" limit %1").arg(limit);
    if (offset > 0)
        part += QStringLiteral(" offset %1").arg(offset);
    return readAll(c, part, params);
}

size_t take(const Rows &rows, size_t from, qint64 count, RowArray *array, CellRows *cells)
{
    size_t at = from;
    const size_t n = size_t(rows.count());
    if (array && count < 0) {
        // All from `from` on: whole columns, handed over without a copy.
        std::vector<std::vector<QVariant>> columns(size_t(rows.columnCount()));
        for (int c = 0; c < rows.columnCount(); ++c) {
            std::vector<QVariant> &column = columns[size_t(c)];
            // The sizes are unsigned: with 3 rows and `from` 5, a bare subtraction would wrap to a
            // huge reserve.
            column.reserve(n > from ? n - from : 0);
            for (size_t r = from; r < n; ++r)
                column.push_back(rows.value(int(r), c));
        }
        array->appendRows(RowArray::fromColumns(std::move(columns), rows.names()));
        if (cells)
            for (size_t r = from; r < n; ++r)
                for (int c = 0; c < rows.columnCount(); ++c)
                    rows.addTo(*cells, int(r), c);
        // A start past the end comes back unchanged, as the loop below gives it.
        return std::max(n, from);
    }
    for (qint64 read = 0; at < n && (count < 0 || read < count); ++read, ++at)
        putRow(rows, int(at), array, cells);
    return at;
}

RowArray selectRange(Connection &c, const QString &sql, const QVariantList &params, qint64 skip, qint64 count,
                     bool *more)
{
    if (more)
        *more = false;
    skip = std::max<qint64>(skip, 0);
    // Everything is wanted, so the statement runs unwrapped and `more` stays false.
    if (skip == 0 && count < 0) {
        const Rows all = readAll(c, sql, params);
        RowArray out = noRowsOf(all.names());
        take(all, 0, -1, &out, nullptr);
        return out;
    }
    // The rows wanted and one more, to tell whether rows remain.
    const Rows part = readRange(c, sql, params, skip, count < 0 ? -1 : count + 1);
    RowArray out = noRowsOf(part.names());
    const size_t end = take(part, 0, count, &out, nullptr);
    // With skip 20 and count 10 the server is asked for 11 rows: if 11 come, take stops at 10 and
    // more remain; if 10 come, none do. A negative count takes all, leaving false.
    if (more)
        *more = end < size_t(part.count());
    return out;
}

} // namespace db::server
