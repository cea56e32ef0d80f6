/*
 * Builds the selection form of the work-order list and turns its entries into a report run. The
 * constructor adds the range rows through the base class, keeps pointers to their boxes and closes
 * with finish(). selection() reads the ranges once, and the query and the printed heading both
 * work from that copy.
 */
#include "sales/workorder_list_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "core/main_form.h"
#include "core/roc_dates.h"
#include "core/vb.h"
#include "masters/party_ranges.h"

frm訂單明細表::frm訂單明細表(QWidget *parent)
    : ListSelectionForm(QStringLiteral("frm訂單明細表"), QStringLiteral("訂單明細表"), parent)
{
    ListRange &dates = addDateRange(QStringLiteral("開單日期:"), QStringLiteral("txt日期_起"),
                                    QStringLiteral("txt日期_末"), QStringLiteral("「開單日期」日期輸入錯誤!"));
    dates.fromDefault = MonthStartRoc;
    dates.toDefault = TodayRoc;
    txt日期_起 = dates.from;
    txt日期_末 = dates.to;
    // Nine z's fill an open upper end; as text they sort after digits and capitals.
    const ListRange &numbers = addNumberRange(QStringLiteral("工單單號:"), QStringLiteral("txt單號_起"),
                                              QStringLiteral("txt單號_末"), 9, QString(9, QLatin1Char('z')));
    txt單號_起 = numbers.from;
    txt單號_末 = numbers.to;
    ListRange &customers = addPartyRange(QStringLiteral("客　　戶:"), QStringLiteral("txt客戶代號"),
                                         QStringLiteral("lbl客戶簡稱"), CustomerRangeParty());
    customers.startAtPartyEnds = true;
    txt客戶代號[0] = customers.from;
    txt客戶代號[1] = customers.to;
    lbl客戶簡稱[0] = customers.fromName;
    lbl客戶簡稱[1] = customers.toName;
    opt排序 = addOptions(QStringLiteral("排　　序:"), QStringLiteral("opt排序"),
                         {QStringLiteral("依日期"), QStringLiteral("依客戶")});
    finish();
}

ListSelectionForm::Run frm訂單明細表::selection()
{
    const ListRanges s = CurrentRanges();
    s.writePrintValues();
    // Without a second option that is checked, the list runs by date.
    const bool byCustomer = opt排序.size() > 1 && opt排序[1]->isChecked();
    Run run;
    run.rows = WorkOrderListRows(byCustomer, s);
    run.companyRequired = true;
    // Captured by value, because the function is called after selection() has returned.
    run.make = [byCustomer, s](const RowArray &rows) { return std::make_unique<rpt訂單明細表>(byCustomer, rows, s); };
    return run;
}

void RegisterWorkOrderListForm()
{
    registerWorkForm(QStringLiteral("frm訂單明細表"), [] { return new frm訂單明細表; });
}
