// A workstation killed at any moment (power cut, task manager) while it saves
// new customers, renames others, renames products, gives materials a new
// 規格 (carried into their receipt, issue and purchase lines), and saves new and edited
// quotations and work orders: the database stays whole, every save it
// reported is there, no rename is found half done in the tables that copy
// the code or the product's name, every quotation holds exactly the lines of
// its last save under its own number, every work order exactly the side
// records and both line lists of its last save, and every delivery note the
// lines of its last save, each with its stock-out row, the stock of its
// products and the flags of its orders following the stored lines; every
// invoice the lines of its last save, each note naming its highest valid
// invoice; every note of twenty lines with all five of its invoices or none,
// every invoice reported printed marked, the print work table in whole
// blocks of four; every
// purchase order the lines of its last save, kept lines under their 序;
// every indirect expense document the lines of its last save with its
// totals theirs, under a number of its own; every invoice register row
// under its old or its new number, never both or neither; every finished-goods receipt
// and issue as its last save or delete left it, and each product's stock
// its opening stock plus the stored receipts less the stored issues and
// delivered lines; every material receipt and issue as its last save or
// delete left it, each material's stock its opening stock plus the stored
// receipt lines less the stored issue lines, and each purchase line closed
// exactly while a stored receipt line naming it closes it.

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "platform/db/db.h"
#include "tests/harness/harness_support.h"
#include "tests/support/support.h"

