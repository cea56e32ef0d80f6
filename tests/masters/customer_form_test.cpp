// What the customer form adds to the record form: its query options, the
// quick search, the Enter defaults, the salesman look-up with the employee
// picker, printing, and its registration.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "core/control_locks.h"
#include "core/main_form.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "masters/customer_form.h"
#include "platform/db/db.h"
#include "platform/db/lost_connection.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"
#include "core/unsettled_write.h"
#include "tests/support/commit_cut.h"
#include "tests/support/held_turn.h"
#include "tests/support/support.h"
#include "tests/support/tcp_proxy.h"
#include "tests/support/wait_recorder.h"

namespace {

// Drives the customer form as a user would, with typing, toolbar clicks and function keys, against
// three customers and one employee, then compares the controls, the messages and the stored rows.
// Tests of the form set up a MessageRecorder first, so message boxes are answered and kept, then
// create the form and pass it to open(), which loads the newest customer. The later tests put a
// lock or a cut server line between the form and its database, and check what it shows meanwhile
// and whether it can still save afterwards. Changes to the message handler, wait display or
// database choice must be put back before the next test.
class CustomerForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        // Pins today, because a new customer's date is filled in from it: 2024-05-03 becomes
        // 1130503.
        setTodayForTests(QDate(2024, 5, 3));
        // The rows overlap on purpose. A01 and C03 share the short name 大同 and 中山 in the address,
        // so only the phone or the code tells them apart, and C03 has the greatest code, which the
        // form opens on.
        const QStringList cols{QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱"), QStringLiteral("客戶全銜"),
                               QStringLiteral("電話1"),    QStringLiteral("統一編號"), QStringLiteral("通訊地址"),
                               QStringLiteral("結帳日")};
        insertRow(QStringLiteral("客戶資料"), cols,
                  {"A01", "大同", "大同有限公司", "02-1234", "11112222", "台北市中山路", "5"});
        insertRow(QStringLiteral("客戶資料"), cols,
                  {"B02", "新光", "新光有限公司", "07-5555", "33334444", "高雄市", "15"});
        insertRow(QStringLiteral("客戶資料"), cols,
                  {"C03", "大同", "大同二廠", "04-9999", "55556666", "台中市中山路", "31"});
        insertRow(QStringLiteral("員工資料"), {QStringLiteral("員工代號"), QStringLiteral("員工姓名")},
                  {QStringLiteral("E01"), QStringLiteral("王小明")});
    }
    void TearDown() override
    {
        // Passes a null date in place of the pinned one and resets the shared values, so the next
        // test does not start from what this one left.
        setTodayForTests(QDate());
        resetSharedValues();
    }
    void open(frm客戶管理系統 &f)
    {
        // The form is shown first and FirstActivation is then called by hand, so loading the first
        // record does not depend on when the window system activates the window.
        showActive(&f);
        f.FirstActivation();
    }
    static QStringList listed(frm客戶管理系統 &f)
    {
        QStringList codes;
        // Column 7 holds the customer code. It has width zero, so the user does not see it, but
        // its text can be read like that of the other columns.
        for (int r = 0; r < f.MSHFlexGrid1->rowCount(); ++r)
            codes << f.MSHFlexGrid1->text(r, 7);
        return codes;
    }

    // A member of the fixture, so it is constructed before SetUp inserts its rows and destroyed
    // after the forms of the test body are gone.
    TempDataFolder data;
};

}  // namespace

TEST_F(CustomerForm, OpensOnTheNewestAndQueriesByEachOfTheSixOptions)
{
    MessageRecorder msgs;
    frm客戶管理系統 f;
    open(f);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("客戶管理系統"));
    EXPECT_EQ(f.txt客戶代號->text(), QStringLiteral("C03"));

    f.ToolbarClick(QStringLiteral("search"));
    // The toolbar's search lists all customers before any condition is chosen.
    EXPECT_EQ(listed(f), (QStringList{"A01", "B02", "C03"}));
    EXPECT_EQ(f.MSHFlexGrid1->heading(3), QStringLiteral("聯絡電話"));
    EXPECT_EQ(f.MSHFlexGrid1->columnWidthTwips(7), 0);

    struct Case {
        int option;
        const char *label;
        const char *text;
        QStringList codes;
    };
    // The options look for the text anywhere in the field: 5 finds the closing days 5 and 15 but
    // not 31, and 555 finds 07-5555.
    const Case cases[] = {
        {0, "客戶代號:", "0", {"A01", "B02", "C03"}}, {1, "客戶簡稱:", "大同", {"A01", "C03"}},
        {2, "聯絡電話:", "555", {"B02"}},             {3, "統一編號:", "3333", {"B02"}},
        {4, "通訊地址:", "中山", {"A01", "C03"}},      {5, "結 帳 日:", "5", {"A01", "B02"}},
    };
    for (const Case &c : cases) {
        f.scmd查詢條件->click();
        // Choosing an option changes the label and empties the search box, so the text has to be
        // set after the click.
        f.sopt查詢條件[size_t(c.option)]->click();
        EXPECT_EQ(f.lbl查詢名稱->text(), QString::fromUtf8(c.label));
        EXPECT_TRUE(f.txt查詢內容->text().isEmpty());
        f.txt查詢內容->setText(QString::fromUtf8(c.text));
        f.scmd確定->click();
        EXPECT_EQ(listed(f), c.codes) << c.option;
        // With the list read to its end, the panel shows the plain number of rows.
        EXPECT_EQ(f.statusPanel(2)->text(), QString::number(c.codes.size()));
    }
    EXPECT_TRUE(msgs.shown().empty());
}

