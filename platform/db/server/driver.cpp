#include "platform/db/server/driver.h"

#include <QByteArrayView>
#include <QRegularExpression>
#include <QSqlQuery>

#include <optional>
#include <utility>

#include <sqlite3.h>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/driver.h"
#include "platform/db/lost_connection.h"
#include "platform/db/maintenance.h"
#include "platform/db/repair.h"
#include "platform/db/rows_after.h"
#include "platform/db/schema.h"
#include "platform/db/sql_text.h"
#include "platform/db/waits.h"
#include "platform/db/file/repair.h"
#include "platform/db/server/answer_wait.h"
#include "platform/db/server/connect.h"
#include "platform/db/server/cursor_rows.h"
#include "platform/db/server/libpq.h"
#include "platform/db/server/look.h"
#include "platform/db/server/maintenance.h"
#include "platform/db/server/readers.h"
#include "platform/db/server/reads.h"
#include "platform/db/server/round_trips.h"
#include "platform/db/server/session.h"
#include "platform/db/server/statement_as_sent.h"
#include "platform/db/server/statements.h"
#include "platform/db/server/whole_query.h"


namespace db {

namespace {

class ServerDriver final : public Driver {
    // Stands for a closing parenthesis outside literals and comments while a
    // table statement is rewritten, so that the table's own is found.
    static constexpr QChar kParenOutsideLiterals{0x1f};

public:
    Engine engine() const override { return Engine::Server; }

    void beginWrite(Connection &c) const override
    {
        // Read committed whatever the database's default: a writer's
        // snapshot must be taken after the lock, or it would read the
        // greatest numbers and balances from before the last writer's commit.
        const qint64 xid = takeWritersTurn(c);
        ServerSession &s = threadSession();
        ++s.transactions;
        s.aborted = false;
        // Its number, to ask the server what became of it when the
        // connection is lost at its commit.
        s.xid = xid;
    }

    void commit(Connection &c, const std::function<void()> &over) const override
    {
        ServerSession &session = threadSession();
        if (session.name != c.name()) {
            c.exec(QStringLiteral("COMMIT"));
            over();
            return;
        }
        // The server ends a transaction in which a statement failed with a
        // rollback, whatever it is told: say so rather than report a save.
        if (session.aborted)
            throw DbError(QStringLiteral("交易中有指令失敗, 資料未儲存"), 0, false, QStringLiteral("COMMIT"));
        const qint64 xid = session.xid;
        auto ended = [&] {
            over();
            if (session.transactions > 0)
                --session.transactions;
            session.xid = 0;
            // A bound the work lifted ends with its transaction.
            session.idleBoundMs = 0;
        };
        try {
            c.exec(QStringLiteral("COMMIT"));
        } catch (const DbError &e) {
            if (!e.isConnectionLost())
                throw;
            // Over one way or the other: the server may have committed it
            // before the connection went.
            ended();
            settleLostCommit(xid, e);
            return;
        }
        ended();
    }

    void rollback(Connection &c) const override
    {
        ServerSession &session = threadSession();
        session.idleBoundMs = 0;
        if (session.name == c.name() && session.transactions > 0)
            --session.transactions;
        // A connection that is gone took its transaction with it; nothing
        // is sent over another one.
        PGconn *link = session.name == c.name() && !session.lost ? session.link.get() : nullptr;
        if (link && PQstatus(link) == CONNECTION_OK) {
            countSent();
            server::pq::exec(link, "rollback");
        }
    }

    bool writesTheDatabase(const Connection &) const override { return true; }

    void take(Connection &c) const override { link(c).name = enterSession(); }

    void letGo(Connection &) const override
    {
        // The thread's connection stays open for the next action.
        leaveSession();
    }

    void closeIdle() const override
    {
        threadSession().close();
        closeSpareReaders();
        server::closeLookConnection();
    }

    std::unique_ptr<LookChannel> openLook(int newAttemptEveryMs) const override
    {
        return server::openServerLook(newAttemptEveryMs);
    }

    Statement outcomeStatement(qint64 xid) const override { return server::outcomeOf(xid); }

