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
    Look();
    ~Look();
    Look(const Look &) = delete;
    Look &operator=(const Look &) = delete;
    // Asks `s`; the answer to a question still on its way is let go.
    void ask(const Statement &s);
    // What has come by now, never waiting: Answered once with its rows in
    // `rows`, Failed once where it gave up or was refused, Asked while on
    // its way, Idle with nothing asked.
    LookState take(RowArray *rows = nullptr);
    // A question is on its way.
    bool asking() const { return m_asking; }

private:
    std::unique_ptr<LookChannel> m_channel;
    bool m_asking = false;
};

// What became of a write transaction whose commit's answer the line lost.
enum class CommitOutcome { Unknown, Committed, NotCommitted };

// Looks, without waiting, at what became of write transaction `xid`
// (DbError::unsettledTransaction) and, once committed, at the keys of the
// rows of `table` it wrote, by `keyColumn`.
class OutcomeLook {
public:
    OutcomeLook(qint64 xid, const QString &table = QString(), const QString &keyColumn = QString());
    // Takes what came and asks again when nothing is on its way: Unknown
    // until the server has said.
    CommitOutcome step();
    // Once Committed: the keys written (one changed since by another write
    // is not among them).
    const QStringList &keysWritten() const { return m_keys; }
    // How many looks failed in a row (the line still down).
    int failures() const { return m_failures; }

private:
    Statement m_question;
    Look m_look;
    QStringList m_keys;
    int m_failures = 0;
};

} // namespace db
