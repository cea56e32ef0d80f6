/*
 * Offers vendors in a picker window and also finds one directly by its code or short name. Both
 * ways leave their result in the shared PickedRow, whose element 0 tells the caller whether a
 * vendor was found. FindOrPickVendor joins them, opening the picker only when the direct search
 * leaves that element empty.
 */
#include "masters/vendor_picker.h"

#include <QCoreApplication>

#include <optional>

#include "core/picked_row.h"
#include "core/shared_values.h"
#include "masters/lookups.h"
#include "masters/vendor_store.h"
#include "platform/db/db.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"

// Forms that take either party read a pick by PartyPick.
static_assert(BeginsAsPartyPick<VendorPick>());

PickerDefinition VendorPickerDefinition()
{
    // The column order must match VendorPick, whose values serve as positions in PickedRow.
    const QString select = QStringLiteral(
        "Select 廠商代號, 廠商簡稱, 電話1 as 聯絡電話, 傳真號碼, 聯絡人, 發票稅率, "
        "統一編號, 結帳日, 通訊地址, 送貨地址1, 送貨地址2, 送貨地址3 "
        "From 廠商資料 ");
    PickerDefinition d;
    d.formName = QStringLiteral("frm廠商輔助視窗");
    d.caption = QStringLiteral("廠商輔助視窗");
    d.widthTwips = 4125;
    d.heightTwips = 6660;
    SearchCodeOrName(d, select, QStringLiteral("廠商代號"), QStringLiteral("廠商簡稱"));
    // One width for each of the twelve selected columns; those of width 0 are loaded for the pick
    // but not seen.
    d.columnWidthsTwips = {1400, 2100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    d.errorTitle = QStringLiteral("取得所有廠商資料錯誤");
    d.referenceDistance = 1;
    d.passOverForm = QStringLiteral("frm大宗郵件");
    return d;
}

frm廠商輔助視窗::frm廠商輔助視窗(QWidget *parent) : PickerForm(VendorPickerDefinition(), parent) {}

bool PickVendor(const QString &seed, QWidget *parent)
{
    return RunPicker(seed, parent, [](QWidget *p) { return new frm廠商輔助視窗(p); });
}

void FindVendorByCodeOrName(const QString &text)
{
    auto &picked = shared().PickedRow;
    // Cleared before the search, so that a failure or a miss cannot leave an earlier pick behind.
    picked.fill(QVariant());
    QStringList row;
    std::optional<QString> failure;
    {
        // The inner block destroys wait before the message box opens; the error text is carried
        // out in failure.
        WaitCursor wait;
        QCoreApplication::processEvents();
        try {
            row = lookups::vendor(text);
        } catch (const DbError &e) {
            failure = e.text();
        }
    }
    if (failure)
        MsgBox(*failure, vbCritical, QStringLiteral("依廠商代號取得廠商資料錯誤"));
    for (int i = 0; i < row.size() && i < int(picked.size()); ++i)
        picked[size_t(i)] = row[i];
}

void FindOrPickVendor(const QString &text, QWidget *parent)
{
    FindVendorByCodeOrName(text);
    if (picked(VendorPick::Code).isEmpty())
        PickVendor(text, parent);
}
