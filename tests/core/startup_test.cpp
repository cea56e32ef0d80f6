/*
 * Runs the program's start, Main(), against a temporary data folder and looks at what it leaves
 * behind: the shared values, the windows, the messages and the database. The fixture points the
 * environment at that folder before each test and puts the earlier settings back afterwards.
 * Main() opens the login as a modal dialog, so a ModalAnswerer has to be in place before the call
 * and acts while Main() is still running. The last two tests let a second thread hold the writers'
 * turn, so that the start meets a database that is busy.
 */
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "core/login_form.h"
#include "core/main_form.h"
#include "core/passwords.h"
#include "core/shared_values.h"
#include "core/startup.h"
#include "platform/db/db.h"
#include "platform/db/maintenance.h"
#include "platform/db/waits.h"
#include "tests/support/held_turn.h"
#include "tests/support/support.h"
#include "tests/support/wait_recorder.h"

namespace {

// A data folder of its own through $MAROVEL_HOME, restored afterwards; on
// a server, an empty database of its own named by MAROVEL_DATABASE.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home = qgetenv("MAROVEL_HOME");
        m_password = qgetenv("MAROVEL_DB_PASSWORD");
        m_hadPassword = qEnvironmentVariableIsSet("MAROVEL_DB_PASSWORD");
        m_setting = qgetenv(db::kDatabaseVariable);
        qputenv("MAROVEL_HOME", m_dir.path().toLocal8Bit());
        qunsetenv("MAROVEL_DB_PASSWORD");
        // The current choice is remembered before the test selects a database of its own, so that
        // TearDown can return to it.
        m_previous = db::currentDatabase();
        if (onServer()) {
            m_server = std::make_unique<ServerDatabase>(m_dir.path());
            // The start finds the server database through this variable, so it must be set before
            // a test calls Main() or useDataFolderDatabase().
            qputenv(db::kDatabaseVariable, m_server->conninfo().toUtf8());
        }
        resetSharedValues();
    }
    void TearDown() override
    {
        // The main window goes first, while the test's own database is still the current one. The
        // earlier choice comes back only after the server database is released.
        ReleaseMainWindow();
        resetWorkFormRegistry();
        resetSharedValues();
        m_server.reset();
        db::useDatabase(m_previous);
        // An empty saved value counts as not set, so the variable is removed instead of being set
        // to empty text.
        if (m_setting.isEmpty())
            qunsetenv(db::kDatabaseVariable);
        else
            qputenv(db::kDatabaseVariable, m_setting);
        if (m_home.isEmpty())
            qunsetenv("MAROVEL_HOME");
        else
            qputenv("MAROVEL_HOME", m_home);
        if (m_hadPassword)
            qputenv("MAROVEL_DB_PASSWORD", m_password);
    }

    // Ends in a slash because ProgramFolder does, and the database file name is appended to it
    // directly.
    QString folder() const { return QDir(m_dir.path()).absolutePath() + "/"; }

    void addUser(const QString &name, const QString &password)
    {
        // Selects the test's database first, so that the insert lands in the one Main() will open.
        // The row stores the hashed password and grants the order right only.
        useDataFolderDatabase(folder());
        db::execute("insert into 使用者資料 (管理者, 使用者, 密碼, 訂單作業權限) values ('N', ?, ?, '1')",
                    {name, HashPassword(password)});
    }

    // Members are destroyed after TearDown, so the folder outlives the window and the server
    // database that use it.
    QTemporaryDir m_dir;
    QByteArray m_home;
    QByteArray m_password;
    QByteArray m_setting;
    bool m_hadPassword = false;
    db::DatabaseChoice m_previous;
    std::unique_ptr<ServerDatabase> m_server;
};

} // namespace

TEST_F(StartupTest, SettingsComeFromTheDataFolderAndTheEnvironment)
{
    SetUpSharedValues();
    const SharedValues &s = shared();
    EXPECT_FALSE(s.LoginOk);
    EXPECT_EQ(s.ProgramFolder, folder());
    EXPECT_TRUE(s.ProgramFolder.endsWith('/'));
    EXPECT_EQ(s.ConnectionString, folder() + "Marovel.db");
    EXPECT_EQ(s.DatabasePassword, "qurt7195");
    const QStringList colours{"12632064", "15728381", "14221312", "16777215", "16747326", "16777215", "4868863"};
    for (int i = 0; i < kGridColourCount; ++i)
        EXPECT_EQ(s.GridColours[size_t(i)], colours[i]);

    // The environment is read at each SetUpSharedValues call, so a changed variable takes effect
    // only after a second one.
    qputenv("MAROVEL_DB_PASSWORD", "other");
    SetUpSharedValues();
    EXPECT_EQ(shared().DatabasePassword, "other");
    // The password is not part of anything shown or logged.
    EXPECT_FALSE(shared().ConnectionString.contains("other"));
}

