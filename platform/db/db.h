#pragma once
// The database: by default one SQLite file in the data folder, opened by
// every workstation's copy of the program; or a PostgreSQL server database
// the shop's computers share (see target.h). On the file each action takes
// a connection for its length; a busy time-out makes a second workstation
// wait, not fail. The last connections an action let go stay open for the
// next one (opening one parses the whole schema), running nothing and
// holding no lock. On the server the program keeps one connection per
// thread open and every action uses it; a lost one is opened anew by the
// next action. What differs between the engines is answered by the
// dialect (dialect.h); nothing above this folder asks which engine it is.

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/db/cell_rows.h"
#include "platform/db/dialect.h"
#include "platform/db/rowarray.h"
#include "platform/db/statement.h"
#include "platform/db/target.h"

// A database failure, carrying the engine's own text for the message box
// and the statement that failed for the log.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &text, int nativeCode = 0, bool duplicateKey = false,
                     const QString &statement = QString());
    QString text() const { return m_text; }
    int nativeCode() const { return m_code; }
    QString statement() const { return m_statement; }
    // The engine's own text, where the program's words replace it.
    QString serverText() const { return m_serverText; }
    void setServerText(const QString &text) { m_serverText = text; }
    // A primary-key or unique constraint refused the row: the forms report it
    // as "<key name>重複!".
    bool isDuplicateKey() const { return m_duplicate; }
    // A rule of the table refused the row itself (a key taken, a check, a
    // value of the wrong kind or size): other rows may still go in. A full
    // disk, a lost connection or damage refuse every row.
    bool refusesRow() const;
    // The code of an error that lost the server connection: the action's
    // transaction is gone (the server rolled it back) and the next action
    // connects again.
    static constexpr int kConnectionLost = -2;
    // No connection could be made: nothing was sent.
    static constexpr int kNoConnection = -3;
    // Lost at a commit, and the server could not say whether it went
    // through: the save may be stored.
    static constexpr int kOutcomeUnknown = -4;
    bool isConnectionLost() const
    {
        return m_code == kConnectionLost || m_code == kNoConnection || m_code == kOutcomeUnknown;
    }

private:
    QString m_text;
    int m_code;
    bool m_duplicate;
    QString m_statement;
    QString m_serverText;
};

namespace db {

class Dialect;

// Where Marovel.db lives; set once at start-up (and per test). Chooses the
// file as the database.
void setDatabaseFile(const QString &path);
// The data folder's Marovel.db (the log and the working files live beside
// it, also when the data is on a server).
QString databaseFile();
// The database the program works on: the file, or a server database with
// the data folder's Marovel.db naming the folder. Closes the connections
// of the previous choice.
void useDatabase(const DatabaseChoice &choice);
DatabaseChoice currentDatabase();
Engine currentEngine();
// The dialect of the chosen engine.
const Dialect &currentDialect();
// Which database the program is on, for the status bar: the file's path,
// or the server database's name and host as the server reports them.
QString databaseDisplayText();
// The message of a server connection lost in the middle of a save: the
// server rolled it back, nothing of it is stored.
QString connectionLostText();
// The program's words about a server's connection, then the server's own
// text (English, from the driver) as their detail.
QString withServerText(const QString &words, const QString &serverText);

// The log beside the database file (Marovel.log in the data folder).
QString logFile();
// Writes one warning line: the time, the statement and the engine's text.
// Bound values are never written, so a password cannot reach the log.
void logError(const QString &statement, const QString &engineText, int nativeCode = 0);

// What the user reads when the disk is full or refused a write: the
// program's words, then the engine's.
QString diskFullText(const QString &engineText);
// An error text of the file engine (its extended code) as the user reads it.
QString fileErrorText(int code, const QString &engineText);

// How long a statement waits for another workstation's lock.
constexpr int kBusyTimeoutMs = 15000;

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

    QSqlDatabase &handle() { return m_db; }
    const QString &name() const { return m_name; }
    Engine engine() const { return m_engine; }
    const Dialect &dialect() const;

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
    // The rows from row `skip` on, at most `count` of them (-1: all), read
    // straight from the engine with the values Qt's driver would give;
    // `more` says whether rows remain after them.
    RowArray selectRange(const QString &sql, const QVariantList &params, qint64 skip, qint64 count,
                         bool *more = nullptr);
    // The rows after those already read (`read`, from an earlier run of the
    // same statement), at most `count` of them: the statement is run again
    // and picks up after the last row of `read` it still gives (of its last
    // few), so rows another workstation added or removed meanwhile among
    // those read neither repeat nor drop a row after them. When none of
    // those is left, it picks up after as many rows as `read` holds.
    RowArray selectAfter(const QString &sql, const QVariantList &params, const RowArray &read, qint64 count,
                         bool *more = nullptr);
    // The same for rows a list keeps as cells.
    CellRows selectAfter(const QString &sql, const QVariantList &params, const CellRows &read, qint64 count,
                         bool *more = nullptr);
    // First column of the first row, or an invalid QVariant when none.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    // Runs a script of several statements separated by ";" (no bound values).
    void execScript(const QString &script);

    // The program's tables in the order they were made (no views, none of
    // the engine's own).
    QStringList tables();
    bool hasTable(const QString &table);
    // A table's columns in their order, with their declared types.
    std::vector<ColumnInfo> columns(const QString &table);

private:
    friend class Transaction;
    friend struct ServerSessionAccess;
    void open(const QString &file);
    bool reuse(const QString &file);
    void takeServerSession();
    QString m_name;
    QSqlDatabase m_db;
    bool m_keep = false;
    Engine m_engine = Engine::File;
    int m_transactions = 0;  // write transactions open on this connection (server)
    std::optional<FileIdentity> m_identity;
};

