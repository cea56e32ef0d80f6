#include "platform/db/db_error.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include "platform/db/dialect.h"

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
    detail.remove(QRegularExpression(QStringLiteral(R"(\(\w{5}\)\s*$)")));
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

} // namespace db
