#pragma once
// The bank list 銀行名冊資料表: one line per bank (code, name, account
// holder, account number, telephone) in code order under a heading repeated
// on every page, and after the last bank "合　　計：" n "件".

#include <QString>

#include "core/record_form.h"
#include "platform/report/report.h"

class QWidget;

class rpt銀行名冊資料表 : public report::Report {
public:
    // The banks of the print panel's selection ("-8" the bank in `to`, "-9"
    // all, else a range of codes), headed by ReportCompanyName.
    explicit rpt銀行名冊資料表(const PrintSelection &selection);
};

// Previews (modal) or prints after the printer dialog the bank list of the
// selection. A selection without a bank says "查無任何資料!"; a failure, a
// missing company record included, shows its text under "印表錯誤".
void PrintBankList(const PrintSelection &selection, bool preview, QWidget *parent = nullptr);
