/*
 * Reads and moves material stock, which is stored as text, by turning it into a number, adding the
 * move and writing it back as text. The single-material functions take one query each, while the
 * list versions share a batched lookup that keeps results in the order asked. A move reads first
 * and writes later, so both must stay inside the caller's transaction or a change made in between
 * would be overwritten.
 */
#include "stock/material_stock.h"

#include <QHash>

#include "core/document_store.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"

namespace stock {

namespace {

// The stored row (物料號碼) and stock text of each material named, in their
// order; empty where none has the pair. The values are typed by the columns
// they are compared with, as for "物料代號 = ?".
QList<std::optional<std::pair<QString, QString>>> storedStocks(db::Connection &c, const QList<MaterialMove> &materials)
{
    QList<std::optional<std::pair<QString, QString>>> out(materials.size());
    constexpr int width = 3;
    constexpr int perStatement = docstore::kValuesPerStatement / width;
    for (qsizetype from = 0; from < materials.size(); from += perStatement) {
        const qsizetype count = std::min<qsizetype>(materials.size() - from, perStatement);
        QVariantList params;
        // The index sent is the place in the whole list, not in this batch, so a returned row
        // finds its slot whatever order the database answers in.
        for (qsizetype i = from; i < from + count; ++i)
            params << int(i) << materials.at(i).code << materials.at(i).grade;
        const RowArray found = c.select(
            QStringLiteral("select \"v\".\"column1\", m.物料號碼, coalesce(m.庫存, '') from (values %1) as \"v\" "
                           "join \"物料資料\" m on m.物料代號 = \"v\".\"column2\" and m.規格 = \"v\".\"column3\"")
                .arg(docstore::typedValues(QStringLiteral("物料資料"), {QString(), QStringLiteral("物料代號"), QStringLiteral("規格")}, count)),
            params);
        for (qsizetype r = 0; r < found.rowCount(); ++r) {
            const int at = found(0, r).toInt();
            // The first row found for a slot wins; a pair that matches nothing gets no row from
            // the join and stays empty.
            if (at >= 0 && at < out.size() && !out[at])
                out[at] = std::pair{found(1, r).toString(), found(2, r).toString()};
        }
    }
    return out;
}

}  // namespace

std::optional<double> materialStock(db::Connection &c, const QString &code, const QString &grade)
{
    const QVariant stock = c.scalar(QStringLiteral("select coalesce(庫存, '') from \"物料資料\" where 物料代號 = ? and 規格 = ?"),
                                    {code, grade});
    // A Null stock comes back as empty text, which is still valid, so an invalid value means the
    // material does not exist.
    if (!stock.isValid())
        return std::nullopt;
    return vb::Val(stock.toString());
}

QList<std::optional<double>> materialStocks(db::Connection &c, const QList<MaterialMove> &materials)
{
    QList<std::optional<double>> out;
    for (const auto &found : storedStocks(c, materials))
        out << (found ? std::optional<double>(vb::Val(found->second)) : std::nullopt);
    return out;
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

void moveMaterialStocks(db::Connection &c, const QList<MaterialMove> &moves)
{
    QList<MaterialMove> moving;
    for (const MaterialMove &m : moves)
        if (m.by != 0)
            moving << m;
    if (moving.isEmpty())
        return;
    // The result lines up with the filtered list, so index i below must refer to moving, not
    // moves.
    const auto stored = storedStocks(c, moving);
    // Each material's text as every step before leaves it, in the order the
    // materials are first moved.
    QHash<QString, QString> stocks;
    QStringList order;
    for (qsizetype i = 0; i < moving.size(); ++i) {
        if (!stored[i])
            continue;
        const QString &row = stored[i]->first;
        // Keyed by the row found rather than by code and grade, so later moves of a material start
        // from the running text, not the stored one.
        if (!stocks.contains(row)) {
            stocks.insert(row, stored[i]->second);
            order << row;
        }
        QString &text = stocks[row];
        // Rounding at each step matters: stock 1 moved twice by 0.004 stays 1, while adding the
        // moves first would give 1.008 and so 1.01.
        text = vb::NumberText(vb::RoundHalfAway(vb::Val(text) + moving[i].by, 2));
    }
    constexpr int width = 2;
    constexpr int perStatement = docstore::kValuesPerStatement / width;
    for (qsizetype from = 0; from < order.size(); from += perStatement) {
        const qsizetype count = std::min<qsizetype>(order.size() - from, perStatement);
        QVariantList params;
        for (qsizetype i = from; i < from + count; ++i)
            params << order.at(i) << stocks.value(order.at(i));
        // Each material is listed once with its final text, so no row is matched by two values in
        // the update.
        c.execute(QStringLiteral("update \"物料資料\" set 庫存 = \"v\".\"column2\" from (values %1) as \"v\" "
                                 "where \"物料資料\".物料號碼 = \"v\".\"column1\"")
                      .arg(docstore::typedValues(QStringLiteral("物料資料"), {QStringLiteral("物料號碼"), QStringLiteral("庫存")}, count)),
                  params);
    }
}

}  // namespace stock
