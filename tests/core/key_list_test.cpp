// The numbers held in memory: read in key order, stepped through by a
// cursor that stops at both ends, put on a number by a search (past the end
// when it is not held), and blind to what other workstations do until read
// again.

#include <gtest/gtest.h>

#include "core/key_list.h"
#include "platform/db/db.h"
#include "tests/support/support.h"

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

class KeyListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *n : {"113050002", "113050001", "113050003"})
            insertRow(S("產品出庫資料"), {S("出庫單號")}, {S(n)});
    }
    static db::Statement numbers() { return {S("select 出庫單號 from 產品出庫資料 order by 出庫單號"), {}}; }
    TempDataFolder data;
};

}  // namespace

TEST_F(KeyListTest, StepsThroughTheNumbersAsReadAndStopsAtBothEnds)
{
    KeyList keys;
    EXPECT_FALSE(keys.isLoaded());
    keys.load(numbers());
    EXPECT_EQ(keys.count(), 3);
    EXPECT_EQ(keys.current(), S("113050003"));  // on the last after a read
    EXPECT_EQ(keys.position(), 3);

    // Another workstation's number is not seen until the list is read again.
    insertRow(S("產品出庫資料"), {S("出庫單號")}, {S("113050004")});
    EXPECT_FALSE(keys.next());
    EXPECT_EQ(keys.current(), S("113050003"));
    EXPECT_EQ(keys.previous(), S("113050002"));
    EXPECT_EQ(keys.first(), S("113050001"));
    EXPECT_FALSE(keys.previous());
    EXPECT_EQ(keys.position(), 1);
    EXPECT_EQ(keys.last(), S("113050003"));

    keys.load(numbers());
    EXPECT_EQ(keys.count(), 4);
    EXPECT_EQ(keys.current(), S("113050004"));
}

TEST_F(KeyListTest, ASearchPutsTheCursorOnTheNumberOrPastTheEnd)
{
    KeyList keys;
    keys.load(numbers());
    keys.find(S("113050002"));
    EXPECT_EQ(keys.position(), 2);
    EXPECT_EQ(keys.next(), S("113050003"));

    // A number the list does not hold: no place; back is the last number,
    // on past it stays at the last.
    keys.find(S("113059999"));
    EXPECT_TRUE(keys.pastEnd());
    EXPECT_EQ(keys.position(), 0);
    EXPECT_TRUE(keys.current().isEmpty());
    EXPECT_EQ(keys.previous(), S("113050003"));
    keys.find(S("113059999"));
    EXPECT_FALSE(keys.next());
    EXPECT_EQ(keys.current(), S("113050003"));

    // Letters compare as the table's keys do, without regard to case.
    db::execute(S("update 產品出庫資料 set 出庫單號 = 'A1' where 出庫單號 = '113050001'"));
    keys.load(numbers());
    keys.find(S("a1"));
    EXPECT_EQ(keys.current(), S("A1"));
}

TEST_F(KeyListTest, AnEmptyTableOrAFailedReadHoldsNoNumber)
{
    KeyList keys;
    db::execute(S("delete from 產品出庫資料"));
    keys.load(numbers());
    EXPECT_TRUE(keys.isLoaded());
    EXPECT_EQ(keys.count(), 0);
    EXPECT_FALSE(keys.first());
    EXPECT_FALSE(keys.next());
    EXPECT_FALSE(keys.previous());
    EXPECT_FALSE(keys.pastEnd());

    insertRow(S("產品出庫資料"), {S("出庫單號")}, {S("1")});
    keys.load(numbers());
    EXPECT_THROW(keys.load({S("select 出庫單號 from 沒有這個表"), {}}), DbError);
    EXPECT_FALSE(keys.isLoaded());
    EXPECT_EQ(keys.count(), 0);
}
