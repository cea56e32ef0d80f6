#pragma once
// rpt客戶發票明細表 and rpt廠商發票明細表: one line per register row of the
// print selection, the heading repeated on every page with the date range
// and its page number, then the count and the sums of the three amounts.

#include "invoices/invoice_register_store.h"
#include "platform/db/rowarray.h"
#include "platform/report/report.h"

class InvoiceRegisterReport : public report::Report {
public:
    // The rows as registers::listStatement reads them for `selection`.
    InvoiceRegisterReport(registers::Party party, const registers::ListSelection &selection, const RowArray &rows);

private:
    double m_sums[3] = {0, 0, 0};
};
