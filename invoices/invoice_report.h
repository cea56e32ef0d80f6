#pragma once
// The invoice printout rpt發票列印作業 on the pre-printed half sheet (12240
// by 7920 twips): one invoice a sheet, a block of four rows of
// 發票列印作業查詢. The page header holds the company and the invoice's
// date, time, buyer and tax kind; each row prints one line slot (630 twips),
// and the fourth of a block (2250 twips) also the remarks and the totals.
// Two families (版式1, 版式2: the second with "元" after the unit price and
// its captions a little lower) and two headings (a long company name on two
// lines) are options of the one layout.

#include <QString>

#include "platform/db/rowarray.h"
#include "platform/report/report.h"

struct InvoiceLayoutOptions {
    QString companyName, companyAddress, companyPhone, companyTaxId;
    int topMargin = 450, leftMargin = 200;  // twips
    bool secondFamily = false;  // 版式2
    bool longName = false;      // the company name on two lines
    bool omitTime = false;
};

// The heading's company name: 20 characters or more take the two-line box,
// with a blank after the 19th.
bool IsLongInvoiceCompanyName(const QString &name);
QString InvoiceCompanyNameText(const QString &name);

class rpt發票列印作業 : public report::Report {
public:
    // `rows`: the rows of 發票列印作業查詢 (17 columns by position), blocks
    // of four per invoice.
    rpt發票列印作業(const RowArray &rows, const InvoiceLayoutOptions &options);

    static constexpr int kPaperWidth = 12240, kPaperHeight = 7920;
    static constexpr int kLineHeight = 630, kClosingHeight = 2250;

private:
    QString cell(int column, int row) const;
    void setText(const QString &control, const QString &text);

    InvoiceLayoutOptions m_options;
};
