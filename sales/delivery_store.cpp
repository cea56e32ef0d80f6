#include "sales/delivery_store.h"

#include <QSet>
#include <QSqlQuery>

#include <memory>

#include "core/numbering.h"
#include "core/print_work.h"
#include "core/roc_dates.h"
#include "core/store_error.h"
#include "core/stored_record_check.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "invoices/invoiced_note.h"
#include "stock/product_stock.h"

namespace deliveries {

using docstore::columnList;
using docstore::storableRow;
using docstore::storableText;

namespace {

const QStringList kHeaderNumbers = columnList("合計 稅額 總計");
const QStringList kLineNumbers = columnList("數量 備品 單價 小計 原數量 原備品 另計序");

// The note as the store writes it: texts trimmed, numbers read from the
// cells' texts, the driver named after the salesman as the note prints it.
Document normalized(const Document &given)
{
    Document doc;
    doc.header = storableRow(given.header, headerColumns(), kHeaderNumbers);
    if (given.header.contains(kShownInvoiceNumber))
        doc.header.insert(kShownInvoiceNumber, storableText(given.header.value(kShownInvoiceNumber)));
    doc.header.insert(QStringLiteral("司機"), doc.header.value(QStringLiteral("業務員名稱")));
    doc.header.insert(QStringLiteral("請款年月"), PadRocDateText(doc.header.value(QStringLiteral("請款年月")).toString(), 5));
    for (const QVariantMap &line : given.lines) {
        QVariantMap out = storableRow(line, lineColumns(), kLineNumbers);
        // Every stored line is as saved; its stock-out number is settled by
        // the effects, which know the stored rows.
        out.insert(QStringLiteral("原資料"), QStringLiteral("Y"));
        out.insert(QStringLiteral("原數量"), out.value(QStringLiteral("數量")));
        out.insert(QStringLiteral("原備品"), out.value(QStringLiteral("備品")));
        doc.lines << out;
    }
    return doc;
}

// The checks of the form, made again whoever calls, in the form's order.
void check(const Document &doc)
{
    const QString month = doc.header.value(QStringLiteral("請款年月")).toString();
    if (doc.header.value(QStringLiteral("客戶代號")).toString().isEmpty() || month.isEmpty())
        throw DbError(kBlankMessage);
    if (CheckRocDate(month + QStringLiteral("01")) != 0)
        throw DbError(kBillingMonthMessage);
}

// The marks of a list of `count` bound values.
QString valueMarks(qsizetype count)
{
    QStringList out;
    for (qsizetype i = 0; i < count; ++i)
        out << QStringLiteral("?");
    return out.join(QLatin1Char(','));
}

// The orders the note's lines name, each once, as read trimmed. They are
// bound as values: an order number compared with a trimmed text would be
// compared as text on a server, case-sensitive and past the key's index.
QVariantList namedOrders(const QStringList &trimmed)
{
    QVariantList out;
    QSet<QString> seen;
    for (const QString &order : trimmed)
        if (!order.isEmpty() && !seen.contains(order)) {
            seen.insert(order);
            out << order;
        }
    return out;
}

// 送清 of `orders` from every delivery line that names them, the note's
// own lines left out when `without` is set (Mend 26); with `date`, an empty
// completion date of the orders among `dated` takes it, in the same write.
void recomputeDelivered(db::Connection &c, const QVariantList &orders, const QString &without,
                        const QVariantList &dated = {}, const QString &date = QString())
{
    if (orders.isEmpty())
        return;
    QString completion;
    QVariantList params{without};
    if (!dated.isEmpty()) {
        completion = QStringLiteral(", 完工日期 = case when coalesce(完工日期, '') = '' and 工單單號 in (%1) then ? "
                                    "else 完工日期 end")
                         .arg(valueMarks(dated.size()));
        params << dated << date;
    }
    c.execute(QStringLiteral("update \"訂單資料\" set 送清 = case when exists (select 1 from \"送貨明細資料\" l "
                             "where l.工單單號 = \"訂單資料\".工單單號 and trim(l.送清) = 'Y' and l.送貨單號 <> ?) "
                             "then 'Y' else 'N' end%1 where 工單單號 in (%2)")
                  .arg(completion, valueMarks(orders.size())),
              params + orders);
}

// An invoice on paper that is not void (作廢 not "Y"): a legal document
// naming the note, which stands as printed until the invoice is voided.
const QString kValidPrintedInvoice = QStringLiteral("trim(列印) = 'Y' and coalesce(作廢, '') <> 'Y'");

// What the stored note did, read before it is undone: the stock its
// stock-out rows took (product, quantity) and the orders its lines name;
// for a save, the valid printed invoices naming it.
struct StoredEffects {
    QList<std::pair<QString, double>> taken;
    QStringList orders;
    QStringList printedInvoices;
};

StoredEffects readStored(db::Connection &c, const QString &number, bool withPrintedInvoices = false)
{
    // The stock its rows took and the orders its lines name, in one read.
    QString sql = QStringLiteral("select 0, trim(產品代號), 原出庫數量 from \"產品出庫資料\" where 送貨單號 = ? "
                                 "union all select 1, trim(工單單號), 0 from \"送貨明細資料\" where 送貨單號 = ?");
    QVariantList params{number, number};
    if (withPrintedInvoices) {
        sql += QStringLiteral(" union all select 2, trim(發票號碼), 0 from \"發票列印作業\" where 送貨單號 = ? and ")
               + kValidPrintedInvoice;
        params << number;
    }
    const RowArray q = c.select(sql, params);
    StoredEffects out;
    for (int i = 0; i < q.rowCount(); ++i) {
        switch (q(0, i).toInt()) {
        case 0:
            out.taken.append({q(1, i).toString(), q(2, i).toDouble()});
            break;
        case 1:
            out.orders << q(1, i).toString();
            break;
        default:
            out.printedInvoices << q(1, i).toString();
        }
    }
    out.printedInvoices.sort(Qt::CaseInsensitive);
    return out;
}

// What the stored note did is undone: the stock its stock-out rows took goes
// back and those rows reflect nothing more until the save applies them again
// (or the delete removes them); its orders are delivered only by other notes.
void undoNote(db::Connection &c, const QString &number)
{
    const StoredEffects stored = readStored(c, number);
    stock::moveProductStocks(c, stored.taken);
    c.execute(QStringLiteral("update \"產品出庫資料\" set 出庫數量 = 0, 原出庫數量 = 0 where 送貨單號 = ?"), {number});
    recomputeDelivered(c, namedOrders(stored.orders), number);
}

// `count` free issue numbers of the month, from its greatest numbers: the
// next one, then the following free serials (the transaction holds the
// write lock).
QStringList issueNumbers(db::Connection &c, int count)
{
    if (count <= 0)
        return {};
    const QString month = TodayRoc().left(5);
    return NextSerialNumbers(SerialKeys(c, stock::kIssueTable, stock::kIssueNumber, month, 4), month, 4, count);
}

// What a save knows before its effects are applied, so that they take few
// round trips on a server: the stored note's effects it did not undo yet
// (its stock is put back in the same write that takes the new, its orders'
// flags recomputed with the new ones') and the products the note names.
struct Pending {
    StoredEffects stored;
    QStringList products;
};

// The stored note's effects: each line takes 數量 + 備品 from its product's
// stock and has a stock-out row (extra-charge lines too: the row records
// what left with the note); the rows of lines no longer on the note go; the
// orders get their flag and an empty completion date. Refused before any of
// them when a line bills an extra charge that another stored note's line
// bills, or that another of its own lines bills: run on the note as just
// written, inside the save's transaction, so a note another workstation
// saved meanwhile is seen.
void applyNote(db::Connection &c, const QString &number, const Pending &pending = {})
{
    // The header, the lines, the note's stock-out rows, a charge billed
    // elsewhere and the stock of the products it moves, in one read: (kind,
    // 序, four texts, two numbers).
    QVariantList params{number, number, number, number};
    QString sql = QStringLiteral(
        "select 0, 0, 送貨日期, 客戶代號, null, null, null, null from \"送貨資料\" where 送貨單號 = ? "
        "union all select 1, 序, trim(工單單號), trim(印件代號), trim(印件名稱), trim(出庫單號), 數量, 備品 "
        "from \"送貨明細資料\" where 送貨單號 = ? "
        "union all select 2, 0, 出庫單號, null, null, null, null, null from \"產品出庫資料\" where 送貨單號 = ? "
        "union all select 4, 0, b.*, null, null, null from (select trim(l.另計工單單號), trim(l.印件名稱), "
        "trim(o.送貨單號) from \"送貨明細資料\" l join \"送貨明細資料\" o on o.另計工單單號 = l.另計工單單號 "
        "and o.另計序 = l.另計序 and (o.送貨單號 <> l.送貨單號 or o.序 <> l.序) "
        "where l.送貨單號 = ? and l.另計工單單號 <> '' order by l.序, o.送貨單號 limit 1) b");
    QStringList asked;
    for (const QString &product : pending.products)
        if (!product.isEmpty() && !asked.contains(product))
            asked << product;
    for (const auto &[product, quantity] : pending.stored.taken)
        if (!product.isEmpty() && !asked.contains(product))
            asked << product;
    if (!asked.isEmpty()) {
        const QString stocks = stock::stocksSelect(asked, params);
        sql += QStringLiteral(" union all select 3, 0, s.*, null, null, null, null from (%1) s").arg(stocks);
    }
    const RowArray q = c.select(sql + QStringLiteral(" order by 1, 2"), params);

    struct Line {
        int seq;
        QString order, product, name, stockOut;
        double quantity, spares;
    };
    QList<Line> lines;
    QSet<QString> own;
    RowArray stocks(2, 0);
    bool stored = false;
    QString date, customer;
    for (int i = 0; i < q.rowCount(); ++i) {
        switch (q(0, i).toInt()) {
        case 0:
            stored = true;
            date = q(2, i).toString().trimmed();
            customer = q(3, i).toString().trimmed();
            break;
        case 1:
            lines << Line{q(1, i).toInt(), q(2, i).toString(), q(3, i).toString(), q(4, i).toString(),
                          q(5, i).toString(), q(6, i).toDouble(), q(7, i).toDouble()};
            break;
        case 2:
            own.insert(q(2, i).toString());
            break;
        case 4: {
            const QString order = q(2, i).toString(), charge = q(3, i).toString(), other = q(4, i).toString();
            throw DbError(other.compare(number, Qt::CaseInsensitive) == 0 ? chargeTwiceText(order, charge)
                                                                          : chargeBilledText(order, charge, other));
        }
        default:
            stocks.appendRow({q(2, i), q(3, i)});
        }
    }
    if (!stored)
        return;
    const QString remark = QStringLiteral("送貨單號: ") + number;

    // Which lines keep their row is settled first, so that the new rows'
    // numbers, the rows and the stock moves go a statement for many lines
    // (a statement a line costs a round trip each on a server). A line
    // keeps its row while that row is this note's; a row that is gone (or
    // another note's) is made again, so the stock taken is always on record
    // and put back by the next save (Mend 5).
    QStringList used, kept;
    int fresh = 0;
    for (const Line &line : lines) {
        const bool keeps = !line.stockOut.isEmpty() && own.contains(line.stockOut) && !used.contains(line.stockOut);
        kept << (keeps ? line.stockOut : QString());
        if (keeps)
            used << line.stockOut;
        else
            ++fresh;
    }
    const QStringList issued = issueNumbers(c, fresh);
    QVariantList newRows, keptRows, seqCases;
    QString cases;
    QList<std::pair<QString, double>> moves, back;
    for (const auto &[product, quantity] : pending.stored.taken)
        back.push_back({product, quantity});
    int next = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line &line = lines.at(i);
        const double out = line.quantity + line.spares;
        QString stockOut = kept.at(i);
        if (!stockOut.isEmpty()) {
            keptRows << stockOut << date << line.product << line.name << out << line.order << remark << out;
        } else {
            stockOut = issued.at(next++);
            newRows << stockOut << date << line.product << line.name << out << line.order << remark << out << number
                    << customer;
        }
        if (stockOut != line.stockOut) {
            cases += QStringLiteral(" when ? then ?");
            seqCases << line.seq << stockOut;
        }
        moves.push_back({line.product, -out});
    }
    // The kept rows are this note's own: rewritten several to a statement.
    docstore::updateRows(c, kStockOutTable, kNumber, stock::kIssueNumber, number,
                         docstore::columnList("出庫日期 產品代號 產品名稱 出庫數量 工單單號 備註 原出庫數量"), keptRows);
    InsertWorkRows(c, QStringLiteral("insert into \"產品出庫資料\" (出庫單號, 出庫日期, 產品代號, 產品名稱, 出庫數量, "
                                     "工單單號, 備註, 原出庫數量, 送貨單號, 客戶代號)"),
                   10, newRows);
    if (!seqCases.isEmpty()) {
        QVariantList seqs;
        QStringList marks;
        for (qsizetype i = 0; i < seqCases.size(); i += 2) {
            seqs << seqCases.at(i);
            marks << QStringLiteral("?");
        }
        c.execute(QStringLiteral("update \"送貨明細資料\" set 出庫單號 = case 序%1 else 出庫單號 end "
                                 "where 送貨單號 = ? and 序 in (%2)")
                      .arg(cases, marks.join(QLatin1Char(','))),
                  seqCases + QVariantList{number} + seqs);
    }
    // The stored note's stock back, then the note's taken: one write.
    stock::moveProductStocks(c, {back, moves}, asked, stocks);
    // Rows of lines removed from the note; their stock went back above.
    QVariantList gone;
    for (const QString &row : own)
        if (!used.contains(row))
            gone << row;
    for (qsizetype from = 0; from < gone.size(); from += docstore::kValuesPerStatement) {
        const QVariantList part = gone.mid(from, docstore::kValuesPerStatement);
        c.execute(QStringLiteral("delete from \"產品出庫資料\" where 出庫單號 in (%1)").arg(valueMarks(part.size())), part);
    }

