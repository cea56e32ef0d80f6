/*
 * Describes to the generic document store how a work order is kept, and adds the steps that belong
 * to orders alone. An order is a header row, its processing and purchase lines, and three side
 * rows; makeSpec lists their tables, columns and rules once, and store() shares the result. Saving
 * and copying first pass the document through normalized(), so that typed texts become the stored
 * forms, and then hand it to the store. Showing an order reads it through the store and adds
 * customer and delivery facts with one more query. Conversion to a product writes its two tables
 * itself, in its own transaction.
 */
#include "sales/workorder_store.h"

#include <QDate>
#include <QSqlQuery>

#include "core/roc_dates.h"
#include "core/store_error.h"
#include "core/stored_record_check.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "masters/product_store.h"
#include "platform/db/db.h"

namespace orders {

using docstore::columnList;

namespace {

// Both ends are included: 1 to 7 gives seven names.
QStringList numbered(const QString &stem, int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << stem + QString::number(i);
    return out;
}

// Serves both normalized() and the spec, so a column added here is converted and declared numeric
// together. The die shapes are included because their ticks are stored as the numbers 1 and 0.
const QStringList &headerNumbers()
{
    static const QStringList cols = columnList("數量 單價 合計 印刷度數 另計_小計合計 加工_費用合計 稅額 總計")
                                    + numbered(QStringLiteral("刀模型狀"), 1, 7);
    return cols;
}

// Check boxes stored as the text "1" or "0".
const QStringList &headerFlags()
{
    // The order matters: headerColumns() names the first five itself and takes the rest with
    // mid(5). A flag added at the end joins the header by itself, while one put among the first
    // five would push 油墨 into the column list twice.
    static const QStringList cols = columnList("新版 新刀 出庫存 附樣 油墨 切張交貨 沖孔折紙交貨 成捲交貨 出紙方向_上 "
                                          "出紙方向_下 出紙方向_左 出紙方向_右 大紙管 中紙管 小紙管 內捲 外捲");
    return cols;
}

const QStringList &detailFlags()
{
    static const QStringList cols = columnList("貼紙 單排出 雙排出 修邊");
    return cols;
}

// The charge lines' quantities, prices and amounts: text columns that
// always hold a number's text.
const QStringList &chargeNumbers()
{
    static const QStringList cols = [] {
        QStringList c;
        for (int i = 1; i <= 6; ++i)
            c << QStringLiteral("其他_數量%1").arg(i) << QStringLiteral("其他_單價%1").arg(i)
              << QStringLiteral("其他_小計%1").arg(i);
        return c;
    }();
    return cols;
}

const QStringList kProcessingNumbers{QStringLiteral("費用")};
const QStringList kPurchaseNumbers{QStringLiteral("數量"), QStringLiteral("單價"), QStringLiteral("小計")};
const QString kPaid = QStringLiteral("已付金額");
const QString kPayMonth = QStringLiteral("付款年月");
const QString kSeq = QStringLiteral("序");

// The public column lists keep the order number and 序 for their other readers; the line columns
// given to the store go without them.
QStringList withoutKey(const QStringList &cols)
{
    QStringList out = cols;
    out.removeAll(kNumber);
    out.removeAll(kSeq);
    return out;
}

// A Bool needs its own branch because its text is "true", not "1". Whatever else is not exactly
// "1" after trimming, a missing value included, becomes "0".
QString flagText(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return v.toString().trimmed() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
}

// Only true or the number 1 counts as a tick; 2 or -1 gives 0.
int tickNumber(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    return ValueNumber(v) == 1 ? 1 : 0;
}

// Inserts rather than updates, so a column missing from the map is present afterwards.
void readNumbers(QVariantMap &values, const QStringList &cols)
{
    for (const QString &col : cols)
        values.insert(col, ValueNumber(values.value(col)));
}

// The document as the store writes it: numbers read from the boxes' texts,
// flags as "1"/"0", die-shape ticks as 1/0.
Document normalized(const Document &given)
{
    Document doc = given;
    // This also converts 刀模型狀1 to 7, which are among the header numbers. The loop after it
    // overwrites them, reading from the given document because doc no longer holds the original
    // tick values.
    readNumbers(doc.header, headerNumbers());
    for (int i = 1; i <= 7; ++i) {
        const QString col = QStringLiteral("刀模型狀%1").arg(i);
        doc.header.insert(col, tickNumber(given.header.value(col)));
    }
    for (const QString &col : headerFlags())
        doc.header.insert(col, flagText(doc.header.value(col)));
    for (QVariantMap &line : doc.lines)
        readNumbers(line, kProcessingNumbers);
    // The lookup with [] creates an empty list when the document has no purchases, so the later
    // steps find an entry either way.
    QList<QVariantMap> &bought = doc.sideLines[kPurchases];
    for (QVariantMap &line : bought)
        readNumbers(line, kPurchaseNumbers);

    // A document without a details row gets one here, with its flags at "0"; the charges row below
    // is created in the same way.
    QVariantMap &details = doc.sideRows[kDetails];
    for (const QString &col : detailFlags())
        details.insert(col, flagText(details.value(col)));
    details.insert(QStringLiteral("刀模型狀8"), tickNumber(details.value(QStringLiteral("刀模型狀8"))));
    QVariantMap &charges = doc.sideRows[kCharges];
    // Read as a number and written back as text, because these columns are text but have to hold a
    // plain number.
    for (const QString &col : chargeNumbers())
        charges.insert(col, vb::NumberText(ValueNumber(charges.value(col))));
    return doc;
}

// The source's ganged items under the copy's number, from the stored rows.
void copyGanged(db::Connection &c, const QString &source, const QString &copyNumber)
{
    // The copy has delivered nothing yet, so 已出數量 starts at 0 and 送清 at N. The first mark is the
    // new number in the select list, the second the source in the condition.
    c.execute(QStringLiteral("insert into \"訂單合版\" (產品代號, 品名, 數量, 單位, 單價, 小計, 已出數量, 送清, 序, 工單單號) "
                             "select 產品代號, 品名, 數量, 單位, 單價, 小計, 0, 'N', 序, ? from \"訂單合版\" "
                             "where 工單單號 = ?"),
              {copyNumber, source});
}

// The product's sale price follows the order's unit price as stored. The
// save has just written the order's product code trimmed, so the code is
// compared as stored: as the key compares, through the product's index.
void applyPrice(db::Connection &c, const QString &number)
{
    // For an order with a blank product code the inner select finds no row, the comparison is with
    // NULL, and no product is touched.
    c.execute(QStringLiteral("update \"產品資料\" set 售價 = (select 單價 from \"訂單資料\" where 工單單號 = ?) "
                             "where 產品代號 = (select 產品代號 from \"訂單資料\" where 工單單號 = ? "
                             "and trim(產品代號) <> '')"),
              {number, number});
}

// The newest delivery note naming the order (latest date, then greatest number).
const QString kNewestDelivery = QStringLiteral("select 送貨資料.送貨單號 from 送貨資料 inner join 送貨明細資料 "
                                               "on 送貨資料.送貨單號 = 送貨明細資料.送貨單號 where 送貨明細資料.工單單號 = ? "
                                               "order by 送貨資料.送貨日期 desc, 送貨資料.送貨單號 desc limit 1");

QString newestDelivery(db::Connection &c, const QString &number)
{
    return c.scalar(kNewestDelivery, {number}).toString().trimmed();
}

DocumentStoreSpec makeSpec()
{
    DocumentStoreSpec s;
    s.table = kTable;
    s.keyColumn = kNumber;
    s.columns = headerColumns();
    s.numericColumns = headerNumbers();
    s.requiredColumns = {{QStringLiteral("客戶代號"), kBlankMessage}, {QStringLiteral("品名"), kBlankMessage}};
    s.dateColumns = {{kDate, kDateMessage}};
    s.dateColumn = kDate;
    s.lineTable = kProcessing;
    s.lineKeyColumn = kNumber;
    // The same trimmed-down form is used for the purchase lines below, whose 序 is named
    // separately.
    s.lineColumns = withoutKey(outsourcingColumns());
    s.lineNumericColumns = kProcessingNumbers;
    s.moreLineTables = {{kPurchases, kNumber, kSeq, withoutKey(purchaseColumns()), kPurchaseNumbers}};
    s.sideTables = {{kDetails, kNumber, sideColumns(kDetails), {QStringLiteral("刀模型狀8")}},
                    {kCharges, kNumber, sideColumns(kCharges), {}},
                    {kOutsourced, kNumber, sideColumns(kOutsourced), {}}};
    s.keptOnEdit = {{QStringLiteral("送清"), QString()}, {QStringLiteral("完工日期"), kShownCompletionDate}};
    // The prefix is the ROC year and month, and four serial digits fill it up to nine: on 1151003
    // the prefix is 11510, and serial 12 gives 115100012.
    s.numberPrefix = [](const QVariantMap &) { return TodayRoc().left(5); };
    s.serialWidth = 4;
    s.numberWidth = 9;
    // These tables refer to the order by its number, so they must follow when the number changes.
    for (const QString &table : {QStringLiteral("送貨明細資料"), QStringLiteral("產品入庫資料"),
                                 QStringLiteral("產品出庫資料"), kGanged})
        s.renameCascade.push_back({table, kNumber, {}, false});
    // A note's line billing one of the order's charges names the order too.
    s.renameCascade.push_back({QStringLiteral("送貨明細資料"), QStringLiteral("另計工單單號"), {}, false});
    s.applyEffects = applyPrice;
    // A delivery line can name the order in either column, so both are checked before a delete.
    s.deleteGuards = {{QStringLiteral("送貨明細資料"), kNumber}, {QStringLiteral("送貨明細資料"), QStringLiteral("另計工單單號")}};
    s.deleteRefusalText = kDeliveredRefusal;
    s.deleteAlso = {{kGanged, kNumber}, {QStringLiteral("訂單加工報表"), kNumber}};
    // A copy is a new, undelivered order: it takes over neither the quotation number nor the
    // completion date. copyGanged resets the ganged rows to match.
    s.copyResets = {{QStringLiteral("報價單號"), QString()},
                    {QStringLiteral("完工日期"), QString()},
                    {QStringLiteral("送清"), QStringLiteral("N")}};
    s.afterCopy = copyGanged;
    s.duplicateText = kDuplicateMessage;
    s.emptyKeyText = kBlankNumberMessage;
    s.numberingErrorTitle = kNumberingTitle;
    return s;
}

}  // namespace

const QStringList &headerColumns()
{
    // Names 新版 to 油墨 in two places of its own and the remaining flags through headerFlags().
    static const QStringList cols = columnList("工單單號 單別 客戶代號 異動日期 產品代號 品名 交貨日期 數量 單位 單價 合計 "
                                          "印刷車數 模數 放數 新版 新刀 出庫存 顏色")
                                    + numbered(QStringLiteral("顏色"), 1, 6)
                                    + columnList("附樣 油墨 用紙 紙寬1 紙長1 上光 紙寬2 紙長2 燙金 紙寬3 紙長3 品管人員 品管 "
                                            "印刷技師代號 印刷技師")
                                    + numbered(QStringLiteral("刀模型狀"), 1, 7)
                                    + columnList("直刀 虛線刀 刀模尺寸1 刀模尺寸2 刀模編號 刀模數 跳模數 刀距 上下模距 跳距 "
                                            "印刷度數 紙寬 紙長")
                                    + headerFlags().mid(5)
                                    + columnList("切張交貨1 沖孔折紙交貨1 沖孔折紙交貨2 成捲交貨1 機台")
                                    + numbered(QStringLiteral("備註"), 1, 8)
                                    + columnList("另計_小計合計 印刷尺寸 正色 反色 紙質 成品尺寸 令數1 令數2 索引號碼 "
                                            "加工_費用合計 稅額 總計 稅別 報價單號 完工日期 送清");
    return cols;
}

const QStringList &outsourcingColumns()
{
    static const QStringList cols = columnList("種類 廠商代號 廠商簡稱 內容 費用 工單單號 序 付款年月 已付金額");
    return cols;
}

const QStringList &purchaseColumns()
{
    static const QStringList cols =
        columnList("廠商代號 廠商簡稱 產品代號 成品尺寸 產品名稱 數量 單位 單價 小計 備註 付款年月 已付金額 交貨日期 工單單號 序");
    return cols;
}

const QStringList &sideColumns(const QString &table)
{
    static const QStringList details =
        columnList("種 貼紙 用紙1 紙寬4 紙長4 開單人員 開單 刀模型狀8 單排出 雙排出 修邊 客戶單號 刀模儲位 樣品儲位");
    static const QStringList charges = [] {
        QStringList c;
        for (int i = 1; i <= 6; ++i)
            c << QStringLiteral("其他_名稱%1").arg(i) << QStringLiteral("其他_數量%1").arg(i)
              << QStringLiteral("其他_單價%1").arg(i) << QStringLiteral("其他_小計%1").arg(i);
        return c + columnList("刀費 版費 其他1 其他2");
    }();
    // Continues 顏色1 to 顏色6, which are in the header row.
    static const QStringList outsourced = numbered(QStringLiteral("顏色"), 7, 18) << QStringLiteral("紙張尺寸");
    static const QStringList none;
    if (table == kDetails)
        return details;
    if (table == kCharges)
        return charges;
    if (table == kOutsourced)
        return outsourced;
    // A table that is not one of the three side tables yields an empty list.
    return none;
}

const DocumentStore &store()
{
    // Built on the first call and shared by every later one.
    static const DocumentStore def(makeSpec());
    return def;
}

std::optional<Shown> show(const QString &number)
{
    // The document is read first because the query below needs its customer code.
    std::optional<Document> doc = store().read(number);
    if (!doc)
        return std::nullopt;
    Shown shown;
    shown.doc = std::move(*doc);
    const QString key = number.trimmed();
    db::Connection c;
    // The customer, whether the order is ganged and its newest note in one
    // read: a statement apiece costs a round trip each on a server.
    const RowArray q = c.select(QStringLiteral("select c.客戶代號, c.客戶簡稱, c.發票稅率, c.結帳日, "
                                               "(select 1 from \"訂單合版\" where 工單單號 = ? limit 1), (%1) "
                                               "from (select 1 as \"one\") as \"x\" left join \"客戶資料\" c on c.客戶代號 = ?")
                                    .arg(kNewestDelivery),
                                {key, key, shown.doc.header.value(QStringLiteral("客戶代號")).toString().trimmed()});
    // The query starts from a one-row select, so a row comes back even if the customer is gone,
    // and the ganged mark and newest note are still read. Cells are addressed by column, then row.
    if (q.rowCount() > 0 && q.columnCount() >= 6) {
        // A NULL code means the join found no customer, and shown.customer then stays unset.
        if (!q(0, 0).isNull()) {
            Customer cust;
            cust.code = q(0, 0).toString().trimmed();
            cust.shortName = q(1, 0).toString().trimmed();
            const double rate = vb::Val(q(2, 0).toString());
            // Stored as a percentage and used as a fraction: 5 becomes 0.05, and zero or a
            // negative rate becomes 0.
            cust.taxRate = rate > 0 ? rate / 100.0 : 0.0;
            cust.closingDay = q(3, 0).toString().trimmed();
            shown.customer = cust;
        }
        shown.ganged = !q(4, 0).isNull();
        shown.newestDelivery = q(5, 0).toString().trimmed();
    }
    return shown;
}

// No header values are needed, as the prefix depends on today's date alone.
QString nextNumber() { return docstore::nextNumber(store().definition(), {}); }

QString save(const Document &doc, const SaveRequest &request)
{
    Document d = normalized(doc);
    // Set after normalizing, so a new order starts undelivered whatever the document carried. For
    // an existing order 送清 is among the columns the spec keeps on edit.
    if (request.isNew)
        d.header.insert(QStringLiteral("送清"), QStringLiteral("N"));
    return store().save(d, request);
}

QString copyRefusal(const QString &number, const QString &date)
{
    return docstore::copyRefusal(store().definition(), number, date);
}

QString copy(const Document &source, const QString &number, const QString &date)
{
    Document doc = normalized(source);
    // The customer's own order number belongs to the source order. It sits in a side row, so it is
    // cleared here and not through the header columns in copyResets.
    doc.sideRows[kDetails].insert(QStringLiteral("客戶單號"), QString());
    // A date that is no date is refused by the copy itself.
    const QString month = paymentMonth(PadRocDateText(StorableText(date).trimmed(), 7));
    // The copy's lines are unpaid and fall due by the copy's date, not the source's. With no valid
    // month the old one is left in place.
    auto reset = [&month](QList<QVariantMap> &lines) {
        for (QVariantMap &line : lines) {
            line.insert(kPaid, QStringLiteral("0"));
            if (!month.isEmpty())
                line.insert(kPayMonth, month);
        }
    };
    // Processing and purchase lines both carry 已付金額 and 付款年月, so both lists are reset.
    reset(doc.lines);
    reset(doc.sideLines[kPurchases]);
    return docstore::copy(store().definition(), doc, number, date);
}

QString paymentMonth(const QString &rocDate)
{
    const QString d = rocDate.trimmed();
    // The parts are cut out by position below, which needs exactly seven digits; anything else
    // gives an empty text, which copy() tests for.
    if (d.size() != 7 || CheckRocDate(d) != 0)
        return QString();
    QDate date(d.left(3).toInt() + 1911, d.mid(3, 2).toInt(), d.mid(5, 2).toInt());
    // After the 25th the order is paid with a later month: the date moves on
    // by its own day number, so the 31st of January falls in March.
    if (date.day() > 25)
        date = date.addDays(date.day());
    // Gives three digits of ROC year and two of month. 1150125 stays in 11501, 1150126 moves 26
    // days on to 21 February and gives 11502, and 1151231 crosses the year to 11601.
    return QStringLiteral("%1%2").arg(date.year() - 1911, 3, 10, QLatin1Char('0')).arg(date.month(), 2, 10, QLatin1Char('0'));
}

QString convertToProduct(const QVariantMap &header, const Document *shown)
{
    auto text = [&header](const char *col) { return header.value(QString::fromUtf8(col)).toString().trimmed(); };
    auto number = [&header](const char *col) { return ValueNumber(header.value(QString::fromUtf8(col))); };
    // An order that already has a product code is refused before a connection is opened.
    if (!text("產品代號").isEmpty())
        throw DbError(kConvertedMessage);
    const QString customer = text("客戶代號");

    db::Connection c;
    // The check, the new code, the product row and the order's update share one transaction with
    // the commit last, so an exception on the way commits neither a product without its order nor
    // the reverse.
    db::Transaction t(c);
    // Converted or changed by another workstation since it was shown: the
    // product would be a second one, or made of values no longer stored.
    if (shown)
        recordcheck::refuseIfOvertaken(c, docstore::comparedShape(store().definition()), text("工單單號"), *shown);
    QString code;
    // A numbering failure is thrown again under its own title, which sets it apart from errors of
    // the insert or update.
    try {
        code = products::proposeCode(c, customer);
    } catch (const DbError &e) {
        throw TitledDbError(kProductNumberingTitle, e);
    }
    if (code.isEmpty())
        throw TitledDbError(kProductNumberingTitle, products::kBlankMessage);
    const QString shortName =
        c.scalar(QStringLiteral("select 客戶簡稱 from \"客戶資料\" where 客戶代號 = ?"), {customer}).toString().trimmed();
    // The product's 刀模數/模距 are the across values, 跳模數/跳距 the around
    // ones: the order's boxes are captioned the other way round.
    c.execute(QStringLiteral("insert into \"產品資料\" (產品代號, 產品名稱, 售價, 單位, 成品規格, 客戶代號, 客戶簡稱, "
                             "刀模編號, 尺寸1, 尺寸2, 色數, 模數, 刀模數, 跳模數, 模距, 跳距) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {code, text("品名"), number("單價"), text("單位"), text("成品尺寸"), customer, shortName,
               text("刀模編號"), number("刀模尺寸1"), number("刀模尺寸2"), number("顏色"), number("模數"),
               number("跳模數"), number("刀模數"), number("上下模距"), number("刀距")});
    // The code written here is also what makes a later conversion of the stored order refuse at
    // the first check.
    c.execute(QStringLiteral("update \"訂單資料\" set 產品代號 = ? where 工單單號 = ?"), {code, text("工單單號")});
    t.commit();
    return code;
}

std::optional<DeliveryStatus> deliveryStatus(const QString &number)
{
    const QString key = number.trimmed();
    db::Connection c;
    const RowArray row = c.select(QStringLiteral("select 送清, 完工日期 from \"訂單資料\" where 工單單號 = ?"), {key});
    // An unknown order gives no status at all, which differs from a known order without notes,
    // whose status is returned.
    if (row.rowCount() == 0)
        return std::nullopt;
    DeliveryStatus s;
    s.delivered = row.text(0, 0);
    s.completed = row.text(1, 0);
    s.newestNote = newestDelivery(c, key);
    return s;
}

std::optional<DeliveryHandoff> deliveryHandoff(const QString &number)
{
    const std::optional<DeliveryStatus> s = deliveryStatus(number);
    if (!s)
        return std::nullopt;
    DeliveryHandoff h;
    h.workOrder = number.trimmed();
    // Only an order marked Y hands over its newest note; otherwise openNote keeps its default,
    // even when a partial delivery already has a note.
    if (s->delivered == QLatin1String("Y"))
        h.openNote = s->newestNote;
    return h;
}

}  // namespace orders
