#include "platform/db/engine_errors.h"

#include <QRegularExpression>

#include <libpq-fe.h>
#include <sqlite3.h>

#include "platform/db/db_log.h"
#include "platform/db/dialect.h"
#include "platform/db/wait_watch.h"
#include "platform/db/waits.h"

namespace db {

namespace {

// The primary message of a server error: the driver's text is the
// server's whole report ("ERROR:  <message>", then lines such as
// "CONTEXT:  PL/pgSQL function ... at RAISE" naming the trigger) with the
// state code "(P0001)" appended; only the message is the trigger's words.
QString raisedMessage(const QString &text)
{
    static const QRegularExpression severity(QStringLiteral(R"(^\s*[A-Z]+:\s+)"));
    static const QRegularExpression field(QStringLiteral(R"(\n(?:[A-Z]+:\s|LINE \d+:|\([0-9A-Z]{5}\)\s*$))"));
    QString t = text;
    t.remove(severity);
    const qsizetype end = t.indexOf(field);
    if (end >= 0)
        t.truncate(end);
    return t.trimmed();
}

} // namespace

DbError errorFrom(const QSqlError &e, const QString &statement, Engine engine)
{
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    const ErrorKind kind = dialectOf(engine).classify(e.nativeErrorCode(), text);
    if (engine == Engine::File) {
        const int code = e.nativeErrorCode().toInt();
        logError(statement, text, code);
        if (kind == ErrorKind::Busy)
            return busyError(statement);
        return DbError(kind == ErrorKind::DiskFull ? diskFullText(text) : text, code,
                       kind == ErrorKind::DuplicateKey, statement);
    }
    // The server's errors read as the file's where the program tells them
    // apart: a duplicate key, and a writer's wait that ran out.
    logError(statement, text, 0);
    // A trigger's own refusal (raise exception) is shown in its own words, as
    // the file's raise() is, without the server's severity and state code.
    if (e.nativeErrorCode() == QLatin1String("P0001"))
        return DbError(raisedMessage(text), 0, false, statement);
    switch (kind) {
    case ErrorKind::DuplicateKey: return DbError(text, SQLITE_CONSTRAINT_UNIQUE, true, statement);
    case ErrorKind::Busy: return busyError(statement);
    case ErrorKind::ConnectionLost: return lostError(text, statement);
    // Read as the file's damage, so the login offers its repair (which
    // then tells what to do on a server).
    case ErrorKind::Damaged: return DbError(text, SQLITE_CORRUPT, false, statement);
    case ErrorKind::DiskFull: return DbError(diskFullText(text), SQLITE_FULL, false, statement);
    case ErrorKind::RowRefused: return DbError(text, SQLITE_CONSTRAINT, false, statement);
    case ErrorKind::Other: break;
    }
    return DbError(text, 0, false, statement);
}

DbError busyError(const QString &statement)
{
    return DbError(waiting::takeGaveUp() ? gaveUpText() : busyText(), SQLITE_BUSY, false, statement);
}

DbError lostError(const QString &serverText, const QString &statement)
{
    DbError e(withServerText(connectionLostText(), serverText), DbError::kConnectionLost, false, statement);
    e.setServerText(serverText);
    return e;
}

QString connectFailureText(const QString &conninfo, const QString &driverText)
{
    QString host = qEnvironmentVariable("PGHOST");
    QString user = qEnvironmentVariable("PGUSER");
    char *error = nullptr;
    if (PQconninfoOption *given = PQconninfoParse(conninfo.toUtf8().constData(), &error)) {
        for (PQconninfoOption *o = given; o->keyword; ++o) {
            if (o->val && qstrcmp(o->keyword, "host") == 0)
                host = QString::fromUtf8(o->val);
            if (o->val && qstrcmp(o->keyword, "user") == 0)
                user = QString::fromUtf8(o->val);
        }
        PQconninfoFree(given);
    } else {
        PQfreemem(error);
    }
    const bool local = host.isEmpty() || host.startsWith(QLatin1Char('/'));
    const QString where = local ? QStringLiteral("本機") : QStringLiteral("「%1」").arg(host);
    const QString server = local ? QStringLiteral("本機的資料庫伺服器") : QStringLiteral("資料庫伺服器") + where;
    const QString nothing = QStringLiteral("此次作業未執行, 未儲存任何資料。");
    QString words;
    if (driverText.contains(QLatin1String("no password supplied"))) {
        words = QStringLiteral("%1要求密碼, 但找不到這部電腦連線到%2的密碼。%3"
                               "密碼應寫在 ~/.pgpass (或 PGPASSFILE 指定的檔案) 中, "
                               "其主機名稱須與 Marovel.conf 所寫的完全相同。")
                    .arg(server, where, nothing);
    } else if (driverText.contains(QLatin1String("password authentication failed"))) {
        words = QStringLiteral("%1不接受使用者「%2」的密碼 (~/.pgpass 中的密碼有誤)。%3").arg(server, user, nothing);
    } else if (driverText.contains(QLatin1String("pg_hba.conf"))) {
        words = QStringLiteral("%1不允許這部電腦或這位使用者連線 (伺服器的 pg_hba.conf)。%2").arg(server, nothing);
    } else if (driverText.contains(QLatin1String("does not exist"))) {
        words = QStringLiteral("%1上找不到 Marovel.conf 所指定的資料庫或使用者。%2").arg(server, nothing);
    } else {
        words = QStringLiteral("無法連線到%1, %2請確認伺服器電腦已開機、資料庫伺服器已啟動、"
                               "網路連線正常後再試一次。")
                    .arg(server, nothing);
    }
    return withServerText(words, driverText);
}

} // namespace db
