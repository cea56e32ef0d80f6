#pragma once
// The finished-product purchase sheets of the work-order print panel: the
// orders' rows are read beside the work orders, the layouts are drawn
// beside the purchase orders' own. The layouts are handed over here at
// start-up, so neither folder includes the other.

#include <functional>
#include <memory>

#include "core/company_heading.h"
#include "platform/db/rowarray.h"
#include "platform/report/report.h"

namespace productsheets {

enum class PurchaseSheet { Full, Half };  // 採購單表一 (訂單採購報表), 採購單表二 (訂單採購報表2)
// Lines a page of each sheet's layout holds. The half sheet keeps to its
// own six whatever the purchase-order print left in PurchaseLinesPerPage
// (fifteen lines would run over the short sheet).
constexpr int kFullSheetLines = 10;
constexpr int kHalfSheetLines = 6;

// Makes the sheet's printout from its rows and the company heading.
using PurchaseLayoutMaker =
    std::function<std::unique_ptr<report::Report>(PurchaseSheet, const RowArray &, const CompanyHeading &)>;
// None set: the print makes nothing.
void SetProductPurchaseSheetMaker(PurchaseLayoutMaker maker);
const PurchaseLayoutMaker &ProductPurchaseSheetMaker();

}  // namespace productsheets
