#pragma once
// Which database the program works on. The embedded file in the data folder
// is the default; a shop whose computers share one PostgreSQL database
// names it as a libpq administrator expects: in the data folder's
// Marovel.conf
//     database=postgresql://host/dbname?sslmode=require
// (several hosts, tried in turn: postgresql://a:5481,b:5481/dbname), or
// libpq's own "host=a,b port=5481 dbname=..." text, or
//     service=NAME            (a section of pg_service.conf)
// and the variable MAROVEL_DATABASE, when set, overrides the file (tests and
// scripts). The password comes from ~/.pgpass or the service file, which
// libpq reads itself; a setting that carries one is refused, also inside a
// dbname that is itself connection text or an address.

#include <QString>

namespace db {

enum class Engine { File, Server };

struct DatabaseChoice {
    Engine engine = Engine::File;
    // The data folder's Marovel.db: the database itself on the file, the
    // folder of the log and working files on a server.
    QString file;
    // The server's libpq connection text ("host='h' dbname='d' ..."); no
    // password.
    QString conninfo;
    // Where that setting stands, in the program's words: Marovel.conf's
    // path, or the variable.
    QString place = {};
};

inline constexpr char kDatabaseSettingsFile[] = "Marovel.conf";
inline constexpr char kDatabaseVariable[] = "MAROVEL_DATABASE";

// The choice for a data folder: MAROVEL_DATABASE when set and not empty,
// else the "database" or "service" line of Marovel.conf, else the folder's
// Marovel.db. The value "file" names the file explicitly. Throws DbError
// when the setting cannot be read or holds a password, naming where it
// stands.
DatabaseChoice chooseDatabase(const QString &dataFolder);

// A setting the program cannot use, in its words: the fault, then where
// the setting stands where known (Marovel.conf, a variable, a section of
// pg_service.conf). Never the setting's text, which may hold a password.
QString settingFaultText(const QString &why, const QString &place = QString());
// The faults of the ports, wherever they are written.
QString portNumberFault();
QString portCountFault();

// A server setting as libpq connection text ("key='value' ..."): any form
// libpq reads (a postgresql:// or postgres:// address of one host or
// several, "service=NAME", libpq's own "key=value ..." text), read by
// libpq itself. Throws DbError as chooseDatabase does, also for what libpq
// would refuse only as it connects (a port that is no number from 1 to
// 65535).
QString serverConnectionText(const QString &setting);

// The chosen server's libpq connection text; empty on the file.
const QString &chosenServer();
// Where its setting stands (DatabaseChoice::place).
const QString &chosenServerPlace();

class Driver;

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
// The driver of the chosen engine.
const Driver &currentDriver();
// Which database the program is on, for the status bar: the file's path,
// or the server database's name and host as the server reports them.
QString databaseDisplayText();

} // namespace db
