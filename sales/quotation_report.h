#pragma once
// The quotation printout rpt報價單1_xp and the quotation form's print
// commands. Every page carries the company heading, the quotation's header
// block and the column headings over ten line rows; the tenth row is tall
// and carries the remark, the three totals, the company stamp and the three
// signature boxes. A quotation running over several pages shows
// "***********" for its totals and "接  下  頁" for the grand total on every
// page but its last.

#include <QByteArray>
#include <QString>

#include "core/company_heading.h"
#include "core/record_form.h"
#include "platform/db/rowarray.h"
#include "platform/report/report.h"
#include "sales/quotation_print.h"

class QWidget;

// A quotation date as the printout writes it out: "0980305" ->
// " 98 年 3 月 5 日"; the empty date stays empty.
QString QuoteDateText(const QString &rocDate);

class rpt報價單1_xp : public report::Report {
public:
    // `rows`: the rows of 報價單 (21 columns by position, whole pages of ten
    // rows per quotation); `stamp`: the picture bytes, empty for none.
    rpt報價單1_xp(const RowArray &rows, const CompanyHeading &company, const QByteArray &stamp);

private:
    QString cell(int column, int row) const;
    void setText(const QString &control, const QString &text);

    CompanyHeading m_company;
    int m_pageInQuote = 1;  // page of the quotation (the hidden fld頁數)
};

// The print commands of the quotation form. The selection is the print
// panel's (or {"-8", number} for the quotation on screen).
// PrintQuotes: a modal preview, or straight to the default printer without
// a dialog. Nothing selected shows "資料庫中沒有符合條件的資料!" (訊息); any
// failure shows its text under "印表錯誤".
void PrintQuotes(QWidget *parent, bool preview, const PrintSelection &selection);
// 轉Excel檔: the same rows as a CSV file the user names (proposed:
// 報價單_<today yyyMMdd>.csv in the documents folder); "資料匯出完畢!" when
// written, a failure said (MENDS 33).
void ExportQuotes(QWidget *parent, const PrintSelection &selection);
// The file ExportQuotes proposes.
QString ProposedQuoteCsvFile();
