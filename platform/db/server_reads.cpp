#include "platform/db/server_reads.h"

#include <QSqlDriver>
#include <QSqlField>

#include <algorithm>

#include "platform/db/db.h"

namespace db::server {

Rows readAll(Connection &c, const QString &sql, const QVariantList &params) { return Rows(run(c, sql, params)); }

QString withoutEnd(const QString &sql)
{
    QString s = sql;
    while (!s.isEmpty() && (s.back().isSpace() || s.back() == QLatin1Char(';')))
        s.chop(1);
    return s;
}

namespace {

void put(const Rows &rows, int row, RowArray *array, CellRows *cells)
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

RowArray emptyOf(const QStringList &names)
{
    return RowArray::fromColumns(std::vector<std::vector<QVariant>>(size_t(names.size())), names);
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.metaType() == b.metaType() && a == b;
}

QVariant cellOf(const RowArray &rows, int column, int row) { return rows(column, row); }
QVariant cellOf(const CellRows &rows, int column, int row) { return rows.value(row, column); }

// The last rows a list holds that a run of the statement looks for, and
// how far before them a window of the run starts: so many rows may go
// from before them meanwhile and they are still met in the window.
constexpr int kAnchors = 8;
constexpr int kSlack = 64;

// How a walk over a run of the statement ended.
struct Walk {
    int met = -1;          // the latest of the anchors met (-1: none)
    bool last = false;     // that was the last row read
    bool stopped = false;  // the rows wanted were there, and one more
    bool beyond = false;   // rows remain past those taken
};

// Walks `run` (the statement's rows from row `base` of `read` on) for the
// rows after those already read, into the sinks; see
// Connection::selectAfter. The same walk as the file's.
template <class Read>
Walk walkAfter(const Rows &run, const Read &read, int base, qint64 count, RowArray *array, CellRows *cells)
{
    const int have = read.rowCount();
    const int columns = read.columnCount();
    auto clear = [&] {
        if (array)
            *array = emptyOf(run.names());
        if (cells)
            cells->clearRows();
    };
    struct Anchor {
        std::vector<QVariant> values;
        qint64 occurrence = 0;
        qint64 seen = 0;
    };
    // The last rows read, each with how many of its equals were read up to
    // it from `base` on (a list may hold the same row twice).
    const int first = std::max(base, have - kAnchors);
    std::vector<Anchor> anchors;
    for (int r = first; r < have; ++r) {
        Anchor a;
        for (int c = 0; c < columns; ++c)
            a.values.push_back(cellOf(read, c, r));
        for (int q = base; q <= r; ++q) {
            bool same = true;
            for (int c = 0; c < columns && same; ++c)
                same = sameValue(cellOf(read, c, q), cellOf(read, c, r));
            a.occurrence += same ? 1 : 0;
        }
        anchors.push_back(std::move(a));
    }
    Walk w;
    const int last = int(anchors.size()) - 1;
    qint64 kept = 0;
    if (run.columnCount() != columns)
        return w;
    for (int row = 0; row < run.count(); ++row) {
        auto equals = [&](const Anchor &a) {
            for (int c = 0; c < columns; ++c)
                if (!sameValue(a.values[size_t(c)], run.value(row, c)))
                    return false;
            return true;
        };
        bool anchor = false;
        for (int a = last; a >= 0; --a) {
            if (equals(anchors[size_t(a)]) && ++anchors[size_t(a)].seen == anchors[size_t(a)].occurrence
                && a > w.met) {
                w.met = a;
                anchor = true;
                break;
            }
        }
        if (anchor) {
            // Rows after an earlier anchor give way to those after a later one.
            clear();
            kept = 0;
            w.beyond = false;
            continue;
        }
        if (w.met < 0)
            continue;
        if (count >= 0 && kept >= count) {
            w.beyond = true;
            if (w.met == last) {
                w.stopped = true;
                break;
            }
            continue;
        }
        put(run, row, array, cells);
        ++kept;
    }
    w.last = w.met == last;
    return w;
}

// The rows of the statement from row `offset` on, at most `limit` of them
// (-1: all): the server reads only those.
Rows readRange(Connection &c, const QString &sql, const QVariantList &params, qint64 offset, qint64 limit)
{
    QString part = QStringLiteral("select * from (\n") + withoutEnd(sql) + QStringLiteral("\n) as marovel_rows");
    if (limit >= 0)
        part += QStringLiteral(" limit %1").arg(limit);
    if (offset > 0)
        part += QStringLiteral(" offset %1").arg(offset);
    return readAll(c, part, params);
}

template <class Read>
void readAfter(Connection &c, const QString &sql, const QVariantList &params, const Read &read, qint64 count,
               bool *more, RowArray *array, CellRows *cells)
{
    const int have = read.rowCount();
    const int columns = read.columnCount();
    if (more)
        *more = false;
    auto reset = [&](const QStringList &columnNames) {
        if (array)
            *array = emptyOf(columnNames);
        if (cells)
            *cells = CellRows(columnNames);
    };
    if (have == 0 || columns == 0) {
        const Rows part = readRange(c, sql, params, 0, count < 0 ? -1 : count + 1);
        reset(part.names());
        const size_t end = take(part, 0, count, array, cells);
        if (more)
            *more = end < size_t(part.count());
        return;
    }
    // Most often nothing changed before the last rows read: the run is read
    // from a little before them, as far as the rows wanted and one more.
    const int base = std::max(0, std::max(0, have - kAnchors) - kSlack);
    const qint64 limit = count < 0 ? -1 : qint64(have - base) + kSlack + count + 1;
    if (base > 0 || limit >= 0) {
        const Rows window = readRange(c, sql, params, base, limit);
        reset(window.names());
        const bool whole = limit < 0 || qint64(window.count()) < limit;
        const Walk w = walkAfter(window, read, base, count, array, cells);
        if (w.met >= 0 && (whole || w.stopped)) {
            if (more)
                *more = w.beyond;
            return;
        }
    }
    // Rows went or came before them, or none of them is left: the whole run.
    const Rows all = readAll(c, sql, params);
    reset(all.names());
    const Walk w = walkAfter(all, read, 0, count, array, cells);
    if (w.met < 0) {
        // None of them is left: count rows instead.
        reset(all.names());
        const size_t end = take(all, size_t(have), count, array, cells);
        if (more)
            *more = end < size_t(all.count());
        return;
    }
    if (more)
        *more = w.beyond;
}

} // namespace

size_t take(const Rows &rows, size_t from, qint64 count, RowArray *array, CellRows *cells)
{
    size_t at = from;
    const size_t n = size_t(rows.count());
    if (array && count < 0) {
        // All from `from` on: whole columns, handed over without a copy.
        std::vector<std::vector<QVariant>> columns(size_t(rows.columnCount()));
        for (int c = 0; c < rows.columnCount(); ++c) {
            std::vector<QVariant> &column = columns[size_t(c)];
            column.reserve(n > from ? n - from : 0);
            for (size_t r = from; r < n; ++r)
                column.push_back(rows.value(int(r), c));
        }
        array->appendRows(RowArray::fromColumns(std::move(columns), rows.names()));
        if (cells)
            for (size_t r = from; r < n; ++r)
                for (int c = 0; c < rows.columnCount(); ++c)
                    rows.addTo(*cells, int(r), c);
        return std::max(n, from);
    }
    for (qint64 read = 0; at < n && (count < 0 || read < count); ++read, ++at)
        put(rows, int(at), array, cells);
    return at;
}

RowArray selectRange(Connection &c, const QString &sql, const QVariantList &params, qint64 skip, qint64 count,
                     bool *more)
{
    if (more)
        *more = false;
    skip = std::max<qint64>(skip, 0);
    if (skip == 0 && count < 0) {
        const Rows all = readAll(c, sql, params);
        RowArray out = emptyOf(all.names());
        take(all, 0, -1, &out, nullptr);
        return out;
    }
    // The rows wanted and one more, to tell whether rows remain.
    const Rows part = readRange(c, sql, params, skip, count < 0 ? -1 : count + 1);
    RowArray out = emptyOf(part.names());
    const size_t end = take(part, 0, count, &out, nullptr);
    if (more)
        *more = end < size_t(part.count());
    return out;
}

RowArray selectAfter(Connection &c, const QString &sql, const QVariantList &params, const RowArray &read,
                     qint64 count, bool *more)
{
    RowArray out;
    readAfter(c, sql, params, read, count, more, &out, nullptr);
    return out;
}

CellRows selectAfter(Connection &c, const QString &sql, const QVariantList &params, const CellRows &read,
                     qint64 count, bool *more)
{
    CellRows out(read.columns());
    readAfter(c, sql, params, read, count, more, nullptr, &out);
    return out;
}

} // namespace db::server
