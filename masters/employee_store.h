#pragma once
// The employee master 員工資料: reading one employee, stepping through the
// codes, proposing the next code, saving and deleting. An employee's code
// and name are also copied into eleven columns of nine other tables; every
// save of an existing employee rewrites those copies and a delete is
// refused while any of them still holds the code. Every function opens its
// own connection, closes it before returning and throws DbError.

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

#include "platform/db/db.h"

struct RecordContent;

// The twelve columns in their stored order, which is also the boxes' tab
// order. Texts as typed; the save trims them and pads the dates.
struct EmployeeRecord {
    QString 員工代號;
    QString 員工姓名;
    QString 到職日期;
    QString 身份證號;
    QString 聯絡電話;
    QString 離職日期;
    QString 轉帳帳號;
    QString 行動電話;
    QString 出生日期;
    QString 通訊地址;
    QString 戶籍地址;
    QString 百分比;  // the bonus percentage, stored as a number (empty: 0; no number: refused)
};

// The column names of 員工資料 in stored order.
const QStringList &EmployeeColumns();
// The field of a record by its column's index in EmployeeColumns().
QString &EmployeeField(EmployeeRecord &r, int column);
const QString &EmployeeField(const EmployeeRecord &r, int column);

// A column of another table that keeps a copy of an employee's code, with
// the column(s) that keep the name beside it.
struct EmployeeCopy {
    QString table;
    QString codeColumn;
    QStringList nameColumns;
};
// The copies in the order the save rewrites them.
const std::vector<EmployeeCopy> &EmployeeCopiesRewriteOrder();
// The copies in the order the delete checks them.
const std::vector<EmployeeCopy> &EmployeeCopiesGuardOrder();

// The employee of that code (trimmed), each value trimmed, a missing one
// empty and 百分比 as a plain number ("0" when empty); nothing when no such
// employee.
std::optional<EmployeeRecord> LoadEmployee(const QString &code);

// The greatest code in text order; nothing when the table is empty.
std::optional<QString> NewestEmployeeCode();

// A step from `current`: "第一筆", "上一筆", "下一筆" or "最末筆". Gives 0 and
// sets `current` to the code reached; 0 without change on an empty table or
// another word; 1 when there is no previous or next code. The previous and
// next codes are the neighbours of `current` in text order, so a code that
// another workstation has meanwhile removed still has both neighbours.
int MoveEmployeeCode(QString &current, const QString &word);

// The code to propose for a new employee (empty for an empty table).
QString NextEmployeeCode();

// What the save checks before it opens the database, in the written order:
// the dates are padded first (a 6-digit date gets its leading zero, written
// back into `r`), then code and name must not be blank, then each date must
// be empty or a date that exists. `message` is empty when all is well;
// otherwise `column` is the index (EmployeeColumns) of the box to focus, or
// -1 for the blank code/name message.
struct EmployeeCheck {
    QString message;
    int style = 0;
    QString title;
    int column = -1;
    bool ok() const { return message.isEmpty(); }
};
EmployeeCheck CheckEmployee(EmployeeRecord &r);

// Saves the employee. `isNew` inserts; otherwise `oldCode` is the code that
// was shown: the copies in the other tables are rewritten from `oldCode` to
// the record's code and name (always, the code changed or not), the old row
// is removed and the record goes in under its code, all in one transaction.
// `proposed` says that the code is the one the form proposed: when another
// workstation took it meanwhile, the next free code is used instead. Gives
// the code saved. A code that belongs to another employee throws a
// duplicate-key DbError and nothing is changed; so does a record that fails
// CheckEmployee, and an edit without `oldCode`.
// With `shown` (the employee as the screen read it), an edit of an employee
// another workstation changed or deleted since is refused (RecordOvertaken).
QString SaveEmployee(const EmployeeRecord &record, bool isNew, const QString &oldCode, bool proposed = false,
                     const RecordContent *shown = nullptr);

// The text of a refused delete (an employee still named elsewhere).
QString EmployeeInUseText();

// Deletes the employee, unless one of the copies still holds the code: then
// a DbError with EmployeeInUseText() (native code -999) and nothing is
// deleted. An empty code, or one no employee has, deletes nothing and gives
// false.
// With `shown`, refused as a save is when the stored employee is no longer it.
bool DeleteEmployee(const QString &code, const RecordContent *shown = nullptr);

// The message a failed save shows: "員工代號重複!" for a duplicate key, the
// engine's text otherwise.
QString EmployeeSaveErrorText(const DbError &e);

// The query list: condition index 0 to 5 (員工代號, 員工姓名, 身份證號,
// 聯絡電話, 行動電話, 通訊地址) and the search text; the column contains the
// text, in code order. The last column H員工代號 is the list's key.
db::Statement EmployeeQuerySql(int condition, const QString &searchText);
// The widths (twips) of the query list's eight columns.
std::vector<int> EmployeeQueryColumnWidths();

// The roster's statement for a print choice: PrintFrom "-8" with the code
// in PrintTo, "-9" for all, otherwise the first and last code (inclusive).
db::Statement EmployeeRosterSql(const QString &printFrom, const QString &printTo);
