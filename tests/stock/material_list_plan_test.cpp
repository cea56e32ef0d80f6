#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "stock/material_movements.h"
#include "stock/material_print.h"
#include "tests/support/support.h"

using materialprint::Kind;

namespace {

// A month's material list reads that month's documents by the date index and
// their lines by number, never every line of the history; a narrow material
// range or a clerk does not turn it into a walk of the whole history either.
TEST(MaterialListPlan, AMonthIsReadThroughTheDateIndex)
{
    SKIP_ON_SERVER("the steps and index names of the file engine's own query plan");
    TempDataFolder data;
    const struct {
        Kind kind;
        const char *index, *lines;
    } kinds[] = {{Kind::Receipt, "物料入庫資料_入庫日期", "物料入庫明細"},
                 {Kind::Issue, "物料出庫資料_出庫日期", "物料出庫明細"}};
    const materialprint::ListChoice choices[] = {
        {"1130501", "1130531", "", "", ""},
        {"1130501", "1130531", "M01", "M01", "王"},
    };
    for (const auto &k : kinds)
        for (const materialprint::ListChoice &c : choices) {
            const QStringList plan = planOf(materialprint::listStatement(k.kind, c));
            SCOPED_TRACE(plan.join(QLatin1Char('\n')).toStdString());
            ASSERT_FALSE(plan.isEmpty());
            EXPECT_TRUE(plan.front().startsWith(QStringLiteral("SEARCH h USING INDEX %1 (").arg(QString::fromUtf8(k.index))));
            EXPECT_TRUE(plan.filter(QStringLiteral("SEARCH d USING INDEX sqlite_autoindex_%1_1").arg(QString::fromUtf8(k.lines)))
                            .size() == 1);
            EXPECT_TRUE(plan.filter(QStringLiteral("SCAN")).isEmpty());
        }
}

// The query list over a few months gathers the range's documents from the
// date index and reads their lines by number; it never walks every document
// or every line.
TEST(MaterialListPlan, AQueryListOfAFewMonthsIsReadThroughTheDateIndex)
{
    SKIP_ON_SERVER("the steps and index names of the file engine's own query plan");
    TempDataFolder data;
    const struct {
        materialdocs::Kind kind;
        const char *index, *lines;
    } kinds[] = {{materialdocs::Kind::Receipt, "物料入庫資料_入庫日期", "物料入庫明細"},
                 {materialdocs::Kind::Issue, "物料出庫資料_出庫日期", "物料出庫明細"}};
    for (const auto &k : kinds)
        for (int option : {0, 2}) {
            const QStringList plan =
                planOf(materialdocs::queryStatement(k.kind, option, QString(), QStringLiteral("1131101"), QStringLiteral("1131231")));
            SCOPED_TRACE(plan.join(QLatin1Char('\n')).toStdString());
            EXPECT_EQ(plan.filter(QStringLiteral("USING INDEX %1 (").arg(QString::fromUtf8(k.index))).size(), 1);
            EXPECT_EQ(plan.filter(QStringLiteral("SEARCH %1 USING INDEX sqlite_autoindex_%1_1").arg(QString::fromUtf8(k.lines))).size(), 1);
            EXPECT_TRUE(plan.filter(QStringLiteral("SCAN %1").arg(QString::fromUtf8(k.lines))).isEmpty());
            EXPECT_TRUE(plan.filter(QStringLiteral("sqlite_autoindex_%1_1").arg(materialdocs::names(k.kind).table)).isEmpty());
        }
}

// Over many months the documents are walked newest first, their lines by
// 序 from their key: the first screen never waits for a sort of the range.
TEST(MaterialListPlan, AQueryListOfManyMonthsWalksTheDocumentsInTheListsOrder)
{
    SKIP_ON_SERVER("the steps and index names of the file engine's own query plan");
    TempDataFolder data;
    for (materialdocs::Kind kind : {materialdocs::Kind::Receipt, materialdocs::Kind::Issue}) {
        const QString table = materialdocs::names(kind).table;
        const QStringList plan =
            planOf(materialdocs::queryStatement(kind, 0, QString(), QStringLiteral("1040101"), QStringLiteral("1131231")));
        SCOPED_TRACE(plan.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(plan.filter(QStringLiteral("SCAN %1 USING INDEX sqlite_autoindex_%1_1").arg(table)).size(), 1);
        EXPECT_TRUE(plan.filter(QStringLiteral("TEMP B-TREE")).isEmpty());
    }
}

}  // namespace
