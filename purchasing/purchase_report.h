#pragma once
// The purchase-order printouts: the full page rpt採購單 (15 lines a page, the
// total, the eight default remark lines and the signatures), the half sheet
// rpt採購單2_xp (6 lines, the signature row and the copy labels), and the
// finished-product purchase sheets of work orders rpt產品採購單 (10 lines, a
// running total, the order's remarks and the trade conditions) and
// rpt產品採購單2 (6 lines and the copy labels). Each prints one line per row
// of its row array; the rows of one order fill whole pages and the page's
// last line carries the page-end block. Quantities, prices and amounts that
// print as "0" print empty.

#include <QString>

#include <memory>

#include "core/company_heading.h"
#include "core/product_purchase_sheets.h"
#include "core/record_form.h"
#include "platform/db/rowarray.h"
#include "platform/report/report.h"

class QWidget;

// What every layout here shares: the rows, the lines a page, the company
// heading; the current row's cells as trimmed text.
class PurchaseSheetReport : public report::Report {
protected:
    PurchaseSheetReport(const RowArray &rows, const CompanyHeading &company, int linesPerPage);
    QString cell(int column, int row) const;
    void setText(const QString &control, const QString &text);
    // The company heading's three lines, the fax after `faxCaption`.
    void showCompany(const QString &faxCaption);
    // A detail line's height (the page's last line tall, a new page after
    // it); false when there is no row to fill it from.
    bool startLine(report::Section &s, int lineHeight, int lastLineHeight);
    // Whether row r is the last line of its page.
    bool endsPage(int r) const { return (r + 1) % m_lines == 0; }
    // Whether the row after r belongs to the same order (position 0).
    bool continues(int r) const;

    // Where the page header's values stand in a row; -1: not shown.
    struct HeaderColumns {
        int date, delivery, vendorCode, vendorName, number, contact, fax, phone;
    };
    // The full page's header values and the vendor's bracketed full name,
    // `dx` twips across from where the purchase order has them.
    void addFullPageHeader(report::Section &h, int dx);
    // The page header's texts from the current row, on the full page and on
    // the half sheet.
    void showFullPageHeader(const HeaderColumns &c);
    void showHalfSheetHeader(const HeaderColumns &c);
    // The signature captions of the page-end block (with the buyer's name
    // when `buyer`), the second row 720 twips below the first.
    void addSignatures(report::Section &d, int left, int right, int top, bool buyer);

    CompanyHeading m_company;
    int m_lines;
};

class rpt採購單 : public PurchaseSheetReport {
public:
    rpt採購單(const RowArray &rows, const CompanyHeading &company);
};

class rpt採購單2_xp : public PurchaseSheetReport {
public:
    // `halfSheetPaper`: the paper code of 邊界設定 the pages go to at the end; empty: none.
    rpt採購單2_xp(const RowArray &rows, const CompanyHeading &company, const QString &halfSheetPaper);
};

class rpt產品採購單 : public PurchaseSheetReport {
public:
    rpt產品採購單(const RowArray &rows, const CompanyHeading &company);

private:
    double m_total = 0;  // of the current sheet
};

class rpt產品採購單2 : public PurchaseSheetReport {
public:
    rpt產品採購單2(const RowArray &rows, const CompanyHeading &company);
};

// The half sheet's copy-label row.
QString PurchaseCopyLabels();

// The print run of the purchase-order form: the selection's orders on the
// full page or the half sheet, previewed or sent to the default printer
// without a dialog. Nothing selected shows "資料庫中沒有符合條件的資料!"
// (訊息); a failure shows its text under "錯誤印表".
void PrintPurchaseOrders(QWidget *parent, bool preview, bool halfSheet, const PrintSelection &selection);

// The finished-product purchase sheet of the work-order print panel for the
// rows of 產品採購單 (full) or 產品採購單2 (half).
std::unique_ptr<report::Report> MakeProductPurchaseSheet(productsheets::PurchaseSheet sheet, const RowArray &rows,
                                                         const CompanyHeading &company);
