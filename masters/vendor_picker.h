#pragma once
// The vendor picker: vendors whose code or short name contains the seed, or
// every vendor when none does. A pick fills PickedRow elements 0 to 11: code,
// short name, telephone, fax, contact, tax rate (percent), unified business
// number, closing day, mailing address and delivery addresses 1-3.

#include <QString>

#include "core/picker_form.h"

class frm廠商輔助視窗 : public PickerForm {
public:
    explicit frm廠商輔助視窗(QWidget *parent = nullptr);
    void LoadVendorPickerList(const QString &seed) { LoadPickerList(seed); }
};

PickerDefinition VendorPickerDefinition();

// Sets PickerSeed, shows a fresh picker modally; true when a vendor was
// chosen (PickedRow element 0 not empty).
bool PickVendor(const QString &seed, QWidget *parent = nullptr);
