/*
 * Saves, loads, lists and deletes users through the database and reads the rows back with plain
 * SQL, so the checks do not rest on the loading code alone. A user is spread over two tables:
 * 使用者資料 holds the password hash, the administrator flag and the group levels, 使用者資料明細 the group
 * flags and the detail strings. The tests fill a UserSave with newUser(), change a few members and
 * pass it to SaveUser(), which handles new, edited and renamed users. One test follows the rights
 * through CheckLogin() into shared(). Failed writes must leave both tables as they were.
 */
#include <gtest/gtest.h>

#include "admin/user_store.h"
#include "core/login_form.h"
#include "core/passwords.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "tests/support/refuse_writes.h"
#include "tests/support/support.h"

namespace {

// Table and column names cannot be bound as SQL parameters, so they are pasted into the text in
// quotes; only the user name is bound.
QString stored(const QString &table, const QString &column, const QString &user)
{
    return db::scalar(QStringLiteral("select \"%1\" from \"%2\" where 使用者 = ?").arg(column, table), {user}).toString();
}

// Starts with no rights: each detail string is "00000", which gives level "0". Tests that edit
// reuse this and then set isNew to false and originalName to the row to find.
UserSave newUser(const QString &name, const QString &password)
{
    UserSave s;
    s.isNew = true;
    s.name = name;
    s.password = password;
    for (auto &d : s.detailRights)
        d = QStringLiteral("00000");
    return s;
}

class UserStore : public ::testing::Test {
protected:
    // CheckLogin() fills the shared values, which outlive a test, so each test starts by clearing
    // them. The folder member is built anew before SetUp() runs, and the row counts below rely on
    // starting without users.
    void SetUp() override { resetSharedValues(); }
    TempDataFolder folder;
};

} // namespace

TEST(GroupLevel, FromDetailString)
{
    // The level depends on which digits occur: no 1 gives "0", ones without a 0 give "1", both
    // together give "2". So "1011" is "2", while "1x1" is "1" because x counts as neither digit.
    const struct {
        const char *detail;
        const char *level;
    } cases[] = {{"", "0"}, {"0000", "0"}, {"1111", "1"}, {"1011", "2"}, {"1", "1"}, {"xx", "0"}, {"1x1", "1"}};
    for (const auto &c : cases)
        EXPECT_EQ(GroupLevelOf(QString::fromUtf8(c.detail)), QString::fromUtf8(c.level)) << c.detail;
}

TEST(GroupLevel, BoxesRoundTripThroughTheDetailString)
{
    // Character i of the string belongs to box i, so the two leading ticks become "1100000".
    const std::vector<bool> boxes{true, true, false, false, false, false, false};
    const QString s = DetailStringOf(boxes);
    EXPECT_EQ(s, QStringLiteral("1100000"));
    for (int i = 0; i < int(boxes.size()); ++i)
        EXPECT_EQ(DetailBoxTicked(s, i), boxes[size_t(i)]) << i;
    // A missing character clears the box.
    EXPECT_FALSE(DetailBoxTicked(QStringLiteral("11"), 5));

    // Number of boxes in each group, in group index order. Stored strings are read by position, so
    // adding, removing or moving a function changes what existing users' strings mean.
    const int expected[kPermissionGroupCount] = {7, 6, 4, 5, 5, 6, 5, 5, 7, 3};
    for (int g = 0; g < kPermissionGroupCount; ++g)
        EXPECT_EQ(permissionGroups()[size_t(g)].functions.size(), expected[g]) << g;
}

