#pragma once
// The material receipts (物料入庫資料 / 物料入庫明細) and issues
// (物料出庫資料 / 物料出庫明細) without widgets: moves in number order, one
// document with its lines, the monthly number (yyyMM + 4 digits, widened past
// 9999), saves (new, edited, renumbered) and deletes in one transaction.
//
// Both keep the materials' stock by difference from the stored rows inside
// the transaction: an edit first undoes what the stored document did, then
// applies the document as saved; a delete undoes it. A receipt also keeps
// the purchase lines it names (採購單號 + 採購序): 入清 is "Y" while some
// stored receipt line naming the line says "Y", and 已入數量 is what the
// stored receipt lines naming it received, so removing one of two receipts
// never reopens a line the other closed. An issue's stock check runs inside
// the save, on the stock with the stored issue given back; before it, every
// line must name a material, and a receipt line's 採購序 a line of its order.
// A receipt's save fixes what it owes: its order's vendor and that vendor's
// 發票稅率 are stored on it (廠商代號, 發票稅率), for the payables to read.

#include <QString>
#include <QStringList>

#include <optional>

#include "core/document_store.h"
#include "core/record_form.h"
#include "platform/db/statement.h"

namespace materialdocs {

// What tells the twins apart in the store.
enum class Kind { Receipt, Issue };

struct Names {
    QString table, lineTable, number, date, slipTable;
    QString kindWord, secondKindWord;  // 入庫/盤盈, 領料/盤損
    QString blankNumberMessage, dateMessage, duplicateMessage, numberingTitle;
};
const Names &names(Kind kind);

// Header columns a save writes (key first) and the line columns in sheet order.
const QStringList &headerColumns(Kind kind);
const QStringList &lineColumns(Kind kind);
// The document with its lines; the delete: a receipt is refused while it
// has been paid (已付金額 not 0) or payment lines name it; the document's
// slip work rows go with it. Saves go through save() below.
const DocumentStore &store(Kind kind);

QString nextNumber(Kind kind);

// Saves and returns the number used. Texts are trimmed, numbers read by
// their leading number, the dates padded before they are checked; refusals
// come back as DbError with the form's text (a short row of an issue and a
// paid receipt as TitledDbError under "警告").
QString save(Kind kind, const Document &doc, const SaveRequest &request);

inline const QString kPayMonthMessage = QStringLiteral("「付款年月」日期輸入錯誤!");
inline const QString kOrderBlankMessage = QStringLiteral("「採購單號」欄位不可為空白!");
inline const QString kPaidRefusal = QStringLiteral("此筆資料已有相關付款資料, 故無法「刪除」!");
// The first short row of an issue (1-based sheet row).
QString shortRowMessage(int row);
// The save's refusals of a line (1-based sheet row, shown under "警告" with
// the focus on the line): its 物料代號 and 規格 name no material; a
// receipt line's 採購序 names no line of the receipt's order.
QString lineMaterialMessage(int row);
QString lineOrderMessage(int row);

// An issue's lines against the stock as stored in `c` (the stored issue
// already given back by the caller): the 1-based rows that take more of a
// material than it holds, in sheet order. Rows of one material share its
// stock; rows without a code or whose material is unknown are not checked.
QList<int> shortRows(db::Connection &c, const QList<QVariantMap> &lines);

// The query list: one row per line (a receipt without lines as one row; an
// issue lists only issues with lines), newest number first, a document's
// lines in their order; option 0 the number,
// 1 物料代號, 2 物料名稱, 3 規格, 4 the clerk's name, 5 (issues) the
// receiver's name, each containing `text`, dates from..to in text order.
// The last columns are the hidden 序 and number.
db::Statement queryStatement(Kind kind, int option, const QString &text, const QString &from, const QString &to);
// The captions of the query options and their boxes' limits.
QList<QPair<QString, int>> queryOptions(Kind kind);

}  // namespace materialdocs
