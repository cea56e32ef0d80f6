/*
 * Drives the main window with real clicks, hovers and menu triggers, mostly with fake work forms
 * behind the tiles. The group levels decide which category buttons and menus are enabled, and the
 * detail strings decide at the click whether a tile or menu item opens its form. Rights are
 * usually put straight into the shared values before the window is built; the upgrade test takes
 * them from a database through CheckLogin. Refusals and questions are caught by a message
 * recorder, and the work form registry tells which forms exist. Registry and shared values are
 * global, so the fixture resets both around each test.
 */
#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

#include "core/about_form.h"
#include "core/login_form.h"
#include "core/main_form.h"
#include "core/passwords.h"
#include "core/permissions.h"
#include "core/shared_values.h"
#include "core/startup.h"
#include "core/text_helpers.h"
#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "tests/support/support.h"

namespace {

// A work form that asks before it closes, as the record forms do.
class FakeForm : public QWidget {
public:
    // Counts constructions, not living forms, so it also reveals a form that was built and thrown
    // away again. SetUp puts it back to zero.
    static inline int created = 0;
    FakeForm() { ++created; resize(200, 100); }

protected:
    void closeEvent(QCloseEvent *e) override
    {
        // Since the question goes through MsgBox, a recorder sees it. That is how the tests on
        // leaving can tell whether a work form was asked to close.
        if (MsgBox("close fake?", vbYesNo | vbQuestion) != vbYes)
            e->ignore();
    }
};

// Only the five names registered in SetUp have a form behind them. Tiles for other forms are
// disabled, so a test that needs more must register them before it opens the window.
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        resetWorkFormRegistry();
        FakeForm::created = 0;
        for (const char *name : {"frm訂單作業系統", "frm送貨作業系統", "frm大宗郵件", "frm客戶管理系統",
                                 "frm公司基本資料"})
            registerWorkForm(QString::fromUtf8(name), [] { return new FakeForm; });
    }
    void TearDown() override
    {
        resetWorkFormRegistry();
        resetSharedValues();
    }

    // Logs in with the given levels and strings and shows the window.
    std::unique_ptr<frm主畫面> open(const QString &levels, const QStringList &details)
    {
        shared().CurrentUser = "amy";
        for (int g = 0; g < kPermissionGroupCount; ++g) {
            // Group g takes character g, and past the end mid() gives an empty string: "12" would
            // set the first two groups and leave the other eight without a level.
            shared().GroupLevels[size_t(g)] = levels.mid(g, 1);
            shared().DetailRights[size_t(g)] = details.value(g);
        }
        // The caller owns the window and has to keep the pointer for as long as it uses tiles or
        // panels, which go with the window.
        auto w = std::make_unique<frm主畫面>();
        w->show();
        QApplication::processEvents();
        return w;
    }

    void click(QWidget *w)
    {
        // A failed ASSERT here leaves only this helper; the calling test goes on. The check keeps
        // a missing tile from being dereferenced in the next line.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
};

} // namespace

TEST_F(MainFormTest, EveryPanelHoldsItsTilesInTheirSlots)
{
    auto w = open("1111111111", {});
    const char *panels[] = {"Pic訂單作業", "Pic應收管理", "Pic產品管理", "pic基本資料",
                            "Pic採購作業", "Pic應付管理", "Pic電子發票", "Pic其他作業"};
    // Goes with panels by index and counts the tiles that do work. Each panel has one more, for
    // leaving it: 45 work tiles and 8 leave tiles make the 53 checked below.
    const int workTiles[] = {7, 6, 4, 5, 5, 6, 5, 7};
    for (int i = 0; i < 8; ++i) {
        QWidget *p = w->panel(QString::fromUtf8(panels[i]));
        ASSERT_NE(p, nullptr) << panels[i];
        const auto tiles = p->findChildren<ImageTile *>();
        EXPECT_EQ(int(tiles.size()), workTiles[i] + 1) << panels[i];
    }
    EXPECT_EQ(mainWindowTiles().size(), 53u);
    ImageTile *vendorMail = w->tile("img大宗郵件1");
    ASSERT_NE(vendorMail, nullptr);
    EXPECT_EQ(vendorMail->text(), "大宗郵件明細");
    EXPECT_EQ(w->tile("img應付管理離開1")->text(), "離開");
    EXPECT_EQ(w->windowTitle(), "Marovel");
}

