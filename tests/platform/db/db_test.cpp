#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <functional>

#include "platform/db/db.h"
#include "platform/db/file/schema.h"
#include "platform/db/rowarray.h"
#include "platform/db/server/round_trips.h"
#include "tests/support/support.h"

namespace {

struct DbTest : ::testing::Test {
    TempDataFolder folder;
    void SetUp() override
    {
        runSchemaScript("create table t (k text collate nocase primary key, name text collate nocase, "
                        "n bigint, u text collate nocase unique, pic blob)");
    }
};

TEST_F(DbTest, BoundTextIsStoredAsGivenAndNullTextAsEmpty)
{
    db::execute("insert into t (k, name, u) values (?, ?, ?)", {"a'b", QString(), "u1"});
    RowArray r = db::select("select k, name from t");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r(0, 0).toString(), "a'b");
    EXPECT_FALSE(r(1, 0).isNull());
    EXPECT_EQ(r(1, 0).toString(), "");
}

TEST_F(DbTest, AWholeReadIntoCellsGivesWhatASelectGives)
{
    db::execute("insert into t (k, name, n, u, pic) values (?, ?, ?, ?, ?)",
                {"a", "甲乙", 42, "u1", QByteArray("\x00\x01", 2)});
    db::execute("insert into t (k, name, n, u) values (?, ?, ?, ?)", {"b", QString(), QVariant(), "u2"});
    const QString sql = "select k, name, n, pic, n * 0.5 as half from t where k like ? order by k";
    const RowArray expected = db::select(sql, {"%"});
    const CellRows cells = db::selectCells(sql, {"%"});
    EXPECT_EQ(cells.columns(), expected.columns);
    ASSERT_EQ(cells.rowCount(), 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < expected.columnCount(); ++c) {
            const QVariant want = expected(c, r);
            const QVariant got = cells.value(r, c);
            EXPECT_EQ(got.isNull(), want.isNull()) << r << ", " << c;
            EXPECT_EQ(got.toString(), want.toString()) << r << ", " << c;
        }
    EXPECT_EQ(db::selectCells(sql, {"z%"}).rowCount(), 0);
    EXPECT_THROW(db::selectCells("select nothing from t"), DbError);
}

TEST_F(DbTest, DuplicatePrimaryOrUniqueKeyIsRecognised)
{
    db::execute("insert into t (k, u) values (?, ?)", {"C001", "x"});
    for (auto [k, u] : {std::pair{"c001", "y"}, std::pair{"C002", "X"}}) {
        try {
            db::execute("insert into t (k, u) values (?, ?)", {k, u});
            FAIL() << "no error for " << k;
        } catch (const DbError &e) {
            EXPECT_TRUE(e.isDuplicateKey()) << e.text().toStdString();
        }
    }
    try {
        db::execute("insert into nosuch values (1)");
        FAIL();
    } catch (const DbError &e) {
        EXPECT_FALSE(e.isDuplicateKey());
        EXPECT_TRUE(e.text().contains("nosuch"));
    }
}

TEST_F(DbTest, TextKeysCompareWithoutCase)
{
    db::execute("insert into t (k, name) values (?, ?)", {"Abc", "Apple"});
    EXPECT_EQ(db::scalar("select count(*) from t where k = ?", {"ABC"}).toInt(), 1);
    EXPECT_EQ(db::scalar("select count(*) from t where name like ?", {"%PP%"}).toInt(), 1);
}

TEST_F(DbTest, ASearchTypedInOtherCaseFindsTheRowOverAComputedTextToo)
{
    db::execute("insert into t (k, name) values (?, ?)", {"Ab-1", "Sticker Roll"});
    // A column, a text made of columns, one a function gives back, and the
    // typed text itself made into a pattern; read whole and by a cursor.
    struct Case {
        const char *where;
        QString typed;
    } cases[] = {
        {"name like ?", "%roll"},
        {"k || ' ' || name like ?", "ab-1 sTICKER%"},
        {"trim(' ' || name) like ? escape '\\'", "sticker%"},
        {"upper(name) like '%' || ? || '%'", "ker r"},
        {"not (name not like ?)", "STICKER ROLL"},
    };
    for (const Case &c : cases) {
        const QString sql = QStringLiteral("select k from t where %1").arg(QString::fromUtf8(c.where));
        EXPECT_EQ(db::scalar(sql, {c.typed}).toString(), "Ab-1") << c.where;
        db::Cursor cursor(sql, {c.typed});
        EXPECT_EQ(cursor.next(-1).rowCount(), 1) << c.where;
    }
    EXPECT_EQ(db::scalar("select count(*) from t where name like ?", {"%rolls"}).toInt(), 0);
    // The word inside a literal or a quoted name is left as it stands.
    EXPECT_EQ(db::scalar("select x.\"like\" from (select 'a like b' as \"like\") as x where x.\"like\" like ?",
                         {"A LIKE%"})
                  .toString(),
              "a like b");
}

