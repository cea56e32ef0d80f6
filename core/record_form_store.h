#pragma once
// The records side of a master form, declared once per table: moves in key
// order, the newest key, reading one row, the code proposal, saving with the
// copies of the key (and of other columns) kept in other tables, and the
// delete refused while another table still holds the key. Every statement
// is bound; a save or delete with its copies and checks is one transaction.
//
// Refusals come back as DbError carrying the written text ("代號重複!", the
// delete refusal), so the form shows them as it shows any database error.

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

#include "core/record_form.h"
#include "core/stored_record_check.h"
#include "platform/db/db.h"

// A table that keeps a copy of the key (and maybe of other master columns).
struct KeyCopyTable {
    QString table;
    QString codeColumn;                       // its column holding the key
    QList<QPair<QString, QString>> copied;    // (its column, master column) rewritten too
    bool everyEdit = false;                   // every edit save, not only a confirmed rename
    // Not empty: the rows are those holding the record's stored values of
    // these (its column, master column) pairs instead of its key (a material
    // is named by its code and 規格); codeColumn is then not written.
    QList<QPair<QString, QString>> matchBy = {};
};

// A table that, while it holds the key, keeps the record from being deleted.
struct GuardTable {
    QString table;
    QString column;
    QList<QPair<QString, QString>> matchBy = {};  // as KeyCopyTable's: held by these values, not the key
};

struct MasterStoreSpec {
    QString table;      // "客戶資料"
    QString keyColumn;  // "客戶代號"
    QStringList columns;  // every column the form writes, in write order (key first)
    QStringList numericColumns;  // stored as numbers (an empty value is 0; no number is refused)
    QStringList requiredColumns; // a save with one of them blank is refused with emptyKeyText
    QList<QPair<QString, QString>> dateColumns;  // (column, refusal): ROC dates, padded and checked
    std::vector<KeyCopyTable> copies;  // rewritten in this order before the row
    std::vector<GuardTable> guards;    // tested in this order
    QString refusalText;               // the delete refusal
    QString duplicateText = QStringLiteral("代號重複!");
    QString emptyKeyText = QStringLiteral("代號不可為空白!");  // a save or delete without a key (or a required value)
    bool editAsDeleteInsert = false;   // an edit deletes the old row and inserts the new one
    // Columns an edit writes only when the values hold them (a box the form
    // left read-only keeps what documents wrote since it was shown).
    QStringList editWritesOnlyGiven;
    // The next code after a clash on a proposed one (default: the greatest
    // code of the table, plus one).
    std::function<QString(db::Connection &c, const QVariantMap &values)> nextCode;
    // A new record whose key is blank takes nextCode inside the save's
    // transaction (a clash with another workstation moves on as for a
    // proposed key); otherwise a blank key is refused.
    bool issueBlankKey = false;
    // Runs in the save's transaction once the row is written under `code`
    // (columns the plain row cannot carry, checks against other tables).
    std::function<void(db::Connection &c, const QString &code, const QVariantMap &values)> afterRow;
    // Columns a save writes but not from the screen (a name read afresh from
    // another table): never compared with what the screen read. The key and
    // the editWritesOnlyGiven columns a save is not given are not compared.
    QStringList notCompared;
    // Pictures: binary columns afterRow writes from the values, which a
    // read gives as their bytes (a server sends such a row in binary). A
    // save that is given one, and every delete, compares it by its bytes.
    QStringList pictureColumns;

    // A table known only by its key: enough for the moves and the newest code.
    static MasterStoreSpec keyed(const QString &table, const QString &keyColumn)
    {
        MasterStoreSpec s;
        s.table = table;
        s.keyColumn = keyColumn;
        return s;
    }
};