TEST_F(StartupTest, SharedValuesStartEmpty)
{
    // Dirties a variant, a double, an integer, a text and a flag, so that the reset is seen to
    // clear each kind of value.
    shared().PickedRow[0] = "C001";
    shared().TaxRate = 0.05;
    shared().QueryCondition = 3;
    shared().DetailRights[grp維護] = "111";
    shared().DialogConfirmed = true;
    resetSharedValues();
    const SharedValues &s = shared();
    EXPECT_FALSE(s.PickedRow[0].isValid());
    // The row keeps its fixed 26 places, the size of the array FindRowInArray fills; the reset
    // empties the places and does not remove them.
    EXPECT_EQ(s.PickedRow.size(), 26u);
    EXPECT_EQ(s.TaxRate, 0.0);
    EXPECT_EQ(s.QueryCondition, 0);
    EXPECT_TRUE(s.DetailRights[grp維護].isEmpty());
    EXPECT_FALSE(s.DialogConfirmed);
    EXPECT_TRUE(s.AdminName.isEmpty());
    EXPECT_EQ(s.PurchaseLinesPerPage, 0);
}

TEST_F(StartupTest, ClosingTheLoginWithoutALoginLeavesNothingRunning)
{
    // Both are noted while the login is open, since Main() has released the main window and taken
    // the splash down by the time it returns.
    bool mainLoadedHidden = false;
    bool splashOnScreen = false;
    ModalAnswerer answer([&](QDialog *d) {
        // A failed ASSERT in here leaves only the lambda; the test itself goes on.
        ASSERT_NE(dynamic_cast<frm登入畫面 *>(d), nullptr);
        mainLoadedHidden = MainWindowInstance() && !MainWindowInstance()->isVisible();
        // isVisible() tells only that the window was asked to show; isExposed() tells that the
        // window system has it on screen. The handle is tested first because a widget without a
        // native window has none.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "frm開始畫面")
                splashOnScreen = w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
        d->close();
    });
    EXPECT_EQ(Main(), 0) << "the user's own close ended the program as a failure";
    EXPECT_EQ(answer.count(), 1);
    EXPECT_TRUE(mainLoadedHidden);
    EXPECT_TRUE(splashOnScreen);
    EXPECT_FALSE(shared().LoginOk);
    EXPECT_EQ(MainWindowInstance(), nullptr);
    // A new data folder got its database.
    EXPECT_TRUE(db::Connection().hasTable("使用者資料"));
    // Hidden top-level widgets may remain; only a visible one fails.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}

TEST_F(StartupTest, ALoginShowsTheMainWindowAfterTheSplashIsGone)
{
    // The user must exist before Main() runs, because the login is expected to open with the name
    // already chosen. That is why only the password is typed below.
    addUser("amy", "pw");
    ModalAnswerer answer([&](QDialog *d) {
        auto *login = dynamic_cast<frm登入畫面 *>(d);
        ASSERT_NE(login, nullptr);
        EXPECT_EQ(login->cbo名稱->currentText(), "amy");
        QTest::keyClicks(login->txt密碼, "pw");
        QTest::keyClick(login->txt密碼, Qt::Key_Return);
    });
    // Main() returns with the main window still open, so it can be examined here; TearDown
    // releases it.
    Main();
    EXPECT_TRUE(shared().LoginOk);
    ASSERT_NE(MainWindowInstance(), nullptr);
    EXPECT_TRUE(MainWindowInstance()->isVisible());
    // Follows the rights stored by addUser: the order right was given, the one for receivables was
    // not.
    EXPECT_TRUE(MainWindowInstance()->cmd訂單作業->isEnabled());
    EXPECT_FALSE(MainWindowInstance()->cmd應收管理->isEnabled());
    EXPECT_EQ(MainWindowInstance()->statusPanel(2)->text(), "amy");
    // The splash may be deleted or merely hidden by now; both pass.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "frm開始畫面") {
            EXPECT_FALSE(w->isVisible());
        }
}

