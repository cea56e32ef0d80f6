#include "platform/db/server/whole_rest.h"

#include <sys/socket.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "platform/db/server/answer_wait.h"
#include "platform/db/server/cursor_rows.h"
#include "platform/db/server/libpq.h"
#include "platform/db/server/readers.h"
#include "platform/db/server/round_trips.h"
#include "platform/db/server/statements.h"

namespace db::server {

namespace {

// Rows taken off the connection before they are handed out, at most: a
// list reading on takes what has come, and what the server sends beyond
// that waits in the connection's buffers (the server waits with it).
constexpr qint64 kRowsTakenAhead = 1024;
// As a cursor's: rows kept back for the end of the last record taken.
constexpr qint64 kRowsKeptForARecordsEnd = 64;
// Answers already come that a rest let go before its end reads to find
// it; past them the connection is dropped.
constexpr int kAnswersReadWhenLetGo = 4096;

class WholeRestReader;
thread_local std::vector<WholeRestReader *> t_rests;

class WholeRestReader final : public CursorReader {
public:
    WholeRestReader(CursorRows &from, const Statement &rest);
    ~WholeRestReader() override;
    WholeRestReader(const WholeRestReader &) = delete;
    WholeRestReader &operator=(const WholeRestReader &) = delete;

    const QStringList &columns() const override { return m_shape.names(); }

    bool read(std::vector<std::vector<QVariant>> &columns, qint64 count) override
    {
        return readOn(count, [&](const PGresult *r, int row) {
            for (size_t c = 0; c < columns.size() && c < size_t(m_shape.columnCount()); ++c)
                columns[c].push_back(m_shape.valueOf(r, row, int(c)));
        });
    }

    bool read(CellRows &cells, qint64 count) override
    {
        return readOn(count, [&](const PGresult *r, int row) {
            for (int c = 0; c < m_shape.columnCount(); ++c)
                m_shape.addCellOf(r, cells, row, c);
        });
    }

    bool restInHand() const override { return m_end; }
    bool goesWithASave() const override { return true; }
    bool standsInTheWayOf(void *handle) const override { return handle != connection(); }
    bool holdsOthersBack() const override { return false; }

    bool waitsForEngine() override
    {
        if (!m_healthy || m_end)
            return false;
        takeArrived();
        return !m_end && m_queued <= kRowsKeptForARecordsEnd;
    }

    // Its rows come until its end: a list let go meanwhile does not wait
    // for them.
    bool answerOnItsWay() override { return m_healthy && !m_end; }

    qint64 rowsInHand() override
    {
        if (!m_healthy)
            return -1;
        takeArrived();
        // Every row has come: all of them at once.
        if (m_end)
            return -1;
        return std::max<qint64>(0, m_queued - kRowsKeptForARecordsEnd);
    }

    int engineSocket() const override
    {
        PGconn *c = m_healthy ? connection() : nullptr;
        return c ? PQsocket(c) : -1;
    }

    void takeEngineInput() override { takeArrivedInput(m_healthy ? connection() : nullptr, m_watch.get()); }

    AwaitedAnswer lookAtAnswer() override { return watchAnswer(m_watch, waitsForEngine(), connection()); }

    // Nothing in hand and rows still to come: the server is at work for it.
    // What was read off the connection is looked at before more is read.
    bool awaited()
    {
        PGconn *c = m_healthy && !m_end && m_queued == 0 ? connection() : nullptr;
        return c && PQisBusy(c) == 1 && PQconsumeInput(c) == 1 && PQisBusy(c) == 1;
    }

private:
    PGconn *connection() const { return m_reader.link.get(); }

    // One answer of the connection, in the order they come (null: the end
    // of a statement's answers).
    void taken(PGresult *answer);
    // What has come, taken without waiting.
    void takeArrived();
    // The next answer, waiting as the program waits.
    void takeNext();
    // The connection went before the rest's end: the read says so.
    void cut()
    {
        m_rollingBack = false;
        m_end = true;
        m_failed = true;
        m_over = true;
    }
    DbError failed(const PGresult *r);

    // The rows come, `count` at most (-1: all); true once none is left.
    template <class Put>
    bool readOn(qint64 count, Put &&put)
    {
        m_watch.reset();
        for (qint64 read = 0;;) {
            if (!m_arrived.empty()) {
                const PGresult *r = m_arrived.front().get();
                if (m_at < PQntuples(r)) {
                    if (count >= 0 && read >= count)
                        return false;
                    put(r, m_at++);
                    --m_queued;
                    ++read;
                    continue;
                }
                m_arrived.pop_front();
                m_at = 0;
                continue;
            }
            if (m_end) {
                // The rows before a failure are handed out first.
                if (m_failed)
                    throw failed(m_error.get());
                while (!m_over)
                    takeNext();
                return true;
            }
            if (count >= 0 && read >= count)
                return false;
            takeNext();
        }
    }

