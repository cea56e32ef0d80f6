// A disk that fills up under each write of the program: a document save,
// the reorganise, the backup, the conversion and the text export. Each is
// refused with a message, leaves the earlier file or content whole and no
// working file behind, and works again once there is room. Run twice: with
// a file-size limit on this process (any user) and on a small tmpfs (needs
// the right to mount; skipped by name where it is refused).

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include "admin/conversion_store.h"
#include "admin/export_store.h"
#include "platform/db/file/maintenance.h"
#include "platform/db/db.h"
#include "platform/db/repair.h"
#include "platform/text/table_file.h"
#include "sales/quotation_store.h"
#include "tests/harness/harness_support.h"
#include "tests/harness/harness_diskfull.h"
#include "tests/support/support.h"

namespace {

void makeShop(const QString &file, int customers)
{
    db::ensureDatabase(file);
    db::Connection c(file);
    db::Transaction t(c);
    for (int i = 0; i < customers; ++i)
        c.exec("insert into 客戶資料 (客戶代號, 客戶簡稱, 客戶全銜, 備註) values (?, ?, ?, ?)",
               {QStringLiteral("C%1").arg(i, 5, 10, QChar('0')), QStringLiteral("客戶%1").arg(i),
                QStringLiteral("客戶, \"全銜\" %1").arg(i), QString(150, QChar(0x5099 + i % 50))});
    t.commit();
}

QByteArray digest(const QString &file)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    db::Connection c(file);
    const RowArray tables = c.select("select name from sqlite_master where type = 'table' "
                                     "and name not like 'sqlite%' order by name");
    for (int i = 0; i < tables.rowCount(); ++i) {
        h.addData(tables.text(0, i).toUtf8());
        const int n = c.exec(QStringLiteral("select * from \"%1\" limit 0").arg(tables.text(0, i))).record().count();
        QStringList order;
        for (int k = 1; k <= n; ++k)
            order << QString::number(k);
        QSqlQuery q = c.exec(QStringLiteral("select * from \"%1\" order by %2").arg(tables.text(0, i), order.join(',')));
        while (q.next())
            for (int k = 0; k < n; ++k)
                h.addData((q.value(k).toString() + QChar(0x1F)).toUtf8());
    }
    return h.result();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qint64 fileSize(const QString &path) { return QFileInfo(path).size(); }


// Working files a run may leave: the engine's journal, a new file being
// made beside the database or the target.
QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList({"*-journal", "*-wal", "*.new*", "*.part*", "*.XXX*", "*~*"}, QDir::Files);
}


enum class Disk { SizeLimit, SmallTmpfs };

// Where the database lives and how it fills up. A size limit lets no file
// of this process grow past `limit` bytes (the write fails instead of the
// signal ending the process, as in the program); the small tmpfs keeps
// `room` bytes free behind a filler file.
class DiskFull : public ::testing::TestWithParam<Disk> {
protected:
    void SetUp() override
    {
        SKIP_ON_SERVER("the disk of the database file filled");
        if (GetParam() == Disk::SmallTmpfs) {
            m_mount = std::make_unique<QTemporaryDir>();
            const QByteArray at = QFile::encodeName(m_mount->path());
            if (::mount("marovel-full", at.constData(), "tmpfs", 0, "size=24m") != 0)
                GTEST_SKIP() << "DiskFull on a small tmpfs: mount refused (" << std::strerror(errno)
                             << "); the size-limit run covers the same writes";
            m_mounted = true;
            m_folder = m_mount->path();
        } else {
            m_folder = m_data.path();
        }
        m_file = m_folder + QStringLiteral("/Marovel.db");
        makeShop(m_file, 3000);
        db::setDatabaseFile(m_file);
        m_previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_limit);
    }
    void TearDown() override
    {
        if (m_file.isEmpty())
            return;
        spaceFreed();
        std::signal(SIGXFSZ, m_previousSignal);
        db::setDatabaseFile(m_data.databaseFile());
        if (m_mounted) {
            db::closeIdleConnections();
            ::umount2(QFile::encodeName(m_mount->path()).constData(), MNT_DETACH);
        }
    }

    // The disk full: no file beyond `limit` bytes, or `room` bytes free.
    void fill(qint64 limit, qint64 room)
    {
        if (GetParam() == Disk::SizeLimit) {
            rlimit small = m_limit;
            small.rlim_cur = rlim_t(limit);
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
            return;
        }
        struct statvfs s {};
        ASSERT_EQ(statvfs(QFile::encodeName(m_folder).constData(), &s), 0);
        const qint64 free = qint64(s.f_bavail) * qint64(s.f_frsize);
        ASSERT_GT(free, room);
        QFile filler(fillerPath());
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(65536, 'x');
        for (qint64 left = free - room; left > 0; left -= block.size())
            filler.write(block.constData(), std::min<qint64>(left, block.size()));
        filler.close();
    }
    void spaceFreed()
    {
        if (GetParam() == Disk::SizeLimit)
            setrlimit(RLIMIT_FSIZE, &m_limit);
        else if (m_mounted)
            QFile::remove(fillerPath());
    }
    QString fillerPath() const { return m_folder + QStringLiteral("/filler"); }
    QStringList workingFiles() const
    {
        QStringList left = leftovers(m_folder);
        left.removeAll(QStringLiteral("filler"));
        return left;
    }
    // After a refusal: the file whole, its content the earlier one.
    void expectWhole(const QByteArray &before)
    {
        EXPECT_EQ(workingFiles(), QStringList());
        EXPECT_EQ(db::checkIntegrity(m_file), QString());
        EXPECT_EQ(digest(m_file), before);
    }
    // The size a compacted copy of the database takes.
    qint64 compactedSize()
    {
        const QString copy = m_other.filePath(QStringLiteral("measure.db"));
        EXPECT_TRUE(db::writeBackupCopy(m_file, copy).done());
        return fileSize(copy);
    }

    TempDataFolder m_data;
    QTemporaryDir m_other;  // files that stay out of the full disk
    std::unique_ptr<QTemporaryDir> m_mount;
    bool m_mounted = false;
    QString m_folder, m_file;
    rlimit m_limit{};
    void (*m_previousSignal)(int) = nullptr;
};

