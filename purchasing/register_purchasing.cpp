/*
 * Registers four purchasing forms under their class names, each with a factory that returns a new,
 * parentless window whenever it is called, and passes the maker of product purchase sheets to the
 * productsheets module.
 */
#include "purchasing/register_purchasing.h"

#include "core/main_form.h"
#include "core/product_purchase_sheets.h"
#include "purchasing/material_document_form.h"
#include "purchasing/purchase_form.h"
#include "purchasing/purchase_remark_form.h"
#include "purchasing/purchase_report.h"

void RegisterPurchasingForms()
{
    registerWorkForm(QStringLiteral("frm採購作業系統"), [] { return new frm採購作業系統; });
    registerWorkForm(QStringLiteral("frm採購備註預設"), [] { return new frm採購備註預設; });
    registerWorkForm(QStringLiteral("frm物料入庫作業"), [] { return new frm物料入庫作業; });
    registerWorkForm(QStringLiteral("frm物料出庫作業"), [] { return new frm物料出庫作業; });
    productsheets::SetProductPurchaseSheetMaker(MakeProductPurchaseSheet);
}