    // The orders the note named before and names now, in one write; only
    // those it names now take its date.
    QStringList named;
    for (const Line &line : lines)
        named << line.order;
    const QVariantList orders = namedOrders(named);
    recomputeDelivered(c, namedOrders(pending.stored.orders + named), QString(), orders, date);
}

// Kept from the written delete: money received keeps its receivable. Money
// is received while the note's amount or a write-off line naming it applies
// something at four decimals; lines of 0 go with the note.
void guardDelete(db::Connection &c, const QString &number)
{
    if (vb::RoundHalfAway(ValueNumber(c.scalar(QStringLiteral("select 已收金額 from \"送貨資料\" where 送貨單號 = ?"),
                                               {number})),
                          4)
            != 0
        || c.scalar(QStringLiteral("select 1 from \"收款銷帳明細\" where 送貨單號 = ? and (round(coalesce(本次沖帳, 0), 4) "
                                   "<> 0 or round(coalesce(折讓金額, 0), 4) <> 0) limit 1"),
                    {number})
               .isValid())
        throw DbError(kReceivedRefusal);
}

DocumentStoreSpec makeSpec()
{
    DocumentStoreSpec s;
    s.table = kTable;
    s.keyColumn = kNumber;
    s.columns = headerColumns();
    s.numericColumns = kHeaderNumbers;
    s.requiredColumns = {{QStringLiteral("客戶代號"), kBlankMessage}, {QStringLiteral("請款年月"), kBlankMessage}};
    s.dateColumns = {{kDate, kDateMessage}};
    s.dateColumn = kDate;
    s.lineTable = kLineTable;
    s.lineKeyColumn = kNumber;
    s.lineColumns = lineColumns();
    s.lineNumericColumns = kLineNumbers;
    // The month's next number, from its greatest numbers rather than every
    // number of the month.
    s.nextNumber = [](db::Connection &c, const QVariantMap &) {
        const QString month = TodayRoc().left(5);
        return NextSerialNumbers(SerialKeys(c, kTable, kNumber, month, 4), month, 4, 1).value(0);
    };
    s.numberWidth = 9;
    for (const QString &table :
         {QStringLiteral("收款銷帳明細"), kStockOutTable, QStringLiteral("發票列印作業")})
        s.renameCascade.push_back({table, kNumber, {}, false});
    // A box left as shown never writes over a number invoice printing
    // stored meanwhile (Mend 5).
    s.keptOnEdit = {{QStringLiteral("發票號碼"), kShownInvoiceNumber}};
    // Set by the store: the stock-out row of each line, what it last took,
    // and the driver named after the salesman.
    s.notCompared = columnList("出庫單號 原資料 原數量 原備品 司機");
    s.undoEffects = undoNote;
    s.applyEffects = [](db::Connection &c, const QString &number) { applyNote(c, number); };
    s.deleteGuard = guardDelete;
    s.deleteAlso = {{kStockOutTable, kNumber}, {QStringLiteral("送貨資料報表"), kNumber},
                    {QStringLiteral("收款銷帳明細"), kNumber}};
    s.duplicateText = kDuplicateMessage;
    s.emptyKeyText = kBlankNumberMessage;
    s.numberingErrorTitle = kNumberingTitle;
    return s;
}

}  // namespace

