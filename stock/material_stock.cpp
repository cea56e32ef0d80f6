#include "stock/material_stock.h"

#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"

namespace stock {

std::optional<double> materialStock(db::Connection &c, const QString &code, const QString &grade)
{
    const QVariant stock = c.scalar(QStringLiteral("select coalesce(庫存, '') from \"物料資料\" where 物料代號 = ? and 規格 = ?"),
                                    {code, grade});
    if (!stock.isValid())
        return std::nullopt;
    return vb::Val(stock.toString());
}

void moveMaterialStock(db::Connection &c, const QString &code, const QString &grade, double by)
{
    if (by == 0)
        return;
    const std::optional<double> stock = materialStock(c, code, grade);
    if (!stock)
        return;
    c.execute(QStringLiteral("update \"物料資料\" set 庫存 = ? where 物料代號 = ? and 規格 = ?"),
              {vb::NumberText(vb::RoundHalfAway(*stock + by, 2)), code, grade});
}

}  // namespace stock
