#pragma once
// The file's SQL as SQLite reads it: the dialect, and the functions of the
// SQL both engines read that the file lacks.

struct sqlite3;

namespace db {

class Dialect;

const Dialect &fileDialect();

// Added to each file connection as it opens (the server gets them with its
// schema): val(x), the number a text begins with as the file's cast to
// real reads it (none reading 0, Null staying Null); md5(x), the digest of
// a value's bytes in hexadecimal, as the server's.
void addFileFunctions(sqlite3 *handle);

} // namespace db
