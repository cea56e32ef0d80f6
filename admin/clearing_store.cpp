/*
 * Empties the database table by table inside one transaction, passing over the tables that
 * TablesKeptBy names for the mode.
 */
#include "admin/clearing_store.h"

#include "core/vb.h"
#include "platform/db/db.h"
#include "platform/db/sql_text.h"

QStringList TablesKeptBy(ClearingMode mode)
{
    QStringList kept{QStringLiteral("公司基本資料"), QStringLiteral("使用者資料"), QStringLiteral("使用者資料明細"),
                     QStringLiteral("送貨備註預設"), QStringLiteral("採購備註預設"), QStringLiteral("備註預設值")};
    if (mode == ClearingMode::KeepLists)
        kept << QStringLiteral("片語資料") << QStringLiteral("科目資料") << QStringLiteral("銀行資料");
    return kept;
}

bool ClearDatabaseData(ClearingMode mode, const db::ProgressFn &progress)
{
    const QStringList kept = TablesKeptBy(mode);
    // Other workstations' saves wait for it as long as it runs.
    const db::MaintenanceMark mark(QStringLiteral("資料清除"));
    db::Connection c;
    db::Transaction t(c);
    // The list comes from the database itself, so a newly added table is emptied too unless
    // TablesKeptBy names it.
    const QStringList list = c.tables();
    for (int i = 0; i < list.size(); ++i) {
        const QString &stored = list.at(i);
        // Only the comparison uses the trimmed name; the delete needs the name exactly as stored.
        const QString name = vb::Trim(stored);
        if (kept.contains(name, Qt::CaseSensitive))
            continue;
        // Leaving here skips the commit, so deletes already made are dropped. Kept tables still
        // count in the part number, which can therefore jump.
        if (!db::report(progress, {name, 0, 0, i + 1, int(list.size())}))
            return false;
        c.execute(QStringLiteral("delete from ") + db::quotedName(stored));
    }
    t.commit();
    return true;
}
