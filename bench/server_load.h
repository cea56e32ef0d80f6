#pragma once
// The generated shop copied from its file into a server database in bulk,
// so the benchmark times the same shop on both engines.

#include <QString>

namespace bench {

// Gives the chosen server database, which must be empty, the program's
// schema and every row of `file` (each table by COPY, the triggers' own
// tables copied as they are, the row keys' sequences moved past the copied
// keys), then has the server gather its statistics. Returns the rows copied.
qint64 loadShopIntoServer(const QString &file, const QString &conninfo);

}  // namespace bench
