#pragma once
// DbErrors made from what an engine or its driver reports, each logged.

#include <QSqlError>
#include <QString>

#include "platform/db/db_error.h"
#include "platform/db/target.h"

namespace db {

// A statement's failure as Qt's driver reports it (or libpq, in the same
// form), logged: the server's errors read as the file's where the program
// tells them apart.
DbError errorFrom(const QSqlError &e, const QString &statement, Engine engine = Engine::File);
// A wait for the writers' turn that ran out or was given up, in the
// program's words (the engine's were logged).
DbError busyError(const QString &statement);
// A connection lost in the middle of a write transaction (or found lost):
// the server keeps nothing of it.
DbError lostError(const QString &serverText, const QString &statement);
// What a refused or failed connection means to the user, in the program's
// words, with the driver's text as the detail: nothing was done, and where
// the usual causes lie.
QString connectFailureText(const QString &conninfo, const QString &driverText);

} // namespace db
