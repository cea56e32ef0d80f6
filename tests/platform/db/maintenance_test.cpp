// The reorganise, the backup copy and the rewrite of the database file under
// the writer exclusion, and the older database files the conversion reads.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

#include "platform/db/file/maintenance.h"
#include "platform/db/db.h"
#include "platform/db/file/schema.h"
#include "platform/db/maintenance.h"
#include "platform/db/old_database.h"
#include "platform/db/repair.h"
#include "tests/support/support.h"

namespace {

// Inserts customers from `from` up to but not including `to`. Codes are padded to five digits, so
// 7 becomes C00007 and text order equals number order; the deletes with >= 'C00500' and >=
// 'C01000' in the tests below depend on that. The long remark gives each row enough bulk for file
// sizes to be compared.
void addCustomers(int from, int to, int remarkLength = 400)
{
    db::Connection c;
    db::Transaction t(c);
    for (int i = from; i < to; ++i)
        c.exec("insert into 客戶資料 (客戶代號, 客戶簡稱, 備註) values (?, ?, ?)",
               {QStringLiteral("C%1").arg(i, 5, 10, QChar('0')), QStringLiteral("客戶%1").arg(i), QString(remarkLength, QChar(0x5099))});
    // One commit after the loop puts the whole batch in as a single transaction, which keeps
    // thousands of inserts quick.
    t.commit();
}

// A new QFileInfo is built on each call because one object may cache the size it read first.
qint64 sizeOf(const QString &f) { return QFileInfo(f).size(); }

// Files beside the database other than the database and its log.
QStringList leftovers(const TempDataFolder &folder)
{
    // Every file with another name counts, so a journal or a half-written copy left in the folder
    // would make the result non-empty. Subfolders are not listed.
    QStringList out = QDir(folder.path()).entryList(QDir::Files);
    out.removeAll("Marovel.db");
    out.removeAll("Marovel.log");
    return out;
}

TEST(Compaction, ShrinksTheFileKeepsEveryRowAndLeavesNoWorkingFile)
{
    SKIP_ON_SERVER("compaction of the file");
    TempDataFolder folder;
    addCustomers(0, 3000);
    // Leaves C00000 to C00499, that is 500 of 3000 rows. A sixth of the data remains, so the limit
    // of a third of the old size leaves room for the schema and partly filled pages.
    db::execute("delete from 客戶資料 where 客戶代號 >= 'C00500'");
    // Measured after the delete, so the shrinking checked below can only come from the compaction.
    const qint64 before = sizeOf(folder.databaseFile());
    std::vector<db::Progress> seen;
    const db::MaintenanceResult r = db::compactDatabase(folder.databaseFile(), [&](const db::Progress &p) {
        seen.push_back(p);
        return true;
    });
    ASSERT_TRUE(r.done()) << r.error.toStdString();
    EXPECT_LT(sizeOf(folder.databaseFile()), before / 3);
    EXPECT_EQ(countRows("客戶資料"), 500);
    EXPECT_EQ(db::scalar("pragma integrity_check").toString(), "ok");
    EXPECT_EQ(leftovers(folder), QStringList());
    // The last step, the new content going in, cannot be cancelled.
    ASSERT_FALSE(seen.empty());
    EXPECT_FALSE(seen.back().canCancel);
    // The schema runner's mark survives, so the file is not brought up to date again.
    EXPECT_NE(db::scalar("pragma user_version").toInt(), 0);
}

TEST(Compaction, WaitsForAnotherWorkstationsWriteAndKeepsIt)
{
    SKIP_ON_SERVER("compaction of the file");
    TempDataFolder folder;
    addCustomers(0, 200);
    // Tells the main thread that the insert has been made and is still uncommitted. If the
    // compaction started before that, it could finish first and the wait would go untested.
    std::atomic<bool> holding{false};
    std::thread other([&] {
        db::Connection c;
        db::Transaction t(c);
        c.exec("insert into 客戶資料 (客戶代號) values ('LATE')");
        holding = true;
        // Keeps the write open for a while after the signal, so that the compaction meets it and
        // has to wait.
        QThread::msleep(400);
        t.commit();
    });
    while (!holding)
        QThread::msleep(1);
    // No wait limit is passed, so the default one applies; it has to outlast the 400 ms the other
    // thread holds on.
    const db::MaintenanceResult r = db::compactDatabase(folder.databaseFile());
    // Joined before any ASSERT, because a failed ASSERT returns from the test and destroying a
    // thread that is still joinable ends the whole process.
    other.join();
    ASSERT_TRUE(r.done()) << r.error.toStdString();
    EXPECT_EQ(countRows("客戶資料", "客戶代號 = 'LATE'"), 1);
    EXPECT_EQ(countRows("客戶資料"), 201);
}

TEST(Compaction, RefusedWhileAnotherKeepsTheFileAndTheFileIsUntouched)
{
    SKIP_ON_SERVER("compaction of the file");
    TempDataFolder folder;
    addCustomers(0, 50);
    // The full content is kept, not just the size, so a change that leaves the length alone is
    // noticed too. The lambda closes the file again before the compaction runs.
    const QByteArray before = [&] {
        QFile f(folder.databaseFile());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    db::Connection reader;
    // Never committed and alive until the test ends, so the write stays open during both the
    // compaction attempt and the comparison of the bytes.
    db::Transaction hold(reader);
    reader.exec("insert into 客戶資料 (客戶代號) values ('HELD')");
    // The empty callback is there only to reach the third argument, the short limit on the wait,
    // after which the call gives up with Busy.
    const db::MaintenanceResult r = db::compactDatabase(folder.databaseFile(), {}, 200);
    EXPECT_EQ(r.outcome, db::Outcome::Busy);
    EXPECT_FALSE(r.error.isEmpty());
    QFile f(folder.databaseFile());
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
}

TEST(Compaction, ACancelLeavesTheFileAsItWas)
{
    SKIP_ON_SERVER("compaction of the file");
    TempDataFolder folder;
    addCustomers(0, 3000);
    db::execute("delete from 客戶資料 where 客戶代號 >= 'C01000'");
    const qint64 before = sizeOf(folder.databaseFile());
    // The callback compares step names, so these texts must match what the compaction reports. If
    // a step were renamed, nothing would return false and the run would complete instead of being
    // cancelled. The second round works on the file the first one left, which must therefore still
    // hold its 1000 rows.
    for (const QString &stopAt : {QStringLiteral("壓縮資料庫"), QStringLiteral("檢查資料庫")}) {
        const db::MaintenanceResult r = db::compactDatabase(folder.databaseFile(), [&](const db::Progress &p) {
            return p.step != stopAt;
        });
        EXPECT_EQ(r.outcome, db::Outcome::Cancelled) << stopAt.toStdString();
        EXPECT_EQ(sizeOf(folder.databaseFile()), before);
        EXPECT_EQ(countRows("客戶資料"), 1000);
        EXPECT_EQ(leftovers(folder), QStringList());
    }
}

TEST(BackupCopy, WritesACheckedCopyAndAFailureLeavesTheEarlierOne)
{
    SKIP_ON_SERVER("a compacted copy of the file");
    TempDataFolder folder;
    addCustomers(0, 300);
    const QString target = folder.file("backup.db");
    ASSERT_TRUE(db::writeBackupCopy(folder.databaseFile(), target).done());
    {
        // The inner scope closes this connection before the backup's bytes are read and the next
        // backups are tried on the same path.
        db::Connection c(target);
        EXPECT_EQ(c.scalar("select count(*) from 客戶資料").toInt(), 300);
    }
    // The live file now has 400 rows against 300 in the backup, so a replaced backup would differ
    // from the bytes kept in `earlier`.
    addCustomers(300, 400);
    const QByteArray earlier = [&] {
        QFile f(target);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Stopped part-way, and the live file itself as a target: the earlier
    // backup stays whole and no working file is left.
    EXPECT_EQ(db::writeBackupCopy(folder.databaseFile(), target, [](const db::Progress &) { return false; }).outcome,
              db::Outcome::Cancelled);
    const db::MaintenanceResult self = db::writeBackupCopy(folder.databaseFile(), folder.databaseFile());
    EXPECT_EQ(self.outcome, db::Outcome::Failed);
    EXPECT_FALSE(db::writeBackupCopy(folder.databaseFile(), folder.file("no/such/folder/x.db")).done());
    // A target made only of blanks counts as no target.
    EXPECT_FALSE(db::writeBackupCopy(folder.databaseFile(), "  ").done());
    QFile f(target);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), earlier);
    QStringList left = leftovers(folder);
    // The backup itself is expected here; whatever else remains is a working file.
    left.removeAll("backup.db");
    EXPECT_EQ(left, QStringList());
    EXPECT_EQ(countRows("客戶資料"), 400);
}

TEST(Rewrite, PutsTheNewContentInOnlyWhenTheFillCompletes)
{
    SKIP_ON_SERVER("the file rewritten in place");
    TempDataFolder folder;
    addCustomers(0, 20);
    // Marks every inserted customer. Were triggers active during the fill, the new row's remark
    // would read 'trigger'; the check for an empty remark further down shows they were not.
    db::execute("create trigger 客戶_標記 after insert on 客戶資料 begin "
                "update 客戶資料 set 備註 = 'trigger' where rowid = new.rowid; end");

    // A fill that fails midway, or that the user stops: nothing changes.
    const db::MaintenanceResult failed = db::rewriteDatabase(folder.databaseFile(), [](const QString &newFile) {
        db::Connection c(newFile);
        // The valid insert goes first, so the new file already holds a row when the next statement
        // fails on a missing table. The count of 'NEW' below shows that this row did not reach the
        // live file.
        c.exec("insert into 客戶資料 (客戶代號) values ('NEW')");
        c.exec("insert into nosuch values (1)");
        return true;
    });
    EXPECT_EQ(failed.outcome, db::Outcome::Failed);
    EXPECT_TRUE(failed.error.contains("nosuch"));
    // A fill that returns false ends as Cancelled, while one that throws ends as Failed.
    EXPECT_EQ(db::rewriteDatabase(folder.databaseFile(), [](const QString &) { return false; }).outcome,
              db::Outcome::Cancelled);
    EXPECT_EQ(countRows("客戶資料"), 20);
    EXPECT_EQ(countRows("客戶資料", "客戶代號 = 'NEW'"), 0);

    // The new file starts with the tables and no rows; triggers come after the fill.
    const int triggers = db::scalar("select count(*) from sqlite_master where type = 'trigger'").toInt();
    // With no triggers at the start, the comparison of counts after the rewrite would hold without
    // proving anything.
    ASSERT_GT(triggers, 0);
    const db::MaintenanceResult done = db::rewriteDatabase(folder.databaseFile(), [](const QString &newFile) {
        db::Connection c(newFile);
        // EXPECT rather than ASSERT, since ASSERT needs a function returning void and this lambda
        // returns bool.
        EXPECT_EQ(c.scalar("select count(*) from 客戶資料").toInt(), 0);
        EXPECT_EQ(c.scalar("select count(*) from sqlite_master where type = 'trigger'").toInt(), 0);
        c.exec("insert into 客戶資料 (客戶代號) values ('NEW')");
        // Only the order table is written. The fill never touches 未入庫工單, so the W-NEW read from it
        // afterwards must have been put there by the rewrite.
        c.exec("insert into 訂單資料 (工單單號) values ('W-NEW')");
        return true;
    });
    ASSERT_TRUE(done.done()) << done.error.toStdString();
    // A table the triggers keep follows the rows the fill wrote.
    EXPECT_EQ(db::scalar("select group_concat(工單單號) from 未入庫工單").toString(), "W-NEW");
    // The 20 earlier customers are gone: the fill is the only source of rows, and nothing is
    // carried over from the old content.
    EXPECT_EQ(countRows("客戶資料"), 1);
    EXPECT_EQ(db::scalar("select 備註 from 客戶資料").toString(), "");
    EXPECT_EQ(db::scalar("select count(*) from sqlite_master where type = 'trigger'").toInt(), triggers);
    EXPECT_EQ(db::scalar("select count(*) from sqlite_master where type = 'view'").toInt() > 0, true);
    EXPECT_EQ(leftovers(folder), QStringList());
}

// The schema generation the file records goes with it through every tool
// that writes the file anew, as the schema's mark does.
TEST(Rewrite, EveryToolThatWritesTheFileAnewKeepsItsGeneration)
{
    SKIP_ON_SERVER("the file's header");
    TempDataFolder folder;
    addCustomers(0, 50);
    // Opens the file it is given, so the same check serves the live database and the backup. The
    // temporary connection is closed again once the value is read.
    const auto idOf = [](const QString &file) { return db::Connection(file).scalar("pragma application_id").toInt(); };
    const int recorded = idOf(folder.databaseFile());
    // SQLite gives 0 for a file in which no id was set, so without this check the comparisons
    // below could match on a value that records nothing.
    ASSERT_TRUE(db::file::recordsGeneration(recorded));
    const QString backup = folder.file("backup.db");
    // `result` names the file to inspect after the run: the backup tool writes to a separate file,
    // the others to the live one.
    const struct {
        const char *tool;
        std::function<bool()> run;
        QString result;
    } tools[] = {
        {"資料重整", [] { return db::reorganiseDatabase().done(); }, folder.databaseFile()},
        {"資料備份", [&] { return db::backupDatabase(backup).done(); }, backup},
        {"資料轉檔", [] { return db::replaceContent([](db::Connection &) { return true; }).done(); },
         folder.databaseFile()},
        {"修復", [&] { return db::repairDatabase(folder.databaseFile()).repaired; }, folder.databaseFile()},
    };
    for (const auto &t : tools) {
        SCOPED_TRACE(t.tool);
        // The tools run in order on the same live file, each on what the one before left, so a
        // failure stops the test here.
        ASSERT_TRUE(t.run());
        EXPECT_EQ(idOf(t.result), recorded);
    }
}

TEST(OlderDatabase, AnSqliteFileOfAnEarlierLayoutReadsWithItsOwnColumnsAndValues)
{
    TempDataFolder folder;
    const QString older = folder.file("older.db");
    {
        db::Connection c(older);
        // The view is there to show that tables() lists tables only.
        c.execScript("create table 客戶資料 (客戶代號 text, 發票稅率 real, 舊欄 integer, 照片 blob);"
                     "create view v as select 1");
        // One value of each kind: text, real, null and binary. The explicit length of 2 states how
        // many bytes the blob holds.
        c.exec("insert into 客戶資料 values (?, ?, ?, ?)", {"A01", 0.05, QVariant(), QByteArray("\x01\x02", 2)});
    }
    auto file = db::OldDatabase::open(older);
    EXPECT_EQ(file->tables(), QStringList{"客戶資料"});
    // An unknown table gives null and does not throw, unlike open() on a file it cannot read.
    EXPECT_EQ(file->table("nosuch"), nullptr);
    auto t = file->table("客戶資料");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->columns, (QStringList{"客戶代號", "發票稅率", "舊欄", "照片"}));
    EXPECT_EQ(t->rowCount, 1);
    QVariantList row;
    ASSERT_TRUE(t->next(&row));
    EXPECT_EQ(row.value(0).toString(), "A01");
    EXPECT_DOUBLE_EQ(row.value(1).toDouble(), 0.05);
    EXPECT_TRUE(row.value(2).isNull());
    EXPECT_EQ(row.value(3).toByteArray(), QByteArray("\x01\x02", 2));
    EXPECT_FALSE(t->next(&row));

