/*
 * Sends statements through libpq's asynchronous calls, collects the answers and turns result cells
 * into Qt values. A plain statement is sent and its results are drained at once; in pipeline mode
 * several go out before a sync, and PipelineAnswer reduces what comes back to one result.
 * QVariants become parameters through Values, and question marks become numbered ones. Rows takes
 * over a result, notes how to read its columns when it is built, and later uses those notes for
 * every cell, in text or binary form. Both forms meet in shared helpers, so that a value reads
 * alike either way.
 */
#include "platform/db/server/libpq.h"

#include "platform/db/db_error.h"
#include "platform/db/sql_text.h"
#include "platform/db/server/answer_wait.h"
#include "platform/db/server/connect.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QTime>
#include <QtEndian>

#include <poll.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace db::server::pq {

namespace {

// The server's fixed type numbers (its catalogue's own, the same in every
// database).
constexpr Oid kBool = 16, kBytea = 17, kChar = 18, kName = 19, kInt8 = 20, kInt2 = 21, kRegproc = 24,
              kInt4 = 23, kText = 25, kOid = 26, kXid = 28, kCid = 29, kFloat4 = 700, kFloat8 = 701,
              kUnknown = 705, kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTime = 1083, kTimestamp = 1114,
              kTimestamptz = 1184, kTimetz = 1266, kNumeric = 1700;
// Types made after the catalogue's own (an extension's, as citext) are
// numbered from here on.
constexpr Oid kFirstMadeType = 16384;

// Decides how a text-form value is read and which Qt type metaTypeOf reports. A type not listed
// here is shown as the server's own text, so an unfamiliar one still reads.
Cell cellOf(Oid type)
{
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
    case kRegproc:
    case kXid:
    case kCid: return Cell::Integer;
    case kBool: return Cell::Boolean;
    case kFloat4:
    case kFloat8:
    case kNumeric: return Cell::Real;
    case kBytea: return Cell::Bytes;
    case kDate: return Cell::Date;
    case kTime:
    case kTimetz: return Cell::Time;
    case kTimestamp:
    case kTimestamptz: return Cell::Stamp;
    default: return Cell::Text;
    }
}

// A text that is no number, or one beyond 64 bits, gives 0, because from_chars then leaves n as it
// was.
qint64 integerOf(const char *v, int length)
{
    qint64 n = 0;
    std::from_chars(v, v + length, n);
    return n;
}

