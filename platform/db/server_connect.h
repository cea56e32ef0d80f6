#pragma once
// Connecting to the chosen server database through Qt's driver, with every
// wait bounded.

#include <QSqlDatabase>
#include <QString>

#include <libpq-fe.h>

namespace db::server {

// How long the server lets a session of the program stand idle inside a
// transaction before it ends the session: the program never waits for a
// person inside one, so a workstation that froze or lost its cable
// mid-save holds the writers' lock no longer than this, well inside the
// others' wait (kBusyTimeoutMs).
constexpr int kIdleInTransactionMs = 10000;

// A new connection to the chosen server database, named `name`, with the
// connection text `conninfo` (the chosen one, or it with settings added);
// throws DbError when the driver is missing or the server refuses.
QSqlDatabase openServerConnection(const QString &name, const QString &conninfo);

// Bounds the new session `c` on the server's side, in one statement: an
// idle transaction (kIdleInTransactionMs), the server's keepalives towards a
// peer gone silent and its check of a client gone during a long statement,
// each unless the setting, the database, its role or the server's own
// configuration gives its own; and a writer's wait for a lock
// (kBusyTimeoutMs) where `writer`. Throws DbError.
void boundSession(PGconn *c, bool writer);

} // namespace db::server
