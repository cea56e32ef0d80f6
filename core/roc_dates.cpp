/*
 * Turns dates into ROC text and back, checks typed dates and derives months, invoice periods and
 * billing months from them. Functions about the current day go through Today(), so one call of
 * setTodayForTests moves them together. CheckRocDate decides whether a date exists for DateOfRoc
 * and for CheckDashedRocDate, which first strips the dashes. Fixed widths with leading zeros are
 * what lets the stored texts be compared as dates.
 */
#include "core/roc_dates.h"

#include <QLineEdit>

#include "core/vb.h"

namespace {
QDate g_testToday;

// Accepts ASCII digits alone, so a text like "+12", which toInt would read, is refused.
bool allDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')); }
QString threeDigits(int n) { return QStringLiteral("%1").arg(n, 3, 10, QChar(u'0')); }

// The odd month that opens the two-month period holding month m.
QString periodMonths(int m)
{
    // Month 4 gives first 3 and "0304"; month 12 gives "1112".
    const int first = (m % 2 == 1) ? m : m - 1;
    return twoDigits(first) + twoDigits(first + 1);
}
} // namespace

QDate Today() { return g_testToday.isValid() ? g_testToday : QDate::currentDate(); }

void setTodayForTests(const QDate &date) { g_testToday = date; }

QString RocDate(const QDate &date)
{
    // For 2010-03-05 this is 99 * 10000 + 305 = 990305, which the padding to seven places makes
    // "0990305".
    const int n = (date.year() - 1911) * 10000 + date.month() * 100 + date.day();
    return QStringLiteral("%1").arg(n, 7, 10, QChar(u'0'));
}

QDate DateOfRoc(const QString &rocDate)
{
    // The length is tested too because CheckRocDate also passes an empty text and the
    // six-character form.
    if (rocDate.size() != 7 || CheckRocDate(rocDate) != 0)
        return QDate();
    return QDate(rocDate.left(3).toInt() + 1911, rocDate.mid(3, 2).toInt(), rocDate.mid(5, 2).toInt());
}

QString TodayRoc() { return RocDate(Today()); }

QString TodayRocSlashed()
{
    const QString t = TodayRoc();
    return QStringLiteral("%1/%2/%3")
        .arg(t.left(t.size() - 4).toInt())
        .arg(t.mid(t.size() - 4, 2).toInt())
        .arg(t.right(2).toInt());
}

QString MonthEndRoc()
{
    const QDate t = Today();
    return RocDate(QDate(t.year(), t.month(), t.daysInMonth()));
}

QString MonthStartRoc() { return ThisMonthRoc() + QStringLiteral("01"); }
QString ThisMonthRoc() { return TodayRoc().left(5); }

QString RocDaysAgo60() { return RocDate(Today().addDays(-60)); }
QString RocDaysAgo30() { return RocDate(Today().addDays(-30)); }

short CheckRocDate(const QString &text)
{
    if (text.isEmpty())
        return 0;
    int yearLen = 0;
    if (text.size() == 6)
        yearLen = 2;
    else if (text.size() == 7)
        yearLen = 3;
    else
        return 9;
    const QString y = text.left(yearLen), m = text.mid(yearLen, 2), d = text.mid(yearLen + 2, 2);
    if (!allDigits(y) || !allDigits(m) || !allDigits(d))
        return 9;
    // QDate knows the leap years: "1130229" is in 2024 and passes, "1120229" is in 2023 and gives
    // 9.
    return QDate(y.toInt() + 1911, m.toInt(), d.toInt()).isValid() ? 0 : 9;
}

QString PadRocDateText(const QString &text, int n)
{
    if (n <= 0)
        n = 7;
    if (text.size() != n - 1 || !allDigits(text))
        return text;
    return text.rightJustified(n, u'0');
}

void PadRocDate(QLineEdit *box, int n)
{
    const QString padded = PadRocDateText(box->text(), n);
    if (padded != box->text())
        box->setText(padded);
}

QString DashedRocDate(const QString &rocDate)
{
    if (rocDate.size() != 7 || !allDigits(rocDate))
        return rocDate;
    return rocDate.left(3) + u'-' + rocDate.mid(3, 2) + u'-' + rocDate.right(2);
}

short CheckDashedRocDate(const QString &text)
{
    if (text.isEmpty())
        return 0;
    if (text.size() != 9 || text[3] != u'-' || text[6] != u'-')
        return 9;
    const QString digits = text.left(3) + text.mid(4, 2) + text.right(2);
    return allDigits(digits) ? CheckRocDate(digits) : 9;
}

QString ListDateText(const QString &rocDate, const QString &mask)
{
    const QString t = vb::Trim(rocDate);
    if (t.isEmpty() || !vb::IsNumeric(t))
        return t;
    // Digits fill the mask from the right; leading '#' without a digit vanish.
    const QString digits = QString::number(static_cast<long long>(vb::Val(t)));
    // The number has lost its leading zeros: "0950101" became 950101 and comes out as "95/01/01".
    QString out;
    int d = int(digits.size()) - 1;
    for (int m = int(mask.size()) - 1; m >= 0; --m) {
        if (mask[m] == QLatin1Char('#')) {
            if (d >= 0)
                out.prepend(digits[d--]);
        } else if (d >= 0) {
            // A separator is placed only while digits remain for its left side: "12" in "###/##"
            // gives "12", not "/12".
            out.prepend(mask[m]);
        }
    }
    // Digits beyond the mask are put in front, not lost.
    while (d >= 0)
        out.prepend(digits[d--]);
    return out;
}

QString CurrentInvoicePeriod()
{
    return TodayRoc().left(3) + periodMonths(Today().month());
}

QString InvoicePeriodOf(const QString &date)
{
    // Anything after the ninth character is ignored, and the separators may be any character.
    if (date.size() < 9)
        return QString();
    const QString y = date.left(3), m = date.mid(4, 2), d = date.mid(7, 2);
    if (!allDigits(y) || !allDigits(m) || !allDigits(d))
        return QString();
    const QDate g(y.toInt() + 1911, m.toInt(), d.toInt());
    if (!g.isValid())
        return QString();
    return y + periodMonths(g.month());
}

QString BillingMonth(const QString &closingDay)
{
    const QDate t = Today();
    int year = t.year() - 1911;
    int month = t.month();
    const double closing = vb::Val(closingDay);
    // With closing day 25, 2024-12-26 becomes month 13 and so "11401", while the 25th itself still
    // gives "11312"; a closing day of 0 or less never moves the month.
    if (closing > 0 && t.day() > closing) {
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return threeDigits(year) + twoDigits(month);
}
