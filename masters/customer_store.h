#pragma once
// The customer master 客戶資料 without widgets: moves in code order, the
// newest code, one customer, the proposed code, saves with the code copies
// kept in the tables that hold it, the guarded delete, the query list per
// condition, the quick search, the salesman look-up and the print range.
// Every operation opens its own connection and closes it before returning;
// failures come back as DbError with the text the form shows.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

#include "core/record_form.h"
#include "core/record_form_store.h"
#include "platform/db/statement.h"

namespace customers {

// The 22 columns in the order a save writes and a display reads them.
const QStringList &columns();
// The table's declaration: copies (every edit: 客戶發票登錄, 產品資料 with
// 客戶簡稱; a confirmed rename: all nine), delete guards in their order.
const MasterStoreSpec &storeSpec();

inline const QString kDeleteRefusal = QStringLiteral("因為此筆客戶資料包含相關其它資料記錄, 故無法刪除記錄!");

std::optional<QString> newestCode();
std::optional<QString> move(const QString &directionWord, const QString &current);
std::optional<QVariantMap> read(const QString &code);
QString proposeCode();
// Returns the code used (a clashing proposal moves on to the next free code).
QString save(const QVariantMap &values, const SaveRequest &request);
void remove(const QString &code, const RecordContent *shown = nullptr);

// The query list: options 0 客戶代號, 1 客戶簡稱, 2 聯絡電話 (電話1),
// 3 統一編號, 4 通訊地址, 5 結帳日; any other option: every customer,
// unordered. The text matches anywhere in the column.
db::Statement queryStatement(int option, const QString &text);
const QStringList &queryColumns();  // the columns the option searches, by option

// The quick search: the first customer whose short name and/or 電話1 equal
// the texts given (an empty text is not a condition); "" when none.
QString quickFind(const QString &shortName, const QString &phone);


// The print selection's statement ("-8" one code, "-9" all, else a range),
// in code order.
db::Statement printStatement(const PrintSelection &selection);

// The customer as a document form shows it beside a note or an invoice;
// none when the code names no customer.
struct DocumentCustomer {
    QString shortName;
    double taxRate = 0;       // a fraction: 發票稅率 / 100, 0 when not above 0
    QStringList addresses;    // the non-empty 送貨地址1-3, in order
    QString closingDay;       // 結帳日, trimmed
};
std::optional<DocumentCustomer> documentCustomer(const QString &code);

}  // namespace customers
