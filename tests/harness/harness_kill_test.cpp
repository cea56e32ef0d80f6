// A workstation killed at any moment (power cut, task manager) while it saves
// new customers, renames others, renames products, gives materials a new
// 規格 (carried into their receipt, issue and purchase lines), and saves,
// edits, renumbers and deletes documents: the database stays whole, every
// save it reported is there, no rename is found half done in the tables
// that copy the code or the product's name, and every document of every
// kind the child saves (kill_kinds.h) holds, under a number of its own, the
// header, lines and side records of its last reported save or of a save
// begun after it, none of another save, and is gone only when its delete
// was begun. Beside the documents: each delivery line has its stock-out
// row, each product's stock is its opening stock plus the stored receipts
// less the stored issues and delivered lines, each order is delivered
// exactly when a line says so, each indirect document's totals are its
// lines', each material's stock follows the stored receipt and issue
// lines and each purchase line is closed exactly while a stored receipt
// line closes it; every note of twenty lines holds all five of its
// invoices or none, every invoice reported printed is marked, and the
// print work table holds whole blocks of four.

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "platform/db/db.h"
#include "tests/harness/harness_support.h"
#include "tests/harness/kill_kinds.h"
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

// A document's save or delete as the child logs it.
struct Save {
    QString stamp;
    QString detail;
    QString number;
};

// What the log tells of one document (by its tag): its last save or delete
// done, and what was begun after that.
struct Logged {
    std::optional<Save> done;
    bool deleted = false;
    std::set<QString> savesBegun;  // their stamps
    bool deleteBegun = false;
};
using KindLog = std::map<QString, Logged>;

struct KindTally {
    int saves = 0;
    int edits = 0;
    int renumbered = 0;
    int deletes = 0;
};

struct Tally {
    int saves = 0;
    int renames = 0;
    int productNames = 0;
    int materialGrades = 0;
    int invoiceIssues = 0;
    int invoicePrints = 0;
    std::map<char, KindTally> kinds;
};

void readDocumentLine(const QStringList &l, KindLog &log, KindTally &tally)
{
    const bool removal = l[3] == harness::kDeleted;
    Logged &d = log[l[1]];
    if (l[0].at(0).isLower()) {
        if (removal)
            d.deleteBegun = true;
        else
            d.savesBegun.insert(l[2]);
        return;
    }
    if (removal) {
        ++tally.deletes;
    } else {
        ++tally.saves;
        // A new document's stamp repeats its tag's serial; an edit's does not.
        if (l[1].mid(1) != l[2].mid(1))
            ++tally.edits;
        if (d.done && !d.deleted && d.done->number != l[4])
            ++tally.renumbered;
    }
    d.done = Save{l[2], l[3], l[4]};
    d.deleted = removal;
    d.savesBegun.clear();
    d.deleteBegun = false;
}

// A stored kill-run document as its rows say.
struct Stored {
    QString number;
    QString stamp;
    QString detail;
};

// Each stored document is one whose save the log began, as its last
// reported save left it or as a save begun after that; one reported deleted
// is gone, and one reported saved is missing only while its delete was
// begun.
void checkLogged(const std::map<QString, Stored> &byTag, const KindLog &log, const char *what)
{
    for (const auto &[tag, stored] : byTag) {
        const auto it = log.find(tag);
        if (it == log.end()) {
            ADD_FAILURE() << what << " " << tag.toStdString() << " stored without a save begun";
            continue;
        }
        const Logged &l = it->second;
        EXPECT_FALSE(l.deleted) << "reported deleted, still stored: " << what << " " << tag.toStdString();
        if (l.done && !l.deleted && stored.stamp == l.done->stamp) {
            EXPECT_EQ(stored.number, l.done->number) << what << " " << tag.toStdString();
            EXPECT_EQ(stored.detail, l.done->detail) << what << " " << tag.toStdString();
        } else {
            EXPECT_TRUE(l.savesBegun.count(stored.stamp))
                << what << " " << tag.toStdString() << " holds save " << stored.stamp.toStdString() << ", last reported "
                << (l.done ? l.done->stamp.toStdString() : std::string("none"));
        }
    }
    for (const auto &[tag, l] : log)
        if (l.done && !l.deleted && !byTag.count(tag)) {
            EXPECT_TRUE(l.deleteBegun) << "reported " << what << " missing: " << tag.toStdString();
        }
}

QString columnList(const QStringList &columns)
{
    QStringList quoted;
    for (const QString &c : columns)
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
    return quoted.join(QStringLiteral(", "));
}

