/*
 * Copies a query's current row into a map by field name, leaving out "rowid" in any letter case.
 */
#include "platform/db/row_map.h"

#include <QSqlRecord>

namespace db {

QVariantMap rowMap(const QSqlQuery &q)
{
    QVariantMap row;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        if (r.fieldName(i).compare(QLatin1String("rowid"), Qt::CaseInsensitive) != 0)
            row.insert(r.fieldName(i), q.value(i));
    return row;
}

} // namespace db
