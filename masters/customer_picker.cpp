/*
 * Supplies the select, the search columns and the column widths that define the customer picker,
 * and leaves the listing and picking to PickerForm and RunPicker.
 */
#include "masters/customer_picker.h"

#include "core/picked_row.h"

// Forms that take either party read a pick by PartyPick.
static_assert(BeginsAsPartyPick<CustomerPick>());

PickerDefinition CustomerPickerDefinition()
{
    // The column order must follow CustomerPick, because a pick is read by position.
    const QString select = QStringLiteral(
        "Select 客戶代號, 客戶簡稱, 電話1 as 聯絡電話, 傳真號碼, 聯絡人, 發票稅率, "
        "統一編號, 結帳日, 通訊地址, 送貨地址1, 送貨地址2, 送貨地址3, "
        "業務員代號, 業務員名稱 "
        "From 客戶資料 ");
    PickerDefinition d;
    d.formName = QStringLiteral("frm客戶輔助視窗");
    d.caption = QStringLiteral("客戶輔助視窗");
    d.widthTwips = 5685;
    d.heightTwips = 6660;
    SearchCodeOrName(d, select, QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱"));
    // One width for each of the 14 selected columns: the first three show, the other eleven take
    // no room.
    d.columnWidthsTwips = {1300, 2000, 1800, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    d.errorTitle = QStringLiteral("取得所有客戶資料錯誤");
    d.referenceDistance = 1;
    d.passOverForm = QStringLiteral("frm大宗郵件明細");
    return d;
}

frm客戶輔助視窗::frm客戶輔助視窗(QWidget *parent) : PickerForm(CustomerPickerDefinition(), parent) {}

bool PickCustomer(const QString &seed, QWidget *parent)
{
    return RunPicker(seed, parent, [](QWidget *p) { return new frm客戶輔助視窗(p); });
}
