#pragma once
// The rows after those a list already holds (Connection::selectAfter), found
// the same way on either engine: a run of the list's statement is searched
// for the last rows the list read, and the rows after the latest of them
// it still gives are taken. Each engine gives the run as a row source.

#include <QtGlobal>

#include <algorithm>
#include <vector>

#include "platform/db/cell_rows.h"
#include "platform/db/held_keys.h"
#include "platform/db/rowarray.h"

namespace db {

// How many of the last rows read are looked for.
constexpr int kAnchorRows = 8;

// Whether rows `a` and `b` of what a list read hold the same value in
// `column`.
bool sameCell(const RowArray &rows, int column, int a, int b);
bool sameCell(const CellRows &rows, int column, int a, int b);

// What a search of a run for the last rows read found.
struct AnchorSearch {
    int met = -1;          // the latest of the anchors met (-1: none)
    bool last = false;     // that was the last row read, or the rows read after it were all met again
                           // by their keys (AfterHeld): the place is final
    bool stopped = false;  // the rows wanted were there, and one more: the run was left there
    bool beyond = false;   // rows remain past those taken
};

// Searches `run` for the last rows of `read` (from its row `base` on, where
// the run begins) and takes the `count` rows (-1: all) after the latest of
// them met; rows after an earlier one give way to those after a later
// one. A list may hold the same row twice: each anchor is the n-th of its
// equals. With `after`, only the rows it admits are taken (a record the
// list holds, written meanwhile, comes again after the anchor met).
// `run` is the engine's row source:
//   using Value = …;                       a value of a row read, as the engine holds it
//   Value value(const Read &, int column, int row) const;
//   int columnCount() const;
//   bool next();                           the run's next row; false at its end
//   bool equals(int column, const Value &) const;   of the run's row now
//   void take();                           the row now into the rows taken
//   void clear();                          the rows taken so far dropped
//   void keyInto(const std::vector<int> &columns, std::string &key) const;   its row's key (held_keys.h)
template <class Run, class Read>
AnchorSearch searchAfterAnchors(Run &run, const Read &read, int base, qint64 count, AfterHeld *after = nullptr)
{
    const int have = read.rowCount();
    const int columns = read.columnCount();
    struct Anchor {
        std::vector<typename Run::Value> values;
        qint64 occurrence = 0;
        qint64 seen = 0;
    };
    const int first = std::max(base, have - kAnchorRows);
    std::vector<Anchor> anchors;
    for (int r = first; r < have; ++r) {
        Anchor a;
        for (int c = 0; c < columns; ++c)
            a.values.push_back(run.value(read, c, r));
        for (int q = base; q <= r; ++q) {
            bool same = true;
            for (int c = 0; c < columns && same; ++c)
                same = sameCell(read, c, q, r);
            a.occurrence += same ? 1 : 0;
        }
        anchors.push_back(std::move(a));
    }
    AnchorSearch w;
    const int last = int(anchors.size()) - 1;
    qint64 kept = 0;
    if (run.columnCount() != columns)
        return w;
    auto equals = [&](const Anchor &a) {
        for (int c = 0; c < columns; ++c)
            if (!run.equals(c, a.values[size_t(c)]))
                return false;
        return true;
    };
    while (run.next()) {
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
            run.clear();
            kept = 0;
            w.beyond = false;
            if (after)
                after->cutAfter(first + w.met);
            continue;
        }
        if (w.met < 0)
            continue;
        if (count >= 0 && kept >= count) {
            w.beyond = true;
            if (w.met == last || (after && after->metAllHeldAfterCut())) {
                w.stopped = true;
                break;
            }
            continue;
        }
        if (after && !after->admitRow(run))
            continue;
        run.take();
        ++kept;
    }
    w.last = w.met == last || (w.met >= 0 && after && after->metAllHeldAfterCut());
    return w;
}

// Where none of the last rows read is met: the rows after as many as were
// read, at most `count` (-1: all), those `after` admits; whether rows
// remain past them.
template <class Run>
bool takeAfterOffset(Run &run, int have, qint64 count, AfterHeld *after = nullptr)
{
    if (after)
        after->cutAfter(-1);
    for (int r = 0; r < have; ++r) {
        if (!run.next())
            return false;
        if (after)
            after->passRowBefore(run);
    }
    qint64 kept = 0;
    while (run.next()) {
        if (count >= 0 && kept >= count)
            return true;
        if (after && !after->admitRow(run))
            continue;
        run.take();
        ++kept;
    }
    return false;
}

} // namespace db
