/*
 * Reformats a line edit's numeric text in place.
 */
#include "core/number_box.h"

#include <QLineEdit>

#include "core/vb.h"

void FormatNumberBox(QLineEdit *box, const QString &mask)
{
    double v = 0;
    // Trimming only detects blanks; IsNumeric parses the untrimmed text into v.
    if (!box->text().trimmed().isEmpty() && vb::IsNumeric(box->text(), &v))
        box->setText(vb::Format(v, mask));
}
