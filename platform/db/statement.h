#pragma once
// A file of its own, as every list and store hands statements around.
// One statement with the values bound to its "?" marks: the one shape in
// which a store hands SQL to a query list, a picker, a list's print run or a
// report, and in which it is run.

#include <QList>
#include <QString>
#include <QVariantList>

namespace db {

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
    // list's order: read on after its cursor was let go, the list is never
    // handed a record it holds (held_keys.h). None: rows compare whole.
    QList<int> keyColumns = {};
};

}  // namespace db
