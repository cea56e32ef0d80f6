#pragma once
// The program's schema in a database file: made whole in a new file, and
// a file of an earlier build brought up to date (schema.h says what).

#include <QString>

namespace db::file {

bool ensureSchema(const QString &file);

} // namespace db::file
