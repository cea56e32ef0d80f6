#pragma once
// The server's side of a wait (waits.h decides how the wait goes): waiting
// for the answer on a connection while asking, on a connection of this
// thread's own kept for it and opened without blocking, what the server
// says that connection's backend waits for: nothing (the server has not
// answered yet), another session's lock, or a lock of a session that
// holds a maintenance tool's mark. Used by libpq.h's calls only.

#include <libpq-fe.h>

#include <memory>

#include "platform/db/driver.h"

namespace db::server {

// The answer awaited on `c` watched without blocking, for a list that reads
// on while the window answers: step() now and then tells what the wait
// means by now, asking the server (as awaitAnswer does) what `c`'s backend
// waits for; heard() whenever something came on `c`. Nothing is shown and
// nothing cancelled: the list decides.
class AnswerWatch {
public:
    explicit AnswerWatch(PGconn *c);
    ~AnswerWatch();
    AnswerWatch(const AnswerWatch &) = delete;
    AnswerWatch &operator=(const AnswerWatch &) = delete;
    void heard();
    AwaitedAnswer step();

private:
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};

// What has come on `c` taken without waiting, heard by `watch` (if any).
void takeArrivedInput(PGconn *c, AnswerWatch *watch);
// A list's look at its answer: while it waits for the server, `watch`
// (made on first need, dropped once nothing is awaited) says what it means.
AwaitedAnswer watchAnswer(std::unique_ptr<AnswerWatch> &watch, bool awaited, PGconn *c);

// Reads what comes on `c` until an answer can be taken without blocking;
// a wait the program ends is cancelled on the server (its answer is then
// the refusal), and `c` dropped where the cancel and the answer have not
// both come within two seconds. Returns at once when `c` is gone.
void awaitAnswer(PGconn *c);

// Closes this thread's connection for looks.
void closeLookConnection();

} // namespace db::server
