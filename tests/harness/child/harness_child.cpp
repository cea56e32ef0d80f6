// The harness's worker: saves and renames customers, products, quotations,
// work orders, delivery notes, purchase orders and indirect documents through their stores,
// as a workstation would, and logs each one only after the store has
// returned (flushed before it goes on), so a line in the log is a save the
// program reported done.
//
//   harness_child kill  <database> <log> <seed>    saves, edits and renames until killed,
//                                  saying "ready" once its first save is reported
//   harness_child write <database> <log> <count> <tag>   <count> new customers, then exits
//   harness_child products <database> <log> <count> <tag> <customer>
//                                  <count> new products of one customer, then exits
//   harness_child dies <database> <log> <count> <tag> <shape>
//                                  <count> new dies of one shape, then exits
//   harness_child quotes <database> <log> <count> <tag> <date>
//                                  <count> new quotations of one date, then exits
//   harness_child deliveries <database> <log> <count> <tag> <product>
//                                  <count> new delivery notes of two lines of
//                                  the product, then exits
//   harness_child invoices <database> <log> <count> <tag> <period>
//                                  <count> new invoices of the period for one
//                                  note, each under the number proposed just
//                                  before its save, then exits
//   harness_child purchases <database> <log> <count> <tag> <material>
//                                  <count> new purchase orders of two lines of
//                                  the material under the proposed number, then exits
//   harness_child banks <database> <log> <count> <tag> -
//   harness_child subjects <database> <log> <count> <tag> -
//                                  <count> new banks or account subjects under
//                                  the proposed code, then exits
//   harness_child materials <database> <log> <count> <tag> -
//                                  <count> new materials, their number boxes
//                                  blank (numbered at save), then exits
//   harness_child indirect <database> <log> <count> <tag> E|I
//                                  <count> new indirect expense (E) or income
//                                  (I) documents of two lines, numbered at
//                                  save from today, then exits
//   harness_child writeoffs <database> <log> <count> <tag> <seed>
//                                  <count> receipt or payment write-offs
//                                  saved, edited or deleted over the notes
//                                  W1..W5 (0: until killed), then exits
//   harness_child writeoffs <database> <log> <count> <tag> <seed> receipts
//                                  the same, the payments over every stored
//                                  receipt of a purchase order, each line a
//                                  part of what the receipt leaves open
//   harness_child receipts <database> <log> <count> <tag> <material>
//                                  <count> new material receipts of the
//                                  open lines of the material's purchase
//                                  orders under the proposed number, then exits
//   harness_child goods <database> <log> <count> <tag> <product>
//                                  <count> finished-goods receipts and issues
//                                  of the product saved, edited (any writer's)
//                                  and deleted, and delivery notes of it
//
// Log lines: "S <code> <full name>" a new customer saved; "r <seed> <code>"
// a rename about to start; "R <seed> <code>" that rename done; "n <seed>
// <name>" / "N <seed> <name>" the same for a new name of the seed's product
// (its code is K<n> of seed<n>); "m <seed> <規格>" / "M <seed> <規格>" the same
// for a new 規格 of the seed's material (number MAT<n>, code M<n>), which
// its receipt, issue and purchase-order lines follow. A document's save or
// delete: "<letter> <tag> <stamp> <detail> <number>" about to start and
// the same in upper case once done (the number empty while it is issued at
// save), its letter and detail as tests/harness/kill_kinds.h says: "q" a
// quotation, "w" a work order, "d" a delivery note, "v" an invoice, "p" a
// purchase order, "i" an indirect expense document, "c" an invoice
// register row, "g" a finished-goods receipt or issue, "a" a material
// receipt, "b" a material issue. "e <tag> <stamp> issue <note>" / "E <tag>
// <stamp> issue <numbers>" several invoices issued for a note of twenty
// lines (its number the tag, the numbers comma separated), "e <tag> <stamp>
// print <number>" / "E ..." one of them printed and marked. Tab separated.

#include <QCoreApplication>
#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

#include "accounts/indirect_store.h"
#include "core/roc_dates.h"
#include "core/startup.h"
#include "accounts/writeoff_store.h"
#include "masters/bank_store.h"
#include "masters/customer_store.h"
#include "masters/die_store.h"
#include "masters/material_store.h"
#include "masters/product_store.h"
#include "masters/subject_store.h"
#include "platform/db/db.h"
#include "invoices/invoice_numbers.h"
#include "invoices/invoice_print.h"
#include "invoices/invoice_register_store.h"
#include "invoices/invoice_store.h"
#include "purchasing/purchase_store.h"
#include "sales/delivery_store.h"
#include "sales/quotation_store.h"
#include "sales/workorder_store.h"
#include "stock/finished_goods_store.h"
#include "stock/material_movements.h"
#include "tests/harness/kill_kinds.h"

