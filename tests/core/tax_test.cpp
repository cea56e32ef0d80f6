// The one tax routine: every rule as a table, and a typed tax added exactly.

#include <gtest/gtest.h>

#include "core/tax.h"

namespace {

TEST(Tax, EachRuleGivesItsTaxAndTotal)
{
    struct Case {
        double amount, rate;
        tax::Rule rule;
        double net, tax, total;
    };
    using R = tax::Rule;
    // The tax is rounded to a whole number while the net keeps its fraction: 1234.5 at 0.05 is
    // 61.725, so 62, and the total is 1296.5. Included works the other way round: the total stays
    // and is split, 1234 into 1175 and 59. None ignores the rate.
    const Case cases[] = {
        {1000, 0.05, R::Added, 1000, 50, 1050},
        {1010, 0.05, R::Added, 1010, 51, 1061},  // 50.5: a half goes up
        {29, 0.05, R::Added, 29, 1, 30},         // 1.45
        {1250, 0.05, R::Added, 1250, 63, 1313},  // 62.5
        {1234.5, 0.05, R::Added, 1234.5, 62, 1296.5},
        {-1010, 0.05, R::Added, -1010, -51, -1061},  // away from zero
        {1000, 0, R::Added, 1000, 0, 1000},
        {1234, tax::kFixedRate, R::Included, 1175, 59, 1234},  // the invoice's 內稅
        {50, tax::kFixedRate, R::Added, 50, 3, 53},
        {1234, 0.05, R::None, 1234, 0, 1234},
    };
    for (const Case &c : cases) {
        const tax::Amounts a = tax::compute(c.amount, c.rate, c.rule);
        EXPECT_DOUBLE_EQ(a.net, c.net) << c.amount;
        EXPECT_DOUBLE_EQ(a.tax, c.tax) << c.amount;
        EXPECT_DOUBLE_EQ(a.total, c.total) << c.amount;
    }
}

TEST(Tax, ATypedTaxIsKeptAndAddedExactly)
{
    // The typed tax is not recomputed from a rate; it is returned as given and only the total is
    // derived, 1234.5 + 62 = 1296.5.
    const tax::Amounts a = tax::withTypedTax(1234.5, 62);
    EXPECT_DOUBLE_EQ(a.tax, 62);
    EXPECT_DOUBLE_EQ(a.total, 1296.5);
    EXPECT_DOUBLE_EQ(tax::withTypedTax(0.1, 0.2).total, 0.3);
    EXPECT_DOUBLE_EQ(tax::withTypedTax(10000, 500).total, 10500);
}

}  // namespace
