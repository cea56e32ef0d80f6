/*
 * Checks how a group's string of rights answers for one numbered function: the character at that
 * place, counted from 1, decides, and a "1" there grants. The strings sit in shared values that
 * outlive a test, so the tests that write them reset them at the start and again at the end.
 */
#include <gtest/gtest.h>

#include "core/permissions.h"
#include "core/shared_values.h"
#include "tests/support/support.h"

TEST(Permissions, OnlyAOneAtThePlaceGrants)
{
    struct Case {
        const char *rights;
        int position;
        bool granted;
    } cases[] = {
        {"", 1, false},  // empty refuses every function
        {"", 9, false},
        {"1", 1, true},
        {"0", 1, false},
        {"1011", 2, false},
        {"1011", 3, true},
        {"1121", 3, false},  // any other character refuses
        {"11x1", 3, false},
        {"11 1", 3, false},
        {"11111", 6, false},  // past the end refuses
        {"1", 2, false},
        {"0000001", 7, true},
        {"1111111", 0, false},
    };
    resetSharedValues();
    for (const Case &c : cases) {
        shared().DetailRights[grp應付帳款] = QString::fromUtf8(c.rights);
        EXPECT_EQ(FunctionGranted(grp應付帳款, c.position), c.granted) << c.rights << " @" << c.position;
    }
    // Another group's string decides nothing.
    shared().DetailRights.fill(AdministratorRights());
    // Written after the fill, so this group alone lacks rights: a lookup that strayed to another
    // group's string would grant here.
    shared().DetailRights[grp維護] = "0";
    EXPECT_FALSE(FunctionGranted(grp維護, 1));
    resetSharedValues();
}

TEST(Permissions, LevelsThatEnableAGroup)
{
    EXPECT_TRUE(GroupLevelEnables("1"));
    EXPECT_TRUE(GroupLevelEnables("2"));
    for (const char *level : {"", "0", "3", "Y", "11", " 1"})
        EXPECT_FALSE(GroupLevelEnables(level)) << level;
}

TEST(Permissions, GateRefusesWithTheMessageAndAdministratorsPassEverywhere)
{
    resetSharedValues();
    shared().DetailRights[grp應付帳款] = "11111";
    {
        MessageRecorder messages;
        EXPECT_TRUE(CheckFunctionGranted(grp應付帳款, 5));
        EXPECT_TRUE(messages.shown().empty());
        EXPECT_FALSE(CheckFunctionGranted(grp應付帳款, 6));
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_TRUE(messages.saw("你的權限無法使用該項功能!", "訊息"));
        // The mask keeps the icon bits of the style, so the buttons chosen do not matter to the
        // comparison.
        EXPECT_EQ(messages.shown()[0].style & 0x70, int(vbExclamation));
    }
    for (QString &d : shared().DetailRights)
        d = AdministratorRights();
    EXPECT_EQ(AdministratorRights(), QString(20, '1'));
    // Twenty is the length of the administrators' string, so places 1 to 20 are all it can grant.
    for (int g = 0; g < kPermissionGroupCount; ++g)
        for (int pos = 1; pos <= 20; ++pos)
            EXPECT_TRUE(FunctionGranted(PermissionGroup(g), pos));
    resetSharedValues();
}
