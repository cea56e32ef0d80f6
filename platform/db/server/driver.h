#pragma once
// The server's driver (driver.h says what a driver answers): the database
// as a PostgreSQL server's, on this thread's session kept from action to
// action through libpq; and the program's SQL as the server reads it.

#include <QSqlError>
#include <QString>

class DbError;

namespace db {

class Connection;
class Driver;

const Driver &serverDriver();

// The Connection uses this thread's session as it stands now (opened anew
// since the Connection took it).
void useSessionConnection(Connection &c);

// The program's error for a failure the server reported (logged).
DbError serverError(const QSqlError &e, const QString &statement);

} // namespace db