TEST_P(DiskFull, ASaveIsRefusedWholeAndTheNextOneWorksOnceThereIsRoom)
{
    const QString number = quotes::store().save(bigQuotation(3, QStringLiteral("舊")), SaveRequest::forNew());
    const QByteArray before = digest(m_file);

    fill(fileSize(m_file), 0);
    // A new document, and an edit that grows a stored one.
    const auto [newRefusal, editRefusal] = refusedNewAndGrownSaves(number);
    spaceFreed();
    std::cout << "[harness] refused saves: " << newRefusal.toStdString() << " / " << editRefusal.toStdString() << "\n";
    EXPECT_TRUE(saysDiskFull(newRefusal)) << newRefusal.toStdString();
    EXPECT_TRUE(saysDiskFull(editRefusal)) << editRefusal.toStdString();
    expectWhole(before);

    const QString saved = quotes::store().save(bigQuotation(60, QStringLiteral("新")), SaveRequest::forNew());
    const std::optional<Document> back = quotes::store().read(saved);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->lines.size(), 60);
}

TEST_P(DiskFull, AReorganiseStopsWithItsMessageAndTheFileStaysWhole)
{
    {
        db::Connection c;
        c.exec("delete from 客戶資料 where 客戶代號 like '%5'");
    }
    const QByteArray before = digest(m_file);
    const qint64 size = compactedSize();
    // The new file does not fit; then it fits but the journal of putting it
    // in does not.
    std::vector<std::pair<qint64, qint64>> fills = {{size / 2, size / 2}};
    if (GetParam() == Disk::SmallTmpfs)
        fills.push_back({0, size + size / 3});
    for (const auto &[limit, room] : fills) {
        fill(limit, room);
        const db::MaintenanceResult r = db::compactDatabase(m_file);
        spaceFreed();
        std::cout << "[harness] refused reorganise: " << r.error.toStdString() << "\n";
        EXPECT_EQ(r.outcome, db::Outcome::Failed);
        EXPECT_TRUE(saysDiskFull(r.error)) << r.error.toStdString();
        expectWhole(before);
    }
    EXPECT_TRUE(db::compactDatabase(m_file).done());
    EXPECT_EQ(digest(m_file), before);
}

TEST_P(DiskFull, ABackupStopsWithItsMessageAndTheEarlierBackupStaysWhole)
{
    const QString target = m_folder + QStringLiteral("/備份.db");
    ASSERT_TRUE(db::writeBackupCopy(m_file, target).done());
    const QByteArray earlier = fileBytes(target);
    {
        db::Connection c;
        c.exec("update 客戶資料 set 備註 = 備註 || 備註");
    }
    const QByteArray before = digest(m_file);
    const qint64 size = compactedSize();

    fill(size / 2, size / 3);
    const db::MaintenanceResult r = db::writeBackupCopy(m_file, target);
    spaceFreed();
    std::cout << "[harness] refused backup: " << r.error.toStdString() << "\n";
    EXPECT_EQ(r.outcome, db::Outcome::Failed);
    EXPECT_TRUE(saysDiskFull(r.error)) << r.error.toStdString();
    EXPECT_TRUE(fileBytes(target) == earlier) << "the earlier backup changed";
    expectWhole(before);

    ASSERT_TRUE(db::writeBackupCopy(m_file, target).done());
    EXPECT_EQ(digest(target), before);
}

