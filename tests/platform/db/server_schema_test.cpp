// A server database of an earlier build brought up to date on start, one of
// a newer build refused, and the schema of every generation kept so the
// upgrade from it can be tried.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <unistd.h>
#include <thread>

#include "platform/db/db.h"
#include "platform/db/driver.h"
#include "platform/db/maintenance.h"
#include "platform/db/waits.h"
#include "platform/db/schema.h"
#include "platform/ui/database_wait.h"
#include "tests/support/held_turn.h"
#include "tests/support/server_database.h"
#include "tests/support/support.h"
#include "tests/support/tcp_proxy.h"
#include "tests/support/wait_recorder.h"
#include "platform/db/server/driver.h"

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
            out.insert(name, c.driver().columns(c, name));
    return out;
}

void expectTheCurrentSchema(db::Connection &c)
{
    const QMap<QString, QStringList> wanted = fileColumns();
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        EXPECT_EQ(c.driver().columns(c, it.key()).join(",").toLower().toStdString(),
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
              db::schemaMark(db::serverDriver().schemaPreamble().join(QLatin1Char('\n'))))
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

    // A second role of the shop's, on the server beside the test's own.
    static QString clerkRole()
    {
        const QString role = QStringLiteral("marovel_clerk_%1").arg(::getpid());
        serverAdminExecute(QStringLiteral("do $$ begin if not exists (select from pg_roles where rolname = '%1') "
                                          "then create role %1; end if; end $$")
                               .arg(role));
        return role;
    }

    // The record a database of the first builds holds: its mark alone.
    static void asTheFirstBuildsLeftIt(db::Connection &c, int mark)
    {
        c.execute("alter table marovel_schema drop column generation, drop column indexes");
        c.execute("update marovel_schema set mark = ?", {mark});
    }

    // What an upgrade refused leaves exactly as it was.
    static QString catalogState(db::Connection &c)
    {
        return c.scalar("select (select count(*) from pg_class) || '/' || (select count(*) from pg_attribute "
                        "where not attisdropped) || '/' || (select count(*) from pg_depend) || '/' || "
                        "(select mark from marovel_schema)")
            .toString();
    }

    // The text of the refusal of the next start, empty where it started.
    static std::string refusalOfAStart()
    {
        try {
            db::ensureServerDatabase();
        } catch (const DbError &e) {
            return e.text().toStdString();
        }
        return std::string();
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
    for (const QString &view : c.driver().views(c))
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
    const QString role = clerkRole();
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

// Every right on the relations, columns and functions of the program's
// schema and of the shop's, and every owner, one line each: who holds what,
// with grant option or not (not who granted it).
QStringList rightsEverywhere(db::Connection &c)
{
    const QString who = "case when a.grantee = 0 then 'public' else pg_get_userbyid(a.grantee) end || ' ' "
                        "|| a.privilege_type || case when a.is_grantable then '*' else '' end";
    return c
        .scalar(QStringLiteral(
                    "with s as (select oid from pg_namespace where nspname in (current_schema(), '本店')) "
                    "select string_agg(r, E'\\n' order by r) from ("
                    "select c.oid::regclass::text || ' owner ' || pg_get_userbyid(c.relowner) r from pg_class c "
                    "where c.relnamespace in (select oid from s) and c.relkind in ('r', 'v', 'm', 'S') "
                    "union all select c.oid::regclass::text || ' ' || %1 from pg_class c, "
                    "aclexplode(coalesce(c.relacl, "
                    "acldefault((case c.relkind when 'S' then 's' else 'r' end)::\"char\", c.relowner))) a "
                    "where c.relnamespace in (select oid from s) and c.relkind in ('r', 'v', 'm', 'S') "
                    "union all select c.oid::regclass::text || '.' || t.attname || ' ' || %1 "
                    "from pg_class c join pg_attribute t on t.attrelid = c.oid and not t.attisdropped, "
                    "aclexplode(t.attacl) a where c.relnamespace in (select oid from s) "
                    "union all select p.oid::regprocedure::text || ' owner ' || pg_get_userbyid(p.proowner) "
                    "from pg_proc p where p.pronamespace in (select oid from s) "
                    "union all select p.oid::regprocedure::text || ' ' || %1 from pg_proc p, "
                    "aclexplode(coalesce(p.proacl, acldefault('f', p.proowner))) a "
                    "where p.pronamespace in (select oid from s)) x")
                    .arg(who))
        .toString()
        .split(QLatin1Char('\n'));
}

// The lines of `one` the other lacks, of the objects the other names
// (an object made since has rights of its own), as lines to read.
std::string linesOnlyIn(const QStringList &one, const QStringList &other)
{
    QSet<QString> named;
    for (const QString &line : other)
        named.insert(line.section(QLatin1Char(' '), 0, 0));
    QStringList out;
    for (const QString &line : one)
        if (named.contains(line.section(QLatin1Char(' '), 0, 0)) && !other.contains(line))
            out << line;
    return out.join(QLatin1Char('\n')).toStdString();
}

// A table that gets a column keeps its row number last, and with it every
// object of the shop's: those on the table itself stay as they are (a view
// in the shop's own schema, an index, a key from the shop's table, a
// function of its row type, comments, storage options, rights); those on
// the row number or on a program view made anew (a view in the shop's
// schema over it, a function of that view's row type, an index, a trigger
// and a key on the row number) are made again as they were. No role gains
// a right, though default privileges give new objects more.
TEST_F(ServerUpgrade, AnUpgradeKeepsEveryObjectOfTheShopsWithItsRightsExactly)
{
    ASSERT_TRUE(db::ensureServerDatabase());
    db::Connection c;
    const QString role = clerkRole();
    c.execute("insert into 廠商資料 (廠商代號, 發票稅率) values ('V1', 5)");
    c.execute("insert into 採購資料 (採購單號, 廠商代號) values ('P1', 'V1')");
    c.execute("insert into 物料入庫資料 (入庫單號, 採購單號) values ('M1', 'P1'), ('M2', 'P1'), ('M3', 'P1')");
    c.execute("delete from 物料入庫資料 where 入庫單號 = 'M3'");
    c.execute("insert into 送貨資料 (送貨單號, 客戶代號, 總計) values ('D1', 'C1', 100)");
    // As an earlier build left it: a column missing.
    c.execute("alter table 物料入庫資料 drop column 發票稅率 cascade");
    c.execute("update marovel_schema set mark = 1");

    for (const QString &statement : {
             QStringLiteral("create schema 本店"),
             QStringLiteral("grant usage on schema 本店 to %1"),
             QStringLiteral("alter default privileges grant select, insert on tables to %1"),
             QStringLiteral("alter default privileges grant all on sequences to %1"),
             // On the table: these stay as they are.
             QStringLiteral("create view 本店.入庫 as select 入庫單號, 採購單號 from 物料入庫資料"),
             QStringLiteral("create index 本店_備註 on 物料入庫資料 (備註)"),
             QStringLiteral("create table 本店.驗收 (入庫單號 citext references 物料入庫資料 (入庫單號))"),
             QStringLiteral("create function 本店.入庫單(text) returns 物料入庫資料 language sql stable "
                            "as 'select * from 物料入庫資料 where 入庫單號 = $1'"),
             QStringLiteral("comment on table 物料入庫資料 is '進貨'"),
             QStringLiteral("comment on column 物料入庫資料.備註 is '附註'"),
             QStringLiteral("alter table 物料入庫資料 set (fillfactor = 80, autovacuum_enabled = false)"),
             QStringLiteral("grant select (入庫單號, rowid) on 物料入庫資料 to %1"),
             QStringLiteral("comment on column 物料入庫資料.rowid is '列號'"),
             // On the row number: made again.
             QStringLiteral("create view 本店.入庫序 as select 入庫單號, rowid from 物料入庫資料"),
             QStringLiteral("create index 本店_序 on 物料入庫資料 (rowid) with (fillfactor = 70)"),
             QStringLiteral("comment on index 本店_序 is '依序'"),
             QStringLiteral("alter table 物料入庫資料 add constraint 本店_序號 unique (rowid)"),
             QStringLiteral("create table 本店.附件 (序 bigint references 物料入庫資料 (rowid))"),
             QStringLiteral("create table 本店.紀錄 (入庫單號 text)"),
             QStringLiteral("create function 本店.記錄() returns trigger language plpgsql as "
                            "'begin insert into 本店.紀錄 values (new.入庫單號); return null; end'"),
             QStringLiteral("create trigger 本店_記錄 after insert on 物料入庫資料 for each row "
                            "when (new.rowid > 0) execute function 本店.記錄()"),
             QStringLiteral("comment on trigger 本店_記錄 on 物料入庫資料 is '記入'"),
             // On a program view made anew: made again.
             QStringLiteral("create view 本店.未收 with (security_barrier) as select 送貨單號 from 送貨未銷明細 "
                            "where 送貨單號 like 'D%'"),
             QStringLiteral("comment on view 本店.未收 is '櫃台用'"),
             QStringLiteral("comment on column 本店.未收.送貨單號 is '單號'"),
             QStringLiteral("revoke select on 本店.未收 from %1"),
             QStringLiteral("grant select (送貨單號) on 本店.未收 to %1 with grant option"),
             QStringLiteral("create function 本店.未收單(字首 text) returns setof 本店.未收 language sql as "
                            "'select * from 本店.未收 where starts_with(送貨單號, 字首)'"),
             QStringLiteral("revoke execute on function 本店.未收單(text) from public"),
             QStringLiteral("grant execute on function 本店.未收單(text) to %1"),
             QStringLiteral("alter function 本店.未收單(text) owner to %1"),
         })
        c.execute(statement.contains(QLatin1String("%1")) ? statement.arg(role) : statement);
    c.execute("insert into 本店.驗收 values ('M1')");
    c.execute("insert into 本店.附件 select rowid from 物料入庫資料 where 入庫單號 = 'M2'");
    const QStringList rights = rightsEverywhere(c);
    const QString rowNumbers = "select string_agg(入庫單號::text || ':' || rowid, ',' order by rowid) from 本店.入庫序";
    const QString numbered = c.scalar(rowNumbers).toString();
    const QString kept = "select oid::text from pg_class where oid = to_regclass(?)";
    const QString table = c.scalar(kept, {QStringLiteral("物料入庫資料")}).toString();
    const QString inPlace = c.scalar(kept, {QStringLiteral("本店.入庫")}).toString();

    EXPECT_FALSE(db::ensureServerDatabase());
    expectTheCurrentSchema(c);
    EXPECT_EQ(c.scalar("select attname from pg_attribute where attrelid = '物料入庫資料'::regclass and attnum > 0 "
                       "and not attisdropped order by attnum desc limit 1")
                  .toString(),
              "rowid");
    const QStringList rightsAfter = rightsEverywhere(c);
    EXPECT_EQ(linesOnlyIn(rightsAfter, rights), "") << "gained";
    EXPECT_EQ(linesOnlyIn(rights, rightsAfter), "") << "lost";
    // The table and what stands on it alone were changed in place.
    EXPECT_EQ(c.scalar(kept, {QStringLiteral("物料入庫資料")}).toString(), table);
    EXPECT_EQ(c.scalar(kept, {QStringLiteral("本店.入庫")}).toString(), inPlace);
    EXPECT_EQ(c.scalar(rowNumbers).toString(), numbered);
    EXPECT_EQ(c.scalar("select string_agg(入庫單號::text, ',' order by 入庫單號) from 本店.入庫").toString(), "M1,M2");
    EXPECT_EQ(c.scalar("select 入庫單號 || '/' || 發票稅率 from 本店.入庫單('M1')").toString(), "M1/5.0000");
    EXPECT_EQ(c.scalar("select obj_description('物料入庫資料'::regclass, 'pg_class') || '/' "
                       "|| col_description('物料入庫資料'::regclass, (select attnum from pg_attribute "
                       "where attrelid = '物料入庫資料'::regclass and attname = '備註')) || '/' "
                       "|| col_description('物料入庫資料'::regclass, (select attnum from pg_attribute "
                       "where attrelid = '物料入庫資料'::regclass and attname = 'rowid'))")
                  .toString(),
              "進貨/附註/列號");
    EXPECT_EQ(c.scalar("select array_to_string(reloptions, ',') from pg_class where oid = '物料入庫資料'::regclass")
                  .toString(),
              "fillfactor=80,autovacuum_enabled=false");
    EXPECT_EQ(c.scalar("select string_agg(relname || ' ' || coalesce(array_to_string(reloptions, ','), '') "
                       "|| ' ' || coalesce(obj_description(indexrelid, 'pg_class'), ''), ';' order by relname) "
                       "from pg_index join pg_class on oid = indexrelid where relname like '本店%'")
                  .toString(),
              "本店_備註  ;本店_序 fillfactor=70 依序;本店_序號  ");
    EXPECT_EQ(c.scalar("select string_agg(送貨單號::text, ',') from 本店.未收單('D')").toString(), "D1");
    EXPECT_EQ(c.scalar("select obj_description('本店.未收'::regclass, 'pg_class') || '/' "
                       "|| col_description('本店.未收'::regclass, 1) || '/' || array_to_string(reloptions, ',') "
                       "from pg_class where oid = '本店.未收'::regclass")
                  .toString(),
              "櫃台用/單號/security_barrier=true");
    EXPECT_EQ(c.scalar("select obj_description(oid, 'pg_trigger') from pg_trigger where tgname = '本店_記錄'").toString(),
              "記入");
    // The keys hold, the trigger acts and the numbering goes on after the
    // last number given, not after the last row kept.
    EXPECT_THROW(c.execute("insert into 本店.驗收 values ('M9')"), DbError);
    EXPECT_THROW(c.execute("insert into 本店.附件 values (99)"), DbError);
    EXPECT_THROW(c.execute("delete from 物料入庫資料 where 入庫單號 = 'M2'"), DbError);
    c.execute("insert into 物料入庫資料 (入庫單號, 採購單號) values ('M4', 'P1')");
    EXPECT_EQ(c.scalar("select rowid from 本店.入庫序 where 入庫單號 = 'M4'").toInt(), 4);
    EXPECT_EQ(c.scalar("select string_agg(入庫單號, ',') from 本店.紀錄").toString(), "M4");
    EXPECT_FALSE(db::ensureServerDatabase());
}

// What the upgrade cannot carry refuses it before anything changes, named
// with what the upgrade had to change under it: a table of the shop's
// holding a program view's rows or the rows of a table whose row number
// moves, a policy on the row number.
TEST_F(ServerUpgrade, WhatCannotBeCarriedRefusesTheUpgradeAndLeavesTheDatabaseAsItWas)
{
    const struct {
        const char *shops;
        const char *named;
    } cases[] = {
        {"create table 本店.快照 (列 送貨未銷明細)", "重建檢視表「送貨未銷明細」, 但貴公司自訂的資料表「本店.快照」的欄位「列」"},
        {"create table 本店.存檔 (列 物料入庫資料)", "重排資料表「物料入庫資料」的欄位, 但貴公司自訂的資料表「本店.存檔」的欄位「列」"},
        {"create policy 本店_限 on 物料入庫資料 using (rowid > 0)", "資料表「物料入庫資料」的存取原則「本店_限」"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.shops);
        ServerDatabase own(folder.path());
        ASSERT_TRUE(db::ensureServerDatabase());
        db::Connection c;
        c.execute("insert into 物料入庫資料 (入庫單號) values ('M1')");
        c.execute("alter table 物料入庫資料 drop column 發票稅率 cascade");
        c.execute("update marovel_schema set mark = 1");
        c.execute("create schema 本店");
        c.execute("create view 本店.未收 as select 送貨單號 from 送貨未銷明細");
        c.execute(QString::fromUtf8(k.shops));
        const QString state = "select (select count(*) from pg_class) || '/' || (select count(*) from pg_attribute "
                              "where not attisdropped) || '/' || (select count(*) from pg_depend) || '/' || "
                              "(select mark from marovel_schema)";
        const QString before = c.scalar(state).toString();
        try {
            db::ensureServerDatabase();
            ADD_FAILURE() << "the upgrade went through";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(k.named))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains("資料庫未更新")) << e.text().toStdString();
        }
        EXPECT_EQ(c.scalar(state).toString(), before);
        EXPECT_FALSE(c.scalar("select to_regclass('本店.未收') is null").toBool());
    }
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

// A materialized view of the shop's over a program view (its text columns
// give it a TOAST table of its own) goes with the view and is made again as
// it was, at this upgrade and every later one: filled again where it was
// filled, left empty where it was not, with its index, comment and rights.
TEST_F(ServerUpgrade, AMaterializedViewOverAProgramViewIsMadeAgainAsItWasAtEveryUpgrade)
{
    ASSERT_TRUE(db::ensureServerDatabase());
    db::Connection c;
    const QString role = clerkRole();
    c.execute("insert into 送貨資料 (送貨單號, 客戶代號, 總計) values ('D1', 'C1', 100), ('D2', 'C2', 50)");
    c.execute("create materialized view 本店_未收 as select 送貨單號, 客戶代號 || '/' || 送貨單號 摘要 "
              "from 送貨未銷明細");
    c.execute("create unique index 本店_未收_單號 on 本店_未收 (送貨單號)");
    c.execute("comment on materialized view 本店_未收 is '月結'");
    c.execute(QStringLiteral("grant select on 本店_未收 to %1").arg(role));
    c.execute("create materialized view 本店_待算 as select 送貨單號 from 送貨未銷明細 with no data");
    ASSERT_TRUE(c.scalar("select reltoastrelid <> 0 from pg_class where oid = '本店_未收'::regclass").toBool());
    for (int upgrade = 1; upgrade <= 2; ++upgrade) {
        SCOPED_TRACE(upgrade);
        c.execute("update marovel_schema set mark = 1");
        EXPECT_EQ(refusalOfAStart(), "");
        EXPECT_EQ(c.scalar("select string_agg(摘要, ',' order by 送貨單號) from 本店_未收").toString(), "C1/D1,C2/D2");
        EXPECT_EQ(c.scalar("select string_agg(relname || ':' || relispopulated, ',' order by relname collate \"C\") "
                           "from pg_class where relkind = 'm'")
                      .toString(),
                  "本店_待算:false,本店_未收:true");
        EXPECT_EQ(c.scalar("select relname from pg_index join pg_class on oid = indexrelid "
                           "where indrelid = '本店_未收'::regclass and indisunique")
                      .toString(),
                  "本店_未收_單號");
        EXPECT_EQ(c.scalar("select obj_description('本店_未收'::regclass, 'pg_class')").toString(), "月結");
        EXPECT_TRUE(c.scalar("select has_table_privilege(?, '本店_未收', 'select')", {role}).toBool());
    }
    // It refreshes as before, beside the program's view made anew.
    c.execute("insert into 送貨資料 (送貨單號, 客戶代號, 總計) values ('D3', 'C3', 10)");
    c.execute("refresh materialized view concurrently 本店_未收");
    c.execute("refresh materialized view 本店_待算");
    EXPECT_EQ(c.scalar("select count(*) from 本店_未收").toInt(), 3);
    EXPECT_EQ(c.scalar("select count(*) from 本店_待算").toInt(), 3);
}

// A table's replica identity stays as the shop set it, on an index over the
// row number (which moves, and the index with it) or not; on a published
// table the upgrade's own fills go through meanwhile.
TEST_F(ServerUpgrade, ATablesReplicaIdentityStaysAndAPublishedTableIsUpgraded)
{
    const struct {
        const char *identity;
        const char *kept;
    } cases[] = {
        {"using index 本店_序", "i 本店_序"},
        {"full", "f "},
        {"nothing", "n "},
        {"default", "d "},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.identity);
        ServerDatabase own(folder.path());
        ASSERT_TRUE(db::ensureServerDatabase());
        db::Connection c;
        c.execute("insert into 廠商資料 (廠商代號, 發票稅率) values ('V1', 5)");
        c.execute("insert into 採購資料 (採購單號, 廠商代號) values ('P1', 'V1')");
        c.execute("insert into 物料入庫資料 (入庫單號, 採購單號) values ('M1', 'P1'), ('M2', 'P1')");
        c.execute("alter table 物料入庫資料 drop column 發票稅率 cascade");
        c.execute("update marovel_schema set mark = 1");
        c.execute("create unique index 本店_序 on 物料入庫資料 (rowid)");
        c.execute(QStringLiteral("alter table 物料入庫資料 replica identity %1").arg(QString::fromUtf8(k.identity)));
        c.execute("create publication 本店_發布 for table 物料入庫資料");

        EXPECT_EQ(refusalOfAStart(), "");
        EXPECT_EQ(c.scalar("select relreplident::text || ' ' || coalesce((select relname from pg_index join pg_class i "
                           "on i.oid = indexrelid where indrelid = c.oid and indisreplident), '') from pg_class c "
                           "where oid = '物料入庫資料'::regclass")
                      .toString()
                      .toStdString(),
                  k.kept);
        EXPECT_EQ(c.scalar("select string_agg(入庫單號 || '=' || 發票稅率, ',' order by 入庫單號) from 物料入庫資料")
                      .toString(),
                  "M1=5.0000,M2=5.0000");
        EXPECT_EQ(c.scalar("select string_agg(tablename, ',') from pg_publication_tables where pubname = '本店_發布'")
                      .toString(),
                  "物料入庫資料");
    }
}

