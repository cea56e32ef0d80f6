#pragma once
// The three customer rosters 客戶名冊資料表. Each builds its statement from
// PrintFrom and PrintTo ("-8" one customer, "-9" all, otherwise a range of
// codes) and heads its pages with ReportCompanyName, as the customer form's
// print panel set them.

#include <QString>

#include "platform/report/report.h"

class QWidget;

// One line per customer, the heading block repeated on every page with the
// page number, and the count once after the last row. Upright Letter
// (style 1) or sideways Letter with the address (style 2).
class rpt客戶名冊資料表_簡表 : public report::Report {
public:
    explicit rpt客戶名冊資料表_簡表(bool sideways);
    double rowCounter = 0;
};

class rpt客戶名冊資料表_簡表1 : public rpt客戶名冊資料表_簡表 {
public:
    rpt客戶名冊資料表_簡表1() : rpt客戶名冊資料表_簡表(false) {}
};

class rpt客戶名冊資料表_簡表2 : public rpt客戶名冊資料表_簡表 {
public:
    rpt客戶名冊資料表_簡表2() : rpt客戶名冊資料表_簡表(true) {}
};

// Every field of a customer in a block of its own, upright Letter.
class rpt客戶名冊資料表 : public report::Report {
public:
    rpt客戶名冊資料表();
};

// The creation date as the detailed roster prints it: "1090503" ->
// "109 年 5 月 3 日"; an empty date gives "0 年 0 月 0 日".
QString CustomerRosterDate(const QString &rocDate);

// The print panel's run, style 0 簡易報表1, 1 簡易報表2, 2 詳細報表, over
// the selection ("-8" with the code, "-9" with "", or the first and last
// code): previewed (modal) or printed after the printer dialog. An empty
// selection says "查無任何資料!"; a failure, a missing company record
// included, shows its text under "印表錯誤".
void PrintCustomerRoster(int style, bool preview, const QString &printFrom, const QString &printTo,
                         QWidget *parent = nullptr);