namespace {

// The customers a kill run renames: full names "seed0" .. and a row in each
// table that copies the code.
constexpr int kSeeds = 10;

class Log {
public:
    explicit Log(const QString &path) : m_file(path)
    {
        if (!m_file.open(QIODevice::Append | QIODevice::Text))
            std::exit(3);
    }
    void line(const QStringList &fields)
    {
        m_file.write((fields.join(u'\t') + u'\n').toUtf8());
        m_file.flush();
        const QString kind = fields.value(0);
        m_reportedDone = m_reportedDone || (!kind.isEmpty() && kind.at(0) >= u'A' && kind.at(0) <= u'Z');
    }
    // Whether a line has reported something done (its first field in
    // capitals), not merely begun.
    bool reportedDone() const { return m_reportedDone; }

private:
    QFile m_file;
    bool m_reportedDone = false;
};

QVariantMap newCustomer(const QString &code, const QString &tag)
{
    return {{QStringLiteral("客戶代號"), code},
            {QStringLiteral("客戶簡稱"), tag.left(15)},
            {QStringLiteral("客戶全銜"), tag},
            {QStringLiteral("建檔日期"), QStringLiteral("1130105")},
            {QStringLiteral("發票稅率"), QStringLiteral("5")},
            {QStringLiteral("結帳日"), QStringLiteral("31")}};
}

QString saveNew(const QString &tag)
{
    return customers::save(newCustomer(customers::proposeCode(), tag), SaveRequest::forNew(true));
}

const harness::KillKind &kindOf(char letter) { return *harness::killKind(QLatin1Char(letter)); }

// Marks a kill run's save where its kind says (kill_kinds.h): the tag (kept
// through its edits) and the stamp of this save on the header or on every
// line, each counted line "i/<count>", each side record the stamp. Returns
// the detail its log lines carry.
QString markSave(const harness::KillKind &kind, Document &doc, const QString &tag, const QString &stamp,
                 const QString &table = QString())
{
    using harness::KillLines;
    QStringList counts;
    for (const KillLines &l : kind.lines) {
        if (l.shape == KillLines::OneRow) {
            doc.sideRows[l.table][l.stamp] = stamp;
            continue;
        }
        if (l.shape != KillLines::Counted)
            continue;
        QList<QVariantMap> &lines = kind.isMain(l) ? doc.lines : doc.sideLines[l.table];
        const int n = int(lines.size());
        for (int i = 0; i < n; ++i) {
            if (!l.tag.isEmpty())
                lines[i][l.tag] = tag;
            if (!l.place.isEmpty())
                lines[i][l.place] = QStringLiteral("%1/%2").arg(i + 1).arg(n);
            if (!l.stamp.isEmpty())
                lines[i][l.stamp] = stamp;
        }
        counts << QString::number(n);
    }
    const QString detail = counts.join(QLatin1Char('/'));
    switch (kind.marks) {
    case harness::Marks::Columns:
        doc.header[kind.tag] = tag;
        doc.header[kind.stamp] = stamp;
        doc.header[kind.counts] = QStringLiteral("n=") + detail;
        break;
    case harness::Marks::Remark:
        doc.header[kind.tag] = tag + QLatin1Char(' ') + stamp;
        break;
    case harness::Marks::FirstLine:
        break;
    }
    const harness::KillHeader *header = harness::killHeader(kind, table.isEmpty() ? kind.headers.front().table : table);
    return header && !header->detail.isEmpty() ? header->detail : detail;
}

// The number of a stored kill-run document of the kind, taken at random,
// empty when there is none.
QString storedAtRandom(const harness::KillKind &kind)
{
    const harness::KillHeader &h = kind.headers.front();
    return db::scalar(QStringLiteral("select \"%1\" from \"%2\"%3 order by random() limit 1")
                          .arg(h.key, h.table, harness::whereOf(kind.rows)))
        .toString();
}

// A stored kill-run row of a kind marked on its header by a remark, taken
// at random from `table`: its number and tag, or nothing.
std::optional<std::pair<QString, QString>> remarkedAtRandom(const harness::KillKind &kind, const QString &table)
{
    const harness::KillHeader &h = *harness::killHeader(kind, table);
    const RowArray row = db::select(QStringLiteral("select \"%1\", \"%2\" from \"%3\"%4 order by random() limit 1")
                                        .arg(h.key, kind.tag, h.table, harness::whereOf(kind.rows)));
    if (row.rowCount() == 0)
        return std::nullopt;
    return std::make_pair(row.text(0, 0), row.text(1, 0).section(u' ', 0, 0));
}

// The tag of a stored document as its marks say.
QString tagOf(const harness::KillKind &kind, const Document &doc)
{
    switch (kind.marks) {
    case harness::Marks::Columns:
        return doc.header.value(kind.tag).toString();
    case harness::Marks::Remark:
        return doc.header.value(kind.tag).toString().section(u' ', 0, 0);
    case harness::Marks::FirstLine:
        return doc.lines.isEmpty() ? QString() : doc.lines.first().value(kind.lines.front().tag).toString();
    }
    return QString();
}

QVariantMap quoteLine(QRandomGenerator &random)
{
    const int qty = random.bounded(1, 100) * 100;
    return {{QStringLiteral("數量"), qty}, {QStringLiteral("單價"), 1.5}, {QStringLiteral("小計"), qty * 1.5}};
}

// A new quotation of 1 to 12 lines, its number issued at save or proposed
// just before it.
void newQuotation(Log &log, QRandomGenerator &random, const QString &tag, const QString &stamp)
{
    const QString date = QStringLiteral("113%1%2").arg(random.bounded(1, 13), 2, 10, QLatin1Char('0')).arg(15);
    Document doc;
    doc.header = {{quotes::kDate, date}, {QStringLiteral("客戶代號"), QStringLiteral("C0000")},
                  {quotes::kWon, QStringLiteral("N")}};
    for (int i = random.bounded(1, 13); i > 0; --i)
        doc.lines << quoteLine(random);
    const QString lines = markSave(kindOf('q'), doc, tag, stamp);
    SaveRequest request = SaveRequest::forNew();
    if (random.bounded(2)) {
        doc.header[quotes::kNumber] = quotes::nextNumber(date);
        request.keyWasProposed = true;
    }
    log.line({QStringLiteral("q"), tag, stamp, lines, doc.header.value(quotes::kNumber).toString()});
    const QString number = quotes::store().save(doc, request);
    log.line({QStringLiteral("Q"), tag, stamp, lines, number});
}

// An edit of a stored kill-run quotation: some lines removed, some added,
// every line written again; one edit in three gives it a new number.
// Returns false when there is none to edit.
bool editQuotation(Log &log, QRandomGenerator &random, const QString &stamp)
{
    const harness::KillKind &kind = kindOf('q');
    const QString old = storedAtRandom(kind);
    std::optional<Document> doc = quotes::store().read(old);
    if (!doc)
        return false;
    const QString tag = tagOf(kind, *doc);
    // The store numbers the lines anew.
    for (QVariantMap &line : doc->lines)
        line.remove(QStringLiteral("序"));
    for (int drop = random.bounded(int(doc->lines.size()) + 1); drop > 0 && !doc->lines.isEmpty(); --drop)
        doc->lines.removeAt(random.bounded(int(doc->lines.size())));
    for (int add = random.bounded(1, 6); add > 0 && doc->lines.size() < 12; --add)
        doc->lines.insert(random.bounded(int(doc->lines.size()) + 1), quoteLine(random));
    const QString lines = markSave(kind, *doc, tag, stamp);
    const bool rename = random.bounded(3) == 0;
    QString number = old;
    if (rename)
        number = QStringLiteral("9%1").arg(random.bounded(100000000), 8, 10, QLatin1Char('0'));
    doc->header[quotes::kNumber] = number;
    log.line({QStringLiteral("q"), tag, stamp, lines, number});
    const QString used = quotes::store().save(*doc, SaveRequest::forEdit(old, rename));
    log.line({QStringLiteral("Q"), tag, stamp, lines, used});
    return true;
}

QVariantMap purchaseLine(QRandomGenerator &random)
{
    return {{QStringLiteral("物料代號"), QStringLiteral("PO")},
            {QStringLiteral("數量"), random.bounded(1, 100)},
            {QStringLiteral("單價"), random.bounded(1, 50)}};
}

void newPurchase(Log &log, QRandomGenerator &random, const QString &tag, const QString &stamp)
{
    Document doc;
    doc.header = {{purchases::kNumber, purchases::nextNumber()}, {QStringLiteral("廠商代號"), QStringLiteral("V1")},
                  {QStringLiteral("廠商簡稱"), QStringLiteral("大榮")}};
    for (int i = random.bounded(1, 13); i > 0; --i)
        doc.lines << purchaseLine(random);
    const QString lines = markSave(kindOf('p'), doc, tag, stamp);
    log.line({QStringLiteral("p"), tag, stamp, lines, doc.header.value(purchases::kNumber).toString()});
    const QString number = purchases::store().save(doc, SaveRequest::forNew(true));
    log.line({QStringLiteral("P"), tag, stamp, lines, number});
}

// An edit of a stored kill-run purchase order as the sheet makes it: some
// lines deleted, new ones added at the end, the kept ones under their 序;
// one edit in three gives it a new number. False when there is none.
bool editPurchase(Log &log, QRandomGenerator &random, const QString &stamp)
{
    const harness::KillKind &kind = kindOf('p');
    const QString old = storedAtRandom(kind);
    std::optional<Document> doc = purchases::store().read(old);
    if (!doc)
        return false;
    const QString tag = tagOf(kind, *doc);
    for (int drop = random.bounded(int(doc->lines.size()) + 1); drop > 0 && !doc->lines.isEmpty(); --drop)
        doc->lines.removeAt(random.bounded(int(doc->lines.size())));
    for (int add = random.bounded(1, 6); add > 0 && doc->lines.size() < 12; --add)
        doc->lines << purchaseLine(random);
    const QString lines = markSave(kind, *doc, tag, stamp);
    const bool rename = random.bounded(3) == 0;
    QString number = old;
    if (rename)
        number = QStringLiteral("8%1").arg(random.bounded(100000000), 8, 10, QLatin1Char('0'));
    doc->header[purchases::kNumber] = number;
    log.line({QStringLiteral("p"), tag, stamp, lines, number});
    const QString used = purchases::store().save(*doc, SaveRequest::forEdit(old, rename));
    log.line({QStringLiteral("P"), tag, stamp, lines, used});
    return true;
}

QVariantMap orderLine(QRandomGenerator &random)
{
    return {{QStringLiteral("費用"), random.bounded(1, 100) * 100}, {QStringLiteral("數量"), 2.5},
            {QStringLiteral("單價"), 0.125}, {QStringLiteral("付款年月"), QStringLiteral("11305")}};
}

// A new work order of 0 to 5 outsourcing and 0 to 5 purchase lines, its
// number issued at save or proposed just before it.
void newWorkOrder(Log &log, QRandomGenerator &random, const QString &tag, const QString &stamp)
{
    Document doc;
    doc.header = {{QStringLiteral("客戶代號"), QStringLiteral("C0000")}, {orders::kDate, QStringLiteral("1130515")},
                  {QStringLiteral("數量"), QStringLiteral("500")}, {QStringLiteral("新版"), true}};
    for (int i = random.bounded(6); i > 0; --i)
        doc.lines << orderLine(random);
    for (int i = random.bounded(6); i > 0; --i)
        doc.sideLines[orders::kPurchases] << orderLine(random);
    const QString lines = markSave(kindOf('w'), doc, tag, stamp);
    SaveRequest request = SaveRequest::forNew();
    if (random.bounded(2)) {
        doc.header[orders::kNumber] = orders::nextNumber();
        request.keyWasProposed = true;
    }
    log.line({QStringLiteral("w"), tag, stamp, lines, doc.header.value(orders::kNumber).toString()});
    const QString number = orders::save(doc, request);
    log.line({QStringLiteral("W"), tag, stamp, lines, number});
}

// An edit of a stored kill-run work order: lines of both lists removed and
// added, side records written again; one edit in three renumbers it.
bool editWorkOrder(Log &log, QRandomGenerator &random, const QString &stamp)
{
    const harness::KillKind &kind = kindOf('w');
    const QString old = storedAtRandom(kind);
    std::optional<Document> doc = orders::store().read(old);
    if (!doc)
        return false;
    const QString tag = tagOf(kind, *doc);
    for (QList<QVariantMap> *lines : {&doc->lines, &doc->sideLines[orders::kPurchases]}) {
        for (int drop = random.bounded(int(lines->size()) + 1); drop > 0 && !lines->isEmpty(); --drop)
            lines->removeAt(random.bounded(int(lines->size())));
        for (int add = random.bounded(4); add > 0 && lines->size() < 6; --add)
            lines->insert(random.bounded(int(lines->size()) + 1), orderLine(random));
    }
    const QString lines = markSave(kind, *doc, tag, stamp);
    const bool rename = random.bounded(3) == 0;
    QString number = old;
    if (rename)
        number = QStringLiteral("8%1").arg(random.bounded(100000000), 8, 10, QLatin1Char('0'));
    doc->header[orders::kNumber] = number;
    log.line({QStringLiteral("w"), tag, stamp, lines, number});
    const QString used = orders::save(*doc, SaveRequest::forEdit(old, rename));
    log.line({QStringLiteral("W"), tag, stamp, lines, used});
    return true;
}

// A kill run's delivery note: 備註1 its tag, 備註2 the stamp of its save,
// 備註3 "n=<lines>"; its lines deliver the orders DW1..DW5 from the products
// D1..D3 (some extra charges without either), so a check can add up stock
// and flags from the stored lines.
QVariantMap deliveryLine(QRandomGenerator &random)
{
    if (random.bounded(8) == 0)
        return {{QStringLiteral("印件名稱"), QStringLiteral("運費")}, {QStringLiteral("數量"), 1}};
    return {{QStringLiteral("工單單號"), QStringLiteral("DW%1").arg(random.bounded(1, 6))},
            {QStringLiteral("印件代號"), QStringLiteral("D%1").arg(random.bounded(1, 4))},
            {QStringLiteral("數量"), random.bounded(1, 21)},
            {QStringLiteral("備品"), random.bounded(3)},
            {QStringLiteral("送清"), random.bounded(2) ? QStringLiteral("Y") : QStringLiteral("N")}};
}

void newDelivery(Log &log, QRandomGenerator &random, const QString &tag, const QString &stamp)
{
    Document doc;
    doc.header = {{deliveries::kDate, QStringLiteral("1130515")}, {QStringLiteral("客戶代號"), QStringLiteral("C0000")},
                  {QStringLiteral("請款年月"), QStringLiteral("11305")}};
    for (int i = random.bounded(1, 11); i > 0; --i)
        doc.lines << deliveryLine(random);
    const QString lines = markSave(kindOf('d'), doc, tag, stamp);
    log.line({QStringLiteral("d"), tag, stamp, lines, QString()});
    const QString number = deliveries::save(doc, SaveRequest::forNew());
    log.line({QStringLiteral("D"), tag, stamp, lines, number});
}

// An edit of a stored kill-run note: quantities changed, lines removed and
// added; one edit in four renumbers it.
bool editDelivery(Log &log, QRandomGenerator &random, const QString &stamp)
{
    const harness::KillKind &kind = kindOf('d');
    const QString old = storedAtRandom(kind);
    std::optional<Document> doc = deliveries::store().read(old);
    if (!doc)
        return false;
    const QString tag = tagOf(kind, *doc);
    for (QVariantMap &line : doc->lines)
        if (random.bounded(2))
            line[QStringLiteral("數量")] = random.bounded(1, 21);
    for (int drop = random.bounded(int(doc->lines.size()) + 1); drop > 0 && !doc->lines.isEmpty(); --drop)
        doc->lines.removeAt(random.bounded(int(doc->lines.size())));
    for (int add = random.bounded(4); add > 0 && doc->lines.size() < 10; --add)
        doc->lines.insert(random.bounded(int(doc->lines.size()) + 1), deliveryLine(random));
    const QString lines = markSave(kind, *doc, tag, stamp);
    const bool rename = random.bounded(4) == 0;
    QString number = old;
    if (rename)
        number = QStringLiteral("9%1").arg(random.bounded(100000000), 8, 10, QLatin1Char('0'));
    doc->header[deliveries::kNumber] = number;
    log.line({QStringLiteral("d"), tag, stamp, lines, number});
    const QString used = deliveries::save(*doc, SaveRequest::forEdit(old, rename));
    log.line({QStringLiteral("D"), tag, stamp, lines, used});
    return true;
}

// A kill run's indirect expense document: its header has no text of its
// own, so its lines carry the marks; the store takes 合計, 稅額 and 總計
// from the lines.
QVariantMap indirectLine(QRandomGenerator &random)
{
    return {{QStringLiteral("金額"), QString::number(random.bounded(1, 2000) * 5)}};
}

// A new expense document of 1 to 20 lines, numbered at save.
void newIndirect(Log &log, QRandomGenerator &random, const QString &tag, const QString &stamp)
{
    Document doc;
    doc.header = {{indirect::kNumber, QString()}, {indirect::kDate, QStringLiteral("1130515")}};
    for (int i = random.bounded(1, 21); i > 0; --i)
        doc.lines << indirectLine(random);
    const QString lines = markSave(kindOf('i'), doc, tag, stamp);
    log.line({QStringLiteral("i"), tag, stamp, lines, QString()});
    const QString number = indirect::save(indirect::Kind::Expense, doc, SaveRequest::forNew());
    log.line({QStringLiteral("I"), tag, stamp, lines, number});
}

// An edit of a stored kill-run expense document: amounts changed, lines
// removed and added (one at least kept); one edit in four renumbers it.
bool editIndirect(Log &log, QRandomGenerator &random, const QString &stamp)
{
    const harness::KillKind &kind = kindOf('i');
    const QString old = storedAtRandom(kind);
    std::optional<Document> doc = indirect::store(indirect::Kind::Expense).read(old);
    if (!doc || doc->lines.isEmpty())
        return false;
    const QString tag = tagOf(kind, *doc);
    for (QVariantMap &line : doc->lines)
        if (random.bounded(2))
            line[QStringLiteral("金額")] = indirectLine(random).value(QStringLiteral("金額"));
    for (int drop = random.bounded(int(doc->lines.size())); drop > 0; --drop)
        doc->lines.removeAt(random.bounded(int(doc->lines.size())));
    for (int add = random.bounded(4); add > 0 && doc->lines.size() < 20; --add)
        doc->lines.insert(random.bounded(int(doc->lines.size()) + 1), indirectLine(random));
    const QString lines = markSave(kind, *doc, tag, stamp);
    const bool rename = random.bounded(4) == 0;
    QString number = old;
    if (rename)
        number = QStringLiteral("X%1").arg(random.bounded(100000000), 8, 10, QLatin1Char('0'));
    doc->header[indirect::kNumber] = number;
    log.line({QStringLiteral("i"), tag, stamp, lines, number});
    const QString used = indirect::save(indirect::Kind::Expense, *doc, SaveRequest::forEdit(old, rename));
    log.line({QStringLiteral("I"), tag, stamp, lines, used});
    return true;
}

// An invoice with one to four lines for the note (empty: none), marked as
// a save of the tag.
Document invoiceDoc(QRandomGenerator &random, const QString &number, const QString &note, const QString &tag,
                    const QString &stamp)
{
    Document doc;
    doc.header = {{invoices::kNumber, number},
                  {invoices::kDate, QStringLiteral("113-05-15")},
                  {invoices::kPeriod, QStringLiteral("1130506")},
                  {invoices::kTime, QStringLiteral("09:%1").arg(random.bounded(60), 2, 10, QLatin1Char('0'))},
                  {QStringLiteral("客戶代號"), QStringLiteral("C0000")},
                  {QStringLiteral("統一編號"), QStringLiteral("12345678")},
                  {invoices::kTaxKind, invoices::kTaxable},
                  {invoices::kVoid, random.bounded(4) ? QStringLiteral("N") : QStringLiteral("Y")},
                  {invoices::kDelivery, note}};
    for (int i = random.bounded(1, 5); i > 0; --i)
        doc.lines << QVariantMap{{QStringLiteral("數量"), 1}, {QStringLiteral("單價"), 100}, {QStringLiteral("金額"), 100}};
    markSave(kindOf('v'), doc, tag, stamp);
    return doc;
}

// A new invoice under the proposal, for a kill-run note.
void newInvoice(Log &log, QRandomGenerator &random, const QString &tag, const QString &stamp)
{
    const QString note = storedAtRandom(kindOf('d'));
    const Document doc = invoiceDoc(random, invoices::ProposeNumber(QStringLiteral("1130506")).number, note, tag, stamp);
    const QString lines = QString::number(doc.lines.size());
    log.line({QStringLiteral("v"), tag, stamp, lines, QString()});
    const QString number = invoices::save(doc, SaveRequest::forNew(true));
    log.line({QStringLiteral("V"), tag, stamp, lines, number});
}

// An edit of a stored kill-run invoice: voided or valid again, its lines
// rewritten; one edit in four renumbers it onto the period's next number
// (a number outside the period's runs is refused).
bool editInvoice(Log &log, QRandomGenerator &random, const QString &stamp)
{
    const harness::KillKind &kind = kindOf('v');
    const QString old = storedAtRandom(kind);
    const std::optional<Document> stored = invoices::store().read(old);
    if (!stored)
        return false;
    const QString tag = tagOf(kind, *stored);
    const bool rename = random.bounded(4) == 0;
    const QString number = rename ? invoices::ProposeNumber(QStringLiteral("1130506")).number : old;
    Document doc = invoiceDoc(random, number, stored->header.value(invoices::kDelivery).toString(), tag, stamp);
    const QString lines = QString::number(doc.lines.size());
    log.line({QStringLiteral("v"), tag, stamp, lines, number});
    const QString used = invoices::save(doc, SaveRequest::forEdit(old, rename));
    log.line({QStringLiteral("V"), tag, stamp, lines, used});
    return true;
}

// Several invoices for a new note of twenty lines (the tag its number, a
// seed customer its customer), in one transaction.
void issueInvoices(Log &log, const QString &tag, const QString &stamp)
{
    {
        db::Connection c;
        db::Transaction t(c);
        const QString customer =
            c.scalar(QStringLiteral("select 客戶代號 from 客戶資料 where 客戶全銜 = 'seed0'")).toString();
        c.execute(QStringLiteral("insert into 送貨資料 (送貨單號, 客戶代號) values (?, ?)"), {tag, customer});
        for (int i = 1; i <= 20; ++i)
            c.execute(QStringLiteral("insert into 送貨明細資料 (送貨單號, 序, 印件代號, 印件名稱, 數量, 單價, 小計) "
                                     "values (?, ?, 'E', ?, 1, 10, 10)"),
                      {tag, i, QStringLiteral("%1/%2").arg(tag).arg(i)});
        t.commit();
    }
    log.line({QStringLiteral("e"), tag, stamp, QStringLiteral("issue"), tag});
    const QStringList numbers =
        invoices::IssueInvoicesForNote(tag, {QStringLiteral("113-05-20"), QStringLiteral("10:00"), QStringLiteral("1130506")});
    log.line({QStringLiteral("E"), tag, stamp, QStringLiteral("issue"), numbers.join(QLatin1Char(','))});
}

// One of the issued invoices printed and marked, as a print from the
// printer dialog does (the kill run never edits these).
bool printIssuedInvoice(Log &log, const QString &tag, const QString &stamp)
{
    const QString number = db::scalar(QStringLiteral("select 發票號碼 from 發票列印作業 where 送貨單號 like 'e%' "
                                                     "order by random() limit 1"))
                               .toString();
    if (number.isEmpty())
        return false;
    log.line({QStringLiteral("e"), tag, stamp, QStringLiteral("print"), number});
    const invoiceprint::PrintRows found = invoiceprint::printRows({QStringLiteral("-8"), number});
    invoiceprint::markPrinted(invoiceprint::numbersOf(found.rows));
    log.line({QStringLiteral("E"), tag, stamp, QStringLiteral("print"), number});
    return true;
}

// A one-row document's values marked as a save of the tag in `table`;
// returns the detail its log lines carry.
QString markRow(const harness::KillKind &kind, const QString &table, QVariantMap &values, const QString &tag,
                const QString &stamp)
{
    Document doc;
    doc.header = values;
    const QString detail = markSave(kind, doc, tag, stamp, table);
    values = doc.header;
    return detail;
}

// A kill run's finished-goods receipt or issue: one of the delivery
// products D1..D3 or none, so a check adds each product's stock up from
// the stored rows.
using finishedgoods::Kind;

QVariantMap goodsValues(QRandomGenerator &random, Kind kind, const QString &number, const QString &product,
                        const QString &remark)
{
    const finishedgoods::Names &n = finishedgoods::names(kind);
    return {{n.number, number},
            {n.date, QStringLiteral("1130515")},
            {QStringLiteral("產品代號"), product},
            {n.quantity, random.bounded(1, 21)},
            {QStringLiteral("備註"), remark}};
}

QString goodsProduct(QRandomGenerator &random)
{
    return random.bounded(10) == 0 ? QString() : QStringLiteral("D%1").arg(random.bounded(1, 4));
}

void newGoods(Log &log, QRandomGenerator &random, const QString &tag, const QString &stamp)
{
    const Kind kind = random.bounded(2) ? Kind::Receipt : Kind::Issue;
    QVariantMap values = goodsValues(random, kind, finishedgoods::nextNumber(kind), goodsProduct(random), QString());
    const QString detail = markRow(kindOf('g'), finishedgoods::names(kind).table, values, tag, stamp);
    log.line({QStringLiteral("g"), tag, stamp, detail, QString()});
    const QString number = finishedgoods::save(kind, values, SaveRequest::forNew(true));
    log.line({QStringLiteral("G"), tag, stamp, detail, number});
}

// An edit of a stored kill-run receipt or issue (another quantity, one in
// three another product, one in four renumbered), or one in four deleted.
bool changeGoods(Log &log, QRandomGenerator &random, const QString &stamp)
{
    const harness::KillKind &marks = kindOf('g');
    const Kind kind = random.bounded(2) ? Kind::Receipt : Kind::Issue;
    const finishedgoods::Names &n = finishedgoods::names(kind);
    const auto stored = remarkedAtRandom(marks, n.table);
    if (!stored)
        return false;
    const auto &[old, tag] = *stored;
    if (random.bounded(4) == 0) {
        log.line({QStringLiteral("g"), tag, stamp, harness::kDeleted, old});
        finishedgoods::store(kind).remove(old);
        log.line({QStringLiteral("G"), tag, stamp, harness::kDeleted, old});
        return true;
    }
    const bool rename = random.bounded(4) == 0;
    const QString number = rename ? QStringLiteral("9%1").arg(random.bounded(100000000), 8, 10, QLatin1Char('0')) : old;
    const QString product =
        random.bounded(3) == 0
            ? goodsProduct(random)
            : db::scalar(QStringLiteral("select 產品代號 from \"%1\" where \"%2\" = ?").arg(n.table, n.number), {old}).toString();
    QVariantMap values = goodsValues(random, kind, number, product, QString());
    const QString detail = markRow(marks, n.table, values, tag, stamp);
    log.line({QStringLiteral("g"), tag, stamp, detail, number});
    const QString used = finishedgoods::save(kind, values, SaveRequest::forEdit(old, rename));
    log.line({QStringLiteral("G"), tag, stamp, detail, used});
    return true;
}

// A kill run's material receipt or issue: one to four lines of the materials R1..R3 (規格
// A); a receipt is taken against order PR1, each line naming one of its
// lines 1..6 and closing it or not, so a check adds each material's stock
// and each order line's 入清 up from the stored rows.
QVariantMap materialDocLine(QRandomGenerator &random, materialdocs::Kind kind)
{
    QVariantMap line{{QStringLiteral("物料代號"), QStringLiteral("R%1").arg(random.bounded(1, 4))},
                     {QStringLiteral("規格"), QStringLiteral("A")},
                     {QStringLiteral("數量"), random.bounded(1, 21)}};
    if (kind == materialdocs::Kind::Receipt) {
        line.insert(QStringLiteral("採購序"), random.bounded(1, 7));
        line.insert(QStringLiteral("入清"), random.bounded(2) ? QStringLiteral("Y") : QStringLiteral("N"));
    }
    return line;
}

Document materialDoc(QRandomGenerator &random, materialdocs::Kind kind, const QString &number)
{
    const materialdocs::Names &n = materialdocs::names(kind);
    Document doc;
    doc.header = {{n.number, number}, {QStringLiteral("單別"), n.kindWord}, {n.date, QStringLiteral("1130515")}};
    if (kind == materialdocs::Kind::Receipt)
        doc.header.insert(QStringLiteral("採購單號"), QStringLiteral("PR1"));
    for (int i = random.bounded(1, 5); i > 0; --i)
        doc.lines << materialDocLine(random, kind);
    return doc;
}

QString materialLetter(materialdocs::Kind kind, bool done)
{
    const bool receipt = kind == materialdocs::Kind::Receipt;
    return done ? (receipt ? QStringLiteral("A") : QStringLiteral("B")) : (receipt ? QStringLiteral("a") : QStringLiteral("b"));
}

const harness::KillKind &materialKind(materialdocs::Kind kind)
{
    return kindOf(kind == materialdocs::Kind::Receipt ? 'a' : 'b');
}

void newMaterialDoc(Log &log, QRandomGenerator &random, materialdocs::Kind kind, const QString &tag, const QString &stamp)
{
    Document doc = materialDoc(random, kind, materialdocs::nextNumber(kind));
    const QString detail = markSave(materialKind(kind), doc, tag, stamp);
    log.line({materialLetter(kind, false), tag, stamp, detail, QString()});
    const QString number = materialdocs::save(kind, doc, SaveRequest::forNew(true));
    log.line({materialLetter(kind, true), tag, stamp, detail, number});
}

// An edit of a stored kill-run receipt or issue (other lines, one in four
// renumbered), or one in four deleted.
bool changeMaterialDoc(Log &log, QRandomGenerator &random, materialdocs::Kind kind, const QString &stamp)
{
    const harness::KillKind &marks = materialKind(kind);
    const auto stored = remarkedAtRandom(marks, materialdocs::names(kind).table);
    if (!stored)
        return false;
    const auto &[old, tag] = *stored;
    if (random.bounded(4) == 0) {
        log.line({materialLetter(kind, false), tag, stamp, harness::kDeleted, old});
        materialdocs::store(kind).remove(old);
        log.line({materialLetter(kind, true), tag, stamp, harness::kDeleted, old});
        return true;
    }
    const bool rename = random.bounded(4) == 0;
    const QString number = rename ? QStringLiteral("9%1").arg(random.bounded(100000000), 8, 10, QLatin1Char('0')) : old;
    Document doc = materialDoc(random, kind, number);
    const QString detail = markSave(marks, doc, tag, stamp);
    log.line({materialLetter(kind, false), tag, stamp, detail, number});
    const QString used = materialdocs::save(kind, doc, SaveRequest::forEdit(old, rename));
    log.line({materialLetter(kind, true), tag, stamp, detail, used});
    return true;
}

// A kill run's invoice register row: under a number of its own, for
// customer C0000 or no vendor.
QString registerNumber(QRandomGenerator &random)
{
    return QStringLiteral("RC%1").arg(random.bounded(100000000), 8, 10, QLatin1Char('0'));
}

Document registerRow(registers::Party party, const QString &number, QRandomGenerator &random)
{
    const registers::Names &n = registers::names(party);
    const bool customer = party == registers::Party::Customer;
    const double amount = random.bounded(1, 100000);
    return Document{{{registers::kNumber, number},
                     {registers::kDate, QStringLiteral("11305%1").arg(random.bounded(1, 29), 2, 10, QLatin1Char('0'))},
                     {n.code, customer ? QStringLiteral("C0000") : QString()},
                     {n.shortName, customer ? QStringLiteral("起") : QString()},
                     {registers::kAmount, amount},
                     {registers::kTax, std::round(amount / 20)},
                     {registers::kTotal, amount + std::round(amount / 20)}},
                    {}};
}

void newRegistered(Log &log, QRandomGenerator &random, const QString &tag, const QString &stamp)
{
    const registers::Party party = random.bounded(2) ? registers::Party::Customer : registers::Party::Vendor;
    const QString number = registerNumber(random);
    Document doc = registerRow(party, number, random);
    const QString detail = markSave(kindOf('c'), doc, tag, stamp, registers::names(party).table);
    log.line({QStringLiteral("c"), tag, stamp, detail, number});
    registers::store(party).save(doc, SaveRequest::forNew());
    log.line({QStringLiteral("C"), tag, stamp, detail, number});
}

// An edit of a stored kill-run register row; one in two renumbers it.
bool editRegistered(Log &log, QRandomGenerator &random, const QString &stamp)
{
    const harness::KillKind &kind = kindOf('c');
    const registers::Party party = random.bounded(2) ? registers::Party::Customer : registers::Party::Vendor;
    const registers::Names &n = registers::names(party);
    const auto stored = remarkedAtRandom(kind, n.table);
    if (!stored)
        return false;
    const auto &[old, tag] = *stored;
    const bool rename = random.bounded(2) == 0;
    const QString number = rename ? registerNumber(random) : old;
    Document doc = registerRow(party, number, random);
    const QString detail = markSave(kind, doc, tag, stamp, n.table);
    log.line({QStringLiteral("c"), tag, stamp, detail, number});
    const QString used = registers::store(party).save(doc, SaveRequest::forEdit(old, rename));
    log.line({QStringLiteral("C"), tag, stamp, detail, used});
    return true;
}

int killRun(Log &log, quint32 seed)
{
    QRandomGenerator random(seed);
    // Ready once the first save is reported: the kill then lands among the
    // saves, however long the first connection took (a loaded server).
    bool told = false;
    for (int n = 0;; ++n) {
        if (!told && log.reportedDone()) {
            std::puts("ready");
            std::fflush(stdout);
            told = true;
        }
        try {
            const quint32 step = random.bounded(30);
            if (step >= 28) {
                const QString stamp = QStringLiteral("s%1-%2").arg(seed).arg(n);
                const QString tag = QStringLiteral("e%1-%2").arg(seed).arg(n);
                if (step == 29 && printIssuedInvoice(log, tag, stamp))
                    continue;
                issueInvoices(log, tag, stamp);
                continue;
            }
            if (step == 26 || step == 27) {
                const QString stamp = QStringLiteral("s%1-%2").arg(seed).arg(n);
                if (step == 27 && editRegistered(log, random, stamp))
                    continue;
                newRegistered(log, random, QStringLiteral("c%1-%2").arg(seed).arg(n), stamp);
                continue;
            }
            if (step >= 22) {
                const materialdocs::Kind kind = step < 24 ? materialdocs::Kind::Receipt : materialdocs::Kind::Issue;
                const QString stamp = QStringLiteral("s%1-%2").arg(seed).arg(n);
                if ((step == 23 || step == 25) && changeMaterialDoc(log, random, kind, stamp))
                    continue;
                newMaterialDoc(log, random, kind, materialLetter(kind, false) + QStringLiteral("%1-%2").arg(seed).arg(n),
                               stamp);
                continue;
            }
            if (step >= 20) {
                const QString stamp = QStringLiteral("s%1-%2").arg(seed).arg(n);
                if (step == 21 && editInvoice(log, random, stamp))
                    continue;
                newInvoice(log, random, QStringLiteral("v%1-%2").arg(seed).arg(n), stamp);
                continue;
            }
            if (step >= 18) {
                const QString stamp = QStringLiteral("s%1-%2").arg(seed).arg(n);
                if (step == 19 && changeGoods(log, random, stamp))
                    continue;
                newGoods(log, random, QStringLiteral("g%1-%2").arg(seed).arg(n), stamp);
                continue;
            }
            if (step >= 16) {
                const QString stamp = QStringLiteral("s%1-%2").arg(seed).arg(n);
                if (step == 17 && editIndirect(log, random, stamp))
                    continue;
                newIndirect(log, random, QStringLiteral("i%1-%2").arg(seed).arg(n), stamp);
                continue;
            }
            if (step >= 14) {
                const QString stamp = QStringLiteral("s%1-%2").arg(seed).arg(n);
                if (step == 15 && editPurchase(log, random, stamp))
                    continue;
                newPurchase(log, random, QStringLiteral("p%1-%2").arg(seed).arg(n), stamp);
                continue;
            }
            if (step == 13) {
                // A new 規格, carried into the lines that name the material.
                const int seedNumber = random.bounded(kSeeds);
                std::optional<QVariantMap> material = materials::read(QStringLiteral("MAT%1").arg(seedNumber));
                if (!material)
                    return 4;
                const QString grade = QStringLiteral("S%1-%2").arg(seed).arg(n);
                const QString seedName = QStringLiteral("seed%1").arg(seedNumber);
                material->insert(QStringLiteral("規格"), grade);
                log.line({QStringLiteral("m"), seedName, grade});
                materials::save(*material, SaveRequest::forEdit(QStringLiteral("MAT%1").arg(seedNumber)));
                log.line({QStringLiteral("M"), seedName, grade});
                continue;
            }
            if (step >= 11) {
                const QString stamp = QStringLiteral("s%1-%2").arg(seed).arg(n);
                if (step == 12 && editDelivery(log, random, stamp))
                    continue;
                newDelivery(log, random, QStringLiteral("d%1-%2").arg(seed).arg(n), stamp);
                continue;
            }
            if (step >= 9) {
                const QString stamp = QStringLiteral("s%1-%2").arg(seed).arg(n);
                if (step == 10 && editWorkOrder(log, random, stamp))
                    continue;
                newWorkOrder(log, random, QStringLiteral("w%1-%2").arg(seed).arg(n), stamp);
                continue;
            }
            if (step >= 6) {
                const QString stamp = QStringLiteral("s%1-%2").arg(seed).arg(n);
                if (step == 8 && editQuotation(log, random, stamp))
                    continue;
                newQuotation(log, random, QStringLiteral("q%1-%2").arg(seed).arg(n), stamp);
                continue;
            }
            if (step < 4) {
                const QString tag = QStringLiteral("k%1-%2").arg(seed).arg(n);
                log.line({QStringLiteral("S"), saveNew(tag), tag});
                continue;
            }
            const int seedNumber = random.bounded(kSeeds);
            const QString seedName = QStringLiteral("seed%1").arg(seedNumber);
            if (step == 5) {
                // A new product name, carried into the documents that name it.
                const QString productCode = QStringLiteral("K%1").arg(seedNumber);
                std::optional<QVariantMap> product = products::read(productCode);
                if (!product)
                    return 4;
                const QString name = QStringLiteral("品%1-%2").arg(seed).arg(n);
                product->insert(QStringLiteral("產品名稱"), name);
                log.line({QStringLiteral("n"), seedName, name});
                products::save(*product, SaveRequest::forEdit(productCode));
                log.line({QStringLiteral("N"), seedName, name});
                continue;
            }
            const QString old = db::scalar(QStringLiteral("select 客戶代號 from 客戶資料 where 客戶全銜 = ?"), {seedName})
                                    .toString();
            std::optional<QVariantMap> row = customers::read(old);
            if (!row)
                return 4;
            const QString code = QStringLiteral("A%1").arg(random.bounded(1000000), 6, 10, QLatin1Char('0'));
            row->insert(QStringLiteral("客戶代號"), code);
            row->insert(QStringLiteral("客戶簡稱"), QStringLiteral("簡") + code);
            log.line({QStringLiteral("r"), seedName, code});
            customers::save(*row, SaveRequest::forEdit(old, true));
            log.line({QStringLiteral("R"), seedName, code});
        } catch (const DbError &e) {
            // A rename onto a code or number in use is refused, as it would be
            // on screen; so is a new indirect document on a day whose serials
            // are used up, and a second valid invoice for a note.
            if (!e.isDuplicateKey() && e.text() != indirect::kDayFullMessage
                && !e.text().contains(QStringLiteral("不可再開立發票"))) {
                std::fprintf(stderr, "%s\n", qPrintable(e.text()));
                return 2;
            }
        }
    }
}

int writeRun(Log &log, int count, const QString &tag)
{
    for (int n = 0; n < count; ++n) {
        const QString name = QStringLiteral("%1-%2").arg(tag).arg(n);
        try {
            log.line({QStringLiteral("S"), saveNew(name), name});
        } catch (const DbError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.text()));
            return 2;
        }
    }
    return 0;
}