namespace {

constexpr int kSeeds = 10;  // as the child's

// Each table that holds a customer code, with its own key column.
const std::vector<std::pair<QString, QString>> &copyTables()
{
    static const std::vector<std::pair<QString, QString>> t = {
        {QStringLiteral("訂單資料"), QStringLiteral("工單單號")},
        {QStringLiteral("報價資料"), QStringLiteral("報價單號")},
        {QStringLiteral("送貨資料"), QStringLiteral("送貨單號")},
        {QStringLiteral("收款銷帳資料"), QStringLiteral("銷帳單號")},
        {QStringLiteral("產品入庫資料"), QStringLiteral("入庫單號")},
        {QStringLiteral("產品出庫資料"), QStringLiteral("出庫單號")},
        {QStringLiteral("發票列印作業"), QStringLiteral("發票號碼")},
        {QStringLiteral("客戶發票登錄"), QStringLiteral("發票號碼")},
        {QStringLiteral("產品資料"), QStringLiteral("產品代號")},
    };
    return t;
}

QString keyOf(const QString &table)
{
    for (const auto &[t, key] : copyTables())
        if (t == table)
            return key;
    return {};
}

// Documents that copy a product's name, with the name's column.
const std::vector<std::pair<QString, QString>> &productNameTables()
{
    static const std::vector<std::pair<QString, QString>> t = {
        {QStringLiteral("訂單資料"), QStringLiteral("品名")},
        {QStringLiteral("產品入庫資料"), QStringLiteral("產品名稱")},
        {QStringLiteral("產品出庫資料"), QStringLiteral("產品名稱")},
    };
    return t;
}

void seedCustomers()
{
    const QStringList cols{QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱"), QStringLiteral("客戶全銜")};
    insertRow(QStringLiteral("客戶資料"), cols, {QStringLiteral("C0000"), QStringLiteral("起"), QStringLiteral("first")});
    for (int i = 0; i < kSeeds; ++i) {
        const QString code = QStringLiteral("A%1").arg(i, 6, 10, QLatin1Char('0'));
        insertRow(QStringLiteral("客戶資料"), cols, {code, QStringLiteral("簡") + code, QStringLiteral("seed%1").arg(i)});
        for (const auto &[table, key] : copyTables()) {
            QStringList c{key, QStringLiteral("客戶代號")};
            QVariantList v{QStringLiteral("K%1").arg(i), code};
            if (table == QStringLiteral("客戶發票登錄") || table == QStringLiteral("產品資料")) {
                c << QStringLiteral("客戶簡稱");
                v << QStringLiteral("簡") + code;
            }
            if (table == QStringLiteral("產品資料")) {
                c << QStringLiteral("產品名稱");
                v << QStringLiteral("品") + code;
            }
            insertRow(table, c, v);
        }
        // The seed's product K<n> is named by these documents of the seed.
        for (const auto &[table, nameColumn] : productNameTables())
            db::execute(QStringLiteral("update \"%1\" set 產品代號 = ?, \"%2\" = ? where \"%3\" = ?")
                            .arg(table, nameColumn, keyOf(table)),
                        {QStringLiteral("K%1").arg(i), QStringLiteral("品") + code, QStringLiteral("K%1").arg(i)});
    }
}

// The line tables that name a material by code and 規格, with their keys.
const std::vector<std::pair<QString, QString>> &materialLineTables()
{
    static const std::vector<std::pair<QString, QString>> t = {
        {QStringLiteral("物料入庫明細"), QStringLiteral("入庫單號")},
        {QStringLiteral("物料出庫明細"), QStringLiteral("出庫單號")},
        {QStringLiteral("採購明細資料"), QStringLiteral("採購單號")},
    };
    return t;
}

// The seeds' materials MAT<n> (code M<n>, 規格 S0), each named by one line
// K<n> of every line table.
void seedMaterials()
{
    for (int i = 0; i < kSeeds; ++i) {
        insertRow(QStringLiteral("物料資料"), {QStringLiteral("物料號碼"), QStringLiteral("物料代號"), QStringLiteral("物料名稱"), QStringLiteral("規格")},
                  {QStringLiteral("MAT%1").arg(i), QStringLiteral("M%1").arg(i), QStringLiteral("紙"), QStringLiteral("S0")});
        for (const auto &[table, key] : materialLineTables())
            insertRow(table, {key, QStringLiteral("序"), QStringLiteral("物料代號"), QStringLiteral("規格")},
                      {QStringLiteral("K%1").arg(i), 1, QStringLiteral("M%1").arg(i), QStringLiteral("S0")});
    }
}

// What the kill run's delivery notes draw on: products D1..D3 with their
// opening stock, work orders DW1..DW5.
constexpr int kOpeningStock = 100000;

void seedDeliveries()
{
    for (int i = 1; i <= 3; ++i)
        insertRow(QStringLiteral("產品資料"), {QStringLiteral("產品代號"), QStringLiteral("庫存")},
                  {QStringLiteral("D%1").arg(i), QString::number(kOpeningStock)});
    for (int i = 1; i <= 5; ++i)
        insertRow(QStringLiteral("訂單資料"), {QStringLiteral("工單單號"), QStringLiteral("送清")},
                  {QStringLiteral("DW%1").arg(i), QStringLiteral("N")});
}

// What the kill run's material receipts and issues draw on: materials
// R1..R3 (規格 A) with their opening stock, purchase order PR1 of six open
// lines.
void seedMaterialDocs()
{
    for (int i = 1; i <= 3; ++i)
        insertRow(QStringLiteral("物料資料"),
                  {QStringLiteral("物料號碼"), QStringLiteral("物料代號"), QStringLiteral("規格"), QStringLiteral("庫存")},
                  {QStringLiteral("MATR%1").arg(i), QStringLiteral("R%1").arg(i), QStringLiteral("A"),
                   QString::number(kOpeningStock)});
    insertRow(QStringLiteral("採購資料"), {QStringLiteral("採購單號")}, {QStringLiteral("PR1")});
    for (int seq = 1; seq <= 6; ++seq)
        insertRow(QStringLiteral("採購明細資料"),
                  {QStringLiteral("採購單號"), QStringLiteral("序"), QStringLiteral("物料代號"), QStringLiteral("規格"),
                   QStringLiteral("入清")},
                  {QStringLiteral("PR1"), seq, QStringLiteral("R%1").arg((seq - 1) % 3 + 1), QStringLiteral("A"),
                   QStringLiteral("N")});
}

// The period the kill run's invoices draw on: forty runs of 250.
void seedInvoiceRuns()
{
    for (int i = 0; i < 40; ++i)
        insertRow(QStringLiteral("發票月份資料"), {QStringLiteral("發票月份"), QStringLiteral("發票號碼")},
                  {QStringLiteral("1130506"), QStringLiteral("AB%1").arg(10000000 + i * 250, 8, 10, QLatin1Char('0'))});
}

struct Tally {
    int saves = 0;
    int renames = 0;
    int productNames = 0;
    int materialGrades = 0;
    int quotes = 0;
    int quoteEdits = 0;
    int quoteRenames = 0;
    int orders = 0;
    int orderEdits = 0;
    int orderRenames = 0;
    int deliveries = 0;
    int deliveryEdits = 0;
    int deliveryRenames = 0;
    int indirect = 0;
    int indirectEdits = 0;
    int indirectRenames = 0;
    int invoices = 0;
    int invoiceEdits = 0;
    int invoiceIssues = 0;
    int invoicePrints = 0;
    int purchases = 0;
    int goods = 0;
    int goodsDeletes = 0;
    int materialDocs = 0;
    int materialDeletes = 0;
    int registered = 0;
    int registerRenames = 0;
};

// A document save as the child logs it: tag, stamp, lines, number.
struct DocSave {
    QString stamp;
    QString lines;
    QString number;
};
using DocsDone = std::map<QString, DocSave>;                 // tag -> its last save done
using DocsBegun = std::map<QString, std::vector<DocSave>>;   // tag -> saves begun after it

// A stored kill-run document as its header says: number, stamp, "n=<lines>".
struct StoredDoc {
    QString number;
    QString stamp;
    QString marker;
};

// Each document the log names is found under its tag as its last reported
// save left it, or as a save begun after that (done, but killed before its
// report).
void checkReported(const std::map<QString, StoredDoc> &byTag, const DocsDone &done, const DocsBegun &begun,
                   const char *what)
{
    auto begunAs = [&](const QString &tag, const QString &stamp) {
        const auto it = begun.find(tag);
        if (it == begun.end())
            return false;
        for (const DocSave &b : it->second)
            if (b.stamp == stamp)
                return true;
        return false;
    };
    for (const auto &[tag, last] : done) {
        const auto found = byTag.find(tag);
        ASSERT_TRUE(found != byTag.end()) << "reported " << what << " missing: " << tag.toStdString();
        const StoredDoc &d = found->second;
        if (d.stamp == last.stamp) {
            EXPECT_EQ(d.number, last.number) << tag.toStdString();
            EXPECT_EQ(d.marker, QStringLiteral("n=") + last.lines) << tag.toStdString();
        } else {
            EXPECT_TRUE(begunAs(tag, d.stamp)) << tag.toStdString() << " holds save " << d.stamp.toStdString()
                                               << ", last reported " << last.stamp.toStdString();
        }
    }
    for (const auto &[tag, saves] : begun) {
        const auto found = byTag.find(tag);
        if (!done.count(tag) && found != byTag.end()) {
            EXPECT_TRUE(begunAs(tag, found->second.stamp)) << tag.toStdString();
        }
    }
}

// Every quotation header holds the lines 1..n of its own save (the child
// marks them, see markQuotation there) and no line is without its header;
// the seed rows of the customer renames have no lines.
void checkQuotations(db::Connection &c, const DocsDone &done, const DocsBegun &begun)
{
    const RowArray heads = c.select(QStringLiteral("select 報價單號, 品名, 聯絡人, 備註 from 報價資料"));
    const RowArray lines =
        c.select(QStringLiteral("select 報價單號, 序, 項目, 規格, 備註 from 報價明細 order by 報價單號, 序"));
    std::map<QString, std::vector<int>> linesOf;  // number (upper case) -> its line rows
    for (int r = 0; r < lines.rowCount(); ++r)
        linesOf[lines.text(0, r).toUpper()].push_back(r);
    std::map<QString, StoredDoc> byTag;
    for (int h = 0; h < heads.rowCount(); ++h) {
        const QString number = heads.text(0, h), tag = heads.text(1, h), stamp = heads.text(2, h);
        const QString marker = heads.text(3, h);
        const int n = marker.startsWith(QLatin1String("n=")) ? marker.mid(2).toInt() : 0;
        const std::vector<int> mine = linesOf[number.toUpper()];
        linesOf.erase(number.toUpper());
        ASSERT_EQ(int(mine.size()), n) << "quotation " << number.toStdString() << " (" << marker.toStdString()
                                       << ") holds " << mine.size() << " lines";
        for (int i = 0; i < n; ++i) {
            const int r = mine[size_t(i)];
            EXPECT_EQ(lines.text(1, r).toInt(), i + 1) << number.toStdString();
            EXPECT_EQ(lines.text(2, r), tag) << "a line of another quotation under " << number.toStdString();
            EXPECT_EQ(lines.text(3, r), QStringLiteral("%1/%2").arg(i + 1).arg(n)) << number.toStdString();
            EXPECT_EQ(lines.text(4, r), stamp) << "a line of another save under " << number.toStdString();
        }
        if (n > 0) {
            EXPECT_TRUE(byTag.emplace(tag, StoredDoc{number, stamp, marker}).second)
                << "quotation " << tag.toStdString() << " stored twice";
        }
    }
    for (const auto &[number, rows] : linesOf)
        ADD_FAILURE() << rows.size() << " lines under " << number.toStdString() << ", which has no header";
    checkReported(byTag, done, begun, "quotation");
}

// Every kill-run work order (備註2 "n=<a>/<b>", see markOrder in the child)
// holds the outsourcing lines 1..a and purchase lines 1..b of its own save
// and one row of each side record stamped by that save; no line or side
// record is without its order.
void checkWorkOrders(db::Connection &c, const DocsDone &done, const DocsBegun &begun)
{
    const RowArray heads =
        c.select(QStringLiteral("select 工單單號, 品名, 備註1, 備註2 from 訂單資料 where 備註2 like 'n=%'"));
    struct Lines {
        QString table, sql;
        std::map<QString, std::vector<int>> of;
        RowArray rows;
    };
    Lines lists[] = {
        {QStringLiteral("訂單加工"), QStringLiteral("select 工單單號, 序, 內容, 廠商簡稱, 廠商代號 from 訂單加工 order by 工單單號, 序"), {}, {}},
        {QStringLiteral("訂單採購"), QStringLiteral("select 工單單號, 序, 產品名稱, 成品尺寸, 備註 from 訂單採購 order by 工單單號, 序"), {}, {}},
    };
    for (Lines &l : lists) {
        l.rows = c.select(l.sql);
        for (int r = 0; r < l.rows.rowCount(); ++r)
            l.of[l.rows.text(0, r).toUpper()].push_back(r);
    }
    const std::vector<std::pair<QString, QString>> sideTables = {{QStringLiteral("訂單資料1"), QStringLiteral("開單")},
                                                                {QStringLiteral("訂單另計"), QStringLiteral("其他1")},
                                                                {QStringLiteral("訂單外發"), QStringLiteral("紙張尺寸")}};
    std::map<QString, std::map<QString, std::vector<QString>>> sideOf;  // table -> number -> stamps
    for (const auto &[table, column] : sideTables) {
        const RowArray rows = c.select(QStringLiteral("select 工單單號, \"%1\" from \"%2\"").arg(column, table));
        for (int r = 0; r < rows.rowCount(); ++r)
            sideOf[table][rows.text(0, r).toUpper()].push_back(rows.text(1, r));
    }

    std::map<QString, StoredDoc> byTag;
    for (int h = 0; h < heads.rowCount(); ++h) {
        const QString number = heads.text(0, h), tag = heads.text(1, h), stamp = heads.text(2, h);
        const QString marker = heads.text(3, h);
        const QStringList counts = marker.mid(2).split(QLatin1Char('/'));
        ASSERT_EQ(counts.size(), 2) << number.toStdString();
        for (int k = 0; k < 2; ++k) {
            Lines &l = lists[k];
            const int n = counts[k].toInt();
            const std::vector<int> mine = l.of[number.toUpper()];
            l.of.erase(number.toUpper());
            ASSERT_EQ(int(mine.size()), n) << l.table.toStdString() << " of " << number.toStdString() << " ("
                                           << marker.toStdString() << ") holds " << mine.size() << " lines";
            for (int i = 0; i < n; ++i) {
                const int r = mine[size_t(i)];
                EXPECT_EQ(l.rows.text(1, r).toInt(), i + 1) << number.toStdString();
                EXPECT_EQ(l.rows.text(2, r), tag) << "a line of another order under " << number.toStdString();
                EXPECT_EQ(l.rows.text(3, r), QStringLiteral("%1/%2").arg(i + 1).arg(n)) << number.toStdString();
                EXPECT_EQ(l.rows.text(4, r), stamp) << "a line of another save under " << number.toStdString();
            }
        }
        for (const auto &[table, column] : sideTables) {
            const std::vector<QString> stamps = sideOf[table][number.toUpper()];
            sideOf[table].erase(number.toUpper());
            EXPECT_EQ(stamps, std::vector<QString>{stamp}) << table.toStdString() << " of " << number.toStdString();
        }
        EXPECT_TRUE(byTag.emplace(tag, StoredDoc{number, stamp, marker}).second)
            << "work order " << tag.toStdString() << " stored twice";
    }
    for (const Lines &l : lists)
        for (const auto &[number, rows] : l.of)
            ADD_FAILURE() << rows.size() << " " << l.table.toStdString() << " lines under " << number.toStdString()
                          << ", which has no order";
    for (const auto &[table, byNumber] : sideOf)
        for (const auto &[number, stamps] : byNumber)
            ADD_FAILURE() << table.toStdString() << " row under " << number.toStdString() << ", which has no order";
    checkReported(byTag, done, begun, "work order");
}

// Every kill-run purchase order (傳真號碼 "n=<lines>", see markPurchase in
// the child) holds the lines of its own save in sheet order, each under a
// 序 of its own, and no line of theirs (material PO) is without its order.
void checkPurchases(db::Connection &c, const DocsDone &done, const DocsBegun &begun)
{
    const RowArray heads = c.select(
        QStringLiteral("select 採購單號, 發票號碼, 聯絡電話, 傳真號碼 from 採購資料 where 傳真號碼 like 'n=%'"));
    const RowArray lines =
        c.select(QStringLiteral("select 採購單號, 序, 物料名稱, 規格, 備註 from 採購明細資料 where 物料代號 = 'PO' "
                                "order by 採購單號, 序"));
    std::map<QString, std::vector<int>> linesOf;
    for (int r = 0; r < lines.rowCount(); ++r)
        linesOf[lines.text(0, r).toUpper()].push_back(r);
    std::map<QString, StoredDoc> byTag;
    for (int h = 0; h < heads.rowCount(); ++h) {
        const QString number = heads.text(0, h), tag = heads.text(1, h), stamp = heads.text(2, h);
        const QString marker = heads.text(3, h);
        const int n = marker.mid(2).toInt();
        const std::vector<int> mine = linesOf[number.toUpper()];
        linesOf.erase(number.toUpper());
        ASSERT_EQ(int(mine.size()), n) << "purchase order " << number.toStdString() << " holds " << mine.size()
                                       << " lines";
        for (int i = 0; i < n; ++i) {
            const int r = mine[size_t(i)];
            EXPECT_EQ(lines.text(2, r), tag) << "a line of another order under " << number.toStdString();
            EXPECT_EQ(lines.text(3, r), QStringLiteral("%1/%2").arg(i + 1).arg(n)) << number.toStdString();
            EXPECT_EQ(lines.text(4, r), stamp) << "a line of another save under " << number.toStdString();
        }
        EXPECT_TRUE(byTag.emplace(tag, StoredDoc{number, stamp, marker}).second)
            << "purchase order " << tag.toStdString() << " stored twice";
    }
    for (const auto &[number, rows] : linesOf)
        ADD_FAILURE() << rows.size() << " lines under " << number.toStdString() << ", which has no order";
    checkReported(byTag, done, begun, "purchase order");
}

// Every kill-run delivery note (備註3 "n=<lines>", see markDelivery in the
// child) holds the lines 1..n of its save, each with its own stock-out row
// of 數量 + 備品; each product's stock is its opening stock less what the
// stored lines deliver, and each order is delivered exactly when a line
// says so.
void checkDeliveries(db::Connection &c, const DocsDone &done, const DocsBegun &begun)
{
    const RowArray heads =
        c.select(QStringLiteral("select 送貨單號, 備註1, 備註2, 備註3 from 送貨資料 where 備註3 like 'n=%'"));
    std::map<QString, StoredDoc> byTag;
    for (int h = 0; h < heads.rowCount(); ++h) {
        const QString number = heads.text(0, h), tag = heads.text(1, h), stamp = heads.text(2, h);
        const QString marker = heads.text(3, h);
        const RowArray lines = c.select(QStringLiteral("select 序 from 送貨明細資料 where 送貨單號 = ? order by 序"), {number});
        ASSERT_EQ(lines.rowCount(), marker.mid(2).toInt()) << "note " << number.toStdString() << " (" << marker.toStdString() << ")";
        for (int i = 0; i < lines.rowCount(); ++i)
            EXPECT_EQ(lines.text(0, i).toInt(), i + 1) << number.toStdString();
        EXPECT_TRUE(byTag.emplace(tag, StoredDoc{number, stamp, marker}).second)
            << "delivery note " << tag.toStdString() << " stored twice";
    }
    // One stock-out row per line, of the line's note and quantity, and no other.
    const QString ofKillNotes = QStringLiteral("送貨單號 in (select 送貨單號 from 送貨資料 where 備註3 like 'n=%')");
    const int lines = c.scalar(QStringLiteral("select count(*) from 送貨明細資料 where ") + ofKillNotes).toInt();
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from 送貨明細資料 l join 產品出庫資料 o on o.出庫單號 = l.出庫單號 "
                                      "and o.送貨單號 = l.送貨單號 and o.原出庫數量 = l.數量 + l.備品 "
                                      "and o.產品代號 = l.印件代號 where l.") + ofKillNotes)
                  .toInt(),
              lines);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from 產品出庫資料 where 送貨單號 <> '' and 出庫單號 not like 'K%'")).toInt(),
              lines)
        << "stock-out rows without their line";
    for (int i = 1; i <= 3; ++i) {
        const QString product = QStringLiteral("D%1").arg(i);
        const double delivered =
            c.scalar(QStringLiteral("select coalesce(sum(數量 + 備品), 0) from 送貨明細資料 where 印件代號 = ?"), {product})
                .toDouble();
        // The kill run's finished-goods receipts and issues move the same stock.
        const double received =
            c.scalar(QStringLiteral("select coalesce(sum(原入庫數量), 0) from 產品入庫資料 where 產品代號 = ?"), {product})
                .toDouble();
        const double issued = c.scalar(QStringLiteral("select coalesce(sum(原出庫數量), 0) from 產品出庫資料 "
                                                      "where 產品代號 = ? and coalesce(送貨單號, '') = ''"),
                                       {product})
                                  .toDouble();
        EXPECT_EQ(c.scalar(QStringLiteral("select 庫存 from 產品資料 where 產品代號 = ?"), {product}).toString(),
                  QString::number(kOpeningStock + received - issued - delivered))
            << product.toStdString();
    }
    for (int i = 1; i <= 5; ++i) {
        const QString order = QStringLiteral("DW%1").arg(i);
        const bool any = c.scalar(QStringLiteral("select 1 from 送貨明細資料 where 工單單號 = ? and 送清 = 'Y'"), {order})
                             .isValid();
        EXPECT_EQ(c.scalar(QStringLiteral("select 送清 from 訂單資料 where 工單單號 = ?"), {order}).toString(),
                  any ? QStringLiteral("Y") : QStringLiteral("N"))
            << order.toStdString();
    }
    checkReported(byTag, done, begun, "delivery note");
}

