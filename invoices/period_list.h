#pragma once
// The period invoice list: for every number track of a period (or the one
// named by its first number), the 250 numbers of its run in order, each
// with the invoice that bears it or marked blank ("9999999" in 建檔日期),
// written to the work table 發票列印作業報表, with the run's counts and sums
// by kind (PeriodTrackTotals). The build and the print's read share one
// transaction; the print lists the rows of the chosen period by number.

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

#include "core/company_heading.h"
#include "platform/db/statement.h"

namespace db {
class Connection;
}

namespace periodlist {

inline const QString kNothingMessage = QStringLiteral("查無任何符合資料!");
constexpr int kRunLength = 250;

// The members of PeriodTrackTotals, in their order.
enum Total {
    TaxableCount, ZeroRatedCount, ExemptCount, VoidCount, BlankCount, TaxableTotal, TaxableSales, TaxableTax,
    ZeroRatedSales, ExemptSales, kTotalCount
};
using RunTotals = std::array<double, kTotalCount>;

struct Build {
    QString period;
    std::vector<RunTotals> runs;  // in run order
    CompanyHeading company;       // read by the print (PeriodListCompany)
};

// Fills 發票明細表 and 發票列印作業報表 for the period (padded to seven) and
// the run starting at `firstNumber` (empty: every run of the period) on `c`,
// and the totals into `build` and PeriodTrackTotals. Returns false when no
// run matches (nothing is listed).
bool BuildPeriodInvoiceList(db::Connection &c, const QString &period, const QString &firstNumber, Build &build);
// The rows of the period (padded to seven) ordered by 發票號碼 as text, in
// the report's nine columns: 發票號碼, 發票月份, 統一編號, 作廢, 課稅別, 稅額,
// 合計, 總計, 建檔日期. An issued invoice of another period stays out,
// although its run counts it; a run passing 99999999 lists its nine-digit
// numbers before its first.
db::Statement PeriodListRows(const QString &period);
// The company record the report's header shows, empty texts when there is
// none; read on a connection of its own, as the print step.
CompanyHeading PeriodListCompany();

}  // namespace periodlist
