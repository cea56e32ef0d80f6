#pragma once
// The delivery notes 送貨資料 and their lines 送貨明細資料 without widgets:
// moves in number order, one note read back whole, the monthly number issued
// at save, saves (new, edited, renumbered) and the delete, each in one
// transaction together with the note's effects: the finished-goods stock of
// the products delivered (數量 + 備品), one stock-out row of 產品出庫資料 per
// line, and the delivered flag and completion date of the work orders.
// Effects are always taken from the stored rows inside the transaction, so
// a save undoes what the stored note did and applies what it now holds.
// Every operation opens its own connection and closes it before returning;
// failures come back as DbError with the text the form shows.
//
// The Document the form hands over: header 送貨資料 by column
// (headerColumns()), lines in sheet order by column (lineColumns()). Number
// columns may be the cells' texts (read by their leading number). A line
// keeps its stock-out row by the 出庫單號 it was read with; a line without
// one, or naming a row that is gone, gets a new row and number.

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/document_store.h"
#include "core/record_form.h"
#include "platform/db/db.h"

namespace deliveries {

inline const QString kTable = QStringLiteral("送貨資料");
inline const QString kLineTable = QStringLiteral("送貨明細資料");
inline const QString kNumber = QStringLiteral("送貨單號");
inline const QString kDate = QStringLiteral("送貨日期");
inline const QString kStockOutTable = QStringLiteral("產品出庫資料");
inline const QString kStockOutNumber = QStringLiteral("出庫單號");
// 發票號碼 belongs to the invoices, which write it while a note is on
// screen: an edit writes the header's 發票號碼 only when it differs from
// this value, the one the note was shown with (read fills it).
inline const QString kShownInvoiceNumber = QStringLiteral("原發票號碼");
// A valid printed invoice (作廢 not "Y") is on paper naming the note: the
// delete is refused, as a warning, until that invoice is voided; so is a
// save that changes the note's lines or amounts, naming the invoices (a
// change of the remarks 備註1-4 and of the lines' 備註 is stored).
inline const QString kPrintedInvoiceRefusal = QStringLiteral("此送貨單的發票已列印, 請先作廢發票!");
QString printedInvoiceChangeRefusal(const QStringList &invoices);

inline const QString kBlankNumberMessage = QStringLiteral("「送貨單號」欄位不可為空白!");
inline const QString kBlankMessage = QStringLiteral("「客戶」、「請款年月」欄位不可為空白!");
inline const QString kBillingMonthMessage = QStringLiteral("「請款年月」日期輸入錯誤!");
inline const QString kDateMessage = QStringLiteral("「送貨日期」日期輸入錯誤!");
inline const QString kDuplicateMessage = QStringLiteral("送貨單號重複!");
inline const QString kNumberingTitle = QStringLiteral("取得送貨單號流水號錯誤");
// A note whose money was received, or that a receipt write-off names, keeps
// its receivable: it cannot be deleted.
inline const QString kReceivedRefusal = QStringLiteral("此筆送貨單已有收款資料, 故無法「刪除」!");

// The header columns a save writes (key first; 已收金額 is the receipt
// write-off's) and the line columns in the sheet's order: its fourteen, then
// the charge a line bills (kChargeOrder, kChargeSequence).
const QStringList &headerColumns();
const QStringList &lineColumns();
// The moves and the note with its lines in 序 order; saves and deletes go
// through save() and remove() below, which carry the note's effects.
const DocumentStore &store();

// A work order not yet delivered in full, with its customer, as a new note
// takes it over; texts trimmed, numbers as plain text. None when the order
// is missing, delivered or its customer is gone. The number is matched as
// given.
struct OrderForNote {
    QString order, product, name, quantity, price, unit, runs;
    QString customer, shortName, phone, taxId, taxRate, closingDay;
    QStringList addresses;  // 通訊地址, 送貨地址1-3: the non-empty ones, in order
    QString salesman, salesmanName;
};
std::optional<OrderForNote> undeliveredOrder(const QString &number);

// A work order's extra charge: the order and the charge's 序 in 訂單另計1.
// The note line that bills it names it in these two columns (a line that
// bills none names an empty order); a charge is billed on one stored note
// only, whichever note or workstation bills it first.
inline const QString kChargeOrder = QStringLiteral("另計工單單號");
inline const QString kChargeSequence = QStringLiteral("另計序");
struct ChargeKey {
    QString order;
    int sequence = 0;
};
// A note on screen and its orders' charges: the stored note it was read
// under (empty for a new one), whose stored lines the screen stands for,
// and the charges its lines name now.
struct NoteCharges {
    QString note;
    QList<ChargeKey> onScreen;
};
// The condition that the charge of the 訂單另計1 row `alias` is still to be
// billed on that note: no other stored note names it, nor the screen. Its
// values are appended to `params`.
QString unbilledChargeCondition(const QString &alias, const NoteCharges &scope, QVariantList &params);

// The extra charges of a work order (saved query 訂單另計1) still to be
// billed on the note `scope`, in 序 order.
struct ExtraCharge {
    QString content, quantity, price, amount;
    int sequence = 0;
};
QList<ExtraCharge> extraCharges(const QString &number, const NoteCharges &scope = {});

// A save that bills a charge another stored note bills, or one charge on
// two of its lines, is refused naming it.
QString chargeBilledText(const QString &order, const QString &charge, const QString &note);
QString chargeTwiceText(const QString &order, const QString &charge);

// The next note number of the current month (yyyMM + 4 digits).
QString nextNumber();

// Saves the note: an empty number in a new one is issued from today's month
// (no number, no save); a confirmed rename carries the number into the
// receipt write-off lines, the stock-out rows and the invoices. An edit that
// changes the lines or amounts of a note a valid printed invoice names is
// refused (printedInvoiceChangeRefusal), and so is one that bills an extra
// charge another stored note bills (chargeBilledText) or bills one twice
// (chargeTwiceText), decided inside the save's transaction. The work
// orders the note named before or names now get 送清 "Y" when any line of
// any note delivering them says "Y", else "N"; an empty (or Null) 完工日期
// of an order it names takes the note's date. Returns the number stored.
QString save(const Document &doc, const SaveRequest &request);

// Deletes the note, its lines, print rows and stock-out rows, puts the
// stock back, recomputes its orders' 送清 and empties the link of an
// invoice made for it. Refused (kReceivedRefusal) while money is received
// on it or a receipt write-off line names it.
void remove(const QString &number, const Document *shown = nullptr);

}  // namespace deliveries
