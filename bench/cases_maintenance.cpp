// The maintenance tools on the whole shop. On the file each destructive
// tool works on a fresh copy per run (the copy is not timed), beside
// SQLite's own statement where one does the same work.

#include "bench/cases.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <stdexcept>

#include "admin/clearing_store.h"
#include "admin/conversion_store.h"
#include "admin/export_store.h"
#include "admin/history_store.h"
#include "admin/maintenance_store.h"
#include "platform/db/file/maintenance.h"
#include "platform/db/maintenance.h"
#include "platform/db/db.h"
#include "platform/db/schema.h"

namespace bench {

namespace {

// The database file a maintenance run works on, set for the program's
// connections while alive and put back after.
class WorkingCopy {
public:
    WorkingCopy(const QString &shop, const QString &folder) : m_shop(shop), m_file(folder + QStringLiteral("/Marovel.db"))
    {
        m_previous = db::databaseFile();
    }
    ~WorkingCopy() { db::setDatabaseFile(m_previous); }
    const QString &file() const { return m_file; }
    // A fresh copy of the shop.
    void reset()
    {
        for (const char *suffix : {"", "-journal"})
            QFile::remove(m_file + QLatin1String(suffix));
        if (!QFile::copy(m_shop, m_file))
            throw std::runtime_error("cannot copy the shop for the maintenance runs");
        db::setDatabaseFile(m_file);
    }

private:
    QString m_shop, m_file, m_previous;
};

// Runs `what` on a fresh copy each time; only `what` is timed.
Sample timeOnCopies(int runs, WorkingCopy &copy, const std::function<void()> &what)
{
    Sample s;
    for (int i = 0; i < runs; ++i) {
        copy.reset();
        const double t0 = now();
        what();
        s.ms.push_back(now() - t0);
    }
    return s;
}

// SQLite's own statement on the file, outside any transaction.
void rawExec(const QString &file, const QString &sql)
{
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string why = h ? sqlite3_errmsg(h) : "out of memory";
        sqlite3_close(h);
        throw std::runtime_error("raw: " + why);
    }
    sqlite3_close(h);
}

void check(const db::MaintenanceResult &r)
{
    if (!r.done())
        throw std::runtime_error(r.error.toStdString());
}

qint64 rowsOf(const QString &file)
{
    qint64 n = 0;
    db::Connection c(file);
    const RowArray tables = c.select(QStringLiteral("select name from sqlite_master where type = 'table'"));
    for (int i = 0; i < tables.rowCount(); ++i)
        n += c.scalar(QStringLiteral("select count(*) from \"%1\"").arg(tables.text(0, i))).toLongLong();
    return n;
}

// A backup of a database of 30,000 products of which one holds a 5 MB
// picture that does not compress (a phone's photo), beside the same products
// without it: a database of its own, so that the rest of the shop does not
// hide what the one picture costs.
Row backupOfOneLargePicture(int runs, const QString &folder)
{
    constexpr int kProducts = 30000;
    const db::DatabaseChoice shop = db::currentDatabase();
    const QString name =
        db::scalar(QStringLiteral("select current_database()")).toString() + QStringLiteral("_picture");
    db::execute(QStringLiteral("drop database if exists \"%1\" with (force)").arg(name));
    db::execute(QStringLiteral("create database \"%1\"").arg(name));
    struct BackToTheShop {
        const db::DatabaseChoice &shop;
        const QString &name;
        ~BackToTheShop()
        {
            db::useDatabase(shop);
            db::execute(QStringLiteral("drop database if exists \"%1\" with (force)").arg(name));
        }
    } back{shop, name};
    db::useDatabase({db::Engine::Server, shop.file, shop.conninfo + QStringLiteral(" dbname='%1'").arg(name)});
    db::ensureServerDatabase();
    db::execute(QStringLiteral("insert into 產品資料 (產品代號, 產品名稱, 單位, 售價, 成品規格, 客戶代號, 刀模編號) "
                               "select 'P' || lpad(g::text, 6, '0'), '產品' || g || ' 圓形貼紙', '張', mod(g, 100), "
                               "'50*30', 'C' || lpad(mod(g, 500)::text, 4, '0'), 'D' || mod(g, 300) "
                               "from generate_series(1, %1) g")
                    .arg(kProducts));
    db::execute(QStringLiteral("vacuum analyze 產品資料"));
    const QString target = folder + QStringLiteral("/一張照片.db");
    const auto backup = [&] { check(db::backupDatabase(target)); };
    const Sample without = timeRuns(runs, backup);
    db::execute(QStringLiteral("update 產品資料 set \"IMAGE\" = (select string_agg(decode(md5(k::text), 'hex'), "
                               "''::bytea) from generate_series(1, 327680) k) where 產品代號 = ?"),
                {QStringLiteral("P%1").arg(kProducts / 2, 6, 10, QLatin1Char('0'))});
    const Sample with = timeRuns(runs, backup);
    return {QStringLiteral("資料備份 backup of products, one with a 5MB picture"), kProducts, with, without,
            Budget::Ratio, 1.5,
            QStringLiteral("backup of a database of 30,000 products, one of them with a 5 MB picture that does not "
                           "compress; beside it (in the baseline's column) the same products without the picture")};
}

// The tools on the server database the bench loaded, once each at full
// scale (a conversion of the whole shop takes minutes): the history
// deletion, then the clearing of what it left, then the conversion of the
// shop's own file, which puts the whole shop back for what follows.
void serverMaintenance(const Context &c, std::vector<Row> &out, qint64 rows, const QString &folder)
{
    const int runs = c.fullScale ? 1 : std::min(c.runs, 2);
    out.push_back({QStringLiteral("檢核訂單資料 order-data clean-up"), rows,
                   timeRuns(runs, [] { CleanUpOrderData(); }), {}, Budget::None, 0,
                   QStringLiteral("thirteen tables searched for \"#\" in their numbers, in one transaction")});
    out.push_back({QStringLiteral("資料重整 reorganise (compact, check, put in)"), rows,
                   timeRuns(runs, [] { check(db::reorganiseDatabase()); }), {}, Budget::None, 0,
                   QStringLiteral("reorganise on the server: VACUUM (ANALYZE) and REINDEX of every table, table by "
                                  "table, while writers wait")});
    const QString target = folder + QStringLiteral("/備份.db");
    out.push_back({QStringLiteral("資料備份 backup copy"), rows,
                   timeRuns(runs, [&] { check(db::backupDatabase(target)); }), {}, Budget::None, 0,
                   QStringLiteral("backup from the server: a new file of the program's schema filled from one "
                                  "read-only snapshot, checked and renamed")});
    out.push_back(backupOfOneLargePicture(c.runs, folder));
    const char *const masters[3] = {"客戶資料", "廠商資料", "員工資料"};
    for (int k = 0; k < 3; ++k) {
        const QString table = QString::fromUtf8(masters[k]);
        const QString file = folder + QStringLiteral("/export%1.txt").arg(k);
        const qint64 n = db::scalar(QStringLiteral("select count(*) from \"%1\"").arg(table)).toLongLong();
        out.push_back({QStringLiteral("資料匯出 %1 to Big5 text").arg(table), n,
                       timeRuns(runs, [&] { ExportMaster(ExportMasterKind(k), file); }),
                       timeRuns(runs, [&] { rawSelect(c.dbFile, QStringLiteral("select * from \"%1\"").arg(table)); }),
                       Budget::None, 0, {}});
    }

    const auto convert = [&] {
        if (!ConvertOldDatabase(c.dbFile))
            throw std::runtime_error("conversion stopped");
    };
    const QString month = db::scalar(QStringLiteral("select substr(異動日期, 1, 5) from 訂單資料 where 異動日期 <> '' "
                                                    "order by 異動日期 limit 1 offset (select count(*) / 2 from 訂單資料)"))
                              .toString();
    Sample history;
    if (!month.isEmpty())
        history = timeRuns(1, [&] { DeleteHistory(month); });
    const Sample clearing = timeRuns(1, [] { ClearDatabaseData(ClearingMode::KeepLists); });
    const Sample conversion = timeRuns(1, convert);
    out.push_back({QStringLiteral("資料轉檔 conversion of the whole shop"), rows, conversion, {}, Budget::None, 0,
                   QStringLiteral("conversion into the server: every row read from the file, converted value by "
                                  "value into new tables that replace the old in one transaction")});
    out.push_back({QStringLiteral("清除資料 clearing (lists kept)"), rows, clearing, {}, Budget::None, 0,
                   month.isEmpty() ? QString() : QStringLiteral("clearing on the server: of what the history deletion left")});
    if (!month.isEmpty())
        out.push_back({QStringLiteral("歷史資料刪除 history up to %1").arg(month), rows, history, {}, Budget::None, 0, {}});
}

} // namespace

