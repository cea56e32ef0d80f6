#pragma once
// The number tracks 發票月份資料 (the first number of each run of 250 a
// period was given): read whole for the editor, made to hold the editor's
// list by its save, and the track picker frm發票月份輔助視窗.

#include <QList>
#include <QString>

#include <utility>

#include "core/picker_form.h"
#include "platform/db/rowarray.h"

namespace invoices {

inline const QString kTrackTable = QStringLiteral("發票月份資料");
inline const QString kTrackDuplicateMessage = QStringLiteral("「發票月份」、「發票號碼」重複!");

// Every track by 發票月份 and 發票號碼: columns 發票月份, 發票號碼.
RowArray readTracks();
// The table made to hold these (period, number) rows, in one transaction:
// a row of `shown` (the tracks as the editor read or last saved them, in
// any order) that is still given stays as stored, untouched; the others of
// `shown` are deleted and the rows not among them written, trimmed, the
// number upper-cased (without `shown`, the table is replaced whole). A pair
// given twice is refused with kTrackDuplicateMessage and the table keeps
// its rows, as it does when it no longer holds `shown`: RecordOvertaken.
// Returns the rows as stored now.
QList<std::pair<QString, QString>> saveTracks(const QList<std::pair<QString, QString>> &tracks,
                                              const QList<std::pair<QString, QString>> *shown = nullptr);

}  // namespace invoices

// The track picker: the tracks whose period contains the seed and whose
// number contains PrintTo, the latest period first (those of the period
// alone when the number matches none); a pick gives 發票月份 in PickedRow
// element 0 and 發票號碼 in element 1.
enum class TrackPick { Period, Number };
PickerDefinition TrackPickerDefinition();
class frm發票月份輔助視窗 : public PickerForm {
public:
    explicit frm發票月份輔助視窗(QWidget *parent = nullptr);
};
// PrintFrom = `period`, PrintTo = `number`, then the picker; true when a
// track was chosen.
bool PickInvoiceTrack(const QString &period, const QString &number, QWidget *parent = nullptr);
