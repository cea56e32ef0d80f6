#pragma once
// The invoice registers without widgets: 客戶發票登錄 (invoices issued to
// customers outside the invoice printing) and 廠商發票登錄 (invoices received
// from vendors), one row per invoice, no lines, no number proposal. Each is
// a document on the shared document store, moving in the order 發票日期,
// 發票號碼; a renumbering moves the row to its new number in one transaction
// and a number in use is refused ("發票號碼重複!"). The twins are one
// implementation: the party names the table, the party columns and the
// party master.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/document_store.h"
#include "platform/db/statement.h"

namespace registers {

enum class Party { Customer, Vendor };

// The words and names of a register ("客戶" / "廠商" in every name).
struct Names {
    QString word;        // 客戶 / 廠商
    QString form;        // frm客戶發票登錄
    QString table;       // 客戶發票登錄
    QString code;        // 客戶代號
    QString shortName;   // 客戶簡稱
    QString master;      // 客戶資料
    QString lookUpErrorTitle;  // 依客戶代號取得客戶資料錯誤
    QString listTitle;   // 客戶發票明細表
};
const Names &names(Party party);

inline const QString kNumber = QStringLiteral("發票號碼");
inline const QString kDate = QStringLiteral("發票日期");
inline const QString kAmount = QStringLiteral("金額");
inline const QString kTax = QStringLiteral("發票稅額");
inline const QString kTotal = QStringLiteral("發票總額");
inline const QString kRemark = QStringLiteral("說明");
inline const QString kDateMessage = QStringLiteral("「發票日期」日期輸入錯誤!");
inline const QString kRequiredMessage = QStringLiteral("「發票號碼」、「發票日期」欄位不可為空白!");
inline const QString kDuplicateMessage = QStringLiteral("發票號碼重複!");
// The invoice number's width, and the "to" end a number range is filled to.
inline constexpr int kNumberWidth = 10;

// The eight columns, number first.
QStringList columns(Party party);
const DocumentStore &store(Party party);

// The party a stored row shows, read from the party master (a row without a
// party, or whose party is gone, has none): code, short name, and the
// party's 發票稅率 in percent.
struct ShownParty {
    QString code;
    QString shortName;
    double ratePercent = 0;
};
std::optional<ShownParty> shownParty(Party party, const QString &number);

// The query list: condition 0 number, 1 party code, 2 party short name (the
// text anywhere, taken literally), invoice dates between `from` and `to` (as
// text, both included); newest date first, then the greater number.
// Columns: number, date, party short name, the three amounts, remark and
// the number again (the key).
db::Statement queryStatement(Party party, int condition, const QString &text, const QString &from, const QString &to);
const QList<int> &queryWidthsTwips();

// The list printout's selection as the print panel holds it.
struct ListSelection {
    QString dateFrom, dateTo;      // an empty "to" date is open
    QString numberFrom, numberTo;  // the "to" number as typed, filled with "z" to the number's width
    QString party;                 // anywhere in the party code or short name, literally
    QString dateToText() const;
    QString numberToText() const;
};
// The rows of the list, by date then number.
db::Statement listStatement(Party party, const ListSelection &s);

}  // namespace registers
