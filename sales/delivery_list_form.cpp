/*
 * Lets a user choose date, number and customer ranges and turns them into a print job for one of
 * two delivery lists. The constructor builds the range boxes with the wording of the chosen list
 * and keeps pointers to them; selection() later reads the ranges, writes them out as print values
 * and pairs the list's SQL statement with a factory for its report. The undelivered job comes from
 * one helper, shared by the form and by the preview that opens no form.
 */
#include "sales/delivery_list_form.h"

#include <QLabel>
#include <QLineEdit>

#include "core/main_form.h"
#include "core/roc_dates.h"
#include "core/vb.h"
#include "masters/party_ranges.h"

namespace {

ListPrintJob undeliveredJob(const ListRanges &s)
{
    ListPrintJob job;
    job.rows = UndeliveredRows(s);
    job.company = ListCompany::BillingName;
    job.make = [](const RowArray &rows) { return std::make_unique<rpt未送清明細表>(rows); };
    return job;
}

}  // namespace

DeliveryListForm::DeliveryListForm(List list, QWidget *parent)
    : ListSelectionForm(list == List::Daily ? QStringLiteral("frm每日送貨明細") : QStringLiteral("frm未送清明細表"),
                        list == List::Daily ? QStringLiteral("每日送貨明細表") : QStringLiteral("未送清明細表"), parent),
      m_list(list)
{
    const bool daily = list == List::Daily;
    ListRange &dates =
        addDateRange(daily ? QStringLiteral("送貨日期:") : QStringLiteral("開單日期:"), QStringLiteral("txt日期_起"),
                     QStringLiteral("txt日期_末"),
                     daily ? QStringLiteral("「送貨日期」日期輸入錯誤!") : QStringLiteral("「開單日期」日期輸入錯誤!"));
    dates.fromDefault = MonthStartRoc;
    dates.toDefault = MonthEndRoc;
    txt日期_起 = dates.from;
    txt日期_末 = dates.to;
    const ListRange &numbers =
        addNumberRange(daily ? QStringLiteral("送貨單號:") : QStringLiteral("工單單號:"), QStringLiteral("txt單號_起"),
                       QStringLiteral("txt單號_末"), daily ? 10 : 9, QString(9, QLatin1Char('z')));
    txt單號_起 = numbers.from;
    txt單號_末 = numbers.to;
    ListRange &customers = addPartyRange(QStringLiteral("客　　戶:"), QStringLiteral("txt客戶代號"),
                                         QStringLiteral("lbl客戶簡稱"), CustomerRangeParty());
    customers.startAtPartyEnds = true;
    txt客戶代號[0] = customers.from;
    txt客戶代號[1] = customers.to;
    lbl客戶簡稱[0] = customers.fromName;
    lbl客戶簡稱[1] = customers.toName;
    finish();
}

ListSelectionForm::Run DeliveryListForm::selection()
{
    // Read once, so the print values and the statement hold the same ranges.
    const ListRanges s = CurrentRanges();
    s.writePrintValues();
    if (m_list == List::Undelivered)
        return undeliveredJob(s);
    Run run;
    run.rows = DailyDeliveryRows(s);
    run.company = ListCompany::BillingName;
    run.make = [](const RowArray &rows) { return std::make_unique<rpt每日送貨明細表>(rows); };
    return run;
}

void PreviewAllUndelivered(QWidget *parent)
{
    const ListRanges s = AllOpenDeliveryListSelection();
    s.writePrintValues();
    ListPrintJob job = undeliveredJob(s);
    // Set after the shared helper, which leaves the preview flag at the job's own default for the
    // form's run.
    job.preview = true;
    RunListPrint(job, parent);
}

void RegisterDeliveryListForms()
{
    // The key is the same text the form's base constructor receives, and each call of the lambda
    // makes a new form.
    registerWorkForm(QStringLiteral("frm每日送貨明細"), [] { return new frm每日送貨明細; });
    registerWorkForm(QStringLiteral("frm未送清明細表"), [] { return new frm未送清明細表; });
}