TEST_F(CustomerForm, QuickSearchOpensAnExactMatchOrFallsBackToTheList)
{
    MessageRecorder msgs;
    frm客戶管理系統 f;
    open(f);

    pressEnter(f.txt簡稱);
    EXPECT_TRUE(msgs.saw(QStringLiteral("請輸入欲查詢資料!"), QStringLiteral("訊息")));

    // 大同 alone fits A01 and C03; the phone 04-9999 belongs to C03, so that record opens for
    // editing and not the first one of that name.
    typeText(f.txt簡稱, QStringLiteral("大同"));
    f.txt電話->setText(QStringLiteral("04-9999"));
    pressEnter(f.txt電話);
    EXPECT_EQ(f.ModeWord, kModeEdit);
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("C03"));
    EXPECT_TRUE(f.txt簡稱->text().isEmpty());  // showing a record empties the boxes

    // No exact phone: the list by 聯絡電話 containing it.
    f.txt電話->setText(QStringLiteral("1234"));
    f.scmd電話查詢->click();
    EXPECT_EQ(f.ModeWord, kModeQuery);
    EXPECT_EQ(f.panels->currentWidget(), f.pic查詢明細表);
    EXPECT_EQ(f.queryOption(), 2);
    EXPECT_EQ(listed(f), QStringList{"A01"});
    EXPECT_FALSE(f.Toolbar1->isButtonEnabled(QStringLiteral("save")));

    // Both given, no exact match: the short name wins.
    f.ToolbarClick(QStringLiteral("edit"));
    // The two texts point to different customers, 新 to B02 and 02 to A01, so the listed code tells
    // which of them was used.
    f.txt簡稱->setText(QStringLiteral("新"));
    f.txt電話->setText(QStringLiteral("02"));
    f.scmd簡稱查詢->click();
    EXPECT_EQ(f.queryOption(), 1);
    EXPECT_EQ(f.txt查詢內容->text(), QStringLiteral("新"));
    EXPECT_EQ(listed(f), QStringList{"B02"});
    // The edit key was pressed on the list, which is never gone back to, and
    // the quick searches are no toolbar clicks.
    EXPECT_TRUE(f.PreviousModeWord.isEmpty());
}

TEST_F(CustomerForm, EnterFillsTheFullNameAndTheFirstDeliveryAddress)
{
    MessageRecorder msgs;
    frm客戶管理系統 f;
    open(f);
    f.ToolbarClick(QStringLiteral("add"));
    // The proposal goes on from the greatest stored code, C03.
    EXPECT_EQ(f.txt客戶代號->text(), QStringLiteral("C04"));
    EXPECT_EQ(f.txt建檔日期->text(), QStringLiteral("1130503"));
    EXPECT_EQ(f.txt發票稅率->text(), QStringLiteral("5"));
    EXPECT_EQ(f.txt結帳日->text(), QStringLiteral("31"));

    f.txt客戶簡稱->setText(QStringLiteral("永豐"));
    // A full name of spaces counts as empty, so Enter on the short name fills it with the short
    // name and 有限公司.
    f.txt客戶全銜->setText(QStringLiteral("   "));
    pressEnter(f.txt客戶簡稱);
    EXPECT_EQ(f.txt客戶全銜->text(), QStringLiteral("永豐有限公司"));
    EXPECT_EQ(QApplication::focusWidget(), f.txt建檔日期);  // Enter moves on as Tab
    // The full name is no longer empty, so a second Enter with another short name must leave it
    // alone.
    f.txt客戶簡稱->setText(QStringLiteral("別名"));
    pressEnter(f.txt客戶簡稱);
    EXPECT_EQ(f.txt客戶全銜->text(), QStringLiteral("永豐有限公司"));

    f.txt通訊地址->setText(QStringLiteral("新竹市"));
    pressEnter(f.txt通訊地址);
    EXPECT_EQ(f.txt送貨地址1->text(), QStringLiteral("新竹市"));
    // The same rule for the address: the first delivery address was filled by the Enter before,
    // and a later change of the mailing address does not overwrite it.
    f.txt通訊地址->setText(QStringLiteral("桃園市"));
    pressEnter(f.txt通訊地址);
    EXPECT_EQ(f.txt送貨地址1->text(), QStringLiteral("新竹市"));
}

