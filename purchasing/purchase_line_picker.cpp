/*
 * Builds the definition of the open purchase-line list and runs it as a modal picker, so that a
 * caller has to supply no more than a seed.
 */
#include "purchasing/purchase_line_picker.h"

#include "purchasing/purchase_store.h"

PickerDefinition PurchaseLinePickerDefinition()
{
    PickerDefinition d;
    d.formName = QStringLiteral("frm採購輔助視窗");
    d.caption = QStringLiteral("採購輔助視窗");
    d.widthTwips = 11700;
    d.heightTwips = 5400;
    d.listSql = purchases::openLinesSql(true);
    d.fallbackSql = purchases::openLinesSql(false);
    // An order's lines by 序, hidden after the cells a pick hands back.
    d.order = {db::descending(0), db::ascending(9)};
    // The zero widths hide 單價, 小計 and 序; they stay in the row because a pick hands back the first
    // two and the order needs the third.
    d.columnWidthsTwips = {1100, 1500, 3000, 1300, 1000, 600, 0, 0, 1000, 0};
    d.columnLooks = {{4, Qt::AlignRight}, {8, Qt::AlignRight}};  // 數量, 庫存
    d.errorTitle = QStringLiteral("取得所有採購資料錯誤");
    d.keepsCurrentRow = true;
    d.doubleClickPicks = false;
    return d;
}

frm採購輔助視窗::frm採購輔助視窗(QWidget *parent) : PickerForm(PurchaseLinePickerDefinition(), parent) {}

bool PickOpenPurchaseLine(const QString &seed, QWidget *parent)
{
    return RunPicker(seed, parent, [](QWidget *p) { return new frm採購輔助視窗(p); });
}
