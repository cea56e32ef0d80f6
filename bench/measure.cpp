/*
 * Times operations, runs the same statements as plainly as the engine allows, and prints both
 * beside a budget. The baseline functions open the SQLite file through its C library until
 * useServerBaseline() sets g_server; after that they send their statements through libpq, and the
 * file argument is ignored. On the server, reads borrow the program's own connections, apart from
 * first runs, which open new ones, while writes share one kept connection. Each call of now() also
 * notes how many statements have been sent, which is how a duration gets its number of trips, so
 * the clock calls must stay paired around what is measured.
 */
#include "platform/db/driver.h"
#include "bench/measure.h"

#include "platform/db/connection.h"
#include "platform/db/server/round_trips.h"
#include "platform/db/server/readers.h"
#include "platform/db/server/session.h"
#include "platform/db/server/libpq.h"
#include "platform/db/server/statement_as_sent.h"
#include "platform/db/file/driver.h"

#include <QElapsedTimer>
#include <QTextStream>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdio>
#include <stdexcept>

namespace bench {

double Sample::min() const { return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()); }

// Sorts a copy, since ms has to stay in run order to match its statement counts. An even number of
// runs gives the mean of the middle two: 4, 1, 3, 2 gives 2.5.
double Sample::median() const
{
    if (ms.empty())
        return 0;
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    const size_t n = s.size();
    return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
}

namespace {

// The statements sent at the last two calls of now().
qint64 g_sentBefore = 0;
qint64 g_sentAt = 0;

} // namespace

