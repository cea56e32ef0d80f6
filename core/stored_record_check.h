#pragma once
// The check every save and delete of a stored record makes inside its
// transaction, once the writer lock is held: the record as stored now is
// compared with the record as the screen read it (or last saved it), and
// when another workstation changed or deleted it meanwhile the operation is
// refused with RecordOvertaken before anything is written.
//
// Only what a save writes from its screen is compared: columns that other
// documents keep (stock, applied amounts, printed marks) or that the store
// derives itself are left out by the store that declares the parts, so a
// delivery moving a product's stock never stops the product's own edit.
// Values compare as a save writes them: numbers to four decimals, texts
// trimmed, an empty value (Null) as empty text or 0, pictures by their bytes
// (none and an empty one alike).

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <vector>

#include "platform/db/db.h"

struct RecordContent;
namespace recordcheck {

// One table of a record: its header row (or a one-row side table), or its
// lines in the order of sequenceColumn. Without a key column the table holds
// this record alone: a header is its first row (none reads as empty values,
// never as gone), lines are all its rows, compared in no order.
struct Part {
    QString table;
    QString keyColumn;
    QStringList columns;         // compared
    QStringList numericColumns;  // compared as numbers
    QString sequenceColumn = {};  // lines only
    // Of the columns, those compared by their bytes (pictures, a password's
    // hash): the shown value is the bytes, or their digest() where a screen
    // keeps no copy.
    QStringList binaryColumns = {};
};

// Where each part's shown values are in a record (core/document.h).
struct Shape {
    Part header;                  // its header; none (no table): a record of lines alone
    std::optional<Part> lines;    // its lines
    std::vector<Part> moreLines;  // its sideLines, by table
    std::vector<Part> sideRows;   // its sideRows, by table
};

// Reads the record stored under `key` (none for parts without a key) on the
// caller's connection and throws RecordOvertaken when it is gone or differs
// from `shown` in a compared value (a line added or removed differs too).
// The header, its side rows and its lines are read in one statement;
// further line tables one each.
// Returns the stored header's `alsoRead` columns by name, for a save that
// needs them anyway.
QVariantMap refuseIfOvertaken(db::Connection &c, const Shape &shape, const QString &key, const RecordContent &shown,
                              const QStringList &alsoRead = {});
// The same for a delete: its refusal says nothing was deleted.
void refuseDeleteIfOvertaken(db::Connection &c, const Shape &shape, const QString &key, const RecordContent &shown);

// The same for a table without a key that holds one record in its first
// row (settings, defaults): `shown` holds the values of `columns` in turn,
// texts unless binary.
void refuseIfRowOvertaken(db::Connection &c, const QString &table, const QStringList &columns,
                          const QVariantList &shown, const QStringList &binaryColumns = {});

// Whether a stored value and a shown one are the same as a save writes them.
bool sameValue(const QVariant &stored, const QVariant &shown, bool numeric);
// A value as the check compares it (equal forms: the same value), for a
// record kept to be compared later.
QString comparedForm(const QVariant &value, bool numeric);

// What a screen keeps of stored bytes for the check, in place of the bytes.
struct Digest {
    QString md5;  // hexadecimal; empty: no bytes
};
QVariant digest(const QVariant &bytes);

}  // namespace recordcheck