// Every kill-run indirect expense document holds the lines 1..n of one save
// (each carries the tag, the stamp and "i/n", see markIndirect in the
// child) and its 合計, 稅額 and 總計 are those of its lines; no line is
// without its header.
void checkIndirect(db::Connection &c, const DocsDone &done, const DocsBegun &begun)
{
    const RowArray heads = c.select(QStringLiteral("select 單號, 合計, 稅額, 總計 from 間接費用資料"));
    const RowArray lines =
        c.select(QStringLiteral("select 單號, 序, 科目, 說明, 經辦, 金額 from 間接費用明細 order by 單號, 序"));
    std::map<QString, std::vector<int>> linesOf;
    for (int r = 0; r < lines.rowCount(); ++r)
        linesOf[lines.text(0, r)].push_back(r);
    std::map<QString, StoredDoc> byTag;
    for (int h = 0; h < heads.rowCount(); ++h) {
        const QString number = heads.text(0, h);
        const std::vector<int> mine = linesOf[number];
        linesOf.erase(number);
        ASSERT_FALSE(mine.empty()) << "indirect document " << number.toStdString() << " without its lines";
        const int n = int(mine.size());
        const QString tag = lines.text(2, mine.front()), stamp = lines.text(3, mine.front());
        double sum = 0;
        for (int i = 0; i < n; ++i) {
            const int r = mine[size_t(i)];
            EXPECT_EQ(lines.text(1, r).toInt(), i + 1) << number.toStdString();
            EXPECT_EQ(lines.text(2, r), tag) << "a line of another document under " << number.toStdString();
            EXPECT_EQ(lines.text(3, r), stamp) << "a line of another save under " << number.toStdString();
            EXPECT_EQ(lines.text(4, r), QStringLiteral("%1/%2").arg(i + 1).arg(n)) << number.toStdString();
            sum += lines(5, r).toDouble();
        }
        EXPECT_EQ(heads(1, h).toDouble(), sum) << number.toStdString();
        EXPECT_EQ(heads(2, h).toDouble(), std::round(sum * 0.05)) << number.toStdString();
        EXPECT_EQ(heads(3, h).toDouble(), sum + std::round(sum * 0.05)) << number.toStdString();
        EXPECT_TRUE(byTag.emplace(tag, StoredDoc{number, stamp, QStringLiteral("n=%1").arg(n)}).second)
            << "indirect document " << tag.toStdString() << " stored twice";
    }
    for (const auto &[number, rows] : linesOf)
        ADD_FAILURE() << rows.size() << " indirect lines under " << number.toStdString() << ", which has no header";
    checkReported(byTag, done, begun, "indirect document");
}

