/*
 * Splits one embedded SQL text into named queries and looks them up by name. The first lookup
 * reads the resource, cuts it at its heading lines and expands each shown(x) into a subselect;
 * later lookups use the finished table. An unreadable resource or an unknown name throws DbError.
 */
#include "platform/db/server/upgrade_catalog.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include "platform/db/db_error.h"

namespace db::server {

namespace {

// `sql` with each shown(x) the name of the relation of oid x as the
// messages name it: bare in the program's schema, else after its schema's.
QString withShownNames(const QString &sql)
{
    // Takes only a plain or dotted name: shown(c.oid) ends in "where sc.oid = c.oid", while an
    // argument with a cast or a call stays as written. An argument qualified by sc or sn would
    // bind to the subselect's own tables.
    static const QRegularExpression shown(QStringLiteral(R"(\bshown\(([\w.]+)\))"));
    return QString(sql).replace(shown, QStringLiteral("(select case when sn.nspname = current_schema() then sc.relname "
                                                      "else sn.nspname || '.' || sc.relname end from pg_class sc "
                                                      "join pg_namespace sn on sn.oid = sc.relnamespace "
                                                      "where sc.oid = \\1)"));
}

QHash<QString, QString> readQueries()
{
    QFile f(QStringLiteral(":/platform/db/server/upgrade_catalog.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("cannot read the upgrade's catalog queries"));
    const QString text = QString::fromUtf8(f.readAll());
    static const QRegularExpression heading(QStringLiteral(R"(^-- \[([^\]]+)\][ \t]*$)"),
                                            QRegularExpression::MultilineOption);
    QHash<QString, QString> out;
    QRegularExpressionMatchIterator it = heading.globalMatch(text);
    QRegularExpressionMatch m = it.hasNext() ? it.next() : QRegularExpressionMatch();
    while (m.hasMatch()) {
        const QRegularExpressionMatch next = it.hasNext() ? it.next() : QRegularExpressionMatch();
        // A body runs to the next heading or the text's end; anything before the first heading is
        // dropped.
        const qsizetype end = next.hasMatch() ? next.capturedStart() : text.size();
        QString body = text.mid(m.capturedEnd(), end - m.capturedEnd()).trimmed();
        while (body.endsWith(QLatin1Char(';')))
            body = body.chopped(1).trimmed();
        // Of two headings with the same name, the later one wins.
        out.insert(m.captured(1), withShownNames(body));
        m = next;
    }
    return out;
}

} // namespace

QString upgradeCatalogQuery(const QString &name)
{
    // If reading throws, the table stays unset and the next call tries again.
    static const QHash<QString, QString> queries = readQueries();
    const auto found = queries.constFind(name);
    if (found == queries.cend())
        throw DbError(QStringLiteral("no catalog query named ") + name);
    return *found;
}

} // namespace db::server
