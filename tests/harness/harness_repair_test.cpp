// The repair of a damaged database file, on files damaged the ways disks
// damage them, alone and while another process keeps saving. Small by
// default; MAROVEL_HARNESS_FULL=1 runs the shop-sized counts.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>

#include "platform/db/db.h"
#include "platform/db/repair.h"
#include "tests/support/support.h"
#include "tests/support/test_child.h"

namespace {

bool fullScale() { return qEnvironmentVariableIntValue("MAROVEL_HARNESS_FULL") == 1; }
int customerCount() { return fullScale() ? 5000 : 400; }
int employeeCount() { return fullScale() ? 1000 : 120; }
int concurrentSaves() { return fullScale() ? 3000 : 150; }

const QString kCustomers = QStringLiteral("客戶資料");
const QString kEmployees = QStringLiteral("員工資料");

void addCustomers(const QString &file, int n)
{
    db::Connection c(file);
    db::Transaction t(c);
    for (int i = 1; i <= n; ++i) {
        // Every 40th customer has a remark long enough to spill onto
        // overflow pages.
        const QString remark = i % 40 == 0 ? QString(3000, QChar(0x5099)) : QStringLiteral("備註%1").arg(i);
        c.exec(QStringLiteral("insert into 客戶資料 (客戶代號, 客戶簡稱, 客戶全銜, 發票稅率, 電話1, 通訊地址, 備註) "
                              "values (?, ?, ?, ?, ?, ?, ?)"),
               {QStringLiteral("C%1").arg(i, 5, 10, QChar('0')), QStringLiteral("客戶%1").arg(i),
                QStringLiteral("台灣貼紙印刷股份有限公司第%1廠").arg(i), 0.05 * (i % 3), QStringLiteral("02-2345%1").arg(i),
                QStringLiteral("台北市中山區南京東路%1號").arg(i), remark});
    }
    t.commit();
}

void addEmployees(const QString &file, int n, const QString &prefix = QStringLiteral("E"))
{
    db::Connection c(file);
    db::Transaction t(c);
    for (int i = 1; i <= n; ++i)
        c.exec(QStringLiteral("insert into 員工資料 (員工代號, 員工姓名, 百分比) values (?, ?, ?)"),
               {prefix + QString::number(i).rightJustified(5, '0'), QStringLiteral("員工%1").arg(i), i % 7});
    t.commit();
}

using Rows = std::map<qint64, QVariantList>;

Rows rowsOf(const QString &file, const QString &table)
{
    Rows out;
    db::Connection c(file);
    const RowArray r = c.select(QStringLiteral("select rowid, * from \"%1\"").arg(table));
    for (int i = 0; i < r.rowCount(); ++i) {
        QVariantList values;
        for (int col = 1; col < r.columnCount(); ++col)
            values << r(col, i);
        out[r(0, i).toLongLong()] = values;
    }
    return out;
}

// Where a table's rows sit: the row ids of each leaf page, the row whose
// overflow chain each overflow page carries, and the pages of its indexes.
struct Layout {
    qint64 root = 0;
    std::map<qint64, std::vector<qint64>> leafRows;
    std::map<qint64, qint64> overflowRow;
    std::set<qint64> interior;
    std::set<qint64> indexPages;
};

Layout layoutOf(const QString &file, const QString &table)
{
    Layout l;
    db::Connection c(file);
    l.root = c.scalar("select rootpage from sqlite_master where type = 'table' and name = ?", {table}).toLongLong();
    const RowArray ids = c.select(QStringLiteral("select rowid from \"%1\" order by rowid").arg(table));
    // dbstat lists a tree's pages in tree order when sorted by path, so the
    // leaves take the ascending row ids in turn.
    const RowArray pages = c.select("select pageno, pagetype, ncell, path from dbstat where name = ? order by path",
                                    {table});
    std::map<QString, qint64> leafByPath;
    int next = 0;
    for (int i = 0; i < pages.rowCount(); ++i) {
        const qint64 page = pages(0, i).toLongLong();
        const QString type = pages.text(1, i);
        const QString path = pages.text(3, i);
        if (type == "internal") {
            l.interior.insert(page);
        } else if (type == "leaf") {
            auto &rows = l.leafRows[page];
            for (int k = 0; k < pages(2, i).toInt(); ++k)
                rows.push_back(ids(0, next++).toLongLong());
            leafByPath[path] = page;
        } else if (type == "overflow") {
            const int slash = path.lastIndexOf('/');
            const qint64 leaf = leafByPath[path.left(slash + 1)];
            const int cell = path.mid(slash + 1, 3).toInt(nullptr, 16);
            l.overflowRow[page] = l.leafRows[leaf].at(size_t(cell));
        }
    }
    const RowArray idx = c.select("select pageno from dbstat where name in "
                                  "(select name from sqlite_master where type = 'index' and tbl_name = ?)",
                                  {table});
    for (int i = 0; i < idx.rowCount(); ++i)
        l.indexPages.insert(idx(0, i).toLongLong());
    return l;
}

qint64 pageSizeOf(const QString &file)
{
    db::Connection c(file);
    return c.scalar("PRAGMA page_size").toLongLong();
}

qint64 pageCountOf(const QString &file) { return QFileInfo(file).size() / pageSizeOf(file); }

// Overwrites a page (from byte `from` on: a torn write), with 0x5A or noise.
void damagePage(const QString &file, qint64 page, qint64 pageSize, QRandomGenerator *noise = nullptr,
                qint64 from = 0)
{
    QByteArray bytes(int(pageSize - from), char(0x5A));
    if (noise)
        for (char &b : bytes)
            b = char(noise->bounded(256));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek((page - 1) * pageSize + from));
    f.write(bytes);
}

QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const db::TableRepair *entry(const db::RepairReport &r, const QString &table)
{
    for (const db::TableRepair &t : r.tables)
        if (t.table == table)
            return &t;
    return nullptr;
}

// A shop's database with customers and employees, and what it held before
// the damage.
struct Shop {
    TempDataFolder folder;
    QString file = folder.databaseFile();
    std::map<QString, Rows> before;
    std::map<QString, Layout> layout;
    qint64 pageSize = 0;

    explicit Shop(int pageSize_ = 0)
    {
        addCustomers(file, customerCount());
        addEmployees(file, employeeCount());
        if (pageSize_) {
            db::Connection c(file);
            c.exec(QStringLiteral("PRAGMA page_size = %1").arg(pageSize_));
            c.exec("VACUUM");
        }
        for (const QString &t : {kCustomers, kEmployees}) {
            before[t] = rowsOf(file, t);
            layout[t] = layoutOf(file, t);
        }
        pageSize = pageSizeOf(file);
    }

    // The rows of `table` that sit on none of the lost pages.
    std::set<qint64> surviving(const QString &table, const std::set<qint64> &lost) const
    {
        const Layout &l = layout.at(table);
        std::set<qint64> out;
        for (const auto &[id, values] : before.at(table))
            out.insert(id);
        for (const auto &[page, ids] : l.leafRows)
            if (lost.count(page))
                for (qint64 id : ids)
                    out.erase(id);
        for (const auto &[page, id] : l.overflowRow)
            if (lost.count(page))
                out.erase(id);
        return out;
    }