TEST_F(DbTest, ValReadsTheNumberATextBeginsWithAndGlobMatchesAsTheFileDoes)
{
    const struct {
        const char *text;
        double value;
    } numbers[] = {{"  12abc", 12}, {"-1.5e2x", -150}, {".5", 0.5}, {"5.", 5}, {"+.5", 0.5}, {"12e", 12},
                   {"", 0},         {"abc", 0},        {"1,000", 1},  {"0.1", 0.1}};
    int k = 0;
    for (const auto &n : numbers)
        db::execute("insert into t (k, name) values (?, ?)", {QStringLiteral("%1").arg(++k, 2, 10, QLatin1Char('0')), n.text});
    const RowArray r = db::select("select val(name), val(n) is null from t order by k");
    for (int i = 0; i < k; ++i) {
        EXPECT_DOUBLE_EQ(r(0, i).toDouble(), numbers[i].value) << numbers[i].text;
        EXPECT_TRUE(r(1, i).toBool());
    }
    const struct {
        const char *pattern, *text;
        bool matches;
    } globs[] = {{"*[0-9]*", "ab1", true}, {"*[0-9]*", "abc", false}, {"a?c", "abc", true}, {"A*", "abc", false},
                 {"[^a]*", "bcd", true},   {"[^a]*", "abc", false},   {"a.c", "abc", false}, {"a.c", "a.c", true},
                 {"[]]x", "]x", true},     {"[abc", "a", false},      {"a\\b", "a\\b", true}};
    for (const auto &g : globs)
        EXPECT_EQ(db::scalar("select count(*) from t where glob(?, ?)", {g.pattern, g.text}).toInt() > 0, g.matches)
            << g.pattern << " " << g.text;
}

TEST_F(DbTest, TransactionRollsBackUnlessCommitted)
{
    {
        db::Connection c;
        db::Transaction t(c);
        c.execute("insert into t (k) values ('a')");
    }
    EXPECT_EQ(countRows("t"), 0);
    {
        db::Connection c;
        db::Transaction t(c);
        c.execute("insert into t (k) values ('a')");
        EXPECT_THROW(c.execute("insert into t (k) values ('A')"), DbError);
    }
    EXPECT_EQ(countRows("t"), 0);
    {
        db::Connection c;
        db::Transaction t(c);
        c.execute("insert into t (k) values ('a')");
        t.commit();
    }
    EXPECT_EQ(countRows("t"), 1);
}

// Inside a write transaction its thread uses the transaction's connection
// alone (on the file a second one would read past it and wait for its lock,
// on the server share it); another thread, another file, or the same thread
// once the transaction has ended, open theirs as before.
TEST_F(DbTest, InsideAWriteTransactionItsThreadOpensNoOtherConnection)
{
    db::Connection c;
    {
        db::Transaction t(c);
        c.execute("insert into t (k) values ('a')");
        const std::function<void()> others[] = {
            [] { db::Connection other; },
            [] { db::scalar("select count(*) from t"); },
            [] { db::Cursor cursor("select k from t"); },
        };
        for (const auto &open : others)
            EXPECT_THROW(open(), DbError);
        EXPECT_NO_THROW(db::Connection(folder.file("other.db")));
        int seen = -1;
        asAnotherProgram([&seen] { seen = db::scalar("select count(*) from t").toInt(); });
        EXPECT_EQ(seen, 0);
        EXPECT_EQ(c.scalar("select count(*) from t").toInt(), 1);
        t.commit();
    }
    EXPECT_EQ(db::scalar("select count(*) from t").toInt(), 1);
    {
        db::Transaction rolledBack(c);
    }
    EXPECT_EQ(db::Cursor("select k from t").next(-1).rowCount(), 1);
}

