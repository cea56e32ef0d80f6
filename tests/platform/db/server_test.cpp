// The database on a PostgreSQL server: choosing it, the dialect's
// translation of the schema files, and what only a server shows (writers
// taking turns across connections, a lost connection). The server tests
// run when MAROVEL_DATABASE names a server; tools/run-tests.sh starts a
// throwaway one with pg_virtualenv and runs them there.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

#include <unistd.h>

#include "platform/db/db.h"
#include "platform/db/maintenance.h"
#include "platform/db/server/round_trips.h"
#include "platform/db/driver.h"
#include "platform/db/server/libpq.h"
#include "platform/db/server/reads.h"
#include "platform/db/server/session.h"
#include "platform/db/sql_text.h"
#include "platform/db/server/statement_as_sent.h"
#include "tests/support/held_turn.h"
#include "tests/support/support.h"
#include "platform/db/file/driver.h"
#include "platform/db/server/driver.h"

namespace {

// Sets or clears an environment variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char *name, const QByteArray &value) : m_name(name)
    {
        m_was = qEnvironmentVariableIsSet(name);
        m_previous = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (m_was)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_was = false;
    QByteArray m_previous;
};

struct ChoiceCase {
    const char *conf;      // Marovel.conf's text (nullptr: no file)
    const char *variable;  // MAROVEL_DATABASE (nullptr: unset)
    db::Engine engine;
    const char *conninfo;
};

TEST(DatabaseChoice, TheFileUnlessTheDataFolderOrTheVariableNamesAServer)
{
    const ChoiceCase cases[] = {
        {nullptr, nullptr, db::Engine::File, ""},
        {"# the shop's server\ndatabase=postgresql://shop-pc:5433/marovel?sslmode=require\n", nullptr,
         db::Engine::Server, "dbname='marovel' host='shop-pc' port='5433' sslmode='require'"},
        {"service=shop\n", nullptr, db::Engine::Server, "service='shop'"},
        {"database=file\n", nullptr, db::Engine::File, ""},
        {"database=host=counter dbname='my shop' sslmode=verify-full\n", nullptr, db::Engine::Server,
         "dbname='my shop' host='counter' sslmode='verify-full'"},
        {"database=postgresql://office/marovel\n", "service=test", db::Engine::Server, "service='test'"},
        {"database=postgresql://office/marovel\n", "file", db::Engine::File, ""},
        {"database=postgresql://office/marovel\n", "", db::Engine::Server, "dbname='marovel' host='office'"},
        {nullptr, "postgresql://", db::Engine::Server, ""},
        {nullptr, "postgresql://clerk@office/%E5%BA%97", db::Engine::Server,
         "user='clerk' dbname='店' host='office'"},
        // Every form libpq reads: several hosts, tried in turn, in either
        // form; an address in capitals, or of an IPv6 host; a value with a
        // space escaped; an "@" and a ":" among the parameters.
        {"database=postgresql://marovel@shop-pc2:5481,shop-pc:5481/marovel\n", nullptr, db::Engine::Server,
         "user='marovel' dbname='marovel' host='shop-pc2,shop-pc' port='5481,5481'"},
        {nullptr, "host=shop-pc2,shop-pc port=5481 dbname=marovel", db::Engine::Server,
         "dbname='marovel' host='shop-pc2,shop-pc' port='5481'"},
        {nullptr, "POSTGRESQL://[::1]:5433/marovel", db::Engine::Server, "dbname='marovel' host='::1' port='5433'"},
        {nullptr, "host=counter dbname=my\\ shop", db::Engine::Server, "dbname='my shop' host='counter'"},
        {nullptr, "postgres://office/marovel?application_name=a:b@c", db::Engine::Server,
         "dbname='marovel' host='office' application_name='a:b@c'"},
        // An "@" after the host is the database's: libpq looks for a user
        // and password only before the first "/".
        {nullptr, "postgresql://shop-pc:5432/sales@2024", db::Engine::Server,
         "dbname='sales@2024' host='shop-pc' port='5432'"},
        // The ports at either end of their range, and an empty one in a
        // list (that host's default).
        {nullptr, "postgresql://shop-pc2:1,shop-pc:65535/marovel", db::Engine::Server,
         "dbname='marovel' host='shop-pc2,shop-pc' port='1,65535'"},
        {nullptr, "host=shop-pc2,shop-pc port=,5481 dbname=marovel", db::Engine::Server,
         "dbname='marovel' host='shop-pc2,shop-pc' port=',5481'"},
    };
    for (const ChoiceCase &c : cases) {
        QTemporaryDir folder;
        if (c.conf) {
            QFile f(folder.filePath("Marovel.conf"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.conf);
        }
        ScopedVariable v(db::kDatabaseVariable, c.variable ? QByteArray(c.variable) : QByteArray());
        const db::DatabaseChoice choice = db::chooseDatabase(folder.path());
        const QString where = QStringLiteral("%1 | %2").arg(c.conf ? c.conf : "-", c.variable ? c.variable : "-");
        EXPECT_EQ(choice.engine, c.engine) << where.toStdString();
        EXPECT_EQ(choice.conninfo, QString::fromUtf8(c.conninfo)) << where.toStdString();
        EXPECT_EQ(choice.file, QDir(folder.path()).filePath("Marovel.db"));
    }
}

TEST(DatabaseChoice, APasswordInTheSettingOrAnUnreadableOneIsRefusedWithoutShowingIt)
{
    // Whether or not the rest can be read, a password is refused; the
    // message names what could not be read, never the setting itself, and
    // says where a secret can go instead.
    const char *const password = "設定不可含密碼, 請寫在 ~/.pgpass 或 pg_service.conf";
    // A key's passphrase has no place in ~/.pgpass.
    const char *const passphrase = "不可含私鑰的密碼 (sslpassword), 請寫在 ~/.pg_service.conf 的服務區段中";
    // This computer's libpq refuses it, before any server is asked.
    const char *const unknown = "無法使用此設定: 「nonsense」不是資料庫連線的設定項目";
    const struct {
        const char *setting;
        const char *says;  // part of the refusal
    } cases[] = {
        {"postgresql://clerk:secret@office/marovel", password},
        {"postgresql://clerk:p@ssecret@office/marovel", password},
        {"postgresql://clerk:p ssecret@office/marovel", password},
        {"postgresql://clerk:p%ssecret@office/marovel", password},
        {"postgresql://clerk@office/marovel?sslmode=require&password=secret", password},
        {"postgresql://clerk@office/marovel?pass%77ord=secret", password},
        {"host=office password=secret", password},
        {"host=office password='secret", password},
        {"host=office PassWord = 'secret'", password},
        {"host=office sslpassword=secret", passphrase},
        {"postgresql://clerk@office/marovel?sslmode=require&sslpassword=secret", passphrase},
        {"host=office SSLPassword = 'secret", passphrase},
        {"host='office secret", "「host」的值缺少結尾的單引號"},
        {"postgresql://clerk@office:port/secret%zz", "無法讀取 postgresql:// 位址"},
        {"host=office nonsense=secret", unknown},
        {"postgresql://clerk@office/marovel?nonsense=secret", unknown},
        {"justaword", "第 1 項設定缺少「=」"},
        // A dbname that is itself connection text or an address: libpq
        // expands it where it is handed one to expand, and the server's
        // "database ... does not exist" quotes it whole elsewhere.
        {"dbname=postgresql://u:secret@shop-pc/m", password},
        {"host=office dbname='postgres://u@office/m?sslmode=require&password=secret'", password},
        {"postgresql://office/postgresql%3A%2F%2Fu%3Asecret%40office%2Fm", password},
        {"dbname='POSTGRESQL://u:secret@office/m'", password},
        {"dbname='host=office sslpassword=secret'", passphrase},
        {"dbname='postgresql://u:p%zzsecret@office/m'", password},
        // What libpq reads only as it connects, refused here too.
        {"postgresql://clerk@office:secret/marovel", "連接埠應為數字"},
        {"postgresql://clerk@office:5432,counter:5433,shop:5434/secret?port=1,2", "連接埠的個數"},
        {"port=0", "連接埠應為數字, 介於 1 到 65535 之間"},
        {"postgresql://shop-pc:70000/marovel", "連接埠應為數字, 介於 1 到 65535 之間"},
        {"postgresql://office:5432,counter:0/secret", "連接埠應為數字, 介於 1 到 65535 之間"},
        {"host=office,counter port=5432,99999999999 dbname=secret", "連接埠應為數字, 介於 1 到 65535 之間"},
    };
    for (const auto &c : cases) {
        ScopedVariable v(db::kDatabaseVariable, c.setting);
        try {
            db::chooseDatabase(QDir::tempPath());
            ADD_FAILURE() << "accepted " << c.setting;
        } catch (const DbError &e) {
            EXPECT_TRUE(e.text().startsWith("資料庫設定錯誤")) << e.text().toStdString();
            EXPECT_FALSE(e.text().contains("secret")) << e.text().toStdString();
            EXPECT_FALSE(e.text().contains("office")) << e.text().toStdString();
            EXPECT_FALSE(e.text().contains("shop-pc")) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.says))) << c.setting << ": " << e.text().toStdString();
        }
    }
}