    // Repairs and checks: every row on an intact page is back unchanged, no
    // row comes from nowhere, and the report counts what the file holds.
    // Rows of a page that is only partly damaged may come back or not.
    db::RepairReport repairAndCheck(const std::set<qint64> &lost, bool partly = false)
    {
        const QByteArray damaged = bytesOf(file);
        const db::RepairReport report = db::repairDatabase(file);
        EXPECT_TRUE(report.repaired) << report.error.toStdString();
        if (!report.repaired)
            return report;
        EXPECT_EQ(db::checkIntegrity(file), QString());
        EXPECT_EQ(bytesOf(report.keptCopy), damaged);
        EXPECT_FALSE(QFileInfo::exists(folder.file("tmpMarovel.db")));
        for (const QString &table : {kCustomers, kEmployees}) {
            SCOPED_TRACE(table.toStdString());
            const std::set<qint64> expected = surviving(table, lost);
            const Rows now = rowsOf(file, table);
            std::set<qint64> got;
            for (const auto &[id, values] : now) {
                got.insert(id);
                auto it = before[table].find(id);
                if (it == before[table].end())
                    ADD_FAILURE() << "row " << id << " was never saved";
                else
                    EXPECT_EQ(values, it->second) << "row " << id;
            }
            if (partly)
                EXPECT_TRUE(std::includes(got.begin(), got.end(), expected.begin(), expected.end()));
            else
                EXPECT_EQ(got, expected);
            const db::TableRepair *t = entry(report, table);
            if (!t) {
                ADD_FAILURE() << "not in the report";
                continue;
            }
            EXPECT_EQ(t->kept, qint64(now.size()));
            const qint64 lostRows = qint64(before[table].size() - (partly ? got.size() : expected.size()));
            const bool indexIntact = std::none_of(layout[table].indexPages.begin(), layout[table].indexPages.end(),
                                                  [&](qint64 p) { return lost.count(p) > 0; });
            if (indexIntact) {
                EXPECT_EQ(t->lost, lostRows);
            } else {
                EXPECT_TRUE(t->lost == -1 || t->lost == lostRows) << t->lost;
            }
            EXPECT_TRUE(lostRows == 0 || t->damaged);
            if (fullScale())
                std::cout << "[harness] " << table.toStdString() << ": " << before[table].size() << " rows, "
                          << lost.size() << " pages damaged, kept " << t->kept << ", lost " << t->lost << "\n";
        }
        return report;
    }
};

} // namespace

TEST(HarnessRepair, DamagedIndexOrTableRootLosesNoRow)
{
    SKIP_ON_SERVER("repair of a damaged file");
    for (const char *which : {"index", "root"}) {
        SCOPED_TRACE(which);
        Shop shop;
        const Layout &l = shop.layout[kCustomers];
        ASSERT_FALSE(l.interior.empty()) << "the customer table needs an inner root page";
        const qint64 page = QByteArray(which) == "index" ? *l.indexPages.begin() : l.root;
        damagePage(shop.file, page, shop.pageSize);
        ASSERT_NE(db::checkIntegrity(shop.file), QString());

        const db::RepairReport report = shop.repairAndCheck({page});
        const db::TableRepair *t = entry(report, kCustomers);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->kept, customerCount());
        EXPECT_EQ(t->lost, 0);
        EXPECT_EQ(t->damaged, QByteArray(which) == "root");
        EXPECT_TRUE(report.summary().contains(QStringLiteral("客戶資料: 保留 %1 筆").arg(QLocale(QLocale::English).toString(customerCount()))))
            << report.summary().toStdString();
    }
}

TEST(HarnessRepair, LeafPagesLostAreCountedFromTheIndex)
{
    SKIP_ON_SERVER("repair of a damaged file");
    Shop shop;
    const Layout &l = shop.layout[kCustomers];
    ASSERT_GE(l.leafRows.size(), 3u);
    const qint64 leaf = std::next(l.leafRows.begin(), l.leafRows.size() / 2)->first;
    damagePage(shop.file, leaf, shop.pageSize);

    const db::RepairReport report = shop.repairAndCheck({leaf});
    const db::TableRepair *t = entry(report, kCustomers);
    ASSERT_TRUE(t);
    EXPECT_GT(t->lost, 0);
    EXPECT_TRUE(report.summary().contains(QStringLiteral("遺失 %1 筆").arg(t->lost)));
    EXPECT_TRUE(report.summary().contains(report.keptCopy));
    EXPECT_TRUE(report.tableDamaged(kCustomers));
    EXPECT_FALSE(report.tableDamaged(kEmployees));
}