TEST_F(DbTest, RowArrayIsColumnMajorAndEmptyResultIsOneByOne)
{
    db::execute("insert into t (k, n) values ('a', 1), ('b', 2), ('c', 3)");
    RowArray r = db::select("select k, n from t order by k");
    EXPECT_EQ(r.columnCount(), 2);
    EXPECT_EQ(r.rowCount(), 3);
    EXPECT_EQ(r(0, 2).toString(), "c");
    EXPECT_EQ(r(1, 1).toInt(), 2);
    EXPECT_EQ(r.columnIndex("N"), 1);
    EXPECT_EQ(r.text(5, 5), "");
    RowArray none = RowArray::emptyResult();
    EXPECT_TRUE(none.holdsNoRows());
    EXPECT_EQ(none.lastColumn(), 0);
}

// A photo's bytes (incompressible) go in one statement whatever their size
// and come back byte for byte, on a server as bytes, not hex text; no bytes
// store NULL, and NULL or an empty value reads as no bytes.
TEST_F(DbTest, ABlobIsWrittenInOneStatementAndReadBackWhole)
{
    db::execute("insert into t (k) values ('p')");
    QByteArray photo(4 * 1024 * 1024 + 6, '\0');
    QRandomGenerator(20240229).fillRange(reinterpret_cast<quint32 *>(photo.data()), photo.size() / 4);
    db::Connection c;
    const int oneOnServer = onServer() ? 1 : 0;
    for (const QByteArray &bytes : {photo, QByteArray("xy")}) {
        qint64 before = db::statementsSent();
        db::writeBlob(c, "t", "pic", "k = ?", {"p"}, bytes);
        EXPECT_EQ(db::statementsSent() - before, oneOnServer) << bytes.size();
        before = db::statementsSent();
        EXPECT_EQ(db::readBlob(c, "t", "pic", "k = ?", {"P"}), bytes);
        EXPECT_EQ(db::statementsSent() - before, oneOnServer) << bytes.size();
    }
    db::writeBlob(c, "t", "pic", "k = ?", {"p"}, QByteArray());
    EXPECT_EQ(db::scalar("select count(*) from t where pic is null").toInt(), 1);
    EXPECT_TRUE(db::readBlob(c, "t", "pic", "k = ?", {"p"}).isEmpty());
    db::execute("update t set pic = ? where k = 'p'", {QByteArray("")});
    EXPECT_EQ(db::scalar("select length(pic) from t").toInt(), 0);
    EXPECT_TRUE(db::readBlob(c, "t", "pic", "k = ?", {"p"}).isEmpty());
    EXPECT_TRUE(db::readBlob(c, "t", "pic", "k = ?", {"none"}).isEmpty());
}

TEST(DbSchema, NewFileGetsEveryScriptAndExistingFileIsLeftAlone)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Marovel.db");
    EXPECT_TRUE(db::ensureDatabase(file));
    EXPECT_FALSE(QFile::exists(file + ".new"));
    {
        db::Connection c(file);
        c.execute("create table extra (x)");
    }
    EXPECT_FALSE(db::ensureDatabase(file));
    db::Connection c(file);
    EXPECT_TRUE(c.hasTable("extra"));
}

TEST(DbSchema, AFileOfAnEarlierBuildGetsWhatItLacksOnceAndKeepsItsRows)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Marovel.db");
    ASSERT_TRUE(db::ensureDatabase(file));
    auto sqlOf = [&](const QString &name) {
        db::Connection c(file);
        return c.scalar("select sql from sqlite_master where name = ?", {name}).toString();
    };
    QString view, changedView, index, table;
    {
        db::Connection c(file);
        const RowArray views = c.select("select name from sqlite_master where type = 'view' order by rowid");
        ASSERT_GE(views.rowCount(), 2);
        view = views.text(0, 0);
        changedView = views.text(0, views.lastRow());
        index = c.scalar("select name from sqlite_master where type = 'index' and sql is not null").toString();
        table = c.scalar("select name from sqlite_master where type = 'table' order by rowid desc").toString();
        ASSERT_FALSE(index.isEmpty());
    }
    const QString viewSql = sqlOf(view), changedSql = sqlOf(changedView), indexSql = sqlOf(index),
                  tableSql = sqlOf(table);
    {
        // The file as an earlier build left it, with rows and objects of its own.
        db::Connection c(file);
        c.execute(QString("drop view \"%1\"").arg(view));
        c.execute(QString("drop view \"%1\"").arg(changedView));
        c.execute(QString("create view \"%1\" as select 1 as x").arg(changedView));
        c.execute(QString("drop index \"%1\"").arg(index));
        c.execute(QString("drop table \"%1\"").arg(table));
        c.execute("create table extra (x)");
        c.execute("insert into extra values (7)");
        c.execute("create view mine as select x from extra");
        c.execute("pragma user_version = 0");
    }
    EXPECT_FALSE(db::ensureDatabase(file));
    EXPECT_EQ(sqlOf(view), viewSql);
    EXPECT_EQ(sqlOf(changedView), changedSql);
    EXPECT_EQ(sqlOf(index), indexSql);
    EXPECT_EQ(sqlOf(table), tableSql);
    {
        db::Connection c(file);
        EXPECT_EQ(c.scalar("select x from mine").toInt(), 7);
        // Once per schema: what is done after that is not looked at again.
        c.execute(QString("drop view \"%1\"").arg(view));
    }
    EXPECT_FALSE(db::ensureDatabase(file));
    EXPECT_TRUE(sqlOf(view).isEmpty());
}

