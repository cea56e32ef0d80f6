#pragma once
// A file of its own, as every list and store hands statements around.
// One statement with the values bound to its "?" marks: the one shape in
// which a store hands SQL to a query list, a picker, a list's print run or a
// report, and in which it is run.

#include <QList>
#include <QString>
#include <QVariantList>

#include <vector>

namespace db {

// One column of a list's order, a column of its rows (a negative one counts
// from the last: -1 is the last).
struct OrderColumn {
    // Where its Nulls stand: as the engine sorts a Null (the file smallest,
    // the server largest), or where the statement's "nulls first" or "nulls
    // last" puts them; or none at all (a NOT NULL column, one the statement
    // compares with a value), which a read on from a place needs not look
    // for. A key's columns hold none.
    enum class Nulls : quint8 { AsEngine, First, Last, None };
    int column = 0;
    bool descending = false;
    Nulls nulls = Nulls::AsEngine;
};
inline OrderColumn ascending(int column, OrderColumn::Nulls nulls = OrderColumn::Nulls::AsEngine)
{
    return {column, false, nulls};
}
inline OrderColumn descending(int column, OrderColumn::Nulls nulls = OrderColumn::Nulls::AsEngine)
{
    return {column, true, nulls};
}

struct Statement {
    QString sql;
    QVariantList params;
    // A few screens of rows at most, by the nature of its table or filter:
    // on the server a list reads it whole by the statement alone (no
    // cursor, and a plan for every row rather than for a first screen); on
    // the file it is stepped through as any list.
    bool shortList = false;
    // The columns that name a list's record (a negative one counts from the
    // last: -1 is the last), a record's rows standing together in the
    // list's order: a read of the list ends at a record's end, and read on
    // after its cursor was let go, the list is never handed a record it
    // holds (held_keys.h).
    QList<int> keyColumns = {};
    // What its ORDER BY orders by, as columns of its rows, each in its
    // direction and comparing as the ORDER BY compares (an order column the
    // list does not show is one of its hidden columns). A keyed list's order
    // is total: it ends in what names one row (the key, and a line's 序
    // where a record has several). Read on after its cursor was let go, a
    // list picks up after the last row it holds by these columns' values.
    QList<OrderColumn> order = {};
};

// The columns a statement names (a negative one counting from the last)
// among its `columnCount` columns; empty where one is not among them.
inline std::vector<int> columnsOf(const QList<int> &declared, int columnCount)
{
    std::vector<int> columns;
    for (const int k : declared) {
        const int c = k < 0 ? columnCount + k : k;
        if (c < 0 || c >= columnCount)
            return {};
        columns.push_back(c);
    }
    return columns;
}

}  // namespace db
