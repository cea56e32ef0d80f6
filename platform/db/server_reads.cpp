#include "platform/db/server_reads.h"

#include <QSqlError>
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

Rows readAll(Connection &c, const QString &sql, const QVariantList &params)
{
    QSqlQuery q = c.exec(sql, params);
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

// The rows after those already read; see Connection::selectAfter. The same
// walk as the file's, over rows read whole.
template <class Read>
void readAfter(const Rows &all, const Read &read, qint64 count, bool *more, RowArray *array, CellRows *cells)
{
    const int have = read.rowCount();
    const int columns = read.columnCount();
    if (more)
        *more = false;
    QElapsedTimer clock;
    clock.start();
    auto clear = [&] {
        if (array)
            *array = emptyOf(all.names);
        if (cells)
            cells->clearRows();
    };
    if (have == 0 || columns == 0) {
        const size_t end = take(all, 0, count, 0, clock, array, cells);
        if (more)
            *more = end < all.rows.size();
        return;
    }
    struct Anchor {
        std::vector<QVariant> values;
        qint64 occurrence = 0;
        qint64 seen = 0;
    };
    const int first = std::max(0, have - 8);
    std::vector<Anchor> anchors;
    for (int r = first; r < have; ++r) {
        Anchor a;
        for (int c = 0; c < columns; ++c)
            a.values.push_back(cellOf(read, c, r));
        for (int q = 0; q <= r; ++q) {
            bool same = true;
            for (int c = 0; c < columns && same; ++c)
                same = sameValue(cellOf(read, c, q), cellOf(read, c, r));
            a.occurrence += same ? 1 : 0;
        }
        anchors.push_back(std::move(a));
    }
    int met = -1;
    const int last = int(anchors.size()) - 1;
    qint64 kept = 0;
    bool beyond = false;
    if (all.names.size() == columns) {
        for (const std::vector<QVariant> &row : all.rows) {
            auto equals = [&](const Anchor &a) {
                for (int c = 0; c < columns; ++c)
                    if (!sameValue(a.values[size_t(c)], row[size_t(c)]))
                        return false;
                return true;
            };
            bool anchor = false;
            for (int a = last; a >= 0; --a) {
                if (equals(anchors[size_t(a)]) && ++anchors[size_t(a)].seen == anchors[size_t(a)].occurrence
                    && a > met) {
                    met = a;
                    anchor = true;
                    break;
                }
            }
            if (anchor) {
                clear();
                kept = 0;
                beyond = false;
                continue;
            }
            if (met < 0)
                continue;
            if (count >= 0 && kept >= count) {
                beyond = true;
                if (met == last)
                    break;
                continue;
            }
            put(row, array, cells);
            ++kept;
        }
    }
    if (met < 0) {
        // None of them is left: count rows instead.
        clear();
        const size_t end = take(all, size_t(have), count, 0, clock, array, cells);
        if (more)
            *more = end < all.rows.size();
        return;
    }
    if (more)
        *more = beyond;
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
    const Rows all = readAll(c, sql, params);
    RowArray out = emptyOf(all.names);
    if (more)
        *more = false;
    if (skip >= qint64(all.rows.size()))
        return out;
    const size_t end = take(all, size_t(std::max<qint64>(skip, 0)), count, moreForMs, clock, &out, nullptr);
    if (more)
        *more = end < all.rows.size();
    return out;
}

RowArray selectAfter(Connection &c, const QString &sql, const QVariantList &params, const RowArray &read,
                     qint64 count, bool *more)
{
    const Rows all = readAll(c, sql, params);
    RowArray out = emptyOf(all.names);
    readAfter(all, read, count, more, &out, nullptr);
    return out;
}

CellRows selectAfter(Connection &c, const QString &sql, const QVariantList &params, const CellRows &read,
                     qint64 count, bool *more)
{
    const Rows all = readAll(c, sql, params);
    CellRows out(all.names);
    readAfter(all, read, count, more, nullptr, &out);
    return out;
}

} // namespace db::server
