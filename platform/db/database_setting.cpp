#include "platform/db/database_setting.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <libpq-fe.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/db/db.h"
#include "platform/db/connection.h"

namespace db {

namespace {

using Pairs = std::vector<std::pair<QString, QString>>;

DbError settingError(const QString &why)
{
    return DbError(settingFaultText(why));
}

// A value as libpq reads it in "key=value" text.
QString quoted(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// libpq's "key = value" text, values bare or in single quotes with
// backslash escapes. A refusal names the key, never the text: the setting
// may hold a password where the reading broke down.
Pairs parsePairs(const QString &text)
{
    Pairs out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipSpace = [&] {
        while (i < n && text.at(i).isSpace())
            ++i;
    };
    while (true) {
        skipSpace();
        if (i >= n)
            break;
        QString key;
        while (i < n && text.at(i) != QLatin1Char('=') && !text.at(i).isSpace())
            key += text.at(i++);
        skipSpace();
        if (key.isEmpty() || i >= n || text.at(i) != QLatin1Char('='))
            throw settingError(QStringLiteral("第 %1 項設定缺少「=」, 應寫成「名稱=值」").arg(out.size() + 1));
        ++i;
        skipSpace();
        QString value;
        if (i < n && text.at(i) == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = text.at(i++);
                if (c == QLatin1Char('\\') && i < n)
                    value += text.at(i++);
                else if (c == QLatin1Char('\'')) {
                    closed = true;
                    break;
                } else
                    value += c;
            }
            if (!closed)
                throw settingError(QStringLiteral("「%1」的值缺少結尾的單引號").arg(key));
        } else {
            while (i < n && !text.at(i).isSpace())
                value += text.at(i++);
        }
        out.emplace_back(key, value);
    }
    return out;
}

// The refusal of a key that holds a secret: the key's passphrase has no
// place in ~/.pgpass, which holds the server's passwords only.
QString passwordRefusal(const QString &key = QString())
{
    if (key.compare(QLatin1String("sslpassword"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("設定不可含私鑰的密碼 (sslpassword), 請寫在 ~/.pg_service.conf 的服務區段中 "
                              "(Marovel.conf 寫 service=區段名稱), 或將私鑰存成不加密且只有本人可讀的檔案");
    return QStringLiteral("設定不可含密碼, 請寫在 ~/.pgpass 或 pg_service.conf");
}

// What libpq read of the setting: every key given, with its value, in
// libpq's own order. False where it cannot read it.
bool readByLibpq(const QString &setting, Pairs &out)
{
    char *error = nullptr;
    PQconninfoOption *given = PQconninfoParse(setting.toUtf8().constData(), &error);
    PQfreemem(error);
    if (!given)
        return false;
    for (const PQconninfoOption *o = given; o->keyword; ++o)
        if (o->val)
            out.emplace_back(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(given);
    return true;
}

// An address, its scheme in any case (libpq reads it once made small).
bool isAddress(const QString &text)
{
    const qsizetype scheme = text.indexOf(QLatin1String("://"));
    return scheme > 0
           && (text.left(scheme).compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0
               || text.left(scheme).compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0);
}

// An address as libpq reads it: its scheme in small letters only.
QString smallScheme(QString address)
{
    const qsizetype scheme = address.indexOf(QLatin1String("://"));
    return address.replace(0, scheme, address.left(scheme).toLower());
}

// A secret that shows in a setting libpq cannot read, which may still be
// typed as one: "user:password@" where libpq looks for it (before the first
// "@" or "/" after the scheme), or a key or parameter that holds one
// (password, sslpassword: every key libpq names so ends so). The refusal
// that names it; empty when there is none.
QString passwordWritten(const QString &setting, bool address)
{
    static const QRegularExpression key(QStringLiteral(R"((?:^|[\s?&])(\w*password)\s*=)"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = key.match(setting);
    if (m.hasMatch())
        return passwordRefusal(m.captured(1));
    if (!address)
        return QString();
    const QString rest = setting.mid(setting.indexOf(QLatin1String("://")) + 3);
    static const QRegularExpression end(QStringLiteral("[@/]"));
    const qsizetype at = rest.indexOf(end);
    return at >= 0 && rest.at(at) == QLatin1Char('@') && rest.left(at).contains(QLatin1Char(':')) ? passwordRefusal()
                                                                                                   : QString();
}

// The refusal of a secret libpq read from the setting; empty when there is
// none. A dbname that is itself connection text or an address is read the
// same way: libpq expands such a one where it is handed a dbname to expand,
// and elsewhere the server's "database ... does not exist" quotes it whole.
QString passwordGiven(const Pairs &pairs)
{
    for (const auto &[key, value] : pairs) {
        // Also one written in an address's encoding (%70assword).
        if (key.endsWith(QLatin1String("password"), Qt::CaseInsensitive))
            return passwordRefusal(key);
        const bool address = isAddress(value);
        if (key != QLatin1String("dbname") || !(address || value.contains(QLatin1Char('='))))
            continue;
        const QString inner = address ? smallScheme(value) : value;
        Pairs read;
        const QString refusal = readByLibpq(inner, read) ? passwordGiven(read) : passwordWritten(inner, address);
        if (!refusal.isEmpty())
            return refusal;
    }
    return QString();
}

// The first key libpq has no such setting for; empty when it knows them all.
QString unknownKey(const QStringList &keys)
{
    for (const QString &k : keys) {
        char *error = nullptr;
        PQconninfoOption *taken = PQconninfoParse((k + QStringLiteral("=''")).toUtf8().constData(), &error);
        PQfreemem(error);
        if (!taken)
            return k;
        PQconninfoFree(taken);
    }
    return QString();
}

// Why libpq could not read the setting, in the program's words: the key it
// does not know, or the part written wrongly, never the text itself.
QString unreadable(const QString &setting, bool address)
{
    QStringList keys;
    if (address) {
        const qsizetype query = setting.indexOf(QLatin1Char('?'));
        if (query >= 0)
            for (const QString &item : setting.mid(query + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
                const QByteArray key = item.section(QLatin1Char('='), 0, 0).toUtf8();
                keys << QString::fromUtf8(QByteArray::fromPercentEncoding(key));
            }
    } else {
        for (const auto &pair : parsePairs(setting))
            keys << pair.first;
    }
    if (const QString key = unknownKey(keys); !key.isEmpty())
        return QStringLiteral("無法使用此設定: 「%1」不是資料庫連線的設定項目").arg(key);
    if (address)
        return QStringLiteral("無法讀取 postgresql:// 位址 (使用者、主機、連接埠或資料庫名稱的寫法有誤)");
    return QStringLiteral("無法使用此設定 (請依「名稱=值」的寫法, 以空白分隔各項)");
}

} // namespace

QString serverConnectionText(const QString &setting)
{
    const bool address = isAddress(setting.trimmed());
    const QString s = address ? smallScheme(setting.trimmed()) : setting.trimmed();
    // Read as libpq reads it, every form it takes (several hosts among
    // them); this computer refuses what libpq cannot take before any server
    // is asked. A password is refused where libpq finds one, or where it
    // shows in a setting libpq cannot read; libpq's own complaints, which
    // quote the setting, are never shown.
    Pairs pairs;
    if (!readByLibpq(s, pairs)) {
        if (const QString refusal = passwordWritten(s, address); !refusal.isEmpty())
            throw settingError(refusal);
        throw settingError(unreadable(s, address));
    }
    if (const QString refusal = passwordGiven(pairs); !refusal.isEmpty())
        throw settingError(refusal);
    if (pairs.empty() && !address)
        throw settingError(QStringLiteral("未指定資料庫"));
    QStringList parts;
    qsizetype hosts = 1;
    for (const auto &[key, value] : pairs) {
        if (key == QLatin1String("host") || key == QLatin1String("hostaddr"))
            hosts = std::max(hosts, value.count(QLatin1Char(',')) + 1);
        parts << key + QLatin1Char('=') + quoted(value);
    }
    // libpq reads the ports only as it connects: a wrong one would be told
    // as a server that cannot be reached. An empty one is the default.
    for (const auto &[key, value] : pairs) {
        if (key != QLatin1String("port"))
            continue;
        static const QRegularExpression number(QStringLiteral("^\\s*([0-9]{1,5})?\\s*$"));
        const QStringList ports = value.split(QLatin1Char(','));
        for (const QString &port : ports) {
            const QRegularExpressionMatch m = number.match(port);
            const int n = m.captured(1).toInt();
            if (!m.hasMatch() || (m.hasCaptured(1) && (n < 1 || n > 65535)))
                throw settingError(portNumberFault());
        }
        if (ports.size() > 1 && ports.size() != hosts)
            throw settingError(portCountFault());
    }
    return parts.join(QLatin1Char(' '));
}

DatabaseChoice chooseDatabase(const QString &dataFolder)
{
    DatabaseChoice choice;
    choice.file = QDir(dataFolder).filePath(QStringLiteral("Marovel.db"));

    QString setting = qEnvironmentVariable(kDatabaseVariable).trimmed();
    QString place = QStringLiteral("環境變數 ") + QLatin1String(kDatabaseVariable);
    if (setting.isEmpty()) {
        QFile conf(QDir(dataFolder).filePath(QString::fromLatin1(kDatabaseSettingsFile)));
        place = QDir::toNativeSeparators(conf.fileName());
        if (conf.open(QIODevice::ReadOnly | QIODevice::Text)) {
            for (const QString &raw : QString::fromUtf8(conf.readAll()).split(QLatin1Char('\n'))) {
                const QString line = raw.trimmed();
                if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
                    continue;
                const qsizetype eq = line.indexOf(QLatin1Char('='));
                if (eq < 0)
                    continue;
                const QString key = line.left(eq).trimmed().toLower();
                const QString value = line.mid(eq + 1).trimmed();
                if (key == QLatin1String("database"))
                    setting = value;
                else if (key == QLatin1String("service"))
                    setting = QStringLiteral("service=") + quoted(value);
            }
        }
    }
    if (setting.isEmpty() || setting.compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
        return choice;
    choice.engine = Engine::Server;
    try {
        choice.conninfo = serverConnectionText(setting);
    } catch (const DbError &e) {
        throw DbError(e.text() + QStringLiteral("\n設定位置: ") + place);
    }
    choice.place = place;
    return choice;
}

QString settingFaultText(const QString &why, const QString &place)
{
    const QString fault = QStringLiteral("資料庫設定錯誤: ") + why;
    return place.isEmpty() ? fault : fault + QStringLiteral("\n設定位置: ") + place;
}

QString portNumberFault() { return QStringLiteral("連接埠應為數字, 介於 1 到 65535 之間"); }

QString portCountFault() { return QStringLiteral("連接埠的個數應為一個, 或與主機的個數相同"); }

namespace {

QString g_file;
Engine g_engine = Engine::File;
QString g_conninfo;
QString g_place;

} // namespace

void setDatabaseFile(const QString &path)
{
    closeIdleConnections();
    g_file = path;
    g_engine = Engine::File;
    g_conninfo.clear();
    g_place.clear();
}
QString databaseFile() { return g_file; }

void useDatabase(const DatabaseChoice &choice)
{
    closeIdleConnections();
    g_file = choice.file;
    g_engine = choice.engine;
    g_conninfo = choice.engine == Engine::Server ? choice.conninfo : QString();
    g_place = choice.engine == Engine::Server ? choice.place : QString();
}

DatabaseChoice currentDatabase() { return {g_engine, g_file, g_conninfo, g_place}; }

Engine currentEngine() { return g_engine; }

const Driver &currentDriver() { return driverOf(g_engine); }

QString databaseDisplayText()
{
    if (g_engine == Engine::File)
        return QStringLiteral("資料庫檔案: ") + QDir::toNativeSeparators(g_file);
    try {
        Connection c;
        const RowArray r = c.select(QStringLiteral(
            "select current_database(), coalesce(host(inet_server_addr()), ''), inet_server_port()"));
        const QString host = r.text(1, 0).isEmpty() ? QStringLiteral("本機") : r.text(1, 0);
        const QString port = r.text(2, 0).isEmpty() ? QString() : QStringLiteral(":") + r.text(2, 0);
        return QStringLiteral("資料庫伺服器: %1 (%2%3)").arg(r.text(0, 0), host, port);
    } catch (const DbError &) {
        return QStringLiteral("資料庫伺服器: ") + g_conninfo;
    }
}

const QString &chosenServer() { return g_conninfo; }

const QString &chosenServerPlace() { return g_place; }

} // namespace db