// A kill-run receipt or issue as the log tells it: its last save or delete
// done, and what was begun after that.
struct GoodsLog {
    QString stamp;
    QString number;
    bool deleted = false;
    bool done = false;
    std::set<QString> savesBegun;
    bool deleteBegun = false;
};

// Every kill-run document of `rows` (number, 備註 "<tag> <stamp>") is
// stored as its last reported save left it, or as a save begun after it; a
// reported delete left nothing, and a document is missing only when its
// delete was begun.
void checkTagged(const std::vector<RowArray> &rows, const std::map<QString, GoodsLog> &logged, const char *what)
{
    std::map<QString, StoredDoc> byTag;
    for (const RowArray &of : rows)
        for (int r = 0; r < of.rowCount(); ++r) {
            const QString tag = of.text(1, r).section(u' ', 0, 0), stamp = of.text(1, r).section(u' ', 1);
            EXPECT_TRUE(byTag.emplace(tag, StoredDoc{of.text(0, r), stamp, QString()}).second)
                << what << " " << tag.toStdString() << " stored twice";
        }
    for (const auto &[tag, stored] : byTag) {
        const auto it = logged.find(tag);
        ASSERT_TRUE(it != logged.end()) << what << " " << tag.toStdString() << " stored without a save begun";
        const GoodsLog &l = it->second;
        EXPECT_FALSE(l.deleted) << "reported deleted, still stored: " << tag.toStdString();
        if (l.done && stored.stamp == l.stamp) {
            EXPECT_EQ(stored.number, l.number) << tag.toStdString();
        } else {
            EXPECT_TRUE(l.savesBegun.count(stored.stamp)) << tag.toStdString() << " holds save " << stored.stamp.toStdString();
        }
    }
    for (const auto &[tag, l] : logged) {
        if (l.done && !l.deleted && !byTag.count(tag)) {
            EXPECT_TRUE(l.deleteBegun) << "reported " << what << " missing: " << tag.toStdString();
        }
    }
}