// A program that started before a newer one brought the file further
// refuses its next save; one started after refuses the file at start; and
// neither marks it as its own nor makes its older forms again.
TEST(DbSchema, AFileANewerProgramBroughtFurtherIsRefusedAtStartAndAtTheNextSave)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Marovel.db");
    ASSERT_TRUE(db::ensureDatabase(file));
    const auto save = [&](const QString &order) {
        db::Connection c(file);
        db::Transaction t(c);
        c.execute("insert into 訂單資料 (工單單號) values (?)", {order});
        t.commit();
    };
    save("W1");
    const QString next = db::schemaText() + "CREATE TABLE 新表 (代號 TEXT);\n"
                                            "CREATE VIEW 新表清單 AS SELECT 代號 FROM 新表;\n";
    asAnotherProgram([&] { EXPECT_FALSE(db::ensureDatabase(file, next, db::kSchemaGeneration + 1)); });
    const auto stored = [&](const QString &sql) { return db::Connection(file).scalar(sql); };
    const QVariant newerMark = stored("pragma user_version"), newerId = stored("pragma application_id");
    EXPECT_EQ(newerMark.toInt(), db::schemaMark(next));

    try {
        save("W2");
        ADD_FAILURE() << "saved into a newer program's schema";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().startsWith(db::newerProgramText())) << e.text().toStdString();
    }
    try {
        db::ensureDatabase(file);
        ADD_FAILURE() << "a newer program's file was taken at start";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), db::newerProgramText());
    }
    EXPECT_EQ(stored("select group_concat(工單單號) from 訂單資料").toString(), "W1");
    EXPECT_EQ(stored("pragma user_version"), newerMark);
    EXPECT_EQ(stored("pragma application_id"), newerId);
    EXPECT_EQ(stored("select count(*) from 新表清單").toInt(), 0);
    // Reads go on: only what would write into the newer schema is refused.
    EXPECT_EQ(stored("select count(*) from 訂單資料").toInt(), 1);
}

// A file of the builds before the generation was kept reads as generation 0
// and is taken; one this build made records its generation.
TEST(DbSchema, AFileRecordsItsGenerationInItsHeader)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Marovel.db");
    ASSERT_TRUE(db::ensureDatabase(file));
    const auto id = [&] { return db::Connection(file).scalar("pragma application_id").toInt(); };
    EXPECT_EQ(id(), db::file::applicationIdOf(db::kSchemaGeneration));
    EXPECT_EQ(db::file::generationOf(id()), db::kSchemaGeneration);
    {
        db::Connection c(file);
        c.execute("pragma application_id = 0");
        c.execute("pragma user_version = 0");
    }
    EXPECT_FALSE(db::ensureDatabase(file));
    EXPECT_EQ(db::Connection(file).scalar("pragma user_version").toInt(), db::schemaMark(db::schemaText()));
    // Another program's id, or none, says no generation; a newer one's says its own.
    for (const auto &[applicationId, generation] :
         std::vector<std::pair<int, int>>{{0, 0}, {0x12345678, 0}, {db::file::applicationIdOf(3), 3}})
        EXPECT_EQ(db::file::generationOf(applicationId), generation) << applicationId;
}

TEST(DbSchema, OpeningAFileThatIsNotADatabaseFails)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("bad.db"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    db::Connection c(f.fileName());
    EXPECT_THROW(c.scalar("select count(*) from sqlite_master"), DbError);
}

