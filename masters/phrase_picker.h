#pragma once
// The phrase picker: the phrases whose category begins with the seed (a
// category such as "13-項目"), in code order; nothing when none does. The
// caption names the seed. A pick fills PickedRow elements 0 (code), 1 (the
// phrase) and 2 (remark).

#include <QString>

#include "core/picker_form.h"

enum class PhrasePick { Code, Phrase, Remark };

class frm片語輔助視窗 : public PickerForm {
public:
    explicit frm片語輔助視窗(QWidget *parent = nullptr);
    void LoadPhrasePickerList(const QString &seed) { LoadPickerList(seed); }
};

PickerDefinition PhrasePickerDefinition();

// Sets PickerSeed to the category, shows a fresh picker modally; true when a
// phrase was chosen (PickedRow element 0 not empty).
bool PickPhrase(const QString &category, QWidget *parent = nullptr);
