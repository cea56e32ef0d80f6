// A workstation's connection to the server going away: ended by the server
// (a restart, an administrator), cut in the network, refused while the
// server is down, lost at the very commit of a save. A read costs nothing,
// a save says in the program's words what became of it. Run where
// MAROVEL_DATABASE names a server (tools/run-server-tests.sh).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <QProcess>
#include <QRegularExpression>

#include <atomic>
#include <csignal>
#include <iostream>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <functional>
#include <optional>
#include <future>
#include <sched.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include <cstring>
#include <dlfcn.h>
#include <netdb.h>

#include "platform/db/db.h"
#include "platform/db/lost_connection.h"
#include "platform/db/maintenance.h"
#include "platform/db/waits.h"
#include "platform/db/server/connect.h"
#include "platform/db/server/driver.h"
#include "platform/db/server/libpq.h"
#include "platform/db/db_error.h"
#include "tests/support/held_turn.h"
#include "tests/support/pulled_cable.h"
#include "tests/support/support.h"
#include "tests/support/tcp_proxy.h"
#include "tests/support/test_child.h"
#include "tests/support/wait_recorder.h"

namespace {

// While set, looking up the name "localhost" takes seconds, as with a name
// server that does not answer; and then, where the resolver gives up on
// it too, fails as the resolver does.
std::atomic<bool> g_nameServerSilent{false};
std::atomic<bool> g_resolverGivesUp{false};

} // namespace

extern "C" int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints,
                           struct addrinfo **res)
{
    using System = int (*)(const char *, const char *, const struct addrinfo *, struct addrinfo **);
    static const System system = reinterpret_cast<System>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    if (g_nameServerSilent && node && std::strcmp(node, "localhost") == 0) {
        std::this_thread::sleep_for(std::chrono::seconds(4));
        if (g_resolverGivesUp)
            return EAI_AGAIN;
    }
    return system(node, service, hints, res);
}

namespace {

const char *const kScript = R"(
CREATE TABLE 客戶 (代號 TEXT COLLATE NOCASE NOT NULL PRIMARY KEY, 名稱 TEXT COLLATE NOCASE DEFAULT '',
  次數 INTEGER DEFAULT 0);
)";

// What a save on another thread (another workstation) left: done, or the
// error it met.
struct Outcome {
    std::atomic<bool> finished{false};
    bool saved = false;
    std::optional<DbError> error;
};

struct ServerConnection : ::testing::Test {
    QTemporaryDir folder;
    std::unique_ptr<ServerDatabase> server;
    void SetUp() override
    {
        if (!onServer())
            GTEST_SKIP() << "no server named: MAROVEL_DATABASE is unset";
        server = std::make_unique<ServerDatabase>(folder.path());
        ASSERT_TRUE(db::ensureServerDatabase(QString::fromUtf8(kScript)));
    }
    void TearDown() override
    {
        db::closeIdleConnections();
        server.reset();
    }

    // The program's connections go through `proxy` from now on.
    void throughProxy(const TcpProxy &proxy)
    {
        db::DatabaseChoice choice = db::currentDatabase();
        choice.conninfo = proxy.conninfo();
        db::useDatabase(choice);
    }

    static int count(const char *where = "1=1")
    {
        int n = -1;
        asAnotherProgram([&] { n = db::scalar(QStringLiteral("select count(*) from 客戶 where ") + where).toInt(); });
        return n;
    }

    // How long another workstation's save of customer B1 took; -1 if it
    // failed.
    static qint64 anotherWorkstationSaves()
    {
        qint64 ms = -1;
        asAnotherProgram([&] {
            QElapsedTimer clock;
            clock.start();
            db::Connection c;
            db::Transaction t(c);
            c.execute("insert into 客戶 (代號) values ('B1')");
            t.commit();
            ms = clock.elapsed();
        });
        return ms;
    }

    // Ends every other session on this test's database, as a server restart
    // or an administrator would.
    static void endOtherSessions()
    {
        asAnotherProgram([] {
            db::scalar("select count(pg_terminate_backend(pid)) from pg_stat_activity "
                       "where datname = current_database() and pid <> pg_backend_pid()");
        });
    }

    // Waits until a session of this database is in the state `where` names
    // (a condition on pg_stat_activity); its pid.
    static int sessionWhere(const char *where)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            int pid = 0;
            asAnotherProgram([&] {
                pid = db::scalar(QStringLiteral("select pid from pg_stat_activity where datname = current_database() "
                                                "and pid <> pg_backend_pid() and ")
                                 + where)
                          .toInt();
            });
            if (pid != 0)
                return pid;
            QThread::msleep(20);
        }
        ADD_FAILURE() << "no session came to " << where;
        return 0;
    }

    // A save of one customer on another thread, whose commit waits (a
    // deferred trigger sleeping) so that the connection can be cut right
    // at it.
    std::thread saveThatWaitsAtCommit(Outcome &o, const char *code)
    {
        db::execute("create or replace function 慢() returns trigger language plpgsql as "
                    "$$ begin perform pg_sleep(1.5); return null; end $$");
        db::execute("create constraint trigger 客戶_慢 after insert on 客戶 deferrable initially deferred "
                    "for each row execute function 慢()");
        return std::thread([&o, code] {
            try {
                db::Connection c;
                db::Transaction t(c);
                // Inside a savepoint, as a save that handles a refusal writes.
                c.execute("insert into 客戶 (代號) values (?)", {QString::fromUtf8(code)}, db::Refusal::Handled);
                db::recordWritten(QStringLiteral("客戶"), QString::fromUtf8(code));
                t.commit();
                o.saved = true;
            } catch (const DbError &e) {
                o.error = e;
            }
            db::closeIdleConnections();
            o.finished = true;
        });
    }
};

TEST_F(ServerConnection, AnActionAfterTheServerEndedTheConnectionGoesOnANewOneUnnoticed)
{
    ASSERT_EQ(db::scalar("select count(*) from 客戶").toInt(), 0);
    const int first = db::scalar("select pg_backend_pid()").toInt();
    {
        db::Cursor opened("select 代號 from 客戶");  // a reader connection kept for the next list
    }
    // Ended between actions (a restart, an administrator): a read, a list
    // and a save each go on as if nothing happened.
    endOtherSessions();
    EXPECT_EQ(db::scalar("select count(*) from 客戶").toInt(), 0);
    EXPECT_NE(db::scalar("select pg_backend_pid()").toInt(), first);
    endOtherSessions();
    {
        db::Cursor list("select 代號 from 客戶");
        EXPECT_EQ(list.next(-1).rowCount(), 0);
    }
    endOtherSessions();
    {
        db::Connection c;
        db::Transaction t(c);
        c.execute("insert into 客戶 (代號) values ('R1')");
        t.commit();
    }
    EXPECT_EQ(count("代號 = 'R1'"), 1);

    // Cut in the network without a word from the server (the server's
    // computer restarted): the same.
    TcpProxy proxy(db::currentDatabase().conninfo);
    throughProxy(proxy);
    EXPECT_EQ(db::scalar("select count(*) from 客戶").toInt(), 1);
    proxy.cutAll();
    EXPECT_EQ(db::scalar("select count(*) from 客戶").toInt(), 1);
    proxy.cutAll();
    db::execute("insert into 客戶 (代號) values ('R2')");
    EXPECT_EQ(count(), 2);
}

TEST_F(ServerConnection, ASaveLostHalfWaySaysNothingWasSavedAndKeepsTheServersTextForTheLog)
{
    const int first = db::scalar("select pg_backend_pid()").toInt();
    {
        db::Connection c;
        db::Transaction t(c);
        c.execute("insert into 客戶 (代號) values ('L1')");
        asAnotherProgram([first] { db::scalar("select pg_terminate_backend(?)", {first}); });
        try {
            c.execute("insert into 客戶 (代號) values ('L2')");
            t.commit();
            FAIL() << "the save went on without its connection";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.isConnectionLost());
            EXPECT_TRUE(e.text().startsWith(db::connectionLostText())) << e.text().toStdString();
            EXPECT_FALSE(e.text().contains("伺服器訊息")) << e.text().toStdString();
            EXPECT_TRUE(e.serverText().contains("terminating connection")) << e.serverText().toStdString();
        }
        // The rest of the save fails alike; nothing of it goes to a new
        // connection half-way.
        EXPECT_THROW(c.execute("insert into 客戶 (代號) values ('L3')"), DbError);
    }
    EXPECT_EQ(count(), 0);
    db::execute("insert into 客戶 (代號) values ('L4')");
    EXPECT_EQ(count(), 1);
}

