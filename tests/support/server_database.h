#pragma once
// Databases of their own on the server MAROVEL_DATABASE names, for tests
// that run there: each test gets a fresh one and drops it after.

#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "platform/db/connection.h"
#include "platform/db/database_setting.h"

// MAROVEL_DATABASE names a server: every test's data goes there.
bool onServer();

// A database of its own on the server, chosen (with `folder`'s Marovel.db
// naming the data folder) for the life of the object and dropped after.
// Empty, or a copy of the database named `copyOf`.
class ServerDatabase {
public:
    explicit ServerDatabase(const QString &folder, const QString &copyOf = QString());
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase &) = delete;
    ServerDatabase &operator=(const ServerDatabase &) = delete;
    const QString &name() const { return m_name; }
    // Its libpq connection text, for a program started on it.
    QString conninfo() const;

private:
    QString m_name;
    db::DatabaseChoice m_previous;
};

// Runs one statement on the server's own database the variable named when
// the tests began, outside every test's database: for what outlives one
// (a tablespace). Throws DbError.
void serverAdminExecute(const QString &sql);

// The server database holding this build's whole schema, made once per
// server (under a lock, so test processes started together make it once)
// and copied for every test: copying is far quicker than running the
// schema. Named by a hash of the schema as the server reads it. Throws
// DbError when the schema cannot be made.
QString serverSchemaTemplate();

// A database as a build of schema generation `generation` made it (the
// schema texts kept for it under fixtures/server-schema), on the server the
// tests run on or in a file of its own, for the life of the object; not yet
// brought up to date.
class DatabaseOfGeneration {
public:
    explicit DatabaseOfGeneration(int generation);
    ~DatabaseOfGeneration();
    DatabaseOfGeneration(const DatabaseOfGeneration &) = delete;
    DatabaseOfGeneration &operator=(const DatabaseOfGeneration &) = delete;
    // Whether it was made.
    bool made() const { return m_made; }
    std::unique_ptr<db::Connection> connect() const;
    // Brought up to date as a start of this build does: what
    // db::ensureServerDatabase or db::ensureDatabase answers.
    bool upgrade() const;

private:
    QTemporaryDir m_folder;
    QString m_file;
    std::unique_ptr<ServerDatabase> m_server;
    bool m_made = false;
};
