#pragma once
// The server's side of a look (look.h): a connection of the look's own,
// made off the program's thread, a question sent on it without blocking
// and its answer read as it comes. Used by the server's driver only.

#include <QString>

#include <memory>

#include "platform/db/driver.h"

namespace db::server {

std::unique_ptr<LookChannel> openServerLook(int newAttemptEveryMs);

// What the driver answers for outcomeStatement.
Statement outcomeOf(qint64 xid);

// How long a look's question waits for a lock before its session ends the
// wait (where nobody set the session's lock_timeout): behind another
// workstation's work the look keeps its one connection, and at most one of
// its statements waits at the server.
constexpr int kLookLockWaitMs = 2000;

} // namespace db::server
