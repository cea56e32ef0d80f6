#pragma once
// How many statements this process has sent to the server. A file of its
// own: the benchmark and the tests read the count from outside the room,
// and every part of the server's room adds to it.

#include <QtGlobal>

namespace db {

// The statements sent to the server so far: the benchmark reads it around
// an operation. Each is a round trip of its own, but for a write inside a
// save: its savepoint, the write and the release (three) go together in
// one. A read or a write with values is one (libpq's unnamed statement,
// the values beside it), also when a caller walks its rows as a QSqlQuery
// (Connection::exec). Learning which values of a statement the server
// takes as no text (an empty value among them) costs two more, once per
// statement and session (and one for a type an extension made, once a
// session; a read in binary learns the same of its columns' types).
qint64 statementsSent();

void countSent(int statements = 1);

} // namespace db