// Only what libpq cannot take is refused: a ";" is an ordinary character.
TEST(DatabaseChoice, ASettingIsRefusedOnlyForWhatTheServersLibraryCannotTake)
{
    ScopedVariable v(db::kDatabaseVariable, "host=office dbname='a;b' application_name=櫃台");
    const db::DatabaseChoice choice = db::chooseDatabase(QDir::tempPath());
    EXPECT_EQ(choice.engine, db::Engine::Server);
    EXPECT_TRUE(choice.conninfo.contains("dbname='a;b'")) << choice.conninfo.toStdString();
}

TEST(DatabaseChoice, TheDisplayTextNamesTheFile)
{
    SKIP_ON_SERVER("the file's path is shown on the file; ServerTest checks the server's text");
    TempDataFolder folder;
    EXPECT_EQ(db::currentEngine(), db::Engine::File);
    EXPECT_EQ(db::databaseDisplayText(), "資料庫檔案: " + QDir::toNativeSeparators(folder.databaseFile()));
}

TEST(ServerDialect, SchemaStatementsAreWrittenForTheServer)
{
    const db::Driver &d = db::serverDriver();
    struct {
        const char *file;
        const char *server;
    } cases[] = {
        {"CREATE TABLE [客戶資料] ([客戶代號] TEXT COLLATE NOCASE NOT NULL PRIMARY KEY, 名稱 text collate nocase "
         "DEFAULT '', 金額 REAL DEFAULT 0, 圖 BLOB, 成本 NUMERIC DEFAULT 0)",
         "CREATE TABLE \"客戶資料\" (\"客戶代號\" citext NOT NULL PRIMARY KEY, 名稱 citext DEFAULT '', "
         "金額 numeric(19,4) DEFAULT 0, 圖 bytea, 成本 numeric(19,4) DEFAULT 0, rowid bigint generated always as identity)"},
        {"CREATE TABLE 未入庫工單 (工單單號 TEXT COLLATE NOCASE NOT NULL PRIMARY KEY) WITHOUT ROWID",
         "CREATE TABLE 未入庫工單 (工單單號 citext NOT NULL PRIMARY KEY)"},
        {"CREATE TABLE 設定 (說明 TEXT DEFAULT 'a)'); -- (one row)",
         "CREATE TABLE 設定 (說明 TEXT DEFAULT 'a)', rowid bigint generated always as identity); -- (one row)"},
        {"create table log (id integer primary key autoincrement, note text default '[x] real')",
         "create table log (id bigint generated by default as identity primary key, note text default '[x] real')"},
        {"CREATE INDEX i1 ON t (名稱 COLLATE NOCASE, [日期])", "CREATE INDEX i1 ON t (名稱, \"日期\")"},
        {"CREATE INDEX i2 ON t (請款年月 COLLATE BINARY)", "CREATE INDEX i2 ON t ((請款年月::text) COLLATE \"C\")"},
        {"SELECT h.請款年月 COLLATE BINARY AS 月 FROM h WHERE coalesce(o.送清, '') <> d.最大值 COLLATE BINARY",
         "SELECT (h.請款年月::text) COLLATE \"C\" AS 月 FROM h WHERE coalesce(o.送清, '') <> (d.最大值::text) COLLATE \"C\""},
        {"-- the seed row\nINSERT OR IGNORE INTO 設定 (k) VALUES ('it''s [kept]');",
         "-- the seed row\ninsert into 設定 (k) VALUES ('it''s [kept]') on conflict do nothing"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(d.schemaStatement(QString::fromUtf8(c.file)).toStdString(), c.server);
    // The file reads its own statements unchanged.
    EXPECT_EQ(db::fileDriver().schemaStatement(QString::fromUtf8(cases[0].file)), QString::fromUtf8(cases[0].file));
}

TEST(ServerDialect, AScriptSplitsAtTopLevelSemicolonsOnly)
{
    const QString script = QStringLiteral(
        "-- heading; with a semicolon\n"
        "create table a (x text default ';');\n"
        "create function f() returns trigger language plpgsql as $$\n"
        "begin delete from a; return null; end $$;\n"
        "create table \"b;c\" (y int); /* done; */\n");
    const QStringList s = db::serverDriver().statements(script);
    ASSERT_EQ(s.size(), 3) << s.join(" | ").toStdString();
    EXPECT_TRUE(s[0].endsWith("default ';')"));
    EXPECT_TRUE(s[1].contains("delete from a; return null; end $$"));
    EXPECT_TRUE(s[2].startsWith("create table \"b;c\""));
}

// One reading of SQL text serves the marks sent to the server, the LIKEs
// turned and the schema's statements: none of them looks inside a literal,
// an escape string, a quoted name, a function body or a comment.
TEST(SqlText, EveryReaderSkipsLiteralsNamesBodiesAndCommentsAlike)
{
    const struct {
        const char *sql;
        int marks;
        const char *numbered;
    } cases[] = {
        {"select ? from t where a = 'it''s ?' and b = ?", 2, "select $1 from t where a = 'it''s ?' and b = $2"},
        {"select E'it\\'s ?', ? from t", 1, "select E'it\\'s ?', $1 from t"},
        {"select e'\\\\', ?", 1, "select e'\\\\', $1"},
        {"select \"what?\" from t where x = ?", 1, "select \"what?\" from t where x = $1"},
        {"select 1 -- why?\n, ?", 1, "select 1 -- why?\n, $1"},
        {"select /* a /* nested ? */ still ? */ ?", 1, "select /* a /* nested ? */ still ? */ $1"},
        {"do $$ begin perform ?; end $$; select ?", 1, "do $$ begin perform ?; end $$; select $1"},
        {"do $f$ select '$$' ? $f$; select ?", 1, "do $f$ select '$$' ? $f$; select $1"},
        {"select a$b$ from t where c = ?", 1, "select a$b$ from t where c = $1"},
        {"select 'open ?", 0, "select 'open ?"},
        {"do $函$ select ?; $函$; select ?", 1, "do $函$ select ?; $函$; select $1"},
        {"do $標籤_2$ select '$$' ? $標籤_2$; select ?", 1, "do $標籤_2$ select '$$' ? $標籤_2$; select $1"},
        {"select ＿$a$ from t where c = ?", 1, "select ＿$a$ from t where c = $1"},
    };
    for (const auto &c : cases) {
        qsizetype marks = -1;
        EXPECT_EQ(QString::fromUtf8(db::server::pq::numbered(QString::fromUtf8(c.sql), &marks)),
                  QString::fromUtf8(c.numbered))
            << c.sql;
        EXPECT_EQ(marks, c.marks) << c.sql;
    }
    // The LIKE inside an escape string or a body is not the statement's.
    EXPECT_EQ(db::server::statementAsSent("select E'a like b\\' like', x from t where y like ?", {"%A%"}),
              "select E'a like b\\' like', x from t where y ilike ?");
    // The file knows no dollar bodies: its reading goes on past a "$".
    EXPECT_EQ(db::outsideLiterals("select $$ like $$", db::SqlReader::File, [](const QString &s) { return s.toUpper(); }),
              "SELECT $$ LIKE $$");
}

struct AsSentCase {
    const char *sql;
    QVariantList values;
    const char *sent;
};

// A column compared with one value that has no case is compared as plain
// text; anything else keeps the server's LIKE without case.
TEST(StatementAsSent, AColumnMeetsAValueWithoutCaseAsPlainText)
{
    const AsSentCase cases[] = {
        {"select a from t where 名稱 like ? escape '\\' order by a", {"%文具%"},
         "select a from t where 名稱::text like ? escape '\\' order by a"},
        {"select a from t where 名稱 like ? escape '\\'", {"%ab%"}, "select a from t where 名稱 ilike ? escape '\\'"},
        {"select a from t where x = ? and \"t\".\"名稱\" not like ?", {"A", "%12-3%"},
         "select a from t where x = ? and \"t\".\"名稱\"::text not like ?"},
        // A start, or only wildcards, keeps the plans chosen for them.
        {"select a from t where b like ? and c like ?", {"11312%", "%"},
         "select a from t where b ilike ? and c ilike ?"},
        {"select a from t where b like ?", {"%%"}, "select a from t where b ilike ?"},
        {"select a from t where '?' = ? and (b like ? or c like ?)", {"a", "%甲%", "%Ｘ%"},
         "select a from t where '?' = ? and (b::text like ? or c ilike ?)"},
        {"select a from t where a || b like ?", {"%1%"}, "select a from t where a || b ilike ?"},
        {"select a from t where b like ? || '%'", {"%1"}, "select a from t where b ilike ? || '%'"},
        {"select a from t where upper(b) like ?", {"%1%"}, "select a from t where upper(b) ilike ?"},
        {"select a from t where b like '%甲%'", {}, "select a from t where b ilike '%甲%'"},
        {"select a from t where b like ?", {1}, "select a from t where b ilike ?"},
        {"select a from t where b like ?", {"%ǅ%"}, "select a from t where b ilike ?"},
        {"select a from t where b like ?", {"%\u0307%"}, "select a from t where b ilike ?"},
        {"create table u (like t)", {}, "create table u (like t)"},
    };
    for (const AsSentCase &c : cases)
        EXPECT_EQ(db::server::statementAsSent(c.sql, c.values), QString::fromUtf8(c.sent)) << c.sql;
}

// A value compared byte for byte is compared as text in the server's byte
// order, as the schema's statements have it; one in a literal is a text.
TEST(StatementAsSent, AValueComparedByteForByteIsComparedInTheServersByteOrder)
{
    const AsSentCase cases[] = {
        {"select a from t where t.日期 collate binary between ? and ? order by a", {"0", "9"},
         "select a from t where (t.日期::text) COLLATE \"C\" between ? and ? order by a"},
        {"select 'b collate binary', a from t where 日期 COLLATE BINARY > ?", {"1"},
         "select 'b collate binary', a from t where (日期::text) COLLATE \"C\" > ?"},
    };
    for (const AsSentCase &c : cases)
        EXPECT_EQ(db::server::statementAsSent(c.sql, c.values), QString::fromUtf8(c.sent)) << c.sql;
}

// ---- On a server --------------------------------------------------------

// The tables the server tests use, written as the schema files are.
const char *const kScript = R"(
-- A master with a case-insensitive key and a unique tax number.
CREATE TABLE [客戶] (代號 TEXT COLLATE NOCASE NOT NULL PRIMARY KEY, 名稱 TEXT COLLATE NOCASE DEFAULT '',
  金額 REAL DEFAULT 0, 次數 INTEGER DEFAULT 0, 圖 BLOB, 統編 TEXT COLLATE NOCASE UNIQUE);
CREATE INDEX 客戶_名稱 ON 客戶 (名稱 COLLATE NOCASE);
CREATE VIEW 客戶清單 AS SELECT 代號, 名稱 FROM 客戶;
)";

struct ServerTest : ::testing::Test {
    QTemporaryDir folder;
    std::unique_ptr<ServerDatabase> server;
    void SetUp() override
    {
        if (!onServer())
            GTEST_SKIP() << "no server named: MAROVEL_DATABASE is unset (tools/run-tests.sh runs these under "
                            "pg_virtualenv)";
        server = std::make_unique<ServerDatabase>(folder.path());
        ASSERT_TRUE(db::ensureServerDatabase(QString::fromUtf8(kScript)));
    }
    void TearDown() override { server.reset(); }
};

// The server is reached through libpq alone: no Qt SQL driver holds any of
// the program's server connections, the session's or a list's.
TEST_F(ServerTest, NoQtSqlDriverOpensAServerConnection)
{
    EXPECT_EQ(db::scalar("select count(*) from 客戶").toInt(), 0);
    db::Cursor cursor(QStringLiteral("select g from generate_series(1, 500) g"), {}, 40);
    EXPECT_EQ(cursor.next(40).rowCount(), 40);
    EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty()) << QSqlDatabase::connectionNames().join(',').toStdString();
}

