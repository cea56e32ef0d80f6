#pragma once
// One-shot helpers that open and close their own connection.

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

#include "platform/db/cell_rows.h"
#include "platform/db/rowarray.h"

namespace db {

RowArray select(const QString &sql, const QVariantList &params = {});
// Every row of the statement, read whole in one round trip, kept as the
// engine gives its cells (no value made per cell): a list that wants all
// its rows at once.
CellRows selectCells(const QString &sql, const QVariantList &params = {});
// The first column of every row, handed to `take` as the engine holds its
// text (UTF-8, valid until `take` returns) with no value made per row: how
// a long list of keys is read into memory.
void readTexts(const QString &sql, const QVariantList &params,
               const std::function<void(const char *utf8, int bytes)> &take);
QVariant scalar(const QString &sql, const QVariantList &params = {});
int execute(const QString &sql, const QVariantList &params = {});

} // namespace db
