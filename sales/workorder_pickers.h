#pragma once
// The two work-order pickers the delivery form opens.
//
// Every one takes its seed from PickerSeed (set by the Pick… function),
// lists read-only rows, and on a pick leaves the row's cells in PickedRow
// elements 0 and up; element 0 empty means nothing was chosen.
//
//   frm訂單輔助視窗_另計  seed: the note's customer code, matched exactly;
//       the charges still to be billed on the note (deliveries::NoteCharges).
//       PickedRow: 0 工單單號, 1 內容, 2 數量, 3 單價, 4 金額, 5 序.
//   frm訂單輔助視窗_送貨  seed: the note's customer code, matched exactly;
//       that customer's orders not yet delivered in full, newest first.
//       PickedRow: 0 工單單號, 1 開單日期, 2 產品代號, 3 成品規格, 4 品名,
//       5 交貨日期, 6 訂單數量, 7 庫存數量, 8 單價, 9 單位, 10 已出數量,
//       11 印刷車數.

#include <QString>

#include <vector>

#include "core/picker_form.h"

namespace deliveries {
struct NoteCharges;
}

enum class ExtraChargePick { OrderNumber, Content, Quantity, Price, Amount, Sequence /* 序, hidden */ };

enum class DeliveryOrderPick {
    OrderNumber,
    OrderDate,  // 開單日期
    ProductCode,
    FinishedSpec,  // 成品規格
    Name,  // 品名
    DeliveryDate,  // 交貨日期
    OrderQuantity,
    StockQuantity,
    Price,
    Unit,
    DeliveredQuantity,  // 已出數量
    PrintRuns  // 印刷車數
};

class frm訂單輔助視窗_另計 : public PickerForm {
public:
    explicit frm訂單輔助視窗_另計(const deliveries::NoteCharges &scope, QWidget *parent = nullptr);
    void LoadExtraChargePickerList(const QString &seed) { LoadPickerList(seed); }
};

class frm訂單輔助視窗_送貨 : public PickerForm {
public:
    explicit frm訂單輔助視窗_送貨(QWidget *parent = nullptr);
    void LoadDeliveryOrderPickerList(const QString &seed) { LoadPickerList(seed); }
};

PickerDefinition ExtraChargePickerDefinition(const deliveries::NoteCharges &scope);
PickerDefinition ExtraChargePickerDefinition();  // for a new note with nothing on it
PickerDefinition DeliveryOrderPickerDefinition();

// Set PickerSeed, show a fresh picker modally; true when a row was chosen.
bool PickExtraCharge(const QString &customerCode, const deliveries::NoteCharges &scope, QWidget *parent = nullptr);
bool PickExtraCharge(const QString &customerCode, QWidget *parent = nullptr);  // for a new note with nothing on it
bool PickDeliveryOrder(const QString &customerCode, QWidget *parent = nullptr);