TEST_F(UserStore, NewUserIsStoredWithHashAndRightsAndCanLogIn)
{
    UserSave s = newUser(QStringLiteral("王小明"), QStringLiteral("  s3cret "));
    s.groupFlags[grp訂單作業] = true;
    s.detailRights[grp訂單作業] = QStringLiteral("1100000");
    // The group flag of 維護 stays unset here, yet its level below is "1": levels come from the
    // detail string, not from the flag.
    s.detailRights[grp維護] = QStringLiteral("111");
    SaveUser(s);

    const QString hash = stored(QStringLiteral("使用者資料"), QStringLiteral("密碼"), QStringLiteral("王小明"));
    EXPECT_TRUE(IsPasswordHash(hash));
    EXPECT_FALSE(hash.contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("s3cret"), hash));  // stored trimmed
    EXPECT_EQ(stored(QStringLiteral("使用者資料"), QStringLiteral("管理者"), QStringLiteral("王小明")), QStringLiteral("N"));
    // "1100000" mixes ones and zeros and gives "2", "111" gives "1", and the untouched "00000"
    // gives "0".
    EXPECT_EQ(stored(QStringLiteral("使用者資料"), QStringLiteral("訂單作業權限"), QStringLiteral("王小明")), "2");
    EXPECT_EQ(stored(QStringLiteral("使用者資料"), QStringLiteral("維護權限"), QStringLiteral("王小明")), "1");
    EXPECT_EQ(stored(QStringLiteral("使用者資料"), QStringLiteral("產品管理權限"), QStringLiteral("王小明")), "0");
    EXPECT_EQ(stored(QStringLiteral("使用者資料明細"), QStringLiteral("訂單作業"), QStringLiteral("王小明")), "1");
    EXPECT_EQ(stored(QStringLiteral("使用者資料明細"), QStringLiteral("應收帳款"), QStringLiteral("王小明")), "0");
    EXPECT_EQ(stored(QStringLiteral("使用者資料明細"), QStringLiteral("訂單作業細部"), QStringLiteral("王小明")),
              QStringLiteral("1100000"));

    // The login takes exactly these rights.
    ASSERT_EQ(CheckLogin(QStringLiteral("王小明"), QStringLiteral("s3cret")), kLoginOk);
    EXPECT_EQ(shared().AdminName, QStringLiteral("******"));
    EXPECT_EQ(shared().GroupLevels[grp訂單作業], QStringLiteral("2"));
    EXPECT_EQ(shared().DetailRights[grp訂單作業], QStringLiteral("1100000"));

    const std::optional<UserRecord> r = LoadUser(QStringLiteral("王小明"));
    // An assertion, not an expectation, because the lines below dereference the optional.
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->hasDetailRow);
    EXPECT_EQ(r->detailRights[grp維護], QStringLiteral("111"));
    // The flag goes in as a bool and comes back as the text "1".
    EXPECT_EQ(r->groupFlags[grp訂單作業], QStringLiteral("1"));
}

TEST_F(UserStore, EditWithEmptyPasswordKeepsTheStoredHashAndATypedOneReplacesIt)
{
    SaveUser(newUser(QStringLiteral("amy"), QStringLiteral("first")));
    const QString before = stored(QStringLiteral("使用者資料"), QStringLiteral("密碼"), QStringLiteral("amy"));

    // An empty password in an edit means no change, not a blank password.
    UserSave edit = newUser(QStringLiteral("amy"), QString());
    edit.isNew = false;
    edit.originalName = QStringLiteral("amy");
    edit.detailRights[grp基本資料] = QStringLiteral("11111");
    SaveUser(edit);
    // Compares the hash text itself, so hashing the same password again with a new salt would also
    // fail here.
    EXPECT_EQ(stored(QStringLiteral("使用者資料"), QStringLiteral("密碼"), QStringLiteral("amy")), before);
    EXPECT_EQ(stored(QStringLiteral("使用者資料"), QStringLiteral("基本資料權限"), QStringLiteral("amy")), "1");

    // The same UserSave is saved again; only the password differs, so a changed hash can only come
    // from it.
    edit.password = QStringLiteral("second");
    SaveUser(edit);
    const QString after = stored(QStringLiteral("使用者資料"), QStringLiteral("密碼"), QStringLiteral("amy"));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("second"), after));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("first"), after));
}