// Milliseconds on a clock that does not jump when the wall time is set; only differences between
// two calls mean anything. Each call moves the previous statement count back by one place, so a
// further call between an operation's start and its end would lose the statements sent before it.
double now()
{
    g_sentBefore = g_sentAt;
    g_sentAt = db::statementsSent();
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Expects the closing now() to have been the latest call: with 100 statements sent at the start
// and 103 at the end, the run gets 3 trips. The base call is spelled out because this method hides
// vector's own and would otherwise call itself. Values added in another way, such as
// emplace_back(), would get no count and leave the two lists uneven.
void Durations::push_back(double ms)
{
    std::vector<double>::push_back(ms);
    sent.push_back(g_sentAt - g_sentBefore);
}

// The middle count, and for an even number of runs the higher of the middle two, so that the
// result is a count some run really had: 1, 1, 3, 3 gives 3.
qint64 Sample::trips() const
{
    if (ms.sent.empty())
        return 0;
    std::vector<qint64> s = ms.sent;
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
}

// There is no warming run, so the first run counts like the others. An exception from the
// operation passes through and the sample is lost.
Sample timeRuns(int runs, const std::function<void()> &what)
{
    Sample s;
    for (int i = 0; i < runs; ++i) {
        const double t0 = now();
        what();
        // The argument is worked out before push_back() starts, so the closing statement count is
        // already noted when the trips are taken.
        s.ms.push_back(now() - t0);
    }
    return s;
}

// Compares medians, which one slow run hardly moves. 0 stands for "no ratio", when the baseline is
// missing or took no measurable time.
double Row::ratio() const
{
    if (raw.empty() || raw.median() <= 0)
        return 0;
    return ours.median() / raw.median();
}

bool Row::met() const
{
    switch (budget) {
    case Budget::Absolute: return ours.median() <= limit;
    // The test for a missing baseline is needed because ratio() then gives 0, which would pass any
    // limit.
    case Budget::Ratio: return !raw.empty() && ratio() <= limit;
    case Budget::None: return true;
    }
    return true;
}

// Tells whether the budget was out of reach for the baseline too. Against a fixed limit the
// baseline's own median is compared. Against a ratio the engineCursor sample stands in for ours:
// with a limit of 1.5 and a baseline of 10 ms, an engineCursor median of 16 ms is over the 15
// allowed. It does not look at our own time, so callers combine it with met().
bool Row::rawOver() const
{
    if (raw.empty())
        return false;
    if (budget == Budget::Absolute)
        return raw.median() > limit;
    return budget == Budget::Ratio && !engineCursor.empty() && engineCursor.median() > limit * raw.median();
}

QString Row::budgetText() const
{
    switch (budget) {
    case Budget::Absolute: return QStringLiteral("≤ %1 ms").arg(limit, 0, 'f', 0);
    case Budget::Ratio: return QStringLiteral("≤ %1× raw").arg(limit, 0, 'f', 1);
    case Budget::None: return QStringLiteral("-");
    }
    return {};
}

namespace {

QString times(const Sample &s)
{
    if (s.empty())
        return QStringLiteral("-");
    return QStringLiteral("%1 / %2").arg(s.min(), 0, 'f', 2).arg(s.median(), 0, 'f', 2);
}

// Pads by display columns: CJK characters take two.
QString pad(const QString &text, int width, bool right = false)
{
    // Counted per UTF-16 unit: a character outside the basic plane is two surrogates of one column
    // each, which again makes two. "報價" padded to 8 gets four spaces. Text wider than the column
    // is not cut and pushes the rest of its line to the right.
    int cols = 0;
    for (const QChar c : text)
        cols += (c.unicode() >= 0x1100 && (c.unicode() <= 0x115f || (c.unicode() >= 0x2e80 && c.unicode() <= 0xa4cf)
                                           || (c.unicode() >= 0xac00 && c.unicode() <= 0xd7a3)
                                           || (c.unicode() >= 0xf900 && c.unicode() <= 0xfaff)
                                           || (c.unicode() >= 0xff00 && c.unicode() <= 0xff60)))
                    ? 2
                    : 1;
    const QString fill(std::max(0, width - cols), QLatin1Char(' '));
    return right ? fill + text : text + fill;
}

} // namespace

void printTable(const std::vector<Row> &rows, bool enforced, bool trips, const QString &baseline)
{
    QTextStream out(stdout);
    const int w[] = {52, 8, 19, 19, 8, 12, 7};
    // Zero without the trips column, so the rule under the heading fits both layouts: 127
    // characters without it, 134 with it.
    const int tw = trips ? 7 : 0;
    out << pad(QStringLiteral("operation"), w[0]) << pad(QStringLiteral("rows"), w[1], true) << "  "
        << pad(QStringLiteral("ours min/med ms"), w[2]) << pad(baseline + QStringLiteral(" min/med ms"), w[3])
        << pad(QStringLiteral("ratio"), w[4]);
    if (trips)
        out << pad(QStringLiteral("trips"), tw);
    out << pad(QStringLiteral("budget"), w[5]) << QStringLiteral("verdict") << '\n';
    out << QString(w[0] + w[1] + 2 + w[2] + w[3] + w[4] + tw + w[5] + w[6], QLatin1Char('-')) << '\n';
    QStringList notes;
    for (const Row &r : rows) {
        QString verdict = r.budget == Budget::None ? QStringLiteral("-")
                          : r.met()                ? QStringLiteral("ok")
                          : r.rawOver()            ? QStringLiteral("FAIL (raw over)")
                                                   : QStringLiteral("FAIL");
        // Below full scale the times say little about the budget, so both kinds of failure become
        // a plain "(over)".
        if (!enforced && verdict.startsWith(QLatin1String("FAIL")))
            verdict = QStringLiteral("(over)");
        QString op = r.operation;
        QString note = r.note;
        // A row over the budget that its baseline is over too says so
        // unless it says more.
        if (note.isEmpty() && !r.met() && r.rawOver())
            note = r.operation + QStringLiteral(": ") + baselineName()
                   + QStringLiteral(" alone takes longer than the budget; the statement sets the floor");
        if (!note.isEmpty()) {
            // The mark is the list's size after adding, so the first note is [1], matching the
            // numbers printed under the table.
            notes << note;
            op += QStringLiteral(" [%1]").arg(notes.size());
        }
        out << pad(op, w[0]) << pad(QString::number(r.rows), w[1], true) << "  " << pad(times(r.ours), w[2])
            << pad(times(r.raw), w[3])
            << pad(r.raw.empty() ? QStringLiteral("-") : QStringLiteral("%1×").arg(r.ratio(), 0, 'f', 1), w[4]);
        if (trips)
            out << pad(QString::number(r.ours.trips()), tw);
        out << pad(r.budgetText(), w[5]) << verdict << '\n';
    }
    for (int i = 0; i < notes.size(); ++i)
        out << "[" << (i + 1) << "] " << notes.at(i) << '\n';
    out.flush();
}

// ---- raw SQLite -------------------------------------------------------------------

namespace {

// One connection for the length of one baseline call. Whoever times such a call therefore times
// the opening of the file as well.
struct RawDb {
    sqlite3 *h = nullptr;
    explicit RawDb(const QString &file)
    {
        // Without the create flag a missing file is an error here, not a new empty database that
        // would make the baseline look fast.
        if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("raw open: ") + sqlite3_errmsg(h));
        // Waits up to 15 seconds for another connection's lock before a statement fails as busy.
        sqlite3_busy_timeout(h, 15000);
        // The program's statements call the functions its connections have.
        db::addFileFunctions(h);
    }
    ~RawDb() { sqlite3_close_v2(h); }
    // Binds by position, the first value to parameter 1. The caller owns the statement and has to
    // finalize it.
    sqlite3_stmt *prepare(const QString &sql, const QVariantList &params)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("raw prepare: ") + sqlite3_errmsg(h));
        for (int i = 0; i < params.size(); ++i) {
            const QVariant &v = params.at(i);
            switch (v.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Bool: sqlite3_bind_int64(st, i + 1, v.toLongLong()); break;
            case QMetaType::Double: sqlite3_bind_double(st, i + 1, v.toDouble()); break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                // SQLite must take its own copy, because the byte array is gone at the end of this
                // case while the statement runs later. The same holds for the text below.
                sqlite3_bind_blob(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
            }
        }
        return st;
    }
    void exec(const char *sql)
    {
        if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("raw exec: ") + sqlite3_errmsg(h));
    }
};

