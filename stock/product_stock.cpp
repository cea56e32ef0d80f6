#include "stock/product_stock.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include "core/numbering.h"
#include "core/roc_dates.h"
#include "core/text_helpers.h"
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

namespace {

// The moves added up by product (its code as first given), in first-given order.
struct Summed {
    QStringList keys;
    QHash<QString, std::pair<QString, double>> byKey;
};

Summed summed(const QList<std::pair<QString, double>> &moves)
{
    Summed out;
    for (const auto &[product, by] : moves) {
        if (product.isEmpty() || by == 0)
            continue;
        const QString key = NoCaseKey(product);
        if (!out.byKey.contains(key)) {
            out.keys << key;
            out.byKey.insert(key, {product, 0.0});
        }
        out.byKey[key].second += by;
    }
    return out;
}

// The products' new stock written in one statement: `stocks` holds each
// product's code and stored stock as read (coalesce(庫存, '')).
void writeStocks(db::Connection &c, const Summed &moves, const RowArray &stocks)
{
    QString cases;
    QVariantList params, found;
    QSet<QString> seen;
    for (int r = 0; r < stocks.rowCount(); ++r) {
        const QString key = NoCaseKey(stocks(0, r).toString());
        const auto move = moves.byKey.constFind(key);
        if (move == moves.byKey.cend() || seen.contains(key))
            continue;
        seen.insert(key);
        cases += QStringLiteral(" when ? then ?");
        params << move->first << vb::NumberText(vb::Val(stocks(1, r).toString()) + move->second);
        found << move->first;
    }
    if (found.isEmpty())
        return;
    QStringList foundMarks;
    for (qsizetype i = 0; i < found.size(); ++i)
        foundMarks << QStringLiteral("?");
    c.execute(QStringLiteral("update \"產品資料\" set 庫存 = case 產品代號%1 else 庫存 end where 產品代號 in (%2)")
                  .arg(cases, foundMarks.join(QLatin1Char(','))),
              params + found);
}

void readAndWrite(db::Connection &c, const Summed &moves)
{
    // A statement a move would cost a round trip each on a server.
    constexpr qsizetype perStatement = 200;
    for (qsizetype first = 0; first < moves.keys.size(); first += perStatement) {
        Summed part;
        part.keys = moves.keys.mid(first, perStatement);
        QVariantList codes;
        QStringList marks;
        for (const QString &key : part.keys) {
            part.byKey.insert(key, moves.byKey.value(key));
            codes << moves.byKey.value(key).first;
            marks << QStringLiteral("?");
        }
        // A Null stock reads as "" and so as 0; only a missing product has no row.
        writeStocks(c,
                    part,
                    c.select(QStringLiteral("select 產品代號, coalesce(庫存, '') from \"產品資料\" where 產品代號 in (%1)")
                                 .arg(marks.join(QLatin1Char(','))),
                             codes));
    }
}

}  // namespace

void moveProductStocks(db::Connection &c, const QList<std::pair<QString, double>> &moves)
{
    readAndWrite(c, summed(moves));
}

QString stocksSelect(const QStringList &products, QVariantList &params)
{
    QStringList marks;
    for (const QString &p : products) {
        params << p;
        marks << QStringLiteral("?");
    }
    return QStringLiteral("select 產品代號, coalesce(庫存, '') from \"產品資料\" where 產品代號 in (%1)")
        .arg(marks.join(QLatin1Char(',')));
}

void moveProductStocks(db::Connection &c, const QList<QList<std::pair<QString, double>>> &stages,
                       const QStringList &asked, const RowArray &stocks)
{
    // Past one statement's bound values the products are read again in parts.
    constexpr qsizetype kOneStatement = 200;
    QSet<QString> askedKeys;
    for (const QString &p : asked)
        askedKeys.insert(NoCaseKey(p));
    QList<Summed> summedStages;
    QList<QList<std::pair<QString, double>>> unasked;
    for (const auto &moves : stages) {
        QList<std::pair<QString, double>> known, rest;
        for (const auto &move : moves)
            (askedKeys.size() <= kOneStatement && askedKeys.contains(NoCaseKey(move.first)) ? known : rest) << move;
        summedStages << summed(known);
        unasked << rest;
    }
    // Each product's stock taken through the stages in turn, as separate
    // moves would leave it (read as a number, written as text after each),
    // and written once.
    QHash<QString, QString> now;
    QHash<QString, QString> codeOf;
    QStringList order;
    for (int r = 0; r < stocks.rowCount(); ++r) {
        const QString key = NoCaseKey(stocks(0, r).toString());
        if (!codeOf.contains(key)) {
            codeOf.insert(key, stocks(0, r).toString());
            now.insert(key, stocks(1, r).toString());
        }
    }
    for (const Summed &stage : summedStages)
        for (const QString &key : stage.keys) {
            if (!now.contains(key))
                continue;
            if (!order.contains(key))
                order << key;
            now[key] = vb::NumberText(vb::Val(now.value(key)) + stage.byKey.value(key).second);
        }
    if (!order.isEmpty()) {
        QString cases;
        QVariantList params, found;
        for (const QString &key : order) {
            // The code as first moved, as a single move binds it.
            QString code;
            for (const Summed &stage : summedStages)
                if (code.isEmpty() && stage.byKey.contains(key))
                    code = stage.byKey.value(key).first;
            cases += QStringLiteral(" when ? then ?");
            params << code << now.value(key);
            found << code;
        }
        c.execute(QStringLiteral("update \"產品資料\" set 庫存 = case 產品代號%1 else 庫存 end where 產品代號 in (%2)")
                      .arg(cases, QStringList(found.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                  params + found);
    }
    for (const auto &rest : unasked)
        readAndWrite(c, summed(rest));
}

}  // namespace stock
