/*
 * Registers the accounts work forms in one call: billing, mail, list and write-off forms through
 * functions of their own, the other three here by name with a factory that creates the form when
 * it is called.
 */
#include "accounts/register_accounts.h"

#include "accounts/billing_forms.h"
#include "accounts/bulk_mail_form.h"
#include "accounts/indirect_form.h"
#include "accounts/monthly_summary_form.h"
#include "accounts/receivable_list_forms.h"
#include "core/main_form.h"
#include "accounts/writeoff_form.h"

void RegisterAccountsForms()
{
    RegisterBillingForms();
    RegisterBulkMailForms();
    RegisterAccountListForms();
    registerWorkForm(QStringLiteral("frm間接費用管理"), [] { return new frm間接費用管理; });
    registerWorkForm(QStringLiteral("frm間接收入管理"), [] { return new frm間接收入管理; });
    registerWorkForm(QStringLiteral("frm每月收支明細"), [] { return new frm每月收支明細; });
    RegisterWriteOffForms();
}
