#pragma once
// Start-up work on a thread of its own while the program goes on.

#include <functional>

namespace db {

// Runs `prepare` (the schema's check at start-up) on a thread of its own
// while this thread goes on, so that waiting for the server (or the file)
// overlaps this thread's work. This thread's next Connection, or
// waitForPrepared(), waits for it first; on the server the connection it
// opened becomes this thread's. Its DbError is thrown there.
void prepareAhead(std::function<void()> prepare);
// Waits for the work this thread started with prepareAhead, if any,
// showing meanwhile what that work waits for as this thread's own wait
// (waits.h: its seconds, and the give-up where it may be given up);
// throws its DbError.
void waitForPrepared();

} // namespace db
