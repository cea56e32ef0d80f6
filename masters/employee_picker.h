#pragma once
// The employee picker: employees whose code or name contains the seed, or
// every employee when none does. A pick fills PickedRow elements 0 (code)
// and 1 (name).

#include <QString>

#include "core/picker_form.h"

enum class EmployeePick { Code, Name };

class frm員工輔助視窗 : public PickerForm {
public:
    explicit frm員工輔助視窗(QWidget *parent = nullptr);
    void LoadEmployeePickerList(const QString &seed) { LoadPickerList(seed); }
};

PickerDefinition EmployeePickerDefinition();

// Sets PickerSeed, shows a fresh picker modally; true when an employee was
// chosen (PickedRow element 0 not empty).
bool PickEmployee(const QString &seed, QWidget *parent = nullptr);
