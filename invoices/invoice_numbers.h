#pragma once
// Uniform-invoice numbers: two letters and eight digits, handed out by the
// tax office in runs of 250 whose first numbers the shop records per
// two-month period (發票月份資料). The number after a given one, and the
// next number to use in a period, which never leaves the period's runs.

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

// The first numbers of the period's runs, lowest first.
QStringList PeriodRuns(db::Connection &c, const QString &period);

// The next number of the period after `after` (empty: none given): its
// successor while that lies in one of the period's runs and no invoice
// holds it (the run is followed on past numbers in use), else the first
// number of the runs, lowest run first, that no invoice holds; empty when
// every number of the runs is used, or the period has no run.
QString NextNumberInRuns(db::Connection &c, const QString &period, const QString &after);

// The invoice form's proposal for a new invoice of the period: the next
// number after the period's newest invoice (latest 建檔日期, then 建檔時間,
// then number; void ones count), with that invoice's date (empty when the
// period has none yet).
struct Proposal {
    QString number;
    QString newestDate;
};
Proposal ProposeNumber(db::Connection &c, const QString &period);
Proposal ProposeNumber(const QString &period);

}  // namespace invoices
