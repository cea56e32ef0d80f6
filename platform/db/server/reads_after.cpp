#include "platform/db/server/reads_after.h"

#include <algorithm>
#include <vector>

#include "platform/db/anchor_search.h"
#include "platform/db/server/reads.h"

namespace db::server {

namespace {

// The last rows a list holds are looked for from so far before them in a
// window of the run: so many rows may go from before them meanwhile and
// they are still met in the window.
constexpr int kSlack = 64;

// A run of the statement read whole or in a window, as the search reads it.
struct RowsRun {
    using Value = QVariant;
    const Rows &rows;
    RowArray *array;
    CellRows *cells;
    int row = -1;
    static QVariant cellOf(const RowArray &read, int column, int at) { return read(column, at); }
    static QVariant cellOf(const CellRows &read, int column, int at) { return read.value(at, column); }
    template <class Read>
    Value value(const Read &read, int column, int at) const
    {
        return cellOf(read, column, at);
    }
    int columnCount() const { return rows.columnCount(); }
    bool next() { return ++row < rows.count(); }
    bool equals(int column, const Value &v) const
    {
        const QVariant x = rows.value(row, column);
        if (x.isNull() || v.isNull())
            return x.isNull() == v.isNull();
        return x.metaType() == v.metaType() && x == v;
    }
    void take() { putRow(rows, row, array, cells); }
    void keyInto(const std::vector<int> &columns, std::string &key) const
    {
        for (const int c : columns)
            appendKeyValue(key, rows.value(row, c));
    }
    void clear()
    {
        if (array)
            *array = noRowsOf(rows.names());
        if (cells)
            cells->clearRows();
    }
};

template <class Read>
AnchorSearch takeAfterAnchors(const Rows &rows, const Read &read, int base, qint64 count, RowArray *array,
                              CellRows *cells, AfterHeld *after)
{
    RowsRun run{rows, array, cells};
    return searchAfterAnchors(run, read, base, count, after);
}

template <class Read>
void readAfter(Connection &c, const QString &sql, const QVariantList &params, const Read &read, qint64 count,
               bool *more, RowArray *array, CellRows *cells, AfterHeld *after)
{
    const int have = read.rowCount();
    const int columns = read.columnCount();
    if (more)
        *more = false;
    auto reset = [&](const QStringList &columnNames) {
        if (array)
            *array = noRowsOf(columnNames);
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
    const int base = std::max(0, std::max(0, have - kAnchorRows) - kSlack);
    const qint64 limit = count < 0 ? -1 : qint64(have - base) + kSlack + count + 1;
    if (base > 0 || limit >= 0) {
        const Rows window = readRange(c, sql, params, base, limit);
        reset(window.names());
        const bool whole = limit < 0 || qint64(window.count()) < limit;
        const AnchorSearch w = takeAfterAnchors(window, read, base, count, array, cells, after);
        if (w.met >= 0 && (whole || w.stopped)) {
            if (more)
                *more = w.beyond;
            return;
        }
    }
    // Rows went or came before them, or none of them is left: the whole run.
    const Rows all = readAll(c, sql, params);
    reset(all.names());
    const AnchorSearch w = takeAfterAnchors(all, read, 0, count, array, cells, after);
    if (w.met < 0) {
        // None of them is left: count rows instead.
        reset(all.names());
        RowsRun run{all, array, cells};
        const bool rest = takeAfterOffset(run, have, count, after);
        if (more)
            *more = rest;
        return;
    }
    if (more)
        *more = w.beyond;
}

} // namespace

RowArray selectAfter(Connection &c, const QString &sql, const QVariantList &params, const RowArray &read,
                     qint64 count, bool *more, AfterHeld *after)
{
    RowArray out;
    readAfter(c, sql, params, read, count, more, &out, nullptr, after);
    return out;
}

CellRows selectAfter(Connection &c, const QString &sql, const QVariantList &params, const CellRows &read,
                     qint64 count, bool *more, AfterHeld *after)
{
    CellRows out(read.columns());
    readAfter(c, sql, params, read, count, more, nullptr, &out, after);
    return out;
}

} // namespace db::server
