#pragma once
// The print work tables (報價明細報表, 送貨資料報表, 訂單加工報表, …) are one
// table each in the database, shared by every workstation. A print run
// empties its table, fills it and reads the printout's rows back inside one
// write transaction, so a second workstation printing at the same moment
// waits for it instead of emptying its rows half way or reading them.

#include <functional>

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "platform/db/rowarray.h"

namespace db {
class Connection;
}
struct PrintSelection;

// Runs `fill` and then `read` on one connection inside one BEGIN IMMEDIATE
// transaction, which is committed after the read (the table keeps the rows
// of the last print, as before). On any failure nothing of the fill stays.
// Throws DbError.
RowArray RunPrintWork(const std::function<void(db::Connection &)> &fill,
                      const std::function<RowArray(db::Connection &)> &read);

// The rows a document takes in a work table that prints `perPage` lines a
// page: its lines filled up with blank rows to whole pages, and one page of
// blank rows when it has no line at all.
int PaddedRowCount(int lines, int perPage);

// A print panel's selection as a condition on the document number `column`,
// its values bound: "-8" the number in `to`, "-9" every document (no
// condition), anything else the numbers from..to in text order; the typed
// numbers are trimmed.
QString PrintSelectionWhere(const PrintSelection &selection, QVariantList &params, const QString &column);

// A stored value as a work table keeps it: a number in its plain text, a
// missing value as the empty text.
QString WorkTableText(const QVariant &value);
// A printout's cell of its row array: the stored value as text, trimmed;
// empty outside the array.
QString PrintCellText(const RowArray &rows, int column, int row);

// Appends rows of `width` values to a work table: `head` is the statement up
// to its values ("insert into T (a, b)"); the rows go in statements of at
// most 200, well inside the engine's limit of bound values.
void InsertWorkRows(db::Connection &c, const QString &head, int width, const QVariantList &values,
                    const QString &tail = QString());

// A document printout's work table of lines: for each selected document, in
// number order, its lines in 序 order as text, numbered 序 from 1, then blank
// rows (no line values) up to whole pages of `rowsPerPage`. The work table
// is emptied first; its line columns have the line table's names.
struct PagedLinesWork {
    QString workTable;    // 送貨資料報表
    QString headerTable;  // 送貨資料
    QString keyColumn;    // 送貨單號, in both tables
    QString lineTable;    // 送貨明細資料
    QStringList lineColumns;
    int rowsPerPage = 10;
    // A further condition on the header rows ("作廢 = 'N'"), program text
    // only; empty: none.
    QString headerCondition{};
};
// Returns how many documents it filled.
int FillPagedLinesWork(db::Connection &c, const PagedLinesWork &w, const PrintSelection &selection);
// The printout's rows: `view` (the saved query over the work table) for the
// selected documents, by `keyColumn` and 序.
RowArray ReadPagedLinesWork(db::Connection &c, const QString &view, const QString &keyColumn,
                            const PrintSelection &selection);
