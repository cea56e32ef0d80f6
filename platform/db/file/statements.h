#pragma once
// The file's statements through SQLite itself, on the connection Qt's
// driver opened: the engine handle, a statement prepared and bound, stepped
// forward with one row held back, and the sinks its rows go into. Used by
// this folder only.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/db/cell_rows.h"
#include "platform/db/db_error.h"
#include "platform/db/rowarray.h"

namespace db {

class Connection;

namespace file {

// The engine handle behind a connection of Qt's driver; nullptr when it has
// none.
sqlite3 *rawHandle(QSqlDatabase &d);
// The same of a Connection; throws when it has none.
sqlite3 *engineHandle(Connection &c);

// A value as it is bound: Qt binds a null QString as NULL; the program
// stores empty text instead.
QVariant bindable(const QVariant &v);

// The failure of a statement (logged).
DbError statementError(sqlite3 *h, int rc, const QString &statement);

using StatementPtr = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)>;
// One statement, prepared and bound; finalized however its reading ends.
StatementPtr prepareBound(sqlite3 *h, const QString &sql, const QVariantList &params);
QStringList columnNames(sqlite3_stmt *st);
// A column of the current row as Qt's driver gives it.
QVariant columnValue(sqlite3_stmt *st, int c);

// A statement read forward: between reads it may stand on a row already
// stepped to but not yet taken (the row that told a read there were more).
struct StatementReader {
    sqlite3 *engine = nullptr;
    sqlite3_stmt *statement = nullptr;
    bool rowHeldBack = false;

    // SQLITE_ROW with the next row current, or SQLITE_DONE; throws on error.
    int step(const QString &sql)
    {
        if (rowHeldBack) {
            rowHeldBack = false;
            return SQLITE_ROW;
        }
        const int rc = sqlite3_step(statement);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw statementError(engine, rc, sql);
        return rc;
    }
};

// Steps over `skip` rows, never converting them; false when the statement
// ends first.
bool skipRows(StatementReader &s, const QString &sql, qint64 skip);

// Where a read puts its rows: the columns of a row array.
struct RowArraySink {
    std::vector<std::vector<QVariant>> values;
    explicit RowArraySink(qsizetype columns) : values(size_t(columns)) {}
    void take(sqlite3_stmt *st)
    {
        for (size_t c = 0; c < values.size(); ++c)
            values[c].push_back(columnValue(st, int(c)));
    }
    void clear()
    {
        for (auto &v : values)
            v.clear();
    }
    // Handed over whole: no value is copied.
    RowArray rows(const QStringList &names) { return RowArray::fromColumns(std::move(values), names); }
};

// Or a list's cells.
struct CellRowsSink {
    CellRows &cells;
    void take(sqlite3_stmt *st)
    {
        for (int c = 0; c < cells.columnCount(); ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: cells.addInteger(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: cells.addReal(sqlite3_column_double(st, c)); break;
            case SQLITE_NULL: cells.addNull(); break;
            case SQLITE_BLOB:
                cells.addBlob(static_cast<const char *>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c));
                break;
            default:
                cells.addText(reinterpret_cast<const char *>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
            }
        }
    }
    void clear() { cells.clearRows(); }
};

// The rows from where the statement stands, into `sink`: at most `count`
// (-1: all). Returns whether the statement has no rows left.
template <class Sink>
bool takeRows(StatementReader &s, const QString &sql, Sink &sink, qint64 count)
{
    for (qint64 read = 0;; ++read) {
        if (s.step(sql) == SQLITE_DONE)
            return true;
        if (count >= 0 && read >= count) {
            s.rowHeldBack = true;
            return false;
        }
        sink.take(s.statement);
    }
}

RowArray noRows(const QStringList &names);

// Connection's calls on the file.
QSqlQuery exec(Connection &c, const QString &sql, const QVariantList &params);
RowArray selectRange(Connection &c, const QString &sql, const QVariantList &params, qint64 skip, qint64 count,
                     bool *more);
CellRows selectCells(Connection &c, const QString &sql, const QVariantList &params);
void execScript(Connection &c, const QString &script);
void readTexts(Connection &c, const QString &sql, const QVariantList &params,
               const std::function<void(const char *utf8, int bytes)> &take);

} // namespace file
} // namespace db