TEST_F(ServerTest, AnEmptyDatabaseGetsTheSchemaOnceAnEarlierOnesIsBroughtUpToDateAndANewerOnesRefused)
{
    db::Connection c;
    EXPECT_EQ(c.tables(), QStringList{"客戶"});
    EXPECT_TRUE(c.hasTable("客戶清單"));
    EXPECT_EQ(c.driver().columns(c, "客戶"), (QStringList{"代號", "名稱", "金額", "次數", "圖", "統編"}));
    EXPECT_FALSE(db::ensureServerDatabase(QString::fromUtf8(kScript)));
    c.execute("insert into 客戶 (代號, 名稱, 統編) values ('C1', '甲', '123')");

    // An index in the same form is kept as it is, whatever its comment says.
    const QString kept = "-- %1\nCREATE INDEX 客戶_次數 ON 客戶 (次數);\n";
    EXPECT_FALSE(db::ensureServerDatabase(QString::fromUtf8(kScript) + kept.arg("counts")));
    const QString oid = "select '客戶_次數'::regclass::oid";
    const qint64 before = c.scalar(oid).toLongLong();
    EXPECT_FALSE(db::ensureServerDatabase(QString::fromUtf8(kScript) + kept.arg("the counts, reworded") +
                                          "CREATE TABLE 其他 (x TEXT);\n"));
    EXPECT_EQ(c.scalar(oid).toLongLong(), before);
    EXPECT_TRUE(c.hasTable("其他"));

    // The next build's schema: a column after the written ones, a new table
    // with its rows filled, a view and an index in a new form.
    QString next = QString::fromUtf8(kScript);
    next.replace("統編 TEXT COLLATE NOCASE UNIQUE);", "統編 TEXT COLLATE NOCASE UNIQUE, 備註 TEXT DEFAULT '-');");
    next.replace("CREATE VIEW 客戶清單 AS SELECT 代號, 名稱 FROM 客戶;",
                 "CREATE VIEW 客戶清單 AS SELECT 代號, 名稱, 備註 FROM 客戶;");
    next.replace("ON 客戶 (名稱 COLLATE NOCASE);", "ON 客戶 (名稱 COLLATE NOCASE, 代號);");
    next += "CREATE TABLE 新表 (代號 TEXT);\nINSERT INTO 新表 SELECT 代號 FROM 客戶;\n";
    EXPECT_FALSE(db::ensureServerDatabase(next, QString(), db::kSchemaGeneration + 1));
    EXPECT_EQ(c.driver().columns(c, "客戶"), (QStringList{"代號", "名稱", "金額", "次數", "圖", "統編", "備註"}));
    EXPECT_EQ(c.driver().columns(c, "客戶清單"), (QStringList{"代號", "名稱", "備註"}));
    EXPECT_EQ(c.scalar("select 名稱 || 統編 || 備註 from 客戶").toString(), "甲123-");
    EXPECT_EQ(c.scalar("select string_agg(代號, ',') from 新表").toString(), "C1");
    EXPECT_TRUE(c.scalar("select indexdef like '%代號%' from pg_indexes where indexname = '客戶_名稱'").toBool());
    // The unique tax number still holds on the table made anew.
    EXPECT_THROW(c.execute("insert into 客戶 (代號, 統編) values ('C2', '123')"), DbError);
    // This build is older now.
    try {
        db::ensureServerDatabase(QString::fromUtf8(kScript));
        FAIL() << "a newer build's database was taken";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().contains("較新版本")) << e.text().toStdString();
    }
    // A database holding tables of something else is not taken either.
    c.execute("drop table marovel_schema");
    EXPECT_THROW(db::ensureServerDatabase(QString::fromUtf8(kScript)), DbError);
    const QString shown = db::databaseDisplayText();
    EXPECT_TRUE(shown.startsWith("資料庫伺服器: " + server->name())) << shown.toStdString();
}

TEST_F(ServerTest, ASearchFindsTheSameRowsWhetherItsTextHasCaseOrNot)
{
    for (const char *name : {"文具Ａ", "ａ文具", "紙", "Ab文具"})
        db::execute("insert into 客戶 (代號, 名稱) values (?, ?)", {QString::fromUtf8(name), QString::fromUtf8(name)});
    const QString sql = "select 代號 from 客戶 where 名稱 like ? escape '\\' order by 代號";
    const std::pair<const char *, int> searches[] = {{"%文具%", 3}, {"%ａ%", 2}, {"%AB%", 1}, {"%紙%", 1}, {"%\\%%", 0},
                                                         {"文具%", 1}};
    for (auto [pattern, found] : searches) {
        const QVariantList values{QString::fromUtf8(pattern)};
        EXPECT_EQ(db::select(sql, values).rowCount(), found) << pattern;
        EXPECT_EQ(db::Cursor(sql, values).next(-1).rowCount(), found) << pattern;
    }
}

