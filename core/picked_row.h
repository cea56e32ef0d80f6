#pragma once
// A look-up of a typed code as the forms run it: PickedRow erased, then
// filled from the row found, so a caller reads the same elements whether the
// look-up or the picker that stands in for it answered.

#include <QString>
#include <QStringList>

#include <functional>

// Erases PickedRow and copies the row `find` returns into it from element 0
// on (nothing found: PickedRow stays empty). A failed look-up shows its text
// under `errorTitle` and leaves PickedRow empty.
void LookUpIntoPickedRow(const std::function<QStringList()> &find, const QString &errorTitle);

// The same for a store's look-up of one typed text.
template <class Find>
void LookUpIntoPickedRow(Find &&find, const QString &text, const QString &errorTitle)
{
    LookUpIntoPickedRow([&] { return find(text); }, errorTitle);
}

// PickedRow's element as trimmed text.
QString PickedText(int element);
