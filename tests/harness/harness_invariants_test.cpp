// The rules every round checks: silent on a sound database (void invoices,
// a note number in other case, cents summed in binary), and each one finds
// its own breach and no other.

#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "tests/harness/harness_support.h"
#include "tests/support/support.h"

namespace {

void soundShop()
{
    for (const char *note : {"N1", "N2", "N3"})
        insertRow("送貨資料", {"送貨單號", "總計"}, {QString::fromLatin1(note), 1000});
    insertRow("發票列印作業", {"發票號碼", "送貨單號", "作廢"}, {"AB00000001", "N1", "N"});
    insertRow("發票列印作業", {"發票號碼", "送貨單號", "作廢"}, {"AB00000002", "N1", "Y"});
    insertRow("發票列印作業", {"發票號碼", "送貨單號", "作廢"}, {"AB00000003", "", "N"});
    insertRow("發票明細", {"發票號碼", "序"}, {"AB00000001", 1});
    insertRow("送貨明細資料", {"送貨單號", "序"}, {"N1", 1});
    db::execute("update 送貨資料 set 發票號碼 = 'AB00000001' where 送貨單號 = 'N1'");
    // 0.1 + 0.2 applied over two lines (one naming the note in lower case),
    // whose binary sum is not 0.3; a line of 0 names N3, which holds 0.
    insertRow("收款銷帳資料", {"銷帳單號"}, {"R1"});
    insertRow("收款銷帳明細", {"銷帳單號", "序", "送貨單號", "本次沖帳", "折讓金額"}, {"R1", 1, "N1", 0.1, 0});
    insertRow("收款銷帳明細", {"銷帳單號", "序", "送貨單號", "本次沖帳", "折讓金額"}, {"R1", 2, "n1", 0.1, 0.1});
    insertRow("收款銷帳明細", {"銷帳單號", "序", "送貨單號", "本次沖帳", "折讓金額"}, {"R1", 3, "N3", 0, 0});
    db::execute("update 送貨資料 set 已收金額 = 0.3 where 送貨單號 = 'N1'");
    // P1 line 1 received in part (open), line 2 by two receipts, one of
    // them closing it; line 3 named by no receipt.
    insertRow("採購明細資料", {"採購單號", "序", "入清", "已入數量"}, {"P1", 1, "N", 2});
    insertRow("採購明細資料", {"採購單號", "序", "入清", "已入數量"}, {"P1", 2, "Y", 3.5});
    insertRow("採購明細資料", {"採購單號", "序", "入清"}, {"P1", 3, "N"});
    insertRow("物料入庫資料", {"入庫單號", "採購單號", "已付金額"}, {"M1", "P1", 50});
    insertRow("物料入庫資料", {"入庫單號", "採購單號", "已付金額"}, {"M2", "", 0});
    insertRow("物料入庫資料", {"入庫單號", "採購單號", "已付金額"}, {"M3", "P1", 0});
    insertRow("物料入庫明細", {"入庫單號", "序", "採購序"}, {"M1", 1, 1});
    insertRow("物料入庫明細", {"入庫單號", "序", "採購序"}, {"M1", 2, 0});  // names no purchase line
    insertRow("物料入庫明細", {"入庫單號", "序", "採購序", "數量", "入清"}, {"M1", 3, 2, 1.5, "N"});
    insertRow("物料入庫明細", {"入庫單號", "序", "採購序", "數量", "入清"}, {"M1", 4, 1, 2, "N"});
    insertRow("物料入庫明細", {"入庫單號", "序", "採購序", "數量", "入清"}, {"M3", 1, 2, 2, "Y"});
    insertRow("物料入庫明細", {"入庫單號", "序", "採購序", "數量", "入清"}, {"M2", 1, 3, 9, "Y"});  // a receipt of no order
    insertRow("付款銷帳資料", {"付款單號"}, {"F1"});
    insertRow("付款銷帳明細", {"付款單號", "序", "入庫單號", "本次沖帳", "折讓金額"}, {"F1", 1, "M1", 45, 5});
}

TEST(HarnessInvariants, SilentOnASoundDatabaseAndEachRuleFindsItsOwnBreach)
{
    const struct {
        const char *change;
        int rule;  // the one rule it breaks, by its place in invariants()
    } cases[] = {
        {"update 送貨資料 set 發票號碼 = 'AB00000002' where 送貨單號 = 'N1'", 0},  // a void invoice
        {"update 送貨資料 set 發票號碼 = 'AB00000001' where 送貨單號 = 'N2'", 0},  // none names N2
        {"update 發票列印作業 set 送貨單號 = 'N9' where 發票號碼 = 'AB00000003'", 1},
        {"update 物料入庫明細 set 採購序 = 7 where 入庫單號 = 'M1' and 序 = 1", 2},
        {"update 送貨資料 set 已收金額 = 0.3001 where 送貨單號 = 'N1'", 3},
        {"update 送貨資料 set 已收金額 = 1e-9 where 送貨單號 = 'N2'", 3},  // no line: exactly 0
        {"update 送貨資料 set 已收金額 = 0.0001 where 送貨單號 = 'N3'", 3},  // 0.00001 would read as 0 at four decimals
        {"update 物料入庫資料 set 已付金額 = 45 where 入庫單號 = 'M1'", 4},
        {"update 物料入庫資料 set 已付金額 = -5.7e-14 where 入庫單號 = 'M2'", 4},
        {"delete from 送貨資料 where 送貨單號 = 'N1'", -1},  // several at once, checked below
        {"delete from 發票列印作業 where 發票號碼 = 'AB00000001'", -2},
        {"delete from 收款銷帳資料", 7},
        {"delete from 付款銷帳資料", 8},
        {"update 採購明細資料 set 入清 = 'Y' where 序 = 1", 9},   // closed, no receipt line closes it
        {"update 物料入庫明細 set 入清 = 'N' where 入庫單號 = 'M3'", 9},  // open, closed as stored
        {"update 採購明細資料 set 入清 = 'Y' where 序 = 3", 9},   // named by no receipt
        {"update 物料入庫明細 set 數量 = 1 where 入庫單號 = 'M1' and 序 = 3", 9},
        {"update 採購明細資料 set 已入數量 = 1 where 序 = 3", 9},
    };
    const auto &rules = harness::invariants();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        // A server's amounts keep four decimals: a stray binary fraction is
        // stored there as 0, and no rule has anything to find.
        if (onServer() && QString::fromUtf8(c.change).contains(QStringLiteral("e-")))
            continue;
        TempDataFolder folder;
        soundShop();
        db::Connection conn;
        ASSERT_EQ(harness::invariantBreaches(conn), QStringList());
        conn.exec(QString::fromUtf8(c.change));
        const QStringList breaches = harness::invariantBreaches(conn);
        if (c.rule >= 0) {
            ASSERT_FALSE(breaches.isEmpty());
            for (const QString &b : breaches)
                EXPECT_TRUE(b.startsWith(QString::fromUtf8(rules[size_t(c.rule)].what))) << b.toStdString();
        } else {
            // A note deleted: its invoices name a missing note, its line and
            // its write-off lines' note is gone; an invoice deleted: the note
            // names it no more, its line is without it.
            const int rule = c.rule == -1 ? 1 : 0;
            const int orphan = c.rule == -1 ? 5 : 6;
            bool named = false, orphaned = false;
            for (const QString &b : breaches) {
                named |= b.startsWith(QString::fromUtf8(rules[size_t(rule)].what));
                orphaned |= b.startsWith(QString::fromUtf8(rules[size_t(orphan)].what));
            }
            EXPECT_TRUE(named && orphaned) << breaches.join('\n').toStdString();
        }
    }
}

} // namespace