// A number as Qt's driver reads it; false for a text that is none.
bool realOf(const char *v, int length, double *out)
{
    // from_chars takes a minus sign but no plus, so a leading plus is stepped over.
    const char *begin = v + (length > 0 && v[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(begin, v + length, *out);
    if (ec == std::errc() && end == v + length)
        return true;
    // Reached when the text was not read to its last character. The special words must match
    // whole; otherwise a leading number is enough, so "12abc" gives 12, while 1e400, beyond a
    // double's range, is refused.
    const QByteArrayView t(v, length);
    if (t.compare("NaN", Qt::CaseInsensitive) == 0)
        *out = std::numeric_limits<double>::quiet_NaN();
    else if (t.compare("Infinity", Qt::CaseInsensitive) == 0)
        *out = std::numeric_limits<double>::infinity();
    else if (t.compare("-Infinity", Qt::CaseInsensitive) == 0)
        *out = -std::numeric_limits<double>::infinity();
    else
        return ec == std::errc() && end > begin;
    return true;
}

// Undoes the server's text escaping of a bytea. v must end with a zero byte, since PQunescapeBytea
// takes no input length.
QByteArray bytesOf(const char *v)
{
    size_t length = 0;
    unsigned char *data = PQunescapeBytea(reinterpret_cast<const unsigned char *>(v), &length);
    QByteArray out(reinterpret_cast<const char *>(data), qsizetype(length));
    // The buffer is libpq's own allocation and goes back through PQfreemem; out already holds a
    // copy.
    PQfreemem(data);
    return out;
}

// Dates and times as Qt's driver reads them, then as text.
QString timeText(Cell kind, const char *v)
{
    // A text that Qt cannot parse, "infinity" for one, makes an invalid date or time and so comes
    // out as empty text.
    const QString t = QString::fromLatin1(v);
    switch (kind) {
    case Cell::Date: return QVariant(QDate::fromString(t, Qt::ISODate)).toString();
    case Cell::Time: return QVariant(QTime::fromString(t, Qt::ISODate)).toString();
    default: break;
    }
    // Without its zone, and with milliseconds of three digits.
    QString stamp = t;
    if (stamp.size() > 3 && (stamp.at(stamp.size() - 3) == u'+' || stamp.at(stamp.size() - 3) == u'-'))
        stamp.chop(3);
    if (stamp.size() > 3 && stamp.at(stamp.size() - 3).isPunct())
        stamp += u'0';
    return QVariant(stamp.isEmpty() ? QDateTime() : QDateTime::fromString(stamp, Qt::ISODate)).toString();
}

// Unlike cellOf, this cannot fall back to text for a type it does not list, as the bytes are no
// characters. Such a column is marked Unread, which readable() reports; oid, time and timestamptz
// are among them, though their text form is understood. madeText is asked just about types
// numbered from kFirstMadeType, and may be empty.
BinaryCell binaryCellOf(Oid type, const std::function<bool(Oid)> &madeText)
{
    switch (type) {
    case kInt2: return BinaryCell::Int2;
    case kInt4: return BinaryCell::Int4;
    case kInt8: return BinaryCell::Int8;
    case kBool: return BinaryCell::Boolean;
    case kFloat4: return BinaryCell::Float4;
    case kFloat8: return BinaryCell::Float8;
    case kNumeric: return BinaryCell::Numeric;
    case kText:
    case kVarchar:
    case kBpchar: return BinaryCell::Text;
    case kBytea: return BinaryCell::Bytes;
    case kDate: return BinaryCell::Date;
    case kTimestamp: return BinaryCell::Stamp;
    default: break;
    }
    // citext is sent as text is.
    if (type >= kFirstMadeType && madeText && madeText(type))
        return BinaryCell::Text;
    return BinaryCell::Unread;
}

template <class T>
T bigEndian(const char *v)
{
    // The pointer form of qFromBigEndian needs no alignment, so v may point anywhere inside a
    // value.
    return qFromBigEndian<T>(v);
}

// A numeric in the server's binary form (base-10000 digits with a weight,
// a sign and a scale) as the text it writes of it.
std::string numericText(const char *v, int length)
{
    // The four 16-bit header fields take 8 bytes. A value too short for them, or for the digits it
    // announces, gives empty text, which realOf refuses and the callers turn into a Null.
    if (length < 8)
        return {};
    const int count = bigEndian<qint16>(v);
    const int weight = bigEndian<qint16>(v + 2);
    const quint16 sign = bigEndian<quint16>(v + 4);
    const int scale = bigEndian<qint16>(v + 6);
    switch (sign) {
    case 0xC000: return "NaN";
    case 0xD000: return "Infinity";
    case 0xF000: return "-Infinity";
    default: break;
    }
    if (count < 0 || length < 8 + 2 * count)
        return {};
    // Groups outside the stored ones count as zero, because the server leaves out zero groups at
    // either end.
    auto digit = [&](int i) { return i >= 0 && i < count ? int(bigEndian<qint16>(v + 8 + 2 * i)) : 0; };
    std::string out = sign == 0x4000 ? "-" : "";
    char group[8];
    if (weight < 0)
        out += '0';
    // The first group is written without padding and the later ones with four digits. 12345.67
    // comes as groups 1, 2345, 6700 with weight 1 and scale 2: this loop writes "1" and "2345".
    for (int i = 0; i <= weight; ++i)
        out.append(group, size_t(std::snprintf(group, sizeof group, i == 0 ? "%d" : "%04d", digit(i))));
    if (scale > 0) {
        std::string fraction;
        // Starts at the first group after the point, which has a negative index when weight is
        // below -1: 0.00001234 has weight -2, so i = -1 adds "0000" and i = 0 adds "1234".
        for (int i = weight + 1; int(fraction.size()) < scale; ++i)
            fraction.append(group, size_t(std::snprintf(group, sizeof group, "%04d", digit(i))));
        // Whole groups may overshoot the scale: "6700" is cut to "67" at scale 2, giving 12345.67.
        fraction.resize(size_t(scale));
        out += '.' + fraction;
    }
    return out;
}

// Whether a number's decimal text holds more digits than a double keeps
// (15): its double only approaches it, so the text is kept beside it.
bool finerThanADouble(const char *v, qsizetype length)
{
    int digits = 0;
    int zeros = 0;  // after the last other digit
    bool started = false;
    for (qsizetype i = 0; i < length; ++i) {
        const char c = v[i];
        if (c < '0' || c > '9')
            continue;
        // Zeros before the first other digit carry no precision. Later ones are held back until
        // another digit follows and proves them significant.
        if (c == '0') {
            if (started)
                ++zeros;
            continue;
        }
        // "100.50" counts 1, then two waiting zeros and the 5, which makes 4; its last zero is not
        // counted.
        digits += zeros + 1;
        zeros = 0;
        started = true;
    }
    // Zeros closing a whole number are digits a double keeps only up to
    // its range; closing a fraction they are none.
    if (!std::memchr(v, '.', size_t(length)))
        digits += zeros;
    return digits > 15;
}

// The server's epoch for dates and stamps in binary.
const QDate kServerEpoch(2000, 1, 1);

// A day in the server's ISO style ("2024-02-29", "0044-03-15 BC").
QString dayText(qint64 days)
{
    // The two extreme day numbers are the server's marks for its infinite dates, so they are
    // tested before any calendar arithmetic.
    if (days == std::numeric_limits<qint32>::max())
        return QStringLiteral("infinity");
    if (days == std::numeric_limits<qint32>::min())
        return QStringLiteral("-infinity");
    // Day 8825, for example, is 2024-02-29.
    const QDate d = kServerEpoch.addDays(days);
    if (!d.isValid())
        return {};
    QString t = QStringLiteral("%1-%2-%3")
                    .arg(std::abs(d.year()), 4, 10, QLatin1Char('0'))
                    .arg(d.month(), 2, 10, QLatin1Char('0'))
                    .arg(d.day(), 2, 10, QLatin1Char('0'));
    // QDate has no year 0 and counts 44 BC as -44, so the absolute year with the suffix is already
    // right.
    return d.year() < 0 ? t + QStringLiteral(" BC") : t;
}

// A stamp in binary (microseconds since the epoch) as the server writes it.
QString stampText(qint64 micros)
{
    if (micros == std::numeric_limits<qint64>::max())
        return QStringLiteral("infinity");
    if (micros == std::numeric_limits<qint64>::min())
        return QStringLiteral("-infinity");
    constexpr qint64 kDay = 86400LL * 1000000;
    qint64 days = micros / kDay;
    qint64 rest = micros % kDay;
    // Division truncates towards zero, so a stamp before 2000 leaves a negative rest. It is moved
    // to the day before: -1 becomes day -1 with 86399999999 microseconds, that is 1999-12-31
    // 23:59:59.999999.
    if (rest < 0) {
        rest += kDay;
        --days;
    }
    const qint64 seconds = rest / 1000000;
    const qint64 fraction = rest % 1000000;
    QString day = dayText(days);
    const bool bc = day.endsWith(QLatin1String(" BC"));
    // The server puts BC after the time, so it is taken off the day here and added again at the
    // end.
    if (bc)
        day.chop(3);
    QString t = day
                + QStringLiteral(" %1:%2:%3")
                      .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (fraction > 0) {
        // Padded to six places before the closing zeros go: 1200 microseconds become "001200" and
        // then ".0012".
        QString f = QStringLiteral("%1").arg(fraction, 6, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        t += QLatin1Char('.') + f;
    }
    return bc ? t + QStringLiteral(" BC") : t;
}

} // namespace


namespace {

// The answers to what was sent, as libpq's synchronous calls give them: the
// last result, or the first failure's.
Result lastResult(PGconn *c)
{
    Result last;
    while (PGresult *r = nextResult(c)) {
        // Once a failure is held, later results are cleared, so the error reported is the one that
        // came first.
        if (last && !succeeded(last.get()))
            PQclear(r);
        else
            last.reset(r);
        // After a lost connection nothing more can arrive, so the loop does not wait again.
        if (PQstatus(c) == CONNECTION_BAD)
            break;
    }
    return last;
}

} // namespace

// The draining loops take their results through here, so that awaitAnswer runs before PQgetResult,
// which would otherwise do the waiting itself. takeArrived goes past it, having asked PQisBusy.
// The caller owns the result.
PGresult *nextResult(PGconn *c)
{
    awaitAnswer(c);
    return PQgetResult(c);
}

// Null when the statement could not be sent; the reason then stays with the connection, where
// errorOf looks when it has no result.
Result exec(PGconn *c, const char *sql) { return PQsendQuery(c, sql) ? lastResult(c) : nullptr; }

// No parameter types are given, so the server infers them from the statement. The closing 0 asks
// for results in text form.
Result execParams(PGconn *c, const char *sql, int count, const char *const *values, const int *lengths,
                  const int *formats)
{
    return PQsendQueryParams(c, sql, count, nullptr, values, lengths, formats, 0) ? lastResult(c) : nullptr;
}

// As above, with the caller choosing the form of the results. For binary ones, Rows::readable()
// should be asked before cells are read.
Result execParams(PGconn *c, const char *sql, int count, const char *const *values, const int *lengths,
                  const int *formats, Format results)
{
    return PQsendQueryParams(c, sql, count, nullptr, values, lengths, formats, int(results)) ? lastResult(c) : nullptr;
}

Result execPrepared(PGconn *c, const char *name, int count, const char *const *values, const int *lengths,
                    const int *formats, Format results)
{
    return PQsendQueryPrepared(c, name, count, values, lengths, formats, int(results)) ? lastResult(c) : nullptr;
}

Result prepare(PGconn *c, const char *name, const char *sql)
{
    return PQsendPrepare(c, name, sql, 0, nullptr) ? lastResult(c) : nullptr;
}

// The answer describes the columns and holds no rows, which is all Rows::columnsOf needs.
Result describePrepared(PGconn *c, const char *name)
{
    return PQsendDescribePrepared(c, name) ? lastResult(c) : nullptr;
}

Result execPrepared(PGconn *c, const char *name, int count, const char *const *values, const int *lengths,
                    const int *formats)
{
    return PQsendQueryPrepared(c, name, count, values, lengths, formats, 0) ? lastResult(c) : nullptr;
}

namespace {

// Stops sending at the first statement libpq refuses, and then sends no sync either. A piece
// marked prepared is parsed as the unnamed statement and not run; its values lend just their
// count.
bool sendInPipeline(PGconn *c, const std::vector<Piped> &statements)
{
    bool sent = true;
    for (const auto &[text, values, prepared] : statements) {
        const int count = values ? values->count() : 0;
        sent = sent
               && (prepared ? PQsendPrepare(c, "", text.constData(), count, nullptr)
                            : PQsendQueryParams(c, text.constData(), count, nullptr, values ? values->data() : nullptr,
                                                values ? values->lengths() : nullptr,
                                                values ? values->formats() : nullptr, 0))
                      == 1;
    }
    return sent && PQpipelineSync(c) == 1;
}

// The answers up to the next sync: the last statement's result, or the
// first failure's.
Result answerToSync(PGconn *c)
{
    PipelineAnswer answer;
    while (!answer.take(c, nextResult(c))) {
    }
    return answer.answer();
}

} // namespace

// Called with one result after another until it returns true: at the sync, on a lost connection,
// or when nothing comes any more. A null result alone does not end it, since one follows the
// results of every statement.
bool PipelineAnswer::take(PGconn *c, PGresult *r)
{
    if (m_done)
        return true;
    // Each statement's results end with none; the pipeline with its sync.
    if (!r) {
        // Eight nulls in a row, with no result between them, mean that no sync is coming; without
        // this limit the callers' loops could spin for ever.
        m_done = PQstatus(c) == CONNECTION_BAD || ++m_nothing >= 8;
        return m_done;
    }
    m_nothing = 0;
    if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
        PQclear(r);
        m_done = true;
        return true;
    }
    // After a failure the server skips the rest up to the sync, and libpq reports those statements
    // as aborted. Keeping the first failure saves the real error: if the second of three
    // statements fails, its result stays and the third's is cleared.
    if (!m_answer || succeeded(m_answer.get()))
        m_answer.reset(r);
    else
        PQclear(r);
    m_done = PQstatus(c) == CONNECTION_BAD;
    return m_done;
}

// Takes what can be read without blocking, and returns false while more is due. PQisBusy does not
// read the socket, so fresh data counts only after the caller has run PQconsumeInput.
bool PipelineAnswer::takeArrived(PGconn *c)
{
    while (!m_done && PQstatus(c) != CONNECTION_BAD && !PQisBusy(c))
        take(c, PQgetResult(c));
    // The loop also ends on a lost connection without calling take, so the end is noted here.
    if (!m_done && PQstatus(c) == CONNECTION_BAD)
        m_done = true;
    return m_done;
}

void PipelineAnswer::takeRest(PGconn *c)
{
    while (!take(c, nextResult(c))) {
    }
}

// On success the connection stays in pipeline mode with its answers outstanding. The caller must
// take them up to the sync, for instance with a PipelineAnswer, and then leave the mode.
bool sendPipeline(PGconn *c, const std::vector<Piped> &statements)
{
    if (!c || PQenterPipelineMode(c) != 1)
        return false;
    if (sendInPipeline(c, statements))
        return true;
    PQexitPipelineMode(c);
    return false;
}

Result inOnePipeline(PGconn *c, const std::vector<Piped> &statements)
{
    if (!c || PQenterPipelineMode(c) != 1)
        return nullptr;
    Result answer = sendInPipeline(c, statements) ? answerToSync(c) : nullptr;
    // Comes after the answers are read, because libpq refuses to leave pipeline mode while results
    // are pending.
    PQexitPipelineMode(c);
    return answer;
}

// Sends the statements and then one more behind a sync of its own, and returns the answer to the
// statements without waiting for the other. On success the connection is still in pipeline mode,
// and takeAfter must be called before it is used for ordinary statements.
Result inOnePipelineThen(PGconn *c, const std::vector<Piped> &statements, const QByteArray &after)
{
    if (!c || PQenterPipelineMode(c) != 1)
        return nullptr;
    if (!sendInPipeline(c, statements)) {
        PQexitPipelineMode(c);
        return nullptr;
    }
    // The separate sync means a failure among the statements does not make the server skip this
    // one: it runs in either case.
    const bool afterSent = sendInPipeline(c, {{after, nullptr}});
    Result answer = answerToSync(c);
    // When the statements failed, the second answer is taken and dropped here, so the caller has
    // no takeAfter to make.
    if (!afterSent || !succeeded(answer.get()))
        takeAfter(c);
    return answer;
}

// Gives null at once for a null connection or one outside pipeline mode, so calling it with
// nothing outstanding does no harm.
Result takeAfter(PGconn *c)
{
    Result answer;
    while (c && PQpipelineStatus(c) != PQ_PIPELINE_OFF && PQstatus(c) != CONNECTION_BAD) {
        // Each pass reads up to one sync. If libpq will not leave the mode yet, another answer is
        // due and the loop goes round, keeping the latest.
        answer = answerToSync(c);
        // Out of pipeline mode once nothing more is awaited.
        if (PQexitPipelineMode(c) == 1)
            break;
    }
    return answer;
}

// No result counts as failure, and so does any status not listed, such as a statement aborted in a
// pipeline.
bool succeeded(const PGresult *r)
{
    if (!r)
        return false;
    switch (PQresultStatus(r)) {
    case PGRES_COMMAND_OK:
    case PGRES_TUPLES_OK:
    case PGRES_EMPTY_QUERY: return true;
    default: return false;
    }
}

QSqlError errorOf(PGconn *conn, const PGresult *r)
{
    const char *report = r ? PQresultErrorMessage(r) : nullptr;
    // The result's own message comes first; the connection's serves when there is no result or it
    // says nothing.
    QString text = QString::fromUtf8(report && *report ? report : (conn ? PQerrorMessage(conn) : ""));
    QString code;
    if (r) {
        const char *state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        code = QString::fromLatin1(state ? state : "");
    }
    // A connection the server ended with a word of its own (a transaction
    // left idle, an administrator): its reason, not libpq's "closed
    // unexpectedly".
    if (conn && PQstatus(conn) == CONNECTION_BAD) {
        const Farewell said = farewellOf(conn);
        // The server's parting word replaces the text only if there is no code or one of class 08,
        // the connection errors. Any other code belongs to the statement and is kept.
        if (!said.text.isEmpty() && (code.isEmpty() || code.startsWith(QLatin1String("08")))) {
            text = said.text;
            code = said.code;
        }
    }
    // The code is put in the text as well, as in "...(23505)" for a duplicate key.
    if (!code.isEmpty())
        text += QStringLiteral("(%1)").arg(code);
    return QSqlError(QStringLiteral("the server refused the statement"), text, QSqlError::StatementError, code);
}

QString replaceMarks(const QString &sql, const std::function<QString(qsizetype)> &mark, qsizetype *marks)
{
    QString out;
    out.reserve(sql.size() + 16);
    qsizetype next = 0;
    for (const SqlPiece &p : sqlPieces(sql, SqlReader::Server)) {
        // Pieces that are not plain SQL are copied untouched, so a question mark inside them is
        // neither replaced nor counted.
        if (p.kind != SqlPiece::Plain) {
            out += QStringView(sql).mid(p.start, p.end - p.start);
            continue;
        }
        for (qsizetype i = p.start; i < p.end; ++i) {
            if (sql.at(i) == QLatin1Char('?'))
                out += mark(next++);
            else
                out += sql.at(i);
        }
    }
    if (marks)
        *marks = next;
    return out;
}

// "a = ? and b = ?" becomes "a = $1 and b = $2", with marks set to 2; the server counts parameters
// from 1, mark positions from 0.
QByteArray numbered(const QString &sql, qsizetype *marks)
{
    return replaceMarks(sql, [](qsizetype i) { return QStringLiteral("$%1").arg(i + 1); }, marks).toUtf8();
}

Values::Values(const QVariantList &params, const QList<bool> &nullWhenEmpty)
{
    const size_t n = size_t(params.size());
    m_data.reserve(n);
    m_pointers.reserve(n);
    m_lengths.reserve(n);
    m_formats.reserve(n);
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QVariant &v = params.at(i);
        const int type = v.metaType().id();
        QByteArray data;
        bool null = false;
        int format = 0;
        if (type == QMetaType::QString) {
            // A null text goes as empty text, as an empty box stores it.
            data = v.toString().toUtf8();
            // nullWhenEmpty may be shorter than params: positions past its end keep empty text as
            // empty text.
            null = data.isEmpty() && i < nullWhenEmpty.size() && nullWhenEmpty.at(i);
        } else if (!v.isValid() || v.isNull()) {
            null = true;
        } else {
            switch (type) {
            case QMetaType::Bool: data = v.toBool() ? "true" : "false"; break;
            case QMetaType::Int:
            case QMetaType::Short:
            case QMetaType::Long:
            case QMetaType::LongLong: data = QByteArray::number(v.toLongLong()); break;
            case QMetaType::UInt:
            case QMetaType::UShort:
            case QMetaType::ULong:
            case QMetaType::ULongLong: data = QByteArray::number(v.toULongLong()); break;
            case QMetaType::Float:
            case QMetaType::Double:
                // The shortest text that reads back as the same double, so 0.1 goes as "0.1".
                data = QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
                break;
            case QMetaType::QByteArray:
                data = v.toByteArray();
                // Bytes go in binary form, with no escaping; their length comes from m_lengths, so
                // zero bytes inside them survive.
                format = 1;
                break;
            case QMetaType::QDate: data = v.toDate().toString(Qt::ISODate).toUtf8(); break;
            default: data = v.toString().toUtf8();
            }
        }
        m_data.push_back(data);
        m_lengths.push_back(int(data.size()));
        m_formats.push_back(format);
        // A null pointer is libpq's sign for NULL, whereas empty text has a valid pointer to a
        // zero byte. The pointer refers to the array kept in m_data, not to the local one, so this
        // object must live until the statement has been sent.
        m_pointers.push_back(null ? nullptr : m_data.back().constData());
    }
}