// Whether a statement runs again once its connection is lost is decided by
// how it was called: a read runs once more, silently, whatever its text; a
// single write outside a transaction never does (the server may have made
// it before the connection went), and says the change may be stored.
TEST_F(ServerConnection, ALostReadRunsAgainAndALostSingleWriteNeverDoes)
{
    TcpProxy proxy(db::currentDatabase().conninfo);
    throughProxy(proxy);
    db::execute("insert into 客戶 (代號, 名稱) values ('R1', 'insert into')");
    // A read whose text reads like a write.
    proxy.cutAll();
    EXPECT_EQ(db::scalar("select count(*) from 客戶 where 名稱 = 'insert into'").toInt(), 1);

    // The write is made, then its connection is cut before the answer.
    std::thread cut([&] {
        QThread::msleep(400);
        proxy.cutAll();
    });
    std::optional<DbError> error;
    try {
        db::execute("insert into 客戶 (代號) select 'W1' from pg_sleep(1.2)");
    } catch (const DbError &e) {
        error = e;
    }
    cut.join();
    ASSERT_TRUE(error.has_value()) << "a write whose answer never came was reported done";
    EXPECT_EQ(error->nativeCode(), DbError::kOutcomeUnknown);
    EXPECT_TRUE(error->text().startsWith("與資料庫的連線中斷, 無法確定")) << error->text().toStdString();
    QThread::msleep(1500);
    EXPECT_EQ(count("代號 = 'W1'"), 1) << "the write was sent again";
}

TEST_F(ServerConnection, AServerThatCannotBeReachedIsToldInTheProgramsWordsUntilItIsBack)
{
    TcpProxy proxy(db::currentDatabase().conninfo);
    throughProxy(proxy);
    EXPECT_EQ(db::scalar("select count(*) from 客戶").toInt(), 0);
    proxy.refuse(true);
    proxy.cutAll();
    // A read (a move, a look-up, a list) says the data could not be read; a
    // save, a write of its own, that nothing was saved.
    const struct {
        std::function<void()> action;
        const char *says, *never;
    } actions[] = {
        {[] { db::scalar("select count(*) from 客戶"); }, "資料未能讀取", "儲存"},
        {[] {
             db::Connection c;
             c.select("select * from 客戶 where 代號 = ?", {QStringLiteral("A1")});
         },
         "資料未能讀取", "儲存"},
        {[] {
             db::Connection c;
             db::Transaction t(c);
             c.execute("insert into 客戶 (代號) values ('D1')");
             t.commit();
         },
         "未儲存任何資料", "未能讀取"},
        {[] { db::execute("insert into 客戶 (代號) values ('D1')"); }, "未儲存任何資料", "未能讀取"},
    };
    for (const auto &a : actions) {
        try {
            a.action();
            ADD_FAILURE() << "the server was reached";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.isConnectionLost());
            EXPECT_TRUE(e.text().startsWith("無法連線到資料庫伺服器")) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(a.says))) << e.text().toStdString();
            EXPECT_FALSE(e.text().contains(QString::fromUtf8(a.never))) << e.text().toStdString();
            EXPECT_FALSE(e.text().contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << e.text().toStdString();
        }
    }
    proxy.refuse(false);
    db::execute("insert into 客戶 (代號) values ('D2')");
    EXPECT_EQ(count(), 1);
}

// A save, a write of its own and a read, each on a workstation whose cable
// is pulled as the call goes out (the connection's own bounds cut short):
// each says in the program's words alone what became of it, the driver's
// English kept for the log.
TEST_F(ServerConnection, ACallOverAPulledCableSaysWhatBecameOfItInTheProgramsWordsAlone)
{
    const db::DatabaseChoice direct = db::currentDatabase();
    const struct {
        const char *call;
        std::function<void()> action;
        const char *says;
    } calls[] = {
        {"a save",
         [] {
             db::Connection c;
             db::Transaction t(c);
             c.execute("insert into 客戶 (代號) values ('P1')");
             t.commit();
         },
         "與資料庫的連線中斷, 此次作業未完成, 未儲存任何資料。"},
        {"a write of its own", [] { db::execute("insert into 客戶 (代號) values ('P2')"); },
         "與資料庫的連線中斷, 無法確定這項作業是否已寫入資料庫。"},
        {"a read", [] { db::scalar("select count(*) from 客戶"); }, "資料未能讀取。"},
    };
    for (const auto &call : calls) {
        PulledCable cable;
        if (!cable.ready())
            GTEST_SKIP() << "a network namespace of its own takes root and iproute2";
        TcpProxy proxy(direct.conninfo, cable.hostAddress());
        const CallOverAPulledCable done = callOverAPulledCable(
            cable, proxy.conninfo() + QStringLiteral(" tcp_user_timeout=1500 connect_timeout=2"), call.action);
        ASSERT_TRUE(done.joined) << call.call;
        ASSERT_TRUE(done.error.has_value()) << call.call << " went through a pulled cable";
        const QString text = done.error->text();
        EXPECT_TRUE(text.contains(QString::fromUtf8(call.says))) << call.call << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
            << call.call << " said the driver's words: " << text.toStdString();
    }
    EXPECT_EQ(count("代號 like 'P%'"), 0);
}

// What the driver says of a refused connection, in the program's words with
// the server named as the setting names it, or as the one host of several
// that answered and refused (~/.pgpass is matched against that host alone);
// the server's report follows where it refuses the setting, never where the
// network failed.
TEST(ServerConnectionWords, ARefusedConnectionNamesTheServerAsTheSettingDoes)
{
    const struct {
        const char *conninfo, *driver, *starts;
        bool report;
        const char *answeredBy = "";
    } cases[] = {
        {"host=office dbname=marovel", "fe_sendauth: no password supplied",
         "資料庫伺服器「office」要求密碼, 但找不到這部電腦連線到「office」的密碼。", true},
        {"host=/run/postgresql dbname=marovel", "fe_sendauth: no password supplied",
         "本機的資料庫伺服器要求密碼, 但找不到這部電腦連線到本機的密碼。", true},
        {"host=office user=clerk", "FATAL:  password authentication failed for user \"clerk\"",
         "資料庫伺服器「office」不接受使用者「clerk」的密碼", true},
        {"host=office", "FATAL:  no pg_hba.conf entry for host", "資料庫伺服器「office」不允許這部電腦", true},
        {"host=", "FATAL:  database \"marovel\" does not exist", "本機的資料庫伺服器上找不到", true},
        {"host=10.0.0.5", "Connection refused", "無法連線到資料庫伺服器「10.0.0.5」, 此次作業未執行, 未儲存任何資料。",
         false},
        {"host=10.0.0.5", "connection to server at \"10.0.0.5\", port 5432 failed: Connection timed out",
         "無法連線到資料庫伺服器「10.0.0.5」", false},
        {"host=shop-pc2,shop-pc dbname=marovel", "fe_sendauth: no password supplied",
         "資料庫伺服器「shop-pc2」要求密碼, 但找不到這部電腦連線到「shop-pc2」的密碼。", true, "shop-pc2"},
        {"host=shop-pc2,shop-pc user=clerk", "FATAL:  password authentication failed for user \"clerk\"",
         "資料庫伺服器「shop-pc」不接受使用者「clerk」的密碼", true, "shop-pc"},
        {"host=shop-pc2,shop-pc", "Connection refused", "無法連線到資料庫伺服器「shop-pc2,shop-pc」", false, "shop-pc"},
    };
    for (const auto &c : cases) {
        const QString text = db::connectFailureText(QString::fromUtf8(c.conninfo), QString::fromUtf8(c.driver),
                                                    db::Call::Write, false, QString::fromUtf8(c.answeredBy));
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.starts))) << text.toStdString();
        EXPECT_EQ(text.contains("\n\n伺服器訊息: "), c.report) << text.toStdString();
    }
    EXPECT_TRUE(db::connectFailureText("host=10.0.0.5", "Connection refused", db::Call::Read)
                    .startsWith("無法連線到資料庫伺服器「10.0.0.5」, 資料未能讀取。"));
}

// The environment variables a test sets, put back as they were after it.
struct Variables {
    std::vector<std::pair<const char *, std::optional<QByteArray>>> was;
    void set(const char *name, const char *value)
    {
        was.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        value ? qputenv(name, value) : qunsetenv(name);
    }
    ~Variables()
    {
        for (auto it = was.rbegin(); it != was.rend(); ++it)
            it->second ? qputenv(it->first, *it->second) : qunsetenv(it->first);
    }
};

