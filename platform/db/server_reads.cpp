#include "platform/db/server_reads.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>

#include "platform/db/db.h"

namespace db::server {

QVariant value(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant(QMetaType::fromType<QString>());
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return QVariant(v.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double: return QVariant(v.toDouble());
    case QMetaType::QByteArray:
    case QMetaType::QString: return v;
    default: return QVariant(v.toString());
    }
}

Rows rowsOf(QSqlQuery &q, const QString &sql)
{
    Rows out;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        out.names << record.fieldName(i);
    const int columns = int(out.names.size());
    while (q.next()) {
        std::vector<QVariant> row;
        row.reserve(size_t(columns));
        for (int i = 0; i < columns; ++i)
            row.push_back(value(q.value(i)));
        out.rows.push_back(std::move(row));
    }
    // A read that stopped part-way says so as an error, not as fewer rows.
    if (q.lastError().isValid() && q.lastError().type() != QSqlError::NoError)
        throw DbError(q.lastError().text(), 0, false, sql);
    return out;
}

Rows readAll(Connection &c, const QString &sql, const QVariantList &params)
{
    QSqlQuery q = c.exec(sql, params);
    return rowsOf(q, sql);
}

QString bare(const QString &sql)
{
    QString s = sql;
    while (!s.isEmpty() && (s.back().isSpace() || s.back() == QLatin1Char(';')))
        s.chop(1);
    return s;
}

QString withValues(const QSqlDriver *driver, const QString &sql, const QVariantList &params)
{
    auto literal = [driver](const QVariant &v) {
        if (!v.isValid() || v.isNull())
            return v.metaType().id() == QMetaType::QString ? QStringLiteral("''") : QStringLiteral("NULL");
        if (v.metaType().id() == QMetaType::QByteArray) {
            QSqlField f(QStringLiteral("v"), v.metaType());
            f.setValue(v);
            return driver->formatValue(f);
        }
        QSqlField f(QStringLiteral("v"), QMetaType::fromType<QString>());
        f.setValue(v.metaType().id() == QMetaType::Bool ? QVariant(v.toBool() ? QStringLiteral("true")
                                                                               : QStringLiteral("false"))
                                                         : QVariant(v.toString()));
        return driver->formatValue(f);
    };
    QString out;
    qsizetype next = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        qsizetype end = -1;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            end = i + 1;
            while (end < n && sql.at(end) != c)
                ++end;
            // A doubled quote inside is met as the end of one stretch and
            // the start of the next.
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            end = sql.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n - 1 : end;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            end = sql.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? n - 1 : end + 1;
        }
        if (end >= 0) {
            end = std::min(end, n - 1);
            out += QStringView(sql).mid(i, end - i + 1);
            i = end;
            continue;
        }
        if (c == QLatin1Char('?')) {
            if (next < params.size())
                out += literal(params.at(next));
            ++next;
            continue;
        }
        out += c;
    }
    if (next != params.size()) {
        logError(sql, QStringLiteral("Parameter count mismatch"));
        throw DbError(QStringLiteral("Parameter count mismatch"), 0, false, sql);
    }
    return out;
}

namespace {

void put(const std::vector<QVariant> &row, RowArray *array, CellRows *cells)
{
    if (array)
        array->appendRow(row);
    if (cells)
        for (const QVariant &v : row)
            cells->add(v);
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
            *array = emptyOf(run.names);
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
    if (run.names.size() != columns)
        return w;
    for (const std::vector<QVariant> &row : run.rows) {
        auto equals = [&](const Anchor &a) {
            for (int c = 0; c < columns; ++c)
                if (!sameValue(a.values[size_t(c)], row[size_t(c)]))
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
        put(row, array, cells);
        ++kept;
    }
    w.last = w.met == last;
    return w;
}

// The rows of the statement from row `offset` on, at most `limit` of them
// (-1: all): the server reads only those.
Rows readRange(Connection &c, const QString &sql, const QVariantList &params, qint64 offset, qint64 limit)
{
    QString part = QStringLiteral("select * from (\n") + bare(sql) + QStringLiteral("\n) as marovel_rows");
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
    QElapsedTimer clock;
    clock.start();
    auto reset = [&](const QStringList &columnNames) {
        if (array)
            *array = emptyOf(columnNames);
        if (cells)
            *cells = CellRows(columnNames);
    };
    if (have == 0 || columns == 0) {
        const Rows part = readRange(c, sql, params, 0, count < 0 ? -1 : count + 1);
        reset(part.names);
        const size_t end = take(part, 0, count, 0, clock, array, cells);
        if (more)
            *more = end < part.rows.size();
        return;
    }
    // Most often nothing changed before the last rows read: the run is read
    // from a little before them, as far as the rows wanted and one more.
    const int base = std::max(0, std::max(0, have - kAnchors) - kSlack);
    const qint64 limit = count < 0 ? -1 : qint64(have - base) + kSlack + count + 1;
    if (base > 0 || limit >= 0) {
        const Rows window = readRange(c, sql, params, base, limit);
        reset(window.names);
        const bool whole = limit < 0 || qint64(window.rows.size()) < limit;
        const Walk w = walkAfter(window, read, base, count, array, cells);
        if (w.met >= 0 && (whole || w.stopped)) {
            if (more)
                *more = w.beyond;
            return;
        }
    }
    // Rows went or came before them, or none of them is left: the whole run.
    const Rows all = readAll(c, sql, params);
    reset(all.names);
    const Walk w = walkAfter(all, read, 0, count, array, cells);
    if (w.met < 0) {
        // None of them is left: count rows instead.
        reset(all.names);
        const size_t end = take(all, size_t(have), count, 0, clock, array, cells);
        if (more)
            *more = end < all.rows.size();
        return;
    }
    if (more)
        *more = w.beyond;
}

} // namespace

size_t take(const Rows &rows, size_t from, qint64 count, int moreForMs, const QElapsedTimer &clock,
            RowArray *array, CellRows *cells)
{
    size_t at = from;
    for (qint64 read = 0; at < rows.rows.size(); ++read, ++at) {
        if (count >= 0 && read >= count) {
            const bool timeLeft = moreForMs > 0 && (read % 64 != 0 || clock.elapsed() < moreForMs);
            if (!timeLeft)
                break;
        }
        put(rows.rows[at], array, cells);
    }
    return at;
}

RowArray selectRange(Connection &c, const QString &sql, const QVariantList &params, qint64 skip, qint64 count,
                     bool *more, int moreForMs)
{
    QElapsedTimer clock;
    clock.start();
    if (more)
        *more = false;
    skip = std::max<qint64>(skip, 0);
    if (skip == 0 && count < 0) {
        const Rows all = readAll(c, sql, params);
        RowArray out = emptyOf(all.names);
        take(all, 0, -1, 0, clock, &out, nullptr);
        return out;
    }
    // The rows wanted and one more, to tell whether rows remain; then, while
    // the time allows, further pages.
    constexpr qint64 kPage = 256;
    Rows part = readRange(c, sql, params, skip, count < 0 ? -1 : count + 1);
    RowArray out = emptyOf(part.names);
    size_t end = take(part, 0, count, 0, clock, &out, nullptr);
    qint64 at = skip + qint64(end);
    while (end < part.rows.size() && moreForMs > 0 && clock.elapsed() < moreForMs) {
        part = readRange(c, sql, params, at, kPage + 1);
        end = take(part, 0, kPage, 0, clock, &out, nullptr);
        at += qint64(end);
    }
    if (more)
        *more = end < part.rows.size();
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
