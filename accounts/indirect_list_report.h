#pragma once
// rpt間接費用明細表 (by subject), rpt間接費用明細表_日期 (by date) and their
// income twins: one layout for the four lists. The lines of the print
// selection, the heading repeated on every page with the ranges, each run of
// one subject (or day) closed by its subtotal on its last row, found by
// looking one row ahead in the rows printed, then the count and the sum.

#include "accounts/indirect_store.h"
#include "platform/db/rowarray.h"
#include "platform/report/report.h"

class IndirectListReport : public report::Report {
public:
    // The rows as indirect::listRows reads them for `selection`.
    IndirectListReport(indirect::Kind kind, const indirect::ListSelection &selection, const RowArray &rows);

private:
    double m_subtotal = 0;
    double m_total = 0;
};
