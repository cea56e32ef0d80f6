/*
 * Builds the errors thrown for database failures, words them for the user, and appends warnings
 * and server notices to a log in the database file's folder. Building an error logs nothing;
 * logError and logNotice do that separately, both through appendLogLine. With no database file, or
 * a log that won't open, the line is dropped and the caller isn't told.
 */
#include "platform/db/db_error.h"

#include <sqlite3.h>

#include "platform/db/driver.h"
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
    // SQLite's extended codes keep the primary code in the low byte: 2067, a unique violation,
    // gives 19, SQLITE_CONSTRAINT. The class's own negative codes match none of the three: -2
    // gives 254.
    const int primary = m_code & 0xff;
    return m_duplicate || primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH || primary == SQLITE_TOOBIG;
}


namespace db {

QString connectionLostText()
{
    return QStringLiteral("與資料庫的連線中斷, 此次作業未完成, 未儲存任何資料。請再試一次!");
}

QString diskFullText(const QString &engineText)
{
    return QStringLiteral("磁碟已滿或無法寫入, 資料未寫入: ") + engineText;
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
    // Both free texts go in through one arg call, so a %1 inside a statement isn't taken for a
    // placeholder.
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

DbError lostError(const QString &serverText, const QString &statement)
{
    DbError e(connectionLostText(), DbError::kConnectionLost, false, statement);
    e.setServerText(serverText);
    return e;
}

} // namespace db
