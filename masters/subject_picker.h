#pragma once
// The account-subject picker: the subjects whose code or name contains the
// seed, in code order, nothing when none does. The seed keeps the meaning
// of LIKE's % and _. The code is loaded but hidden; a pick (Enter, double
// click, right button) fills PickedRow elements 0 and 1: code and name.

#include <QString>

#include "core/picker_form.h"

enum class SubjectPick { Code, Name };

class frm科目輔助視窗 : public PickerForm {
public:
    explicit frm科目輔助視窗(QWidget *parent = nullptr);
    void LoadSubjectPickerList(const QString &seed) { LoadPickerList(seed); }
};

PickerDefinition SubjectPickerDefinition();

// Sets PickerSeed, shows a fresh picker modally; true when a subject was
// chosen (PickedRow element 0 not empty), its name then in element 1.
bool PickSubject(const QString &seed, QWidget *parent = nullptr);
