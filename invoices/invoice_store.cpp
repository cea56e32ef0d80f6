#include "invoices/invoice_store.h"

#include <QSqlQuery>
#include <QTime>

#include "core/roc_dates.h"
#include "core/store_error.h"
#include "core/tax.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "invoices/invoice_numbers.h"
#include "invoices/invoiced_note.h"

namespace invoices {

using docstore::columnList;
using docstore::storableRow;
using docstore::storableText;

namespace {

const QStringList kHeaderNumbers = columnList("合計 稅額 總計");
const QStringList kLineNumbers = columnList("數量 單價 金額");

// The invoice as the store writes it: texts trimmed, numbers read from the
// labels' and cells' texts, a new invoice unprinted.
Document normalized(const Document &given)
{
    Document doc;
    doc.header = storableRow(given.header, headerColumns(), kHeaderNumbers);
    doc.header.insert(kPrinted, QStringLiteral("N"));
    for (const QVariantMap &line : given.lines)
        doc.lines << storableRow(line, lineColumns(), kLineNumbers);
    return doc;
}

// The form's checks made again, whoever calls, in the form's order.
void check(const Document &given, const Document &doc)
{
    for (const QString &col : columnList("發票號碼 客戶代號 建檔日期 發票月份 統一編號"))
        if (doc.header.value(col).toString().isEmpty())
            throw DbError(kRequiredMessage);
    if (doc.lines.isEmpty())
        throw DbError(kRequiredMessage);
    if (CheckDashedRocDate(doc.header.value(kDate).toString()) != 0)
        throw DbError(kDateMessage);
    for (const QVariantMap &line : given.lines)
        for (const QString &col : columnList("發票品名 數量 單價"))
            if (storableText(line.value(col)).isEmpty())
                throw DbError(kLinesMessage);
}

// The note's 發票號碼 is its valid invoice of the highest number, `without`
// left out, or none (Mend 26: one rule for save, void and delete).
void relinkNote(db::Connection &c, const QString &invoice, const QString &without)
{
    const QString note =
        TrimmedValueText(c.scalar(QStringLiteral("select 送貨單號 from \"發票列印作業\" where 發票號碼 = ?"), {invoice}));
    if (note.isEmpty())
        return;
    c.execute(QStringLiteral("update \"送貨資料\" set 發票號碼 = (select max(發票號碼) from \"發票列印作業\" "
                             "where 送貨單號 = ? and 作廢 = 'N' and 發票號碼 <> ?) where 送貨單號 = ?"),
              {note, without, note});
}

bool printed(db::Connection &c, const QString &number)
{
    return c.scalar(QStringLiteral("select 1 from \"發票列印作業\" where 發票號碼 = ? and trim(列印) = 'Y'"), {number})
        .isValid();
}

// The stored invoice read on the caller's connection (inside its
// transaction), as the store writes it; none when it is not stored.
std::optional<Document> storedOn(db::Connection &c, const QString &number)
{
    QStringList cols;
    for (const QString &col : headerColumns())
        cols << QLatin1Char('"') + col + QLatin1Char('"');
    QSqlQuery h = c.exec(QStringLiteral("select %1 from \"發票列印作業\" where 發票號碼 = ?").arg(cols.join(QLatin1Char(','))),
                         {number});
    if (!h.next())
        return std::nullopt;
    Document stored;
    for (int i = 0; i < headerColumns().size(); ++i)
        stored.header.insert(headerColumns().at(i), h.value(i));
    h.finish();
    QSqlQuery q = c.exec(QStringLiteral("select 品名代號, 發票品名, 數量, 單價, 金額 from \"發票明細\" where 發票號碼 = ? order by 序"),
                         {number});
    while (q.next()) {
        QVariantMap line;
        for (int i = 0; i < lineColumns().size(); ++i)
            line.insert(lineColumns().at(i), q.value(i));
        stored.lines << line;
    }
    return normalized(stored);
}

QString canonical(const QStringList &numeric, const QVariantMap &values, const QString &col)
{
    return numeric.contains(col) ? QString::number(vb::RoundHalfAway(values.value(col).toDouble(), 4))
                                 : values.value(col).toString();
}

// What the invoice says, as a paper invoice shows it: every header value
// but its number, 作廢 and its note, and its lines (a normalized invoice).
QStringList contentOf(const Document &doc)
{
    QStringList out;
    for (const QString &col : headerColumns())
        if (col != kNumber && col != kVoid && col != kDelivery)
            out << canonical(kHeaderNumbers, doc.header, col);
    out << QString::number(doc.lines.size());
    for (const QVariantMap &line : doc.lines)
        for (const QString &col : lineColumns())
            out << canonical(kLineNumbers, line, col);
    return out;
}

// A printed invoice is on paper (Mend 36): a screen may change its 作廢 and
// nothing else, and what is written is the stored invoice with that 作廢.
Document keptAsPrinted(const Document &stored, const Document &doc)
{
    if (contentOf(stored) != contentOf(doc))
        throw DbError(kPrintedChangeRefusal);
    Document kept = stored;
    kept.header.insert(kNumber, doc.header.value(kNumber));
    kept.header.insert(kVoid, doc.header.value(kVoid));
    return kept;
}

// An invoice names its note only while the note is stored under the same
// customer: a note deleted or renumbered meanwhile (its number may belong to
// another customer's note by now) is refused.
void checkNote(db::Connection &c, const QString &note, const QString &customer)
{
    if (note.isEmpty())
        return;
    if (!c.scalar(QStringLiteral("select 1 from \"送貨資料\" where 送貨單號 = ? and 客戶代號 = ?"), {note, customer})
             .isValid())
        throw DbError(kNoNoteMessage);
}

// A note is invoiced once: an invoice that becomes valid for a note a valid
// invoice already names (a new one, a save the line left untold made again,
// a void one made valid again) is refused.
void checkNoteNotInvoiced(db::Connection &c, const QString &note)
{
    if (note.isEmpty())
        return;
    const QVariant held = c.scalar(QStringLiteral("select 發票號碼 from \"發票列印作業\" where 送貨單號 = ? and 作廢 = 'N' "
                                                  "order by 發票號碼 limit 1"),
                                   {note});
    if (held.isValid())
        throw DbError(noteInvoicedText(note, held.toString().trimmed()));
}

// Whether an edit files the invoice under a number or a period it did not
// have: renumbered, or moved to another period.
bool refiled(const Document &stored, const Document &doc, const SaveRequest &request)
{
    const bool renumbered =
        request.renameConfirmed
        && doc.header.value(kNumber).toString().compare(request.oldCode.trimmed(), Qt::CaseInsensitive) != 0;
    return renumbered || stored.header.value(kPeriod).toString() != doc.header.value(kPeriod).toString();
}

// A number the tax office never gave the shop is no invoice: refused unless
// it lies in one of its period's runs, naming them.
void checkInRuns(db::Connection &c, const QString &period, const QString &number)
{
    if (InPeriodRuns(c, period, number))
        return;
    const QStringList ranges = RunRanges(c, period);
    const QString text = ranges.isEmpty()
                             ? QStringLiteral("發票號碼 %1 不在本期的字軌範圍內, %2").arg(number, kNoTrackMessage)
                             : QStringLiteral("發票號碼 %1 不在本期的字軌範圍內 (%2)!").arg(number, ranges.join(QStringLiteral("、")));
    throw FieldRefusal(kNumber, text);
}

DocumentStoreSpec makeSpec()
{
    DocumentStoreSpec s;
    s.table = kTable;
    s.keyColumn = kNumber;
    s.columns = headerColumns();
    s.columns << kPrinted;
    s.numericColumns = kHeaderNumbers;
    s.dateColumn = kDate;
    s.moveOrder = {kDate, kTime, kNumber};
    s.lineTable = kLineTable;
    s.lineKeyColumn = kNumber;
    s.lineColumns = lineColumns();
    s.lineNumericColumns = kLineNumbers;
    s.numberWidth = 10;
    // A proposal taken meanwhile moves on within the period's runs.
    s.nextNumber = [](db::Connection &c, const QVariantMap &header) {
        return ProposeNumber(c, header.value(kPeriod).toString()).number;
    };
    // Printing alone sets 列印; the note is the one the invoice was made
    // from, never the screen's (another workstation may have renumbered it).
    s.keptOnEdit = {{kPrinted, QString()}, {kDelivery, QString()}};
    s.renameGuard = [](db::Connection &c, const QString &old) {
        if (printed(c, old))
            throw DbError(kPrintedRenameRefusal);
    };
    s.deleteGuard = [](db::Connection &c, const QString &number) {
        if (printed(c, number))
            throw DbError(kPrintedDeleteRefusal);
    };
    // Undone on the stored invoice (a delete leaves it out), applied on the
    // invoice as stored.
    s.undoEffects = [](db::Connection &c, const QString &number) { relinkNote(c, number, number); };
    s.applyEffects = [](db::Connection &c, const QString &number) { relinkNote(c, number, QString()); };
    s.duplicateText = kDuplicateMessage;
    s.emptyKeyText = kRequiredMessage;
    s.numberingErrorTitle = kNumberingTitle;
    return s;
}

}  // namespace

const QStringList &taxKinds()
{
    static const QStringList kinds = columnList("應稅 零稅率 免稅");
    return kinds;
}

const QStringList &voidFlags()
{
    static const QStringList flags{QStringLiteral("N"), QStringLiteral("Y")};
    return flags;
}

const QStringList &headerColumns()
{
    static const QStringList cols =
        columnList("發票號碼 建檔日期 發票月份 建檔時間 客戶代號 統一編號 課稅別 作廢 合計 稅額 總計 備註1 備註2 備註3 內稅 送貨單號");
    return cols;
}

const QStringList &lineColumns()
{
    static const QStringList cols = columnList("品名代號 發票品名 數量 單價 金額");
    return cols;
}

const DocumentStore &store()
{
    static const DocumentStore s(makeSpec());
    return s;
}

QString save(const Document &given, const SaveRequest &request)
{
    Document doc = normalized(given);
    check(given, doc);
    db::Connection c;
    db::Transaction t(c);
    QString note = doc.header.value(kDelivery).toString();
    bool checksNote = true;
    // A stored invoice keeps its number unchecked: one filed before such
    // numbers were refused may still be voided.
    bool checksNumber = request.isNew;
    // Valid from this save on: a new invoice, or a stored void one.
    bool becomesValid = request.isNew;
    if (!request.isNew) {
        // A document deleted meanwhile is reported by the save itself.
        if (const std::optional<Document> stored = storedOn(c, request.oldCode.trimmed())) {
            note = stored->header.value(kDelivery).toString();
            // A printed invoice keeps its period, and its renumbering meets its own refusal.
            if (printed(c, request.oldCode.trimmed()))
                doc = keptAsPrinted(*stored, doc);
            else
                checksNumber = refiled(*stored, doc, request);
            // A void invoice links no note: voiding is never refused for it.
            checksNote = doc.header.value(kVoid).toString() == QLatin1String("N");
            becomesValid = stored->header.value(kVoid).toString() != QLatin1String("N");
        }
    }
    if (checksNumber)
        checkInRuns(c, doc.header.value(kPeriod).toString(), doc.header.value(kNumber).toString());
    if (checksNote)
        checkNote(c, note, doc.header.value(QStringLiteral("客戶代號")).toString());
    if (becomesValid && doc.header.value(kVoid).toString() == QLatin1String("N"))
        checkNoteNotInvoiced(c, note);
    const QString number = docstore::save(c, store().definition(), doc, request);
    t.commit();
    return number;
}

void remove(const QString &number, const Document *shown)
{
    WarnOfRefusal(kPrintedDeleteRefusal, [&number, shown] { store().remove(number, shown); });
}

std::optional<QString> validInvoiceOf(const QString &deliveryNumber)
{
    const QVariant v = db::scalar(QStringLiteral("select 發票號碼 from \"發票列印作業\" where 送貨單號 = ? and 作廢 = 'N' "
                                                 "order by 發票號碼 desc limit 1"),
                                  {deliveryNumber.trimmed()});
    if (!v.isValid())
        return std::nullopt;
    return v.toString().trimmed();
}

NoteForInvoice noteForInvoice(const QString &deliveryNumber)
{
    const QString number = deliveryNumber.trimmed();
    db::Connection c;
    NoteForInvoice note;
    const RowArray q = c.select(QStringLiteral("select 印件代號, 印件名稱, 數量, 單價, 小計 from \"送貨明細資料\" "
                                               "where 送貨單號 = ? order by 序 limit 4"),
                                {number});
    for (int i = 0; i < q.rowCount(); ++i)
        note.lines << QVariantMap{{QStringLiteral("品名代號"), TrimmedValueText(q(0, i))},
                                  {QStringLiteral("發票品名"), TrimmedValueText(q(1, i))},
                                  {QStringLiteral("數量"), ValueNumber(q(2, i))},
                                  {QStringLiteral("單價"), ValueNumber(q(3, i))},
                                  {QStringLiteral("金額"), ValueNumber(q(4, i))}};
    const RowArray h = c.select(QStringLiteral("select 送貨資料.客戶代號, 客戶資料.客戶簡稱, 客戶資料.統一編號, 客戶資料.發票稅率 "
                                               "from 客戶資料 inner join 送貨資料 on 客戶資料.客戶代號 = 送貨資料.客戶代號 "
                                               "where 送貨資料.送貨單號 = ?"),
                                {number});
    if (h.rowCount() > 0) {
        note.customer = TrimmedValueText(h(0, 0));
        note.shortName = TrimmedValueText(h(1, 0));
        note.taxId = TrimmedValueText(h(2, 0));
        const double rate = ValueNumber(h(3, 0));
        note.taxRate = rate > 0 ? rate / 100.0 : 0.0;
    }
    return note;
}

bool exists(const QString &number)
{
    db::Connection c;
    return docstore::exists(c, store().definition(), number.trimmed());
}

namespace {

// The stored invoices of the numbers as given (trimmed); a number not
// stored is left out.
QHash<QString, Document> storedInvoices(db::Connection &c, const QStringList &numbers)
{
    // A few statements for the lot, not two an invoice: each costs a round
    // trip on a server. The key compares without regard to case.
    const auto folded = [](const QVariant &v) { return v.toString().toLower(); };
    QStringList cols;
    for (const QString &col : headerColumns())
        cols << QLatin1Char('"') + col + QLatin1Char('"');
    QHash<QString, Document> stored;
    const int perStatement = 200;
    for (qsizetype first = 0; first < numbers.size(); first += perStatement) {
        QVariantList params;
        QStringList marks;
        for (const QString &n : numbers.mid(first, perStatement)) {
            params << n.trimmed();
            marks << QStringLiteral("?");
        }
        const QString in = marks.join(QLatin1Char(','));
        const RowArray h = c.select(
            QStringLiteral("select %1 from \"發票列印作業\" where 發票號碼 in (%2)").arg(cols.join(QLatin1Char(',')), in),
            params);
        const int key = int(headerColumns().indexOf(kNumber));
        for (int r = 0; r < h.rowCount(); ++r) {
            Document &d = stored[folded(h(key, r))];
            for (int i = 0; i < headerColumns().size(); ++i)
                d.header.insert(headerColumns().at(i), h(i, r));
        }
        const RowArray l = c.select(QStringLiteral("select 發票號碼, 品名代號, 發票品名, 數量, 單價, 金額 from \"發票明細\" "
                                                   "where 發票號碼 in (%1) order by 發票號碼, 序")
                                        .arg(in),
                                    params);
        for (int r = 0; r < l.rowCount(); ++r) {
            const auto d = stored.find(folded(l(0, r)));
            if (d == stored.end())
                continue;
            QVariantMap line;
            for (int i = 0; i < lineColumns().size(); ++i)
                line.insert(lineColumns().at(i), l(1 + i, r));
            d->lines << line;
        }
    }
    QHash<QString, Document> out;
    for (const QString &n : numbers) {
        const auto d = stored.constFind(folded(n.trimmed()));
        if (d != stored.cend())
            out.insert(n, *d);
    }
    return out;
}

}  // namespace

QHash<QString, Paper> storedPapers(db::Connection &c, const QStringList &numbers)
{
    const QHash<QString, Document> invoices = storedInvoices(c, numbers);
    QStringList notes;
    for (const Document &d : invoices)
        if (const QString note = storableText(d.header.value(kDelivery)); !note.isEmpty() && !notes.contains(note))
            notes << note;
    const QHash<QString, QStringList> noteContents = invoicedNoteContents(c, notes);
    QHash<QString, Paper> out;
    for (auto it = invoices.cbegin(); it != invoices.cend(); ++it) {
        const QString note = storableText(it->header.value(kDelivery));
        out.insert(it.key(), Paper{contentOf(normalized(*it)), note, noteContents.value(note)});
    }
    return out;
}


IssueStamp IssueStampNow()
{
    return {DashedRocDate(TodayRoc()), QTime::currentTime().toString(QStringLiteral("HH:mm")), CurrentInvoicePeriod()};
}

QStringList IssueInvoicesForNote(const QString &givenNote, const IssueStamp &stamp)
{
    const QString note = givenNote.trimmed();
    db::Connection c;
    db::Transaction t(c);
    // Issued once: an issue the line left untold is not issued again.
    try {
        checkNoteNotInvoiced(c, note);
    } catch (const DbError &e) {
        throw TitledDbError(kIssueErrorTitle, e, vbExclamation);
    }
    QSqlQuery h = c.exec(QStringLiteral("select 送貨資料.客戶代號, 客戶資料.統一編號, 客戶資料.發票稅率 from 送貨資料 "
                                        "inner join 客戶資料 on 客戶資料.客戶代號 = 送貨資料.客戶代號 "
                                        "where 送貨資料.送貨單號 = ?"),
                         {note});
    // An invoice without its buyer cannot be filed: refused, not issued blank.
    if (!h.next())
        throw TitledDbError(kIssueErrorTitle, DbError(kNoNoteMessage), vbExclamation);

    const QString customer = TrimmedValueText(h.value(0));
    const QString taxId = TrimmedValueText(h.value(1));
    // Stored as a percent; the tax routine takes a fraction.
    const double percent = ValueNumber(h.value(2));
    const double rate = percent > 0 ? percent / 100.0 : 0.0;
    h.finish();

    QList<QVariantMap> lines;
    QSqlQuery q = c.exec(QStringLiteral("select 印件代號, 印件名稱, 數量, 單價, 小計 from \"送貨明細資料\" "
                                        "where 送貨單號 = ? order by 序"),
                         {note});
    while (q.next())
        lines << QVariantMap{{QStringLiteral("品名代號"), TrimmedValueText(q.value(0))},
                             {QStringLiteral("發票品名"), TrimmedValueText(q.value(1))},
                             {QStringLiteral("數量"), ValueNumber(q.value(2))},
                             {QStringLiteral("單價"), ValueNumber(q.value(3))},
                             {QStringLiteral("金額"), ValueNumber(q.value(4))}};
    q.finish();

    QStringList issued;
    // After the period's highest number, whichever invoice is the newest;
    // each number drawn joins them, so the next draw sees it.
    QStringList numbers = PeriodNumbers(c, stamp.period);
    for (qsizetype first = 0; first < lines.size(); first += kLinesPerInvoice) {
        const QString number = NextInvoiceNumber(c, stamp.period, numbers);
        if (number.isEmpty())
            throw TitledDbError(kIssueErrorTitle, DbError(kNoTrackMessage), vbExclamation);
        Document doc;
        doc.lines = lines.mid(first, kLinesPerInvoice);
        double sum = 0;
        for (const QVariantMap &line : doc.lines)
            sum += line.value(QStringLiteral("金額")).toDouble();
        // The customer's rate, not the invoice form's fixed one.
        const tax::Amounts a = tax::compute(vb::RoundHalfAway(sum, 4), rate, tax::Rule::Added);
        doc.header = {{kNumber, number},           {kDate, stamp.date},        {kTime, stamp.time},
                      {kPeriod, stamp.period},     {QStringLiteral("客戶代號"), customer},
                      {QStringLiteral("統一編號"), taxId}, {kTaxKind, kTaxable},  {kVoid, QStringLiteral("N")},
                      {kTaxIncluded, QStringLiteral("0")}, {kDelivery, note},    {QStringLiteral("合計"), a.net},
                      {QStringLiteral("稅額"), a.tax}, {QStringLiteral("總計"), a.total}};
        // Each save relinks the note by the one rule (its highest valid
        // invoice), which need not be the number drawn last.
        issued << docstore::save(c, store().definition(), normalized(doc), SaveRequest::forNew());
        numbers << issued.last();
    }
    t.commit();
    return issued;
}

}  // namespace invoices
