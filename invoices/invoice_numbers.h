#pragma once
// Uniform-invoice numbers: two letters and eight digits, handed out by the
// tax office in runs of 250 whose first numbers the shop records per
// two-month period (發票月份資料). The number after a given one, and the
// next number to use in a period, which never leaves the period's runs and
// never goes back below a number used in its run.

#include <QString>
#include <QStringList>

#include "platform/db/db.h"

namespace invoices {

// Numbers in a run: its first and the 249 after it.
inline constexpr int kRunLength = 250;

// The two first characters kept as they are, the rest's leading number plus
// one, at least eight digits: AB12345678 -> AB12345679, AB00000999 ->
// AB00001000; a tail without leading digits counts as 0 (AB -> AB00000001).
QString SuccessorNumber(const QString &number);

// The first numbers of the period's runs, letters upper-cased, lowest first
// (by letters, then by the numeric value of the digits).
QStringList PeriodRuns(db::Connection &c, const QString &period);

// The next number of the period after its newest invoice. `newest` holds
// the newest invoice, or those tied as newest (the same date and time),
// highest number first (the several-invoice issue hands the period's numbers,
// highest first, instead); empty while the period has none. The successor of
// the first of them that lies in one of the period's runs, raised past the
// greatest number used in that run; when that run is used up, the number
// after the greatest used in the lowest run that has numbers left above it
// (or the first number of a run with none used, whichever run is lower);
// when the successor lies in no run, the first number of the lowest run of
// which no number is used yet; empty when no run is left. Numbers compare
// by letters (any case) and the numeric value of their digits, so a run
// crossing AB99999999 goes on to AB100000000.
QString NextInvoiceNumber(db::Connection &c, const QString &period, const QStringList &newest);

// The period's newest invoice (latest 建檔日期, then 建檔時間, then number;
// void ones count) with those tied with it on date and time, highest number
// first, and their date.
struct NewestInvoices {
    QStringList numbers;
    QString date;
};
NewestInvoices NewestOfPeriod(db::Connection &c, const QString &period);

// The invoice form's proposal for a new invoice of the period: the next
// number after the period's newest invoice, with that invoice's date (empty
// when the period has none yet); usedUp when the period has runs and none
// has a number left.
struct Proposal {
    QString number;
    QString newestDate;
    bool usedUp = false;
};
Proposal ProposeNumber(db::Connection &c, const QString &period);
Proposal ProposeNumber(const QString &period);

}  // namespace invoices
