/*
 * Runs a connection's SQL on its SQLite file. The reads and scripts go straight to the engine
 * through the handle taken out of Qt's driver, while exec goes through a QSqlQuery. A read gets
 * the handle, has prepareBound compile and bind the statement, then steps a StatementReader and
 * passes the rows to a sink or a callback. The StatementPtr beside each reader owns the statement
 * and the reader only borrows it, so the pointer must outlive the stepping. Failures leave as
 * DbError.
 */
#include "platform/db/file/statements.h"
#include "platform/db/file/driver.h"

#include <QSqlDriver>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"

namespace db::file {

sqlite3 *rawHandle(QSqlDatabase &d)
{
    // The driver hands its pointer over inside a QVariant. The type name is compared first because
    // the cast of data() checks nothing: another driver's handle would be read as a sqlite3
    // pointer.
    QVariant v = d.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.data());
    return nullptr;
}

QVariant bindable(const QVariant &v)
{
    // Qt binds a null QString as NULL; the program stores empty text instead.
    if (v.metaType().id() == QMetaType::QString && v.toString().isNull())
        return QVariant(QString(""));
    return v;
}

namespace {

// Binds as Qt's driver binds: null as NULL, numbers as numbers, bytes as a
// blob, everything else as text.
int bindValue(sqlite3_stmt *st, int at, const QVariant &v)
{
    // A null QString does not get here as such: prepareBound sends every value through bindable
    // first, which makes it empty text.
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(st, at);
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort:
        return sqlite3_bind_int(st, at, v.toInt());
    // Unsigned int takes the 64-bit call, since a value such as 4294967295 does not fit the 32-bit
    // one.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(st, at, v.toLongLong());
    case QMetaType::ULongLong:
        // SQLite's integers are signed, so a value above 9223372036854775807 wraps:
        // 18446744073709551615 is stored as -1.
        return sqlite3_bind_int64(st, at, qint64(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(st, at, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes the engine copy the bytes at once; `b` is gone before the
        // statement is stepped.
        return sqlite3_bind_blob(st, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QDateTime:
        // Dates and times are turned into text and sent through this function again, where they
        // end in the default case.
        return bindValue(st, at, v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bindValue(st, at, v.toTime().toString(u"hh:mm:ss.zzz"));
    default: {
        const QString t = v.toString();
        // The length is in bytes, not characters: three UTF-16 units are passed as 6.
        return sqlite3_bind_text16(st, at, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    }
}

// For failures found by the checks here and not reported by the engine, hence code 0. It logs and
// returns the error; the caller throws it.
DbError readError(const QString &text, const QString &statement)
{
    logError(statement, text, 0);
    return DbError(text, 0, false, statement);
}

} // namespace

QVariant columnValue(sqlite3_stmt *st, int c)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, c)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, c));
    // NULL comes back as a null variant that still has the type QString, so it can be told from
    // empty text.
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c)));
    default: {
        // The file keeps UTF-8: converted here, not by the engine. Empty
        // text (common in the masters' optional columns) is one shared
        // empty, not null, string.
        static const QString empty = QStringLiteral("");
        // The text is asked for before its size, so that the byte count is that of the UTF-8 form
        // the pointer shows.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
        const int bytes = sqlite3_column_bytes(st, c);
        if (bytes == 0)
            return QVariant(empty);
        // Made in place: a QVariant from a QString copies it.
        QVariant v(QMetaType::fromType<QString>());
        *static_cast<QString *>(v.data()) = QString::fromUtf8(text, bytes);
        return v;
    }
    }
}

// The code and message are read off the connection, which keeps them only until later calls
// replace them, so call this right after the failure. Without a handle, `rc` alone gives the code
// and its standard text.
DbError statementError(sqlite3 *h, int rc, const QString &statement)
{
    const int code = h ? sqlite3_extended_errcode(h) : rc;
    return fileDriver().engineError(code, QString::fromUtf8(h ? sqlite3_errmsg(h) : sqlite3_errstr(rc)), statement);
}

sqlite3 *engineHandle(Connection &c)
{
    sqlite3 *h = rawHandle(c.handle());
    if (!h)
        throw DbError(QStringLiteral("no engine handle"));
    return h;
}

