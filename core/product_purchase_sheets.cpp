/*
 * Keeps one program-wide layout maker in a function-local static, created empty on first use;
 * setting another replaces it.
 */
#include "core/product_purchase_sheets.h"

namespace productsheets {

namespace {

PurchaseLayoutMaker &maker()
{
    static PurchaseLayoutMaker m;
    return m;
}

}  // namespace

void SetProductPurchaseSheetMaker(PurchaseLayoutMaker layout) { maker() = std::move(layout); }

const PurchaseLayoutMaker &ProductPurchaseSheetMaker() { return maker(); }

}  // namespace productsheets
