#include "platform/db/server/reads_after.h"

#include <algorithm>
#include <vector>

#include "platform/db/server/reads.h"

namespace db::server {

namespace {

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

// What a search of a run of the statement for the last rows read found.
struct AnchorSearch {
    int met = -1;          // the latest of the anchors met (-1: none)
    bool last = false;     // that was the last row read
    bool stopped = false;  // the rows wanted were there, and one more
    bool beyond = false;   // rows remain past those taken
};

// Searches `run` (the statement's rows from row `base` of `read` on) for the
// last rows read and takes the rows after them, into the sinks; see
// Connection::selectAfter. The same search as the file's.
template <class Read>
AnchorSearch takeAfterAnchors(const Rows &run, const Read &read, int base, qint64 count, RowArray *array, CellRows *cells)
{
    const int have = read.rowCount();
    const int columns = read.columnCount();
    auto clear = [&] {
        if (array)
            *array = noRowsOf(run.names());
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
    AnchorSearch w;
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
        putRow(run, row, array, cells);
        ++kept;
    }
    w.last = w.met == last;
    return w;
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
    const int base = std::max(0, std::max(0, have - kAnchors) - kSlack);
    const qint64 limit = count < 0 ? -1 : qint64(have - base) + kSlack + count + 1;
    if (base > 0 || limit >= 0) {
        const Rows window = readRange(c, sql, params, base, limit);
        reset(window.names());
        const bool whole = limit < 0 || qint64(window.count()) < limit;
        const AnchorSearch w = takeAfterAnchors(window, read, base, count, array, cells);
        if (w.met >= 0 && (whole || w.stopped)) {
            if (more)
                *more = w.beyond;
            return;
        }
    }
    // Rows went or came before them, or none of them is left: the whole run.
    const Rows all = readAll(c, sql, params);
    reset(all.names());
    const AnchorSearch w = takeAfterAnchors(all, read, 0, count, array, cells);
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
