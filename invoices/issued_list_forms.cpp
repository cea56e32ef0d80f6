/*
 * Builds the selection window shared by the two issued-invoice lists and turns what is typed there
 * into a query and a report. The constructor adds the ranges in a fixed order and selection()
 * reads them back by position, so the two must change together. The chosen ends are also left in
 * the shared print values.
 */
#include "invoices/issued_list_forms.h"

#include <QCheckBox>
#include <QLineEdit>

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "invoices/issued_list_report.h"
#include "masters/party_ranges.h"

namespace {

// The invoice date is written yyy-MM-dd.
QString dashedMonthStart() { return DashedRocDate(MonthStartRoc()); }
QString dashedMonthEnd() { return DashedRocDate(MonthEndRoc()); }

}  // namespace

IssuedInvoiceListForm::IssuedInvoiceListForm(bool byNumber, QWidget *parent)
    : ListSelectionForm(byNumber ? QStringLiteral("frm依單號排發票明細") : QStringLiteral("frm依客戶排發票明細"),
                        byNumber ? QStringLiteral("依單號排發票明細") : QStringLiteral("依客戶排發票明細"), parent),
      m_byNumber(byNumber)
{
    // The dates are compared as typed, never checked: a range of texts.
    ListRange &dates = addNumberRange(QStringLiteral("建檔日期:"), QStringLiteral("txt建檔日期_起"),
                                      QStringLiteral("txt建檔日期_末"), 9, QStringLiteral("9999999999"));
    // The functions are stored, not their results, so the month can be worked out after
    // construction.
    dates.fromDefault = dashedMonthStart;
    dates.toDefault = dashedMonthEnd;
    txt建檔日期_起 = dates.from;
    txt建檔日期_末 = dates.to;
    // By customer this range is not added, and both number boxes stay null.
    if (byNumber) {
        const ListRange &numbers = addNumberRange(QStringLiteral("發票號碼:"), QStringLiteral("txt發票號碼_起"),
                                                  QStringLiteral("txt發票號碼_末"), 10, QString(10, QLatin1Char('z')));
        txt發票號碼_起 = numbers.from;
        txt發票號碼_末 = numbers.to;
    }
    ListRange &customers = addPartyRange(QStringLiteral("客　　戶:"), QStringLiteral("txt客戶代號"),
                                         QStringLiteral("lbl客戶簡稱"), CustomerRangeParty());
    customers.startAtPartyEnds = true;
    txt客戶代號[0] = customers.from;
    txt客戶代號[1] = customers.to;
    lbl客戶簡稱[0] = customers.fromName;
    lbl客戶簡稱[1] = customers.toName;
    chk作廢要列印 = addCheck(QStringLiteral("chk作廢要列印"), QStringLiteral("作廢要列印"));
    finish();
}

ListSelectionForm::Run IssuedInvoiceListForm::selection()
{
    // Dates are at 0 and numbers, if present, at 1. Customers come last, at 1 by customer and at 2
    // by number, hence last() below.
    const QList<ListRange> &r = ranges();
    IssuedListSelection s;
    s.byNumber = m_byNumber;
    s.dateFrom = r[0].fromText();
    s.dateTo = r[0].toText();
    if (m_byNumber) {
        s.numberFrom = r[1].fromText();
        s.numberTo = r[1].toText();
    }
    const ListRange &customers = r.last();
    s.customerFrom = customers.fromText();
    s.customerTo = customers.toText();
    s.withVoid = chk作廢要列印->isChecked();

    SharedValues &v = shared();
    v.PrintDateFrom = s.dateFrom;
    v.PrintDateTo = s.dateTo;
    if (m_byNumber) {
        v.PrintFrom2 = s.numberFrom;
        v.PrintTo2 = s.numberTo;
    }
    v.PrintFrom = s.customerFrom;
    v.PrintTo = s.customerTo;

    Run run;
    run.rows = IssuedInvoiceRows(s);
    // The report is made after this function has returned, so the selection is captured by value;
    // a reference to it would dangle.
    run.make = [s](const RowArray &rows) { return std::make_unique<rpt依客戶排發票明細>(rows, s); };
    return run;
}
