/*
 * Reads the stored pairs of period and number, writes an edited list back in one transaction, and
 * supplies the picker for choosing a pair. Given the list the editor started from, saveTracks
 * first checks that the table still holds it and then deletes and inserts just the differences;
 * without it, the table is emptied and refilled. The picker gets its number text through shared(),
 * so PickInvoiceTrack has to set that before the picker runs.
 */
#include "invoices/invoice_tracks.h"

#include <QApplication>

#include "core/document.h"
#include "core/shared_values.h"
#include "core/stored_record_check.h"
#include "core/text_helpers.h"
#include "platform/db/db.h"

namespace invoices {

RowArray readTracks()
{
    return db::select(QStringLiteral("select 發票月份, 發票號碼 from \"發票月份資料\" order by 發票月份, 發票號碼"));
}

QList<std::pair<QString, QString>> saveTracks(const QList<std::pair<QString, QString>> &tracks,
                                              const QList<std::pair<QString, QString>> *shown)
{
    const QStringList columns{QStringLiteral("發票月份"), QStringLiteral("發票號碼")};
    db::Connection c;
    db::Transaction t(c);
    if (shown) {
        // The table holds one list: the record is its lines alone.
        recordcheck::Shape whole;
        whole.lines = recordcheck::Part{kTrackTable, QString(), columns, {}};
        RecordContent record;
        for (const auto &[period, number] : *shown)
            record.lines << QVariantMap{{columns[0], period}, {columns[1], number}};
        // Runs inside the transaction and ahead of the first delete, so a refusal leaves the table
        // as it was.
        recordcheck::refuseIfOvertaken(c, whole, QString(), record);
    }
    // The letters as the tax office prints them, however typed.
    const auto asWritten = [](const std::pair<QString, QString> &track) {
        return std::pair<QString, QString>{track.first.trimmed(), track.second.trimmed().toUpper()};
    };
    // A track shown as stored stays as it is stored: only those gone from
    // the list are deleted and only new or changed ones written.
    QList<std::pair<QString, QString>> kept;
    QList<std::pair<QString, QString>> added;
    if (shown) {
        // Starts as all shown rows and loses one for each match; what remains is deleted. Shown A
        // and B with A and C given keeps A, deletes B and adds C. Since a match uses its entry up,
        // a pair given twice lands in added the second time and meets the table's key.
        QList<std::pair<QString, QString>> gone = *shown;
        for (const auto &track : tracks) {
            const std::pair<QString, QString> typed{track.first.trimmed(), track.second.trimmed()};
            // The text as typed is tried before its upper-case form, so a number stored in lower
            // case still matches itself and is not rewritten.
            qsizetype at = gone.indexOf(typed);
            if (at < 0)
                at = gone.indexOf(asWritten(track));
            if (at < 0) {
                added.append(asWritten(track));
                continue;
            }
            kept.append(gone.takeAt(at));
        }
        for (const auto &[period, number] : gone)
            c.execute(QStringLiteral("delete from \"發票月份資料\" where trim(發票月份) = ? and trim(發票號碼) = ?"),
                      {period, number});
    } else {
        c.execute(QStringLiteral("delete from \"發票月份資料\""));
        for (const auto &track : tracks)
            added.append(asWritten(track));
    }
    // Kept rows go back in their stored spelling, because the caller passes this result as `shown`
    // next time. They come first and the added ones after, so the list is not sorted.
    QList<std::pair<QString, QString>> written = kept;
    try {
        for (const auto &[period, number] : added) {
            c.execute(QStringLiteral("insert into \"發票月份資料\" (發票月份, 發票號碼) values (?, ?)"), {period, number});
            written.append({period, number});
        }
    } catch (const DbError &e) {
        // Only a duplicate key gets the readable message, with the native code carried along;
        // other errors pass through unchanged.
        if (e.isDuplicateKey())
            throw DbError(kTrackDuplicateMessage, e.nativeCode(), true);
        throw;
    }
    t.commit();
    return written;
}

}  // namespace invoices

PickerDefinition TrackPickerDefinition()
{
    PickerDefinition d;
    d.formName = QStringLiteral("frm發票月份輔助視窗");
    d.caption = QStringLiteral("發票月份輔助視窗");
    d.widthTwips = 3800;
    d.heightTwips = 5400;
    d.columnWidthsTwips = {1200, 2000};
    d.errorTitle = QStringLiteral("取得所有資料錯誤");
    d.doubleClickPicks = false;
    // PrintTo is read when the statements are built, not when the definition is made. byTrack
    // repeats the order clause by column position, period descending and number ascending, so the
    // two must change together with the select list.
    d.searchSteps = [](const QString &period) {
        const QString head = QStringLiteral("select 發票月份, 發票號碼 from \"發票月份資料\" where 發票月份 like ?") + kLikeEscape;
        const QString order = QStringLiteral(" order by 發票月份 desc, 發票號碼");
        const QString number = shared().PrintTo.trimmed();
        const QList<db::OrderColumn> byTrack{db::descending(0), db::ascending(1)};
        return std::vector<db::Statement>{
            {head + QStringLiteral(" and 發票號碼 like ?") + kLikeEscape + order,
             {LikeContaining(period.trimmed()), LikeContaining(number)}, false, {}, byTrack},
            {head + order, {LikeContaining(period.trimmed())}, false, {}, byTrack}};
    };
    return d;
}

frm發票月份輔助視窗::frm發票月份輔助視窗(QWidget *parent) : PickerForm(TrackPickerDefinition(), parent) {}

bool PickInvoiceTrack(const QString &period, const QString &number, QWidget *parent)
{
    shared().PrintFrom = period;
    shared().PrintTo = number;
    return RunPicker(period, parent, [](QWidget *p) { return new frm發票月份輔助視窗(p); });
}