// New products of one customer, each under the code proposed for that
// customer, as the product form saves them.
int productRun(Log &log, int count, const QString &tag, const QString &customer)
{
    for (int n = 0; n < count; ++n) {
        const QString name = QStringLiteral("%1-%2").arg(tag).arg(n);
        QVariantMap values;
        for (const QString &c : products::columns())
            values.insert(c, QString());
        values[QStringLiteral("產品代號")] = products::proposeCode(customer);
        values[QStringLiteral("產品名稱")] = name;
        values[QStringLiteral("客戶代號")] = customer;
        const SaveRequest request = SaveRequest::forNew(true);
        try {
            log.line({QStringLiteral("S"), products::save(values, request), name});
        } catch (const DbError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.text()));
            return 2;
        }
    }
    return 0;
}

// New dies of one shape, each under the number proposed for that shape, as
// the die form saves them.
int dieRun(Log &log, int count, const QString &tag, const QString &shape)
{
    for (int n = 0; n < count; ++n) {
        const QString note = QStringLiteral("%1-%2").arg(tag).arg(n);
        QVariantMap values;
        for (const QString &c : dies::columns())
            values.insert(c, QString());
        values[QStringLiteral("刀模編號")] = dies::nextNumber(shape);
        values[QStringLiteral("刀模型狀")] = shape;
        values[QStringLiteral("說明")] = note;
        const SaveRequest request = SaveRequest::forNew(true);
        try {
            log.line({QStringLiteral("S"), dies::save(values, request), note});
        } catch (const DbError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.text()));
            return 2;
        }
    }
    return 0;
}