const QStringList &headerColumns()
{
    static const QStringList cols = columnList("送貨單號 送貨日期 客戶代號 統一編號 發票號碼 送貨地址 聯絡電話 請款年月 "
                                          "備註1 備註2 備註3 備註4 合計 稅額 總計 業務員代號 業務員名稱 司機");
    return cols;
}

const QStringList &lineColumns()
{
    static const QStringList cols = columnList("工單單號 印件代號 印件名稱 數量 單位 備品 單價 小計 送清 備註 原資料 "
                                               "原數量 原備品 出庫單號 另計工單單號 另計序");
    return cols;
}

const DocumentStore &store()
{
    static const DocumentStore s(makeSpec());
    return s;
}

QString nextNumber() { return docstore::nextNumber(store().definition(), {}); }

QString printedInvoiceChangeRefusal(const QStringList &invoices)
{
    return QStringLiteral("此送貨單的發票 %1 已列印, 明細及金額不可修改, 請先作廢發票!").arg(invoices.join(QStringLiteral("、")));
}

namespace {

// While a valid printed invoice names the stored note, the save changes
// its remarks and the rest of its header, never its lines or amounts
// (Mend 40). Called with the stored note not yet rewritten.
void refuseChangeWhileInvoicePrinted(db::Connection &c, const QString &number, const Document &doc,
                                     const QStringList &invoices)
{
    if (invoices.isEmpty())
        return;
    try {
        recordcheck::refuseIfOvertaken(c, invoices::invoicedNoteShape(), number, doc);
    } catch (const RecordOvertaken &) {
        // The stored note is the one this save found; what differs is the save's own change.
        throw TitledDbError(QStringLiteral("警告"), DbError(printedInvoiceChangeRefusal(invoices)), vbExclamation);
    }
}

}  // namespace

