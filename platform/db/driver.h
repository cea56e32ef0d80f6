#pragma once
// What differs between the two engines, in one driver per engine (the
// file's in file/driver.h, the server's in server/driver.h): how the
// database is opened and let go, how a statement runs and rows are read,
// how a write transaction begins (a writer taking its turn), commits and
// rolls back, how a list's cursor reads on, what the maintenance tools do
// on it, and what its errors mean; and its dialect: where the schema's mark
// is kept, how tables are listed and how a schema statement is written.
//
// The face (connection, transaction, cursor, maintenance, the setting)
// holds the rules both engines keep and asks the driver; only where the
// setting names the engine and a connection chooses its driver is the
// engine named. The stores, views and lists never see a driver and write
// one SQL both engines read.

#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

#include "platform/db/cell_rows.h"
#include "platform/db/database_setting.h"
#include "platform/db/rowarray.h"
#include "platform/db/statement.h"

class DbError;
class QSqlQuery;

namespace db {

class Connection;
struct ConnectionLink;
struct Statement;
struct MaintenanceResult;
struct Progress;
struct RepairReport;
using ProgressFn = std::function<bool(const Progress &)>;
using ContentFillFn = std::function<bool(Connection &target)>;
enum class Refusal;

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
    Conflict,        // the server ended it against another session's work (a deadlock, a serialization failure)
    ConnectionLost,  // the server connection is gone
    DiskFull,        // the disk is full, or refused a write (a file-size limit)
    RowRefused,      // another rule of the table refused the row (a check, a type)
    Damaged,         // the stored data itself cannot be read
};

// A list's rows read on from where they stopped (cursor.h): the engine's
// side of a Cursor.
// What a list reading on without waiting knows of the answer it awaits.
enum class AwaitedAnswer {
    Coming,  // on its way, or the server at work on it
    Silent,  // the server has said nothing for kServerSilentMs, nor answered a look: the link is lost
    Busy,    // behind another's work past kBusyTimeoutMs
};

class CursorReader {
public:
    virtual ~CursorReader() = default;
    virtual const QStringList &columns() const = 0;
    // The next rows, at most `count` of them (-1: all), added to the
    // columns' values or to the cells; true once no row is left.
    virtual bool read(std::vector<std::vector<QVariant>> &columns, qint64 count) = 0;
    virtual bool read(CellRows &cells, qint64 count) = 0;
    // Every row left has already come from the engine.
    virtual bool restInHand() const { return false; }
    // A save of this program lets it go (its rows are read as the save left
    // them), or only a call of this thread waiting for the engine handle
    // `handle` does, the cursor standing idle on another.
    virtual bool goesWithASave() const = 0;
    virtual bool standsInTheWayOf(void *handle) const = 0;
    // Kept open, it holds another workstation's save back (the file's
    // shared lock); else it holds nothing another waits for.
    virtual bool holdsOthersBack() const = 0;

    // Read on without waiting (a list whose window answers meanwhile):
    // whether the next read would wait for the engine's answer now; the
    // socket that answer comes on (-1: none to watch); what has come on it
    // taken in; and what the engine's silence means by now. An engine that
    // reads as it steps (the file) never waits so.
    virtual bool waitsForEngine() { return false; }
    // An answer asked of the engine is still on its way (asking nothing).
    virtual bool answerOnItsWay() { return false; }
    // The rows a read can take now without waiting for the engine (-1: as
    // many as it asks for).
    virtual qint64 rowsInHand() { return -1; }
    virtual int engineSocket() const { return -1; }
    virtual void takeEngineInput() {}
    virtual AwaitedAnswer lookAtAnswer() { return AwaitedAnswer::Coming; }

