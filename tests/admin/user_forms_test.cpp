/*
 * Drives the user editor and the user list through their widgets against a database, then checks
 * both what the forms show and what they leave in 使用者資料 and 使用者資料明細. Each test starts with the
 * administrator "boss" created and logged in. The forms take the login, the edit mode and the user
 * to edit from shared(), so a test sets these before it builds an editor. MessageRecorder keeps
 * and answers the message boxes, while ModalAnswerer works the dialog that the list itself opens.
 * The last tests carry saved rights on to the main window and check what it opens or refuses.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <cstdlib>

#include "admin/register_admin_forms.h"
#include "admin/user_editor_form.h"
#include "admin/user_list_form.h"
#include "admin/user_store.h"
#include "core/login_form.h"
#include "core/main_form.h"
#include "core/passwords.h"
#include "core/shared_values.h"
#include "core/store_error.h"
#include "platform/db/db.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/toolbar.h"
#include "tests/support/support.h"

namespace {

// Table and column names cannot be bound as parameters, so they are put into the text inside
// quotes; the user name is bound.
QString stored(const QString &table, const QString &column, const QString &user)
{
    return db::scalar(QStringLiteral("select \"%1\" from \"%2\" where 使用者 = ?").arg(column, table), {user}).toString();
}

// A failed ASSERT returns from this helper alone: CurrentUser then keeps its old value and the
// calling test runs on.
void logInAs(const QString &name, const QString &password)
{
    ASSERT_EQ(CheckLogin(name, password), kLoginOk);
    shared().CurrentUser = name;
}

// Saves through the store, not the editor. One group gets the detail string; the other groups keep
// what a fresh UserSave holds, which the list later shows as "N".
void addUser(const QString &name, const QString &password, int group = grp基本資料,
             const QString &detail = QStringLiteral("11111"))
{
    UserSave s;
    s.name = name;
    s.password = password;
    s.detailRights[size_t(group)] = detail;
    SaveUser(s);
}

// Answers the user editor the list's 新增 opens: a user "zoe", saved.
ModalAnswerer savingZoe()
{
    // A dialog of another type makes the cast null, and the ASSERT leaves the lambda before the
    // editor is touched. No password is typed, so zoe is saved with an empty one.
    return ModalAnswerer([](QDialog *d) {
        auto *editor = dynamic_cast<frm使用者設定 *>(d);
        ASSERT_NE(editor, nullptr);
        editor->cbo使用者名稱->setEditText(QStringLiteral("zoe"));
        editor->SaveFromKeyOrToolbar(true);
    });
}

// Google Test builds a new fixture for each test, so neither the folder nor the user rows carry
// over from one test to the next; the shared values would, and SetUp resets them.
class UserForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes before the login, since the login writes CurrentUser into the same
        // shared values.
        resetSharedValues();
        ASSERT_TRUE(CreateFirstAdministrator(QStringLiteral("boss"), QStringLiteral("pw")));
        logInAs(QStringLiteral("boss"), QStringLiteral("pw"));
    }
    // As a member it is built before SetUp runs, so it is in place when the first administrator is
    // written.
    TempDataFolder folder;
};

} // namespace

TEST_F(UserForms, EditorTurnsItsBoxesIntoTheStoredStrings)
{
    MessageRecorder messages;
    shared().UserEditMode = QStringLiteral("新增");
    frm使用者設定 editor;
    editor.show();
    editor.cbo使用者名稱->setEditText(QStringLiteral("小華"));
    editor.txt密碼->setText(QStringLiteral("pw2"));
    editor.txt確認密碼->setText(QStringLiteral("pw2"));

    // Ticking a group ticks its functions; clearing one function leaves the group box.
    QTest::mouseClick(editor.groupBox(grp訂單作業), Qt::LeftButton);
    for (int i = 0; i < editor.functionCount(grp訂單作業); ++i)
        EXPECT_TRUE(editor.functionBox(grp訂單作業, i)->isChecked()) << i;
    // Index 6 is the seventh and last box of this group, so its zero is expected at the end of the
    // stored string.
    editor.functionBox(grp訂單作業, 6)->setChecked(false);
    EXPECT_TRUE(editor.groupBox(grp訂單作業)->isChecked());
    // A function ticked without its group box.
    editor.functionBox(grp維護, 0)->setChecked(true);

    editor.SaveFromKeyOrToolbar(true);
    EXPECT_TRUE(messages.saw(QStringLiteral("資料儲存完畢!"), QStringLiteral("資料儲存")));
    EXPECT_EQ(editor.result(), QDialog::Accepted);

    const QString u = QStringLiteral("小華");
    // Character i of the detail string is box i: seven boxes with the last cleared give 1111110.
    EXPECT_EQ(stored(QStringLiteral("使用者資料明細"), QStringLiteral("訂單作業細部"), u), "1111110");
    // This column holds the group box itself, apart from the functions under it.
    EXPECT_EQ(stored(QStringLiteral("使用者資料明細"), QStringLiteral("訂單作業"), u), "1");
    // Level 2 means some functions but not all. It follows the detail string and not the group
    // box: 1111110 with the group ticked gives 2, and so does 100 with the group unticked below.
    EXPECT_EQ(stored(QStringLiteral("使用者資料"), QStringLiteral("訂單作業權限"), u), "2");
    EXPECT_EQ(stored(QStringLiteral("使用者資料明細"), QStringLiteral("維護細部"), u), "100");
    EXPECT_EQ(stored(QStringLiteral("使用者資料明細"), QStringLiteral("維護"), u), "0");
    EXPECT_EQ(stored(QStringLiteral("使用者資料"), QStringLiteral("維護權限"), u), "2");
    // A group nobody touched is still written at its full length, one zero for each of its six
    // functions.
    EXPECT_EQ(stored(QStringLiteral("使用者資料明細"), QStringLiteral("應付帳款細部"), u), "000000");
    EXPECT_EQ(stored(QStringLiteral("使用者資料"), QStringLiteral("管理者"), u), "N");
    // The column holds a hash, so the password is verified against it; comparing the texts would
    // not work.
    EXPECT_TRUE(VerifyPassword(QStringLiteral("pw2"), stored(QStringLiteral("使用者資料"), QStringLiteral("密碼"), u)));
}

TEST_F(UserForms, EditorShowsStoredRightsButNeverThePassword)
{
    addUser(QStringLiteral("amy"), QStringLiteral("secret"), grp產品管理, QStringLiteral("1010"));
    MessageRecorder messages;
    shared().UserEditMode = QStringLiteral("修改");
    shared().UserEditName = QStringLiteral("amy");
    frm使用者設定 editor;
    editor.show();
    EXPECT_EQ(editor.cbo使用者名稱->currentText(), QStringLiteral("amy"));
    EXPECT_TRUE(editor.txt密碼->text().isEmpty());
    EXPECT_TRUE(editor.txt確認密碼->text().isEmpty());
    // isVisibleTo asks whether the frame would show if the editor did, so the answer does not hang
    // on the state of the window itself.
    EXPECT_TRUE(editor.fra權限設定->isVisibleTo(&editor));
    // The stored string 1010 read box by box: first and third ticked, second and fourth clear.
    const bool expected[4] = {true, false, true, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(editor.functionBox(grp產品管理, i)->isChecked(), expected[i]) << i;

    // An untouched password box keeps the password.
    editor.SaveFromKeyOrToolbar(true);
    EXPECT_TRUE(messages.saw(QStringLiteral("資料儲存完畢!")));
    // Had the save hashed the empty box, this login with the old password would fail.
    EXPECT_EQ(CheckLogin(QStringLiteral("amy"), QStringLiteral("secret")), kLoginOk);
}

TEST_F(UserForms, EditorRefusesMismatchedPasswordsAndDuplicateNames)
{
    addUser(QStringLiteral("amy"), QStringLiteral("a"));
    MessageRecorder messages;
    shared().UserEditMode = QStringLiteral("新增");
    frm使用者設定 editor;
    editor.show();
    // Differs from the stored "amy" in case alone, so the refusal further down shows that names
    // are compared without regard to case. The passwords "abc" and "ABC" below are told apart by
    // case.
    editor.cbo使用者名稱->setEditText(QStringLiteral("AMY"));
    editor.txt密碼->setText(QStringLiteral("abc"));
    editor.txt確認密碼->setText(QStringLiteral("ABC"));
    editor.txt密碼->setFocus();
    // The key goes to the password box, yet the editor must act on it: F8 saves from wherever the
    // focus is among the fields.
    QTest::keyClick(editor.txt密碼, Qt::Key_F8);
    EXPECT_TRUE(messages.saw(QStringLiteral("密碼與確認密碼不符合! 請重新輸入密碼!"), QStringLiteral("密碼錯誤")));
    EXPECT_TRUE(editor.txt密碼->text().isEmpty());
    EXPECT_TRUE(editor.txt確認密碼->text().isEmpty());

    // Only the passwords are typed again; the name box still holds "AMY", so this save gets past
    // the password check and meets the duplicate name.
    editor.txt密碼->setText(QStringLiteral("abc"));
    editor.txt確認密碼->setText(QStringLiteral("abc"));
    // SaveUser answers by number: 0 for saved, 1 for a name already taken, and 9 in a later test
    // for a user changed elsewhere.
    EXPECT_EQ(editor.SaveUser(), 1);
    EXPECT_TRUE(messages.saw(QStringLiteral("使用者名稱重複!"), QStringLiteral("儲存錯誤")));
    // The two rows are boss and amy; a third would mean that "AMY" was added beside her.
    EXPECT_EQ(countRows(QStringLiteral("使用者資料")), 2);
    EXPECT_TRUE(VerifyPassword(QStringLiteral("a"), stored(QStringLiteral("使用者資料"), QStringLiteral("密碼"),
                                                             QStringLiteral("amy"))));
}

TEST_F(UserForms, OnlySavingOnesOwnRowChangesWhoIsLoggedIn)
{
    // A second administrator, as the conversion may leave one.
    insertRow(QStringLiteral("使用者資料"), {QStringLiteral("管理者"), QStringLiteral("使用者")},
              {QStringLiteral("Y"), QStringLiteral("chief")});
    MessageRecorder messages;
    shared().UserEditMode = QStringLiteral("修改");
    shared().UserEditName = QStringLiteral("chief");
    {
        // The scope ends this editor before the shared edit name changes and the next one is
        // built.
        frm使用者設定 editor;
        editor.show();
        EXPECT_EQ(editor.SaveUser(), 0);
    }
    // chief is an administrator too, but not the one logged in, so saving that row must leave both
    // names alone.
    EXPECT_EQ(shared().CurrentUser, QStringLiteral("boss"));
    EXPECT_EQ(shared().AdminName, QStringLiteral("boss"));

    // The administrator's own row: no rights boxes, every right, and a rename follows the login.
    shared().UserEditName = QStringLiteral("boss");
    frm使用者設定 editor;
    editor.show();
    EXPECT_FALSE(editor.fra權限設定->isVisibleTo(&editor));
    editor.cbo使用者名稱->setEditText(QStringLiteral("bigboss"));
    EXPECT_EQ(editor.SaveUser(), 0);
    EXPECT_EQ(shared().CurrentUser, QStringLiteral("bigboss"));
    EXPECT_EQ(shared().AdminName, QStringLiteral("bigboss"));
    // The administrator's rights are written as twenty ones although no rights box was there to
    // tick.
    EXPECT_EQ(stored(QStringLiteral("使用者資料明細"), QStringLiteral("應收帳款細部"), QStringLiteral("bigboss")),
              QString(20, QLatin1Char('1')));
    // The password box was left empty, so the old password has to move with the row to its new
    // name.
    EXPECT_EQ(CheckLogin(QStringLiteral("bigboss"), QStringLiteral("pw")), kLoginOk);
}

TEST_F(UserForms, EditorOpensCentredInsideTheScreenAndFitsWhatItShows)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    // Checks the horizontal place alone, with two pixels of slack for rounding. In a room 1000
    // wide starting at 0, a window 600 wide belongs at x = 200, and 198 to 202 pass.
    const auto centred = [&room](const QWidget &w) {
        return std::abs(w.x() - (room.x() + (room.width() - w.width()) / 2)) <= 2;
    };
    MessageRecorder messages;
    shared().UserEditMode = QStringLiteral("新增");
    frm使用者設定 full;
    full.show();
    // Lets the events queued by show() run, so that the size and place read below are the settled
    // ones.
    QApplication::processEvents();
    EXPECT_TRUE(room.contains(full.frameGeometry())) << "the rights frame scrolls where the screen is short";
    EXPECT_TRUE(centred(full));
    EXPECT_TRUE(full.Toolbar1->isVisible()) << "the toolbar stays in view";

    // The administrator's own row shows no rights frame: the window is as
    // small as what is left, and still centred.
    shared().UserEditMode = QStringLiteral("修改");
    shared().UserEditName = QStringLiteral("boss");
    frm使用者設定 own;
    own.show();
    QApplication::processEvents();
    EXPECT_TRUE(room.contains(own.frameGeometry()));
    // The first editor is still open and serves as the measure: without the rights frame the
    // window must be under half its height.
    EXPECT_LT(own.height(), full.height() / 2);
    EXPECT_LE(own.height(), own.sizeHint().height() + 2);
    EXPECT_TRUE(centred(own));
}

TEST_F(UserForms, ListShowsLevelsAndNoPasswordsAndDeletesWithConfirmation)
{
    addUser(QStringLiteral("amy"), QStringLiteral("hunter2"), grp產品管理, QStringLiteral("1010"));
    MessageRecorder messages;
    frm系統權限管理 list;
    list.show();
    Sheet &sheet = *list.fml資料;
    // Data rows count from 1: the administrator is on row 1 and amy on row 2.
    ASSERT_EQ(sheet.maxRow(), 2);
    EXPECT_EQ(sheet.textRC(1, 1), QStringLiteral("Y"));
    EXPECT_EQ(sheet.textRC(1, 2), QStringLiteral("boss"));
    // An ordinary user's administrator cell is blank, not "N".
    EXPECT_EQ(sheet.textRC(2, 1), QString());
    EXPECT_EQ(sheet.textRC(2, 2), QStringLiteral("amy"));
    // amy's 1010 grants two of four functions; a mixed string like this shows as "*", between "Y"
    // for every function and "N" for none.
    EXPECT_EQ(sheet.textRC(2, 5), QStringLiteral("*"));  // 產品
    EXPECT_EQ(sheet.textRC(2, 3), QStringLiteral("N"));  // 訂單 (no function)
    EXPECT_EQ(sheet.textRC(1, 3), QStringLiteral("Y"));  // every function
    EXPECT_TRUE(sheet.colHidden(9));
    // Encoded Argon2 hashes carry the name "argon2" in their text, so finding it in a cell would
    // mean that a password hash reached the sheet. Hidden columns are searched as well.
    for (int r = 1; r <= sheet.maxRow(); ++r)
        for (int c = 1; c <= sheet.maxCol(); ++c)
            EXPECT_FALSE(sheet.textRC(r, c).contains(QStringLiteral("argon2"))) << r << "," << c;
    // The rows kept in the shared values are searched too, since the sheet may show less than was
    // read. Here the column comes first and both indexes start at 0, the reverse of textRC.
    const RowArray &rows = shared().UserRows;
    for (int c = 0; c < rows.columnCount(); ++c)
        for (int r = 0; r < rows.rowCount(); ++r)
            EXPECT_FALSE(rows.text(c, r).contains(QStringLiteral("argon2"))) << c << "," << r;

    // The administrator is never deleted.
    sheet.setActiveCell(1, 2);
    // Called after each move of the active cell, so that the delete acts on the row just chosen.
    list.HighlightUserRow();
    list.ToolbarClick(QStringLiteral("del"));
    EXPECT_TRUE(messages.saw(QStringLiteral("此使用者是系統管理者, 所以無法刪除!"), QStringLiteral("刪除訊息")));
    EXPECT_EQ(countRows(QStringLiteral("使用者資料")), 2);

    // "No" keeps the user; "Yes" deletes it and says so.
    sheet.setActiveCell(2, 2);
    list.HighlightUserRow();
    messages.answer(vbNo);
    list.ToolbarClick(QStringLiteral("del"));
    EXPECT_EQ(countRows(QStringLiteral("使用者資料")), 2);
    // Drops the messages of the refused attempt, so the question and the notice checked below must
    // come from the second delete.
    messages.clear();
    list.ToolbarClick(QStringLiteral("del"));
    EXPECT_TRUE(messages.saw(QStringLiteral("確定要刪除此筆資料?"), QStringLiteral("刪除詢問")));
    EXPECT_TRUE(messages.saw(QStringLiteral("資料刪除完畢!"), QStringLiteral("資料刪除")));
    // The delete has to take the detail row along with the user's main row.
    EXPECT_EQ(countRows(QStringLiteral("使用者資料明細"), QStringLiteral("使用者 = ?"), {QStringLiteral("amy")}), 0);
    EXPECT_EQ(sheet.maxRow(), 1);
}

TEST_F(UserForms, ListDeletingAUserAnotherWorkstationRemovedSaysItIsGone)
{
    addUser(QStringLiteral("amy"), QStringLiteral("a"));
    MessageRecorder messages;
    frm系統權限管理 list;
    list.show();
    list.fml資料->setActiveCell(2, 2);
    list.HighlightUserRow();
    // Goes straight to the store, past the form, so the list still shows amy on row 2 when its own
    // delete runs.
    ASSERT_EQ(DeleteUser(QStringLiteral("amy")), UserDeleteResult::Deleted);
    list.ToolbarClick(QStringLiteral("del"));
    EXPECT_FALSE(messages.saw(QStringLiteral("資料刪除完畢!")));
    EXPECT_TRUE(messages.saw(UserNotFoundMessage(QStringLiteral("amy")), QStringLiteral("刪除錯誤")));
    // The list is read again and holds the administrator alone.
    EXPECT_EQ(list.fml資料->maxRow(), 1);
}

// Two editors on one user. What one saved refuses the other's save over it
// (its rights, or a password it types), under the save title, and the
// refused editor shows the user as stored; a kept password (an empty box)
// is no value of the save's, so a password changed elsewhere neither
// refuses it nor is undone. Saves from one editor in turn go through. The
// list's delete of a user whose listed rights changed since is refused.
TEST_F(UserForms, ASaveOrDeleteOverAnotherWorkstationsChangeIsRefused)
{
    addUser(QStringLiteral("amy"), QStringLiteral("a"), grp基本資料, QStringLiteral("11111"));
    MessageRecorder messages;
    messages.setFallback(vbYes);
    shared().UserEditMode = QStringLiteral("修改");
    shared().UserEditName = QStringLiteral("amy");
    const QString rights = QStringLiteral("基本資料細部");
    // Both editors are open before either saves, so both start from the same stored rights, 11111.
    frm使用者設定 a, b;
    a.show();
    b.show();

    b.functionBox(grp基本資料, 0)->setChecked(false);
    ASSERT_EQ(b.SaveUser(), 0);
    b.functionBox(grp基本資料, 1)->setChecked(false);
    // The second save passes because b's first save also renewed what b compares against. The
    // string goes from 11111 to 01111 to 00111.
    ASSERT_EQ(b.SaveUser(), 0);
    EXPECT_EQ(stored(QStringLiteral("使用者資料明細"), rights, QStringLiteral("amy")), QStringLiteral("00111"));

    // a changes a different group from the one b changed, and is still refused: the check covers
    // the user's rights as a whole, not just the boxes touched.
    a.functionBox(grp維護, 0)->setChecked(true);
    messages.clear();
    EXPECT_EQ(a.SaveUser(), 9);
    EXPECT_TRUE(messages.saw(kChangedElsewhereMessage, QStringLiteral("儲存錯誤")));
    EXPECT_EQ(stored(QStringLiteral("使用者資料明細"), rights, QStringLiteral("amy")), QStringLiteral("00111"));
    EXPECT_FALSE(a.functionBox(grp基本資料, 0)->isChecked());
    // The tick made on a is gone as well: the refused editor is loaded afresh, not merged, and the
    // change has to be made again.
    EXPECT_FALSE(a.functionBox(grp維護, 0)->isChecked());

    // A password typed on b, then on a (which read the old one): refused.
    b.txt密碼->setText(QStringLiteral("b"));
    // The confirmation box was left empty and the save still succeeds: SaveUser does not compare
    // the two boxes. That check sits on the way through SaveFromKeyOrToolbar.
    ASSERT_EQ(b.SaveUser(), 0);
    a.txt密碼->setText(QStringLiteral("x"));
    messages.clear();
    EXPECT_EQ(a.SaveUser(), 9);
    EXPECT_TRUE(messages.saw(kChangedElsewhereMessage, QStringLiteral("儲存錯誤")));
    EXPECT_EQ(CheckLogin(QStringLiteral("amy"), QStringLiteral("b")), kLoginOk);
    // With the password box empty it keeps the stored one.
    b.txt密碼->setText(QStringLiteral("c"));
    ASSERT_EQ(b.SaveUser(), 0);
    // a was reloaded when it was refused, so it now starts from 00111; clearing the fifth box
    // gives 00110.
    a.functionBox(grp基本資料, 4)->setChecked(false);
    ASSERT_EQ(a.SaveUser(), 0);
    EXPECT_EQ(stored(QStringLiteral("使用者資料明細"), rights, QStringLiteral("amy")), QStringLiteral("00110"));
    EXPECT_EQ(CheckLogin(QStringLiteral("amy"), QStringLiteral("c")), kLoginOk);

    frm系統權限管理 list;
    list.show();
    list.fml資料->setActiveCell(2, 2);
    list.HighlightUserRow();
    // Cleared after the list was read, so the list still holds the rights 00110 while the stored
    // ones become all zeros.
    for (int i = 0; i < a.functionCount(grp基本資料); ++i)
        a.functionBox(grp基本資料, i)->setChecked(false);
    ASSERT_EQ(a.SaveUser(), 0);
    messages.clear();
    list.ToolbarClick(QStringLiteral("del"));
    EXPECT_TRUE(messages.saw(kChangedBeforeDeleteMessage, QStringLiteral("刪除錯誤")));
    EXPECT_EQ(countRows(QStringLiteral("使用者資料"), QStringLiteral("使用者 = 'amy'")), 1);
    // Read again: its delete goes through.
    list.fml資料->setActiveCell(2, 2);
    messages.clear();
    list.ToolbarClick(QStringLiteral("del"));
    EXPECT_TRUE(messages.saw(QStringLiteral("資料刪除完畢!"), QStringLiteral("資料刪除")));
}

// No user to list, or a read that fails: the sheet shows no rows, edit and
// delete are off; a user added from there is listed on the first row.
TEST_F(UserForms, ListOfNoUsersOrAFailedReadShowsNoRows)
{
    // The first pass empties the table and ends by adding zoe; the second renames the table away
    // so that the read fails.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "read fails" : "no users");
        MessageRecorder messages;
        if (fails)
            db::execute(QStringLiteral("alter table 使用者資料 rename to 使用者資料舊"));
        else
            db::execute(QStringLiteral("delete from 使用者資料"));
        frm系統權限管理 list;
        list.show();
        EXPECT_EQ(list.fml資料->maxRow(), 0);
        EXPECT_EQ(shared().UserRows.rowCount(), 0);
        // An empty table is no error and must stay silent, while a failed read shows one message.
        // This is an ASSERT because the lines below index the first message.
        ASSERT_EQ(messages.shown().size(), fails ? 1u : 0u) << messages.said();
        if (fails) {
            EXPECT_EQ(messages.shown()[0].title, QStringLiteral("取得所有使用者資料錯誤"));
            EXPECT_EQ(messages.shown()[0].style, vbCritical);
        }
        for (const char *key : {"edit", "del"})
            EXPECT_FALSE(list.Toolbar1->isButtonEnabled(QString::fromUtf8(key))) << key;
        if (fails) {
            // Put back before the pass ends, so the table has its own name again for whatever runs
            // next.
            db::execute(QStringLiteral("alter table 使用者資料舊 rename to 使用者資料"));
            continue;
        }
        // Has to exist before the click: the editor is modal, so ToolbarClick does not return
        // until something has answered it. boss is still CurrentUser though the row is deleted,
        // and adding still works.
        const ModalAnswerer answer = savingZoe();
        list.ToolbarClick(QStringLiteral("add"));
        ASSERT_EQ(list.fml資料->maxRow(), 1);
        EXPECT_EQ(list.fml資料->textRC(1, 2), QStringLiteral("zoe"));
        EXPECT_TRUE(list.Toolbar1->isButtonEnabled(QStringLiteral("edit")));
    }
}

TEST_F(UserForms, ListIsReadOnlyForOtherUsers)
{
    // amy holds every function of the group 維護, so the disabled buttons below come from not being
    // the administrator, not from a missing right.
    addUser(QStringLiteral("amy"), QStringLiteral("a"), grp維護, QStringLiteral("111"));
    logInAs(QStringLiteral("amy"), QStringLiteral("a"));
    frm系統權限管理 list;
    list.show();
    EXPECT_EQ(list.fml資料->maxRow(), 2);
    for (const char *key : {"add", "edit", "del"})
        EXPECT_FALSE(list.Toolbar1->isButtonEnabled(QString::fromUtf8(key))) << key;
    EXPECT_TRUE(list.Toolbar1->isButtonEnabled(QStringLiteral("exit")));
}

TEST_F(UserForms, ListAddOpensTheEditorAndShowsTheNewUser)
{
    MessageRecorder messages;
    frm系統權限管理 list;
    list.show();
    const ModalAnswerer answer = savingZoe();
    list.ToolbarClick(QStringLiteral("add"));
    // One dialog answered: the click opened the editor once and did not open it again after the
    // save.
    EXPECT_EQ(answer.count(), 1);
    EXPECT_EQ(shared().UserEditMode, QStringLiteral("新增"));
    ASSERT_EQ(list.fml資料->maxRow(), 2);
    EXPECT_EQ(list.fml資料->textRC(2, 2), QStringLiteral("zoe"));
    // The new user's empty password works at login.
    EXPECT_EQ(CheckLogin(QStringLiteral("zoe"), QString()), kLoginOk);
}

// A new user's rights decide what the main window lets that user open.
TEST_F(UserForms, MainWindowOpensExactlyWhatTheSavedRightsAllow)
{
    // The registry outlives a test, so it is emptied before the forms are registered and again at
    // the end, lest a later test find them there.
    resetWorkFormRegistry();
    RegisterAdminForms();
    // Of the three functions in this group the first alone is granted: the company data form opens
    // and the rights form is refused.
    addUser(QStringLiteral("clerk"), QStringLiteral("c"), grp維護, QStringLiteral("100"));
    logInAs(QStringLiteral("clerk"), QStringLiteral("c"));

    MessageRecorder messages;
    {
        frm主畫面 main;
        main.show();
        // One granted function is enough to enable the menu; a group with none, like 基本資料 below,
        // has its button disabled.
        EXPECT_TRUE(main.m維護->menuAction()->isEnabled());
        EXPECT_FALSE(main.cmd基本資料->isEnabled());

        main.m公司資料設定->trigger();
        EXPECT_NE(existingWorkForm(QStringLiteral("frm公司基本資料")), nullptr);
        EXPECT_FALSE(messages.saw(QStringLiteral("你的權限無法使用該項功能!")));

        // The menu item can still be triggered without the right: the refusal comes as a message
        // when it is used, and the form is never created.
        main.m系統權限管理->trigger();
        EXPECT_TRUE(messages.saw(QStringLiteral("你的權限無法使用該項功能!"), QStringLiteral("訊息")));
        EXPECT_EQ(existingWorkForm(QStringLiteral("frm系統權限管理")), nullptr);
    }
    resetWorkFormRegistry();
}

// The vendor bulk mail, which the main window tests at 應付帳款 position 6,
// has its box there: ticked and cleared in the editor, stored at its place,
// shown again, and what the main window follows at the clerk's next login.
TEST_F(UserForms, VendorBulkMailHasItsBoxAtTheSixthPayablesPlace)
{
    resetWorkFormRegistry();
    // A bare widget under the form's name is enough, since the test asks only whether the main
    // window opened it.
    registerWorkForm(QStringLiteral("frm大宗郵件"), [] { return new QWidget; });
    MessageRecorder messages;
    const QString u = QStringLiteral("clerk");
    const QString refusal = QStringLiteral("你的權限無法使用該項功能!");
    // Logs the clerk in anew so that the rights just saved are the ones in force, tries the tile,
    // then logs boss back in, because the next editor has to save as the administrator.
    const auto vendorMailOpens = [&] {
        logInAs(u, QStringLiteral("c"));
        messages.clear();
        frm主畫面 main;
        main.show();
        QTest::mouseClick(main.cmd應付管理, Qt::LeftButton);
        ImageTile *tile = main.tile(QStringLiteral("img大宗郵件1"));
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        const bool opened = existingWorkForm(QStringLiteral("frm大宗郵件")) != nullptr;
        // Either the form opens or the refusal is shown, never both and never neither.
        EXPECT_NE(opened, messages.saw(refusal, QStringLiteral("訊息")));
        // Without this the form opened by the first call would still be found by the second, which
        // expects none.
        destroyWorkForms();
        logInAs(QStringLiteral("boss"), QStringLiteral("pw"));
        return opened;
    };

    shared().UserEditMode = QStringLiteral("新增");
    {
        frm使用者設定 editor;
        editor.show();
        ASSERT_EQ(editor.functionCount(grp應付帳款), 6);
        EXPECT_EQ(editor.functionBox(grp應付帳款, 5)->text(), QStringLiteral("大宗郵件明細"));
        EXPECT_TRUE(editor.functionBox(grp應付帳款, 5)->isVisibleTo(&editor));
        editor.cbo使用者名稱->setEditText(u);
        editor.txt密碼->setText(QStringLiteral("c"));
        editor.txt確認密碼->setText(QStringLiteral("c"));
        // Keeps the group partly granted after the sixth box is cleared, so the later refusal is
        // about that one function and not about a group without rights.
        editor.functionBox(grp應付帳款, 0)->setChecked(true);
        QTest::mouseClick(editor.functionBox(grp應付帳款, 5), Qt::LeftButton);
        ASSERT_EQ(editor.SaveUser(), 0);
    }
    // Boxes 0 and 5 ticked out of six: ones at both ends and four zeros between.
    EXPECT_EQ(stored(QStringLiteral("使用者資料明細"), QStringLiteral("應付帳款細部"), u), "100001");
    EXPECT_EQ(stored(QStringLiteral("使用者資料"), QStringLiteral("應付帳款權限"), u), "2");
    EXPECT_TRUE(vendorMailOpens());

    shared().UserEditMode = QStringLiteral("修改");
    shared().UserEditName = u;
    {
        frm使用者設定 editor;
        editor.show();
        EXPECT_TRUE(editor.functionBox(grp應付帳款, 0)->isChecked());
        // A clear neighbour next to the ticked sixth box shows that the string was not read one
        // place off.
        EXPECT_FALSE(editor.functionBox(grp應付帳款, 4)->isChecked());
        ASSERT_TRUE(editor.functionBox(grp應付帳款, 5)->isChecked());
        QTest::mouseClick(editor.functionBox(grp應付帳款, 5), Qt::LeftButton);
        ASSERT_EQ(editor.SaveUser(), 0);
    }
    EXPECT_EQ(stored(QStringLiteral("使用者資料明細"), QStringLiteral("應付帳款細部"), u), "100000");
    // The rights are now 100000: the payables group still has a function, and the tile alone is
    // refused.
    EXPECT_FALSE(vendorMailOpens());
    resetWorkFormRegistry();
}
