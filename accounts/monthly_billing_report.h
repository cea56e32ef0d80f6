#pragma once
// 每月請款總表: one line a customer and billing month from the view 每月請款
// (telephone, contact, 合計, 稅額, 總計), grouped by month; each month starts
// a new page, repeats its heading on every page it takes with its own page
// numbers from 1, and closes with its sums. Upright Letter.

#include <QString>

#include "core/list_ranges.h"
#include "platform/db/rowarray.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"

// The summary's rows within the billing months and customers, by month and
// customer.
db::Statement MonthlyBillingRows(const ListRanges &s);

class rpt每月請款總表 : public report::Report {
public:
    // `company`: the company name 公司名稱 that heads each page.
    rpt每月請款總表(const RowArray &rows, const QString &company);
};
