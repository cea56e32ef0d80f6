#pragma once
// ROC calendar dates as the system stores them (text, compared as text):
// dates yyyMMdd (7 characters), months yyyMM (5), invoice periods yyy plus
// the two months of the period (7). The ROC year is the Gregorian year
// minus 1911. Today comes from the local clock, or from the test clock.

#include <QDate>
#include <QString>

class QLineEdit;

// Today, from the local clock unless a test has set one.
QDate Today();
// Fixes today for tests; an invalid date returns to the real clock.
void setTodayForTests(const QDate &date);

// A Gregorian date as a 7-character ROC date: 2024-03-05 -> "1130305".
QString RocDate(const QDate &date);
// A 7-character ROC date as a Gregorian date; invalid for any other text.
QDate DateOfRoc(const QString &rocDate);

QString TodayRoc();
// Today as yyy/m/d for report headings, never padded: "113/3/5".
QString TodayRocSlashed();
QString MonthEndRoc();
// The first day of this month ("1130301") and this month ("11303").
QString MonthStartRoc();
QString ThisMonthRoc();
QString RocDaysAgo60();
QString RocDaysAgo30();

// 0 when the text is empty or a date that exists (6 characters yyMMdd or 7
// characters yyyMMdd), 9 otherwise.
short CheckRocDate(const QString &text);

// A date typed one digit short gets its leading zero: with n = 7, "950101"
// becomes "0950101"; with n = 5, "9501" becomes "09501". Any other length,
// and text that is not all digits, stays as it is. n of 0 or less means 7.
QString PadRocDateText(const QString &text, int n = 7);
void PadRocDate(QLineEdit *box, int n = 7);

// The dashed form of a date, yyy-MM-dd (9 characters; the invoice date):
// "1090510" -> "109-05-10". Any text but 7 digits stays as it is.
QString DashedRocDate(const QString &rocDate);
// 0 when the text is empty or a dashed date that exists: 9 characters with
// "-" at the 4th and the 7th and a valid yyyMMdd around them; 9 otherwise
// ("109/05/10" too, which would sort as the year's newest date).
short CheckDashedRocDate(const QString &text);

// A date as the lists print it, "1130305" -> "113/03/05" with the mask
// "###/##/##"; a month with "###/##": "09503" -> "95/03".
QString ListDateText(const QString &rocDate, const QString &mask = QStringLiteral("###/##/##"));

// The invoice period of today and of a date written yyy?mm?dd (characters 4
// and 7 are separators): "113-04-30" -> "1130304". A text that is no valid
// date gives the empty text.
QString CurrentInvoicePeriod();
QString InvoicePeriodOf(const QString &date);

// The billing month (yyyMM) of a customer with the given closing day: past
// the closing day the bill goes to the next month.
QString BillingMonth(const QString &closingDay);
