/*
 * Describes 科目資料 once, as a MasterStoreSpec, and lets the shared masterstore functions do the
 * moving, reading, saving and deleting from that description. Only the query list is put together
 * here, as SQL with its search text bound as a parameter.
 */
#include "masters/subject_store.h"

#include "core/text_helpers.h"

namespace subjects {

const QStringList &columns()
{
    static const QStringList c{QStringLiteral("代號"), QStringLiteral("科目")};
    return c;
}

const MasterStoreSpec &storeSpec()
{
    static const MasterStoreSpec s = [] {
        MasterStoreSpec m;
        m.table = QStringLiteral("科目資料");
        m.keyColumn = QStringLiteral("代號");
        m.columns = columns();
        // Copies the name out of keyColumn, so keyColumn must be set before this line.
        m.requiredColumns = {m.keyColumn};
        m.duplicateText = QStringLiteral("代號重複!");
        m.emptyKeyText = QStringLiteral("「代號」欄位不可為空白!");
        return m;
    }();
    return s;
}

std::optional<QString> newestCode() { return masterstore::newestCode(storeSpec()); }
std::optional<QString> move(const QString &w, const QString &current) { return masterstore::move(storeSpec(), w, current); }
std::optional<QVariantMap> read(const QString &code) { return masterstore::read(storeSpec(), code); }
QString proposeCode() { return masterstore::proposeCode(storeSpec()); }
QString save(const QVariantMap &values, const SaveRequest &request) { return masterstore::save(storeSpec(), values, request); }
void remove(const QString &code, const RecordContent *shown) { masterstore::remove(storeSpec(), code, shown); }

db::Statement queryStatement(int option, const QString &text)
{
    static const QStringList searched{QStringLiteral("代號"), QStringLiteral("科目")};
    db::Statement s;
    s.sql = QStringLiteral("select 代號, 科目, 代號 as \"H代號\" from 科目資料 ");
    s.order = {db::ascending(-1)};
    // An option outside 0 and 1 leaves here without a where clause or parameter, which lists all
    // subjects.
    if (option < 0 || option >= searched.size())
        return s;
    // Only a name from the fixed list enters the SQL; option 1 gives "where 科目 like ?".
    s.sql += QStringLiteral("where %1 like ?%2 order by 代號").arg(searched[option], kLikeEscape);
    s.params << LikeContaining(text.trimmed());
    return s;
}

const QList<int> &queryWidthsTwips()
{
    static const QList<int> w{2000, 7900, 0};
    return w;
}

}  // namespace subjects
