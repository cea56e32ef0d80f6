#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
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

// The two ways a list reads on after its cursor was let go: a cursor
// picking up after the rows it holds, and pages of the statement run again
// on a connection (as inside a save).
CellRows readOnByCursor(const db::Statement &list, const CellRows &held)
{
    db::Cursor again(list, held);
    CellRows rest = held.withoutRows();
    again.nextInto(rest, 64);
    again.nextInto(rest, -1);
    EXPECT_TRUE(again.done());
    return rest;
}

CellRows readOnByPages(const db::Statement &list, const CellRows &held)
{
    CellRows all = held;
    db::HeldKeys keys(list.keyColumns);
    db::Connection c;
    const std::vector<int> key = db::columnsOf(list.keyColumns, held.columnCount());
    for (bool more = true; more;) {
        CellRows page = c.selectAfter(list, all, 37, &more, &keys);
        if (page.rowCount() > 0 && all.rowCount() > 0) {
            EXPECT_FALSE(db::sameCells(key, page, 0, all, all.rowCount() - 1)) << "a page began inside a record";
        }
        all.appendRows(std::move(page));
    }
    CellRows rest = held.withoutRows();
    for (int r = held.rowCount(); r < all.rowCount(); ++r)
        rest.appendRow(all, r);
    return rest;
}

using ReadOn = CellRows (*)(const db::Statement &, const CellRows &);
const std::pair<const char *, ReadOn> kReadOnWays[] = {
    {"a cursor picking up", &readOnByCursor},
    {"the statement run again a page at a time", &readOnByPages},
};

// The first `count` rows of a list as its first read takes them.
CellRows firstRows(const db::Statement &list, int count)
{
    db::Cursor first(list, 0);
    CellRows held(first.columns());
    first.nextInto(held, count);
    return held;
}

// Each row of `rows` as its key and first cell.
QStringList keysAndCells(const CellRows &rows, int key)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.value(r, key < 0 ? rows.columnCount() + key : key).toString() + QLatin1Char(':')
                   + rows.value(r, 0).toString();
    return out;
}

// A list read on after its cursor was let go, rows written meanwhile among
// those it holds: it picks up after the last of them in its own order, so
// that every record that stayed comes once, whole and in its place, and
// none is left out; a read never stops inside a record.
TEST_F(DbTest, AListReadOnAfterItsCursorWasLetGoPicksUpInItsOwnOrder)
{
    runSchemaScript("create table r (id bigint primary key, k bigint, g bigint, name text collate nocase);"
                    "create table note (no text collate nocase primary key);"
                    "create table line (no text collate nocase, seq bigint, item text collate nocase, "
                    "primary key (no, seq))");
    {
        db::Connection w;
        db::Transaction t(w);
        for (int id = 1; id <= 400; ++id)
            w.execute("insert into r (id, k, g, name) values (?, ?, ?, ?)",
                      {id, id * 10, (id + 9) / 10, QStringLiteral("n%1").arg(id, 3, 10, QChar('0'))});
        for (int n = 1; n <= 100; ++n) {
            const QString no = QStringLiteral("N%1").arg(n, 3, 10, QChar('0'));
            w.execute("insert into note (no) values (?)", {no});
            // One note of more lines than a page and what is read past it.
            for (int seq = 1; seq <= (n == 50 ? 120 : 4); ++seq)
                w.execute("insert into line (no, seq, item) values (?, ?, ?)", {no, seq, QStringLiteral("item%1").arg(seq)});
        }
        w.execute("create table r0 as select id, k, g, name from r");
        w.execute("create table line0 as select no, seq, item from line");
        t.commit();
    }
    // Records of one row each, by a column of their own and by one they
    // share ten at a time; and a delivery's lines, the note their record.
    const db::Statement byK{"select name, k, id from r order by k, id", {}, false, {-1},
                            {db::ascending(1), db::ascending(2)}};
    const db::Statement byGroup{"select name, g, id from r order by g, id", {}, false, {-1},
                                {db::ascending(1), db::ascending(2)}};
    const db::Statement byNote{"select line.item as 品名, line.seq as 序, note.no as 單號 from note "
                               "left join line on line.no = note.no order by note.no desc, line.seq",
                               {}, false, {-1}, {db::descending(-1), db::ascending(1)}};
    // Amounts finer than a double on the server (a double only approaches
    // the nineteen digits of 100000000000000.0201); on the file the doubles
    // tie, and the id parts them.
    const db::Statement byAmount{"select name, 100000000000000 + id * 0.0001 as amount, id from r "
                                 "order by amount desc, id",
                                 {}, false, {-1}, {db::descending(1), db::ascending(2)}};
    struct Case {
        const char *what;
        const db::Statement &list;
        int read;  // rows asked for first
        int held;  // rows the first read holds: whole records
        const char *change;
    };
    const Case cases[] = {
        {"the last 8 held removed", byK, 200, 200, "delete from r where id between 193 and 200"},
        {"the last 8 held edited in a shown column", byK, 200, 200,
         "update r set name = 'x' || name where id between 193 and 200"},
        {"held row 150 removed", byK, 200, 200, "delete from r where id = 150"},
        {"the last 8 held edited and held row 150 removed", byK, 200, 200,
         "update r set name = 'x' || name where id between 193 and 200; delete from r where id = 150"},
        {"the last held moved past 5 unread, the cells shown the same but for its order column", byK, 200, 200,
         "update r set k = 2055 where id = 200"},
        {"ties among which the held rows end, the last two held edited", byGroup, 205, 205,
         "update r set name = 'x' || name where id in (204, 205)"},
        {"a note read in part: a line put at its top", byNote, 50, 52,
         "update line set seq = seq + 10 where no = 'N088'; update line set seq = seq - 9 where no = 'N088';"
         "insert into line (no, seq, item) values ('N088', 1, 'new')"},
        {"a note read in part: its first line removed", byNote, 50, 52,
         "delete from line where no = 'N088' and seq = 1; update line set seq = seq + 10 where no = 'N088';"
         "update line set seq = seq - 11 where no = 'N088'"},
        {"amounts finer than a double, descending, held row 150 removed", byAmount, 200, 200,
         "delete from r where id = 150"},
        {"amounts finer than a double, descending, the last 8 held edited", byAmount, 200, 200,
         "update r set name = 'x' || name where id between 201 and 208"},
    };
    for (const Case &c : cases)
        for (const auto &[way, readOn] : kReadOnWays) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(c.what, way).toStdString());
            {
                db::Connection w;
                db::Transaction t(w);
                w.execute("delete from r");
                w.execute("insert into r (id, k, g, name) select id, k, g, name from r0");
                w.execute("delete from line");
                w.execute("insert into line (no, seq, item) select no, seq, item from line0");
                t.commit();
            }
            const CellRows held = firstRows(c.list, c.read);
            ASSERT_EQ(held.rowCount(), c.held) << "a read ends at its last record's end";
            {
                db::Connection w;
                db::Transaction t(w);
                for (const QString &sql : QString::fromUtf8(c.change).split(';'))
                    w.exec(sql);
                t.commit();
            }
            const CellRows rest = readOn(c.list, held);
            // Every record not held, as the list now gives it.
            const CellRows now = db::selectCells(c.list.sql);
            QSet<QString> heldKeys;
            for (int r = 0; r < held.rowCount(); ++r)
                heldKeys << held.value(r, held.columnCount() - 1).toString();
            CellRows expected = now.withoutRows();
            for (int r = 0; r < now.rowCount(); ++r)
                if (!heldKeys.contains(now.value(r, now.columnCount() - 1).toString()))
                    expected.appendRow(now, r);
            EXPECT_EQ(keysAndCells(rest, -1), keysAndCells(expected, -1));
        }

    // Ordered by a column another one shares its name with: by that name
    // the file would compare the other one and the server refuse it. Refused
    // alike on both, at its first read and read on, naming the column.
    const db::Statement twoNames{"select r.name, s.name, r.id from r join r0 as s on s.id = 401 - r.id "
                                 "order by s.name, r.id",
                                 {}, false, {-1}, {db::ascending(1), db::ascending(2)}};
    auto refused = [](const std::function<void()> &read) {
        try {
            read();
            return QStringLiteral("read");
        } catch (const DbError &e) {
            return e.text();
        }
    };
    const QString fault = QStringLiteral("清單的排序欄「name」與清單的另一欄同名");
    EXPECT_TRUE(refused([&] { firstRows(twoNames, 50); }).startsWith(fault));
    const CellRows all = db::selectCells(twoNames.sql);
    CellRows held = all.withoutRows();
    for (int r = 0; r < 50; ++r)
        held.appendRow(all, r);
    for (const auto &[way, readOn] : kReadOnWays) {
        SCOPED_TRACE(way);
        EXPECT_TRUE(refused([&] { readOn(twoNames, held); }).startsWith(fault));
    }
    EXPECT_EQ(db::connectionsInUse(), 0);
}

