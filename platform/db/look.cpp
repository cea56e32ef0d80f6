#include "platform/db/look.h"

#include <optional>

#include "platform/db/connection.h"
#include "platform/db/database_setting.h"
#include "platform/db/db_error.h"
#include "platform/db/single_statements.h"

namespace db {

namespace {

// Read when asked: nothing of a local file is worth a thread. It gives way
// to another's write rather than wait for it, and never runs inside a
// call of this thread's own (an event a wait let through).
class ReadAtOnce final : public LookChannel {
public:
    void ask(const Statement &s) override
    {
        m_rows.reset();
        m_failed = false;
        try {
            const BackgroundCall background;
            const GivesWay givesWay;
            m_rows = select(s.sql, s.params);
        } catch (const DbError &) {
            m_failed = true;
        }
    }

    LookState take(RowArray *rows) override
    {
        if (m_rows) {
            if (rows)
                *rows = std::move(*m_rows);
            m_rows.reset();
            return LookState::Answered;
        }
        if (std::exchange(m_failed, false))
            return LookState::Failed;
        return LookState::Idle;
    }

private:
    std::optional<RowArray> m_rows;
    bool m_failed = false;
};

} // namespace

std::unique_ptr<LookChannel> Driver::openLook(int) const { return std::make_unique<ReadAtOnce>(); }

Statement Driver::outcomeStatement(qint64) const { return {}; }

Look::Look(int newAttemptEveryMs) : m_channel(currentDriver().openLook(newAttemptEveryMs)) {}

Look::~Look() = default;

void Look::ask(const Statement &s)
{
    m_asking = true;
    m_channel->ask(s);
}

LookState Look::take(RowArray *rows)
{
    const LookState state = m_channel->take(rows);
    if (state != LookState::Asked)
        m_asking = false;
    return state;
}

OutcomeLook::OutcomeLook(qint64 xid)
    : m_question(currentDriver().outcomeStatement(xid)), m_look(kOutcomeNewAttemptEveryMs)
{
}

CommitOutcome OutcomeLook::step()
{
    if (m_question.sql.isEmpty())
        return CommitOutcome::Unknown;
    RowArray rows;
    switch (m_look.take(&rows)) {
    case LookState::Asked: return CommitOutcome::Unknown;
    case LookState::Failed:
    case LookState::Refused: ++m_failures; break;
    case LookState::Answered: {
        m_failures = 0;
        const QString state = rows.rowCount() == 1 ? rows.text(0, 0) : QString();
        if (state == QLatin1String("committed"))
            return CommitOutcome::Committed;
        if (state == QLatin1String("aborted"))
            return CommitOutcome::NotCommitted;
        if (state == QLatin1String("forgotten") || state == QLatin1String("future"))
            return CommitOutcome::Untellable;
        // Still in progress (its session finishing it): asked again.
        break;
    }
    case LookState::Idle: break;
    }
    m_look.ask(m_question);
    return CommitOutcome::Unknown;
}

} // namespace db