// Every kill-run finished-goods receipt and issue (備註 "<tag> <stamp>",
// see newGoods in the child) as checkTagged says; each stored row reflects
// its quantity.
void checkGoods(db::Connection &c, const std::map<QString, GoodsLog> &logged)
{
    std::vector<RowArray> rows;
    for (const char *word : {"入庫", "出庫"}) {
        const QString w = QString::fromUtf8(word);
        rows.push_back(c.select(QStringLiteral("select %1單號, 備註 from 產品%1資料 where 備註 like 'g%'").arg(w)));
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from 產品%1資料 where coalesce(原%1數量, 0) <> coalesce(%1數量, 0)")
                               .arg(w))
                      .toInt(),
                  0)
            << "a " << word << " row whose stock is not its quantity";
    }
    checkTagged(rows, logged, "finished goods");
}

// Every kill-run material receipt and issue (備註 "<tag> <stamp>", see
// newMaterialDoc in the child) as checkTagged says, no line without its
// document; each of R1..R3 holds its opening stock plus the stored receipt
// lines less the stored issue lines, and each line of PR1 is closed exactly
// while a stored receipt line naming it closes it.
void checkMaterialDocs(db::Connection &c, const std::map<QString, GoodsLog> &receipts,
                       const std::map<QString, GoodsLog> &issues)
{
    for (const bool receipt : {true, false}) {
        const char *word = receipt ? "入庫" : "出庫";
        const QString w = QString::fromUtf8(word);
        checkTagged({c.select(QStringLiteral("select %1單號, 備註 from 物料%1資料 where 備註 like ?").arg(w),
                              {receipt ? QStringLiteral("a%") : QStringLiteral("b%")})},
                    receipt ? receipts : issues, receipt ? "material receipt" : "material issue");
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from 物料%1明細 where 物料代號 like 'R%' and "
                                          "%1單號 not in (select %1單號 from 物料%1資料)")
                               .arg(w))
                      .toInt(),
                  0)
            << "material " << word << " lines without their document";
    }
    for (int i = 1; i <= 3; ++i) {
        const QString material = QStringLiteral("R%1").arg(i);
        const auto sum = [&](const char *table) {
            return c.scalar(QStringLiteral("select coalesce(sum(數量), 0) from \"%1\" where 物料代號 = ? and 規格 = 'A'")
                                .arg(QString::fromUtf8(table)),
                            {material})
                .toDouble();
        };
        EXPECT_EQ(c.scalar(QStringLiteral("select 庫存 from 物料資料 where 物料代號 = ?"), {material}).toString(),
                  QString::number(kOpeningStock + sum("物料入庫明細") - sum("物料出庫明細")))
            << material.toStdString();
    }
    for (int seq = 1; seq <= 6; ++seq) {
        const bool closed = c.scalar(QStringLiteral("select 1 from 物料入庫明細 d join 物料入庫資料 h on h.入庫單號 = d.入庫單號 "
                                                    "where h.採購單號 = 'PR1' and d.採購序 = ? and d.入清 = 'Y'"),
                                     {seq})
                                .isValid();
        EXPECT_EQ(c.scalar(QStringLiteral("select 入清 from 採購明細資料 where 採購單號 = 'PR1' and 序 = ?"), {seq}).toString(),
                  closed ? QStringLiteral("Y") : QStringLiteral("N"))
            << "PR1 line " << seq;
    }
}

// Every kill-run invoice (備註3 "n=<lines>", see invoiceDoc in the child)
// holds the lines 1..n of its own save (which invoice a note names, and
// lines without their invoice, are rules of every round: checkInvariants).
void checkInvoices(db::Connection &c, const DocsDone &done, const DocsBegun &begun)
{
    const RowArray heads =
        c.select(QStringLiteral("select 發票號碼, 備註1, 備註2, 備註3 from 發票列印作業 where 備註3 like 'n=%'"));
    std::map<QString, StoredDoc> byTag;
    for (int h = 0; h < heads.rowCount(); ++h) {
        const QString number = heads.text(0, h), tag = heads.text(1, h), stamp = heads.text(2, h);
        const QString marker = heads.text(3, h);
        const RowArray lines = c.select(
            QStringLiteral("select 序, 發票品名, 品名代號 from 發票明細 where 發票號碼 = ? order by 序"), {number});
        ASSERT_EQ(lines.rowCount(), marker.mid(2).toInt()) << "invoice " << number.toStdString() << " (" << marker.toStdString() << ")";
        for (int i = 0; i < lines.rowCount(); ++i) {
            EXPECT_EQ(lines.text(0, i).toInt(), i + 1) << number.toStdString();
            EXPECT_EQ(lines.text(1, i), tag) << "a line of another invoice under " << number.toStdString();
            EXPECT_EQ(lines.text(2, i), stamp) << "a line of another save under " << number.toStdString();
        }
        EXPECT_TRUE(byTag.emplace(tag, StoredDoc{number, stamp, marker}).second)
            << "invoice " << tag.toStdString() << " stored twice";
    }
    checkReported(byTag, done, begun, "invoice");
}

