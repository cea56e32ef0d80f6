#pragma once
// The file's connections: opened with the engine set as the program needs
// it, the last ones an action let go kept for the next, and the busy
// handler that makes a writer wait for another workstation's lock.

#include <QSqlDatabase>
#include <QString>

#include <optional>

#include "platform/db/connection.h"

namespace db::file {

// A connection to a file as a Connection takes it.
struct OpenedFile {
    QString name;
    QSqlDatabase db;
    std::optional<FileIdentity> identity;
};

// A kept connection to `path` as it is now, if one is idle.
std::optional<OpenedFile> takeIdle(const QString &path);
// A new connection to `path`; throws DbError.
OpenedFile openFile(const QString &path);

// Which file a path names now.
std::optional<FileIdentity> identityOf(const QString &file);

// Keeps a connection to the data folder's file open for the next action,
// when it is as a new one would be; false when it is to be closed.
bool keepIdle(QSqlDatabase &db, const QString &name, const std::optional<FileIdentity> &identity);
// How many are kept, and closing them.
int idleConnections();
void closeIdleConnections();

// The busy handler of every connection: waits up to kBusyTimeoutMs, behind
// another workstation's maintenance for as long as it runs.
int waitForLock(void *handle, int count);

} // namespace db::file
