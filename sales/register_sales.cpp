/*
 * Makes the sales screens known to the main window in one call: most through their own register
 * functions, the default-remark form directly by name with a factory.
 */
#include "sales/register_sales.h"

#include "core/main_form.h"
#include "sales/default_remark_form.h"
#include "sales/delivery_form.h"
#include "sales/delivery_list_form.h"
#include "sales/quotation_form.h"
#include "sales/workorder_list_form.h"
#include "sales/workorder_form.h"

void RegisterSalesForms()
{
    RegisterDeliveryForm();
    RegisterDeliveryListForms();
    RegisterQuotationForm();
    RegisterWorkOrderListForm();
    RegisterWorkOrderForm();
    registerWorkForm(QStringLiteral("frm送貨備註預設"), [] { return new frm送貨備註預設; });
}
