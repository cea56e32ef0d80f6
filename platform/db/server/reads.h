#pragma once
// Reading rows from the server through libpq (libpq.h), with the
// values the file's reads give (whole numbers as qlonglong, Null as a null
// text), so what a list or a store reads never depends on the engine. A
// read that wants part of the rows asks the server for that part only: a
// range is a LIMIT/OFFSET read. Used by this folder only.

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "platform/db/cell_rows.h"
#include "platform/db/rowarray.h"
#include "platform/db/server/libpq.h"

namespace db {

class Connection;

namespace server {

// The rows of a statement, read whole.
using Rows = pq::Rows;
Rows readAll(Connection &c, const QString &sql, const QVariantList &params);

// The statement without what may follow its end (";", blanks), so that it
// can stand inside another.
QString withoutEnd(const QString &sql);

// The rows of the statement from row `offset` on, at most `limit` of them
// (-1: all): the server reads only those.
Rows readRange(Connection &c, const QString &sql, const QVariantList &params, qint64 offset, qint64 limit);

// Row `row` of `rows` added to the sinks given.
void putRow(const Rows &rows, int row, RowArray *array, CellRows *cells);
// A row array of these columns and no rows.
RowArray noRowsOf(const QStringList &names);

// The rows from `from` on: at most `count` (-1: all). Returns the index
// after the last row taken.
size_t take(const Rows &rows, size_t from, qint64 count, RowArray *array, CellRows *cells);

RowArray selectRange(Connection &c, const QString &sql, const QVariantList &params, qint64 skip, qint64 count,
                     bool *more);

} // namespace server
} // namespace db
