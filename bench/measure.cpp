#include "platform/db/dialect.h"
#include "bench/measure.h"

#include <QElapsedTimer>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace bench {

double Sample::min() const { return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()); }

double Sample::median() const
{
    if (ms.empty())
        return 0;
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    const size_t n = s.size();
    return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
}

double now()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

Sample timeRuns(int runs, const std::function<void()> &what)
{
    Sample s;
    for (int i = 0; i < runs; ++i) {
        const double t0 = now();
        what();
        s.ms.push_back(now() - t0);
    }
    return s;
}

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
    case Budget::Ratio: return !raw.empty() && ratio() <= limit;
    case Budget::None: return true;
    }
    return true;
}

bool Row::rawOver() const { return budget == Budget::Absolute && !raw.empty() && raw.median() > limit; }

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

void printTable(const std::vector<Row> &rows, bool enforced)
{
    QTextStream out(stdout);
    const int w[] = {52, 8, 19, 19, 8, 12, 7};
    out << pad(QStringLiteral("operation"), w[0]) << pad(QStringLiteral("rows"), w[1], true) << "  "
        << pad(QStringLiteral("ours min/med ms"), w[2]) << pad(QStringLiteral("raw min/med ms"), w[3])
        << pad(QStringLiteral("ratio"), w[4]) << pad(QStringLiteral("budget"), w[5]) << QStringLiteral("verdict")
        << '\n';
    out << QString(w[0] + w[1] + 2 + w[2] + w[3] + w[4] + w[5] + w[6], QLatin1Char('-')) << '\n';
    QStringList notes;
    for (const Row &r : rows) {
        QString verdict = r.budget == Budget::None ? QStringLiteral("-")
                          : r.met()                ? QStringLiteral("ok")
                          : r.rawOver()            ? QStringLiteral("FAIL (raw over)")
                                                   : QStringLiteral("FAIL");
        if (!enforced && verdict.startsWith(QLatin1String("FAIL")))
            verdict = QStringLiteral("(over)");
        QString op = r.operation;
        if (!r.note.isEmpty()) {
            notes << r.note;
            op += QStringLiteral(" [%1]").arg(notes.size());
        }
        out << pad(op, w[0]) << pad(QString::number(r.rows), w[1], true) << "  " << pad(times(r.ours), w[2])
            << pad(times(r.raw), w[3])
            << pad(r.raw.empty() ? QStringLiteral("-") : QStringLiteral("%1×").arg(r.ratio(), 0, 'f', 1), w[4])
            << pad(r.budgetText(), w[5]) << verdict << '\n';
    }
    for (int i = 0; i < notes.size(); ++i)
        out << "[" << (i + 1) << "] " << notes.at(i) << '\n';
    out.flush();
}

// ---- raw SQLite -------------------------------------------------------------------

namespace {

struct RawDb {
    sqlite3 *h = nullptr;
    explicit RawDb(const QString &file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("raw open: ") + sqlite3_errmsg(h));
        sqlite3_busy_timeout(h, 15000);
        // The program's statements call the functions its connections have.
        db::addFileFunctions(h);
    }
    ~RawDb() { sqlite3_close_v2(h); }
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

volatile qint64 g_sink = 0;

} // namespace

qint64 rawSelect(const QString &file, const QString &sql, const QVariantList &params, qint64 maxRows)
{
    RawDb db(file);
    sqlite3_stmt *st = db.prepare(sql, params);
    qint64 n = 0;
    const int cols = sqlite3_column_count(st);
    while ((maxRows < 0 || n < maxRows) && sqlite3_step(st) == SQLITE_ROW) {
        // Every value read, as a list must read it to show it.
        for (int c = 0; c < cols; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: g_sink += sqlite3_column_int64(st, c); break;
            case SQLITE_FLOAT: g_sink += qint64(sqlite3_column_double(st, c)); break;
            case SQLITE_NULL: break;
            default:
                sqlite3_column_text(st, c);
                g_sink += sqlite3_column_bytes(st, c);
            }
        }
        ++n;
    }
    sqlite3_finalize(st);
    return n;
}

void rawWrite(const QString &file, const std::vector<std::pair<QString, QVariantList>> &statements)
{
    RawDb db(file);
    db.exec("BEGIN IMMEDIATE");
    for (const auto &[sql, params] : statements) {
        sqlite3_stmt *st = db.prepare(sql, params);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            const std::string why = sqlite3_errmsg(db.h);
            db.exec("ROLLBACK");
            throw std::runtime_error("raw write failed: " + why);
        }
    }
    db.exec("COMMIT");
}

}  // namespace bench