// Every note of the several-invoice issue (送貨單號 "e…") holds all five
// invoices of its twenty lines, four to each in line order, and names the
// last, or holds none; an issue reported holds the numbers reported; every
// invoice reported printed is marked; the print work table holds whole
// blocks of four rows.
void checkIssuedInvoices(db::Connection &c, const std::map<QString, QStringList> &issued,
                         const std::set<QString> &printed)
{
    const RowArray notes = c.select(QStringLiteral("select 送貨單號, coalesce(發票號碼, '') from 送貨資料 where 送貨單號 like 'e%'"));
    std::set<QString> seen;
    for (int r = 0; r < notes.rowCount(); ++r) {
        const QString note = notes.text(0, r);
        seen.insert(note);
        const RowArray inv =
            c.select(QStringLiteral("select 發票號碼 from 發票列印作業 where 送貨單號 = ? order by 發票號碼"), {note});
        if (inv.rowCount() == 0) {
            EXPECT_FALSE(issued.count(note)) << "reported issue missing: " << note.toStdString();
            continue;
        }
        ASSERT_EQ(inv.rowCount(), 5) << "note " << note.toStdString() << " holds part of an issue";
        QStringList numbers;
        for (int i = 0; i < 5; ++i) {
            numbers << inv.text(0, i);
            const RowArray lines = c.select(
                QStringLiteral("select 序, 發票品名 from 發票明細 where 發票號碼 = ? order by 序"), {inv.text(0, i)});
            ASSERT_EQ(lines.rowCount(), 4) << inv.text(0, i).toStdString();
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(lines.text(1, k), QStringLiteral("%1/%2").arg(note).arg(4 * i + k + 1));
        }
        EXPECT_EQ(notes.text(1, r), numbers.last()) << note.toStdString();
        if (const auto it = issued.find(note); it != issued.end()) {
            EXPECT_EQ(it->second, numbers) << note.toStdString();
        }
    }
    for (const auto &[note, numbers] : issued)
        EXPECT_TRUE(seen.count(note)) << "reported issue's note missing: " << note.toStdString();
    for (const QString &number : printed)
        EXPECT_EQ(c.scalar(QStringLiteral("select 列印 from 發票列印作業 where 發票號碼 = ?"), {number}).toString(),
                  QStringLiteral("Y"))
            << "reported print not marked: " << number.toStdString();
    const RowArray blocks = c.select(QStringLiteral("select 發票號碼, count(*), max(序) from 發票明細報表 group by 發票號碼 "
                                                    "having count(*) % 4 <> 0 or max(序) <> count(*)"));
    EXPECT_EQ(blocks.rowCount(), 0) << "the print work table holds a broken block";
}

// Every kill-run register row (說明 "<tag> <stamp>", see registerRow in the
// child) is stored once, in its party's register, as its last reported save
// left it or as a save begun after that: a renumbering never leaves it under
// both numbers or under neither.
void checkRegisters(db::Connection &c, const DocsDone &done, const DocsBegun &begun)
{
    std::map<QString, StoredDoc> byTag;
    for (const QString word : {QStringLiteral("客戶"), QStringLiteral("廠商")}) {
        const RowArray rows =
            c.select(QStringLiteral("select 發票號碼, 說明 from \"%1發票登錄\" where 說明 like 'c%'").arg(word));
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString tag = rows.text(1, r).section(u' ', 0, 0), stamp = rows.text(1, r).section(u' ', 1, 1);
            EXPECT_TRUE(byTag.emplace(tag, StoredDoc{rows.text(0, r), stamp, QStringLiteral("n=") + word}).second)
                << "register row " << tag.toStdString() << " stored twice";
        }
    }
    checkReported(byTag, done, begun, "register row");
}

