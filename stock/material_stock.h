#pragma once
// Material stock (庫存 of 物料資料) moved by the material receipts and
// issues, on the caller's connection inside its transaction, and the shared
// reading of the texts those documents keep their numbers in.

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace db {
class Connection;
}

namespace stock {

// A material named by its code and 規格, and a quantity it moves by.
struct MaterialMove {
    QString code;
    QString grade;
    double by = 0;
};

// Moves the stock of the material named by the exact code and 規格 by `by`
// (negative: out), written rounded to two decimals as its shortest text; a
// stock without a number counts as 0. No such material, or no move: nothing.
void moveMaterialStock(db::Connection &c, const QString &code, const QString &grade, double by);

// The moves made one after another as moveMaterialStock makes them (each
// step rounded, a material named twice moved twice), with one read of the
// stocks and one write of those that moved.
void moveMaterialStocks(db::Connection &c, const QList<MaterialMove> &moves);

// A material's stock as a number (none when no material has the pair).
std::optional<double> materialStock(db::Connection &c, const QString &code, const QString &grade);

// The stocks of the materials the moves name (their `by` unused), in their
// order, read in one statement: none where no material has the pair.
QList<std::optional<double>> materialStocks(db::Connection &c, const QList<MaterialMove> &materials);

}  // namespace stock
