// frm送貨作業系統: lines from work orders. A note started from a work order
// takes the order's customer into the header and the order into line 1; a
// work order put on a line brings its extra charges below the last line,
// once per note, those that no other stored note bills.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/grid_helpers.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/vb.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "sales/delivery_form.h"
#include "sales/delivery_store.h"

namespace {

const QString kOrderErrorTitle = QStringLiteral("依工單單號取得新增相關資料錯誤");
const QString kChargesErrorTitle = QStringLiteral("依工單單號取得另計錯誤");

// The sheet's columns by their headings' places.
constexpr int kOrderColumn = 1, kProductColumn = 2, kNameColumn = 3, kQuantityColumn = 4, kUnitColumn = 5,
              kSparesColumn = 6, kPriceColumn = 7, kAmountColumn = 8, kDoneColumn = 9;

QString plainNumber(const QString &text) { return vb::NumberText(vb::Val(text)); }

}  // namespace

void frm送貨作業系統::writeOrderLine(int row, const QString &order, const QString &product, const QString &name,
                                     const QString &quantity, const QString &runs, const QString &unit,
                                     const QString &price)
{
    // An order counted in runs delivers its runs.
    const QString u = vb::Trim(unit);
    setChargeOfLine(row, {});
    fml明細->setTextRC(row, kOrderColumn, vb::Trim(order));
    fml明細->setTextRC(row, kProductColumn, vb::Trim(product));
    fml明細->setTextRC(row, kNameColumn, vb::Trim(name));
    fml明細->setTextRC(row, kQuantityColumn, plainNumber(u == QStringLiteral("車") ? runs : quantity));
    fml明細->setTextRC(row, kUnitColumn, u);
    fml明細->setTextRC(row, kSparesColumn, QStringLiteral("0"));
    fml明細->setTextRC(row, kPriceColumn, plainNumber(price));
    const double amount = vb::Val(fml明細->textRC(row, kQuantityColumn)) * vb::Val(fml明細->textRC(row, kPriceColumn));
    fml明細->setTextRC(row, kAmountColumn, vb::NumberText(vb::RoundHalfAway(amount, 0)));
    fml明細->setTextRC(row, kDoneColumn, QStringLiteral("Y"));
}

void frm送貨作業系統::AddLineFromWorkOrder(const QString &number)
{
    shared().PickedRow.fill(QVariant());
    std::optional<deliveries::OrderForNote> o;
    try {
        WaitCursor wait;
        o = deliveries::undeliveredOrder(number);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, kOrderErrorTitle));
        return;
    }
    if (!o)
        return;
    // A changed code empties its name: the name comes after the code.
    txt客戶代號->setText(o->customer);
    lbl客戶簡稱->setText(o->shortName);
    txt聯絡電話->setText(o->phone);
    txt統一編號->setText(o->taxId);
    const double rate = vb::Val(o->taxRate);
    TaxRate = rate > 0 ? rate / 100.0 : 0.0;
    CustomerClosingDay = o->closingDay;
    txt業務員代號->setText(o->salesman);
    lbl業務員名稱->setText(o->salesmanName);
    txt請款年月->setText(BillingMonth(CustomerClosingDay));
    setAddresses(o->addresses, o->addresses.value(0));

    fml明細->setActiveCell(1, kOrderColumn);
    writeOrderLine(1, o->order, o->product, o->name, o->quantity, o->runs, o->unit, o->price);
    StepIndexBelowRow(lineSheet()->LineCount, *fml明細);
    EnableWhenPastRow(lineSheet()->LineCount, *fml明細, *scmd刪除);
    AddExtraChargeLines(fml明細->textRC(1, kOrderColumn));
    LinesCellChanged();
    setPickButtonsByCell();
}

deliveries::NoteCharges frm送貨作業系統::chargesOnNote(int replacedRow) const
{
    deliveries::NoteCharges out;
    if (ModeWord != kModeNew)
        out.note = shownKey();
    const int orderColumn = columnOf(deliveries::kChargeOrder), seqColumn = columnOf(deliveries::kChargeSequence);
    for (int r = 1; r <= lineSheet()->LineCount; ++r)
        if (const QString order = vb::Trim(fml明細->textRC(r, orderColumn)); !order.isEmpty() && r != replacedRow)
            out.onScreen << deliveries::ChargeKey{order, int(vb::Val(fml明細->textRC(r, seqColumn)))};
    return out;
}

void frm送貨作業系統::setChargeOfLine(int row, const deliveries::ChargeKey &charge)
{
    const QString order = vb::Trim(charge.order);
    fml明細->setTextRC(row, columnOf(deliveries::kChargeOrder), order);
    fml明細->setTextRC(row, columnOf(deliveries::kChargeSequence),
                       order.isEmpty() ? QString() : QString::number(charge.sequence));
}

// An order's charges come onto a note once (Mend 27), and onto one note of
// all its notes (Mend 58): a charge another stored note bills, or one on
// the screen already, is not brought again.
void frm送貨作業系統::AddExtraChargeLines(const QString &number)
{
    const QString order = vb::Trim(number);
    LineSheet *lines = lineSheet();
    // A note bills an order's charges once: not again for an order on
    // another line, on the note as shown, or whose charges came in since.
    bool carried = m_chargedOrders.contains(order, Qt::CaseInsensitive);
    for (int r = 1; r <= lines->LineCount && !carried && !order.isEmpty(); ++r)
        carried = r != fml明細->row()
                  && QString::compare(vb::Trim(fml明細->textRC(r, kOrderColumn)), order, Qt::CaseInsensitive) == 0;
    QList<deliveries::ExtraCharge> charges;
    if (!carried) {
        try {
            WaitCursor wait;
            charges = deliveries::extraCharges(order, chargesOnNote());
        } catch (const DbError &e) {
            MsgBox(e.text(), vbCritical, ErrorTitle(e, kChargesErrorTitle));
        }
    }
    // Each line is counted as it is written, so every line on the sheet is saved.
    for (const deliveries::ExtraCharge &c : charges) {
        const int r = lines->LineCount + 1;
        fml明細->setTextRC(r, kNameColumn, c.content);
        fml明細->setTextRC(r, kQuantityColumn, plainNumber(c.quantity));
        fml明細->setTextRC(r, kPriceColumn, plainNumber(c.price));
        // The charge's amount as stored, not quantity times price.
        fml明細->setTextRC(r, kAmountColumn, plainNumber(c.amount));
        fml明細->setTextRC(r, kDoneColumn, QStringLiteral("Y"));
        setChargeOfLine(r, {order, c.sequence});
        lines->LineCount = r;
    }
    if (!charges.isEmpty() && !order.isEmpty())
        m_chargedOrders << order;
    RecalcTotals();
}

void frm送貨作業系統::rememberOrdersOnNote()
{
    m_chargedOrders.clear();
    for (int r = 1; r <= lineSheet()->LineCount; ++r)
        if (const QString order = vb::Trim(fml明細->textRC(r, kOrderColumn)); !order.isEmpty())
            m_chargedOrders << order;
}

bool frm送貨作業系統::swallowLineKey(int key)
{
    // Below a blank row no key is taken from the sheet.
    if (!PrevRowHasData(*fml明細))
        return false;
    // The sheet's own edit key: cells open by typing.
    return key == Qt::Key_F2;
}
