#include "platform/db/server/connect.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <poll.h>

#include <algorithm>
#include <atomic>

#include <libpq-fe.h>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/database_setting.h"
#include "platform/db/server/libpq.h"
#include "platform/db/wait_watch.h"

namespace db {

QString connectFailureText(const QString &conninfo, const QString &driverText)
{
    QString host = qEnvironmentVariable("PGHOST");
    QString user = qEnvironmentVariable("PGUSER");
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
    const bool local = host.isEmpty() || host.startsWith(QLatin1Char('/'));
    const QString where = local ? QStringLiteral("本機") : QStringLiteral("「%1」").arg(host);
    const QString server = local ? QStringLiteral("本機的資料庫伺服器") : QStringLiteral("資料庫伺服器") + where;
    const QString nothing = QStringLiteral("此次作業未執行, 未儲存任何資料。");
    QString words;
    if (driverText.contains(QLatin1String("no password supplied"))) {
        words = QStringLiteral("%1要求密碼, 但找不到這部電腦連線到%2的密碼。%3"
                               "密碼應寫在 ~/.pgpass (或 PGPASSFILE 指定的檔案) 中, "
                               "其主機名稱須與 Marovel.conf 所寫的完全相同。")
                    .arg(server, where, nothing);
    } else if (driverText.contains(QLatin1String("password authentication failed"))) {
        words = QStringLiteral("%1不接受使用者「%2」的密碼 (~/.pgpass 中的密碼有誤)。%3").arg(server, user, nothing);
    } else if (driverText.contains(QLatin1String("pg_hba.conf"))) {
        words = QStringLiteral("%1不允許這部電腦或這位使用者連線 (伺服器的 pg_hba.conf)。%2").arg(server, nothing);
    } else if (driverText.contains(QLatin1String("does not exist"))) {
        words = QStringLiteral("%1上找不到 Marovel.conf 所指定的資料庫或使用者。%2").arg(server, nothing);
    } else {
        words = QStringLiteral("無法連線到%1, %2請確認伺服器電腦已開機、資料庫伺服器已啟動、"
                               "網路連線正常後再試一次。")
                    .arg(server, nothing);
    }
    return withServerText(words, driverText);
}

} // namespace db

namespace db::server {

namespace {

// The keys a section of the service files libpq reads gives, as libpq
// looks for them: the user's file, then the system's.
QSet<QByteArray> serviceKeys(const QString &service)
{
    QStringList files;
    files << (qEnvironmentVariableIsSet("PGSERVICEFILE") ? qEnvironmentVariable("PGSERVICEFILE")
                                                         : QDir::homePath() + QStringLiteral("/.pg_service.conf"));
    const QString sysconf = qEnvironmentVariable("PGSYSCONFDIR", QStringLiteral("/etc/postgresql-common"));
    files << sysconf + QStringLiteral("/pg_service.conf");
    QSet<QByteArray> keys;
    for (const QString &path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        bool inside = false;
        bool found = false;
        while (!f.atEnd()) {
            const QByteArray line = f.readLine().trimmed();
            if (line.startsWith('[')) {
                inside = line == '[' + service.toUtf8() + ']';
                found = found || inside;
                continue;
            }
            const qsizetype eq = line.indexOf('=');
            if (inside && eq > 0 && !line.startsWith('#'))
                keys.insert(line.left(eq).trimmed());
        }
        // libpq reads the first file that has the section.
        if (found)
            break;
    }
    return keys;
}

// The connection text with what bounds every wait for a server that stops
// answering (a cable pulled, a server without power sends no reset):
// connecting, and unacknowledged data or unanswered keepalive probes while
// connected, each given up on after so long. What the setting (or its
// service, or the environment) gives itself stays.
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
        for (const QByteArray &key : serviceKeys(service))
            set.insert(key);
    if (qEnvironmentVariableIsSet("PGCONNECT_TIMEOUT"))
        set.insert("connect_timeout");
    QString out = conninfo;
    for (const auto &[key, value] : bounds)
        if (!set.contains(key))
            out += QStringLiteral(" %1=%2").arg(QLatin1String(key), QLatin1String(value));
    return out.trimmed();
}

} // namespace

