#pragma once
// A list's rows after a place in its own order (Statement::order): its
// statement narrowed to the rows that come after one of its rows, by the
// values of its order columns in that row. What is after a place does not
// depend on which rows stand before it, so rows written, moved or removed
// meanwhile among those a list holds never shift what it reads next.

#include <QStringList>

#include <vector>

#include "platform/db/cell_rows.h"
#include "platform/db/statement.h"

namespace db {

// Where an engine sorts a Null among a column's values.
enum class NullsSort { Smallest, Largest };

// `list`'s statement giving only its rows after row `row` of `rows` (rows
// it gave, `rows.columns()` naming them), in its order, at most `limit` of
// them (-1: all): `where (order columns) > (that row's)`, each column in its
// direction and its Nulls where `nulls` puts them, a value compared as the
// column compares in the ORDER BY (a case-blind text key case-blind). A key
// column (Statement::keyColumns), and one declared so (OrderColumn::Nulls::
// None), holds no Null. Where Nulls follow every value of the first
// column, the rows with a value come first and those without after them,
// so that an index on that column is read from the place on. Values bound,
// a decimal finer than a double as its exact text. Throws DbError where
// orderFault names a fault.
Statement rowsAfter(const Statement &list, const CellRows &rows, int row, qint64 limit, NullsSort nulls);

// Why `list`, its rows of the columns `columns`, cannot be read on from a
// place in its order, in the program's words: it names no order, or one of
// its order columns is not among the columns, or shares its name with
// another (by its name the read on would compare the other one on the file
// and be refused on the server). Empty where it can be.
QString orderFault(const Statement &list, const QStringList &columns);

} // namespace db
