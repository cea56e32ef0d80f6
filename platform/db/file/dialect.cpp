#include "platform/db/file/dialect.h"

#include "platform/db/dialect.h"

#include <QCryptographicHash>
#include <QSqlDatabase>

#include <sqlite3.h>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/schema.h"
#include "platform/db/waits.h"
#include "platform/db/file/schema.h"
#include "platform/db/file/statements.h"

namespace db {

namespace {

class FileDialect final : public Dialect {
public:
    Engine engine() const override { return Engine::File; }

    qint64 beginWrite(Connection &c, bool) const override
    {
        // IMMEDIATE takes the write lock up front, so two workstations saving
        // at once queue on the busy time-out instead of failing half-way. One
        // wait from the first try to the lock.
        const WaitScope wait(WaitScope::WritersTurn);
        c.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (waiting::givenUp()) {
            c.exec(QStringLiteral("ROLLBACK"));
            throw waitRefusal(WaitEnd::GaveUp, ServerEnd::None, QStringLiteral("BEGIN IMMEDIATE"));
        }
        // A newer program may have brought the file further while this one
        // ran: read under the lock, so an upgrade committed while this
        // writer waited is seen.
        if (file::storedGeneration(file::engineHandle(c)) > file::programGeneration()) {
            c.exec(QStringLiteral("ROLLBACK"));
            throw DbError(newerProgramText() + QStringLiteral("此次資料未儲存。"));
        }
        return 0;
    }

    void takeTurn(Connection &) const override {}

    ErrorKind classify(const QString &code, const QString &text) const override
    {
        const int n = code.toInt();
        // Extended result codes are on, so a key clash reads as one of these
        // two; the text is a second check should an older engine report 19.
        if (n == SQLITE_CONSTRAINT_PRIMARYKEY || n == SQLITE_CONSTRAINT_UNIQUE
            || text.contains(QLatin1String("UNIQUE constraint failed"))
            || text.contains(QLatin1String("PRIMARY KEY must be unique")))
            return ErrorKind::DuplicateKey;
        if ((n & 0xff) == SQLITE_BUSY)
            return ErrorKind::Busy;
        // A file that may not grow past a limit reads as a failed write.
        if ((n & 0xff) == SQLITE_FULL || n == SQLITE_IOERR_WRITE || n == SQLITE_IOERR_TRUNCATE)
            return ErrorKind::DiskFull;
        if ((n & 0xff) == SQLITE_CONSTRAINT || (n & 0xff) == SQLITE_MISMATCH || (n & 0xff) == SQLITE_TOOBIG)
            return ErrorKind::RowRefused;
        return ErrorKind::Other;
    }

    QStringList tables(Connection &c) const override
    {
        QStringList out;
        const RowArray r = c.select(QStringLiteral(
            "select name from sqlite_master where type = 'table' and name not like 'sqlite!_%' escape '!' order by rowid"));
        for (int i = 0; i < r.rowCount(); ++i)
            out << r(0, i).toString();
        return out;
    }

    QStringList views(Connection &c) const override { return c.handle().tables(QSql::Views); }

    bool hasTable(Connection &c, const QString &name) const override
    {
        return c.scalar(QStringLiteral("select count(*) from sqlite_master where type in ('table','view') "
                                       "and name = ? collate nocase"),
                        {name})
                   .toInt()
               > 0;
    }

    std::vector<ColumnInfo> columnInfo(Connection &c, const QString &table) const override
    {
        std::vector<ColumnInfo> out;
        const RowArray r = c.select(QStringLiteral("select name, type, \"notnull\" and dflt_value is null "
                                                   "from pragma_table_info(?) order by cid"),
                                    {table});
        for (int i = 0; i < r.rowCount(); ++i)
            out.push_back({r(0, i).toString(), r(1, i).toString(), r(2, i).toBool()});
        return out;
    }

    QStringList statements(const QString &script) const override
    {
        QStringList out;
        QString pending;
        for (const QString &line : script.split(QLatin1Char('\n'))) {
            pending += line;
            pending += QLatin1Char('\n');
            if (sqlite3_complete(pending.toUtf8().constData())) {
                if (!pending.trimmed().isEmpty())
                    out << pending.trimmed();
                pending.clear();
            }
        }
        return out;
    }

    QString schemaStatement(const QString &statement) const override { return statement; }

    QStringList schemaPreamble() const override { return {}; }
};

void valFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // The engine's own reading of a value as a number is its cast to real.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
}

// The server's md5(): the digest of a value's bytes (a text's in UTF-8) as
// 32 hexadecimal digits, so a check can compare a picture without reading it.
void md5Function(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const void *data = sqlite3_value_type(argv[0]) == SQLITE_BLOB ? sqlite3_value_blob(argv[0])
                                                                   : static_cast<const void *>(sqlite3_value_text(argv[0]));
    const QByteArray hex = QCryptographicHash::hash(QByteArrayView(static_cast<const char *>(data),
                                                                   sqlite3_value_bytes(argv[0])),
                                                    QCryptographicHash::Md5)
                               .toHex();
    sqlite3_result_text(ctx, hex.constData(), int(hex.size()), SQLITE_TRANSIENT);
}

} // namespace

void addFileFunctions(sqlite3 *handle)
{
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(handle, "val", 1, flags, nullptr, valFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "md5", 1, flags, nullptr, md5Function, nullptr, nullptr, nullptr);
}

const Dialect &fileDialect()
{
    static const FileDialect d;
    return d;
}

} // namespace db