// Volatile, so the compiler has to carry out each addition and cannot drop the reads that feed it.
volatile qint64 g_sink = 0;

} // namespace

// ---- the server through libpq ------------------------------------------------------

namespace {

// One connection kept for the baseline's writes, as the program keeps its session.
struct ServerBaseline {
    QByteArray conninfo;
    PGconn *conn = nullptr;
    ~ServerBaseline()
    {
        if (conn)
            PQfinish(conn);
    }
    // Connects on the first call and hands out the same connection from then on, so only the first
    // write of a run pays for connecting.
    PGconn *connection()
    {
        if (!conn) {
            conn = PQconnectdb(conninfo.constData());
            if (PQstatus(conn) != CONNECTION_OK)
                throw std::runtime_error(std::string("baseline connect: ") + PQerrorMessage(conn));
        }
        return conn;
    }
};
// Also the switch between the two baselines: null means SQLite.
std::unique_ptr<ServerBaseline> g_server;

// Runs a baseline read on the connection the program's next list would
// read on, so that both reads meet the same server process: on a machine
// of virtual processors two processes can run at speeds twice apart for
// seconds at a time, whichever the scheduler gave them.
template <class Read>
auto onProgramsReader(Read read)
{
    db::ServerReader reader = db::takeReader();
    PGconn *conn = reader.link.get();
    // Asks through the raw pointer taken beforehand, so it still works while the reader itself is
    // being moved into the call that gives it back.
    auto idle = [&] { return conn && PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE; };
    try {
        auto result = read(conn);
        db::giveBackReader(std::move(reader), idle());
        return result;
    } catch (...) {
        // After a failure the connection may be in the middle of a result or a transaction, so it
        // is handed back marked as not reusable. Every path has to give the reader back.
        db::giveBackReader(std::move(reader), false);
        throw;
    }
}

// "?" marks as "$1", "$2", ... outside quoted text and names.
QByteArray numbered(const QString &sql)
{
    // For example "a = ? and b = '?' and c = ?" becomes "a = $1 and b = '?' and c = $2". A doubled
    // quote inside a text closes it and opens it again at once, so it needs no case of its own.
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int n = 0;
    for (const QChar ch : sql) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
        } else if (ch == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        out += ch;
    }
    return out.toUtf8();
}

