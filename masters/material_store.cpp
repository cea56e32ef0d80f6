#include "masters/material_store.h"

#include <QSqlQuery>

#include <algorithm>

#include "core/numbering.h"
#include "core/store_error.h"
#include "core/text_helpers.h"
#include "core/vb.h"

namespace materials {

namespace {
const QString kTable = QStringLiteral("物料資料");
const QString kKey = QStringLiteral("物料號碼");
const QString kCode = QStringLiteral("物料代號");
const QString kSpec = QStringLiteral("規格");
const QString kStock = QStringLiteral("庫存");
constexpr int kCodeLimit = 15;

// A line names its material by code and 規格, both rewritten by an edit.
KeyCopyTable lineTable(const QString &table)
{
    KeyCopyTable t;
    t.table = table;
    t.copied = {{kCode, kCode}, {kSpec, kSpec}};
    t.everyEdit = true;
    t.matchBy = t.copied;
    return t;
}

// `column` holding `text` anywhere, its pattern bound in `s`. An empty box
// matches what any pattern matches, a value that is not Null; said so, the
// server tests no pattern on each of the materials (on text that ignores
// case every pattern test lowers both texts).
QString containing(db::Statement &s, const QString &column, const QString &text)
{
    if (text.isEmpty())
        return column + QStringLiteral(" is not null");
    s.params << LikeContaining(text);
    return column + QStringLiteral(" like ?") + kLikeEscape;
}
}  // namespace

const QStringList &columns()
{
    static const QStringList c{kKey,  kCode, QStringLiteral("物料名稱"), kSpec, QStringLiteral("成本"), kStock,
                               QStringLiteral("單位"), QStringLiteral("廠商代號"), QStringLiteral("廠商簡稱"),
                               QStringLiteral("說明1"), QStringLiteral("說明2")};
    return c;
}

QString nextNumber(db::Connection &c)
{
    try {
        return NextDailyNumber(c, kTable, kKey, 3, kDayFull);
    } catch (const DbError &e) {
        throw TitledDbError(kNumberingTitle, e);
    }
}

const MasterStoreSpec &storeSpec()
{
    static const MasterStoreSpec s = [] {
        MasterStoreSpec m;
        m.table = kTable;
        m.keyColumn = kKey;
        m.columns = columns();
        m.numericColumns = {QStringLiteral("成本")};
        m.requiredColumns = {kCode, QStringLiteral("物料名稱")};
        const QStringList lines{QStringLiteral("物料入庫明細"), QStringLiteral("物料出庫明細"), QStringLiteral("採購明細資料")};
        for (const QString &table : lines) {
            m.copies.push_back(lineTable(table));
            m.guards.push_back({table, QString(), m.copies.back().matchBy});
        }
        m.refusalText = kDeleteRefusal;
        m.duplicateText = kDuplicate;
        m.emptyKeyText = kBlankMessage;
        m.editWritesOnlyGiven = {kStock, QStringLiteral("成本")};
        m.nextCode = [](db::Connection &c, const QVariantMap &) { return nextNumber(c); };
        m.issueBlankKey = true;
        return m;
    }();
    return s;
}

db::Statement keysStatement()
{
    return {QStringLiteral("select trim(物料號碼) from 物料資料 order by 物料代號, 規格"), {}};
}

int placeOf(const QString &code, const QString &規格)
{
    return db::scalar(QStringLiteral("select count(*) from 物料資料 where 物料代號 < ? or (物料代號 = ? and 規格 < ?)"),
                      {code, code, 規格})
        .toInt();
}

std::pair<int, int> position(const QString &number)
{
    // One statement: a round trip on a server.
    const RowArray r = db::select(
        QStringLiteral("select (select count(*) from 物料資料), "
                       "(select count(*) from 物料資料 a, 物料資料 m where m.物料號碼 = ? "
                       "and (a.物料代號 < m.物料代號 or (a.物料代號 = m.物料代號 and a.規格 <= m.規格)))"),
        {number});
    const int count = r(0, 0).toInt();
    return {r(1, 0).toInt(), count};
}

std::optional<QVariantMap> read(const QString &number) { return masterstore::read(storeSpec(), number); }

QString save(const QVariantMap &values, const SaveRequest &request)
{
    QVariantMap v = values;
    // Receipts and issues keep the stock once the material exists.
    if (request.isNew)
        v.insert(kStock, vb::NumberText(vb::Val(v.value(kStock).toString())));
    else
        v.remove(kStock);
    return masterstore::save(storeSpec(), v, request);
}

void remove(const QString &number, const RecordContent *shown)
{
    WarnOfRefusal(kDeleteRefusal, [&number, shown] { masterstore::remove(storeSpec(), number, shown); });
}

db::Statement queryStatement(const QueryConditions &q)
{
    const QString like = QStringLiteral(" like ?") + kLikeEscape;
    db::Statement s;
    s.sql = QStringLiteral("select 物料代號, 物料名稱, 規格, 成本 as 成本, 庫存, 單位, 廠商簡稱, 物料號碼 as \"H物料號碼\" "
                           "from 物料資料 where 物料代號%1 and 物料名稱%1 and 規格%1 and (廠商代號%1 or 廠商簡稱%1) "
                           "order by 物料代號, 規格")
                .arg(like);
    s.params << LikeContaining(q.code.trimmed()) << LikeContaining(q.name.trimmed()) << LikeContaining(q.grade.trimmed())
             << LikeContaining(q.vendor.trimmed()) << LikeContaining(q.vendor.trimmed());
    // A code and its 規格 name one material; neither is ever Null.
    constexpr auto noNulls = db::OrderColumn::Nulls::None;
    s.order = {db::ascending(0, noNulls), db::ascending(2, noNulls)};
    return s;
}

db::Statement pickerStatement(const QString &codeOrName, const QString &grade, const QString &vendor)
{
    db::Statement s;
    const auto matches = [&s](const QString &column, const QString &text) { return containing(s, column, text); };
    const QString codeOrNameMatch = matches(QStringLiteral("物料代號"), codeOrName) + QStringLiteral(" or ") +
                                    matches(QStringLiteral("物料名稱"), codeOrName);
    const QString gradeMatch = matches(QStringLiteral("規格"), grade);
    const QString vendorMatch = matches(QStringLiteral("廠商代號"), vendor) + QStringLiteral(" or ") +
                                matches(QStringLiteral("廠商簡稱"), vendor);
    s.sql = QStringLiteral("select 物料代號, 物料名稱, 規格, 成本, 庫存, 單位, 廠商簡稱 as 廠商 from 物料資料 "
                           "where (%1) and %2 and (%3) order by 物料代號, 規格")
                .arg(codeOrNameMatch, gradeMatch, vendorMatch);
    // One vendor's materials, as a purchase lists them.
    s.shortList = !vendor.isEmpty();
    constexpr auto noNulls = db::OrderColumn::Nulls::None;
    s.order = {db::ascending(0, noNulls), db::ascending(2, noNulls)};
    return s;
}

QString paddedCodeTo(const QString &typed)
{
    return typed + QString(std::max(0, kCodeLimit - int(typed.size())), QLatin1Char('z'));
}

db::Statement stockListStatement(const StockListChoice &choice)
{
    db::Statement s;
    s.params << choice.codeFrom << choice.codeTo;
    // In the statement's order, as their values are bound.
    const QString name = containing(s, QStringLiteral("物料名稱"), choice.name);
    const QString grade = containing(s, QStringLiteral("規格"), choice.grade);
    const QString vendorCode = containing(s, QStringLiteral("廠商代號"), choice.vendor);
    const QString vendorName = containing(s, QStringLiteral("廠商簡稱"), choice.vendor);
    s.sql = QStringLiteral("select * from 物料資料 where 物料代號 between ? and ? and %1 and %2 and (%3 or %4) ")
                .arg(name, grade, vendorCode, vendorName);
    // val(): the number the stock's text begins with, none reading 0.
    if (choice.inStockOnly)
        s.sql += QStringLiteral("and val(庫存) > 0 ");
    // Sorted by code and 規格 lowered once a row, the order their own
    // comparison without regard to case gives: the server lowers the two
    // texts of every comparison otherwise, most of the list's time.
    s.sql += QStringLiteral("order by lower(cast(物料代號 as text)), lower(cast(規格 as text))");
    return s;
}

}  // namespace materials
