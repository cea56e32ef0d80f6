#include "platform/db/repair.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QThread>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/db/db.h"
#include "platform/db/page_recovery.h"

namespace db {

namespace {

// A connection of the engine's own interface: the repair needs the lock,
// the file and the backup interface, which the Qt driver does not expose.
class Raw {
public:
    Raw(const QString &file, int flags)
    {
        m_rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_h, flags, nullptr);
        if (m_h) {
            sqlite3_busy_timeout(m_h, kBusyTimeoutMs);
            sqlite3_extended_result_codes(m_h, 1);
        }
    }
    ~Raw() { close(); }
    Raw(const Raw &) = delete;
    Raw &operator=(const Raw &) = delete;

    void close()
    {
        if (m_h)
            sqlite3_close_v2(m_h);
        m_h = nullptr;
    }
    bool isOpen() const { return m_h && m_rc == SQLITE_OK; }
    sqlite3 *handle() const { return m_h; }
    QString error() const { return m_h ? QString::fromUtf8(sqlite3_errmsg(m_h)) : QStringLiteral("out of memory"); }

    // The result code of a statement without bound values; logged on failure.
    int exec(const QString &sql)
    {
        char *msg = nullptr;
        const int rc = sqlite3_exec(m_h, sql.toUtf8().constData(), nullptr, nullptr, &msg);
        if (rc != SQLITE_OK) {
            m_error = QString::fromUtf8(msg ? msg : sqlite3_errstr(rc));
            logError(sql, m_error, rc);
        }
        sqlite3_free(msg);
        return rc;
    }
    QString lastError() const { return m_error; }

    // The rows of a query, integers as numbers and the rest as text (small
    // results only).
    std::vector<QVariantList> rows(const QString &sql)
    {
        std::vector<QVariantList> out;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_h, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            m_error = error();
            return out;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            QVariantList row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_NULL: row << QVariant(); break;
                case SQLITE_INTEGER: row << QVariant(qint64(sqlite3_column_int64(st, i))); break;
                default:
                    row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                                             sqlite3_column_bytes(st, i));
                }
            }
            out.push_back(row);
        }
        sqlite3_finalize(st);
        return out;
    }

    sqlite3_file *file()
    {
        sqlite3_file *f = nullptr;
        if (sqlite3_file_control(m_h, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK)
            return nullptr;
        return f && f->pMethods ? f : nullptr;
    }

private:
    sqlite3 *m_h = nullptr;
    int m_rc = SQLITE_ERROR;
    QString m_error;
};

QString quoted(const QString &name) { return QLatin1Char('"') + QString(name).replace('"', "\"\"") + QLatin1Char('"'); }

bool syncFile(const QString &path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), folder ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void removeDatabaseFiles(const QString &file)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

// Holds the engine's exclusive lock on the live database file.
class LiveLock {
public:
    explicit LiveLock(const QString &file) : m_file(file) {}

    // False with *why set when the lock cannot be had.
    bool acquire(QString *why)
    {
        m_raw = std::make_unique<Raw>(m_file, SQLITE_OPEN_READWRITE);
        if (!m_raw->isOpen()) {
            *why = m_raw->error();
            return false;
        }
        // The lock is tried often rather than waited for with growing pauses:
        // a workstation saving one record after another would otherwise
        // take it back every time. Once held, exclusive locking mode keeps
        // it after COMMIT until the connection closes.
        sqlite3_busy_timeout(m_raw->handle(), 0);
        QElapsedTimer timer;
        timer.start();
        int rc = SQLITE_BUSY;
        for (;;) {
            rc = sqlite3_exec(m_raw->handle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
            if ((rc & 0xFF) != SQLITE_BUSY || timer.elapsed() > kBusyTimeoutMs)
                break;
            QThread::usleep(500);
        }
        sqlite3_busy_timeout(m_raw->handle(), kBusyTimeoutMs);
        if (rc == SQLITE_OK) {
            m_raw->exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
            m_raw->exec(QStringLiteral("COMMIT"));
            m_headerReadable = true;
            return true;
        }
        if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) {
            *why = QStringLiteral("資料庫檔案正在使用中, 無法修復");
            logError(QStringLiteral("BEGIN EXCLUSIVE"), *why, rc);
            return false;
        }
        // The engine cannot read the header (damaged, or the file is shorter
        // than it says): take the same lock through the engine's own file
        // handle, which does not read the file. Nobody can write to such a
        // file meanwhile, as no workstation can open it.
        m_raw = std::make_unique<Raw>(m_file, SQLITE_OPEN_READWRITE);
        if (m_raw->isOpen())
            m_raw->exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        sqlite3_file *f = m_raw->isOpen() ? m_raw->file() : nullptr;
        if (!f) {
            *why = m_raw->error();
            return false;
        }
        // As the engine does it: a writer's reserved lock first (let go
        // and tried again while another holds it, so neither waits for the
        // other), then the exclusive lock once the readers have left.
        timer.restart();
        const auto busy = [&] { return timer.elapsed() < kBusyTimeoutMs; };
        bool reserved = false;
        while (!reserved) {
            reserved = f->pMethods->xLock(f, SQLITE_LOCK_SHARED) == SQLITE_OK
                       && f->pMethods->xLock(f, SQLITE_LOCK_RESERVED) == SQLITE_OK;
            if (reserved)
                break;
            f->pMethods->xUnlock(f, SQLITE_LOCK_NONE);
            if (!busy())
                break;
            QThread::usleep(500);
        }
        int r = SQLITE_BUSY;
        while (reserved && (r = f->pMethods->xLock(f, SQLITE_LOCK_EXCLUSIVE)) == SQLITE_BUSY && busy())
            QThread::usleep(500);
        if (!reserved || r != SQLITE_OK) {
            *why = QStringLiteral("資料庫檔案正在使用中, 無法修復");
            return false;
        }
        m_headerReadable = false;
        return true;
    }

