#pragma once
// This thread's spare server connections for cursors (the session beside
// them is session.h's).

#include <QHash>
#include <QList>
#include <QString>

#include <libpq-fe.h>

#include "platform/db/server/connect.h"

namespace db {

// This thread's spare server connections for cursors. A cursor reads in a
// read-only transaction of its own beside the connection every action
// uses (which may open a write transaction meanwhile); the connection then
// waits here for the next cursor, in no transaction.
struct ServerReader {
    QString conninfo;
    QString name;
    server::Link link;
    // The last cursor's rollback was sent and its answer is still to be
    // read: a cursor does not wait for it as it lets go.
    bool rollingBack = false;
    // …behind a page asked before it that had not come, which the server
    // may take long to make: no list waits for that.
    bool pageAhead = false;
    void close() { link.reset(); }
};

// As the session's, for this thread's readers of one server: per statement,
// which values go as Null when empty; per type an extension made, whether
// it is text. The server answers alike on each of its connections, so a
// statement is described once, not once a reader. Forgotten with the spare
// readers.
struct ReaderTypes {
    QHash<QString, QList<bool>> nullWhenEmpty;
    QHash<Oid, bool> textTypes;
};
ReaderTypes &readerTypes(const QString &conninfo);

// A reader for a cursor: a spare one, else a new one.
ServerReader takeReader();
// A new one.
ServerReader newReader();
// Back among the spare ones, unless it is not to be used again.
void giveBackReader(ServerReader r, bool healthy);
int spareReaders();
void closeSpareReaders();

namespace server {

// What the server says of transaction `xid` ("committed", "aborted", "in
// progress"), asked on a reader: the session that ran it may be gone.
// Throws DbError when it cannot be asked.
QString transactionStatus(qint64 xid);

} // namespace server

} // namespace db
