#pragma once
// Finished-goods stock without widgets: the issue numbers (產品出庫資料)
// and the product's stock (庫存 of 產品資料), shared by the delivery notes
// and the finished-goods issue and receipt forms. Both work on the caller's
// connection, inside its transaction.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <utility>

#include "platform/db/rowarray.h"

namespace db {
class Connection;
}

namespace stock {

inline const QString kIssueTable = QStringLiteral("產品出庫資料");
inline const QString kIssueNumber = QStringLiteral("出庫單號");

// The next issue number of the current month (yyyMM + 4 digits): one
// sequence for the issues made by delivery lines and the finished-goods
// issues; rows the caller's transaction added count.
QString nextIssueNumber(db::Connection &c);

// Moves the product's stock by `by` (negative: out). Stock is text holding
// a number and may go negative; a Null or empty stock counts as 0 and gets
// the new number. No such product, or no move: nothing changes.
void moveProductStock(db::Connection &c, const QString &product, double by);
// The same for many moves at once, in a few statements whatever their
// number; moves of one product (its code compared as the key column
// compares it) add up.
void moveProductStocks(db::Connection &c, const QList<std::pair<QString, double>> &moves);
// The same in stages (stock put back, then taken again) with the stored
// stock already read by the caller among its other rows, so that a save
// reads it and writes it once (a round trip each on a server): each stage's
// moves add up as above and a product's stock goes through the stages in
// turn as separate calls would leave it. stocksSelect() gives the select of
// the products `asked` (their values added to `params`); its rows come back
// as `stocks`. A moved product that was not asked is read here.
QString stocksSelect(const QStringList &asked, QVariantList &params);
void moveProductStocks(db::Connection &c, const QList<QList<std::pair<QString, double>>> &stages,
                       const QStringList &asked, const RowArray &stocks);

}  // namespace stock
