#pragma once
// What the material slips and lists read, without widgets. A slip run
// empties the document's work table (物料入庫明細報表 / 物料出庫明細報表),
// fills it with the chosen documents' lines, each padded with blank rows to
// whole pages of seven, and reads the slip's rows back through 物料入庫單 /
// 物料出庫單 in the same write transaction, so two workstations printing at
// once never see each other's rows. A list reads 物料入庫明細表 /
// 物料出庫明細表 for a date range, a material code range and a clerk.

#include <QString>

#include "core/record_form.h"
#include "platform/db/rowarray.h"
#include "platform/db/statement.h"
#include "stock/material_movements.h"

namespace materialprint {

using materialdocs::Kind;

// Lines a slip page holds.
constexpr int kSlipLines = 7;
inline const QString kNothingMessage = QStringLiteral("資料庫中沒有符合條件的資料!");

// Columns of the slip query by position, as the slips read them: the
// receipt's header has one name (the clerk), the two (the receiver,
// then the clerk), so the line columns start one later on the issue.
struct SlipColumns {
    int number = 0, date = 1, receiver = -1, clerk = 2, remark = 3, code = 4, name = 5, grade = 6, quantity = 7,
        unit = 8;
};
SlipColumns slipColumns(Kind kind);
QString slipQuery(Kind kind);  // 物料入庫單 / 物料出庫單

// The slip rows of the selection ("-8" one document, "-9" all, else the
// numbers from..to in text order), by number and 序; none: rowCount() 0.
RowArray slipRows(Kind kind, const PrintSelection &selection);

// The list's ranges as typed (trimmed); an empty last date runs to
// "9999999", an empty last code to fifteen "z".
struct ListChoice {
    QString dateFrom, dateTo, codeFrom, codeTo, clerk;
    QString dateToText() const;
    QString codeToText() const;
};
QString listQuery(Kind kind);  // 物料入庫明細表 / 物料出庫明細表
// The lines dated within the range, of a code within the range, whose
// document's clerk code or name contains the clerk text; by date, number
// and 序.
db::Statement listStatement(Kind kind, const ListChoice &choice);

}  // namespace materialprint
