#pragma once
// What differs between the two engines, in one small object per engine: how
// a writer takes its turn, how an error reads, where the schema's mark is
// kept, how tables are listed and how a schema statement is written. The
// connections, the schema runner and the binary-column helper ask it; the
// stores, views and lists never see it and write one SQL both engines read.

#include <QString>
#include <QStringList>

#include <vector>

#include "platform/db/database_setting.h"

class DbError;
struct sqlite3;

namespace db {

class Connection;

// A column of a table as the database declares it.
struct ColumnInfo {
    QString name;
    QString type;           // the declared type ("TEXT", "REAL", "citext", "numeric(19,4)", "bytea", ...)
    bool required = false;  // NOT NULL without a default: a row must give it
};

// What an engine's error means to the program.
enum class ErrorKind {
    Other,
    DuplicateKey,    // a primary key or unique index refused the row
    Busy,            // another writer held the lock past the time-out (the server's lock_timeout)
    TimeLimit,       // the server's statement_timeout ended the statement
    Cancelled,       // the statement was cancelled (by this program's wait, or someone else)
    ConnectionLost,  // the server connection is gone
    DiskFull,        // the disk is full, or refused a write (a file-size limit)
    RowRefused,      // another rule of the table refused the row (a check, a type)
    Damaged,         // the stored data itself cannot be read
};

class Dialect {
public:
    virtual ~Dialect() = default;
    virtual Engine engine() const = 0;

    // Starts a write transaction on `c` once every other writer's has ended
    // (waiting as waits.h says); readers never wait for it. Throws DbError
    // (busy) and leaves no transaction open when it cannot. Returns the
    // transaction's number on the server (to ask what became of it when the
    // connection is lost at its commit), 0 on the file. With `turnNow`
    // false a server's transaction begins without the writers' turn, which
    // takeTurn then takes (work that prepares at length before it writes);
    // the file's always takes it at once.
    virtual qint64 beginWrite(Connection &c, bool turnNow = true) const = 0;
    virtual void takeTurn(Connection &c) const = 0;

    // What an error of the engine means: its code as Qt's driver reports it
    // (nativeErrorCode) and its text.
    virtual ErrorKind classify(const QString &code, const QString &text) const = 0;


    // The program's tables (no views, none of the engine's own), in the
    // order they were made; its views; and whether a table or view (any
    // case) is.
    virtual QStringList tables(Connection &c) const = 0;
    virtual QStringList views(Connection &c) const = 0;
    virtual bool hasTable(Connection &c, const QString &name) const = 0;
    // The columns of a table or view in their order.
    QStringList columns(Connection &c, const QString &table) const;
    // The same with their declared types.
    virtual std::vector<ColumnInfo> columnInfo(Connection &c, const QString &table) const = 0;

    // The statements of a script, each whole (a trigger or function body
    // with its own ";" included).
    virtual QStringList statements(const QString &script) const = 0;
    // One statement of the schema files as this engine reads it.
    virtual QString schemaStatement(const QString &statement) const = 0;
    // What an empty database gets before the schema: on the server the
    // case-insensitive text type and the few functions of the file's SQL
    // that the schema and the stores use, so one SQL reads alike on both.
    virtual QStringList schemaPreamble() const = 0;
};

// The dialect of `engine` (file/dialect.h and server/dialect.h give each).
const Dialect &dialectOf(Engine engine);

// The server's transaction-scoped lock that writers take in turn: one key
// for the whole database, as the file has one write lock.
inline constexpr qint64 kWriterLockKey = 0x4D61726F76656CLL;  // "Marovel"

} // namespace db
