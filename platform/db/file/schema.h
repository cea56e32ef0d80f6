#pragma once
// The program's schema in a database file: made whole in a new file, and
// a file of an earlier build brought up to date (schema.h says what).

#include <QString>

struct sqlite3;

namespace db::file {

// Brings `file` to the schema of `text` as the program of `generation`:
// refused (DbError) where a program of a later generation brought it
// further, and then left as it is.
bool ensureSchema(const QString &file, const QString &text, int generation);

// The schema generation a file records, kept in its header's application
// id (0 where none is kept), and the id that records one.
int generationOf(int applicationId);
int applicationIdOf(int generation);
bool recordsGeneration(int applicationId);
// The generation of the file an open connection holds.
int storedGeneration(sqlite3 *handle);
// The generation this thread's program runs as: db::kSchemaGeneration, but
// while the schema runner runs as another's.
int programGeneration();

} // namespace db::file