// Everything the log reports is in the database, and the database agrees
// with itself.
void checkAfterKill(const QString &logPath, Tally &tally)
{
    db::Connection c;
    ASSERT_EQ(databaseFault(), QString());
    harness::checkInvariants(c);

    tally = {};
    std::map<QString, QString> renamed;                  // seed -> code of its last rename done
    std::map<QString, std::set<QString>> inFlight;       // seed -> renames begun after it
    std::map<QString, QString> named;                     // seed -> its product's last name done
    std::map<QString, std::set<QString>> naming;          // seed -> product names begun after it
    std::map<QString, QString> lastGrade;                 // seed -> its material's last 規格 done
    std::map<QString, std::set<QString>> gradesBegun;      // seed -> 規格 begun after it
    DocsDone quoted, ordered, delivered, invoiced, purchased, booked, registered;
    DocsBegun quoting, ordering, delivering, invoicing, purchasing, booking, registering;
    std::map<QString, GoodsLog> goods, materialReceipts, materialIssues;
    std::map<QString, QStringList> issuedNotes;
    std::set<QString> printedInvoices;
    for (const QStringList &l : harness::readLog(logPath)) {
        const bool receiptLine = l[0] == QLatin1String("a") || l[0] == QLatin1String("A");
        if (receiptLine || l[0] == QLatin1String("b") || l[0] == QLatin1String("B")) {
            ASSERT_EQ(l.size(), 5) << l.join(u' ').toStdString();
            GoodsLog &g = (receiptLine ? materialReceipts : materialIssues)[l[1]];
            const bool removal = l[3] == QLatin1String("delete");
            if (l[0] == QLatin1String("a") || l[0] == QLatin1String("b")) {
                if (removal)
                    g.deleteBegun = true;
                else
                    g.savesBegun.insert(l[2]);
            } else {
                ++(removal ? tally.materialDeletes : tally.materialDocs);
                g.done = true;
                g.deleted = removal;
                g.stamp = l[2];
                g.number = l[4];
                g.savesBegun.clear();
                g.deleteBegun = false;
            }
            continue;
        }
        if (l[0] == QLatin1String("e") || l[0] == QLatin1String("E")) {
            ASSERT_EQ(l.size(), 5) << l.join(u' ').toStdString();
            if (l[0] == QLatin1String("E") && l[3] == QLatin1String("issue")) {
                ++tally.invoiceIssues;
                issuedNotes[l[1]] = l[4].split(QLatin1Char(','));
            } else if (l[0] == QLatin1String("E")) {
                ++tally.invoicePrints;
                printedInvoices.insert(l[4]);
            }
            continue;
        }
        if (l[0] == QLatin1String("c") || l[0] == QLatin1String("C")) {
            ASSERT_EQ(l.size(), 5) << l.join(u' ').toStdString();
            const DocSave save{l[2], l[3], l[4]};
            if (l[0] == QLatin1String("c")) {
                registering[l[1]].push_back(save);
            } else {
                ++tally.registered;
                if (registered.count(l[1]) && registered[l[1]].number != save.number)
                    ++tally.registerRenames;
                registered[l[1]] = save;
                registering.erase(l[1]);
            }
            continue;
        }
        if (l[0] == QLatin1String("v") || l[0] == QLatin1String("V")) {
            ASSERT_EQ(l.size(), 5) << l.join(u' ').toStdString();
            const DocSave save{l[2], l[3], l[4]};
            if (l[0] == QLatin1String("v")) {
                invoicing[l[1]].push_back(save);
            } else {
                ++tally.invoices;
                if (l[1].mid(1) != l[2].mid(1))
                    ++tally.invoiceEdits;
                invoiced[l[1]] = save;
                invoicing.erase(l[1]);
            }
            continue;
        }
        if (l[0] == QLatin1String("p") || l[0] == QLatin1String("P")) {
            ASSERT_EQ(l.size(), 5) << l.join(u' ').toStdString();
            const DocSave save{l[2], l[3], l[4]};
            if (l[0] == QLatin1String("p")) {
                purchasing[l[1]].push_back(save);
            } else {
                ++tally.purchases;
                purchased[l[1]] = save;
                purchasing.erase(l[1]);
            }
            continue;
        }
        if (l[0] == QLatin1String("g") || l[0] == QLatin1String("G") || l[0] == QLatin1String("x")
            || l[0] == QLatin1String("X")) {
            ASSERT_EQ(l.size(), 5) << l.join(u' ').toStdString();
            GoodsLog &g = goods[l[1]];
            if (l[0] == QLatin1String("g")) {
                g.savesBegun.insert(l[2]);
            } else if (l[0] == QLatin1String("x")) {
                g.deleteBegun = true;
            } else {
                ++(l[0] == QLatin1String("G") ? tally.goods : tally.goodsDeletes);
                g.done = true;
                g.deleted = l[0] == QLatin1String("X");
                g.stamp = l[2];
                g.number = l[4];
                g.savesBegun.clear();
                g.deleteBegun = false;
            }
            continue;
        }
        const bool delivery = l[0] == QLatin1String("d") || l[0] == QLatin1String("D");
        if (delivery || l[0] == QLatin1String("i") || l[0] == QLatin1String("I")) {
            ASSERT_EQ(l.size(), 5) << l.join(u' ').toStdString();
            const DocSave save{l[2], l[3], l[4]};
            DocsDone &done = delivery ? delivered : booked;
            if (l[0] == QLatin1String("d") || l[0] == QLatin1String("i")) {
                (delivery ? delivering : booking)[l[1]].push_back(save);
            } else {
                ++(delivery ? tally.deliveries : tally.indirect);
                if (l[1].mid(1) != l[2].mid(1))
                    ++(delivery ? tally.deliveryEdits : tally.indirectEdits);
                if (done.count(l[1]) && done[l[1]].number != save.number)
                    ++(delivery ? tally.deliveryRenames : tally.indirectRenames);
                done[l[1]] = save;
                (delivery ? delivering : booking).erase(l[1]);
            }
            continue;
        }
        const bool quote = l[0] == QLatin1String("q") || l[0] == QLatin1String("Q");
        if (quote || l[0] == QLatin1String("w") || l[0] == QLatin1String("W")) {
            ASSERT_EQ(l.size(), 5) << l.join(u' ').toStdString();
            const DocSave save{l[2], l[3], l[4]};
            DocsDone &done = quote ? quoted : ordered;
            DocsBegun &begun = quote ? quoting : ordering;
            if (l[0] == QLatin1String("q") || l[0] == QLatin1String("w")) {
                begun[l[1]].push_back(save);
            } else {
                ++(quote ? tally.quotes : tally.orders);
                // A new document's stamp repeats its tag's serial; an edit's does not.
                if (l[1].mid(1) != l[2].mid(1))
                    ++(quote ? tally.quoteEdits : tally.orderEdits);
                if (done.count(l[1]) && done[l[1]].number != save.number)
                    ++(quote ? tally.quoteRenames : tally.orderRenames);
                done[l[1]] = save;
                begun.erase(l[1]);
            }
            continue;
        }
        ASSERT_EQ(l.size(), 3) << l.join(u' ').toStdString();
        if (l[0] == QLatin1String("S")) {
            ++tally.saves;
            EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from 客戶資料 where 客戶代號 = ? and 客戶全銜 = ?"),
                               {l[1], l[2]})
                          .toInt(),
                      1)
                << "reported save missing: " << l[1].toStdString() << " " << l[2].toStdString();
        } else if (l[0] == QLatin1String("r")) {
            inFlight[l[1]].insert(l[2]);
        } else if (l[0] == QLatin1String("R")) {
            ++tally.renames;
            renamed[l[1]] = l[2];
            inFlight[l[1]].clear();
        } else if (l[0] == QLatin1String("n")) {
            naming[l[1]].insert(l[2]);
        } else if (l[0] == QLatin1String("N")) {
            ++tally.productNames;
            named[l[1]] = l[2];
            naming[l[1]].clear();
        } else if (l[0] == QLatin1String("m")) {
            gradesBegun[l[1]].insert(l[2]);
        } else if (l[0] == QLatin1String("M")) {
            ++tally.materialGrades;
            lastGrade[l[1]] = l[2];
            gradesBegun[l[1]].clear();
        }
    }
    EXPECT_FALSE(c.scalar(QStringLiteral("select 客戶全銜 from 客戶資料 group by 客戶全銜 having count(*) > 1")).isValid())
        << "a customer saved twice";
    checkQuotations(c, quoted, quoting);
    checkWorkOrders(c, ordered, ordering);
    checkDeliveries(c, delivered, delivering);
    checkInvoices(c, invoiced, invoicing);
    checkIssuedInvoices(c, issuedNotes, printedInvoices);
    checkPurchases(c, purchased, purchasing);
    checkIndirect(c, booked, booking);
    checkGoods(c, goods);
    checkMaterialDocs(c, materialReceipts, materialIssues);
    checkRegisters(c, registered, registering);
    if (::testing::Test::HasFatalFailure())
        return;

    for (int i = 0; i < kSeeds; ++i) {
        const QString seed = QStringLiteral("seed%1").arg(i);
        const RowArray row = c.select(QStringLiteral("select 客戶代號, 客戶簡稱 from 客戶資料 where 客戶全銜 = ?"), {seed});
        ASSERT_EQ(row.rowCount(), 1) << seed.toStdString();
        const QString code = row.text(0, 0);
        if (renamed.count(seed)) {
            EXPECT_TRUE(code == renamed[seed] || inFlight[seed].count(code))
                << seed.toStdString() << " is " << code.toStdString() << ", last rename " << renamed[seed].toStdString();
        }
        for (const auto &[table, key] : copyTables()) {
            const RowArray copy = c.select(QStringLiteral("select * from \"%1\" where \"%2\" = ?").arg(table, key),
                                           {QStringLiteral("K%1").arg(i)});
            ASSERT_EQ(copy.rowCount(), 1);
            EXPECT_EQ(copy.text(copy.columnIndex(QStringLiteral("客戶代號")), 0), code)
                << "half a rename: " << table.toStdString() << " of " << seed.toStdString();
            const int shortName = copy.columnIndex(QStringLiteral("客戶簡稱"));
            if (table == QStringLiteral("客戶發票登錄") || table == QStringLiteral("產品資料")) {
                EXPECT_EQ(copy.text(shortName, 0), row.text(1, 0)) << table.toStdString();
            }
        }
        const QString product = QStringLiteral("K%1").arg(i);
        const QString name =
            c.scalar(QStringLiteral("select 產品名稱 from 產品資料 where 產品代號 = ?"), {product}).toString();
        if (named.count(seed)) {
            EXPECT_TRUE(name == named[seed] || naming[seed].count(name))
                << seed.toStdString() << "'s product is " << name.toStdString();
        }
        for (const auto &[table, nameColumn] : productNameTables())
            EXPECT_EQ(c.scalar(QStringLiteral("select \"%1\" from \"%2\" where 產品代號 = ?").arg(nameColumn, table), {product})
                          .toString(),
                      name)
                << "half a product rename: " << table.toStdString() << " of " << seed.toStdString();

        const QString material = QStringLiteral("MAT%1").arg(i);
        const RowArray pair =
            c.select(QStringLiteral("select 物料代號, 規格 from 物料資料 where 物料號碼 = ?"), {material});
        ASSERT_EQ(pair.rowCount(), 1) << material.toStdString();
        const QString grade = pair.text(1, 0);
        if (lastGrade.count(seed)) {
            EXPECT_TRUE(grade == lastGrade[seed] || gradesBegun[seed].count(grade))
                << seed.toStdString() << "'s material is " << grade.toStdString();
        }
        for (const auto &[table, key] : materialLineTables())
            EXPECT_EQ(c.scalar(QStringLiteral("select 物料代號 || '/' || 規格 from \"%1\" where \"%2\" = ?").arg(table, key),
                               {QStringLiteral("K%1").arg(i)})
                          .toString(),
                      pair.text(0, 0) + QLatin1Char('/') + grade)
                << "half a material rename: " << table.toStdString() << " of " << seed.toStdString();
    }
}

} // namespace