TEST(HarnessRepair, RandomPagesLoseOnlyTheRowsTheyHeld)
{
    SKIP_ON_SERVER("repair of a damaged file");
    // Any page may go, the first one too, to noise or to a pattern; the
    // table's own index pages may go with its rows.
    for (quint32 seed : {7u, 21u, 55u, 1234u}) {
        SCOPED_TRACE(seed);
        Shop shop;
        QRandomGenerator random(seed);
        const qint64 pages = pageCountOf(shop.file);
        std::set<qint64> lost;
        while (lost.size() < (fullScale() ? 20u : 0u) + 1u + seed % 30)
            lost.insert(1 + random.bounded(int(pages)));
        for (qint64 p : lost)
            damagePage(shop.file, p, shop.pageSize, seed % 2 ? &random : nullptr);
        shop.repairAndCheck(lost);
    }
}

TEST(HarnessRepair, TornPagesGiveBackNoInventedRows)
{
    SKIP_ON_SERVER("repair of a damaged file");
    // A write cut short leaves the start of a page and noise after it: the
    // cells before the noise may be read, none may be made up of the noise.
    // (A row cut by the tear itself is caught by its width, kinds and text
    // in all but about one tear in a thousand; no check sum says more.)
    for (quint32 seed : {3u, 8u, 40u}) {
        SCOPED_TRACE(seed);
        Shop shop;
        QRandomGenerator random(seed);
        const qint64 pages = pageCountOf(shop.file);
        std::set<qint64> torn;
        while (torn.size() < (fullScale() ? 20u : 6u))
            torn.insert(2 + random.bounded(int(pages - 1)));
        for (qint64 p : torn)
            damagePage(shop.file, p, shop.pageSize, &random, 200 + random.bounded(int(shop.pageSize) - 400));
        shop.repairAndCheck(torn, true);
    }
}

TEST(HarnessRepair, TwoTablesOfTheSameShapeGetBackTheirOwnRows)
{
    SKIP_ON_SERVER("repair of a damaged file");
    // The customers' and the vendors' invoice registers have the same
    // columns and row ids; with both roots gone only their indexes tell
    // whose rows a page holds.
    TempDataFolder folder;
    const QString file = folder.databaseFile();
    const int n = fullScale() ? 3000 : 300;
    {
        db::Connection c(file);
        db::Transaction t(c);
        for (int i = 1; i <= n; ++i) {
            c.exec("insert into 客戶發票登錄 values (?, ?, ?, ?, ?, ?, ?, ?)",
                   {QString("AB%1").arg(i, 8, 10, QChar('0')), "1150105", QString("C%1").arg(i % 50), "客戶",
                    100.0 * i, 5.0 * i, 105.0 * i, "銷項"});
            c.exec("insert into 廠商發票登錄 values (?, ?, ?, ?, ?, ?, ?, ?)",
                   {QString("XY%1").arg(i, 8, 10, QChar('0')), "1150106", QString("V%1").arg(i % 30), "廠商",
                    90.0 * i, 4.5 * i, 94.5 * i, "進項"});
        }
        t.commit();
    }
    std::map<QString, Rows> before;
    std::vector<qint64> roots;
    for (const QString &table : {QString("客戶發票登錄"), QString("廠商發票登錄")}) {
        before[table] = rowsOf(file, table);
        const Layout l = layoutOf(file, table);
        ASSERT_FALSE(l.interior.empty());
        roots.push_back(l.root);
    }
    for (qint64 root : roots)
        damagePage(file, root, pageSizeOf(file));

    const db::RepairReport report = db::repairDatabase(file);
    ASSERT_TRUE(report.repaired) << report.error.toStdString();
    for (const auto &[table, rows] : before) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(rowsOf(file, table), rows);
        const db::TableRepair *t = entry(report, table);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->kept, n);
        EXPECT_EQ(t->lost, 0);
    }
}

