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

// The period's invoice numbers, void ones included.
QStringList PeriodNumbers(db::Connection &c, const QString &period);

// The next number to use in the period, whichever path issues it. After the
// highest of `numbers` (the period's, in any order) that lies in one of its
// runs, by letters and then value: its successor, raised past the greatest number used in the run that
// successor lies in (the next run when that begins right after it). When
// that run is used up, or no number of the period lies in a run yet: the
// lowest run with numbers left above the greatest used there (its first
// number while none is used). Empty when no run has any left. A number
// outside every run (one typed before such numbers were refused) is passed
// over. Numbers compare by letters (any case) and the numeric value of their
// digits, so a run crossing AB99999999 goes on to AB100000000.
QString NextInvoiceNumber(db::Connection &c, const QString &period, const QStringList &numbers);
// The same after the period's numbers as stored now.
QString NextInvoiceNumber(db::Connection &c, const QString &period);

// Whether the number is one of the period's runs, written as the run writes
// it (two letters, in any case, and the digits).
bool InPeriodRuns(db::Connection &c, const QString &period, const QString &number);
// The period's runs as the clerk reads them, lowest first:
// "AB12345000~AB12345249".
QStringList RunRanges(db::Connection &c, const QString &period);

// The invoice form's proposal for a new invoice of the period: the next
// number, with the date of the period's newest invoice (latest 建檔日期, then
// 建檔時間, then number; empty when the period has none yet); usedUp when
// the period has runs and none has a number left.
struct Proposal {
    QString number;
    QString newestDate;
    bool usedUp = false;
};
Proposal ProposeNumber(db::Connection &c, const QString &period);
Proposal ProposeNumber(const QString &period);

}  // namespace invoices
