#pragma once
// FillPhraseCombo: a drop-down list holding the phrases of one category
// (exactly that category, in code order) and, when there is any, an empty
// last entry that stands for "any"; nothing is chosen. A failed read is
// shown under "依類別項目取得片語資料錯誤" and leaves the list empty.

#include <QString>
#include <QStringList>

class QComboBox;

inline const QString kPhraseComboErrorTitle = QStringLiteral("依類別項目取得片語資料錯誤");

// The entries FillPhraseCombo puts in the list; throws DbError.
QStringList PhraseComboEntries(const QString &category);

void FillPhraseCombo(const QString &category, QComboBox *list);
