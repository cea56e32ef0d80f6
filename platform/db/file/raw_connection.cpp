/*
 * Runs SQL on a database file through SQLite's C interface and turns rows and result codes into Qt
 * values. The constructor stores the open result beside the handle, and the other methods work on
 * that one handle until it is closed. Failures in exec() and rows() leave their text in m_error,
 * and a later success does not reset it. The free functions at the end work on paths alone and
 * need no connection.
 */
#include "platform/db/file/raw_connection.h"
#include "platform/db/file/driver.h"

#include <QFile>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"

namespace db {

RawConnection::RawConnection(const QString &file, int flags)
{
    // SQLite usually returns a handle even when opening fails, so it is kept for error() to read
    // and still has to be closed.
    m_rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_h, flags, nullptr);
    if (m_h) {
        sqlite3_busy_timeout(m_h, kBusyTimeoutMs);
        sqlite3_extended_result_codes(m_h, 1);
    }
}

RawConnection::~RawConnection() { close(); }

void RawConnection::close()
{
    if (m_h)
        sqlite3_close_v2(m_h);
    // Clearing the handle makes a second close(), such as the destructor's, do nothing.
    m_h = nullptr;
}

bool RawConnection::isOpen() const { return m_h && m_rc == SQLITE_OK; }

QString RawConnection::error() const
{
    return m_h ? fileErrorText(sqlite3_extended_errcode(m_h), QString::fromUtf8(sqlite3_errmsg(m_h)))
               : QStringLiteral("out of memory");
}

int RawConnection::exec(const QString &sql)
{
    char *msg = nullptr;
    const int rc = sqlite3_exec(m_h, sql.toUtf8().constData(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(msg ? msg : sqlite3_errstr(rc));
        logError(sql, text, rc);
        m_error = fileErrorText(sqlite3_extended_errcode(m_h), text);
    }
    sqlite3_free(msg);
    return rc;
}

std::vector<QVariantList> RawConnection::rows(const QString &sql)
{
    std::vector<QVariantList> out;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_h, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        m_error = error();
        return out;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL: row << QVariant(); break;
            case SQLITE_INTEGER: row << QVariant(qint64(sqlite3_column_int64(st, i))); break;
            // Reals and blobs also land here: SQLite converts a real to text, while a blob's bytes
            // are read as UTF-8.
            default:
                row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                                         sqlite3_column_bytes(st, i));
            }
        }
        out.push_back(row);
    }
    // The loop also ends on an error, so rows read before it are still returned and only m_error
    // tells of the failure.
    if (rc != SQLITE_DONE)
        m_error = error();
    sqlite3_finalize(st);
    return out;
}

QString RawConnection::integrityCheck()
{
    const auto check = rows(QStringLiteral("PRAGMA integrity_check"));
    if (check.size() == 1 && check[0].value(0).toString() == QLatin1String("ok"))
        return QStringLiteral("ok");
    // No rows at all means the check itself could not run.
    if (check.empty())
        return m_error.isEmpty() ? QStringLiteral("database disk image is malformed") : m_error;
    return check[0].value(0).toString();
}

sqlite3_file *RawConnection::file()
{
    sqlite3_file *f = nullptr;
    if (sqlite3_file_control(m_h, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK)
        return nullptr;
    // SQLite leaves pMethods null when no real file is open behind the database.
    return f && f->pMethods ? f : nullptr;
}

bool syncPath(const QString &path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), folder ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void removeDatabaseFiles(const QString &file)
{
    // A leftover journal or WAL could be replayed into a new database of the same name.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

} // namespace db
