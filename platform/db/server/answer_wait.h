#pragma once
// The server's side of a wait (waits.h decides how the wait goes): waiting
// for the answer on a connection while asking, on a connection of this
// thread's own kept for it and opened without blocking, what the server
// says that connection's backend waits for: nothing (the server has not
// answered yet), another session's lock, or a lock of a session that
// holds a maintenance tool's mark. Used by libpq.h's calls only.

#include <libpq-fe.h>

namespace db::server {

// Reads what comes on `c` until an answer can be taken without blocking;
// a wait the program ends is cancelled on the server (its answer is then
// the refusal), and `c` dropped where the cancel and the answer have not
// both come within two seconds. Returns at once when `c` is gone.
void awaitAnswer(PGconn *c);

// Closes this thread's connection for looks.
void closeLookConnection();

} // namespace db::server
