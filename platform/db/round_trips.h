#pragma once
// How many statements this process has sent to the server.

#include <QtGlobal>

namespace db {

// The statements sent to the server so far, each one round trip: the
// benchmark reads it around an operation. A statement with values costs
// three, as Qt's driver sends it (prepared, executed, let go); a write
// without rows to read, run again on the same connection, one.
qint64 statementsSent();

} // namespace db