    bool headerReadable() const { return m_headerReadable; }
    Raw &raw() { return *m_raw; }

    // The file as it stands, read through the locked handle (a second
    // handle of our own on the file would drop the lock when closed).
    bool copyTo(const QString &target, QString *why)
    {
        sqlite3_file *f = m_raw->file();
        sqlite3_int64 size = 0;
        if (!f || f->pMethods->xFileSize(f, &size) != SQLITE_OK) {
            *why = QStringLiteral("無法讀取資料庫檔案");
            return false;
        }
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            *why = QStringLiteral("無法保留原資料庫檔案 ") + target;
            return false;
        }
        QByteArray buf(1 << 20, '\0');
        for (sqlite3_int64 at = 0; at < size; at += buf.size()) {
            const int n = int(std::min<sqlite3_int64>(buf.size(), size - at));
            const int rc = f->pMethods->xRead(f, buf.data(), n, at);
            if ((rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) || out.write(buf.constData(), n) != n) {
                *why = QStringLiteral("無法保留原資料庫檔案 ") + target;
                return false;
            }
        }
        if (!out.flush() || ::fsync(out.handle()) != 0) {
            *why = QStringLiteral("無法保留原資料庫檔案 ") + target;
            return false;
        }
        out.close();
        syncFile(QFileInfo(target).absolutePath(), true);
        return true;
    }

    // Gives a file whose header the engine refuses a header it accepts, so
    // that the backup below can write into it; the rest is overwritten.
    bool writeHeader(const QByteArray &header)
    {
        sqlite3_file *f = m_raw->file();
        return f && f->pMethods->xWrite(f, header.constData(), int(header.size()), 0) == SQLITE_OK
               && f->pMethods->xSync(f, SQLITE_SYNC_FULL) == SQLITE_OK;
    }

private:
    QString m_file;
    std::unique_ptr<Raw> m_raw;
    bool m_headerReadable = false;
};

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

