#pragma once
// Connecting to the chosen server database through libpq, with every wait
// bounded and shown (waits.h).

#include <QString>

#include <libpq-fe.h>

#include "platform/db/db_error.h"
#include "platform/db/waits.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace db {

// What a refused or failed connection means to the user, in the program's
// words (the driver's text goes to the log; a setting the server refuses
// is followed by its report): nothing was done (a read:
// the data could not be read; anything else: nothing was saved), and where
// the usual causes lie. A server name that could not be looked up is said
// as such, never as the server's word; where the connection was opened
// anew after the one before was lost (`afterLoss`), that loss is said
// first. A server that answered and refused (asked for a password among
// them) is named as `answeredBy`, the host of the attempt, where given;
// one that could not be reached as the setting names its hosts. A value
// libpq refuses as malformed is the setting's fault, said as Marovel.conf's
// is, with where it stands (the setting, its service's section of
// pg_service.conf, a variable of the environment).
QString connectFailureText(const QString &conninfo, const QString &driverText, Call call = Call::Write,
                           bool afterLoss = false, const QString &answeredBy = QString());
// The error of such a connection (kNoConnection, the driver's text and the
// host that answered kept), and the same error said anew for `call`.
DbError refusedConnection(const QString &conninfo, const QString &driverText, Call call, bool afterLoss = false,
                          const QString &answeredBy = QString());
DbError refusedConnection(const DbError &refused, Call call, bool afterLoss = false);

} // namespace db

namespace db::server {

// How long the server lets a session of the program stand idle inside a
// transaction before it ends the session: the program never waits for a
// person inside one, so a workstation that froze or lost its cable
// mid-save holds the writers' lock no longer than this, well inside the
// others' wait (kBusyTimeoutMs).
constexpr int kIdleInTransactionMs = 10000;

// How long work that pauses between its statements inside its transaction
// (a backup writing a page to a slow disk, a conversion reading its
// source) may stand so: minutes, never for ever, so that a tool frozen
// there lets go of its snapshot and locks within that.
int longPauseMs();
void setLongPauseForTests(int ms);

// The statement that lifts (or lowers) this session's idle bound to `ms`
// for its transaction, where the bound is the program's own (one the
// database, its role or the setting gives stays): one row when it did.
QString idleBoundStatement(int ms);

struct Finish {
    void operator()(PGconn *c) const;
};
// A server connection of the program's own, closed when it goes.
using Link = std::unique_ptr<PGconn, Finish>;

// A new connection with the connection text `conninfo`; throws DbError
// when the server refuses or cannot be reached within connect_timeout. It
// is made off this thread, every host of the setting (libpq looks each
// host's name up as it goes to it, blocking for as long as the name server
// does not answer); this thread waits meanwhile as for the server
// (waits.h), a read's wait one that may be given up.
Link openServerConnection(const QString &conninfo);

// The program's server connections open now, in every thread.
int openLinks();

// A bound the program gives its server sessions (a server setting) where
// nobody else gave one.
struct SessionBound {
    QByteArray name;
    QByteArray value;
};
// The program's: an idle transaction (kIdleInTransactionMs), the server's
// keepalives towards a peer gone silent, its give-up on data the peer
// never acknowledges (a cable pulled while the server was sending), its
// check of a client gone during a long statement, and no JIT: a list is
// read a screen at a time, and compiling a costly plan before its first
// row takes tens of milliseconds, or hundreds, that no screen gets back.
const std::vector<SessionBound> &sessionBounds();

// A new connection with its session's bounds (`bounds`, as boundSession
// gives them), made on a thread of its own for a caller that does not wait
// for it (a look the clerk did not ask for): asked now and then whether it
// is done, then taken (null where it failed). Let go before it is done, it
// is closed once made.
class ConnectionUnderWay {
public:
    ConnectionUnderWay(const QString &conninfo, const std::vector<SessionBound> &bounds = sessionBounds());
    ~ConnectionUnderWay();
    ConnectionUnderWay(const ConnectionUnderWay &) = delete;
    ConnectionUnderWay &operator=(const ConnectionUnderWay &) = delete;
    bool done() const;
    Link take();

private:
    struct Making;
    std::shared_ptr<Making> m_making;
};

// Gives the new session `c` each of `bounds` whose value is still the
// server's default (the setting's options, the database's, its role's and
// the server's configuration win), each on its own: one the server refuses
// (a platform without the check, a value out of its range) is skipped and
// logged, never refusing the connection. Throws DbError only when the
// connection itself fails.
void boundSession(PGconn *c, const std::vector<SessionBound> &bounds = sessionBounds());

// The same bounds in one statement that needs no answer but its end, each
// still skipped where refused: for a connection that may not block.
QByteArray sessionBoundsStatement();

// Notices and warnings of the server on `c` go to the log rather than the
// terminal, and what it said as it ended the session outside any statement
// (its reason: a transaction left idle, an administrator, a shutdown) is
// kept for farewellOf.
void keepServerWords(PGconn *c);
struct Farewell {
    QString text;  // the server's own report
    QString code;  // its state code
};
// Notices and warnings of the server on `c` go to the log, nothing kept (a
// connection of the program's own that no call waits on).
void logServerWords(PGconn *c);
// What the server said as it ended `c`'s session, if it said anything.
Farewell farewellOf(PGconn *c);

// The connection text with what bounds every wait for a server that stops
// answering and names the program and the workstation to the server, each
// unless the setting (or its service, or the environment) gives its own.
QString withWaitBounds(const QString &conninfo);

} // namespace db::server