TEST_F(ServerTest, ValuesKeysAndErrorsReadAsOnTheFile)
{
    db::execute("insert into 客戶 (代號, 名稱, 金額, 次數) values (?, ?, ?, ?)", {"C001", QString(), 12.3456, 7});
    const RowArray r = db::select("select 代號, 名稱, 金額, 次數, count(*) over () as 筆數 from 客戶");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r(0, 0).toString(), "C001");
    EXPECT_EQ(r(1, 0).metaType().id(), QMetaType::QString);
    EXPECT_FALSE(r(1, 0).isNull()) << "a null text is stored as empty text";
    EXPECT_EQ(r(2, 0).toDouble(), 12.3456);
    EXPECT_EQ(r(3, 0).metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(r(4, 0).metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(r.columnIndex("筆數"), 4);
    EXPECT_EQ(db::scalar("select count(*) from 客戶 where 代號 = ?", {"c001"}).toInt(), 1);
    EXPECT_EQ(db::scalar("select 代號 from 客戶 where 代號 like ? escape '!'", {"c0%"}).toString(), "C001");

    // A key differing only in case, and a unique text differing only in
    // case, are refused as duplicates.
    db::execute("update 客戶 set 統編 = 'Ab12'");
    for (auto [k, number] : {std::pair{"c001", "x"}, std::pair{"C002", "AB12"}}) {
        try {
            db::execute("insert into 客戶 (代號, 統編) values (?, ?)", {k, number});
            ADD_FAILURE() << "no error for " << k;
        } catch (const DbError &e) {
            EXPECT_TRUE(e.isDuplicateKey()) << e.text().toStdString();
        }
    }
    try {
        db::execute("insert into nosuch values (1)");
        FAIL();
    } catch (const DbError &e) {
        EXPECT_FALSE(e.isDuplicateKey());
        EXPECT_FALSE(e.isConnectionLost());
        EXPECT_TRUE(e.text().contains("nosuch"));
        EXPECT_EQ(e.statement(), "insert into nosuch values (1)");
    }
    QFile log(QDir(folder.path()).filePath("Marovel.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("nosuch"));
}

// The query a server statement hands out holds its whole answer, with no Qt
// driver behind it, and answers whatever a QSqlQuery is asked.
TEST_F(ServerTest, AServerResultAnswersWhatAQueryIsAsked)
{
    db::Connection c;
    QSqlQuery w = c.exec("insert into 客戶 (代號, 名稱) values ('A', '甲'), ('B', '乙')");
    EXPECT_EQ(w.numRowsAffected(), 2);
    EXPECT_EQ(w.size(), -1);
    EXPECT_FALSE(w.next());

    QSqlQuery q = c.exec("select 代號, 名稱 from 客戶 order by 代號");
    EXPECT_EQ(q.size(), 2);
    const QSqlRecord r = q.record();
    ASSERT_EQ(r.count(), 2);
    EXPECT_EQ(r.fieldName(1), "名稱");
    QStringList walked;
    while (q.next())
        walked << q.value(0).toString() + q.value("名稱").toString() + q.record().value(1).toString();
    EXPECT_EQ(walked, (QStringList{"A甲甲", "B乙乙"}));
    EXPECT_FALSE(q.lastError().isValid());

    QSqlQuery copy = q;
    q.clear();
    EXPECT_FALSE(q.isActive());
    EXPECT_EQ(q.size(), -1);
    EXPECT_FALSE(q.next());
    EXPECT_FALSE(q.lastError().isValid());
    EXPECT_EQ(copy.size(), 2) << "a copy keeps its rows";
    // It sends nothing itself: statements go through the connection.
    EXPECT_FALSE(q.exec("delete from 客戶"));
    EXPECT_FALSE(copy.prepare("delete from 客戶"));
    EXPECT_EQ(c.scalar("select count(*) from 客戶").toInt(), 2);
}

// What the server says beside an answer goes to the log, never to the
// terminal nobody reads.
TEST_F(ServerTest, AServersNoticeGoesToTheLogAndNotToTheTerminal)
{
    QTemporaryFile terminal;
    ASSERT_TRUE(terminal.open());
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(terminal.handle(), 2);
    db::execute("do $$ begin raise notice '通知 %', 1; raise warning 'careful'; end $$");
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    EXPECT_EQ(terminal.readAll().toStdString(), "");
    QFile log(db::logFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(" NOTICE database notice: 通知 1\n")) << logged.toStdString();
    EXPECT_TRUE(logged.contains(" WARNING database notice: careful\n")) << logged.toStdString();
}

TEST_F(ServerTest, ARefusalTheSaveHandlesUndoesItselfAloneAndAnyOtherEndsTheSave)
{
    {
        db::Connection c;
        db::Transaction t(c);
        c.execute("insert into 客戶 (代號) values ('A')");
        EXPECT_THROW(c.execute("insert into 客戶 (代號) values ('a')", {}, db::Refusal::Handled), DbError);
        // As on the file: the save takes another number and goes on.
        c.execute("insert into 客戶 (代號) values ('B')", {}, db::Refusal::Handled);
        t.commit();
    }
    EXPECT_EQ(db::scalar("select string_agg(代號::text, ',' order by 代號) from 客戶").toString(), "A,B");
    {
        db::Connection c;
        db::Transaction t(c);
        c.execute("insert into 客戶 (代號) values ('C')");
    }
    EXPECT_EQ(db::scalar("select count(*) from 客戶").toInt(), 2) << "not committed: rolled back";
    // A refusal nobody handles, or a failed read, spoils the whole
    // transaction on the server: the commit says so instead of reporting a
    // save.
    for (const char *failing : {"insert into 客戶 (代號) values ('a')", "select nothing from 客戶"}) {
        db::Connection c;
        db::Transaction t(c);
        c.execute("insert into 客戶 (代號) values ('D')");
        EXPECT_THROW(c.execute(failing), DbError);
        EXPECT_THROW(t.commit(), DbError);
    }
    EXPECT_EQ(db::scalar("select count(*) from 客戶").toInt(), 2);
}

TEST_F(ServerTest, RowsArePagedAndPickedUpAsOnTheFile)
{
    for (int i = 1; i <= 30; ++i)
        db::execute("insert into 客戶 (代號, 次數) values (?, ?)", {QStringLiteral("K%1").arg(i, 2, 10, QChar('0')), i});
    const QString sql = "select 代號, 次數 from 客戶 where 代號 like ? order by 代號";
    db::Connection c;
    bool more = false;
    RowArray page = c.selectRange(sql, {"K%"}, 5, 10, &more);
    ASSERT_EQ(page.rowCount(), 10);
    EXPECT_EQ(page(0, 0).toString(), "K06");
    EXPECT_TRUE(more);
    // Another program removes a row already read and adds one before it.
    db::execute("delete from 客戶 where 代號 = 'K15'");
    db::execute("insert into 客戶 (代號) values ('K00')");
    const db::Statement list{sql, {"K%"}, false, {0}, {db::ascending(0)}};
    const CellRows rest = c.selectAfter(list, CellRows::fromRowArray(page), 5, &more);
    ASSERT_EQ(rest.rowCount(), 5);
    EXPECT_EQ(rest.value(0, 0).toString(), "K16");
    EXPECT_TRUE(more);
    const CellRows cells = c.selectAfter(list, CellRows::fromRowArray(page), -1, &more);
    EXPECT_EQ(cells.rowCount(), 15);
    EXPECT_FALSE(more);

    db::Cursor cursor(sql, {"K%"});
    EXPECT_EQ(cursor.columns(), (QStringList{"代號", "次數"}));
    EXPECT_EQ(cursor.next(20).rowCount(), 20);
    CellRows tail(cursor.columns());
    cursor.nextInto(tail, 20);
    EXPECT_EQ(tail.rowCount(), 10);
    EXPECT_TRUE(cursor.done());
    EXPECT_FALSE(cursor.isOpen());

    QStringList keys;
    db::readTexts("select 代號 from 客戶 where 次數 > ? order by 代號", {28},
                  [&](const char *utf8, int bytes) { keys << QString::fromUtf8(utf8, bytes); });
    EXPECT_EQ(keys, (QStringList{"K29", "K30"}));

    QByteArray bytes;
    for (int i = 0; i < 25037; ++i)
        bytes.append(char(i * 7));
    db::writeBlob(c, "客戶", "圖", "代號 = ?", {"K01"}, bytes);
    EXPECT_EQ(db::readBlob(c, "客戶", "圖", "代號 = ?", {"k01"}), bytes);
    EXPECT_TRUE(db::readBlob(c, "客戶", "圖", "代號 = ?", {"K02"}).isEmpty());
}

// Past its 5,000th row the statement fails: a read that takes more rows
// from the server than the page it was asked for says so.
const char *const kFailsPast5000 =
    "select g, 'r' || g as 名稱 from (select generate_series(1, 1000000) as g) s "
    "where case when g > 5000 then 1 / (g - g) = 0 else true end";

TEST_F(ServerTest, ACursorARangeAndARunAgainReadOnlyThePagesAskedFor)
{
    const QString sql = QString::fromUtf8(kFailsPast5000);
    db::Cursor cursor(sql);
    EXPECT_EQ(cursor.columns(), (QStringList{"g", "名稱"}));
    const RowArray first = cursor.next(40);
    ASSERT_EQ(first.rowCount(), 40);
    EXPECT_EQ(first(0, 39).toLongLong(), 40);
    EXPECT_EQ(first(0, 0).metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(first(1, 0).toString(), "r1");
    EXPECT_EQ(cursor.next(700).rowCount(), 700);
    EXPECT_FALSE(cursor.done());
    EXPECT_THROW(cursor.next(-1), DbError) << "every remaining row reaches the failing ones";
    EXPECT_FALSE(cursor.isOpen());

    db::Connection c;
    bool more = false;
    const RowArray range = c.selectRange(sql, {}, 100, 10, &more);
    ASSERT_EQ(range.rowCount(), 10);
    EXPECT_EQ(range(0, 0).toLongLong(), 101);
    EXPECT_TRUE(more);
    const CellRows read = CellRows::fromRowArray(c.selectRange(sql, {}, 0, 1000, &more));
    ASSERT_EQ(read.rowCount(), 1000);
    const db::Statement list{sql, {}, false, {0}, {db::ascending(0)}};
    const CellRows rest = c.selectAfter(list, read, 10, &more);
    ASSERT_EQ(rest.rowCount(), 10);
    EXPECT_EQ(rest.value(0, 0).toLongLong(), 1001);
    EXPECT_TRUE(more);
    const CellRows cells = c.selectAfter(list, read, 3800, &more);
    ASSERT_EQ(cells.rowCount(), 3800);
    EXPECT_EQ(cells.value(3799, 1).toString(), "r4800");
    EXPECT_EQ(c.selectRange(sql, {}, 4980, 10, &more).rowCount(), 10);
}

namespace {

// The other connections to this database still running a statement or
// holding a transaction open, after waiting up to ten seconds for them to
// finish (a list lets go without waiting for the server's answer).
int othersBusyAfterWaiting()
{
    auto busy = [] {
        return db::scalar("select count(*) from pg_stat_activity where datname = current_database() "
                          "and pid <> pg_backend_pid() and (state = 'active' or state like 'idle in transaction%')")
            .toInt();
    };
    QElapsedTimer waited;
    waited.start();
    while (busy() > 0 && waited.elapsed() < 10000)
        QThread::msleep(5);
    return busy();
}

} // namespace

TEST_F(ServerTest, ACursorTakesItsValuesAsAPreparedStatementDoesAndLetsGoOfItsTransaction)
{
    db::execute("insert into 客戶 (代號, 名稱, 金額, 次數) values (?, ?, ?, ?)", {"O'Neil ?", "a;--", 12.5, 3});
    db::execute("insert into 客戶 (代號, 名稱) values ('B', '')");
    // A mark inside a literal or a quoted name is no mark; a
    // number meets a text column and a text a number as a prepared
    // statement's values do.
    const QString sql = "select 代號, 名稱, 金額, 次數, '?' as \"?\" from 客戶 where 代號 = ? and 次數 = ? "
                        "and 金額 > ? -- more\n and 名稱 like ? escape '\\' and coalesce(統編, '') = ? "
                        "and coalesce(?, 'none') = 'none' order by 代號";
    const QVariantList values{"o'neil ?", "3", 12.25, "a;-%", QString(), QVariant()};
    const RowArray whole = db::select(sql, values);
    ASSERT_EQ(whole.rowCount(), 1);
    db::Cursor cursor(sql, values);
    const RowArray read = cursor.next(-1);
    ASSERT_EQ(read.rowCount(), 1);
    for (int col = 0; col < whole.columnCount(); ++col) {
        EXPECT_EQ(read(col, 0), whole(col, 0)) << col;
        EXPECT_EQ(read(col, 0).metaType(), whole(col, 0).metaType()) << col;
    }
    EXPECT_TRUE(cursor.done());
    EXPECT_EQ(db::Cursor("select 代號 from 客戶 where 次數 = ?", {3}).next(5).rowCount(), 1);
    EXPECT_EQ(db::Cursor("select 代號 from 客戶 where 名稱 = ?", {QString()}).next(5).rowCount(), 1)
        << "a null text is the empty text, as a store binds it";

    EXPECT_THROW(db::Cursor("select 代號 from 客戶 where 代號 = ?"), DbError) << "a value missing";
    EXPECT_THROW(db::Cursor("select 代號 from 客戶", {1}), DbError) << "a value too many";
    EXPECT_THROW(db::Cursor("select nothing from 客戶"), DbError);
    // A cursor let go half-way, or failed, leaves no transaction open on
    // the server, and the next one reads.
    {
        db::Cursor half("select 代號 from 客戶 order by 代號");
        EXPECT_EQ(half.next(1).rowCount(), 1);
        asAnotherProgram([] { db::execute("update 客戶 set 次數 = 次數 + 1"); });
        db::execute("update 客戶 set 次數 = 次數 + 1");
    }
    // The rollback is not waited for: the server may take a moment.
    EXPECT_EQ(othersBusyAfterWaiting(), 0);
    EXPECT_EQ(db::Cursor("select 代號 from 客戶 order by 代號").next(-1).rowCount(), 2);
}

// The rows after those a list holds, when rows came or went meanwhile: those
// after the last one read in the list's order, wherever it now stands.
TEST_F(ServerTest, ARunAgainPicksUpAfterTheLastRowReadWhereverItMoved)
{
    struct Case {
        const char *what;
        const char *change;
        const char *next;  // the first of the rows after
    };
    const Case cases[] = {
        {"nothing changed", "select 1", "K101"},
        {"a few went before", "delete from 客戶 where 次數 between 3 and 7", "K101"},
        {"many went before", "delete from 客戶 where 次數 <= 80", "K101"},
        {"many came before", "insert into 客戶 (代號) select 'A' || g from generate_series(1, 100) g", "K101"},
        {"the last row read went", "delete from 客戶 where 代號 = 'K100'", "K101"},
        {"every row read went", "delete from 客戶 where 次數 <= 100", "K101"},
    };
    const QString sql = "select 代號 from 客戶 order by 代號";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db::execute("delete from 客戶");
        db::execute("insert into 客戶 (代號, 次數) select 'K' || lpad(g::text, 3, '0'), g from generate_series(1, 300) g");
        db::Connection connection;
        const CellRows read = CellRows::fromRowArray(connection.selectRange(sql, {}, 0, 100));
        db::execute(QString::fromUtf8(c.change));
        bool more = false;
        const CellRows rest = connection.selectAfter({sql, {}, false, {0}, {db::ascending(0)}}, read, 5, &more);
        ASSERT_EQ(rest.rowCount(), 5);
        EXPECT_EQ(rest.value(0, 0).toString(), QString::fromUtf8(c.next));
        EXPECT_TRUE(more);
    }
}

// A list's first screen is one statement however long the list; the rest,
// asked for later, picks up after the rows shown even when another program
// removed one of them meanwhile.
TEST_F(ServerTest, ACursorReadsItsFirstPageInOneStatementAndTheRestAfterIt)
{
    {
        db::Connection c;
        db::Transaction t(c);
        for (int i = 1; i <= 600; ++i)
            c.execute("insert into 客戶 (代號, 次數) values (?, ?)", {QStringLiteral("K%1").arg(i, 3, 10, QChar('0')), i});
        t.commit();
    }
    const qint64 before = db::statementsSent();
    db::Cursor cursor("select 代號, 次數 from 客戶 where 次數 > ? order by 次數 desc", {0});
    const RowArray first = cursor.next(200);
    EXPECT_LE(db::statementsSent() - before, 3);
    ASSERT_EQ(first.rowCount(), 200);
    EXPECT_EQ(first(1, 0).toLongLong(), 600);
    EXPECT_EQ(first(1, 199).toLongLong(), 401);

    // The last row of the first page goes before the rest is read, and a
    // row comes among the rows not yet read.
    db::execute("delete from 客戶 where 次數 = 345");
    db::execute("insert into 客戶 (代號, 次數) values ('K999', 100)");
    const RowArray middle = cursor.next(100);
    ASSERT_EQ(middle.rowCount(), 100);
    EXPECT_EQ(middle(1, 0).toLongLong(), 400);
    EXPECT_EQ(middle(1, 55).toLongLong(), 345);
    EXPECT_EQ(middle(1, 56).toLongLong(), 344);
    EXPECT_EQ(middle(1, 99).toLongLong(), 301);
    CellRows rest(cursor.columns());
    cursor.nextInto(rest, -1);
    ASSERT_EQ(rest.rowCount(), 300) << "the rows as the first page found them";
    EXPECT_EQ(rest.value(0, 1).toLongLong(), 300);
    EXPECT_EQ(rest.value(200, 1).toLongLong(), 100);
    EXPECT_EQ(rest.value(201, 1).toLongLong(), 99);
    EXPECT_EQ(rest.value(299, 1).toLongLong(), 1);
    EXPECT_TRUE(cursor.done());
}

// A list read while another session's change of a column's type (its
// table's rows written anew) waits for a read held open elsewhere: the list
// waits behind it and then shows every row with its values, never the
// rewritten table as empty, whether it reads the table, a view over it or
// the whole statement at once.
TEST_F(ServerTest, AReadThatWaitedBehindATablesRewriteShowsEveryRowAfterIt)
{
    db::execute("insert into 客戶 (代號, 名稱, 次數) select 'K' || g, 'N' || g, g from generate_series(1, 300) g");
    const struct {
        const char *list;
        const char *rewrite;
        bool cursor;
    } cases[] = {
        {"select 代號, 名稱, 次數 from 客戶 order by 代號", "alter table 客戶 alter column 次數 type bigint", true},
        {"select 代號, 名稱 from 客戶清單 order by 代號", "alter table 客戶 alter column 次數 type integer", true},
        {"select 代號, 名稱 from 客戶 order by 代號", "alter table 客戶 alter column 次數 type bigint", false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.list);
        HeldSession reader(server->conninfo());
        HeldSession other(server->conninfo());
        reader.run("begin; select count(*) from 客戶");
        other.send(k.rewrite);
        ASSERT_TRUE(untilSessionsWaitForALock(1));
        // The read held open ends once the list waits behind the rewrite.
        std::thread ends([&] {
            untilSessionsWaitForALock(2);
            reader.run("commit");
        });
        const RowArray rows = k.cursor ? db::Cursor(k.list).next(-1) : db::select(k.list);
        ends.join();
        EXPECT_EQ(other.finish().toStdString(), "");
        ASSERT_EQ(rows.rowCount(), 300);
        for (int r = 0; r < rows.rowCount(); ++r)
            ASSERT_EQ(rows(1, r).toString().left(1), "N") << r;
    }
}

// A list stands open on a table another session's change of form waits
// for; this program then reads the table, behind that change: the list's
// cursor lets go (the list picks up later), the change goes on, and the
// read is answered at once after it, never at the server's bound on an idle
// transaction. Alike for a whole read and another list's first screen.
TEST_F(ServerTest, AReadBehindAChangeThatWaitsForThisProgramsOwnListLetsTheListGo)
{
    db::execute("insert into 客戶 (代號, 名稱, 次數) select 'K' || g, 'N' || g, g from generate_series(1, 600) g");
    const QString named = "select 代號, 名稱 from 客戶 where 名稱 like 'N%' order by 代號";
    const struct {
        const char *read;
        std::function<int()> rows;
    } cases[] = {
        {"a whole read", [&] { return db::select(named).rowCount(); }},
        {"another list", [&] { return int(db::Cursor(named).next(-1).rowCount()); }},
    };
    const char *const types[] = {"bigint", "integer"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].read);
        db::Cursor list("select 代號, 次數 from 客戶 order by 代號", {}, 40);
        ASSERT_EQ(list.next(40).rowCount(), 40);
        HeldSession other(server->conninfo());
        other.send(QStringLiteral("alter table 客戶 alter column 次數 type %1").arg(types[i]));
        ASSERT_TRUE(untilSessionsWaitForALock(1));
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(cases[i].rows(), 600);
        EXPECT_LT(clock.elapsed(), 3000);
        EXPECT_EQ(other.finish().toStdString(), "");
        EXPECT_FALSE(list.isOpen());
        EXPECT_FALSE(list.done());
    }
}

// A long list's rest comes a page at a time, each page larger than the one
// before: its rows in the statement's order, every one once, in a few round
// trips however the list was read before.
TEST_F(ServerTest, ALongListsPagesGrowSoItsWholeRestTakesAFewRoundTrips)
{
    const QString sql = "select g from generate_series(1, ?) g order by g";
    constexpr int kRows = 120000;
    for (const int screens : {0, 20}) {
        SCOPED_TRACE(screens);
        const qint64 sent = db::statementsSent();
        db::Cursor cursor(sql, {kRows}, 40);
        CellRows rows(cursor.columns());
        cursor.nextInto(rows, 40);
        for (int screen = 0; screen < screens; ++screen)
            cursor.nextInto(rows, 1000);
        cursor.nextInto(rows, -1);
        EXPECT_TRUE(cursor.done());
        ASSERT_EQ(rows.rowCount(), kRows);
        for (int r = 0; r < kRows; ++r)
            ASSERT_EQ(rows.value(r, 0).toLongLong(), r + 1) << r;
        // 65 rows, then 1024, 4096, 16384 and pages of 32768.
        EXPECT_LE(db::statementsSent() - sent, 9);
    }
}

// A short list's rest is asked for with its first screen: the whole list
// is read in one round trip, and letting go of a list whose rest is still
// being made waits for it nowhere.
TEST_F(ServerTest, AShortListsRestComesWithItsScreenAndIsNeverWaitedForWhenLetGo)
{
    const QString sql = "select g from generate_series(1, ?) g order by g";
    const qint64 sent = db::statementsSent();
    db::Cursor cursor(sql, {250}, 40);
    CellRows rows(cursor.columns());
    cursor.nextInto(rows, 40);
    cursor.nextInto(rows, -1);
    EXPECT_TRUE(cursor.done());
    EXPECT_LE(db::statementsSent() - sent, 1);
    ASSERT_EQ(rows.rowCount(), 250);
    EXPECT_EQ(rows.value(249, 0).toLongLong(), 250);

    // Each row past the screen takes 10 ms: the rest asked for behind it,
    // more than two seconds.
    const QString slow = "select g, case when g > 41 then pg_sleep(0.01) end from generate_series(1, 5000) g";
    db::Cursor shown(slow, {}, 40);
    EXPECT_EQ(shown.next(40).rowCount(), 40);
    QElapsedTimer letGo;
    letGo.start();
    shown.release();
    EXPECT_LT(letGo.elapsed(), 1000);
    // The next reads, one-shot and cursor alike, find a connection out of
    // the last one's transaction, with nothing of it left to read.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(db::scalar("select count(*) from generate_series(1, 7)").toInt(), 7);
        db::Cursor next(sql, {300}, 40);
        EXPECT_EQ(next.next(-1).rowCount(), 300);
    }
    // The list let go ends its transaction once its rest is made.
    EXPECT_EQ(othersBusyAfterWaiting(), 0);
}

