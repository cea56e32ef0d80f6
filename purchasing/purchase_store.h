#pragma once
// The purchase orders 採購資料 and their lines 採購明細資料 without widgets:
// moves in number order, one order with its lines, the monthly number
// proposed from today's month, saves (new, edited, renumbered) in one
// transaction that also sets each material's cost to its last line's price,
// the delete refused while a material receipt names the order, the query
// list, the open purchase-line picker's list and the default remark lines.
//
// Material receipt lines name order lines by 採購單號 + 序, so a line keeps
// its 序 for good: a stored line is saved under its own, a new line takes one
// above every 序 the order's lines and the receipt lines naming the order
// hold, a line that a receipt line names cannot be removed, and an edit
// never writes 已入數量 or 入清 (new lines start at 0 and "N").

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

#include "core/document_store.h"
#include "core/record_form.h"
#include "platform/db/statement.h"

namespace purchases {

inline const QString kTable = QStringLiteral("採購資料");
inline const QString kLineTable = QStringLiteral("採購明細資料");
inline const QString kNumber = QStringLiteral("採購單號");
inline const QString kSequence = QStringLiteral("序");

inline const QString kBlankMessage = QStringLiteral("「採購單號」、「廠商」欄位不可為空白!");
inline const QString kOrderDateMessage = QStringLiteral("「採購日期」日期輸入錯誤!");
inline const QString kDeliveryDateMessage = QStringLiteral("「交貨日期」日期輸入錯誤!");
inline const QString kDuplicateMessage = QStringLiteral("採購單號重複!");
inline const QString kReceivedRefusal = QStringLiteral("因為此筆採購資料已有入庫記錄, 故無法刪除!");
inline const QString kNumberingTitle = QStringLiteral("取得採購單號流水號錯誤");

// The refusal of removing line `seq`, which a receipt line names.
QString lineReceivedRefusal(int seq);

// The header columns a save writes (key first; 發票號碼 holds the contact
// person) and the eight line columns the sheet writes, in sheet order.
const QStringList &headerColumns();
const QStringList &lineColumns();
// The moves; the order with its lines in 序 order (each line carries its
// 序); the save (`lineSequences`, when given, receives each line's 序 as
// stored); the delete, refused while a material receipt names the order,
// with the order's print rows.
const DocumentStore &store();

// The next number of today's month (yyyMM + 4 digits, widened past 9999).
QString nextNumber();
// Whether a receipt line names line `seq` of the order.
bool lineReceived(const QString &number, int seq);

// A material's particulars by code and 規格: 物料代號, 物料名稱, 規格, 成本,
// 庫存, 單位, trimmed; none when no material matches.
std::optional<QStringList> findMaterial(const QString &code, const QString &grade);

// The query list: one row per line (an order without lines as one row where
// the condition allows), newest number first, lines in 序 order; the texts
// t0..t3 contained anywhere, order dates from..to in text order. The last
// columns are the hidden 序 and number.
struct QueryConditions {
    int option = 0;  // 0 採購單號, 1 廠商+物料, 2 採購人員; other: no condition
    QString text;    // t0
    QString code, name, grade;  // t1..t3 (option 1)
    QString from, to;
};
db::Statement queryStatement(const QueryConditions &conditions);

// The open lines (入清 "N", empty or null) of the orders whose number holds
// the seed, newest order first, lines in 序 order; the fallback lists every
// open line. Columns: 採購單號, 物料代號, 物料名稱, 規格, 數量, 單位, 單價,
// 小計, 庫存 (empty without a material) and the hidden 序.
QString openLinesSql(bool seeded);

// The eight default remark lines (empty texts when none are kept), and their
// replacement by the given eight, trailing spaces removed; refused
// (RecordOvertaken) when the stored ones are no longer `shown` (those the
// editor read or last saved).
std::array<QString, 8> storedRemarks();
void saveRemarks(const std::array<QString, 8> &remarks, const std::array<QString, 8> *shown = nullptr);

}  // namespace purchases