// The values as text, the server reading each as its column's type; bytes
// as they are.
struct Params {
    // Owns the bytes the values point into, so a Params has to live until the libpq call that uses
    // it has returned.
    std::vector<QByteArray> text;
    std::vector<const char *> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    explicit Params(const QVariantList &params)
    {
        for (const QVariant &v : params) {
            const bool bytes = v.metaType().id() == QMetaType::QByteArray;
            // A truth value goes as 1 or 0, since toString() would give "true" or "false", which a
            // number column does not accept.
            text.push_back(v.metaType().id() == QMetaType::Bool ? QByteArray(v.toBool() ? "1" : "0")
                           : bytes                               ? v.toByteArray()
                                                                 : v.toString().toUtf8());
            lengths.push_back(int(text.back().size()));
            // 1 marks a binary value, taken by its length, so zero bytes inside it survive. 0
            // marks text, which ends at its zero byte.
            formats.push_back(bytes ? 1 : 0);
        }
        // A null pointer is how libpq is told SQL NULL; an empty text keeps its pointer and
        // arrives as an empty text.
        for (size_t i = 0; i < text.size(); ++i)
            values.push_back(params.at(qsizetype(i)).isNull() ? nullptr : text[i].constData());
    }
};

void serverCommand(PGconn *conn, const QString &sql, const QVariantList &params)
{
    const Params p(params);
    PGresult *r = PQexecParams(conn, numbered(sql).constData(), int(p.values.size()), nullptr, p.values.data(),
                               p.lengths.data(), p.formats.data(), 0);
    const ExecStatusType status = PQresultStatus(r);
    // Copied before PQclear(), which frees the message along with the result. Both good states are
    // accepted below, because a write may return rows.
    const std::string why = PQresultErrorMessage(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error("baseline: " + why);
}

// Every value of a result read, as a list must read it to show it; its
// row count.
int readCells(const PGresult *r)
{
    // Reading the first byte is valid even for an empty or NULL value, as libpq ends each text
    // value with a zero byte.
    const int rows = PQntuples(r);
    const int cols = PQnfields(r);
    for (int row = 0; row < rows; ++row)
        for (int c = 0; c < cols; ++c)
            g_sink = g_sink + PQgetlength(r, row, c) + (PQgetvalue(r, row, c)[0] != 0);
    return rows;
}

// Reads row by row on the given connection and returns the number of rows. A negative maxRows
// reads all of them; 50 wraps the statement as "select * from (...) as page limit 50", so the
// server can plan for a page.
qint64 serverSelectOn(PGconn *conn, const QString &sql, const QVariantList &params, qint64 maxRows)
{
    // A page is read as a libpq program reads one: the statement limited to
    // the rows wanted. The statement is the one the program sends the
    // server with these values (its LIKE as ILIKE, or a column compared as
    // plain text), so that both read the same rows by the same plan.
    const QString sent = db::server::statementAsSent(sql, params);
    const QString text = maxRows < 0 ? sent
                                     : QStringLiteral("select * from (%1) as page limit %2").arg(sent).arg(maxRows);
    const Params p(params);
    if (!PQsendQueryParams(conn, numbered(text).constData(), int(p.values.size()), nullptr, p.values.data(), nullptr,
                           nullptr, 0))
        throw std::runtime_error(std::string("baseline send: ") + PQerrorMessage(conn));
    // Has to follow the send directly, before the first result is taken. Each row then arrives as
    // a result of its own, and a long list is never held in memory whole.
    PQsetSingleRowMode(conn);
    qint64 n = 0;
    std::string why;
    // Read until null even after an error, since the connection takes no new command before that.
    // This is why the message is kept and thrown only after the loop.
    while (PGresult *r = PQgetResult(conn)) {
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_SINGLE_TUPLE) {
            // Every value read, as a list must read it to show it.
            const int cols = PQnfields(r);
            for (int c = 0; c < cols; ++c)
                g_sink = g_sink + PQgetlength(r, 0, c) + (PQgetvalue(r, 0, c)[0] != 0);
            ++n;
        } else if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            why = PQresultErrorMessage(r);
        }
        PQclear(r);
    }
    if (!why.empty())
        throw std::runtime_error("baseline: " + why + " in " + sql.toStdString());
    return n;
}