TEST_P(DiskFull, AConversionStopsWithItsMessageAndTheContentStaysWhole)
{
    // The older file: the shop with more in it, kept out of the full disk.
    const QString older = m_other.filePath(QStringLiteral("older.db"));
    makeShop(older, 9000);
    const QByteArray before = digest(m_file);

    fill(fileSize(older) / 2, fileSize(older) / 3);
    QString refusal;
    std::optional<ConversionReport> report;
    try {
        report = ConvertOldDatabase(older);
    } catch (const DbError &e) {
        refusal = e.text();
    }
    spaceFreed();
    std::cout << "[harness] refused conversion: " << refusal.toStdString() << "\n";
    // Rows the disk refused are no rows the older file's keys refused.
    EXPECT_TRUE(saysDiskFull(refusal)) << refusal.toStdString() << " refusals: "
                                       << (report ? report->refusals().toStdString() : std::string());
    expectWhole(before);

    report = ConvertOldDatabase(older);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->refusals(), QString());
    EXPECT_EQ(countRows(QStringLiteral("客戶資料")), 9000);
}

TEST_P(DiskFull, AnExportStopsWithItsMessageAndTheEarlierFileStaysWhole)
{
    const QString path = m_folder + QStringLiteral("/客戶.TXT");
    ASSERT_TRUE(ExportMaster(ExportMasterKind::Customers, path));
    const QByteArray earlier = fileBytes(path);
    {
        db::Connection c;
        c.exec("update 客戶資料 set 備註 = '改' || 備註");
    }
    const QByteArray before = digest(m_file);

    fill(earlier.size() / 2, earlier.size() / 3);
    QString refusal;
    bool done = false;
    try {
        done = ExportMaster(ExportMasterKind::Customers, path);
    } catch (const TextFileError &e) {
        refusal = e.text();
    } catch (const DbError &e) {
        refusal = e.text();
    }
    spaceFreed();
    std::cout << "[harness] refused export: " << refusal.toStdString() << "\n";
    EXPECT_FALSE(done);
    EXPECT_TRUE(refusal.startsWith("無法寫入檔案 " + path + ": ")) << refusal.toStdString();
    EXPECT_TRUE(fileBytes(path) == earlier) << "the earlier export changed";
    expectWhole(before);

    ASSERT_TRUE(ExportMaster(ExportMasterKind::Customers, path));
    EXPECT_NE(fileBytes(path), earlier);
}

// A workstation started under a file-size limit (prlimit, as a shell or a
// service would set one): its saves fail once the file would grow, it says
// so and ends by itself instead of being ended by the signal, and every
// save it reported is stored.
TEST(DiskFullWorkstation, ASaveBeyondTheLimitIsReportedAndEverySaveDoneIsKept)
{
    SKIP_ON_SERVER("the database file grown past a file-size limit");
    TempDataFolder folder;
    const QString file = folder.databaseFile();
    makeShop(file, 1000);
    const QString log = folder.file("saves.log");
    QProcess child;
    child.start("prlimit", {QStringLiteral("--fsize=%1").arg(fileSize(file) + 16384), "--", harness::childProgram(),
                            "write", file, log, "5000", "限額"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString said = QString::fromLocal8Bit(child.readAllStandardError()).trimmed();
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << "ended by a signal";
    EXPECT_EQ(child.exitCode(), 2) << said.toStdString();
    EXPECT_TRUE(saysDiskFull(said)) << said.toStdString();

    EXPECT_EQ(db::checkIntegrity(file), QString());
    EXPECT_EQ(leftovers(folder.path()), QStringList());
    int reported = 0, missing = 0;
    for (const QStringList &line : harness::readLog(log)) {
        if (line.value(0) != "S")
            continue;
        ++reported;
        missing += countRows("客戶資料", "客戶代號 = ?", {line.value(1)}) == 1 ? 0 : 1;
    }
    EXPECT_GT(reported, 0);
    EXPECT_LT(reported, 5000);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(countRows("客戶資料"), 1000 + reported);

    // With room again the same program saves on.
    child.start(harness::childProgram(), {"write", file, log, "20", "有空間"});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    EXPECT_EQ(countRows("客戶資料"), 1000 + reported + 20);
}

INSTANTIATE_TEST_SUITE_P(Harness, DiskFull, ::testing::Values(Disk::SizeLimit, Disk::SmallTmpfs),
                         [](const ::testing::TestParamInfo<Disk> &info) {
                             return info.param == Disk::SizeLimit ? "SizeLimit" : "SmallTmpfs";
                         });

} // namespace