// A start that cannot bring an older file up to date (another workstation's
// maintenance holds it, and the user gives the wait up) says so and ends:
// no login on the older schema.
TEST_F(StartupTest, AStartThatCannotBringTheFileUpToDateSaysSoAndOpensNoLogin)
{
    SKIP_ON_SERVER("a file held at start");
    useDataFolderDatabase(folder());
    // Makes a current file look older: a table is missing and its version is back at 0, so the
    // start has something to bring up to date.
    db::execute("drop table 未入庫工單");
    db::execute("pragma user_version = 0");
    RecordingDisplay display;
    // The display answers the wait by giving up, as the user would. Without this Main() could
    // outlast the holder and convert the file after all.
    display.giveUp = true;
    db::setWaitDisplay(&display);
    std::thread maintenance = holdTheWritersTurn(4000, QStringLiteral("資料轉檔"));
    MessageRecorder messages;
    // No dialog is expected. The answerer closes one that opens anyway, so that the test fails on
    // the count instead of hanging.
    ModalAnswerer answer([](QDialog *d) { d->close(); });
    const int status = Main();
    // Joined before the first assertion that can leave the test: destroying a thread that is still
    // joinable ends the whole process.
    maintenance.join();
    // The display is a local object, so the database layer must let go of it before the test ends.
    db::setWaitDisplay(nullptr);
    EXPECT_NE(status, 0) << "a start that refused its database ended as a success";
    EXPECT_EQ(answer.count(), 0) << "a window opened on the older file";
    EXPECT_TRUE(messages.saw(db::notUpToDateText(db::gaveUpText()), "資料庫錯誤")) << messages.said();
    const db::WaitState *behind = lastShownOf(display.shown, db::WaitFor::Maintenance);
    ASSERT_NE(behind, nullptr) << "the wait behind the conversion was not shown";
    EXPECT_EQ(behind->tool, "資料轉檔");
    EXPECT_FALSE(shared().LoginOk);
    EXPECT_EQ(MainWindowInstance(), nullptr);
    // Still 0, so the start that was given up converted nothing.
    EXPECT_EQ(db::scalar("pragma user_version").toInt(), 0);
}

// An older program started while a newer one upgrades the database (its
// mark held and the writers' turn taken, the generation raised in its open
// transaction) waits for the upgrade, shown, and then refuses the database
// in the program's words, before its login: read before the upgrade
// committed, the database would have passed for its own until the clerk's
// first save.
TEST_F(StartupTest, AnOlderStartDuringAnUpgradeWaitsForItAndRefusesBeforeItsLogin)
{
    // The database has to exist at this program's own generation first, since the statement below
    // raises the value it finds there by one.
    useDataFolderDatabase(folder());
    // As a newer program's upgrade leaves it: a later generation (and on
    // the server another schema).
    const QString upgrade =
        db::currentEngine() == db::Engine::Server
            ? QStringLiteral("update marovel_schema set generation = generation + 1, mark = 1")
            : QStringLiteral("pragma application_id = %1").arg(db::scalar("pragma application_id").toInt() + 1);
    // giveUp is not set here, so the wait runs until the holder commits, and Main() then reads the
    // raised generation.
    RecordingDisplay display;
    db::setWaitDisplay(&display);
    // The third argument is the statement the holder runs inside its open transaction, so the
    // change stays unseen until the commit.
    std::thread newer = holdTheWritersTurn(3000, QStringLiteral("資料庫更新"), upgrade);
    MessageRecorder messages;
    ModalAnswerer answer([](QDialog *d) { d->close(); });
    const int status = Main();
    newer.join();
    db::setWaitDisplay(nullptr);
    EXPECT_EQ(answer.count(), 0) << "the login opened on a newer program's database";
    // Exactly one message: the refusal must not be followed by a second error.
    ASSERT_EQ(messages.shown().size(), 1u) << messages.said();
    EXPECT_TRUE(messages.saw(db::newerProgramText(), "資料庫錯誤")) << messages.said();
    EXPECT_NE(status, 0);
    // The start may show several wait states; one is enough if it names the tool and is marked as
    // a wait of the start and not as an upgrade of its own.
    const bool waited = std::any_of(display.shown.begin(), display.shown.end(), [](const db::WaitState &w) {
        return w.what == db::WaitFor::Maintenance && w.tool == QStringLiteral("資料庫更新") && w.start && !w.upgrade;
    });
    EXPECT_TRUE(waited) << "the wait for the upgrade was not shown as the start's";
    EXPECT_FALSE(shared().LoginOk);
    EXPECT_EQ(MainWindowInstance(), nullptr);
}