// On the connection the program's own statements go by.
qint64 serverSelectOnSession(const QString &sql, const QVariantList &params)
{
    // The link is borrowed from the session and so is not closed here.
    const db::Connection session;
    return serverSelectOn(db::threadSession().link.get(), sql, params, -1);
}

qint64 serverSelect(const QString &sql, const QVariantList &params, qint64 maxRows)
{
    return onProgramsReader([&](PGconn *conn) { return serverSelectOn(conn, sql, params, maxRows); });
}

// Returns the number of rows read over up to four steps. With a screen of 40 rows it fetches 41,
// then 216, then 1024, and last the statement again from offset 1281. A list of 100 rows stops
// after the second step: 41 and then 59, fewer than the 216 asked for.
qint64 serverSelectPagesOn(PGconn *conn, const QString &sql, const QVariantList &params, qint64 screenRows)
{
    // As the program opens a list: the transaction, the cursor with its
    // values bound and the screen's rows (one more tells the end) in one
    // round trip, the rest of a short list asked for behind them.
    constexpr qint64 kShortList = 256;
    const db::server::pq::Values values(params, {});
    const QByteArray statement = numbered(db::server::statementAsSent(sql, params));
    const QByteArray declare = "declare marovel_cursor no scroll cursor for " + statement;
    auto fetch = [](qint64 rows) { return "fetch forward " + QByteArray::number(rows) + " from marovel_cursor"; };
    qint64 n = 0;
    // Takes what is still under way before the rollback, because a connection with pending results
    // accepts no other command.
    auto fail = [&](const std::string &what) {
        db::server::pq::takeAfter(conn);
        PQclear(PQexec(conn, "rollback"));
        throw std::runtime_error("baseline: " + what + " in " + sql.toStdString());
    };
    auto count = [&](const PGresult *r) {
        if (!db::server::pq::succeeded(r))
            fail(r ? PQresultErrorMessage(r) : PQerrorMessage(conn));
        const qint64 rows = readCells(r);
        n += rows;
        return rows;
    };
    // Zero or less once a screen holds 256 rows or more; then no second fetch is sent and none may
    // be waited for.
    const qint64 ahead = kShortList - screenRows;
    const std::vector<db::server::pq::Piped> opening{{"begin isolation level read committed read only"},
                                                     {statement, &values, true},
                                                     {declare, &values},
                                                     {fetch(screenRows + 1)}};
    const db::server::pq::Result opened = ahead > 0
                                              ? db::server::pq::inOnePipelineThen(conn, opening, fetch(ahead))
                                              : db::server::pq::inOnePipeline(conn, opening);
    // A fetch that returns as many rows as asked for may have more behind it. A list that ends
    // exactly there costs one more fetch, which returns nothing and settles it.
    bool more = count(opened.get()) == screenRows + 1;
    if (ahead > 0) {
        // Taken even when the screen was not filled, because this fetch was already sent with the
        // opening.
        const db::server::pq::Result rest = db::server::pq::takeAfter(conn);
        more = count(rest.get()) == ahead;
    }
    // A page more from the cursor, as the list reads it.
    if (more) {
        const db::server::pq::Result r(PQexec(conn, fetch(1024).constData()));
        more = count(r.get()) == 1024;
    }
    // Ends the transaction and closes the cursor with it; nothing was written, so there is nothing
    // to commit. The statement for the rest runs after it, outside that transaction.
    PQclear(PQexec(conn, "rollback"));
    if (!more)
        return n;
    // Then the statement alone for the rest, planned for every row and read
    // a row at a time, as the list reads what remains after that page (the
    // list names the place it goes on from; an offset stands in for it).
    const QString rest = QStringLiteral("select * from (%1) as rest offset %2")
                             .arg(db::server::statementAsSent(sql, params))
                             .arg(n);
    if (!PQsendQueryParams(conn, numbered(rest).constData(), values.count(), nullptr, values.data(), values.lengths(),
                           values.formats(), 0))
        throw std::runtime_error(std::string("baseline send: ") + PQerrorMessage(conn));
    PQsetSingleRowMode(conn);
    std::string why;
    while (PGresult *r = PQgetResult(conn)) {
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_SINGLE_TUPLE)
            n += readCells(r);
        else if (status != PGRES_TUPLES_OK)
            why = PQresultErrorMessage(r);
        PQclear(r);
    }
    if (!why.empty())
        throw std::runtime_error("baseline: " + why + " in " + sql.toStdString());
    return n;
}

} // namespace

