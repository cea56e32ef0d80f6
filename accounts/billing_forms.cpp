/*
 * Builds the two billing list forms and turns what their boxes hold into a print run. Each
 * constructor adds its ranges, partly through the shared base, and then calls finish().
 * selection() later reads the ranges, stores them as print values and hands back the query
 * together with a factory for the report. The company texts come through shared(), which the
 * factories read only when the report is made.
 */
#include "accounts/billing_forms.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "accounts/billing_statement_report.h"
#include "accounts/monthly_billing_report.h"
#include "core/half_sheet_form.h"
#include "core/main_form.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "masters/party_ranges.h"

namespace {

const QString kMonthMessage = QStringLiteral("「請款年月」日期輸入錯誤!");

// The company texts the run has just read into the report values.
CompanyHeading reportCompany()
{
    const SharedValues &s = shared();
    return {s.ReportCompanyName, s.ReportCompanyAddress, s.ReportCompanyPhone, s.ReportCompanyFax};
}

}  // namespace

void BillingListForm::addMonthsAndCustomers(PartyLookUp lookUp)
{
    ListRange &months = addDateRange(QStringLiteral("請款年月:"), QStringLiteral("txt請款年月_起"),
                                     QStringLiteral("txt請款年月_末"), kMonthMessage, 5);
    // ThisMonthRoc itself is handed over for both ends, not a month worked out here.
    months.fromDefault = ThisMonthRoc;
    months.toDefault = ThisMonthRoc;
    txt請款年月_起 = months.from;
    txt請款年月_末 = months.to;
    ListRange &customers = addPartyRange(QStringLiteral("客　　戶:"), QStringLiteral("txt客戶代號"),
                                         QStringLiteral("lbl客戶簡稱"), CustomerRangeParty(), lookUp);
    customers.startAtPartyEnds = true;
    txt客戶代號[0] = customers.from;
    txt客戶代號[1] = customers.to;
    lbl客戶簡稱[0] = customers.fromName;
    lbl客戶簡稱[1] = customers.toName;
}

frm請款明細表::frm請款明細表(QWidget *parent)
    : BillingListForm(QStringLiteral("frm請款明細表"), QStringLiteral("請款明細表"), parent)
{
    // The last argument is ten z's, which in plain character order sort after any note number of
    // digits and capitals, so an upper end left at it cuts none of those off.
    const ListRange &numbers = addNumberRange(QStringLiteral("送貨單號:"), QStringLiteral("txt單號_起"),
                                              QStringLiteral("txt單號_末"), 10, QString(10, QLatin1Char('z')));
    txt單號_起 = numbers.from;
    txt單號_末 = numbers.to;
    addMonthsAndCustomers(PartyLookUp::KeepNamed);
    opt報表 = addOptions(QStringLiteral("報表格式:"), QStringLiteral("opt報表"),
                         {QStringLiteral("整張"), QStringLiteral("中一刀")});
    schk客戶單號 = addCheck(QStringLiteral("schk客戶單號"), QStringLiteral("列印客戶單號"));
    finish();
    opt報表[1]->setChecked(true);
    schk客戶單號->setChecked(false);
}

ListSelectionForm::Run frm請款明細表::selection()
{
    const ListRanges s = CurrentRanges();
    s.writePrintValues();
    BillingStatementOptions options;
    options.orderNumbers = schk客戶單號->isChecked();
    options.halfSheet = opt報表[1]->isChecked();
    shared().BillingHalfSheet = options.halfSheet;
    Run run;
    run.rows = BillingStatementRows(s);
    run.company = ListCompany::BillingName;
    run.companyRequired = true;
    // The run carries this factory out of selection(), so options is captured by value; a
    // reference would dangle. It is mutable because the paper size, read only at this point, goes
    // into that copy before the report gets it.
    run.make = [options](const RowArray &rows) mutable {
        shared().HalfSheetPaperSize = readHalfSheetPaperSize().value_or(QString(""));
        options.halfSheetPaperSize = shared().HalfSheetPaperSize;
        return std::make_unique<rpt請款明細表>(rows, reportCompany(), options);
    };
    return run;
}

frm每月請款總表::frm每月請款總表(QWidget *parent)
    : BillingListForm(QStringLiteral("frm每月請款總表"), QStringLiteral("每月請款總表"), parent)
{
    addMonthsAndCustomers(PartyLookUp::EmptyAlways);
    finish();
}

ListSelectionForm::Run frm每月請款總表::selection()
{
    const ListRanges s = CurrentRanges();
    s.writePrintValues();
    Run run;
    run.rows = MonthlyBillingRows(s);
    run.companyRequired = true;
    // The name is looked up inside the factory and not captured, so the report gets the text in
    // force when it is made.
    run.make = [](const RowArray &rows) { return std::make_unique<rpt每月請款總表>(rows, shared().ReportCompanyName); };
    return run;
}

void RegisterBillingForms()
{
    registerWorkForm(QStringLiteral("frm請款明細表"), [] { return new frm請款明細表; });
    registerWorkForm(QStringLiteral("frm每月請款總表"), [] { return new frm每月請款總表; });
}
