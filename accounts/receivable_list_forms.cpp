/*
 * Builds six selection forms from one class, with the list and the side deciding which boxes a
 * form has and which report it prints. The constructor adds the ranges and keeps pointers to their
 * boxes; those a form doesn't have stay null. selection() then reads the ranges and pairs a query
 * with a function that makes the report from its rows. RegisterAccountListForms() makes each form
 * known under the name formCaption() gives it with frm in front, so a changed caption changes the
 * form's own name too.
 */
#include "accounts/receivable_list_forms.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "core/main_form.h"
#include "core/roc_dates.h"
#include "masters/party_ranges.h"

namespace {

// The side matters only to the first two lists. The other two have one caption for either side,
// and Reconciliation leaves the switch to reach the last return.
QString formCaption(AccountListForm::List list, AccountSide side)
{
    const bool receivable = side == AccountSide::Receivable;
    switch (list) {
    case AccountListForm::List::Outstanding:
        return receivable ? QStringLiteral("未收款明細表") : QStringLiteral("未付款明細表");
    case AccountListForm::List::Ageing:
        return receivable ? QStringLiteral("未收帳齡分析") : QStringLiteral("未付帳齡分析");
    case AccountListForm::List::MonthlyPayments:
        return QStringLiteral("每月付款總表");
    case AccountListForm::List::Reconciliation:
        break;
    }
    return QStringLiteral("應付帳款核對單");
}

}  // namespace

// The caption is worked out from the parameters, because the base class is constructed before
// m_list and m_side are set.
AccountListForm::AccountListForm(List list, AccountSide side, QWidget *parent)
    : ListSelectionForm(QStringLiteral("frm") + formCaption(list, side), formCaption(list, side), parent),
      m_list(list),
      m_side(side)
{
    const bool receivable = side == AccountSide::Receivable;
    const bool openItems = list == List::Outstanding || list == List::Ageing;
    const QString month = receivable ? QStringLiteral("請款年月") : QStringLiteral("付款年月");
    ListRange &months = addDateRange(month + QLatin1Char(':'), QStringLiteral("txt年月_起"), QStringLiteral("txt年月_末"),
                                     QStringLiteral("「%1」日期輸入錯誤!").arg(month), 5);
    months.fromDefault = ThisMonthRoc;
    months.toDefault = ThisMonthRoc;
    txt年月_起 = months.from;
    txt年月_末 = months.to;
    // Only the outstanding lists get a number range; on the other forms both number pointers
    // remain null.
    if (list == List::Outstanding) {
        const ListRange &numbers =
            addNumberRange(receivable ? QStringLiteral("送貨單號:") : QStringLiteral("入庫單號:"),
                           QStringLiteral("txt單號_起"), QStringLiteral("txt單號_末"), receivable ? 10 : 9,
                           QString(9, QLatin1Char('z')));
        txt單號_起 = numbers.from;
        txt單號_末 = numbers.to;
    }
    // The outstanding and ageing forms keep a box whose label still names a
    // party when the picker closes without a choice, and look the texts up
    // at the run; the other two take the texts as typed.
    ListRange &parties =
        receivable ? addPartyRange(QStringLiteral("客　　戶:"), QStringLiteral("txt客戶代號"), QStringLiteral("lbl客戶簡稱"),
                                   CustomerRangeParty())
                   : addPartyRange(QStringLiteral("廠　　商:"), QStringLiteral("txt廠商代號"), QStringLiteral("lbl廠商簡稱"),
                                   VendorRangeParty(), openItems ? PartyLookUp::KeepNamed : PartyLookUp::EmptyAlways);
    parties.startAtPartyEnds = true;
    parties.resolveAtRun = openItems;
    // Picks the pair of arrays that belongs to the side and fills both ends through it; the other
    // side's pair stays null, so code using these members has to go by the side.
    QLineEdit **boxes = receivable ? txt客戶代號 : txt廠商代號;
    QLabel **labels = receivable ? lbl客戶簡稱 : lbl廠商簡稱;
    boxes[0] = parties.from;
    boxes[1] = parties.to;
    labels[0] = parties.fromName;
    labels[1] = parties.toName;
    // selection() reads this box for the outstanding and ageing lists without testing the pointer,
    // so openItems has to cover the same lists as its first two cases.
    if (openItems)
        chk列印 = addCheck(QStringLiteral("chk列印"),
                           receivable ? QStringLiteral("未收金額 = 0 要列印") : QStringLiteral("未付金額 = 0 要列印"));
    finish();
}

ListSelectionForm::Run AccountListForm::selection()
{
    const ListRanges s = CurrentRanges();
    s.writePrintValues();
    Run run;
    // A print needs the company record (its name heads every page).
    run.companyRequired = true;
    const AccountSide side = m_side;
    switch (m_list) {
    case List::Outstanding:
    case List::Ageing: {
        // The form and the reports each have their own enum for these lists, so the value is
        // translated rather than cast.
        const OpenItemsList list = m_list == List::Outstanding ? OpenItemsList::Outstanding : OpenItemsList::Ageing;
        run.rows = OpenItemsRows(list, side, s, chk列印->isChecked());
        // Captures copies of the local values and not the form itself, so making the report
        // doesn't depend on the form's members or on what its boxes hold by then.
        run.make = [list, side, s](const RowArray &rows) {
            return std::make_unique<OpenItemsReport>(list, side, rows, s);
        };
        break;
    }
    case List::MonthlyPayments:
        // This query and the reconciliation's take no side, because both lists exist only for
        // payables; the settled-items box has no part in them either.
        run.rows = MonthlyPaymentRows(s);
        run.make = [](const RowArray &rows) { return std::make_unique<rpt每月付款總表>(rows); };
        break;
    case List::Reconciliation:
        run.rows = ReconciliationRows(s);
        run.make = [](const RowArray &rows) { return std::make_unique<rpt應付帳款核對單>(rows); };
        break;
    }
    return run;
}

void RegisterAccountListForms()
{
    // Each function creates a new form without a parent on every call, which leaves ownership to
    // the code that calls it.
    registerWorkForm(QStringLiteral("frm未收款明細表"), [] { return new frm未收款明細表; });
    registerWorkForm(QStringLiteral("frm未收帳齡分析"), [] { return new frm未收帳齡分析; });
    registerWorkForm(QStringLiteral("frm每月付款總表"), [] { return new frm每月付款總表; });
    registerWorkForm(QStringLiteral("frm應付帳款核對單"), [] { return new frm應付帳款核對單; });
    registerWorkForm(QStringLiteral("frm未付款明細表"), [] { return new frm未付款明細表; });
    registerWorkForm(QStringLiteral("frm未付帳齡分析"), [] { return new frm未付帳齡分析; });
}
