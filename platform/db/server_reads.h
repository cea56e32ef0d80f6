#pragma once
// Reading rows from the server through libpq (server_libpq.h), with the
// values the file's reads give (whole numbers as qlonglong, Null as a null
// text), so what a list or a store reads never depends on the engine. A
// read that wants part of the rows asks the server for that part only: a
// range is a LIMIT/OFFSET read, and the rows after those a list holds are
// read from just before its last rows on. Used by Connection and Cursor
// only.

#include <QElapsedTimer>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <vector>

class QSqlDriver;

#include "platform/db/cell_rows.h"
#include "platform/db/rowarray.h"
#include "platform/db/db.h"
#include "platform/db/server_libpq.h"

namespace db {

class Connection;

namespace server {

// Runs one statement with bound values on the connection's server session
// through libpq, as Connection::exec runs it (a row-changing one inside a
// write transaction undoes itself alone when refused); throws DbError.
// Nothing is left pending on the connection.
pq::Result run(Connection &c, const QString &sql, const QVariantList &params, Refusal refusal = Refusal::EndsTheSave);

// The rows of a statement, read whole.
using Rows = pq::Rows;
Rows readAll(Connection &c, const QString &sql, const QVariantList &params);

// The statement without what may follow its end (";", blanks), so that it
// can stand inside another.
QString withoutEnd(const QString &sql);

// The rows from `from` on: at most `count` (-1: all). Returns the index
// after the last row taken.
size_t take(const Rows &rows, size_t from, qint64 count, RowArray *array, CellRows *cells);

RowArray selectRange(Connection &c, const QString &sql, const QVariantList &params, qint64 skip, qint64 count,
                     bool *more);
RowArray selectAfter(Connection &c, const QString &sql, const QVariantList &params, const RowArray &read,
                     qint64 count, bool *more);
CellRows selectAfter(Connection &c, const QString &sql, const QVariantList &params, const CellRows &read,
                     qint64 count, bool *more);

} // namespace server
} // namespace db
