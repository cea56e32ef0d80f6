#pragma once
// What the purchase-order printouts read, without widgets: the print work
// table 採購資料報表 filled with the chosen orders' lines, each order padded
// with blank rows to whole pages of its layout's lines, and the rows of the
// saved query 採購單 read back in the same write transaction, so two
// workstations printing at once never see each other's rows.

#include <QString>

#include "core/record_form.h"
#include "platform/db/rowarray.h"

namespace db {
class Connection;
}

namespace purchaseprint {

inline const QString kWorkTable = QStringLiteral("採購資料報表");
inline const QString kQuery = QStringLiteral("採購單");
// Lines a page of the full page and of the half sheet hold.
constexpr int kFullPageLines = 15;
constexpr int kHalfSheetLines = 6;

inline const QString kNothingMessage = QStringLiteral("資料庫中沒有符合條件的資料!");

// Columns of 採購單 by position, as the layouts read them.
enum Column {
    kNumber = 0, kDate = 1, kDeliveryDate = 2, kVendorCode = 3, kVendorName = 4, kContact = 5, kFax = 6,
    kPhone = 7, kLineNo = 8, kCode = 9, kName = 10, kSpec = 11, kQuantity = 12, kUnit = 13, kPrice = 14,
    kAmount = 15, kRemark = 16, kTotal = 17, kRemark1 = 18, kBuyer = 27, kColumnCount = 28
};

// Empties the work table and fills it for the selection ("-8" one order,
// "-9" all, else the numbers from..to in text order): each order's lines in
// 序 order numbered from 1, then blank rows up to a multiple of
// `linesPerPage` (an order without lines: one page of blank rows).
void fillWorkTable(db::Connection &c, const PrintSelection &selection, int linesPerPage);
// Both in one write transaction; the rows of 採購單 by 採購單號 and 序.
// No row: rowCount() is 0.
RowArray printRows(const PrintSelection &selection, int linesPerPage);

}  // namespace purchaseprint
