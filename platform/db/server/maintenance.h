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

} // namespace db::server