// Every kill-run document of the kind is stored once, as its marks say:
// each counted line table holds the lines 1..n of the header's save in
// sheet order, each side record carries that save's stamp, and no kill-run
// row of a line table is under a number that is no kill-run document of
// the kind; and it is the save the log says.
void checkKind(db::Connection &c, const harness::KillKind &kind, const KindLog &log)
{
    using harness::KillLines;
    using harness::Marks;
    struct Read {
        RowArray rows;  // the key, then those of sequence, tag, place and stamp the table names
        int sequence = -1, tag = -1, place = -1, stamp = -1;
        std::map<QString, std::vector<int>> of;  // number (upper case: keys compare without case) -> rows
    };
    const QString &key = kind.headers.front().key;
    std::vector<Read> read(kind.lines.size());
    for (size_t k = 0; k < kind.lines.size(); ++k) {
        const KillLines &l = kind.lines[k];
        Read &r = read[k];
        QStringList columns{key};
        for (auto [column, at] : {std::pair{&l.sequence, &r.sequence}, std::pair{&l.tag, &r.tag},
                                  std::pair{&l.place, &r.place}, std::pair{&l.stamp, &r.stamp}})
            if (!column->isEmpty()) {
                *at = int(columns.size());
                columns << *column;
            }
        QStringList order{key};
        if (!l.sequence.isEmpty())
            order << l.sequence;
        r.rows = c.select(QStringLiteral("select %1 from \"%2\"%3 order by %4")
                              .arg(columnList(columns), l.table, harness::whereOf(l.rows), columnList(order)));
        for (int i = 0; i < r.rows.rowCount(); ++i)
            r.of[r.rows.text(0, i).toUpper()].push_back(i);
    }
    int countedTables = 0;
    for (const KillLines &l : kind.lines)
        countedTables += l.shape == KillLines::Counted;

    std::map<QString, Stored> byTag;
    for (const harness::KillHeader &h : kind.headers) {
        QStringList columns{h.key};
        if (kind.marks == Marks::Columns)
            columns << kind.tag << kind.stamp << kind.counts;
        else if (kind.marks == Marks::Remark)
            columns << kind.tag;
        const RowArray heads = c.select(
            QStringLiteral("select %1 from \"%2\"%3").arg(columnList(columns), h.table, harness::whereOf(kind.rows)));
        for (int row = 0; row < heads.rowCount(); ++row) {
            const QString number = heads.text(0, row);
            const std::string doc = std::string(kind.what) + " " + number.toStdString();
            QString tag, stamp;
            QStringList counts;
            switch (kind.marks) {
            case Marks::Columns:
                tag = heads.text(1, row);
                stamp = heads.text(2, row);
                counts = heads.text(3, row).mid(2).split(QLatin1Char('/'));
                break;
            case Marks::Remark:
                tag = heads.text(1, row).section(u' ', 0, 0);
                stamp = heads.text(1, row).section(u' ', 1);
                break;
            case Marks::FirstLine: {
                const Read &first = read.front();
                const auto mine = first.of.find(number.toUpper());
                ASSERT_TRUE(mine != first.of.end()) << doc << " without its lines";
                tag = first.rows.text(first.tag, mine->second.front());
                stamp = first.rows.text(first.stamp, mine->second.front());
                counts << QString::number(mine->second.size());
                break;
            }
            }
            ASSERT_EQ(int(counts.size()), countedTables) << doc << " counts " << counts.join(u'/').toStdString();
            int counted = 0;
            for (size_t k = 0; k < kind.lines.size(); ++k) {
                const KillLines &l = kind.lines[k];
                Read &r = read[k];
                std::vector<int> mine;
                if (const auto found = r.of.find(number.toUpper()); found != r.of.end()) {
                    mine = found->second;
                    r.of.erase(found);
                }
                if (l.shape == KillLines::OneRow) {
                    std::vector<QString> stamps;
                    for (const int i : mine)
                        stamps.push_back(r.rows.text(r.stamp, i));
                    EXPECT_EQ(stamps, std::vector<QString>{stamp}) << l.table.toStdString() << " of " << doc;
                }
                if (l.shape != KillLines::Counted)
                    continue;
                const int n = counts.at(counted++).toInt();
                ASSERT_EQ(int(mine.size()), n) << l.table.toStdString() << " of " << doc << " ("
                                               << counts.join(u'/').toStdString() << ") holds " << mine.size() << " lines";
                for (int i = 0; i < n; ++i) {
                    const int at = mine[size_t(i)];
                    if (r.sequence >= 0 && l.renumbered) {
                        EXPECT_EQ(r.rows.text(r.sequence, at).toInt(), i + 1) << l.table.toStdString() << " of " << doc;
                    }
                    if (r.tag >= 0) {
                        EXPECT_EQ(r.rows.text(r.tag, at), tag) << "a line of another " << kind.what << " under " << doc;
                    }
                    if (r.place >= 0) {
                        EXPECT_EQ(r.rows.text(r.place, at), QStringLiteral("%1/%2").arg(i + 1).arg(n))
                            << l.table.toStdString() << " of " << doc;
                    }
                    if (r.stamp >= 0) {
                        EXPECT_EQ(r.rows.text(r.stamp, at), stamp) << "a line of another save under " << doc;
                    }
                }
            }
            const QString detail = h.detail.isEmpty() ? counts.join(QLatin1Char('/')) : h.detail;
            EXPECT_TRUE(byTag.emplace(tag, Stored{number, stamp, detail}).second)
                << kind.what << " " << tag.toStdString() << " stored twice";
        }
    }
    for (size_t k = 0; k < kind.lines.size(); ++k)
        for (const auto &[number, rows] : read[k].of)
            ADD_FAILURE() << rows.size() << " " << kind.lines[k].table.toStdString() << " rows under "
                          << number.toStdString() << ", which is no " << kind.what << " of the kill run";
    checkLogged(byTag, log, kind.what);
}