TEST_F(MainFormTest, CategoryButtonsAndMaintenanceMenuFollowTheLevels)
{
    // 訂單作業 "1", 應收帳款 "2", 產品管理 "0", 基本資料 "", 採購作業 "3",
    // 應付帳款 "Y", 報價作業 "1", 電子發票 "2", 其他作業 "1", 維護 "0".
    auto w = open("120 3Y1210", {});
    // Only "1" and "2" enable a category; "0", "3", "Y" and the blank at the fourth place do not.
    EXPECT_TRUE(w->cmd訂單作業->isEnabled());
    EXPECT_TRUE(w->cmd應收管理->isEnabled());
    EXPECT_FALSE(w->cmd產品管理->isEnabled());
    EXPECT_FALSE(w->cmd基本資料->isEnabled());
    EXPECT_FALSE(w->cmd採購作業->isEnabled());
    EXPECT_FALSE(w->cmd應付管理->isEnabled());
    EXPECT_TRUE(w->cmd電子發票->isEnabled());
    EXPECT_TRUE(w->cmd其他作業->isEnabled());
    EXPECT_FALSE(w->m維護->menuAction()->isEnabled());
    // Leaving, help and the about box depend on no level and stay available even to a user without
    // any rights.
    EXPECT_TRUE(w->m離開->isEnabled());
    EXPECT_TRUE(w->m說明->menuAction()->isEnabled());
    EXPECT_TRUE(w->m關於系統->isEnabled());

    // open() overwrites the shared values, so the first window has to be checked completely before
    // this one is built. Only the last character matters here: "2" enables 維護.
    auto admin = open("1111111112", {});
    EXPECT_TRUE(admin->m維護->menuAction()->isEnabled());
}

TEST_F(MainFormTest, TilesAreRefusedByTheDetailStringWithTheMessage)
{
    auto w = open("1111111111", {"0000000", "", "", "", "", "11111"});
    // The category has to be opened first, as the tiles sit on its panel and are not on the screen
    // before.
    click(w->cmd訂單作業);
    EXPECT_EQ(w->visiblePanel(), w->Pic訂單作業);
    {
        MessageRecorder messages;
        click(w->tile("img訂單作業系統1"));
        click(w->tile("img送貨作業系統1"));
        EXPECT_EQ(messages.shown().size(), 2u);
        EXPECT_TRUE(messages.saw("你的權限無法使用該項功能!", "訊息"));
    }
    // The refusal comes before the form is built, not after building and hiding it.
    EXPECT_EQ(FakeForm::created, 0);

    // Level "1" but an empty string: still refused.
    click(w->tile("img訂單作業離開1"));
    EXPECT_EQ(w->visiblePanel(), w->Pic主畫面);
    click(w->cmd基本資料);
    {
        MessageRecorder messages;
        click(w->tile("img客戶管理系統1"));
        EXPECT_TRUE(messages.saw("你的權限無法使用該項功能!", "訊息"));
    }
    EXPECT_EQ(FakeForm::created, 0);

    // A five-character 應付帳款 string does not reach the vendor bulk mail
    // at position 6; a sixth "1" does.
    click(w->cmd應付管理);
    {
        MessageRecorder messages;
        click(w->tile("img大宗郵件1"));
        EXPECT_TRUE(messages.saw("你的權限無法使用該項功能!", "訊息"));
    }
    EXPECT_EQ(existingWorkForm("frm大宗郵件"), nullptr);
    // Changed while the window is open: the tile reads the shared string at the moment of the
    // click, not when the window is made.
    shared().DetailRights[grp應付帳款] = "000001";
    click(w->tile("img大宗郵件1"));
    QWidget *mail = existingWorkForm("frm大宗郵件");
    ASSERT_NE(mail, nullptr);
    EXPECT_TRUE(mail->isVisible());
    // Checked because the window must be usable again once the form is up.
    EXPECT_TRUE(w->isEnabled());
}