// New quotations of one date with two lines each: every other one with an
// empty number box (issued at save), the others under the number proposed
// just before the save.
int quoteRun(Log &log, int count, const QString &tag, const QString &date)
{
    for (int n = 0; n < count; ++n) {
        const QString note = QStringLiteral("%1-%2").arg(tag).arg(n);
        Document doc;
        doc.header = {{quotes::kDate, date}, {QStringLiteral("客戶代號"), QStringLiteral("C0000")},
                      {quotes::kWon, QStringLiteral("N")}, {QStringLiteral("品名"), note}};
        doc.lines = {{{QStringLiteral("項目"), note}}, {{QStringLiteral("項目"), note}}};
        SaveRequest request;
        request.isNew = true;
        if (n % 2) {
            doc.header[quotes::kNumber] = quotes::nextNumber(date);
            request.keyWasProposed = true;
        }
        try {
            log.line({QStringLiteral("S"), quotes::store().save(doc, request), note});
        } catch (const DbError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.text()));
            return 2;
        }
    }
    return 0;
}

// New delivery notes of two lines of one product each: their numbers
// issued at save or proposed just before it, each line's stock-out number
// issued inside the save.
int deliveryRun(Log &log, int count, const QString &tag, const QString &product)
{
    for (int n = 0; n < count; ++n) {
        const QString note = QStringLiteral("%1-%2").arg(tag).arg(n);
        Document doc;
        doc.header = {{deliveries::kDate, QStringLiteral("1130515")}, {QStringLiteral("客戶代號"), QStringLiteral("C0000")},
                      {QStringLiteral("請款年月"), QStringLiteral("11305")}, {QStringLiteral("備註1"), note}};
        const QVariantMap line{{QStringLiteral("印件代號"), product}, {QStringLiteral("印件名稱"), note},
                               {QStringLiteral("數量"), 1}};
        doc.lines = {line, line};
        SaveRequest request = SaveRequest::forNew();
        if (n % 2) {
            doc.header[deliveries::kNumber] = deliveries::nextNumber();
            request.keyWasProposed = true;
        }
        try {
            log.line({QStringLiteral("S"), deliveries::save(doc, request), note});
        } catch (const DbError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.text()));
            return 2;
        }
    }
    return 0;
}

