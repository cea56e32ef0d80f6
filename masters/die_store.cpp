/*
 * Serves the die table 刀模資料 as plain values and ready SQL. Moves, deletes and saves go to the
 * generic masterstore functions, steered by the one declaration that storeSpec() builds, while
 * read and the vendor check in save run their own SQL on a short-lived connection. The statement
 * builders open no connection: they return a db::Statement whose params must stand in the order of
 * the question marks in its sql. The query and picker lists share kListHead and combined(); read
 * and the print statements share kSelectJoined.
 */
#include "masters/die_store.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/numbering.h"
#include "core/roc_dates.h"
#include "core/store_error.h"
#include "core/text_helpers.h"
#include "platform/db/db.h"

namespace dies {

namespace {

const QString kTable = QStringLiteral("刀模資料");
const QString kKey = QStringLiteral("刀模編號");
const QString kVendor = QStringLiteral("廠商代號");
const QString kDate = QStringLiteral("最近異動日");
const QString kShape = QStringLiteral("刀模型狀");

// Shared by nextNumber, which opens its own connection, and by the nextCode hook, which is handed
// one, so a proposal and a save number dies by the same rule.
QString nextFor(db::Connection &c, const QString &shape)
{
    return NextSerialNumber(c, kTable, kKey, shape.trimmed(), 4);
}

// The picture, written in the save's transaction when the form handed one.
void writePicture(db::Connection &c, const QString &number, const QVariantMap &values)
{
    // Without the key the stored picture stays as it is; with the key and no bytes, the empty
    // value is written over it.
    if (values.contains(kPictureKey))
        db::writeBlob(c, kTable, kPictureKey, QStringLiteral("刀模編號 = ?"), {number},
                      values.value(kPictureKey).toByteArray());
}

// A left join, so a die whose vendor row is missing still comes back, with a null short name. The
// text ends in a blank because callers append their where or order by straight to it.
const QString kSelectJoined = QStringLiteral(
    " select 刀模資料.*, 廠商資料.廠商簡稱 "
    " from 刀模資料 left join 廠商資料 on 刀模資料.廠商代號 = 廠商資料.廠商代號 ");

}  // namespace

QString unknownVendorMessage(const QString &code) { return UnknownPartyCodeMessage(QStringLiteral("廠商代號"), code); }

const QStringList &columns()
{
    static const QStringList c{
        QStringLiteral("刀模編號"), QStringLiteral("說明"),   QStringLiteral("儲位"),   QStringLiteral("最近異動日"),
        QStringLiteral("刀模型狀"), QStringLiteral("尺寸1"),  QStringLiteral("尺寸2"),  QStringLiteral("模數"),
        QStringLiteral("跳距"),     QStringLiteral("模距"),   QStringLiteral("刀模數"), QStringLiteral("跳模數"),
        QStringLiteral("R角"),      QStringLiteral("費用"),   QStringLiteral("廠商代號")};
    return c;
}

const MasterStoreSpec &storeSpec()
{
    static const MasterStoreSpec s = [] {
        MasterStoreSpec m;
        m.table = kTable;
        m.keyColumn = kKey;
        m.columns = columns();
        m.requiredColumns = {kKey};
        m.copies = {{QStringLiteral("訂單資料"), kKey, {}, false}, {QStringLiteral("產品資料"), kKey, {}, false}};
        m.guards = {{QStringLiteral("訂單資料"), kKey}, {QStringLiteral("產品資料"), kKey}};
        m.refusalText = kDeleteRefusal;
        m.duplicateText = kDuplicateMessage;
        m.emptyKeyText = kBlankMessage;
        // The shape comes from the values being saved, so they must hold 刀模型狀 for the number to
        // fall in the right sequence.
        m.nextCode = [](db::Connection &c, const QVariantMap &values) {
            return nextFor(c, values.value(kShape).toString());
        };
        m.afterRow = writePicture;
        m.pictureColumns = {kPictureKey};
        return m;
    }();
    return s;
}

std::optional<QString> newestCode() { return masterstore::newestCode(storeSpec()); }
std::optional<QString> move(const QString &w, const QString &current) { return masterstore::move(storeSpec(), w, current); }
void remove(const QString &number, const RecordContent *shown)
{
    WarnOfRefusal(kDeleteRefusal, [&number, shown] { masterstore::remove(storeSpec(), number, shown); });
}

std::optional<QVariantMap> read(const QString &number)
{
    db::Connection c;
    const QList<QVariantMap> rows =
        masterstore::rowMaps(c.select(kSelectJoined + QStringLiteral("where 刀模資料.刀模編號 = ?"), {number.trimmed()},
                                      db::ValuesAs::Binary));
    // No row gives nullopt, which keeps a missing die apart from a die with empty columns.
    if (rows.isEmpty())
        return std::nullopt;
    QVariantMap row = rows.first();
    // A vendor row that has gone leaves the name empty; the die still shows (MENDS 32).
    if (row.value(kVendorName).isNull())
        row.insert(kVendorName, QString());
    return row;
}

QString nextNumber(const QString &shape)
{
    db::Connection c;
    return nextFor(c, shape);
}

QString save(const QVariantMap &values, const SaveRequest &request)
{
    QVariantMap v = values;
    // The padded date goes into the copy v, and v is what gets saved; the caller's values keep the
    // text as typed. listStatement compares this column with between, so stored dates need one
    // width.
    v.insert(kDate, PadRocDateText(v.value(kDate).toString().trimmed(), 7));
    const QString vendor = StorableText(v.value(kVendor).toString()).trimmed();
    // A blank vendor code skips the check: a die may have no vendor.
    if (!vendor.isEmpty()) {
        db::Connection c;
        const bool known = c.scalar(QStringLiteral("select 1 from 廠商資料 where 廠商代號 = ?"), {vendor}).isValid();
        // The code is accepted if the stored die, found by its old number, already has it. A new
        // die has no such row to appeal to, so its vendor must exist.
        const bool kept = !request.isNew
                          && c.scalar(QStringLiteral("select 1 from 刀模資料 where 刀模編號 = ? and 廠商代號 = ?"),
                                      {request.oldCode.trimmed(), vendor})
                                 .isValid();
        if (!known && !kept)
            throw DbError(unknownVendorMessage(vendor));
    }
    return masterstore::save(storeSpec(), v, request);
}

namespace {

// The sizes are joined for display: 尺寸1 10 and 尺寸2 20 show as 10*20. In SQL a null on either side
// makes the joined text null.
const QString kListHead = QStringLiteral(
    "select 刀模編號, 尺寸1 || '*' || 尺寸2 as 刀模尺寸, \"R角\", "
    "刀模數 || '*' || 跳模數 AS 模數, 模距 AS 左右模距, "
    "跳距 AS 上下模距, 儲位");

QString begins(const QString &column)
{
    return QLatin1Char('"') + column + QStringLiteral("\" like ?") + kLikeEscape;
}

// The combined condition: every part a prefix, the sizes in either order.
QString combined(const Conditions &cond, QVariantList &params)
{
    // The two patterns are bound twice, as a, b, a, b: once for 尺寸1 and once for 尺寸2. With sizes
    // 10 and 20, a die stored as 10 by 20 matches, and so does one stored as 20 by 10.
    const QString a = LikeStartingWith(cond.size1.trimmed());
    const QString b = LikeStartingWith(cond.size2.trimmed());
    params << LikeStartingWith(cond.shape.trimmed()) << a << b << a << b << LikeStartingWith(cond.radius.trimmed())
           << LikeStartingWith(cond.total.trimmed());
    // Seven markers for the seven params above, in the same order; a part added here needs its
    // param at the same place there. The 模數 tested is the table's own column, not the joined text
    // that kListHead shows under that name.
    return QStringLiteral(" where %1 and (%2 or %3) and (%4 or %5) and %6 and %7 ")
        .arg(begins(QStringLiteral("刀模型狀")), begins(QStringLiteral("尺寸1")), begins(QStringLiteral("尺寸1")),
             begins(QStringLiteral("尺寸2")), begins(QStringLiteral("尺寸2")), begins(QStringLiteral("R角")),
             begins(QStringLiteral("模數")));
}

}  // namespace

db::Statement queryStatement(int option, const QString &first, const Conditions &cond)
{
    db::Statement s;
    // The number is selected a second time as the eighth column, after the seven of kListHead.
    s.sql = kListHead + QStringLiteral(", 刀模編號 as \"H刀模編號\" from 刀模資料 ");
    s.order = {db::ascending(-1)};
    const QString text = LikeStartingWith(first.trimmed());
    switch (option) {
    case 0:
        s.sql += QStringLiteral(" where ") + begins(kKey);
        s.params << text;
        break;
    case 1:
        s.sql += QStringLiteral(" where ") + begins(QStringLiteral("說明"));
        s.params << text;
        break;
    case 2:
        s.sql += QStringLiteral(" where ") + begins(QStringLiteral("儲位"));
        s.params << text;
        break;
    case 3:
        s.sql += QStringLiteral(" where %1 and %2").arg(begins(QStringLiteral("說明")), begins(QStringLiteral("儲位")));
        s.params << text << LikeStartingWith(cond.size1.trimmed());
        break;
    case 4: s.sql += combined(cond, s.params); break;
    // Leaves before the order by is added, so the sql has neither a where nor a sort.
    default: return s;
    }
    s.sql += QStringLiteral(" order by 刀模編號");
    return s;
}

db::Statement pickerStatement(const QString &seed)
{
    db::Statement s;
    // The wildcards stand in the SQL and the bound seed is merely escaped, so a % typed in the
    // seed is looked for as a character. An empty seed gives '%%', which matches any number that
    // is not null.
    s.sql = kListHead + QStringLiteral(" from 刀模資料 where 刀模編號 like '%' || ? || '%'") + kLikeEscape
            + QStringLiteral(" order by 刀模編號");
    s.params << LikeEscaped(seed);
    s.order = {db::ascending(0)};
    return s;
}

db::Statement pickerStatement(const Conditions &cond)
{
    db::Statement s;
    s.sql = kListHead + QStringLiteral(" from 刀模資料 ");
    // combined() also fills s.params while it builds the text, so its result and the params belong
    // together.
    s.sql += combined(cond, s.params) + QStringLiteral(" order by 刀模編號");
    s.order = {db::ascending(0)};
    return s;
}

db::Statement requisitionStatement(const PrintSelection &selection)
{
    db::Statement s;
    s.sql = kSelectJoined;
    // The two markers are tested before the range, so they are not taken for a first number.
    if (selection.from == QLatin1String("-8")) {
        s.sql += QStringLiteral("where 刀模資料.刀模編號 = ?");
        s.params << selection.to.trimmed();
    } else if (selection.from == QLatin1String("-9")) {
        s.sql += QStringLiteral(" order by 刀模資料.刀模編號 ");
    } else {
        // Both ends are included; a first number greater than the last selects nothing.
        s.sql += QStringLiteral(" where 刀模資料.刀模編號 between ? And ? order by 刀模資料.刀模編號 ");
        s.params << selection.from.trimmed() << selection.to.trimmed();
    }
    return s;
}

db::Statement listStatement(const QString &shape, const QString &dateFrom, const QString &dateTo)
{
    db::Statement s;
    s.sql = kSelectJoined + QStringLiteral(" where 刀模資料.刀模型狀 like ?") + kLikeEscape
            + QStringLiteral("   and 刀模資料.最近異動日 between ? And ? order by 刀模資料.刀模編號 ");
    // Shape and dates are bound as they come, without trimming, so the caller must pass the dates
    // in the stored form, such as 1130105.
    s.params << LikeStartingWith(shape) << dateFrom << dateTo;
    return s;
}

}  // namespace dies
