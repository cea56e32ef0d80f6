#pragma once
// The employee picker: employees whose code or name contains the seed, or
// every employee when none does. A pick fills PickedRow elements 0 (code)
// and 1 (name).

#include <QString>

#include "core/picker_form.h"
#include "core/record_form.h"

class QLabel;
class QLineEdit;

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

// An employee's code box and name beside it, for a record form's save to
// look up a code typed there (RecordForm::addPartyCodeBox): found, the box
// and the name take the employee's code and name.
PartyCodeBox EmployeeCodeBox(QLineEdit *code, QLabel *name, const QString &codeName,
                             const QString &errorTitle = QStringLiteral("依業務代號取得業務資料錯誤"));
