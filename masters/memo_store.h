#pragma once
// Memos and notices 備忘錄: a code issued on the day of saving (ROC yyyMMdd
// and a daily serial), a date, an addressee and eleven text lines. No other
// table refers to a memo. Every function opens its own connection, closes it
// before returning and throws DbError.

#include <QString>
#include <QVariantList>

#include <array>
#include <optional>
#include <vector>

#include "core/store_error.h"
#include "platform/db/db.h"

struct RecordContent;

constexpr int kMemoLines = 11;

struct MemoRecord {
    QString 代號;
    QString 日期;
    QString 對象;
    std::array<QString, kMemoLines> 摘要;  // 摘要1 to 摘要11, kept as typed
};

// The memo of that code (trimmed); 代號, 日期 and 對象 trimmed, the lines as
// stored. Nothing when none.
std::optional<MemoRecord> LoadMemo(const QString &code);
// The greatest code in text order; nothing when the table is empty.
std::optional<QString> NewestMemoCode();
// A step from `current` ("第一筆", "上一筆", "下一筆", "最末筆"), as the
// other record forms step: 0 moved (or nothing to do), 1 at an end.
int MoveMemoCode(QString &current, const QString &word);

// Today's code prefix: the ROC date yyyMMdd of the system date.
QString MemoCodePrefix();
// The next code of today: the prefix and one more than today's greatest
// serial by number, two digits and wider only past 99.
QString NextMemoCode();

// What the save checks before it opens the database: in an edit the code
// must not be blank; the date is padded (a 6-digit date gets its leading
// zero, written back into `r`) and must be empty or a date that exists.
// `message` is empty when all is well; `dateBox` says the date is at fault.
struct MemoCheck {
    QString message;
    int style = 0;
    QString title;
    bool dateBox = false;
    bool ok() const { return message.isEmpty(); }
};
MemoCheck CheckMemo(MemoRecord &r, bool isNew);

// The code could not be issued: the save stopped and wrote nothing. The
// form shows text() under its title, "取得代號流水號錯誤".
class MemoCodeError : public TitledDbError {
public:
    explicit MemoCodeError(const DbError &cause) : TitledDbError(QStringLiteral("取得代號流水號錯誤"), cause) {}
};

// Saves the memo: 代號, 日期 and 對象 trimmed, the date padded, the lines as
// typed. A new memo (`isNew`) always gets a freshly issued code, whatever
// `record.代號` holds; when another workstation takes that code first, the
// next free one is used. An edit removes the row of `oldCode` and stores the
// memo under its (maybe new) code, in one transaction; a code that belongs to
// another memo throws a duplicate-key DbError. A record that fails CheckMemo
// throws as well, and nothing is changed. Gives the code saved.
// With `shown` (the memo as the screen read it), an edit of a memo another
// workstation changed or deleted since is refused (RecordOvertaken).
QString SaveMemo(const MemoRecord &record, bool isNew, const QString &oldCode, const RecordContent *shown = nullptr);

// The message a failed save shows: "代號重複!" or the engine's text.
QString MemoSaveErrorText(const DbError &e);

// Deletes the memo; an empty code deletes nothing and gives false.
// With `shown`, refused as a save is when the stored memo is no longer it.
bool DeleteMemo(const QString &code, const RecordContent *shown = nullptr);

// ---- query list and printing ---------------------------------------------------------
// The query list: condition 0 代號, 1 對象, 2 摘要1 contains the text and
// 日期 lies between the two dates (inclusive, as text), highest code first;
// any other condition lists every memo unordered. Columns 代號, 日期, 對象,
// 摘要1 and the key H代號.
db::Statement MemoQuerySql(int condition, const QString &searchText, const QString &dateFrom,
                           const QString &dateTo);
std::vector<int> MemoQueryColumnWidths();
// The default date range of the query: the first day of the month of the
// date 60 days ago, and the end of this month.
QString MemoQueryDefaultFrom();
QString MemoQueryDefaultTo();
// The rows of the memo list and the notices for a print choice: PrintFrom
// "-8" with the code in PrintTo, "-9" for all, otherwise a code range.
db::Statement MemoListSql(const QString &printFrom, const QString &printTo);