TEST_F(CustomerForm, ANewCustomerBroughtBackFromTheListIsSavedAsNewAndTheShownOneKeepsItsCode)
{
    MessageRecorder msgs;
    msgs.setFallback(vbYes);
    frm客戶管理系統 f;
    open(f);
    // An order that belongs to C03. Together with the name read next it shows whether saving the
    // new customer touched the one that was on the screen before.
    insertRow(QStringLiteral("訂單資料"), {QStringLiteral("工單單號"), QStringLiteral("客戶代號")},
              {QStringLiteral("W1"), QStringLiteral("C03")});
    const QString c03 = db::scalar(QStringLiteral("select 客戶簡稱 from 客戶資料 where 客戶代號 = 'C03'")).toString();
    // 修改 on C03, add (proposal C04), F2, back: the new record in 新增.
    f.ToolbarClick(QStringLiteral("add"));
    f.txt客戶簡稱->setFocus();
    QTest::keyClick(f.txt客戶簡稱, Qt::Key_F2);
    ASSERT_EQ(f.ModeWord, kModeQuery);
    f.scmd回前畫面_查詢->click();
    // Coming back from the list has to restore the new mode along with the record. In edit mode
    // the save below could be taken for a change of C03's code to C04.
    ASSERT_EQ(f.ModeWord, kModeNew);
    EXPECT_EQ(f.txt客戶代號->text(), QStringLiteral("C04"));
    f.txt客戶簡稱->setText(QStringLiteral("永豐"));
    f.txt客戶全銜->setText(QStringLiteral("永豐行"));
    f.ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("資料儲存完畢!"))) << msgs.said();
    EXPECT_EQ(countRows(QStringLiteral("客戶資料"), QStringLiteral("客戶代號 = 'C04' and 客戶簡稱 = '永豐'")), 1);
    // C04 exists by now; C03 must still be there under its old name, with its order still pointing
    // to it.
    EXPECT_EQ(db::scalar(QStringLiteral("select 客戶簡稱 from 客戶資料 where 客戶代號 = 'C03'")).toString(), c03);
    EXPECT_EQ(countRows(QStringLiteral("訂單資料"), QStringLiteral("客戶代號 = 'C03'")), 1);
}

TEST_F(CustomerForm, ReloadOfACustomerDeletedElsewhereOnlyClearsTheBoxes)
{
    MessageRecorder msgs;
    frm客戶管理系統 f;
    open(f);
    // The form still shows C03, so the reload is the first to find the row gone.
    db::execute(QStringLiteral("delete from 客戶資料 where 客戶代號 = 'C03'"));
    msgs.answer(vbYes);
    f.ToolbarClick(QStringLiteral("reload"));
    ASSERT_EQ(msgs.shown().size(), 1u);  // the question only
    EXPECT_TRUE(f.txt客戶代號->text().isEmpty());
    // The boxes stay open for typing, but with no record behind them the save and delete buttons
    // are off.
    EXPECT_FALSE(IsLocked(f.txt客戶簡稱));
    EXPECT_FALSE(f.Toolbar1->isButtonEnabled(QStringLiteral("save")));
    EXPECT_FALSE(f.Toolbar1->isButtonEnabled(QStringLiteral("del")));
}

