#include "sales/register_sales.h"

#include "sales/delivery_list_form.h"
#include "sales/quotation_form.h"
#include "sales/workorder_list_form.h"
#include "sales/workorder_form.h"

void RegisterSalesForms()
{
    RegisterDeliveryListForms();
    RegisterQuotationForm();
    RegisterWorkOrderListForm();
    RegisterWorkOrderForm();
}
