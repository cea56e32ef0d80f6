#include "platform/db/cursor.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/database_setting.h"
#include "platform/db/transaction.h"
#include "platform/db/file/statements.h"
#include "platform/db/server/round_trips.h"
#include "platform/db/server/libpq.h"
#include "platform/db/server/reads.h"
#include "platform/db/server/readers.h"
#include "platform/db/server/session.h"
#include "platform/db/server/statement_as_sent.h"
#include "platform/db/server/statements.h"

namespace db {

struct Cursor::FileRows {
    Connection connection;
    file::StatementPtr statement{nullptr, sqlite3_finalize};  // finalized before the connection closes
    file::StatementReader reader;
    bool reading = false;  // inside next(): not to be released under it
};

namespace {

// The cursors open in this thread.
thread_local std::vector<Cursor *> t_openCursors;

} // namespace

namespace {

// A list this short is read whole in its first round trip: the rows of
// the caller's screen, and behind them the rest up to this many, which the
// server makes while the screen is shown (a caller naming no screen has
// them all in its first page).
constexpr qint64 kServerShortList = 256;
// The FETCH pages after the first: the first of them so many rows, each
// next one kServerPageGrowth times the last, up to kServerLargestPage. A
// screen's next rows come quickly, and a long list's rest in a few round
// trips (a FETCH sends nothing until its page is made, so pages far larger
// would only wait longer for their first row).
constexpr qint64 kServerPage = 1024;
constexpr qint64 kServerPageGrowth = 4;
constexpr qint64 kServerLargestPage = 32768;

const char *const kCursorName = "marovel_cursor";

} // namespace

// On the server the statement is declared as a cursor in a read-only
// transaction on a connection of its own, and read a page at a time with
// FETCH: the transaction, the declaration (its values bound) and the first
// page go in one round trip. The transaction holds no lock a writer waits
// for.
struct Cursor::ServerRows {
    ServerReader reader;
    server::Rows page;  // fetched, handed out from `at` on
    QStringList names;
    int at = 0;
    bool ended = false;  // the server holds no more rows
    bool healthy = true;
    // The first page failed on a row: pages are then read as asked, so that
    // the rows before the failing one are handed out before its error.
    bool pageByPage = false;
    // The next page's size, growing.
    qint64 nextPage = kServerPage;
    // The rows of the page asked for and not yet taken (-1: all that are
    // left): asked before the one in hand is handed out while the whole rest
    // is being read, so the server makes it meanwhile.
    qint64 askedRows = 0;

    PGconn *connection() const { return reader.link.get(); }

    // The first round trip, in one pipeline: the transaction, the cursor
    // with its values bound, and the first `firstFetch` rows. The rows'
    // result, or the first failure's. With `ahead` rows, a page of them is
    // asked for behind the first, so that the server makes it while the
    // first rows are shown.
    server::pq::Result open(const QByteArray &statement, const server::pq::Values &values, qint64 firstFetch,
                            qint64 ahead)
    {
        countSent();
        const QByteArray declare = QByteArray("declare ") + kCursorName + " no scroll cursor for " + statement;
        const std::vector<std::pair<QByteArray, const server::pq::Values *>> opening{
            {"begin isolation level repeatable read read only", nullptr},
            {declare, &values},
            {fetchOf(firstFetch), nullptr}};
        if (ahead <= 0)
            return server::pq::inOnePipeline(connection(), opening);
        server::pq::Result first = server::pq::inOnePipelineThen(connection(), opening, fetchOf(ahead));
        // Asked only if it went: otherwise the next page is asked as read.
        if (server::pq::succeeded(first.get()) && pipelined())
            askedRows = ahead;
        return first;
    }

    static QByteArray fetchOf(qint64 rows)
    {
        return rows < 0 ? QByteArray("fetch all from ") + kCursorName
                        : QByteArray("fetch forward ") + QByteArray::number(rows) + " from " + kCursorName;
    }

    // Sends a FETCH of `rows` rows (-1: all that are left) without waiting.
    void askPage(qint64 rows)
    {
        PGconn *c = connection();
        countSent();
        askedRows = c && PQsendQuery(c, fetchOf(rows).constData()) == 1 ? (rows < 0 ? -1 : rows) : 0;
        if (!askedRows && rows != 0)
            healthy = false;
    }

    // A page asked for behind the opening pipeline is still awaited.
    bool pipelined() const
    {
        PGconn *c = connection();
        return c && PQpipelineStatus(c) != PQ_PIPELINE_OFF;
    }

    // The next page of a list read on, asked before the one in hand is
    // handed out.
    void askNextPage() { askPage(growingPage()); }

