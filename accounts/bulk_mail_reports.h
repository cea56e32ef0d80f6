#pragma once
// The printouts of a bulk-mail list, both previewed only: the postal list
// 大宗郵件明細表 (the sender's block and column headings on every page, a
// serial and the recipient's code, short name and address a row, blank
// columns to fill in by hand, the count at the end) on upright Letter, and
// the address labels, one a page on a 7704 x 2150 twips label. Each takes
// the list's rows as bulkmail::SaveList reads them.

#include "accounts/bulk_mail_store.h"
#include "core/company_heading.h"
#include "platform/db/rowarray.h"
#include "platform/report/report.h"

class rpt大宗郵件明細 : public report::Report {
public:
    // `company`: the sender (公司名稱, 公司地址, 電話).
    rpt大宗郵件明細(const bulkmail::Side &side, const RowArray &rows, const CompanyHeading &company);

private:
    int m_serial = 0;
};

class rpt橫式標籤 : public report::Report {
public:
    rpt橫式標籤(const bulkmail::Side &side, const RowArray &rows);
};