TEST_F(UserStore, RenameRewritesBothRowsAndADuplicateNameChangesNothing)
{
    SaveUser(newUser(QStringLiteral("amy"), QStringLiteral("a")));
    SaveUser(newUser(QStringLiteral("bob"), QStringLiteral("b")));

    // A new user under a taken name (the key ignores case).
    try {
        SaveUser(newUser(QStringLiteral("AMY"), QStringLiteral("x")));
        // FAIL() returns from the test, so a save that wrongly succeeds does not run on. The try
        // block is used instead of EXPECT_THROW because the kind of error is checked too.
        FAIL() << "duplicate accepted";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.isDuplicateKey()) << e.text().toStdString();
    }

    UserSave rename = newUser(QStringLiteral("bob"), QString());
    rename.isNew = false;
    // originalName picks the row to change and name is what it becomes, so this tries to turn amy
    // into bob, who exists.
    rename.originalName = QStringLiteral("amy");
    // Differs from amy's stored "00000", so a detail row written before the failure would show up
    // below.
    rename.detailRights[grp維護] = QStringLiteral("111");
    try {
        SaveUser(rename);
        FAIL() << "duplicate accepted";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.isDuplicateKey()) << e.text().toStdString();
    }
    // Rolled back: amy keeps both rows as they were.
    EXPECT_EQ(countRows(QStringLiteral("使用者資料")), 2);
    EXPECT_EQ(stored(QStringLiteral("使用者資料明細"), QStringLiteral("維護細部"), QStringLiteral("amy")), "00000");

    // The same edit with a free name goes through, which shows that the clash alone stopped it.
    rename.name = QStringLiteral("carol");
    SaveUser(rename);
    EXPECT_EQ(countRows(QStringLiteral("使用者資料"), QStringLiteral("使用者 = ?"), {QStringLiteral("amy")}), 0);
    EXPECT_EQ(countRows(QStringLiteral("使用者資料明細"), QStringLiteral("使用者 = ?"), {QStringLiteral("amy")}), 0);
    EXPECT_EQ(stored(QStringLiteral("使用者資料明細"), QStringLiteral("維護細部"), QStringLiteral("carol")), "111");
    // The rename carried an empty password, so amy's hash moves along with the row.
    EXPECT_TRUE(VerifyPassword(QStringLiteral("a"), stored(QStringLiteral("使用者資料"), QStringLiteral("密碼"),
                                                             QStringLiteral("carol"))));
}

TEST_F(UserStore, EditOfAVanishedUserAndAnEmptyNameWriteNothing)
{
    UserSave edit = newUser(QStringLiteral("ghost"), QStringLiteral("p"));
    edit.isNew = false;
    edit.originalName = QStringLiteral("ghost");
    EXPECT_THROW(SaveUser(edit), DbError);
    // With isNew false and no original name there is no row to look for, which must fail and not
    // fall back to an insert.
    edit.originalName.clear();
    EXPECT_THROW(SaveUser(edit), DbError);
    // A name of blanks only counts as empty.
    EXPECT_THROW(SaveUser(newUser(QStringLiteral("   "), QStringLiteral("p"))), DbError);
    EXPECT_EQ(countRows(QStringLiteral("使用者資料")), 0);
    EXPECT_EQ(countRows(QStringLiteral("使用者資料明細")), 0);
}

TEST_F(UserStore, AdministratorsOwnRowGetsEveryRightAndKeepsItsFlag)
{
    ASSERT_TRUE(CreateFirstAdministrator(QStringLiteral("boss"), QStringLiteral("pw")));
    // newUser() leaves flags unset and details at "00000", so the full rights checked below can
    // only come from allRights.
    UserSave edit = newUser(QStringLiteral("boss"), QString());
    edit.isNew = false;
    edit.originalName = QStringLiteral("boss");
    edit.allRights = true;  // the boxes say nothing
    SaveUser(edit);
    EXPECT_EQ(stored(QStringLiteral("使用者資料"), QStringLiteral("管理者"), QStringLiteral("boss")), "Y");
    EXPECT_EQ(stored(QStringLiteral("使用者資料"), QStringLiteral("報價作業權限"), QStringLiteral("boss")), "1");
    // Twenty ones are more than the largest group has boxes (7), so each position a box reads
    // holds a 1.
    EXPECT_EQ(stored(QStringLiteral("使用者資料明細"), QStringLiteral("其他作業細部"), QStringLiteral("boss")),
              QString(20, QLatin1Char('1')));
    EXPECT_EQ(stored(QStringLiteral("使用者資料明細"), QStringLiteral("維護"), QStringLiteral("boss")), "1");
}

