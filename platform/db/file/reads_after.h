#pragma once
// The file's reads of the rows after those a list already holds
// (Connection::selectAfter).

#include <QString>
#include <QVariantList>

#include "platform/db/cell_rows.h"
#include "platform/db/rowarray.h"

namespace db {

class AfterHeld;
class Connection;

namespace file {

RowArray selectAfter(Connection &c, const QString &sql, const QVariantList &params, const RowArray &read,
                     qint64 count, bool *more, AfterHeld *after);
CellRows selectAfter(Connection &c, const QString &sql, const QVariantList &params, const CellRows &read,
                     qint64 count, bool *more, AfterHeld *after);

} // namespace file
} // namespace db