// A setting that names a service of pg_service.conf: the server and user
// are named as libpq takes them, the setting's own first, then the
// service's section, then the environment (PGHOST, PGUSER). A refused
// password is said where it came from (the service's section, PGPASSWORD,
// else the password file, PGPASSFILE's where it names one), never itself;
// a missing one names the password file and where the host it must match
// was written.
TEST(ServerConnectionWords, AServiceNamesTheServerItsSectionNames)
{
    QTemporaryDir home;
    QFile file(home.filePath("pg_service.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# the shop's server\n[shop]\nhost=shop-pc\nuser=clerk\nhost=other\ndbname=marovel\n"
               "[local]\ndbname=marovel\n[pass]\nhost=shop-pc\nuser=clerk\npassword=secret1\n[blank]\nhost=shop-pc\n"
               "password=\n[shop]\nhost=later\n");
    file.close();
    const QString section = QDir::toNativeSeparators(file.fileName()) + " 的 [%1] 區段";
    const char *refused = "FATAL:  password authentication failed for user \"clerk\"";
    const char *none = "fe_sendauth: no password supplied";
    const struct {
        const char *conninfo, *pgservice, *pghost, *driver, *starts;
        const char *pgpassword = nullptr, *pgpassfile = nullptr;
        QString says = {};  // also somewhere in the text
    } cases[] = {
        {"service=shop", nullptr, nullptr, "Connection refused", "無法連線到資料庫伺服器「shop-pc」, 此次作業未執行"},
        {"service=shop", nullptr, "backroom", "Connection refused", "無法連線到資料庫伺服器「shop-pc」"},
        {"service='shop' host=office", nullptr, nullptr, "Connection refused", "無法連線到資料庫伺服器「office」"},
        {"dbname=marovel", "shop", "/run/postgresql", "Connection refused", "無法連線到資料庫伺服器「shop-pc」"},
        {"service=local", nullptr, nullptr, "Connection refused", "無法連線到本機的資料庫伺服器"},
        {"service=local", nullptr, "backroom", "Connection refused", "無法連線到資料庫伺服器「backroom」"},
        {"service=shop", nullptr, nullptr, refused, "資料庫伺服器「shop-pc」不接受使用者「clerk」的密碼 (~/.pgpass 中的密碼有誤)"},
        {"service=shop user=boss", nullptr, nullptr, "FATAL:  password authentication failed for user \"boss\"",
         "資料庫伺服器「shop-pc」不接受使用者「boss」的密碼"},
        {"service=pass", nullptr, nullptr, refused, "資料庫伺服器「shop-pc」不接受使用者「clerk」的密碼", "env-secret", nullptr,
         "(" + section.arg("pass") + "中的密碼有誤)"},
        {"service=shop", nullptr, nullptr, refused, "資料庫伺服器「shop-pc」", "env-secret", nullptr,
         "(環境變數 PGPASSWORD 中的密碼有誤)"},
        {"service=blank", nullptr, nullptr, refused, "資料庫伺服器「shop-pc」", "env-secret", "/srv/marovel/pass",
         "(環境變數 PGPASSFILE 所指定的密碼檔 /srv/marovel/pass 中的密碼有誤)"},
        {"service=shop", nullptr, nullptr, refused, "資料庫伺服器「shop-pc」", "", nullptr, "(~/.pgpass 中的密碼有誤)"},
        {"service=shop", nullptr, nullptr, none, "資料庫伺服器「shop-pc」要求密碼", nullptr, nullptr,
         "密碼應寫在 ~/.pgpass 中, 其主機名稱須與 " + section.arg("shop") + "所寫的完全相同。"},
        {"service=shop host=office", nullptr, "backroom", none, "資料庫伺服器「office」要求密碼", nullptr, nullptr,
         "其主機名稱須與 Marovel.conf 所寫的完全相同。"},
        {"service=local", nullptr, "backroom", none, "資料庫伺服器「backroom」要求密碼", nullptr, "/srv/marovel/pass",
         "密碼應寫在 環境變數 PGPASSFILE 所指定的密碼檔 /srv/marovel/pass 中, 其主機名稱須與 環境變數 PGHOST "
         "所寫的完全相同。"},
        {"service=local", nullptr, nullptr, none, "本機的資料庫伺服器要求密碼", nullptr, nullptr, "其主機名稱須寫成 localhost。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.conninfo) + " PGHOST=" + (c.pghost ? c.pghost : "(unset)")
                     + " PGPASSWORD=" + (c.pgpassword ? c.pgpassword : "(unset)"));
        Variables env;
        env.set("PGSERVICEFILE", file.fileName().toLocal8Bit().constData());
        env.set("PGSERVICE", c.pgservice);
        env.set("PGHOST", c.pghost);
        env.set("PGUSER", "postgres");
        env.set("PGPASSWORD", c.pgpassword);
        env.set("PGPASSFILE", c.pgpassfile);
        const QString text = db::connectFailureText(QString::fromUtf8(c.conninfo), QString::fromUtf8(c.driver),
                                                    db::Call::Write);
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.starts))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
        EXPECT_FALSE(text.contains("secret")) << text.toStdString();
    }
}

// The setting names a service whose section names a server that does not
// answer: the message names that server, not this computer's.
TEST_F(ServerConnection, AServerAServiceNamesIsNamedWhenItCannotBeReached)
{
    // A port nothing listens on.
    const int socketFd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(socketFd, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const int port = ntohs(address.sin_port);
    ::close(socketFd);

    QTemporaryDir home;
    QFile file(home.filePath("pg_service.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[shop]\nhost=127.0.0.1\nport=%1\ndbname=%2\n").arg(port).arg(server->name()).toUtf8());
    file.close();
    Variables env;
    env.set("PGSERVICEFILE", file.fileName().toLocal8Bit().constData());
    env.set("PGHOST", nullptr);
    const db::DatabaseChoice before = db::currentDatabase();
    db::DatabaseChoice choice = before;
    choice.conninfo = QStringLiteral("service=shop");
    db::useDatabase(choice);
    try {
        db::scalar("select count(*) from 客戶");
        ADD_FAILURE() << "a server answered on port " << port;
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().startsWith("無法連線到資料庫伺服器「127.0.0.1」, 資料未能讀取。")) << e.text().toStdString();
    }
    db::useDatabase(before);
}

// A value libpq refuses as malformed only as it connects, written in a
// section of pg_service.conf or given by the environment, is the setting's
// fault, said as Marovel.conf's own is and naming where it stands, never
// as a server that cannot be reached; the section's password shows
// nowhere.
TEST_F(ServerConnection, AValueLibpqRefusesIsTheSettingsFaultWhereverItStands)
{
    struct Variable {
        const char *name;
        bool was = qEnvironmentVariableIsSet(name);
        QByteArray value = qgetenv(name);
        ~Variable() { was ? qputenv(name, value) : qunsetenv(name); }
    } serviceFile{"PGSERVICEFILE"}, port{"PGPORT"}, setting{db::kDatabaseVariable};
    QTemporaryDir home;
    const QString file = home.filePath("pg_service.conf");
    qputenv("PGSERVICEFILE", file.toLocal8Bit());
    QFile conf(home.filePath(db::kDatabaseSettingsFile));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("database=postgresql://shop-pc:70000/marovel\n");
    conf.close();
    qunsetenv(db::kDatabaseVariable);
    QString confWords;
    try {
        db::chooseDatabase(home.path());
    } catch (const DbError &e) {
        confWords = e.text();
    }
    const QString portWords = QStringLiteral("資料庫設定錯誤: 連接埠應為數字, 介於 1 到 65535 之間");
    ASSERT_EQ(confWords.toStdString(),
              (portWords + "\n設定位置: " + QDir::toNativeSeparators(conf.fileName())).toStdString());

    const QString section = QDir::toNativeSeparators(file) + " 的 [shop] 區段";
    const struct {
        const char *lines;     // of the section, after its database
        const char *variable;  // PGPORT, where set
        QString says;
    } cases[] = {
        {"port=0", nullptr, portWords + "\n設定位置: " + section},
        {"port=70000", nullptr, portWords + "\n設定位置: " + section},
        {"port=abc", nullptr, portWords + "\n設定位置: " + section},
        {"", "abc", portWords + "\n設定位置: 環境變數 PGPORT"},
        {"sslmode=always", nullptr, "資料庫設定錯誤: 「sslmode」的值無法使用\n設定位置: " + section},
        {"connect_timeout=soon", nullptr, "資料庫設定錯誤: 「connect_timeout」的值應為整數\n設定位置: " + section},
        {"prot=5432", nullptr,
         "資料庫設定錯誤: 服務設定檔 (pg_service.conf) 的寫法有誤, 應寫成「名稱=值」, 名稱須為資料庫連線的設定項目\n設定位置: "
             + QDir::toNativeSeparators(file) + " 的第 4 行"},
    };
    const db::DatabaseChoice before = db::currentDatabase();
    for (const auto &c : cases) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[shop]\ndbname=%1\npassword=secret\n%2\n").arg(server->name(), c.lines).toUtf8());
        f.close();
        c.variable ? qputenv("PGPORT", c.variable) : port.was ? qputenv("PGPORT", port.value) : qunsetenv("PGPORT");
        db::DatabaseChoice choice = before;
        choice.conninfo = QStringLiteral("service='shop'");
        choice.place = QDir::toNativeSeparators(conf.fileName());
        db::useDatabase(choice);
        try {
            db::scalar("select count(*) from 客戶");
            ADD_FAILURE() << "connected with " << c.lines;
        } catch (const DbError &e) {
            EXPECT_TRUE(e.text().startsWith(c.says)) << c.lines << ": " << e.text().toStdString();
            EXPECT_TRUE(e.text().endsWith("資料未能讀取。")) << e.text().toStdString();
            EXPECT_FALSE(e.text().contains("secret")) << e.text().toStdString();
        }
    }
    db::useDatabase(before);
}

