#pragma once
// A connection to the database for the length of an action. On the file each
// action takes a connection; a busy time-out makes a second workstation
// wait, not fail. The last connections an action let go stay open for the
// next one (opening one parses the whole schema), running nothing and
// holding no lock. On the server the program keeps one connection per
// thread open and every action uses it; a lost one is opened anew by the
// next action.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <vector>

#include "platform/db/cell_rows.h"
#include "platform/db/db_error.h"
#include "platform/db/driver.h"
#include "platform/db/held_keys.h"
#include "platform/db/rowarray.h"
#include "platform/db/statement.h"
#include "platform/db/database_setting.h"
#include "platform/db/waits.h"

namespace db {

// Which file a path names: a file renamed into place is another file.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity &) const = default;
};

// Whether the caller of a statement inside a write transaction handles its
// refusal (a key already taken) and goes on with the transaction. On the
// server a refused statement otherwise ends the transaction (nothing more of
// it can be written), so a handled one runs inside a savepoint of its own;
// on the file a refused statement always undoes itself alone.
enum class Refusal { EndsTheSave, Handled };

// How a server sends a read's values: as text, or in its binary form, which
// carries bytes as they are where text spells each byte as two hex digits
// (a picture). Binary is read for the schema's types (whole numbers,
// amounts, truth values, texts, bytes, dates, stamps); a read that gives
// another type is run once more as text. The file reads values as they are
// either way.
enum class ValuesAs { Text, Binary };

// What a connection holds of its engine, kept by its driver: its name (a
// file connection's, or the server session's it uses), the file's handle
// of Qt's driver, whether it is the data folder's file kept for the next
// action, and which file it opened.
struct ConnectionLink {
    QString name;
    QSqlDatabase db;
    bool keep = false;
    std::optional<FileIdentity> identity;
};

// One open connection for as long as it is in scope. One to the data
// folder's database is then kept for the next action when it is as a new
// one would be (no statement running, no transaction, nothing attached);
// it is not used again once another file is renamed into its place.
class Connection {
public:
    Connection();                              // the data folder's database
    explicit Connection(const QString &file);  // another file (maintenance, repair): never kept
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QSqlDatabase &handle() { return m_link.db; }
    const QString &name() const { return m_link.name; }
    Engine engine() const { return m_driver->engine(); }
    const Driver &driver() const { return *m_driver; }

    // The DbError of a statement of this connection that failed (logged),
    // as the calls below throw it.
    DbError errorOf(const QSqlError &e, const QString &sql) const;

    // Runs one statement with bound values; throws DbError on failure.
    // A null text value is bound as empty text: empty boxes store "".
    QSqlQuery exec(const QString &sql, const QVariantList &params = {});
    // Rows affected by an insert, update or delete.
    int execute(const QString &sql, const QVariantList &params = {}, Refusal refusal = Refusal::EndsTheSave);
    // Every row at once, in the row-array layout.
    RowArray select(const QString &sql, const QVariantList &params = {});
    // The same, its values sent as `as` says; a statement that reads the
    // same when run again (not a FETCH).
    RowArray select(const QString &sql, const QVariantList &params, ValuesAs as);
    // The rows from row `skip` on, at most `count` of them (-1: all), read
    // straight from the engine with the values Qt's driver would give;
    // `more` says whether rows remain after them.
    RowArray selectRange(const QString &sql, const QVariantList &params, qint64 skip, qint64 count,
                         bool *more = nullptr);
    // The rows of a list after those `read` holds (its first rows as an
    // earlier run gave them, ending at a record's end), as a Cursor picking
    // up after them hands them out, read on this connection (inside a save
    // of this thread, which a cursor's own connection would read past): at
    // most `count` of them (-1: all) and on to the end of the last one's
    // record; `more` says whether rows remain after them. `keys`, the
    // list's own index of the records it holds, is caught up rather than
    // made anew. Throws DbError, also where the list names no order.
    CellRows selectAfter(const Statement &list, const CellRows &read, qint64 count, bool *more = nullptr,
                         HeldKeys *keys = nullptr);
    // First column of the first row, or an invalid QVariant when none.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    // Whether the engine takes the statement as written, its values left
    // unbound (a check of the statements the forms keep); `why` says what
    // it refused.
    bool prepares(const QString &sql, QString *why = nullptr);
    // Runs a script of several statements separated by ";" (no bound values).
    void execScript(const QString &script);

    // The program's tables in the order they were made (no views, none of
    // the engine's own).
    QStringList tables();
    bool hasTable(const QString &table);
    // A table's columns in their order, with their declared types.
    std::vector<ColumnInfo> columns(const QString &table);

private:
    friend class Driver;
    const Driver *m_driver;
    ConnectionLink m_link;
};

// Sends `sql` (no values) on this thread's server connection without
// waiting for the answer, so that the server reads it, and loads what a
// first read of its tables needs, while the program goes on; the answer is
// dropped when the connection is next taken. Nothing on the file, or while
// a Connection or a transaction is open.
void sendUnanswered(const QString &sql);

// Connections taken by a Connection or a Cursor now (not those kept idle).
int connectionsInUse();
// Closes the idle connections kept for reuse (before a file is replaced),
// and this thread's server connection.
void closeIdleConnections();

} // namespace db
