#include "platform/db/server/connect.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <thread>

#include <algorithm>
#include <atomic>

#include <libpq-fe.h>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/database_setting.h"
#include "platform/db/lost_connection.h"
#include "platform/db/server/libpq.h"
#include "platform/db/waits.h"

namespace db {

namespace {

// The server's own report of a setting it refuses (a password, a rule of
// its pg_hba.conf, a database it lacks), after the program's words: it
// names what to mend.
QString withServerReport(const QString &words, const QString &serverText)
{
    QString detail = serverText;
    detail.remove(QRegularExpression(QStringLiteral(R"(\(\w{0,5}\)\s*$)")));
    detail = detail.simplified();
    return detail.isEmpty() ? words : words + QStringLiteral("\n\n伺服器訊息: ") + detail;
}

// The section of the service files libpq reads for `service`, as libpq
// looks for it: the user's file (or PGSERVICEFILE's), then the system's;
// the first that has it is read, up to its end.
struct ServiceSection {
    QString file;  // empty where no file has it
    // As libpq takes them: a key's first value, the rest of its line as written.
    QHash<QByteArray, QString> values;
};

QStringList serviceFiles()
{
    QStringList files;
    files << (qEnvironmentVariableIsSet("PGSERVICEFILE") ? qEnvironmentVariable("PGSERVICEFILE")
                                                         : QDir::homePath() + QStringLiteral("/.pg_service.conf"));
    const QString sysconf = qEnvironmentVariable("PGSYSCONFDIR", QStringLiteral("/etc/postgresql-common"));
    files << sysconf + QStringLiteral("/pg_service.conf");
    return files;
}

ServiceSection serviceSection(const QString &service)
{
    for (const QString &path : serviceFiles()) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        ServiceSection section;
        bool inside = false;
        while (!f.atEnd()) {
            const QByteArray line = f.readLine().trimmed();
            if (line.startsWith('[')) {
                if (inside)
                    break;
                inside = line == '[' + service.toUtf8() + ']';
                if (inside)
                    section.file = path;
                continue;
            }
            const qsizetype eq = line.indexOf('=');
            if (inside && eq > 0 && !line.startsWith('#')) {
                const QByteArray key = line.left(eq).trimmed();
                if (!section.values.contains(key))
                    section.values.insert(key, QString::fromUtf8(line.mid(eq + 1)));
            }
        }
        if (!section.file.isEmpty())
            return section;
    }
    return {};
}

// The service the setting names, or the environment.
QString serviceOf(const QString &conninfo)
{
    QString service;
    char *error = nullptr;
    if (PQconninfoOption *given = PQconninfoParse(conninfo.toUtf8().constData(), &error)) {
        for (PQconninfoOption *o = given; o->keyword; ++o)
            if (o->val && qstrcmp(o->keyword, "service") == 0)
                service = QString::fromUtf8(o->val);
        PQconninfoFree(given);
    } else {
        PQfreemem(error);
    }
    return service.isEmpty() ? qEnvironmentVariable("PGSERVICE") : service;
}

// The setting's place in the program's words: Marovel.conf's path, or the variable.
QString settingPlace()
{
    return chosenServerPlace().isEmpty() ? QString::fromLatin1(kDatabaseSettingsFile) : chosenServerPlace();
}

// A value libpq takes and where it took it from, in the program's words.
struct Given {
    QString value;
    QString place;
};

// Where libpq takes the value of `key` from, in the order it reads them:
// the setting itself, its service's section, or a variable of the
// environment; none where nothing gives it.
std::optional<Given> givenValue(const QString &conninfo, const QByteArray &key)
{
    std::optional<QString> given;
    char *error = nullptr;
    if (PQconninfoOption *options = PQconninfoParse(conninfo.toUtf8().constData(), &error)) {
        for (PQconninfoOption *o = options; o->keyword; ++o)
            if (o->val && key == o->keyword)
                given = QString::fromUtf8(o->val);
        PQconninfoFree(options);
    } else {
        PQfreemem(error);
    }
    if (given)
        return Given{*given, settingPlace()};
    if (const QString service = serviceOf(conninfo); !service.isEmpty()) {
        const ServiceSection section = serviceSection(service);
        if (section.values.contains(key))
            return Given{section.values.value(key),
                         QStringLiteral("%1 的 [%2] 區段").arg(QDir::toNativeSeparators(section.file), service)};
    }
    std::optional<Given> out;
    if (PQconninfoOption *defaults = PQconndefaults()) {
        for (PQconninfoOption *o = defaults; o->keyword; ++o)
            if (key == o->keyword && o->envvar && qEnvironmentVariableIsSet(o->envvar))
                out = Given{qEnvironmentVariable(o->envvar), QStringLiteral("環境變數 ") + QString::fromLatin1(o->envvar)};
        PQconninfoFree(defaults);
    }
    return out;
}

// Where libpq took the value of `key` from (givenValue); the setting where
// nothing gives it.
QString placeOf(const QString &conninfo, const QByteArray &key)
{
    const std::optional<Given> given = givenValue(conninfo, key);
    return given ? given->place : settingPlace();
}

// A place followed by the words after it: a space after a name in Latin
// letters, none after Chinese.
QString withWords(const QString &place, const QString &words)
{
    return place + (!place.isEmpty() && place.back().unicode() < 0x80 ? QStringLiteral(" ") : QString()) + words;
}

// The password file libpq reads where no password is given: the one the
// setting, its service or PGPASSFILE names, else ~/.pgpass.
QString passwordFileText(const QString &conninfo)
{
    const std::optional<Given> file = givenValue(conninfo, "passfile");
    if (!file || file->value.isEmpty())
        return QStringLiteral("~/.pgpass");
    return withWords(file->place, QStringLiteral("所指定的密碼檔 ")) + QDir::toNativeSeparators(file->value);
}

// Where the password libpq sent came from: given (an empty one is none),
// else the password file. Never the password itself.
QString passwordPlace(const QString &conninfo)
{
    const std::optional<Given> password = givenValue(conninfo, "password");
    return password && !password->value.isEmpty() ? password->place : passwordFileText(conninfo);
}

// A value libpq refused as malformed as it began to connect (the setting
// is read only so far where the value comes from a service file or the
// environment): the fault in the program's words and where it stands;
// empty for any other failure. libpq's own text, which may quote the
// value, stays for the log.
QString malformedSetting(const QString &conninfo, const QString &driverText)
{
    const auto match = [&](const char *pattern) {
        return QRegularExpression(QString::fromLatin1(pattern)).match(driverText);
    };
    const auto fault = [&](const QString &why, const QByteArray &key) {
        return settingFaultText(why, placeOf(conninfo, key));
    };
    QRegularExpressionMatch m;
    if (match(R"(invalid port number: ")").hasMatch())
        return fault(portNumberFault(), "port");
    if ((m = match(R"re(invalid integer value ".*" for connection option "(\w+)")re")).hasMatch()) {
        const QByteArray key = m.captured(1).toLatin1();
        return fault(key == "port" ? portNumberFault() : QStringLiteral("「%1」的值應為整數").arg(m.captured(1)), key);
    }
    if (match(R"(could not match \d+ port numbers to \d+ hosts)").hasMatch())
        return fault(portCountFault(), "port");
    if (match(R"(could not match \d+ host names to \d+ hostaddr values)").hasMatch())
        return fault(QStringLiteral("主機位址 (hostaddr) 的個數應與主機的個數相同"), "hostaddr");
    if (match(R"(could not parse network address ")").hasMatch())
        return fault(QStringLiteral("「hostaddr」應為 IP 位址"), "hostaddr");
    if (match(R"(invalid SSL protocol version range)").hasMatch())
        return fault(QStringLiteral("「ssl_min_protocol_version」不可高於「ssl_max_protocol_version」"),
                     "ssl_min_protocol_version");
    if ((m = match(R"re(invalid (\w+) value: ")re")).hasMatch())
        return fault(QStringLiteral("「%1」的值無法使用").arg(m.captured(1)), m.captured(1).toLatin1());
    // The service file itself, at the line libpq names.
    const auto inFile = [](const QString &file, const QString &line) {
        return QStringLiteral("%1 的第 %2 行").arg(QDir::toNativeSeparators(file), line);
    };
    if ((m = match(R"re(syntax error in service file "(.*)", line (\d+))re")).hasMatch())
        return settingFaultText(QStringLiteral("服務設定檔 (pg_service.conf) 的寫法有誤, 應寫成「名稱=值」, 名稱須為資料庫連線的設定項目"),
                                inFile(m.captured(1), m.captured(2)));
    if ((m = match(R"re(nested service \w+ not supported in service file "(.*)", line (\d+))re")).hasMatch())
        return settingFaultText(QStringLiteral("服務設定檔 (pg_service.conf) 的服務區段中不可再指定 service"),
                                inFile(m.captured(1), m.captured(2)));
    if ((m = match(R"re(line (\d+) too long in service file "(.*)")re")).hasMatch())
        return settingFaultText(QStringLiteral("服務設定檔 (pg_service.conf) 的一行太長"), inFile(m.captured(2), m.captured(1)));
    if ((m = match(R"re(definition of service "(.*)" not found)re")).hasMatch()) {
        QStringList files;
        for (const QString &f : serviceFiles())
            files << QDir::toNativeSeparators(f);
        return fault(QStringLiteral("服務設定檔 (%1) 中沒有服務「%2」的區段").arg(files.join(QStringLiteral("、")), m.captured(1)),
                     "service");
    }
    return QString();
}

} // namespace

QString connectFailureText(const QString &conninfo, const QString &driverText, Call call, bool afterLoss,
                           const QString &answeredBy)
{
    // The host and user as libpq takes them: the setting's own, else its
    // service's section, else the environment.
    std::optional<QString> host, user;
    char *error = nullptr;
    if (PQconninfoOption *given = PQconninfoParse(conninfo.toUtf8().constData(), &error)) {
        for (PQconninfoOption *o = given; o->keyword; ++o) {
            if (o->val && qstrcmp(o->keyword, "host") == 0)
                host = QString::fromUtf8(o->val);
            if (o->val && qstrcmp(o->keyword, "user") == 0)
                user = QString::fromUtf8(o->val);
        }
        PQconninfoFree(given);
    } else {
        PQfreemem(error);
    }
    if (const QString service = serviceOf(conninfo); !service.isEmpty() && (!host || !user)) {
        const ServiceSection section = serviceSection(service);
        if (!host && section.values.contains("host"))
            host = section.values.value("host");
        if (!user && section.values.contains("user"))
            user = section.values.value("user");
    }
    if (!host)
        host = qEnvironmentVariable("PGHOST");
    if (!user)
        user = qEnvironmentVariable("PGUSER");
    // A server that cannot be reached is named as the setting names them
    // all; one that answered, as the one host it is (~/.pgpass is matched
    // against that host alone).
    const auto named = [](const QString &h) {
        const bool local = h.isEmpty() || h.startsWith(QLatin1Char('/'));
        const QString where = local ? QStringLiteral("本機") : QStringLiteral("「%1」").arg(h);
        return std::pair{where, local ? QStringLiteral("本機的資料庫伺服器") : QStringLiteral("資料庫伺服器") + where};
    };
    const QString server = named(*host).second;
    const auto [answeredWhere, answered] = named(answeredBy.isEmpty() ? *host : answeredBy);
    const QString nothing = call == Call::Read ? QStringLiteral("資料未能讀取。")
                                               : QStringLiteral("此次作業未執行, 未儲存任何資料。");
    // The setting's fault, however the server stands.
    if (const QString fault = malformedSetting(conninfo, driverText); !fault.isEmpty()) {
        if (afterLoss)
            return (call == Call::Read ? readLostText() : connectionLostText())
                   + QStringLiteral("\n重新連線時: ") + fault;
        return fault + QStringLiteral("\n") + nothing;
    }
    if (driverText.contains(QLatin1String("could not translate host name"))) {
        // The name server's failure, not the server's: said in full here.
        const QString why = driverText.contains(QLatin1String("Temporary failure"))
                                ? QStringLiteral("名稱伺服器沒有回應")
                                : QStringLiteral("名稱伺服器查無此名稱");
        const QString check = QStringLiteral("請確認網路連線與名稱伺服器 (DNS) 正常、Marovel.conf 所寫的主機名稱無誤");
        if (afterLoss)
            return (call == Call::Read ? readLostText() : connectionLostText())
                   + QStringLiteral("\n重新連線時查不到%1的網路位址 (%2)。%3。").arg(server, why, check);
        return QStringLiteral("查不到%1的網路位址 (%2), %3%4後再試一次。").arg(server, why, nothing, check);
    }
    if (driverText.contains(QLatin1String("no password supplied"))) {
        // The file's line is matched against the host as given, wherever it
        // was given; a local server without one as localhost.
        const std::optional<Given> named = givenValue(conninfo, "host");
        const QString match = named && !named->value.isEmpty()
                                  ? QStringLiteral("其主機名稱須與 ") + withWords(named->place, QStringLiteral("所寫的完全相同。"))
                                  : QStringLiteral("其主機名稱須寫成 localhost。");
        return withServerReport(QStringLiteral("%1要求密碼, 但找不到這部電腦連線到%2的密碼。%3密碼應寫在 %4, %5")
                                    .arg(answered, answeredWhere, nothing,
                                         withWords(passwordFileText(conninfo), QStringLiteral("中")), match),
                                driverText);
    }
    if (driverText.contains(QLatin1String("password authentication failed")))
        return withServerReport(QStringLiteral("%1不接受使用者「%2」的密碼 (%3)。%4")
                                    .arg(answered, *user, withWords(passwordPlace(conninfo), QStringLiteral("中的密碼有誤")),
                                         nothing),
                                driverText);
    if (driverText.contains(QLatin1String("pg_hba.conf")))
        return withServerReport(
            QStringLiteral("%1不允許這部電腦或這位使用者連線 (伺服器的 pg_hba.conf)。%2").arg(answered, nothing),
            driverText);
    if (driverText.contains(QLatin1String("does not exist")))
        return withServerReport(QStringLiteral("%1上找不到 Marovel.conf 所指定的資料庫或使用者。%2").arg(answered, nothing),
                                driverText);
    // The network's failure (a cable cut, a server down), in the program's
    // words alone.
    return QStringLiteral("無法連線到%1, %2請確認伺服器電腦已開機、資料庫伺服器已啟動、網路連線正常後再試一次。")
        .arg(server, nothing);
}

DbError refusedConnection(const QString &conninfo, const QString &driverText, Call call, bool afterLoss,
                          const QString &answeredBy)
{
    DbError e(connectFailureText(conninfo, driverText, call, afterLoss, answeredBy), DbError::kNoConnection);
    e.setServerText(driverText);
    e.setServerHost(answeredBy);
    return e;
}

DbError refusedConnection(const DbError &refused, Call call, bool afterLoss)
{
    return refusedConnection(chosenServer(), refused.serverText(), call, afterLoss, refused.serverHost());
}

} // namespace db

namespace db::server {

// Connecting, and unacknowledged data or unanswered keepalive probes while
// connected, are each given up on after so long (a cable pulled, a server
// without power sends no reset); an administrator reading the server's
// sessions tells the workstations apart by their names.
QString withWaitBounds(const QString &conninfo)
{
    static const std::pair<const char *, const char *> bounds[] = {
        {"connect_timeout", "10"},   {"keepalives", "1"},      {"keepalives_idle", "10"},
        {"keepalives_interval", "5"}, {"keepalives_count", "3"}, {"tcp_user_timeout", "20000"},
    };
    char *error = nullptr;
    PQconninfoOption *given = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!given) {
        PQfreemem(error);
        return conninfo;
    }
    QSet<QByteArray> set;
    QString service;
    for (PQconninfoOption *o = given; o->keyword; ++o)
        if (o->val) {
            set.insert(o->keyword);
            if (qstrcmp(o->keyword, "service") == 0)
                service = QString::fromUtf8(o->val);
        }
    PQconninfoFree(given);
    if (service.isEmpty())
        service = qEnvironmentVariable("PGSERVICE");
    if (!service.isEmpty())
        for (const QByteArray &key : serviceSection(service).values.keys())
            set.insert(key);
    if (qEnvironmentVariableIsSet("PGCONNECT_TIMEOUT"))
        set.insert("connect_timeout");
    QString out = conninfo;
    for (const auto &[key, value] : bounds)
        if (!set.contains(key))
            out += QStringLiteral(" %1=%2").arg(QLatin1String(key), QLatin1String(value));
    // libpq takes it only where neither the setting, its service nor the
    // environment names the program.
    if (!set.contains("fallback_application_name")) {
        QString host = QSysInfo::machineHostName();
        // The server keeps printable ASCII of it, in at most 63 bytes.
        for (QChar &ch : host)
            if (ch.unicode() < 0x20 || ch.unicode() > 0x7e || ch == u'\\' || ch == u'\'')
                ch = u'?';
        out += QStringLiteral(" fallback_application_name='%1'").arg((QStringLiteral("Marovel ") + host).left(63));
    }
    return out.trimmed();
}

namespace {

std::atomic<int> g_links{0};

// What each connection's server said as it ended the session.
std::mutex g_farewellsLock;
QHash<PGconn *, Farewell> g_farewells;

// What the server says beside an answer (a NOTICE, a WARNING) goes to the
// log, as libpq's own receiver would print it on the terminal, which nobody
// reads; an error outside any statement is the server's last word, with
// which it ends the session.
void serverSaid(void *connection, const PGresult *r)
{
    const char *severity = PQresultErrorField(r, PG_DIAG_SEVERITY_NONLOCALIZED);
    const char *primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
    if (connection && severity && (qstrcmp(severity, "FATAL") == 0 || qstrcmp(severity, "PANIC") == 0 || qstrcmp(severity, "ERROR") == 0)) {
        const char *state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        const std::lock_guard<std::mutex> hold(g_farewellsLock);
        g_farewells.insert(static_cast<PGconn *>(connection),
                           Farewell{QString::fromUtf8(PQresultErrorMessage(r)).trimmed(),
                                    QString::fromLatin1(state ? state : "")});
    }
    logNotice(QString::fromUtf8(severity ? severity : "NOTICE"),
              QString::fromUtf8(primary ? primary : PQresultErrorMessage(r)));
}

} // namespace

void keepServerWords(PGconn *c)
{
    if (c)
        PQsetNoticeReceiver(c, serverSaid, c);
}

void logServerWords(PGconn *c)
{
    if (c)
        PQsetNoticeReceiver(c, serverSaid, nullptr);
}

Farewell farewellOf(PGconn *c)
{
    const std::lock_guard<std::mutex> hold(g_farewellsLock);
    return g_farewells.value(c);
}

void Finish::operator()(PGconn *c) const
{
    {
        const std::lock_guard<std::mutex> hold(g_farewellsLock);
        g_farewells.remove(c);
    }
    PQfinish(c);
    --g_links;
}

int openLinks() { return g_links; }

namespace {

// A connection made on a thread of its own, as libpq makes it: it looks
// the server's name up as it starts, and each further host of the
// setting's as it moves on to it (a name server that does not answer holds
// that thread until the resolver gives up), and gives every host and
// address its own connect_timeout before it moves on to the next. The
// thread that asked may leave it to end alone.
struct Starting {
    std::mutex lock;
    std::condition_variable over;
    bool done = false;
    bool leftAlone = false;
    PGconn *conn = nullptr;
    // The driver's words when it failed; empty when it is open.
    QString failure;
};

void makeConnection(Starting &s, const QByteArray &text)
{
    const char *const keys[] = {"dbname", nullptr};
    const char *const values[] = {text.constData(), nullptr};
    PGconn *c = PQconnectdbParams(keys, values, 1);
    QString failure;
    if (!c) {
        failure = QStringLiteral("out of memory");
    } else {
        ++g_links;
        keepServerWords(c);
        if (PQstatus(c) != CONNECTION_OK)
            failure = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    }
    const std::lock_guard<std::mutex> hold(s.lock);
    if (s.leftAlone) {
        if (c)
            Finish()(c);
        return;
    }
    s.conn = c;
    s.failure = failure;
    s.done = true;
    s.over.notify_all();
}

} // namespace

Link openServerConnection(const QString &conninfo)
{
    const QByteArray text = withWaitBounds(conninfo).toUtf8();
    const WaitScope wait(WaitScope::Read);
    auto s = std::make_shared<Starting>();
    try {
        std::thread([s, text] { makeConnection(*s, text); }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: made here, as libpq would.
        makeConnection(*s, text);
    }
    std::unique_lock<std::mutex> hold(s->lock);
    while (!s->over.wait_for(hold, std::chrono::milliseconds(waiting::nextAskMs()), [&] { return s->done; })) {
        hold.unlock();
        // A connection being opened can always be left, as a statement can
        // be cancelled.
        const bool goesOn = waiting::goesOn(WaitFor::Server, QString(), waiting::Ending::Cancels);
        hold.lock();
        if (!goesOn && !s->done) {
            s->leftAlone = true;
            throw waitRefusal(waiting::ended(), ServerEnd::None, QStringLiteral("connect"));
        }
    }
    hold.unlock();
    Link c(s->conn);
    if (!s->failure.isEmpty()) {
        // The connection text holds no password: it may be logged.
        logError(QStringLiteral("connect ") + chosenServer(), s->failure);
        // libpq stops at the first host that answers and refuses (a
        // password asked for among them): the host of its last attempt.
        throw refusedConnection(conninfo, s->failure, waiting::callOfThisWait(), false,
                                c ? QString::fromUtf8(PQhost(c.get())) : QString());
    }
    return c;
}

struct ConnectionUnderWay::Making : Starting {};

ConnectionUnderWay::ConnectionUnderWay(const QString &conninfo, const std::vector<SessionBound> &bounds)
    : m_making(std::make_shared<Making>())
{
    const QByteArray text = withWaitBounds(conninfo).toUtf8();
    const auto making = m_making;
    const auto make = [making, text, bounds] {
        // Its session's bounds are set there too, waiting as long as they
        // take: nobody waits for this thread.
        Starting &s = *making;
        PGconn *c = nullptr;
        QString failure;
        const char *const keys[] = {"dbname", nullptr};
        const char *const values[] = {text.constData(), nullptr};
        c = PQconnectdbParams(keys, values, 1);
        if (!c) {
            failure = QStringLiteral("out of memory");
        } else {
            ++g_links;
            logServerWords(c);
            if (PQstatus(c) != CONNECTION_OK) {
                failure = QString::fromUtf8(PQerrorMessage(c)).trimmed();
            } else {
                try {
                    boundSession(c, bounds);
                } catch (const DbError &e) {
                    failure = e.text();
                }
            }
        }
        const std::lock_guard<std::mutex> hold(s.lock);
        if (s.leftAlone || !failure.isEmpty()) {
            if (c)
                Finish()(c);
            c = nullptr;
        }
        s.conn = c;
        s.failure = failure;
        s.done = true;
    };
    try {
        std::thread(make).detach();
    } catch (const std::system_error &) {
        const std::lock_guard<std::mutex> hold(m_making->lock);
        m_making->failure = QStringLiteral("no thread to connect on");
        m_making->done = true;
    }
}

ConnectionUnderWay::~ConnectionUnderWay()
{
    const std::lock_guard<std::mutex> hold(m_making->lock);
    // Closed by its thread once made, if it is still to come.
    m_making->leftAlone = true;
    if (m_making->conn)
        Finish()(std::exchange(m_making->conn, nullptr));
}

bool ConnectionUnderWay::done() const
{
    const std::lock_guard<std::mutex> hold(m_making->lock);
    return m_making->done;
}

Link ConnectionUnderWay::take()
{
    const std::lock_guard<std::mutex> hold(m_making->lock);
    return Link(std::exchange(m_making->conn, nullptr));
}

namespace {

std::atomic<int> g_longPauseMs{5 * 60 * 1000};

} // namespace

int longPauseMs() { return g_longPauseMs; }

void setLongPauseForTests(int ms) { g_longPauseMs = ms; }

QString idleBoundStatement(int ms)
{
    return QStringLiteral("select set_config(name, '%1', true) from pg_settings "
                          "where name = 'idle_in_transaction_session_timeout' and source = 'session'")
        .arg(ms);
}

const std::vector<SessionBound> &sessionBounds()
{
    static const std::vector<SessionBound> bounds{
        {"idle_in_transaction_session_timeout", QByteArray::number(kIdleInTransactionMs)},
        {"tcp_keepalives_idle", "10"},
        {"tcp_keepalives_interval", "5"},
        {"tcp_keepalives_count", "3"},
        {"tcp_user_timeout", QByteArray::number(kIdleInTransactionMs)},
        {"client_connection_check_interval", "5000"},
        {"jit", "off"},
    };
    return bounds;
}

QByteArray sessionBoundsStatement()
{
    QStringList given;
    for (const SessionBound &b : sessionBounds())
        given << QStringLiteral("('%1', '%2')").arg(QString::fromLatin1(b.name), QString::fromLatin1(b.value));
    // One refused is skipped, saying so, as boundSession does.
    return QStringLiteral("do $marovel$ declare b record; begin for b in select v.n, v.v from (values %1) v(n, v) "
                          "join pg_settings s on s.name = v.n and s.source = 'default' loop "
                          "begin perform set_config(b.n, b.v, false); exception when others then "
                          "raise warning 'the server refused the bound %: %', b.n, sqlerrm; end; end loop; end $marovel$")
        .arg(given.join(QStringLiteral(", ")))
        .toUtf8();
}

void boundSession(PGconn *c, const std::vector<SessionBound> &bounds)
{
    // A source other than the default is someone's own choice: the setting's
    // options, the database's or role's, the server's configuration. Each
    // bound ends with a sync of its own, so one refused leaves the others
    // set; all go in one round trip.
    const char *const sql = "select set_config(name, $2, false) from pg_settings where name = $1 and source = 'default'";
    bool sent = PQenterPipelineMode(c) == 1;
    for (const SessionBound &b : bounds) {
        const char *const values[] = {b.name.constData(), b.value.constData()};
        sent = sent && PQsendQueryParams(c, sql, 2, nullptr, values, nullptr, nullptr, 0) == 1 && PQpipelineSync(c) == 1;
    }
    // Part of connecting, as libpq's own exchanges are: not counted among
    // the statements an action sends.
    // Each answer ends with none, each bound with its sync.
    for (size_t i = 0, none = 0; sent && i < bounds.size() && none < 4 && PQstatus(c) == CONNECTION_OK;) {
        PGresult *r = pq::nextResult(c);
        none = r ? 0 : none + 1;
        if (!r)
            continue;
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_PIPELINE_SYNC)
            ++i;
        else if (status == PGRES_FATAL_ERROR)
            logError(QStringLiteral("set_config('%1', '%2')")
                         .arg(QString::fromUtf8(bounds[i].name), QString::fromUtf8(bounds[i].value)),
                     QStringLiteral("the server refused this bound; the session goes on without it: ")
                         + QString::fromUtf8(PQresultErrorMessage(r)).trimmed());
        PQclear(r);
    }
    if (PQpipelineStatus(c) != PQ_PIPELINE_OFF)
        PQexitPipelineMode(c);
    if (!sent || PQstatus(c) != CONNECTION_OK) {
        const QString text = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        logError(QString::fromUtf8(sql), text);
        throw refusedConnection(chosenServer(), text, waiting::callOfThisWait());
    }
}

} // namespace db::server