// A setting of two hosts where the one libpq reaches asks for a password
// this computer does not have: the message names that host alone, the one
// a ~/.pgpass line must name, whether the host before it refused the
// connection or the first host asked.
TEST_F(ServerConnection, ThePasswordAskedForIsNamedForTheHostThatAsked)
{
    if (qEnvironmentVariable("PGHOST") != QStringLiteral("localhost"))
        GTEST_SKIP() << "the server is not reached over TCP by a host name here";
    TcpProxy refusing(db::currentDatabase().conninfo);
    refusing.refuse(true);
    const QString port = qEnvironmentVariable("PGPORT", QStringLiteral("5432"));
    QTemporaryDir home;
    QFile noPasswords(home.filePath("pgpass"));
    ASSERT_TRUE(noPasswords.open(QIODevice::WriteOnly));
    noPasswords.close();
    noPasswords.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // No password from the environment nor a file, for this test only.
    struct Unset {
        const char *name;
        bool was = qEnvironmentVariableIsSet(name);
        QByteArray value = qgetenv(name);
        ~Unset() { was ? qputenv(name, value) : qunsetenv(name); }
    } password{"PGPASSWORD"}, passfile{"PGPASSFILE"};
    qunsetenv("PGPASSWORD");
    qputenv("PGPASSFILE", noPasswords.fileName().toLocal8Bit());
    const db::DatabaseChoice before = db::currentDatabase();
    const struct {
        QString hosts, ports, asked;
    } cases[] = {
        {QStringLiteral("127.0.0.1,localhost"), QStringLiteral("%1,%2").arg(refusing.port()).arg(port),
         QStringLiteral("localhost")},
        {QStringLiteral("127.0.0.1,localhost"), QStringLiteral("%1,%1").arg(port), QStringLiteral("127.0.0.1")},
    };
    for (const auto &c : cases) {
        db::DatabaseChoice choice = before;
        choice.conninfo += QStringLiteral(" host=%1 port=%2 sslmode=disable").arg(c.hosts, c.ports);
        db::useDatabase(choice);
        try {
            db::scalar("select count(*) from 客戶");
            ADD_FAILURE() << "connected without a password: " << c.hosts.toStdString();
        } catch (const DbError &e) {
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("資料庫伺服器「%1」要求密碼, 但找不到這部電腦連線到「%1」的密碼。資料未能讀取。")
                                                .arg(c.asked)))
                << c.hosts.toStdString() << ": " << e.text().toStdString();
        }
    }
    db::useDatabase(before);
}

// A statement libpq itself refuses, the server never asked (a connection
// busy with another, no state code), is said in the program's words by
// what the call is; libpq's English stays for the log.
TEST(ServerConnectionWords, AStatementLibpqRefusesIsSaidInTheProgramsWords)
{
    TempDataFolder folder;
    const QSqlError refusal(QStringLiteral("the server refused the statement"),
                            QStringLiteral("another command is already in progress"), QSqlError::StatementError);
    const DbError read = db::serverError(refusal, QStringLiteral("select 1"));
    EXPECT_EQ(read.text(), "無法向資料庫伺服器送出這次讀取, 資料未能讀取。請再試一次!");
    EXPECT_EQ(read.serverText(), "another command is already in progress");
    const DbError save = [&] {
        const db::WaitScope write(db::WaitScope::Write);
        return db::serverError(refusal, QStringLiteral("insert into 客戶 (代號) values (?)"));
    }();
    EXPECT_EQ(save.text(), "無法向資料庫伺服器送出這項作業, 此次作業未執行, 未儲存任何資料。請再試一次!");
}

TEST_F(ServerConnection, ACommitCutBeforeTheServerCommittedSaysNothingWasSaved)
{
    Outcome o;
    std::thread save = saveThatWaitsAtCommit(o, "A1");
    const int pid = sessionWhere("wait_event = 'PgSleep'");
    asAnotherProgram([pid] { db::scalar("select pg_terminate_backend(?)", {pid}); });
    save.join();
    ASSERT_TRUE(o.error.has_value());
    EXPECT_FALSE(o.saved);
    EXPECT_EQ(o.error->nativeCode(), DbError::kConnectionLost);
    EXPECT_TRUE(o.error->text().startsWith(db::connectionLostText())) << o.error->text().toStdString();
    EXPECT_EQ(count(), 0);
}

TEST_F(ServerConnection, ACommitCutAfterTheServerTookItIsReportedSaved)
{
    TcpProxy proxy(db::currentDatabase().conninfo);
    throughProxy(proxy);
    Outcome o;
    std::thread save = saveThatWaitsAtCommit(o, "B1");
    sessionWhere("wait_event = 'PgSleep'");
    // The workstation's side goes; the server finishes the commit.
    proxy.cutAll();
    save.join();
    EXPECT_TRUE(o.saved) << (o.error ? o.error->text().toStdString() : "");
    EXPECT_EQ(count("代號 = 'B1'"), 1);
}

TEST_F(ServerConnection, ACommitWhoseOutcomeCannotBeLearnedSaysTheSaveMayBeStored)
{
    TcpProxy proxy(db::currentDatabase().conninfo);
    throughProxy(proxy);
    Outcome o;
    std::thread save = saveThatWaitsAtCommit(o, "C1");
    sessionWhere("wait_event = 'PgSleep'");
    proxy.refuse(true);
    proxy.cutAll();
    save.join();
    ASSERT_TRUE(o.error.has_value());
    EXPECT_EQ(o.error->nativeCode(), DbError::kOutcomeUnknown);
    EXPECT_TRUE(o.error->text().contains("無法確定資料是否已儲存")) << o.error->text().toStdString();
    EXPECT_FALSE(o.error->text().contains("未儲存任何資料")) << o.error->text().toStdString();
    // It was: a second save of it would have stored it twice.
    proxy.refuse(false);
    QElapsedTimer clock;
    clock.start();
    while (count("代號 = 'C1'") == 0 && clock.elapsed() < 10000)
        QThread::msleep(50);
    EXPECT_EQ(count("代號 = 'C1'"), 1);
}