// Runs `prepare` (the schema's check at start-up) on a thread of its own
// while this thread goes on, so that waiting for the server (or the file)
// overlaps this thread's work. This thread's next Connection, or
// waitForPrepared(), waits for it first; on the server the connection it
// opened becomes this thread's. Its DbError is thrown there.
void prepareAhead(std::function<void()> prepare);
// Waits for the work this thread started with prepareAhead, if any;
// throws its DbError.
void waitForPrepared();

// Sends `sql` (no values) on this thread's server connection without
// waiting for the answer, so that the server reads it, and loads what a
// first read of its tables needs, while the program goes on; the answer is
// dropped when the connection is next taken. Nothing on the file, or while
// a Connection or a transaction is open.
void sendAhead(const QString &sql);

// Connections taken by a Connection or a Cursor now (not those kept idle).
int connectionsInUse();
// Closes the idle connections kept for reuse (before a file is replaced),
// and this thread's server connection.
void closeIdleConnections();

// One statement read forward a page at a time on a connection of its own,
// so a list shows its first rows and goes on from there without running
// the statement again. While open it holds the file's shared lock, and
// another workstation's save waits for it at commit (a server's read-only
// transaction holds none): release it as soon as the rows are read or no
// longer wanted. A save of this process releases it too (next() may not be
// called then; isOpen() says so), so a list never makes its own program
// wait and reads the rest as the save left it.
class Cursor {
public:
    // Prepares and binds the statement; throws DbError. `firstRows`: the
    // rows the caller shows first (0: a long list's first page), so that a
    // server computes no more than a screen before the screen is painted.
    explicit Cursor(const QString &sql, const QVariantList &params = {}, qint64 firstRows = 0);
    ~Cursor();
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    // The next rows from where the last call stopped, at most `count` of
    // them (-1: all). Values as selectRange gives them. A failed read
    // releases the cursor and throws.
    RowArray next(qint64 count);
    // The same rows added as cells to `rows` (of this statement's columns).
    void nextInto(CellRows &rows, qint64 count);
    // Every row left has already come from the engine (a server's last
    // page), so taking them all costs no further read. Never on the file,
    // whose rows are read as they are stepped to.
    bool restInHand() const;
    // The statement's column names.
    const QStringList &columns() const { return m_columns; }
    // Every row has been read (the cursor has released itself then).
    bool done() const { return m_done; }
    // next() may be called: neither done nor released.
    bool isOpen() const { return m_reader != nullptr || m_server != nullptr; }
    // Lets go of the statement and its connection; the rows not yet read
    // stay unread.
    void release();

private:
    friend int waitForLock(void *handle, int count);
    friend class Transaction;
    template <class Sink>
    void read(Sink &sink, qint64 count);
    struct Reader;
    struct ServerRows;
    std::unique_ptr<Reader> m_reader;
    std::unique_ptr<ServerRows> m_server;
    QString m_sql;
    QStringList m_columns;
    bool m_done = false;
};

// A write transaction: rolls back unless committed. Writers take turns
// (the file's BEGIN IMMEDIATE, the server's one transaction-scoped lock),
// so a store's "greatest number + 1" and "stock by difference" hold with
// several workstations; readers never wait for it.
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
// The first column of every row, handed to `take` as the engine holds its
// text (UTF-8, valid until `take` returns) with no value made per row: how
// a long list of keys is read into memory.
void readTexts(const QString &sql, const QVariantList &params,
               const std::function<void(const char *utf8, int bytes)> &take);
QVariant scalar(const QString &sql, const QVariantList &params = {});
int execute(const QString &sql, const QVariantList &params = {});

// The current row of `q` by column name, the program's columns only: a
// table read whole ("select *") on the server also gives the row number it
// keeps in place of the file's rowid.
QVariantMap rowMap(const QSqlQuery &q);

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
// one made by an earlier build gets the tables, columns, views, indexes and
// triggers it lacks (views, indexes and triggers also where their form
// changed) and its column fills, once per schema. Returns true when the file was created.
bool ensureDatabase(const QString &file);
// The same for the chosen server database: an empty one gets the whole
// schema in one transaction; one made by another version of the program is
// refused with a message (DbError). Returns true when it was created.
bool ensureServerDatabase();
// The same with the given script (as this program's schema files are
// written) in place of the program's own, and `serverScript` (written for
// the server alone, as each folder's schema.server.sql: its triggers) run
// after it.
bool ensureServerDatabase(const QString &script, const QString &serverScript = QString());
// The schema scripts in the order they are applied.
QStringList schemaScripts();

// A table of the schema whose rows follow from other tables (triggers keep
// it), with the schema's statement that fills it from them ("INSERT INTO
// <table> SELECT ..."). The schema runner fills it where it makes it in an
// existing file, and a repair fills it again from the recovered rows.
struct DerivedTable {
    QString table;
    QString fill;
};
std::vector<DerivedTable> derivedTables();

// The schema's statements that fill columns of rows stored without them
// ("UPDATE <table> SET ... WHERE <not filled yet>": a column a later build
// added, filled from what the other tables hold). Each touches only rows not
// yet filled, so it may run any number of times: the schema runner runs them
// on a file of an earlier build once its new columns are added, and a
// rewrite (conversion, compaction) and a repair once their rows are in.
QStringList columnFills();

} // namespace db