// A shop's object the upgrade must make again as a role the program's role
// cannot act as, or in a schema where it may not make one, and a program
// view the shop gave such a role, refuse the upgrade before anything
// changes, naming the object, the role and what to do; done as said, the
// upgrade goes through and the object keeps the owner it was given.
TEST_F(ServerUpgrade, WhatTheProgramsRoleCannotMakeAsItsOwnersRefusesTheUpgradeSayingWhatToDo)
{
    // The program works as a role of its own, as a shop's would, which owns
    // the database; the test's own role (a superuser) acts as the shop's
    // administrator.
    const QString program = QStringLiteral("marovel_program_%1").arg(::getpid());
    serverAdminExecute(QStringLiteral("do $$ begin if not exists (select from pg_roles where rolname = '%1') "
                                      "then create role %1; end if; end $$")
                           .arg(program));
    serverAdminExecute(QStringLiteral("alter database \"%1\" owner to %2").arg(server->name(), program));
    db::DatabaseChoice asProgram = db::currentDatabase();
    asProgram.conninfo += QStringLiteral(" options='-c role=%1'").arg(program);
    db::useDatabase(asProgram);
    ASSERT_TRUE(db::ensureServerDatabase());
    db::Connection c;
    ASSERT_EQ(c.scalar("select current_user::text").toString(), program);
    const QString admin = c.scalar("select session_user::text").toString();
    auto asAdmin = [&](const QString &sql) {
        c.exec(QStringLiteral("set role %1").arg(admin));
        c.exec(sql);
        c.exec(QStringLiteral("set role %1").arg(program));
    };
    c.execute("insert into 送貨資料 (送貨單號, 客戶代號, 總計) values ('D1', 'C1', 100)");
    asAdmin("create schema 本店");
    asAdmin("create view 本店.未收 as select 送貨單號 from 送貨未銷明細");
    asAdmin(QStringLiteral("alter view 送貨未銷明細 owner to %1").arg(admin));
    c.execute("update marovel_schema set mark = 1");

    const struct {
        QString done;  // as the administrator, before the start
        std::vector<QString> said;
    } steps[] = {
        {QString(), {"檢視表「送貨未銷明細」", admin, "改歸角色「" + program + "」", "資料庫未更新"}},
        {QStringLiteral("alter view 送貨未銷明細 owner to %1").arg(program),
         {"檢視表「本店.未收」", "資料庫角色「" + admin + "」", "改歸角色「" + program + "」", "資料庫未更新"}},
        {QStringLiteral("alter view 本店.未收 owner to %1").arg(program),
         {"檢視表「本店.未收」", "結構描述「本店」", "CREATE", "資料庫未更新"}},
        {QStringLiteral("grant usage, create on schema 本店 to %1").arg(program), {}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.done.toStdString());
        if (!step.done.isEmpty())
            asAdmin(step.done);
        const QString before = catalogState(c);
        const QString said = QString::fromStdString(refusalOfAStart());
        if (step.said.empty()) {
            EXPECT_EQ(said, "");
            continue;
        }
        for (const QString &words : step.said)
            EXPECT_TRUE(said.contains(words)) << said.toStdString() << "\nlacks " << words.toStdString();
        EXPECT_EQ(catalogState(c), before);
    }
    expectTheCurrentSchema(c);
    EXPECT_EQ(c.scalar("select pg_get_userbyid(relowner) from pg_class where oid = '本店.未收'::regclass").toString(),
              program);
    EXPECT_EQ(c.scalar("select string_agg(送貨單號::text, ',') from 本店.未收").toString(), "D1");
}

