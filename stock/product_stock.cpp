#include "stock/product_stock.h"

#include "core/numbering.h"
#include "core/roc_dates.h"
#include "core/vb.h"
#include "platform/db/db.h"

namespace stock {

QString nextIssueNumber(db::Connection &c) { return NextSerialNumber(c, kIssueTable, kIssueNumber, TodayRoc().left(5), 4); }

void moveProductStock(db::Connection &c, const QString &product, double by)
{
    if (product.isEmpty() || by == 0)
        return;
    // A Null stock reads as "" and so as 0; only a missing product has no row.
    const QVariant stock =
        c.scalar(QStringLiteral("select coalesce(庫存, '') from \"產品資料\" where 產品代號 = ?"), {product});
    if (!stock.isValid())
        return;
    c.execute(QStringLiteral("update \"產品資料\" set 庫存 = ? where 產品代號 = ?"),
              {vb::NumberText(vb::Val(stock.toString()) + by), product});
}

}  // namespace stock
