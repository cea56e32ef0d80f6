#include <gtest/gtest.h>

#include "platform/db/db.h"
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

// Each of an order's six entries lists with its own amount columns and its
// number; an entry whose name is Null, empty or blanks is no charge.
TEST(WorkOrderViews, ExtraChargesListEachNamedEntryWithItsOwnColumns)
{
    TempDataFolder folder;
    insertRow("訂單資料", {"工單單號", "客戶代號"}, {"W1", "A01"});
    insertRow("訂單資料", {"工單單號", "客戶代號"}, {"W2", "B02"});
    QStringList columns{"工單單號"};
    QVariantList values{"W1"};
    for (int n = 1; n <= 6; ++n) {
        columns << QStringLiteral("其他_名稱%1").arg(n) << QStringLiteral("其他_數量%1").arg(n)
                << QStringLiteral("其他_單價%1").arg(n) << QStringLiteral("其他_小計%1").arg(n);
        const QVariant name = n == 3 ? QVariant(QStringLiteral("  ")) : n == 5 ? QVariant() : QVariant(QStringLiteral("項%1").arg(n));
        values << name << QString::number(n * 10 + 1) << QString::number(n * 10 + 2) << QString::number(n * 10 + 3);
    }
    insertRow("訂單另計", columns, values);
    insertRow("訂單另計", {"工單單號", "其他_名稱6"}, {"W2", "運費"});

    const RowArray r = db::select("select 工單單號, 序, 內容, 數量, 單價, 金額, 客戶代號 from 訂單另計1 order by 工單單號, 序");
    QStringList rows;
    for (int i = 0; i < r.rowCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < r.columnCount(); ++c)
            cells << r.text(c, i);
        rows << cells.join('|');
    }
    EXPECT_EQ(rows, (QStringList{"W1|1|項1|11|12|13|A01", "W1|2|項2|21|22|23|A01", "W1|4|項4|41|42|43|A01",
                                 "W1|6|項6|61|62|63|A01", "W2|6|運費||||B02"}));
}

}  // namespace
