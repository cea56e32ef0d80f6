// A disk that fills up under the server's writes: a document save, the
// reorganise and a conversion, with the test database's tables on a small
// tmpfs of their own (a tablespace; the server's log of changes stays on
// its own disk, so the server itself goes on). Each is refused with the
// program's message, leaves the earlier content whole and nothing in the
// way, and works once there is room. And a backup from the server into a
// file on a full disk of the workstation. Skipped on the file, whose own
// steps the file's disk-full tests cover; the tmpfs needs the right to
// mount and the server on this computer, and is skipped by name otherwise.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>

#include "admin/conversion_store.h"
#include "platform/db/db.h"
#include "platform/db/maintenance.h"
#include "platform/db/repair.h"
#include "sales/quotation_store.h"
#include "tests/harness/harness_server_state.h"
#include "tests/harness/harness_diskfull.h"
#include "tests/support/support.h"

namespace {


// Customers with long remarks, so their rows need pages.
void addCustomers(db::Connection &c, int from, int count, int remark)
{
    db::Transaction t(c);
    for (int i = from; i < from + count; ++i)
        c.exec(QStringLiteral("insert into 客戶資料 (客戶代號, 客戶簡稱, 客戶全銜, 備註) values (?, ?, ?, ?)"),
               {QStringLiteral("C%1").arg(i, 5, 10, QChar(u'0')), QStringLiteral("客戶%1").arg(i),
                QStringLiteral("客戶全銜 %1").arg(i), QString(remark, QChar(0x5099 + i % 50))});
    t.commit();
}


qint64 freeBytes(const QString &path)
{
    struct statvfs s {};
    if (statvfs(QFile::encodeName(path).constData(), &s) != 0)
        return -1;
    return qint64(s.f_bavail) * qint64(s.f_frsize);
}

QString sqlText(const QString &text) { return QLatin1Char('\'') + QString(text).replace(u'\'', QStringLiteral("''")) + QLatin1Char('\''); }

// The test's own database with its tables and indexes in a tablespace on
// a small tmpfs; `fill` leaves `room` bytes free there.
class HarnessServerDiskFull : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!onServer())
            GTEST_SKIP() << "the server only: its tables on a full disk (the file's disk-full tests cover the file)";
        m_data = std::make_unique<TempDataFolder>();
        struct stat server {};
        const QString dataDirectory = db::scalar(QStringLiteral("select setting from pg_settings where name = 'data_directory'")).toString();
        if (dataDirectory.isEmpty() || ::stat(QFile::encodeName(dataDirectory).constData(), &server) != 0)
            GTEST_SKIP() << "HarnessServerDiskFull: the server's data folder is not on this computer";
        const QByteArray at = QFile::encodeName(m_mount.path());
        const QByteArray options = QStringLiteral("size=48m,mode=0755").toLatin1();
        if (::mount("marovel-full", at.constData(), "tmpfs", 0, options.constData()) != 0)
            GTEST_SKIP() << "HarnessServerDiskFull: mount refused (" << std::strerror(errno) << ")";
        m_mounted = true;
        // The server's own user owns the tablespace's folder.
        const QByteArray folder = QFile::encodeName(spaceFolder());
        ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
        ASSERT_EQ(::chown(folder.constData(), server.st_uid, server.st_gid), 0) << std::strerror(errno);
        static int serial = 0;
        m_space = QStringLiteral("marovel_full_%1_%2").arg(::getpid()).arg(++serial);
        db::execute(QStringLiteral("create tablespace %1 location %2").arg(m_space, sqlText(spaceFolder())));
        m_spaceMade = true;
        db::execute(QStringLiteral("alter table all in tablespace pg_default set tablespace %1").arg(m_space));
        db::execute(QStringLiteral("alter index all in tablespace pg_default set tablespace %1").arg(m_space));
    }
    void TearDown() override
    {
        if (!m_mounted)
            return;
        spaceFreed();
        m_data.reset();
        if (m_spaceMade) {
            try {
                serverAdminExecute(QStringLiteral("drop tablespace if exists %1").arg(m_space));
            } catch (const DbError &e) {
                ADD_FAILURE() << e.text().toStdString();
            }
        }
        ::umount2(QFile::encodeName(m_mount.path()).constData(), MNT_DETACH);
    }

    QString spaceFolder() const { return m_mount.filePath(QStringLiteral("space")); }
    QString fillerPath() const { return m_mount.filePath(QStringLiteral("filler")); }
    qint64 usedBytes() const
    {
        struct statvfs s {};
        statvfs(QFile::encodeName(m_mount.path()).constData(), &s);
        return qint64(s.f_blocks - s.f_bfree) * qint64(s.f_frsize);
    }
    void fill(qint64 room)
    {
        const qint64 free = freeBytes(m_mount.path());
        ASSERT_GT(free, room);
        QFile filler(fillerPath());
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(65536, 'x');
        for (qint64 left = free - room; left > 0; left -= block.size())
            filler.write(block.constData(), std::min<qint64>(left, block.size()));
        filler.close();
    }
    void spaceFreed() { QFile::remove(fillerPath()); }

    // After a refusal: the content the earlier one, the next row numbers
    // free, no lock or working table left behind.
    void expectWhole(const QStringList &before)
    {
        db::Connection c;
        EXPECT_EQ(harness::lines(harness::serverContent(c)), harness::lines(before));
        EXPECT_EQ(harness::lines(harness::identitiesBehind(c)), std::string());
        EXPECT_EQ(harness::lines(harness::serverLeftovers(c)), std::string());
    }
    QStringList content()
    {
        db::Connection c;
        return harness::serverContent(c);
    }

    std::unique_ptr<TempDataFolder> m_data;
    QTemporaryDir m_mount;
    bool m_mounted = false, m_spaceMade = false;
    QString m_space;
};