bool takesText(Oid type, const std::function<QString(Oid)> &name)
{
    switch (type) {
    case kText:
    case kVarchar:
    case kBpchar:
    case kBytea:
    case kUnknown:
    case kName:
    case kChar: return true;
    default: break;
    }
    // Built-in types were settled above, so name is called just for made types; it must then be a
    // callable function.
    if (type < kFirstMadeType)
        return false;
    return takesText(name(type));
}

bool takesText(const QString &name)
{
    static const QSet<QString> texts{QStringLiteral("text"), QStringLiteral("citext"),
                                     QStringLiteral("character varying"), QStringLiteral("character"),
                                     QStringLiteral("bytea"), QStringLiteral("unknown"), QStringLiteral("name"),
                                     QStringLiteral("\"char\"")};
    // A type outside the search path is named with its schema, as in "public.citext".
    return texts.contains(name) || name.endsWith(QLatin1String(".citext"));
}

Rows::Rows(Result r, const std::function<bool(Oid)> &madeText)
{
    m_rows = r ? PQntuples(r.get()) : 0;
    readColumns(r.get(), madeText);
    // Ownership moves last, because the row count and columns above are read through r, which is
    // empty after release().
    m_result = std::shared_ptr<PGresult>(r.release(), ClearResult());
}

// Keeps no result and no rows. As no madeText is passed, a made type in a binary column is marked
// Unread.
Rows Rows::columnsOf(const PGresult *r)
{
    Rows shape;
    shape.readColumns(r, {});
    return shape;
}

