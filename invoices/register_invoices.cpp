/*
 * Registers a factory under each invoice form's name, so a form can be opened by name and is
 * constructed when its factory runs.
 */
#include "invoices/register_invoices.h"

#include "core/main_form.h"
#include "invoices/invoice_form.h"
#include "invoices/invoice_register_form.h"
#include "invoices/invoice_track_form.h"
#include "invoices/issued_list_forms.h"
#include "invoices/multi_invoice_dialog.h"
#include "invoices/period_list_form.h"

void RegisterInvoicesForms()
{
    registerWorkForm(QStringLiteral("frm發票列印作業"), [] { return new frm發票列印作業; });
    registerWorkForm(QStringLiteral("frm發票月份資料"), [] { return new frm發票月份資料; });
    registerWorkForm(QStringLiteral("frm統一發票明細"), [] { return new frm統一發票明細; });
    // One class serves both lists: false gives the list by customer, true the list by 單號, and the
    // registered name has to agree with the flag.
    registerWorkForm(QStringLiteral("frm依客戶排發票明細"), [] { return new IssuedInvoiceListForm(false); });
    registerWorkForm(QStringLiteral("frm依單號排發票明細"), [] { return new IssuedInvoiceListForm(true); });
    // Opened by name from the delivery form, which this folder builds on.
    registerWorkForm(QStringLiteral("frm多張發票號碼"), [] { return new frm多張發票號碼; });
    RegisterInvoiceRegisterForms();
}
