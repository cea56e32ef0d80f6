#pragma once
// The phrase lists 片語資料: the short texts of sixteen fixed categories that
// the document forms offer in their drop-down lists. A phrase code is its
// category's three-character prefix and a serial within the category
// (01-001). Every function opens its own connection, closes it before
// returning and throws DbError.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

#include "platform/db/db.h"
#include "platform/db/rowarray.h"

struct RecordContent;

// The sixteen categories "01-單位" to "16-規格" in list order. Every reader
// selects phrases by these exact texts.
const QStringList &PhraseCategories();
bool IsPhraseCategory(const QString &category);
// The code prefix of a category: its first three characters ("01-").
QString PhraseCodePrefix(const QString &category);

// Categories the document forms ask for by name.
inline QString PhraseUnitCategory() { return QStringLiteral("01-單位"); }

// The four columns in their stored order.
struct PhraseRecord {
    QString 代號;
    QString 類別;
    QString 內容;
    QString 備註;
};

// ---- lists for the other forms ---------------------------------------------
// Every phrase, all four columns in stored order (代號, 類別, 內容, 備註),
// in code order: the rows the line sheets' in-cell lists filter by category
// (FillCellDropDown with a category kind). No phrase: the 1 x 1 empty array.
RowArray AllPhraseRows();
// The phrases of one category, all four columns, in code order.
RowArray PhraseRows(const QString &category);
// The units as the unit lists read them: 代號 and 內容 of "01-單位" in code
// order (FillCellDropDown with the kind "單位").
RowArray UnitPhraseRows();
// The trimmed 內容 of one category in code order, for a combo box.
QStringList PhraseTexts(const QString &category);
// The same for several categories, read in one statement, by category as
// given.
QMap<QString, QStringList> PhraseTextsOf(const QStringList &categories);

// ---- the phrase form's records ------------------------------------------------
// The phrase of that code (trimmed), each value trimmed; nothing when none.
std::optional<PhraseRecord> LoadPhrase(const QString &code);
// The greatest code in text order; nothing when the table is empty.
std::optional<QString> NewestPhraseCode();
// A step from `current`: "第一筆", "上一筆", "下一筆" or "最末筆". Gives 0
// and sets `current` to the code reached; 0 without change on an empty table
// or another word; 1 when there is no previous or next code.
int MovePhraseCode(QString &current, const QString &word);

// The code to propose for a new phrase of `category`: its prefix and one
// more than the greatest serial of that category by number, three digits
// and wider only past 999 (01-999 -> 01-1000 -> 01-1001).
QString NextPhraseCode(const QString &category);

// The written messages of a save that cannot go ahead.
QString PhraseBlankText();  // "「代號」、「類別」欄位不可為空白!"
QString PhraseSaveErrorText(const DbError &e);  // "代號重複!" or the engine's text

// Saves the phrase, its texts trimmed. `isNew` inserts; otherwise `oldCode`
// is the code that was shown: its row is removed and the phrase goes in
// under its (maybe new) code in one transaction. The category of an
// existing phrase stays the stored one: a phrase changes category only by
// being added anew. `proposed` says the code is the one NextPhraseCode gave:
// when another workstation took it meanwhile, the next free code of the
// category is used. Gives the code saved. A typed code that exists throws a
// duplicate-key DbError; a blank code or category, or an edit without
// `oldCode`, throws PhraseBlankText(); in each case nothing is changed.
// With `shown` (the phrase as the screen read it), an edit of a phrase
// another workstation changed or deleted since is refused (RecordOvertaken).
QString SavePhrase(const PhraseRecord &record, bool isNew, const QString &oldCode, bool proposed = false,
                   const RecordContent *shown = nullptr);

// Deletes the phrase (no phrase is referred to by code elsewhere). An empty
// code deletes nothing and gives false.
// With `shown`, refused as a save is when the stored phrase is no longer it.
bool DeletePhrase(const QString &code, const RecordContent *shown = nullptr);

// ---- query list and printing ------------------------------------------------------
// The query list: condition 0 類別, 1 代號, 2 內容 contains the text, in
// code order; any other condition lists everything unordered. Columns 類別,
// 代號, 內容, 備註 and the key H代號.
db::Statement PhraseQuerySql(int condition, const QString &searchText);
// The widths (twips) of the query list's five columns.
std::vector<int> PhraseQueryColumnWidths();
// The phrase list's rows for a print choice: PrintFrom "-8" with the code
// in PrintTo, "-9" for all, otherwise the first and last code inclusive.
db::Statement PhraseListSql(const QString &printFrom, const QString &printTo);
