#pragma once
// A query's current row by column name.

#include <QSqlQuery>
#include <QVariantMap>

namespace db {

// The current row of `q` by column name, the program's columns only: a
// table read whole ("select *") on the server also gives the row number it
// keeps in place of the file's rowid.
QVariantMap rowMap(const QSqlQuery &q);

} // namespace db