// A commit whose answer the line lost, the server unreachable to ask: the
// error names the transaction and the records it told it wrote, and a look
// that never holds the thread learns what became of it once the server
// answers again: stored when the server had committed it (whatever another
// workstation wrote over the row since), not stored when it ended it first.
TEST_F(ServerConnection, ACommitWhoseOutcomeWasUntoldIsLearnedLaterByALookThatNeverWaits)
{
    const db::DatabaseChoice here = db::currentDatabase();
    const QString direct = here.conninfo;
    for (const bool committed : {true, false}) {
        SCOPED_TRACE(committed ? "the server committed" : "the server ended it");
        const char *code = committed ? "D1" : "D2";
        TcpProxy proxy(direct);
        throughProxy(proxy);
        Outcome o;
        std::thread save = saveThatWaitsAtCommit(o, code);
        const int pid = sessionWhere("wait_event = 'PgSleep'");
        proxy.refuse(true);
        if (committed) {
            proxy.cutAll();
        } else {
            HeldSession other(direct);
            other.run(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
        }
        save.join();
        ASSERT_TRUE(o.error.has_value());
        ASSERT_EQ(o.error->nativeCode(), DbError::kOutcomeUnknown) << o.error->text().toStdString();
        const qint64 xid = o.error->unsettledTransaction();
        ASSERT_GT(xid, 0);
        EXPECT_EQ(o.error->writtenKeys(QStringLiteral("客戶")), QStringList{QString::fromUtf8(code)});
        EXPECT_TRUE(o.error->writtenKeys(QStringLiteral("廠商")).isEmpty());
        if (committed) {
            // Another workstation writes over it before the line is back.
            HeldSession other(direct);
            other.run(QStringLiteral("update 客戶 set 次數 = 7 where 代號 = '%1'").arg(QString::fromUtf8(code)));
        }

        db::OutcomeLook look(xid);
        QElapsedTimer clock, step;
        clock.start();
        qint64 longest = 0;
        // The line still down: unknown, and each look is over at once.
        while (clock.elapsed() < 1500) {
            step.start();
            EXPECT_EQ(look.step(), db::CommitOutcome::Unknown);
            longest = std::max(longest, step.elapsed());
            QThread::msleep(20);
        }
        proxy.refuse(false);
        db::CommitOutcome outcome = db::CommitOutcome::Unknown;
        while (outcome == db::CommitOutcome::Unknown && clock.elapsed() < 30000) {
            step.start();
            outcome = look.step();
            longest = std::max(longest, step.elapsed());
            QThread::msleep(20);
        }
        EXPECT_LT(longest, 100) << "a look held the thread";
        EXPECT_EQ(outcome, committed ? db::CommitOutcome::Committed : db::CommitOutcome::NotCommitted);
        EXPECT_EQ(count(QStringLiteral("代號 = '%1'").arg(QString::fromUtf8(code)).toUtf8().constData()),
                  committed ? 1 : 0);
        db::closeIdleConnections();
        db::useDatabase(here);
        db::execute("drop trigger 客戶_慢 on 客戶");
    }
}

// A number the server never gave (the setting now names another server) is
// said to be past telling at once, not asked about for ever.
TEST_F(ServerConnection, AnOutcomeTheServerCannotTellIsSaidAsSuch)
{
    const qint64 next = db::scalar("select txid_snapshot_xmax(txid_current_snapshot())").toLongLong();
    db::OutcomeLook look(next + 1000000);
    QElapsedTimer clock;
    clock.start();
    db::CommitOutcome outcome = db::CommitOutcome::Unknown;
    while (outcome == db::CommitOutcome::Unknown && clock.elapsed() < 10000) {
        outcome = look.step();
        QThread::msleep(20);
    }
    EXPECT_EQ(outcome, db::CommitOutcome::Untellable);
}

TEST_F(ServerConnection, AWaitingWriterReadsWhatTheWriterBeforeItCommittedWhateverTheDatabasesDefault)
{
    // An administrator's default for new sessions; the program's writers
    // must not take their snapshot before the lock is theirs.
    db::execute(QStringLiteral("alter database \"%1\" set default_transaction_isolation = 'repeatable read'")
                    .arg(server->name()));
    db::closeIdleConnections();
    ASSERT_EQ(db::scalar("show default_transaction_isolation").toString(), "repeatable read");
    db::Connection c;
    db::Transaction t(c);
    c.execute("insert into 客戶 (代號, 次數) values ('W1', 1)");
    int next = -1;
    std::exception_ptr failure;
    std::thread other([&] {
        try {
            db::Connection c2;
            db::Transaction t2(c2);
            next = c2.scalar("select coalesce(max(次數), 0) + 1 from 客戶").toInt();
            c2.execute("insert into 客戶 (代號, 次數) values (?, ?)", {QStringLiteral("W%1").arg(next), next});
            t2.commit();
        } catch (...) {
            failure = std::current_exception();
        }
        db::closeIdleConnections();
    });
    sessionWhere("wait_event_type = 'Lock' and wait_event = 'advisory'");
    t.commit();
    other.join();
    if (failure)
        std::rethrow_exception(failure);
    EXPECT_EQ(next, 2) << "the second writer numbered from before the first one's commit";
}

TEST_F(ServerConnection, AServerThatStopsAnsweringIsNoticedWithinHalfAMinuteAndNothingIsHalfSaved)
{
    PulledCable cable;
    if (!cable.ready())
        GTEST_SKIP() << "a network namespace of its own takes root and iproute2";
    const db::DatabaseChoice direct = db::currentDatabase();
    TcpProxy proxy(db::currentDatabase().conninfo, cable.hostAddress());
    throughProxy(proxy);
    // The workstation saves half a document; the cable is pulled from this
    // host's side (the workstation's thread is on the other side); the rest
    // of the save waits on the program's own bounds, the setting giving none.
    std::promise<bool> halfSaved;
    std::promise<void> pulled;
    qint64 noticedMs = -1;
    std::optional<DbError> error;
    std::thread station([&] {
        bool half = false;
        try {
            if (cable.join()) {
                db::Connection c;
                db::Transaction t(c);
                c.execute("insert into 客戶 (代號) values ('N1')");
                half = true;
                halfSaved.set_value(true);
                pulled.get_future().wait();
                QElapsedTimer clock;
                clock.start();
                try {
                    c.execute("insert into 客戶 (代號) values ('N2')");
                    t.commit();
                } catch (const DbError &e) {
                    noticedMs = clock.elapsed();
                    error = e;
                }
            }
        } catch (const DbError &e) {
            ADD_FAILURE() << e.text().toStdString();
        }
        if (!half)
            halfSaved.set_value(false);
        db::closeIdleConnections();
    });
    // Another workstation, on this host's own network, saves meanwhile: the
    // cut one's server session holds the writers' lock only as long as the
    // server lets a transaction stand idle.
    qint64 otherSavedMs = -1;
    if (halfSaved.get_future().get()) {
        db::useDatabase(direct);
        cable.pull();
        otherSavedMs = anotherWorkstationSaves();
    }
    pulled.set_value();
    station.join();
    EXPECT_GE(otherSavedMs, 0);
    EXPECT_LT(otherSavedMs, db::kBusyTimeoutMs) << "the other workstation's save waited out its whole time-out";
    ASSERT_TRUE(error.has_value()) << "the save went through a pulled cable";
    EXPECT_TRUE(error->isConnectionLost());
    EXPECT_TRUE(error->text().startsWith(db::connectionLostText())) << error->text().toStdString();
    EXPECT_LT(noticedMs, 35000);
    EXPECT_EQ(count("代號 like 'N%'"), 0);
    EXPECT_EQ(count("代號 = 'B1'"), 1);
}

// A port on 127.0.0.1 that takes connections (the system completes them)
// and never says a word on them.
struct SilentListener {
    int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    SilentListener()
    {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (::bind(socket, reinterpret_cast<sockaddr *>(&at), size) == 0 && ::listen(socket, 4) == 0
            && ::getsockname(socket, reinterpret_cast<sockaddr *>(&at), &size) == 0)
            port = ntohs(at.sin_port);
    }
    ~SilentListener() { ::close(socket); }
};

// A server that takes the connection but never answers it: the wait is shown
// as any other, and ends at the setting's connect_timeout in the program's
// words.
TEST_F(ServerConnection, AConnectionTheServerNeverAnswersIsShownAndEndsAtItsTimeOut)
{
    const SilentListener silent;
    ASSERT_NE(silent.port, 0);
    db::DatabaseChoice choice = db::currentDatabase();
    const db::DatabaseChoice before = choice;
    choice.conninfo = QStringLiteral("host=127.0.0.1 port=%1 dbname=marovel user=marovel connect_timeout=3 sslmode=disable")
                          .arg(silent.port);
    db::useDatabase(choice);
    struct Shown : db::WaitDisplay {
        std::vector<db::WaitState> waits;
        bool show(const db::WaitState &w) override
        {
            waits.push_back(w);
            return false;
        }
        void hide() override {}
    } display;
    db::setWaitDisplay(&display);
    QElapsedTimer clock;
    clock.start();
    std::optional<DbError> error;
    try {
        db::scalar("select 1");
    } catch (const DbError &e) {
        error = e;
    }
    const qint64 ms = clock.elapsed();
    db::setWaitDisplay(nullptr);
    db::useDatabase(before);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->nativeCode(), DbError::kNoConnection);
    EXPECT_TRUE(error->text().startsWith("無法連線到")) << error->text().toStdString();
    EXPECT_GE(ms, 2500);
    EXPECT_LT(ms, 8000);
    ASSERT_FALSE(display.waits.empty()) << "the wait for the server was not shown";
    EXPECT_EQ(display.waits.front().what, db::WaitFor::Server);
}

TEST_F(ServerConnection, TheSessionsBoundsGiveWayToWhatTheDatabaseOrTheSettingGives)
{
    auto shown = [](const char *name) {
        QString value;
        asAnotherProgram([&] { value = db::scalar(QStringLiteral("select current_setting('%1')").arg(name)).toString(); });
        return value.toStdString();
    };
    EXPECT_EQ(shown("idle_in_transaction_session_timeout"), "10s");
    EXPECT_EQ(shown("client_connection_check_interval"), "5s");
    // Data the server sent and the workstation never acknowledged (its cable
    // pulled while the server answered) ends the session as soon.
    EXPECT_EQ(shown("tcp_user_timeout"), "10000");
    // A list's first screen is not held up by the server compiling its
    // plan, unless the database chose so.
    EXPECT_EQ(shown("jit"), "off");
    db::execute("do $$ begin execute format('alter database %I set jit = on', current_database()); end $$");
    EXPECT_EQ(shown("jit"), "on");
    // A save's wait is bounded inside the save: no read waits for a save's
    // time-out, and a role's or database's own is left as it is.
    EXPECT_EQ(shown("lock_timeout"), "0");
    db::execute("do $$ begin execute format('alter database %I set lock_timeout = ''3s''', current_database()); end $$");
    EXPECT_EQ(shown("lock_timeout"), "3s");
    // An administrator tells the workstations apart by name.
    EXPECT_TRUE(QString::fromStdString(shown("application_name")).startsWith("Marovel ")) << shown("application_name");
    db::execute("do $$ begin execute format('alter database %I set idle_in_transaction_session_timeout = ''1min''', "
                "current_database()); end $$");
    EXPECT_EQ(shown("idle_in_transaction_session_timeout"), "1min");
    const db::DatabaseChoice before = db::currentDatabase();
    db::DatabaseChoice choice = before;
    choice.conninfo += QStringLiteral(" options='-c client_connection_check_interval=7s' application_name=counter");
    db::useDatabase(choice);
    EXPECT_EQ(shown("client_connection_check_interval"), "7s");
    EXPECT_EQ(shown("application_name"), "counter");
    db::useDatabase(before);
}

