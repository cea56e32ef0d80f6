#pragma once
// FillPhraseCombo: a drop-down list holding the phrases of one category
// (exactly that category, in code order) and, when there is any, an empty
// last entry that stands for "any". A failed read is shown under
// "依類別項目取得片語資料錯誤" and leaves what was added before it.

#include <QString>

class QComboBox;

void FillPhraseCombo(const QString &category, QComboBox *list);
