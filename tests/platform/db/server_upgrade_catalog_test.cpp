// The server upgrade's catalog queries, each run as the upgrade runs it on a
// database of the program's schema beside the shop's objects it is to find
// there: a materialized view (its TOAST table and that table's index being
// no objects of their own), an index that is a table's replica identity, a
// published table, objects of a role the session cannot act as, and values
// that do or do not convert to another type. Run where MAROVEL_DATABASE
// names a server.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <unistd.h>

#include "platform/db/db.h"
#include "platform/db/server/upgrade_catalog.h"
#include "tests/support/server_database.h"
#include "tests/support/support.h"

namespace {

struct ServerUpgradeCatalog : ::testing::Test {
    QTemporaryDir folder;
    std::unique_ptr<ServerDatabase> server;
    void SetUp() override
    {
        if (!onServer())
            GTEST_SKIP() << "no server named: MAROVEL_DATABASE is unset";
        server = std::make_unique<ServerDatabase>(folder.path(), serverSchemaTemplate());
    }
    void TearDown() override { server.reset(); }

    // The rows a query gives, each its columns joined by "|", sorted.
    static std::string rows(db::Connection &c, const char *query, const QVariantList &values,
                            const std::vector<int> &columns)
    {
        const RowArray r = c.select(db::server::upgradeCatalogQuery(QString::fromUtf8(query)), values);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) {
            QStringList line;
            for (int column : columns)
                line << r.text(column, i);
            out << line.join(QLatin1Char('|'));
        }
        out.sort();
        return out.join(QLatin1Char('\n')).toStdString();
    }

    static QString oidsOf(db::Connection &c, const QString &where)
    {
        return c.scalar(QStringLiteral("select '{' || string_agg(c.oid::text, ',') || '}' from pg_class c "
                                       "join pg_namespace n on n.oid = c.relnamespace where ")
                        + where)
            .toString();
    }
};

// From the program's views, the shop's objects over them, each as it can be
// made again and whose it is: the materialized view and its index, not the
// TOAST table it keeps its long values in nor that table's index; and
// whether this session (a role that is not the administrator's) may make
// each again as its owner's, in its schema.
TEST_F(ServerUpgradeCatalog, TheDependentsOfTheProgramsViewsAreTheShopsObjectsWithoutTheirParts)
{
    db::Connection c;
    const QString clerk = QStringLiteral("marovel_catalog_%1").arg(::getpid());
    serverAdminExecute(QStringLiteral("do $$ begin if not exists (select from pg_roles where rolname = '%1') "
                                      "then create role %1; end if; end $$")
                           .arg(clerk));
    const QString admin = c.scalar("select current_user::text").toString();
    for (const QString &statement : {
             QStringLiteral("create schema 本店"),
             QStringLiteral("create materialized view 本店.月結 as select 送貨單號, 客戶代號 || '/' || 送貨單號 摘要 "
                            "from 送貨未銷明細"),
             QStringLiteral("create unique index 月結_單號 on 本店.月結 (送貨單號)"),
             QStringLiteral("alter materialized view 本店.月結 owner to %1"),
             QStringLiteral("create view 本店.未收 as select 送貨單號 from 送貨未銷明細"),
         })
        c.execute(statement.contains(QLatin1String("%1")) ? statement.arg(clerk) : statement);
    ASSERT_TRUE(c.scalar("select reltoastrelid <> 0 from pg_class where oid = '本店.月結'::regclass").toBool());
    const QString views = oidsOf(c, QStringLiteral("c.relkind = 'v' and n.nspname = current_schema()"));

    c.execute(QStringLiteral("set role %1").arg(clerk));
    const std::string found = rows(c, "dependents", {views, "{}", "{}", "{}", "{}"}, {3, 5, 6, 7, 8, 9, 10});
    const std::string roots = rows(c, "dependents", {views, "{}", "{}", "{}", "{}"}, {2});
    c.execute("reset role");
    EXPECT_EQ(found, QStringLiteral("index|索引「本店.月結_單號」|%1|1|本店|0|0\n"
                                    "view|具體化檢視表「本店.月結」|%1|1|本店|0|0\n"
                                    "view|檢視表「本店.未收」|%2|0|本店|0|0")
                         .arg(clerk, admin)
                         .toStdString());
    EXPECT_EQ(roots, "重建檢視表「送貨未銷明細」\n重建檢視表「送貨未銷明細」\n重建檢視表「送貨未銷明細」");
}

