#pragma once
// The receivable and payable lists, each printed from the rows its form
// read once:
// - 未收款明細表 / 未付款明細表: one line a delivery note (material receipt)
//   with its amount due, received, allowance and open amount, party by
//   party, the party's open subtotal on its last line;
// - 未收帳齡分析 / 未付帳齡分析: the same one line a party and month;
// - 每月付款總表: what each vendor is owed per payment month, each month on
//   pages of its own numbered from 1, with the month's sums;
// - 應付帳款核對單: every receipt line of a vendor's payment months with a
//   blank column to tick it off, a vendor to a run of pages, and the
//   vendor's totals counted once per receipt (Letter landscape).

#include <QString>

#include "core/list_ranges.h"
#include "platform/db/rowarray.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"

enum class AccountSide { Receivable, Payable };
// The two lists of open items: one line a document, or a party and month.
enum class OpenItemsList { Outstanding, Ageing };

// The rows of a list within the ranges (months, parties and, for the
// outstanding lists, document numbers), in the list's order. Without
// `includeSettled` only items still open are read.
db::Statement OpenItemsRows(OpenItemsList list, AccountSide side, const ListRanges &s, bool includeSettled);
db::Statement MonthlyPaymentRows(const ListRanges &s);
db::Statement ReconciliationRows(const ListRanges &s);

class OpenItemsReport : public report::Report {
public:
    // `selection`: the months the outstanding lists print in their heading.
    OpenItemsReport(OpenItemsList list, AccountSide side, const RowArray &rows, const ListRanges &selection);

private:
    double m_subtotal = 0;
    double m_totals[4] = {0, 0, 0, 0};
};

class rpt每月付款總表 : public report::Report {
public:
    explicit rpt每月付款總表(const RowArray &rows);

private:
    double m_sums[3] = {0, 0, 0};
};

class rpt應付帳款核對單 : public report::Report {
public:
    explicit rpt應付帳款核對單(const RowArray &rows);

private:
    double m_sums[3] = {0, 0, 0};
};