// New invoices of one period, each under the number proposed just before
// its save, as the invoice form saves them. Every writer's first is for the
// note 1130500001, which takes one valid invoice: where another writer's
// came first, it is saved again without the note.
int invoiceRun(Log &log, int count, const QString &tag, const QString &period)
{
    QRandomGenerator random(quint32(qHash(tag)));
    for (int n = 0; n < count; ++n) {
        const QString name = QStringLiteral("%1-%2").arg(tag).arg(n);
        Document doc = invoiceDoc(random, invoices::ProposeNumber(period).number,
                                  n == 0 ? QStringLiteral("1130500001") : QString(), name, name);
        doc.header[invoices::kPeriod] = period;
        doc.header[invoices::kVoid] = QStringLiteral("N");
        try {
            QString number;
            try {
                number = invoices::save(doc, SaveRequest::forNew(true));
            } catch (const DbError &e) {
                if (n != 0 || !e.text().contains(QStringLiteral("不可再開立發票")))
                    throw;
                doc.header[invoices::kDelivery] = QString();
                doc.header[invoices::kNumber] = invoices::ProposeNumber(period).number;
                number = invoices::save(doc, SaveRequest::forNew(true));
            }
            log.line({QStringLiteral("S"), number, name});
        } catch (const DbError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.text()));
            return 2;
        }
    }
    return 0;
}