TEST(HarnessRepair, DamagedHeaderOrSchemaPageIsReadFromThePages)
{
    SKIP_ON_SERVER("repair of a damaged file");
    struct Case {
        const char *what;
        int pageSize;  // 0: the engine's default
        bool wholePage;
    };
    for (const Case &k : {Case{"header", 0, false}, Case{"page 1", 0, true}, Case{"header of 1024-byte pages", 1024, false},
                          Case{"page 1 of 8192-byte pages", 8192, true}}) {
        SCOPED_TRACE(k.what);
        Shop shop(k.pageSize);
        ASSERT_TRUE(k.pageSize == 0 || shop.pageSize == k.pageSize);
        {
            QFile f(shop.file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.write(QByteArray(k.wholePage ? int(shop.pageSize) : 100, char(0x5A)));
        }
        ASSERT_NE(db::checkIntegrity(shop.file), QString());
        shop.repairAndCheck({});
        // The other tables of the schema are all there again.
        db::Connection c(shop.file);
        EXPECT_TRUE(c.hasTable("使用者資料"));
        EXPECT_TRUE(c.hasTable("發票列印作業"));
        EXPECT_EQ(c.scalar("PRAGMA page_size").toLongLong(), shop.pageSize);
    }
}

TEST(HarnessRepair, FileCutShortKeepsWhatIsLeft)
{
    SKIP_ON_SERVER("repair of a damaged file");
    Shop shop;
    const qint64 pages = pageCountOf(shop.file);
    const qint64 keep = pages - 4;
    ASSERT_TRUE(QFile::resize(shop.file, keep * shop.pageSize + 100));
    std::set<qint64> lost;
    for (qint64 p = keep + 1; p <= pages; ++p)
        lost.insert(p);
    shop.repairAndCheck(lost);
}

TEST(HarnessRepair, AFileWithNothingReadableIsLeftAsItWas)
{
    SKIP_ON_SERVER("repair of a damaged file");
    TempDataFolder folder;
    const QString file = folder.databaseFile();
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(16384, char(0x33)));
    }
    const QByteArray before = bytesOf(file);
    const db::RepairReport report = db::repairDatabase(file);
    EXPECT_FALSE(report.repaired);
    EXPECT_FALSE(report.error.isEmpty());
    EXPECT_EQ(bytesOf(file), before);
    // The file itself is the untouched original; no copy of it piles up.
    EXPECT_TRUE(report.keptCopy.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file + ".damaged"));
    EXPECT_TRUE(report.summary().contains(QFileInfo(file).absoluteFilePath())) << report.summary().toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.file("tmpMarovel.db")));
}

// The other workstation of the concurrent test: saves employees one by one
// and writes each number to its log once the save has returned.
MAROVEL_TEST_CHILD(RepairSaves)
{
    const QString file = qEnvironmentVariable("MAROVEL_HARNESS_CHILD_DB");
    // Saves go on until the repairing side says it is done, so they always
    // overlap the repairs however fast or slow the machine; the cap only
    // ends an orphaned run.
    const int cap = qEnvironmentVariableIntValue("MAROVEL_HARNESS_CHILD_SAVES");
    const QString stop = qEnvironmentVariable("MAROVEL_HARNESS_CHILD_STOP");
    db::setDatabaseFile(file);
    QFile log(qEnvironmentVariable("MAROVEL_HARNESS_CHILD_LOG"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered));
    for (int i = 1; i <= cap && !QFileInfo::exists(stop); ++i) {
        const QString code = QStringLiteral("W%1").arg(i, 5, 10, QChar('0'));
        try {
            db::Connection c;
            db::Transaction t(c);
            c.exec(QStringLiteral("insert into 員工資料 (員工代號, 員工姓名) values (?, ?)"), {code, QStringLiteral("夜班%1").arg(i)});
            t.commit();
            log.write(QStringLiteral("done %1\n").arg(code).toUtf8());
        } catch (const DbError &e) {
            log.write(QStringLiteral("failed %1 %2\n").arg(code, e.text()).toUtf8());
        }
        // A clerk's pace, so the saves go on all through the repair.
        QThread::msleep(1);
    }
}

