/*
 * Describes the purchase order once as data and callbacks, so that a general document store can do
 * the moves, saves, renumbering and deletes. makeSpec names the tables, columns, messages and
 * guards, and store() keeps the one resulting object. Its callbacks query through the connection
 * they are handed, while the free functions below open their own connection or use db::select.
 * Beside this stand two builders that return SQL without running it, a material lookup, and the
 * read and replace of the default remarks.
 */
#include "purchasing/purchase_store.h"

#include <QSqlQuery>

#include "core/roc_dates.h"
#include "core/stored_record_check.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"

namespace purchases {

QString lineReceivedRefusal(int seq)
{
    return QStringLiteral("因為第%1項採購明細已有入庫記錄, 故無法刪除!").arg(seq);
}

const QStringList &headerColumns()
{
    // Split at single spaces, so a doubled space in the literal would add an empty column name.
    static const QStringList cols =
        QString::fromUtf8("採購單號 採購日期 交貨日期 廠商代號 廠商簡稱 聯絡電話 傳真號碼 發票號碼 業務員代號 業務員名稱 合計")
            .split(QLatin1Char(' '));
    return cols;
}

const QStringList &lineColumns()
{
    static const QStringList cols =
        QString::fromUtf8("物料代號 物料名稱 規格 數量 單位 單價 小計 備註").split(QLatin1Char(' '));
    return cols;
}

namespace {

// The order number stands on the receipt's header and the line's 序 on the receipt's lines, hence
// the join. No matching row gives an invalid value, which means not received.
bool receivedIn(db::Connection &c, const QString &number, int seq)
{
    return c.scalar(QStringLiteral("select 1 from 物料入庫明細 d join 物料入庫資料 h on h.入庫單號 = d.入庫單號 "
                                   "where h.採購單號 = ? and d.採購序 = ? limit 1"),
                    {number, seq})
        .isValid();
}

// Each material on the order costs what its last line (by 序, which is the
// sheet's order) was bought at. The order's materials are grouped: the
// server then sizes the match with 物料資料 without comparing the two
// tables' most common codes and grades pairwise, case-blind (some 10,000
// comparisons, most of the save's time).
void setMaterialCosts(db::Connection &c, const QString &number)
{
    // The highest 序 wins: with the same material on 序 1 at 10 and on 序 3 at 12, its cost becomes
    // 12. The where clause must stay, because the subquery yields null for a material that is not
    // on the order and would wipe its cost. The number is bound twice, once for each question
    // mark.
    c.execute(QStringLiteral(
                  "update 物料資料 set 成本 = (select l.單價 from 採購明細資料 l where l.採購單號 = ? "
                  "and l.物料代號 = 物料資料.物料代號 and l.規格 = 物料資料.規格 order by l.序 desc limit 1) "
                  "where (物料代號, 規格) in (select 物料代號, 規格 from 採購明細資料 where 採購單號 = ? "
                  "group by 物料代號, 規格)"),
              {number, number});
}

DocumentStoreSpec makeSpec()
{
    DocumentStoreSpec s;
    s.table = kTable;
    s.keyColumn = kNumber;
    s.columns = headerColumns();
    s.numericColumns = {QStringLiteral("合計")};
    // The message names both the number and the vendor, so it also serves for an empty key below.
    s.requiredColumns = {{QStringLiteral("廠商簡稱"), kBlankMessage}};
    s.dateColumns = {{QStringLiteral("採購日期"), kOrderDateMessage}, {QStringLiteral("交貨日期"), kDeliveryDateMessage}};
    s.dateColumn = QStringLiteral("採購日期");
    s.lineTable = kLineTable;
    s.lineKeyColumn = kNumber;
    s.sequenceColumn = kSequence;
    s.lineColumns = lineColumns();
    s.lineNumericColumns = {QStringLiteral("數量"), QStringLiteral("單價"), QStringLiteral("小計")};
    s.stableSequence = true;
    // Neither column is in lineColumns, so their starting values have to come from here. The "N"
    // is also what makes openLinesSql list the new line.
    s.newLineValues = {{QStringLiteral("已入數量"), 0}, {QStringLiteral("入清"), QStringLiteral("N")}};
    s.lineRemovalGuard = [](db::Connection &c, const QString &number, int seq) {
        if (receivedIn(c, number, seq))
            throw DbError(lineReceivedRefusal(seq));
    };
    // A receipt line still names the 序 of a line removed since: a new line never takes it.
    s.namedSequenceFloor = [](db::Connection &c, const QString &number) {
        // Without receipts max() gives null, which toInt turns into 0, so the floor then holds
        // nothing back.
        return c.scalar(QStringLiteral("select max(d.採購序) from 物料入庫明細 d join 物料入庫資料 h on h.入庫單號 = d.入庫單號 "
                                       "where h.採購單號 = ?"),
                        {number})
            .toInt();
    };
    // Today's month, whatever the order date says.
    s.numberPrefix = [](const QVariantMap &) { return TodayRoc().left(5); };
    // Five characters of prefix and four digits make nine: prefix 11305 and serial 1 give
    // 113050001. The tenth place takes the wider serial after 9999, as in 1130510000.
    s.serialWidth = 4;
    s.numberWidth = 10;
    // Receipts find their order by its number alone. If a renumbering did not reach them,
    // receivedIn and the sequence floor would no longer see them, and received lines would count
    // as removable.
    s.renameCascade = {KeyCopyTable{QStringLiteral("物料入庫資料"), kNumber, {}, false}};
    s.applyEffects = setMaterialCosts;
    s.deleteGuards = {{QStringLiteral("物料入庫資料"), kNumber}};
    s.deleteRefusalText = kReceivedRefusal;
    s.deleteAlso = {{QStringLiteral("採購資料報表"), kNumber}};
    s.duplicateText = kDuplicateMessage;
    s.emptyKeyText = kBlankMessage;
    s.numberingErrorTitle = kNumberingTitle;
    return s;
}

}  // namespace

const DocumentStore &store()
{
    static const DocumentStore def(makeSpec());
    return def;
}

// No order values are needed, since numberPrefix ignores the map it is given.
QString nextNumber() { return docstore::nextNumber(store().definition(), {}); }

// Shares its query with the removal guard in makeSpec, so an early check and the save agree on
// what counts as received.
bool lineReceived(const QString &number, int seq)
{
    db::Connection c;
    return receivedIn(c, number.trimmed(), seq);
}

std::optional<QStringList> findMaterial(const QString &code, const QString &grade)
{
    const RowArray rows = db::select(QStringLiteral("select 物料代號, 物料名稱, 規格, 成本, 庫存, 單位 from 物料資料 "
                                                    "where 物料代號 = ? and 規格 = ? limit 1"),
                                     {code, grade});
    if (rows.rowCount() == 0)
        return std::nullopt;
    QStringList out;
    // RowArray takes the column first, then the row. The texts keep the order of the select list,
    // so changing that list changes what each position means to callers.
    for (int c = 0; c < rows.columnCount(); ++c)
        out << TrimmedValueText(rows(c, 0));
    return out;
}

db::Statement queryStatement(const QueryConditions &q)
{
    db::Statement s;
    s.sql = QStringLiteral(
        "select 採購資料.採購單號, 採購資料.採購日期 as 日期, 採購資料.業務員名稱 as 採購員, "
        "採購資料.廠商簡稱 as 廠商, 採購明細資料.物料代號, 採購明細資料.物料名稱, "
        "採購明細資料.規格, 採購明細資料.數量, 採購明細資料.單價, 採購明細資料.小計, 採購明細資料.序 as 序, "
        "採購資料.採購單號 as \"H採購單號\" "
        "from 採購資料 left join 採購明細資料 on 採購資料.採購單號 = 採購明細資料.採購單號 ");
    // An order's lines by 序, the hidden column before its number.
    s.order = {db::descending(-1), db::ascending(-2)};
    // Each %1 below is replaced by this whole piece, question mark included. The parameters must
    // therefore be added in the order in which the pieces stand in the SQL, with the two dates
    // last.
    const QString like = QStringLiteral(" like ?") + kLikeEscape;
    const QString order = QStringLiteral("採購資料.採購日期 between ? and ? "
                                         "order by 採購資料.採購單號 desc, 採購明細資料.序");
    const QString t0 = LikeContaining(q.text.trimmed());
    switch (q.option) {
    case 0:
        s.sql += QStringLiteral("where 採購資料.採購單號") + like + QStringLiteral(" and ") + order;
        s.params << t0;
        break;
    case 1:
        // The tests on line columns also drop orders without lines, even when the texts are empty,
        // because null like anything is not true. The other two options test header columns only
        // and keep such orders.
        s.sql += QStringLiteral("where (採購資料.廠商代號%1 or 採購資料.廠商簡稱%1) and 採購明細資料.物料代號%1 and "
                                "採購明細資料.物料名稱%1 and 採購明細資料.規格%1 and ")
                     .arg(like) +
                 order;
        s.params << t0 << t0 << LikeContaining(q.code.trimmed()) << LikeContaining(q.name.trimmed())
                 << LikeContaining(q.grade.trimmed());
        break;
    case 2:
        s.sql += QStringLiteral("where (採購資料.業務員代號%1 or 採購資料.業務員名稱%1) and ").arg(like) + order;
        s.params << t0 << t0;
        break;
    // Returns before the dates are added, as the SQL has no question marks to take them.
    default:
        return s;
    }
    s.params << q.from.trimmed() << q.to.trimmed();
    return s;
}

QString openLinesSql(bool seeded)
{
    // The material's 庫存 is looked up line by line (code and grade are
    // unique there): a join with 物料資料 would have the server size it by
    // comparing the two tables' most common codes and grades pairwise,
    // case-blind, which took longer than reading the open lines.
    const QString head = QStringLiteral(
        "select 採購資料.採購單號, 採購明細資料.物料代號, 採購明細資料.物料名稱, 採購明細資料.規格, 採購明細資料.數量, "
        "採購明細資料.單位, 採購明細資料.單價, 採購明細資料.小計, "
        "(select 物料資料.庫存 from 物料資料 where 物料資料.規格 = 採購明細資料.規格 "
        "and 物料資料.物料代號 = 採購明細資料.物料代號) as 庫存, 採購明細資料.序 "
        "from 採購資料 inner join 採購明細資料 on 採購資料.採購單號 = 採購明細資料.採購單號 ");
    // Word for word the condition of the open lines' index (schema.sql).
    const QString open = QStringLiteral("(採購明細資料.入清 = 'N' or 採購明細資料.入清 = '' or 採購明細資料.入清 is null) ");
    const QString order = QStringLiteral("order by 採購資料.採購單號 desc, 採購明細資料.序");
    // The seeded form has one question mark, which the caller binds. An empty seed matches every
    // number, and a % or _ in it acts as a wildcard unless the caller escapes it with a backslash.
    // The parentheses in `open` matter here: without them the seed would narrow only the first of
    // the three alternatives.
    if (seeded)
        return head + QStringLiteral("where 採購資料.採購單號 like '%' || ? || '%' escape '\\' and ") + open + order;
    return head + QStringLiteral("where ") + open + order;
}

std::array<QString, 8> storedRemarks()
{
    const RowArray r = db::select(QStringLiteral(
        "select 備註1, 備註2, 備註3, 備註4, 備註5, 備註6, 備註7, 備註8 from 採購備註預設 order by rowid limit 1"));
    std::array<QString, 8> out;
    // The row count is tested first, so no cell is read from an empty result.
    for (int i = 0; i < 8; ++i)
        out[size_t(i)] = r.rowCount() == 0 || r(i, 0).isNull() ? QString("") : r(i, 0).toString();
    return out;
}

// The comparison, the delete and the insert share one transaction, so a refusal comes before
// anything is removed and the delete is not committed without its insert. Without `shown` the
// stored remarks are replaced unchecked.
void saveRemarks(const std::array<QString, 8> &remarks, const std::array<QString, 8> *shown)
{
    db::Connection c;
    db::Transaction t(c);
    if (shown) {
        QStringList columns;
        // Column names count from 1 and the array from 0, so 備註1 is compared with the first
        // element of `shown`.
        for (int i = 1; i <= 8; ++i)
            columns << QStringLiteral("備註%1").arg(i);
        recordcheck::refuseIfRowOvertaken(c, QStringLiteral("採購備註預設"), columns,
                                          QVariantList(shown->begin(), shown->end()));
    }
    // Clears every row, so that the one inserted next is the row storedRemarks finds.
    c.execute(QStringLiteral("delete from 採購備註預設"));
    QVariantList values;
    // A null QString would be bound as SQL NULL, so it is made an empty text first.
    for (const QString &remark : remarks)
        values << vb::RTrim(remark.isNull() ? QString("") : remark);
    c.execute(QStringLiteral("insert into 採購備註預設 (備註1, 備註2, 備註3, 備註4, 備註5, 備註6, 備註7, 備註8) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?)"),
              values);
    t.commit();
}

}  // namespace purchases