TEST_F(CustomerForm, SalesmanLookUpByCodeOrNameElseThePicker)
{
    MessageRecorder msgs;
    frm客戶管理系統 f;
    open(f);
    f.ToolbarClick(QStringLiteral("add"));

    // The box takes a name as well as a code: Enter finds the employee 王小明, replaces the text with
    // E01 and shows the name in the label.
    typeText(f.txt業務員代號, QStringLiteral("王小明"));
    pressEnter(f.txt業務員代號);
    EXPECT_EQ(f.txt業務員代號->text(), QStringLiteral("E01"));
    EXPECT_EQ(f.lbl業務員名稱->text(), QStringLiteral("王小明"));
    f.txt業務員代號->setText(QStringLiteral("E0"));
    EXPECT_TRUE(f.lbl業務員名稱->text().isEmpty());  // any change empties the name

    // No match: the employee picker, seeded; closed without a choice empties both.
    int pickers = 0;
    QString seed;
    // Called for the dialog that opens: notes the seed while the picker is up, then closes it as a
    // user who chooses nobody.
    ModalAnswerer answer([&](QDialog *d) {
        ++pickers;
        seed = shared().PickerSeed;
        d->reject();
    });
    // Fits no employee. The quote in it must neither break the look-up nor be lost on the way to
    // the picker.
    f.txt業務員代號->setText(QStringLiteral("X'9"));
    pressEnter(f.txt業務員代號);
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(seed, QStringLiteral("X'9"));
    EXPECT_TRUE(f.txt業務員代號->text().isEmpty());
    EXPECT_TRUE(f.lbl業務員名稱->text().isEmpty());

    // A code typed without a look-up is looked up by the save, and saved with its name.
    f.txt客戶簡稱->setText(QStringLiteral("永豐"));
    f.txt客戶全銜->setText(QStringLiteral("永豐行"));
    // No Enter follows, so the name has not been looked up when save is clicked; the stored row
    // must hold both parts all the same.
    typeText(f.txt業務員代號, QStringLiteral("E01"));
    f.ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("資料儲存完畢!"), QStringLiteral("資料儲存")));
    EXPECT_EQ(db::scalar(QStringLiteral("select 業務員代號 || '|' || 業務員名稱 from 客戶資料 where 客戶代號 = 'C04'"))
                  .toString(),
              QStringLiteral("E01|王小明"));
}

TEST_F(CustomerForm, PrintChecksTheSelectionAndTheCompanyRecord)
{
    MessageRecorder msgs;
    frm客戶管理系統 f;
    open(f);
    f.ToolbarClick(QStringLiteral("print"));
    // The range is offered from the customer on the screen to a text of z's that sorts after codes
    // such as C03.
    EXPECT_EQ(f.txt列印範圍[0]->text(), QStringLiteral("C03"));
    EXPECT_EQ(f.txt列印範圍[1]->text(), QStringLiteral("zzzzzzzzzz"));

    // Option 2 prints a range. Blank bounds select no customer, and the user is told so.
    f.sopt條件設定[2]->click();
    f.txt列印範圍[0]->setText(QStringLiteral("   "));
    f.txt列印範圍[1]->setText(QStringLiteral("   "));
    f.ssc列印->click();
    EXPECT_TRUE(msgs.saw(QStringLiteral("查無任何資料!"), QStringLiteral("訊息")));

    // No company record: "印表錯誤" before any report is shown.
    int shown = 0;
    // Counts the dialogs that open and closes each, so a preview cannot block the test and the
    // count shows whether one appeared.
    ModalAnswerer answer([&](QDialog *d) {
        ++shown;
        d->reject();
    });
    f.sopt條件設定[1]->click();
    f.ssc預覽列印->click();
    EXPECT_TRUE(msgs.saw(QStringLiteral("公司基本資料沒有任何資料!"), QStringLiteral("印表錯誤")));
    EXPECT_EQ(shown, 0);

    // The spaces around the name are there to be trimmed before it reaches the report heading.
    insertRow(QStringLiteral("公司基本資料"), {QStringLiteral("公司名稱")}, {QStringLiteral(" 好印標籤社 ")});
    f.sopt條件設定[0]->click();
    f.ssc預覽列印->click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(shared().ReportCompanyName, QStringLiteral("好印標籤社"));
    // Option 0 prints one customer: -8 takes the place of the lower bound and the code that of the
    // upper one, the same pair the bank list takes.
    EXPECT_EQ(shared().PrintFrom, QStringLiteral("-8"));
    EXPECT_EQ(shared().PrintTo, QStringLiteral("C03"));
}

TEST(CustomerFormRegistration, TheBasicDataTileOpensIt)
{
    // Emptied before and after, so the result depends on RegisterCustomerForm alone and no
    // registration is left for other tests.
    resetWorkFormRegistry();
    RegisterCustomerForm();
    bool tiled = false;
    // A tile may have no form name, so the pointer is checked before it is converted.
    for (const TileInfo &t : mainWindowTiles())
        tiled = tiled || (t.form && QString::fromUtf8(t.form) == QStringLiteral("frm客戶管理系統"));
    EXPECT_TRUE(tiled);
    EXPECT_TRUE(isWorkFormRegistered(QStringLiteral("frm客戶管理系統")));
    resetWorkFormRegistry();
}

