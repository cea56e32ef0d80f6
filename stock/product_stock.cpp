#include "stock/product_stock.h"

#include <QHash>
#include <QSet>
#include <QStringList>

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

void moveProductStocks(db::Connection &c, const QList<std::pair<QString, double>> &moves)
{
    // Codes folded as the NOCASE key folds them: ASCII letters only.
    const auto folded = [](const QString &code) {
        QString out = code;
        for (QChar &ch : out)
            if (ch.unicode() < 128)
                ch = ch.toLower();
        return out;
    };
    QStringList products;
    QHash<QString, std::pair<QString, double>> byKey;
    for (const auto &[product, by] : moves) {
        if (product.isEmpty() || by == 0)
            continue;
        const QString key = folded(product);
        if (!byKey.contains(key)) {
            products << key;
            byKey.insert(key, {product, 0.0});
        }
        byKey[key].second += by;
    }
    // A statement a move would cost a round trip each on a server.
    constexpr qsizetype perStatement = 200;
    for (qsizetype first = 0; first < products.size(); first += perStatement) {
        const QStringList part = products.mid(first, perStatement);
        QVariantList codes;
        QStringList marks;
        for (const QString &key : part) {
            codes << byKey[key].first;
            marks << QStringLiteral("?");
        }
        // A Null stock reads as "" and so as 0; only a missing product has no row.
        const RowArray stocks = c.select(QStringLiteral("select 產品代號, coalesce(庫存, '') from \"產品資料\" "
                                                        "where 產品代號 in (%1)")
                                             .arg(marks.join(QLatin1Char(','))),
                                         codes);
        QString cases;
        QVariantList params, found;
        QSet<QString> seen;
        for (int r = 0; r < stocks.rowCount(); ++r) {
            const QString key = folded(stocks(0, r).toString());
            const auto move = byKey.constFind(key);
            if (move == byKey.cend() || seen.contains(key))
                continue;
            seen.insert(key);
            cases += QStringLiteral(" when ? then ?");
            params << move->first << vb::NumberText(vb::Val(stocks(1, r).toString()) + move->second);
            found << move->first;
        }
        if (found.isEmpty())
            continue;
        QStringList foundMarks;
        for (qsizetype i = 0; i < found.size(); ++i)
            foundMarks << QStringLiteral("?");
        c.execute(QStringLiteral("update \"產品資料\" set 庫存 = case 產品代號%1 else 庫存 end where 產品代號 in (%2)")
                      .arg(cases, foundMarks.join(QLatin1Char(','))),
                  params + found);
    }
}

}  // namespace stock
