/*
 * Describes the bank picker as data for the shared picker form and runs it modally, over the
 * active window when the caller names no parent.
 */
#include "masters/bank_picker.h"

#include <QApplication>

PickerDefinition BankPickerDefinition()
{
    PickerDefinition d;
    d.formName = QStringLiteral("frm銀行輔助視窗");
    d.caption = QStringLiteral("銀行輔助視窗");
    d.widthTwips = 7290;
    d.heightTwips = 6660;
    d.listSql = QStringLiteral("SELECT 銀行代號, 銀行名稱, 戶名, 帳號 From \"銀行資料\" Order By 銀行代號");
    // Column 0 is 銀行代號, so this states the same order as the ORDER BY in the SQL.
    d.order = {db::ascending(0)};
    d.shortList = true;  // the shop's own accounts
    d.columnWidthsTwips = {0, 2500, 2000, 2200};
    d.errorTitle = QStringLiteral("取得所有銀行資料錯誤");
    d.fixedPlaceTwips = QPoint(4450, 1150);
    d.keepsCurrentRow = true;
    d.doubleClickPicks = false;
    return d;
}

frm銀行輔助視窗::frm銀行輔助視窗(QWidget *parent) : PickerForm(BankPickerDefinition(), parent) {}

bool PickBank(QWidget *parent)
{
    // No seed: this picker lists every bank.
    return RunPicker(new frm銀行輔助視窗(parent ? parent : QApplication::activeWindow()));
}
