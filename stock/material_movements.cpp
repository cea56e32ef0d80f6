#include "stock/material_movements.h"

#include <QDate>
#include <QHash>
#include <QSqlQuery>

#include "core/roc_dates.h"
#include "core/store_error.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "stock/material_stock.h"

namespace materialdocs {

using docstore::columnList;
using docstore::storableRow;
using docstore::storableText;

namespace {

const QStringList kReceiptNumbers = columnList("數量 單價 小計 採購序");
const QStringList kIssueNumbers = columnList("數量 原出庫數量");

const QString &purchaseNo() { static const QString s = QStringLiteral("採購單號"); return s; }

// 入清 and 已入數量 of the purchase lines the stored receipt `number` names,
// from every stored receipt line naming them, the receipt's own left out
// when `without` is set.
void recomputePurchaseLines(db::Connection &c, const QString &number, const QString &order, const QString &without)
{
    if (order.isEmpty())
        return;
    const QString naming = QStringLiteral(
        "from \"物料入庫明細\" d join \"物料入庫資料\" h on h.入庫單號 = d.入庫單號 "
        "where h.採購單號 = \"採購明細資料\".採購單號 and d.採購序 = \"採購明細資料\".序 and h.入庫單號 <> ?");
    c.execute(QStringLiteral("update \"採購明細資料\" set "
                             "入清 = case when exists (select 1 %1 and trim(d.入清) = 'Y') then 'Y' else 'N' end, "
                             "已入數量 = coalesce((select sum(d.數量) %1), 0) "
                             "where 採購單號 = ? and 序 in (select 採購序 from \"物料入庫明細\" where 入庫單號 = ?)")
                  .arg(naming),
              {without, without, order, number});
}

// What a receipt owes is fixed by its save: the vendor of its order and that
// vendor's rate at the time. A later save changes them only when its order
// now names another vendor; a receipt whose order is gone keeps them.
void fixPayable(db::Connection &c, const QString &number)
{
    // One statement: an order that names another vendor (or a receipt not
    // fixed yet) takes its order's vendor and rate; a receipt not fixed yet
    // whose order is gone keeps its vendor at rate 0.
    const QString ordered = QStringLiteral(
        "exists (select 1 from \"採購資料\" p where p.採購單號 = \"物料入庫資料\".採購單號 "
        "and (\"物料入庫資料\".發票稅率 is null or p.廠商代號 <> \"物料入庫資料\".廠商代號))");
    c.execute(QStringLiteral(
                  "update \"物料入庫資料\" set "
                  "廠商代號 = case when %1 then (select p.廠商代號 from \"採購資料\" p "
                  "where p.採購單號 = \"物料入庫資料\".採購單號) else coalesce(廠商代號, '') end, "
                  "發票稅率 = case when %1 then coalesce((select v.發票稅率 from \"採購資料\" p join \"廠商資料\" v "
                  "on v.廠商代號 = p.廠商代號 where p.採購單號 = \"物料入庫資料\".採購單號), 0) else 0 end "
                  "where 入庫單號 = ? and (發票稅率 is null or %1)")
                  .arg(ordered),
              {number});
}

// The materials the lines name, in their order, as the stock moves take them.
QList<stock::MaterialMove> materialsOf(const QList<QVariantMap> &lines)
{
    QList<stock::MaterialMove> out;
    for (const QVariantMap &line : lines)
        out << stock::MaterialMove{storableText(line.value(QStringLiteral("物料代號"))),
                                   storableText(line.value(QStringLiteral("規格"))), ValueNumber(line.value(QStringLiteral("數量")))};
    return out;
}

// Every line names a material by its code and 規格, and a receipt line's
// 採購序 (when it has one) a line of the receipt's order: else the first
// line that does not is refused. One read of the materials, one of the
// order's lines.
void checkLines(db::Connection &c, Kind kind, const Document &doc)
{
    const QList<std::optional<double>> stocks = stock::materialStocks(c, materialsOf(doc.lines));
    QList<double> named;
    if (kind == Kind::Receipt) {
        QVariantList params{storableText(doc.header.value(purchaseNo()))};
        QList<double> seqs;
        for (const QVariantMap &line : doc.lines)
            if (const double seq = ValueNumber(line.value(QStringLiteral("採購序"))); seq != 0 && !seqs.contains(seq))
                seqs << seq;
        if (!seqs.isEmpty()) {
            for (double seq : seqs)
                params << seq;
            const RowArray found = c.select(QStringLiteral("select 序 from \"採購明細資料\" where 採購單號 = ? and 序 in (%1)")
                                                .arg(QStringList(seqs.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                                            params);
            for (qint64 r = 0; r < found.rowCount(); ++r)
                named << found(0, r).toDouble();
        }
    }
    for (int i = 0; i < doc.lines.size(); ++i) {
        if (!stocks.value(i))
            throw LineRefusal(i + 1, lineMaterialMessage(i + 1), QStringLiteral("警告"), vbExclamation);
        if (kind != Kind::Receipt)
            continue;
        const double seq = ValueNumber(doc.lines[i].value(QStringLiteral("採購序")));
        if (seq != 0 && !named.contains(seq))
            throw LineRefusal(i + 1, lineOrderMessage(i + 1), QStringLiteral("警告"), vbExclamation);
    }
}

// Moves the stock of every stored line of the document by its quantity,
// in the direction given. Returns a receipt's order number (trimmed; empty
// for an issue), read with the lines: one round trip on a server.
QString moveStoredStock(db::Connection &c, const Names &n, const QString &number, double sign)
{
    const bool receipt = n.table == names(Kind::Receipt).table;
    QString sql = QStringLiteral("select 0, trim(coalesce(物料代號, '')), trim(coalesce(規格, '')), 數量, 序 from %1 where %2 = ?")
                      .arg(n.lineTable, n.number);
    QVariantList params{number};
    if (receipt) {
        sql += QStringLiteral(" union all select 1, trim(coalesce(採購單號, '')), '', 0, 0 from \"物料入庫資料\" where 入庫單號 = ?");
        params << number;
    }
    const RowArray lines = c.select(sql + QStringLiteral(" order by 1, 5"), params);
    QList<stock::MaterialMove> moves;
    QString order;
    for (qint64 r = 0; r < lines.rowCount(); ++r) {
        if (lines(0, r).toInt() == 1)
            order = lines(1, r).toString();
        else
            moves << stock::MaterialMove{lines(1, r).toString(), lines(2, r).toString(), sign * lines(3, r).toDouble()};
    }
    stock::moveMaterialStocks(c, moves);
    return order;
}

// Paid while the receipt's amount or a payment line naming it applies
// something at four decimals; lines of 0 go with the receipt.
void guardPaid(db::Connection &c, const QString &number)
{
    const bool paid =
        vb::RoundHalfAway(
            ValueNumber(c.scalar(QStringLiteral("select 已付金額 from \"物料入庫資料\" where 入庫單號 = ?"), {number})), 4)
            != 0
        || c.scalar(QStringLiteral("select 1 from \"付款銷帳明細\" where 入庫單號 = ? and (round(coalesce(本次沖帳, 0), 4) "
                                   "<> 0 or round(coalesce(折讓金額, 0), 4) <> 0) limit 1"),
                    {number})
               .isValid();
    if (paid)
        throw TitledDbError(QStringLiteral("警告"), DbError(kPaidRefusal), vbExclamation);
}

Names makeNames(Kind kind)
{
    if (kind == Kind::Receipt)
        return {QStringLiteral("物料入庫資料"),   QStringLiteral("物料入庫明細"),
                QStringLiteral("入庫單號"),       QStringLiteral("入庫日期"),
                QStringLiteral("物料入庫明細報表"), QStringLiteral("入庫"),
                QStringLiteral("盤盈"),           QStringLiteral("「入庫單號」欄位不可為空白!"),
                QStringLiteral("「入庫日期」日期輸入錯誤!"), QStringLiteral("入庫單號重複!"),
                QStringLiteral("取得入庫單號流水號錯誤")};
    return {QStringLiteral("物料出庫資料"),   QStringLiteral("物料出庫明細"),
            QStringLiteral("出庫單號"),       QStringLiteral("出庫日期"),
            QStringLiteral("物料出庫明細報表"), QStringLiteral("領料"),
            QStringLiteral("盤損"),           QStringLiteral("「出庫單號」欄位不可為空白!"),
            QStringLiteral("「出庫日期」日期輸入錯誤!"), QStringLiteral("出庫單號重複!"),
            QStringLiteral("取得出庫單號流水號錯誤")};
}

DocumentStoreSpec makeSpec(Kind kind)
{
    const Names &n = names(kind);
    const bool receipt = kind == Kind::Receipt;
    DocumentStoreSpec s;
    s.table = n.table;
    s.keyColumn = n.number;
    s.columns = headerColumns(kind);
    if (receipt)
        s.numericColumns = {QStringLiteral("合計")};
    s.dateColumns = {{n.date, n.dateMessage}};
    s.dateColumn = n.date;
    s.lineTable = n.lineTable;
    s.lineKeyColumn = n.number;
    s.lineColumns = lineColumns(kind);
    s.lineNumericColumns = receipt ? kReceiptNumbers : kIssueNumbers;
    // Today's month, whatever the document date says.
    s.numberPrefix = [](const QVariantMap &) { return TodayRoc().left(5); };
    s.serialWidth = 4;
    s.numberWidth = 10;
    const double in = receipt ? 1 : -1;
    s.undoEffects = [kind, in](db::Connection &c, const QString &number) {
        const QString order = moveStoredStock(c, names(kind), number, -in);
        if (kind == Kind::Receipt)
            recomputePurchaseLines(c, number, order, number);
    };
    s.applyEffects = [kind, in](db::Connection &c, const QString &number) {
        const QString order = moveStoredStock(c, names(kind), number, in);
        if (kind == Kind::Receipt) {
            recomputePurchaseLines(c, number, order, QString());
            fixPayable(c, number);
        }
    };
    if (receipt) {
        // Payment lines follow a renumbered receipt.
        s.renameCascade = {KeyCopyTable{QStringLiteral("付款銷帳明細"), n.number, {}, false}};
        s.deleteGuard = guardPaid;
    } else {
        s.checkBeforeSave = [](db::Connection &c, const Document &doc) {
            const QList<int> rows = shortRows(c, doc.lines);
            if (!rows.isEmpty())
                throw TitledDbError(QStringLiteral("警告"), DbError(shortRowMessage(rows.first())), vbExclamation);
        };
    }
    // A line naming no material (or no line of its order) is refused before the stock is checked.
    s.checkBeforeSave = [kind, stockCheck = s.checkBeforeSave](db::Connection &c, const Document &doc) {
        checkLines(c, kind, doc);
        if (stockCheck)
            stockCheck(c, doc);
    };
    s.deleteAlso = {{n.slipTable, n.number}};
    if (receipt)
        s.deleteAlso.push_back({QStringLiteral("付款銷帳明細"), n.number});
    s.duplicateText = n.duplicateMessage;
    s.emptyKeyText = n.blankNumberMessage;
    s.numberingErrorTitle = n.numberingTitle;
    return s;
}

// The document as the store writes it: texts trimmed, numbers read from the
// cells' texts, a receipt's total the sum of its lines, an issue's lines
// marked stored with the quantity they take.
Document normalized(Kind kind, const Document &given)
{
    const bool receipt = kind == Kind::Receipt;
    const QStringList &lineNumbers = receipt ? kReceiptNumbers : kIssueNumbers;
    Document doc;
    doc.header = storableRow(given.header, headerColumns(kind));
    double total = 0;
    for (const QVariantMap &line : given.lines) {
        QVariantMap out = storableRow(line, lineColumns(kind), lineNumbers);
        if (receipt) {
            total += out.value(QStringLiteral("小計")).toDouble();
        } else {
            out.insert(QStringLiteral("原資料"), QStringLiteral("Y"));
            out.insert(QStringLiteral("原出庫數量"), out.value(QStringLiteral("數量")));
        }
        doc.lines << out;
    }
    if (receipt) {
        doc.header.insert(QStringLiteral("合計"), vb::RoundHalfAway(total, 0));
        const QString month = PadRocDateText(doc.header.value(QStringLiteral("付款年月")).toString(), 5);
        doc.header.insert(QStringLiteral("付款年月"), month);
    }
    return doc;
}

// The receipt's own checks, in the form's order after the number and date.
void checkReceipt(const Document &doc)
{
    const QString month = doc.header.value(QStringLiteral("付款年月")).toString();
    if (!month.isEmpty() && CheckRocDate(month + QStringLiteral("01")) != 0)
        throw DbError(kPayMonthMessage);
    if (doc.header.value(QStringLiteral("單別")).toString() == names(Kind::Receipt).kindWord &&
        doc.header.value(purchaseNo()).toString().isEmpty())
        throw FieldRefusal(purchaseNo(), kOrderBlankMessage);
}

}  // namespace

const Names &names(Kind kind)
{
    static const Names receipt = makeNames(Kind::Receipt), issue = makeNames(Kind::Issue);
    return kind == Kind::Receipt ? receipt : issue;
}

const QStringList &headerColumns(Kind kind)
{
    static const QStringList receipt = columnList("入庫單號 單別 入庫日期 經辦代號 經辦名稱 採購單號 備註 付款年月 合計");
    static const QStringList issue = columnList("出庫單號 單別 出庫日期 經辦代號 經辦名稱 領料人代號 領料人名稱 備註");
    return kind == Kind::Receipt ? receipt : issue;
}

const QStringList &lineColumns(Kind kind)
{
    static const QStringList receipt = columnList("物料代號 物料名稱 規格 數量 單位 單價 小計 備註 採購序 入清");
    static const QStringList issue = columnList("物料代號 物料名稱 規格 數量 單位 原資料 原出庫數量");
    return kind == Kind::Receipt ? receipt : issue;
}

const DocumentStore &store(Kind kind)
{
    static const DocumentStore receipt(makeSpec(Kind::Receipt)), issue(makeSpec(Kind::Issue));
    return kind == Kind::Receipt ? receipt : issue;
}

QString nextNumber(Kind kind) { return docstore::nextNumber(store(kind).definition(), {}); }

QString save(Kind kind, const Document &given, const SaveRequest &request)
{
    const Document doc = normalized(kind, given);
    const Names &n = names(kind);
    if (doc.header.value(n.number).toString().isEmpty() && !request.keyWasProposed)
        throw DbError(n.blankNumberMessage);
    // The number and the date first, as the form checks them.
    const QString date = PadRocDateText(doc.header.value(n.date).toString(), 7);
    if (CheckRocDate(date) != 0)
        throw DbError(n.dateMessage);
    if (kind == Kind::Receipt)
        checkReceipt(doc);
    return store(kind).save(doc, request);
}

QString lineMaterialMessage(int row)
{
    return QStringLiteral("第「%1」筆明細的物料代號、規格不在物料資料中！請重新選擇物料或刪除此筆明細資料！").arg(row);
}

QString lineOrderMessage(int row)
{
    return QStringLiteral("第「%1」筆明細的採購序不在此採購單的明細中！請重新取得採購單或刪除此筆明細資料！").arg(row);
}

QString shortRowMessage(int row)
{
    return QStringLiteral("第「%1」筆明細的數量大於庫存數！請更改或刪除此筆明細資料！").arg(row);
}

QList<int> shortRows(db::Connection &c, const QList<QVariantMap> &lines)
{
    const QString codeCol = QStringLiteral("物料代號"), specCol = QStringLiteral("規格");
    // What each material would hold after every row of it, known or not.
    QHash<QString, std::optional<double>> after;
    auto keyOf = [&](const QVariantMap &l) { return storableText(l.value(codeCol)) + QChar(0x1F) + storableText(l.value(specCol)); };
    QList<QVariantMap> named;
    for (const QVariantMap &l : lines)
        if (!storableText(l.value(codeCol)).isEmpty())
            named << l;
    const QList<std::optional<double>> stocks = stock::materialStocks(c, materialsOf(named));
    for (int i = 0; i < named.size(); ++i) {
        const QString key = keyOf(named[i]);
        if (!after.contains(key))
            after.insert(key, stocks.value(i));
        if (std::optional<double> &left = after[key])
            *left -= ValueNumber(named[i].value(QStringLiteral("數量")));
    }
    QList<int> rows;
    for (int i = 0; i < lines.size(); ++i) {
        if (storableText(lines[i].value(codeCol)).isEmpty())
            continue;
        const std::optional<double> left = after.value(keyOf(lines[i]));
        // Exactly nothing left is not short.
        if (left && vb::RoundHalfAway(*left, 6) < 0)
            rows << i + 1;
    }
    return rows;
}

namespace {

// A range of a few months: its documents are few enough to gather and sort.
bool shortRange(const QString &from, const QString &to)
{
    const QDate first = DateOfRoc(from), last = DateOfRoc(to);
    return first.isValid() && last.isValid() && first.daysTo(last) <= 92;
}

}  // namespace

db::Statement queryStatement(Kind kind, int option, const QString &text, const QString &from, const QString &to)
{
    const bool receipt = kind == Kind::Receipt;
    const Names &n = names(kind);
    const QString h = n.table, d = n.lineTable;
    const QString first = from.trimmed(), last = to.trimmed();
    // A few months are gathered from the date index first and sorted: walking
    // the numbers newest first would pass every document of the other dates
    // before the list is whole. A longer range is walked in the list's order,
    // so its first screen comes at once.
    const bool gathered = shortRange(first, last);
    db::Statement s;
    if (gathered)
        s.sql = QStringLiteral("with 範圍 as materialized (select %1, %2, 經辦名稱, %3備註 from \"%4\" "
                               "where %2 between ? and ?) ")
                    .arg(n.number, n.date, receipt ? QString() : QStringLiteral("領料人名稱, "), h);
    s.sql += QStringLiteral("select %1.%3, %1.%4, %2.物料代號, %2.物料名稱, %2.規格, %2.數量, %1.經辦名稱 as %5, "
                            "%1.備註, %2.序 as 序, %1.%3 as \"H%3\" from %6 %7 join \"%2\" on %1.%3 = %2.%3 ")
                 .arg(h, d, n.number, n.date, receipt ? QStringLiteral("驗收") : QStringLiteral("經辦"),
                      gathered ? QStringLiteral("範圍 as \"%1\"").arg(h) : QStringLiteral("\"%1\"").arg(h),
                      receipt ? QStringLiteral("left") : QStringLiteral("inner"));
    const QStringList compared = {h + QLatin1Char('.') + n.number, d + QStringLiteral(".物料代號"), d + QStringLiteral(".物料名稱"),
                                  d + QStringLiteral(".規格"), h + QStringLiteral(".經辦名稱"), h + QStringLiteral(".領料人名稱")};
    if (option < 0 || option >= (receipt ? 5 : 6))
        option = 0;
    // A document's lines by 序, the hidden column before its number.
    s.order = {db::descending(-1), db::ascending(-2)};
    if (gathered) {
        // The lines of a document in their order, as the walk gives them.
        s.sql += QStringLiteral("where %1 like ?%2 order by %3.%4 desc, %5.序")
                     .arg(compared[option], kLikeEscape, h, n.number, d);
        s.params << first << last << LikeContaining(text.trimmed());
        return s;
    }
    // The dates compared as bytes, off their case-blind index: a walk in the
    // list's order is taken even with the lines' 序 in the order, never a
    // sort of the range, while a server still counts the range's rows.
    s.sql += QStringLiteral("where %1 like ?%2 and %3.%4 collate binary between ? and ? order by %3.%5 desc, %6.序")
                 .arg(compared[option], kLikeEscape, h, n.date, n.number, d);
    s.params << LikeContaining(text.trimmed()) << first << last;
    return s;
}

QList<QPair<QString, int>> queryOptions(Kind kind)
{
    QList<QPair<QString, int>> out = {{names(kind).number, 10},
                                      {QStringLiteral("物料代號"), 15},
                                      {QStringLiteral("物料名稱"), 50},
                                      {QStringLiteral("規　　格"), 20}};
    if (kind == Kind::Receipt)
        out << QPair<QString, int>{QStringLiteral("入庫驗收"), 20};
    else
        out << QPair<QString, int>{QStringLiteral("經　　辦"), 20} << QPair<QString, int>{QStringLiteral("領  料  人"), 20};
    return out;
}

}  // namespace materialdocs