TEST(HarnessKill, KilledWhileSavingAndRenamingLosesNothingReportedAndLeavesNoHalfRenameOrHalfDocument)
{
    TempDataFolder data;
    seedCustomers();
    seedDeliveries();
    seedInvoiceRuns();
    seedMaterials();
    seedMaterialDocs();
    const QString logPath = data.file(QStringLiteral("child.log"));
    const int kills = harness::fullScale() ? 100 : 10;
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(QStringLiteral("random seed %1").arg(seed).toStdString());
    QRandomGenerator random(seed);

    QElapsedTimer clock;
    clock.start();
    Tally tally;
    int midTransaction = 0;  // kills that left a journal behind: a save was under way
    for (int k = 0; k < kills; ++k) {
        const QString failed = harness::runUntilKilled(harness::childProgram(), data.databaseFile(), logPath, random);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        if (QFile::exists(data.databaseFile() + QStringLiteral("-journal")))
            ++midTransaction;
        checkAfterKill(logPath, tally);
        if (HasFatalFailure() || HasNonfatalFailure())
            FAIL() << "after kill " << (k + 1);
    }
    const QString figures =
        QStringLiteral("%1 kills (%2 in a transaction), %3 saves, %4 renames, %5 product names, %18 material 規格, %6 quotation "
                       "saves (%7 edits, %8 renamed), %9 work-order saves (%10 edits, %11 renamed), %12 delivery saves (%13 "
                       "edits, %14 renamed), %15 invoice saves (%16 edits), %19 finished-goods saves and %20 deletes reported, %17 s")
                                .arg(kills)
                                .arg(midTransaction)
                                .arg(tally.saves)
                                .arg(tally.renames)
                                .arg(tally.productNames)
                                .arg(tally.quotes)
                                .arg(tally.quoteEdits)
                                .arg(tally.quoteRenames)
                                .arg(tally.orders)
                                .arg(tally.orderEdits)
                                .arg(tally.orderRenames)
                                .arg(tally.deliveries)
                                .arg(tally.deliveryEdits)
                                .arg(tally.deliveryRenames)
                                .arg(tally.invoices)
                                .arg(tally.invoiceEdits)
                                .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
                                .arg(tally.materialGrades)
                                .arg(tally.goods)
                                .arg(tally.goodsDeletes);
    const QString all = figures + QStringLiteral("; %1 purchase-order saves; %2 indirect document saves (%3 edits, %4 renamed); "
                                                 "%5 material receipt and issue saves and %6 deletes")
                                      .arg(tally.purchases)
                                      .arg(tally.indirect)
                                      .arg(tally.indirectEdits)
                                      .arg(tally.indirectRenames)
                                      .arg(tally.materialDocs)
                                      .arg(tally.materialDeletes)
                        + QStringLiteral("; %1 invoice register saves (%2 renumbered)")
                              .arg(tally.registered)
                              .arg(tally.registerRenames)
                        + QStringLiteral("; %1 several-invoice issues, %2 invoice prints")
                              .arg(tally.invoiceIssues)
                              .arg(tally.invoicePrints);
    ::testing::Test::RecordProperty("figures", all.toStdString());
    std::printf("[ harness  ] %s\n", qPrintable(all));
    // Ten short kills on a loaded machine land only a dozen saves spread over
    // many kinds, so the short run asks for saves at all; the full run for
    // every kind.
    EXPECT_GT(tally.saves + tally.quotes + tally.orders + tally.deliveries + tally.invoices + tally.purchases + tally.indirect
                  + tally.goods + tally.goodsDeletes + tally.materialDocs + tally.materialDeletes + tally.registered,
              0);
    if (harness::fullScale()) {
        EXPECT_GT(tally.saves, 0);
        EXPECT_GT(tally.quotes, 0);
        EXPECT_GT(tally.orders, 0);
        EXPECT_GT(tally.deliveries, 0);
        EXPECT_GT(tally.invoices, 0);
        EXPECT_GT(tally.purchases, 0);
        EXPECT_GT(tally.indirect, 0);
        EXPECT_GT(tally.goods, 0);
        EXPECT_GT(tally.materialDocs, 0);
        EXPECT_GT(tally.registered, 0);
    }
}
