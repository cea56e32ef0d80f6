#include "platform/db/file/schema.h"

#include "platform/db/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <optional>

#include "platform/db/connection.h"
#include "platform/db/driver.h"
#include "platform/db/maintenance.h"
#include "platform/db/repair.h"
#include "platform/db/transaction.h"

namespace db {

namespace {

// The mark of the schema that made the file (0 where none is kept), kept in
// its header's user version.
int storedMark(Connection &c) { return c.scalar(QStringLiteral("pragma user_version")).toInt(); }

void keepMark(Connection &c, int mark) { c.exec(QStringLiteral("pragma user_version = %1").arg(mark)); }

// The generation goes in the header's application id, its upper half naming
// the file as the program's: no build of the program wrote the id before,
// so an older build leaves it alone; it costs a save no read of a table;
// copies of the file (a backup, a compaction) carry it with the header; and
// no listing, conversion or repair takes it for one of the shop's tables.
constexpr quint32 kProgramsFile = 0x4D760000u;  // "Mv"
constexpr quint32 kFileTagMask = 0xFFFF0000u;

int storedGeneration(Connection &c)
{
    return file::generationOf(c.scalar(QStringLiteral("pragma application_id")).toInt());
}

void keepGeneration(Connection &c, int generation)
{
    c.exec(QStringLiteral("pragma application_id = %1").arg(file::applicationIdOf(generation)));
}

thread_local int t_programGeneration = kSchemaGeneration;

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
void upgrade(Connection &c, const QString &text, const std::vector<SchemaObject> &wanted)
{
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
}

// A file a program of a later generation brought further is refused before
// anything is written: this program neither uses it nor marks it as its own.
void bringUpToDate(const QString &file, const QString &text, int mark, int generation)
{
    Connection c(file);
    // Another's upgrade running now is waited for, as a save waits for it,
    // and what it made read after: read before it commits, the file would
    // pass for this program's (an older one would reach its login and be
    // refused at its first save). Looked at before the header is read, so
    // one that commits in between is read.
    const bool upgradeRuns =
        isWorkingDatabaseFile(file) && maintenanceRunning() == QStringLiteral("資料庫更新");
    const int stored = storedGeneration(c);
    if (stored > generation)
        throw DbError(newerProgramText());
    const bool marked = storedMark(c) == mark;
    if (marked && stored == generation && !upgradeRuns)
        return;
    std::vector<SchemaObject> wanted;
    if (!marked) {
        Connection reference(QStringLiteral(":memory:"));
        reference.execScript(text);
        wanted = schemaObjects(reference);
    }

    // Whoever waits for the upgrade (a save, another start) waits for as
    // long as it runs, as behind any maintenance; taken once the turn is
    // this one's, so two starts never wait for each other's mark.
    std::optional<MaintenanceMark> running;
    // The turn refuses a file of a later generation, as every save does.
    Transaction t(c);
    // Another workstation may have done it while this one waited.
    if (!marked && storedMark(c) != mark) {
        if (isWorkingDatabaseFile(file))
            running.emplace(QStringLiteral("資料庫更新"));
        upgrade(c, text, wanted);
        keepMark(c, mark);
    }
    if (storedGeneration(c) < generation)
        keepGeneration(c, generation);
    t.commit();
}

} // namespace

int file::generationOf(int applicationId)
{
    return recordsGeneration(applicationId) ? int(quint32(applicationId) & ~kFileTagMask) : 0;
}

int file::applicationIdOf(int generation) { return int(kProgramsFile | (quint32(generation) & ~kFileTagMask)); }

bool file::recordsGeneration(int applicationId) { return (quint32(applicationId) & kFileTagMask) == kProgramsFile; }

int file::storedGeneration(sqlite3 *handle)
{
    // The header the engine read as it took its lock: no page of a table.
    sqlite3_stmt *st = nullptr;
    int id = 0;
    if (sqlite3_prepare_v2(handle, "pragma application_id", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        id = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return generationOf(id);
}

int file::programGeneration() { return t_programGeneration; }

bool file::ensureSchema(const QString &file, const QString &text, int generation)
{
    struct RunAs {
        int before = t_programGeneration;
        explicit RunAs(int g) { t_programGeneration = g; }
        ~RunAs() { t_programGeneration = before; }
    } runAs(generation);
    if (QFileInfo::exists(file)) {
        try {
            bringUpToDate(file, text, schemaMark(text), generation);
        } catch (const DbError &e) {
            // A damaged file opens as it is, for the login to find the
            // damage and repair it; one that could not be brought up to
            // date (busy past the wait, the wait given up) is not opened on
            // its older schema.
            if (!isDamagedFileError(e.nativeCode(), e.text()))
                throw;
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
        c.execScript(text);
        keepMark(c, schemaMark(text));
        keepGeneration(c, generation);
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
