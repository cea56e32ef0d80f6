/*
 * Runs a look-up under a wait cursor and passes its row on through the shared PickedRow.
 */
#include "core/picked_row.h"

#include "platform/ui/look.h"
#include "core/shared_values.h"
#include "core/store_error.h"

void LookUpIntoPickedRow(const std::function<QStringList()> &find, const QString &errorTitle)
{
    WaitCursor wait;
    auto &picked = shared().PickedRow;
    picked.fill(QVariant());
    QStringList row;
    try {
        row = find();
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, errorTitle));
        return;
    }
    // Cells beyond PickedRow's size are dropped; elements beyond a shorter row stay null.
    for (int i = 0; i < row.size() && i < int(picked.size()); ++i)
        picked[size_t(i)] = row[i];
}