void benchMaintenance(const Context &c, std::vector<Row> &out)
{
    // Each run rewrites the whole shop: a few are enough.
    const int runs = std::min(c.runs, 2);
    QTemporaryDir scratch(c.dataFolder + QStringLiteral("/maintenance-XXXXXX"));
    if (!scratch.isValid())
        throw std::runtime_error("cannot make the maintenance folder");
    const qint64 rows = rowsOf(c.dbFile);
    if (db::currentEngine() == db::Engine::Server)
        return serverMaintenance(c, out, rows, scratch.path());
    WorkingCopy copy(c.dbFile, scratch.path());
    const QString vacuumed = scratch.filePath(QStringLiteral("raw.db"));
    const auto rawVacuum = [&] {
        QFile::remove(vacuumed);
        rawExec(c.dbFile, QStringLiteral("VACUUM INTO '%1'").arg(vacuumed));
    };

    out.push_back({QStringLiteral("檢核訂單資料 order-data clean-up"), rows,
                   timeOnCopies(runs, copy, [] { CleanUpOrderData(); }), {}, Budget::None, 0,
                   QStringLiteral("thirteen tables searched for \"#\" in their numbers, in one transaction")});

    Row reorganise{QStringLiteral("資料重整 reorganise (compact, check, put in)"), rows,
                   timeOnCopies(runs, copy, [&] { check(db::compactDatabase(copy.file())); }),
                   timeRuns(runs, rawVacuum), Budget::None, 0, {}};
    reorganise.note = QStringLiteral("reorganise: VACUUM INTO, then integrity_check and the pages written into the "
                                     "locked file through its journal; raw is the VACUUM INTO alone");
    out.push_back(reorganise);

    const QString target = scratch.filePath(QStringLiteral("備份.db"));
    Row backup{QStringLiteral("資料備份 backup copy"), rows,
               timeRuns(runs, [&] { check(db::writeBackupCopy(c.dbFile, target)); }), timeRuns(runs, rawVacuum),
               Budget::None, 0, {}};
    backup.note = QStringLiteral("backup: VACUUM INTO beside the target, integrity_check, flushed and renamed; raw is "
                                 "the VACUUM INTO alone");
    out.push_back(backup);

    const char *const masters[3] = {"客戶資料", "廠商資料", "員工資料"};
    for (int k = 0; k < 3; ++k) {
        const QString table = QString::fromUtf8(masters[k]);
        const QString file = scratch.filePath(QStringLiteral("export%1.txt").arg(k));
        db::setDatabaseFile(c.dbFile);
        const qint64 n = db::scalar(QStringLiteral("select count(*) from \"%1\"").arg(table)).toLongLong();
        out.push_back({QStringLiteral("資料匯出 %1 to Big5 text").arg(table), n,
                       timeRuns(runs, [&] { ExportMaster(ExportMasterKind(k), file); }),
                       timeRuns(runs, [&] { rawSelect(c.dbFile, QStringLiteral("select * from \"%1\"").arg(table)); }),
                       Budget::None, 0, {}});
    }

    // The shop's own file as the older one: every row of every table copied.
    const QString older = scratch.filePath(QStringLiteral("older.db"));
    QFile::copy(c.dbFile, older);
    Row conversion{QStringLiteral("資料轉檔 conversion of the whole shop"), rows,
                   timeOnCopies(runs, copy, [&] {
                       if (!ConvertOldDatabase(older))
                           throw std::runtime_error("conversion stopped");
                   }),
                   {}, Budget::None, 0, {}};
    conversion.note = QStringLiteral("conversion: every row read, converted value by value and inserted into a new "
                                     "file, checked and put in");
    out.push_back(conversion);

    out.push_back({QStringLiteral("清除資料 clearing (lists kept)"), rows,
                   timeOnCopies(runs, copy, [] { ClearDatabaseData(ClearingMode::KeepLists); }), {}, Budget::None, 0, {}});

    // Up to the middle month of the shop's orders.
    db::setDatabaseFile(c.dbFile);
    const QString month = db::scalar(QStringLiteral("select substr(異動日期, 1, 5) from 訂單資料 where 異動日期 <> '' "
                                                    "order by 異動日期 limit 1 offset (select count(*) / 2 from 訂單資料)"))
                              .toString();
    if (!month.isEmpty())
        out.push_back({QStringLiteral("歷史資料刪除 history up to %1").arg(month), rows,
                       timeOnCopies(runs, copy, [&] { DeleteHistory(month); }), {}, Budget::None, 0, {}});
}

} // namespace bench
