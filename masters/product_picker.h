#pragma once
// The product picker: the products matching the seed, searched first among
// one customer's products when CallerMode is "客戶" (the customer in
// ProductPickerCustomer), newest code first. A pick (Enter or the right
// button) fills PickedRow elements 0 to 15: code, name, price (單價), stock,
// finished size (成品尺寸), unit, die shape, die number, the two die sizes,
// dies per sheet, the two pitches (跳距, 模距), colours, dies around and dies
// across.

#include <QString>

#include "core/picker_form.h"

// The elements of a pick, in the order of the picker's columns.
enum class ProductPick {
    Code,
    Name,
    Price,  // 單價 (售價)
    Stock,
    FinishedSize,  // 成品尺寸 (成品規格)
    Unit,
    DieShape,
    DieNumber,
    DieSize1,  // 尺寸1
    DieSize2,  // 尺寸2
    Dies,  // 模數, dies per sheet
    UpDownPitch,  // 跳距
    LeftRightPitch,  // 模距
    Colours,  // 色數
    DiesAround,  // 跳模數
    DiesAcross  // 刀模數
};

class frm產品輔助視窗 : public PickerForm {
public:
    explicit frm產品輔助視窗(QWidget *parent = nullptr);
    void LoadProductPickerList(const QString &seed) { LoadPickerList(seed); }
};

PickerDefinition ProductPickerDefinition();

// Sets PickerSeed, CallerMode and ProductPickerCustomer and shows a fresh
// picker modally; true when a product was chosen.
bool PickProduct(const QString &seed, const QString &callerMode, const QString &customer, QWidget *parent = nullptr);
