#pragma once
// The maintenance of the database the program works on, whichever engine
// holds it: the reorganise, the backup into a database file of the
// program's own, and the replacement of the whole content (the conversion).
// On the file these are the compaction, the backup copy and the rewrite of
// compaction.h; on a server the same steps as the server does them. The
// tools above this folder call these and never ask which engine it is.

#include <QString>

#include <functional>

#include "platform/db/compaction.h"
#include "platform/db/db.h"
#include "platform/db/progress.h"

namespace db {

// The file compacted (compactDatabase); on a server every table vacuumed,
// its statistics renewed and its indexes rebuilt (as the compaction
// rebuilds the file's), table by table, while writers wait.
MaintenanceResult reorganiseDatabase(const ProgressFn &progress = {});

// A database file at `target` holding the database as it stood at one
// moment: the file's compacted copy (writeBackupCopy); from a server, a
// new file of the program's schema filled in one read-only snapshot of the
// server, so a backup from either engine opens in the program and converts
// back. An earlier file of that name stays whole until the new one is in.
MaintenanceResult backupDatabase(const QString &target, const ProgressFn &progress = {});

// Replaces the whole content. `fill` is given a connection on which every
// table of the database stands empty (the same names and columns) and
// writes the new rows through it, returning false when the user stopped
// it (a DbError when it failed). Only once it has returned true does the
// new content replace the old, in one step, with writers waiting from the
// start: stopped, failed or killed, the database keeps its old content.
// On the file the fill runs inside a transaction of its own; on a server
// inside the one that replaces the content.
using ContentFillFn = std::function<bool(Connection &target)>;
MaintenanceResult replaceContent(const ContentFillFn &fill, const ProgressFn &progress = {});

// Whether `path` is the database file the program works on (never so on a
// server: the data folder's file is then free to read).
bool isWorkingDatabaseFile(const QString &path);

// What the repair of a damaged file tells a user whose data is on a server.
QString serverRepairText();

} // namespace db