    QFile text(folder.file("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a database at all");
    // Closing writes the buffered text to disk, so open() meets the real content and not an empty
    // file.
    text.close();
    EXPECT_THROW(db::OldDatabase::open(text.fileName()), DbError);
    EXPECT_THROW(db::OldDatabase::open(folder.file("missing.mdb")), DbError);
}

TEST(OlderDatabase, AJetFileReadsThroughMdbtools)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("mdb-export").isEmpty()) << "mdbtools is installed by tools/install-deps.sh";
    // A file written by Microsoft Access, not by the system being replaced.
    auto file = db::OldDatabase::open(fixtureFile("node-adodb.mdb"));
    EXPECT_EQ(file->tables(), QStringList{"Users"});
    // Asked for in lower case although the list says "Users": the lookup ignores case.
    auto t = file->table("users");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->columns, (QStringList{"UserId", "UserName", "UserSex", "UserBirthday", "UserMarried"}));
    EXPECT_EQ(t->rowCount, 3);
    std::vector<QVariantList> rows;
    QVariantList row;
    while (t->next(&row))
        rows.push_back(row);
    // ASSERT, because rows[0] and rows[2] are indexed next and would be out of range if rows were
    // missing.
    ASSERT_EQ(rows.size(), 3u);
    // Number, date and flag are all expected as text, the date in the form year/month/day with a
    // time.
    EXPECT_EQ(rows[0], (QVariantList{"1", "Nuintun", "Male", "1989/01/25 00:00:00", "1"}));
    // The Chinese values show that text outside ASCII is decoded correctly on the way through the
    // tool.
    EXPECT_EQ(rows[2].value(1).toString(), QStringLiteral("张三"));
    EXPECT_EQ(rows[2].value(2).toString(), QStringLiteral("男"));
}

} // namespace