    bool readyForBackground() const override
    {
        // Opening a session anew waits for the server; one at work for
        // this thread, or a list's page on its way over the same link,
        // would be waited behind.
        ServerSession &s = threadSession();
        return s.link && !s.lost && !s.unanswered && s.users == 0 && !SessionWork::any() && !knownToBeGone(s)
               && !server::CursorRows::anyAwaited();
    }

    int connectionsInUse() const override
    {
        return server::openLinks() - spareReaders() - (threadSession().link ? 1 : 0);
    }

    void sendAhead(const QString &sql) const override { db::sendAhead(sql); }

    // The session opened, with what it knows, as it stands between actions:
    // open, in no transaction; handed whole.
    class HandedSession final : public EngineHold {
    public:
        ServerSession session;
    };

    std::unique_ptr<EngineHold> handOver() const override
    {
        ServerSession &s = threadSession();
        if (s.name.isEmpty() || s.lost || s.transactions != 0 || s.users != 0 || !s.link)
            return nullptr;
        auto h = std::make_unique<HandedSession>();
        h->session = std::exchange(s, ServerSession());
        return h;
    }

    void takeOver(std::unique_ptr<EngineHold> held) const override
    {
        if (auto *h = dynamic_cast<HandedSession *>(held.get()))
            threadSession() = std::move(h->session);
    }

    QSqlQuery exec(Connection &c, const QString &sql, const QVariantList &params) const override
    {
        return server::wholeQuery(server::run(c, sql, params, Call::Write));
    }

    int execute(Connection &c, const QString &sql, const QVariantList &params, Refusal refusal) const override
    {
        const server::pq::Result r = server::run(c, sql, params, Call::Write, refusal);
        return QByteArrayView(PQcmdTuples(r.get())).toInt();
    }

    RowArray selectRange(Connection &c, const QString &sql, const QVariantList &params, qint64 skip, qint64 count,
                         bool *more) const override
    {
        return server::selectRange(c, sql, params, skip, count, more);
    }

    RowArray selectBinary(Connection &c, const QString &sql, const QVariantList &params) const override
    {
        return server::selectBinary(c, sql, params);
    }

    CellRows selectCells(Connection &c, const QString &sql, const QVariantList &params) const override
    {
        const server::Rows all = server::readAll(c, sql, params);
        CellRows out(all.names());
        server::take(all, 0, -1, nullptr, &out);
        return out;
    }

    void readTexts(Connection &c, const QString &sql, const QVariantList &params,
                   const std::function<void(const char *utf8, int bytes)> &take) const override
    {
        const server::Rows all = server::readAll(c, sql, params);
        for (int row = 0; row < all.count(); ++row)
            all.textOf(row, [&take](const char *utf8, int bytes) { take(utf8, bytes); });
    }

    QVariant scalar(Connection &c, const QString &sql, const QVariantList &params) const override
    {
        const server::Rows rows = server::readAll(c, sql, params);
        if (rows.count() > 0 && rows.columnCount() > 0)
            return rows.value(0, 0);
        return {};
    }

    bool prepares(Connection &c, const QString &sql, QString *why) const override
    {
        ServerSession &s = threadSession();
        if (reopenIfGone(s))
            useSession(c);
        PGconn *conn = s.link.get();
        const server::pq::Result prepared =
            server::pq::prepare(conn, "", server::pq::numbered(sql, nullptr).constData());
        if (server::pq::succeeded(prepared.get()))
            return true;
        if (why)
            *why = QString::fromUtf8(PQresultErrorMessage(prepared.get()));
        return false;
    }

    void execScript(Connection &c, const QString &script) const override
    {
        for (const QString &statement : statements(script))
            c.exec(statement);
    }

    bool insertsInBatches() const override { return true; }

    std::unique_ptr<CursorReader> openCursor(const Statement &list, qint64 firstRows) const override
    {
        return server::openCursor(list, firstRows);
    }

    std::unique_ptr<CursorReader> askCursor(const Statement &list) const override { return server::askCursor(list); }

