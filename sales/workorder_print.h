#pragma once
// What the work-order tickets read, without widgets: the selection of
// orders, the rows of the saved query 工作傳票查詢, the ganged items of the
// work ticket, and the print work table 訂單加工報表 of the print ticket,
// filled from the orders' outsourcing lines and read back in the same write
// transaction, so two workstations printing at once never see each other's
// rows. Also the work tables 訂單採購報表 and 訂單採購報表2 of the
// finished-product purchase sheets, filled and read the same way.

#include <QString>

#include "core/product_purchase_sheets.h"
#include "core/record_form.h"
#include "platform/db/rowarray.h"

namespace db {
class Connection;
}

namespace ticketprint {

inline const QString kQuery = QStringLiteral("工作傳票查詢");
inline const QString kStepTable = QStringLiteral("訂單加工報表");
// Outsourcing lines one print ticket page holds.
constexpr int kStepsPerPage = 16;

inline const QString kNothingMessage = QStringLiteral("資料庫中沒有符合條件的資料!");
inline const QString kNothingFoundMessage = QStringLiteral("查無任何資料!");
inline const QString kTrademarkKind = QStringLiteral("商標");

enum class Ticket { Work, Print };  // 工作傳票, 印刷傳票

// The selection's condition on 工單單號 (`column` names it), its values
// bound: "-8" the order numbered `to` (trimmed), "-9" every order, anything
// else the trimmed numbers from..to in text order. Empty for "-9".
QString selectionWhere(const PrintSelection &selection, QVariantList &params,
                       const QString &column = QStringLiteral("工單單號"));

// Empties 訂單加工報表 and fills it for the selected orders: each order's
// outsourcing lines in 序 order, renumbered from 1, then filler rows (only
// 工單單號 and 序) up to a whole number of pages of sixteen. An order of
// more than sixteen lines takes further pages of sixteen rows.
void fillStepTable(db::Connection &c, const PrintSelection &selection);

// What one ticket run prints.
struct TicketRows {
    RowArray orders;  // 工作傳票查詢, by 工單單號
    RowArray steps;   // print ticket: 工單單號, 序, 種類, 廠商簡稱, 內容, 費用 by order and 序
    RowArray ganged;  // work ticket: 訂單合版 (產品代號, 品名, 數量, 單位, 工單單號, 序)
};
// Reads the run's rows; for the print ticket the work table is filled first
// in the same write transaction. No order: orders.rowCount() is 0.
TicketRows ticketRows(Ticket ticket, const PrintSelection &selection);

// ---- the finished-product purchase sheets ----

using productsheets::kFullSheetLines;
using productsheets::kHalfSheetLines;
using productsheets::PurchaseSheet;

// Empties the sheet's work table and fills it with one block per vendor and
// selected order (lines with an empty vendor code are left out), each block
// its lines in 序 order and filler rows up to whole pages of `linesPerPage`.
void fillPurchaseTable(db::Connection &c, PurchaseSheet sheet, const PrintSelection &selection, int linesPerPage);
// Fills the table and reads the saved query 產品採購單 or 產品採購單2 for the
// selection, by 採購單號 and 序, in one write transaction.
RowArray purchaseSheetRows(PurchaseSheet sheet, const PrintSelection &selection, int linesPerPage);

}  // namespace ticketprint
