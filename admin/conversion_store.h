#pragma once
// The conversion from an older database file (an SQLite file of any earlier
// layout, or a Jet .mdb file): every table of the current file refilled
// from the same-named table of the older one, column by column under the
// current names, each value by the current column's type. The new content
// is made in a file of its own under the writer exclusion and goes in only
// once every table has converted, so a failure or a cancel leaves the
// database as it was.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "platform/db/maintenance.h"

class QVariant;

// How a value is carried over into a current column.
enum class CopyRule {
    Number,         // the leading number of the older value's text; Null 0; a missing column keeps its default
    Binary,         // the older value whole; Null stays Null; a missing column keeps its default
    Text,           // the older value's text, spaces trimmed; Null or missing ""
    UntrimmedText,  // the same, spaces kept (the four remark and quotation tables)
};
CopyRule CopyRuleFor(const QString &table, const QString &declaredType);

// The value written for an older value under `rule`. *lost is set when a
// value that is not empty does not read wholly as a number.
QVariant ConvertedValue(CopyRule rule, const QVariant &older, bool *lost = nullptr);

struct TableConversion {
    QString table;
    bool inOlderFile = true;
    qint64 rows = 0;           // rows written
    qint64 refusedRows = 0;    // rows the database refused (a key already taken)
    qint64 refusedValues = 0;  // values that could not be carried over whole
};

struct ConversionReport {
    std::vector<TableConversion> tables;
    // The converted users: none at all, one administrator (whose name becomes
    // CurrentUser and AdminName), or neither (both stay as they were).
    enum class Users { None, Administrator, Unchanged } users = Users::Unchanged;
    QString administrator;
    // The tables with refused rows or values, one line each; empty when none.
    QString refusals() const;
    // The tables the older file lacked (left empty, or as the users and the
    // company row are made up).
    QStringList notFound() const;
};

// What an older file holds of the database's tables, read before anything
// is replaced so the user sees what the conversion would put in.
struct SourceTable {
    QString table;
    bool found = false;
    qint64 rows = -1;  // -1: not known
};
struct SourceSurvey {
    std::vector<SourceTable> tables;  // every table of the database, in its order
    int found() const;
    QStringList notFound() const;
    // The question the conversion asks before it replaces anything.
    QString question(const QString &olderFile) const;
};
// Throws DbError when the file is no database this program can read, or is
// the live file itself.
SourceSurvey SurveyOldDatabase(const QString &olderFile);

// The refusal of a file holding none of the database's tables.
extern const QString kNoProgramTablesMessage;
// Said when a conversion stopped by the user has ended: nothing of it is kept.
extern const QString kConversionStoppedMessage;

// Converts `olderFile` into the database. Nothing when the user stopped it;
// throws DbError (the database as it was) when it failed: the older file
// unreadable, the live file itself or holding none of the database's
// tables, another workstation holding the file.
std::optional<ConversionReport> ConvertOldDatabase(const QString &olderFile, const db::ProgressFn &progress = {});

// The closing message: done, the refusals, the tables the file lacked.
QString ConversionDoneText(const ConversionReport &report);
