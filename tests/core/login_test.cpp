/*
 * Runs the login against a throwaway database folder, first through CheckLogin alone and then
 * through the real window driven by key presses. Users are written straight into the two user
 * tables, the login reads them back, and the outcome is judged by the return code, the shared
 * values, the recorded messages and the window's state. Some tests overwrite pages of the database
 * file first, to follow the repair and what it reports. The shared values are global, so they are
 * reset around each test.
 */
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "core/login_form.h"
#include "core/passwords.h"
#include "core/permissions.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "platform/db/repair.h"
#include "tests/support/support.h"

namespace {

// Writes one user as two rows, one in each user table. Character i of levels goes to level column
// i and entry i of details to detail column i, so the order of both column lists is what gives a
// position its meaning.
void addUser(const QString &name, const QString &password, bool admin, const QString &levels,
             const QStringList &details)
{
    QStringList cols{"管理者", "使用者", "密碼"};
    QVariantList values{admin ? "Y" : "N", name, HashPassword(password)};
    const QStringList levelCols{"訂單作業權限", "應收帳款權限", "產品管理權限", "基本資料權限", "採購作業權限",
                                "應付帳款權限", "報價作業權限", "電子發票權限", "其他作業權限", "維護權限"};
    for (int i = 0; i < 10; ++i) {
        cols << levelCols[i];
        // Past the end mid() gives an empty string instead of failing, so a short levels text
        // leaves the remaining groups empty. With "2010000000" the first column gets "2", the
        // second "0" and the third "1".
        values << QString(levels.mid(i, 1));
    }
    insertRow("使用者資料", cols, values);
    const QStringList detailCols{"訂單作業細部", "應收帳款細部", "產品管理細部", "基本資料細部", "採購作業細部",
                                 "應付帳款細部", "報價作業細部", "電子發票細部", "其他作業細部", "維護細部"};
    cols = QStringList{"使用者"};
    values = QVariantList{name};
    for (int i = 0; i < 10; ++i) {
        cols << detailCols[i];
        // value(i) tolerates a short list: {} stores no rights text for any of the ten groups,
        // where operator[] would run out of range.
        values << details.value(i);
    }
    insertRow("使用者資料明細", cols, values);
}

// Overwrites one page of the file, as a failing disk would.
void damagePage(const QString &file, qint64 page)
{
    // The page size is asked of the file itself, in a block of its own so that this connection is
    // gone before the idle ones are closed and the bytes are overwritten.
    qint64 pageSize = 0;
    {
        db::Connection c(file);
        pageSize = c.scalar("PRAGMA page_size").toLongLong();
    }
    // Damaged behind the engine's back: no connection kept open may hold
    // the page as it was.
    db::closeIdleConnections();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1, so page 3 of a file with 4096-byte pages starts at byte 8192.
    // Exactly one page is replaced and the length of the file stays the same.
    ASSERT_TRUE(f.seek((page - 1) * pageSize));
    f.write(QByteArray(int(pageSize), char(0x5A)));
}

// In sqlite_master the tbl_name of an index is the table it belongs to, so the same table name
// finds either the table's root page or its index's, depending on type.
qint64 rootPageOf(const QString &file, const QString &type, const QString &table)
{
    db::Connection c(file);
    return c.scalar("select rootpage from sqlite_master where type = ? and tbl_name = ?", {type, table})
        .toLongLong();
}

// A file that cannot be opened reads as empty, so comparing it with saved, non-empty contents
// fails the test instead of stopping it.
QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// GoogleTest builds a new fixture for each test, so each one gets its own data folder. The shared
// values outlive the fixture and are therefore cleared on both sides.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override { resetSharedValues(); }
    void TearDown() override { resetSharedValues(); }
    TempDataFolder folder;
};

} // namespace

