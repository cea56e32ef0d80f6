#pragma once
// The employee roster: one line per employee in code order under a header
// block repeated on every page, the number of employees after the last.

#include <QString>

#include "platform/report/report.h"

class QWidget;

// The roster of the selection in PrintFrom / PrintTo ("-8" the employee in
// PrintTo, "-9" all, else the first and last code), headed by
// ReportCompanyName.
class rpt員工名冊資料表 : public report::Report {
public:
    rpt員工名冊資料表();

private:
    double m_rowCounter = 0;
};

// Previews (modal) or prints after the printer dialog the roster of the
// selection: "-8" with the code, "-9" with "", or the first and last code.
// An empty selection says "查無任何資料!"; a failure, a missing company
// record included, shows its text under "印表錯誤".
void PrintEmployeeRoster(const QString &printFrom, const QString &printTo, bool preview, QWidget *parent = nullptr);
