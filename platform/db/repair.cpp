/*
 * Recognises the errors of a damaged database file and words a repair's result for the user. The
 * integrity check goes straight to the file engine's code, the repair to the current driver.
 */
#include "platform/db/repair.h"

#include <QLocale>
#include <QStringList>

#include <sqlite3.h>

#include <optional>

#include "platform/db/database_setting.h"
#include "platform/db/driver.h"
#include "platform/db/file/repair.h"
#include "platform/db/maintenance.h"
#include "platform/db/waits.h"

namespace db {

bool isDamagedFileError(int nativeCode, const QString &text)
{
    // SQLite keeps the primary code in the low byte of an extended one: 267 & 0xFF is 11,
    // SQLITE_CORRUPT. The text is tried as well, for errors that carry another code.
    const int primary = nativeCode & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB
           || text.contains(QLatin1String("malformed")) || text.contains(QLatin1String("not a database"));
}

bool RepairReport::tableDamaged(const QString &table) const
{
    for (const TableRepair &t : tables)
        if (t.table.compare(table, Qt::CaseInsensitive) == 0)
            return t.damaged;
    // A table the report does not list counts as undamaged.
    return false;
}

QString RepairReport::summary() const
{
    if (onServer)
        return error;
    const QLocale numbers(QLocale::English);
    QStringList lines;
    lines << (repaired ? QStringLiteral("資料庫已修復, 各資料表保留的資料筆數如下:")
                       : QStringLiteral("資料庫無法修復: ") + error);
    if (repaired) {
        for (const TableRepair &t : tables) {
            // An undamaged table that kept no rows is left out; a damaged one is listed even with
            // none kept.
            if (!t.damaged && t.kept == 0)
                continue;
            QString line = QStringLiteral("%1: 保留 %2 筆").arg(t.table, numbers.toString(t.kept));
            // A negative `lost` means the number is not known. With 1200 kept and 3 lost the line
            // shows 1,200 and 3.
            if (t.damaged)
                line += t.lost >= 0 ? QStringLiteral(", 遺失 %1 筆").arg(numbers.toString(t.lost))
                                    : QStringLiteral(", 遺失筆數無法得知");
            lines << line;
        }
    } else if (keptCopy.isEmpty()) {
        // Said only when the repair failed and no copy was set aside.
        lines << QStringLiteral("原資料庫檔案未被更動: ") + databaseFile;
    }
    if (!keptCopy.isEmpty())
        lines << QStringLiteral("損壞的原檔案保留於: ") + keptCopy;
    return lines.join('\n');
}

QString checkIntegrity(const QString &file) { return file::checkIntegrity(file); }

RepairReport repairDatabase(const QString &file) { return currentDriver().repair(file); }

} // namespace db
