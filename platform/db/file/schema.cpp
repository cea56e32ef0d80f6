#include "platform/db/file/schema.h"

#include "platform/db/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/transaction.h"

namespace db {

namespace {

// The mark of the schema that made the file (0 where none is kept), kept in
// its header's user version.
int storedMark(Connection &c) { return c.scalar(QStringLiteral("pragma user_version")).toInt(); }

void keepMark(Connection &c, int mark) { c.exec(QStringLiteral("pragma user_version = %1").arg(mark)); }

struct SchemaObject {
    QString type, name, sql;
};

// The columns of the schema's table (`createSql`) that the file's table lacks,
// added after its own.
void addMissingColumns(Connection &c, const QString &table, const QString &createSql)
{
    QSet<QString> have;
    QSqlQuery q = c.exec(QStringLiteral("select name from pragma_table_info(?)"), {table});
    while (q.next())
        have.insert(q.value(0).toString().toLower());
    if (have.isEmpty())
        return;
    for (const auto &[column, def] : columnDefinitions(createSql))
        if (!have.contains(column.toLower()))
            c.exec(QStringLiteral("alter table \"%1\" add column %2").arg(table, def));
}

std::vector<SchemaObject> schemaObjects(Connection &c)
{
    const RowArray rows = c.select(QStringLiteral(
        "select type, name, sql from sqlite_master where sql is not null and name not like 'sqlite_%' order by rowid"));
    std::vector<SchemaObject> out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out.push_back({rows(0, r).toString(), rows(1, r).toString(), rows(2, r).toString()});
    return out;
}

// A file made by an earlier build gets the tables and columns it lacks, and
// the views, indexes and triggers it lacks or holds in an older form; these
// hold no rows, so they are made anew. Existing tables, columns and objects
// the schema no longer names are left as they are. The column fills then
// complete the rows stored without the new columns.
void bringUpToDate(const QString &file, const QString &text, int mark)
{
    Connection c(file);
    if (storedMark(c) == mark)
        return;
    Connection reference(QStringLiteral(":memory:"));
    reference.execScript(text);
    const std::vector<SchemaObject> wanted = schemaObjects(reference);

    Transaction t(c);
    // Another workstation may have done it while this one waited.
    if (storedMark(c) == mark)
        return;
    QHash<QString, SchemaObject> present;
    for (SchemaObject &o : schemaObjects(c))
        present.insert(o.name.toLower(), std::move(o));
    const std::vector<DerivedTable> derived = derivedTablesOf(text);
    std::vector<const DerivedTable *> toFill;
    for (const DerivedTable &d : derived)
        if (!present.contains(d.table.toLower()))
            toFill.push_back(&d);
    std::vector<std::pair<QString, QString>> kept;  // (name in the file, the schema's statement)
    for (bool tables : {true, false}) {
        for (const SchemaObject &o : wanted) {
            if ((o.type == QLatin1String("table")) != tables)
                continue;
            const auto at = present.constFind(o.name.toLower());
            if (at != present.constEnd()) {
                if (tables) {
                    kept.emplace_back(at->name, o.sql);
                    continue;
                }
                if (at->sql.simplified() == o.sql.simplified())
                    continue;
                c.exec(QStringLiteral("drop %1 if exists \"%2\"").arg(at->type, at->name));
            }
            c.exec(o.sql);
        }
        // New columns once every table is there.
        if (tables)
            for (const auto &[name, sql] : kept)
                addMissingColumns(c, name, sql);
    }
    // A derived table made just now starts with the rows the others imply.
    for (const DerivedTable *d : toFill)
        c.exec(d->fill);
    for (const QString &fill : columnFillsOf(text))
        c.exec(fill);
    keepMark(c, mark);
    t.commit();
}

} // namespace

bool file::ensureSchema(const QString &file)
{
    if (QFileInfo::exists(file)) {
        const QString text = schemaText();
        try {
            bringUpToDate(file, text, schemaMark(text));
        } catch (const DbError &) {
            // A damaged or busy file opens as it is: the login finds damage
            // and repairs it, and the next start tries again.
        }
        return false;
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Built beside and renamed into place, so a failure never leaves a
    // half-made database where the program would open it.
    const QString scratch = file + QStringLiteral(".new");
    QFile::remove(scratch);
    {
        Connection c(scratch);
        Transaction t(c);
        const QString text = schemaText();
        c.execScript(text);
        keepMark(c, schemaMark(text));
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
