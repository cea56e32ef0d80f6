#pragma once
// rpt每月收支明細: the indirect income of a date range set against its
// indirect expense. No rows of its own: the heading, then each kind's
// subjects (a sub-report, rpt每月收支_收入 / rpt每月收支_費用, growing with
// its rows) over its total, and the net amount. The totals are the sums of
// the documents' 合計, the subject rows the sums of the lines' 金額.

#include <QString>

#include "accounts/indirect_store.h"
#include "platform/db/rowarray.h"
#include "platform/report/report.h"

// One kind's subjects with the sum of their lines within the range.
class MonthlySubjectsReport : public report::Report {
public:
    MonthlySubjectsReport(indirect::Kind kind, const QString &from, const QString &to);
};

class rpt每月收支明細 : public report::Report {
public:
    // `totals` as indirect::summaryTotals reads them (收入金額, 費用金額);
    // `to` already filled when it was left open.
    rpt每月收支明細(const QString &from, const QString &to, const RowArray &totals);
};
