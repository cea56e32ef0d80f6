#pragma once
// The pickers of parties with open items: frm客戶輔助視窗_帳款 lists the
// customers that still have a delivery note not fully received, and
// frm廠商輔助視窗_帳款 the vendors that still have a material receipt not
// fully paid, one row a party, in code order: those whose code or short name
// contains the seed, else every party with an open item. A pick fills
// PickedRow from element 0 (code) and 1 (short name) on: customers 12
// elements up to 送貨地址3 (as CustomerPick), vendors 6 up to 發票稅率 (as
// PartyPick).

#include <QString>

#include <vector>

#include "accounts/writeoff_store.h"
#include "core/picker_form.h"

std::vector<db::Statement> OpenPartyPickerSearches(writeoffs::Side side, const QString &seed);
PickerDefinition OpenPartyPickerDefinition(writeoffs::Side side);

class frm客戶輔助視窗_帳款 : public PickerForm {
public:
    explicit frm客戶輔助視窗_帳款(QWidget *parent = nullptr);
    void LoadReceivableCustomerPickerList(const QString &seed) { LoadPickerList(seed); }
};

class frm廠商輔助視窗_帳款 : public PickerForm {
public:
    explicit frm廠商輔助視窗_帳款(QWidget *parent = nullptr);
    void LoadPayableVendorPickerList(const QString &seed) { LoadPickerList(seed); }
};

// Sets PickerSeed and shows a fresh picker of the side's parties modally;
// true when one was chosen (PickedRow element 0 not empty).
bool PickOpenParty(writeoffs::Side side, const QString &seed, QWidget *parent = nullptr);
