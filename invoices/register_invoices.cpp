#include "invoices/register_invoices.h"

#include "core/main_form.h"
#include "invoices/invoice_form.h"

void RegisterInvoicesForms()
{
    registerWorkForm(QStringLiteral("frm發票列印作業"), [] { return new frm發票列印作業; });
}
