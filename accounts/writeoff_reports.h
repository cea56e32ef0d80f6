#pragma once
// The write-off lists of both sides, from the rows of their one read: the
// write-off list (rpt收款銷帳明細表 / rpt付款銷帳明細表) prints every document
// of the range by party with the grand total of their totals; the
// not-fully-applied list (rpt收款未銷明細表 / rpt付款未銷明細表) prints the
// documents with something not applied and counts them. A party's short name
// prints on its first row only; the heading, with the date range as
// selected, repeats on every page.

#include <QString>

#include "accounts/writeoff_store.h"
#include "platform/db/rowarray.h"
#include "platform/report/report.h"

struct WriteOffListChoice {
    bool unappliedOnly = false;  // the not-fully-applied list
    QString dateFrom;            // as selected (may be empty)
    QString dateTo;              // "9999999" when left empty
};

class WriteOffListReport : public report::Report {
public:
    WriteOffListReport(writeoffs::Side side, const WriteOffListChoice &choice, const RowArray &rows);
};
