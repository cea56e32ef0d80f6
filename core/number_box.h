#pragma once

#include <QString>

class QLineEdit;

// A box holding a number shows it through `mask` ("0.000"); an empty box or
// one holding no number stays as it is.
void FormatNumberBox(QLineEdit *box, const QString &mask);