TEST(Passwords, HashIsSaltedAndVerifiesOnlyTheSameText)
{
    const QString a = HashPassword("secret");
    EXPECT_TRUE(a.startsWith("$argon2id$"));
    // Equal passwords give different hashes because of the salt, so a stored hash can be checked
    // only with VerifyPassword, not by hashing again and comparing.
    EXPECT_NE(a, HashPassword("secret"));
    EXPECT_TRUE(VerifyPassword("secret", a));
    EXPECT_FALSE(VerifyPassword("Secret", a));
    EXPECT_FALSE(VerifyPassword("secret ", a));
    EXPECT_TRUE(VerifyPassword("", HashPassword("")));
    // A plain text in the column is never compared.
    EXPECT_FALSE(VerifyPassword("secret", "secret"));
    // An empty column is not a hash either, so a user without a stored password cannot get in by
    // leaving the box empty. Compare the hash of an empty text above, which does verify.
    EXPECT_FALSE(VerifyPassword("", ""));
}

TEST_F(LoginTest, AdministratorGetsEveryRightOtherUsersTheirStrings)
{
    // The stored rights are deliberately poor, all zeros in the first group and nothing in the
    // second, so full rights after the login can come only from the administrator flag.
    addUser("boss", "pw", true, "1111111110", {"0000000", "", "0101"});
    addUser("clerk", "pw2", false, "2010000000", {"1100000", "", "0101"});

    ASSERT_EQ(CheckLogin("boss", "pw"), kLoginOk);
    EXPECT_EQ(shared().AdminName, "boss");
    EXPECT_EQ(shared().GroupLevels[grp維護], "0");  // levels as stored
    // Each group's detail string is replaced by twenty ones, whatever was stored, while the levels
    // above are passed on unchanged.
    for (const QString &d : shared().DetailRights)
        EXPECT_EQ(d, QString(20, '1'));

    resetSharedValues();
    ASSERT_EQ(CheckLogin("clerk", "pw2"), kLoginOk);
    EXPECT_EQ(shared().CurrentUser, "clerk");
    // For a user who is no administrator the name is masked with this fixed text, so a test for an
    // administrator must not be a test for an empty AdminName.
    EXPECT_EQ(shared().AdminName, "******");
    EXPECT_EQ(shared().GroupLevels[grp訂單作業], "2");
    EXPECT_EQ(shared().DetailRights[grp訂單作業], "1100000");
    EXPECT_EQ(shared().DetailRights[grp應收帳款], "");
    EXPECT_EQ(shared().DetailRights[grp產品管理], "0101");
}

TEST_F(LoginTest, NamesAreBoundAndComparedWithoutCaseButPasswordsExactly)
{
    addUser("O'Brien", "Pass", false, "1000000000", {});
    EXPECT_EQ(CheckLogin("o'brien", "Pass"), kLoginOk);
    // The current user is the name as typed, not the spelling in the table. Code that looks the
    // user up later has to ignore case as well.
    EXPECT_EQ(shared().CurrentUser, "o'brien");

    resetSharedValues();
    EXPECT_EQ(CheckLogin("O'Brien", "pass"), kLoginRefused);
    EXPECT_EQ(CheckLogin("O'Brien", "Pass "), kLoginRefused);
    // Pasted into the SQL text, this name would close the quote and match every row. Bound as a
    // value it is merely a name nobody has.
    EXPECT_EQ(CheckLogin("x' or '1'='1", "Pass"), kLoginRefused);
    EXPECT_EQ(CheckLogin("nobody", ""), kLoginRefused);
    // A refused try leaves the values alone.
    EXPECT_EQ(shared().CurrentUser, "");
    EXPECT_EQ(shared().GroupLevels[0], "");
}

