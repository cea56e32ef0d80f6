#pragma once
// The work-order picker of the finished-goods receipt and issue forms.
//
//   frm訂單輔助視窗  HandoffKind "入庫" (receipts) or anything else (issues);
//       seed: the start of the order number; orders no receipt (issue)
//       names yet, every such order when none starts with the seed.
//       PickedRow: 0 工單單號, 1 開單日, 2 產品代號, 3 品名, 4 數量,
//       5 客戶代號, 6 客戶簡稱; element 0 empty means nothing was chosen.

#include <QString>

#include <vector>

#include "core/picker_form.h"

// Also the layout of finishedgoods::lookUpWorkOrder, which stands in for
// the picker.
enum class StockOrderPick {
    OrderNumber,
    OrderDate,
    ProductCode,
    ProductName,
    Quantity,
    CustomerCode,
    CustomerShortName
};

class frm訂單輔助視窗 : public PickerForm {
public:
    explicit frm訂單輔助視窗(QWidget *parent = nullptr);
    void LoadStockOrderPickerList(const QString &seed) { LoadPickerList(seed); }
};

PickerDefinition StockOrderPickerDefinition();
// The picker's searches for a kind ("入庫" receipts, else issues).
std::vector<db::Statement> StockOrderPickerSearches(const QString &seed, const QString &kind);

// Sets PickerSeed and HandoffKind, shows a fresh picker modally; true when a
// row was chosen.
bool PickStockOrder(const QString &kind, const QString &orderNoStart, QWidget *parent = nullptr);
