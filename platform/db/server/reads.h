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

// The rows of a statement, read whole. In binary (pq::Format::Binary) the
// values come as the types' own bytes (a picture as it is, not as hex text
// of twice its size); a column of a type that form is not read for leaves
// the rows unreadable (Rows::readable), and only a statement that reads the
// same when run again may then be run once more as text.
using Rows = pq::Rows;
Rows readAll(Connection &c, const QString &sql, const QVariantList &params,
             pq::Format format = pq::Format::Text);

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

// Every row of the statement, its values sent in binary where the read
// takes every column so, else run once more as text.
RowArray selectBinary(Connection &c, const QString &sql, const QVariantList &params);

RowArray selectRange(Connection &c, const QString &sql, const QVariantList &params, qint64 skip, qint64 count,
                     bool *more);

} // namespace server
} // namespace db