// A column whose type the shop changed (the die counts made whole numbers,
// so a count of 1.5 is refused) gets the program's type back in place,
// where every stored value converts exactly; what the server changes no
// type under (the shop's view and trigger over it, the program's trigger)
// is made again as it was.
TEST_F(ServerUpgrade, AColumnTheShopRetypedGetsTheProgramsTypeBackWhereEveryValueConverts)
{
    ASSERT_TRUE(db::ensureServerDatabase());
    db::Connection c;
    c.execute("insert into 產品資料 (產品代號, 模數, 刀模數) values ('A1', 2, 3), ('A2', 4, null)");
    c.execute("insert into 刀模資料 (刀模編號, 模數) values ('K1', '6')");
    c.execute("insert into 廠商資料 (廠商代號, 發票稅率) values ('V1', 5)");
    c.execute("insert into 採購資料 (採購單號, 廠商代號) values ('P1', 'V1')");
    const QString programTrigger =
        c.scalar("select pg_get_triggerdef(oid) from pg_trigger where tgname = '物料入庫資料_應付'").toString();
    // The program's views over the columns went first, as an earlier
    // build's upgrade or the shop would have to take them.
    for (const QString &view : c.driver().views(c))
        c.execute(QStringLiteral("drop view if exists \"%1\" cascade").arg(view));
    for (const QString &statement : {
             QStringLiteral("alter table 產品資料 alter column 模數 type integer, alter column 刀模數 type integer"),
             QStringLiteral("alter table 刀模資料 alter column 模數 drop default, alter column 模數 type integer "
                            "using 模數::integer, alter column 模數 set default 0"),
             QStringLiteral("drop trigger 物料入庫資料_應付 on 物料入庫資料"),
             QStringLiteral("alter table 物料入庫資料 alter column 發票稅率 type integer"),
             programTrigger,
             QStringLiteral("create view 本店_模數 as select 產品代號, 模數 * 2 雙模數 from 產品資料"),
             QStringLiteral("comment on view 本店_模數 is '排版'"),
             QStringLiteral("create table 本店_紀錄 (產品代號 text)"),
             QStringLiteral("create function 本店_記錄() returns trigger language plpgsql as "
                            "'begin insert into 本店_紀錄 values (new.產品代號); return null; end'"),
             QStringLiteral("create trigger 本店_記錄 after update of 模數 on 產品資料 for each row "
                            "when (new.模數 > 1) execute function 本店_記錄()"),
         })
        c.execute(statement);
    c.execute("update marovel_schema set mark = 1");
    const QString kept = "select oid::text from pg_class where oid = to_regclass(?)";
    const QString table = c.scalar(kept, {QStringLiteral("產品資料")}).toString();

    EXPECT_EQ(refusalOfAStart(), "");
    expectTheCurrentSchema(c);
    EXPECT_EQ(c.scalar("select string_agg(r, ',' order by r collate \"C\") from (select relname || '.' || attname || ' ' "
                       "|| format_type(atttypid, atttypmod) r from pg_attribute join pg_class on oid = attrelid "
                       "where (attrelid, attname) in (('產品資料'::regclass, '模數'), ('產品資料'::regclass, '刀模數'), "
                       "('刀模資料'::regclass, '模數'), ('物料入庫資料'::regclass, '發票稅率'))) x")
                  .toString(),
              "刀模資料.模數 citext,物料入庫資料.發票稅率 numeric(19,4),產品資料.刀模數 numeric(19,4),"
              "產品資料.模數 numeric(19,4)");
    EXPECT_EQ(c.scalar(kept, {QStringLiteral("產品資料")}).toString(), table);
    EXPECT_EQ(c.scalar("select string_agg(產品代號 || '=' || 模數 || '/' || coalesce(刀模數::text, '-'), ',' "
                       "order by 產品代號) from 產品資料")
                  .toString(),
              "A1=2.0000/3.0000,A2=4.0000/-");
    EXPECT_EQ(c.scalar("select 模數 from 刀模資料").toString(), "6");
    EXPECT_EQ(c.scalar("select obj_description('本店_模數'::regclass, 'pg_class')").toString(), "排版");
    // A fractional count is taken, and both triggers act.
    c.execute("update 產品資料 set 模數 = 1.5 where 產品代號 = 'A1'");
    EXPECT_EQ(c.scalar("select 雙模數::text from 本店_模數 where 產品代號 = 'A1'").toString(), "3.0000");
    EXPECT_EQ(c.scalar("select string_agg(產品代號, ',') from 本店_紀錄").toString(), "A1");
    c.execute("insert into 物料入庫資料 (入庫單號, 採購單號) values ('M1', 'P1')");
    EXPECT_EQ(c.scalar("select 發票稅率::text from 物料入庫資料").toString(), "5.0000");
}