    // The page of the FETCH sent last.
    void takeFetched(const QString &sql)
    {
        const qint64 rows = askedRows;
        askedRows = 0;
        PGconn *c = connection();
        server::pq::Result result;
        server::pq::Result error;
        if (pipelined()) {
            result = server::pq::takeAfter(c);
            if (!server::pq::succeeded(result.get()))
                std::swap(result, error);
        }
        while (PGresult *answer = c ? server::pq::nextResult(c) : nullptr) {
            server::pq::Result r(answer);
            if (!server::pq::succeeded(r.get())) {
                if (!error)
                    error = std::move(r);
            } else if (!result) {
                result = std::move(r);
            }
        }
        if (error || !result)
            throw failed(error.get(), sql);
        take(std::move(result), rows);
    }

    // The next page: the one asked ahead, else one of `rows` rows.
    void fetch(const QString &sql, qint64 rows)
    {
        if (!askedRows)
            askPage(rows);
        takeFetched(sql);
    }

    // The next page of a list read on: the one asked ahead, else one larger
    // than the last (a size is taken only for a page asked).
    void fetchGrowing(const QString &sql)
    {
        if (!askedRows)
            askPage(growingPage());
        takeFetched(sql);
    }

    // The next page of a list read on: a larger one each time.
    qint64 growingPage()
    {
        const qint64 rows = nextPage;
        nextPage = std::min(nextPage * kServerPageGrowth, kServerLargestPage);
        return rows;
    }

    void take(server::pq::Result r, qint64 rows)
    {
        page = server::Rows(std::move(r));
        if (names.isEmpty())
            names = page.names();
        at = 0;
        ended = rows < 0 || qint64(page.count()) < rows;
    }

    DbError failed(const PGresult *r, const QString &sql)
    {
        PGconn *c = connection();
        DbError e = errorFrom(server::pq::errorOf(c, r), sql, Engine::Server);
        if (e.isConnectionLost() || !c || PQstatus(c) == CONNECTION_BAD) {
            healthy = false;
            if (!e.isConnectionLost())
                return lostError(e.text(), sql);
        }
        return e;
    }