// New purchase orders of this month with two lines of one material each,
// under the number proposed just before the save (another workstation may
// take it first: the save moves on), the contact person its tag.
int purchaseRun(Log &log, int count, const QString &tag, const QString &material)
{
    for (int n = 0; n < count; ++n) {
        const QString note = QStringLiteral("%1-%2").arg(tag).arg(n);
        Document doc;
        doc.header = {{purchases::kNumber, purchases::nextNumber()}, {QStringLiteral("廠商代號"), QStringLiteral("V1")},
                      {QStringLiteral("廠商簡稱"), QStringLiteral("大榮")}, {QStringLiteral("發票號碼"), note}};
        const QVariantMap line{{QStringLiteral("物料代號"), material}, {QStringLiteral("規格"), QStringLiteral("A4")},
                               {QStringLiteral("物料名稱"), note}, {QStringLiteral("數量"), 1},
                               {QStringLiteral("單價"), n + 1}};
        doc.lines = {line, line};
        try {
            log.line({QStringLiteral("S"), purchases::store().save(doc, SaveRequest::forNew(true)), note});
        } catch (const DbError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.text()));
            return 2;
        }
    }
    return 0;
}

// New banks, account subjects or materials, each under the code proposed
// just before its save (an empty proposal: issued by the save), the name its
// tag, as the master forms save them.
int masterRun(Log &log, int count, const QString &tag, const std::function<QString()> &propose,
              const std::function<QString(const QVariantMap &, const SaveRequest &)> &save, const QString &key,
              const QString &name)
{
    for (int n = 0; n < count; ++n) {
        const QString note = QStringLiteral("%1-%2").arg(tag).arg(n);
        try {
            log.line({QStringLiteral("S"), save({{key, propose()}, {name, note}}, SaveRequest::forNew(true)), note});
        } catch (const DbError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.text()));
            return 2;
        }
    }
    return 0;
}

