/*
 * Asks for a date range, by default the current month, and passes it both to the query for the two
 * sums and to the report. The rows per subject are not read here; the report's own sub-reports
 * query them.
 */
#include "accounts/monthly_summary_form.h"

#include <QLineEdit>

#include "accounts/indirect_store.h"
#include "accounts/monthly_summary_report.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"

frm每月收支明細::frm每月收支明細(QWidget *parent)
    : ListSelectionForm(QStringLiteral("frm每月收支明細"), QStringLiteral("每月收支明細"), parent)
{
    ListRange &dates = addDateRange(QStringLiteral("日　　期:"), QStringLiteral("txt日期_起"),
                                          QStringLiteral("txt日期_末"), QStringLiteral("「日期」輸入錯誤!"));
    dates.fromDefault = MonthStartRoc;
    dates.toDefault = MonthEndRoc;
    txt日期_起 = dates.from;
    txt日期_末 = dates.to;
    finish();
}

ListSelectionForm::Run frm每月收支明細::selection()
{
    const ListRanges s = CurrentRanges();
    shared().PrintDateFrom = s.dateFrom;
    shared().PrintDateTo = s.dateTo;
    Run run;
    run.rows = indirect::summaryTotals(s.dateFrom, s.dateTo);
    run.laidOutOnce = true;
    // A company record without a row fails the print.
    run.companyRequired = true;
    // Captures the range by value, because make is called with the rows read, after selection()
    // has returned.
    run.make = [s](const RowArray &totals) { return std::make_unique<rpt每月收支明細>(s.dateFrom, s.dateTo, totals); };
    return run;
}