QString save(const Document &given, const SaveRequest &request)
{
    const Document doc = normalized(given);
    check(doc);
    // The stored note is only read when it is undone: its stock goes back in
    // the write that takes the new, its orders' flags are recomputed with
    // the new ones' (its stock-out rows are rewritten or deleted by then).
    auto pending = std::make_shared<Pending>();
    for (const QVariantMap &line : doc.lines)
        pending->products << line.value(QStringLiteral("印件代號")).toString();
    DocumentStoreSpec s = store().definition();
    s.undoEffects = [pending, &doc](db::Connection &c, const QString &number) {
        pending->stored = readStored(c, number, true);
        refuseChangeWhileInvoicePrinted(c, number, doc, pending->stored.printedInvoices);
    };
    s.applyEffects = [pending](db::Connection &c, const QString &number) { applyNote(c, number, *pending); };
    return docstore::save(s, doc, request);
}

namespace {

// A printed invoice stays a legal document naming the note (Mend 40); an
// unprinted or void one only loses its link.
void refuseWhilePrintedInvoice(db::Connection &c, const QString &number)
{
    if (c.scalar(QStringLiteral("select 1 from \"發票列印作業\" where 送貨單號 = ? and ") + kValidPrintedInvoice
                     + QStringLiteral(" limit 1"),
                 {number})
            .isValid())
        throw TitledDbError(QStringLiteral("警告"), DbError(kPrintedInvoiceRefusal), vbExclamation);
}

}  // namespace