TEST_F(UserStore, EditCreatesAMissingDetailRow)
{
    // Inserted directly, because SaveUser() would write the detail row as well.
    insertRow(QStringLiteral("使用者資料"), {QStringLiteral("管理者"), QStringLiteral("使用者")},
              {QStringLiteral("N"), QStringLiteral("old")});
    UserSave edit = newUser(QStringLiteral("old"), QStringLiteral("pw"));
    edit.isNew = false;
    edit.originalName = QStringLiteral("old");
    edit.detailRights[grp產品管理] = QStringLiteral("1010");
    SaveUser(edit);
    EXPECT_EQ(stored(QStringLiteral("使用者資料明細"), QStringLiteral("產品管理細部"), QStringLiteral("old")), "1010");
    EXPECT_EQ(stored(QStringLiteral("使用者資料"), QStringLiteral("產品管理權限"), QStringLiteral("old")), "2");
}

TEST_F(UserStore, DeleteRemovesBothRowsButNeverAnAdministratorOrNothing)
{
    ASSERT_TRUE(CreateFirstAdministrator(QStringLiteral("boss"), QStringLiteral("pw")));
    SaveUser(newUser(QStringLiteral("amy"), QStringLiteral("a")));

    EXPECT_EQ(DeleteUser(QStringLiteral("boss")), UserDeleteResult::Administrator);
    // A null name must match no row and be reported like an unknown user.
    EXPECT_EQ(DeleteUser(QString()), UserDeleteResult::NotFound);
    EXPECT_EQ(DeleteUser(QStringLiteral("nobody")), UserDeleteResult::NotFound);
    EXPECT_EQ(countRows(QStringLiteral("使用者資料")), 2);

    EXPECT_EQ(DeleteUser(QStringLiteral("amy")), UserDeleteResult::Deleted);
    EXPECT_EQ(countRows(QStringLiteral("使用者資料"), QStringLiteral("使用者 = ?"), {QStringLiteral("amy")}), 0);
    EXPECT_EQ(countRows(QStringLiteral("使用者資料明細"), QStringLiteral("使用者 = ?"), {QStringLiteral("amy")}), 0);
    // The row left is the administrator's, who has a detail row too.
    EXPECT_EQ(countRows(QStringLiteral("使用者資料明細")), 1);
}

TEST_F(UserStore, DeleteIsOneTransaction)
{
    SaveUser(newUser(QStringLiteral("amy"), QStringLiteral("a")));
    // The second delete fails: the first must not stay done.
    refuseWrites(QStringLiteral("refuse"), QStringLiteral("delete"), QStringLiteral("使用者資料明細"), QStringLiteral("refused"));
    // The error must reach the caller, and the user row must be back although its own delete had
    // worked.
    EXPECT_THROW(DeleteUser(QStringLiteral("amy")), DbError);
    EXPECT_EQ(countRows(QStringLiteral("使用者資料")), 1);
    EXPECT_EQ(countRows(QStringLiteral("使用者資料明細")), 1);
}

TEST_F(UserStore, ListIsOrderedAdministratorsFirstAndHoldsNoPassword)
{
    ASSERT_TRUE(CreateFirstAdministrator(QStringLiteral("boss"), QStringLiteral("pw")));
    // Saved in reverse order, so the list cannot pass by returning rows as they were inserted.
    SaveUser(newUser(QStringLiteral("zed"), QStringLiteral("z")));
    SaveUser(newUser(QStringLiteral("amy"), QStringLiteral("a")));

    const RowArray rows = LoadUserList();
    ASSERT_EQ(rows.rowCount(), 3);
    // The arguments are column, then row. boss comes before amy despite the alphabet, because
    // administrators sort first.
    EXPECT_EQ(rows.text(1, 0), QStringLiteral("boss"));
    EXPECT_EQ(rows.text(1, 1), QStringLiteral("amy"));
    EXPECT_EQ(rows.text(1, 2), QStringLiteral("zed"));
    EXPECT_EQ(rows.columnIndex(QStringLiteral("密碼")), -1);
    // Looks at the cells too, since a hash could arrive under another column name.
    for (int c = 0; c < rows.columnCount(); ++c)
        for (int r = 0; r < rows.rowCount(); ++r)
            EXPECT_FALSE(rows.text(c, r).startsWith(QStringLiteral("$argon2"))) << c << "," << r;
    EXPECT_EQ(rows.text(userListLevelColumn(grp維護), 0), QStringLiteral("1"));
}
