#pragma once
// The file engine through its own interface, for what the Qt driver does
// not expose (the lock, the file, the backup interface, progress
// callbacks), and the file system steps that put a database file in place.

#include <QString>
#include <QVariantList>

#include <vector>

struct sqlite3;
struct sqlite3_file;

namespace db {

// A connection of the engine's own interface, for what the Qt driver does
// not expose: the lock, the file, the backup interface, progress callbacks.
class RawConnection {
public:
    RawConnection(const QString &file, int flags);
    ~RawConnection();
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    void close();
    bool isOpen() const;
    sqlite3 *handle() const { return m_h; }
    QString error() const;

    // The result code of a statement without bound values; logged on failure.
    int exec(const QString &sql);
    QString lastError() const { return m_error; }

    // The rows of a query, integers as numbers and the rest as text (small
    // results only).
    std::vector<QVariantList> rows(const QString &sql);

    // "ok", or the engine's first findings.
    QString integrityCheck();

    sqlite3_file *file();

private:
    sqlite3 *m_h = nullptr;
    int m_rc = 0;
    QString m_error;
};

// Flushes a file (or a folder's entries) to the disk.
bool syncPath(const QString &path, bool folder);
// The database file and the engine's files beside it.
void removeDatabaseFiles(const QString &file);

} // namespace db