    Statement rowsAfter(const Statement &list, const CellRows &rows, int row, qint64 limit) const override
    {
        // PostgreSQL sorts a Null after every value.
        return db::rowsAfter(list, rows, row, limit, NullsSort::Largest);
    }

    MaintenanceResult reorganise(const ProgressFn &progress) const override { return server::reorganise(progress); }

    MaintenanceResult backup(const QString &target, const ProgressFn &progress) const override
    {
        return server::backup(target, progress);
    }

    MaintenanceResult replaceContent(const ContentFillFn &fill, const ProgressFn &progress) const override
    {
        return server::replaceContent(fill, progress);
    }

    // Work standing on the session for as long as it lives.
    class OnTheSession final : public EngineHold {
    public:
        explicit OnTheSession(const QString &work) : m_work(work) {}

    private:
        SessionWork m_work;
    };

    std::unique_ptr<EngineHold> beginSnapshot(Connection &c, const QString &work) const override
    {
        // The idle bound is the program's own (a source other than the
        // session's is someone's choice): lifted for this transaction alone.
        // The pauses between its reads (a page written to a slow disk) may
        // be long, never endless. Sent as a read: it writes nothing, so a
        // connection lost here loses nothing. Every table is taken before
        // the snapshot is (a lock takes none): a table another session
        // rewrites meanwhile is waited for, never read as empty after it.
        QStringList tables;
        for (const QString &table : c.tables())
            tables << quotedName(table);
        const QString lock = tables.isEmpty() ? QString()
                                              : QStringLiteral("lock table %1 in access share mode; ")
                                                    .arg(tables.join(QLatin1Char(',')));
        boundIdleTransaction(c, server::longPauseMs(),
                             QStringLiteral("begin isolation level repeatable read, read only; ") + lock);
        return std::make_unique<OnTheSession>(work);
    }

    void endSnapshot(Connection &c) const override
    {
        // It wrote nothing: ending it either way is the same. A session gone
        // took it along.
        rollback(c);
    }

    // The mark is a lock of the session's: the tool's work stands on that
    // session.
    class ServerMark final : public EngineHold {
    public:
        ServerMark(int tool, const QString &name) : m_tool(tool)
        {
            server::holdMaintenanceMark(m_tool);
            m_work.emplace(name);
        }
        // Let go on the session that holds it; one gone took it along.
        ~ServerMark() override
        {
            server::releaseMaintenanceMark(m_tool);
            m_work.reset();
        }

    private:
        int m_tool;
        std::optional<SessionWork> m_work;
    };

    std::unique_ptr<EngineHold> holdMark(const QString &tool) const override
    {
        return std::make_unique<ServerMark>(maintenanceToolNumber(tool), tool);
    }

    QString markedTool() const override
    {
        const int tool = server::maintenanceMarked();
        return tool < 0 ? QString() : maintenanceToolName(tool);
    }

    bool isWorkingFile(const QString &) const override { return false; }

    RepairReport repair(const QString &path) const override
    {
        // The data is on a server: the data folder's file is none of it.
        if (path == databaseFile()) {
            RepairReport report;
            report.onServer = true;
            report.error = serverRepairText();
            return report;
        }
        return file::repair(path);
    }

