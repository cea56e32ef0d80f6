#pragma once
// The look-up of a typed code into PickedRow, one way for every form.

#include <QStringList>

#include "core/shared_values.h"
#include "core/store_error.h"
#include "platform/ui/look.h"

// A typed code's look-up as the document forms run it: PickedRow emptied,
// then the row `find` returns (none found: element 0 stays empty). A failure
// is shown under `errorTitle` and leaves PickedRow empty, so the caller's
// picker opens on the typed text.
template <class Find>
void LookUpIntoPickedRow(Find &&find, const QString &text, const QString &errorTitle)
{
    WaitCursor wait;
    shared().PickedRow.fill(QVariant());
    QStringList row;
    try {
        row = find(text);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, errorTitle));
        return;
    }
    for (int i = 0; i < row.size() && i < int(shared().PickedRow.size()); ++i)
        shared().PickedRow[size_t(i)] = row[i];
}