// A column whose stored values do not all convert exactly to the program's
// type (rounded away, or no number at all) refuses the upgrade before
// anything changes, naming the column and how many values do not.
TEST_F(ServerUpgrade, AColumnWhoseValuesDoNotAllConvertRefusesTheUpgradeCountingThem)
{
    const struct {
        const char *type;
        const char *values;
        const char *said;
    } cases[] = {
        {"numeric(19,6)", "('A1', 1.234567), ('A2', 2), ('A3', null)", "「模數」有 1 筆資料無法由 numeric(19,6) 完整轉換為 numeric(19,4)"},
        {"text", "('A1', '1.5'), ('A2', '兩模'), ('A3', ''), ('A4', null)", "「模數」有 2 筆資料無法由 text 完整轉換為 numeric(19,4)"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.type);
        ServerDatabase own(folder.path());
        ASSERT_TRUE(db::ensureServerDatabase());
        db::Connection c;
        c.execute(QStringLiteral("alter table 產品資料 alter column 模數 type %1").arg(QString::fromUtf8(k.type)));
        c.execute(QStringLiteral("insert into 產品資料 (產品代號, 模數) values %1").arg(QString::fromUtf8(k.values)));
        c.execute("update marovel_schema set mark = 1");
        const QString before = catalogState(c);
        const QString said = QString::fromStdString(refusalOfAStart());
        EXPECT_TRUE(said.contains(QString::fromUtf8(k.said))) << said.toStdString();
        EXPECT_TRUE(said.contains("產品資料")) << said.toStdString();
        EXPECT_TRUE(said.contains("資料庫未更新")) << said.toStdString();
        EXPECT_EQ(catalogState(c), before);
    }
}