// A write run again is one statement to the server, with its own values;
// a refused run leaves the kept statement usable.
TEST_F(ServerTest, AWriteRunAgainIsOneStatementWithItsOwnValues)
{
    const QString insert = "insert into 客戶 (代號, 次數) values (?, ?)";
    db::execute(insert, {"A", 1});
    const qint64 before = db::statementsSent();
    db::execute(insert, {"B", 2});
    EXPECT_LE(db::statementsSent() - before, 1);
    EXPECT_THROW(db::execute(insert, {"b", 3}), DbError);
    {
        db::Connection c;
        db::Transaction t(c);
        EXPECT_EQ(c.execute(insert, {"C", 4}), 1);
        EXPECT_THROW(c.execute(insert, {"c", 5}, db::Refusal::Handled), DbError);
        t.commit();
    }
    const RowArray rows = db::select("select 代號, 次數 from 客戶 order by 代號");
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows(1, 1).toLongLong(), 2);
    EXPECT_EQ(rows(0, 2).toString(), "C");
    EXPECT_EQ(rows(1, 2).toLongLong(), 4);
}

namespace {

// A value of Qt's driver as the program's reads hand it over.
QVariant asRead(const QVariant &v)
{
    if (v.isNull())
        return QVariant(QMetaType::fromType<QString>());
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return v.toLongLong();
    case QMetaType::Double: return v.toDouble();
    case QMetaType::QByteArray:
    case QMetaType::QString: return v;
    default: return v.toString();
    }
}

