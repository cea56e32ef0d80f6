/*
 * Describes the product picker to the shared picker form and opens it. PickProduct leaves the
 * caller's mode and customer in shared values, and the search steps read them there when the
 * picker asks for its statements.
 */
#include "masters/product_picker.h"

#include "core/shared_values.h"
#include "masters/product_store.h"

PickerDefinition ProductPickerDefinition()
{
    PickerDefinition d;
    d.formName = QStringLiteral("frm產品輔助視窗");
    d.caption = QStringLiteral("產品輔助視窗");
    d.widthTwips = 10200;
    d.heightTwips = 6660;
    d.searchSteps = [](const QString &seed) {
        // Called from a customer's document, that customer's products come first.
        std::optional<QString> customer;
        if (shared().CallerMode == QStringLiteral("客戶"))
            customer = shared().ProductPickerCustomer;
        return products::pickerStatements(seed, customer);
    };
    // Sixteen widths, one for each selected column in ProductPick order; the eleven zeros take no
    // room but keep their columns in the pick.
    d.columnWidthsTwips = {2000, 3500, 1000, 1100, 2000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    d.columnLooks = {{2, Qt::AlignRight}, {3, Qt::AlignRight}};  // 單價, 庫存
    d.errorTitle = QStringLiteral("取得所有產品資料錯誤");
    d.referenceDistance = 1;
    d.doubleClickPicks = false;
    return d;
}

frm產品輔助視窗::frm產品輔助視窗(QWidget *parent) : PickerForm(ProductPickerDefinition(), parent) {}

bool PickProduct(const QString &seed, const QString &callerMode, const QString &customer, QWidget *parent)
{
    // Both are set before RunPicker, or the searches would use an earlier caller's customer.
    shared().CallerMode = callerMode;
    shared().ProductPickerCustomer = customer;
    return RunPicker(seed, parent, [](QWidget *p) { return new frm產品輔助視窗(p); });
}