// A column the server cannot give the program's type back because of an
// object of the shop's over it (a generated column, an expression index, a
// check, each good only for the shop's type) refuses the upgrade in the
// program's words naming that object, never in the server's, and leaves
// the database as it was.
TEST_F(ServerUpgrade, AColumnThatCannotBeRetypedUnderAShopsObjectRefusesNamingIt)
{
    const struct {
        const char *object;
        const char *named;
    } cases[] = {
        {"alter table 產品資料 add column 本店_雙模數 integer generated always as (模數 * 2) stored", "「本店_雙模數」"},
        {"create index 本店_單雙 on 產品資料 ((模數 & 1))", "索引「本店_單雙」"},
        {"alter table 產品資料 add constraint 本店_偶數模 check ((模數 & 1) = 0)", "限制條件「本店_偶數模」"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.named);
        ServerDatabase own(folder.path());
        ASSERT_TRUE(db::ensureServerDatabase());
        db::Connection c;
        for (const QString &view : c.driver().views(c))
            c.execute(QStringLiteral("drop view if exists \"%1\" cascade").arg(view));
        c.execute("alter table 產品資料 alter column 模數 type integer");
        c.execute("insert into 產品資料 (產品代號, 模數) values ('A1', 2), ('A2', 4)");
        c.execute(QString::fromUtf8(k.object));
        c.execute("update marovel_schema set mark = 1");
        const QString before = catalogState(c);
        const QString said = QString::fromStdString(refusalOfAStart());
        EXPECT_TRUE(said.contains(QString::fromUtf8(k.named))) << said.toStdString();
        EXPECT_TRUE(said.contains("模數")) << said.toStdString();
        EXPECT_TRUE(said.contains("資料庫未更新")) << said.toStdString();
        for (const char *english : {"ERROR", "column", "operator", "exist"})
            EXPECT_FALSE(said.contains(QLatin1String(english))) << said.toStdString();
        EXPECT_EQ(catalogState(c), before);
    }
}