// New indirect documents of one kind, their number boxes blank (numbered
// at save from today): two lines whose 科目 is the tag, amounts n + 1 and 10.
int indirectRun(Log &log, int count, const QString &tag, indirect::Kind kind)
{
    for (int n = 0; n < count; ++n) {
        const QString note = QStringLiteral("%1-%2").arg(tag).arg(n);
        Document doc;
        doc.header = {{indirect::kNumber, QString()}, {indirect::kDate, QStringLiteral("1130515")}};
        doc.lines = {{{QStringLiteral("科目"), note}, {QStringLiteral("金額"), QString::number(n + 1)}},
                     {{QStringLiteral("科目"), note}, {QStringLiteral("金額"), QStringLiteral("10")}}};
        try {
            log.line({QStringLiteral("S"), indirect::save(kind, doc, SaveRequest::forNew()), note});
        } catch (const DbError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.text()));
            return 2;
        }
    }
    return 0;
}

// Write-offs of either side over the notes W1..W5, each process working on
// its own documents (備註 its tag): new ones under the proposed number, edits
// of their amounts, deletes. Logged "O <side> <number> <what>" once done.
//
// With `receipts` the payments name the stored receipts of purchase orders
// instead, as the vendor's open receipts list them: a new line applies a
// part of what its receipt leaves open as read just before (no line when
// nothing is), an edit a part of what each line's receipt leaves open
// without this document. A save the store refuses because another
// workstation paid the receipt meanwhile is left, as the screen leaves it.
int writeOffRun(Log &log, int count, const QString &tag, quint32 seed, bool receipts = false)
{
    using writeoffs::Side;
    QRandomGenerator random(seed);
    const RowArray owed =
        receipts ? db::select(QStringLiteral("select 入庫單號 from 物料入庫資料 where coalesce(採購單號, '') <> '' "
                                             "order by 入庫單號"))
                 : RowArray();
    if (receipts && owed.rowCount() == 0) {
        std::fprintf(stderr, "no receipt of a purchase order to pay\n");
        return 4;
    }
    for (int n = 0; count <= 0 || n < count; ++n) {
        const Side side = random.bounded(2) ? Side::Receivable : Side::Payable;
        const writeoffs::Names &names = writeoffs::names(side);
        const bool paying = receipts && side == Side::Payable;
        // What earlier lines of the document being made apply to each receipt.
        QHash<QString, double> earlier;
        const auto partOf = [&](const QString &note, double open) {
            open = std::floor(open - earlier.value(note));
            const double applied = open < 1 ? 0 : random.bounded(1, int(std::min(open, 100.0)) + 1);
            earlier[note] += applied;
            return applied;
        };
        const auto line = [&]() -> std::optional<QVariantMap> {
            if (!paying)
                return QVariantMap{{names.noteKey, QStringLiteral("W%1").arg(random.bounded(5) + 1)},
                                   {QStringLiteral("本次沖帳"), random.bounded(100) + 1},
                                   {QStringLiteral("折讓金額"), random.bounded(10)}};
            const QString note = owed.text(0, random.bounded(owed.rowCount()));
            const double applied = partOf(
                note, db::scalar(QStringLiteral("select coalesce(未付金額, 0) from 採購未付明細 where 入庫單號 = ?"), {note})
                          .toDouble());
            if (applied == 0)
                return std::nullopt;
            return QVariantMap{{names.noteKey, note}, {QStringLiteral("本次沖帳"), applied}, {QStringLiteral("折讓金額"), 0}};
        };
        try {
            const RowArray mine = db::select(
                QStringLiteral("select %1 from %2 where 備註 = ?").arg(names.key, names.table), {tag});
            const int op = random.bounded(10);
            if (op < 5 || mine.rowCount() == 0) {
                Document doc;
                doc.header = {{names.key, writeoffs::nextNumber(side)}, {names.partyKey, QStringLiteral("C0000")},
                              {QStringLiteral("日期"), QStringLiteral("1130515")}, {QStringLiteral("備註"), tag}};
                for (int i = random.bounded(4) + 1; i > 0; --i)
                    if (const std::optional<QVariantMap> l = line())
                        doc.lines << *l;
                if (doc.lines.isEmpty())
                    continue;
                if (paying)
                    doc.header[names.partyKey] =
                        db::scalar(QStringLiteral("select 廠商代號 from 物料入庫資料 where 入庫單號 = ?"),
                                   {doc.lines.first().value(names.noteKey)})
                            .toString();
                log.line({QStringLiteral("O"), names.key, writeoffs::save(side, doc, SaveRequest::forNew(true)),
                          QStringLiteral("new")});
                continue;
            }
            const QString number = mine.text(0, random.bounded(mine.rowCount()));
            if (op < 8) {
                std::optional<Document> doc = writeoffs::read(side, number);
                if (!doc)
                    continue;
                for (QVariantMap &l : doc->lines) {
                    if (!paying) {
                        l[QStringLiteral("本次沖帳")] = random.bounded(100);
                        continue;
                    }
                    // The line's amounts are its receipt's without this document.
                    const double open = l.value(names.due).toDouble() - l.value(names.settled).toDouble();
                    l[QStringLiteral("本次沖帳")] = random.bounded(2) ? partOf(l.value(names.noteKey).toString(), open) : 0;
                    l[QStringLiteral("折讓金額")] = 0;
                }
                if (random.bounded(2))
                    if (const std::optional<QVariantMap> l = line())
                        doc->lines << *l;
                writeoffs::save(side, *doc, SaveRequest::forEdit(number));
                log.line({QStringLiteral("O"), names.key, number, QStringLiteral("edit")});
            } else {
                writeoffs::store(side).remove(number);
                log.line({QStringLiteral("O"), names.key, number, QStringLiteral("delete")});
            }
        } catch (const writeoffs::LineRefused &e) {
            if (!paying) {
                std::fprintf(stderr, "%s\n", qPrintable(e.text()));
                return 2;
            }
        } catch (const DbError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.text()));
            return 2;
        }
    }
    return 0;
}

