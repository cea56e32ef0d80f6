#pragma once
// An older Microsoft Access (Jet) file read through mdbtools, as
// old_database.h reads any older file.

#include <QString>

#include <memory>

#include "platform/db/old_database.h"

namespace db {

// Throws DbError when mdbtools cannot read it.
std::unique_ptr<OldDatabase> openJetDatabase(const QString &path);

} // namespace db