namespace masterstore {

// The condition an update of copies adds after its key test, so the rows
// that already hold every value it writes (compared exactly, case and all)
// are left as they are: an edit that changes nothing rewrites no rows of the
// long tables. Bind the written values again, in the order of `columns`.
QString onlyWhereDifferent(const QStringList &columns);

// The copies kept in one table rewritten: `written` columns set to
// `writtenValues` in the rows `where` (bound with `whereParams`) finds.
struct CopyRewrite {
    QString table;
    QStringList written;
    QVariantList writtenValues;
    QString where;
    QVariantList whereParams;
};
// Rewrites the copies, in order, where some row holds a different value
// (onlyWhereDifferent): one statement first asks which tables hold such a
// row, each answer read from the holder's index (the rows need not be
// visited as an update visits them), and only those tables are updated.
void rewriteCopies(db::Connection &c, const QList<CopyRewrite> &rewrites);

std::optional<QString> newestCode(const MasterStoreSpec &s);
// First/last: none only for an empty table. Previous/next: none at the limit.
std::optional<QString> move(const MasterStoreSpec &s, const QString &directionWord, const QString &current);
// The same move with the place of the record it lands on among the codes
// and their count, found by the move's own statement (a form showing the
// position asks no second question for it).
struct MovedTo {
    QString code;
    std::pair<int, int> place;
};
std::optional<MovedTo> moveTo(const MasterStoreSpec &s, const QString &directionWord, const QString &current);
// The same move in the shape of the forms' own move routines: 0 moved
// (`current` set) or nothing to do (an empty table, another word); 1 no
// previous or next record in a table that has some (`current` unchanged).
int moveCode(const MasterStoreSpec &s, QString &current, const QString &directionWord);
std::optional<QVariantMap> read(const MasterStoreSpec &s, const QString &code);
// The rows of one read by column name, the program's columns only (a table
// read whole on the server also gives the row number it keeps). A read
// taken as a row array is one round trip on a server, where walking it as
// a Qt query with values costs three.
QList<QVariantMap> rowMaps(const RowArray &rows);
QString proposeCode(const MasterStoreSpec &s);
bool exists(db::Connection &c, const MasterStoreSpec &s, const QString &code);
// The checks of the form, made again whoever calls: required values not
// blank, dates padded (written back into `values`) and existing, numbers
// numbers. Throws DbError with the form's message.
void checkValues(const MasterStoreSpec &s, QVariantMap &values);
// A value as a save writes it: a number for the numeric columns (refused
// when it is no number), else the text trimmed and made storable.
QVariant storableValue(const QStringList &numericColumns, const QVariantMap &values, const QString &column);
// The message of a save or delete whose record is no longer stored.
QString notFoundText(const QString &code);
// Deletes the row under `code` inside the caller's transaction; a code that
// is not stored throws DbError with `notFound` (notFoundText by default).
void deleteRow(db::Connection &c, const MasterStoreSpec &s, const QString &code, const QString &notFound = QString());
// Saves `values` (by column), checked by checkValues first. New: inserts; a clash on a proposed key takes
// the next free code. Edit: refused (RecordOvertaken) when the stored row is
// no longer request.shown; then the copies, then the row under
// request.oldCode. Returns the code used.
QString save(const MasterStoreSpec &s, const QVariantMap &values, const SaveRequest &request);
// Refused (DbError with refusalText) while a guard table holds the code, or
// (RecordOvertaken) when the stored row is no longer `shown`; a code that is
// not stored is reported (notFoundText).
void remove(const MasterStoreSpec &s, const QString &code, const RecordContent *shown = nullptr);
// What a save of `values` (or, without values, a delete) compares of the
// stored row: the columns it writes from the screen.
recordcheck::Shape comparedShape(const MasterStoreSpec &s, const std::optional<QVariantMap> &values = std::nullopt);
// The position (1-based, 0 when the code is not stored) of `code` among the
// codes in key order, and how many codes there are.
std::pair<int, int> position(const MasterStoreSpec &s, const QString &code);
// The codes between two keys (both ends included), in key order; "-8" /
// "-9" as the print panel hands them.
QStringList codesFor(const MasterStoreSpec &s, const PrintSelection &sel);
// The where clause and values for a print selection ("" for all).
QString selectionWhere(const MasterStoreSpec &s, const PrintSelection &sel, QVariantList &params);

}  // namespace masterstore
