#pragma once
// Connecting to the chosen server database through libpq, with every wait
// bounded and shown (waits.h).

#include <QString>

#include <libpq-fe.h>

#include <memory>

namespace db {

// What a refused or failed connection means to the user, in the program's
// words, with the driver's text as the detail: nothing was done, and where
// the usual causes lie.
QString connectFailureText(const QString &conninfo, const QString &driverText);

} // namespace db

namespace db::server {

// How long the server lets a session of the program stand idle inside a
// transaction before it ends the session: the program never waits for a
// person inside one, so a workstation that froze or lost its cable
// mid-save holds the writers' lock no longer than this, well inside the
// others' wait (kBusyTimeoutMs).
constexpr int kIdleInTransactionMs = 10000;

struct Finish {
    void operator()(PGconn *c) const;
};
// A server connection of the program's own, closed when it goes.
using Link = std::unique_ptr<PGconn, Finish>;

// A new connection with the connection text `conninfo`; throws DbError
// when the server refuses or cannot be reached within connect_timeout.
Link openServerConnection(const QString &conninfo);

// The program's server connections open now, in every thread.
int openLinks();

// Bounds the new session `c` on the server's side, in one statement: an
// idle transaction (kIdleInTransactionMs), the server's keepalives towards a
// peer gone silent and its check of a client gone during a long statement,
// each unless the setting, the database, its role or the server's own
// configuration gives its own; and a writer's wait for a lock
// (kBusyTimeoutMs) where `writer`. Throws DbError.
void boundSession(PGconn *c, bool writer);

} // namespace db::server
