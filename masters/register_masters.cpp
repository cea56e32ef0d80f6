/*
 * Calls the registration functions of ten work forms one after another, so that a single call of
 * RegisterMastersForms covers them all; a further form needs both its include and its call here.
 */
#include "masters/register_masters.h"

#include "masters/bank_form.h"
#include "masters/customer_form.h"
#include "masters/die_form.h"
#include "masters/employee_form.h"
#include "masters/material_form.h"
#include "masters/product_form.h"
#include "masters/memo_form.h"
#include "masters/phrase_form.h"
#include "masters/subject_form.h"
#include "masters/vendor_form.h"

void RegisterMastersForms()
{
    RegisterCustomerForm();
    RegisterVendorForm();
    RegisterEmployeeForm();
    RegisterPhraseForm();
    RegisterMemoForm();
    RegisterDieForm();
    RegisterProductForm();
    RegisterBankForm();
    RegisterSubjectForm();
    RegisterMaterialForm();
}