// New material receipts of one material's purchase orders, as the receipt
// form makes them: an order with open lines taken at random (any order of
// the material once none is open), its open lines received with the
// quantity still due (at least 1) and the order's price, one line in three
// left open ("N": more to come), under the number proposed just before the
// save (another workstation may take it first: the save moves on), 備註
// the tag. Both workstations may receive one order at once.
int receiptRun(Log &log, int count, const QString &tag, const QString &material)
{
    using materialdocs::Kind;
    const materialdocs::Names &names = materialdocs::names(Kind::Receipt);
    const QString open = QStringLiteral("(入清 = 'N' or 入清 = '' or 入清 is null)");
    QRandomGenerator random = QRandomGenerator::securelySeeded();
    for (int n = 0; n < count; ++n) {
        const QString note = QStringLiteral("%1-%2").arg(tag).arg(n);
        try {
            RowArray orders = db::select(
                QStringLiteral("select distinct 採購單號 from 採購明細資料 where 物料代號 = ? and %1 order by 採購單號").arg(open),
                {material});
            const bool anyOpen = orders.rowCount() > 0;
            if (!anyOpen)
                orders = db::select(QStringLiteral("select distinct 採購單號 from 採購明細資料 where 物料代號 = ? order by 採購單號"),
                                    {material});
            if (orders.rowCount() == 0) {
                std::fprintf(stderr, "no purchase order of %s\n", qPrintable(material));
                return 4;
            }
            const QString order = orders.text(0, random.bounded(orders.rowCount()));
            const RowArray lines = db::select(
                QStringLiteral("select 序, 物料代號, 物料名稱, 規格, 單位, coalesce(數量, 0), coalesce(已入數量, 0), "
                               "coalesce(單價, 0) from 採購明細資料 where 採購單號 = ? and 物料代號 = ? %1 order by 序")
                    .arg(anyOpen ? QStringLiteral("and ") + open : QString()),
                {order, material});
            Document doc;
            doc.header = {{names.number, materialdocs::nextNumber(Kind::Receipt)},
                          {QStringLiteral("單別"), names.kindWord},
                          {names.date, TodayRoc()},
                          {QStringLiteral("採購單號"), order},
                          {QStringLiteral("備註"), note}};
            for (int r = 0; r < lines.rowCount(); ++r) {
                const double quantity = std::max(lines(5, r).toDouble() - lines(6, r).toDouble(), 1.0);
                const double price = lines(7, r).toDouble();
                doc.lines << QVariantMap{{QStringLiteral("物料代號"), lines.text(1, r)},
                                         {QStringLiteral("物料名稱"), lines.text(2, r)},
                                         {QStringLiteral("規格"), lines.text(3, r)},
                                         {QStringLiteral("單位"), lines.text(4, r)},
                                         {QStringLiteral("數量"), quantity},
                                         {QStringLiteral("單價"), price},
                                         {QStringLiteral("小計"), std::round(quantity * price)},
                                         {QStringLiteral("採購序"), lines(0, r)},
                                         {QStringLiteral("入清"), random.bounded(3) ? QStringLiteral("Y") : QStringLiteral("N")}};
            }
            log.line({QStringLiteral("S"), materialdocs::save(Kind::Receipt, doc, SaveRequest::forNew(true)), note});
        } catch (const DbError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.text()));
            return 2;
        }
    }
    return 0;
}

// Finished goods of one product as several workstations keep them at once:
// new receipts and issues under their proposed numbers, edits and deletes
// of any writer's rows (備註 "w…"), and delivery notes of one line whose
// stock-out rows draw from the issues' numbers. An edit or delete of a row
// another writer deleted meanwhile is reported not found, as on screen.
int goodsRun(Log &log, int count, const QString &tag, const QString &product)
{
    QRandomGenerator random = QRandomGenerator::securelySeeded();
    for (int n = 0; n < count; ++n) {
        const QString note = QStringLiteral("%1-%2").arg(tag).arg(n);
        const quint32 step = random.bounded(5);
        const Kind kind = step % 2 ? Kind::Receipt : Kind::Issue;
        const finishedgoods::Names &names = finishedgoods::names(kind);
        QString old;
        try {
            if (step == 4) {
                Document doc;
                doc.header = {{deliveries::kDate, QStringLiteral("1130515")},
                              {QStringLiteral("客戶代號"), QStringLiteral("C0000")},
                              {QStringLiteral("請款年月"), QStringLiteral("11305")}};
                doc.lines = {{{QStringLiteral("印件代號"), product}, {QStringLiteral("數量"), random.bounded(1, 21)}}};
                log.line({QStringLiteral("D"), deliveries::save(doc, SaveRequest::forNew()), note});
            } else if (step < 2) {
                log.line({QStringLiteral("S"),
                          finishedgoods::save(kind, goodsValues(random, kind, finishedgoods::nextNumber(kind), product, note),
                                              SaveRequest::forNew(true)),
                          note});
            } else {
                old = db::scalar(QStringLiteral("select \"%1\" from \"%2\" where 備註 like 'w%' order by random() limit 1")
                                     .arg(names.number, names.table))
                          .toString();
                if (old.isEmpty())
                    continue;
                if (step == 3) {
                    finishedgoods::store(kind).remove(old);
                    log.line({QStringLiteral("X"), old, note});
                } else {
                    finishedgoods::save(kind, goodsValues(random, kind, old, product, note), SaveRequest::forEdit(old));
                    log.line({QStringLiteral("E"), old, note});
                }
            }
        } catch (const DbError &e) {
            if (!old.isEmpty() && e.text() == masterstore::notFoundText(old))
                continue;
            std::fprintf(stderr, "%s\n", qPrintable(e.text()));
            return 2;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    SetUpProcess();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 1;
    // The folder's database as the program chooses it: a test on a server
    // names its own database through the variable.
    const db::DatabaseChoice choice = db::chooseDatabase(QFileInfo(args.at(2)).absolutePath());
    if (choice.engine == db::Engine::Server)
        db::useDatabase(choice);
    else
        db::setDatabaseFile(args.at(2));
    Log log(args.at(3));
    if (args.at(1) == QLatin1String("kill"))
        return killRun(log, args.at(4).toUInt());
    if (args.at(1) == QLatin1String("write") && args.size() >= 6)
        return writeRun(log, args.at(4).toInt(), args.at(5));
    if (args.at(1) == QLatin1String("products") && args.size() >= 7)
        return productRun(log, args.at(4).toInt(), args.at(5), args.at(6));
    if (args.at(1) == QLatin1String("dies") && args.size() >= 7)
        return dieRun(log, args.at(4).toInt(), args.at(5), args.at(6));
    if (args.at(1) == QLatin1String("purchases") && args.size() >= 7)
        return purchaseRun(log, args.at(4).toInt(), args.at(5), args.at(6));
    if (args.at(1) == QLatin1String("quotes") && args.size() >= 7)
        return quoteRun(log, args.at(4).toInt(), args.at(5), args.at(6));
    if (args.at(1) == QLatin1String("materials") && args.size() >= 6)
        return masterRun(
            log, args.at(4).toInt(), args.at(5), [] { return QString(); },
            [](QVariantMap values, const SaveRequest &request) {
                values[QStringLiteral("物料名稱")] = values.value(QStringLiteral("物料代號"));
                return materials::save(values, request);
            },
            QStringLiteral("物料號碼"), QStringLiteral("物料代號"));
    if (args.at(1) == QLatin1String("indirect") && args.size() >= 7)
        return indirectRun(log, args.at(4).toInt(), args.at(5),
                           args.at(6) == QLatin1String("I") ? indirect::Kind::Income : indirect::Kind::Expense);
    if (args.at(1) == QLatin1String("deliveries") && args.size() >= 7)
        return deliveryRun(log, args.at(4).toInt(), args.at(5), args.at(6));
    if (args.at(1) == QLatin1String("writeoffs") && args.size() >= 7)
        return writeOffRun(log, args.at(4).toInt(), args.at(5), args.at(6).toUInt(),
                           args.value(7) == QLatin1String("receipts"));
    if (args.at(1) == QLatin1String("receipts") && args.size() >= 7)
        return receiptRun(log, args.at(4).toInt(), args.at(5), args.at(6));
    if (args.at(1) == QLatin1String("goods") && args.size() >= 7)
        return goodsRun(log, args.at(4).toInt(), args.at(5), args.at(6));
    if (args.at(1) == QLatin1String("invoices") && args.size() >= 7)
        return invoiceRun(log, args.at(4).toInt(), args.at(5), args.at(6));
    if (args.at(1) == QLatin1String("banks") && args.size() >= 6)
        return masterRun(log, args.at(4).toInt(), args.at(5), banks::proposeCode, banks::save,
                         QStringLiteral("銀行代號"), QStringLiteral("銀行名稱"));
    if (args.at(1) == QLatin1String("subjects") && args.size() >= 6)
        return masterRun(log, args.at(4).toInt(), args.at(5), subjects::proposeCode, subjects::save,
                         QStringLiteral("代號"), QStringLiteral("科目"));
    return 1;
}