TEST_F(DbTest, AnErrorCarriesItsStatementAndLeavesOneLogLineWithoutTheValues)
{
    db::execute("insert into t (k, u) values (?, ?)", {"C001", "x"});
    const QString sql = "insert into t (k, u) values (?, ?)";
    QString duplicateText;
    try {
        db::execute(sql, {"C001", "s3cret-password"});
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_EQ(e.statement(), sql);
        EXPECT_TRUE(e.isDuplicateKey());
        duplicateText = e.text();
    }
    try {
        db::scalar("select x from nowhere");
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_EQ(e.statement(), "select x from nowhere");
    }
    EXPECT_EQ(db::logFile(), folder.file("Marovel.log"));
    QFile log(db::logFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains("WARNING"));
    EXPECT_TRUE(lines[0].contains(sql));
    EXPECT_TRUE(lines[0].contains(duplicateText.simplified())) << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains("s3cret"));
    EXPECT_TRUE(lines[1].contains("nowhere")) << lines[1].toStdString();
    // Code that throws its own error still compiles as before.
    EXPECT_EQ(DbError("x").statement(), QString());
}

TEST_F(DbTest, ACursorGoesOnWhereItStoppedWithTheValuesOfAWholeRead)
{
    {
        db::Connection c;
        db::Transaction t(c);
        for (int i = 0; i < 10; ++i)
            c.exec("insert into t (k, name, n, pic) values (?, ?, ?, ?)",
                   {QString("k%1").arg(i), i % 3 ? QVariant(QString("名%1").arg(i)) : QVariant(QString()),
                    i % 2 ? QVariant(i * 1000000000000LL) : QVariant(), QByteArray(i, 'x')});
        t.commit();
    }
    const QString sql = "select k, name, n, n / 7.0 as r, pic from t where k like ? order by k";
    const RowArray whole = db::select(sql, {"k%"});
    ASSERT_EQ(whole.rowCount(), 10);

    db::Cursor cur(sql, {"k%"});
    RowArray read = cur.next(3);
    EXPECT_EQ(read.rowCount(), 3);
    EXPECT_EQ(read.columns, whole.columns);
    EXPECT_EQ(cur.next(0).rowCount(), 0) << "nothing taken, nothing lost";
    read.appendRows(cur.next(4));
    EXPECT_FALSE(cur.done());
    EXPECT_EQ(db::connectionsInUse(), 1);
    read.appendRows(cur.next(-1));
    EXPECT_TRUE(cur.done());
    EXPECT_FALSE(cur.isOpen());
    EXPECT_EQ(db::connectionsInUse(), 0) << "let go at the last row";
    EXPECT_EQ(cur.next(5).rowCount(), 0);
    ASSERT_EQ(read.rowCount(), 10);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < whole.columnCount(); ++c) {
            EXPECT_EQ(read(c, r), whole(c, r)) << r << "," << c;
            EXPECT_EQ(read(c, r).metaType(), whole(c, r).metaType()) << r << "," << c;
            EXPECT_EQ(read(c, r).isNull(), whole(c, r).isNull()) << r << "," << c;
        }

    EXPECT_THROW(db::Cursor("select nothing from nowhere"), DbError);
    EXPECT_THROW(db::Cursor("select k from t where k = ?"), DbError) << "a value missing";
    EXPECT_EQ(db::connectionsInUse(), 0);
    // A row the engine cannot give ends the cursor with the error.
    db::Cursor failing("select k, case when n > 4000000000000 then abs(-9223372036854775808 + 0 * n) end"
                       " from t order by k");
    EXPECT_EQ(failing.next(2).rowCount(), 2);
    EXPECT_THROW(failing.next(5), DbError);
    EXPECT_FALSE(failing.isOpen());
    EXPECT_EQ(db::connectionsInUse(), 0);
}

TEST_F(DbTest, AnOpenCursorHoldsOtherProgramsSavesButGivesWayToThisOnes)
{
    SKIP_ON_SERVER("the shared lock an open cursor holds on the file");
    for (int i = 0; i < 5; ++i)
        db::execute("insert into t (k) values (?)", {QString("k%1").arg(i)});
    // Another workstation's save: it will not wait for a lock here.
    auto otherSave = [](const QString &k) {
        db::Connection c;
        c.exec("pragma busy_timeout = 0");
        try {
            c.exec("insert into t (k) values (?)", {k});
            return true;
        } catch (const DbError &) {
            return false;
        }
    };
    {
        db::Cursor cur("select k from t order by k");
        EXPECT_EQ(cur.next(2).rowCount(), 2);
        EXPECT_FALSE(otherSave("x1"));
        cur.release();
        EXPECT_TRUE(otherSave("x1"));
        EXPECT_THROW(cur.next(1), DbError);
    }
    db::Cursor cur("select k from t order by k");
    EXPECT_EQ(cur.next(2).rowCount(), 2);
    QElapsedTimer clock;
    clock.start();
    db::execute("insert into t (k) values ('x2')");
    // Waiting for it would take the whole busy time-out.
    EXPECT_LT(clock.elapsed(), db::kBusyTimeoutMs / 3) << "this program's save does not wait for its own cursor";
    EXPECT_FALSE(cur.isOpen());
    EXPECT_FALSE(cur.done());
    EXPECT_EQ(db::connectionsInUse(), 0);
}

