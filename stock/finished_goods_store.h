#pragma once
// Finished-goods receipts (產品入庫資料) and issues (產品出庫資料) without
// widgets: one product per document and no lines, each kind a document on
// the shared document store. The product's stock (庫存 of 產品資料) follows
// by difference from the stored row inside the save's or delete's
// transaction (Mend 5): what the stored row reflects (原入庫數量 /
// 原出庫數量) goes back to the product it named, the row as saved moves the
// product it now names, and 原… becomes the quantity. An issue that would
// leave its product's stock below zero is refused inside that transaction.
// Issue numbers are the one sequence the delivery notes also draw from
// (stock::nextIssueNumber). Issue rows made by a delivery note (送貨單號
// not empty) are shown but not saved or deleted here: the note keeps them.
//
// Failures come back as DbError with the text the form shows; refusals as
// TitledDbError under "警告" with the exclamation icon.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

#include "core/document_store.h"
#include "core/record_form.h"
#include "platform/db/statement.h"

namespace finishedgoods {

enum class Kind { Receipt, Issue };

// The columns and texts of a kind ("入庫" / "出庫" in every name).
struct Names {
    QString word;      // 入庫 / 出庫, as the order picker takes it
    QString table;     // 產品入庫資料
    QString number;    // 入庫單號
    QString date;      // 入庫日期
    QString quantity;  // 入庫數量
    QString previous;  // 原入庫數量
};
const Names &names(Kind kind);

inline const QString kStockRefusal = QStringLiteral("此筆產品的數量大於庫存數！請更改出庫數量！");
inline const QString kDeliveryRowRefusal = QStringLiteral("此筆出庫資料由送貨單產生, 請由送貨作業修改!");

// The moves, and the delete, which puts back the stock the stored row
// reflects (a document no longer stored is reported).
const DocumentStore &store(Kind kind);

// The document by column; none when it is not stored.
std::optional<QVariantMap> read(Kind kind, const QString &number);
// The next number of this month (yyyMM + 4 digits); empty when none can be made.
QString nextNumber(Kind kind);
// Saves the document (values by column, the quantity as typed); returns the
// number stored. See the header comment for the stock.
QString save(Kind kind, const QVariantMap &values, const SaveRequest &request);

// The work order of this number as the forms take it over: number, date
// (開單日期), product code, product name, quantity, customer code and short
// name, texts trimmed; empty when there is none.
QStringList lookUpWorkOrder(const QString &number);

// The query list: condition 0 number, 1 product code, 2 product name
// (anywhere), 3 work order; dates between `from` and `to` (as text, both
// included); newest number first. Columns: number, date, product code,
// name, 成品規格, quantity, work order, 備註 and the number again (the key).
db::Statement queryStatement(Kind kind, int condition, const QString &text, const QString &from, const QString &to);
const QList<int> &queryWidthsTwips();

}  // namespace finishedgoods
