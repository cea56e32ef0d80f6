#pragma once
// The indirect expense and income documents without widgets: two kinds of
// one design, each a header (間接費用資料 / 間接收入資料) with lines booked to
// account subjects by name (間接費用明細 / 間接收入明細). Moves in number
// order read the numbers afresh every time; a new document is numbered at
// its first save from the day of saving (yyyMMdd + 3 digits); the totals are
// taken from the lines at every save, never as typed. Also the look-ups of
// the lines, the query list, the print lists and the monthly summary's sums.
// Every operation opens its own connection; failures come back as DbError
// with the text the form shows.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/document_store.h"
#include "core/record_form.h"
#include "platform/db/statement.h"

namespace indirect {

enum class Kind { Expense, Income };

// What differs between the two kinds.
struct Names {
    QString form;         // "frm間接費用管理"
    QString caption;      // "間接費用管理"
    QString headerTable;  // "間接費用資料"
    QString lineTable;    // "間接費用明細"
    QString lineView;     // "間接費用明細表", also the title of its lists
};
const Names &names(Kind kind);

inline const QString kNumber = QStringLiteral("單號");
inline const QString kDate = QStringLiteral("日期");
inline const QString kBlankNumberMessage = QStringLiteral("「單號」欄位不可為空白!");
inline const QString kDateMessage = QStringLiteral("「日期」日期輸入錯誤!");
inline const QString kDuplicateMessage = QStringLiteral("單號重複!");
inline const QString kNumberingTitle = QStringLiteral("取得單號流水號錯誤");
inline const QString kDayFullMessage = QStringLiteral("本日單號已用至999號, 無法再編號!");

// The header columns a save writes (key first) and the line columns in the
// sheet's order.
const QStringList &headerColumns();
const QStringList &lineColumns();
// The moves, the read and the delete; saves go through save() below.
const DocumentStore &store(Kind kind);

// The number the next new document of the kind saved now would get.
QString nextNumber(Kind kind);
// Saves the document: an empty number in a new one is issued from today;
// 合計, 稅額 (5 %, whole) and 總計 come from the lines' 金額. Returns the number used.
QString save(Kind kind, const Document &doc, const SaveRequest &request);

// The query list: one row per line, a document without lines as one row,
// newest number first and each document's lines in order. Options 0 單號,
// 1 科目, 2 經辦 (code or name) match the text anywhere, within the dates
// from..to (text order); any other option lists every line. Columns 單號,
// 日期, 科目, 說明, 金額, 經辦 and hidden the line's 序 and the number H單號.
db::Statement queryStatement(Kind kind, int option, const QString &text, const QString &from, const QString &to);
const QList<int> &queryListWidths();

// What a print of the lines takes: one document, every one, or those within
// both ranges (an empty upper end open).
struct ListSelection {
    enum class Scope { One, All, Range };
    Scope scope = Scope::Range;
    QString number;  // One
    QString dateFrom, dateTo, numberFrom, numberTo;
    bool bySubject = true;  // by 科目 (else by 日期)

    // The ends the heading prints, the open ones filled.
    QString dateToText() const;
    QString numberToText() const;
};
// Rows of the kind's line view for the selection, in the order the list
// prints them: 科目, 日期, 單號, 序 by subject; 日期, 單號, 序 by date.
db::Statement listRows(Kind kind, const ListSelection &s);

// The monthly summary: one row of 收入金額 and 費用金額, the sums of the
// headers' 合計 dated within the range (null when none is); and the sums of
// the lines' 金額 per 科目 of one kind within the range, in subject order.
db::Statement summaryTotals(const QString &from, const QString &to);
db::Statement subjectSums(Kind kind, const QString &from, const QString &to);

}  // namespace indirect
