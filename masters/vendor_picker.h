#pragma once
// The vendor picker: vendors whose code or short name contains the seed, or
// every vendor when none does. A pick fills PickedRow elements 0 to 11: code,
// short name, telephone, fax, contact, tax rate (percent), unified business
// number, closing day, mailing address and delivery addresses 1-3.

#include <QString>

#include "core/picker_form.h"

// The elements of a pick, in the order of the picker's columns.
enum class VendorPick {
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
    DeliveryAddress3
};

class frm廠商輔助視窗 : public PickerForm {
public:
    explicit frm廠商輔助視窗(QWidget *parent = nullptr);
    void LoadVendorPickerList(const QString &seed) { LoadPickerList(seed); }
};

PickerDefinition VendorPickerDefinition();

// Sets PickerSeed, shows a fresh picker modally; true when a vendor was
// chosen (PickedRow element 0 not empty).
bool PickVendor(const QString &seed, QWidget *parent = nullptr);

// PickedRow elements 0 to 11 = the vendor whose code or short name equals
// the text (lookups::vendor); all empty when none. A failed read is shown
// under "依廠商代號取得廠商資料錯誤" and leaves them empty.
void FindVendorByCodeOrName(const QString &text);
// Enter in a vendor box: the vendor found so, else the picker's choice for
// the text as seed. PickedRow holds the vendor; element 0 empty: none.
void FindOrPickVendor(const QString &text, QWidget *parent = nullptr);
