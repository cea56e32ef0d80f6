#pragma once
// The server's side of a look (look.h): a connection of the look's own,
// made off the program's thread, a question sent on it without blocking
// and its answer read as it comes. Used by the server's driver only.

#include <QString>

#include <memory>

#include "platform/db/driver.h"

namespace db::server {

std::unique_ptr<LookChannel> openServerLook();

// What the driver answers for outcomeStatement.
Statement outcomeOf(qint64 xid, const QString &table, const QString &keyColumn);

} // namespace db::server