// F2 while the list of the last 查詢 still reads on, behind another
// program's hold of the customers: the new 查詢's one wait (given up) and
// its one message; the list asked for could not be read, so the old one
// stays as it was shown, with its count, and reads no further, then or
// after.
TEST_F(CustomerForm, ANewQueryWhileTheLastListReadsOnBehindAHoldWaitsOnceAndSaysOnce)
{
    {
        // So many rows that the list is still reading after the search has returned; the test
        // asserts this below. One transaction for all of them, ended with its connection before
        // the form opens.
        db::Connection c;
        db::Transaction t(c);
        for (int i = 0; i < 3000; ++i)
            c.exec(QStringLiteral("insert into 客戶資料 (客戶代號, 客戶簡稱) values (?, ?)"),
                   {QStringLiteral("K%1").arg(i, 5, 10, QChar('0')), QStringLiteral("客戶%1").arg(i)});
        t.commit();
    }
    MessageRecorder msgs;
    RecordingDisplay display;
    db::setWaitDisplay(&display);
    frm客戶管理系統 f;
    open(f);
    f.ToolbarClick(QStringLiteral("search"));
    ListGridModel *list = f.MSHFlexGrid1->gridModel();
    ASSERT_TRUE(list->reading());
    // A plus sign after the count marks a list that is not read to its end. The number noted next
    // is expected without the sign once the reading has been given up.
    EXPECT_TRUE(f.statusPanel(2)->text().endsWith(QLatin1Char('+')));
    const int shown = list->rowCount();
    const QString shownCount = QString::number(shown);
    // Lets go of the list's open read first; it would stand in the way of the exclusive lock taken
    // next.
    list->releaseCursor();
    std::unique_ptr<HeldSession> session;
    sqlite3 *file = nullptr;
    // The hold comes from a session of its own in either case: a table lock on the server, an
    // exclusive transaction through a second SQLite handle on the file.
    if (onServer()) {
        session = std::make_unique<HeldSession>(db::currentDatabase().conninfo);
        session->run(QStringLiteral("begin; lock table 客戶資料 in access exclusive mode"));
    } else {
        sqlite3_open(data.databaseFile().toUtf8().constData(), &file);
        // Gives the second handle up to five seconds to get the lock if the form's side still has
        // the file in use for a moment.
        sqlite3_busy_timeout(file, 5000);
        sqlite3_exec(file, "begin exclusive", nullptr, nullptr, nullptr);
    }
    // Lets events run so that the list tries to read on behind the hold. That reading was not
    // asked for by the user, so it must not bring up the wait display.
    QTest::qWait(800);
    EXPECT_TRUE(display.shown.empty()) << "the list's reading on opened a wait";

    // From here on a wait is given up as soon as it is shown, as if the user had pressed cancel.
    display.giveUp = true;
    QTest::keyClick(f.MSHFlexGrid1, Qt::Key_F2);
    QTest::qWait(50);
    EXPECT_FALSE(display.shown.empty()) << "the new 查詢 did not wait";
    ASSERT_EQ(msgs.shown().size(), 1u) << msgs.said();
    EXPECT_EQ(msgs.last(), db::readGaveUpText());
    // The old rows and their count stay, but the plus sign is gone, because the list will not be
    // continued.
    EXPECT_EQ(f.statusPanel(2)->text(), shownCount);
    EXPECT_EQ(list->rowCount(), shown);
    EXPECT_FALSE(list->reading());
    EXPECT_TRUE(f.scmd看此資料->isEnabled());
    // Emptied so that the check at the end sees only waits that began after the new search failed.
    // One second passes under the hold and another after its release.
    display.shown.clear();
    QTest::qWait(1000);
    // Ending the session also ends its transaction and the table lock; the SQLite handle, null on
    // the server, is rolled back and closed below.
    session.reset();
    if (file) {
        sqlite3_exec(file, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(file);
    }
    QTest::qWait(1000);
    EXPECT_TRUE(display.shown.empty()) << "the old list waited again";
    EXPECT_EQ(msgs.shown().size(), 1u) << msgs.said();
    EXPECT_EQ(f.statusPanel(2)->text(), shownCount);
    EXPECT_EQ(list->rowCount(), shown);
    // The display is a local of this test, so it must be taken out before it goes out of scope.
    db::setWaitDisplay(nullptr);
}

// Behind another program's hold on 客戶資料, the read that 修改 or a row of
// the 查詢 list asks for is given up: the form stays on the customer it
// stood on, as stored, in 修改 with its keys, taking typing and F8. A change
// the leave question stored stays stored; one it dropped (否) is gone from
// the screen too. A row of the list that could not be opened leaves the
// list, and 回前畫面 the customer as stored.
TEST_F(CustomerForm, AReadGivenUpOnEditOrAListRowLeavesTheCustomerItStoodOnWithItsKeys)
{
    const QString memo = QStringLiteral("select 備註 from 客戶資料 where 客戶代號 = 'B02'");
    enum Path { EditKey, ListRow };
    struct Case {
        const char *name;
        Path path;
        const char *typed;  // into 備註 before the command; null: nothing
        int answer;         // to the leave question
        const char *stored;  // 備註 of B02 afterwards
    };
    const Case cases[] = {
        {"修改, nothing typed", EditKey, nullptr, 0, ""},
        {"修改, typed, 是", EditKey, "yes", vbYes, "yes"},
        {"修改, typed, 否", EditKey, "no", vbNo, ""},
        {"list row, nothing typed", ListRow, nullptr, 0, ""},
        {"list row, typed, 是", ListRow, "yes", vbYes, "yes"},
        {"list row, typed, 否", ListRow, "no", vbNo, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before ended by storing "after" in this field, so it is emptied for each case.
        db::execute(QStringLiteral("update 客戶資料 set 備註 = ''"));
        HeldByAnother other(data.databaseFile());
        MessageRecorder msgs;
        // The hold comes as the leave question is answered 否, or once its
        // save is said done, so that only the read after it meets it.
        bool holding = false;
        // Takes the hold once per case. The flag is not reset on release, so the F8 at the end,
        // whose message also passes through the handler below, does not lock the table again.
        const auto hold = [&] {
            if (!std::exchange(holding, true))
                other.hold();
        };
        // Setting a null handler returns the recorder's own, which the wrapper calls for each
        // message so that they are still recorded. It is put back at the end of each case, since
        // the wrapper refers to locals of the loop.
        const MsgBoxHandler recorder = setMsgBoxHandler(nullptr);
        setMsgBoxHandler([&](const QString &text, int style, const QString &title) {
            int answer = recorder(text, style, title);
            if (text == kSaveChangesQuestion) {
                // Overrides the recorder's answer for this one question with the one the case asks
                // for.
                answer = c.answer;
                if (answer == vbNo)
                    hold();
            } else if (text == QStringLiteral("資料更新完畢!") && c.typed) {
                // The save has just been reported as done, so its own write is through and the
                // hold meets only the read that follows.
                hold();
            }
            return answer;
        });
        RecordingDisplay display;
        display.giveUp = true;
        db::setWaitDisplay(&display);
        {
            frm客戶管理系統 f;
            open(f);
            f.ShowForEdit(QStringLiteral("B02"));
            if (c.typed)
                f.txt備註->setText(QString::fromUtf8(c.typed));
            if (c.path == ListRow) {
                f.ToolbarClick(QStringLiteral("search"));
                f.MSHFlexGrid1->setCurrentRow(0);  // A01
            }
            // With nothing typed there is no leave question and no save to start the hold, so it
            // begins right before the command.
            if (!c.typed)
                hold();
            msgs.clear();
            if (c.path == EditKey)
                f.ToolbarClick(QStringLiteral("edit"));
            else
                f.scmd看此資料->click();
            // The message has to name the read that was given up; the form's general text for a
            // record it could not show would be the wrong one.
            EXPECT_TRUE(msgs.saw(db::readGaveUpText(), QStringLiteral("讀取資料錯誤"))) << msgs.said();
            EXPECT_FALSE(msgs.saw(f.definition().showErrorMessage)) << msgs.said();
            EXPECT_FALSE(display.shown.empty()) << "the wait was not shown";
            // Released before the query below, which would otherwise run into the hold itself.
            other.release();
            EXPECT_EQ(joinedRows(memo), QString::fromUtf8(c.stored));

            // In the list cases other than 是 the form is still on the list and has to be brought
            // back; after a stored change it already stands on the record.
            if (c.path == ListRow && c.answer != vbYes) {
                EXPECT_EQ(f.panels->currentWidget(), f.pic查詢明細表);
                f.scmd回前畫面_查詢->click();
            }
            EXPECT_EQ(f.panels->currentWidget(), f.pic基本資料);
            EXPECT_EQ(f.ModeWord, kModeEdit);
            EXPECT_EQ(f.txt客戶代號->text(), QStringLiteral("B02"));
            EXPECT_EQ(f.txt客戶簡稱->text(), QStringLiteral("新光"));
            EXPECT_EQ(f.txt備註->text(), QString::fromUtf8(c.stored));
            // The boxes equal the stored record, so leaving now would raise no question. After 否
            // this means the typed text was really dropped.
            EXPECT_FALSE(f.RecordChanged());
            for (const char *k : {"save", "reload", "del", "previous"})
                EXPECT_TRUE(f.Toolbar1->isButtonEnabled(QString::fromUtf8(k))) << k;
            EXPECT_FALSE(IsLocked(f.txt備註));

            f.txt備註->setFocus();
            // Selects what is there, such as the stored "yes", so that the typing replaces it and
            // the stored value is exactly "after".
            f.txt備註->selectAll();
            QTest::keyClicks(f.txt備註, QStringLiteral("after"));
            msgs.clear();
            msgs.setFallback(vbYes);
            QTest::keyClick(f.txt備註, Qt::Key_F8);
            EXPECT_TRUE(msgs.saw(QStringLiteral("資料更新完畢!"))) << msgs.said();
            EXPECT_EQ(joinedRows(memo), QStringLiteral("after"));
        }
        db::setWaitDisplay(nullptr);
        setMsgBoxHandler(recorder);
    }
}

// On the server, the line cut under 修改: the read ends as a lost
// connection within the silent server's bound, and the form stays on the
// customer it stood on with its keys; once the line is back, F8 stores.
TEST_F(CustomerForm, AReadCutOffOnEditLeavesTheCustomerItStoodOnWithItsKeys)
{
    if (!onServer())
        GTEST_SKIP() << "a line to cut is the server's";
    const db::DatabaseChoice here = db::currentDatabase();
    TcpProxy proxy(here.conninfo);
    db::DatabaseChoice through = here;
    through.conninfo = proxy.conninfo();
    // Idle connections lead straight to the server. They are closed before the switch so that the
    // form's reads go through the proxy, where they can be cut.
    db::closeIdleConnections();
    db::useDatabase(through);
    MessageRecorder msgs;
    msgs.setFallback(vbYes);
    {
        frm客戶管理系統 f;
        open(f);
        f.ShowForEdit(QStringLiteral("B02"));
        // New connections are held back before the open ones stop passing data, so a second
        // attempt on a fresh line cannot rescue the read.
        proxy.delayNew(60000);
        proxy.stopForwarding();
        msgs.clear();
        f.ToolbarClick(QStringLiteral("edit"));
        EXPECT_TRUE(msgs.saw(db::readLostText())) << msgs.said();
        EXPECT_FALSE(msgs.saw(f.definition().showErrorMessage)) << msgs.said();
        EXPECT_EQ(f.ModeWord, kModeEdit);
        EXPECT_EQ(f.txt客戶代號->text(), QStringLiteral("B02"));
        EXPECT_EQ(f.txt客戶簡稱->text(), QStringLiteral("新光"));
        for (const char *k : {"save", "reload", "del", "previous"})
            EXPECT_TRUE(f.Toolbar1->isButtonEnabled(QString::fromUtf8(k))) << k;
        EXPECT_FALSE(IsLocked(f.txt備註));

        // New connections get through again, so the save below can reach the server without the
        // form being reopened.
        proxy.delayNew(0);
        f.txt備註->setFocus();
        f.txt備註->setText(QStringLiteral("back"));
        msgs.clear();
        QTest::keyClick(f.txt備註, Qt::Key_F8);
        EXPECT_TRUE(msgs.saw(QStringLiteral("資料更新完畢!"))) << msgs.said();
    }
    // Goes back to the direct line before the stored value is read, and so that the tests after
    // this one do not point to a proxy that is gone.
    db::closeIdleConnections();
    db::useDatabase(here);
    EXPECT_EQ(joinedRows(QStringLiteral("select 備註 from 客戶資料 where 客戶代號 = 'B02'")), QStringLiteral("back"));
}

// The line cut as a save's or delete's commit was on its way back: the form
// says it cannot tell yet, stores, deletes and moves nothing meanwhile, and
// once the server answers shows what is true: the record as stored, or the
// screen as typed for one save to store once; a delete done shows the next.
TEST_F(CustomerForm, AWriteWhoseCommitsAnswerTheLineLostIsSettledBeforeTheFormWritesAgain)
{
    if (!onServer())
        GTEST_SKIP() << "a commit's answer is lost on a line to a server";
    enum Write { New, Edit, Delete };
    struct Case {
        const char *name;
        Write write;
        CommitCut::Then then;
    };
    const Case cases[] = {
        {"new, committed", New, CommitCut::Then::Committed},   {"new, ended", New, CommitCut::Then::Ended},
        {"edit, committed", Edit, CommitCut::Then::Committed}, {"edit, ended", Edit, CommitCut::Then::Ended},
        {"delete, committed", Delete, CommitCut::Then::Committed},
        {"delete, ended", Delete, CommitCut::Then::Ended},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the table back to its start: a case for a new customer leaves C04 behind, an edit
        // leaves text in 備註, and the committed delete removes B02, which is then inserted again.
        db::execute(QStringLiteral("delete from 客戶資料 where 客戶代號 = 'C04'"));
        db::execute(QStringLiteral("update 客戶資料 set 備註 = '' where 客戶代號 = 'B02'"));
        if (countRows(QStringLiteral("客戶資料"), QStringLiteral("客戶代號 = 'B02'")) == 0)
            insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱"), QStringLiteral("客戶全銜")},
                      {QStringLiteral("B02"), QStringLiteral("新光"), QStringLiteral("新光有限公司")});
        const bool stored = c.then == CommitCut::Then::Committed;
        MessageRecorder msgs;
        msgs.setFallback(vbYes);
        frm客戶管理系統 f;
        open(f);
        if (c.write == New) {
            f.ToolbarClick(QStringLiteral("add"));
            ASSERT_EQ(f.txt客戶代號->text(), QStringLiteral("C04"));
            f.txt客戶簡稱->setText(QStringLiteral("新客"));
            f.txt客戶全銜->setText(QStringLiteral("新客有限公司"));
        } else {
            f.ShowForEdit(QStringLiteral("B02"));
            // Also typed before a delete, so the record on the screen differs from the stored one
            // in those cases too.
            f.txt備註->setText(QStringLiteral("edited"));
        }
        f.txt客戶簡稱->setFocus();
        // The closing message depends on the kind of write and on whether the commit took effect;
        // a saved one also names the code.
        const QString settled = c.write == Delete ? (stored ? UnsettledWrite::deletedText()
                                                            : UnsettledWrite::notDeletedText())
                                : stored          ? UnsettledWrite::savedText(QString::fromUtf8(c.write == New ? "C04" : "B02"))
                                                  : UnsettledWrite::notSavedText();
        const auto write = [&] {
            if (c.write == Delete)
                f.ToolbarClick(QStringLiteral("del"));
            else
                QTest::keyClick(f.txt客戶簡稱, Qt::Key_F8);
        };
        // Runs while the outcome is still unknown. Save, delete, previous and add are each tried
        // and refused with the same message, and the code on the screen must not change.
        const auto meanwhile = [&](CommitCut &) {
            // Nothing is written again, nothing else shown, while untold.
            f.ToolbarClick(QStringLiteral("save"));
            f.ToolbarClick(QStringLiteral("del"));
            f.ToolbarClick(QStringLiteral("previous"));
            f.ToolbarClick(QStringLiteral("add"));
            EXPECT_EQ(std::count_if(msgs.shown().begin(), msgs.shown().end(),
                                    [](const ShownMessage &m) { return m.text == UnsettledWrite::stillUntoldText(); }),
                      c.write == New ? 3 : 4)  // a new record has nothing to delete
                << msgs.said();
            EXPECT_EQ(f.txt客戶代號->text(), QString::fromUtf8(c.write == New ? "C04" : "B02"));
        };
        // Passes on the table, the outcome wanted, the write itself, the message expected at the
        // loss, the commands to try meanwhile and the message that settles it.
        ASSERT_TRUE(runWithCommitLost(msgs, {QStringLiteral("客戶資料"), c.then, write,
                                             c.write == Delete ? UnsettledWrite::lostDeleteText()
                                                               : UnsettledWrite::lostSaveText(),
                                             meanwhile, settled}));
        // The outcome is read from the tables and not from the form, so the message and the screen
        // are checked against what was really stored.
        const int c04 = countRows(QStringLiteral("客戶資料"), QStringLiteral("客戶代號 = 'C04'"));
        const QString memo = joinedRows(QStringLiteral("select 備註 from 客戶資料 where 客戶代號 = 'B02'"));
        const int b02 = countRows(QStringLiteral("客戶資料"), QStringLiteral("客戶代號 = 'B02'"));
        switch (c.write) {
        case New: EXPECT_EQ(c04, stored ? 1 : 0); break;
        case Edit: EXPECT_EQ(memo, stored ? QStringLiteral("edited") : QString()); break;
        case Delete: EXPECT_EQ(b02, stored ? 0 : 1); break;
        }
        if (stored && c.write != Delete) {
            // The record as stored, in 修改, as after a save that worked.
            EXPECT_EQ(f.ModeWord, kModeEdit);
            EXPECT_EQ(f.record().key(), QString::fromUtf8(c.write == New ? "C04" : "B02"));
            EXPECT_FALSE(f.RecordChanged());
        } else if (stored) {
            // B02 is gone, so the form has moved on to the customer after it.
            EXPECT_EQ(f.record().key(), QStringLiteral("C03"));
        } else {
            // As typed; one save stores it once.
            EXPECT_EQ(f.txt客戶代號->text(), QString::fromUtf8(c.write == New ? "C04" : "B02"));
            if (c.write != Delete) {
                // The input still counts as unsaved after the failed commit, which is what lets F8
                // store it now.
                EXPECT_TRUE(f.RecordChanged());
                msgs.clear();
                f.txt客戶簡稱->setFocus();
                QTest::keyClick(f.txt客戶簡稱, Qt::Key_F8);
                EXPECT_TRUE(msgs.saw(c.write == New ? QStringLiteral("資料儲存完畢!") : QStringLiteral("資料更新完畢!")))
                    << msgs.said();
            }
        }
        if (c.write == New) {
            // Either way there must be exactly one row. Searching by the short name too would find
            // a second copy stored under another code, such as C05.
            EXPECT_EQ(countRows(QStringLiteral("客戶資料"), QStringLiteral("客戶代號 = 'C04' or 客戶簡稱 = '新客'")), 1);
        }
        f.close();
    }
}