void Rows::readColumns(const PGresult *r, const std::function<bool(Oid)> &madeText)
{
    const int columns = r ? PQnfields(r) : 0;
    for (int c = 0; c < columns; ++c) {
        m_names << QString::fromUtf8(PQfname(r, c));
        const Oid type = PQftype(r, c);
        m_cells.push_back(cellOf(type));
        if (PQfformat(r, c) == int(Format::Binary)) {
            // m_binary stays empty while the columns are all text, which is why readers test for
            // that before indexing it. The first binary column sizes it for all of them, with None
            // for the text ones.
            m_binary.resize(size_t(columns), BinaryCell::None);
            m_binary[size_t(c)] = binaryCellOf(type, madeText);
        }
    }
}

// To be asked before reading cells: an Unread column would give an invalid QVariant in place of
// its value.
bool Rows::readable() const
{
    return std::find(m_binary.begin(), m_binary.end(), BinaryCell::Unread) == m_binary.end();
}

QVariant Rows::binaryValue(int column, const char *v, int length) const
{
    switch (m_binary[size_t(column)]) {
    case BinaryCell::Text: return QVariant(QString::fromUtf8(v, length));
    case BinaryCell::Int2: return QVariant(qlonglong(bigEndian<qint16>(v)));
    case BinaryCell::Int4: return QVariant(qlonglong(bigEndian<qint32>(v)));
    case BinaryCell::Int8: return QVariant(qlonglong(bigEndian<qint64>(v)));
    case BinaryCell::Boolean: return QVariant(qlonglong(v[0] != 0 ? 1 : 0));
    case BinaryCell::Float4: {
        // As the server writes it (its shortest exact text), then read as a double.
        const float f = std::bit_cast<float>(bigEndian<quint32>(v));
        if (!std::isfinite(f))
            return QVariant(double(f));
        char text[32];
        const auto written = std::to_chars(text, text + sizeof text, f);
        double d = 0;
        std::from_chars(text, written.ptr, d);
        return QVariant(d);
    }
    case BinaryCell::Float8: return QVariant(std::bit_cast<double>(bigEndian<quint64>(v)));
    case BinaryCell::Numeric: {
        const std::string text = numericText(v, length);
        double d = 0;
        return realOf(text.data(), int(text.size()), &d) ? QVariant(d) : QVariant(QMetaType::fromType<QString>());
    }
    case BinaryCell::Bytes: return QVariant(QByteArray(v, length));
    case BinaryCell::Date:
        // Written as text and parsed again, so a binary date ends in the same form as one from a
        // text column.
        return QVariant(timeText(Cell::Date, dayText(bigEndian<qint32>(v)).toLatin1().constData()));
    case BinaryCell::Stamp:
        return QVariant(timeText(Cell::Stamp, stampText(bigEndian<qint64>(v)).toLatin1().constData()));
    case BinaryCell::None:
    case BinaryCell::Unread: break;
    }
    return {};
}