    DbError errorOf(const QSqlError &e, const QString &statement) const override
    {
        const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
        const ErrorKind kind = classify(e.nativeErrorCode(), text);
        // The server's errors read as the file's where the program tells them
        // apart: a duplicate key, and a writer's wait that ran out.
        logError(statement, text, 0);
        // A trigger's own refusal (raise exception) is shown in its own words, as
        // the file's raise() is, without the server's severity and state code.
        if (e.nativeErrorCode() == QLatin1String("P0001"))
            return DbError(raisedMessage(text), 0, false, statement);
        switch (kind) {
        case ErrorKind::DuplicateKey: return DbError(text, SQLITE_CONSTRAINT_UNIQUE, true, statement);
        // Every time-out and cancel in the program's words, by what the call
        // is; a cancel the program's own wait sent says why it sent it.
        case ErrorKind::Busy: return waitRefusal(waiting::ended(), ServerEnd::LockTimeOut, statement);
        case ErrorKind::TimeLimit: return waitRefusal(waiting::ended(), ServerEnd::StatementTimeOut, statement);
        case ErrorKind::Cancelled: return waitRefusal(waiting::ended(), ServerEnd::Cancelled, statement);
        case ErrorKind::Conflict: return waitRefusal(WaitEnd::None, ServerEnd::Conflict, statement);
        case ErrorKind::ConnectionLost: return lostError(text, statement);
        // Read as the file's damage, so the login offers its repair (which
        // then tells what to do on a server).
        case ErrorKind::Damaged: return DbError(text, SQLITE_CORRUPT, false, statement);
        case ErrorKind::DiskFull: return DbError(diskFullText(text), SQLITE_FULL, false, statement);
        case ErrorKind::RowRefused: return DbError(text, SQLITE_CONSTRAINT, false, statement);
        case ErrorKind::Other: break;
        }
        // Refused by libpq itself, the server never asked (no state code):
        // its English stays in the log.
        if (e.nativeErrorCode().isEmpty()) {
            const bool read = waiting::callOfThisWait() == Call::Read;
            DbError refused(read ? QStringLiteral("無法向資料庫伺服器送出這次讀取, 資料未能讀取。請再試一次!")
                                 : QStringLiteral("無法向資料庫伺服器送出這項作業, 此次作業未執行, 未儲存任何資料。請再試一次!"),
                            0, false, statement);
            refused.setServerText(text);
            return refused;
        }
        return DbError(text, 0, false, statement);
    }

    // The Connection uses the session's connection as it stands now (opened
    // anew since the Connection took it).
    static void useSession(Connection &c) { link(c).name = threadSession().name; }

    // The primary message of a server error: the driver's text is the
    // server's whole report ("ERROR:  <message>", then lines such as
    // "CONTEXT:  PL/pgSQL function ... at RAISE" naming the trigger) with
    // the state code "(P0001)" appended; only the message is the trigger's
    // words.
    static QString raisedMessage(const QString &text)
    {
        static const QRegularExpression severity(QStringLiteral(R"(^\s*[A-Z]+:\s+)"));
        static const QRegularExpression field(QStringLiteral(R"(\n(?:[A-Z]+:\s|LINE \d+:|\([0-9A-Z]{5}\)\s*$))"));
        QString t = text;
        t.remove(severity);
        const qsizetype end = t.indexOf(field);
        if (end >= 0)
            t.truncate(end);
        return t.trimmed();
    }

    // The one way a writer takes its turn, its transaction beginning with
    // it: a save's, and a tool's that prepares at length before it writes.
    // One wait from the first try to the turn, shown once, however many
    // rounds the server's own limits make of it: how long is the waits
    // policy's to say. A round the server ends is undone to the turn's
    // savepoint, and the next goes on in the same transaction. Refused, it
    // leaves no transaction open.
    qint64 takeWritersTurn(Connection &c) const
    {
        const WaitScope wait(WaitScope::WritersTurn);
        // Its reopening, where the session went since the last call, is
        // part of the save's wait.
        reopenBeforeBegin(threadSession());
        useSession(c);
        QString opening = QStringLiteral("begin isolation level read committed; savepoint marovel_turn; ");
        for (;;) {
            Turn turn;
            try {
                turn = turnRound(c, opening);
            } catch (const DbError &e) {
                if (e.isConnectionLost())
                    throw;
                if (waiting::anotherRound(e)) {
                    // The undoing of the round goes with the next one.
                    opening = QStringLiteral("rollback to savepoint marovel_turn; ");
                    continue;
                }
                rollback(c);
                throw waiting::turnRefusal(e);
            }
            // Given up as the turn came, or a newer program's upgrade came
            // first: the turn goes again with the transaction.
            const bool newer = turn.generation > kSchemaGeneration;
            if (newer || waiting::givenUp()) {
                rollback(c);
                if (newer)
                    throw DbError(newerProgramText() + QStringLiteral("此次資料未儲存。"));
                throw waitRefusal(WaitEnd::GaveUp, ServerEnd::None, QString());
            }
            return turn.xid;
        }
    }

