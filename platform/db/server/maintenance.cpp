#include "platform/db/server/maintenance.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include <sqlite3.h>

#include "platform/db/connection.h"
#include "platform/db/driver.h"
#include "platform/db/file/maintenance.h"
#include "platform/db/row_inserter.h"
#include "platform/db/schema.h"
#include "platform/db/sql_text.h"
#include "platform/db/server/connect.h"
#include "platform/db/server/libpq.h"
#include "platform/db/server/readers.h"
#include "platform/db/server/reads.h"
#include "platform/db/server/session.h"
#include "platform/db/transaction.h"

namespace db::server {

namespace {

MaintenanceResult failed(const QString &why) { return {Outcome::Failed, why}; }

// The backup's pages, by their bytes.
constexpr qint64 kBackupPageRows = 2000;
constexpr qint64 kBackupPageBytes = 4 * 1024 * 1024;
// Rows' lengths read at a time: numbers only, a few hundred KiB.
constexpr qint64 kBackupLengthsAtOnce = 32768;
MaintenanceResult cancelled() { return {Outcome::Cancelled, QString()}; }

} // namespace

namespace {

bool isBusy(const DbError &e) { return (e.nativeCode() & 0xff) == SQLITE_BUSY; }

// A refusal of its wait says what stopped it in the program's words
// (waits.h), naming the tool.
MaintenanceResult failedWith(const DbError &e) { return {isBusy(e) ? Outcome::Busy : Outcome::Failed, e.text()}; }

// Nothing of it holds what a save or a read waits for, so nothing of it
// can hold the others when it stops (a hung window, a pulled cable): every
// table is vacuumed and its statistics renewed while the others work on. A
// vacuum takes no lock a save or a read needs; rebuilding an index would
// hold the table's readers for as long as it took.
MaintenanceResult reorganiseServer(const ProgressFn &progress)
{
    QStringList tables;
    int done = 0;
    try {
        Connection c;
        tables = c.tables();
        for (int i = 0; i < tables.size(); ++i) {
            if (!report(progress, Progress{tables.at(i), 0, 0, i + 1, int(tables.size())}))
                return cancelled();
            // Without giving the empty pages at the end back to the system:
            // that takes a lock a read waits for.
            c.exec(QStringLiteral("vacuum (analyze, truncate false) %1").arg(quotedName(tables.at(i))));
            done = i + 1;
        }
        return {Outcome::Done, QString()};
    } catch (const DbError &e) {
        if (e.isConnectionLost())
            return failed(e.text() + QStringLiteral("\n(%1 個資料表已整理完成 %2 個。)").arg(tables.size()).arg(done));
        return failedWith(e);
    }
}

// The rows of every server table into the file `out` (the program's schema,
// no triggers), read in one snapshot. False when stopped.
bool copyServerTables(Connection &out, const ProgressFn &progress)
{
    Connection in;
    ReadSnapshot snapshot(in, QStringLiteral("資料備份"));
    Transaction write(out);
    const QStringList tables = in.tables();
    const QStringList fileTables = out.tables();
    for (int i = 0; i < tables.size(); ++i) {
        const QString &table = tables.at(i);
        const qsizetype at = fileTables.indexOf(QRegularExpression(
            QStringLiteral("^%1$").arg(QRegularExpression::escape(table)), QRegularExpression::CaseInsensitiveOption));
        if (at < 0)
            continue;
        const QStringList fileColumns = out.driver().columns(out, fileTables.at(at));
        QStringList columns;
        for (const QString &col : in.driver().columns(in, table))
            if (fileColumns.contains(col, Qt::CaseInsensitive))
                columns << col;
        if (columns.isEmpty())
            continue;
        // Its rows, whether the server numbers them, a row's length and
        // whether it has binary columns. A row's length is its bytes and its
        // texts' bytes as they are, not as stored (a picture that compresses
        // well takes a fraction of its bytes on disk), any other value's its
        // stored size.
        const RowArray size = in.select(
            QStringLiteral("select (select count(*) from %1), "
                           "(select count(*) from pg_attribute where attrelid = to_regclass(quote_ident(?)) "
                           "and attname = 'rowid' and not attisdropped), "
                           "(select string_agg(format(case when a.atttypid = 'bytea'::regtype "
                           "then 'coalesce(octet_length(%I), 0)' when t.typcategory = 'S' "
                           "then 'coalesce(octet_length(%I::text), 0)' else 'coalesce(pg_column_size(%I), 0)' end, "
                           "a.attname), ' + ' order by a.attnum) "
                           "from pg_attribute a join pg_type t on t.oid = a.atttypid "
                           "where a.attrelid = to_regclass(quote_ident(?)) and a.attnum > 0 and not a.attisdropped), "
                           "(select count(*) from pg_attribute where attrelid = to_regclass(quote_ident(?)) "
                           "and attnum > 0 and atttypid = 'bytea'::regtype and not attisdropped)")
                .arg(quotedName(table)),
            {table, table, table});
        Progress p{table, 0, size(0, 0).toLongLong(), i + 1, int(tables.size())};
        if (!report(progress, p))
            return false;
        QStringList quoted;
        for (const QString &col : columns)
            quoted << quotedName(col);
        // Rows in the order the server numbers them, where it does, so the
        // file's first row is the server's. Where a row may hold a picture,
        // its length is read first in the same order, which the row's place
        // (ctid, fixed in the snapshot) makes one order for both reads.
        const bool numbered = size(1, 0).toInt() > 0;
        const bool wide = size(3, 0).toInt() > 0;
        QString order = numbered ? QStringLiteral(" order by rowid") : QString();
        if (wide)
            order += numbered ? QStringLiteral(", ctid") : QStringLiteral(" order by ctid");
        in.exec(QStringLiteral("declare marovel_backup no scroll cursor for select %1 from %2%3")
                    .arg(quoted.join(QLatin1Char(',')), quotedName(table), order));
        if (wide)
            in.exec(QStringLiteral("declare marovel_backup_lengths no scroll cursor for select 0::bigint + %1 "
                                   "from %2%3")
                        .arg(size.text(2, 0), quotedName(table), order));
        RowInserter rows(out, fileTables.at(at), columns);
        // Pages of about kBackupPageBytes, however large the rows (pictures),
        // and of at most kBackupPageRows rows. Where a row may hold a
        // picture, each page is cut by the lengths of its own rows: a large
        // picture is a page of its own and the rows around it go in full
        // pages. Elsewhere the first is of one row, the next by the largest
        // row so far, at most twice the one before, so a run of small rows
        // never makes room for as many large ones.
        qint64 pageRows = 1;
        qint64 largest = 1;
        std::vector<qint64> lengths;
        size_t nextLength = 0;
        bool byLengths = wide;
        bool lengthsLeft = wide;
        for (;;) {
            if (byLengths && nextLength == lengths.size()) {
                lengths.clear();
                nextLength = 0;
                if (lengthsLeft) {
                    const Rows read = readAll(
                        in, QStringLiteral("fetch forward %1 from marovel_backup_lengths").arg(kBackupLengthsAtOnce),
                        {}, pq::Format::Binary);
                    for (int r = 0; r < read.count(); ++r)
                        lengths.push_back(read.value(r, 0).toLongLong());
                    lengthsLeft = read.count() == kBackupLengthsAtOnce;
                }
                // Past the last length the rows' end is asked for as elsewhere.
                if (lengths.empty()) {
                    byLengths = false;
                    pageRows = 1;
                }
            }
            if (byLengths) {
                qint64 bytes = lengths[nextLength];
                pageRows = 1;
                while (nextLength + size_t(pageRows) < lengths.size() && pageRows < kBackupPageRows
                       && bytes + lengths[nextLength + size_t(pageRows)] <= kBackupPageBytes)
                    bytes += lengths[nextLength + size_t(pageRows++)];
                nextLength += size_t(pageRows);
            }
            // Bytes as bytes: a picture is not sent as twice its size in hex.
            const Rows page = readAll(in, QStringLiteral("fetch forward %1 from marovel_backup").arg(pageRows), {},
                                      pq::Format::Binary);
            if (!page.readable())
                throw DbError(QStringLiteral("資料表 %1 有無法讀取的欄位型別, 無法備份").arg(table));
            if (page.count() == 0)
                break;
            QVariantList row;
            for (int r = 0; r < page.count(); ++r) {
                row.clear();
                qint64 bytes = 0;
                for (int col = 0; col < page.columnCount(); ++col) {
                    const QVariant v = page.value(r, col);
                    bytes += valueBytes(v);
                    row << v;
                }
                largest = std::max(largest, bytes);
                rows.add(row);
            }
            if (!byLengths)
                pageRows = std::clamp<qint64>(kBackupPageBytes / largest, 1, std::min(2 * pageRows, kBackupPageRows));
            p.done += page.count();
            if (!report(progress, p))
                return false;
        }
        if (wide)
            in.exec(QStringLiteral("close marovel_backup_lengths"));
        in.exec(QStringLiteral("close marovel_backup"));
        rows.finish();
        // A backup holds every row or is no backup.
        if (rows.refused() > 0)
            throw DbError(QStringLiteral("資料表 %1 有 %2 筆資料無法寫入備份檔: %3")
                              .arg(table)
                              .arg(rows.refused())
                              .arg(rows.firstRefusal()));
    }
    write.commit();
    return true;
}

MaintenanceResult backupServer(const QString &target, const ProgressFn &progress)
{
    return writeBackupFile(target, progress, [&](const QString &scratch) -> MaintenanceResult {
        try {
            // The program's schema is made under the name of this run's own.
            QFile::remove(scratch);
            ensureDatabase(scratch);
            Connection out(scratch);
            // The rows come as they stand, derived tables included: no
            // trigger is to act on them, so the triggers go in after the rows.
            const RowArray triggers = out.select(QStringLiteral(
                "select name, sql from sqlite_master where type = 'trigger' order by rowid"));
            for (int i = 0; i < triggers.rowCount(); ++i)
                out.exec(QStringLiteral("drop trigger %1").arg(quotedName(triggers.text(0, i))));
            // Nothing to protect by journal or flush until the file is checked.
            out.exec(QStringLiteral("PRAGMA journal_mode = MEMORY"));
            out.exec(QStringLiteral("PRAGMA synchronous = OFF"));
            if (!copyServerTables(out, progress))
                return cancelled();
            for (int i = 0; i < triggers.rowCount(); ++i)
                out.exec(triggers.text(1, i));
        } catch (const DbError &e) {
            return failed(e.text());
        }
        return {Outcome::Done, QString()};
    });
}

// The statement of the schema as the server reads it, inside a savepoint:
// one that fails (a table the database lacks) is undone alone.
void runAlone(Connection &c, const QStringList &statements)
{
    c.exec(QStringLiteral("savepoint marovel_fill"));
    try {
        for (const QString &sql : statements)
            c.exec(c.driver().schemaStatement(sql));
        c.exec(QStringLiteral("release savepoint marovel_fill"));
    } catch (const DbError &e) {
        if (e.isConnectionLost())
            throw;
        c.exec(QStringLiteral("rollback to savepoint marovel_fill"));
        c.exec(QStringLiteral("release savepoint marovel_fill"));
    }
}

MaintenanceResult replaceServerContent(const ContentFillFn &fill, const ProgressFn &progress)
{
    try {
        Connection c;
        // The writers' turn from the start: a save another workstation
        // made during the fill would be confirmed and then replaced. It
        // waits instead, naming the conversion (the mark), and lands after
        // it.
        Transaction t(c);
        // The fill reads its source between writes (an older file's tables
        // through mdbtools): a pause there is no workstation gone, and the
        // bound still frees the turn if this one stops answering. Raised
        // only where the bound is the program's own.
        const bool raised = boundIdleTransaction(c, longPauseMs());
        const QString schema = quotedName(c.scalar(QStringLiteral("select current_schema()")).toString());
        const QStringList tables = c.tables();
        // Empty tables of this session's own stand in for the database's
        // under the same names (a session's own tables are found first)
        // until the fill is done.
        for (const QString &table : tables)
            c.exec(QStringLiteral("create temporary table %1 (like %2.%1 including all) on commit drop")
                       .arg(quotedName(table), schema));
        if (!fill(c))
            return cancelled();
        // From here on it writes without a pause: bounded as a save is, so
        // that if it stops the others wait no longer than behind a stopped
        // save.
        if (raised)
            boundIdleTransaction(c, kIdleInTransactionMs);
        Progress p{QStringLiteral("寫入資料庫"), 0, tables.size()};
        p.canCancel = false;
        report(progress, p);
        // As the file's rewrite: the rows go in as they are, the derived
        // tables and the column fills follow from them, and only then do the
        // triggers act again.
        for (const QString &table : tables)
            c.exec(QStringLiteral("alter table %1.%2 disable trigger user").arg(schema, quotedName(table)));
        for (const QString &table : tables) {
            const QString name = quotedName(table);
            c.exec(QStringLiteral("delete from %1.%2").arg(schema, name));
            // Row numbers the server keeps go over as the fill made them.
            c.exec(QStringLiteral("insert into %1.%2 overriding system value select * from pg_temp.%2").arg(schema, name));
            c.exec(QStringLiteral("drop table pg_temp.%1").arg(name));
            // A row key the database numbers goes on after the rows' own.
            // Restarted, not set: a setval stays when the replacement is
            // rolled back, and the old rows' numbers would then be handed
            // out again.
            const RowArray identity = c.select(
                QStringLiteral("select attname from pg_attribute where attrelid = to_regclass(?) and attidentity <> ''"),
                {schema + QLatin1Char('.') + name});
            for (int i = 0; i < identity.rowCount(); ++i) {
                const RowArray next = c.select(
                    QStringLiteral("select pg_get_serial_sequence(?, ?), coalesce(max(%1), 0) + 1 from %2.%3")
                        .arg(quotedName(identity.text(0, i)), schema, name),
                    {schema + QLatin1Char('.') + name, identity.text(0, i)});
                c.exec(QStringLiteral("alter sequence %1 restart with %2")
                           .arg(next.text(0, 0))
                           .arg(next(1, 0).toLongLong()));
            }
            // The planner's figures are the old content's until counted
            // again: a derived fill below planned on an emptied table's
            // would walk one table once per row of the other.
            c.exec(QStringLiteral("analyze %1.%2").arg(schema, name));
            ++p.done;
            report(progress, p);
        }
        for (const DerivedTable &d : derivedTables())
            runAlone(c, {QStringLiteral("delete from %1").arg(quotedName(d.table)), d.fill});
        for (const QString &columnFill : columnFills())
            runAlone(c, {columnFill});
        for (const QString &table : tables)
            c.exec(QStringLiteral("alter table %1.%2 enable trigger user").arg(schema, quotedName(table)));
        t.commit();
        return {Outcome::Done, QString()};
    } catch (const DbError &e) {
        return failedWith(e);
    }
}

} // namespace

MaintenanceResult reorganise(const ProgressFn &progress) { return reorganiseServer(progress); }

MaintenanceResult backup(const QString &target, const ProgressFn &progress) { return backupServer(target, progress); }

MaintenanceResult replaceContent(const ContentFillFn &fill, const ProgressFn &progress)
{
    return replaceServerContent(fill, progress);
}


void holdMaintenanceMark(int tool)
{
    Connection c;
    c.exec(QStringLiteral("select pg_advisory_lock_shared(%1, %2)").arg(kMaintenanceClass).arg(tool));
}

void releaseMaintenanceMark(int tool)
{
    try {
        Connection c;
        c.exec(QStringLiteral("select pg_advisory_unlock_shared(%1, %2)").arg(kMaintenanceClass).arg(tool));
    } catch (const DbError &) {
        // A session that went let go of it.
    }
}

QString markedBeside(int tool)
{
    return QStringLiteral("select objid from pg_locks where locktype = 'advisory' and classid = %1 and objsubid = 2 "
                          "and granted and database = (select oid from pg_database where datname = current_database()) "
                          "and pid <> pg_backend_pid()%2")
        .arg(kMaintenanceClass)
        .arg(tool < 0 ? QString() : QStringLiteral(" and objid = %1").arg(tool));
}

int maintenanceMarked()
{
    ServerReader reader = takeReader();
    const pq::Result r =
        pq::exec(reader.link.get(), (markedBeside() + QStringLiteral(" limit 1")).toUtf8().constData());
    const bool ok = pq::succeeded(r.get());
    const int tool = ok && PQntuples(r.get()) == 1 ? QByteArray(PQgetvalue(r.get(), 0, 0)).toInt() : -1;
    giveBackReader(std::move(reader), ok);
    return tool;
}

} // namespace db::server
