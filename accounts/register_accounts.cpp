#include "accounts/register_accounts.h"

#include "accounts/receivable_list_forms.h"

void RegisterAccountsForms() { RegisterAccountListForms(); }
