/*
 * Reads and rewrites the ganged items of one order, together with the totals and flag kept on the
 * order's own row. Load runs two selects and hands everything back by value; Save deletes the
 * stored items and writes the given list afresh. Each opens its own connection, so a caller holds
 * nothing open between the two calls. The table's column names are the map keys in both
 * directions, so maps from Load can be passed to Save.
 */
#include "sales/gang_store.h"

#include "core/vb.h"
#include "platform/db/db.h"

namespace gang {

const QStringList &ItemColumns()
{
    static const QStringList columns = {
        QStringLiteral("產品代號"), QStringLiteral("品名"), QStringLiteral("數量"),     QStringLiteral("單位"),
        QStringLiteral("單價"),     QStringLiteral("小計"), QStringLiteral("已出數量"), QStringLiteral("送清"),
        QStringLiteral("工單單號"), QStringLiteral("序"),
    };
    return columns;
}

GangItems Load(const QString &orderNo)
{
    GangItems out;
    db::Connection c;
    const RowArray order = c.select(
        QStringLiteral("select 合版數量合計, 合版金額合計, 合版數量轉單 from 訂單資料 where 工單單號 = ?"), {orderNo});
    // Without an order row the totals keep their zero defaults, and the items are still read
    // below.
    if (order.rowCount() > 0) {
        out.orderFound = true;
        out.totals.quantity = vb::Val(order.text(0, 0));
        out.totals.amount = vb::Val(order.text(1, 0));
        out.totals.toOrder = order.text(2, 0) == QStringLiteral("1");
    }
    const RowArray rows = c.select(QStringLiteral("select * from 訂單合版 where 工單單號 = ? order by 序"), {orderNo});
    for (int r = 0; r < rows.rowCount(); ++r) {
        QVariantMap item;
        for (int col = 0; col < rows.columnCount(); ++col)
            item.insert(rows.columns.value(col), rows(col, r));
        out.items.append(item);
    }
    return out;
}

void Save(const QString &orderNo, const QList<QVariantMap> &items, const GangTotals &totals)
{
    // Checked before the connection opens, so a blank number touches no table.
    if (vb::Trim(orderNo).isEmpty())
        throw DbError(QStringLiteral("工單單號不可空白!"));
    db::Connection c;
    db::Transaction t(c);
    c.execute(QStringLiteral("delete from 訂單合版 where 工單單號 = ?"), {orderNo});
    // The affected-row count doubles as the existence test: on zero the throw leaves before the
    // commit, and the delete above is not kept.
    const int updated = c.execute(
        QStringLiteral("update 訂單資料 set 合版數量合計 = ?, 合版金額合計 = ?, 合版數量轉單 = ? where 工單單號 = ?"),
        {totals.quantity, totals.amount, totals.toOrder ? QStringLiteral("1") : QStringLiteral("0"), orderNo});
    if (updated == 0)
        throw DbError(QStringLiteral("找不到工單單號 %1 的訂單資料!").arg(orderNo));
    c.execute(QStringLiteral("insert into 訂單資料1 (工單單號) select ? where not exists "
                             "(select 1 from 訂單資料1 where 工單單號 = ?)"),
              {orderNo, orderNo});
    c.execute(QStringLiteral("update 訂單資料1 set 種 = ? where 工單單號 = ?"),
              {QString::number(items.size()), orderNo});
    // A key absent from the map reads as empty text here.
    const auto text = [](const QVariantMap &m, const char *k) { return vb::Trim(m.value(QString::fromUtf8(k)).toString()); };
    const auto number = [&](const QVariantMap &m, const char *k) { return vb::Val(text(m, k)); };
    // 序 comes from the list position, so any 序 or 工單單號 held in a map is ignored: three items are
    // stored as 1, 2 and 3.
    for (int i = 0; i < items.size(); ++i) {
        const QVariantMap &m = items[i];
        c.execute(QStringLiteral("insert into 訂單合版 (產品代號, 品名, 數量, 單位, 單價, 小計, 已出數量, 送清, 工單單號, 序) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {text(m, "產品代號"), text(m, "品名"), number(m, "數量"), text(m, "單位"), number(m, "單價"),
                   number(m, "小計"), number(m, "已出數量"),
                   text(m, "送清") == QStringLiteral("Y") ? QStringLiteral("Y") : QStringLiteral("N"), orderNo, i + 1});
    }
    t.commit();
}

}  // namespace gang