// Another session (a report tool, a workstation's list) that read a program
// view and holds its transaction open for `ms`, as no program session would.
std::thread holdARead(const QString &conninfo, int ms)
{
    auto reader = std::make_shared<HeldSession>(conninfo);
    reader->run("begin; select count(*) from 送貨未銷明細");
    return std::thread([reader, ms] {
        QThread::msleep(ms);
        reader->run("commit");
    });
}

// An older database behind a read left open for 25 s: the first start's
// upgrade waits for it (shown as a wait for the others' work, which may be
// given up), a second start meanwhile waits for the upgrade past the time-out
// of a save, however long it runs, and both start on the current schema.
TEST_F(ServerUpgrade, TwoStartsBehindAnOpenReadWaitAndBothStartOnTheCurrentSchema)
{
    ASSERT_TRUE(db::ensureServerDatabase());
    {
        db::Connection c;
        c.execute("alter table 物料入庫資料 drop column 發票稅率 cascade");
        c.execute("update marovel_schema set mark = 1");
    }
    db::closeIdleConnections();
    RecordingDisplay display;
    db::setWaitDisplay(&display);
    std::thread read = holdARead(server->conninfo(), 25000);
    std::string secondSaid = "(did not start)";
    qint64 secondWaited = 0;
    std::thread second([&] {
        QElapsedTimer clock;
        clock.start();
        while (db::maintenanceRunning() != "資料庫更新" && clock.elapsed() < 20000)
            QThread::msleep(50);
        clock.restart();
        secondSaid = refusalOfAStart();
        secondWaited = clock.elapsed();
        db::closeIdleConnections();
    });
    QElapsedTimer clock;
    clock.start();
    const std::string firstSaid = refusalOfAStart();
    const qint64 firstWaited = clock.elapsed();
    second.join();
    read.join();
    db::setWaitDisplay(nullptr);

    EXPECT_EQ(firstSaid, "");
    EXPECT_EQ(secondSaid, "");
    EXPECT_GT(firstWaited, 20000);
    EXPECT_GT(secondWaited, db::kBusyTimeoutMs);
    const auto behind = std::find_if(display.shown.begin(), display.shown.end(),
                                     [](const db::WaitState &w) { return w.what == db::WaitFor::OtherWork; });
    ASSERT_NE(behind, display.shown.end()) << "the wait behind the read was not shown as one for the others' work";
    EXPECT_TRUE(behind->canGiveUp);
    EXPECT_FALSE(behind->save);
    db::Connection c;
    expectTheCurrentSchema(c);
    EXPECT_NE(c.scalar("select mark from marovel_schema").toInt(), 1);
    EXPECT_EQ(db::maintenanceRunning(), "");
}

