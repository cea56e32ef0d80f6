#pragma once
// The work-order lists 訂單明細表 by date and by customer: one line per
// order from the rows of the view 訂單明細表, the heading with the three
// ranges repeated on every page, the date (or the customer) printed on its
// group's first line only, a rule after each group, and the count and the
// total quantity after the last line. Upright Letter.

#include <QString>
#include <QVariantList>

#include "core/list_ranges.h"
#include "platform/db/rowarray.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"

// The rows of a list: "select * from 訂單明細表" within the three ranges, in
// the list's order.
db::Statement WorkOrderListRows(bool byCustomer, const ListRanges &s);

class rpt訂單明細表 : public report::Report {
public:
    // `selection`: the ranges as the heading prints them (an open upper end as
    // its fill).
    rpt訂單明細表(bool byCustomer, const RowArray &rows, const ListRanges &selection);

private:
    bool m_byCustomer;
    QString m_previousGroupKey;
    int m_printedRows = 0;
    double m_quantity = 0;
};
