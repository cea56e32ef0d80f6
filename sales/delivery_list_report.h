#pragma once
// The two delivery lists: 每日送貨明細表, the delivery-note lines of a range
// of delivery dates, notes and customers with the total of their amounts
// (Letter landscape), and 未送清明細表, the work orders not yet delivered in
// full by due date, each overdue one marked "★", with their count (Letter
// upright). Both take the rows their form read and head every page with
// the company's billing name.

#include <QString>
#include <QVariantList>

#include "core/list_ranges.h"
#include "platform/db/rowarray.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"

// Every end open: all dates, customers and numbers.
ListRanges AllOpenDeliveryListSelection();

// The delivery lines of the ranges, by date, note and line.
db::Statement DailyDeliveryRows(const ListRanges &s);
// The orders not delivered in full (送清 "N", empty or Null) whose order date,
// customer and number lie in the ranges, by due date, customer and number.
db::Statement UndeliveredRows(const ListRanges &s);

class rpt每日送貨明細表 : public report::Report {
public:
    explicit rpt每日送貨明細表(const RowArray &rows);

private:
    double m_total = 0;
};

class rpt未送清明細表 : public report::Report {
public:
    explicit rpt未送清明細表(const RowArray &rows);

private:
    int m_rowCounter = 0;
};

// A due date yyyMMdd as a Gregorian "yyyy/MM/dd"; empty stays empty.
QString DueDateGregorian(const QString &rocDate);