// A bound the server refuses (a platform that cannot check a client's
// socket refuses client_connection_check_interval) is skipped and logged:
// the others are set and the connection is made.
TEST_F(ServerConnection, ABoundTheServerRefusesIsSkippedAndLoggedNeverRefusingTheConnection)
{
    db::server::Link link = db::server::openServerConnection(db::currentDatabase().conninfo);
    EXPECT_NO_THROW(db::server::boundSession(link.get(), {{"idle_in_transaction_session_timeout", "not a time"},
                                                          {"tcp_keepalives_idle", "11"}}));
    const db::server::pq::Result r = db::server::pq::exec(link.get(), "show tcp_keepalives_idle");
    ASSERT_TRUE(db::server::pq::succeeded(r.get()));
    EXPECT_STREQ(PQgetvalue(r.get(), 0, 0), "11");
    QFile log(db::logFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains("idle_in_transaction_session_timeout")) << logged.toStdString();
    EXPECT_TRUE(logged.contains("the server refused this bound")) << logged.toStdString();
}

// A save stopped inside its transaction longer than the server lets one
// stand idle: the server ended the session, and the save says so, giving
// the server's reason in the program's words (its own report kept for the
// log), not libpq's "closed unexpectedly".
TEST_F(ServerConnection, ASaveTheServerEndedForStandingIdleSaysWhyInTheProgramsWords)
{
    std::optional<DbError> error;
    try {
        db::Connection c;
        db::Transaction t(c);
        c.execute("insert into 客戶 (代號) values ('I1')");
        QThread::msleep(db::server::kIdleInTransactionMs + 1500);
        c.execute("insert into 客戶 (代號) values ('I2')");
        t.commit();
    } catch (const DbError &e) {
        error = e;
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->isConnectionLost());
    const QString text = error->text();
    EXPECT_TRUE(text.startsWith(db::connectionLostText())) << text.toStdString();
    EXPECT_TRUE(text.contains("停頓超過 10 秒")) << text.toStdString();
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << text.toStdString();
    EXPECT_TRUE(error->serverText().contains("idle-in-transaction")) << error->serverText().toStdString();
    EXPECT_EQ(count(), 0);
}

// Whether a save can go on after a refused statement is the server's to
// say: a savepoint rolled back to, however the statement is written, lets
// it go on.
TEST_F(ServerConnection, ASaveGoesOnAfterItsOwnSavepointIsRolledBackToHoweverWritten)
{
    db::Connection c;
    db::Transaction t(c);
    c.execute("insert into 客戶 (代號) values ('S1')");
    c.exec("savepoint mine");
    EXPECT_THROW(c.execute("insert into 客戶 (代號) values ('S1')"), DbError);
    c.exec("/* undo the duplicate */ ROLLBACK  TO mine");
    c.execute("insert into 客戶 (代號) values ('S2')");
    EXPECT_NO_THROW(t.commit());
    EXPECT_EQ(count(), 2);
}

// A workstation whose program stops answering (frozen, here stopped by a
// signal) in the middle of a save: the other workstations' saves go through
// once the server has let its idle transaction go, and nothing of the
// frozen save is kept.
TEST_F(ServerConnection, AWorkstationFrozenMidSaveHoldsTheOthersSavesOnlyForABoundedTime)
{
    QProcess frozen;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MAROVEL_CHILD_SERVER"), server->conninfo());
    frozen.setProcessEnvironment(env);
    frozen.start(QCoreApplication::applicationFilePath(), testchild::arguments("FrozenMidSave"));
    ASSERT_TRUE(frozen.waitForStarted());
    QElapsedTimer started;
    started.start();
    while (!frozen.readAllStandardOutput().contains("mid-save") && started.elapsed() < 30000)
        frozen.waitForReadyRead(100);
    ASSERT_LT(started.elapsed(), 30000) << "the child never began its save";
    ::kill(pid_t(frozen.processId()), SIGSTOP);
    const qint64 savedMs = anotherWorkstationSaves();
    frozen.kill();
    frozen.waitForFinished();
    EXPECT_GE(savedMs, 0);
    EXPECT_LT(savedMs, db::kBusyTimeoutMs);
    EXPECT_EQ(count("代號 = 'F1'"), 0) << "the frozen save was kept half-done";
    EXPECT_EQ(count("代號 = 'B1'"), 1);
}

MAROVEL_TEST_CHILD(FrozenMidSave)
{
    QTemporaryDir folder;
    db::DatabaseChoice choice;
    choice.engine = db::Engine::Server;
    choice.file = folder.filePath(QStringLiteral("Marovel.db"));
    choice.conninfo = qEnvironmentVariable("MAROVEL_CHILD_SERVER");
    db::useDatabase(choice);
    db::Connection c;
    db::Transaction t(c);
    c.execute("insert into 客戶 (代號) values ('F1')");
    std::cout << "mid-save" << std::endl;
    // Stopped here by the test.
    QThread::sleep(120);
}

} // namespace

namespace {

// What the windows would show of this thread's waits, and the user's answer.
struct RecordedWaits : db::WaitDisplay {
    std::vector<db::WaitState> shown;
    int hidden = 0;
    std::atomic<bool> giveUp{false};
    bool show(const db::WaitState &w) override
    {
        shown.push_back(w);
        return giveUp && w.canGiveUp;
    }
    void hide() override { ++hidden; }
};

struct ServerWaits : ServerConnection {
    RecordedWaits display;
    void SetUp() override
    {
        ServerConnection::SetUp();
        db::setWaitDisplay(&display);
    }
    void TearDown() override
    {
        db::setWaitDisplay(nullptr);
        ServerConnection::TearDown();
    }

    static std::optional<DbError> save(const char *code)
    {
        try {
            db::Connection c;
            db::Transaction t(c);
            c.execute("insert into 客戶 (代號) values (?)", {QString::fromUtf8(code)});
            t.commit();
        } catch (const DbError &e) {
            return e;
        }
        return std::nullopt;
    }

    // The wait was shown within a second and its window answered no less
    // often than every 600 ms to the end of a call that took `ms`.
    void expectAnsweredThroughout(qint64 ms) const
    {
        ASSERT_FALSE(display.shown.empty()) << "the wait was not shown";
        EXPECT_LT(display.shown.front().elapsedMs, 1500);
        for (size_t i = 1; i < display.shown.size(); ++i)
            EXPECT_LT(display.shown[i].elapsedMs - display.shown[i - 1].elapsedMs, 600)
                << "the window went unanswered at " << display.shown[i - 1].elapsedMs << " ms";
        EXPECT_GT(display.shown.back().elapsedMs, ms - 600) << "unanswered at its end";
    }
};

// A read behind another session's lock on its table (an administrator's
// REINDEX, another program's upgrade) waits as a read: shown as such, given
// up in its own words, never told that nothing was saved.
TEST_F(ServerWaits, AReadBehindAHeldTableLockWaitsAsARead)
{
    std::thread other = holdTheWritersTurn(2500, QString(), "lock table 客戶 in access exclusive mode");
    EXPECT_EQ(db::scalar("select count(*) from 客戶").toInt(), 0);
    other.join();
    const db::WaitState *behind = lastShownOf(display.shown, db::WaitFor::OtherWork);
    ASSERT_NE(behind, nullptr) << "the read's wait behind the lock was not shown";
    EXPECT_FALSE(behind->save);
    EXPECT_TRUE(behind->canGiveUp);

    display.giveUp = true;
    std::thread again = holdTheWritersTurn(3000, QString(), "lock table 客戶 in access exclusive mode");
    std::optional<DbError> error;
    try {
        db::scalar("select count(*) from 客戶");
    } catch (const DbError &e) {
        error = e;
    }
    again.join();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->text(), db::readGaveUpText());
    EXPECT_FALSE(error->text().contains("儲存"));
}

