/*
 * Defines two pickers opened for one customer: extra charges not yet billed, and orders not yet
 * fully delivered. Each definition carries the query, the sort order and the column layout, and a
 * small form class hands it to PickerForm. The Pick functions pass the customer code as the seed
 * and run the form through RunPicker, whose answer they return.
 */
#include "sales/workorder_pickers.h"

#include "sales/delivery_store.h"

PickerDefinition ExtraChargePickerDefinition(const deliveries::NoteCharges &scope)
{
    PickerDefinition d;
    d.formName = QStringLiteral("frm訂單輔助視窗_另計");
    d.caption = QStringLiteral("訂單輔助視窗_另計");
    d.widthTwips = 6000;
    d.heightTwips = 6660;
    // The customer code matches exactly: a seed of A01 never lists the
    // charges of A010 or BA01, so no other customer's charge is billed
    // (MENDS 28); nor one that another stored note or the note on screen
    // bills already.
    // An order's charges by 序, hidden after the cells a pick hands back.
    d.order = {db::descending(0), db::ascending(5)};
    // Scope and order are copied into the function because it is kept in the definition and runs
    // after this call has ended.
    d.searchSteps = [scope, order = d.order](const QString &seed) {
        // The seed has to lead the values, since the customer's placeholder stands before the
        // condition put in at %1.
        QVariantList params{seed};
        const QString unbilled = deliveries::unbilledChargeCondition(QStringLiteral("c"), scope, params);
        return std::vector<db::Statement>{
            {QStringLiteral("select 工單單號, 內容, 數量, 單價, 金額, 序 from 訂單另計1 c "
                            "where 客戶代號 = ? and %1 "
                            "order by 工單單號 desc, 序")
                 .arg(unbilled),
             params, false, {}, order}};
    };
    d.seedInLike = false;
    // One width for each selected column, in the order of the select; the 0 belongs to 序, which is
    // there for sorting.
    d.columnWidthsTwips = {1200, 1200, 1000, 1000, 1100, 0};
    d.columnLooks = {{2, Qt::AlignRight}, {3, Qt::AlignRight}, {4, Qt::AlignRight}};  // 數量, 單價, 金額
    d.errorTitle = QStringLiteral("取得所有訂單資料錯誤");
    d.referenceDistance = 1;
    d.keepsCurrentRow = true;
    d.doubleClickPicks = true;
    return d;
}

PickerDefinition DeliveryOrderPickerDefinition()
{
    PickerDefinition d;
    d.formName = QStringLiteral("frm訂單輔助視窗_送貨");
    d.caption = QStringLiteral("訂單輔助視窗(送貨)");
    d.widthTwips = 10500;
    d.heightTwips = 6660;
    // Die sizes 100 and 80 show as 100 * 80, while two empty or two 0 sizes show nothing. The left
    // join keeps orders whose product has no master row, with a null stock. A null 送清 needs its
    // own test because a comparison with null is not true in SQL.
    d.listSql = QStringLiteral(
        "select 訂單資料.工單單號, 訂單資料.異動日期 as 開單日期, 訂單資料.產品代號, "
        "case when (訂單資料.刀模尺寸1 = '' and 訂單資料.刀模尺寸2 = '') "
        "or (訂單資料.刀模尺寸1 = '0' and 訂單資料.刀模尺寸2 = '0') then '' "
        "else 訂單資料.刀模尺寸1 || ' * ' || 訂單資料.刀模尺寸2 end as 成品規格, "
        "訂單資料.品名, 訂單資料.交貨日期, 訂單資料.數量 as 訂單數量, 產品資料.庫存 as 庫存數量, "
        "訂單資料.單價, 訂單資料.單位, 訂單資料.已出數量, 訂單資料.印刷車數 "
        "from 訂單資料 left join 產品資料 on 訂單資料.產品代號 = 產品資料.產品代號 "
        "where 訂單資料.客戶代號 = ? and ( "
        "訂單資料.送清 = 'N' or 訂單資料.送清 = '' or 訂單資料.送清 is null ) "
        "order by 訂單資料.工單單號 desc");
    d.order = {db::descending(0)};
    d.seedInLike = false;
    // The columns of width 0 (delivery date, price, unit, delivered quantity, print repeats) are
    // still selected, so they remain part of the row.
    d.columnWidthsTwips = {1000, 1000, 1500, 1000, 2600, 0, 1000, 1000, 0, 0, 0, 0};
    d.columnLooks = {{6, Qt::AlignRight}, {7, Qt::AlignRight}};  // 訂單數量, 庫存數量
    d.errorTitle = QStringLiteral("取得所有訂單資料錯誤");
    d.referenceDistance = 2;
    d.keepsCurrentRow = true;
    d.doubleClickPicks = false;
    return d;
}

frm訂單輔助視窗_另計::frm訂單輔助視窗_另計(const deliveries::NoteCharges &scope, QWidget *parent)
    : PickerForm(ExtraChargePickerDefinition(scope), parent)
{
}
frm訂單輔助視窗_送貨::frm訂單輔助視窗_送貨(QWidget *parent) : PickerForm(DeliveryOrderPickerDefinition(), parent) {}

bool PickExtraCharge(const QString &customerCode, const deliveries::NoteCharges &scope, QWidget *parent)
{
    // The scope is captured by reference here, so the factory must not be used after this call
    // returns.
    return RunPicker(customerCode, parent, [&scope](QWidget *p) { return new frm訂單輔助視窗_另計(scope, p); });
}

bool PickDeliveryOrder(const QString &customerCode, QWidget *parent)
{
    return RunPicker(customerCode, parent, [](QWidget *p) { return new frm訂單輔助視窗_送貨(p); });
}

// Passes a default scope, so that both forms of the call share one definition.
PickerDefinition ExtraChargePickerDefinition() { return ExtraChargePickerDefinition(deliveries::NoteCharges{}); }

bool PickExtraCharge(const QString &customerCode, QWidget *parent)
{
    return PickExtraCharge(customerCode, deliveries::NoteCharges{}, parent);
}
