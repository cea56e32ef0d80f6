#pragma once
// The customer picker: customers whose code or short name contains the seed,
// or every customer when none does. A pick fills PickedRow elements 0 to 13:
// code, short name, telephone, fax, contact, tax rate (percent), unified
// business number, closing day, mailing address, delivery addresses 1-3,
// salesman code and salesman name.

#include <QString>

#include "core/picker_form.h"

// The elements of a pick, in the order of the picker's columns.
enum class CustomerPick {
    Code,
    ShortName,
    Telephone,  // 電話1
    Fax,
    Contact,
    TaxRate,  // percent
    BusinessNumber,  // 統一編號
    ClosingDay,
    MailingAddress,
    DeliveryAddress1,
    DeliveryAddress2,
    DeliveryAddress3,
    SalesmanCode,
    SalesmanName
};

class frm客戶輔助視窗 : public PickerForm {
public:
    explicit frm客戶輔助視窗(QWidget *parent = nullptr);
    void LoadCustomerPickerList(const QString &seed) { LoadPickerList(seed); }
};

PickerDefinition CustomerPickerDefinition();

// Sets PickerSeed, shows a fresh picker modally; true when a customer was
// chosen (PickedRow element 0 not empty).
bool PickCustomer(const QString &seed, QWidget *parent = nullptr);
