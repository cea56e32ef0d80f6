#pragma once
// The program's schema on a server database: made whole in an empty one, an
// older one upgraded in place under the writers' lock (keeping what the
// shop made itself), a newer one refused (schema.h says what).

#include <QString>

namespace db::server {

bool ensureSchema(const QString &script, const QString &serverScript, int generation);

} // namespace db::server