// A list of 400 rows with 200 read, its cursor let go and rows written
// meanwhile, read on: each record once, whether the cursor picks up after
// the rows held or the statement runs again page by page; none left out
// that stayed. Its key names a row, or a document of four rows, the last
// one held whole, or asked for in part and read to its end.
TEST_F(DbTest, AListReadOnAfterItsCursorWasLetGoHandsOutNoRecordItHolds)
{
    struct Case {
        const char *what;
        const char *change;
        QStringList unseen;  // rows written among those held: not shown
    };
    const Case cases[] = {
        {"nothing changed", "select 1", {}},
        {"the last held row edited", "update t set u = 'x' where k = 'K200'", {}},
        {"the last two held rows edited", "update t set u = 'x' || k where k in ('K199', 'K200')", {}},
        {"the last held row moved later", "update t set n = 350 where k = 'K200'", {}},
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
        {"by document, asked for in part", {1}, 202},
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
            for (const auto &[way, readOn] : kReadOnWays) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3").arg(k.what, c.what, way).toStdString());
                {
                    db::Connection w;
                    db::Transaction t(w);
                    w.execute("delete from t");
                    w.execute("insert into t (k, name, n, u) select k, name, n, u from t0");
                    t.commit();
                }
                const db::Statement list{"select k, name, n, u from t order by n, k", {}, false, k.key,
                                         {db::ascending(2), db::ascending(0)}};
                const CellRows held = firstRows(list, k.held);
                {
                    db::Connection w;
                    db::Transaction t(w);
                    for (const QString &sql : QString::fromUtf8(c.change).split(';'))
                        w.exec(sql);
                    t.commit();
                }
                const CellRows rest = readOn(list, held);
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
    // the list holds: it reads on with every row after the place.
    db::execute("delete from t");
    db::execute("insert into t (k, name, n, u) select k, name, n, u from t0");
    const db::Statement interleaved{"select k, n % 5 as g, n from t order by n, k", {}, false, {1},
                                    {db::ascending(2), db::ascending(0)}};
    const CellRows held = firstRows(interleaved, 200);
    for (const auto &[way, readOn] : kReadOnWays) {
        SCOPED_TRACE(way);
        const CellRows rest = readOn(interleaved, held);
        ASSERT_EQ(rest.rowCount(), 200);
        EXPECT_EQ(rest.value(0, 0).toString(), "K201");
    }
    // A list that names no order cannot say where it stopped.
    EXPECT_THROW(db::Cursor(db::Statement{"select k from t order by k", {}, false, {0}}, held), DbError);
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
