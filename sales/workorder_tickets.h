#pragma once
// The work-order tickets and their print commands: the work ticket
// rpt工作傳票 with its ganged items rpt工作傳票合版, and the print ticket
// rpt印刷傳票 with its outsourcing lines rpt印刷明細. Each layout takes its
// rows through its constructor (ticketprint::ticketRows), one ticket a work
// order. A print ticket whose order has more than sixteen outsourcing lines
// goes on over further pages of sixteen; its amounts print on its last page
// (MENDS 29). A work ticket's ganged items go on over further pages of 38
// (MENDS 29), every item printed.

#include <QString>

#include <map>
#include <vector>

#include "core/company_heading.h"
#include "core/record_form.h"
#include "platform/db/rowarray.h"
#include "platform/report/report.h"
#include "sales/workorder_print.h"

class QWidget;

// A die size as the work ticket prints it: "12.50", "8" -> "12.5 X 8"; one
// side empty or not a number reads 0; both sides empty give the empty text.
QString TicketDieSize(const QString &size1, const QString &size2);

// The ganged items of one work order, or of one page of them: headings, the
// rows in 序 order, and blank ruled rows up to `padTo` when there are fewer.
class rpt工作傳票合版 : public report::Report {
public:
    // `rows`: 產品代號, 品名, 數量, 單位 of the order's 訂單合版 rows.
    explicit rpt工作傳票合版(const RowArray &rows, int padTo = 25);
};

class rpt工作傳票 : public report::Report {
public:
    // `orders`: rows of 工作傳票查詢; `ganged`: 訂單合版 rows of those
    // orders (產品代號, 品名, 數量, 單位, 工單單號, 序) by order and 序.
    rpt工作傳票(const RowArray &orders, const RowArray &ganged);

private:
    void setText(const QString &control, const QString &text);
    void mark(const QString &control, const QString &column);

    RowArray m_ganged;
    std::map<QString, std::vector<int>> m_gangedRows;  // by order number
    int m_gangedFrom = 0;  // the current order's first ganged item on this page
};

// The outsourcing lines of one page of a print ticket.
class rpt印刷明細 : public report::Report {
public:
    // `rows`: 種類, 廠商簡稱, 內容, 費用 (names as in 訂單加工報表).
    explicit rpt印刷明細(const RowArray &rows);
};

class rpt印刷傳票 : public report::Report {
public:
    // `orders`: rows of 工作傳票查詢; `steps`: 訂單加工報表 rows of those
    // orders by order and 序; `hideAmounts`: 金額不印.
    rpt印刷傳票(const RowArray &orders, const RowArray &steps, const CompanyHeading &company,
               bool hideAmounts);

private:
    void setText(const QString &control, const QString &text);

    RowArray m_steps;
    std::map<QString, std::vector<int>> m_stepRows;  // by order number
    CompanyHeading m_company;
    bool m_hideAmounts = false;
    int m_page = 0;  // page of the current order's ticket, from 0
};

// The print run of the print panel: the work ticket or the print ticket of
// the selected orders ({"-8", number}, {"-9", ""} or a range), previewed or
// printed after the printer dialog. The print ticket's outsourcing lines are
// rebuilt for the selection first. Nothing selected shows
// "資料庫中沒有符合條件的資料!" (訊息); a failure shows its text under "印表錯誤".
void PrintWorkOrders(QWidget *parent, bool preview, ticketprint::Ticket ticket, bool hideAmounts,
                     const PrintSelection &selection);

// 單筆: the preview of the order on screen, the work ticket when its kind
// 單別 is "商標", else the print ticket with its outsourcing lines rebuilt
// and its amounts shown. An order not found shows "查無任何資料!" (訊息).
void PrintWorkOrderTicket(QWidget *parent, const QString &number, const QString &kind);

// The finished-product purchase sheets of the selected orders: the work
// table rebuilt and read, then `layout` makes the sheet's printout from the
// rows and the company heading; previewed, or printed without a dialog.
// Nothing selected shows "資料庫中沒有符合條件的資料!" (訊息).
void PrintWorkOrderPurchaseSheets(QWidget *parent, bool preview, ticketprint::PurchaseSheet sheet,
                                  const PrintSelection &selection, const productsheets::PurchaseLayoutMaker &layout);
