#pragma once
// The issued-invoice lists rpt依客戶排發票明細 and rpt依單號排發票明細: one
// line per invoice of a creation-date range (the customer's short name, the
// number, date, period, amounts, tax kind and void mark), the count of every
// line and the sums of the lines that are not void at the end. The two
// differ in title and in the order of their first four columns.

#include <QString>

#include "platform/db/rowarray.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"

struct IssuedListSelection {
    bool byNumber = false;
    QString dateFrom, dateTo;      // 建檔日期 yyy-MM-dd, the "to" end filled
    QString numberFrom, numberTo;  // by number only
    QString customerFrom, customerTo;
    bool withVoid = false;  // 作廢要列印
};

// The list's rows: 發票號碼, 建檔日期, 發票月份, 客戶簡稱, 合計, 稅額, 總計,
// 課稅別, 作廢; an invoice whose customer row is gone is listed too, with an
// empty name.
db::Statement IssuedInvoiceRows(const IssuedListSelection &s);

class rpt依客戶排發票明細 : public report::Report {
public:
    // ReportCompanyName heads every page; the date range is printed as used.
    rpt依客戶排發票明細(const RowArray &rows, const IssuedListSelection &s);

private:
    double m_sums[3] = {0, 0, 0};
    int m_count = 0;
};
