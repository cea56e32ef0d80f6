#pragma once
// The product master 產品資料 without widgets: moves in code order, one
// product, the code proposal per customer, saves that carry the product's
// code and name into the documents naming it, the guarded delete, the
// picture, the customer and die look-ups, the query list and the print
// selections. Every operation opens its own connection and closes it before
// returning; failures come back as DbError with the text the form shows.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <utility>
#include <vector>

#include "core/record_form.h"
#include "core/record_form_store.h"
#include "platform/db/db.h"
#include "platform/db/rowarray.h"

namespace products {

// The columns a save writes, in the table's order (the picture apart).
const QStringList &columns();
// The table's declaration: every edit rewrites the code and name in the
// work orders, delivery lines, delivery print lines, receipts and issues;
// the same tables but the print table keep a product from being deleted.
const MasterStoreSpec &storeSpec();

inline const QString kPictureKey = QStringLiteral("IMAGE");  // the picture's bytes in the saved values
inline const QString kDeleteRefusal = QStringLiteral("此筆產品資料包含相關其它資料紀錄, 故無法刪除資料!");
inline const QString kBlankMessage = QStringLiteral("「產品代號」、「產品名稱」欄位不可為空白!");
QString unknownCustomerMessage(const QString &code);

std::optional<QString> newestCode();
std::optional<QString> move(const QString &directionWord, const QString &current);
// The row by column; IMAGE holds the stored picture's bytes (null: none).
std::optional<QVariantMap> read(const QString &code);
std::pair<int, int> position(const QString &code);
// The next code of a customer: the customer code, "-" and one more than the
// greatest 4-digit (or wider) serial among that customer's codes.
QString proposeCode(const QString &customer);
// The same inside the caller's transaction.
QString proposeCode(db::Connection &c, const QString &customer);
// Saves the values (by column; kPictureKey: the picture, empty for none).
// An edit never writes 庫存 (documents keep it) and writes 售價 only when the
// values hold it. A customer code must name a customer; its short name is
// taken from the customer. Returns the code used.
QString save(const QVariantMap &values, const SaveRequest &request);
void remove(const QString &code, const RecordContent *shown = nullptr);

// Every customer as (客戶代號, 客戶簡稱), in code order.
RowArray customerList();
std::optional<QString> customerShortName(const QString &code);

// The query list: options 0 產品代號 (begins), 1 產品名稱 (contains),
// 2 客戶代號 (begins), 3 客戶簡稱 (contains), 4 成品規格 (begins); any other:
// every product. The last column is the hidden key.
db::Statement queryStatement(int option, const QString &text);

// The picker's searches, tried in turn for a seed (unchanged, not trimmed),
// newest code first: with a customer, that customer's products equal to the
// seed, then beginning with it (code) or holding it (name), then all of the
// customer's; then all products matching so, and last every product.
std::vector<db::Statement> pickerStatements(const QString &seed, const std::optional<QString> &customer);

// What the print panel selects. Without a product bound every code counts;
// with a customer bound only codes in the customer range.
struct PrintChoice {
    bool productBound = true;
    QString productFrom, productTo;
    bool customerBound = true;
    QString customerFrom, customerTo;
    bool stockOnly = false;  // leave out stock not above zero
};
// The rows of the lists, in customer and product code order; the summary's
// rows (the customer range alone) one per customer with 庫存總數 and
// 庫存價值 summed over its products.
db::Statement printStatement(const PrintChoice &choice, bool summary);

}  // namespace products
