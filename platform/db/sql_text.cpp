#include "platform/db/sql_text.h"

#include "platform/db/dialect.h"

namespace db {

QString withoutLeadingComments(const QString &statement)
{
    QString s = statement.trimmed();
    while (s.startsWith(QLatin1String("--")))
        s = s.section(QLatin1Char('\n'), 1).trimmed();
    return s;
}

QString doubleQuoted(const QString &sql)
{
    static const QRegularExpression bracket(QStringLiteral(R"(\[([^\]\[]+)\])"));
    return outsideLiterals(sql, false, [](const QString &plain) {
        QString s = plain;
        return s.replace(bracket, QStringLiteral("\"\\1\""));
    });
}

} // namespace db