    // One try at the turn after `opening`, in one round trip: the lock
    // inside the turn's savepoint, the savepoint let go with the lock kept.
    struct Turn {
        qint64 xid = 0;
        int generation = 0;  // the database's, where watched
    };
    static Turn turnRound(Connection &c, const QString &opening)
    {
        const QString lock = QStringLiteral("select pg_advisory_xact_lock(%1); release savepoint marovel_turn; ")
                                 .arg(kWriterLockKey);
        // The generation is read after the lock: an upgrade committed while
        // this writer waited is seen. Read through its row as a whole, as
        // the schema runner reads it. A save's statement, never a read's.
        const bool watched = schemaGenerationWatched();
        const server::Rows r(server::run(
            c,
            opening + lock
                + (watched ? QStringLiteral("select txid_current(), (select max((to_jsonb(s) ->> 'generation')::int) "
                                            "from marovel_schema s)")
                           : QStringLiteral("select txid_current()")),
            {}, Call::Write));
        if (r.count() != 1)
            return {};
        return {r.value(0, 0).toLongLong(), watched ? r.value(0, 1).toInt() : 0};
    }

    ErrorKind classify(const QString &code, const QString &text) const override
    {
        if (code == QLatin1String("23505"))
            return ErrorKind::DuplicateKey;
        // disk_full; a relation that cannot grow under a file-size limit
        // reports only its text.
        if (code == QLatin1String("53100") || text.contains(QLatin1String("could not extend file"))
            || text.contains(QLatin1String("No space left on device")))
            return ErrorKind::DiskFull;
        // integrity_constraint_violation and data_exception.
        if (code.startsWith(QLatin1String("23")) || code.startsWith(QLatin1String("22")))
            return ErrorKind::RowRefused;
        // lock_not_available: the lock time-out ran out.
        if (code == QLatin1String("55P03"))
            return ErrorKind::Busy;
        // deadlock_detected, serialization_failure: ended against another
        // session's work.
        if (code == QLatin1String("40P01") || code == QLatin1String("40001"))
            return ErrorKind::Conflict;
        // query_canceled: the statement time-out, or a cancel request.
        if (code == QLatin1String("57014"))
            return text.contains(QLatin1String("statement timeout")) ? ErrorKind::TimeLimit : ErrorKind::Cancelled;
        // connection_exception, the server shutting down or ending this
        // backend, a session left idle (in a transaction or out of one).
        if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02")
            || code == QLatin1String("57P03") || code == QLatin1String("57P05") || code == QLatin1String("25P03"))
            return ErrorKind::ConnectionLost;
        // data_corrupted, index_corrupted
        if (code == QLatin1String("XX001") || code == QLatin1String("XX002"))
            return ErrorKind::Damaged;
        return ErrorKind::Other;
    }

    QStringList tables(Connection &c) const override
    {
        QStringList out;
        // In the order they were made, as the file lists them.
        const RowArray r = c.select(QStringLiteral(
            "select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
            "where n.nspname = current_schema() and c.relkind in ('r', 'p') and c.relname <> 'marovel_schema' "
            "order by c.oid"));
        for (int i = 0; i < r.rowCount(); ++i)
            out << r(0, i).toString();
        return out;
    }

    QStringList views(Connection &c) const override
    {
        QStringList out;
        const RowArray r = c.select(QStringLiteral("select table_name from information_schema.views "
                                                   "where table_schema = current_schema() order by table_name"));
        for (int i = 0; i < r.rowCount(); ++i)
            out << r(0, i).toString();
        return out;
    }

    bool hasTable(Connection &c, const QString &name) const override
    {
        // The catalog itself: information_schema.tables costs a fresh
        // session some 15 ms, at every start of the program.
        return c.scalar(QStringLiteral("select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                                       "where n.nspname = current_schema() and c.relkind in ('r', 'p', 'v', 'f') "
                                       "and lower(c.relname) = lower(?)"),
                        {name})
                   .toInt()
               > 0;
    }

