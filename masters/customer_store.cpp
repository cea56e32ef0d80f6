/*
 * Describes the customer table once, in storeSpec, and passes that description to the generic
 * masterstore functions for moving, reading, proposing, saving and deleting. The customer's own
 * queries are added beside them: queryStatement and printStatement only build a statement for the
 * caller to run, while quickFind and documentCustomer run theirs and return plain values.
 */
#include "masters/customer_store.h"

#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"

namespace customers {

namespace {
const QString kTable = QStringLiteral("客戶資料");
const QString kKey = QStringLiteral("客戶代號");
}  // namespace

const QStringList &columns()
{
    static const QStringList c{
        QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱"), QStringLiteral("客戶全銜"), QStringLiteral("建檔日期"),
        QStringLiteral("收款方式"), QStringLiteral("負責人"),   QStringLiteral("聯絡人"),   QStringLiteral("發票稅率"),
        QStringLiteral("電話1"),    QStringLiteral("電話2"),    QStringLiteral("結帳日"),   QStringLiteral("行動電話"),
        QStringLiteral("傳真號碼"), QStringLiteral("統一編號"), QStringLiteral("通訊地址"), QStringLiteral("送貨地址1"),
        QStringLiteral("送貨地址2"), QStringLiteral("送貨地址3"), QStringLiteral("EMAIL"),  QStringLiteral("備註"),
        QStringLiteral("業務員代號"), QStringLiteral("業務員名稱")};
    return c;
}

// Built on the first call and shared by reference afterwards, so the description stays the same
// for the whole run.
const MasterStoreSpec &storeSpec()
{
    static const MasterStoreSpec s = [] {
        MasterStoreSpec m;
        m.table = kTable;
        m.keyColumn = kKey;
        m.columns = columns();
        m.numericColumns = {QStringLiteral("發票稅率")};
        m.requiredColumns = {kKey, QStringLiteral("客戶簡稱"), QStringLiteral("客戶全銜")};
        m.dateColumns = {{QStringLiteral("建檔日期"), QStringLiteral("「建檔日期」日期輸入錯誤!")}};
        const QPair<QString, QString> shortName{QStringLiteral("客戶簡稱"), QStringLiteral("客戶簡稱")};
        // These seven tables have the flag false and take a new code only on a confirmed rename.
        // The two added below have it true and are also written on an ordinary edit, which is how
        // a changed short name reaches them.
        for (const char *t : {"訂單資料", "報價資料", "送貨資料", "收款銷帳資料", "產品入庫資料", "產品出庫資料", "發票列印作業"})
            m.copies.push_back({QString::fromUtf8(t), kKey, {}, false});
        m.copies.push_back({QStringLiteral("客戶發票登錄"), kKey, {shortName}, true});
        m.copies.push_back({QStringLiteral("產品資料"), kKey, {shortName}, true});
        // A customer whose code is found in one of these tables is not deleted, and refusalText is
        // shown. All nine tables that hold a copy are guarded.
        for (const char *t : {"訂單資料", "送貨資料", "報價資料", "收款銷帳資料", "客戶發票登錄", "產品入庫資料", "產品出庫資料",
                              "產品資料", "發票列印作業"})
            m.guards.push_back({QString::fromUtf8(t), kKey});
        m.refusalText = kDeleteRefusal;
        m.duplicateText = QStringLiteral("代號重複!");
        m.emptyKeyText = QStringLiteral("「客戶代號」、「客戶簡稱」、「客戶全銜」欄位不可為空白!");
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

// The position is the option number used by queryStatement, so the order must match the options on
// the form.
const QStringList &queryColumns()
{
    static const QStringList c{QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱"), QStringLiteral("電話1"),
                               QStringLiteral("統一編號"), QStringLiteral("通訊地址"), QStringLiteral("結帳日")};
    return c;
}

db::Statement queryStatement(int option, const QString &text)
{
    db::Statement s;
    s.sql = QStringLiteral("select 客戶代號, 客戶簡稱, 聯絡人, 電話1 as 聯絡電話, 傳真號碼, "
                           "行動電話, 統一編號, 客戶代號 as \"H客戶代號\" from 客戶資料 ");
    s.order = {db::ascending(-1)};
    // An option outside 0 to 5 lists all customers: the statement goes back before a condition or
    // an order by is added.
    if (option < 0 || option >= queryColumns().size())
        return s;
    // The column name comes from the fixed list, while the typed text is bound as a parameter.
    // Option 2 with \" 2345 \" searches 電話1 for values containing 2345.
    s.sql += QStringLiteral("where %1 like ?%2 order by 客戶代號").arg(queryColumns()[option], kLikeEscape);
    s.params << LikeContaining(text.trimmed());
    return s;
}

// Conditions and parameters are added in pairs, which keeps each value at its own placeholder.
// With both texts given, both must match.
QString quickFind(const QString &shortName, const QString &phone)
{
    QStringList where;
    QVariantList params;
    if (!shortName.isEmpty()) {
        where << QStringLiteral("客戶簡稱 = ?");
        params << shortName;
    }
    if (!phone.isEmpty()) {
        where << QStringLiteral("電話1 = ?");
        params << phone;
    }
    // Without a condition the statement would end in a bare \"where\", so two empty texts find
    // nothing.
    if (where.isEmpty())
        return QString();
    const QVariant code =
        db::scalar(QStringLiteral("select 客戶代號 from \"客戶資料\" where ") + where.join(QStringLiteral(" and ")), params);
    return code.isValid() ? code.toString().trimmed() : QString();
}

db::Statement printStatement(const PrintSelection &selection)
{
    db::Statement s;
    // Also fills s.params. The text must be empty or end in a space, since \"order by\" is joined
    // straight onto it.
    const QString where = masterstore::selectionWhere(storeSpec(), selection, s.params);
    s.sql = QStringLiteral("select * from 客戶資料 ") + where + QStringLiteral("order by 客戶代號");
    return s;
}

std::optional<DocumentCustomer> documentCustomer(const QString &code)
{
    const RowArray rows = db::select(QStringLiteral("select 客戶簡稱, 發票稅率, 送貨地址1, 送貨地址2, 送貨地址3, 結帳日 "
                                                    "from \"客戶資料\" where 客戶代號 = ?"),
                                     {code.trimmed()});
    if (rows.rowCount() == 0)
        return std::nullopt;
    // The first index is the column in select order, the second the row: 0 short name, 1 tax rate,
    // 2 to 4 the addresses, 5 closing day.
    DocumentCustomer c;
    c.shortName = TrimmedValueText(rows(0, 0));
    const double rate = vb::Val(TrimmedValueText(rows(1, 0)));
    // A stored 5 becomes 0.05; an empty, zero or negative rate becomes 0.
    c.taxRate = rate > 0 ? rate / 100.0 : 0.0;
    // Empty addresses are skipped, so with only 1 and 3 filled the list has two entries and the
    // second is 送貨地址3.
    for (int i = 2; i <= 4; ++i)
        if (const QString a = TrimmedValueText(rows(i, 0)); !a.isEmpty())
            c.addresses << a;
    c.closingDay = TrimmedValueText(rows(5, 0));
    return c;
}

}  // namespace customers