bool sameRead(const QVariant &a, const QVariant &b)
{
    if (a.metaType() != b.metaType() || a.isNull() != b.isNull())
        return false;
    if (a.metaType().id() == QMetaType::Double && std::isnan(a.toDouble()))
        return std::isnan(b.toDouble());
    return a == b;
}

} // namespace

// Every kind of value the schema keeps (and a few the server makes) reads
// the same whichever way the program reads it as through Qt's driver.
TEST_F(ServerTest, EveryKindOfValueReadsAsQtsDriverReadsIt)
{
    const QByteArray picture("\0\x01\xff'\\x", 6);
    db::execute("insert into 客戶 (代號, 名稱, 金額, 次數, 圖, 統編) values (?, ?, ?, ?, ?, ?)",
                {"A", "名稱 ü", 12.3456, 7, picture, "Ab"});
    // An empty text where the server takes a number is stored as Null.
    db::execute("insert into 客戶 (代號, 名稱, 金額, 次數) values (?, ?, ?, ?)", {"B", QString(), "", ""});
    db::execute("insert into 客戶 (代號, 金額, 次數) values (?, ?, ?)", {"C", -0.5, -9000});
    const QString sql =
        "select 代號, 名稱, 金額, 次數, 圖, 統編, 次數::bigint * 1000000 as 大數, 次數::smallint as 小數, "
        "金額::double precision as 倍, 金額::real as 單, 金額 * 1000000000000 as 大額, 次數 > 5 as 真, "
        "'113/01/02' as 日期文字, date '2024-02-29' as 日, time '12:34:56.789' as 時, "
        "timestamp '2024-02-29 12:34:56.5' as 時刻, timestamptz '2024-02-29 12:34:56.25+00' as 時區時刻, null::integer as 空數, null::text as 空字, '' as 空白, "
        "'NaN'::numeric as 非數, 'x'::citext as 無大小寫, array[1, 2] as 陣列 "
        "from 客戶 where 代號 >= ? order by 代號";
    const QVariantList values{"A"};
    db::Connection c;
    std::vector<std::vector<QVariant>> expected;
    QStringList names;
    {
        QSqlQuery q = c.exec(sql, values);
        for (int i = 0; i < q.record().count(); ++i)
            names << q.record().fieldName(i);
        while (q.next()) {
            std::vector<QVariant> row;
            for (int i = 0; i < names.size(); ++i)
                row.push_back(asRead(q.value(i)));
            expected.push_back(row);
        }
    }
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_TRUE(expected[1][2].isNull()) << "金額 of B";
    EXPECT_EQ(expected[2][6].toLongLong(), -9000000000LL);
    EXPECT_EQ(expected[0][4].toByteArray(), picture);

    const RowArray whole = c.select(sql, values);
    EXPECT_EQ(whole.columns, names);
    // Asked for in binary, the types it is not read for (times, arrays) send
    // it once more as text.
    const RowArray binary = c.select(sql, values, db::ValuesAs::Binary);
    bool more = false;
    const RowArray range = c.selectRange(sql, values, 1, 1, &more);
    db::Cursor cursor(sql, values);
    CellRows cells(cursor.columns());
    cursor.nextInto(cells, -1);
    ASSERT_EQ(whole.rowCount(), 3);
    ASSERT_EQ(range.rowCount(), 1);
    ASSERT_EQ(cells.rowCount(), 3);
    for (int col = 0; col < int(names.size()); ++col) {
        SCOPED_TRACE(names[col].toStdString());
        for (int row = 0; row < 3; ++row) {
            const QVariant &want = expected[size_t(row)][size_t(col)];
            EXPECT_TRUE(sameRead(whole(col, row), want)) << row << ": " << whole(col, row).toString().toStdString()
                                                         << " / " << want.toString().toStdString();
            EXPECT_TRUE(sameRead(cells.value(row, col), want)) << row;
            EXPECT_TRUE(sameRead(binary(col, row), want)) << row;
        }
        EXPECT_TRUE(sameRead(range(col, 0), expected[1][size_t(col)]));
        EXPECT_TRUE(sameRead(c.scalar("select \"" + names[col] + "\" from (" + sql + ") t", values), expected[0][size_t(col)]));
        QList<QByteArray> texts;
        db::readTexts("select \"" + names[col] + "\" from (" + sql + ") t", values,
                      [&](const char *utf8, int bytes) { texts << QByteArray(utf8, bytes); });
        ASSERT_EQ(texts.size(), 3);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(texts[row], expected[size_t(row)][size_t(col)].toString().toUtf8()) << row;
    }
}