    std::vector<ColumnInfo> columnInfo(Connection &c, const QString &table) const override
    {
        // The table the name finds, as a statement would find it (a
        // session's own table of that name first). A row number the server
        // keeps in place of the file's rowid is no column of the program's.
        std::vector<ColumnInfo> out;
        const RowArray r = c.select(
            QStringLiteral("select a.attname, format_type(a.atttypid, a.atttypmod), "
                           "a.attnotnull and not a.atthasdef and a.attidentity = '' "
                           "from pg_attribute a where a.attrelid = to_regclass(quote_ident(?)) "
                           "and a.attnum > 0 and not a.attisdropped and a.attname <> 'rowid' order by a.attnum"),
            {table});
        for (int i = 0; i < r.rowCount(); ++i)
            out.push_back({r(0, i).toString(), r(1, i).toString(), r(2, i).toBool()});
        return out;
    }

    QStringList statements(const QString &script) const override
    {
        // Split at each ";" outside literals, comments and $$ bodies.
        QStringList out;
        QString marked = outsideLiterals(script, SqlReader::Server, [](const QString &plain) {
            QString s = plain;
            return s.replace(QLatin1Char(';'), QChar(0x1e));
        });
        for (const QString &part : marked.split(QChar(0x1e))) {
            const QString s = part.trimmed();
            if (s.isEmpty())
                continue;
            // A stretch of comments alone is no statement.
            static const QRegularExpression comments(QStringLiteral(R"(--[^\n]*|/\*.*?\*/)"),
                                                     QRegularExpression::DotMatchesEverythingOption);
            if (!QString(s).remove(comments).trimmed().isEmpty())
                out << s;
        }
        return out;
    }

    QString schemaStatement(const QString &statement) const override
    {
        const bool table = QRegularExpression(QStringLiteral(R"(^\s*create\s+table\b)"),
                                              QRegularExpression::CaseInsensitiveOption)
                               .match(withoutLeadingComments(statement))
                               .hasMatch();
        bool orIgnore = false;
        bool ownKey = false;
        QString out = outsideLiterals(doubleQuoted(statement), SqlReader::Server, [table, &orIgnore, &ownKey](const QString &plain) {
            using RE = QRegularExpression;
            const auto ci = RE::CaseInsensitiveOption;
            QString s = plain;
            if (table) {
                // Keys and names compare without case as on the file.
                static const RE nocaseText(
                    QStringLiteral(R"(\b(?:text|varchar\s*\(\s*\d+\s*\)|char\s*\(\s*\d+\s*\))\s+collate\s+nocase\b)"), ci);
                s.replace(nocaseText, QStringLiteral("citext"));
                // Amounts, quantities and rates keep four decimals exactly.
                static const RE real(QStringLiteral(R"(\b(?:real|numeric)\b(?!\s*\())"), ci);
                s.replace(real, QStringLiteral("numeric(19,4)"));
                static const RE blob(QStringLiteral(R"(\bblob\b)"), ci);
                s.replace(blob, QStringLiteral("bytea"));
                static const RE rowKey(QStringLiteral(R"(\binteger\s+primary\s+key(?:\s+autoincrement)?\b)"), ci);
                static const RE withoutRowid(QStringLiteral(R"(\)\s*without\s+rowid\b)"), ci);
                if (s.contains(withoutRowid) || s.contains(rowKey))
                    ownKey = true;
                s.replace(rowKey, QStringLiteral("bigint generated by default as identity primary key"));
                s.replace(withoutRowid, QStringLiteral(")"));
                // Marks the parentheses outside literals and comments, so the
                // table's closing one is found below.
                s.replace(QLatin1Char(')'), kParenOutsideLiterals);
            }
            // An index or a comparison on a citext column needs no collation.
            static const RE nocase(QStringLiteral(R"(\s+collate\s+nocase\b)"), ci);
            s.replace(nocase, QString());
            // Byte for byte: the text itself in the server's byte order.
            s = server::bytesCompared(s);
            static const RE insertOrIgnore(QStringLiteral(R"(\binsert\s+or\s+ignore\s+into\b)"), ci);
            if (s.contains(insertOrIgnore)) {
                s.replace(insertOrIgnore, QStringLiteral("insert into"));
                orIgnore = true;
            }
            return s;
        });
        if (table && !ownKey) {
            // The file numbers every row of such a table (rowid) in the order
            // they were added, and the program reads a settings table's first
            // row and the lines' own numbers so: the server keeps the same
            // number in a column of that name, last, so that columns read by
            // position stay where they are.
            const qsizetype close = out.lastIndexOf(kParenOutsideLiterals);
            if (close > 0)
                out.insert(close, QStringLiteral(", rowid bigint generated always as identity"));
        }
        out.replace(kParenOutsideLiterals, QLatin1Char(')'));
        if (orIgnore) {
            while (out.endsWith(QLatin1Char(';')) || (!out.isEmpty() && out.back().isSpace()))
                out.chop(1);
            out += QStringLiteral(" on conflict do nothing");
        }
        return out;
    }

