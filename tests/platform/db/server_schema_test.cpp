// A server database of an earlier build brought up to date on start, one of
// a newer build refused, and the schema of every generation kept so the
// upgrade from it can be tried.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <atomic>
#include <unistd.h>
#include <thread>

#include "platform/db/db.h"
#include "platform/db/dialect.h"
#include "platform/db/schema.h"
#include "tests/support/server_database.h"
#include "tests/support/support.h"
#include "platform/db/server/dialect.h"

namespace {

QString fixture(const QString &name)
{
    QFile f(QStringLiteral(MAROVEL_FIXTURES "/server-schema/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

QString generationFile(int generation, const char *suffix)
{
    return QStringLiteral("generation-%1%2").arg(generation).arg(QLatin1String(suffix));
}

// Every table's and view's columns as a new file of this build has them.
QMap<QString, QStringList> fileColumns()
{
    QMap<QString, QStringList> out;
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath("file.db");
    db::ensureDatabase(file);
    db::Connection c(file);
    for (QSql::TableType type : {QSql::Tables, QSql::Views})
        for (const QString &name : c.handle().tables(type))
            out.insert(name, c.dialect().columns(c, name));
    return out;
}

void expectTheCurrentSchema(db::Connection &c)
{
    const QMap<QString, QStringList> wanted = fileColumns();
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        EXPECT_EQ(c.dialect().columns(c, it.key()).join(",").toLower().toStdString(),
                  it.value().join(",").toLower().toStdString())
            << it.key().toStdString();
}

// A schema's text is kept under the generation that made it: any change of
// the schema files or of the server's preamble needs a new generation (and
// the new text kept beside the older ones), or databases of the two forms
// would take each other for current.
TEST(ServerSchemaGeneration, TheSchemaIsTheOneKeptForItsGeneration)
{
    const int g = db::kSchemaGeneration;
    const char *advice = "the schema changed: raise db::kSchemaGeneration and keep the new text as the next "
                         "generation's files in tests/support/fixtures/server-schema";
    EXPECT_TRUE(fixture(generationFile(g, ".sql")) == db::schemaText()) << advice;
    EXPECT_TRUE(fixture(generationFile(g, ".server.sql")) == db::serverSchemaText()) << advice;
    // The preamble lives in the code: its mark stands for it.
    EXPECT_EQ(fixture(generationFile(g, ".preamble.mark")).trimmed().toInt(),
              db::schemaMark(db::serverDialect().schemaPreamble().join(QLatin1Char('\n'))))
        << advice;
}

struct ServerUpgrade : ::testing::Test {
    QTemporaryDir folder;
    std::unique_ptr<ServerDatabase> server;
    void SetUp() override
    {
        if (!onServer())
            GTEST_SKIP() << "no server named: MAROVEL_DATABASE is unset (tools/run-tests.sh runs these under "
                            "pg_virtualenv)";
        server = std::make_unique<ServerDatabase>(folder.path());
    }
    void TearDown() override { server.reset(); }

    // The record a database of the first builds holds: its mark alone.
    static void asTheFirstBuildsLeftIt(db::Connection &c, int mark)
    {
        c.execute("alter table marovel_schema drop column generation, drop column indexes");
        c.execute("update marovel_schema set mark = ?", {mark});
    }
};

// Each generation's database, made as that program made it and holding
// rows, opens under this build in this build's form with its rows.
TEST_F(ServerUpgrade, ADatabaseOfEveryKeptGenerationOpensInTheCurrentFormWithItsRows)
{
    for (int g = 0; g <= db::kSchemaGeneration; ++g) {
        SCOPED_TRACE(g);
        ServerDatabase own(folder.path());
        ASSERT_TRUE(db::ensureServerDatabase(fixture(generationFile(g, ".sql")),
                                             fixture(generationFile(g, ".server.sql")), g));
        db::Connection c;
        if (g == 0)
            asTheFirstBuildsLeftIt(c, db::schemaMark(QStringLiteral("generation 0")));
        c.execute("insert into 訂單資料 (工單單號) values ('W1'), ('W2')");
        c.execute("insert into 產品入庫資料 (入庫單號, 工單單號) values ('R1', 'W1')");
        EXPECT_FALSE(db::ensureServerDatabase());
        expectTheCurrentSchema(c);
        EXPECT_EQ(c.scalar("select string_agg(工單單號::text, ',' order by 工單單號) from 未入庫工單").toString(), "W2");
        EXPECT_EQ(c.scalar("select count(*) from 產品入庫資料").toInt(), 1);
    }
}

// The real schema with a derived table, a column that a fill completes, a
// server index and every view missing, as an earlier build would have left
// it: the upgrade makes and fills them, keeps every row and its row number,
// and the triggers and numbering go on on the tables made anew.
TEST_F(ServerUpgrade, AnOlderDatabaseGetsWhatItLacksFilledAndKeepsEveryRow)
{
    ASSERT_TRUE(db::ensureServerDatabase());
    db::Connection c;
    c.execute("insert into 廠商資料 (廠商代號, 發票稅率) values ('V1', 5)");
    c.execute("insert into 採購資料 (採購單號, 廠商代號) values ('P1', 'V1')");
    c.execute("insert into 物料入庫資料 (入庫單號, 採購單號) values ('M1', 'P1'), ('M2', 'P9'), ('M3', 'P1')");
    c.execute("delete from 物料入庫資料 where 入庫單號 = 'M2'");
    c.execute("insert into 訂單資料 (工單單號) values ('W1'), ('W2')");
    c.execute("insert into 產品入庫資料 (入庫單號, 工單單號) values ('R1', 'W1')");
    const QString rowNumbers = "select string_agg(入庫單號::text || ':' || rowid, ',' order by rowid) from 物料入庫資料";
    const QString numbered = c.scalar(rowNumbers).toString();

    c.execute("drop table 未入庫工單");
    c.execute("alter table 物料入庫資料 drop column 發票稅率 cascade");
    c.execute("drop index 送貨資料_未收");
    for (const QString &view : c.dialect().views(c))
        c.execute(QStringLiteral("drop view if exists \"%1\" cascade").arg(view));
    asTheFirstBuildsLeftIt(c, db::schemaMark(QStringLiteral("an earlier build")));

    EXPECT_FALSE(db::ensureServerDatabase());
    expectTheCurrentSchema(c);
    EXPECT_EQ(c.scalar("select string_agg(工單單號::text, ',') from 未入庫工單").toString(), "W2");
    EXPECT_EQ(c.scalar("select string_agg(入庫單號::text || '=' || 發票稅率, ',' order by 入庫單號) from 物料入庫資料")
                  .toString(),
              "M1=5.0000,M3=5.0000");
    EXPECT_EQ(c.scalar(rowNumbers).toString(), numbered);
    // The server's row number stays last, after the column added.
    EXPECT_EQ(c.scalar("select attname from pg_attribute where attrelid = '物料入庫資料'::regclass and attnum > 0 "
                       "and not attisdropped order by attnum desc limit 1")
                  .toString(),
              "rowid");
    for (const char *index : {"送貨資料_未收", "物料入庫資料_未付", "物料入庫資料_採購單號"})
        EXPECT_TRUE(c.scalar("select to_regclass(?) is not null", {QString::fromUtf8(index)}).toBool()) << index;

    // A new row is numbered after the kept ones, and the triggers act on
    // the tables made anew.
    c.execute("insert into 物料入庫資料 (入庫單號, 採購單號) values ('M4', 'P1')");
    EXPECT_EQ(c.scalar("select 入庫單號 from 物料入庫資料 order by rowid desc limit 1").toString(), "M4");
    EXPECT_EQ(c.scalar("select 發票稅率 from 物料入庫資料 where 入庫單號 = 'M4'").toDouble(), 5);
    c.execute("insert into 訂單資料 (工單單號) values ('W3')");
    EXPECT_EQ(c.scalar("select count(*) from 未入庫工單 where 工單單號 = 'W3'").toInt(), 1);
    EXPECT_FALSE(db::ensureServerDatabase());
}

// The shop's own on the server beside the program's: a view of its own over
// a program table and another over a program view, a second role with rights
// on a table the upgrade makes anew. The upgrade remakes only what the
// program's schema names and keeps the rest, owner, rights and all; the
// table made anew has its statistics.
TEST_F(ServerUpgrade, AnUpgradeKeepsTheShopsOwnViewsOwnersAndRights)
{
    ASSERT_TRUE(db::ensureServerDatabase());
    db::Connection c;
    const QString role = QStringLiteral("marovel_clerk_%1").arg(::getpid());
    serverAdminExecute(QStringLiteral("do $$ begin if not exists (select from pg_roles where rolname = '%1') "
                                      "then create role %1; end if; end $$").arg(role));
    c.execute("insert into 廠商資料 (廠商代號, 發票稅率) values ('V1', 5)");
    c.execute("insert into 採購資料 (採購單號, 廠商代號) values ('P1', 'V1')");
    c.execute("insert into 物料入庫資料 (入庫單號, 採購單號) values ('M1', 'P1'), ('M3', 'P1')");
    c.execute("insert into 訂單資料 (工單單號) values ('W1'), ('W2')");
    c.execute(QStringLiteral("grant select on 物料入庫資料 to %1").arg(role));
    c.execute(QStringLiteral("grant update (入庫單號) on 物料入庫資料 to %1").arg(role));
    auto rights = [&](const char *name) {
        return c.scalar("select coalesce(array_to_string(relacl, ','), '') || '|' || pg_get_userbyid(relowner) "
                        "|| '|' || coalesce((select string_agg(attname || '=' || array_to_string(attacl, ','), ';') "
                        "from pg_attribute where attrelid = c.oid and attacl is not null), '') "
                        "from pg_class c where oid = to_regclass(?)",
                        {QString::fromUtf8(name)})
            .toString()
            .toStdString();
    };
    // As an earlier build left it: a column missing (the table is made
    // anew to put it in its place) and the views recorded by no build.
    c.execute("alter table 物料入庫資料 drop column 發票稅率 cascade");
    c.execute("insert into 送貨資料 (送貨單號, 客戶代號, 總計) values ('D1', 'C1', 100)");
    c.execute("create view 本店_入庫 as select 入庫單號 from 物料入庫資料 where 採購單號 = 'P1'");
    c.execute("create view 本店_未收 with (security_barrier) as select 送貨單號 from 送貨未銷明細");
    c.execute("comment on view 本店_未收 is '櫃台用'");
    c.execute(QStringLiteral("grant select on 本店_入庫 to %1 with grant option").arg(role));
    const std::string tableRights = rights("物料入庫資料");
    const std::string viewRights = rights("本店_入庫");
    c.execute("alter table marovel_schema drop column views");
    c.execute("update marovel_schema set mark = 1");

    EXPECT_FALSE(db::ensureServerDatabase());
    expectTheCurrentSchema(c);
    EXPECT_EQ(c.scalar("select string_agg(入庫單號::text, ',' order by 入庫單號) from 本店_入庫").toString(), "M1,M3");
    EXPECT_EQ(c.scalar("select string_agg(送貨單號::text, ',') from 本店_未收").toString(), "D1");
    EXPECT_EQ(c.scalar("select obj_description('本店_未收'::regclass, 'pg_class')").toString(), "櫃台用");
    EXPECT_EQ(c.scalar("select array_to_string(reloptions, ',') from pg_class where oid = '本店_未收'::regclass")
                  .toString(),
              "security_barrier=true");
    EXPECT_EQ(rights("物料入庫資料"), tableRights);
    EXPECT_EQ(rights("本店_入庫"), viewRights);
    EXPECT_TRUE(c.scalar("select last_analyze is not null or last_autoanalyze is not null from pg_stat_user_tables "
                         "where relid = '物料入庫資料'::regclass")
                    .toBool()
                || c.scalar("select reltuples from pg_class where oid = '物料入庫資料'::regclass").toInt() == 2)
        << "no statistics for the table made anew";
}

// A view of the shop's own that cannot stand over the new schema (it reads
// a column of a program view that the new build's view no longer gives)
// refuses the whole upgrade, and the database stays as it was.
TEST_F(ServerUpgrade, AShopsViewThatCannotStandOverTheNewSchemaRefusesTheUpgrade)
{
    const QString table = QStringLiteral("CREATE TABLE 客戶 (代號 TEXT NOT NULL PRIMARY KEY, 名稱 TEXT DEFAULT '');\n");
    ASSERT_TRUE(db::ensureServerDatabase(table + "CREATE VIEW 客戶名冊 AS SELECT 代號, 名稱 FROM 客戶;\n"));
    db::Connection c;
    c.execute("create view 本店_名冊 as select 名稱 from 客戶名冊");
    EXPECT_THROW(db::ensureServerDatabase(table + "CREATE VIEW 客戶名冊 AS SELECT 代號 FROM 客戶;\n"), DbError);
    EXPECT_EQ(c.scalar("select string_agg(attname, ',' order by attnum) from pg_attribute "
                       "where attrelid = '客戶名冊'::regclass and attnum > 0").toString(), "代號,名稱");
    EXPECT_TRUE(c.scalar("select to_regclass('本店_名冊') is not null").toBool());
}

// A program that started before a newer one brought the database further
// refuses its next save with the newer-version words, and writes nothing.
TEST_F(ServerUpgrade, AnOlderProgramRefusesItsNextSaveOnceANewerOneUpgraded)
{
    ASSERT_TRUE(db::ensureServerDatabase());
    db::Connection c;
    c.execute("insert into 訂單資料 (工單單號) values ('W1')");
    c.execute("update marovel_schema set generation = generation + 1");
    try {
        db::Connection w;
        db::Transaction t(w);
        w.execute("insert into 訂單資料 (工單單號) values ('W2')");
        t.commit();
        FAIL() << "saved into a newer program's schema";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().startsWith(db::newerProgramText())) << e.text().toStdString();
    }
    EXPECT_EQ(c.scalar("select count(*) from 訂單資料").toInt(), 1);
}

// Two programs starting at once on an older database: one brings it up to
// date while the other waits its turn and then finds it done; a database
// a newer build brought up to date is refused, and left as it is.
TEST_F(ServerUpgrade, TwoProgramsUpgradeItOnceAndANewerOnesIsRefused)
{
    ASSERT_TRUE(db::ensureServerDatabase());
    {
        db::Connection c;
        c.execute("insert into 訂單資料 (工單單號) values ('W1')");
        c.execute("drop table 未入庫工單");
        asTheFirstBuildsLeftIt(c, db::schemaMark(QStringLiteral("an earlier build")));
    }
    std::atomic<int> failed{0};
    std::atomic<int> made{0};
    auto start = [&] {
        try {
            made += db::ensureServerDatabase();
        } catch (const DbError &e) {
            ++failed;
            ADD_FAILURE() << e.text().toStdString();
        }
    };
    std::thread first(start), second(start);
    first.join();
    second.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(made.load(), 0);
    db::Connection c;
    EXPECT_EQ(c.scalar("select count(*) from 未入庫工單").toInt(), 1);

    c.execute("update marovel_schema set generation = generation + 1, mark = 1");
    try {
        db::ensureServerDatabase();
        FAIL() << "a newer build's database was taken";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().contains("較新版本")) << e.text().toStdString();
    }
    EXPECT_EQ(c.scalar("select mark from marovel_schema").toInt(), 1);
}

} // namespace
