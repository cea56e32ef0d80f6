#pragma once
// rpt統一發票明細: the period invoice list as the filing form, 25 numbers a
// sheet, ten sheets a run of 250; the 25th row of a sheet closes it with the
// counts and sums of the sheet (本表) beside those of its run (本月), and the
// sheet's number within the run.

#include <QString>

#include <vector>

#include "invoices/period_list.h"
#include "platform/db/rowarray.h"
#include "platform/report/report.h"

class rpt統一發票明細 : public report::Report {
public:
    // `rows`: the period's rows (nine columns) by number; the run and its
    // totals change every 250 rows.
    rpt統一發票明細(const RowArray &rows, const periodlist::Build &build);

    static constexpr int kRowsPerSheet = 25;
    static constexpr int kRowHeight = 360, kClosingHeight = 3240;

    // "113年5月3日": today with the ROC year.
    static QString PrintDate();

private:
    QString cell(int column, int row) const;
    void closeSheet(int row);
    void set(const QString &control, const QString &text);

    periodlist::Build m_build;
    periodlist::RunTotals m_sheet{};
    std::vector<report::Control *> m_closingOnly;
};
