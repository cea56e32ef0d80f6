// anchor_search.h: its template serves both engines' reads after; the cell comparisons it needs are compiled once here.
#include "platform/db/anchor_search.h"

namespace db {

bool sameCell(const RowArray &rows, int column, int a, int b)
{
    const QVariant &x = rows(column, a), &y = rows(column, b);
    if (x.isNull() || y.isNull())
        return x.isNull() == y.isNull();
    return x.metaType() == y.metaType() && x == y;
}

bool sameCell(const CellRows &rows, int column, int a, int b)
{
    return rows.kind(a, column) == rows.kind(b, column) && rows.bytes(a, column) == rows.bytes(b, column);
}

} // namespace db