// Given up behind a read left open, the upgrade says so in its own words,
// never a save's, and the database stays as it was. Until the server has
// answered the cancel (here slow to get there, as on a busy machine) the
// window still shows the upgrade's wait.
TEST_F(ServerUpgrade, AnUpgradeGivenUpBehindAnOpenReadSaysTheDatabaseWasNotUpdated)
{
    ASSERT_TRUE(db::ensureServerDatabase());
    db::Connection c;
    c.execute("update marovel_schema set mark = 1");
    const QString before = catalogState(c);
    const db::DatabaseChoice direct = db::currentDatabase();
    TcpProxy proxy(direct.conninfo);
    db::DatabaseChoice choice = direct;
    choice.conninfo = proxy.conninfo();
    db::useDatabase(choice);
    db::scalar("select 1");
    RecordingDisplay display;
    display.giveUp = true;
    db::setWaitDisplay(&display);
    std::thread read = holdARead(server->conninfo(), 6000);
    proxy.delayNew(1500);
    const std::string said = refusalOfAStart();
    read.join();
    db::setWaitDisplay(nullptr);
    db::useDatabase(direct);
    EXPECT_EQ(said, db::upgradeGaveUpText().toStdString());
    const auto gaveUp = std::find_if(display.shown.begin(), display.shown.end(),
                                     [](const db::WaitState &w) { return w.canGiveUp; });
    ASSERT_NE(gaveUp, display.shown.end()) << "the wait behind the read offered no give-up";
    EXPECT_EQ(gaveUp->what, db::WaitFor::OtherWork);
    ASSERT_NE(gaveUp + 1, display.shown.end()) << "the window was not answered while the cancel went";
    for (auto w = gaveUp; w != display.shown.end(); ++w)
        EXPECT_TRUE(w->upgrade) << "the wait shown at " << w->elapsedMs << " ms did not say it was the upgrade's";
    EXPECT_EQ(catalogState(c), before);
    EXPECT_EQ(refusalOfAStart(), "");
}

