#include <gtest/gtest.h>

#include "accounts/writeoff_pickers.h"
#include "accounts/writeoff_store.h"
#include "platform/db/db.h"
#include "tests/support/support.h"

using writeoffs::Side;

namespace {

// A vendor's open items are read through the receipts' vendor index in
// payment-month order: no walk of the receipts, no sort.
TEST(WriteOffPlan, AVendorsOpenItemsAreReadThroughTheVendorIndex)
{
    SKIP_ON_SERVER("the steps and index names of the file engine's own query plan");
    TempDataFolder data;
    const struct {
        const char *month, *search;
    } cases[] = {{"", "(廠商代號=?)"}, {"11305", "(廠商代號=? AND 付款年月=?)"}};
    for (const auto &c : cases) {
        const QStringList plan = planOf(writeoffs::openItemsStatement(Side::Payable, "V001", QString::fromUtf8(c.month)));
        SCOPED_TRACE(plan.join(QLatin1Char('\n')).toStdString());
        ASSERT_FALSE(plan.isEmpty());
        EXPECT_EQ(plan.front(), QStringLiteral("SEARCH r USING INDEX 物料入庫資料_廠商代號 ") + QString::fromUtf8(c.search));
        EXPECT_TRUE(plan.filter(QStringLiteral("SCAN")).isEmpty());
        EXPECT_TRUE(plan.filter(QStringLiteral("TEMP B-TREE")).isEmpty());
    }
}

// The payable party picker tests each vendor on its open receipts only
// (the partial index of the open ones), with and without a typed seed.
TEST(WriteOffPlan, ThePayablePickerReadsOnlyOpenReceipts)
{
    SKIP_ON_SERVER("the steps and index names of the file engine's own query plan");
    TempDataFolder data;
    for (const db::Statement &st : OpenPartyPickerSearches(Side::Payable, QStringLiteral("V0"))) {
        const QStringList plan = planOf(st);
        SCOPED_TRACE(plan.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(plan.filter(QStringLiteral("SEARCH r USING INDEX 物料入庫資料_未付 (廠商代號=?)")).size(), 1);
        EXPECT_TRUE(plan.filter(QStringLiteral("SCAN r")).isEmpty());
        EXPECT_TRUE(plan.filter(QStringLiteral("SCAN o")).isEmpty());
    }
}

}  // namespace
