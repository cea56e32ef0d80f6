/*
 * Binds the purchase tables to the shared paged-lines print work, filling and reading back in one
 * run.
 */
#include "purchasing/purchase_print.h"

#include "core/print_work.h"
#include "platform/db/db.h"
#include "purchasing/purchase_store.h"

namespace purchaseprint {

void fillWorkTable(db::Connection &c, const PrintSelection &selection, int linesPerPage)
{
    FillPagedLinesWork(c, {kWorkTable, purchases::kTable, purchases::kNumber, purchases::kLineTable,
                           purchases::lineColumns(), linesPerPage},
                       selection);
}

RowArray printRows(const PrintSelection &selection, int linesPerPage)
{
    // The fill comes first: the read-back depends on the rows it leaves in the work table.
    return RunPrintWork([&](db::Connection &c) { fillWorkTable(c, selection, linesPerPage); },
                        [&](db::Connection &c) { return ReadPagedLinesWork(c, kQuery, purchases::kNumber, selection); });
}

}  // namespace purchaseprint
