#pragma once
// The receipt and payment write-offs without widgets, one implementation
// for both sides: a receipt write-off (收款銷帳資料 / 收款銷帳明細) applies a
// customer's cheque and cash to open delivery notes and keeps their
// 已收金額; a payment write-off (付款銷帳資料 / 付款銷帳明細) does the same
// for a vendor against material receipts and their 已付金額.
//
// A note's settled amount is what the stored lines naming it apply
// (本次沖帳 + 折讓金額). Saves and deletes move it by difference from the
// stored lines inside their transaction, never from the screen's copies; a
// line whose note is gone refuses the save. A document is read with its
// lines' amounts as the notes stand now, less its own applications, and a
// save computes what stays open from the notes inside its transaction.

#include <QString>
#include <QStringList>

#include <optional>

#include "core/document_store.h"
#include "core/record_form.h"
#include "platform/db/rowarray.h"
#include "platform/db/statement.h"

namespace writeoffs {

enum class Side { Receivable, Payable };

// The names of one side (receivable / payable).
struct Names {
    QString form, caption;
    QString table, lineTable, key;         // 收款銷帳資料, 收款銷帳明細, 銷帳單號
    QString partyTable, partyKey, partyName;  // 客戶資料, 客戶代號, 客戶簡稱
    QString partyWord;                     // 客戶 / 廠商
    QString bank, month;                   // 入帳銀行, 請款年月
    QString unapplied, stillOpen;          // 收款未銷, 總未收款
    QString noteKey;                       // 送貨單號 / 入庫單號
    QString due, settled, open;            // 應收金額, 已收金額, 未收金額 (line columns)
    QString settledTable;                  // 送貨資料 / 物料入庫資料 (its 已收金額 / 已付金額: `settled`)
    QString openView, viewDue, viewOpen;   // 送貨未銷明細, 應收金額, 未收金額 / 採購未付明細, 總計, 未付金額
    QString listView;                      // 收款銷帳明細表
    QString dateWord;                      // 收款 / 付款 (list headings "收款日", the lists' titles)
    QString blankKeyMessage, blankMessage, duplicateMessage, numberingTitle, newestTitle, showMessage,
        renameQuestion, lookUpTitle, openItemsTitle, vanishedNote;
    QString staleLine, pastSettled;  // the two line refusals (row, note; open amount)
};
const Names &names(Side side);

// A line the save refused: its row (1-based), and whether the screen's copy
// of the note is out of date (its lines are to be read again).
class LineRefused : public DbError {
public:
    LineRefused(const QString &text, int row, bool stale) : DbError(text), row(row), stale(stale) {}
    int row;
    bool stale;
};

// A line may carry under this key the settlement its note showed on the
// screen (the line's 已收金額 / 已付金額 as loaded): a line applying money is
// then refused when other documents have changed that settlement since.
inline const QString kShownSettled = QStringLiteral("(shown settled)");

inline const QString kDateMessage = QStringLiteral("「日期」日期輸入錯誤!");
inline const QString kDueDateMessage = QStringLiteral("「到期日」日期輸入錯誤!");

// The thirteen header columns in the order the save writes them and the ten
// line columns in the sheet's order.
const QStringList &headerColumns(Side side);
const QStringList &lineColumns(Side side);
// The moves, and the delete, which takes what the document's stored lines
// applied back out of the notes. The newest, the read and the save are the
// functions below.
const DocumentStore &store(Side side);

// The newest document: the greatest number, a day's serial read by its value
// (the 1000th of a day is newer than its 999th).
std::optional<QString> newestNumber(Side side);
// The document with its lines in 序 order, each line's 應收/已收/未收 as its
// note stands now less what this document applies to it, and the header's
// 收款未銷 and 總未收款 from those lines.
std::optional<Document> read(Side side, const QString &number);
// The document's party: code and short name (empty when the party row is gone).
struct Party {
    QString code, shortName;
};
std::optional<Party> partyOf(Side side, const QString &number);
// The daily number: today's yyyMMdd and the next 3-digit serial.
QString nextNumber(Side side);
// Saves the document (header texts trimmed, amounts by their leading number,
// 合計 = cheque + cash, 收款未銷 = 合計 − Σ本次沖帳, 總未收款 from the notes).
QString save(Side side, const Document &doc, const SaveRequest &request);

// The party's open items (年月, note, due, settled, open), oldest month
// first; only the items of `month` when it is not empty.
db::Statement openItemsStatement(Side side, const QString &party, const QString &month);
RowArray openItems(Side side, const QString &party, const QString &month);

// The query list of the five conditions (0 number, 1 party code, 2 party
// short name, 3 party code or short name within a month, 4 cheque number),
// newest number first; any other condition lists every document. t0 the
// searched text, t2 / t3 the dates (condition 3: t2 the month).
db::Statement queryStatement(Side side, int condition, const QString &t0, const QString &t2, const QString &t3);
inline const QList<int> kQueryWidths{1500, 1500, 1200, 0, 1500, 1400, 1400, 1400, 0};

// The two lists: the documents dated from..to (an empty end: "9999999")
// whose party code or short name contains `party`, by party, date, number;
// `unappliedOnly` keeps the documents with something not applied (the
// not-fully-applied list, which also needs the party row).
db::Statement listStatement(Side side, bool unappliedOnly, const QString &from, const QString &to,
                            const QString &party);

}  // namespace writeoffs