void remove(const QString &number, const Document *shown)
{
    // Only a delete cuts the invoice's link; an edit keeps it.
    DocumentStoreSpec s = store().definition();
    s.undoEffects = [](db::Connection &c, const QString &n) {
        undoNote(c, n);
        c.execute(QStringLiteral("update \"發票列印作業\" set 送貨單號 = '' where 送貨單號 = ?"), {n});
    };
    s.deleteGuard = [guard = s.deleteGuard](db::Connection &c, const QString &n) {
        refuseWhilePrintedInvoice(c, n);
        if (guard)
            guard(c, n);
    };
    docstore::remove(s, number, shown);
}

std::optional<OrderForNote> undeliveredOrder(const QString &number)
{
    const RowArray rows = db::select(
        QStringLiteral("select 訂單資料.工單單號, 訂單資料.產品代號, 訂單資料.品名, 訂單資料.數量, 訂單資料.單價, "
                       "訂單資料.單位, 訂單資料.印刷車數, 訂單資料.客戶代號, 客戶資料.客戶簡稱, 客戶資料.電話1, "
                       "客戶資料.統一編號, 客戶資料.發票稅率, 客戶資料.結帳日, 客戶資料.通訊地址, 客戶資料.送貨地址1, "
                       "客戶資料.送貨地址2, 客戶資料.送貨地址3, 客戶資料.業務員代號, 客戶資料.業務員名稱 "
                       "from 客戶資料 inner join 訂單資料 on 客戶資料.客戶代號 = 訂單資料.客戶代號 "
                       "where 訂單資料.工單單號 = ? and (訂單資料.送清 = 'N' or 訂單資料.送清 = '' or 訂單資料.送清 is null)"),
        {number});
    if (rows.rowCount() == 0)
        return std::nullopt;
    const auto t = [&rows](int col) { return TrimmedValueText(rows(col, 0)); };
    OrderForNote o{t(0), t(1), t(2), t(3), t(4), t(5), t(6), t(7), t(8), t(9), t(10), t(11), t(12), {}, t(17), t(18)};
    for (int col = 13; col <= 16; ++col)
        if (!t(col).isEmpty())
            o.addresses << t(col);
    return o;
}

