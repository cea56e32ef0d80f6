#pragma once
// One statement with the values bound to its "?" marks: the one shape in
// which a store hands SQL to a query list, a picker, a list's print run or a
// report, and in which it is run.

#include <QString>
#include <QVariantList>

namespace db {

struct Statement {
    QString sql;
    QVariantList params;
};

}  // namespace db