namespace {

// The shop's database as the program of generation 0 made it, chosen for
// the life of the object: a file of its own, or a database of its own on
// the server the tests run on.
class ShopOfTheFirstGeneration {
public:
    // The choice in force is remembered before anything is switched, so that the destructor can
    // put it back for the tests that follow.
    ShopOfTheFirstGeneration() : m_previous(db::currentDatabase())
    {
        const auto kept = [](const char *name) {
            QFile f(fixtureFile(QStringLiteral("server-schema/") + QString::fromUtf8(name)));
            // EXPECT rather than ASSERT: a fatal assertion returns without a value, which neither
            // this lambda nor a constructor allows.
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
            return QString::fromUtf8(f.readAll());
        };
        if (onServer()) {
            m_server = std::make_unique<ServerDatabase>(m_folder.path());
            db::ensureServerDatabase(kept("generation-0.sql"), kept("generation-0.server.sql"), 0);
        } else {
            // The file is made with the old schema and marked as generation 0 before it is chosen,
            // so nothing reaches it through the current database earlier.
            db::ensureDatabase(file(), kept("generation-0.sql"), 0);
            db::setDatabaseFile(file());
        }
    }
    ~ShopOfTheFirstGeneration()
    {
        // Released by hand because members are destroyed only after this body has run, which would
        // be after the previous database has been chosen again.
        m_server.reset();
        db::useDatabase(m_previous);
    }
    // Started with this build.
    void upgrade()
    {
        // Called without a schema, both functions bring the database to the one built into this
        // program, the same step a normal start takes.
        if (onServer())
            db::ensureServerDatabase();
        else
            db::ensureDatabase(file());
    }

private:
    QString file() const { return m_folder.filePath(QStringLiteral("Marovel.db")); }
    // Declared before m_server, so it is destroyed after it: the folder whose path the server
    // database was given still exists while that one is being released.
    QTemporaryDir m_folder;
    db::DatabaseChoice m_previous;
    std::unique_ptr<ServerDatabase> m_server;
};

} // namespace

// Users the editor stored with five 應付帳款 places, before it had the
// sixth box, reached the vendor 大宗郵件 at that sixth place: upgraded, a
// clerk of five places keeps it through the window's gate, and only a
// string of exactly five places is widened.
TEST_F(MainFormTest, AnUpgradeLeavesAClerkOfFivePayablePlacesTheVendorBulkMail)
{
    ShopOfTheFirstGeneration shop;
    // Strings of five, six, four and seven places. Only the first has the length that calls for
    // widening; the others stand on either side of it.
    const QString rights[] = {"10000", "000000", "1111", "0000000"};
    const QString users[] = {"amy", "bob", "cy", "dee"};
    for (int i = 0; i < 4; ++i) {
        insertRow("使用者資料", {"使用者", "密碼", "管理者", "應付帳款權限"}, {users[i], HashPassword("pw"), "N", "1"});
        insertRow("使用者資料明細", {"使用者", "應付帳款", "應付帳款細部"}, {users[i], "1", rights[i]});
    }
    shop.upgrade();
    // amy's "10000" gains a sixth place holding "1". bob already has six places, so his "0" there
    // is a refusal somebody stored and must stay one.
    EXPECT_EQ(joinedRows("select 使用者, ':', 應付帳款細部 from 使用者資料明細 order by 使用者", {}, " ").toStdString(),
              "amy:100001 bob:000000 cy:1111 dee:0000000");

    for (const char *user : {"amy", "bob"}) {
        SCOPED_TRACE(user);
        // Each user logs in from a clean state, so the rights the window tests are the upgraded
        // ones read from the tables, not left over from the user before.
        resetSharedValues();
        ASSERT_EQ(CheckLogin(QString::fromUtf8(user), "pw"), kLoginOk);
        frm主畫面 w;
        w.show();
        click(w.cmd應付管理);
        MessageRecorder messages;
        click(w.tile("img大宗郵件1"));
        const bool granted = QString::fromUtf8(user) == "amy";
        QWidget *mail = existingWorkForm("frm大宗郵件");
        EXPECT_EQ(mail != nullptr && mail->isVisible(), granted);
        EXPECT_EQ(messages.saw("你的權限無法使用該項功能!", "訊息"), !granted);
        // Without this, amy's form would still exist in bob's round and look as if he had been let
        // in.
        destroyWorkForms();
    }
}