TEST(HarnessRepair, SavesOfAnotherProcessDuringTheRepairAreKept)
{
    SKIP_ON_SERVER("repair of a damaged file");
    TempDataFolder folder;
    const QString file = folder.databaseFile();
    addCustomers(file, customerCount());
    const QString logPath = folder.file("saves.log");
    const int rounds = fullScale() ? 12 : 3;

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MAROVEL_HARNESS_CHILD_DB", file);
    env.insert("MAROVEL_HARNESS_CHILD_LOG", logPath);
    const QString stopPath = folder.file("saves.stop");
    env.insert("MAROVEL_HARNESS_CHILD_SAVES", QString::number(concurrentSaves() * 40));
    env.insert("MAROVEL_HARNESS_CHILD_STOP", stopPath);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), testchild::arguments("RepairSaves"));
    ASSERT_TRUE(child.waitForStarted());

    auto logLines = [&] {
        QFile f(logPath);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList();
    };
    // Rounds spread over the middle of the saves: each time the disk loses
    // a page of the customer table (its root, its index, or a leaf and the
    // customers on it) while the other workstation saves, and this one
    // repairs at once.
    qint64 slowestRepair = 0;
    bool savingAtEnd = false;
    qint64 customersNow = customerCount();
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE(round);
        const int waitFor = concurrentSaves() * round / (rounds + 2);
        QElapsedTimer timer;
        timer.start();
        while (logLines().size() < waitFor && timer.elapsed() < 120000)
            QThread::msleep(2);
        ASSERT_GE(logLines().size(), waitFor);

        const Layout l = layoutOf(file, kCustomers);
        const int kind = round % 3;
        const qint64 page = kind == 0 ? *l.indexPages.begin()
                            : kind == 1 ? l.root
                                        : std::next(l.leafRows.begin(), qsizetype(l.leafRows.size() / 2))->first;
        const qint64 onPage = kind == 2 ? qint64(l.leafRows.at(page).size()) : 0;
        damagePage(file, page, pageSizeOf(file));
        const int doneBefore = int(logLines().size());
        timer.restart();
        const db::RepairReport report = db::repairDatabase(file);
        slowestRepair = std::max(slowestRepair, timer.elapsed());
        savingAtEnd = child.state() == QProcess::Running;
        ASSERT_TRUE(report.repaired) << report.error.toStdString();
        const db::TableRepair *t = entry(report, kCustomers);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->lost, onPage);
        EXPECT_EQ(t->kept, customersNow - onPage);
        customersNow = t->kept;
        const db::TableRepair *e = entry(report, kEmployees);
        ASSERT_TRUE(e);
        EXPECT_GE(e->kept, doneBefore);
        EXPECT_TRUE(QFileInfo::exists(report.keptCopy));
    }

    QFile(stopPath).open(QIODevice::WriteOnly);
    ASSERT_TRUE(child.waitForFinished(300000));
    EXPECT_EQ(child.exitCode(), 0);
    QStringList done;
    int failed = 0;
    for (const QString &line : logLines()) {
        if (line.startsWith("done "))
            done << line.mid(5);
        else
            ++failed;
    }
    EXPECT_GE(done.size() + failed, concurrentSaves() * rounds / (rounds + 2));
    EXPECT_TRUE(savingAtEnd) << "the saves ended before the repairs did; nothing overlapped";

    EXPECT_EQ(db::checkIntegrity(file), QString());
    std::set<QString> stored;
    {
        db::Connection c(file);
        const RowArray r = c.select("select 員工代號 from 員工資料");
        for (int i = 0; i < r.rowCount(); ++i)
            stored.insert(r.text(0, i));
        EXPECT_EQ(c.scalar("select count(*) from 客戶資料").toLongLong(), customersNow);
    }
    int missing = 0;
    for (const QString &code : done)
        missing += stored.count(code) ? 0 : 1;
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(stored.size(), size_t(done.size()));

    std::cout << "[harness] " << rounds << " repairs during " << done.size() + failed << " saves: done " << done.size()
              << ", failed " << failed << ", missing after the repairs " << missing << "; customers "
              << customerCount() << ", " << customersNow << " left after the lost leaves; slowest repair "
              << slowestRepair << " ms\n";
}
