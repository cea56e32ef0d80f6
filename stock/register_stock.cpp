/*
 * Ties two form names to functions that each create a new stock form.
 */
#include "stock/register_stock.h"

#include "core/main_form.h"
#include "stock/finished_goods_form.h"

void RegisterStockForms()
{
    registerWorkForm(QStringLiteral("frm入庫作業系統"), [] { return new frm入庫作業系統; });
    registerWorkForm(QStringLiteral("frm出庫作業系統"), [] { return new frm出庫作業系統; });
}
