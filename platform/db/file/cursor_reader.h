#pragma once
// A list's rows on the file (cursor.h): its statement stepped forward on a
// connection of its own, a page at a time.

#include <memory>

#include "platform/db/driver.h"
#include "platform/db/statement.h"

namespace db::file {

// The statement prepared and bound; throws DbError.
std::unique_ptr<CursorReader> openCursor(const Statement &list);

} // namespace db::file
