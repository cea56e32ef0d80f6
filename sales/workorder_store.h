#pragma once
// The work orders without widgets: the main row 訂單資料, its one-row side
// records 訂單資料1, 訂單另計 and 訂單外發, and its two line lists 訂單加工
// (outsourcing) and 訂單採購 (bought-in products). Moves in number order, the
// whole order read back at once, the monthly number issued at save, saves
// (new, edited, renumbered) and copies in one transaction, the guarded
// delete, the conversion into a product and the delivery hand-over. Every
// operation opens its own connection and closes it before returning;
// failures come back as DbError with the text the form shows.
//
// The Document the form hands over and gets back:
//   header                 訂單資料 by column (headerColumns());
//   lines                  訂單加工 in sheet order (outsourcingColumns());
//   sideLines[kPurchases]  訂單採購 in sheet order (purchaseColumns());
//   sideRows[kDetails], sideRows[kCharges], sideRows[kOutsourced]
//                          the side records by column (sideColumns()).
// Number columns may be given as the boxes' texts: each is read by its
// leading number ("12.5 元" is 12.5, "abc" is 0); flags as bool or "1"/"0".
// Every save rewrites all three side records from sideRows (a table left
// out is stored with empty values) and both line lists from the lists given.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

#include "core/document_store.h"
#include "core/record_form.h"

namespace orders {

inline const QString kTable = QStringLiteral("訂單資料");
inline const QString kNumber = QStringLiteral("工單單號");
inline const QString kDate = QStringLiteral("異動日期");
inline const QString kDetails = QStringLiteral("訂單資料1");
inline const QString kCharges = QStringLiteral("訂單另計");
inline const QString kOutsourced = QStringLiteral("訂單外發");
inline const QString kProcessing = QStringLiteral("訂單加工");
inline const QString kPurchases = QStringLiteral("訂單採購");
inline const QString kGanged = QStringLiteral("訂單合版");
// Not a column: the 完工日期 the order was shown with, filled by read (a
// Null reads as empty, MENDS 31). An edit writes 完工日期 only when the
// form's value differs from it, so a date that a delivery set meanwhile is
// kept; without it an edit keeps the stored date.
inline const QString kShownCompletionDate = QStringLiteral("原完工日期");

inline const QString kBlankNumberMessage = QStringLiteral("「工單單號」欄位不可為空白!");
inline const QString kBlankMessage = QStringLiteral("「客戶」、「品名」欄位不可為空白!");
inline const QString kDateMessage = QStringLiteral("「開單日期」日期輸入錯誤!");
inline const QString kDuplicateMessage = QStringLiteral("工單單號重複!");
inline const QString kNumberingTitle = QStringLiteral("取得工單單號流水號錯誤");
inline const QString kDeliveredRefusal = QStringLiteral("此筆資料已有送貨資料, 故無法「刪除」!");
inline const QString kConvertedMessage = QStringLiteral("此產品已轉入產品檔!!");
inline const QString kConvertTitle = QStringLiteral("轉入產品資料檔錯誤");
inline const QString kProductNumberingTitle = QStringLiteral("依客戶取得流水號錯誤");

// The 100 columns the screen writes, key first (送清 and 完工日期 among them:
// a new order is stored with 送清 N, an edit leaves 送清 as stored and
// 完工日期 as kShownCompletionDate says).
const QStringList &headerColumns();
// The lines' columns in the sheets' order, the key and 序 at their places.
const QStringList &outsourcingColumns();  // 9
const QStringList &purchaseColumns();     // 13, then 工單單號 and 序
// The columns of a side table, key apart.
const QStringList &sideColumns(const QString &table);
// The moves; the whole order read back (header, every side record, all
// columns empty when the order has none, and both line lists in 序 order);
// the delete with its side records, lines, ganged items and print rows,
// refused while a delivery line names it. Saves go through save() below.
const DocumentStore &store();

// What the screen shows beside the order.
struct Customer {
    QString code;
    QString shortName;
    double taxRate = 0;  // a fraction: 發票稅率 / 100, 0 when not above 0
    QString closingDay;  // 結帳日
};
struct Shown {
    Document doc;
    // None: the order's customer is gone; the order is shown all the same,
    // without a short name (MENDS 32).
    std::optional<Customer> customer;
    bool ganged = false;               // 訂單合版 holds items of the order
    QString newestDelivery;            // the newest delivery note naming it, empty when none
};
// The order as the form shows it; none when it is not stored.
std::optional<Shown> show(const QString &number);

// The next number of the current month (yyyMM + 4 digits).
QString nextNumber();

// Saves the order; an empty number in a new one is issued from today's
// month (no number, no save). A confirmed rename carries the number into
// the delivery lines, finished-goods receipts and issues and the ganged
// items. Sets the product's 售價 to the order's 單價. Returns the number used.
QString save(const Document &doc, const SaveRequest &request);
// The copy dialog's refusal of a number and date, or empty text.
QString copyRefusal(const QString &number, const QString &date);
// Stores the given order as a new one under the number and date: 報價單號,
// 完工日期 and 客戶單號 empty, 送清 N, every line's 已付金額 0 and 付款年月
// that of the copy date; the source's stored ganged items copied with it.
QString copy(const Document &doc, const QString &number, const QString &date);

// The payment month (yyyMM) of a ROC date: a day after the 25th moves the
// date on by its day number (31 Jan → March). Empty for a text that is no date.
QString paymentMonth(const QString &rocDate);

// Adds the shown order (its header as on screen) as a new product of its
// customer, coded customer + "-" + serial, and names that product in the
// stored order, in one transaction. Refused with kConvertedMessage while the
// header names a product, and (RecordOvertaken) when the stored order is no
// longer `shown` (as its screen read it or last saved it); a code that
// cannot be issued stops it under kProductNumberingTitle. Returns the new code.
QString convertToProduct(const QVariantMap &header, const Document *shown = nullptr);

// The delivery command's hand-over for a stored order: the order, and the
// newest delivery note to open when the order is delivered in full (送清 Y).
// None when the order is not stored (a new order not yet saved).
struct DeliveryHandoff {
    QString workOrder;
    QString openNote;
};
std::optional<DeliveryHandoff> deliveryHandoff(const QString &number);
// The order's delivery status as the screen shows it after the delivery
// form: its 送清 and its newest delivery note; none when it is not stored.
struct DeliveryStatus {
    QString delivered;
    QString completed;  // 完工日期, which a delivery sets where it is empty
    QString newestNote;
};
std::optional<DeliveryStatus> deliveryStatus(const QString &number);

}  // namespace orders
