#pragma once
// A test over every work form the main window opens: each folder registers
// its forms on a fresh data folder, and the forms made are destroyed after.

#include <gtest/gtest.h>

#include "accounts/register_accounts.h"
#include "admin/register_admin_forms.h"
#include "core/main_form.h"
#include "core/shared_values.h"
#include "invoices/register_invoices.h"
#include "masters/register_masters.h"
#include "purchasing/register_purchasing.h"
#include "sales/register_sales.h"
#include "stock/register_stock.h"
#include "tests/support/support.h"

class EveryFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        resetWorkFormRegistry();
        RegisterMastersForms();
        RegisterAdminForms();
        RegisterSalesForms();
        RegisterStockForms();
        RegisterInvoicesForms();
        RegisterPurchasingForms();
        RegisterAccountsForms();
    }
    void TearDown() override
    {
        destroyWorkForms();
        resetWorkFormRegistry();
        resetSharedValues();
    }

    TempDataFolder data;
    MessageRecorder messages;
};
