/*
 * Builds one document store for each of two kinds of stock slip and adds the look-ups and the list
 * query around them. A save or delete goes to the kind's store, which calls back into the hooks
 * set in makeSpec: undoStored takes the old row's effect off the stock, checkIssueStock tests what
 * is left, and applyStored books the new row. The undo has to come before the check, or an edited
 * issue would be counted twice. The two sides share the previous-quantity column, which records
 * what a row has already moved. Table and column names go into the SQL from names(), while values
 * are bound as parameters.
 */
#include "stock/finished_goods_store.h"

#include <QSqlQuery>

#include "core/record_form_store.h"
#include "core/roc_dates.h"
#include "core/store_error.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "stock/product_stock.h"

namespace finishedgoods {

namespace {

const QString kOrder = QStringLiteral("工單單號");
const QString kProduct = QStringLiteral("產品代號");
const QString kDelivery = QStringLiteral("送貨單號");

Names namesOf(const QString &word)
{
    // Positional: the order must match the members of Names.
    return {word,
            QStringLiteral("產品%1資料").arg(word),
            QStringLiteral("%1單號").arg(word),
            QStringLiteral("%1日期").arg(word),
            QStringLiteral("%1數量").arg(word),
            QStringLiteral("原%1數量").arg(word)};
}

[[noreturn]] void refuse(const QString &text)
{
    throw TitledDbError(QStringLiteral("警告"), DbError(text), vbExclamation);
}

// The stored row takes back what it reflects: its previous quantity goes
// back to the product it named. A delivery note's row is refused here, so
// neither a save nor a delete of it gets any further.
void undoStored(Kind kind, db::Connection &c, const QString &number)
{
    const Names &n = names(kind);
    // Only issues have a delivery note column, so a receipt selects a constant '' and can never
    // meet the refusal below.
    const bool issue = kind == Kind::Issue;
    const RowArray q = c.select(QStringLiteral("select trim(coalesce(產品代號, '')), coalesce(\"%1\", 0), %2 from \"%3\" "
                                        "where \"%4\" = ?")
                             .arg(n.previous, issue ? QStringLiteral("trim(coalesce(送貨單號, ''))") : QStringLiteral("''"),
                                  n.table, n.number),
                         {number});
    // A document not stored yet has moved nothing, so there is nothing to take back.
    if (q.rowCount() == 0)
        return;
    if (!q(2, 0).toString().isEmpty())
        refuse(kDeliveryRowRefusal);
    // RowArray takes the column first, then the row. An issue of 30 gives +30 back to its product,
    // a receipt of 30 takes 30 off.
    const double previous = q(1, 0).toDouble();
    stock::moveProductStock(c, q(0, 0).toString(), issue ? previous : -previous);
}

// The row as stored now moves the product it names, and reflects that.
void applyStored(Kind kind, db::Connection &c, const QString &number)
{
    const Names &n = names(kind);
    // Written on every save, so the next undo returns exactly what this one moves. Edit an issue
    // from 30 to 50 with 100 in stock: the undo makes it 130, this sets the previous quantity to
    // 50, and the move leaves 80.
    c.execute(QStringLiteral("update \"%1\" set \"%2\" = coalesce(\"%3\", 0) where \"%4\" = ?").arg(n.table, n.previous, n.quantity, n.number),
              {number});
    const RowArray q = c.select(QStringLiteral("select trim(coalesce(產品代號, '')), \"%1\" from \"%2\" where \"%3\" = ?")
                                    .arg(n.quantity, n.table, n.number),
                                {number});
    if (q.rowCount() == 0)
        return;
    const double quantity = q(1, 0).toDouble();
    stock::moveProductStock(c, q(0, 0).toString(), kind == Kind::Issue ? -quantity : quantity);
}

// After the stored row was undone: the issue may not take its product's
// stock below zero. A code that names no product passes.
void checkIssueStock(db::Connection &c, const Document &doc)
{
    const Names &n = names(Kind::Issue);
    const QString product = StorableText(doc.header.value(kProduct).toString()).trimmed();
    const double quantity = masterstore::storableValue({n.quantity}, doc.header, n.quantity).toDouble();
    // The coalesce keeps a product with null stock apart from a missing product: the first counts
    // as 0 and can be refused, the second gives an invalid value and passes.
    const QVariant stock =
        c.scalar(QStringLiteral("select coalesce(庫存, '') from \"產品資料\" where 產品代號 = ?"), {product});
    // Taking exactly what is left is allowed; only a result below zero is refused.
    if (stock.isValid() && vb::Val(stock.toString()) - quantity < 0)
        refuse(kStockRefusal);
}

DocumentStoreSpec makeSpec(Kind kind)
{
    const Names &n = names(kind);
    DocumentStoreSpec s;
    s.table = n.table;
    s.keyColumn = n.number;
    // The previous quantity is left out on purpose: applyStored alone writes it, from the quantity
    // as stored.
    s.columns = {n.number, n.date, kOrder, kProduct, QStringLiteral("產品名稱"), n.quantity, QStringLiteral("備註"),
                 QStringLiteral("客戶代號")};
    s.numericColumns = {n.quantity};
    s.dateColumns = {{n.date, QStringLiteral("「%1」日期輸入錯誤!").arg(n.date)}};
    s.dateColumn = n.date;
    s.serialWidth = 4;
    s.numberWidth = 9;
    if (kind == Kind::Receipt) {
        // The first five digits of today's date, yyyMM, plus a serial of four make the width of
        // nine: 11305 and 0001 give 113050001. The document's own date plays no part.
        s.numberPrefix = [](const QVariantMap &) { return TodayRoc().left(5); };
    } else {
        // One sequence with the stock-out rows of the delivery notes.
        s.nextNumber = [](db::Connection &c, const QVariantMap &) { return stock::nextIssueNumber(c); };
        s.columns << kDelivery;
        s.keptOnEdit = {{kDelivery, QString()}};
        s.checkBeforeSave = checkIssueStock;
    }
    // The kind is captured by value because the store keeps these hooks long after makeSpec has
    // returned.
    s.undoEffects = [kind](db::Connection &c, const QString &number) { undoStored(kind, c, number); };
    s.applyEffects = [kind](db::Connection &c, const QString &number) { applyStored(kind, c, number); };
    s.duplicateText = QStringLiteral("%1重複!").arg(n.number);
    s.emptyKeyText = QStringLiteral("「%1」欄位不可為空白!").arg(n.number);
    s.numberingErrorTitle = QStringLiteral("取得%1流水號錯誤").arg(n.number);
    return s;
}

}  // namespace

const Names &names(Kind kind)
{
    // Built on first use and kept for the whole run, so references to them stay valid.
    static const Names receipt = namesOf(QStringLiteral("入庫"));
    static const Names issue = namesOf(QStringLiteral("出庫"));
    return kind == Kind::Receipt ? receipt : issue;
}

const DocumentStore &store(Kind kind)
{
    static const DocumentStore receipt(makeSpec(Kind::Receipt));
    static const DocumentStore issue(makeSpec(Kind::Issue));
    return kind == Kind::Receipt ? receipt : issue;
}

std::optional<QVariantMap> read(Kind kind, const QString &number)
{
    const std::optional<Document> doc = store(kind).read(number);
    if (!doc)
        return std::nullopt;
    return doc->header;
}

// The values can be empty because neither kind's numbering looks at them.
QString nextNumber(Kind kind) { return docstore::nextNumber(store(kind).definition(), {}); }

QString save(Kind kind, const QVariantMap &values, const SaveRequest &request)
{
    return store(kind).save(Document{values, {}}, request);
}

QStringList lookUpWorkOrder(const QString &number)
{
    // The left join still finds a work order whose customer is not on file.
    const RowArray rows = db::select(
        QStringLiteral("select 訂單資料.工單單號, 訂單資料.異動日期 as 開單日期, 訂單資料.產品代號, 訂單資料.品名, "
                       "訂單資料.數量 as 數量, 訂單資料.客戶代號, 客戶資料.客戶簡稱 "
                       "from \"訂單資料\" left join \"客戶資料\" on 訂單資料.客戶代號 = 客戶資料.客戶代號 "
                       "where 工單單號 = ? limit 1"),
        {number});
    QStringList out;
    for (int c = 0; rows.rowCount() > 0 && c < rows.columnCount(); ++c)
        out << TrimmedValueText(rows(c, 0));
    return out;
}

db::Statement queryStatement(Kind kind, int condition, const QString &text, const QString &from, const QString &to)
{
    const Names &n = names(kind);
    const QString t = n.table;
    // The number, product code and work order begin with the text; the
    // product name holds it anywhere.
    const QString searched[] = {n.number, kProduct, QStringLiteral("產品名稱"), kOrder};
    // An unknown condition falls back to the number.
    const int c = condition >= 0 && condition < 4 ? condition : 0;
    db::Statement s;
    s.sql = QStringLiteral(
                "select %1.%2, %1.%3, %1.產品代號, %1.產品名稱, coalesce(產品資料.成品規格, '') as 成品規格, %1.%4, "
                "%1.工單單號, %1.備註, %1.%2 as \"H%2\" "
                "from \"%1\" left join \"產品資料\" on 產品資料.產品代號 = %1.產品代號 "
                "where %1.%5 like ?%6 and (%1.%3 between ? and ?) "
                "order by %1.%2 desc")
                .arg(t, n.number, n.date, n.quantity, searched[c], kLikeEscape);
    // In the order of the placeholders: the search text, then the two dates. The dates compare as
    // text, which follows the calendar only while they share one zero-padded width.
    s.params = {c == 2 ? LikeContaining(text) : LikeStartingWith(text), from, to};
    // Counted from the end: the last column, the repeated number, matching the SQL's own order.
    s.order = {db::descending(-1)};
    return s;
}

const QList<int> &queryWidthsTwips()
{
    // One width for each selected column; the zeros are for 備註 and the repeated number.
    static const QList<int> widths{1000, 1000, 1300, 3200, 1400, 1000, 1000, 0, 0};
    return widths;
}

}  // namespace finishedgoods
