#pragma once
// The embedded database: one SQLite file in the data folder, opened by every
// workstation's copy of the program. Each action opens a short-lived
// connection; a busy time-out makes a second workstation wait, not fail.

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <stdexcept>
#include <vector>

#include "platform/db/rowarray.h"

// A database failure, carrying the engine's own text for the message box
// and the statement that failed for the log.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &text, int nativeCode = 0, bool duplicateKey = false,
                     const QString &statement = QString());
    QString text() const { return m_text; }
    int nativeCode() const { return m_code; }
    QString statement() const { return m_statement; }
    // A primary-key or unique constraint refused the row: the forms report it
    // as "<key name>重複!".
    bool isDuplicateKey() const { return m_duplicate; }

private:
    QString m_text;
    int m_code;
    bool m_duplicate;
    QString m_statement;
};

namespace db {

// Where Marovel.db lives; set once at start-up (and per test).
void setDatabaseFile(const QString &path);
QString databaseFile();

// The log beside the database file (Marovel.log in the data folder).
QString logFile();
// Writes one warning line: the time, the statement and the engine's text.
// Bound values are never written, so a password cannot reach the log.
void logError(const QString &statement, const QString &engineText, int nativeCode = 0);

// How long a statement waits for another workstation's lock.
constexpr int kBusyTimeoutMs = 15000;

// One open connection, closed when it goes out of scope.
class Connection {
public:
    Connection();                              // the data folder's database
    explicit Connection(const QString &file);  // another file (maintenance, repair)
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QSqlDatabase &handle() { return m_db; }
    const QString &name() const { return m_name; }

    // Runs one statement with bound values; throws DbError on failure.
    // A null text value is bound as empty text: empty boxes store "".
    QSqlQuery exec(const QString &sql, const QVariantList &params = {});
    // Rows affected by an insert, update or delete.
    int execute(const QString &sql, const QVariantList &params = {});
    // Every row at once, in the row-array layout.
    RowArray select(const QString &sql, const QVariantList &params = {});
    // The rows from row `skip` on, at most `count` of them (-1: all), read
    // straight from the engine with the values Qt's driver would give;
    // `more` says whether rows remain after them. With `moreForMs`, rows
    // past `count` are read as well until that many milliseconds have gone
    // by since the start. Lists read their pages so.
    RowArray selectRange(const QString &sql, const QVariantList &params, qint64 skip, qint64 count,
                         bool *more = nullptr, int moreForMs = 0);
    // First column of the first row, or an invalid QVariant when none.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    // Runs a script of several statements separated by ";" (no bound values).
    void execScript(const QString &script);

    QStringList tables();
    bool hasTable(const QString &table);

private:
    void open(const QString &file);
    QString m_name;
    QSqlDatabase m_db;
};

// Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Connection &c);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Connection &m_c;
    bool m_done = false;
};

// One-shot helpers that open and close their own connection.
RowArray select(const QString &sql, const QVariantList &params = {});
QVariant scalar(const QString &sql, const QVariantList &params = {});
int execute(const QString &sql, const QVariantList &params = {});

// Binary columns are appended in pieces of this size and read back whole.
constexpr int kBlobChunk = 10000;

// Writes bytes into `column` of the rows that `where` selects (e.g. "1=1"),
// replacing what was there, in kBlobChunk pieces.
void writeBlob(Connection &c, const QString &table, const QString &column,
               const QString &where, const QVariantList &whereParams, const QByteArray &bytes);
// The whole stored value of the first matching row; empty when none or NULL.
QByteArray readBlob(Connection &c, const QString &table, const QString &column,
                    const QString &where, const QVariantList &whereParams);

// The schema: every table and view of every folder's schema.sql, compiled
// in as resources under :/schema. A new file gets them all; an existing
// one made by an earlier build gets the tables, views, indexes and triggers
// it lacks (views, indexes and triggers also where their form changed), once
// per schema. Returns true when the file was created.
bool ensureDatabase(const QString &file);
// The schema scripts in the order they are applied.
QStringList schemaScripts();

} // namespace db
