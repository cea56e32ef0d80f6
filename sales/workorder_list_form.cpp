#include "sales/workorder_list_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "core/main_form.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/vb.h"
#include "masters/customer_picker.h"

PartyKind CustomerRangeParty()
{
    PartyKind k;
    k.listSql = QStringLiteral("SELECT 客戶資料.客戶代號 ,客戶資料.客戶簡稱 From 客戶資料 Order By 客戶資料.客戶代號");
    k.emptyMessage = QStringLiteral("請先新增「客戶資料」!");
    k.errorTitle = QStringLiteral("取得所有客戶資料錯誤");
    k.pick = [](const QString &seed, QWidget *parent) { return PickCustomer(seed, parent); };
    return k;
}

frm訂單明細表::frm訂單明細表(QWidget *parent)
    : ListSelectionForm(QStringLiteral("frm訂單明細表"), QStringLiteral("訂單明細表"), parent)
{
    const ListRange &dates = addDateRange(QStringLiteral("開單日期:"), QStringLiteral("txt日期_起"),
                                          QStringLiteral("txt日期_末"), QStringLiteral("「開單日期」日期輸入錯誤!"));
    txt日期_起 = dates.from;
    txt日期_末 = dates.to;
    const ListRange &numbers = addNumberRange(QStringLiteral("工單單號:"), QStringLiteral("txt單號_起"),
                                              QStringLiteral("txt單號_末"), 9, QString(9, QLatin1Char('z')));
    txt單號_起 = numbers.from;
    txt單號_末 = numbers.to;
    const ListRange &customers = addPartyRange(QStringLiteral("客　　戶:"), QStringLiteral("txt客戶代號"),
                                               QStringLiteral("lbl客戶簡稱"), CustomerRangeParty());
    txt客戶代號[0] = customers.from;
    txt客戶代號[1] = customers.to;
    lbl客戶簡稱[0] = customers.fromName;
    lbl客戶簡稱[1] = customers.toName;
    opt排序 = addOptions(QStringLiteral("排　　序:"), QStringLiteral("opt排序"),
                         {QStringLiteral("依日期"), QStringLiteral("依客戶")});
    finish();
}

void frm訂單明細表::fillDefaults()
{
    txt日期_起->setText(TodayRoc().left(5) + QStringLiteral("01"));
    txt日期_末->setText(TodayRoc());
    txt單號_末->setText(QString(9, QLatin1Char('z')));
    const RowArray &rows = PartyRows();
    txt客戶代號[0]->setText(rows.text(0, 0));
    lbl客戶簡稱[0]->setText(rows.text(1, 0));
    txt客戶代號[1]->setText(rows.text(0, rows.lastRow()));
    lbl客戶簡稱[1]->setText(rows.text(1, rows.lastRow()));
}

WorkOrderListSelection frm訂單明細表::CurrentSelection() const
{
    const QList<ListRange> &r = ranges();
    return {r[0].fromText(), r[0].toText(), r[2].fromText(), r[2].toText(), r[1].fromText(), r[1].toText()};
}

ListSelectionForm::Run frm訂單明細表::selection()
{
    const WorkOrderListSelection s = CurrentSelection();
    // The report parameters, as the other forms read them.
    shared().PrintDateFrom = s.dateFrom;
    shared().PrintDateTo = s.dateTo;
    shared().PrintFrom = s.customerFrom;
    shared().PrintTo = s.customerTo;
    shared().PrintFrom2 = s.numberFrom;
    shared().PrintTo2 = s.numberTo;
    const bool byCustomer = opt排序.size() > 1 && opt排序[1]->isChecked();
    Run run;
    run.rows = WorkOrderListRows(byCustomer, s);
    run.make = [byCustomer, s](const RowArray &rows) { return std::make_unique<rpt訂單明細表>(byCustomer, rows, s); };
    return run;
}

void RegisterWorkOrderListForm()
{
    registerWorkForm(QStringLiteral("frm訂單明細表"), [] { return new frm訂單明細表; });
}
