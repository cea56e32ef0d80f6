#pragma once
// frm採購輔助視窗: the open purchase-order lines (入清 "N", empty or null)
// of the orders whose number holds the seed, newest order first; every open
// line when none does. A pick fills PickedRow elements 0 to 8: 採購單號,
// 物料代號, 物料名稱, 規格, 數量, 單位, 單價, 小計 (the last two hidden) and
// the material's 庫存.

#include <QString>

#include "core/picker_form.h"

enum class PurchaseLinePick {
    OrderNumber,  // 採購單號
    MaterialCode,
    MaterialName,
    Spec,  // 規格
    Quantity,
    Unit,
    Price,
    Amount,  // 小計
    Stock,  // the material's 庫存
    Sequence  // the line's 序, hidden
};

class frm採購輔助視窗 : public PickerForm {
public:
    explicit frm採購輔助視窗(QWidget *parent = nullptr);
    void LoadPurchaseLinePickerList(const QString &seed) { LoadPickerList(seed); }
};

PickerDefinition PurchaseLinePickerDefinition();

// Sets PickerSeed, shows a fresh picker modally; true when a line was chosen.
bool PickOpenPurchaseLine(const QString &seed, QWidget *parent = nullptr);