TEST_F(LoginTest, WindowListsAdministratorsFirstAndLogsIn)
{
    // The administrator is added in the middle, so finding zed at the top cannot be a result of
    // insertion order or of sorting by name alone.
    addUser("amy", "a1", false, "1000000000", {});
    addUser("zed", "z1", true, "1111111111", {});
    addUser("bob", "b1", false, "1000000000", {});

    frm登入畫面 w;
    w.show();
    ASSERT_EQ(w.cbo名稱->count(), 3);
    EXPECT_EQ(w.cbo名稱->itemText(0), "zed");
    EXPECT_EQ(w.cbo名稱->itemText(1), "amy");
    EXPECT_EQ(w.cbo名稱->itemText(2), "bob");
    EXPECT_EQ(w.cbo名稱->currentText(), "zed");
    EXPECT_FALSE(w.askingFirstAdministrator());
    // Where the platform does not activate the window, no widget of the application has the focus;
    // that is accepted here, but focus on some other widget is not.
    EXPECT_TRUE(w.txt密碼->hasFocus() || QApplication::focusWidget() == nullptr);

    w.cbo名稱->setCurrentIndex(1);
    QTest::keyClicks(w.txt密碼, "a1");
    QTest::keyClick(w.txt密碼, Qt::Key_Return);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(shared().LoginOk);
    EXPECT_EQ(shared().CurrentUser, "amy");
}

