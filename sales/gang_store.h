#pragma once
// The ganged items of one work order (訂單合版) and the ganging columns of
// the order (訂單資料 合版數量合計, 合版金額合計, 合版數量轉單; 訂單資料1 種).
// Rows are found by the order's number and read in 序 order. No widgets;
// failures come as DbError.

#include <QList>
#include <QString>
#include <QVariantMap>

#include "platform/db/db.h"
#include "platform/db/rowarray.h"

namespace gang {

struct GangTotals {
    double quantity = 0;   // 合版數量合計
    double amount = 0;     // 合版金額合計
    bool toOrder = false;  // 合版數量轉單 = "1"
};

struct GangItems {
    bool orderFound = false;
    GangTotals totals;
    // One map per stored row, keyed by 訂單合版's column names, 序 order.
    QList<QVariantMap> items;
};

// The order's totals, flag and items (none when the order has none).
GangItems Load(const QString &orderNo);

// In one transaction: the order's items replaced by `items` (序 1..n in
// their order; 送清 "Y" kept, anything else stored as "N"; numbers by Val),
// the totals and flag written to 訂單資料, 種 = the item count written to
// 訂單資料1 (a row holding only the number and 種 is added when the order
// has none). An empty number or an order that does not exist changes
// nothing and throws.
void Save(const QString &orderNo, const QList<QVariantMap> &items, const GangTotals &totals);


// The column names of 訂單合版 in table order.
const QStringList &ItemColumns();

}  // namespace gang
