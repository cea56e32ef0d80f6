/*
 * The first bytes of an older file decide who reads it: SQLite is read here over a read-only
 * connection, Jet and ACE files go to openJetDatabase. For SQLite the table names are listed once
 * at opening, and table() looks the asked name up in that list before it makes a reader that steps
 * one statement row by row. The reader keeps the connection's bare handle without owning it, so it
 * is to be used only while its database object lives.
 */
#include "platform/db/old_database.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

#include "platform/db/db.h"
#include "platform/db/file/exclusive_lock.h"
#include "platform/db/jet_database.h"
#include "platform/db/sql_text.h"

namespace db {

QString OldDatabase::storedName(const QStringList &names, const QString &name)
{
    for (const QString &n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return QString();
}

namespace {

// ---- SQLite --------------------------------------------------------------

class SqliteTable : public OldTable {
public:
    SqliteTable(sqlite3 *h, const QString &name)
    {
        const QString quoted = quotedName(name);
        sqlite3_stmt *count = nullptr;
        // A count that fails is no error: rowCount keeps its -1 and the rows are still read.
        // sqlite3_finalize accepts the null statement a failed prepare leaves.
        if (sqlite3_prepare_v2(h, ("select count(*) from " + quoted).toUtf8().constData(), -1, &count, nullptr)
                == SQLITE_OK
            && sqlite3_step(count) == SQLITE_ROW)
            rowCount = sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
        const QString sql = QStringLiteral("select * from ") + quoted;
        if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &m_st, nullptr) != SQLITE_OK) {
            // Copied at once, since SQLite may overwrite its message at the next call on the
            // handle. The throw leaks nothing: a failed prepare leaves m_st null.
            const QString why = QString::fromUtf8(sqlite3_errmsg(h));
            logError(sql, why);
            throw DbError(why, sqlite3_errcode(h), false, sql);
        }
        // The names come from the prepared statement before any step, so an empty table has its
        // columns too.
        for (int i = 0; i < sqlite3_column_count(m_st); ++i)
            columns << QString::fromUtf8(sqlite3_column_name(m_st, i));
        m_h = h;
    }
    ~SqliteTable() override { sqlite3_finalize(m_st); }

    bool next(QVariantList *row) override
    {
        // Callers must stop at the first false: stepping a finished statement again starts its
        // rows over.
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_DONE)
            return false;
        if (rc != SQLITE_ROW)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(m_h)), rc);
        row->clear();
        for (int i = 0; i < columns.size(); ++i) {
            // SQLite types each value, not the column, so one column may give a number in one row
            // and text in the next.
            switch (sqlite3_column_type(m_st, i)) {
            case SQLITE_NULL: *row << QVariant(); break;
            case SQLITE_INTEGER: *row << QVariant(qint64(sqlite3_column_int64(m_st, i))); break;
            case SQLITE_FLOAT: *row << QVariant(sqlite3_column_double(m_st, i)); break;
            case SQLITE_BLOB:
                *row << QByteArray(static_cast<const char *>(sqlite3_column_blob(m_st, i)), sqlite3_column_bytes(m_st, i));
                break;
            // The byte count is passed along, so text holding a zero byte is not cut there.
            default:
                *row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_st, i)),
                                         sqlite3_column_bytes(m_st, i));
            }
        }
        return true;
    }

private:
    sqlite3 *m_h = nullptr;
    sqlite3_stmt *m_st = nullptr;
};

class SqliteDatabase : public OldDatabase {
public:
    explicit SqliteDatabase(const QString &path) : m_c(path, SQLITE_OPEN_READONLY)
    {
        // The escape makes the underscore literal: sqlite_sequence is left out, while a table
        // named sqlitedata stays.
        const auto rows = m_c.isOpen() ? m_c.rows(QStringLiteral("select name from sqlite_master where type = 'table' "
                                                                 "and name not like 'sqlite!_%' escape '!' order by rowid"))
                                       : std::vector<QVariantList>{};
        // Without the test of lastError, a listing that failed would pass for a database with no
        // tables.
        if (!m_c.isOpen() || !m_c.lastError().isEmpty())
            throw DbError(m_c.isOpen() ? m_c.lastError() : m_c.error());
        for (const QVariantList &r : rows)
            m_tables << r.value(0).toString();
    }
    QStringList tables() override { return m_tables; }
    std::unique_ptr<OldTable> table(const QString &name) override
    {
        const QString stored = storedName(m_tables, name);
        if (stored.isEmpty())
            return nullptr;
        return std::make_unique<SqliteTable>(m_c.handle(), stored);
    }

private:
    RawConnection m_c;
    QStringList m_tables;
};

} // namespace

std::unique_ptr<OldDatabase> OldDatabase::open(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("無法開啟來源檔 %1: %2").arg(path, f.errorString()));
    const QByteArray head = f.read(32);
    f.close();
    // The length 16 brings the signature's closing zero byte into the comparison. A file shorter
    // than that, even an empty one, matches neither test and ends in the throw below.
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return std::make_unique<SqliteDatabase>(path);
    // The Jet signature follows four other bytes and is 15 characters long, hence bytes 4 to 18.
    if (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB")
        return openJetDatabase(path);
    throw DbError(QStringLiteral("來源檔不是可轉換的資料庫檔案: ") + path);
}

} // namespace db
