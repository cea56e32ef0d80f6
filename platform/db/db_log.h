#pragma once
// The log beside the database file: one warning line per database error.

#include <QString>

namespace db {

// Marovel.log in the data folder.
QString logFile();
// Writes one warning line: the time, the statement and the engine's text.
// Bound values are never written, so a password cannot reach the log.
void logError(const QString &statement, const QString &engineText, int nativeCode = 0);

} // namespace db
