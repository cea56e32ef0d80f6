#pragma once
// The quotations 報價資料 and their lines 報價明細 without widgets: moves in
// number order, one quotation with its lines and its customer, the monthly
// number, saves (new, edited, renumbered) and copies in one transaction, the
// won flag, the delete with the quotation's print rows, the default remark.
// Every operation opens its own connection and closes it before returning;
// failures come back as DbError with the text the form shows.

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

#include "core/document_store.h"
#include "core/record_form.h"
#include "platform/db/statement.h"

namespace quotes {

inline const QString kTable = QStringLiteral("報價資料");
inline const QString kLineTable = QStringLiteral("報價明細");
inline const QString kNumber = QStringLiteral("報價單號");
inline const QString kDate = QStringLiteral("報價日期");
inline const QString kWon = QStringLiteral("成交");

inline const QString kBlankNumberMessage = QStringLiteral("「報價單號」欄位不可為空白!");
inline const QString kBlankMessage = QStringLiteral("「客戶」、「報價日期」欄位不可為空白!");
inline const QString kDateMessage = QStringLiteral("「報價日期」日期輸入錯誤!");
inline const QString kDuplicateMessage = QStringLiteral("報價單號重複!");
inline const QString kWonRenameRefusal = QStringLiteral("此筆報價單已成交, 不可修改報價單號!");
inline const QString kNumberingTitle = QStringLiteral("取得報價單號流水號錯誤");

// The header columns a save writes (key first) and the nine line columns in
// the sheet's order.
const QStringList &headerColumns();
const QStringList &lineColumns();
// The moves, the quotation with its lines in 序 order, the save (an empty
// number in a new one issued from the month of its date; totals stored as
// given) and the delete with its lines and print rows.
const DocumentStore &store();

// The quotation's customer as shown beside it; none when the quotation or
// its customer is missing (the quotation is shown all the same, without a
// short name, MENDS 32).
struct Customer {
    QString code;
    QString shortName;
    double taxRate = 0;  // a fraction: 發票稅率 / 100, 0 when not above 0
};
std::optional<Customer> customerOf(const QString &number);

// The next number of the month of a quotation date (yyyMMdd); an empty date
// numbers in the current month. A copy's proposal is always the current month's.
QString nextNumber(const QString &date);
QString nextCopyNumber();

// The copy dialog's refusal of a number and date, or empty text.
QString copyRefusal(const QString &number, const QString &date);
// Stores the given quotation as a new one under the number and date, not won.
QString copy(const Document &doc, const QString &number, const QString &date);
// Writes the won flag alone; false when the quotation is not stored (the
// form then puts its flag back, MENDS 33).
bool setWon(const QString &number, bool won);

// The remark a new quotation starts with (empty when none is kept).
QString defaultRemark();

// The query list: one row per line (a quotation without lines is not listed,
// a vanished customer's has an empty 客戶, MENDS 32), newest number first, lines in 序 order.
// Options 0 報價單號, 1 客戶代號, 2 客戶簡稱, 3 品名 match the text anywhere,
// within the dates from..to (text order); any other option lists every line.
// The last columns are the hidden 序 and number.
db::Statement queryStatement(int option, const QString &text, const QString &from, const QString &to);

// The stored default remark as it stands (the first row's), for its editor;
// empty when none is kept.
QString storedDefaultRemark();
// Replaces the default remark by the one given, as given: the table then
// holds exactly this one row. On failure the previous row stays; so it does
// when the stored remark is no longer `shown` (the one the editor read or
// last saved): RecordOvertaken.
void saveDefaultRemark(const QString &remark, const QString *shown = nullptr);

}  // namespace quotes