QString chargeBilledText(const QString &order, const QString &charge, const QString &note)
{
    return QStringLiteral("工單 %1 的另計「%2」已在送貨單 %3 請款, 不可重複請款!").arg(order, charge, note);
}

QString chargeTwiceText(const QString &order, const QString &charge)
{
    return QStringLiteral("工單 %1 的另計「%2」在此送貨單中重複, 不可重複請款!").arg(order, charge);
}

QString unbilledChargeCondition(const QString &alias, const NoteCharges &scope, QVariantList &params)
{
    // A scalar subquery, looked up in the charge index for each charge: as
    // an exists the server plans an anti join over every line of every
    // note, sorted or hashed before the first row. The "> ''" keeps the
    // lines that bill no charge (most of them) out of its estimate.
    QString out = QStringLiteral("(select b.送貨單號 from \"送貨明細資料\" b where b.另計工單單號 > '' "
                                 "and b.另計工單單號 = %1.工單單號 and b.另計序 = %1.序 and b.送貨單號 <> ? "
                                 "limit 1) is null")
                      .arg(alias);
    params << vb::Trim(scope.note);
    for (const ChargeKey &k : scope.onScreen) {
        if (vb::Trim(k.order).isEmpty())
            continue;
        out += QStringLiteral(" and not (%1.工單單號 = ? and %1.序 = ?)").arg(alias);
        params << vb::Trim(k.order) << k.sequence;
    }
    return out;
}

QList<ExtraCharge> extraCharges(const QString &number, const NoteCharges &scope)
{
    QVariantList params{vb::Trim(number)};
    const QString unbilled = unbilledChargeCondition(QStringLiteral("c"), scope, params);
    const RowArray rows = db::select(
        QStringLiteral("select 內容, 數量, 單價, 金額, 序 from 訂單另計1 c where 工單單號 = ? and %1 order by 序").arg(unbilled),
        params);
    QList<ExtraCharge> out;
    for (int i = 0; i < rows.rowCount(); ++i)
        out << ExtraCharge{TrimmedValueText(rows(0, i)), TrimmedValueText(rows(1, i)), TrimmedValueText(rows(2, i)),
                           TrimmedValueText(rows(3, i)), int(ValueNumber(rows(4, i)))};
    return out;
}

}  // namespace deliveries