    ~ServerRows()
    {
        if (reader.name.isEmpty())
            return;
        // Letting go is not counted among the statements an operation sends:
        // it follows the read. The transaction ends as the server reads the
        // rollback; its answer is read when the connection is next taken.
        PGconn *c = healthy ? connection() : nullptr;
        // The page asked behind the opening is read with the rollback's
        // answer by whoever takes the connection next (the reader whose
        // answers have come is taken first): letting go of a list waits for
        // neither. A page asked ahead outside a pipeline is read first.
        const bool behind = c && pipelined();
        if (askedRows && c && !behind)
            while (PGresult *answer = server::pq::nextResult(c))
                PQclear(answer);
        healthy = c && PQstatus(c) == CONNECTION_OK
                  && (behind ? PQsendQueryParams(c, "rollback", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1
                                   && PQpipelineSync(c) == 1
                             : PQsendQuery(c, "rollback") == 1);
        reader.rollingBack = healthy;
        giveBackReader(std::move(reader), healthy);
    }
};

Cursor::Cursor(const QString &sql, const QVariantList &params, qint64 firstRows)
    : Cursor(Statement{sql, params}, firstRows)
{
}

Cursor::Cursor(const Statement &list, qint64 firstRows) : m_sql(list.sql)
{
    const QString &sql = list.sql;
    const QVariantList &params = list.params;
    if (currentEngine() == Engine::Server) {
        // On the file the Connection below answers for it.
        checkNoWriteTransaction();
        if (list.shortList) {
            // Its rows fit an answer: no transaction to hold, and the server
            // plans for all of them.
            Connection c;
            auto s = std::make_unique<ServerRows>();
            s->page = server::readAll(c, sql, params);
            s->names = s->page.names();
            s->ended = true;
            m_columns = s->names;
            m_server = std::move(s);
            t_openCursors.push_back(this);
            return;
        }
        const qint64 firstPage = firstRows > 0 ? std::min(firstRows, kServerShortList) : kServerShortList;
        // One row past the page tells a list of just the page's length that
        // it has ended.
        const qint64 firstFetch = firstPage + 1;
        const QString text = server::statementAsSent(server::withoutEnd(sql), params);
        qsizetype marks = 0;
        const QByteArray statement = server::pq::numbered(text, &marks);
        if (marks != params.size()) {
            logError(sql, QStringLiteral("Parameter count mismatch"));
            throw DbError(QStringLiteral("Parameter count mismatch"), 0, false, sql);
        }
        auto s = std::make_unique<ServerRows>();
        s->reader = takeReader();
        auto openOn = [&](ServerRows &rows) {
            const server::pq::Values values(params, server::nullWhenEmptyValues(rows.reader, text, params));
            return rows.open(statement, values, firstFetch, kServerShortList - firstPage);
        };
        server::pq::Result first = openOn(*s);
        std::optional<DbError> error;
        if (!server::pq::succeeded(first.get()))
            error = s->failed(first.get(), sql);
        if (error && !s->healthy) {
            // The kept connections went with the server (a restart): a read
            // changes nothing, so it goes once more on a new one.
            closeSpareReaders();
            s = std::make_unique<ServerRows>();
            s->reader = newReader();
            first = openOn(*s);
            error.reset();
            if (!server::pq::succeeded(first.get()))
                error = s->failed(first.get(), sql);
        }
        if (error) {
            if (!s->healthy)
                throw *error;
            // A statement the server takes fails in its rows: declared again
            // and read a row at a time, the rows before the failing one can
            // be read.
            countSent();
            server::pq::exec(s->connection(), "rollback");
            const server::pq::Values values(params, server::nullWhenEmptyValues(s->reader, text, params));
            server::pq::Result again = s->open(statement, values, 0, 0);
            if (!server::pq::succeeded(again.get()))
                throw *error;
            s->take(std::move(again), 0);
            s->ended = false;
            s->pageByPage = true;
        } else {
            s->take(std::move(first), firstFetch);
        }
        m_columns = s->names;
        m_server = std::move(s);
        t_openCursors.push_back(this);
        return;
    }
    auto r = std::make_unique<FileRows>();
    r->reader.engine = file::engineHandle(r->connection);
    r->statement = file::prepareBound(r->reader.engine, sql, params);
    r->reader.statement = r->statement.get();
    m_columns = file::columnNames(r->reader.statement);
    m_file = std::move(r);
    t_openCursors.push_back(this);
}

Cursor::~Cursor() { release(); }

bool Cursor::restInHand() const { return m_server && m_server->ended; }

void Cursor::release()
{
    if (!m_file && !m_server)
        return;
    std::erase(t_openCursors, this);
    m_server.reset();
    m_file.reset();
}

template <class Sink>
void Cursor::read(Sink &sink, qint64 count)
{
    if (m_done)
        return;
    if (m_server) {
        ServerRows &s = *m_server;
        auto put = [&sink](const server::Rows &rows, int row) {
            if constexpr (std::is_same_v<Sink, file::RowArraySink>) {
                for (size_t c = 0; c < sink.values.size() && c < size_t(rows.columnCount()); ++c)
                    sink.values[c].push_back(rows.value(row, int(c)));
            } else {
                for (int c = 0; c < rows.columnCount(); ++c)
                    rows.addTo(sink.cells, row, c);
            }
        };
        try {
            for (qint64 read = 0;;) {
                if (s.at < s.page.count()) {
                    if (count >= 0 && read >= count)
                        return;
                    put(s.page, s.at++);
                    ++read;
                    continue;
                }
                if (s.ended) {
                    m_done = true;
                    release();
                    return;
                }
                if (count >= 0 && read >= count)
                    return;
                if (s.pageByPage) {
                    s.fetch(m_sql, count >= 0 ? std::max<qint64>(1, count - read) : -1);
                    continue;
                }
                s.fetchGrowing(m_sql);
                // The whole rest wanted: the next page is asked for before
                // this one is handed out.
                if (count < 0 && !s.ended)
                    s.askNextPage();
            }
        } catch (...) {
            release();
            throw;
        }
    }
    if (!m_file)
        throw DbError(QStringLiteral("the statement was released before its last row"), 0, false, m_sql);
    bool ended = false;
    m_file->reading = true;
    try {
        ended = file::takeRows(m_file->reader, m_sql, sink, count);
    } catch (...) {
        release();
        throw;
    }
    m_file->reading = false;
    if (ended) {
        m_done = true;
        release();
    }
}

RowArray Cursor::next(qint64 count)
{
    file::RowArraySink sink(m_columns.size());
    read(sink, count);
    return sink.rows(m_columns);
}

void Cursor::nextInto(CellRows &rows, qint64 count)
{
    file::CellRowsSink sink{rows};
    read(sink, count);
}

bool Cursor::releaseFileCursorsExcept(void *handle)
{
    bool released = false;
    const std::vector<Cursor *> open = t_openCursors;
    for (Cursor *c : open) {
        if (c->m_file && !c->m_file->reading && c->m_file->reader.engine != handle) {
            c->release();
            released = true;
        }
    }
    return released;
}

void Cursor::releaseServerCursors()
{
    const std::vector<Cursor *> open = t_openCursors;
    for (Cursor *cursor : open)
        if (cursor->m_server)
            cursor->release();
}

} // namespace db
