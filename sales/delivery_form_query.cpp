// The delivery form's query panel: eight conditions over a range of
// delivery dates (or one billing month), the two size boxes, and the list of
// delivery lines by which a note is opened.
#include "sales/delivery_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/big5_byte_limits.h"
#include "core/form_widgets.h"
#include "core/record_form_look.h"
#include "sales/delivery_query.h"

using namespace recordlook;

void frm送貨作業系統::declareQuery(RecordFormSpec &s)
{
    s.queryOptions.clear();
    for (int n = 0; n < deliveryquery::kConditionCount; ++n) {
        const deliveryquery::ConditionSetup &c = deliveryquery::conditionSetup(n);
        // The statement is the form's own (buildQuery): no single column.
        // The size condition's boxes stand in the search box's place; it keeps its text.
        s.queryOptions.push_back({c.option, c.caption, QString(), c.maxLength, c.sizeBoxes});
    }
    s.defaultQueryOption = deliveryquery::kNumber;
    s.queryDateRange = true;
    s.queryUpper = false;
    s.listWidthsTwips = deliveryquery::columnWidths();
    s.listRightAligned = deliveryquery::rightAlignedColumns();
    s.listCentred = deliveryquery::centredColumns();
}

void frm送貨作業系統::buildQueryFrame()
{
    const FinishedSizeQueryBoxes q =
        MakeFinishedSizeQueryBoxes(txt查詢內容->parentWidget(), QStringLiteral("lbl尺寸乘"), QStringLiteral("lbl尺寸單位"));
    txt查詢尺寸[0] = q.boxes[0];
    txt查詢尺寸[1] = q.boxes[1];
    lbl尺寸乘 = q.times;
    lbl尺寸單位 = q.unit;
    // In the search box's place: the size condition hides that box.
    conditionLayout()->addLayout(q.row, 0, 1);
    txt查詢內容->setMinimumWidth(twipsToPixels(3000));
    // As designed: condition 0's boxes.
    onQueryOptionChosen(deliveryquery::kNumber);
}

bool frm送貨作業系統::onQueryOptionChosen(int index)
{
    const deliveryquery::ConditionSetup &c = deliveryquery::conditionSetup(index);
    txt查詢內容->setVisible(!c.sizeBoxes);
    for (QWidget *w : {static_cast<QWidget *>(txt查詢尺寸[0]), static_cast<QWidget *>(txt查詢尺寸[1]),
                       static_cast<QWidget *>(lbl尺寸乘), static_cast<QWidget *>(lbl尺寸單位)})
        w->setVisible(c.sizeBoxes);
    // Box 2 holds the first date, or the billing month alone.
    lbl查詢日期[0]->setText(c.billingMonth ? QStringLiteral("請款年月:") : QStringLiteral("起始日期:"));
    LimitBig5Bytes(txt查詢日期[0], c.billingMonth ? 6 : 8, QString());
    LimitBig5Bytes(txt查詢日期[1], 8, QString());
    lbl查詢日期[1]->setVisible(!c.billingMonth);
    txt查詢日期[1]->setVisible(!c.billingMonth);
    if (c.billingMonth) {
        txt查詢日期[0]->setText(deliveryquery::defaultBillingMonth());
    } else {
        txt查詢日期[0]->setText(deliveryquery::defaultFirstDate());
        txt查詢日期[1]->setText(deliveryquery::defaultLastDate());
    }
    if (c.sizeBoxes) {
        txt查詢尺寸[0]->setFocus();
        return false;
    }
    // 送貨單號 leaves the focus where it is.
    return index != deliveryquery::kNumber;
}

void frm送貨作業系統::rememberQueryTexts()
{
    DocumentForm::rememberQueryTexts();
    for (int i = 0; i < 2; ++i)
        m_lastSizes[i] = txt查詢尺寸[i]->text().trimmed();
}

void frm送貨作業系統::restoreQueryTexts()
{
    DocumentForm::restoreQueryTexts();
    for (int i = 0; i < 2; ++i)
        txt查詢尺寸[i]->setText(m_lastSizes[i]);
}

db::Statement frm送貨作業系統::buildQuery() const
{
    deliveryquery::Query q;
    q.condition = queryOption();
    q.text = txt查詢內容->text();
    q.box2 = txt查詢日期[0]->text();
    q.box3 = txt查詢日期[1]->text();
    q.size1 = txt查詢尺寸[0]->text();
    q.size2 = txt查詢尺寸[1]->text();
    return deliveryquery::queryStatement(q);
}
