#pragma once
// Which database the program works on: the data folder's file, or a server
// database (target.h says how a shop names one).

#include <QString>

#include "platform/db/target.h"

namespace db {

class Dialect;

// Where Marovel.db lives; set once at start-up (and per test). Chooses the
// file as the database.
void setDatabaseFile(const QString &path);
// The data folder's Marovel.db (the log and the working files live beside
// it, also when the data is on a server).
QString databaseFile();
// The database the program works on: the file, or a server database with
// the data folder's Marovel.db naming the folder. Closes the connections
// of the previous choice.
void useDatabase(const DatabaseChoice &choice);
DatabaseChoice currentDatabase();
Engine currentEngine();
// The dialect of the chosen engine.
const Dialect &currentDialect();
// Which database the program is on, for the status bar: the file's path,
// or the server database's name and host as the server reports them.
QString databaseDisplayText();

} // namespace db
