/*
 * Checks how product stock, stored as text in 產品資料, is moved one product at a time or as a batch,
 * and how the next issue number is found. The moves run on the caller's connection inside its
 * transaction, and the results are read back after the commit. Numbering depends on the current
 * date, so the fixture pins it.
 */
#include <QDate>

#include <gtest/gtest.h>

#include "core/roc_dates.h"
#include "platform/db/db.h"
#include "stock/product_stock.h"
#include "tests/support/support.h"

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

class ProductStock : public ::testing::Test {
protected:
    // 2024 less 1911 is ROC year 113, so May gives the prefix 11305 that the numbering test
    // expects.
    void SetUp() override { setTodayForTests(QDate(2024, 5, 3)); }
    void TearDown() override { setTodayForTests(QDate()); }

    static QVariant stored(const QString &product)
    {
        return db::scalar(S("select 庫存 from 產品資料 where 產品代號 = ?"), {product});
    }
    TempDataFolder data;
};

TEST_F(ProductStock, MovesTheStockAsTextAndANullStockAsZero)
{
    struct Case {
        const char *product;
        QVariant before;
        double by;
        QVariant after;
    } cases[] = {
        {"P1", S("100"), -12, S("88")},
        {"P2", S("12.5"), 2, S("14.5")},
        {"P3", S("5"), -7.5, S("-2.5")},
        {"P4", QVariant(), -3, S("-3")},  // Null: 0, and the new number is written
        {"P5", S(""), 4, S("4")},
        {"P6", QVariant(), 0, QVariant()},  // no move, nothing written
    };
    for (const Case &c : cases)
        insertRow(S("產品資料"), {S("產品代號"), S("庫存")}, {S(c.product), c.before});
    {
        db::Connection con;
        db::Transaction t(con);
        for (const Case &c : cases)
            stock::moveProductStock(con, S(c.product), c.by);
        // Neither an unknown code nor a null one may throw or add a row; the row count at the end
        // checks the latter.
        stock::moveProductStock(con, S("NONE"), 5);
        stock::moveProductStock(con, QString(), 5);
        // Without the commit the moves would be rolled back when t goes out of scope.
        t.commit();
    }
    for (const Case &c : cases) {
        const QVariant after = stored(S(c.product));
        // A null and an empty text both convert to "", so only this check shows that P6 stayed
        // null.
        EXPECT_EQ(after.isNull(), c.after.isNull()) << c.product;
        EXPECT_EQ(after.toString(), c.after.toString()) << c.product;
    }
    EXPECT_EQ(countRows(S("產品資料")), int(std::size(cases)));
}

TEST_F(ProductStock, ManyMovesAtOnceAddUpByProductAsTheKeyComparesIt)
{
    for (const auto &[code, stock] : {std::pair{"P1", QVariant(S("100"))}, {"P2", QVariant()}, {"P3", QVariant(S("7"))}})
        insertRow(S("產品資料"), {S("產品代號"), S("庫存")}, {S(code), stock});
    {
        db::Connection con;
        db::Transaction t(con);
        // P1 and p1 are one product here: 100 - 12 - 0.5 + 2 = 89.5.
        stock::moveProductStocks(con, {{S("P1"), -12}, {S("p1"), -0.5}, {S("P2"), 3}, {S("NONE"), 5},
                                       {QString(), 5}, {S("P3"), 0}, {S("P1"), 2}});
        t.commit();
    }
    EXPECT_EQ(stored(S("P1")).toString(), S("89.5"));
    EXPECT_EQ(stored(S("P2")).toString(), S("3"));  // Null: 0, and the new number is written
    EXPECT_EQ(stored(S("P3")).toString(), S("7"));   // no move, nothing written
    EXPECT_EQ(countRows(S("產品資料")), 3);
}

TEST_F(ProductStock, IssueNumbersFollowTheMonthsGreatestNumericSerial)
{
    db::Connection c;
    EXPECT_EQ(stock::nextIssueNumber(c), S("113050001"));
    // Issues of the forms and of delivery notes alike; another month and a
    // serial that is no number do not count.
    for (const char *n : {"113050041", "11305abcd", "113049999"})
        insertRow(stock::kIssueTable, {stock::kIssueNumber}, {S(n)});
    EXPECT_EQ(stock::nextIssueNumber(c), S("113050042"));
    // A row the caller's transaction has added counts.
    db::Transaction t(c);
    // Inserted through c and not committed, so the number moves on to 0043 only if the lookup
    // reads through the same connection.
    c.execute(S("insert into 產品出庫資料 (出庫單號) values (?)"), {S("113050042")});
    EXPECT_EQ(stock::nextIssueNumber(c), S("113050043"));
}

}  // namespace