// What the stored rows add up to, beside each document's own rows.

// One stock-out row per kill-run delivery line, of the line's note and
// quantity (數量 + 備品), and no other; each product's stock its opening
// stock plus the finished-goods receipts less the issues and what the
// stored lines deliver; each order delivered exactly when a line says so.
void checkDeliveredStock(db::Connection &c)
{
    const QString ofKillNotes =
        QStringLiteral("送貨單號 in (select 送貨單號 from 送貨資料%1)").arg(harness::whereOf(harness::killKind(u'd')->rows));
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
}

// Each finished-goods row's stock is its quantity.
void checkGoodsQuantities(db::Connection &c)
{
    for (const char *word : {"入庫", "出庫"}) {
        const QString w = QString::fromUtf8(word);
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from 產品%1資料 where coalesce(原%1數量, 0) <> coalesce(%1數量, 0)")
                               .arg(w))
                      .toInt(),
                  0)
            << "a " << word << " row whose stock is not its quantity";
    }
}

// Each indirect document's 合計, 稅額 and 總計 are those of its lines.
void checkIndirectTotals(db::Connection &c)
{
    const RowArray heads = c.select(QStringLiteral("select 單號, 合計, 稅額, 總計 from 間接費用資料"));
    const RowArray lines = c.select(QStringLiteral("select 單號, 金額 from 間接費用明細 order by 單號, 序"));
    std::map<QString, double> sums;
    for (int r = 0; r < lines.rowCount(); ++r)
        sums[lines.text(0, r).toUpper()] += lines(1, r).toDouble();
    for (int h = 0; h < heads.rowCount(); ++h) {
        const QString number = heads.text(0, h);
        const double sum = sums[number.toUpper()];
        EXPECT_EQ(heads(1, h).toDouble(), sum) << number.toStdString();
        EXPECT_EQ(heads(2, h).toDouble(), std::round(sum * 0.05)) << number.toStdString();
        EXPECT_EQ(heads(3, h).toDouble(), sum + std::round(sum * 0.05)) << number.toStdString();
    }
}

// Each of R1..R3 holds its opening stock plus the stored receipt lines less
// the stored issue lines, and each line of PR1 is closed exactly while a
// stored receipt line naming it closes it.
void checkMaterialStock(db::Connection &c)
{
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
    std::map<char, KindLog> documents;
    std::map<QString, QStringList> issuedNotes;
    std::set<QString> printedInvoices;
    for (const QStringList &l : harness::readLog(logPath)) {
        if (const harness::KillKind *kind = l[0].size() == 1 ? harness::killKind(l[0].at(0)) : nullptr) {
            ASSERT_EQ(l.size(), 5) << l.join(u' ').toStdString();
            readDocumentLine(l, documents[kind->letter], tally.kinds[kind->letter]);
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
    for (const harness::KillKind &kind : harness::killKinds())
        checkKind(c, kind, documents[kind.letter]);
    checkIssuedInvoices(c, issuedNotes, printedInvoices);
    checkDeliveredStock(c);
    checkGoodsQuantities(c);
    checkIndirectTotals(c);
    checkMaterialStock(c);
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
    QString figures = QStringLiteral("%1 kills (%2 in a transaction), %3 s; %4 saves, %5 renames, %6 product names, "
                                     "%7 material 規格")
                          .arg(kills)
                          .arg(midTransaction)
                          .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
                          .arg(tally.saves)
                          .arg(tally.renames)
                          .arg(tally.productNames)
                          .arg(tally.materialGrades);
    int anything = tally.saves;
    for (const harness::KillKind &kind : harness::killKinds()) {
        const KindTally &t = tally.kinds[kind.letter];
        figures += QStringLiteral("; %1 %2 saves (%3 edits, %4 renumbered), %5 deletes")
                       .arg(t.saves)
                       .arg(QString::fromUtf8(kind.what))
                       .arg(t.edits)
                       .arg(t.renumbered)
                       .arg(t.deletes);
        anything += t.saves + t.deletes;
    }
    figures += QStringLiteral("; %1 several-invoice issues, %2 invoice prints").arg(tally.invoiceIssues).arg(tally.invoicePrints);
    ::testing::Test::RecordProperty("figures", figures.toStdString());
    std::printf("[ harness  ] %s\n", qPrintable(figures));
    // Ten short kills on a loaded machine land only a dozen saves spread over
    // many kinds, so the short run asks for saves at all; the full run for
    // every kind.
    EXPECT_GT(anything, 0);
    if (harness::fullScale()) {
        EXPECT_GT(tally.saves, 0);
        for (const harness::KillKind &kind : harness::killKinds())
            EXPECT_GT(tally.kinds[kind.letter].saves, 0) << kind.what;
    }
}
