#include "accounts/register_accounts.h"

#include "accounts/receivable_list_forms.h"
#include "accounts/writeoff_form.h"

void RegisterAccountsForms()
{
    RegisterAccountListForms();
    RegisterWriteOffForms();
}