// Each run gets a new connection, so the server process has neither a plan nor cached catalog
// entries for the statement. Connecting and loading the text type stay outside the measured time.
// It reads the connection string from g_server, so useServerBaseline() must have been called.
Sample serverFirstRuns(int runs, const QString &sql, const QVariantList &params, qint64 maxRows)
{
    Sample s;
    for (int i = 0; i < runs; ++i) {
        PGconn *conn = PQconnectdb(g_server->conninfo.constData());
        if (PQstatus(conn) != CONNECTION_OK) {
            const std::string why = PQerrorMessage(conn);
            // A failed attempt has to be finished as well to free its memory, and only after the
            // message was copied out of it.
            PQfinish(conn);
            throw std::runtime_error("baseline connect: " + why);
        }
        // The shop's texts are of an extension's type, which a connection
        // loads once: every list of the program has loaded it by now.
        PQclear(PQexec(conn, "select ''::citext = ''::citext"));
        const double t0 = now();
        serverSelectOn(conn, sql, params, maxRows);
        s.ms.push_back(now() - t0);
        PQfinish(conn);
    }
    return s;
}

qint64 serverSelectPages(const QString &sql, const QVariantList &params, qint64 screenRows)
{
    if (!g_server)
        return 0;
    return onProgramsReader([&](PGconn *conn) { return serverSelectPagesOn(conn, sql, params, screenRows); });
}

// Fetches the whole result in one piece, without a cursor, a limit or single rows. Returns 0 when
// the baseline is SQLite.
qint64 serverSelectWhole(const QString &sql, const QVariantList &params)
{
    if (!g_server)
        return 0;
    return onProgramsReader([&](PGconn *conn) {
        const Params p(params);
        PGresult *r = PQexecParams(conn, numbered(db::server::statementAsSent(sql, params)).constData(),
                                   int(p.values.size()), nullptr, p.values.data(), nullptr, nullptr, 0);
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        const std::string why = PQresultErrorMessage(r);
        qint64 n = 0;
        if (ok)
            n = readCells(r);
        // Cleared before the throw below, so that a failed statement leaves no result behind; the
        // message and the count are copies by then.
        PQclear(r);
        if (!ok)
            throw std::runtime_error("baseline: " + why + " in " + sql.toStdString());
        return n;
    });
}

// Only keeps the connection string; the first write connects. A second call replaces the baseline
// and closes the connection the earlier one had opened.
void useServerBaseline(const QString &conninfo)
{
    g_server = std::make_unique<ServerBaseline>();
    g_server->conninfo = conninfo.toUtf8();
}

bool serverBaseline() { return g_server != nullptr; }
QString baselineName() { return g_server ? QStringLiteral("libpq") : QStringLiteral("raw SQLite"); }

// On the server a list marked short is read on the session and any other on a reader, since the
// two go by different connections. On SQLite the mark makes no difference.
qint64 rawSelectList(const QString &file, const db::Statement &list)
{
    if (g_server && list.shortList)
        return serverSelectOnSession(list.sql, list.params);
    return rawSelect(file, list.sql, list.params);
}