// Run again after rows were read, a statement picks up after the last row
// read that is still there, counting equal rows.
TEST_F(DbTest, ARunAgainPicksUpAfterTheLastRowRead)
{
    for (const char *v : {"a", "b", "b", "c", "c", "c", "d", "e"})
        db::execute("insert into t (k, name) values (?, ?)", {QString("%1%2").arg(v).arg(countRows("t")), v});
    const QString sql = "select name from t order by name";
    db::Connection c;
    auto after = [&](int have, qint64 count, bool *more) {
        RowArray read = c.selectRange(sql, {}, 0, have);
        QStringList out;
        const RowArray rest = c.selectAfter(sql, {}, read, count, more);
        for (int r = 0; r < rest.rowCount(); ++r)
            out << rest(0, r).toString();
        return out.join(QString());
    };
    bool more = true;
    EXPECT_EQ(after(5, -1, &more), "cde");
    EXPECT_FALSE(more);
    EXPECT_EQ(after(2, 2, &more), "bc");
    EXPECT_TRUE(more);
    EXPECT_EQ(after(0, 3, &more), "abb");
    // A row added before the place and the last row read removed.
    const QString keyed = "select name, k from t order by name, k";
    const RowArray read = c.selectRange(keyed, {}, 0, 5);
    ASSERT_EQ(read(1, 4).toString(), "c4");
    db::execute("insert into t (k, name) values ('z', 'a')");
    db::execute("delete from t where k = 'c4'");
    const RowArray rest = c.selectAfter(keyed, {}, read, -1, &more);
    ASSERT_EQ(rest.rowCount(), 3);
    EXPECT_EQ(rest(1, 0).toString(), "c5");
    EXPECT_EQ(rest(1, 2).toString(), "e7");
}

// A list's cursor let go (a save, its time) is opened again after the rows
// the list holds: it picks up after the last of them where it is found a
// little either side of where it stood; farther off, or gone, it is not
// (the list then reads the rest whole, after the last of them still there).
TEST_F(DbTest, ACursorOpenedAgainPicksUpAfterTheRowsHeldNearWhereTheyStood)
{
    struct Case {
        const char *what;
        const char *change;
        int held;
        const char *next;  // the first row after them; none where not found
        int rest;
    };
    const Case cases[] = {
        {"nothing changed", "select 1", 100, "K101", 200},
        {"a few went before", "delete from t where n between 3 and 7", 100, "K101", 200},
        {"more went before than it looks back", "delete from t where n <= 80", 100, nullptr, 0},
        {"many came before", "insert into t (k, n) select 'A' || k, n from t where n <= 100", 100, nullptr, 0},
        {"the last row held went", "delete from t where k = 'K100'", 100, nullptr, 0},
        {"the rest within reach", "select 1", 250, "K251", 50},
        {"the last rows held went with the rest", "delete from t where n >= 249", 250, "", 0},
    };
    const QString sql = "select k from t order by k";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db::execute("delete from t");
        {
            db::Connection w;
            db::Transaction t(w);
            for (int i = 1; i <= 300; ++i)
                w.execute("insert into t (k, n) values (?, ?)", {QStringLiteral("K%1").arg(i, 3, 10, QChar('0')), i});
            t.commit();
        }
        CellRows held;
        {
            db::Cursor first(sql);
            held = CellRows(first.columns());
            first.nextInto(held, c.held);
        }
        db::execute(QString::fromUtf8(c.change));
        db::Cursor again(db::Statement{sql, {}}, held);
        if (!c.next) {
            EXPECT_FALSE(again.isOpen());
            EXPECT_FALSE(again.done());
            continue;
        }
        ASSERT_TRUE(again.isOpen());
        const RowArray rest = again.next(-1);
        EXPECT_TRUE(again.done());
        ASSERT_EQ(rest.rowCount(), c.rest);
        if (c.rest > 0) {
            EXPECT_EQ(rest(0, 0).toString(), QString::fromUtf8(c.next));
            EXPECT_EQ(rest(0, c.rest - 1).toString(), "K300");
        }
    }
    EXPECT_EQ(db::connectionsInUse(), 0);
}