TEST_F(HarnessServerDiskFull, ASaveIsRefusedWholeAndTheNextOneWorksOnceThereIsRoom)
{
    {
        db::Connection c;
        addCustomers(c, 0, 20, 10);
    }
    const QString number = quotes::store().save(bigQuotation(3, QStringLiteral("舊")), SaveRequest::forNew());
    const QStringList before = content();

    fill(0);
    // A new document, and an edit that grows a stored one.
    const auto [newRefusal, editRefusal] = refusedNewAndGrownSaves(number);
    spaceFreed();
    std::cout << "[harness] refused saves on the server: " << newRefusal.toStdString() << " / "
              << editRefusal.toStdString() << "\n";
    EXPECT_TRUE(saysDiskFull(newRefusal)) << newRefusal.toStdString();
    EXPECT_TRUE(saysDiskFull(editRefusal)) << editRefusal.toStdString();
    expectWhole(before);

    const QString saved = quotes::store().save(bigQuotation(60, QStringLiteral("新")), SaveRequest::forNew());
    const std::optional<Document> back = quotes::store().read(saved);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->lines.size(), 60);
    Document grown = bigQuotation(60, QStringLiteral("改"));
    grown.header[quotes::kNumber] = number;
    quotes::store().save(grown, SaveRequest::forEdit(number, false));
    EXPECT_EQ(quotes::store().read(number)->lines.size(), 60);
}

// The reorganise builds nothing new (no index is rebuilt): on a full disk
// it goes through, or stops with the disk's message; the content stays
// whole either way.
TEST_F(HarnessServerDiskFull, AReorganiseOnAFullDiskKeepsTheContentWhole)
{
    qint64 indexes = 0;
    {
        db::Connection c;
        addCustomers(c, 0, 4000, 100);
        c.exec(QStringLiteral("delete from 客戶資料 where 客戶代號 like '%5'"));
        indexes = c.scalar(QStringLiteral("select pg_indexes_size('客戶資料')")).toLongLong();
    }
    const QStringList before = content();

    fill(indexes / 2);
    const db::MaintenanceResult r = db::reorganiseDatabase();
    spaceFreed();
    std::cout << "[harness] reorganise on a full disk on the server: " << r.error.toStdString() << "\n";
    if (!r.done()) {
        EXPECT_EQ(r.outcome, db::Outcome::Failed);
        EXPECT_TRUE(saysDiskFull(r.error)) << r.error.toStdString();
    }
    expectWhole(before);

    EXPECT_TRUE(db::reorganiseDatabase().done());
    expectWhole(before);
}