    ServerReader m_reader;
    QString m_sql;
    // The columns, from the first answer that has them.
    pq::Rows m_shape;
    std::deque<pq::Result> m_arrived;
    int m_at = 0;  // the next row of the first result arrived
    qint64 m_queued = 0;
    bool m_end = false;     // the rest has said it ended (its last row, or its failure)
    bool m_failed = false;  // …in a failure (m_error, none where the connection went)
    pq::Result m_error;
    bool m_rollingBack = true;  // the cursor's rollback is answered first
    bool m_over = false;  // every answer read: the connection takes a statement again
    bool m_healthy = true;
    bool m_lettingGo = false;  // rows read now are not handed out
    std::unique_ptr<AnswerWatch> m_watch;
};

// Nothing more goes over `c`: an answer on its way is not waited for (the
// server stops sending as it finds the connection gone).
void dropConnection(PGconn *c)
{
    if (c)
        ::shutdown(PQsocket(c), SHUT_RDWR);
}

WholeRestReader::WholeRestReader(CursorRows &from, const Statement &rest) : m_sql(rest.sql)
{
    const bool pipelined = from.pipelined();
    const bool pageAsked = from.askedRows != 0;
    m_reader = std::move(from.reader);
    from.reader = ServerReader();
    from.askedRows = 0;
    PGconn *c = connection();
    QString text;
    const QByteArray statement = CursorRows::numberedStatement(rest, &text);
    // A page still asked for is taken first (a cursor goes on with its
    // rest whole only with none on its way).
    if (c && pipelined)
        pq::takeAfter(c);
    else if (c && pageAsked)
        while (PGresult *answer = pq::nextResult(c))
            PQclear(answer);
    const pq::Values values(rest.params, nullWhenEmptyValues(m_reader, text, rest.params));
    countSent();
    // The cursor's transaction ends first, in the same round trip: the rest
    // stands in none, so that once the server has sent it whole while the
    // list still takes its rows, no transaction stands idle on the
    // connection (which the server would end).
    const bool sent = c && PQenterPipelineMode(c) == 1
                      && PQsendQueryParams(c, "rollback", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1
                      && PQsendQueryParams(c, statement.constData(), values.count(), nullptr, values.data(),
                                           values.lengths(), values.formats(), 0)
                             == 1
                      && PQpipelineSync(c) == 1;
    if (!sent) {
        m_healthy = false;
        throw failed(nullptr);
    }
    t_rests.push_back(this);
}

void WholeRestReader::taken(PGresult *answer)
{
    pq::Result r(answer);
    PGconn *c = connection();
    const bool gone = !c || PQstatus(c) == CONNECTION_BAD;
    if (m_rollingBack) {
        // The cursor's rollback, then the rest's rows one a result as they
        // come.
        if (!r) {
            m_rollingBack = false;
            if (gone)
                cut();
            else
                PQsetSingleRowMode(c);
        } else if (!pq::succeeded(r.get())) {
            m_rollingBack = false;
            m_end = true;
            m_failed = true;
            m_error = std::move(r);
        }
        return;
    }
    if (!m_end) {
        if (!r) {
            // No end said: the connection went.
            cut();
            return;
        }
        switch (PQresultStatus(r.get())) {
        case PGRES_SINGLE_TUPLE:
        case PGRES_TUPLES_OK: {
            if (m_shape.columnCount() == 0 && PQnfields(r.get()) > 0)
                m_shape = pq::Rows::columnsOf(r.get());
            const bool last = PQresultStatus(r.get()) == PGRES_TUPLES_OK;
            // Where a row a result was not to be had, the rows come in one.
            if (!m_lettingGo && PQntuples(r.get()) > 0) {
                m_queued += PQntuples(r.get());
                m_arrived.push_back(std::move(r));
            }
            m_end = last;
            return;
        }
        default:
            m_end = true;
            m_failed = true;
            m_error = std::move(r);
            return;
        }
    }
    // After the rest's end: the end of its answers, then the pipeline's.
    if (!r) {
        if (gone)
            m_over = true;
        return;
    }
    if (PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC) {
        PQexitPipelineMode(c);
        m_over = true;
    }
}

void WholeRestReader::takeArrived()
{
    PGconn *c = connection();
    if (!m_healthy || !c || m_over)
        return;
    // What was read off the connection is taken first, and more read only
    // once none of it is left: read past an end the server gave the
    // connection, libpq would drop what it holds unread.
    for (bool readMore = true;; readMore = false) {
        while (!m_over && m_queued < kRowsTakenAhead && !PQisBusy(c))
            taken(PQgetResult(c));
        if (!readMore || m_over || m_queued >= kRowsTakenAhead)
            return;
        if (PQconsumeInput(c) == 0 || PQstatus(c) == CONNECTION_BAD) {
            // Said once the rows before are taken.
            if (!m_end)
                cut();
            return;
        }
    }
}

void WholeRestReader::takeNext()
{
    PGconn *c = connection();
    if (!c || PQstatus(c) == CONNECTION_BAD) {
        if (!m_end)
            cut();
        m_over = true;
        return;
    }
    taken(pq::nextResult(c));
}

DbError WholeRestReader::failed(const PGresult *r) { return listReadFailure(connection(), r, m_sql, m_healthy); }

WholeRestReader::~WholeRestReader()
{
    std::erase(t_rests, this);
    m_arrived.clear();
    PGconn *c = m_healthy ? connection() : nullptr;
    if (!c)
        return;
    // What has come already is read, to the rest's end where it is there;
    // what is still on its way is not waited for.
    m_lettingGo = true;
    for (int answers = 0; !m_over && answers < kAnswersReadWhenLetGo && PQstatus(c) == CONNECTION_OK;) {
        if (PQconsumeInput(c) == 0 || PQisBusy(c))
            break;
        while (!m_over && answers < kAnswersReadWhenLetGo && !PQisBusy(c)) {
            taken(PQgetResult(c));
            ++answers;
        }
    }
    if (!m_over || PQstatus(c) != CONNECTION_OK || PQpipelineStatus(c) != PQ_PIPELINE_OFF
        || PQtransactionStatus(c) != PQTRANS_IDLE) {
        dropConnection(c);
        return;
    }
    giveBackReader(std::move(m_reader), true);
}

} // namespace

std::unique_ptr<CursorReader> readWholeRest(CursorRows &cursor, const Statement &rest)
{
    return std::make_unique<WholeRestReader>(cursor, rest);
}

bool anyWholeRestAwaited()
{
    for (WholeRestReader *r : t_rests)
        if (r->awaited())
            return true;
    return false;
}

} // namespace db::server
