#pragma once
// The uniform invoices 發票列印作業 and their lines 發票明細 (at most four)
// without widgets: moves in the order of 建檔日期, 建檔時間 and number, one
// invoice read back whole, saves (new, edited, renumbered) and the delete,
// each in one transaction with the delivery note's link: 送貨資料.發票號碼
// of the invoice's note is the highest number among the note's valid
// invoices (作廢 "N"), or none, after every save and delete. A printed
// invoice keeps its number and cannot be deleted (void it instead).
//
// The Document the form hands over: header by column (headerColumns(); the
// totals and line numbers may be the labels' and cells' texts), lines in
// grid order by column (lineColumns()).

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/document_store.h"
#include "core/record_form.h"

namespace invoices {

inline const QString kTable = QStringLiteral("發票列印作業");
inline const QString kLineTable = QStringLiteral("發票明細");
inline const QString kNumber = QStringLiteral("發票號碼");
inline const QString kDate = QStringLiteral("建檔日期");
inline const QString kTime = QStringLiteral("建檔時間");
inline const QString kPeriod = QStringLiteral("發票月份");
inline const QString kVoid = QStringLiteral("作廢");
inline const QString kPrinted = QStringLiteral("列印");
inline const QString kDelivery = QStringLiteral("送貨單號");
inline const QString kTaxKind = QStringLiteral("課稅別");
inline const QString kTaxIncluded = QStringLiteral("內稅");

// The tax kinds, 應稅 first; the void flags.
inline const QString kTaxable = QStringLiteral("應稅");
const QStringList &taxKinds();
const QStringList &voidFlags();

inline const QString kDuplicateMessage = QStringLiteral("發票號碼重複!");
inline const QString kRequiredMessage = QStringLiteral(
    "(1)「發票號碼」、「建檔日期」、「發票月份」、「客戶」、「統編」欄位不可為空白!\r\n(2)「發票明細」需至少有一筆資料!");
inline const QString kDateLengthMessage = QStringLiteral("建檔日期不是9碼,請修改! 格式參考( 999-99-99 ) ");
inline const QString kDateMessage = QStringLiteral("「建檔日期」輸入錯誤!");
inline const QString kLinesMessage =
    QStringLiteral("發票明細中不可有空白欄位, 請補輸入空白欄位或刪除有空白欄位的明細資料!");
inline const QString kNumberingTitle = QStringLiteral("取得發票號碼流水號錯誤");
// An issued number stays on the period's filing list: a printed invoice is
// voided, never deleted.
inline const QString kPrintedDeleteRefusal = QStringLiteral("此張發票已列印, 不可刪除! 請改為作廢。");
inline const QString kPrintedRenameRefusal = QStringLiteral("此張發票已列印, 不可修改發票號碼!");
// A screen shown before the invoice was printed elsewhere may not rewrite it.
inline const QString kPrintedChangeRefusal = QStringLiteral("此張發票已列印, 除「作廢」外不可修改!");

// The header columns a save writes (key first; 列印 only by a new one) and
// the five line columns in the grid's order.
const QStringList &headerColumns();
const QStringList &lineColumns();
// The moves and the invoice with its lines in 序 order; saves and deletes
// go through save() and remove() below, which carry the invoice's checks.
const DocumentStore &store();

// Saves the invoice after the form's checks made again (required values,
// one line at least, the date yyy-MM-dd, no blank 發票品名, 數量 or 單價):
// new (列印 "N"; a proposed number taken meanwhile moves on to the next
// free one of the period's runs), edited, or renumbered when
// request.renameConfirmed and the stored invoice is not printed. An edit
// keeps the stored 送貨單號 and 列印; of a printed invoice it changes 作廢
// alone, anything else differing from the stored invoice is refused
// (kPrintedChangeRefusal). Refused (kNoNoteMessage) when the invoice names
// a note that is not stored under its customer (an edit that leaves the
// invoice void is not checked). The number of a new invoice, and of an
// unprinted one renumbered or moved to another 發票月份, must lie in one of
// the runs of its 發票月份: refused otherwise (a FieldRefusal of 發票號碼
// naming the runs, 「發票號碼 … 不在本期的字軌範圍內
// (AB12345000~AB12345249)!」). All inside the save's transaction. Returns
// the number stored. A note has one valid invoice of this save's making: a
// new valid invoice, or a void one made valid again, for a note a valid
// invoice already names is refused (noteInvoicedText, naming that one).
QString save(const Document &doc, const SaveRequest &request);
// Deletes the invoice and its lines; refused (kPrintedDeleteRefusal) for a
// printed one.
void remove(const QString &number, const Document *shown = nullptr);

// The note's valid invoice (作廢 "N") of the highest number; none when it
// has none.
std::optional<QString> validInvoiceOf(const QString &deliveryNumber);

// What a new invoice takes from a delivery note: its first four lines by
// 序 (印件代號, 印件名稱, 數量, 單價 and 小計 as the line's amount) and its
// customer (empty when the note or the customer is gone).
struct NoteForInvoice {
    QList<QVariantMap> lines;  // by lineColumns(); numbers as numbers
    QString customer, shortName, taxId;
    double taxRate = 0;  // a fraction: 發票稅率 / 100, 0 when not above 0
};
NoteForInvoice noteForInvoice(const QString &deliveryNumber);

// Whether an invoice holds the number.
bool exists(const QString &number);

// What a stored invoice's paper stands for, read on the caller's
// connection: what the invoice says (every header value but its number,
// 作廢 and 送貨單號, then its lines), and the note it names with that note's
// lines and amounts (invoicedNoteContents; empty where it names
// none, or one not stored). Equal values: the same paper over the same
// note. By the numbers as given (trimmed), in a few statements; a number
// not stored is left out.
struct Paper {
    QStringList invoice;
    QString note;
    QStringList noteContent;
    bool operator==(const Paper &) const = default;
};
QHash<QString, Paper> storedPapers(db::Connection &c, const QStringList &numbers);

// ---- Several invoices for one delivery note ----
inline const QString kNoTrackMessage = QStringLiteral("請先輸入「發票月份資料」!");
inline const QString kNoNoteMessage = QStringLiteral("找不到此送貨單或其客戶資料!");
// A note a valid invoice names already takes no further new one.
inline QString noteInvoicedText(const QString &note, const QString &invoice)
{
    return QStringLiteral("送貨單 %1 已開立發票 %2, 不可再開立發票!\n(要重開請先將發票 %2 作廢)").arg(note, invoice);
}
inline const QString kIssueErrorTitle = QStringLiteral("儲存錯誤");
// Lines a paper invoice holds.
inline constexpr int kLinesPerInvoice = 4;

// The date (yyy-MM-dd), time (hh:mm) and period every invoice of one issue carries.
struct IssueStamp {
    QString date, time, period;
};
IssueStamp IssueStampNow();

// The note's lines cut into groups of four in 序 order, one new invoice
// (應稅, 作廢 "N", not printed, the customer's 統一編號) per group, its tax
// added at the customer's 發票稅率 (a percent; empty gives none), rounded to
// a whole amount half away from zero; each number drawn by
// NextInvoiceNumber after the period's highest number in its runs (void
// ones count), so each after the one before, as the form proposes; the note's 發票號碼 its highest
// valid invoice. All in one transaction. Returns the numbers issued, in
// order. Refused (as a TitledDbError under kIssueErrorTitle, nothing
// written) with kNoNoteMessage when the note or its customer is missing,
// kNoTrackMessage (warning icon) when no number is left in the period's runs.
QStringList IssueInvoicesForNote(const QString &note, const IssueStamp &stamp);

}  // namespace invoices
