#pragma once
// The print work tables (報價明細報表, 送貨資料報表, 訂單加工報表, …) are one
// table each in the database, shared by every workstation. A print run
// empties its table, fills it and reads the printout's rows back inside one
// write transaction, so a second workstation printing at the same moment
// waits for it instead of emptying its rows half way or reading them.

#include <functional>

#include "platform/db/rowarray.h"

namespace db {
class Connection;
}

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
