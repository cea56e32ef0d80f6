#pragma once
// What the harness's server steps compare before and after a fault: what
// every table holds, the row numbers the server hands out next, and what a
// session that ended may have left in the way of the next one.

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <string>

#include "platform/db/db.h"

namespace harness {

// Lines as one text, so a failed comparison shows them.
inline std::string lines(const QStringList &l) { return l.join(QLatin1Char('\n')).toStdString(); }

inline QString quotedTable(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// One line a table: its name, its row count and a checksum of its rows
// (their order aside); then each trigger and whether it acts.
inline QStringList serverContent(db::Connection &c)
{
    QStringList out;
    for (const QString &table : c.tables()) {
        const RowArray r = c.select(
            QStringLiteral("select count(*), coalesce(md5(string_agg(md5(marovel_row::text), '' "
                           "order by md5(marovel_row::text))), '') from %1 marovel_row")
                .arg(quotedTable(table)));
        out << QStringLiteral("%1 %2 %3").arg(table, r.text(0, 0), r.text(1, 0));
    }
    const RowArray triggers = c.select(QStringLiteral(
        "select tgrelid::regclass::text, tgname::text, tgenabled::text from pg_trigger where not tgisinternal "
        "order by 1, 2"));
    for (int i = 0; i < triggers.rowCount(); ++i)
        out << QStringLiteral("trigger %1 %2 %3").arg(triggers.text(0, i), triggers.text(1, i), triggers.text(2, i));
    return out;
}

// The numbered columns whose next number is already taken by a row: the
// next row added there would repeat it.
inline QStringList identitiesBehind(db::Connection &c)
{
    const RowArray columns = c.select(QStringLiteral(
        "select t.relname::text, a.attname::text, pg_get_serial_sequence(quote_ident(t.relname), a.attname) "
        "from pg_attribute a join pg_class t on t.oid = a.attrelid where a.attidentity <> '' and t.relkind = 'r' "
        "and t.relnamespace = to_regnamespace(current_schema()) and not a.attisdropped order by 1"));
    QStringList out;
    for (int i = 0; i < columns.rowCount(); ++i) {
        const qint64 highest = c.scalar(QStringLiteral("select coalesce(max(%1), 0) from %2")
                                            .arg(quotedTable(columns.text(1, i)), quotedTable(columns.text(0, i))))
                                   .toLongLong();
        const RowArray s = c.select(QStringLiteral("select last_value, is_called from %1").arg(columns.text(2, i)));
        const qint64 next = s(0, 0).toLongLong() + (s(1, 0).toBool() ? 1 : 0);
        if (next <= highest)
            out << QStringLiteral("%1.%2 next %3, highest %4").arg(columns.text(0, i), columns.text(1, i)).arg(next).arg(highest);
    }
    return out;
}

// Temporary tables of any session in this database, the advisory locks
// (the writers' among them) of any, this one's too, and the table locks of
// other client sessions.
inline QStringList serverLeftovers(db::Connection &c)
{
    QStringList out;
    const RowArray temp = c.select(QStringLiteral("select relname::text from pg_class where relpersistence = 't' "
                                                  "and relkind = 'r' order by 1"));
    for (int i = 0; i < temp.rowCount(); ++i)
        out << QStringLiteral("temporary table ") + temp.text(0, i);
    const RowArray locks = c.select(QStringLiteral(
        "select l.pid, l.locktype::text, l.mode::text, coalesce(l.relation::regclass::text, '') from pg_locks l "
        "join pg_stat_activity a on a.pid = l.pid where a.backend_type = 'client backend' "
        "and (l.locktype = 'advisory' or (l.locktype = 'relation' and l.pid <> pg_backend_pid())) "
        "and l.database = (select oid from pg_database where datname = current_database()) order by 1, 2, 3, 4"));
    for (int i = 0; i < locks.rowCount(); ++i)
        out << QStringLiteral("%1 lock %2 of session %3 %4")
                   .arg(locks.text(2, i), locks.text(1, i), locks.text(0, i), locks.text(3, i));
    return out;
}

// The leftovers once the sessions a killed program had have ended (the
// server ends one when it next reads from its program), or after `ms`.
inline QStringList serverLeftoversAfterKill(db::Connection &c, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    QStringList left = serverLeftovers(c);
    while (!left.isEmpty() && t.elapsed() < ms) {
        QThread::msleep(50);
        left = serverLeftovers(c);
    }
    return left;
}

} // namespace harness
