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
        return m_pending || m_asking || m_making ? LookState::Asked : LookState::Idle;
    }

private:
    void fail()
    {
        m_link.reset();
        m_making.reset();
        m_asking = false;
        m_discard = false;
        m_pending.reset();
        m_answer.reset();
        m_failed = true;
    }

    void step()
    {
        // Another server chosen since: nothing of the old one is asked.
        if ((m_link || m_making) && m_conninfo != chosenServer()) {
            m_link.reset();
            m_making.reset();
            m_asking = false;
        }
        if (!m_link && !m_making) {
            if (!m_pending)
                return;
            m_conninfo = chosenServer();
            m_making = std::make_unique<ConnectionUnderWay>(m_conninfo);
            m_since.start();
        }
        if (m_making) {
            if (!m_making->done()) {
                if (m_since.elapsed() > kLookGivesUpMs)
                    fail();
                return;
            }
            m_link = m_making->take();
            m_making.reset();
            // Never blocking: a line that takes nothing more holds nothing here.
            if (!m_link || PQsetnonblocking(m_link.get(), 1) != 0) {
                fail();
                return;
            }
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
            // Refused by the server: the connection stays for the next.
            m_failed = true;
            return true;
        }
        m_answer = std::move(answer);
        return true;
    }

    QString m_conninfo;
    std::unique_ptr<ConnectionUnderWay> m_making;
    Link m_link;
    std::optional<Statement> m_pending;
    bool m_asking = false;
    bool m_discard = false;
    std::optional<RowArray> m_answer;
    bool m_failed = false;
    QElapsedTimer m_since;
};

} // namespace

std::unique_ptr<LookChannel> openServerLook() { return std::make_unique<ServerLook>(); }

Statement outcomeOf(qint64 xid, const QString &table, const QString &keyColumn)
{
    // A row keeps the number of the transaction that wrote it (xmin, the
    // low 32 bits of the transaction's number) until a later write replaces it.
    const QString keys =
        table.isEmpty() || keyColumn.isEmpty()
            ? QStringLiteral("null")
            : QStringLiteral("(select string_agg(t.\"%2\"::text, chr(9) order by t.\"%2\") from \"%1\" t "
                             "where t.xmin = ?::text::xid)")
                  .arg(table, keyColumn);
    Statement s{QStringLiteral("select txid_status(?::bigint), %1").arg(keys), {QString::number(xid)}};
    if (keys != QLatin1String("null"))
        s.params << QString::number(xid & 0xffffffffLL);
    return s;
}

} // namespace db::server