// Every tile and 維護 item against the detail strings, through the window:
// only "1" at its own place opens, whatever the other places and groups hold.
TEST_F(MainFormTest, EveryTileAndMaintenanceItemOpensOnlyOnAOneAtItsPlace)
{
    struct Target {
        QString name;  // tile or menu item
        PermissionGroup group;
        int position;
        QString form;
    };
    std::vector<Target> targets;
    // Tiles without a form are the ones that leave a panel; they test no right and are passed
    // over. A tile's slot on its panel is also its place in the group's detail string.
    for (const TileInfo &t : mainWindowTiles())
        if (t.form)
            targets.push_back({QString::fromUtf8(t.tile), t.group, t.slot, QString::fromUtf8(t.form)});
    const char *const menuForms[3] = {"frm公司基本資料", "frm系統維護作業", "frm系統權限管理"};
    for (int i = 0; i < 3; ++i)
        targets.push_back({QStringLiteral("m維護 %1").arg(i + 1), grp維護, i + 1, QString::fromUtf8(menuForms[i])});
    // Has to happen before the window is opened. An item whose form is unknown is disabled, and a
    // disabled item would give neither a form nor a message.
    for (const Target &t : targets)
        registerWorkForm(t.form, [] { return new FakeForm; });
    auto w = open("1111111111", {});
    QAction *items[3] = {w->m公司資料設定, w->m系統維護設定, w->m系統權限管理};

    enum Fill { OtherPlacesZero, OtherPlacesOne, Empty, TooShort, Administrator };
    const struct Case {
        const char *name;
        Fill fill;
        QChar at;
        bool opens;
    } cases[] = {
        {"1", OtherPlacesZero, '1', true},  {"0", OtherPlacesOne, '0', false},
        {"2", OtherPlacesOne, '2', false},  {"x", OtherPlacesOne, 'x', false},
        {"Y", OtherPlacesOne, 'Y', false},  {"empty", Empty, {}, false},
        {"too short", TooShort, {}, false}, {"administrator", Administrator, {}, true},
    };
    for (const Target &t : targets) {
        for (const Case &c : cases) {
            SCOPED_TRACE(t.name.toStdString() + " / " + c.name);
            // A refusal must not come from another group: the others grant
            // everything when this one must refuse, nothing when it must open.
            shared().DetailRights.fill(c.opens && c.fill != Administrator ? QString() : AdministratorRights());
            QString rights;
            switch (c.fill) {
            case OtherPlacesZero:
            case OtherPlacesOne:
                // For place 3, the case "1" gives "00100000" and the case "2" gives "11211111".
                // The string has eight places, so a target beyond the eighth would need a longer
                // one.
                rights = QString(8, QLatin1Char(c.fill == OtherPlacesZero ? '0' : '1'));
                rights[t.position - 1] = c.at;
                break;
            case Empty:
                break;
            case TooShort:
                // Ones up to just before the place: "11" for place 3, and an empty string for
                // place 1. A missing character must refuse like a "0".
                rights = QString(t.position - 1, QLatin1Char('1'));
                break;
            case Administrator:
                rights = AdministratorRights();
                break;
            }
            // Set after the fill above, which covers all groups including this one.
            shared().DetailRights[size_t(t.group)] = rights;

            MessageRecorder messages;
            if (t.group == grp維護) {
                items[t.position - 1]->trigger();
            } else {
                ImageTile *tile = w->tile(t.name);
                ASSERT_NE(tile, nullptr);
                // Shows the panel directly, without its category button, so that the tile is on
                // the screen to be clicked. The button has tests of its own.
                w->ShowPanel(tile->parentWidget());
                ASSERT_TRUE(tile->isEnabled());
                click(tile);
            }
            QWidget *form = existingWorkForm(t.form);
            EXPECT_EQ(form != nullptr && form->isVisible(), c.opens);
            EXPECT_EQ(messages.saw("你的權限無法使用該項功能!", "訊息"), !c.opens);
            // One refusal, one message: saw() alone would also be content with the same message
            // shown twice.
            EXPECT_EQ(messages.shown().size(), c.opens ? 0u : 1u);
            EXPECT_TRUE(w->isEnabled());
            // The next case must start with no form, or one opened by "1" would still be found
            // when "0" is tried.
            destroyWorkForms();
        }
    }
}

TEST_F(MainFormTest, AnOpenFormIsBroughtToTheFrontNotOpenedTwice)
{
    auto w = open("1111111111", {"11"});
    click(w->cmd訂單作業);
    click(w->tile("img訂單作業系統1"));
    QWidget *first = existingWorkForm("frm訂單作業系統");
    ASSERT_NE(first, nullptr);
    click(w->tile("img訂單作業系統1"));
    // The same pointer after a second click: the form was found again, not replaced. The count of
    // 2 below is one for each of the two names.
    EXPECT_EQ(existingWorkForm("frm訂單作業系統"), first);
    click(w->tile("img送貨作業系統1"));
    EXPECT_EQ(FakeForm::created, 2);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(existingWorkForm("frm送貨作業系統")->isVisible());

    // A tile whose form is not in the program yet cannot be clicked.
    EXPECT_FALSE(w->tile("img訂單明細表1")->isEnabled());
    // A leave tile has no form either, but it must stay enabled, or the user could not get back
    // from the panel.
    EXPECT_TRUE(w->tile("img訂單作業離開1")->isEnabled());
}