TEST_F(LoginTest, ThreeWrongPasswordsEndTheLogin)
{
    addUser("amy", "right", false, "1000000000", {});
    MessageRecorder messages;
    frm登入畫面 w;
    w.show();
    // The box is selected before typing so that each round enters "wrong" afresh rather than
    // adding to the text of the round before.
    for (int press = 1; press <= 3; ++press) {
        w.txt密碼->setFocus();
        w.txt密碼->selectAll();
        QTest::keyClicks(w.txt密碼, "wrong");
        QTest::keyClick(w.txt密碼, Qt::Key_Return);
        EXPECT_EQ(w.loginTries(), press);
        if (press < 3) {
            EXPECT_EQ(messages.last(), "密碼錯誤, 請再試一次!");
            EXPECT_TRUE(w.isVisible());
            // The refused password stays in the box, fully selected, so the next key typed
            // replaces it.
            EXPECT_EQ(w.txt密碼->selectedText(), "wrong");
        }
    }
    // Two requests to try again and one farewell: the third failure shows only the final message,
    // not both.
    ASSERT_EQ(messages.shown().size(), 3u);
    EXPECT_TRUE(messages.saw("密碼己錯誤三次, 跳離!", "登入錯誤"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_NE(w.exitStatus(), 0) << "ended after a message, as a success";
    EXPECT_FALSE(shared().LoginOk);
}

TEST_F(LoginTest, FirstAdministratorIsCreatedWithAHashedPassword)
{
    // No user has been added, and the empty table is what puts the window into the mode that asks
    // for a first administrator.
    frm登入畫面 w;
    w.show();
    ASSERT_TRUE(w.askingFirstAdministrator());
    EXPECT_TRUE(w.txt確認密碼->isVisible());
    EXPECT_TRUE(w.lbl說明->isVisible());
    const int firstHeight = w.height();
    // The free space below the lowest input box, kept to compare with the second window, where the
    // password box is the lowest one.
    const int firstGap = w.Picture1->y() - (w.txt確認密碼->y() + w.txt確認密碼->height());

    typeText(w.cbo名稱->lineEdit(), "陳經理");
    QTest::keyClicks(w.txt密碼, "s3cret");
    {
        // A repeated password that differs writes nothing.
        MessageRecorder messages;
        // Differs from the password only in the case of the last letter, so a comparison that
        // ignored case would let it pass.
        QTest::keyClicks(w.txt確認密碼, "s3creT");
        QTest::keyClick(w.txt確認密碼, Qt::Key_Return);
        EXPECT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(countRows("使用者資料"), 0);
        EXPECT_TRUE(w.isVisible());
    }
    w.txt確認密碼->clear();
    QTest::keyClicks(w.txt確認密碼, "s3cret");
    QTest::keyClick(w.txt確認密碼, Qt::Key_Return);

    // Creating the administrator is also the login: the same key press writes the user, fills the
    // shared values and closes the window.
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(shared().LoginOk);
    EXPECT_EQ(shared().CurrentUser, "陳經理");
    EXPECT_EQ(shared().AdminName, "陳經理");
    ASSERT_EQ(countRows("使用者資料", "使用者 = ? and 管理者 = 'Y'", {"陳經理"}), 1);
    const QString stored = db::scalar("select 密碼 from 使用者資料").toString();
    EXPECT_NE(stored, "s3cret");
    EXPECT_TRUE(VerifyPassword("s3cret", stored));
    // The new administrator gets real rights in the tables too, level "1" and twenty ones, rather
    // than depending on the flag alone.
    EXPECT_EQ(countRows("使用者資料", "維護權限 = '1' and 訂單作業權限 = '1'"), 1);
    EXPECT_EQ(countRows("使用者資料明細", "維護細部 = ?", {QString(20, '1')}), 1);

    // The next start lists the user and asks no more.
    frm登入畫面 again;
    again.show();
    EXPECT_FALSE(again.askingFirstAdministrator());
    EXPECT_EQ(again.cbo名稱->currentText(), "陳經理");
    // No empty band where the hint and the repeated password were: the
    // pictures follow the password box as closely as they followed the
    // repeated one, and the window is shorter by both rows.
    EXPECT_FALSE(again.lbl說明->isVisible());
    EXPECT_EQ(again.Picture1->y() - (again.txt密碼->y() + again.txt密碼->height()), firstGap);
    // Each hidden row is at least as high as the password box. With boxes of 24 pixels the window
    // must have lost 48 or more.
    EXPECT_LE(again.height(), firstHeight - 2 * again.txt密碼->height());
    EXPECT_EQ(again.Picture3->size(), again.size());
}

TEST_F(LoginTest, TheFirstKeysGoToTheBoxThatIsStillEmpty)
{
    // No user yet: the name is typed first; once one exists, the password.
    for (const bool firstAdministrator : {true, false}) {
        SCOPED_TRACE(firstAdministrator ? "first administrator" : "a user exists");
        if (!firstAdministrator)
            addUser("amy", "a1", false, "1000000000", {});
        frm登入畫面 w;
        w.show();
        // The window's activation, as the desktop gives it, settles first.
        w.activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(w.askingFirstAdministrator(), firstAdministrator);
        // The cast gives both branches a common type; a pointer to a combo box and one to a line
        // edit do not convert to each other.
        QWidget *box = firstAdministrator ? static_cast<QWidget *>(w.cbo名稱) : w.txt密碼;
        EXPECT_EQ(w.focusWidget(), box);
        ASSERT_EQ(QApplication::focusWidget(), box);
        // The keys go to whatever holds the focus, not to a box named here, so a wrong focus shows
        // up as text in the wrong place below.
        QTest::keyClicks(QApplication::focusWidget(), "boss");
        EXPECT_EQ(w.cbo名稱->currentText(), firstAdministrator ? "boss" : "amy");
        EXPECT_EQ(w.txt密碼->text(), firstAdministrator ? "" : "boss");
    }
}

TEST_F(LoginTest, DamagedIndexIsRepairedAndTheSameLoginGoesThrough)
{
    SKIP_ON_SERVER("repair of a damaged file");
    addUser("amy", "a1", false, "1000000000", {"1"});
    const QString file = folder.databaseFile();
    // Only the index is hit. The rows themselves are intact, which is why the repair can keep the
    // user and the login can then succeed.
    damagePage(file, rootPageOf(file, "index", "使用者資料"));
    ASSERT_EQ(CheckLogin("amy", "a1"), kLoginDamagedFile);
    // Saved before the window opens, since the repair puts a new file in place; the copy it keeps
    // must equal these bytes.
    const QByteArray damaged = bytesOf(file);

    MessageRecorder messages;
    frm登入畫面 w;
    w.show();
    w.cbo名稱->setEditText("amy");
    QTest::keyClicks(w.txt密碼, "a1");
    QTest::keyClick(w.txt密碼, Qt::Key_Return);

    // Enter was pressed once, so the window repaired the file and tried the same name and password
    // again by itself.
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(shared().LoginOk);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, "利用DAO修復資料庫");
    EXPECT_TRUE(messages.shown()[0].text.contains("使用者資料: 保留 1 筆")) << messages.last().toStdString();
    EXPECT_TRUE(messages.shown()[0].text.contains(file + ".damaged"));
    EXPECT_FALSE(QFileInfo::exists(folder.file("tmpMarovel.db")));
    EXPECT_EQ(bytesOf(file + ".damaged"), damaged);
    db::Connection c(file);
    EXPECT_EQ(c.scalar("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(c.scalar("select count(*) from 使用者資料明細").toInt(), 1);

    // A later repair keeps the first damaged original as well.
    const db::RepairReport again = db::repairDatabase(file);
    // The file is sound by now, yet a repair asked for directly still runs and keeps a copy. As
    // ".damaged" is taken, that copy gets the next name, ".damaged2".
    ASSERT_TRUE(again.repaired) << again.error.toStdString();
    EXPECT_EQ(bytesOf(file + ".damaged"), damaged);
    EXPECT_EQ(again.keptCopy, file + ".damaged2");
}

TEST_F(LoginTest, ADamagedUsersTableIsSaidInsteadOfAWrongPassword)
{
    SKIP_ON_SERVER("the pages of a damaged file");
    addUser("amy", "a1", false, "1000000000", {});
    addUser("bob", "b1", false, "1000000000", {});
    const QString file = folder.databaseFile();
    // This time the table's own root page is overwritten. With so few rows it holds the rows
    // themselves, so both users are lost and not just the way to find them.
    damagePage(file, rootPageOf(file, "table", "使用者資料"));

    MessageRecorder messages;
    frm登入畫面 w;
    w.show();
    w.cbo名稱->setEditText("amy");
    QTest::keyClicks(w.txt密碼, "a1");
    QTest::keyClick(w.txt密碼, Qt::Key_Return);

    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(shared().LoginOk);
    // First the report of the repair, then the reason the login still fails. The second must name
    // the damaged table, because the password was never shown to be wrong.
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_TRUE(messages.shown()[0].text.contains("使用者資料: 保留 0 筆, 遺失 2 筆")) << messages.shown()[0].text.toStdString();
    EXPECT_EQ(messages.shown()[1].title, "登入錯誤");
    EXPECT_TRUE(messages.shown()[1].text.contains("使用者資料已損毀"));
    EXPECT_FALSE(messages.saw("密碼錯誤, 請再試一次!"));
    EXPECT_EQ(w.loginTries(), 1);
}

TEST_F(LoginTest, AFileThatCannotBeRepairedIsLeftInPlace)
{
    SKIP_ON_SERVER("repair of a damaged file");
    const QString file = folder.databaseFile();
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Without the SQLite header at its start the file is no database at all, so there is
        // nothing for the repair to read.
        f.write(QByteArray(8192, char(0x33)));
    }
    const QByteArray before = bytesOf(file);

    MessageRecorder messages;
    frm登入畫面 w;
    w.show();
    w.cbo名稱->setEditText("amy");
    QTest::keyClicks(w.txt密碼, "a1");
    QTest::keyClick(w.txt密碼, Qt::Key_Return);

    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, "利用DAO修復資料庫錯誤");
    // The bits under 0x70 hold the icon of a message box style and the lower ones its buttons. The
    // mask makes the check independent of which buttons are shown.
    EXPECT_EQ(messages.shown()[0].style & 0x70, int(vbCritical));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.loginTries(), 1);
    // A failed repair must leave the original byte for byte, and the working file it uses must be
    // gone as well.
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_FALSE(QFileInfo::exists(folder.file("tmpMarovel.db")));
    EXPECT_FALSE(shared().LoginOk);
}

TEST_F(LoginTest, EnterInTheNameMovesToThePasswordWhichShowsStars)
{
    addUser("amy", "a1", false, "1000000000", {});
    frm登入畫面 w;
    w.show();
    w.activateWindow();
    w.cbo名稱->setFocus();
    QApplication::processEvents();
    QTest::keyClick(w.cbo名稱->lineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w.txt密碼);
    // Enter in the name box only moves on. Were it taken as a login, the empty password would use
    // up one of the three tries.
    EXPECT_EQ(w.loginTries(), 0);
    QTest::keyClicks(w.txt密碼, "abc");
    // displayText() is what the screen shows; text() would return the typed letters even with the
    // stars on.
    EXPECT_EQ(w.txt密碼->displayText(), "***");
}
