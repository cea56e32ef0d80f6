#pragma once
// The materials master 物料資料 without widgets: the numbers in code and
// 規格 order kept in memory, one material, the daily number issued inside a
// new material's save, edits that carry a changed code or 規格 into the
// receipt, issue and purchase-order lines, the delete those lines refuse, and
// the statements of the query list, the picker and the stock list. Every
// operation opens its own connection and closes it before returning;
// failures come back as DbError with the text the form shows.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

#include "core/record_form.h"
#include "core/record_form_store.h"
#include "platform/db/db.h"
#include "platform/db/statement.h"

namespace materials {

// The columns a save writes, in the written order (the number first).
const QStringList &columns();
// The table's declaration: the number issued per day, the code and 規格
// rewritten in the three line tables by every edit, the same tables keeping
// a material from being deleted.
const MasterStoreSpec &storeSpec();

inline const QString kDuplicate = QStringLiteral("「物料代號」、「規格」重複!");
inline const QString kBlankMessage = QStringLiteral("「物料代號」、「物料名稱」欄位不可為空白!");
inline const QString kDeleteRefusal = QStringLiteral("此筆物料資料有出、入庫資料, 故無法刪除資料!");
inline const QString kNumberingTitle = QStringLiteral("取得物料號碼流水號錯誤");
inline const QString kDayFull = QStringLiteral("今日的物料號碼已編到999號, 無法再新增物料!");

// The number a new material saved now would get: today's ROC date and a
// three-digit serial (DbError titled kNumberingTitle when the day is full).
QString nextNumber(db::Connection &c);

// The numbers of every material in code and 規格 order, trimmed: what the
// form's key list holds, so the moves go through them without holding the
// database.
db::Statement keysStatement();
// How many materials come before the code and 規格 given in that order:
// where a material of them stands among the numbers as stored now.
int placeOf(const QString &code, const QString &規格);
// The 1-based place of the material `number` in that order among the
// materials as stored now (0 when it is not stored), and their count.
std::pair<int, int> position(const QString &number);

std::optional<QVariantMap> read(const QString &number);
// Saves the values (by column). A new material with a blank number gets
// nextNumber inside the save; a typed one is used as typed. An edit never
// writes 庫存 and writes 成本 only when the values hold it. Returns the
// number used.
QString save(const QVariantMap &values, const SaveRequest &request);
// Refused with kDeleteRefusal (a warning titled "警告") while a receipt,
// issue or purchase-order line names the material's stored code and 規格.
void remove(const QString &number, const RecordContent *shown = nullptr);

// The query panel's four conditions, each matched anywhere; the vendor in
// the code or the short name. The last column is the hidden number.
struct QueryConditions {
    QString code, name, grade, vendor;
};
db::Statement queryStatement(const QueryConditions &conditions);

// The picker's list: code or name, 規格, vendor code or short name.
db::Statement pickerStatement(const QString &codeOrName, const QString &grade, const QString &vendor);

// What the stock list selects: the code range (the upper end as the print
// panel pads it), name, 規格 and vendor fragments, and whether only
// materials with stock above 0 are listed.
struct StockListChoice {
    QString codeFrom, codeTo;
    QString name, grade, vendor;
    bool inStockOnly = false;
};
// The upper code as typed, followed by "z" up to the box's 15 characters.
QString paddedCodeTo(const QString &typed);
db::Statement stockListStatement(const StockListChoice &choice);

}  // namespace materials