    // Planned for its first rows (a server's cursor), it would read a long
    // rest slower than the list's statement run once more for the rows after
    // those it handed out, planned for every one of them: readRestWhole then
    // reads that rest in its place. Never on the file, whose rows are read
    // as they are stepped to.
    virtual bool restQuickerWhole() const { return false; }
    // That rest (`rest`: the list's statement for the rows after those the
    // list holds) read on this reader's connection, its rows taken as they
    // come; what this reader has not handed out is not. Null where it
    // cannot. Throws DbError.
    virtual std::unique_ptr<CursorReader> readRestWhole(const Statement &) { return nullptr; }
};

// A look's engine side (look.h): a read asked without waiting for it and
// its answer taken on a later call; neither ever waits.
enum class LookState {
    Idle,      // nothing asked, or its answer taken
    Asked,     // on its way
    Answered,  // its rows have come (taken once)
    Failed,    // given up, or the line failed (said once): to be asked again later
    Refused,   // the server answered with a refusal (said once); the connection stays
};

class LookChannel {
public:
    virtual ~LookChannel() = default;
    // Asks `s`; the answer to a question still on its way is let go.
    virtual void ask(const Statement &s) = 0;
    // What has come by now; `rows` holds them when Answered.
    virtual LookState take(RowArray *rows) = 0;
};

// What the engine holds for work while it lives (a maintenance tool's mark,
// a read snapshot's hold on its session), let go as it goes.
class EngineHold {
public:
    virtual ~EngineHold() = default;
};

class Driver {
public:
    virtual ~Driver() = default;
    // The engine it drives, as the setting names it.
    virtual Engine engine() const = 0;

    // The database, taken by a Connection and let go by it: on the file a
    // connection of its own (one an action let go is taken again), on the
    // server this thread's session.
    virtual void take(Connection &c) const = 0;
    virtual void letGo(Connection &c) const = 0;
    // What it keeps for the next action (idle connections, sessions)
    // closed; how many of the program's connections are in use now.
    virtual void closeIdle() const = 0;
    // Whether a call of work the clerk did not ask for (BackgroundCall)
    // would go straight to the engine: no connection to open again, and
    // nothing of this program's on the way to wait behind.
    virtual bool readyForBackground() const { return true; }
    virtual int connectionsInUse() const = 0;
    // `sql` sent ahead without waiting for its answer (Connection.h).
    virtual void sendAhead(const QString &sql) const = 0;
    // What this thread keeps open of the database for its next action,
    // handed to another thread (work prepared ahead for it), and taken
    // there as that thread's own (null: nothing to hand over).
    virtual std::unique_ptr<EngineHold> handOver() const { return nullptr; }
    virtual void takeOver(std::unique_ptr<EngineHold>) const {}

    // Connection's calls (connection.h says what each does).
    virtual QSqlQuery exec(Connection &c, const QString &sql, const QVariantList &params) const = 0;
    virtual int execute(Connection &c, const QString &sql, const QVariantList &params, Refusal refusal) const = 0;
    virtual RowArray selectRange(Connection &c, const QString &sql, const QVariantList &params, qint64 skip,
                                 qint64 count, bool *more) const = 0;
    // Every row, its values sent in binary where the engine can.
    virtual RowArray selectBinary(Connection &c, const QString &sql, const QVariantList &params) const;
    virtual CellRows selectCells(Connection &c, const QString &sql, const QVariantList &params) const = 0;
    virtual void readTexts(Connection &c, const QString &sql, const QVariantList &params,
                           const std::function<void(const char *utf8, int bytes)> &take) const = 0;
    virtual QVariant scalar(Connection &c, const QString &sql, const QVariantList &params) const = 0;
    virtual bool prepares(Connection &c, const QString &sql, QString *why) const = 0;
    virtual void execScript(Connection &c, const QString &script) const = 0;
    // Rows added many a statement (row_inserter.h), where a statement is a
    // round trip.
    virtual bool insertsInBatches() const = 0;