Shape shapeOf(Raw &scratch, const QString &table, qint64 root, const QString &sql)
{
    Shape s;
    s.pages.name = table;
    s.pages.rootPage = root;
    s.withoutRowid = sql.contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive);
    const auto info = scratch.rows(QStringLiteral("PRAGMA main.table_info(%1)").arg(quoted(table)));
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
qint64 insertRows(Raw &scratch, const Shape &s, const std::vector<pages::Row> &rows)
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
                cols << quoted(s.columns[c]);
                marks << QStringLiteral("?");
            }
            const QString sql = QStringLiteral("insert into main.%1 (%2) values (%3)")
                                    .arg(quoted(s.pages.name), cols.join(','), marks.join(','));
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
    Raw mem(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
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
    Raw scratch(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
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
        for (const QVariantList &c : scratch.rows(QStringLiteral("PRAGMA main.index_info(%1)").arg(quoted(e.name))))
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
                cols << quoted(c);
            const QString list = (s.pages.rowidColumn < 0 && !s.withoutRowid ? QStringLiteral("rowid,") : QString())
                                 + cols.join(',');
            // "where 1" keeps the engine from copying the old index pages.
            const QString copy = QStringLiteral("insert into main.%1 (%2) select %2 from src.%1 where 1")
                                     .arg(quoted(s.pages.name), list);
            if (scratch.exec(copy) == SQLITE_OK) {
                t.kept = sqlite3_changes64(scratch.handle());
                copied = true;
            } else {
                scratch.exec(QStringLiteral("delete from main.%1").arg(quoted(s.pages.name)));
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
        const bool filled = scratch.exec(QStringLiteral("delete from main.%1").arg(quoted(d.table))) == SQLITE_OK
                            && scratch.exec(d.fill) == SQLITE_OK;
        scratch.exec(filled ? QStringLiteral("RELEASE derived") : QStringLiteral("ROLLBACK TO derived; RELEASE derived"));
    }
    // Views and triggers last, so no trigger fires on the recovered rows.
    for (const auto &e : schema)
        if ((e.type == QLatin1String("view") || e.type == QLatin1String("trigger")) && !e.sql.isEmpty())
            scratch.exec(e.sql);

    if (shapes.empty() || (!ownSchema && out.keptRows == 0)) {
        out.error = QStringLiteral("資料庫檔案中已讀不到任何資料表或資料");
        return out;
    }
    const auto check = scratch.rows(QStringLiteral("PRAGMA integrity_check"));
    if (check.size() != 1 || check[0].value(0).toString() != QLatin1String("ok"))
        out.error = check.empty() ? scratch.lastError() : check[0].value(0).toString();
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

bool isDamagedFileError(int nativeCode, const QString &text)
{
    const int primary = nativeCode & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB
           || text.contains(QLatin1String("malformed")) || text.contains(QLatin1String("not a database"));
}

QString checkIntegrity(const QString &file)
{
    if (!QFileInfo::exists(file))
        return QStringLiteral("找不到資料庫檔案 ") + file;
    Raw c(file, SQLITE_OPEN_READONLY);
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

bool RepairReport::tableDamaged(const QString &table) const
{
    for (const TableRepair &t : tables)
        if (t.table.compare(table, Qt::CaseInsensitive) == 0)
            return t.damaged;
    return false;
}

QString RepairReport::summary() const
{
    const QLocale numbers(QLocale::English);
    QStringList lines;
    lines << (repaired ? QStringLiteral("資料庫已修復, 各資料表保留的資料筆數如下:")
                       : QStringLiteral("資料庫無法修復: ") + error);
    if (repaired) {
        for (const TableRepair &t : tables) {
            if (!t.damaged && t.kept == 0)
                continue;
            QString line = QStringLiteral("%1: 保留 %2 筆").arg(t.table, numbers.toString(t.kept));
            if (t.damaged)
                line += t.lost >= 0 ? QStringLiteral(", 遺失 %1 筆").arg(numbers.toString(t.lost))
                                    : QStringLiteral(", 遺失筆數無法得知");
            lines << line;
        }
    } else if (keptCopy.isEmpty()) {
        lines << QStringLiteral("原資料庫檔案未被更動: ") + databaseFile;
    }
    if (!keptCopy.isEmpty())
        lines << QStringLiteral("損壞的原檔案保留於: ") + keptCopy;
    return lines.join('\n');
}

RepairReport repairDatabase(const QString &file)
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
    if (!lock.acquire(&why))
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
    {
        Raw source(scratch, SQLITE_OPEN_READONLY);
        sqlite3_backup *b = sqlite3_backup_init(lock.raw().handle(), "main", source.handle(), "main");
        int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
        if (b)
            sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE) {
            const QString text = lock.raw().error();
            if (!oldHeader.isEmpty())
                untouched = lock.writeHeader(oldHeader);
            return fail(QStringLiteral("無法寫入資料庫檔案: ") + text);
        }
        untouched = false;
    }
    const auto check = lock.raw().rows(QStringLiteral("PRAGMA integrity_check"));
    if (check.size() != 1 || check[0].value(0).toString() != QLatin1String("ok"))
        return fail(check.empty() ? lock.raw().lastError() : check[0].value(0).toString());
    lock.raw().close();
    removeDatabaseFiles(scratch);
    report.tables = rebuilt.tables;
    report.repaired = true;
    return report;
}

} // namespace db
