#pragma once
// What the delivery-note printout reads, without widgets: the print work
// table 送貨資料報表 filled from the chosen notes (each padded with blank rows
// to whole pages of ten) and the rows of the saved query 送貨單 read back in
// the same transaction; the four default remark lines; the half-sheet paper
// code kept in 邊界設定.

#include <QString>

#include <array>
#include <optional>

#include "core/record_form.h"
#include "platform/db/rowarray.h"

namespace db {
class Connection;
}

namespace deliveryprint {

inline const QString kWorkTable = QStringLiteral("送貨資料報表");
inline const QString kQuery = QStringLiteral("送貨單");
// Lines a page of the printout holds.
constexpr int kRowsPerPage = 10;

inline const QString kNothingMessage = QStringLiteral("資料庫中沒有符合條件的資料!");

// Columns of 送貨單 by position, as the printout reads them.
enum Column {
    kNumber = 0, kDate = 1, kCustomerCode = 2, kCustomerName = 3, kInvoice = 4, kTaxId = 5, kPhone = 6,
    kSalesman = 7, kAddress = 8, kContact = 9, kWorkOrder = 10, kProduct = 11, kItem = 12, kQuantity = 13,
    kUnit = 14, kSpares = 15, kPrice = 16, kAmount = 17, kRemark = 18, kLineNo = 19,
    kTotal = 24, kTax = 25, kGrandTotal = 26, kFinishedSize = 27, kSticker = 28,
    kColumnCount = 29
};

// Empties the work table and fills it with the lines of the selected notes,
// as text in 序 order, each note followed by blank rows (NULL in the line
// columns) up to a multiple of ten rows, at least ten. "-8" selects the note
// numbered `to`, "-9" all of them, anything else the numbers between `from`
// and `to` in text order.
void fillWorkTable(db::Connection &c, const PrintSelection &selection);
// The rows of 送貨單 for the selection, by 送貨單號 and 序.
RowArray readRows(db::Connection &c, const PrintSelection &selection);
// Both in one write transaction, so two workstations printing at once never
// see each other's rows. No row: rowCount() is 0.
RowArray printRows(const PrintSelection &selection);

// 備註1 … 備註4 of the first row of 送貨備註預設 as stored; four empty texts
// when the table is empty.
std::array<QString, 4> storedDeliveryRemarks();
// The same as the printout takes them: trailing blanks removed.
std::array<QString, 4> readDeliveryRemarks();
// Replaces the rows of 送貨備註預設 with one holding `remarks`, in one
// transaction; refused (RecordOvertaken) when the stored ones are no longer
// `shown` (those the editor read or last saved).
void saveDeliveryRemarks(const std::array<QString, 4> &remarks, const std::array<QString, 4> *shown = nullptr);

}  // namespace deliveryprint