// The database's own statement_timeout ends a save's wait for the writers'
// turn in the program's words; behind a maintenance the save waits on, in
// rounds of that time-out, as one wait shown once with its seconds rising.
TEST_F(ServerWaits, ASaveUnderTheDatabasesStatementTimeoutWaitsAsOneWaitInTheProgramsWords)
{
    db::execute("do $$ begin execute format('alter database %I set statement_timeout = ''1s''', current_database()); end $$");
    db::closeIdleConnections();

    std::thread other = holdTheWritersTurn(2500);
    const std::optional<DbError> refused = save("T1");
    other.join();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->text(), db::busyText());
    EXPECT_EQ(refused->nativeCode() & 0xff, 5);

    display.shown.clear();
    display.hidden = 0;
    std::thread maintenance = holdTheWritersTurn(4000, QStringLiteral("資料重整"));
    const std::optional<DbError> error = save("T2");
    maintenance.join();
    EXPECT_FALSE(error.has_value()) << error->text().toStdString();
    EXPECT_EQ(count("代號 = 'T2'"), 1);
    ASSERT_GE(display.shown.size(), size_t(10));
    EXPECT_EQ(display.hidden, 1) << "the wait was shown anew for each round";
    const db::WaitState *behind = lastShownOf(display.shown, db::WaitFor::Maintenance);
    ASSERT_NE(behind, nullptr);
    EXPECT_GE(behind->elapsedMs, 3000) << "the rounds were not one wait behind the maintenance";
    for (size_t i = 1; i < display.shown.size(); ++i)
        EXPECT_GE(display.shown[i].elapsedMs, display.shown[i - 1].elapsedMs) << "its seconds went back";
}

// The look that asks what a wait waits for goes to the address the waiting
// connection reached: with the server named by a host name and the name
// server gone silent, the wait's window is still answered about ten times
// a second, never more often.
TEST_F(ServerWaits, AWaitIsAskedAboutTenTimesASecondAndItsLookNeverLooksTheNameUpAgain)
{
    if (qEnvironmentVariable("PGHOST") != QStringLiteral("localhost"))
        GTEST_SKIP() << "the server is not named by a host name here";
    EXPECT_EQ(db::scalar("select count(*) from 客戶").toInt(), 0);
    g_nameServerSilent = true;
    std::thread other = holdTheWritersTurn(3000);
    const std::optional<DbError> error = save("L1");
    other.join();
    g_nameServerSilent = false;
    EXPECT_FALSE(error.has_value()) << error->text().toStdString();
    ASSERT_GE(display.shown.size(), size_t(2));
    EXPECT_LT(display.shown.front().elapsedMs, 1500);
    for (size_t i = 1; i < display.shown.size(); ++i) {
        const qint64 gap = display.shown[i].elapsedMs - display.shown[i - 1].elapsedMs;
        EXPECT_LT(gap, 600) << "the window went unanswered at " << display.shown[i - 1].elapsedMs << " ms";
        EXPECT_GE(gap, db::kAskEveryMs) << "asked again at " << display.shown[i].elapsedMs << " ms";
    }
}

// The look's own session gets the bounds every session of the program
// gets, where the server's default stands.
TEST_F(ServerConnection, TheBoundsOfASessionThatMayNotBlockAreTheSessionsBounds)
{
    db::Connection c;
    c.exec("reset all");
    c.exec("set tcp_keepalives_count = 7");
    c.exec(QString::fromUtf8(db::server::sessionBoundsStatement()));
    for (const db::server::SessionBound &b : db::server::sessionBounds()) {
        const QString now = c.scalar("select setting from pg_settings where name = ?", {QString::fromLatin1(b.name)}).toString();
        EXPECT_EQ(now, b.name == "tcp_keepalives_count" ? QStringLiteral("7") : QString::fromLatin1(b.value))
            << b.name.constData();
    }
}

// A save whose connection died without a word (the cable pulled before it)
// is shown as a wait for the server within about a second; once the
// connection is known gone, the save says that nothing was saved (its turn
// is a save's statement, never sent again elsewhere).
TEST_F(ServerWaits, ASaveOverASilentlyCutConnectionIsShownAsAWaitForTheServer)
{
    TcpProxy proxy(db::currentDatabase().conninfo);
    db::DatabaseChoice choice = db::currentDatabase();
    choice.conninfo = proxy.conninfo();
    db::useDatabase(choice);
    EXPECT_EQ(db::scalar("select count(*) from 客戶").toInt(), 0);
    proxy.stopForwarding();
    // The connection's own bound, which the stand-in network cannot meet
    // (it acknowledges what it holds), cut short.
    std::thread bound([&] {
        QThread::msleep(3000);
        proxy.cutAll();
    });
    const std::optional<DbError> error = save("X1");
    bound.join();
    ASSERT_FALSE(display.shown.empty());
    EXPECT_EQ(display.shown.front().what, db::WaitFor::Server);
    EXPECT_LT(display.shown.front().elapsedMs, 2000);
    for (const db::WaitState &w : display.shown)
        EXPECT_EQ(w.what, db::WaitFor::Server) << "named after something else at " << w.elapsedMs << " ms";
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->text().startsWith(db::connectionLostText())) << error->text().toStdString();
    EXPECT_EQ(count("代號 = 'X1'"), 0);
}

// A save behind another session holding the writers' turn is told it waits
// for another computer's save from the first second it is shown, and is
// refused at 15 s from its start: also where the connection this thread
// keeps for asking what a wait waits for was ended since its last wait (an
// administrator, a server restarted).
TEST_F(ServerWaits, ASaveBehindAHeldTurnNamesAnotherComputersSaveAtOnceAndEndsAtItsTimeOut)
{
    std::thread before = holdTheWritersTurn(800);
    ASSERT_FALSE(save("H1").has_value());
    before.join();
    const int mine = db::scalar("select pg_backend_pid()").toInt();
    int ended = 0;
    asAnotherProgram([&] {
        ended = db::scalar("select count(pg_terminate_backend(pid)) from pg_stat_activity where datname = "
                           "current_database() and pid not in (pg_backend_pid(), ?) and state = 'idle'",
                           {mine})
                    .toInt();
    });
    ASSERT_GE(ended, 1) << "no look connection was kept";

    display.shown.clear();
    HeldSession other(server->conninfo());
    other.run(QStringLiteral("begin; select pg_advisory_xact_lock(%1)").arg(db::kWriterLockKey));
    QElapsedTimer clock;
    clock.start();
    const std::optional<DbError> error = save("H2");
    const qint64 ms = clock.elapsed();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->text(), db::busyText());
    EXPECT_GE(ms, db::kBusyTimeoutMs);
    EXPECT_LT(ms, db::kBusyTimeoutMs + 500) << "the time-out counted from later than the save's start";
    ASSERT_FALSE(display.shown.empty());
    EXPECT_LT(display.shown.front().elapsedMs, 1500);
    for (const db::WaitState &w : display.shown)
        EXPECT_EQ(w.what, db::WaitFor::OtherSave) << "named after something else at " << w.elapsedMs << " ms";
    EXPECT_EQ(count("代號 = 'H2'"), 0);
}

// A save whose session is ended (an administrator, a server going down)
// while it waits for the writers' turn says in a save's words that nothing
// was saved, never a read's.
TEST_F(ServerWaits, ASaveWhoseSessionEndsWhileItWaitsForItsTurnSaysNothingWasSaved)
{
    const int pid = db::scalar("select pg_backend_pid()").toInt();
    std::thread other = holdTheWritersTurn(4000);
    std::thread administrator([pid] {
        sessionWhere(QStringLiteral("pid = %1 and wait_event_type = 'Lock'").arg(pid).toUtf8().constData());
        asAnotherProgram([pid] { db::scalar("select pg_terminate_backend(?)", {pid}); });
    });
    const std::optional<DbError> error = save("K1");
    administrator.join();
    other.join();
    ASSERT_TRUE(error.has_value()) << "the save went through a session the server ended";
    EXPECT_TRUE(error->text().startsWith(db::connectionLostText())) << error->text().toStdString();
    EXPECT_FALSE(error->text().contains("資料未能讀取")) << error->text().toStdString();
    EXPECT_EQ(count("代號 = 'K1'"), 0);
}

