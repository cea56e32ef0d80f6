#include "invoices/invoice_numbers.h"

#include <QSet>
#include <QSqlQuery>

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

// The first number of the run, from `from` on, that no invoice holds.
std::optional<QString> firstFree(db::Connection &c, const Parts &run, qint64 from)
{
    const qint64 end = run.serial + kRunLength;
    if (from >= end)
        return std::nullopt;
    // The run's numbers in use, read at once: one width, one pair of letters.
    QSqlQuery q = c.exec(QStringLiteral("select 發票號碼 from [發票列印作業] where 發票號碼 between ? and ?"),
                         {numberOf(run.letters, from), numberOf(run.letters, end - 1)});
    QSet<qint64> taken;
    while (q.next())
        taken.insert(partsOf(q.value(0).toString().trimmed()).serial);
    for (qint64 n = from; n < end; ++n)
        if (!taken.contains(n))
            return numberOf(run.letters, n);
    return std::nullopt;
}

}  // namespace

QString SuccessorNumber(const QString &number)
{
    const Parts p = partsOf(number);
    return numberOf(p.letters, p.serial + 1);
}

QStringList PeriodRuns(db::Connection &c, const QString &period)
{
    QSqlQuery q = c.exec(QStringLiteral("select trim(發票號碼) from [發票月份資料] where 發票月份 = ? "
                                        "and trim(發票號碼) <> '' order by 發票號碼"),
                         {period.trimmed()});
    QStringList runs;
    while (q.next())
        runs << q.value(0).toString();
    return runs;
}

QString NextNumberInRuns(db::Connection &c, const QString &period, const QString &after)
{
    const QStringList runs = PeriodRuns(c, period);
    if (!after.trimmed().isEmpty()) {
        const Parts next = partsOf(SuccessorNumber(after.trimmed()));
        for (const QString &start : runs) {
            const Parts run = partsOf(start);
            if (run.letters.compare(next.letters, Qt::CaseInsensitive) != 0 || next.serial < run.serial
                || next.serial >= run.serial + kRunLength)
                continue;
            if (const std::optional<QString> n = firstFree(c, run, next.serial))
                return *n;
        }
    }
    for (const QString &start : runs) {
        const Parts run = partsOf(start);
        if (const std::optional<QString> n = firstFree(c, run, run.serial))
            return *n;
    }
    return QString();
}

Proposal ProposeNumber(db::Connection &c, const QString &period)
{
    QSqlQuery q = c.exec(QStringLiteral("select 發票號碼, 建檔日期 from [發票列印作業] where 發票月份 = ? "
                                        "order by 建檔日期 desc, 建檔時間 desc, 發票號碼 desc limit 1"),
                         {period.trimmed()});
    Proposal p;
    QString newest;
    if (q.next()) {
        newest = q.value(0).toString().trimmed();
        p.newestDate = q.value(1).toString().trimmed();
    }
    p.number = NextNumberInRuns(c, period, newest);
    return p;
}

Proposal ProposeNumber(const QString &period)
{
    db::Connection c;
    return ProposeNumber(c, period);
}

}  // namespace invoices