TEST_F(HarnessServerDiskFull, AConversionStopsWithItsMessageAndTheContentStaysWhole)
{
    const QString older = m_data->file(QStringLiteral("older.db"));
    db::ensureDatabase(older);
    // Fewer customers than the server holds, and orders that do not fit:
    // a table put in place before the disk is full numbers its rows on
    // from the new content's, which must go with the rest.
    {
        db::Connection file(older);
        addCustomers(file, 0, 100, 20);
        db::Transaction t(file);
        for (int i = 0; i < 8000; ++i)
            file.exec(QStringLiteral("insert into 訂單資料 (工單單號, 客戶代號, 品名) values (?, ?, ?)"),
                      {QStringLiteral("W%1").arg(i, 6, 10, QChar(u'0')), QStringLiteral("C%1").arg(i % 100, 5, 10, QChar(u'0')),
                       QString(150, QChar(0x5099 + i % 50))});
        t.commit();
        db::Connection c;
        addCustomers(c, 0, 300, 20);
    }
    const QStringList before = content();
    // What the tables take with next to nothing in them: what the session's
    // empty copies of them take as well.
    const qint64 empty = usedBytes();

    // The session's working tables go where temp_tablespaces says, their
    // indexes where the tables' own are.
    struct Case {
        const char *when;
        bool workingTablesOnTheFullDisk;
        qint64 room;
        bool writing;  // the step the disk refused: the new content put in place
    };
    const Case cases[] = {{"while the new content is made", true, empty + 512 * 1024, false},
                          {"while it replaces the old", false, 512 * 1024, true}};
    const QString database = harness::quotedTable(db::scalar(QStringLiteral("select current_database()")).toString());
    for (const Case &k : cases) {
        SCOPED_TRACE(k.when);
        if (k.workingTablesOnTheFullDisk) {
            db::execute(QStringLiteral("alter database %1 set temp_tablespaces = %2").arg(database, m_space));
        } else {
            db::execute(QStringLiteral("alter database %1 reset temp_tablespaces").arg(database));
            db::execute(QStringLiteral("alter index all in tablespace %1 set tablespace pg_default").arg(m_space));
        }
        db::closeIdleConnections();
        fill(k.room);
        QString refusal, step;
        try {
            ConvertOldDatabase(older, [&](const db::Progress &p) {
                step = p.step;
                return true;
            });
        } catch (const DbError &e) {
            refusal = e.text();
        }
        spaceFreed();
        std::cout << "[harness] refused conversion on the server " << k.when << " (" << step.toStdString()
                  << "): " << refusal.toStdString() << "\n";
        EXPECT_TRUE(saysDiskFull(refusal)) << refusal.toStdString();
        EXPECT_EQ(step == QStringLiteral("寫入資料庫"), k.writing) << step.toStdString();
        expectWhole(before);
    }

    const std::optional<ConversionReport> report = ConvertOldDatabase(older);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->refusals(), QString());
    EXPECT_EQ(countRows(QStringLiteral("客戶資料")), 100);
    EXPECT_EQ(countRows(QStringLiteral("訂單資料")), 8000);
    db::Connection c;
    EXPECT_EQ(harness::lines(harness::identitiesBehind(c)), std::string());
}

// The server's backup is written on the workstation: a file-size limit on
// this program stands for its full disk there.
TEST(HarnessServerDiskFullBackup, ABackupStopsWithItsMessageAndTheEarlierBackupStaysWhole)
{
    if (!onServer())
        GTEST_SKIP() << "the server only: its backup into a file (the file's disk-full tests cover the file's)";
    TempDataFolder folder;
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("備份.db"));
    const QString emptyFile = out.filePath(QStringLiteral("empty.db"));
    db::ensureDatabase(emptyFile);
    const qint64 empty = QFileInfo(emptyFile).size();
    QFile::remove(emptyFile);
    {
        db::Connection c;
        addCustomers(c, 0, 4000, 150);
    }
    ASSERT_TRUE(db::backupDatabase(target).done());
    QFile earlierFile(target);
    ASSERT_TRUE(earlierFile.open(QIODevice::ReadOnly));
    const QByteArray earlier = earlierFile.readAll();
    earlierFile.close();
    db::execute(QStringLiteral("update 客戶資料 set 備註 = 備註 || 備註"));

    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    rlimit small = limit;
    small.rlim_cur = rlim_t(empty + (earlier.size() - empty) / 2);
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const db::MaintenanceResult r = db::backupDatabase(target);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousSignal);
    std::cout << "[harness] refused backup from the server: " << r.error.toStdString() << "\n";
    EXPECT_EQ(r.outcome, db::Outcome::Failed);
    EXPECT_TRUE(saysDiskFull(r.error)) << r.error.toStdString();
    ASSERT_TRUE(earlierFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(earlierFile.readAll() == earlier) << "the earlier backup changed";
    earlierFile.close();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("備份.db")});

    ASSERT_TRUE(db::backupDatabase(target).done());
    EXPECT_EQ(db::checkIntegrity(target), QString());
    db::Connection copy(target);
    EXPECT_EQ(copy.scalar(QStringLiteral("select sum(length(備註)) from 客戶資料")).toLongLong(),
              db::scalar(QStringLiteral("select sum(length(備註)) from 客戶資料")).toLongLong());
}

} // namespace
