#include "sales/register_sales.h"

#include "sales/quotation_form.h"

void RegisterSalesForms() { RegisterQuotationForm(); }
