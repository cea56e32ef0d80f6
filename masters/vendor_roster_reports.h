#pragma once
// The two vendor rosters. Each builds its statement from PrintFrom and
// PrintTo ("-8" one vendor, "-9" all, otherwise a range of codes) and heads
// its pages with ReportCompanyName, as the print panel set them.

#include <QString>

#include "platform/report/report.h"

class QWidget;

// The detailed roster: every field of a vendor in a block of its own,
// portrait Letter.
class rpt廠商名冊資料表 : public report::Report {
public:
    rpt廠商名冊資料表();
};

// The short roster: one line per vendor, landscape Letter, the heading
// block repeated on every page with the page number, and the count
// once after the last row.
class rpt廠商名冊資料表_簡表 : public report::Report {
public:
    rpt廠商名冊資料表_簡表();
    double rowCounter = 0;
};

// The creation date as the detailed roster prints it: "1130517" ->
// "113 年 5 月 17 日"; an empty date gives "0 年 0 月 0 日".
QString VendorRosterDate(const QString &rocDate);

// Previews (modal) or prints after the printer dialog the chosen roster of
// the selection ("-8" with the code, "-9" with "", or the first and last
// code). An empty selection says "查無任何資料!"; a failure shows its text
// under "印表錯誤".
void PrintVendorRoster(bool brief, bool preview, const QString &printFrom, const QString &printTo,
                       QWidget *parent = nullptr);