TEST_F(MainFormTest, OnlyTheLastHoveredTileKeepsTheBorder)
{
    auto w = open("1111111111", {});
    click(w->cmd訂單作業);
    ImageTile *a = w->tile("img訂單作業系統1");
    ImageTile *b = w->tile("img送貨作業系統1");
    // The border is moved by entering another tile, not removed by leaving one, so at most one
    // tile carries it and the last one keeps it.
    QTest::mouseMove(a, a->rect().center());
    EXPECT_EQ(a->frameShape(), QFrame::Box);
    QTest::mouseMove(b, b->rect().center());
    EXPECT_EQ(a->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(b->frameShape(), QFrame::Box);
    // Off the tile onto the panel's background: the border stays.
    QTest::mouseMove(w->Pic訂單作業, QPoint(5, 5));
    EXPECT_EQ(b->frameShape(), QFrame::Box);
    // isVisibleTo() asks whether the picture would show if its panel did. isVisible() would be
    // false here simply because another panel is in front.
    EXPECT_TRUE(w->Image2->isVisibleTo(w->Pic主畫面));
}

TEST_F(MainFormTest, HoveringTilesLeavesTheStatusBarAsItWas)
{
    auto w = open("1111111111", {});
    struct Look {
        QString text;
        QFrame::Shape shape;
        QFrame::Shadow shadow;
        bool visible;
        QString styleSheet;
        QColor textColour;
        // The defaulted comparison covers each member, so a field added to Look is compared
        // without further work.
        bool operator==(const Look &) const = default;
    };
    auto looks = [&] {
        std::vector<Look> all;
        for (int i = 1; i <= 7; ++i) {
            QLabel *p = w->statusPanel(i);
            all.push_back({p->text(), p->frameShape(), p->frameShadow(), p->isVisible(), p->styleSheet(),
                           p->palette().color(QPalette::WindowText)});
        }
        return all;
    };
    const std::vector<Look> before = looks();
    // Index 1 is status panel 2, as the panels count from 1. Both checks make sure the first
    // snapshot holds real content and not seven blank labels.
    ASSERT_EQ(before[1].text, "amy");
    ASSERT_EQ(before[1].shape, QFrame::Panel);

    click(w->cmd訂單作業);
    for (const char *name : {"img訂單作業系統1", "img送貨作業系統1", "img訂單作業離開1"}) {
        ImageTile *t = w->tile(name);
        // Enter and leave are sent directly as well as through mouse moves, so the hover code runs
        // even where moving the pointer produces no such events.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(t, &enter);
        QTest::mouseMove(t, t->rect().center());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(t, &leave);
        QTest::mouseMove(w->Pic訂單作業, QPoint(5, 5));
        QApplication::processEvents();
    }
    // Proves that the hovering took effect; otherwise an unchanged status bar would say nothing.
    EXPECT_EQ(w->tile("img訂單作業離開1")->frameShape(), QFrame::Box);
    const std::vector<Look> after = looks();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(after[i] == before[i]) << "status panel " << i + 1 << " now reads \""
                                           << after[i].text.toStdString() << "\"";
}

TEST_F(MainFormTest, StatusBarShowsUserComputerAndVersion)
{
    auto w = open("1111111111", {});
    EXPECT_EQ(w->statusPanel(1)->text(), "使用者名稱");
    EXPECT_EQ(w->statusPanel(2)->text(), "amy");
    EXPECT_EQ(w->statusPanel(3)->text(), "電腦名稱");
    EXPECT_EQ(w->statusPanel(4)->text(), ComputerName());
    EXPECT_EQ(w->statusPanel(5)->text(), "Marovel  v" + VersionNumber() + "  ");
    // Asked when the window first shows, not while it is built before the login.
    EXPECT_EQ(w->statusPanel(5)->toolTip(), db::databaseDisplayText());
    EXPECT_EQ(w->statusPanel(6)->text(), "系統日期");
    // The date changes from day to day, so only its presence is checked.
    EXPECT_FALSE(w->statusPanel(7)->text().isEmpty());
    EXPECT_EQ(VersionNumber(109, 4, 24), "109.4.24");
    EXPECT_EQ(VersionNumber(1, 2, 0), "1.2.0");
    // The project's version, stated once in CMakeLists.txt.
    EXPECT_EQ(VersionNumber(), MAROVEL_PROJECT_VERSION);
}

TEST_F(MainFormTest, AboutBoxOpensModallyWithoutAnyRight)
{
    auto w = open("0000000000", {});
    QString version;
    // Set up before the trigger, because trigger() does not return while the box is open; this
    // function runs in the meantime and has to close it.
    ModalAnswerer answer([&](QDialog *d) {
        auto *box = dynamic_cast<frm關於系統 *>(d);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "關於本系統");
        version = box->lbl版本號碼->text();
        EXPECT_FALSE(w->isEnabled());
        // The box shows the normal pointer, not the wait pointer of the opening.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        box->cmdOK->click();
    });
    w->m關於系統->trigger();
    // If the function had never run, its checks would have been skipped silently. The count rules
    // that out.
    EXPECT_EQ(answer.count(), 1);
    EXPECT_EQ(version, VersionNumber());
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(MainFormTest, MaintenanceItemsTestTheirPositions)
{
    // The last string belongs to 維護: "011" refuses the first item and grants the other two places.
    auto w = open("1111111112", {"", "", "", "", "", "", "", "", "", "011"});
    MessageRecorder messages;
    w->m公司資料設定->trigger();
    EXPECT_TRUE(messages.saw("你的權限無法使用該項功能!", "訊息"));
    EXPECT_EQ(existingWorkForm("frm公司基本資料"), nullptr);
    // Forms not in the program yet are not offered.
    EXPECT_FALSE(w->m系統權限管理->isEnabled());

    // A single character is enough for the first item, and the open window follows the change at
    // the next trigger.
    shared().DetailRights[grp維護] = "1";
    messages.clear();
    w->m公司資料設定->trigger();
    EXPECT_TRUE(messages.shown().empty());
    ASSERT_NE(existingWorkForm("frm公司基本資料"), nullptr);
}

TEST_F(MainFormTest, LeavingThroughTheMenuEndsWithoutOtherFormsAsking)
{
    auto w = open("1111111111", {"1"});
    click(w->cmd訂單作業);
    click(w->tile("img訂單作業系統1"));
    QWidget *form = existingWorkForm("frm訂單作業系統");
    ASSERT_NE(form, nullptr);

    int ended = 0;
    // Replaces the real end of the program with a counter, so that the test run survives it. The
    // handler before it is put back at the end of the test.
    EndProgramHandler previous = setEndProgramHandler([&] { ++ended; });
    {
        MessageRecorder messages;
        messages.answer(vbNo);
        w->m離開->trigger();
        EXPECT_TRUE(messages.saw("確定離開系統嗎?", ""));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(ended, 0);
    }
    {
        MessageRecorder messages;
        w->m離開->trigger();
        EXPECT_EQ(messages.shown().size(), 1u);  // the form's own question never came
        EXPECT_FALSE(w->isVisible());
        // The work form is gone as well, although its closeEvent would have asked first. Leaving
        // through the menu goes past that question.
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(ended, 1);
    }
    setEndProgramHandler(previous);
}

TEST_F(MainFormTest, ClosingThroughTheFrameAsksAndLeavesOtherFormsOpen)
{
    auto w = open("1111111111", {"1"});
    click(w->cmd訂單作業);
    click(w->tile("img訂單作業系統1"));
    QWidget *form = existingWorkForm("frm訂單作業系統");
    ASSERT_NE(form, nullptr);
    {
        MessageRecorder messages;
        messages.answer(vbNo);
        w->close();
        // This question ends with a full-width question mark, while the one from the menu ends
        // with a plain one. The two ways out have separate texts, and the checks depend on the
        // difference.
        EXPECT_TRUE(messages.saw("確定離開系統嗎？", ""));
        EXPECT_TRUE(w->isVisible());
    }
    {
        MessageRecorder messages;
        w->close();
        EXPECT_EQ(messages.shown().size(), 1u);
        EXPECT_FALSE(w->isVisible());
        // Unlike leaving through the menu, closing the frame takes away only the main window. The
        // single message shows that the work form was not even asked.
        EXPECT_TRUE(form->isVisible());
    }
}
