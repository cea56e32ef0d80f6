#pragma once
// The die register 刀模資料 without widgets: moves in number order, one die
// with its vendor's short name, the number proposed within a shape, saves
// that carry a changed number into the work orders and products naming the
// die, the guarded delete, the picture, the query list, the picker's lists,
// the shape phrases and the print selections. Every operation opens its own
// connection and closes it before returning; failures come back as DbError
// with the text the form shows.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <utility>

#include "core/record_form.h"
#include "core/record_form_store.h"
#include "platform/db/statement.h"

namespace dies {

// The columns a save writes, in the table's order (the picture apart).
const QStringList &columns();
// The table's declaration: a confirmed renumbering rewrites 刀模編號 in the
// work orders and products; either of them naming the die keeps it from
// being deleted.
const MasterStoreSpec &storeSpec();

inline const QString kShapeCategory = QStringLiteral("04-刀模型狀");
inline const QString kPictureKey = QStringLiteral("IMAGE");  // the picture's bytes in the saved values
inline const QString kVendorName = QStringLiteral("廠商簡稱");  // shown beside the vendor code, never stored
inline const QString kDeleteRefusal = QStringLiteral("此筆刀模資料包含相關其它資料紀錄, 故無法刪除資料!");
inline const QString kBlankMessage = QStringLiteral("「刀模編號」欄位不可為空白!");
inline const QString kDuplicateMessage = QStringLiteral("刀模編號重複!");
QString unknownVendorMessage(const QString &code);

std::optional<QString> newestCode();
std::optional<QString> move(const QString &directionWord, const QString &current);
// The row by column, with the vendor's short name under kVendorName (empty
// when the vendor row has gone) and the picture's bytes under IMAGE (null:
// none).
std::optional<QVariantMap> read(const QString &number);
// The next number of a shape: the trimmed shape followed by one more than
// the greatest serial among the numbers that are the shape followed by
// digits only (four digits, wider when it overflows). "A" dies and "AB"
// dies never share a sequence.
QString nextNumber(const QString &shape);
// Saves the values (by column; kPictureKey: the picture, empty for none).
// The date of the last change is padded as leaving its box pads it. A vendor
// code must name a vendor, unless it is the code the die already holds (a
// vendor removed since stays on its dies, MENDS 32). Returns the number used.
QString save(const QVariantMap &values, const SaveRequest &request);
void remove(const QString &number, const RecordContent *shown = nullptr);


// The texts of the combined condition: shape, the two sizes (either order),
// corner radius and the stored total of dies; each a prefix, an empty text
// matching any value.
struct Conditions {
    QString shape, size1, size2, radius, total;
};

// The query list: option 0 刀模編號, 1 說明, 2 儲位 (text in `first`), 3 說明
// (`first`) and 儲位 (`cond.size1`), 4 the combined condition; each text a
// prefix. Any other option: every die, unordered. The last column is the
// hidden number.
db::Statement queryStatement(int option, const QString &first, const Conditions &cond);
// The picker's lists: the dies whose number contains the seed, or those of
// the combined condition; in number order, seven columns.
db::Statement pickerStatement(const QString &seed);
db::Statement pickerStatement(const Conditions &cond);

// The requisition's dies: "-8" one die (number in `to`), "-9" every die,
// else the numbers from `from` to `to`; each with its vendor's short name,
// in number order.
db::Statement requisitionStatement(const PrintSelection &selection);
// The die list: dies whose shape begins with `shape` and whose date of the
// last change lies between the two dates, with the vendor's short name.
db::Statement listStatement(const QString &shape, const QString &dateFrom, const QString &dateTo);

}  // namespace dies