// A list of 400 rows with 200 read, its cursor let go and rows written
// meanwhile, read on: each record once, whether the cursor picks up after
// the rows held or the statement runs again page by page; none left out
// that stayed. Its key names a row, or a document of four rows, the last
// one held whole or in part.
TEST_F(DbTest, AListReadOnAfterItsCursorWasLetGoHandsOutNoRecordItHolds)
{
    struct Case {
        const char *what;
        const char *change;
        QStringList unseen;  // rows written among those held: not shown
        // A held row moved past where a cursor picking up looks: it lets
        // go where that row was the last held (the place is not known).
        QString movedFar = {};
    };
    const Case cases[] = {
        {"nothing changed", "select 1", {}},
        {"the last held row edited", "update t set u = 'x' where k = 'K200'", {}},
        {"the last two held rows edited", "update t set u = 'x' || k where k in ('K199', 'K200')", {}},
        {"the last held row moved later", "update t set n = 350 where k = 'K200'", {}, "K200"},
        {"an earlier held row moved past them", "update t set n = 1000, u = 'x' where k = 'K050'", {}},
        {"a row added before them", "insert into t (k, name, n) values ('A001', 'D000', 0)", {"A001"}},
        {"a row added among them", "insert into t (k, name, n) values ('K100A', 'D025', 100)", {"K100A"}},
        {"a held row removed", "delete from t where k = 'K150'", {}},
        {"a row added after them and one removed", "insert into t (k, name, n) values ('K300A', 'D075', 300);"
                                                   "delete from t where k = 'K301'", {}},
    };
    struct Keyed {
        const char *what;
        QList<int> key;
        int held;
    };
    const Keyed keyings[] = {
        {"by row", {0}, 200},
        {"by document, its last held whole", {1}, 200},
        {"by document, its last held in part", {1}, 202},
    };
    // The rows after those held, read as a list reads them.
    using ReadOn = std::function<CellRows(const db::Statement &, const CellRows &)>;
    bool cursorLetGo = false;
    const std::pair<const char *, ReadOn> ways[] = {
        {"a cursor picking up",
         [&cursorLetGo](const db::Statement &list, const CellRows &held) {
             db::Cursor again(list, held);
             CellRows rest = held.withoutRows();
             cursorLetGo = !again.isOpen() && !again.done();
             if (!cursorLetGo) {
                 again.nextInto(rest, 64);
                 again.nextInto(rest, -1);
                 return rest;
             }
             db::Connection c;
             return c.selectAfter(list, held, -1);
         }},
        {"the statement run again a page at a time",
         [](const db::Statement &list, const CellRows &held) {
             CellRows all = held;
             db::HeldKeys keys(list.keyColumns);
             db::Connection c;
             for (bool more = true; more;)
                 all.appendRows(c.selectAfter(list, all, 37, &more, &keys));
             CellRows rest = held.withoutRows();
             for (int r = held.rowCount(); r < all.rowCount(); ++r)
                 rest.appendRow(all, r);
             return rest;
         }},
        {"the statement run again after a row array",
         [](const db::Statement &list, const CellRows &held) {
             db::Connection c;
             return CellRows::fromRowArray(c.selectAfter(list, held.toRowArray(), -1));
         }},
    };
    {
        db::Connection w;
        db::Transaction t(w);
        for (int i = 1; i <= 400; ++i)
            w.execute("insert into t (k, name, n, u) values (?, ?, ?, ?)",
                      {QStringLiteral("K%1").arg(i, 3, 10, QChar('0')),
                       QStringLiteral("D%1").arg((i + 3) / 4, 3, 10, QChar('0')), i, QString::number(i)});
        w.execute("create table t0 as select k, name, n, u from t");
        t.commit();
    }
    for (const Keyed &k : keyings)
        for (const Case &c : cases)
            for (const auto &[way, readOn] : ways) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3").arg(k.what, c.what, way).toStdString());
                {
                    db::Connection w;
                    db::Transaction t(w);
                    w.execute("delete from t");
                    w.execute("insert into t (k, name, n, u) select k, name, n, u from t0");
                    t.commit();
                }
                const db::Statement list{"select k, name, n, u from t order by n, k", {}, false, k.key};
                CellRows held;
                {
                    db::Cursor first(list, 0);
                    held = CellRows(first.columns());
                    first.nextInto(held, k.held);
                }
                {
                    db::Connection w;
                    db::Transaction t(w);
                    for (const QString &sql : QString::fromUtf8(c.change).split(';'))
                        w.exec(sql);
                    t.commit();
                }
                cursorLetGo = false;
                const CellRows rest = readOn(list, held);
                // By its key a list knows the held rows written meanwhile
                // where it picks up: its cursor goes on from there.
                if (way == ways[0].first)
                    EXPECT_EQ(cursorLetGo, c.movedFar == held.value(held.rowCount() - 1, 0).toString());
                QStringList shown;
                const CellRows *parts[] = {&held, &rest};
                for (const CellRows *rows : parts)
                    for (int r = 0; r < rows->rowCount(); ++r)
                        shown << rows->value(r, 0).toString();
                QStringList expected;
                const RowArray now = db::select("select k from t");
                for (int r = 0; r < now.rowCount(); ++r)
                    if (!c.unseen.contains(now(0, r).toString()))
                        expected << now(0, r).toString();
                for (int r = 0; r < held.rowCount(); ++r)
                    if (!expected.contains(held.value(r, 0).toString()))
                        expected << held.value(r, 0).toString();
                EXPECT_EQ(shown.size(), expected.size());
                EXPECT_EQ(QStringList(shown).removeDuplicates(), 0) << "a record shown twice";
                shown.sort();
                expected.sort();
                EXPECT_EQ(shown, expected);
            }

    // A key whose records' rows do not stand together tells nothing of what
    // the list holds: it reads on by whole rows and leaves none out.
    db::execute("delete from t");
    db::execute("insert into t (k, name, n, u) select k, name, n, u from t0");
    const db::Statement interleaved{"select k, n % 5 as g from t order by n, k", {}, false, {1}};
    CellRows held;
    {
        db::Cursor first(interleaved, 0);
        held = CellRows(first.columns());
        first.nextInto(held, 200);
    }
    for (const auto &[way, readOn] : ways) {
        SCOPED_TRACE(way);
        const CellRows rest = readOn(interleaved, held);
        ASSERT_EQ(rest.rowCount(), 200);
        EXPECT_EQ(rest.value(0, 0).toString(), "K201");
    }
    EXPECT_EQ(db::connectionsInUse(), 0);
}

} // namespace

