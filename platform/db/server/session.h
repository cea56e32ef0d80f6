#pragma once
// This thread's server session, which every Connection of the thread uses,
// kept open from action to action.

#include <QHash>
#include <QList>
#include <QString>

#include <libpq-fe.h>

#include "platform/db/connection.h"
#include "platform/db/server/connect.h"

namespace db {

// This thread's server connection, kept open from action to action. What
// the server holds per session is kept here, shared by every Connection of
// the thread: whether a write transaction is open and whether a statement
// in it failed. Every field is the session's: it is closed by starting
// anew and handed to another thread whole, so a field added here goes
// along with no list to update.
struct ServerSession {
    QString conninfo;
    QString name;
    server::Link link;
    bool lost = false;
    int transactions = 0;
    bool aborted = false;
    // The open write transaction's number, to ask the server what became of
    // it when the connection is lost at its commit.
    qint64 xid = 0;
    // Per statement, which of its values go as Null when empty (the server
    // takes no text for them).
    QHash<QString, QList<bool>> nullWhenEmpty;
    // Per type an extension made (citext), whether it is text.
    QHash<Oid, bool> textTypes;
    // A statement sent unanswered (sendUnanswered) whose answer is still to
    // be read.
    bool unanswered = false;
    // The Connections of the thread on the session now.
    int users = 0;
    // The idle bound its transaction stands under where work lifted it for
    // its pauses; 0: the program's own.
    int idleBoundMs = 0;

    void close() { *this = ServerSession(); }
    bool operator==(const ServerSession &) const = default;
};
ServerSession &threadSession();

// The idle bound of the transaction open on `c` lifted (or lowered back)
// to `ms`, with `before` (its begin, say) in the same round trip, sent as a
// read; whether it was the program's own to change.
bool boundIdleTransaction(Connection &c, int ms, const QString &before = QString());

// Opens this thread's server session anew (the one before closed); a
// read may give its wait up. A refusal is said as what the call is, after
// the loss of the one before where it was lost.
void openSession(ServerSession &s);
// Reads, without blocking, what the server sent on `c` without being asked
// (a notice; its reason as it ended the session, which then reads gone).
void takeUnasked(PGconn *c);
// The session's connection is known to be gone without asking the server:
// libpq has found it broken, or the server closed it and said so on the
// socket (a restart, an administrator ending it) while it stood idle.
bool knownToBeGone(ServerSession &s);
// Between calls nothing is lost with a connection: one the server ended
// meanwhile (a restart) is opened again before anything is sent, unless a
// transaction or work stands on it. Whether that was so here (opened anew
// or found sound).
bool reopenIfGone(ServerSession &s);
// A write transaction about to begin holds nothing of the session yet: one
// found gone is opened anew, unless work stands on it.
void reopenBeforeBegin(ServerSession &s);
// A Connection on the server takes this thread's session: its name as it
// stands (a session found gone is opened anew by the first call).
QString enterSession();
// Sends `sql` unanswered (Connection's sendUnanswered).
void sendAhead(const QString &sql);
// A Connection on the server lets go of its thread's session.
void leaveSession();


// Once this program has found the chosen server database in its schema (or
// brought it there), each write transaction on it checks that no newer program
// has brought it further meanwhile: an older program goes on writing to a
// newer schema no longer than its next save.
void watchSchemaGeneration();
bool schemaGenerationWatched();

} // namespace db