// Adds up the sizes of the first column's values, each copied out into a byte array. The other
// columns are not read.
qint64 rawSelectBytes(const QString &file, const QString &sql, const QVariantList &params)
{
    qint64 n = 0;
    if (g_server) {
        const db::Connection session;
        PGconn *conn = db::threadSession().link.get();
        const Params p(params);
        // The last argument asks for binary results, so bytes arrive as stored. As text, three
        // bytes would come as "\x010203", eight characters, and the sum would differ from
        // SQLite's.
        PGresult *r = PQexecParams(conn, numbered(sql).constData(), int(p.values.size()), nullptr, p.values.data(),
                                   p.lengths.data(), p.formats.data(), 1);
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        const std::string why = PQresultErrorMessage(r);
        if (ok)
            for (int row = 0; row < PQntuples(r); ++row) {
                const QByteArray bytes(PQgetvalue(r, row, 0), PQgetlength(r, row, 0));
                n += bytes.size();
            }
        PQclear(r);
        if (!ok)
            throw std::runtime_error("baseline: " + why + " in " + sql.toStdString());
        return n;
    }
    RawDb db(file);
    sqlite3_stmt *st = db.prepare(sql, params);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QByteArray bytes(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
        n += bytes.size();
    }
    sqlite3_finalize(st);
    return n;
}

qint64 rawSelect(const QString &file, const QString &sql, const QVariantList &params, qint64 maxRows)
{
    if (g_server)
        return serverSelect(sql, params, maxRows);
    RawDb db(file);
    sqlite3_stmt *st = db.prepare(sql, params);
    qint64 n = 0;
    const int cols = sqlite3_column_count(st);
    // The count is tested before the step, so with maxRows 50 the 51st row is never computed. This
    // takes the place of the limit that the server's statement gets.
    while ((maxRows < 0 || n < maxRows) && sqlite3_step(st) == SQLITE_ROW) {
        // Every value read, as a list must read it to show it.
        for (int c = 0; c < cols; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: g_sink = g_sink + sqlite3_column_int64(st, c); break;
            case SQLITE_FLOAT: g_sink = g_sink + qint64(sqlite3_column_double(st, c)); break;
            case SQLITE_NULL: break;
            default:
                // Asked for before the size, because the conversion to UTF-8 can change how many
                // bytes there are.
                sqlite3_column_text(st, c);
                g_sink = g_sink + sqlite3_column_bytes(st, c);
            }
        }
        ++n;
    }
    sqlite3_finalize(st);
    return n;
}

// Runs all the statements in one transaction, so the baseline pays for one commit however many
// there are, and a failure leaves none of them behind.
void rawWrite(const QString &file, const std::vector<std::pair<QString, QVariantList>> &statements)
{
    if (g_server) {
        PGconn *conn = g_server->connection();
        serverCommand(conn, QStringLiteral("BEGIN"), {});
        try {
            for (const auto &[sql, params] : statements)
                serverCommand(conn, sql, params);
        } catch (...) {
            // The connection is kept for later writes, so the failed transaction has to be ended
            // here; until then the server would refuse every further statement on it.
            serverCommand(conn, QStringLiteral("ROLLBACK"), {});
            throw;
        }
        serverCommand(conn, QStringLiteral("COMMIT"), {});
        return;
    }
    RawDb db(file);
    // Takes the write lock at the start, where the busy timeout can wait for it, instead of at the
    // first write inside an open transaction.
    db.exec("BEGIN IMMEDIATE");
    for (const auto &[sql, params] : statements) {
        sqlite3_stmt *st = db.prepare(sql, params);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        // Only a statement that has run to its end counts; one that returns a row is treated as a
        // failure too.
        if (rc != SQLITE_DONE) {
            // Copied before the rollback, which replaces the connection's last error message.
            const std::string why = sqlite3_errmsg(db.h);
            db.exec("ROLLBACK");
            throw std::runtime_error("raw write failed: " + why);
        }
    }
    db.exec("COMMIT");
}

}  // namespace bench
