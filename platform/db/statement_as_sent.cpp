#include "platform/db/statement_as_sent.h"

#include <QHash>
#include <QRegularExpression>

#include "platform/db/sql_text.h"

namespace db {

namespace {

QString turnedLikes(const QString &sql)
{
    // The operator follows its operand; a LIKE just after "(" or "," is a
    // table's copy of another's columns (create table t (like u)).
    static const QRegularExpression like(QStringLiteral(R"(([(,]\s*)?\blike\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return outsideLiterals(sql, true, [](const QString &plain) {
        QString s;
        qsizetype done = 0;
        for (QRegularExpressionMatchIterator it = like.globalMatch(plain); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedLength(1) > 0)
                continue;
            s += QStringView(plain).mid(done, m.capturedStart() - done);
            s += QLatin1String("ilike");
            done = m.capturedEnd();
        }
        s += QStringView(plain).mid(done);
        return s;
    });
}

} // namespace

QString server::statementAsSent(const QString &sql)
{
    if (!sql.contains(QLatin1String("like"), Qt::CaseInsensitive))
        return sql;
    // A list runs the same few statements over and over: each is turned
    // once (the scan costs more than a small list's rows).
    thread_local QHash<QString, QString> turned;
    if (const auto it = turned.constFind(sql); it != turned.cend())
        return *it;
    if (turned.size() >= 256)
        turned.clear();
    return turned[sql] = turnedLikes(sql);
}

} // namespace db
