#pragma once

#include <QString>

class QLineEdit;

// The width a line box needs to show `text` whole in its own font and style.
int BoxWidthFor(const QLineEdit *box, const QString &text);
// Keeps the box wide enough to show `digits` digits whole (a date, a month,
// a number), also after its font or style changes.
void FitDigits(QLineEdit *box, int digits);
