#pragma once
// What differs between the two engines, in one small object per engine: how
// a writer takes its turn, how an error reads, where the schema's mark is
// kept, how tables are listed and how a schema statement is written. The
// connections, the schema runner and the binary-column helper ask it; the
// stores, views and lists never see it and write one SQL both engines read.

#include <QString>
#include <QStringList>

#include "platform/db/target.h"

class DbError;

namespace db {

class Connection;

// What an engine's error means to the program.
enum class ErrorKind {
    Other,
    DuplicateKey,    // a primary key or unique index refused the row
    Busy,            // another writer held the lock past the time-out
    ConnectionLost,  // the server connection is gone
};

class Dialect {
public:
    virtual ~Dialect() = default;
    virtual Engine engine() const = 0;

    // Starts a write transaction on `c` once every other writer's has ended
    // (waiting up to kBusyTimeoutMs); readers never wait for it. Throws
    // DbError (busy) and leaves no transaction open when it cannot.
    virtual void beginWrite(Connection &c) const = 0;

    // What an error of the engine means: its code as Qt's driver reports it
    // (nativeErrorCode) and its text.
    virtual ErrorKind classify(const QString &code, const QString &text) const = 0;

    // The schema's mark kept in the database (0 when none is kept), and
    // keeping it; setSchemaMark runs inside the runner's transaction.
    virtual int schemaMark(Connection &c) const = 0;
    virtual void setSchemaMark(Connection &c, int mark) const = 0;

    // The tables and views of the database, and whether one (any case) is.
    virtual QStringList tables(Connection &c) const = 0;
    virtual bool hasTable(Connection &c, const QString &name) const = 0;
    // The columns of a table or view in their order.
    virtual QStringList columns(Connection &c, const QString &table) const = 0;

    // The expression that appends bound bytes ("?") to binary column
    // `quotedColumn` (NULL counting as no bytes).
    virtual QString appendBytes(const QString &quotedColumn) const = 0;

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

const Dialect &fileDialect();
const Dialect &serverDialect();
const Dialect &dialectOf(Engine engine);

// The server's transaction-scoped lock that writers take in turn: one key
// for the whole database, as the file has one write lock.
inline constexpr qint64 kWriterLockKey = 0x4D61726F76656CLL;  // "Marovel"

// `[name]` as `"name"` outside string literals and comments: the quoting
// both engines read.
QString doubleQuoted(const QString &sql);

} // namespace db
