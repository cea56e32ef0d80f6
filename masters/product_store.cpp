/*
 * Holds the product master's database rules and the SQL for its look-ups, queries, picker and
 * printouts. Moves, reads, saves and deletes go through the common master store, driven by the one
 * declaration in storeSpec(). A save first adjusts the values here; the store then calls back for
 * the next code and, once the row is written, for the customer and picture. The other functions
 * mostly build statements whose column order the picker and reports rely on.
 */
#include "masters/product_store.h"

#include <QSqlQuery>

#include "core/numbering.h"
#include "core/store_error.h"
#include "core/vb.h"
#include "core/text_helpers.h"
#include "platform/db/db.h"

namespace products {

namespace {
const QString kTable = QStringLiteral("產品資料");
const QString kKey = QStringLiteral("產品代號");
const QString kCustomer = QStringLiteral("客戶代號");

QString nextForCustomer(db::Connection &c, const QString &customer)
{
    // The prefix is the customer code and a dash, and only rows of that customer are looked at. If
    // A01's greatest code is A01-0012, the next is A01-0013.
    return NextSerialNumber(c, kTable, kKey, customer + QLatin1Char('-'), 4, QStringLiteral("客戶代號 = ?"), {customer});
}

// The customer and the picture, written in the save's transaction.
void writeCustomerAndPicture(db::Connection &c, const QString &code, const QVariantMap &values)
{
    // A blank customer skips the look-up and clears both the code and the short name on the
    // product.
    const QString customer = values.value(kCustomer).toString().trimmed();
    QString shortName;
    if (!customer.isEmpty()) {
        const QVariant found = c.scalar(QStringLiteral("select 客戶簡稱 from 客戶資料 where 客戶代號 = ?"), {customer});
        // An unknown customer throws before the update, inside the save's transaction, so the
        // product is not left naming a customer that does not exist.
        if (!found.isValid())
            throw DbError(unknownCustomerMessage(customer));
        shortName = found.toString().trimmed();
    }
    c.execute(QStringLiteral("update 產品資料 set 客戶代號 = ?, 客戶簡稱 = ? where 產品代號 = ?"), {customer, shortName, code});
    // A missing picture key gives empty bytes, which stand for no picture. An edit must therefore
    // pass the picture it wants to keep.
    db::writeBlob(c, kTable, kPictureKey, QStringLiteral("產品代號 = ?"), {code}, values.value(kPictureKey).toByteArray());
}
}  // namespace

QString unknownCustomerMessage(const QString &code) { return UnknownPartyCodeMessage(QStringLiteral("客戶代號"), code); }

const QStringList &columns()
{
    static const QStringList c{
        QStringLiteral("產品代號"), QStringLiteral("產品名稱"), QStringLiteral("成本"),      QStringLiteral("售價"),
        QStringLiteral("單位"),     QStringLiteral("庫存"),     QStringLiteral("成品規格"),  QStringLiteral("產品說明1"),
        QStringLiteral("產品說明2"), QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱"), QStringLiteral("刀模型狀"),
        QStringLiteral("刀模編號"), QStringLiteral("尺寸1"),    QStringLiteral("尺寸2"),     QStringLiteral("模數"),
        QStringLiteral("模距"),     QStringLiteral("跳距"),     QStringLiteral("刀模數"),    QStringLiteral("跳模數"),
        QStringLiteral("色數")};
    return c;
}

const MasterStoreSpec &storeSpec()
{
    // Built once, at the first call, and shared by every operation afterwards.
    static const MasterStoreSpec s = [] {
        MasterStoreSpec m;
        m.table = kTable;
        m.keyColumn = kKey;
        m.columns = columns();
        // 庫存 is not among the numeric columns: it is handled as text, which is why the print
        // statement wraps it in val() while 售價 is multiplied directly.
        m.numericColumns = {QStringLiteral("成本"), QStringLiteral("售價"), QStringLiteral("尺寸1"),
                            QStringLiteral("尺寸2"), QStringLiteral("模數"), QStringLiteral("模距"),
                            QStringLiteral("跳距"), QStringLiteral("刀模數"), QStringLiteral("跳模數"),
                            QStringLiteral("色數")};
        const QString name = QStringLiteral("產品名稱");
        // Each entry names a table, its column holding the product code, and pairs of its own
        // column and the product column copied into it, so 品名 in 訂單資料 receives 產品名稱.
        m.copies = {
            {QStringLiteral("訂單資料"), kKey, {{QStringLiteral("品名"), name}}, true},
            {QStringLiteral("送貨明細資料"), QStringLiteral("印件代號"), {{QStringLiteral("印件名稱"), name}}, true},
            {QStringLiteral("送貨資料報表"), QStringLiteral("印件代號"), {{QStringLiteral("印件名稱"), name}}, true},
            {QStringLiteral("產品入庫資料"), kKey, {{name, name}}, true},
            {QStringLiteral("產品出庫資料"), kKey, {{name, name}}, true},
        };
        // The delivery print table is refilled by every print run: its rows
        // are no documents and keep nothing from being deleted (MENDS 8).
        m.guards = {{QStringLiteral("產品入庫資料"), kKey},
                    {QStringLiteral("產品出庫資料"), kKey},
                    {QStringLiteral("訂單資料"), kKey},
                    {QStringLiteral("送貨明細資料"), QStringLiteral("印件代號")}};
        m.refusalText = kDeleteRefusal;
        m.duplicateText = QStringLiteral("產品代號重複!");
        m.emptyKeyText = kBlankMessage;
        m.requiredColumns = {kKey, QStringLiteral("產品名稱")};
        // These two columns stay untouched by an edit that does not hand them in; save() relies on
        // this when it takes 庫存 out.
        m.editWritesOnlyGiven = {QStringLiteral("庫存"), QStringLiteral("售價")};
        // Uses the connection it is given, so the number is found within the save that will use
        // it.
        m.nextCode = [](db::Connection &c, const QVariantMap &values) {
            return nextForCustomer(c, values.value(kCustomer).toString().trimmed());
        };
        // Runs after the product row is written, as its update and the picture need a row with
        // that code.
        m.afterRow = writeCustomerAndPicture;
        // Written from the customer's row, not from the screen.
        m.notCompared = {QStringLiteral("客戶簡稱")};
        m.pictureColumns = {kPictureKey};
        return m;
    }();
    return s;
}

std::optional<QString> newestCode() { return masterstore::newestCode(storeSpec()); }
std::optional<QString> move(const QString &w, const QString &current) { return masterstore::move(storeSpec(), w, current); }
std::optional<QVariantMap> read(const QString &code) { return masterstore::read(storeSpec(), code); }
std::pair<int, int> position(const QString &code) { return masterstore::position(storeSpec(), code); }
void remove(const QString &code, const RecordContent *shown)
{
    // The same text is set as refusalText in storeSpec(); keep the two alike.
    WarnOfRefusal(kDeleteRefusal, [&code, shown] { masterstore::remove(storeSpec(), code, shown); });
}

QString proposeCode(const QString &customer)
{
    db::Connection c;
    return nextForCustomer(c, customer.trimmed());
}

QString proposeCode(db::Connection &c, const QString &customer) { return nextForCustomer(c, customer.trimmed()); }

QString save(const QVariantMap &values, const SaveRequest &request)
{
    // Works on a copy, so the caller's values keep the stock that is dropped or rewritten here.
    QVariantMap v = values;
    if (v.value(QStringLiteral("產品名稱")).toString().trimmed().isEmpty())
        throw DbError(kBlankMessage);
    // Stock moves only through the documents; a new product starts from what was typed.
    if (!request.isNew)
        v.remove(QStringLiteral("庫存"));
    else
        v.insert(QStringLiteral("庫存"), vb::NumberText(vb::Val(v.value(QStringLiteral("庫存")).toString())));
    // The stock of a new product has been turned into a number and back to text, so the column
    // starts with a plain number.
    return masterstore::save(storeSpec(), v, request);
}

RowArray customerList() { return db::select(QStringLiteral("select 客戶代號, 客戶簡稱 from 客戶資料 order by 客戶代號")); }

std::optional<QString> customerShortName(const QString &code)
{
    const QVariant v = db::scalar(QStringLiteral("select 客戶簡稱 from 客戶資料 where 客戶代號 = ?"), {code.trimmed()});
    // No value means no such customer, which differs from a customer whose short name is blank.
    if (!v.isValid())
        return std::nullopt;
    return v.toString().trimmed();
}

db::Statement queryStatement(int option, const QString &text)
{
    db::Statement s;
    // The two empty columns hold fixed places in the list, and the product code is selected a
    // second time as the hidden key at the end.
    s.sql = QStringLiteral("select 產品代號, 產品名稱, 成品規格 as 成品尺寸, 售價, 單位, 庫存, 客戶代號, "
                           "客戶簡稱, 刀模編號, '' as 菲林編號, '' as 幣別, "
                           "產品代號 as \"H產品代號\" from 產品資料 ");
    s.order = {db::ascending(-1)};
    static const QStringList columns{QStringLiteral("產品代號"), QStringLiteral("產品名稱"), QStringLiteral("客戶代號"),
                                     QStringLiteral("客戶簡稱"), QStringLiteral("成品規格")};
    // An option outside the list returns every product, with no condition in the SQL.
    if (option < 0 || option >= columns.size())
        return s;
    // Names are searched anywhere and codes and sizes from the start: option 0 with A01 finds
    // A01-0001, while option 1 also finds the text in the middle of a name.
    const bool anywhere = option == 1 || option == 3;
    // The column comes from the fixed list above and the typed text goes in as a parameter, so
    // input never becomes part of the SQL.
    s.sql += QStringLiteral("where %1 like ?%2 order by 產品代號").arg(columns[option], kLikeEscape);
    s.params << (anywhere ? LikeContaining(text.trimmed()) : LikeStartingWith(text.trimmed()));
    return s;
}

std::vector<db::Statement> pickerStatements(const QString &seed, const std::optional<QString> &customer)
{
    // These sixteen columns follow the order of ProductPick and of the picker's widths; moving one
    // here without the others would put values into the wrong elements.
    const QString select = QStringLiteral(
        "select 產品代號, 產品名稱, 售價 as 單價, 庫存, 成品規格 as 成品尺寸, 單位, 刀模型狀, 刀模編號, "
        "尺寸1, 尺寸2, 模數, 跳距, 模距, 色數, 跳模數, 刀模數 from 產品資料 ");
    const QString order = QStringLiteral(" order by 產品資料.產品代號 desc");
    // Typed % and _ match themselves.
    const QString matching = QStringLiteral("(產品代號 like ?%1 or 產品名稱 like ?%1)").arg(kLikeEscape);
    // The code pattern comes first and the name pattern second, matching the two question marks in
    // the condition.
    const QString starting = LikeStartingWith(seed), containing = LikeContaining(seed);
    std::vector<db::Statement> steps;
    // With a customer there are five steps, from narrow to wide; without one only the last two
    // remain.
    if (customer) {
        steps.push_back({select + QStringLiteral("where 客戶代號 = ? and (產品代號 = ? or 產品名稱 = ?)") + order,
                         {*customer, seed, seed}});
        steps.push_back(
            {select + QStringLiteral("where 客戶代號 = ? and ") + matching + order, {*customer, starting, containing}});
        steps.push_back({select + QStringLiteral("where 客戶代號 = ?") + order, {*customer}});
    }
    steps.push_back({select + QStringLiteral("where ") + matching + order, {starting, containing}});
    steps.push_back({select + order, {}});
    for (db::Statement &s : steps)
        s.order = {db::descending(0)};
    return steps;
}

db::Statement printStatement(const PrintChoice &choice, bool summary)
{
    db::Statement s;
    QStringList where;
    // Each condition is added together with its parameters, so their order matches the question
    // marks: product from and to, then customer from and to.
    if (!summary && choice.productBound) {
        where << QStringLiteral("產品資料.產品代號 between ? and ?");
        s.params << choice.productFrom << choice.productTo;
    }
    if (choice.customerBound) {
        where << QStringLiteral("產品資料.客戶代號 between ? and ?");
        s.params << choice.customerFrom << choice.customerTo;
    }
    if (choice.stockOnly)
        where << QStringLiteral("val(產品資料.庫存) > 0");
    // The space at the end separates the filter from the text that follows it.
    const QString filter =
        where.isEmpty() ? QString() : QStringLiteral("where ") + where.join(QStringLiteral(" and ")) + QLatin1Char(' ');
    // The filter sits in the innermost select, so only chosen products are summed. The outer join
    // goes by the lowest product code, not by customer, and so also keeps products without a
    // customer code. The decimals kept depend on the whole part: 103.49999999999999 has three
    // whole digits, leaving 15 - 3 = 12 decimals, which gives 103.5 and then 104.
    if (summary) {
        // One row per customer, summed here rather than after reading every
        // product. A product's value is rounded as ProductStockValue rounds
        // it: to fifteen significant digits first (25 × 4.14 is 103.5, not
        // the 103.49999999999999 the binary product holds), then half away
        // from zero. The code and short name are those of the customer's first
        // product.
        s.sql = QStringLiteral(
                    "select p.客戶代號, p.客戶簡稱, g.產品代號, g.庫存總數, g.庫存價值 "
                    "from (select v.客戶代號, min(v.產品代號) as 產品代號, coalesce(sum(v.數量), 0) as 庫存總數, "
                    "coalesce(sum(round(round(v.價值, "
                    "15 - length(cast(abs(cast(trunc(v.價值) as bigint)) as text))))), 0) as 庫存價值 "
                    "from (select 產品資料.客戶代號, 產品資料.產品代號, val(產品資料.庫存) as 數量, "
                    "val(產品資料.庫存) * 產品資料.售價 as 價值 from 產品資料 %1) as v "
                    "group by v.客戶代號) as g "
                    "join 產品資料 as p on p.產品代號 = g.產品代號 "
                    "order by p.客戶代號")
                    .arg(filter);
        return s;
    }
    // Customer comes first in the order because the lists start a new subtotal whenever the
    // customer changes.
    s.sql = QStringLiteral("select * from 產品資料 ") + filter + QStringLiteral("order by 產品資料.客戶代號, 產品資料.產品代號");
    return s;
}

}  // namespace products
