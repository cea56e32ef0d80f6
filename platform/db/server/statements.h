#pragma once
// Statements on this thread's server session through libpq: with their
// values bound in one round trip, an empty text sent as Null where the
// server takes no text, a write the caller's save handles inside a
// savepoint of its own, and a read run once more over a new connection
// when the old one went between actions.

#include <QList>
#include <QString>
#include <QVariantList>

#include "platform/db/connection.h"
#include "platform/db/server/libpq.h"
#include "platform/db/waits.h"

namespace db {

struct ServerReader;

namespace server {

// Runs one statement with bound values on the connection's server session
// through libpq, as Connection::exec runs it (a row-changing one inside a
// write transaction undoes itself alone when refused); throws DbError.
// Nothing is left pending on the connection. `call` says how it was called
// (a read: select, scalar, a range of rows; a write: exec, execute):
// whether it runs again after a lost connection is lost_connection.h's to
// say, never how its text looks.
// A read may ask for its results in binary (`format`).
pq::Result run(Connection &c, const QString &sql, const QVariantList &params, Call call,
               Refusal refusal = Refusal::EndsTheSave, pq::Format format = pq::Format::Text);

// Which of a statement's values go as Null when empty, asked of the server
// on a cursor's reader connection once per statement.
QList<bool> nullWhenEmptyValues(ServerReader &reader, const QString &statement, const QVariantList &params);

} // namespace server
} // namespace db