QVariant Rows::valueOf(const PGresult *r, int row, int column) const
{
    // Asked first because PQgetvalue returns an empty string for a Null, which would pass for
    // empty text. A Null is given as a null QString whatever the column's type.
    if (PQgetisnull(r, row, column))
        return QVariant(QMetaType::fromType<QString>());
    const char *v = PQgetvalue(r, row, column);
    const int length = PQgetlength(r, row, column);
    if (!m_binary.empty() && m_binary[size_t(column)] != BinaryCell::None)
        return binaryValue(column, v, length);
    switch (m_cells[size_t(column)]) {
    case Cell::Text: return QVariant(QString::fromUtf8(v, length));
    case Cell::Integer: return QVariant(qlonglong(integerOf(v, length)));
    case Cell::Boolean: return QVariant(qlonglong(v[0] == 't' ? 1 : 0));
    case Cell::Real: {
        double d = 0;
        return realOf(v, length, &d) ? QVariant(d) : QVariant(QMetaType::fromType<QString>());
    }
    case Cell::Bytes: return QVariant(bytesOf(v));
    case Cell::Date:
    case Cell::Time:
    case Cell::Stamp: return QVariant(timeText(m_cells[size_t(column)], v));
    }
    return {};
}

// Must agree with what valueOf returns: booleans are the numbers 1 and 0, and dates and times are
// text. It serves binary columns too, as readColumns fills m_cells for both forms.
QMetaType Rows::metaTypeOf(int column) const
{
    switch (m_cells[size_t(column)]) {
    case Cell::Integer:
    case Cell::Boolean: return QMetaType::fromType<qlonglong>();
    case Cell::Real: return QMetaType::fromType<double>();
    case Cell::Bytes: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

// Reads a cell as valueOf does but adds it straight to rows, without a QVariant for the common
// kinds. The two differ on long decimals, whose text is kept here.
void Rows::addCellOf(const PGresult *r, CellRows &rows, int row, int column) const
{
    // Only an empty value can be a Null: the check is left to those.
    const int length = PQgetlength(r, row, column);
    if (length == 0 && PQgetisnull(r, row, column))
        return rows.addNull();
    const char *v = PQgetvalue(r, row, column);
    if (!m_binary.empty() && m_binary[size_t(column)] != BinaryCell::None) {
        switch (m_binary[size_t(column)]) {
        case BinaryCell::Text: return rows.addText(v, length);
        case BinaryCell::Int2: return rows.addInteger(bigEndian<qint16>(v));
        case BinaryCell::Int4: return rows.addInteger(bigEndian<qint32>(v));
        case BinaryCell::Int8: return rows.addInteger(bigEndian<qint64>(v));
        case BinaryCell::Boolean: return rows.addInteger(v[0] != 0 ? 1 : 0);
        case BinaryCell::Numeric: {
            const std::string text = numericText(v, length);
            double d = 0;
            if (!realOf(text.data(), int(text.size()), &d))
                return rows.addNull();
            // 1234567890.1234567 has 17 digits, so its exact text goes along with the double;
            // 12.50 goes as a double alone.
            if (finerThanADouble(text.data(), qsizetype(text.size())))
                return rows.addDecimal(d, text.data(), qsizetype(text.size()));
            return rows.addReal(d);
        }
        default: return rows.add(binaryValue(column, v, length));
        }
    }
    switch (m_cells[size_t(column)]) {
    case Cell::Text: return rows.addText(v, length);
    case Cell::Integer: return rows.addInteger(integerOf(v, length));
    case Cell::Boolean: return rows.addInteger(v[0] == 't' ? 1 : 0);
    case Cell::Real: {
        double d = 0;
        if (!realOf(v, length, &d))
            return rows.addNull();
        if (finerThanADouble(v, length))
            return rows.addDecimal(d, v, length);
        return rows.addReal(d);
    }
    // Bytes, dates and times take the slower way through a QVariant, so their conversion stays in
    // one place.
    default: return rows.add(valueOf(r, row, column));
    }
}

} // namespace db::server::pq
