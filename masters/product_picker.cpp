#include "masters/product_picker.h"

#include "core/shared_values.h"

std::vector<PickerQuery> ProductPickerSearches(const QString &seed, const QString &callerMode, const QString &customer)
{
    const QString select = QStringLiteral(
        "select 產品代號, 產品名稱, 售價 as 單價, 庫存, 成品規格 as 成品尺寸, 單位, 刀模型狀, 刀模編號, "
        "尺寸1, 尺寸2, 模數, 跳距, 模距, 色數, 跳模數, 刀模數 from 產品資料 ");
    const QString order = QStringLiteral(" order by 產品資料.產品代號 desc");
    const QString matching = QStringLiteral("(產品代號 like ? || '%' or 產品名稱 like '%' || ? || '%')");
    std::vector<PickerQuery> steps;
    if (callerMode == QStringLiteral("客戶")) {
        steps.push_back({select + QStringLiteral("where 客戶代號 = ? and (產品代號 = ? or 產品名稱 = ?)") + order,
                         {customer, seed, seed}});
        steps.push_back({select + QStringLiteral("where 客戶代號 = ? and ") + matching + order, {customer, seed, seed}});
        steps.push_back({select + QStringLiteral("where 客戶代號 = ?") + order, {customer}});
    }
    steps.push_back({select + QStringLiteral("where ") + matching + order, {seed, seed}});
    steps.push_back({select + order, {}});
    return steps;
}

PickerDefinition ProductPickerDefinition()
{
    PickerDefinition d;
    d.formName = QStringLiteral("frm產品輔助視窗");
    d.caption = QStringLiteral("產品輔助視窗");
    d.widthTwips = 10200;
    d.heightTwips = 6660;
    d.searchSteps = [](const QString &seed) {
        return ProductPickerSearches(seed, shared().CallerMode, shared().ProductPickerCustomer);
    };
    d.columnWidthsTwips = {2000, 3500, 1000, 1100, 2000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    d.errorTitle = QStringLiteral("取得所有產品資料錯誤");
    d.referenceDistance = 1;
    d.doubleClickPicks = false;
    return d;
}

frm產品輔助視窗::frm產品輔助視窗(QWidget *parent) : PickerForm(ProductPickerDefinition(), parent) {}

bool PickProduct(const QString &seed, const QString &callerMode, const QString &customer, QWidget *parent)
{
    shared().CallerMode = callerMode;
    shared().ProductPickerCustomer = customer;
    return RunPicker(seed, parent, [](QWidget *p) { return new frm產品輔助視窗(p); });
}