    QStringList schemaPreamble() const override
    {
        return {
            // Keys and names compare without case, as on the file.
            QStringLiteral("create extension if not exists citext"),
            // The file's max and min of several values: Null when any is.
            QStringLiteral("create function max(a anycompatible, b anycompatible) returns anycompatible "
                           "language sql immutable as "
                           "'select case when a is null or b is null then null else greatest(a, b) end'"),
            QStringLiteral("create function min(a anycompatible, b anycompatible) returns anycompatible "
                           "language sql immutable as "
                           "'select case when a is null or b is null then null else least(a, b) end'"),
            // The file's hint to its planner; the server plans without it.
            QStringLiteral("create function likelihood(b boolean, p double precision) returns boolean "
                           "language sql immutable as 'select b'"),
            // The number a text begins with, as the file's cast to real reads
            // it: leading blanks, a sign, digits, a point, an exponent; none
            // reads 0. Exact, where the file's is binary.
            QStringLiteral("create function val(s text) returns numeric language sql immutable strict as "
                           "$$select coalesce(substring(s from "
                           "'^\\s*([-+]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][-+]?[0-9]+)?)')::numeric, 0)$$"),
            QStringLiteral("create function val(n numeric) returns numeric language sql immutable strict as "
                           "'select n'"),
            // The file's glob(pattern, text): * any run, ? one character,
            // [...] a class ([^...] its complement), case counting.
            QStringLiteral(R"SQL(create function glob(p text, s text) returns boolean language plpgsql immutable strict as $$
declare
  r text := '^';
  i int := 1;
  n int := length(p);
  c text;
  j int;
  k int;
begin
  while i <= n loop
    c := substr(p, i, 1);
    if c = '*' then
      r := r || '.*';
    elsif c = '?' then
      r := r || '.';
    elsif c = '[' then
      j := i + 1;
      if substr(p, j, 1) = '^' then j := j + 1; end if;
      if substr(p, j, 1) = ']' then j := j + 1; end if;
      k := strpos(substr(p, j), ']');
      -- An unclosed class matches nothing, as on the file.
      if k = 0 then return false; end if;
      j := j + k - 1;
      r := r || '[' || replace(substr(p, i + 1, j - i - 1), '\', '\\') || ']';
      i := j;
    elsif strpos('[]\.^$|(){}+*?', c) > 0 then
      r := r || '\' || c;
    else
      r := r || c;
    end if;
    i := i + 1;
  end loop;
  return s ~ (r || '$');
end
$$)SQL"),
            // The file's printf for a number with a fixed count of decimals
            // ('%.3f'), the only form the schema uses.
            QStringLiteral("create function printf(f text, v numeric) returns text language sql immutable as "
                           "$$select case when f ~ '^%\\.[0-9]f$' then round(v, substr(f, 3, 1)::int)::text end$$"),
        };
    }

};

} // namespace

const Driver &serverDriver()
{
    static const ServerDriver d;
    return d;
}

void useSessionConnection(Connection &c) { ServerDriver::useSession(c); }

DbError serverError(const QSqlError &e, const QString &statement) { return serverDriver().errorOf(e, statement); }

} // namespace db
