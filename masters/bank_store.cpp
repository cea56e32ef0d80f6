/*
 * Holds what is particular to the bank table and leaves the general work to masterstore.
 * storeSpec() describes the table, its key, columns and messages, and the move, read, save and
 * delete functions pass that description on. The query list and the printed list are built here as
 * statements for the caller to run.
 */
#include "masters/bank_store.h"

#include "core/text_helpers.h"
#include "platform/db/db.h"

namespace banks {

namespace {
const QString kTable = QStringLiteral("銀行資料");
const QString kKey = QStringLiteral("銀行代號");
}  // namespace

const QStringList &columns()
{
    static const QStringList c{QStringLiteral("銀行代號"), QStringLiteral("銀行名稱"), QStringLiteral("戶名"),
                               QStringLiteral("帳號"),     QStringLiteral("聯絡電話"), QStringLiteral("傳真號碼"),
                               QStringLiteral("通訊地址")};
    return c;
}

// Built once, on the first call, and shared by the functions below; later calls return the same
// object.
const MasterStoreSpec &storeSpec()
{
    static const MasterStoreSpec s = [] {
        MasterStoreSpec m;
        m.table = kTable;
        m.keyColumn = kKey;
        m.columns = columns();
        m.requiredColumns = {kKey, QStringLiteral("銀行名稱")};
        m.duplicateText = QStringLiteral("銀行代號重複!");
        m.emptyKeyText = QStringLiteral("「銀行代號」、「銀行名稱」欄位不可為空白!");
        return m;
    }();
    return s;
}

std::optional<QString> newestCode() { return masterstore::newestCode(storeSpec()); }
std::optional<QString> move(const QString &w, const QString &current) { return masterstore::move(storeSpec(), w, current); }
std::optional<QVariantMap> read(const QString &code) { return masterstore::read(storeSpec(), code); }

QString proposeCode()
{
    // Emptiness first: a table another workstation fills meanwhile still
    // gets a proposal, and the save moves a taken one on.
    if (!newestCode())
        return kFirstCode;
    return masterstore::proposeCode(storeSpec());
}

QString save(const QVariantMap &values, const SaveRequest &request) { return masterstore::save(storeSpec(), values, request); }
void remove(const QString &code, const RecordContent *shown) { masterstore::remove(storeSpec(), code, shown); }

db::Statement queryStatement(int option, const QString &text)
{
    static const QStringList searched{QStringLiteral("銀行代號"), QStringLiteral("銀行名稱"), QStringLiteral("戶名"),
                                      QStringLiteral("通訊地址")};
    db::Statement s;
    s.sql = QStringLiteral("Select 銀行代號, 銀行名稱, 戶名, 帳號, 聯絡電話, 傳真號碼, 銀行代號 as \"H銀行代號\" "
                           "From \"銀行資料\" ");
    s.order = {db::ascending(-1)};
    // Guards the index into searched. Any other option returns the statement as it stands, without
    // a condition, so that every bank is listed.
    if (option < 0 || option >= searched.size())
        return s;
    // Just the column name, from the fixed list above, and the escape clause are put into the SQL;
    // the typed text is bound as a parameter. Option 2 gives "Where 戶名 Like ?" followed by the
    // escape clause.
    s.sql += QStringLiteral("Where %1 Like ?%2 Order By 銀行代號").arg(searched[option], kLikeEscape);
    s.params << LikeContaining(text.trimmed());
    return s;
}

const QList<int> &queryWidthsTwips()
{
    // One width for each column of the SELECT in queryStatement, in its order; a column added
    // there needs its width here.
    static const QList<int> w{1200, 2500, 2200, 2000, 2000, 0, 0};
    return w;
}

db::Statement listStatement(const PrintSelection &selection)
{
    db::Statement s;
    // Fills s.params along with the clause it returns, so the placeholders and their values come
    // from the same call. No blank is added between the clause and the "order by" below; any
    // spacing has to come with the clause.
    const QString where = masterstore::selectionWhere(storeSpec(), selection, s.params);
    s.sql = QStringLiteral("select * from \"銀行資料\" ") + where + QStringLiteral("order by 銀行代號");
    return s;
}

}  // namespace banks
