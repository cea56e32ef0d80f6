#include "platform/db/server/cursor_rows.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/lost_connection.h"
#include "platform/db/server/answer_wait.h"
#include "platform/db/server/driver.h"
#include "platform/db/server/round_trips.h"
#include "platform/db/server/statement_as_sent.h"
#include "platform/db/server/statements.h"
#include "platform/db/server/whole_rest.h"
#include "platform/db/waits.h"

namespace db::server {

namespace {

// A list this short is read whole in its first round trip: the rows of
// the caller's screen, and behind them the rest up to this many, which the
// server makes while the screen is shown (a caller naming no screen has
// them all in its first page).
constexpr qint64 kServerShortList = 256;
const char *const kCursorName = "marovel_cursor";

// The cursors' rows of this thread, for what the link is busy with.
thread_local std::vector<CursorRows *> t_cursorRows;

// Nothing more goes over `c`: an answer on its way is not waited for (the
// server stops sending as it finds the connection gone).
void dropConnection(PGconn *c)
{
    if (c)
        ::shutdown(PQsocket(c), SHUT_RDWR);
}

} // namespace

CursorRows::CursorRows() { t_cursorRows.push_back(this); }

bool CursorRows::anyAwaited()
{
    for (CursorRows *r : t_cursorRows)
        if ((r->opening || r->askedRows) && !r->answerArrived())
            return true;
    return anyWholeRestAwaited();
}

bool CursorRows::answerArrived()
{
    PGconn *c = healthy ? connection() : nullptr;
    if (!c || PQconsumeInput(c) == 0)
        return true;
    if (opening)
        return openingAnswer.takeArrived(c);
    return !askedRows || PQisBusy(c) == 0;
}

std::unique_ptr<CursorRows> CursorRows::askList(const Statement &list)
{
    if (list.shortList)
        return openList(list, 0);
    const QString &sql = list.sql;
    const QVariantList &params = list.params;
    QString text;
    const QByteArray statement = numberedStatement(list, &text);
    auto s = std::make_unique<CursorRows>();
    s->reader = takeReader();
    const pq::Values values(params, nullWhenEmptyValues(s->reader, text, params));
    s->openingFetch = kServerShortList + 1;
    countSent();
    // As open() sends it, not waited for.
    if (!pq::sendPipeline(s->connection(), openingStatements(statement, values, s->openingFetch))) {
        s->healthy = false;
        throw s->failed(nullptr, sql);
    }
    s->opening = true;
    return s;
}

void CursorRows::finishOpening(const QString &sql)
{
    if (!opening)
        return;
    opening = false;
    PGconn *c = connection();
    if (c)
        openingAnswer.takeRest(c);
    pq::Result first = openingAnswer.answer();
    if (c && PQstatus(c) != CONNECTION_BAD)
        PQexitPipelineMode(c);
    if (!pq::succeeded(first.get()))
        throw failed(first.get(), sql);
    take(std::move(first), openingFetch);
}

std::unique_ptr<CursorRows> CursorRows::openList(const Statement &list, qint64 firstRows)
{
    const QString &sql = list.sql;
    const QVariantList &params = list.params;
    if (list.shortList) {
        // Its rows fit an answer: no transaction to hold, and the server
        // plans for all of them.
        Connection c;
        auto s = std::make_unique<CursorRows>();
        s->page = readAll(c, sql, params);
        s->names = s->page.names();
        s->ended = true;
        return s;
    }
    const qint64 firstPage = firstRows > 0 ? std::min(firstRows, kServerShortList) : kServerShortList;
    // One row past the page tells a list of just the page's length that it
    // has ended.
    const qint64 firstFetch = firstPage + 1;
    QString text;
    const QByteArray statement = numberedStatement(list, &text);
    auto s = std::make_unique<CursorRows>();
    s->reader = takeReader();
    auto openOn = [&](CursorRows &rows) {
        const pq::Values values(params, nullWhenEmptyValues(rows.reader, text, params));
        return rows.open(statement, values, firstFetch, kServerShortList - firstPage);
    };
    pq::Result first = openOn(*s);
    std::optional<DbError> error;
    if (!pq::succeeded(first.get()))
        error = s->failed(first.get(), sql);
    if (error && !s->healthy && waiting::ended() == WaitEnd::None) {
        // The kept connections went with the server (a restart): a read
        // changes nothing, so it goes once more on a new one.
        closeSpareReaders();
        s = std::make_unique<CursorRows>();
        s->reader = newReader();
        first = openOn(*s);
        error.reset();
        if (!pq::succeeded(first.get()))
            error = s->failed(first.get(), sql);
    }
    if (error) {
        // Ended by the program's wait (given up, timed out) it is not run
        // again.
        if (!s->healthy || waiting::ended() != WaitEnd::None)
            throw *error;
        // A statement the server takes fails in its rows: declared again and
        // read a row at a time, the rows before the failing one can be read.
        countSent();
        pq::exec(s->connection(), "rollback");
        const pq::Values values(params, nullWhenEmptyValues(s->reader, text, params));
        pq::Result again = s->open(statement, values, 0, 0);
        if (!pq::succeeded(again.get()))
            throw *error;
        s->take(std::move(again), 0);
        s->ended = false;
        s->pageByPage = true;
    } else {
        s->take(std::move(first), firstFetch);
    }
    return s;
}

QByteArray CursorRows::numberedStatement(const Statement &list, QString *text)
{
    *text = statementAsSent(withoutEnd(list.sql), list.params);
    qsizetype marks = 0;
    QByteArray statement = pq::numbered(*text, &marks);
    if (marks != list.params.size()) {
        logError(list.sql, QStringLiteral("Parameter count mismatch"));
        throw DbError(QStringLiteral("Parameter count mismatch"), 0, false, list.sql);
    }
    return statement;
}

std::vector<pq::Piped> CursorRows::openingStatements(const QByteArray &statement, const pq::Values &values, qint64 firstFetch)
{
    const QByteArray declare = QByteArray("declare ") + kCursorName + " no scroll cursor for " + statement;
    // The cursor's snapshot is taken after every lock its statement reads
    // under: one waited for behind another session's change of a table
    // (its rows written anew) would otherwise show the table as empty. Read
    // committed takes it as the cursor opens, after the locks of the tables
    // the statement names; the statement parsed first takes those of the
    // tables its views read, which the cursor would take only after.
    return {{"begin isolation level read committed read only"},
            {statement, &values, true},
            {declare, &values},
            {fetchOf(firstFetch), nullptr}};
}

pq::Result CursorRows::open(const QByteArray &statement, const pq::Values &values, qint64 firstFetch, qint64 ahead)
{
    countSent();
    const std::vector<pq::Piped> first = openingStatements(statement, values, firstFetch);
    if (ahead <= 0)
        return pq::inOnePipeline(connection(), first);
    pq::Result answer = pq::inOnePipelineThen(connection(), first, fetchOf(ahead));
    // Asked only if it went: otherwise the next page is asked as read.
    if (pq::succeeded(answer.get()) && pipelined())
        askedRows = ahead;
    return answer;
}

QByteArray CursorRows::fetchOf(qint64 rows)
{
    return rows < 0 ? QByteArray("fetch all from ") + kCursorName
                    : QByteArray("fetch forward ") + QByteArray::number(rows) + " from " + kCursorName;
}

void CursorRows::askPage(qint64 rows)
{
    PGconn *c = connection();
    countSent();
    // A page no larger than the first goes in a pipeline of its own, so
    // that a list let go before it has come sends its rollback behind it
    // and keeps its connection: the next list (a refill) then opens none.
    // A larger page is not worth the wait of whoever takes it next.
    const bool piped = rows > 0 && rows <= kPage;
    const bool sent = c
                      && (piped ? pq::sendPipeline(c, {{fetchOf(rows), nullptr}})
                                : PQsendQuery(c, fetchOf(rows).constData()) == 1);
    askedRows = sent ? (rows < 0 ? -1 : rows) : 0;
    if (!askedRows && rows != 0)
        healthy = false;
}

bool CursorRows::pipelined() const
{
    PGconn *c = connection();
    return c && PQpipelineStatus(c) != PQ_PIPELINE_OFF;
}

void CursorRows::takeFetched(const QString &sql)
{
    const qint64 rows = askedRows;
    askedRows = 0;
    PGconn *c = connection();
    pq::Result result;
    pq::Result error;
    if (pipelined()) {
        result = pq::takeAfter(c);
        if (!pq::succeeded(result.get()))
            std::swap(result, error);
    }
    while (PGresult *answer = c ? pq::nextResult(c) : nullptr) {
        pq::Result r(answer);
        if (!pq::succeeded(r.get())) {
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

void CursorRows::fetch(const QString &sql, qint64 rows)
{
    if (!askedRows)
        ask(sql, rows);
    takeFetched(sql);
}

void CursorRows::fetchGrowing(const QString &sql)
{
    if (!askedRows)
        ask(sql, growingPage());
    takeFetched(sql);
}

void CursorRows::ask(const QString &sql, qint64 rows)
{
    askPage(rows);
    // Not sent (the connection is busy with another statement, or gone):
    // what comes on it is no answer to this.
    if (!askedRows)
        throw failed(nullptr, sql);
}

qint64 CursorRows::growingPage()
{
    const qint64 rows = nextPage;
    nextPage = std::min(nextPage * kPageGrowth, kLargestPage);
    return rows;
}

void CursorRows::take(pq::Result r, qint64 rows)
{
    page = Rows(std::move(r));
    if (names.isEmpty())
        names = page.names();
    at = 0;
    ended = rows < 0 || qint64(page.count()) < rows;
}

DbError listReadFailure(PGconn *c, const PGresult *r, const QString &sql, bool &healthy)
{
    DbError e = serverError(pq::errorOf(c, r), sql);
    if (e.isConnectionLost() || !c || PQstatus(c) == CONNECTION_BAD) {
        healthy = false;
        return lossError(Call::Read, e.isConnectionLost() ? e.serverText() : e.text(), sql);
    }
    return e;
}

DbError CursorRows::failed(const PGresult *r, const QString &sql)
{
    return listReadFailure(connection(), r, sql, healthy);
}

CursorRows::~CursorRows()
{
    std::erase(t_cursorRows, this);
    if (reader.name.isEmpty())
        return;
    // An answer still on its way is not waited for: the list that let go
    // goes on at once, and the next one opens another connection. A page
    // asked in a pipeline (behind the opening, or the first after it) is
    // read with the rollback's answer by whoever takes the connection next,
    // as below.
    if ((opening || (askedRows && !pipelined())) && !answerArrived()) {
        dropConnection(connection());
        healthy = false;
    }
    if (opening && healthy) {
        opening = false;
        if (PGconn *c = connection())
            PQexitPipelineMode(c);
    }
    // Letting go is not counted among the statements an operation sends:
    // it follows the read. The transaction ends as the server reads the
    // rollback; its answer is read when the connection is next taken.
    PGconn *c = healthy ? connection() : nullptr;
    // A page asked in a pipeline is read with the rollback's answer by
    // whoever takes the connection next (the reader whose answers have come
    // is taken first, and none still making its page is waited for):
    // letting go of a list waits for neither. A page asked ahead outside a
    // pipeline is read first.
    const bool behind = c && pipelined();
    const bool pageOnItsWay = behind && askedRows && !answerArrived();
    if (askedRows && c && !behind)
        while (PGresult *answer = pq::nextResult(c))
            PQclear(answer);
    healthy = c && PQstatus(c) == CONNECTION_OK
              && (behind ? PQsendQueryParams(c, "rollback", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1
                               && PQpipelineSync(c) == 1
                         : PQsendQuery(c, "rollback") == 1);
    reader.rollingBack = healthy;
    reader.pageAhead = healthy && pageOnItsWay;
    giveBackReader(std::move(reader), healthy);
}

namespace {

// A list read on while the window answers takes the rows in hand but so
// many, and waits for its next page, asked ahead, once no more are left:
// a read on to its last record's end then seldom reaches past the page in
// hand.
constexpr int kRowsInHandToGoOn = 64;

class ServerCursorReader final : public CursorReader {
public:
    ServerCursorReader(const Statement &list, qint64 firstRows)
        : m_rows(CursorRows::openList(list, firstRows)), m_sql(list.sql), m_readsRestWhole(!list.order.isEmpty())
    {
    }
    // Asked for without waiting (askCursor).
    explicit ServerCursorReader(const Statement &list)
        : m_rows(CursorRows::askList(list)), m_sql(list.sql), m_list(list), m_readsRestWhole(!list.order.isEmpty())
    {
    }

    const QStringList &columns() const override { return m_rows->names; }

    bool read(std::vector<std::vector<QVariant>> &columns, qint64 count) override
    {
        return readOn(count, [&columns](const Rows &rows, int row) {
            for (size_t c = 0; c < columns.size() && c < size_t(rows.columnCount()); ++c)
                columns[c].push_back(rows.value(row, int(c)));
        });
    }

    bool read(CellRows &cells, qint64 count) override
    {
        return readOn(count, [&cells](const Rows &rows, int row) {
            for (int c = 0; c < rows.columnCount(); ++c)
                rows.addTo(cells, row, c);
        });
    }

    bool restInHand() const override { return m_rows->ended; }

    // A save of this program lets go of its cursors: a list then reads the
    // rest as the save left it. Their read-only transactions hold only what
    // a change of a table's form waits for, and every later read of that
    // table behind it: a call of this thread found waiting behind another
    // session lets them go, all but its own.
    bool goesWithASave() const override { return true; }
    bool standsInTheWayOf(void *handle) const override { return handle != m_rows->connection(); }
    bool holdsOthersBack() const override { return false; }

    bool waitsForEngine() override
    {
        CursorRows &s = *m_rows;
        if (s.opening)
            return !s.answerArrived();
        if (s.ended || s.pageByPage || !s.healthy || s.page.count() - s.at > kRowsInHandToGoOn)
            return false;
        // The next page comes while the rows in hand are shown; a list that
        // reads its rest whole from here asks for none, and goes on with
        // that rest.
        if (!s.askedRows) {
            if (restQuickerWhole())
                return false;
            s.askNextPage();
        }
        return s.askedRows && !s.answerArrived();
    }

    bool answerOnItsWay() override { return (m_rows->opening || m_rows->askedRows) && !m_rows->answerArrived(); }

    qint64 rowsInHand() override
    {
        CursorRows &s = *m_rows;
        // What has all come is taken whole, however long.
        if (s.ended || s.pageByPage || !s.healthy || ((s.opening || s.askedRows) && s.answerArrived()))
            return -1;
        if (s.opening)
            return 0;
        return std::max<qint64>(0, s.page.count() - s.at - kRowsInHandToGoOn);
    }

    int engineSocket() const override
    {
        PGconn *c = m_rows->healthy ? m_rows->connection() : nullptr;
        return c ? PQsocket(c) : -1;
    }

    void takeEngineInput() override
    {
        takeArrivedInput(m_rows->healthy ? m_rows->connection() : nullptr, m_watch.get());
    }

    AwaitedAnswer lookAtAnswer() override { return watchAnswer(m_watch, waitsForEngine(), m_rows->connection()); }

    // Planned for its first rows, the cursor reads the rows of a long list
    // far past them slower than the statement planned for every row does
    // (a walk down an index where a sort of the few rows it finds would do,
    // and never with the server's parallel workers): a list that can read
    // on from a place in its order goes on that way once it has read its
    // first page past the opening. A shorter one ends on its cursor, which
    // costs less than a statement run once more.
    bool restQuickerWhole() const override
    {
        const CursorRows &s = *m_rows;
        return m_readsRestWhole && s.healthy && !s.ended && !s.pageByPage && !s.opening && !s.askedRows
               && s.nextPage > CursorRows::kPage;
    }

    std::unique_ptr<CursorReader> readRestWhole(const Statement &rest) override
    {
        if (!restQuickerWhole())
            return nullptr;
        m_watch.reset();
        return readWholeRest(*m_rows, rest);
    }

private:
    // The opening asked without waiting, taken now. Where the kept
    // connection went with the server meanwhile (a restart), the list's
    // rest is asked once more on a new one, as a first read would be.
    void finishOpening()
    {
        CursorRows &s = *m_rows;
        if (!s.opening)
            return;
        m_watch.reset();
        try {
            s.finishOpening(m_sql);
        } catch (const DbError &) {
            if (s.healthy || waiting::ended() != WaitEnd::None)
                throw;
            closeSpareReaders();
            m_rows = CursorRows::openList(m_list, 0);
        }
    }

    // The page in hand handed out, then the next ones as asked: at most
    // `count` rows (-1: all); true once none is left.
    template <class Put>
    bool readOn(qint64 count, Put &&put)
    {
        finishOpening();
        m_watch.reset();
        CursorRows &s = *m_rows;
        for (qint64 read = 0;;) {
            if (s.at < s.page.count()) {
                if (count >= 0 && read >= count)
                    return false;
                // All that is left wanted, and quicker whole from here: it
                // stops short of the page's end, whose last rows are left
                // for the last record's end.
                if (count < 0 && s.page.count() - s.at <= kRowsInHandToGoOn && restQuickerWhole())
                    return false;
                put(s.page, s.at++);
                ++read;
                continue;
            }
            if (s.ended)
                return true;
            if (count >= 0 && read >= count)
                return false;
            if (s.pageByPage) {
                s.fetch(m_sql, count >= 0 ? std::max<qint64>(1, count - read) : -1);
                continue;
            }
            s.fetchGrowing(m_sql);
            // The next page is asked for before this one is handed out: the
            // server makes it, and sends it, while these rows are used. A
            // list that reads its rest whole from here leaves its connection
            // free for that rest.
            if (!s.ended && !restQuickerWhole())
                s.askNextPage();
        }
    }

    std::unique_ptr<CursorRows> m_rows;
    QString m_sql;
    Statement m_list;
    // The list names its order: its rest can be read whole after the rows
    // it holds.
    bool m_readsRestWhole = false;
    std::unique_ptr<AnswerWatch> m_watch;
};

} // namespace

std::unique_ptr<CursorReader> openCursor(const Statement &list, qint64 firstRows)
{
    return std::make_unique<ServerCursorReader>(list, firstRows);
}

std::unique_ptr<CursorReader> askCursor(const Statement &list) { return std::make_unique<ServerCursorReader>(list); }

} // namespace db::server
