#pragma once
// The bank picker: every bank in code order, whatever PickerSeed holds, at
// one place on the screen whichever form opens it. The code is loaded but
// hidden; a pick (Enter or the right button, never a double click) fills
// PickedRow elements 0 to 3: code, name, account holder, account number.

#include <QString>

#include "core/picker_form.h"

enum class BankPick { Code, Name, AccountHolder, AccountNumber };

class frm銀行輔助視窗 : public PickerForm {
public:
    explicit frm銀行輔助視窗(QWidget *parent = nullptr);
    void LoadBankPickerList() { LoadPickerList(QString()); }
};

PickerDefinition BankPickerDefinition();

// Shows a fresh bank picker modally; true when a bank was chosen (PickedRow
// element 0 not empty), its name then in element 1.
bool PickBank(QWidget *parent = nullptr);
