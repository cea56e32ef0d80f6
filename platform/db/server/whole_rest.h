#pragma once
// A list's rest read whole on the server: once a list's cursor has handed
// out its first rows (cursor_rows.h), what the list reads on to its end is
// the list's statement run once more for the rows after those it holds
// (rows_after.h), planned for every one of them as the statement alone is,
// and its rows taken one at a time as the server sends them. A cursor is
// planned for its first rows and never shares its work among the server's
// parallel workers, and each page of it is made whole before it is sent;
// this is none of those. It runs on the cursor's own connection, sent with
// the end of the cursor's transaction in one round trip.

#include <memory>

#include "platform/db/driver.h"
#include "platform/db/statement.h"

namespace db::server {

struct CursorRows;

// `rest` read on `cursor`'s connection, which it takes over (the cursor
// holds none after it). Throws DbError.
std::unique_ptr<CursorReader> readWholeRest(CursorRows &cursor, const Statement &rest);

// Whether a rest of this thread awaits rows still on their way.
bool anyWholeRestAwaited();

} // namespace db::server