namespace {

std::atomic<int> g_links{0};

// The connect_timeout libpq would keep itself, which a connection made
// step by step keeps here: the setting's, or the environment's.
int connectTimeoutMs(PGconn *c)
{
    int seconds = 0;
    if (PQconninfoOption *options = PQconninfo(c)) {
        for (PQconninfoOption *o = options; o->keyword; ++o)
            if (o->val && qstrcmp(o->keyword, "connect_timeout") == 0)
                seconds = QByteArray(o->val).toInt();
        PQconninfoFree(options);
    }
    // libpq takes less than two seconds as two.
    return seconds <= 0 ? 0 : std::max(seconds, 2) * 1000;
}

// What the server says beside an answer (a NOTICE, a WARNING) goes to the
// log: libpq's own receiver prints it on the terminal, which nobody reads.
void logServerNotice(void *, const PGresult *r)
{
    const char *severity = PQresultErrorField(r, PG_DIAG_SEVERITY_NONLOCALIZED);
    const char *text = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
    logNotice(QString::fromUtf8(severity ? severity : "NOTICE"),
              QString::fromUtf8(text ? text : PQresultErrorMessage(r)));
}

} // namespace

void Finish::operator()(PGconn *c) const
{
    PQfinish(c);
    --g_links;
}

int openLinks() { return g_links; }

Link openServerConnection(const QString &conninfo)
{
    const QByteArray text = withWaitBounds(conninfo).toUtf8();
    const char *const keys[] = {"dbname", nullptr};
    const char *const values[] = {text.constData(), nullptr};
    Link c(PQconnectStartParams(keys, values, 1));
    if (c)
        ++g_links;
    auto refused = [&](const QString &driverText) {
        // The connection text holds no password: it may be logged.
        logError(QStringLiteral("connect ") + chosenServer(), driverText);
        return DbError(connectFailureText(conninfo, driverText), DbError::kNoConnection);
    };
    if (!c)
        throw refused(QStringLiteral("out of memory"));
    PQsetNoticeReceiver(c.get(), logServerNotice, nullptr);
    // Step by step, so that a wait for the server is shown as any other.
    const int timeoutMs = connectTimeoutMs(c.get());
    waiting::Watch watch;
    PostgresPollingStatusType state = PQstatus(c.get()) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        if (timeoutMs > 0 && watch.elapsed() >= timeoutMs)
            throw refused(QStringLiteral("timeout expired"));
        pollfd p{PQsocket(c.get()), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = ::poll(&p, 1, 100);
        watch.goesOn(WaitFor::Server);
        if (ready != 0)
            state = PQconnectPoll(c.get());
    }
    if (state == PGRES_POLLING_FAILED || PQstatus(c.get()) != CONNECTION_OK)
        throw refused(QString::fromUtf8(PQerrorMessage(c.get())).trimmed());
    return c;
}

void boundSession(PGconn *c, bool writer)
{
    // A source other than the default is someone's own choice: the setting's
    // options, the database's or role's, the server's configuration.
    const QByteArray bounds = QStringLiteral(
        "select count(set_config(b.name, b.value, false)) from (values "
        "('idle_in_transaction_session_timeout', '%1'), ('tcp_keepalives_idle', '10'), "
        "('tcp_keepalives_interval', '5'), ('tcp_keepalives_count', '3'), "
        "('client_connection_check_interval', '5000')) as b(name, value) "
        "join pg_settings s on s.name = b.name where s.source = 'default'")
                                  .arg(kIdleInTransactionMs)
                                  .toUtf8();
    // A writer waits for the others as long as on the file.
    const QByteArray sql = writer ? "select set_config('lock_timeout', '" + QByteArray::number(kBusyTimeoutMs)
                                        + "', false), (" + bounds + ")"
                                  : bounds;
    // Part of connecting, as libpq's own exchanges are: not counted among
    // the statements an action sends.
    const pq::Result r = pq::exec(c, sql.constData());
    if (!pq::succeeded(r.get())) {
        const QString text = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        logError(QString::fromUtf8(sql), text);
        throw DbError(connectFailureText(chosenServer(), text), DbError::kNoConnection);
    }
}

} // namespace db::server
