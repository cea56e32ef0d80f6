#pragma once
// The monthly billing statement 請款明細表: for each customer and billing
// month one statement, its header (the shop's billing name and address, the
// customer, the month, the statement's own page number and today's date) on
// every page it takes, its delivery lines grouped by note (the note's number
// and date on its first line only, a rule after each note), and a footer
// with the sums of the notes' 合計, 稅額 and 總計. Each statement starts a
// new page numbered from 1. One layout for both forms of it: the plain one
// prints the die size "a*b", the other the customer's order number.

#include <QString>

#include "core/company_heading.h"
#include "core/list_ranges.h"
#include "platform/db/rowarray.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"

// The statement lines of the three ranges (billing months, customers, note
// numbers), lines whose 小計 is 0 left out, in the statements' order:
// customer, month, note, line.
db::Statement BillingStatementRows(const ListRanges &s);

struct BillingStatementOptions {
    bool orderNumbers = false;  // 客戶單號 in place of the die size
    bool halfSheet = false;     // 12240 x 7920 twips
    // The printer's paper code for half sheets (邊界設定.半張紙), taken at
    // the report's end; empty: the user-defined half sheet throughout.
    QString halfSheetPaperSize;
};

class rpt請款明細表 : public report::Report {
public:
    // `company`: the billing name and its address, telephone and fax.
    rpt請款明細表(const RowArray &rows, const CompanyHeading &company, const BillingStatementOptions &options);

private:
    double m_sums[3] = {0, 0, 0};  // the statement's 合計, 稅額, 總計
};

// A billing month as the printouts caption it: "09708" -> "97年8月", or
// with `spaced` "97 年 8 月".
QString BillingMonthCaption(const QString &month, bool spaced = false);