// Under a column whose type changes, only what the server changes no type
// under (a view over it, a trigger on it) is taken, each with what takes it
// out of the way; an index on it the server rebuilds itself.
TEST_F(ServerUpgradeCatalog, UnderAColumnWhoseTypeChangesOnlyWhatTheServerRefusesToChangeIsTaken)
{
    db::Connection c;
    for (const char *statement : {
             "create view 本店_模數 as select 產品代號, 模數 from 產品資料",
             "create index 本店_模數索引 on 產品資料 (模數)",
             "create function 本店_記錄() returns trigger language plpgsql as 'begin return null; end'",
             "create trigger 本店_記錄 after update on 產品資料 for each row when (new.模數 > 1) "
             "execute function 本店_記錄()",
         })
        c.execute(QString::fromUtf8(statement));
    const QString table = c.scalar("select '產品資料'::regclass::oid::text").toString();
    const QString column =
        c.scalar("select attnum::text from pg_attribute where attrelid = '產品資料'::regclass and attname = '模數'")
            .toString();
    EXPECT_EQ(rows(c, "dependents", {"{}", "{}", "{}", "{" + table + "}", "{" + column + "}"}, {2, 3, 5, 10, 11}),
              "變更資料表「產品資料」欄位「模數」的型別|trigger|「產品資料」的觸發程序「本店_記錄」|1|"
              "drop trigger if exists \"本店_記錄\" on \"產品資料\" cascade\n"
              "變更資料表「產品資料」欄位「模數」的型別|view|檢視表「本店_模數」|1|"
              "drop view if exists \"本店_模數\" cascade");
}

// A table's replica identity on an index is found, and any of a published
// table; one of a table no publication holds, not on an index, is not.
TEST_F(ServerUpgradeCatalog, AReplicaIdentityOnAnIndexAndAnyOfAPublishedTableAreFound)
{
    db::Connection c;
    c.execute("create unique index 本店_序 on 物料入庫資料 (rowid)");
    c.execute("alter table 物料入庫資料 replica identity using index 本店_序");
    c.execute("create publication 本店_發布 for table 送貨資料");
    c.execute("alter table 訂單資料 replica identity full");
    const QString tables = oidsOf(c, QStringLiteral("c.relname in ('物料入庫資料', '送貨資料', '訂單資料', '客戶資料')"));
    EXPECT_EQ(rows(c, "replica identities", {tables}, {0, 1}),
              "public.\"物料入庫資料\"|replica identity using index \"本店_序\"\n"
              "public.\"送貨資料\"|replica identity default");
}

// How many of a column's values do not convert exactly to another type:
// those the cast refuses, rounds or changes; none of a null.
TEST_F(ServerUpgradeCatalog, AColumnsValuesThatDoNotConvertExactlyAreCounted)
{
    const struct {
        const char *from;
        const char *values;
        const char *to;
        int left;
    } cases[] = {
        {"integer", "(2), (3), (null)", "numeric(19,4)", 0},
        {"numeric(19,6)", "(1.234567), (2), (null)", "numeric(19,4)", 1},
        {"text", "('1.5'), ('兩模'), (''), (null)", "numeric(19,4)", 2},
        {"numeric(19,4)", "(1.5), (2)", "integer", 1},
        {"integer", "(6)", "citext", 0},
        {"character varying(3)", "('abc'), ('ABC')", "citext", 0},
        {"text", "('abcd'), ('ab')", "character varying(3)", 1},
        // A number that is none (NaN, an infinity) is never exact, whether
        // the cast takes it or not; a text reading NaN is a text like any.
        {"numeric(19,6)", "('NaN'), (2)", "numeric(19,4)", 1},
        {"text", "('NaN'), ('2')", "numeric(19,4)", 1},
        {"double precision", "('NaN'), ('-Infinity'), (2.5)", "numeric(19,4)", 2},
        {"numeric", "('NaN'), (1.5)", "double precision", 1},
        {"text", "('NaN')", "citext", 0},
    };
    db::Connection c;
    c.execute(db::server::upgradeCatalogQuery(QStringLiteral("values not converting")));
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.from) + " to " + k.to);
        c.execute(QStringLiteral("drop table if exists 本店_量"));
        c.execute(QStringLiteral("create table 本店_量 (v %1)").arg(QString::fromUtf8(k.from)));
        c.execute(QStringLiteral("insert into 本店_量 values %1").arg(QString::fromUtf8(k.values)));
        EXPECT_EQ(c.scalar("select pg_temp.marovel_unconverted('本店_量'::regclass, 'v', "
                           "format_type(atttypid, atttypmod), ?, format_type(to_regtype(?), null), typcategory = 'S') "
                           "from pg_attribute join pg_type t on t.oid = atttypid "
                           "where attrelid = '本店_量'::regclass and attname = 'v'",
                           {QString::fromUtf8(k.to), QString::fromUtf8(k.to)})
                      .toInt(),
                  k.left);
    }
}

} // namespace
