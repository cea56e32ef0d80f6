#pragma once
// The file's maintenance: the compaction (its reorganise), the backup copy
// and the rewrite of the database file (the conversion, the repair). What
// rewrites the live file does so under the writer exclusion of
// exclusive_lock.h: a new file of this run's own is written beside it and
// checked, and only then do its pages go into the live file, in one
// transaction of the live file's journal. No step ever deletes the last
// good copy: a failure, a cancel or a crash leaves the old content or the
// new, never a mixture.

#include <QString>

#include <functional>

#include "platform/db/connection.h"
#include "platform/db/maintenance.h"

namespace db {

// Compacts the live file: VACUUM INTO a file beside it, integrity check,
// then its pages into the live file. Busy when other workstations keep the
// file for longer than `waitMs`.
MaintenanceResult compactDatabase(const QString &file, const ProgressFn &progress = {},
                                  int waitMs = kBusyTimeoutMs);

// A compacted copy of the live file at `target`: written beside the target,
// checked, flushed with its folder and renamed over it, so an earlier file
// of that name stays whole until the new one is in place. The live file
// itself is never a target.
MaintenanceResult writeBackupCopy(const QString &file, const QString &target, const ProgressFn &progress = {});

// Rewrites the live file with new content. `fill` is given a new file that
// holds the live file's tables, indexes and views without rows; it writes
// into it through connections of its own and returns false when the user
// stopped it (a DbError when it failed). The live file's triggers are added
// after it, the file is checked and put in. The writer exclusion is held
// from before the new file is made until it is in.
using FillFn = std::function<bool(const QString &newFile)>;
MaintenanceResult rewriteDatabase(const QString &file, const FillFn &fill, const ProgressFn &progress = {},
                                  int waitMs = kBusyTimeoutMs);

// The same file, by its identity on the disk (links and other spellings of
// the path included); false when either does not exist.
bool isSameFile(const QString &a, const QString &b);

// A backup file at `target` written by `write` into a new file of this
// run's own beside it (its path given), then checked, flushed and renamed
// over the target, as writeBackupCopy puts its copy in place.
MaintenanceResult writeBackupFile(const QString &target, const ProgressFn &progress,
                                  const std::function<MaintenanceResult(const QString &scratch)> &write);

namespace file {

// The mark a maintenance tool holds on the file while it runs (waits.h): a
// shared lock on a file beside the database, which the system lets go with
// the process however it ends, the tool's name inside. The descriptor
// holding it (-1: none could be taken).
int holdMaintenanceMark(const QString &tool);
void releaseMaintenanceMark(int held);
// The tool whose mark another holds now ("?" when its name is not known);
// empty when none.
QString maintenanceMarked();

} // namespace file

} // namespace db
