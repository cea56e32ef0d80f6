#pragma once
// What the quotation printout reads, without widgets: the print work table
// 報價明細報表 filled from the chosen quotations (each padded with blank rows
// to whole pages of ten) and the rows of the saved query 報價單 read back in
// the same transaction; the company heading and stamp; and the printout's
// rows as a CSV file for a spreadsheet.

#include <QByteArray>
#include <QString>

#include "core/record_form.h"
#include "platform/db/rowarray.h"

namespace db {
class Connection;
}

namespace quoteprint {

inline const QString kWorkTable = QStringLiteral("報價明細報表");
inline const QString kQuery = QStringLiteral("報價單");
// Lines a page of the printout holds.
constexpr int kRowsPerPage = 10;

inline const QString kNothingMessage = QStringLiteral("資料庫中沒有符合條件的資料!");
inline const QString kExportedMessage = QStringLiteral("資料匯出完畢!");

// Columns of 報價單 by position, as the printout reads them.
enum Column {
    kNumber = 0, kDate = 1, kLineNo = 2, kCustomerName = 3, kPhone = 4, kFax = 5, kContact = 6,
    kProduct = 7, kItem = 8, kMaterial = 9, kColour = 10, kSize = 11, kQuantity = 12, kUnit = 13,
    kPrice = 14, kAmount = 15, kCustomerCode = 16, kRemark = 17, kTotal = 18, kTax = 19, kGrandTotal = 20,
    kColumnCount = 21
};

// Empties the work table and fills it with the lines of the selected
// quotations, as text in 序 order, each quotation followed by blank rows
// (NULL in the line columns) up to a multiple of ten rows, at least ten.
// "-8" selects the quotation numbered `to`, "-9" all of them, anything else
// the numbers between `from` and `to` in text order.
void fillWorkTable(db::Connection &c, const PrintSelection &selection);
// The rows of 報價單 for the selection, by 報價單號 and 序.
RowArray readRows(db::Connection &c, const PrintSelection &selection);
// Both in one write transaction, so two workstations printing at once never
// see each other's rows. No row: rowCount() is 0.
RowArray printRows(const PrintSelection &selection);

// The company stamp's picture bytes; empty when none is stored.
QByteArray stampPicture();

// The printout's rows as CSV for a spreadsheet: UTF-8 with a byte-order
// mark, one heading row, then every printed line with its quotation's
// header values; the blank padding rows are left out (a quotation without
// lines keeps one row for its header). Returns the rows written; throws
// TextFileError when the file cannot be written (an earlier one stays).
int writeCsv(const QString &path, const RowArray &rows);
// Reads the selection as the printout does and writes it; 0 (and no file)
// when nothing matches. Throws DbError or TextFileError.
int exportCsv(const QString &path, const PrintSelection &selection);

}  // namespace quoteprint
