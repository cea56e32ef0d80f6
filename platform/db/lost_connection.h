#pragma once
// What a lost server connection means for the call that met it: the one
// place that decides, knowing what the session held. The server's room
// asks it and acts on the answer (the file has no connection to lose).
//
// A read outside a save runs once more on a new connection, silently; a
// statement of a save ends the save, which the server rolled back; a write
// of its own may have been made before the connection went; work that
// stands on the session itself (a read snapshot, a cursor declared in it, a
// lock the session holds) is never sent again on another session, and ends
// in the program's words naming it.

#include <QString>

#include "platform/db/waits.h"

class DbError;

namespace db {

// Work that stands on this thread's server session and would not stand on
// another. While one lives, a call that loses the connection is not sent
// again, and the session is not opened anew between the work's calls: the
// work ends, named as the user knows it (`work`: 資料備份, 資料重整, …).
class SessionWork {
public:
    explicit SessionWork(const QString &work);
    ~SessionWork();
    SessionWork(const SessionWork &) = delete;
    SessionWork &operator=(const SessionWork &) = delete;
    // Whether this thread has any; the name of the outermost.
    static bool any();
    static QString outermost();
};

// Whether this thread's session, found gone between calls (a restart, an
// administrator), is opened anew before the next: outside a save and
// outside work that stood on it.
bool opensAnewBetweenCalls();

// Whether a call whose connection was lost runs once more on a new one:
// a read, outside a save, outside work of the session's, not inside a
// transaction the session had open when the call was sent, and not ended
// by the program (given up, or the server found silent).
bool runsAgainAfterLoss(Call call, bool sessionInTransaction);

// What the user reads of a call whose connection was lost and that does
// not run again, in the program's words (a read given up: that it was);
// the server's reason is said in them where the program knows it, its own
// report (`serverText`) kept for the log.
DbError lossError(Call call, const QString &serverText, const QString &statement);

// The message of a read whose connection was lost.
QString readLostText();

// What became of write transaction `xid` whose connection was lost at its
// commit, asked of the server on another connection (the old session may
// still be finishing it for a while): returns when it was committed,
// throws the program's words otherwise (nothing saved, or not known).
void settleLostCommit(qint64 xid, const DbError &lost);

} // namespace db
