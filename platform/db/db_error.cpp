#include "platform/db/db_error.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include "platform/db/dialect.h"
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include "platform/db/database_setting.h"
#include <libpq-fe.h>
#include "platform/db/waits.h"

DbError::DbError(const QString &text, int nativeCode, bool duplicateKey, const QString &statement)
    : std::runtime_error(text.toStdString()), m_text(text), m_code(nativeCode),
      m_duplicate(duplicateKey), m_statement(statement)
{
}

bool DbError::refusesRow() const
{
    const int primary = m_code & 0xff;
    return m_duplicate || primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH || primary == SQLITE_TOOBIG;
}


namespace db {

QString connectionLostText()
{
    return QStringLiteral("與資料庫的連線中斷, 此次作業未完成, 未儲存任何資料。請再試一次!");
}

QString withServerText(const QString &words, const QString &serverText)
{
    // The driver's text is the server's (or libpq's) report, several lines
    // in English: after the program's words, as the detail.
    QString detail = serverText;
    detail.remove(QRegularExpression(QStringLiteral(R"(\(\w{0,5}\)\s*$)")));
    // What libpq adds of its own once the socket is gone says nothing more.
    detail.remove(QRegularExpression(QStringLiteral(R"((?:^|\n)\s*invalid socket\s*(?=\n|$))")));
    detail = detail.simplified();
    if (detail.isEmpty() || words.contains(detail))
        return words;
    return words + QStringLiteral("\n\n伺服器訊息: ") + detail;
}

QString diskFullText(const QString &engineText)
{
    return QStringLiteral("磁碟已滿或無法寫入, 資料未寫入: ") + engineText;
}

QString fileErrorText(int code, const QString &engineText)
{
    return dialectOf(Engine::File).classify(QString::number(code), engineText) == ErrorKind::DiskFull
               ? diskFullText(engineText)
               : engineText;
}

QString logFile()
{
    const QString file = databaseFile();
    if (file.isEmpty())
        return QString();
    return QFileInfo(file).absolutePath() + QStringLiteral("/Marovel.log");
}

namespace {

QString oneLine(const QString &s)
{
    const QString line = s.simplified();
    return line.size() > 2000 ? line.left(2000) + QStringLiteral("…") : line;
}

void appendLogLine(const QString &line)
{
    const QString path = logFile();
    if (path.isEmpty())
        return;
    // One append per line, so several workstations' lines never interleave.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(line.toUtf8());
}

} // namespace

void logError(const QString &statement, const QString &engineText, int nativeCode)
{
    appendLogLine(QStringLiteral("%1 WARNING database error %2: %3 | %4\n")
                      .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                      .arg(nativeCode)
                      .arg(oneLine(engineText), oneLine(statement)));
}

void logNotice(const QString &severity, const QString &text)
{
    appendLogLine(QStringLiteral("%1 %2 database notice: %3\n")
                      .arg(QDateTime::currentDateTime().toString(Qt::ISODate), oneLine(severity), oneLine(text)));
}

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
            return waitRefusal(waiting::ended(), ServerEnd::None, statement);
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
    // Every time-out and cancel in the program's words, by what the call
    // is; a cancel the program's own wait sent says why it sent it.
    case ErrorKind::Busy: return waitRefusal(waiting::ended(), ServerEnd::LockTimeOut, statement);
    case ErrorKind::TimeLimit: return waitRefusal(waiting::ended(), ServerEnd::StatementTimeOut, statement);
    case ErrorKind::Cancelled: return waitRefusal(waiting::ended(), ServerEnd::Cancelled, statement);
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

DbError lostError(const QString &serverText, const QString &statement)
{
    DbError e(withServerText(connectionLostText(), serverText), DbError::kConnectionLost, false, statement);
    e.setServerText(serverText);
    return e;
}

} // namespace db
