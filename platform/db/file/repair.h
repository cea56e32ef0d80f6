#pragma once
// The repair of a damaged database file: its pages read as far as they can
// be (page_recovery.h), the rows put into a new file of the program's
// schema, and that content put into the damaged file under the writer
// exclusion, the damaged file kept beside it (repair.h says what the user
// is told).

#include <QString>

#include "platform/db/repair.h"

namespace db::file {

// The engine's own check of a file; empty when it is sound.
QString checkIntegrity(const QString &file);

RepairReport repair(const QString &file);

} // namespace db::file