// One statement, prepared and bound; finalized however its reading ends.
StatementPtr prepareBound(sqlite3 *h, const QString &sql, const QVariantList &params)
{
    sqlite3_stmt *st = nullptr;
    const void *tail = nullptr;
    int rc = sqlite3_prepare16_v2(h, sql.utf16(), int(sql.size() * sizeof(QChar)), &st, &tail);
    if (rc != SQLITE_OK)
        throw statementError(h, rc, sql);
    // Owned from here on, so every throw below finalizes the statement, and does so only after
    // statementError has read the message.
    StatementPtr guard(st, sqlite3_finalize);
    // Preparing succeeds without giving a statement when the text is blank or only a comment.
    if (!st)
        throw readError(QStringLiteral("Unable to fetch row"), sql);
    // The engine compiles the first statement and leaves `tail` behind it. "select 1; " passes,
    // but "select 1; select 2" is refused, as its second part would silently never run.
    if (tail && !QStringView(static_cast<const QChar *>(tail)).trimmed().isEmpty())
        throw readError(QStringLiteral("Unable to execute multiple statements at a time"), sql);
    // Checked because SQLite reads a parameter left unbound as NULL and reports nothing.
    if (sqlite3_bind_parameter_count(st) != params.size())
        throw readError(QStringLiteral("Parameter count mismatch"), sql);
    // SQLite numbers parameters from 1, the list from 0.
    for (int i = 0; i < params.size(); ++i)
        if ((rc = bindValue(st, i + 1, bindable(params.at(i)))) != SQLITE_OK)
            throw statementError(h, rc, sql);
    return guard;
}

QStringList columnNames(sqlite3_stmt *st)
{
    QStringList names;
    const int columns = sqlite3_column_count(st);
    // Known once the statement is prepared, so a result without rows has its names too. Double
    // quotes are taken out of them.
    for (int c = 0; c < columns; ++c)
        names << QString(static_cast<const QChar *>(sqlite3_column_name16(st, c))).remove(QLatin1Char('"'));
    return names;
}

bool skipRows(StatementReader &s, const QString &sql, qint64 skip)
{
    // With 3 rows, a skip of 3 returns true and the next step finds the end; a skip of 4 returns
    // false. After false the caller must not step again, since SQLite would start the statement
    // over from its first row.
    for (qint64 row = 0; row < skip; ++row)
        if (s.step(sql) == SQLITE_DONE)
            return false;
    return true;
}

RowArray noRows(const QStringList &names)
{
    // One empty column for each name, so that an empty result still tells its columns.
    return RowArray::fromColumns(std::vector<std::vector<QVariant>>(static_cast<size_t>(names.size())), names);
}

QSqlQuery exec(Connection &c, const QString &sql, const QVariantList &params)
{
    QSqlQuery q(c.handle());
    // Set before the query runs, so that Qt does not cache the rows passed; the caller can only
    // move forward through them.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw fileDriver().errorOf(q.lastError(), sql);
    // Bound by position, in the order of the list.
    for (const QVariant &p : params)
        q.addBindValue(bindable(p));
    if (!q.exec())
        throw fileDriver().errorOf(q.lastError(), sql);
    return q;
}

RowArray selectRange(Connection &c, const QString &sql, const QVariantList &params, qint64 skip, qint64 count,
                     bool *more)
{
    StatementReader s{engineHandle(c)};
    StatementPtr st = prepareBound(s.engine, sql, params);
    s.statement = st.get();
    const QStringList names = columnNames(s.statement);
    if (more)
        *more = false;
    if (!skipRows(s, sql, skip))
        return noRows(names);
    RowArraySink sink(names.size());
    // To learn whether more follow, takeRows steps one row past `count`: with a count of 10 it
    // stops on the eleventh, untaken, and `more` becomes true. A count of -1 reads to the end, so
    // `more` stays false.
    const bool ended = takeRows(s, sql, sink, count);
    if (more)
        *more = !ended;
    return sink.rows(names);
}

CellRows selectCells(Connection &c, const QString &sql, const QVariantList &params)
{
    StatementReader s{engineHandle(c)};
    StatementPtr st = prepareBound(s.engine, sql, params);
    s.statement = st.get();
    CellRows out(columnNames(s.statement));
    // The sink holds a reference and fills `out` itself, whose column count comes from the names
    // given above.
    CellRowsSink sink{out};
    takeRows(s, sql, sink, -1);
    return out;
}

void execScript(Connection &c, const QString &script)
{
    sqlite3 *h = rawHandle(c.handle());
    if (!h)
        throw DbError(QStringLiteral("no engine handle"));
    char *msg = nullptr;
    // Runs the statements one after another and stops at the first that fails. Those before it
    // have taken effect, and nothing here rolls them back.
    const int rc = sqlite3_exec(h, script.toUtf8().constData(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        // The engine may give no message, and then the code's standard text serves. The text is
        // copied before the message is freed.
        const QString text = QString::fromUtf8(msg ? msg : sqlite3_errstr(rc));
        sqlite3_free(msg);
        logError(script, text, rc);
        throw DbError(text, rc, false, script);
    }
}

void readTexts(Connection &c, const QString &sql, const QVariantList &params,
               const std::function<void(const char *utf8, int bytes)> &take)
{
    StatementReader s{engineHandle(c)};
    StatementPtr st = prepareBound(s.engine, sql, params);
    s.statement = st.get();
    // Only the first column is handed on. The pointer is good during the call alone, as the next
    // step may free it; a NULL arrives as a null pointer with 0 bytes.
    while (s.step(sql) == SQLITE_ROW)
        take(reinterpret_cast<const char *>(sqlite3_column_text(s.statement, 0)), sqlite3_column_bytes(s.statement, 0));
}

} // namespace db::file
