/*
 * Appends each database error as one line to a log kept in the database file's folder, and does
 * nothing when no database file is set.
 */
#include "platform/db/db_log.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "platform/db/engine_choice.h"

namespace db {

QString logFile()
{
    const QString file = databaseFile();
    if (file.isEmpty())
        return QString();
    return QFileInfo(file).absolutePath() + QStringLiteral("/Marovel.log");
}

void logError(const QString &statement, const QString &engineText, int nativeCode)
{
    const QString path = logFile();
    if (path.isEmpty())
        return;
    // Line breaks in SQL become single spaces, keeping the entry on one line; a text of 2500
    // characters is cut to 2000 plus the ellipsis.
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

} // namespace db