// While the upgrade waits for a read another session holds open on a table
// whose form it changes, the others' reads of that table are answered at
// once, never queued behind the upgrade until that read ends; its tries are
// one wait, shown as one behind the others' work, and once the read ends the
// start finds the current schema.
TEST_F(ServerUpgrade, WhileTheUpgradeWaitsForAHeldReadTheOthersReadsOfItsTableGoOn)
{
    ASSERT_TRUE(db::ensureServerDatabase());
    {
        db::Connection c;
        c.execute("alter table 物料入庫資料 drop column 發票稅率 cascade");
        c.execute("update marovel_schema set mark = 1");
    }
    db::closeIdleConnections();
    HeldSession held(server->conninfo());
    held.run("begin; select count(*) from 物料入庫資料");
    std::vector<qint64> answeredIn;
    std::thread others([&] {
        untilSessionsWaitForALock(1);
        HeldSession other(server->conninfo());
        other.run("set statement_timeout = 3000");
        for (int i = 0; i < 6; ++i) {
            QElapsedTimer clock;
            clock.start();
            other.run("select count(*) from 物料入庫資料");
            answeredIn.push_back(clock.elapsed());
            QThread::msleep(250);
        }
        held.run("commit");
    });
    RecordingDisplay display;
    db::setWaitDisplay(&display);
    const std::string said = refusalOfAStart();
    db::setWaitDisplay(nullptr);
    others.join();

    EXPECT_EQ(said, "");
    for (const qint64 ms : answeredIn)
        EXPECT_LT(ms, 1500);
    const auto behind = std::find_if(display.shown.begin(), display.shown.end(),
                                     [](const db::WaitState &w) { return w.what == db::WaitFor::OtherWork; });
    ASSERT_NE(behind, display.shown.end()) << "the upgrade's wait behind the read was not shown";
    EXPECT_TRUE(behind->upgrade);
    EXPECT_TRUE(behind->canGiveUp);
    EXPECT_TRUE(std::is_sorted(display.shown.begin(), display.shown.end(),
                               [](const db::WaitState &a, const db::WaitState &b) { return a.elapsedMs < b.elapsedMs; }))
        << "the tries were not one wait";
    db::Connection c;
    expectTheCurrentSchema(c);
}

// The upgrade's own work (a long table written anew, here a fill slowed by
// a trigger of the shop's) is shown as the upgrade's, naming it, from its
// first statement to its last as one wait; never as a bare wait for the
// server.
TEST_F(ServerUpgrade, TheUpgradesOwnWorkIsShownAsTheUpgrade)
{
    ASSERT_TRUE(db::ensureServerDatabase());
    {
        db::Connection c;
        c.execute("insert into 物料入庫資料 (入庫單號) values ('M1')");
        c.execute("alter table 物料入庫資料 drop column 發票稅率 cascade");
        c.execute("create function 本店_慢() returns trigger language plpgsql as "
                  "'begin perform pg_sleep(1.5); return null; end'");
        c.execute("create trigger 本店_慢 after update on 物料入庫資料 for each statement execute function 本店_慢()");
        c.execute("update marovel_schema set mark = 1");
    }
    db::closeIdleConnections();
    RecordingDisplay display;
    db::setWaitDisplay(&display);
    const std::string said = refusalOfAStart();
    db::setWaitDisplay(nullptr);

    EXPECT_EQ(said, "");
    ASSERT_FALSE(display.shown.empty()) << "the upgrade's own work was not shown";
    for (const db::WaitState &w : display.shown) {
        EXPECT_EQ(w.what, db::WaitFor::Server);
        EXPECT_TRUE(w.upgrade);
        const QString text = DatabaseWaitWindow::textOf(w);
        EXPECT_TRUE(text.contains("「資料庫更新」")) << text.toStdString();
    }
    EXPECT_TRUE(std::is_sorted(display.shown.begin(), display.shown.end(),
                               [](const db::WaitState &a, const db::WaitState &b) { return a.elapsedMs < b.elapsedMs; }));
    EXPECT_GE(display.shown.back().elapsedMs, 1500);
}

// An index already in the program's form, as the server defines it, is
// never built again, whatever the database recorded of it (nothing, in a
// database of the first builds); one in another form is made anew.
TEST_F(ServerUpgrade, AnIndexInTheProgramsFormIsNeverBuiltAgain)
{
    ASSERT_TRUE(db::ensureServerDatabase());
    db::Connection c;
    const QString indexes = "select string_agg(c.relname || '=' || c.oid, ',' order by c.relname) from pg_index i "
                            "join pg_class c on c.oid = i.indexrelid join pg_class t on t.oid = i.indrelid "
                            "join pg_namespace n on n.oid = t.relnamespace where n.nspname = current_schema() "
                            "and c.relname <> '產品資料_刀模編號' and not i.indisprimary";
    const QString definition = "select pg_get_indexdef('產品資料_刀模編號'::regclass)";
    const QString programs = c.scalar(definition).toString();
    c.execute("drop index 產品資料_刀模編號");
    c.execute("create index 產品資料_刀模編號 on 產品資料 (刀模編號, 產品代號)");
    const QString other = c.scalar("select '產品資料_刀模編號'::regclass::oid::text").toString();
    const QString before = c.scalar(indexes).toString();
    asTheFirstBuildsLeftIt(c, db::schemaMark(QStringLiteral("the first builds")));

    EXPECT_EQ(refusalOfAStart(), "");
    EXPECT_EQ(c.scalar(indexes).toString().toStdString(), before.toStdString());
    EXPECT_EQ(c.scalar(definition).toString().toStdString(), programs.toStdString());
    EXPECT_NE(c.scalar("select '產品資料_刀模編號'::regclass::oid::text").toString(), other);
}

} // namespace