// A connection opened anew after the old one was lost, with the server
// named by a host name and the name server gone silent: the name is looked
// up off the window's thread, whose wait is shown and answered throughout,
// and the message says the connection was lost, then that the name could
// not be looked up. Ended by the server between actions (a restart) before
// a save; cut without a word (a cable) under a read that runs again.
TEST_F(ServerWaits, AReconnectionBehindASilentNameServerKeepsTheWindowTurningAndSaysTheConnectionWasLost)
{
    if (qEnvironmentVariable("PGHOST") != QStringLiteral("localhost"))
        GTEST_SKIP() << "the server is not named by a host name here";
    // The action, the name server silent: the window's thread is answered
    // no less often than every 600 ms from the moment its wait is shown to
    // the end of the call, and the call ends in `lost`'s words, the lookup
    // after them, never in `never`'s.
    auto behindASilentNameServer = [this](const std::function<void()> &action, const QString &lost,
                                          const char *never, qint64 atLeastMs) {
        display.shown.clear();
        g_resolverGivesUp = g_nameServerSilent = true;
        QElapsedTimer clock;
        clock.start();
        std::optional<DbError> error;
        try {
            action();
        } catch (const DbError &e) {
            error = e;
        }
        const qint64 ms = clock.elapsed();
        g_resolverGivesUp = g_nameServerSilent = false;
        EXPECT_GE(ms, atLeastMs) << "the name was not looked up";
        expectAnsweredThroughout(ms);
        ASSERT_FALSE(display.shown.empty());
        for (const db::WaitState &w : display.shown)
            EXPECT_EQ(w.what, db::WaitFor::Server);
        ASSERT_TRUE(error.has_value());
        const QString text = error->text();
        EXPECT_TRUE(text.startsWith(lost)) << text.toStdString();
        EXPECT_TRUE(text.contains("查不到資料庫伺服器「localhost」的網路位址 (名稱伺服器沒有回應)")) << text.toStdString();
        EXPECT_FALSE(text.contains("伺服器訊息")) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8(never))) << text.toStdString();
    };

    const int pid = db::scalar("select pg_backend_pid()").toInt();
    asAnotherProgram([pid] { db::scalar("select pg_terminate_backend(?, 10000)", {pid}); });
    behindASilentNameServer(
        [] {
            if (const std::optional<DbError> error = save("S1"))
                throw *error;
        },
        db::connectionLostText(), "資料未能讀取", 3500);
    for (const db::WaitState &w : display.shown)
        EXPECT_FALSE(w.canGiveUp) << "a save's reconnection offered 放棄等候";
    const std::optional<DbError> error = save("S2");
    EXPECT_FALSE(error.has_value()) << "the name server back, the next save failed: " << error->text().toStdString();

    TcpProxy proxy(db::currentDatabase().conninfo);
    db::DatabaseChoice choice = db::currentDatabase();
    choice.conninfo += QStringLiteral(" host=localhost port=%1").arg(proxy.port());
    db::useDatabase(choice);
    EXPECT_EQ(db::scalar("select count(*) from 客戶").toInt(), 1);
    proxy.stopForwarding();
    std::thread cut([&] {
        QThread::msleep(2000);
        proxy.cutAll();
    });
    behindASilentNameServer([] { db::scalar("select count(*) from 客戶"); }, db::readLostText(), "儲存", 5500);
    cut.join();
    // The read's wait offers 放棄等候 (the save's did not): a read cut
    // off again, its reconnection given up, ends at once in a read's words.
    const db::WaitState *read = lastShownOf(display.shown, db::WaitFor::Server);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->canGiveUp);
    EXPECT_EQ(db::scalar("select count(*) from 客戶").toInt(), 1);
    proxy.stopForwarding();
    std::thread cutAgain([&] {
        QThread::msleep(2000);
        // Silent before the cut, so the reconnection meets it.
        g_resolverGivesUp = g_nameServerSilent = true;
        proxy.cutAll();
        display.giveUp = true;
    });
    QElapsedTimer clock;
    clock.start();
    std::optional<DbError> gaveUp;
    try {
        db::scalar("select count(*) from 客戶");
    } catch (const DbError &e) {
        gaveUp = e;
    }
    const qint64 ms = clock.elapsed();
    cutAgain.join();
    display.giveUp = g_resolverGivesUp = g_nameServerSilent = false;
    ASSERT_TRUE(gaveUp.has_value());
    EXPECT_EQ(gaveUp->text(), db::readGaveUpText());
    EXPECT_LT(ms, 3500) << "given up, the read still waited for the name server";
}

// A read given up whose cancel is slow to reach the server (new
// connections take 3 s) and whose answer comes meanwhile: it ends within
// two seconds of the give-up all the same, its session dropped, so the
// cancel landing late never ends the save made next, which waits for
// another workstation's turn and is saved.
TEST_F(ServerWaits, AReadGivenUpLeavesNoCancelBehindForTheNextSave)
{
    TcpProxy proxy(db::currentDatabase().conninfo);
    throughProxy(proxy);
    EXPECT_EQ(db::scalar("select count(*) from 客戶").toInt(), 0);
    std::thread other = holdTheWritersTurn(5000);
    proxy.delayNew(3000);
    display.giveUp = true;
    QElapsedTimer clock;
    clock.start();
    try {
        db::scalar("select pg_sleep(1.6)");
    } catch (const DbError &) {
    }
    const qint64 ms = clock.elapsed();
    display.giveUp = false;
    proxy.delayNew(0);
    const auto gaveUp = std::find_if(display.shown.begin(), display.shown.end(),
                                     [](const db::WaitState &w) { return w.canGiveUp; });
    ASSERT_NE(gaveUp, display.shown.end());
    const std::optional<DbError> error = save("C1");
    other.join();
    // Its cancel takes three seconds to get there.
    EXPECT_LT(ms - gaveUp->elapsedMs, 3000) << "given up, the read waited for its cancel";
    EXPECT_FALSE(error.has_value()) << error->text().toStdString();
    EXPECT_EQ(count("代號 = 'C1'"), 1);
}

// A read of the (empty) customer table, timed from before its connection:
// what it ended in and how long it took.
static std::pair<std::optional<DbError>, qint64> timedReadOfNoCustomers()
{
    QElapsedTimer clock;
    clock.start();
    std::optional<DbError> error;
    try {
        EXPECT_EQ(db::scalar("select count(*) from 客戶").toInt(), 0);
    } catch (const DbError &e) {
        error = e;
    }
    return {error, clock.elapsed()};
}

// A setting naming two hosts, the first refusing and the second's name
// slow to look up: libpq goes on to the second while it makes the
// connection, and all of that runs off the window's thread, its wait shown
// and answered throughout.
TEST_F(ServerWaits, EveryHostOfTheSettingIsLookedUpOffTheWindowsThread)
{
    if (qEnvironmentVariable("PGHOST") != QStringLiteral("localhost"))
        GTEST_SKIP() << "the server is not named by a host name here";
    TcpProxy refusing(db::currentDatabase().conninfo);
    refusing.refuse(true);
    db::DatabaseChoice choice = db::currentDatabase();
    choice.conninfo += QStringLiteral(" host=127.0.0.1,localhost port=%1,%2")
                           .arg(refusing.port())
                           .arg(qEnvironmentVariable("PGPORT", QStringLiteral("5432")));
    db::useDatabase(choice);
    g_nameServerSilent = true;
    const auto [error, ms] = timedReadOfNoCustomers();
    g_nameServerSilent = false;
    EXPECT_FALSE(error.has_value()) << error->text().toStdString();
    EXPECT_GE(ms, 3500) << "the second host's name was not looked up";
    expectAnsweredThroughout(ms);
}

// A setting naming two hosts, the first taking the connection and never
// answering: the second gets a connect_timeout of its own, as libpq gives
// each host, and the read goes through there, its wait shown throughout.
TEST_F(ServerWaits, AHostThatNeverAnswersLeavesTheNextItsOwnTime)
{
    const SilentListener silent;
    ASSERT_NE(silent.port, 0);
    db::DatabaseChoice choice = db::currentDatabase();
    choice.conninfo += QStringLiteral(" host=127.0.0.1,%1 port=%2,%3 connect_timeout=2")
                           .arg(qEnvironmentVariable("PGHOST", QStringLiteral("localhost")))
                           .arg(silent.port)
                           .arg(qEnvironmentVariable("PGPORT", QStringLiteral("5432")));
    db::useDatabase(choice);
    db::closeIdleConnections();
    const auto [error, ms] = timedReadOfNoCustomers();
    EXPECT_FALSE(error.has_value()) << error->text().toStdString();
    EXPECT_GE(ms, 1900) << "the first host was not tried";
    expectAnsweredThroughout(ms);
}

// Work that stands on the session (a read snapshot) is never read again on
// another connection: a lost read of it ends the work in the program's
// words.
TEST_F(ServerConnection, AReadOfASnapshotIsNeverSentAgainOutsideIt)
{
    TcpProxy proxy(db::currentDatabase().conninfo);
    throughProxy(proxy);
    db::Connection c;
    std::optional<DbError> error;
    try {
        db::ReadSnapshot snapshot(c, QStringLiteral("資料匯出"));
        EXPECT_EQ(c.scalar("select count(*) from 客戶").toInt(), 0);
        asAnotherProgram([] { db::execute("insert into 客戶 (代號) values ('N1')"); });
        proxy.cutAll();
        c.scalar("select count(*) from 客戶");
    } catch (const DbError &e) {
        error = e;
    }
    ASSERT_TRUE(error.has_value()) << "the read went again outside its snapshot";
    EXPECT_TRUE(error->text().startsWith("與資料庫的連線中斷,「資料匯出」未完成")) << error->text().toStdString();
    EXPECT_EQ(db::scalar("select count(*) from 客戶").toInt(), 1);
}

} // namespace
