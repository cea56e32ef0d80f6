#include "platform/db/db.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

#include <atomic>

DbError::DbError(const QString &text, int nativeCode, bool duplicateKey, const QString &statement)
    : std::runtime_error(text.toStdString()), m_text(text), m_code(nativeCode),
      m_duplicate(duplicateKey), m_statement(statement)
{
}

namespace db {

namespace {

QString g_file;
std::atomic<int> g_serial{0};

sqlite3 *rawHandle(QSqlDatabase &d)
{
    QVariant v = d.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.data());
    return nullptr;
}

DbError errorFrom(const QSqlError &e, const QString &statement)
{
    const int code = e.nativeErrorCode().toInt();
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    // Extended result codes are on, so a key clash reads as one of these two;
    // the text is a second check should an older engine report plain 19.
    const bool dup = code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE
                     || text.contains("UNIQUE constraint failed")
                     || text.contains("PRIMARY KEY must be unique");
    logError(statement, text, code);
    return DbError(text, code, dup, statement);
}

QVariant bindable(const QVariant &v)
{
    // Qt binds a null QString as NULL; the program stores empty text instead.
    if (v.metaType().id() == QMetaType::QString && v.toString().isNull())
        return QVariant(QString(""));
    return v;
}

} // namespace

void setDatabaseFile(const QString &path) { g_file = path; }
QString databaseFile() { return g_file; }

QString logFile()
{
    if (g_file.isEmpty())
        return QString();
    return QFileInfo(g_file).absolutePath() + QStringLiteral("/Marovel.log");
}

void logError(const QString &statement, const QString &engineText, int nativeCode)
{
    const QString path = logFile();
    if (path.isEmpty())
        return;
    auto oneLine = [](const QString &s) {
        const QString line = s.simplified();
        return line.size() > 2000 ? line.left(2000) + QStringLiteral("…") : line;
    };
    const QString line = QStringLiteral("%1 WARNING database error %2: %3 | %4\n")
                             .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                             .arg(nativeCode)
                             .arg(oneLine(engineText), oneLine(statement));
    // One append per line, so several workstations' lines never interleave.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(line.toUtf8());
}

Connection::Connection() { open(g_file); }
Connection::Connection(const QString &file) { open(file); }

void Connection::open(const QString &file)
{
    if (file.isEmpty())
        throw DbError(QStringLiteral("資料庫檔案未設定"));
    m_name = QStringLiteral("marovel-%1").arg(++g_serial);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(file);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!m_db.open()) {
        DbError err = errorFrom(m_db.lastError(), QStringLiteral("open ") + file);
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw err;
    }
    if (sqlite3 *h = rawHandle(m_db))
        sqlite3_extended_result_codes(h, 1);
}

Connection::~Connection()
{
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
}

QSqlQuery Connection::exec(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw errorFrom(q.lastError(), sql);
    for (const QVariant &p : params)
        q.addBindValue(bindable(p));
    if (!q.exec())
        throw errorFrom(q.lastError(), sql);
    return q;
}

int Connection::execute(const QString &sql, const QVariantList &params)
{
    return exec(sql, params).numRowsAffected();
}

RowArray Connection::select(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = exec(sql, params);
    RowArray rows;
    const QSqlRecord rec = q.record();
    rows.resize(rec.count(), 0);
    for (int i = 0; i < rec.count(); ++i)
        rows.columns << rec.fieldName(i);
    std::vector<QVariant> values(static_cast<size_t>(rec.count()));
    while (q.next()) {
        for (int i = 0; i < rec.count(); ++i)
            values[static_cast<size_t>(i)] = q.value(i);
        rows.appendRow(values);
    }
    if (q.lastError().isValid())
        throw errorFrom(q.lastError(), sql);
    return rows;
}

QVariant Connection::scalar(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = exec(sql, params);
    if (q.next())
        return q.value(0);
    return {};
}

void Connection::execScript(const QString &script)
{
    sqlite3 *h = rawHandle(m_db);
    if (!h)
        throw DbError(QStringLiteral("no engine handle"));
    char *msg = nullptr;
    const int rc = sqlite3_exec(h, script.toUtf8().constData(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(msg ? msg : sqlite3_errstr(rc));
        sqlite3_free(msg);
        logError(script, text, rc);
        throw DbError(text, rc, false, script);
    }
}

QStringList Connection::tables() { return m_db.tables(QSql::Tables); }

bool Connection::hasTable(const QString &table)
{
    return scalar(QStringLiteral("select count(*) from sqlite_master where type in ('table','view') "
                                 "and name = ? collate nocase"),
                  {table})
               .toInt()
           > 0;
}

Transaction::Transaction(Connection &c) : m_c(c)
{
    // IMMEDIATE takes the write lock up front, so two workstations saving at
    // once queue on the busy time-out instead of failing half-way.
    m_c.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            m_c.exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    m_c.exec(QStringLiteral("COMMIT"));
    m_done = true;
}

RowArray select(const QString &sql, const QVariantList &params)
{
    Connection c;
    return c.select(sql, params);
}

QVariant scalar(const QString &sql, const QVariantList &params)
{
    Connection c;
    return c.scalar(sql, params);
}

int execute(const QString &sql, const QVariantList &params)
{
    Connection c;
    return c.execute(sql, params);
}

void writeBlob(Connection &c, const QString &table, const QString &column, const QString &where,
               const QVariantList &whereParams, const QByteArray &bytes)
{
    const QString head = QStringLiteral("update [%1] set [%2] = ").arg(table, column);
    c.exec(head + QStringLiteral("NULL where ") + where, whereParams);
    for (qsizetype at = 0; at < bytes.size(); at += kBlobChunk) {
        QVariantList p;
        p << QVariant(bytes.mid(at, kBlobChunk));
        p += whereParams;
        c.exec(head + QStringLiteral("cast(coalesce([%1], x'') || ? as blob) where ").arg(column) + where, p);
    }
}

QByteArray readBlob(Connection &c, const QString &table, const QString &column,
                    const QString &where, const QVariantList &whereParams)
{
    QVariant v = c.scalar(QStringLiteral("select [%1] from [%2] where %3 limit 1").arg(column, table, where),
                          whereParams);
    return v.isNull() ? QByteArray() : v.toByteArray();
}

QStringList schemaScripts()
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/schema"), {QStringLiteral("*.sql")}, QDir::Files);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

bool ensureDatabase(const QString &file)
{
    if (QFileInfo::exists(file))
        return false;
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Built beside and renamed into place, so a failure never leaves a
    // half-made database where the program would open it.
    const QString scratch = file + QStringLiteral(".new");
    QFile::remove(scratch);
    {
        Connection c(scratch);
        Transaction t(c);
        for (const QString &path : schemaScripts()) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                throw DbError(QStringLiteral("cannot read ") + path);
            c.execScript(QString::fromUtf8(f.readAll()));
        }
        t.commit();
    }
    if (!QFile::rename(scratch, file)) {
        QFile::remove(scratch);
        if (!QFileInfo::exists(file))
            throw DbError(QStringLiteral("無法建立資料庫檔案 ") + file);
    }
    return true;
}

} // namespace db
