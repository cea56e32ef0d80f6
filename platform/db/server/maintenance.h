#pragma once
// The server's maintenance: the reorganise (every table vacuumed, its
// statistics renewed and its indexes rebuilt while writers wait), the
// backup into a database file of the program's own read in one snapshot,
// and the replacement of the whole content (the conversion) in one
// transaction. maintenance.h says what each does whichever engine holds
// the data.

#include <QString>

#include "platform/db/maintenance.h"

namespace db::server {

MaintenanceResult reorganise(const ProgressFn &progress);
MaintenanceResult backup(const QString &target, const ProgressFn &progress);
MaintenanceResult replaceContent(const ContentFillFn &fill, const ProgressFn &progress);

// The first key of the marks' advisory locks ("Maro").
constexpr int kMaintenanceClass = 0x4D61726F;

// The mark a maintenance tool holds on the server while it runs (waits.h):
// a shared advisory lock of the program's class on this thread's session,
// the tool's number as its second key (shared, so two workstations' tools
// never wait for each other).
void holdMaintenanceMark(int tool);
void releaseMaintenanceMark(int tool);
// The tool whose mark another session holds now, asked on a reader beside
// this thread's session (which may be waiting for the writers' turn); -1
// when none.
int maintenanceMarked();
// The statement reading the tool of each mark a session other than the
// one it runs on holds now (of `tool` alone where given): no row, none.
QString markedBeside(int tool = -1);

} // namespace db::server
