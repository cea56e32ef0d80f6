#include "platform/db/file/repair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/db/db.h"
#include "platform/db/maintenance.h"
#include "platform/db/sql_text.h"
#include "platform/db/file/exclusive_lock.h"
#include "platform/db/file/page_recovery.h"
#include "platform/db/file/schema.h"

namespace db {

namespace {

struct Shape {
    pages::TableShape pages;
    QStringList columns;
    bool withoutRowid = false;
};

QChar affinityOf(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return QChar('i');
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return QChar('t');
    if (t.isEmpty() || t.contains(QLatin1String("BLOB")))
        return QChar('b');
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return QChar('r');
    return QChar('n');
}

Shape shapeOf(RawConnection &scratch, const QString &table, qint64 root, const QString &sql)
{
    Shape s;
    s.pages.name = table;
    s.pages.rootPage = root;
    s.withoutRowid = sql.contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive);
    const auto info = scratch.rows(QStringLiteral("PRAGMA main.table_info(%1)").arg(quotedName(table)));
    int pkCount = 0;
    for (const QVariantList &c : info) {
        s.columns << c[1].toString();
        s.pages.affinities += affinityOf(c[2].toString());
        if (c[5].toInt() > 0) {
            ++pkCount;
            if (c[2].toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                s.pages.rowidColumn = int(s.columns.size()) - 1;
        }
    }
    if (pkCount != 1 || s.withoutRowid)
        s.pages.rowidColumn = -1;
    s.pages.columns = int(s.columns.size());
    return s;
}

void bindValue(sqlite3_stmt *st, int i, const QVariant &v)
{
    if (v.isNull()) {
        sqlite3_bind_null(st, i);
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::LongLong: sqlite3_bind_int64(st, i, v.toLongLong()); break;
    case QMetaType::Double: sqlite3_bind_double(st, i, v.toDouble()); break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    }
}

// Inserts rows read from the pages; returns how many went in.
qint64 insertRows(RawConnection &scratch, const Shape &s, const std::vector<pages::Row> &rows)
{
    std::map<int, sqlite3_stmt *> statements;  // by the number of stored values
    qint64 kept = 0;
    scratch.exec(QStringLiteral("BEGIN"));
    for (const pages::Row &r : rows) {
        const int width = int(r.values.size());
        if (width > s.pages.columns)
            continue;
        sqlite3_stmt *&st = statements[width];
        const bool explicitRowid = s.pages.rowidColumn < 0;
        if (!st) {
            QStringList cols;
            QStringList marks;
            if (explicitRowid) {
                cols << QStringLiteral("rowid");
                marks << QStringLiteral("?");
            }
            for (int c = 0; c < width; ++c) {
                cols << quotedName(s.columns[c]);
                marks << QStringLiteral("?");
            }
            const QString sql = QStringLiteral("insert into main.%1 (%2) values (%3)")
                                    .arg(quotedName(s.pages.name), cols.join(','), marks.join(','));
            if (sqlite3_prepare_v2(scratch.handle(), sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
                logError(sql, scratch.error());
                continue;
            }
        }
        int at = 1;
        if (explicitRowid)
            sqlite3_bind_int64(st, at++, r.rowid);
        for (int c = 0; c < width; ++c)
            bindValue(st, at++, c == s.pages.rowidColumn ? QVariant(r.rowid) : r.values[c]);
        if (sqlite3_step(st) == SQLITE_DONE)
            ++kept;
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    for (auto &[w, st] : statements)
        sqlite3_finalize(st);
    scratch.exec(QStringLiteral("COMMIT"));
    return kept;
}

// The schema the program creates: the tables of a file whose own schema is
// lost sit at the same pages as in a new file made by the same scripts.
std::vector<pages::SchemaEntry> programSchema()
{
    std::vector<pages::SchemaEntry> out;
    RawConnection mem(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    for (const QString &path : schemaScripts()) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || mem.exec(QString::fromUtf8(f.readAll())) != SQLITE_OK)
            return {};
    }
    for (const QVariantList &r :
         mem.rows(QStringLiteral("select type, name, tbl_name, rootpage, sql from sqlite_master")))
        out.push_back({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toLongLong(), r[4].toString()});
    return out;
}

struct Rebuild {
    std::vector<TableRepair> tables;
    qint64 keptRows = 0;
    QString error;
};

// The application id in a file's header (file/schema.h), 0 where it has no
// readable header.
int headerApplicationId(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray header = f.read(72);
    if (header.size() < 72 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return 0;
    const auto byte = [&](int i) { return quint32(quint8(header[i])); };
    return int(byte(68) << 24 | byte(69) << 16 | byte(70) << 8 | byte(71));
}

// Everything the damaged copy still holds, into a new file at `target`.
Rebuild rebuild(const QString &source, const QString &target)
{
    Rebuild out;
    pages::PageFile file(source);
    bool complete = false;
    std::vector<pages::SchemaEntry> schema = file.schema(&complete);
    std::set<QString> known;
    for (const auto &e : schema)
        known.insert(e.name.toLower());
    const bool ownSchema = std::any_of(schema.begin(), schema.end(),
                                       [](const pages::SchemaEntry &e) { return e.type == QLatin1String("table"); });
    if (!complete) {
        for (pages::SchemaEntry e : programSchema()) {
            if (known.count(e.name.toLower()))
                continue;
            e.rootPage = -e.rootPage;  // a guess, checked once the columns are known
            schema.push_back(e);
        }
    }

    removeDatabaseFiles(target);
    RawConnection scratch(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!scratch.isOpen()) {
        out.error = scratch.error();
        return out;
    }
    // Only the source of the backup below: the database file's own journal
    // protects the step that matters.
    // The file's own page size, so that a header written back before the
    // copy describes the pages as they are.
    if (file.isOpen())
        scratch.exec(QStringLiteral("PRAGMA page_size = %1").arg(file.pageSize()));
    scratch.exec(QStringLiteral("PRAGMA journal_mode = MEMORY"));
    scratch.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    // The schema generation goes with the rows; a header too damaged to say
    // whose file it is records none.
    if (const int id = headerApplicationId(source); file::recordsGeneration(id))
        scratch.exec(QStringLiteral("PRAGMA application_id = %1").arg(id));

    std::vector<Shape> shapes;
    std::vector<pages::IndexShape> indexes;
    for (const auto &e : schema) {
        if (e.type != QLatin1String("table") || e.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        if (scratch.exec(e.sql) != SQLITE_OK)
            continue;
        shapes.push_back(shapeOf(scratch, e.name, e.rootPage, e.sql));
    }
    for (Shape &s : shapes) {
        if (s.pages.rootPage < 0)
            s.pages.rootPage = file.looksLikeTableRoot(-s.pages.rootPage, s.pages.columns) ? -s.pages.rootPage : 0;
    }
    // Indexes before the rows: a row that clashes with a unique key (an old
    // copy of a row) is refused rather than breaking the index.
    for (const auto &e : schema)
        if (e.type == QLatin1String("index") && !e.sql.isEmpty())
            scratch.exec(e.sql);
    for (const auto &e : schema) {
        if (e.type != QLatin1String("index"))
            continue;
        qint64 root = e.rootPage;
        if (root < 0)
            root = file.looksLikeIndexRoot(-root) ? -root : 0;
        pages::IndexShape ix{e.tableName, root, e.sql.contains(QLatin1String(" WHERE "), Qt::CaseInsensitive), {}};
        for (const QVariantList &c : scratch.rows(QStringLiteral("PRAGMA main.index_info(%1)").arg(quotedName(e.name))))
            ix.columns.push_back(c.value(1).toInt() >= 0 ? c.value(1).toInt() : -1);
        indexes.push_back(ix);
    }

    std::vector<pages::TableShape> pageShapes;
    for (const Shape &s : shapes)
        if (!s.withoutRowid)
            pageShapes.push_back(s.pages);
    const bool hasSequence = std::any_of(schema.begin(), schema.end(), [](const pages::SchemaEntry &e) {
        return e.name.compare(QLatin1String("sqlite_sequence"), Qt::CaseInsensitive) == 0;
    });
    pages::TableShape seqShape{QStringLiteral("sqlite_sequence"), 0, 2, -1, QStringLiteral("bb")};
    for (const auto &e : schema)
        if (e.name.compare(QLatin1String("sqlite_sequence"), Qt::CaseInsensitive) == 0)
            seqShape.rootPage = std::max<qint64>(0, e.rootPage);
    if (hasSequence)
        pageShapes.push_back(seqShape);
    const bool attached = [&] {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(scratch.handle(), "ATTACH DATABASE ? AS src", -1, &st, nullptr) != SQLITE_OK)
            return false;
        const QByteArray path = QFile::encodeName(source);
        sqlite3_bind_text(st, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
        const bool ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
        return ok;
    }();
    const bool engineReads = attached && !scratch.rows(QStringLiteral("select count(*) from src.sqlite_master")).empty();
    std::map<QString, pages::TableRows> recovered = file.recover(pageShapes, indexes, !engineReads);

    // A table whose pages all hold together is copied by the engine; the
    // rows of a damaged one come from its pages, as the engine would return
    // whatever a damaged page happens to hold.
    for (const Shape &s : shapes) {
        TableRepair t;
        t.table = s.pages.name;
        const pages::TableRows &rows = recovered[s.pages.name];
        bool copied = false;
        if (engineReads && !rows.damaged) {
            QStringList cols;
            for (const QString &c : s.columns)
                cols << quotedName(c);
            const QString list = (s.pages.rowidColumn < 0 && !s.withoutRowid ? QStringLiteral("rowid,") : QString())
                                 + cols.join(',');
            // "where 1" keeps the engine from copying the old index pages.
            const QString copy = QStringLiteral("insert into main.%1 (%2) select %2 from src.%1 where 1")
                                     .arg(quotedName(s.pages.name), list);
            if (scratch.exec(copy) == SQLITE_OK) {
                t.kept = sqlite3_changes64(scratch.handle());
                copied = true;
            } else {
                scratch.exec(QStringLiteral("delete from main.%1").arg(quotedName(s.pages.name)));
            }
        }
        if (!copied && (s.withoutRowid || (engineReads && !rows.damaged))) {
            // Pages that hold together but that the engine would not read:
            // nothing to say how many rows they held.
            t.damaged = true;
            t.lost = -1;
        } else if (!copied) {
            t.kept = insertRows(scratch, s, rows.rows);
            t.damaged = rows.damaged;
            if (!rows.damaged)
                t.lost = qint64(rows.rows.size()) - t.kept;
            else
                t.lost = rows.countedTotal >= 0 ? std::max<qint64>(0, rows.countedTotal - t.kept) : -1;
        }
        out.keptRows += t.kept;
        out.tables.push_back(t);
    }
    if (hasSequence) {
        for (const pages::Row &r : recovered[QStringLiteral("sqlite_sequence")].rows) {
            if (r.values.size() != 2)
                continue;
            sqlite3_stmt *st = nullptr;
            const char *sql = "update sqlite_sequence set seq = max(seq, ?1) where name = ?2";
            if (sqlite3_prepare_v2(scratch.handle(), sql, -1, &st, nullptr) == SQLITE_OK) {
                bindValue(st, 1, r.values[1]);
                bindValue(st, 2, r.values[0]);
                sqlite3_step(st);
                sqlite3_finalize(st);
            }
        }
    }
    if (attached)
        scratch.exec(QStringLiteral("DETACH DATABASE src"));
    // A derived table follows the rows recovered, not what its own pages
    // still held; where it cannot be filled it keeps those.
    for (const DerivedTable &d : derivedTables()) {
        scratch.exec(QStringLiteral("SAVEPOINT derived"));
        const bool filled = scratch.exec(QStringLiteral("delete from main.%1").arg(quotedName(d.table))) == SQLITE_OK
                            && scratch.exec(d.fill) == SQLITE_OK;
        scratch.exec(filled ? QStringLiteral("RELEASE derived") : QStringLiteral("ROLLBACK TO derived; RELEASE derived"));
    }
    // Rows recovered without a column the schema added get it filled.
    for (const QString &columnFill : columnFills()) {
        scratch.exec(QStringLiteral("SAVEPOINT filled"));
        scratch.exec(scratch.exec(columnFill) == SQLITE_OK ? QStringLiteral("RELEASE filled")
                                                           : QStringLiteral("ROLLBACK TO filled; RELEASE filled"));
    }
    // Views and triggers last, so no trigger fires on the recovered rows.
    for (const auto &e : schema)
        if ((e.type == QLatin1String("view") || e.type == QLatin1String("trigger")) && !e.sql.isEmpty())
            scratch.exec(e.sql);

    if (shapes.empty() || (!ownSchema && out.keptRows == 0)) {
        out.error = QStringLiteral("資料庫檔案中已讀不到任何資料表或資料");
        return out;
    }
    const QString check = scratch.integrityCheck();
    if (check != QLatin1String("ok"))
        out.error = check;
    return out;
}

QString keptCopyName(const QString &file)
{
    QString kept = file + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = file + QStringLiteral(".damaged") + QString::number(n);
    return kept;
}

} // namespace

QString file::checkIntegrity(const QString &file)
{
    if (!QFileInfo::exists(file))
        return QStringLiteral("找不到資料庫檔案 ") + file;
    RawConnection c(file, SQLITE_OPEN_READONLY);
    if (!c.isOpen())
        return c.error();
    const auto rows = c.rows(QStringLiteral("PRAGMA integrity_check"));
    if (rows.size() == 1 && rows[0].value(0).toString() == QLatin1String("ok"))
        return QString();
    if (rows.empty())
        return c.lastError().isEmpty() ? QStringLiteral("database disk image is malformed") : c.lastError();
    QStringList problems;
    for (size_t i = 0; i < rows.size() && i < 5; ++i)
        problems << rows[i].value(0).toString();
    return problems.join('\n');
}

RepairReport file::repair(const QString &file)
{
    RepairReport report;
    const QFileInfo info(file);
    report.databaseFile = info.absoluteFilePath();
    if (!info.exists()) {
        report.error = QStringLiteral("找不到資料庫檔案 ") + file;
        return report;
    }
    const QString scratch = info.absolutePath() + QStringLiteral("/tmp") + info.fileName();
    // While the database file is as it was, a failed repair leaves no copy
    // of it behind: each try would add one more.
    bool untouched = true;
    auto fail = [&](const QString &why) {
        removeDatabaseFiles(scratch);
        if (untouched && !report.keptCopy.isEmpty()) {
            QFile::remove(report.keptCopy);
            report.keptCopy.clear();
        }
        report.error = why;
        logError(QStringLiteral("repair ") + report.databaseFile, why);
        return report;
    };

    // No workstation writes from here to the end: a save either finished
    // before (and is in the copy) or waits and lands in the repaired file.
    LiveLock lock(report.databaseFile);
    QString why;
    if (!lock.acquire(&why, QStringLiteral("資料庫檔案正在使用中, 無法修復")))
        return fail(why);
    const QString kept = keptCopyName(report.databaseFile);
    if (!lock.copyTo(kept, &why)) {
        QFile::remove(kept);
        return fail(why);
    }
    report.keptCopy = kept;

    Rebuild rebuilt = rebuild(kept, scratch);
    if (!rebuilt.error.isEmpty())
        return fail(rebuilt.error);

    QByteArray oldHeader;
    if (!lock.headerReadable()) {
        QFile copy(kept);
        QFile made(scratch);
        if (!copy.open(QIODevice::ReadOnly) || !made.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("無法讀取修復後的資料"));
        oldHeader = copy.read(100);
        QByteArray header = made.read(100);
        if (header.size() != 100)
            return fail(QStringLiteral("無法讀取修復後的資料"));
        // A change counter unlike the "valid for" counter makes the engine
        // take the page count from the file's length.
        header[95] = char(header[27] ^ 0x5A);
        untouched = false;
        if (!lock.writeHeader(header)) {
            untouched = lock.writeHeader(oldHeader);
            return fail(QStringLiteral("無法寫入資料庫檔案"));
        }
    }

    // The backup writes into the locked file through its journal: a crash
    // part-way leaves the file as it was, never half-written.
    if (!lock.putContent(scratch, &why)) {
        if (!oldHeader.isEmpty())
            untouched = lock.writeHeader(oldHeader);
        return fail(QStringLiteral("無法寫入資料庫檔案: ") + why);
    }
    untouched = false;
    const QString check = lock.raw().integrityCheck();
    if (check != QLatin1String("ok"))
        return fail(check);
    lock.raw().close();
    removeDatabaseFiles(scratch);
    report.tables = rebuilt.tables;
    report.repaired = true;
    return report;
}

} // namespace db
