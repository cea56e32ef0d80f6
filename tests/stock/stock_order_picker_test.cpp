/*
 * Drives the stock order picker as a clerk would and compares what its grid lists with the rows
 * expected. Both tests fill the order, receipt and issue tables, open the modal window through
 * PickStockOrder, and read the grid from a ModalAnswerer that has to exist before the window
 * opens. The first test picks a row and checks what that leaves in shared(). The second only
 * looks, closing the window unpicked, while a chain of table changes runs, each step starting from
 * what the one before it left.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "core/shared_values.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "stock/stock_order_picker.h"
#include "tests/support/expect_picked.h"
#include "tests/support/support.h"

namespace {

class StockOrderPicker : public ::testing::Test {
protected:
    void SetUp() override { resetSharedValues(); }

    // The date goes into 異動日期 and comes back as the list's second column. The product name carries
    // the order number, 貼紙W1001 for W1001, so a picked row shows which order it came from.
    static void order(const QString &no, const QString &customer, const QString &date = QStringLiteral("1130301"))
    {
        insertRow("訂單資料", {"工單單號", "客戶代號", "異動日期", "產品代號", "品名", "數量"},
                  {no, customer, date, "P1", "貼紙" + no, 100});
    }
    // The rows the picker lists (columns 0 and 1), answered by Enter on the first row.
    static QStringList listedAndPickFirst(const std::function<bool()> &run)
    {
        QStringList listed;
        // Set up before run(), which does not return until the modal window is closed. The cast is
        // unchecked, so run must open a PickerForm.
        ModalAnswerer answer([&](QDialog *d) {
            ListGrid *g = static_cast<PickerForm *>(d)->MSHFlexGrid1;
            for (int r = 0; r < g->rowCount(); ++r)
                listed << g->text(r, 0) + QLatin1Char('/') + g->text(r, 1);
            QTest::keyClick(g, Qt::Key_Return);
        });
        // The picker's own answer is not looked at; the tests read the pick from shared() instead.
        run();
        return listed;
    }
    TempDataFolder folder;
};

// W1002 has a receipt and W1001 an issue, so W1001 and X2001 are open for 入庫, W1002 and X2001 for
// 出庫. The seed w1 finds W1001 whatever its case; W1002 starts the same but is already received.
// The fallback for Q still leaves W1002 out, and lists by descending number, X2001 first.
TEST_F(StockOrderPicker, StockOrdersByKindFallBackToAllOpenOnes)
{
    order("W1001", "A01");
    order("W1002", "A01");
    order("X2001", "A02");
    insertRow("產品入庫資料", {"入庫單號", "工單單號"}, {"R001", "W1002"});
    insertRow("產品出庫資料", {"出庫單號", "工單單號"}, {"S001", "W1001"});

    EXPECT_EQ(listedAndPickFirst([] { return PickStockOrder("入庫", "w1"); }), (QStringList{"W1001/1130301"}));
    EXPECT_EQ(shared().HandoffKind, "入庫");
    // No customer row: an empty short name.
    ExpectPickedRow<StockOrderPick>({{StockOrderPick::OrderNumber, "W1001"},
                                     {StockOrderPick::OrderDate, "1130301"},
                                     {StockOrderPick::ProductCode, "P1"},
                                     {StockOrderPick::ProductName, "貼紙W1001"},
                                     {StockOrderPick::Quantity, "100"},
                                     {StockOrderPick::CustomerCode, "A01"}});
    // The same seed now gives the other order, since what counts here is the issue S001 and not
    // the receipt R001.
    EXPECT_EQ(listedAndPickFirst([] { return PickStockOrder("出庫", "W1"); }), (QStringList{"W1002/1130301"}));
    // Nothing starts with the seed: every order without a receipt.
    EXPECT_EQ(listedAndPickFirst([] { return PickStockOrder("入庫", "Q"); }),
              (QStringList{"X2001/1130301", "W1001/1130301"}));
    // A typed % is a character.
    EXPECT_EQ(listedAndPickFirst([] { return PickStockOrder("入庫", "%1"); }).size(), 2);
}

// The picker walks the orders still open, kept by triggers; whatever the
// orders and their receipts and issues go through, it lists exactly the rows
// of the saved query's own statement, in its order.
TEST_F(StockOrderPicker, StockOrdersAreTheSavedQueryRowsWhateverTheChanges)
{
    // The expected side, read straight from the saved query. Its columns must stand in the grid's
    // order, because whole rows are compared as text joined with slashes.
    const auto written = [](const QString &kind) {
        const bool receipts = kind == "入庫";
        const RowArray r = db::select(QStringLiteral("select 工單單號, 開單日, 產品代號, 品名, 數量, 客戶代號, 客戶簡稱 from %1 "
                                                     "where %2 is null order by 工單單號 desc")
                                          .arg(receipts ? "篩選未入庫的工單單號" : "篩選未出庫的工單單號",
                                               receipts ? "已入庫單號" : "已出庫單號"));
        QStringList rows;
        for (int i = 0; i < r.rowCount(); ++i) {
            QStringList cells;
            // RowArray::text takes the column first, the other way round from ListGrid::text.
            for (int c = 0; c < r.columnCount(); ++c)
                cells << r.text(c, i);
            rows << cells.join('/');
        }
        return rows;
    };
    const auto listed = [](const QString &kind) {
        QStringList rows;
        ModalAnswerer answer([&](QDialog *d) {
            ListGrid *g = static_cast<PickerForm *>(d)->MSHFlexGrid1;
            for (int r = 0; r < g->rowCount(); ++r)
                rows << g->rowTexts(r).join('/');
            // Leaves without picking, so looking at the list is all a step does to the picker.
            d->reject();
        });
        PickStockOrder(kind, QString());
        return rows;
    };
    insertRow("客戶資料", {"客戶代號", "客戶簡稱"}, {"A01", "甲"});
    for (int i = 1; i <= 6; ++i)
        order(QStringLiteral("W%1").arg(i), "A01", QStringLiteral("113030%1").arg(i));

    struct Step {
        const char *what;
        QString sql;
        qsizetype received, issued;  // rows each picker lists after the step
    };
    // W2 keeps a receipt through R9, typed as w2, until R9 goes and W2 opens. Moving RW3 closes W2
    // and opens W3, so the count stays 1. Blanking SW4 opens W4 for issue. Renumbering W3 to W7
    // leaves SW3 naming an order that is gone, so W7 is open for both: 1 and 2. Deleting W4 takes
    // one from the issues, W8 adds one to each side, and its lower case receipt and issue take it
    // off again.
    const std::vector<Step> steps = {
        {"none received or issued", {}, 6, 6},
        {"every order received and issued",
         "insert into 產品入庫資料 (入庫單號, 工單單號) select 'R' || 工單單號, 工單單號 from 訂單資料; "
         "insert into 產品出庫資料 (出庫單號, 工單單號) select 'S' || 工單單號, 工單單號 from 訂單資料",
         0, 0},
        {"a second receipt, one of the two undone", "insert into 產品入庫資料 (入庫單號, 工單單號) values ('R9', 'w2'); "
                                                    "delete from 產品入庫資料 where 入庫單號 = 'RW2'", 0, 0},
        {"the only receipt undone", "delete from 產品入庫資料 where 入庫單號 = 'R9'", 1, 0},
        {"a receipt moved to another order", "update 產品入庫資料 set 工單單號 = 'W2' where 入庫單號 = 'RW3'", 1, 0},
        {"an issue moved to no order", "update 產品出庫資料 set 工單單號 = '' where 出庫單號 = 'SW4'", 1, 1},
        {"an order renumbered", "update 訂單資料 set 工單單號 = 'W7' where 工單單號 = 'W3'", 1, 2},
        {"an order deleted", "delete from 訂單資料 where 工單單號 = 'W4'", 1, 1},
        {"a new order", "insert into 訂單資料 (工單單號, 客戶代號, 異動日期) values ('W8', 'A01', '1130308')", 2, 2},
        {"its receipt and issue typed in lower case",
         "insert into 產品入庫資料 (入庫單號, 工單單號) values ('R8', 'w8'); "
         "insert into 產品出庫資料 (出庫單號, 工單單號) values ('S8', 'w8')",
         1, 1},
    };
    for (const Step &s : steps) {
        // The first step has no SQL and checks the starting state. The others are split at a
        // semicolon and a space, so no statement may hold that pair inside a text.
        if (!s.sql.isEmpty())
            for (const QString &statement : s.sql.split("; "))
                db::execute(statement);
        EXPECT_EQ(listed("入庫"), written("入庫")) << s.what;
        EXPECT_EQ(listed("出庫"), written("出庫")) << s.what;
        // The fixed counts catch what the comparison cannot: both sides wrong in the same way,
        // such as both empty.
        EXPECT_EQ(listed("入庫").size(), s.received) << s.what;
        EXPECT_EQ(listed("出庫").size(), s.issued) << s.what;
    }
}

}  // namespace