namespace {

// The connection a new Connection holds (its registered name).
QString heldName()
{
    db::Connection c;
    return c.name();
}

} // namespace

// A connection let go is kept for the next action, as a new one would be:
// never one in the middle of a transaction, and never one on a file that
// another was renamed over (a restore or compaction), whose rows it would
// read in place of the file's.
TEST_F(DbTest, AConnectionLetGoServesTheNextActionUnlessItsFileWasReplaced)
{
    SKIP_ON_SERVER("the file's connections kept between actions, and the file renamed over");
    const QString first = heldName();
    EXPECT_EQ(heldName(), first);
    EXPECT_EQ(db::connectionsInUse(), 0);
    {
        db::Connection c;
        c.exec("pragma busy_timeout = 0");
        db::Connection other;
        EXPECT_NE(other.name(), c.name());
        EXPECT_EQ(db::connectionsInUse(), 2);
    }
    QString inTransaction;
    {
        // Let go in the middle of a transaction, as a failure may leave it.
        db::Connection c;
        inTransaction = c.name();
        c.exec("begin");
        c.exec("insert into t (k) values ('half')");
    }
    EXPECT_NE(heldName(), inTransaction);
    EXPECT_EQ(db::scalar("select count(*) from t where k = 'half'").toInt(), 0);

    db::execute("insert into t (k) values ('old file')");
    const QString file = db::databaseFile();
    const QString replacement = file + ".new";
    {
        db::Connection c(replacement);
        c.exec("create table t (k text primary key, name text, n integer, u text unique, pic blob)");
        c.exec("insert into t (k) values ('new file')");
    }
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(replacement, file));
    EXPECT_EQ(joinedRows("select k from t"), "new file");
    EXPECT_NE(heldName(), first);
}

TEST_F(DbTest, WorkPreparedOnAnotherThreadIsDoneBeforeTheNextActionWhichGetsItsError)
{
    db::prepareAhead([] { db::execute("insert into t (k) values ('ahead')"); });
    // The next action waits for it and finds its row.
    EXPECT_EQ(db::scalar("select count(*) from t where k = 'ahead'").toInt(), 1);
    db::prepareAhead([] { db::execute("insert into missing (k) values ('x')"); });
    EXPECT_THROW(db::waitForPrepared(), DbError);
    // Thrown once: the action after it goes on.
    EXPECT_EQ(db::scalar("select count(*) from t").toInt(), 1);
}
