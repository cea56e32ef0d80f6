#pragma once
// Material stock (庫存 of 物料資料) moved by the material receipts and
// issues, on the caller's connection inside its transaction, and the shared
// reading of the texts those documents keep their numbers in.

#include <QString>
#include <QVariant>

#include <optional>

namespace db {
class Connection;
}

namespace stock {

// Moves the stock of the material named by the exact code and 規格 by `by`
// (negative: out), written rounded to two decimals as its shortest text; a
// stock without a number counts as 0. No such material, or no move: nothing.
void moveMaterialStock(db::Connection &c, const QString &code, const QString &grade, double by);

// A material's stock as a number (none when no material has the pair).
std::optional<double> materialStock(db::Connection &c, const QString &code, const QString &grade);

}  // namespace stock