// A read in binary (a row with a picture) gives every value of the
// schema's types as the read in text gives it, in one statement, its bytes
// sent as they are; a type it is not read for sends the statement once
// more as text.
TEST_F(ServerTest, ABinaryReadGivesWhatATextReadGives)
{
    const QByteArray picture("\0\x01\xff'\\x", 6);
    db::execute("insert into 客戶 (代號, 名稱, 金額, 次數, 圖, 統編) values (?, ?, ?, ?, ?, ?)",
                {"A", "名稱 ü", 12.3456, 7, picture, "Ab"});
    db::execute("insert into 客戶 (代號, 名稱, 金額, 次數, 圖) values (?, ?, ?, ?, ?)",
                {"B", QString(), "", "", QByteArray("")});
    db::execute("insert into 客戶 (代號, 金額, 次數) values (?, ?, ?)", {"C", -0.5, -9000});
    const QString sql =
        "select *, 次數::bigint * 1000000 as 大數, 次數::smallint as 小數, 金額::double precision as 倍, "
        "金額::real / 3 as 單, 金額 * 1000000000000 as 大額, 金額 / 10000000 as 小額, 次數 > 5 as 真, "
        "'ab'::char(4) as 定長, 'ü'::varchar(3) as 變長, ''::text as 空白, null::integer as 空數, "
        "'NaN'::numeric as 非數, 'Infinity'::numeric as 無窮, '-Infinity'::float8 as 負無窮, 'NaN'::real as 單非數, "
        "date '2024-02-29' as 日, date '0044-03-15 BC' as 紀元前, 'infinity'::date as 無盡日, "
        "timestamp '2024-02-29 12:34:56.5' as 時刻, timestamp '1999-12-31 23:59:59.000001' as 前一刻, "
        "'-infinity'::timestamp as 無始 "
        "from 客戶 where 代號 >= ? order by 代號";
    db::Connection c;
    const RowArray text = c.select(sql, {"A"});
    // The session learns once that citext is a text.
    c.select(sql, {"A"}, db::ValuesAs::Binary);
    qint64 before = db::statementsSent();
    const RowArray binary = c.select(sql, {"A"}, db::ValuesAs::Binary);
    EXPECT_EQ(db::statementsSent() - before, 1);
    const db::server::Rows rows = db::server::readAll(c, sql, {"A"}, db::server::pq::Format::Binary);
    EXPECT_TRUE(rows.readable());
    CellRows cells(rows.names());
    db::server::take(rows, 0, -1, nullptr, &cells);
    ASSERT_EQ(binary.columns, text.columns);
    ASSERT_EQ(text.rowCount(), 3);
    ASSERT_EQ(binary.rowCount(), 3);
    ASSERT_EQ(cells.rowCount(), 3);
    EXPECT_EQ(binary(binary.columnIndex("圖"), 0).toByteArray(), picture);
    for (int col = 0; col < text.columnCount(); ++col) {
        SCOPED_TRACE(text.columns.at(col).toStdString());
        for (int row = 0; row < 3; ++row) {
            const QVariant &want = text(col, row);
            EXPECT_TRUE(sameRead(binary(col, row), want))
                << row << ": " << binary(col, row).toString().toStdString() << " / " << want.toString().toStdString();
            EXPECT_TRUE(sameRead(cells.value(row, col), want)) << row;
        }
    }

    const QString other = "select 代號, interval '1 day' as 間隔 from 客戶 order by 代號";
    const RowArray otherText = c.select(other);
    before = db::statementsSent();
    const RowArray otherBinary = c.select(other, {}, db::ValuesAs::Binary);
    EXPECT_EQ(db::statementsSent() - before, 2);
    ASSERT_EQ(otherBinary.rowCount(), 3);
    EXPECT_EQ(otherBinary(1, 0).toString(), otherText(1, 0).toString());
}

// A statement with values is one round trip, inside a save too; a write
// whose refusal the save handles sends its savepoint, itself and the
// release together, and when refused (a duplicate key, a statement the
// server cannot take) is undone alone.
TEST_F(ServerTest, AStatementIsOneRoundTripAndARefusedWriteTheSaveHandlesIsUndoneAlone)
{
    const QString insert = "insert into 客戶 (代號, 金額, 次數) values (?, ?, ?)";
    qint64 before = db::statementsSent();
    db::execute(insert, {"A", 1.5, 1});
    EXPECT_LE(db::statementsSent() - before, 1);
    before = db::statementsSent();
    EXPECT_EQ(db::select("select 代號 from 客戶 where 次數 = ?", {1}).rowCount(), 1);
    EXPECT_LE(db::statementsSent() - before, 1);
    // The first empty text of a statement asks which values take no text
    // (and, once a session, whether a key's case-blind text is text).
    db::execute("update 客戶 set 名稱 = ? where 代號 = ?", {"", "A"});
    before = db::statementsSent();
    db::execute(insert, {"B", "", 2});
    EXPECT_LE(db::statementsSent() - before, 3);
    before = db::statementsSent();
    db::execute(insert, {"C", "", 3});
    EXPECT_LE(db::statementsSent() - before, 1);
    {
        db::Connection c;
        db::Transaction t(c);
        before = db::statementsSent();
        EXPECT_EQ(c.execute(insert, {"D", 4, 4}), 1);
        EXPECT_LE(db::statementsSent() - before, 1) << "no savepoint for a write nobody catches";
        before = db::statementsSent();
        try {
            c.execute(insert, {"d", 5, 5}, db::Refusal::Handled);
            ADD_FAILURE() << "a duplicate key taken";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.isDuplicateKey()) << e.text().toStdString();
        }
        EXPECT_LE(db::statementsSent() - before, 4) << "savepoint, insert and release; the undoing";
        // Refused while its values' types are learned.
        EXPECT_THROW(c.execute("insert into 客戶 (代號, nosuch) values (?, ?)", {"E", ""}, db::Refusal::Handled),
                     DbError);
        EXPECT_EQ(c.execute("update 客戶 set 次數 = ? where 代號 in (?, ?)", {"", "A", "D"}), 2);
        EXPECT_EQ(c.scalar("select count(*) from 客戶").toInt(), 4);
        t.commit();
    }
    const RowArray rows = db::select("select 代號, 金額, 次數 from 客戶 order by 代號");
    ASSERT_EQ(rows.rowCount(), 4);
    EXPECT_TRUE(rows(1, 1).isNull()) << "an empty text in a number column";
    EXPECT_TRUE(rows(2, 0).isNull());
    EXPECT_EQ(rows(2, 2).toLongLong(), 3);
    EXPECT_EQ(rows(0, 3).toString(), "D");
}