    // Starts a write transaction on `c` once every other writer's has ended
    // (waiting as waits.h says); readers never wait for it. Throws DbError
    // (busy) and leaves no transaction open when it cannot.
    virtual void beginWrite(Connection &c) const = 0;
    // Ends it: committed, calling `over` once the transaction is over (also
    // where the connection went at the commit, before what became of it is
    // learned); throws DbError when it was not committed, without calling
    // `over` where it still stands. Or rolled back as it goes unfinished
    // (nothing thrown).
    virtual void commit(Connection &c, const std::function<void()> &over) const = 0;
    virtual void rollback(Connection &c) const = 0;
    // Whether a write transaction on `c` is one on the data folder's
    // database (the thread then opens no other connection to it).
    virtual bool writesTheDatabase(const Connection &c) const = 0;

    // A look the clerk did not ask for (look.h), another connection tried
    // every `newAttemptEveryMs` while none is made. By default it reads at
    // once when asked, giving way rather than waiting (a local file).
    virtual std::unique_ptr<LookChannel> openLook(int newAttemptEveryMs) const;
    // The statement that tells what became of write transaction `xid`: one
    // row of its state ("committed", "aborted", "in progress"; "forgotten"
    // past what the server remembers, "future" for a number it never gave,
    // as of another server). Empty where the engine never leaves a commit
    // untold (the file).
    virtual Statement outcomeStatement(qint64 xid) const;

    // A list's rows read on (Cursor).
    virtual std::unique_ptr<CursorReader> openCursor(const Statement &list, qint64 firstRows) const = 0;
    // The same for a long list's first page, asked for without waiting for
    // it where the engine can (CursorReader::waitsForEngine says when it
    // has come).
    virtual std::unique_ptr<CursorReader> askCursor(const Statement &list) const { return openCursor(list, 0); }
    // A list's statement giving its rows after row `row` of `rows`, in its
    // order, at most `limit` of them (-1: all): rows_after.h, its Nulls
    // where this engine sorts them.
    virtual Statement rowsAfter(const Statement &list, const CellRows &rows, int row, qint64 limit) const = 0;

    // The maintenance tools' work on the database (maintenance.h).
    virtual MaintenanceResult reorganise(const ProgressFn &progress) const = 0;
    virtual MaintenanceResult backup(const QString &target, const ProgressFn &progress) const = 0;
    virtual MaintenanceResult replaceContent(const ContentFillFn &fill, const ProgressFn &progress) const = 0;
    // A read snapshot on `c` begun (its reads standing on what it returns,
    // named as `work`) and ended.
    virtual std::unique_ptr<EngineHold> beginSnapshot(Connection &c, const QString &work) const = 0;
    virtual void endSnapshot(Connection &c) const = 0;
    // A maintenance tool's mark, taken (null when it could not be) and let
    // go with what it returns; the tool another program's mark names now
    // (empty when none).
    virtual std::unique_ptr<EngineHold> holdMark(const QString &tool) const = 0;
    virtual QString markedTool() const = 0;
    // Whether `path` is the database it works on.
    virtual bool isWorkingFile(const QString &path) const = 0;
    // The repair of the file at `path`, or what the user is told where
    // that file is none of the data.
    virtual RepairReport repair(const QString &path) const = 0;

    // What an error of the engine means: its code as Qt's driver reports it
    // (nativeErrorCode) and its text; and the error the program throws for
    // it (logged).
    virtual ErrorKind classify(const QString &code, const QString &text) const = 0;
    virtual DbError errorOf(const QSqlError &e, const QString &statement) const = 0;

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

protected:
    // What a connection holds of its engine.
    static ConnectionLink &link(Connection &c);
    static const ConnectionLink &link(const Connection &c);
};

// The driver of `engine`, where a connection chooses it.
const Driver &driverOf(Engine engine);
// Every engine's, for what concerns them all (closing what they keep).
const std::vector<const Driver *> &allDrivers();

// The server's transaction-scoped lock that writers take in turn: one key
// for the whole database, as the file has one write lock.
inline constexpr qint64 kWriterLockKey = 0x4D61726F76656CLL;  // "Marovel"

} // namespace db
