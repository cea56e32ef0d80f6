#include <gtest/gtest.h>

#include "core/permissions.h"
#include "core/shared_values.h"
#include "tests/support/support.h"

TEST(Permissions, FunctionPositions)
{
    struct Case {
        const char *rights;
        int position;
        bool allowed;
    } cases[] = {
        {"", 1, false},         // empty refuses every function
        {"", 9, false},
        {"1", 1, true},
        {"0", 1, false},
        {"1011", 2, false},
        {"1011", 3, true},
        {"10x1", 3, true},      // any other character allows
        {"11111", 6, true},     // past the end allows
        {"0", 2, true},
        {"0000000", 7, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FunctionAllowed(QString::fromUtf8(c.rights), c.position), c.allowed)
            << c.rights << " @" << c.position;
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
    shared().DetailRights[grp應付帳款] = "00000";
    {
        MessageRecorder messages;
        EXPECT_FALSE(CheckFunctionRight(grp應付帳款, 1));
        EXPECT_TRUE(CheckFunctionRight(grp應付帳款, 6));
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_TRUE(messages.saw("你的權限無法使用該項功能!", "訊息"));
        EXPECT_EQ(messages.shown()[0].style & 0x70, int(vbExclamation));
    }
    for (QString &d : shared().DetailRights)
        d = AdministratorRights();
    EXPECT_EQ(AdministratorRights(), QString(20, '1'));
    for (int g = 0; g < kPermissionGroupCount; ++g)
        for (int pos = 1; pos <= 25; ++pos)
            EXPECT_TRUE(FunctionAllowed(PermissionGroup(g), pos));
    resetSharedValues();
}
