#pragma once
// Work the clerk did not ask for (a poll of what another window stores,
// what became of a save whose commit's answer the line lost): a read sent
// without waiting and taken on a later call, so that the window's thread
// is never held for it and no wait is ever shown. On the server it goes
// over a connection of its own, never the one the clerk's calls use: a
// line that does not answer costs the look only that connection, let go
// after kLookGivesUpMs; the clerk's next call finds its own as it was. On
// the file it is read when asked, giving way to another's write.

#include <QString>
#include <QStringList>

#include <memory>

#include "platform/db/driver.h"
#include "platform/db/rowarray.h"
#include "platform/db/statement.h"
#include "platform/db/waits.h"

namespace db {

// How long a look waits for a connection or an answer before it gives up.
constexpr int kLookGivesUpMs = kServerSilentMs;

class Look {
public:
    // While no connection is made, another is tried every
    // `newAttemptEveryMs` beside those still under way (each given up after
    // kLookGivesUpMs).
    explicit Look(int newAttemptEveryMs = kLookGivesUpMs);
    ~Look();
    Look(const Look &) = delete;
    Look &operator=(const Look &) = delete;
    // Asks `s`; the answer to a question still on its way is let go.
    void ask(const Statement &s);
    // What has come by now, never waiting: Answered once with its rows in
    // `rows`, Failed once where it gave up or the line failed, Refused once
    // where the server refused it, Asked while on its way, Idle with
    // nothing asked.
    LookState take(RowArray *rows = nullptr);
    // A question is on its way.
    bool asking() const { return m_asking; }

private:
    std::unique_ptr<LookChannel> m_channel;
    bool m_asking = false;
};

// What became of a write transaction whose commit's answer the line lost:
// Untellable where the server can no longer say (it has forgotten that
// transaction, or the setting now points at a server that never had it).
enum class CommitOutcome { Unknown, Committed, NotCommitted, Untellable };

// How often a look at a commit's outcome tries another connection while
// none is made: a line back is found within about a second, whatever an
// attempt made while it was down still waits for.
constexpr int kOutcomeNewAttemptEveryMs = 1000;

// Looks, without waiting, at what became of write transaction `xid`
// (DbError::unsettledTransaction). What it stored is not asked of the rows:
// the transaction told its records before its commit went out
// (DbError::writtenRecords).
class OutcomeLook {
public:
    explicit OutcomeLook(qint64 xid);
    // Takes what came and asks again when nothing is on its way: Unknown
    // until the server has said.
    CommitOutcome step();
    // A question (or its connection) on its way: its answer is worth
    // taking in a moment rather than at the next look.
    bool underWay() const { return m_look.asking(); }
    // How many looks failed in a row (the line still down).
    int failures() const { return m_failures; }

private:
    Statement m_question;
    Look m_look;
    int m_failures = 0;
};

} // namespace db
