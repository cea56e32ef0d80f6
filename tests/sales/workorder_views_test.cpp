#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "core/vb.h"
#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "tests/support/support.h"

namespace {

// Printouts and pickers read these by position, so their columns keep the
// written order.
TEST(WorkOrderViews, ColumnsStandInTheirWrittenOrder)
{
    TempDataFolder folder;
    const struct {
        const char *name;
        QStringList columns;
    } expected[] = {
        {"訂單明細表",
         {"工單單號", "異動日期", "客戶代號", "客戶簡稱", "品名", "訂購數量", "數量", "產品代號", "單別", "成品尺寸",
          "交貨日期", "送清"}},
        {"每日送貨明細表",
         {"送貨日期", "送貨單號", "序", "客戶代號", "客戶簡稱", "工單單號", "成品尺寸", "印件名稱", "數量", "單位", "備品",
          "單價", "小計"}},
        {"訂單另計1", {"工單單號", "內容", "數量", "單價", "金額", "序", "客戶代號"}},
        {"篩選未入庫的工單單號", {"工單單號", "開單日", "產品代號", "品名", "數量", "客戶代號", "客戶簡稱", "已入庫單號"}},
        {"篩選未出庫的工單單號", {"工單單號", "開單日", "產品代號", "品名", "數量", "客戶代號", "客戶簡稱", "已出庫單號"}},
        {"訂單合版", {"產品代號", "品名", "數量", "單位", "單價", "小計", "已出數量", "送清", "工單單號", "序"}},
    };
    for (const auto &e : expected) {
        EXPECT_EQ(columnsOf(QString::fromUtf8(e.name)), e.columns) << e.name;
    }
}

TEST(WorkOrderViews, OneListRowPerOrderWithALoneStarForNoSize)
{
    TempDataFolder folder;
    insertRow("客戶資料", {"客戶代號", "客戶簡稱"}, {"A01", "甲"});
    insertRow("訂單資料", {"工單單號", "客戶代號", "數量"}, {"W1", "A01", 12.5});
    insertRow("訂單資料", {"工單單號", "客戶代號", "刀模尺寸1", "刀模尺寸2"}, {"W2", "GONE", " 40 ", "20"});
    const RowArray r = db::select("select 工單單號, 客戶簡稱, 訂購數量, 數量, 成品尺寸 from 訂單明細表 order by 工單單號");
    ASSERT_EQ(r.rowCount(), 2);
    EXPECT_EQ(QStringList({r.text(0, 0), r.text(1, 0), r.text(2, 0), r.text(3, 0), r.text(4, 0)}).join('|'),
              "W1|甲|12.5|12.5|*");
    EXPECT_EQ(QStringList({r.text(0, 1), r.text(1, 1), r.text(4, 1)}).join('|'), "W2||40*20");
}

// An order's charges as its tab shows them: its six entries, each with its
// own columns (one counts by its name or its amount), then the die, plate
// and further charges, one unit of their amount each where the amount reads
// as a number other than 0. The amounts listed are the order's whole
// extra-charge total.
TEST(WorkOrderViews, ExtraChargesListEveryChargeOfTheOrderInItsTabsOrder)
{
    TempDataFolder folder;
    const struct {
        const char *number, *customer;
        QList<QVariantList> entries;  // name, quantity, price, amount of entries 1..
        QVariantList bottom;          // 刀費, 版費, 其他1, 其他2
        QStringList listed;           // 序|內容|數量|單價|金額
    } orders[] = {
        {"W1", "A01",
         {{"項1", "11", "12", "13"}, {QVariant(), "2", "150", "300"}, {"  ", "0", "0", "0"}, {"運費", "0", "0", "0"},
          {QVariant(), "", "", ""}, {"項6", "61", "62", "63"}},
         {"1500", "800", "急件", "250"},
         {"1|項1|11|12|13", "2||2|150|300", "4|運費|0|0|0", "6|項6|61|62|63", "7|刀費|1|1500|1500", "8|版費|1|800|800",
          "9|急件|1|250|250"}},
        // A further charge named without an amount is none (it adds nothing to the total).
        {"W2", "B02", {}, {"0", "", "打樣", ""}, {}},
        {"W3", "B02", {{"上光", QVariant(), QVariant(), QVariant()}}, {" 0.0 ", "abc", "", ".5"},
         {"1|上光|||", "9||1|.5|.5"}},
        {"W4", "B02", {}, {"0012", "-30", QVariant(), "0."}, {"7|刀費|1|0012|0012", "8|版費|1|-30|-30"}},
    };
    for (const auto &o : orders) {
        SCOPED_TRACE(o.number);
        insertRow("訂單資料", {"工單單號", "客戶代號"}, {o.number, o.customer});
        QStringList columns{"工單單號", "刀費", "版費", "其他1", "其他2"};
        QVariantList values = QVariantList{o.number} + o.bottom;
        double total = 0;
        for (const QVariant &v : {o.bottom[0], o.bottom[1], o.bottom[3]})
            total += vb::Val(v.toString());
        for (int n = 1; n <= int(o.entries.size()); ++n) {
            for (const char *c : {"其他_名稱%1", "其他_數量%1", "其他_單價%1", "其他_小計%1"})
                columns << QString::fromUtf8(c).arg(n);
            values << o.entries[n - 1];
            total += vb::Val(o.entries[n - 1][3].toString());
        }
        insertRow("訂單另計", columns, values);

        const RowArray r = db::select("select 序, 內容, 數量, 單價, 金額, 工單單號, 客戶代號 from 訂單另計1 "
                                      "where 工單單號 = ? order by 序",
                                      {o.number});
        QStringList rows;
        double listed = 0;
        for (int i = 0; i < r.rowCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < 5; ++c)
                cells << r.text(c, i);
            rows << cells.join('|');
            listed += vb::Val(r.text(4, i));
            EXPECT_EQ(r.text(5, i) + '/' + r.text(6, i), QString::fromUtf8(o.number) + '/' + o.customer);
        }
        EXPECT_EQ(rows, o.listed);
        EXPECT_EQ(listed, total);
    }
}

// A database of the build whose charges were its six named entries alone,
// upgraded on start: the view is the new one and bills the die, plate and
// further charges of the orders stored before.
TEST(WorkOrderViews, AnOlderDatabaseIsUpgradedToBillEveryCharge)
{
    const DatabaseOfGeneration older(1);
    ASSERT_TRUE(older.made());
    const auto connection = [&] { return older.connect(); };
    const QString charges = QStringLiteral("select 內容 || '=' || 金額 from 訂單另計1 where 工單單號 = 'W1' order by 序");
    const auto listed = [&] {
        const RowArray r = connection()->select(charges);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.text(0, i);
        return out;
    };
    {
        const auto c = connection();
        c->execute("insert into 訂單資料 (工單單號, 客戶代號) values ('W1', 'A01')");
        c->execute("insert into 訂單另計 (工單單號, 其他_名稱1, 其他_小計1, 版費, 其他1, 其他2) "
                   "values ('W1', '印刷', '2500', '800', '運費', '100')");
    }
    ASSERT_EQ(listed(), QStringList{QStringLiteral("印刷=2500")});

    EXPECT_FALSE(older.upgrade());
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("印刷=2500"), QStringLiteral("版費=800"), QStringLiteral("運費=100")}));
}

}  // namespace
