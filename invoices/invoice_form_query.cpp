// The invoice form's query panel: five conditions over a creation-date
// range (dates written yyy-MM-dd), the tax kinds in a list of their own,
// the customer picker, four sort orders and the void filter.
#include "invoices/invoice_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "core/box_selection.h"
#include "core/form_widgets.h"
#include "core/picked_row.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "invoices/invoice_query.h"
#include "invoices/invoice_store.h"
#include "masters/customer_picker.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/look.h"

namespace {

using Query = invoices::InvoiceListQuery;
using enum invoices::InvoiceListQuery::Condition;

}  // namespace

void frm發票列印作業::buildQueryExtras()
{
    // The record form's date boxes, kept and given back with the search text.
    QGridLayout *cg = conditionLayout();
    const QString captions[2] = {QStringLiteral("起始建檔日期:"), QStringLiteral("結束建檔日期:")};
    for (int i = 0; i < 2; ++i) {
        lbl查詢日期[i] = new QLabel(captions[i], frame查詢條件);
        lbl查詢日期[i]->setObjectName(QStringLiteral("lbl查詢名稱_%1").arg(i + 2));
        txt查詢日期[i] = new QLineEdit(frame查詢條件);
        txt查詢日期[i]->setObjectName(QStringLiteral("txt查詢內容_%1").arg(i + 2));
        txt查詢日期[i]->setMaxLength(9);
        SelectAllOnFocus(txt查詢日期[i]);
        cg->addWidget(lbl查詢日期[i], i + 1, 0);
        cg->addWidget(txt查詢日期[i], i + 1, 1);
    }
    cbo查詢_課稅別 = new QComboBox(frame查詢條件);
    cbo查詢_課稅別->setObjectName(QStringLiteral("cbo查詢_課稅別"));
    cg->addWidget(cbo查詢_課稅別, 0, 1);
    cbo查詢_課稅別->hide();
    scmd客戶查詢 = MakePickButton(frame查詢條件, QStringLiteral("scmd客戶查詢"), QStringLiteral("客戶視窗"));
    cg->addWidget(scmd客戶查詢, 0, 2);
    scmd客戶查詢->hide();
    connect(scmd客戶查詢, &QPushButton::clicked, this, [this] { pickQueryCustomer(); });

    // Beside the panel's buttons: the sort order and the void filter, each
    // click listing again with the same row chosen.
    auto *sort = new QGroupBox(QStringLiteral("排序方式"), pic查詢明細表);
    sort->setObjectName(QStringLiteral("Frame3"));
    auto *sl = new QHBoxLayout(sort);
    const char *sortCaptions[] = {"發票號碼", "建檔日期", "客        戶", "總        計"};
    const auto requery = [this] {
        const int row = MSHFlexGrid1->currentRow();
        RunQuery();
        const int rows = MSHFlexGrid1->gridModel()->rowCount();
        if (rows > 0)
            MSHFlexGrid1->setCurrentRow(std::clamp(row, 0, rows - 1));
    };
    for (int i = 0; i < 4; ++i) {
        opt排序[i] = new QRadioButton(QString::fromUtf8(sortCaptions[i]), sort);
        opt排序[i]->setObjectName(QStringLiteral("opt排序%1").arg(i));
        sl->addWidget(opt排序[i]);
        connect(opt排序[i], &QRadioButton::clicked, this, requery);
    }
    opt排序[1]->setChecked(true);
    chk作廢 = new QCheckBox(QStringLiteral("作廢"), pic查詢明細表);
    chk作廢->setObjectName(QStringLiteral("chk作廢"));
    connect(chk作廢, &QCheckBox::clicked, this, requery);
    if (auto *g = qobject_cast<QGridLayout *>(pic查詢明細表->layout()))
        if (auto *buttons = qobject_cast<QHBoxLayout *>(g->itemAtPosition(1, 0)->layout())) {
            buttons->insertWidget(0, chk作廢);
            buttons->insertWidget(0, sort);
        }
}

bool frm發票列印作業::onQueryOptionChosen(int index)
{
    // Every choice puts the date range back to its default: from the first
    // day of the month 60 days back to the end of this month.
    const QString from = RocDaysAgo60();
    txt查詢日期[0]->setText(from.left(3) + QLatin1Char('-') + from.mid(3, 2) + QStringLiteral("-01"));
    txt查詢日期[1]->setText(DashedRocDate(MonthEndRoc()));
    for (int i = 0; i < 2; ++i) {
        lbl查詢日期[i]->setVisible(index != ByPeriod);
        txt查詢日期[i]->setVisible(index != ByPeriod);
    }
    txt查詢內容->setVisible(index != ByTaxKind);
    cbo查詢_課稅別->setVisible(index == ByTaxKind);
    scmd客戶查詢->setVisible(index == ByCustomer);
    if (index == ByPeriod) {
        txt查詢內容->setText(CurrentInvoicePeriod());
        txt查詢內容->setFocus();
    }
    return false;
}

void frm發票列印作業::beforeQueryOnEntry()
{
    cbo查詢_課稅別->clear();
    cbo查詢_課稅別->addItems(invoices::taxKinds());
    cbo查詢_課稅別->setCurrentIndex(0);
}

int frm發票列印作業::sortOption() const
{
    for (int i = 0; i < 4; ++i)
        if (opt排序[i]->isChecked())
            return i;
    return 1;
}

db::Statement frm發票列印作業::buildQuery() const
{
    Query q;
    q.condition = Query::Condition(std::clamp(queryOption(), 0, int(ByTaxKind)));
    q.text = q.condition == ByTaxKind ? cbo查詢_課稅別->currentText() : txt查詢內容->text();
    q.dateFrom = txt查詢日期[0]->text();
    q.dateTo = txt查詢日期[1]->text();
    q.voidOnly = chk作廢->isChecked();
    q.order = Query::Order(sortOption());
    return invoices::InvoiceListStatement(q);
}

void frm發票列印作業::pickQueryCustomer()
{
    shared().PickedRow.fill(QVariant());
    PickCustomer(txt查詢內容->text(), this);
    const QString name = picked(CustomerPick::ShortName);
    if (name.isEmpty())
        return;
    txt查詢內容->setText(name);
    txt查詢內容->setFocus();
}
