#pragma once
// The die printouts: the die list 刀模明細表 (sideways Letter, the dies of a
// shape changed between two dates, with their count and the total of their
// costs) and the die requisition 刀模請購單 (one half sheet per die). Each
// receives its selection through its constructor and heads its pages with
// ReportCompanyName.

#include <QString>

#include "platform/report/report.h"

class QWidget;

class rpt刀模明細表 : public report::Report {
public:
    rpt刀模明細表(const QString &shape, const QString &dateFrom, const QString &dateTo);
    double rowCounter = 0;
    double costTotal = 0;
};

// printFrom "-8" one die (number in printTo), "-9" every die, otherwise the
// numbers from printFrom to printTo.
class rpt刀模請購單 : public report::Report {
public:
    rpt刀模請購單(const QString &printFrom, const QString &printTo);
};

// The date as the die printouts show it: "1130105" -> "113/01/05".
QString DieReportDate(const QString &stored);

// The print panel's runs: previewed (modal) or printed after the printer
// dialog. An empty selection says "查無任何資料!"; a failure, a missing
// company record included, shows its text under "印表錯誤".
void PrintDieRequisition(bool preview, const QString &printFrom, const QString &printTo, QWidget *parent = nullptr);
void PrintDieList(bool preview, const QString &shape, const QString &dateFrom, const QString &dateTo,
                  QWidget *parent = nullptr);