TEST_F(ServerTest, WritersTakeTurnsAndReadersNeverWait)
{
    db::Connection c;
    db::Transaction t(c);
    c.execute("insert into 客戶 (代號, 次數) values ('N1', 1)");
    int seen = -1;
    std::atomic<bool> read{false};
    std::atomic<bool> written{false};
    std::exception_ptr failure;
    std::thread other([&] {
        try {
            // Read while the first writer holds its transaction: no wait.
            seen = db::scalar("select count(*) from 客戶").toInt();
            read = true;
            db::Connection c2;
            db::Transaction t2(c2);
            // The greatest number + 1, as the stores number: the first
            // writer's row is seen once it is committed.
            const int next = c2.scalar("select coalesce(max(次數), 0) + 1 from 客戶").toInt();
            c2.execute("insert into 客戶 (代號, 次數) values (?, ?)", {QStringLiteral("N%1").arg(next), next});
            t2.commit();
            written = true;
        } catch (...) {
            failure = std::current_exception();
            read = true;
        }
        db::closeIdleConnections();
    });
    // The reader finished while the first writer still holds the lock.
    while (!read)
        QThread::yieldCurrentThread();
    // The second writer is seen waiting for the lock, and has written
    // nothing: it waits until the first one commits.
    int waiting = 0;
    for (int i = 0; i < 2000 && waiting == 0 && !failure; ++i) {
        asAnotherProgram([&] {
            waiting = db::scalar("select count(*) from pg_stat_activity where datname = current_database() "
                                 "and wait_event_type = 'Lock' and wait_event = 'advisory'")
                          .toInt();
        });
        if (waiting == 0)
            QThread::msleep(5);
    }
    EXPECT_EQ(waiting, 1) << "the second writer did not wait";
    EXPECT_FALSE(written);
    t.commit();
    other.join();
    if (failure)
        std::rethrow_exception(failure);
    EXPECT_EQ(seen, 0) << "the reader saw the first writer's uncommitted row";
    EXPECT_EQ(db::scalar("select string_agg(代號::text, ',' order by 代號) from 客戶").toString(), "N1,N2");
}

TEST_F(ServerTest, AWriterThatWaitsTooLongIsToldInTheProgramsWordsAndHoldsNothing)
{
    db::Connection c;
    db::Transaction t(c);
    asAnotherProgram([] {
        db::Connection c2;
        c2.execute("set lock_timeout = 200");
        try {
            db::Transaction t2(c2);
            ADD_FAILURE() << "the second writer did not wait for the first";
        } catch (const DbError &e) {
            EXPECT_EQ(e.text(), db::busyText());
            EXPECT_EQ(e.nativeCode() & 0xff, 5);
        }
        EXPECT_EQ(c2.scalar("select count(*) from pg_locks where locktype = 'advisory' and pid = pg_backend_pid()")
                      .toInt(),
                  0);
        c2.execute("insert into 客戶 (代號) values ('outside a transaction')");
    });
    t.commit();
    EXPECT_EQ(db::scalar("select count(*) from 客戶").toInt(), 1);
}

// A deadlock or a serialization failure the server ends a statement with
// is said in the program's words by what the call is: a save saved
// nothing; a maintenance tool's work did not finish and the database stays
// as it was. Never the server's English.
TEST_F(ServerTest, AConflictTheServerEndsACallWithIsSaidInTheProgramsWords)
{
    const struct {
        const char *code;
        const char *tool;  // the maintenance the save is the work of; none: a clerk's save
        const char *said;
    } cases[] = {
        {"40P01", "", "資料庫伺服器中止了此次作業。此次作業未儲存任何資料, 請再試一次!"},
        {"40001", "資料清除", "資料庫伺服器中止了這項作業,「資料清除」未完成, 資料庫的資料維持原狀。請再執行一次「資料清除」!"},
        {"40P01", "資料轉檔", "「資料轉檔」未完成, 資料庫的資料維持原狀。"},
    };
    db::execute("insert into 客戶 (代號) values ('A')");
    for (const auto &k : cases) {
        SCOPED_TRACE(k.code);
        db::execute(QStringLiteral("create or replace function 本店_衝突() returns trigger language plpgsql as "
                                   "$$ begin raise exception 'deadlock detected' using errcode = '%1'; end $$")
                        .arg(QLatin1String(k.code)));
        db::execute("create or replace trigger 本店_衝突 before update on 客戶 for each row execute function 本店_衝突()");
        std::optional<db::MaintenanceMark> mark;
        if (*k.tool)
            mark.emplace(QString::fromUtf8(k.tool));
        try {
            db::Connection c;
            db::Transaction t(c);
            c.execute("update 客戶 set 次數 = 次數 + 1");
            t.commit();
            ADD_FAILURE() << "the update went through";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.text().startsWith("與另一部電腦的作業相衝突")) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(k.said))) << e.text().toStdString();
            EXPECT_FALSE(e.text().contains("deadlock")) << e.text().toStdString();
        }
    }
    EXPECT_EQ(db::scalar("select 次數 from 客戶").toInt(), 0);
}

// A save's time-out is the save's own: the session gives its reads none,
// and keeps whatever the setting gives.
TEST_F(ServerTest, ASessionsReadsWaitWithoutASavesTimeOutBesideTheOptionsItsSettingGives)
{
    const db::DatabaseChoice given = db::currentDatabase();
    struct Case {
        QString options;         // added to the setting
        QByteArray environment;  // PGOPTIONS (null: unset)
        const char *statementTimeout;
    };
    const Case cases[] = {
        {QString(), QByteArray(), "0"},
        {QStringLiteral(" options='-c statement_timeout=4321'"), QByteArray(), "4321ms"},
        {QString(), QByteArray("-c statement_timeout=1234"), "1234ms"},
    };
    for (const Case &c : cases) {
        ScopedVariable variable("PGOPTIONS", c.environment);
        db::useDatabase({db::Engine::Server, given.file, given.conninfo + c.options});
        EXPECT_EQ(db::scalar("show lock_timeout").toString(), "0") << c.options.toStdString();
        EXPECT_EQ(db::scalar("show statement_timeout").toString(), c.statementTimeout) << c.options.toStdString();
    }
    db::useDatabase(given);
}

TEST_F(ServerTest, AStatementSentAheadIsDroppedUnreadAndNeverSentOverAnOpenConnection)
{
    db::execute("insert into 客戶 (代號) values ('A')");
    // Its answer, even an error, is left behind by the next action.
    db::sendUnanswered("select 1/0");
    EXPECT_EQ(db::scalar("select count(*) from 客戶").toInt(), 1);
    db::sendUnanswered("select 代號 from 客戶");
    EXPECT_EQ(db::scalar("select 代號 from 客戶").toString(), "A");
    {
        db::Connection c;
        const qint64 sent = db::statementsSent();
        db::sendUnanswered("select 1");
        EXPECT_EQ(db::statementsSent(), sent);
        EXPECT_EQ(c.scalar("select count(*) from 客戶").toInt(), 1);
    }
}

TEST_F(ServerTest, TheConnectionWorkPreparedOnAnotherThreadOpenedBecomesTheThreadsOwn)
{
    db::closeIdleConnections();
    int worker = 0;
    db::prepareAhead([&worker] {
        worker = db::scalar("select pg_backend_pid()").toInt();
        db::sendUnanswered("select 代號 from 客戶");
    });
    EXPECT_EQ(db::scalar("select pg_backend_pid()").toInt(), worker);
    EXPECT_NE(worker, 0);
    db::prepareAhead([] { db::execute("insert into missing (x) values (1)"); });
    EXPECT_THROW(db::waitForPrepared(), DbError);
    EXPECT_EQ(db::scalar("select count(*) from 客戶").toInt(), 0);
}

// The session the work opened reaches the thread that asked as it stood,
// every field of it.
TEST_F(ServerTest, TheSessionHandedToTheThreadThatAskedIsTheWholeSession)
{
    db::closeIdleConnections();
    auto known = [](db::ServerSession &s) {
        s.aborted = true;
        s.xid = 42;
        s.nullWhenEmpty.insert(QStringLiteral("select ?"), {true});
        s.textTypes.insert(16385, true);
        s.unanswered = true;
        s.idleBoundMs = 1234;
    };
    db::ServerSession expected;
    db::prepareAhead([&] {
        db::scalar("select 1");
        db::ServerSession &s = db::threadSession();
        known(s);
        expected.conninfo = s.conninfo;
        expected.name = s.name;
        expected.link.reset(s.link.get());
    });
    db::waitForPrepared();
    known(expected);
    const bool whole = db::threadSession() == expected;
    // The connection is the session's, not the copy's.
    static_cast<void>(expected.link.release());
    EXPECT_TRUE(whole);
    EXPECT_FALSE(db::threadSession().name.isEmpty());
    db::closeIdleConnections();
}

// The program's own schema: every table and view of a new file exists on a
// new server database with the same columns in the same order.
TEST(ServerSchema, TheWholeSchemaLoadsAsOnTheFile)
{
    if (!onServer())
        GTEST_SKIP() << "no server named: MAROVEL_DATABASE is unset";
    QMap<QString, QStringList> wanted;
    QTemporaryDir folder;
    {
        const QString file = QDir(folder.path()).filePath("file.db");
        db::ensureDatabase(file);
        db::Connection c(file);
        for (QSql::TableType type : {QSql::Tables, QSql::Views})
            for (const QString &name : c.handle().tables(type))
                wanted.insert(name, c.driver().columns(c, name));
    }
    ASSERT_GT(wanted.size(), 50);
    ServerDatabase server(folder.path());
    ASSERT_TRUE(db::ensureServerDatabase());
    db::Connection c;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        EXPECT_EQ(c.driver().columns(c, it.key()).join(",").toLower().toStdString(),
                  it.value().join(",").toLower().toStdString())
            << it.key().toStdString();
    EXPECT_FALSE(db::ensureServerDatabase());
}

} // namespace
