#include "invoices/invoice_numbers.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace invoices {

namespace {

// The number's two letters and the leading number of its tail.
struct Parts {
    QString letters;
    qint64 serial = 0;
};

Parts partsOf(const QString &number)
{
    Parts p{number.left(2), 0};
    for (const QChar ch : number.mid(2)) {
        if (ch < u'0' || ch > u'9')
            break;
        p.serial = p.serial * 10 + (ch.unicode() - u'0');
    }
    return p;
}

QString numberOf(const QString &letters, qint64 serial)
{
    return letters + QStringLiteral("%1").arg(serial, 8, 10, QLatin1Char('0'));
}

// A run of the period: upper-case letters (a track typed in lower case
// names the same numbers) and its first serial.
struct Run {
    QString letters;
    qint64 first = 0;
    bool holds(const Parts &p) const
    {
        return p.letters.toUpper() == letters && p.serial >= first && p.serial < first + kRunLength;
    }
};

QList<Run> runsOf(db::Connection &c, const QString &period)
{
    QSqlQuery q = c.exec(QStringLiteral("select trim(發票號碼) from \"發票月份資料\" where 發票月份 = ? "
                                        "and trim(發票號碼) <> ''"),
                         {period.trimmed()});
    QList<Run> runs;
    while (q.next()) {
        const Parts p = partsOf(q.value(0).toString());
        runs << Run{p.letters.toUpper(), p.serial};
    }
    std::sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) {
        return a.letters != b.letters ? a.letters < b.letters : a.first < b.first;
    });
    return runs;
}

// The greatest serial of the run an invoice holds, none when the run is
// unused. Text order agrees with numeric order only among numbers of one
// width, so the run is read width by width (a run from AB99999900 holds
// AB99999999 and AB100000000).
std::optional<qint64> greatestUsed(db::Connection &c, const Run &run)
{
    std::optional<qint64> greatest;
    const qint64 last = run.first + kRunLength - 1;
    qint64 from = run.first;
    while (from <= last) {
        const int width = std::max(8, int(QString::number(from).size()));
        qint64 widthEnd = 1;
        for (int i = 0; i < width; ++i)
            widthEnd *= 10;
        const qint64 to = std::min(last, widthEnd - 1);
        QSqlQuery q = c.exec(QStringLiteral("select 發票號碼 from \"發票列印作業\" where 發票號碼 between ? and ?"),
                             {numberOf(run.letters, from), numberOf(run.letters, to)});
        while (q.next()) {
            const Parts p = partsOf(q.value(0).toString().trimmed());
            if (run.holds(p) && (!greatest || p.serial > *greatest))
                greatest = p.serial;
        }
        from = to + 1;
    }
    return greatest;
}

// The period's runs with the greatest number used in each, read once.
class PeriodState {
public:
    PeriodState(db::Connection &c, const QString &period) : m_c(c), m_runs(runsOf(c, period)) {}
    const QList<Run> &runs() const { return m_runs; }
    std::optional<qint64> used(int i)
    {
        if (!m_used.contains(i))
            m_used.insert(i, greatestUsed(m_c, m_runs.at(i)));
        return m_used.value(i);
    }

private:
    db::Connection &m_c;
    QList<Run> m_runs;
    QHash<int, std::optional<qint64>> m_used;
};

// The number after `after`, a number of one of the runs: in the run its
// successor lies in (the next run when that begins right after it), past
// every number used there; empty when none is left there.
QString continuing(PeriodState &state, const Parts &after)
{
    const Parts next{after.letters, after.serial + 1};
    for (int i = 0; i < state.runs().size(); ++i) {
        const Run &run = state.runs().at(i);
        if (!run.holds(next))
            continue;
        qint64 serial = next.serial;
        if (const std::optional<qint64> used = state.used(i))
            serial = std::max(serial, *used + 1);
        if (serial < run.first + kRunLength)
            return numberOf(run.letters, serial);
    }
    return QString();
}

bool holds(const QList<Run> &runs, const Parts &p)
{
    return std::any_of(runs.begin(), runs.end(), [&p](const Run &run) { return run.holds(p); });
}

}  // namespace

QString SuccessorNumber(const QString &number)
{
    const Parts p = partsOf(number);
    return numberOf(p.letters, p.serial + 1);
}

QStringList PeriodRuns(db::Connection &c, const QString &period)
{
    QStringList firsts;
    for (const Run &run : runsOf(c, period))
        firsts << numberOf(run.letters, run.first);
    return firsts;
}

QStringList PeriodNumbers(db::Connection &c, const QString &period)
{
    QSqlQuery q = c.exec(QStringLiteral("select 發票號碼 from \"發票列印作業\" where 發票月份 = ?"),
                         {period.trimmed()});
    QStringList numbers;
    while (q.next())
        numbers << q.value(0).toString().trimmed();
    return numbers;
}

QString NextInvoiceNumber(db::Connection &c, const QString &period, const QStringList &numbers)
{
    PeriodState state(c, period);
    // After the highest number in a run, by letters and value (text order
    // puts AB99999999 above AB100000000): one typed outside them stops nothing.
    std::optional<Parts> highest;
    for (const QString &number : numbers) {
        Parts p = partsOf(number.trimmed());
        if (!holds(state.runs(), p))
            continue;
        p.letters = p.letters.toUpper();
        if (!highest || p.letters > highest->letters || (p.letters == highest->letters && p.serial > highest->serial))
            highest = p;
    }
    if (highest) {
        const QString next = continuing(state, *highest);
        if (!next.isEmpty())
            return next;
    }
    // Numbers never go back below one used in their run (Mend 38).
    for (int i = 0; i < state.runs().size(); ++i) {
        const Run &run = state.runs().at(i);
        const std::optional<qint64> used = state.used(i);
        const qint64 serial = used ? *used + 1 : run.first;
        if (serial < run.first + kRunLength)
            return numberOf(run.letters, serial);
    }
    return QString();
}

QString NextInvoiceNumber(db::Connection &c, const QString &period)
{
    return NextInvoiceNumber(c, period, PeriodNumbers(c, period));
}

bool InPeriodRuns(db::Connection &c, const QString &period, const QString &number)
{
    const QString given = number.trimmed();
    const Parts p = partsOf(given);
    // As the run writes it: AB5 or AB0000000X is no number of the run from AB00000000.
    return holds(runsOf(c, period), p) && given.compare(numberOf(p.letters, p.serial), Qt::CaseInsensitive) == 0;
}

QStringList RunRanges(db::Connection &c, const QString &period)
{
    QStringList ranges;
    for (const Run &run : runsOf(c, period))
        ranges << numberOf(run.letters, run.first) + QLatin1Char('~') + numberOf(run.letters, run.first + kRunLength - 1);
    return ranges;
}

Proposal ProposeNumber(db::Connection &c, const QString &period)
{
    const QVariant newest = c.scalar(QStringLiteral("select 建檔日期 from \"發票列印作業\" where 發票月份 = ? "
                                                    "order by 建檔日期 desc, 建檔時間 desc, 發票號碼 desc limit 1"),
                                     {period.trimmed()});
    Proposal p{NextInvoiceNumber(c, period), newest.toString().trimmed()};
    p.usedUp = p.number.isEmpty() && !runsOf(c, period).isEmpty();
    return p;
}

Proposal ProposeNumber(const QString &period)
{
    db::Connection c;
    return ProposeNumber(c, period);
}

}  // namespace invoices
