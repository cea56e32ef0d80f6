#include "platform/db/server/look.h"

#include <QElapsedTimer>

#include <poll.h>

#include <optional>

#include "platform/db/database_setting.h"
#include "platform/db/look.h"
#include "platform/db/server/connect.h"
#include "platform/db/server/libpq.h"
#include "platform/db/server/reads.h"
#include "platform/db/server/statement_as_sent.h"

namespace db::server {

namespace {

class ServerLook final : public LookChannel {
public:
    explicit ServerLook(int newAttemptEveryMs) : m_newAttemptEveryMs(newAttemptEveryMs) {}

    void ask(const Statement &s) override
    {
        // An answer still on its way is read and let go before this one.
        m_discard = m_asking;
        m_pending = s;
        step();
    }

    LookState take(RowArray *rows) override
    {
        step();
        if (m_answer) {
            if (rows)
                *rows = std::move(*m_answer);
            m_answer.reset();
            return LookState::Answered;
        }
        if (std::exchange(m_failed, false))
            return LookState::Failed;
        if (std::exchange(m_refused, false))
            return LookState::Refused;
        return m_pending || m_asking || !m_making.empty() ? LookState::Asked : LookState::Idle;
    }

private:
    void fail()
    {
        m_link.reset();
        m_making.clear();
        m_asking = false;
        m_discard = false;
        m_pending.reset();
        m_answer.reset();
        m_failed = true;
    }

    void step()
    {
        // Another server chosen since: nothing of the old one is asked.
        if ((m_link || !m_making.empty()) && m_conninfo != chosenServer()) {
            m_link.reset();
            m_making.clear();
            m_asking = false;
        }
        if (!m_link) {
            if (m_making.empty() && !m_pending)
                return;
            if (m_making.empty())
                m_conninfo = chosenServer();
            if (!takeConnection())
                return;
        }
        PGconn *c = m_link.get();
        if (m_asking && !readAnswer(c))
            return;
        if (!m_asking && m_pending) {
            qsizetype marks = 0;
            const QByteArray sql = pq::numbered(statementAsSent(m_pending->sql, m_pending->params), &marks);
            const pq::Values values(m_pending->params, {});
            m_pending.reset();
            if (PQsendQueryParams(c, sql.constData(), values.count(), nullptr, values.data(), values.lengths(),
                                  values.formats(), 0)
                != 1) {
                fail();
                return;
            }
            m_asking = true;
            m_since.start();
        }
        if (m_asking && PQflush(c) < 0)
            fail();
    }

    // The first connection made among those under way; true once there is
    // one. While none is, another is tried every m_newAttemptEveryMs: one
    // made while the line was down may wait out its whole time-out after
    // the line is back (a pulled cable answers nothing, not even a refusal).
    bool takeConnection()
    {
        bool failed = false;
        for (auto it = m_making.begin(); it != m_making.end();) {
            if (it->connection->done()) {
                Link made = it->connection->take();
                it = m_making.erase(it);
                // Never blocking: a line that takes nothing more holds nothing here.
                if (made && PQsetnonblocking(made.get(), 1) == 0) {
                    m_link = std::move(made);
                    m_making.clear();
                    return true;
                }
                failed = true;
            } else if (it->since.elapsed() > kLookGivesUpMs) {
                // Left to finish on its own.
                it = m_making.erase(it);
                failed = true;
            } else {
                ++it;
            }
        }
        if (failed && m_making.empty()) {
            fail();
            return false;
        }
        if (m_pending && (m_making.empty() || m_making.back().since.elapsed() >= m_newAttemptEveryMs)) {
            Attempt a{std::make_unique<ConnectionUnderWay>(m_conninfo, lookBounds()), {}};
            a.since.start();
            m_making.push_back(std::move(a));
        }
        return false;
    }

    // Reads what came; false while the answer is still to come (or given up).
    bool readAnswer(PGconn *c)
    {
        if (PQflush(c) < 0) {
            fail();
            return false;
        }
        pollfd p{PQsocket(c), POLLIN, 0};
        if (::poll(&p, 1, 0) > 0 && PQconsumeInput(c) == 0) {
            fail();
            return false;
        }
        if (PQisBusy(c)) {
            if (m_since.elapsed() > kLookGivesUpMs)
                fail();
            return false;
        }
        std::optional<RowArray> answer;
        bool refused = false;
        while (PGresult *r = PQgetResult(c)) {
            pq::Result result(r);
            if (PQresultStatus(r) == PGRES_TUPLES_OK) {
                const Rows rows(std::move(result));
                RowArray out = noRowsOf(rows.names());
                server::take(rows, 0, -1, &out, nullptr);
                answer = std::move(out);
            } else if (PQresultStatus(r) != PGRES_COMMAND_OK) {
                refused = true;
            }
        }
        m_asking = false;
        if (std::exchange(m_discard, false))
            return true;
        if (refused || !answer) {
            // Refused by the server (a lock waited for too long among the
            // reasons): the connection stays for the next.
            m_refused = true;
            return true;
        }
        m_answer = std::move(answer);
        return true;
    }

    QString m_conninfo;
    struct Attempt {
        std::unique_ptr<ConnectionUnderWay> connection;
        QElapsedTimer since;
    };
    std::vector<Attempt> m_making;
    Link m_link;
    std::optional<Statement> m_pending;
    bool m_asking = false;
    bool m_discard = false;
    std::optional<RowArray> m_answer;
    bool m_failed = false;
    bool m_refused = false;
    int m_newAttemptEveryMs;
    QElapsedTimer m_since;

    // The program's session bounds, and a bound on a wait for a lock.
    static const std::vector<SessionBound> &lookBounds()
    {
        static const std::vector<SessionBound> bounds = [] {
            std::vector<SessionBound> b = sessionBounds();
            b.push_back({"lock_timeout", QByteArray::number(kLookLockWaitMs)});
            return b;
        }();
        return bounds;
    }
};

} // namespace

std::unique_ptr<LookChannel> openServerLook(int newAttemptEveryMs)
{
    return std::make_unique<ServerLook>(newAttemptEveryMs);
}

Statement outcomeOf(qint64 xid)
{
    // A number past the server's next is not one it gave (another server
    // answers where the setting now points): txid_status would refuse it.
    // One it no longer remembers comes back as null.
    const QString n = QString::number(xid);
    return {QStringLiteral("select case when ?::bigint >= txid_snapshot_xmax(txid_current_snapshot()) then 'future' "
                           "else coalesce(txid_status(?::bigint), 'forgotten') end"),
            {n, n}};
}

} // namespace db::server
