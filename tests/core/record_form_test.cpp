// The record form's shared mechanics, driven through a small form over a
// table of its own: activation, toolbar and function keys with their enable
// rules, back buttons, rename confirmation, save / delete / reload messages,
// the query panel and the print panel.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>
#include <QTest>

#include <functional>
#include <utility>
#include <vector>

#include "core/control_locks.h"
#include "core/record_form.h"
#include "core/record_form_store.h"
#include "core/shared_values.h"
#include "core/unsettled_write.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/toolbar.h"
#include "tests/support/server_database.h"
#include "tests/support/support.h"

namespace {

RecordFormSpec fakeSpec()
{
    RecordFormSpec s;
    s.formName = QStringLiteral("frm測試");
    s.caption = QStringLiteral("測試");
    s.table = QStringLiteral("測試");
    s.keyBox = QStringLiteral("txt代號");
    s.firstBox = QStringLiteral("txt名稱");
    RecordField key = RecordField::make(QStringLiteral("txt代號"), QStringLiteral("代號:"), 6, RecordField::Upper);
    RecordField name = RecordField::make(QStringLiteral("txt名稱"), QStringLiteral("名稱:"), 20);
    RecordField date = RecordField::make(QStringLiteral("txt日期"), QStringLiteral("日期:"), 7, RecordField::Digits);
    date.rocDate = true;
    date.dateMessage = QStringLiteral("「日期」日期輸入錯誤!");
    s.fields = {key, name, date};
    s.requiredBoxes = {QStringLiteral("txt代號"), QStringLiteral("txt名稱")};
    s.requiredMessage = QStringLiteral("「代號」、「名稱」欄位不可為空白!");
    s.showErrorMessage = QStringLiteral("依代號顯示資料發生錯誤!");
    s.renameQuestion = QStringLiteral("確定修改代號?");
    s.newestErrorTitle = QStringLiteral("取得所有代號錯誤");
    s.queryOptions = {{QStringLiteral("代號"), QStringLiteral("代號:"), QStringLiteral("代號"), 6},
                      {QStringLiteral("名稱"), QStringLiteral("名稱:"), QStringLiteral("名稱"), 20}};
    s.defaultQueryOption = 1;
    s.listWidthsTwips = {1000, 2000, 0};
    s.queryHead = QStringLiteral("select 代號, 名稱, 代號 as H代號 from 測試 ");
    s.queryOrder = QStringLiteral("order by 代號");
    s.queryOrderColumns = {db::ascending(-1)};
    s.printStyles = {QStringLiteral("簡表"), QStringLiteral("詳表")};
    return s;
}

MasterStoreSpec fakeStore()
{
    MasterStoreSpec m;
    m.table = QStringLiteral("測試");
    m.keyColumn = QStringLiteral("代號");
    m.columns = {QStringLiteral("代號"), QStringLiteral("名稱"), QStringLiteral("日期")};
    m.copies = {{QStringLiteral("測試參照"), QStringLiteral("代號"), {}, false}};
    m.guards = {{QStringLiteral("測試參照"), QStringLiteral("代號")}};
    m.refusalText = QStringLiteral("有參照, 無法刪除!");
    return m;
}

class FakeForm : public RecordForm {
public:
    explicit FakeForm(RecordFormSpec definition = fakeSpec()) : RecordForm(std::move(definition)) {}
    SaveRequest lastSave;
    int printed = 0;
    bool lastPreview = false;

protected:
    std::optional<QString> storeNewestCode() override { return masterstore::newestCode(fakeStore()); }
    std::optional<QString> storeMove(const QString &w, const QString &c) override { return masterstore::move(fakeStore(), w, c); }
    std::optional<QVariantMap> storeRead(const QString &code) override { return masterstore::read(fakeStore(), code); }
    QString storeProposeCode() override { return masterstore::proposeCode(fakeStore()); }
    QString storeSave(const QVariantMap &v, const SaveRequest &r) override
    {
        lastSave = r;
        return masterstore::save(fakeStore(), v, r);
    }
    void storeDelete(const QString &code, const RecordContent *shown) override
    {
        masterstore::remove(fakeStore(), code, shown);
    }
    void printRecords(bool preview) override
    {
        ++printed;
        lastPreview = preview;
    }
};

// A form that takes the hooks' answers from the test.
class HookedForm : public FakeForm {
public:
    explicit HookedForm(RecordFormSpec definition = fakeSpec()) : FakeForm(std::move(definition)) {}
    std::function<QWidget *()> startFocus;
    std::function<bool(int)> optionChosen;
    std::function<void()> beforeEntryQuery;
    std::function<void()> saveFailure;  // throws
    std::function<void()> newRecord;
    std::function<void(bool isNew, const QString &code)> savedMessage;
    std::function<void(const QVariantMap &row)> shown;
    QStringList modesChanged;

protected:
    void afterSaveMessage(bool isNew, const QString &code) override
    {
        if (savedMessage)
            savedMessage(isNew, code);
    }
    void afterShow(const QVariantMap &row) override
    {
        if (shown)
            shown(row);
    }
    void beforeNewRecord() override
    {
        if (newRecord)
            newRecord();
    }
    void onModeChanged(const QString &modeWord) override { modesChanged << modeWord; }
    QWidget *newRecordFocus() override { return startFocus ? startFocus() : FakeForm::newRecordFocus(); }
    bool onQueryOptionChosen(int index) override { return optionChosen ? optionChosen(index) : true; }
    void beforeQueryOnEntry() override
    {
        if (beforeEntryQuery)
            beforeEntryQuery();
    }
    QString storeSave(const QVariantMap &v, const SaveRequest &r) override
    {
        if (saveFailure)
            saveFailure();
        return FakeForm::storeSave(v, r);
    }
};

class RecordFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        runSchemaScript(QStringLiteral("create table 測試 (代號 text collate nocase primary key, 名稱 text, 日期 text);"
                                       "create table 測試參照 (id integer primary key, 代號 text)"));
    }
    void add(const QString &code, const QString &name)
    {
        insertRow(QStringLiteral("測試"), {QStringLiteral("代號"), QStringLiteral("名稱")}, {code, name});
    }
    // Records K0000, K0001, … named 名0, 名1, …
    static void addNumbered(int n)
    {
        db::Connection c;
        db::Transaction t(c);
        for (int i = 0; i < n; ++i)
            c.exec(QStringLiteral("insert into 測試 (代號, 名稱) values (?, ?)"),
                   {QStringLiteral("K%1").arg(i, 4, 10, QChar('0')), QStringLiteral("名%1").arg(i)});
        t.commit();
    }
    void open(FakeForm &f)
    {
        f.show();
        QApplication::setActiveWindow(&f);
        QApplication::processEvents();
        f.FirstActivation();
    }
    // Keys go to the focused control, as the keyboard sends them.
    void press(FakeForm &f, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *w = QApplication::focusWidget();
        QTest::keyClick(w && f.isAncestorOf(w) ? w : &f, key, mods);
        QApplication::processEvents();
    }
    bool enabled(FakeForm &f, const char *key) { return f.Toolbar1->isButtonEnabled(QString::fromLatin1(key)); }
    QString text(FakeForm &f, const char *box) { return f.box(QString::fromUtf8(box))->text(); }

    TempDataFolder data;
};

}  // namespace

TEST_F(RecordFormTest, FirstActivationShowsTheNewestOrTheHandedKeyOrTheEmptyTableMessage)
{
    {
        MessageRecorder msgs;
        FakeForm f;
        open(f);
        EXPECT_TRUE(msgs.saw(QStringLiteral("資料庫無任何資料, 請先新增資料!"), QStringLiteral("訊息")));
        EXPECT_EQ(f.ModeWord, kModeEdit);
        for (const QString &k : recordKeys())
            EXPECT_FALSE(f.Toolbar1->isButtonEnabled(k)) << k.toStdString();
        EXPECT_TRUE(IsLocked(f.box(QStringLiteral("txt名稱"))));
        EXPECT_TRUE(f.isEnabled());
    }
    add(QStringLiteral("A1"), QStringLiteral("甲"));
    add(QStringLiteral("B2"), QStringLiteral("乙"));
    {
        FakeForm f;
        open(f);
        EXPECT_EQ(f.CurrentCode(), QStringLiteral("B2"));
        EXPECT_EQ(text(f, "txt名稱"), QStringLiteral("乙"));
        EXPECT_TRUE(f.Toolbar1->isButtonPressed(QStringLiteral("edit")));
        for (const QString &k : recordKeys())
            EXPECT_TRUE(f.Toolbar1->isButtonEnabled(k)) << k.toStdString();
        EXPECT_TRUE(IsLocked(f.keyBox()));  // read-only until a rename is confirmed
    }
    shared().OpenWithKey = QStringLiteral("A1");
    FakeForm f;
    open(f);
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("A1"));
    EXPECT_EQ(text(f, "txt名稱"), QStringLiteral("甲"));
    EXPECT_TRUE(shared().OpenWithKey.isEmpty());
    // A later activation does nothing more.
    shared().OpenWithKey = QStringLiteral("B2");
    f.FirstActivation();
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("A1"));
    EXPECT_EQ(shared().OpenWithKey, QStringLiteral("B2"));
}

TEST_F(RecordFormTest, AFormWhoseOpeningReadFailsSaysSoAndClosesWithoutAQuestion)
{
    add(QStringLiteral("A1"), QStringLiteral("甲"));
    struct Case {
        bool opensInNew;
        const char *handedKey;
        const char *title;
    };
    for (const Case &c : {Case{false, "", "取得所有代號錯誤"}, Case{true, "", "取得所有代號錯誤"},
                          Case{false, "A1", "錯誤"}}) {
        SCOPED_TRACE(c.opensInNew ? "opens in new" : c.handedKey);
        RecordFormSpec spec = fakeSpec();
        spec.opensInNew = c.opensInNew;
        spec.closeQuestion = QStringLiteral("確定離開?");
        MessageRecorder msgs;
        // The table cannot be read (a lost server answers alike).
        runSchemaScript(QStringLiteral("alter table 測試 rename to 測試舊"));
        shared().OpenWithKey = QString::fromUtf8(c.handedKey);
        FakeForm f(spec);
        f.show();
        f.FirstActivation();
        ASSERT_EQ(msgs.shown().size(), 1u);
        EXPECT_EQ(msgs.shown().front().title, QString::fromUtf8(c.title));
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        EXPECT_FALSE(f.isVisible()) << "a form with nothing sound to show stayed open";
        EXPECT_FALSE(msgs.saw(QStringLiteral("確定離開?")));
        runSchemaScript(QStringLiteral("alter table 測試舊 rename to 測試"));
    }
}

TEST_F(RecordFormTest, FunctionKeysActOnlyWhileTheirButtonsAreEnabled)
{
    for (const char *c : {"A1", "B2", "C3"})
        add(QString::fromLatin1(c), QStringLiteral("名"));
    MessageRecorder msgs;
    FakeForm f;
    open(f);
    ASSERT_EQ(f.CurrentCode(), QStringLiteral("C3"));

    press(f, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("C3"));
    press(f, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("A1"));
    press(f, Qt::Key_PageDown);
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("B2"));
    press(f, Qt::Key_PageUp);
    press(f, Qt::Key_PageUp);
    EXPECT_TRUE(msgs.saw(QStringLiteral("目前的資料錄位置在第一筆!"), QStringLiteral("訊息")));
    EXPECT_EQ(text(f, "txt名稱"), QStringLiteral("名"));
    press(f, Qt::Key_End, Qt::ControlModifier);
    press(f, Qt::Key_PageDown);
    EXPECT_TRUE(msgs.saw(QStringLiteral("目前的資料錄位置在最後一筆!"), QStringLiteral("訊息")));

    // In 查詢 F3, F8 and the moves do nothing; F2 records the mode it left.
    press(f, Qt::Key_F2);
    EXPECT_EQ(f.ModeWord, kModeQuery);
    EXPECT_EQ(f.PreviousModeWord, kModeEdit);
    msgs.clear();
    press(f, Qt::Key_F3);
    press(f, Qt::Key_F8);
    press(f, Qt::Key_PageUp);
    EXPECT_TRUE(msgs.shown().empty());
    EXPECT_EQ(countRows(QStringLiteral("測試")), 3);

    // F1: the edit button released, 新增 with the proposal; only save enabled.
    press(f, Qt::Key_F1);
    EXPECT_EQ(f.ModeWord, kModeNew);
    EXPECT_TRUE(f.Toolbar1->isButtonPressed(QStringLiteral("add")));
    EXPECT_FALSE(f.Toolbar1->isButtonPressed(QStringLiteral("edit")));
    EXPECT_EQ(text(f, "txt代號"), QStringLiteral("C4"));
    EXPECT_TRUE(enabled(f, "save"));
    EXPECT_FALSE(enabled(f, "del"));
    press(f, Qt::Key_F3);
    EXPECT_TRUE(msgs.shown().empty());

    // F4 prints: range from the current code to "z" times the key limit.
    press(f, Qt::Key_F4);
    EXPECT_EQ(f.panels->currentWidget(), f.pic列印);
    EXPECT_EQ(f.txt列印範圍[1]->text(), QStringLiteral("zzzzzz"));

    press(f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(RecordFormTest, AKeyTheFormActsOnIsUsedUpAndActsOnce)
{
    add(QStringLiteral("A1"), QStringLiteral("名"));
    MessageRecorder msgs;
    FakeForm f;
    open(f);
    msgs.clear();
    press(f, Qt::Key_F1);
    ASSERT_EQ(f.ModeWord, kModeNew);
    f.box(QStringLiteral("txt名稱"))->setText(QStringLiteral("甲"));
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && f.isAncestorOf(focus));
    // An unaccepted key goes back to the window system, which may hand it
    // over again once the save's message box has closed.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
    QApplication::sendEvent(focus, &press);
    EXPECT_TRUE(press.isAccepted());
    EXPECT_EQ(countRows(QStringLiteral("測試")), 2);
    ASSERT_EQ(msgs.shown().size(), 1u);
    EXPECT_EQ(msgs.last(), QStringLiteral("資料儲存完畢!"));
    // A key the form leaves alone still reaches the box.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
    f.Toolbar1->setButtonEnabled(QStringLiteral("save"), false);
    QApplication::sendEvent(QApplication::focusWidget(), &other);
    EXPECT_FALSE(other.isAccepted());
}

TEST_F(RecordFormTest, BackButtonsReturnToTheRecordPanelInTheModeItWasLeftIn)
{
    add(QStringLiteral("A1"), QStringLiteral("甲"));
    MessageRecorder msgs;
    FakeForm f;
    open(f);

    // F2 as the toolbar's key: back to the record it left, focus where it was.
    f.box(QStringLiteral("txt日期"))->setFocus();
    press(f, Qt::Key_F2);
    f.scmd回前畫面_查詢->click();
    EXPECT_EQ(f.panels->currentWidget(), f.pic基本資料);
    EXPECT_EQ(f.ModeWord, kModeEdit);
    EXPECT_EQ(QApplication::focusWidget(), f.box(QStringLiteral("txt日期")));

    // However many 查詢 and 列印 came in between, by toolbar or key, the
    // back buttons return to the record panel, never to one another.
    const std::vector<std::pair<const char *, std::function<void()>>> paths{
        {"F2, F2", [&] { press(f, Qt::Key_F2); press(f, Qt::Key_F2); }},
        {"F2, F4", [&] { press(f, Qt::Key_F2); press(f, Qt::Key_F4); }},
        {"search, print", [&] { f.ToolbarClick(QStringLiteral("search")); f.ToolbarClick(QStringLiteral("print")); }},
        {"search, search, print, search",
         [&] {
             f.ToolbarClick(QStringLiteral("search"));
             f.ToolbarClick(QStringLiteral("search"));
             f.ToolbarClick(QStringLiteral("print"));
             f.ToolbarClick(QStringLiteral("search"));
         }},
    };
    for (const auto &[name, path] : paths) {
        SCOPED_TRACE(name);
        f.ToolbarClick(QStringLiteral("edit"));
        f.box(QStringLiteral("txt日期"))->setFocus();
        path();
        EXPECT_EQ(f.PreviousModeWord, kModeEdit);
        QPushButton *back = f.panels->currentWidget() == f.pic列印 ? f.ssc回前畫面_列印 : f.scmd回前畫面_查詢;
        back->click();
        EXPECT_EQ(f.panels->currentWidget(), f.pic基本資料);
        EXPECT_EQ(f.ModeWord, kModeEdit);
        EXPECT_TRUE(f.Toolbar1->isButtonEnabled(QStringLiteral("save")));
        EXPECT_EQ(QApplication::focusWidget(), f.box(QStringLiteral("txt日期")));
    }

    // 修改 -> print -> back: the record panel, keys on, focus where it was.
    f.ToolbarClick(QStringLiteral("edit"));
    f.box(QStringLiteral("txt日期"))->setFocus();
    f.ToolbarClick(QStringLiteral("print"));
    EXPECT_FALSE(enabled(f, "save"));
    f.ssc回前畫面_列印->click();
    EXPECT_EQ(f.panels->currentWidget(), f.pic基本資料);
    EXPECT_EQ(f.ModeWord, kModeEdit);
    for (const QString &k : recordKeys())
        EXPECT_TRUE(f.Toolbar1->isButtonEnabled(k));
    EXPECT_EQ(QApplication::focusWidget(), f.box(QStringLiteral("txt日期")));
    EXPECT_TRUE(f.Toolbar1->isEnabled());
}

// A new record typed after 新增 (or F1) and brought back from the list is
// still a new record: the back button returns to 新增, and whatever mode
// word the form stands in, a save or a delete acts on no stored record but
// the one the screen shows.
TEST_F(RecordFormTest, ANewRecordBroughtBackFromTheListIsSavedAsNewNeverOverTheRecordShownBefore)
{
    add(QStringLiteral("A1"), QStringLiteral("甲"));
    add(QStringLiteral("B2"), QStringLiteral("乙"));
    const QString b2 = joinedRows(QStringLiteral("select 代號, 名稱 from 測試 where 代號 = 'B2'"));
    MessageRecorder msgs;
    msgs.setFallback(vbYes);
    FakeForm f;
    open(f);
    ASSERT_EQ(f.CurrentCode(), QStringLiteral("B2"));

    for (const bool byToolbar : {true, false}) {
        SCOPED_TRACE(byToolbar ? "toolbar 新增" : "toolbar 修改, then F1");
        if (byToolbar) {
            f.ToolbarClick(QStringLiteral("add"));
        } else {
            f.ToolbarClick(QStringLiteral("edit"));
            press(f, Qt::Key_F1);
        }
        const QString code = text(f, "txt代號");
        f.box(QStringLiteral("txt名稱"))->setFocus();
        QTest::keyClicks(f.box(QStringLiteral("txt名稱")), QStringLiteral("new"));
        press(f, Qt::Key_F2);
        f.scmd回前畫面_查詢->click();
        EXPECT_EQ(f.ModeWord, kModeNew);
        EXPECT_TRUE(f.Toolbar1->isButtonPressed(QStringLiteral("add")));
        EXPECT_FALSE(enabled(f, "del"));
        EXPECT_EQ(QApplication::focusWidget(), f.box(QStringLiteral("txt名稱")));
        msgs.clear();
        press(f, Qt::Key_F8);
        EXPECT_TRUE(msgs.saw(QStringLiteral("資料儲存完畢!"))) << msgs.said();
        EXPECT_EQ(countRows(QStringLiteral("測試"), QStringLiteral("代號 = ? and 名稱 = 'new'"), {code}), 1);
        EXPECT_EQ(joinedRows(QStringLiteral("select 代號, 名稱 from 測試 where 代號 = 'B2'")), b2);
        f.ShowForEdit(QStringLiteral("B2"));
    }

    // The mode word alone never makes a typed record an edit of another.
    f.StartNew();
    const QString code = text(f, "txt代號");
    f.box(QStringLiteral("txt名稱"))->setText(QStringLiteral("丙"));
    f.ModeWord = kModeEdit;
    f.setRecordKeysEnabled(true);
    msgs.clear();
    press(f, Qt::Key_F3);
    f.DeleteRecord();
    EXPECT_TRUE(msgs.shown().empty()) << msgs.said();
    press(f, Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(QStringLiteral("資料儲存完畢!"))) << msgs.said();
    EXPECT_TRUE(f.lastSave.isNew);
    EXPECT_EQ(countRows(QStringLiteral("測試"), QStringLiteral("代號 = ? and 名稱 = '丙'"), {code}), 1);
    EXPECT_EQ(joinedRows(QStringLiteral("select 代號, 名稱 from 測試 where 代號 = 'B2'")), b2);

    // A shown record's save and delete go under the key it was read with.
    f.ShowForEdit(QStringLiteral("A1"));
    f.standOn(QStringLiteral("B2"));
    f.box(QStringLiteral("txt名稱"))->setText(QStringLiteral("甲二"));
    msgs.clear();
    press(f, Qt::Key_F8);
    EXPECT_EQ(f.lastSave.oldCode, QStringLiteral("A1"));
    EXPECT_EQ(joinedRows(QStringLiteral("select 代號, 名稱 from 測試 where 代號 in ('A1', 'B2') order by 代號")),
              QStringLiteral("A1甲二,") + b2);
    press(f, Qt::Key_F3);
    EXPECT_EQ(countRows(QStringLiteral("測試"), QStringLiteral("代號 = 'B2'")), 1);
}

TEST_F(RecordFormTest, SaveChecksAsksAndRenamesOnlyAfterConfirmation)
{
    add(QStringLiteral("A1"), QStringLiteral("甲"));
    add(QStringLiteral("B2"), QStringLiteral("乙"));
    insertRow(QStringLiteral("測試參照"), {QStringLiteral("代號")}, {QStringLiteral("B2")});
    MessageRecorder msgs;
    FakeForm f;
    open(f);

    // A new record: required boxes, date check with a padded 6-digit date.
    f.ToolbarClick(QStringLiteral("add"));
    f.box(QStringLiteral("txt名稱"))->setText(QStringLiteral("丙"));
    f.box(QStringLiteral("txt日期"))->setText(QStringLiteral("991340"));
    f.ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("「日期」日期輸入錯誤!"), QStringLiteral("錯誤")));
    EXPECT_EQ(text(f, "txt日期"), QStringLiteral("0991340"));
    f.box(QStringLiteral("txt日期"))->setText(QStringLiteral("990131"));
    f.ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("資料儲存完畢!"), QStringLiteral("資料儲存")));
    EXPECT_TRUE(f.lastSave.isNew && f.lastSave.keyWasProposed);
    EXPECT_EQ(db::scalar(QStringLiteral("select 日期 from 測試 where 代號 = 'B3'")).toString(), QStringLiteral("0990131"));
    EXPECT_EQ(text(f, "txt代號"), QStringLiteral("B4"));  // ready for the next one
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("B3"));         // standing on the greatest code
    f.box(QStringLiteral("txt代號"))->setText(QStringLiteral("A1"));
    f.box(QStringLiteral("txt名稱"))->setText(QStringLiteral("重"));
    f.ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("代號重複!"), QStringLiteral("儲存錯誤")));
    EXPECT_EQ(f.ModeWord, kModeNew);
    EXPECT_EQ(text(f, "txt名稱"), QStringLiteral("重"));  // kept for correction

    // Edit B2: No to "確定更新此筆資料?" saves nothing.
    f.LeaveRecordFirst(nullptr, RecordForm::Changes::Drop);
    f.ShowForEdit(QStringLiteral("B2"));
    f.box(QStringLiteral("txt名稱"))->setText(QStringLiteral("乙二"));
    msgs.answer(vbNo);
    f.ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("確定更新此筆資料?"), QStringLiteral("詢問")));
    EXPECT_EQ(db::scalar(QStringLiteral("select 名稱 from 測試 where 代號 = 'B2'")).toString(), QStringLiteral("乙"));

    // The rename question comes on a mouse press on the key box, once.
    msgs.clear();
    msgs.answer(vbYes);
    QTest::mouseClick(f.keyBox(), Qt::LeftButton);
    EXPECT_TRUE(msgs.saw(QStringLiteral("確定修改代號?"), QStringLiteral("詢問")));
    EXPECT_TRUE(f.KeyRenameConfirmed);
    EXPECT_FALSE(IsLocked(f.keyBox()));
    msgs.clear();
    QTest::mouseClick(f.keyBox(), Qt::LeftButton);
    EXPECT_TRUE(msgs.shown().empty());
    f.keyBox()->setText(QStringLiteral("Z9"));
    f.ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("資料更新完畢!"), QStringLiteral("資料更新")));
    EXPECT_EQ(countRows(QStringLiteral("測試參照"), QStringLiteral("代號 = 'Z9'")), 1);
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("Z9"));  // the renamed record, as saved
    EXPECT_EQ(text(f, "txt代號"), QStringLiteral("Z9"));
}

TEST_F(RecordFormTest, DeleteReloadAndAFailedShowing)
{
    add(QStringLiteral("A1"), QStringLiteral("甲"));
    add(QStringLiteral("B2"), QStringLiteral("乙"));
    insertRow(QStringLiteral("測試參照"), {QStringLiteral("代號")}, {QStringLiteral("A1")});
    MessageRecorder msgs;
    FakeForm f;
    open(f);

    f.box(QStringLiteral("txt名稱"))->setText(QStringLiteral("亂打"));
    msgs.answer(vbYes);
    f.ToolbarClick(QStringLiteral("reload"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("確定要還原此筆資料?"), QStringLiteral("還原詢問")));
    EXPECT_EQ(text(f, "txt名稱"), QStringLiteral("乙"));

    msgs.answer(vbYes);
    f.ToolbarClick(QStringLiteral("del"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("確定要刪除此筆資料?"), QStringLiteral("刪除詢問")));
    EXPECT_TRUE(msgs.saw(QStringLiteral("資料刪除完畢!"), QStringLiteral("資料刪除")));
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("A1"));
    msgs.answer(vbYes);
    press(f, Qt::Key_F3);
    EXPECT_TRUE(msgs.saw(QStringLiteral("有參照, 無法刪除!"), QStringLiteral("刪除錯誤")));
    EXPECT_EQ(text(f, "txt名稱"), QStringLiteral("甲"));

    // A record that is gone: cleared, locked, the message, nothing to save or delete.
    msgs.clear();
    f.ShowForEdit(QStringLiteral("NONE"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("依代號顯示資料發生錯誤!"), QStringLiteral("錯誤")));
    EXPECT_TRUE(text(f, "txt名稱").isEmpty());
    EXPECT_TRUE(IsLocked(f.box(QStringLiteral("txt名稱"))));
    EXPECT_FALSE(enabled(f, "save"));
    EXPECT_FALSE(enabled(f, "del"));

    // Deleted by another workstation while shown: said so, never "done".
    add(QStringLiteral("C3"), QStringLiteral("丙"));
    f.ShowForEdit(QStringLiteral("C3"));
    db::execute(QStringLiteral("delete from 測試 where 代號 = 'C3'"));
    msgs.clear();
    msgs.answer(vbYes);
    f.ToolbarClick(QStringLiteral("del"));
    EXPECT_TRUE(msgs.saw(kDeletedBeforeDeleteMessage, QStringLiteral("刪除錯誤")));
    EXPECT_FALSE(msgs.saw(QStringLiteral("資料刪除完畢!")));
}

// Deleting the last record says so once: the table being empty now needs
// no second message, whether this screen or another workstation deleted it.
TEST_F(RecordFormTest, DeletingTheLastRecordSaysSoOnce)
{
    add(QStringLiteral("A1"), QStringLiteral("甲"));
    MessageRecorder msgs;
    msgs.setFallback(vbYes);
    FakeForm f;
    open(f);
    const auto texts = [&msgs] {
        QStringList t;
        for (const ShownMessage &m : msgs.shown())
            t << m.text;
        return t;
    };

    msgs.clear();
    f.DeleteRecord();
    EXPECT_EQ(countRows(QStringLiteral("測試")), 0);
    EXPECT_EQ(texts(), QStringList({QStringLiteral("確定要刪除此筆資料?"), QStringLiteral("資料刪除完畢!")}));
    EXPECT_FALSE(enabled(f, "del"));
    EXPECT_FALSE(enabled(f, "save"));

    add(QStringLiteral("B2"), QStringLiteral("乙"));
    f.ShowForEdit(QStringLiteral("B2"));
    db::execute(QStringLiteral("delete from 測試"));
    msgs.clear();
    f.DeleteRecord();
    EXPECT_EQ(texts(), QStringList({QStringLiteral("確定要刪除此筆資料?"), kDeletedBeforeDeleteMessage}));
    EXPECT_FALSE(enabled(f, "del"));

    // Opening on an empty table still says it is empty.
    msgs.clear();
    f.ShowNewest();
    EXPECT_EQ(texts(), QStringList({QStringLiteral("資料庫無任何資料, 請先新增資料!")}));
}

TEST_F(RecordFormTest, QueryPanelRunsTheDefaultOptionFreshAndRestoresTheLastText)
{
    add(QStringLiteral("A1"), QStringLiteral("甲商"));
    add(QStringLiteral("B2"), QStringLiteral("乙行"));
    add(QStringLiteral("C3"), QStringLiteral("丙商"));
    MessageRecorder msgs;
    FakeForm f;
    open(f);

    f.ToolbarClick(QStringLiteral("search"));
    EXPECT_EQ(f.queryOption(), 1);
    EXPECT_EQ(f.lbl查詢名稱->text(), QStringLiteral("名稱:"));
    EXPECT_EQ(f.MSHFlexGrid1->rowCount(), 3);
    EXPECT_EQ(f.statusPanel(1)->text(), QStringLiteral("查詢筆數"));
    EXPECT_EQ(f.statusPanel(2)->text(), QStringLiteral("3"));
    EXPECT_FALSE(f.conditionFrameInFront());

    f.scmd查詢條件->click();
    EXPECT_TRUE(f.conditionFrameInFront());
    EXPECT_FALSE(f.scmd看此資料->isEnabled());
    typeText(f.txt查詢內容, QStringLiteral("商"));
    f.scmd確定->click();
    EXPECT_FALSE(f.conditionFrameInFront());
    EXPECT_EQ(f.MSHFlexGrid1->rowCount(), 2);
    EXPECT_EQ(f.statusPanel(2)->text(), QStringLiteral("2"));

    // Choosing an option: red, label, emptied box with its limit.
    f.scmd查詢條件->click();
    f.sopt查詢條件[0]->click();
    EXPECT_EQ(f.sopt查詢條件[0]->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(f.sopt查詢條件[1]->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    EXPECT_TRUE(f.txt查詢內容->text().isEmpty());
    EXPECT_EQ(f.lbl查詢名稱->text(), QStringLiteral("代號:"));
    typeText(f.txt查詢內容, QStringLiteral("ZZ"));
    f.scmd確定->click();
    EXPECT_EQ(f.MSHFlexGrid1->rowCount(), 0);
    EXPECT_FALSE(f.scmd看此資料->isEnabled());
    f.scmd查詢條件->click();
    f.scmd取消->click();
    EXPECT_TRUE(f.scmd看此資料->isEnabled());

    // The last query text comes back after opening a row...
    f.scmd查詢條件->click();
    f.txt查詢內容->setText(QStringLiteral("B"));
    f.scmd確定->click();
    ASSERT_EQ(f.MSHFlexGrid1->rowCount(), 1);
    QTest::keyClick(f.MSHFlexGrid1, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(f.ModeWord, kModeEdit);
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("B2"));
    f.ToolbarClick(QStringLiteral("search"));
    EXPECT_EQ(f.txt查詢內容->text(), QStringLiteral("B"));
    EXPECT_EQ(f.MSHFlexGrid1->rowCount(), 1);
    // ...but a fresh entry after 新增 lists everything under the default.
    f.ToolbarClick(QStringLiteral("add"));
    f.ToolbarClick(QStringLiteral("search"));
    EXPECT_EQ(f.queryOption(), 1);
    EXPECT_EQ(f.MSHFlexGrid1->rowCount(), 3);
    // The right button opens the current row too.
    f.MSHFlexGrid1->setCurrentRow(2);
    emit f.MSHFlexGrid1->rightButtonPressed(2);
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("C3"));
}

TEST_F(RecordFormTest, ALongQueryListShowsItsFirstScreenAndCountsEveryRowOnceRead)
{
    const int n = ListGrid::kFirstScreenRows * 3;
    {
        db::Connection c;
        db::Transaction t(c);
        for (int i = 0; i < n; ++i)
            c.exec(QStringLiteral("insert into 測試 (代號, 名稱) values (?, ?)"),
                   {QStringLiteral("K%1").arg(i, 4, 10, QChar('0')), QStringLiteral("名%1").arg(i)});
        t.commit();
    }
    MessageRecorder msgs;
    FakeForm f;
    open(f);
    f.MSHFlexGrid1->setFirstReadMs(0);
    f.ToolbarClick(QStringLiteral("search"));
    // The rows on screen first, the rest once they are painted; the count
    // says how many are read, and that more follow.
    ListGridModel *list = f.MSHFlexGrid1->gridModel();
    const int firstRead = list->rowCount();
    EXPECT_GT(firstRead, 0);
    EXPECT_LT(firstRead, ListGrid::kFirstScreenRows);
    EXPECT_EQ(f.statusPanel(2)->text(), QStringLiteral("%1+").arg(firstRead));
    EXPECT_TRUE(f.scmd看此資料->isEnabled());
    // The record shown last saved meanwhile (from another window), the
    // cursor let go: read on, it is listed once.
    db::execute(QStringLiteral("update 測試 set 名稱 = '改過' where 代號 = ?"), {list->cellText(firstRead - 1, 0)});
    list->releaseCursor();
    list->readMore(100);
    EXPECT_EQ(f.statusPanel(2)->text(), QStringLiteral("%1+").arg(firstRead + 100));
    (void)f.MSHFlexGrid1->viewport()->grab();
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->complete(); }, 5000));
    EXPECT_EQ(f.statusPanel(2)->text(), QString::number(n));
    QSet<QString> codes;
    for (int r = 0; r < list->rowCount(); ++r)
        codes.insert(list->cellText(r, 0));
    EXPECT_EQ(codes.size(), n);
    EXPECT_EQ(list->rowCount(), n);

    // Opening the last row reads it like any other.
    f.ToolbarClick(QStringLiteral("search"));
    f.MSHFlexGrid1->setCurrentRow(n - 1);
    emit f.MSHFlexGrid1->rightButtonPressed(n - 1);
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("K%1").arg(n - 1, 4, 10, QChar('0')));
}

// 查詢 again, wherever the list stood, is a new list on its first row,
// read no further than its first screens; only the same list after a
// record was saved here goes back to its place, read on to in its pages.
TEST_F(RecordFormTest, ANewQueryStandsOnItsFirstRowAndOnlyTheSameListAfterASaveKeepsItsPlace)
{
    const int n = ListGrid::kFirstScreenRows * 3;
    const int deep = n - 100;
    addNumbered(n);
    MessageRecorder msgs;
    FakeForm f;
    open(f);
    ListGrid *list = f.MSHFlexGrid1;
    list->setFirstReadMs(0);
    f.ToolbarClick(QStringLiteral("search"));
    list->setCurrentRow(deep);
    f.ToolbarClick(QStringLiteral("search"));
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_LT(list->gridModel()->rowCount(), deep) << "the new list was read down to the old row";

    list->setCurrentRow(deep);
    const QString code = list->text(deep, 0);
    f.scmd看此資料->click();
    ASSERT_EQ(f.CurrentCode(), code);
    f.box(QStringLiteral("txt名稱"))->setText(QStringLiteral("改過"));
    ASSERT_TRUE(f.SaveRecord(true)) << msgs.said();
    press(f, Qt::Key_F2);
    EXPECT_LT(list->gridModel()->rowCount(), deep);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->currentRow() == deep; }, 10000));
    EXPECT_EQ(list->text(deep, 0), code);
    EXPECT_EQ(list->text(deep, 1), QStringLiteral("改過"));

    // Nothing saved since: 查詢 again is a new list.
    f.scmd看此資料->click();
    f.ToolbarClick(QStringLiteral("search"));
    EXPECT_EQ(list->currentRow(), 0);
    // Nor is another condition after a save the same list.
    list->setCurrentRow(deep);
    f.scmd看此資料->click();
    ASSERT_TRUE(f.SaveRecord(true));
    f.ListOnQueryPanel(0, QStringLiteral("K"));
    EXPECT_EQ(list->currentRow(), 0);
}

// A press at the list in the middle of its read (an event the read let
// through) cannot read its record then: it is refused in words and the
// list stays; once the read is over it opens the row as ever.
TEST_F(RecordFormTest, APressAtTheListInTheMiddleOfItsReadIsRefusedInWordsNeverDropped)
{
    addNumbered(ListGrid::kFirstScreenRows * 3);
    MessageRecorder msgs;
    FakeForm f;
    open(f);
    f.ToolbarClick(QStringLiteral("search"));
    ListGridModel *list = f.MSHFlexGrid1->gridModel();
    ASSERT_TRUE(list->reading());
    bool pressed = false;
    QObject::connect(list, &QAbstractItemModel::rowsInserted, &f, [&] {
        if (!std::exchange(pressed, true))
            f.scmd看此資料->click();
    });
    msgs.clear();
    list->readMore(100);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(msgs.last(), QStringLiteral("正在等候資料庫, 請稍候再開啟此筆資料。")) << msgs.said();
    EXPECT_EQ(f.ModeWord, kModeQuery);
    EXPECT_EQ(f.panels->currentWidget(), f.pic查詢明細表);

    f.MSHFlexGrid1->setCurrentRow(1);
    f.scmd看此資料->click();
    EXPECT_EQ(f.ModeWord, kModeEdit);
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("K0001"));
}

// At the 查詢 list the keys land where the clerk looks: the list takes
// them on entering (a box of the record panel behind never keeps them), on
// the row number it stood on last, a right click opens the row under the
// pointer, and a row whose record another workstation deleted or
// renumbered says so and the list stays, the record panel behind as it was.
TEST_F(RecordFormTest, PressesAtTheListLandWhereTheClerkLooks)
{
    addNumbered(6);
    MessageRecorder msgs;
    FakeForm f;
    open(f);
    f.ShowForEdit(QStringLiteral("K0000"));
    ASSERT_EQ(QApplication::focusWidget(), f.box(QStringLiteral("txt名稱")));
    ListGrid *list = f.MSHFlexGrid1;
    for (const bool byToolbar : {true, false}) {
        SCOPED_TRACE(byToolbar ? "toolbar 查詢" : "F2");
        if (byToolbar)
            f.ToolbarClick(QStringLiteral("search"));
        else
            press(f, Qt::Key_F2);
        ASSERT_EQ(QApplication::focusWidget(), list);
        const int from = byToolbar ? 0 : 2;
        EXPECT_EQ(list->currentRow(), from);
        press(f, Qt::Key_Down);
        press(f, Qt::Key_Down);
        EXPECT_EQ(list->currentRow(), from + 2);
        press(f, Qt::Key_Return);
        EXPECT_EQ(f.ModeWord, kModeEdit);
        EXPECT_EQ(f.CurrentCode(), QStringLiteral("K000%1").arg(from + 2));
    }

    press(f, Qt::Key_F2);
    ASSERT_EQ(list->currentRow(), 4);
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualRect(list->model()->index(3, 0)).center());
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("K0003")) << msgs.said();

    // Another workstation deletes one record and renumbers another.
    press(f, Qt::Key_F2);
    db::execute(QStringLiteral("delete from 測試 where 代號 = 'K0004'"));
    db::execute(QStringLiteral("update 測試 set 代號 = 'K9005' where 代號 = 'K0005'"));
    for (const int row : {4, 5}) {
        list->setCurrentRow(row);
        msgs.clear();
        f.scmd看此資料->click();
        EXPECT_EQ(msgs.last(), kListRowGoneMessage) << msgs.said();
        EXPECT_EQ(f.ModeWord, kModeQuery);
        EXPECT_EQ(f.panels->currentWidget(), f.pic查詢明細表);
    }
    f.scmd回前畫面_查詢->click();
    EXPECT_EQ(f.ModeWord, kModeEdit);
    EXPECT_EQ(text(f, "txt代號"), QStringLiteral("K0003"));
    EXPECT_TRUE(enabled(f, "save"));
    EXPECT_TRUE(enabled(f, "del"));
}

// A list whose rest could not be read shows its count without "+": no
// more rows are coming.
TEST_F(RecordFormTest, AListCutShortByAFailedReadCountsWithoutMore)
{
    class CutList : public FakeForm {
    protected:
        db::Statement buildQuery() const override
        {
            db::Statement s{QStringLiteral("select 代號, case when cast(substr(代號, 2) as integer) >= 300 "
                                           "then abs(-9223372036854775808 + 0 * cast(substr(代號, 2) as integer)) "
                                           "else 0 end as 名稱, 代號 as H代號 from 測試 order by 代號"),
                            {}};
            s.order = {db::ascending(-1)};
            return s;
        }
    };
    addNumbered(ListGrid::kFirstScreenRows * 3);
    MessageRecorder msgs;
    msgs.setFallback(vbOK);
    CutList f;
    open(f);
    f.MSHFlexGrid1->setFirstReadMs(0);
    f.ToolbarClick(QStringLiteral("search"));
    ListGridModel *list = f.MSHFlexGrid1->gridModel();
    EXPECT_EQ(f.statusPanel(2)->text(), QString::number(list->rowCount()) + QStringLiteral("+"));
    while (list->reading())
        list->readMore(100);
    ASSERT_TRUE(list->failed()) << msgs.said();
    EXPECT_EQ(f.statusPanel(2)->text(), QString::number(list->rowCount()));
}

TEST_F(RecordFormTest, PrintPanelOptionsAndSelection)
{
    add(QStringLiteral("A1"), QStringLiteral("甲"));
    MessageRecorder msgs;
    FakeForm f;
    open(f);
    f.ToolbarClick(QStringLiteral("print"));
    EXPECT_EQ(f.printOption(), 1);
    EXPECT_EQ(f.printStyle(), 0);
    EXPECT_EQ(f.lbl列印單筆->text(), QStringLiteral("A1"));
    EXPECT_EQ(f.txt列印範圍[0]->text(), QStringLiteral("A1"));
    EXPECT_FALSE(IsLocked(f.txt列印範圍[0]));
    EXPECT_EQ(f.printSelection().from, QStringLiteral("-9"));

    f.sopt條件設定[0]->click();
    EXPECT_TRUE(IsLocked(f.txt列印範圍[0]));
    EXPECT_EQ(f.printSelection().from, QStringLiteral("-8"));
    EXPECT_EQ(f.printSelection().to, QStringLiteral("A1"));
    f.sopt條件設定[2]->click();
    EXPECT_FALSE(IsLocked(f.txt列印範圍[1]));
    EXPECT_EQ(f.printSelection().to, QStringLiteral("zzzzzz"));
    f.sopt選擇報表[1]->click();
    EXPECT_EQ(f.printStyle(), 1);
    f.ssc預覽列印->click();
    EXPECT_EQ(f.printed, 1);
    EXPECT_TRUE(f.lastPreview);
    f.ssc列印->click();
    EXPECT_FALSE(f.lastPreview);
}

TEST_F(RecordFormTest, APrintPanelCanOpenOnTheOneRecord)
{
    add(QStringLiteral("A1"), QStringLiteral("甲"));
    MessageRecorder msgs;
    RecordFormSpec definition = fakeSpec();
    definition.defaultPrintOption = 0;
    FakeForm f(definition);
    open(f);
    f.ToolbarClick(QStringLiteral("print"));
    EXPECT_EQ(f.printOption(), 0);
    EXPECT_EQ(f.sopt條件設定[0]->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(f.sopt條件設定[1]->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    EXPECT_EQ(f.lbl列印單筆->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(f.printSelection().from, QStringLiteral("-8"));
    EXPECT_EQ(f.printSelection().to, QStringLiteral("A1"));
}

TEST_F(RecordFormTest, TheNewRecordHookRunsBeforeTheProposalAndNotOnTheWayBack)
{
    add(QStringLiteral("A1"), QStringLiteral("甲"));
    MessageRecorder msgs;
    HookedForm f;
    open(f);
    QStringList keySeen;
    f.newRecord = [&] { keySeen << f.keyBox()->text(); };
    f.ToolbarClick(QStringLiteral("add"));
    EXPECT_EQ(keySeen, QStringList{QString()});  // cleared, nothing proposed yet
    EXPECT_FALSE(text(f, "txt代號").isEmpty());  // the proposal came after it

    // 新增 -> query -> back to 新增: the mode hook runs again, the new-record one does not.
    f.modesChanged.clear();
    f.ToolbarClick(QStringLiteral("search"));
    f.scmd回前畫面_查詢->click();
    EXPECT_EQ(f.ModeWord, kModeNew);
    EXPECT_EQ(f.modesChanged, (QStringList{kModeQuery, kModeNew}));
    EXPECT_EQ(keySeen.size(), 1);
}

TEST_F(RecordFormTest, ANewRecordStartsWhereTheFormSaysWithItsTextSelected)
{
    MessageRecorder msgs;
    HookedForm f;
    open(f);
    f.ToolbarClick(QStringLiteral("add"));
    EXPECT_EQ(QApplication::focusWidget(), f.box(QStringLiteral("txt代號")));

    f.startFocus = [&f] {
        f.box(QStringLiteral("txt日期"))->setText(QStringLiteral("1130517"));
        return f.box(QStringLiteral("txt日期"));
    };
    f.ToolbarClick(QStringLiteral("add"));
    QLineEdit *date = f.box(QStringLiteral("txt日期"));
    EXPECT_EQ(QApplication::focusWidget(), date);
    EXPECT_EQ(date->selectedText(), QStringLiteral("1130517"));
}

TEST_F(RecordFormTest, AChosenQueryOptionRunsTheFormsSetUpWhichMayKeepTheFocus)
{
    add(QStringLiteral("A1"), QStringLiteral("甲"));
    MessageRecorder msgs;
    HookedForm f;
    open(f);
    QList<int> chosen;
    QString labelSeen;
    f.optionChosen = [&](int index) {
        chosen << index;
        labelSeen = f.lbl查詢名稱->text();
        return index != 0;
    };
    f.ToolbarClick(QStringLiteral("search"));
    EXPECT_EQ(chosen, QList<int>{1});  // the default option of a fresh entry
    f.scmd查詢條件->click();
    f.sopt查詢條件[0]->setFocus();
    f.sopt查詢條件[0]->click();
    EXPECT_EQ(chosen, (QList<int>{1, 0}));
    EXPECT_EQ(labelSeen, QStringLiteral("代號:"));
    EXPECT_NE(QApplication::focusWidget(), f.txt查詢內容);
    f.sopt查詢條件[1]->click();
    EXPECT_EQ(QApplication::focusWidget(), f.txt查詢內容);
    // Out of range: nothing, not even the hook.
    f.SetQueryOption(5);
    EXPECT_EQ(chosen.size(), 3);
}

TEST_F(RecordFormTest, EnteringQueryModeLetsTheFormPrepareBeforeTheListIsFilled)
{
    add(QStringLiteral("A1"), QStringLiteral("甲"));
    add(QStringLiteral("B2"), QStringLiteral("乙"));
    MessageRecorder msgs;
    HookedForm f;
    open(f);
    int calls = 0;
    int rowsSeen = -1;
    QString textSeen;
    f.beforeEntryQuery = [&] {
        ++calls;
        rowsSeen = f.MSHFlexGrid1->rowCount();
        textSeen = f.txt查詢內容->text();
        f.txt查詢內容->setText(QStringLiteral("乙"));
    };
    f.ToolbarClick(QStringLiteral("search"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rowsSeen, 0);
    EXPECT_EQ(f.MSHFlexGrid1->rowCount(), 1);  // the query ran with what the hook set

    // On a later entry the hook comes after the last text is restored.
    f.MSHFlexGrid1->setCurrentRow(0);
    f.scmd看此資料->click();
    f.ToolbarClick(QStringLiteral("search"));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(textSeen, QStringLiteral("乙"));
    // Neither choosing an option nor confirming the conditions calls it.
    f.scmd查詢條件->click();
    f.sopt查詢條件[0]->click();
    f.scmd確定->click();
    EXPECT_EQ(calls, 2);
}

TEST_F(RecordFormTest, AStoreErrorWithItsOwnTitleIsShownUnderIt)
{
    MessageRecorder msgs;
    HookedForm f;
    open(f);
    f.ToolbarClick(QStringLiteral("add"));
    f.box(QStringLiteral("txt代號"))->setText(QStringLiteral("A1"));
    f.box(QStringLiteral("txt名稱"))->setText(QStringLiteral("甲"));
    f.box(QStringLiteral("txt日期"))->setText(QStringLiteral("1130517"));
    f.saveFailure = [] {
        throw TitledDbError(QStringLiteral("取得代號流水號錯誤"), DbError(QStringLiteral("database is locked")));
    };
    f.ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("database is locked"), QStringLiteral("取得代號流水號錯誤")));
    f.saveFailure = [] { throw DbError(QStringLiteral("disk I/O error")); };
    f.ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("disk I/O error"), QStringLiteral("儲存錯誤")));
    EXPECT_EQ(f.ModeWord, kModeNew);
    EXPECT_EQ(countRows(QStringLiteral("測試")), 0);
}

TEST_F(RecordFormTest, ARecordIsChangedOnlyWhileItsBoxesDifferFromWhatWasShownStartedOrSaved)
{
    add(QStringLiteral("A1"), QStringLiteral("甲"));
    MessageRecorder msgs;
    FakeForm f;
    open(f);
    EXPECT_FALSE(f.RecordChanged());
    QLineEdit *name = f.box(QStringLiteral("txt名稱"));
    name->setText(QStringLiteral("乙"));
    EXPECT_TRUE(f.RecordChanged());
    name->setText(QStringLiteral("甲"));
    EXPECT_FALSE(f.RecordChanged());  // changed back

    // Saved as agreed: no second question, and nothing changed afterwards.
    name->setText(QStringLiteral("乙"));
    msgs.clear();
    EXPECT_TRUE(f.SaveRecord(true));
    EXPECT_FALSE(msgs.saw(QStringLiteral("確定更新此筆資料?")));
    EXPECT_EQ(db::scalar(QStringLiteral("select 名稱 from 測試 where 代號 = 'A1'")).toString(), QStringLiteral("乙"));
    EXPECT_FALSE(f.RecordChanged());
    // A refused save says so.
    name->clear();
    EXPECT_FALSE(f.SaveRecord(true));
    EXPECT_TRUE(f.RecordChanged());

    // A new record is unchanged until typed into.
    f.LeaveRecordFirst(nullptr, RecordForm::Changes::Drop);
    f.StartNew();
    EXPECT_FALSE(f.RecordChanged());
    name->setText(QStringLiteral("丙"));
    EXPECT_TRUE(f.RecordChanged());
    // Nothing on screen: nothing changed.
    f.LeaveRecordFirst(nullptr, RecordForm::Changes::Drop);
    f.ShowForEdit(QStringLiteral("ZZ"));
    EXPECT_FALSE(f.RecordChanged());
}

// A loader that replaces a changed record no leave check let go is a fault
// of the program's own: it is reported with the form's name, in every build
// the tests run in. A change asked about or given up first is let go.
TEST_F(RecordFormTest, ALoaderOverAChangedRecordThatNoLeaveCheckLetGoIsReported)
{
    add(QStringLiteral("A1"), QStringLiteral("甲"));
    add(QStringLiteral("A2"), QStringLiteral("乙"));
    MessageRecorder msgs;
    FakeForm f;
    open(f);
    QStringList reported;
    struct Restore {
        LeaveCheckFailure before;
        ~Restore() { setLeaveCheckFailure(std::move(before)); }
    } restore{setLeaveCheckFailure([&reported](const QString &form) { reported << form; })};
    QLineEdit *name = f.box(QStringLiteral("txt名稱"));
    const std::pair<const char *, std::function<void()>> loaders[] = {
        {"ShowForEdit", [&] { f.ShowForEdit(QStringLiteral("A1")); }},
        {"ShowRecord", [&] { f.ShowRecord(QStringLiteral("A1")); }},
        {"ShowNewest", [&] { f.ShowNewest(); }},
        {"StartNew", [&] { f.StartNew(); }},
    };
    for (const auto &[loader, load] : loaders) {
        SCOPED_TRACE(loader);
        for (const char *before : {"unchecked", "given up", "asked, 否", "unchanged"}) {
            SCOPED_TRACE(before);
            f.LeaveRecordFirst(nullptr, RecordForm::Changes::Drop);
            f.ShowForEdit(QStringLiteral("A2"));
            ASSERT_TRUE(reported.isEmpty());
            if (qstrcmp(before, "unchanged") != 0)
                name->setText(QStringLiteral("改"));
            if (qstrcmp(before, "given up") == 0)
                f.LeaveRecordFirst(nullptr, RecordForm::Changes::Drop);
            if (qstrcmp(before, "asked, 否") == 0) {
                msgs.answer(vbNo);
                ASSERT_TRUE(f.LeaveRecordFirst());
            }
            load();
            EXPECT_EQ(reported, qstrcmp(before, "unchecked") == 0 ? QStringList{f.objectName()} : QStringList());
            reported.clear();
        }
    }
    EXPECT_EQ(f.objectName(), QStringLiteral("frm測試"));
}

TEST_F(RecordFormTest, APrintPanelMayChooseTheOneRecordOnEveryEntry)
{
    add(QStringLiteral("A1"), QStringLiteral("甲"));
    MessageRecorder msgs;
    for (const bool choosesOne : {false, true}) {
        SCOPED_TRACE(choosesOne);
        RecordFormSpec definition = fakeSpec();
        definition.printEntryChoosesOne = choosesOne;
        FakeForm f(definition);
        open(f);
        f.ToolbarClick(QStringLiteral("print"));
        f.sopt條件設定[2]->click();
        f.ToolbarClick(QStringLiteral("edit"));
        f.ToolbarClick(QStringLiteral("print"));
        EXPECT_EQ(f.printOption(), choosesOne ? 0 : 2);
        EXPECT_EQ(IsLocked(f.txt列印範圍[0]), choosesOne);
        EXPECT_EQ(f.lbl列印單筆->palette().color(QPalette::WindowText),
                  choosesOne ? QColor(255, 0, 0) : QColor(128, 128, 128));
    }
}

// A new record saved starts the next or shows the one saved, never the
// greatest code (C9, which may be another workstation's); a renamed one
// shows as saved under its new code; a plain edit stays or is read back.
TEST_F(RecordFormTest, WhatShowsAfterASaveIsTheRecordItStoredOrAFreshOne)
{
    using N = NextAfterSave;
    const struct {
        const char *what;
        N next;
        QString afterNew, afterEdit;  // CurrentCode(), or "新增" for a fresh new record
    } cases[] = {
        {"fresh, stay", {N::New::Fresh, N::Edit::Stay}, "新增", "stay"},
        {"saved, reload", {N::New::Saved, N::Edit::Reload}, "B0", "reload"},
    };
    MessageRecorder msgs;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        db::execute(QStringLiteral("delete from 測試"));
        add(QStringLiteral("A1"), QStringLiteral("甲"));
        add(QStringLiteral("C9"), QStringLiteral("丙"));
        RecordFormSpec definition = fakeSpec();
        definition.nextAfterSave = c.next;
        definition.confirmEditSave = false;
        HookedForm f(definition);
        open(f);
        f.StartNew();
        f.keyBox()->setText(QStringLiteral("B0"));
        f.box(QStringLiteral("txt名稱"))->setText(QStringLiteral("乙"));
        ASSERT_TRUE(f.SaveRecord());
        EXPECT_EQ(c.afterNew == QStringLiteral("新增") ? f.ModeWord : f.CurrentCode(), c.afterNew);

        // A plain edit: the record is shown again only when it is read back.
        f.ShowForEdit(QStringLiteral("B0"));
        f.box(QStringLiteral("txt名稱"))->setText(QStringLiteral("乙二"));
        const qsizetype shows = f.modesChanged.size();
        ASSERT_TRUE(f.SaveRecord());
        EXPECT_EQ(f.CurrentCode(), QStringLiteral("B0"));
        EXPECT_EQ(f.modesChanged.size() - shows, c.afterEdit == QStringLiteral("reload") ? 1 : 0);

        f.KeyRenameConfirmed = true;
        f.keyBox()->setText(QStringLiteral("Z0"));
        ASSERT_TRUE(f.SaveRecord());
        EXPECT_EQ(f.CurrentCode(), QStringLiteral("Z0"));
        EXPECT_EQ(f.keyBox()->text(), QStringLiteral("Z0"));
        EXPECT_EQ(f.ModeWord, kModeEdit);
    }
}

TEST_F(RecordFormTest, SaveChecksRunInTheirOrderAndPutTheFocusOnTheBoxAtFault)
{
    add(QStringLiteral("A1"), QStringLiteral("甲"));
    RecordFormSpec definition = fakeSpec();
    RecordField month = RecordField::make(QStringLiteral("txt年月"), QStringLiteral("年月:"), 5, RecordField::Digits);
    month.rocMonth = true;
    month.column.clear();
    month.dateMessage = QStringLiteral("「年月」日期輸入錯誤!");
    definition.fields.push_back(month);
    definition.blankKeyMessage = QStringLiteral("「代號」欄位不可為空白!");
    definition.requiredFocus = QStringLiteral("txt名稱");
    definition.dateCheckOrder = {QStringLiteral("txt年月"), QStringLiteral("txt日期")};
    MessageRecorder msgs;
    FakeForm f(definition);
    open(f);
    f.ShowForEdit(QStringLiteral("A1"));
    QLineEdit *key = f.keyBox(), *name = f.box(QStringLiteral("txt名稱"));
    QLineEdit *date = f.box(QStringLiteral("txt日期")), *yearMonth = f.box(QStringLiteral("txt年月"));
    key->clear();
    name->clear();
    date->setText(QStringLiteral("1131340"));
    yearMonth->setText(QStringLiteral("9913"));
    const auto refusal = [&] {
        msgs.clear();
        msgs.answer(vbYes);
        EXPECT_FALSE(f.SaveRecord());
        EXPECT_EQ(msgs.shown().size(), 1u);
        return msgs.shown().empty() ? ShownMessage() : msgs.shown().front();
    };
    // The emptied key of a shown record first, then the required boxes.
    EXPECT_EQ(refusal().text, QStringLiteral("「代號」欄位不可為空白!"));
    EXPECT_EQ(QApplication::focusWidget(), key);
    key->setText(QStringLiteral("A1"));
    ShownMessage m = refusal();
    EXPECT_EQ(m.text, definition.requiredMessage);
    EXPECT_EQ(m.style, vbCritical);
    EXPECT_EQ(QApplication::focusWidget(), name);
    name->setText(QStringLiteral("甲"));
    // A month of four digits is padded to five (Mend 25) and checked first.
    m = refusal();
    EXPECT_EQ(yearMonth->text(), QStringLiteral("09913"));
    EXPECT_EQ(m.text, QStringLiteral("「年月」日期輸入錯誤!"));
    EXPECT_EQ(m.style, vbExclamation);
    EXPECT_EQ(m.title, QStringLiteral("錯誤"));
    EXPECT_EQ(QApplication::focusWidget(), yearMonth);
    yearMonth->setText(QStringLiteral("9912"));
    date->setFocus();
    EXPECT_EQ(yearMonth->text(), QStringLiteral("09912"));  // padded on leaving
    EXPECT_EQ(refusal().text, QStringLiteral("「日期」日期輸入錯誤!"));
    EXPECT_EQ(QApplication::focusWidget(), date);
}

// The required message's 確定 leaves the focus where the missing value is
// typed, its text selected: a named box only while it is blank itself, so
// what is typed next never overwrites a value already there.
TEST_F(RecordFormTest, ARequiredRefusalPutsTheFocusWhereTheMissingValueGoes)
{
    struct Case {
        const char *named;  // requiredFocus
        const char *key, *name;
        const char *focus;
    };
    const Case cases[] = {
        {"", "A1", "", "txt名稱"},            // no box named: the blank one
        {"", "", "", "txt代號"},              // several blank: the first
        {"txt名稱", "", "", "txt名稱"},       // the named box, blank itself
        {"txt代號", "A1", "", "txt名稱"},     // the named box holds a value: the blank one
    };
    MessageRecorder msgs;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.named) + "|" + c.key + "|" + c.name);
        RecordFormSpec definition = fakeSpec();
        definition.requiredFocus = QString::fromUtf8(c.named);
        FakeForm f(definition);
        open(f);
        f.StartNew();
        f.keyBox()->setText(QString::fromUtf8(c.key));
        f.box(QStringLiteral("txt名稱"))->setText(QString::fromUtf8(c.name));
        f.box(QStringLiteral("txt日期"))->setFocus();
        f.box(QStringLiteral("txt日期"))->setText(QStringLiteral("1130101"));
        msgs.clear();
        EXPECT_FALSE(f.SaveRecord());
        EXPECT_TRUE(msgs.saw(definition.requiredMessage)) << msgs.said();
        QLineEdit *expected = f.box(QString::fromUtf8(c.focus));
        EXPECT_EQ(f.window()->focusWidget(), expected);
        EXPECT_EQ(expected->selectedText(), expected->text());
        QTest::keyClicks(f.window()->focusWidget(), QStringLiteral("Z9"));
        EXPECT_EQ(f.box(QStringLiteral("txt日期"))->text(), QStringLiteral("1130101"));
        if (*c.key) {
            EXPECT_EQ(f.keyBox()->text(), QString::fromUtf8(c.key));
        }
    }
}

TEST_F(RecordFormTest, AChangedRecordAsksBeforeItClosesAndAnUnchangedOneClosesAtOnce)
{
    add(QStringLiteral("A1"), QStringLiteral("甲"));
    RecordFormSpec definition = fakeSpec();
    MessageRecorder msgs;
    for (const char *how : {"Esc", "exit"}) {
        SCOPED_TRACE(how);
        const auto close = [&](FakeForm &f) {
            if (QString::fromLatin1(how) == QLatin1String("Esc"))
                press(f, Qt::Key_Escape);
            else
                f.ToolbarClick(QStringLiteral("exit"));
        };
        FakeForm f(definition);
        open(f);
        msgs.clear();
        close(f);
        EXPECT_TRUE(msgs.shown().empty());
        EXPECT_FALSE(f.isVisible());

        open(f);
        QLineEdit *name = f.box(QStringLiteral("txt名稱"));
        name->setText(QStringLiteral("乙"));
        msgs.answer(vbCancel);
        close(f);
        EXPECT_TRUE(msgs.saw(kSaveChangesQuestion, QStringLiteral("詢問")));
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(name->text(), QStringLiteral("乙"));
        msgs.answer(vbNo);
        close(f);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(db::scalar(QStringLiteral("select 名稱 from 測試 where 代號 = 'A1'")).toString(), QStringLiteral("甲"));

        open(f);
        f.ShowForEdit(QStringLiteral("A1"));
        name->setText(QStringLiteral("丙"));
        msgs.clear();
        msgs.answer(vbYes);
        close(f);
        EXPECT_FALSE(msgs.saw(QStringLiteral("確定更新此筆資料?")));  // Yes was the agreement
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(db::scalar(QStringLiteral("select 名稱 from 測試 where 代號 = 'A1'")).toString(), QStringLiteral("丙"));
        db::execute(QStringLiteral("update 測試 set 名稱 = '甲'"));
    }
}

TEST_F(RecordFormTest, AFormWithALeaveQuestionAsksItOnlyUnchangedAndAFailedSaveKeepsTheForm)
{
    add(QStringLiteral("A1"), QStringLiteral("甲"));
    RecordFormSpec definition = fakeSpec();
    definition.closeQuestion = QStringLiteral("確定離開系統嗎？");
    MessageRecorder msgs;
    FakeForm f(definition);
    open(f);
    msgs.answer(vbNo);
    press(f, Qt::Key_Escape);
    EXPECT_TRUE(msgs.saw(definition.closeQuestion, QString()));
    EXPECT_TRUE(f.isVisible());

    // Changed: the save question alone; Yes whose save is refused stays.
    QLineEdit *name = f.box(QStringLiteral("txt名稱"));
    name->clear();
    msgs.clear();
    msgs.answer(vbYes);
    f.close();
    EXPECT_TRUE(msgs.saw(kSaveChangesQuestion, QStringLiteral("詢問")));
    EXPECT_TRUE(msgs.saw(definition.requiredMessage));
    EXPECT_FALSE(msgs.saw(definition.closeQuestion));
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(db::scalar(QStringLiteral("select 名稱 from 測試 where 代號 = 'A1'")).toString(), QStringLiteral("甲"));

    // The exit key of such a form closes an unchanged record at once.
    name->setText(QStringLiteral("甲"));
    msgs.clear();
    f.ToolbarClick(QStringLiteral("exit"));
    EXPECT_TRUE(msgs.shown().empty());
    EXPECT_FALSE(f.isVisible());
}

TEST_F(RecordFormTest, ARecordShownReadOnlyButOneBoxStartsThereAsksNoRenameAndGivesWayToTheNext)
{
    add(QStringLiteral("A1"), QStringLiteral("甲"));
    add(QStringLiteral("A2"), QStringLiteral("乙"));
    MessageRecorder msgs;
    HookedForm f;
    // A1 as a printed document would be: only its date may change.
    f.shown = [&f](const QVariantMap &row) {
        if (row.value(QStringLiteral("代號")).toString() == QLatin1String("A1"))
            f.ShowReadOnlyExcept({QStringLiteral("txt日期")});
    };
    open(f);
    f.ShowForEdit(QStringLiteral("A1"));
    QLineEdit *name = f.box(QStringLiteral("txt名稱")), *date = f.box(QStringLiteral("txt日期"));
    EXPECT_TRUE(f.readOnlyRecord());
    EXPECT_TRUE(IsLocked(name));
    EXPECT_FALSE(IsLocked(date));
    EXPECT_EQ(QApplication::focusWidget(), date);
    QTest::mouseClick(f.keyBox(), Qt::LeftButton);
    EXPECT_TRUE(msgs.shown().empty());
    EXPECT_TRUE(f.Toolbar1->isButtonEnabled(QStringLiteral("save")));

    f.ShowForEdit(QStringLiteral("A2"));
    EXPECT_FALSE(f.readOnlyRecord());
    EXPECT_FALSE(IsLocked(name));
    EXPECT_TRUE(IsLocked(f.keyBox()));
    EXPECT_EQ(QApplication::focusWidget(), name);
    msgs.answer(vbNo);
    QTest::mouseClick(f.keyBox(), Qt::LeftButton);
    EXPECT_TRUE(msgs.saw(QStringLiteral("確定修改代號?")));
}

TEST_F(RecordFormTest, TheHookAfterASaveRunsOnceItsMessageWasShownAndBeforeWhatShowsNext)
{
    MessageRecorder msgs;
    HookedForm f;
    QStringList seen;
    f.savedMessage = [&](bool isNew, const QString &code) {
        seen << QStringLiteral("%1 %2 after %3 in %4").arg(isNew).arg(code, msgs.last(), f.ModeWord);
    };
    open(f);
    f.StartNew();
    f.keyBox()->setText(QStringLiteral("B1"));
    f.box(QStringLiteral("txt名稱"))->setText(QStringLiteral("乙"));
    ASSERT_TRUE(f.SaveRecord());
    f.ShowForEdit(QStringLiteral("B1"));
    ASSERT_TRUE(f.SaveRecord());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("1 B1 after 資料儲存完畢! in 新增"),
                                 QStringLiteral("0 B1 after 資料更新完畢! in 修改")}));
}

namespace {

// Each move's place among the codes, as the status bar asks right after it;
// a place asked for another code, or after a write, is counted afresh.
TEST_F(RecordFormTest, AMoveKnowsItsPlaceAndAnyOtherPositionIsCountedAfresh)
{
    for (const char *code : {"A1", "b2", "C3", "D4"})
        add(QString::fromLatin1(code), QStringLiteral("名"));
    const MasterStoreSpec s = fakeStore();
    struct Step {
        QString word, from, code;
        int place;
    };
    const Step steps[] = {{kMoveLast, {}, QStringLiteral("D4"), 4},   {kMovePrevious, QStringLiteral("D4"), QStringLiteral("C3"), 3},
                          {kMoveFirst, {}, QStringLiteral("A1"), 1},  {kMoveNext, QStringLiteral("A1"), QStringLiteral("b2"), 2},
                          {kMoveNext, QStringLiteral("B2"), QStringLiteral("C3"), 3}};
    for (const Step &st : steps) {
        const std::optional<QString> code = masterstore::move(s, st.word, st.from);
        ASSERT_TRUE(code) << qPrintable(st.word);
        EXPECT_EQ(*code, st.code);
        EXPECT_EQ(masterstore::position(s, *code), std::make_pair(st.place, 4)) << qPrintable(st.word);
    }
    EXPECT_FALSE(masterstore::move(s, kMoveNext, QStringLiteral("D4")));
    // A move then another record added: the next question counts again.
    ASSERT_TRUE(masterstore::move(s, kMoveLast, QString()));
    add(QStringLiteral("E5"), QStringLiteral("名"));
    EXPECT_EQ(masterstore::position(s, QStringLiteral("A1")), std::make_pair(1, 5));
    EXPECT_EQ(masterstore::position(s, QStringLiteral("D4")), std::make_pair(4, 5));
    EXPECT_EQ(masterstore::position(s, QStringLiteral("Z9")), std::make_pair(0, 5));
}

// The copies are rewritten only in the tables that hold a different value,
// byte for byte, and nothing else in those tables changes.
TEST_F(RecordFormTest, CopiesAreRewrittenOnlyWhereTheyDiffer)
{
    runSchemaScript(QStringLiteral("create table 測試副本 (id integer primary key, 代號 text collate nocase, 名稱 text collate nocase)"));
    const QString t = QStringLiteral("測試副本");
    const QStringList cols{QStringLiteral("代號"), QStringLiteral("名稱")};
    insertRow(t, cols, {QStringLiteral("A1"), QStringLiteral("甲")});
    insertRow(t, cols, {QStringLiteral("a1"), QStringLiteral("甲")});
    insertRow(t, cols, {QStringLiteral("B2"), QStringLiteral("乙")});
    insertRow(QStringLiteral("測試參照"), {QStringLiteral("代號")}, {QStringLiteral("A1")});
    auto rewrite = [&](const QString &code, const QString &name) {
        db::Connection c;
        db::Transaction tr(c);
        masterstore::rewriteCopies(
            c, {{QStringLiteral("測試參照"), {QStringLiteral("代號")}, {code}, QStringLiteral("\"代號\" = ?"), {QStringLiteral("A1")}},
                {t, cols, {code, name}, QStringLiteral("\"代號\" = ?"), {QStringLiteral("A1")}}});
        tr.commit();
    };
    auto rows = [&] {
        const RowArray r = db::select(QStringLiteral("select 代號 || '/' || 名稱 from 測試副本 order by id"));
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.text(0, i);
        return out;
    };
    rewrite(QStringLiteral("A1"), QStringLiteral("甲"));  // the lower-case copy differs byte for byte
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("A1/甲"), QStringLiteral("A1/甲"), QStringLiteral("B2/乙")}));
    rewrite(QStringLiteral("A1"), QStringLiteral("丙"));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("A1/丙"), QStringLiteral("A1/丙"), QStringLiteral("B2/乙")}));
    EXPECT_EQ(db::scalar(QStringLiteral("select 代號 from 測試參照")).toString(), QStringLiteral("A1"));
}

}  // namespace

// The form's painting is held while a record is cleared, unlocked and
// filled; every way a record comes on screen, or fails to, gives it back,
// and a message is never shown over a form that cannot paint.
TEST_F(RecordFormTest, TheFormPaintsAgainAfterEveryWayARecordIsShownAndUnderEveryMessage)
{
    add(QStringLiteral("A1"), QStringLiteral("甲"));
    add(QStringLiteral("B2"), QStringLiteral("乙"));
    FakeForm f;
    std::vector<bool> paintingUnderMessage;
    const MsgBoxHandler previous = setMsgBoxHandler([&](const QString &, int, const QString &) {
        paintingUnderMessage.push_back(f.updatesEnabled());
        return vbOK;
    });
    QLineEdit *name = f.box(QStringLiteral("txt名稱"));
    auto painting = [&] { return f.updatesEnabled() && name->updatesEnabled(); };
    open(f);
    EXPECT_TRUE(painting());

    const std::vector<std::pair<const char *, std::function<void()>>> ways{
        {"shown", [&] { f.ShowForEdit(QStringLiteral("A1")); }},
        {"next", [&] { f.GoToNext(); }},
        {"past the last", [&] { f.GoToNext(); }},
        {"first", [&] { f.GoToFirst(); }},
        {"gone", [&] { f.ShowForEdit(QStringLiteral("NONE")); }},
        {"newest", [&] { f.ShowNewest(); }},
        {"new", [&] { f.StartNew(); }},
    };
    for (const auto &[way, run] : ways) {
        run();
        EXPECT_TRUE(painting()) << way;
    }
    f.ShowForEdit(QStringLiteral("A1"));
    EXPECT_EQ(name->text(), QStringLiteral("甲"));
    EXPECT_FALSE(f.RecordChanged());
    setMsgBoxHandler(previous);
    ASSERT_GE(paintingUnderMessage.size(), 2u);  // the limit and the failed showing
    for (bool p : paintingUnderMessage)
        EXPECT_TRUE(p);
}

// Two screens on one record. The first saves twice from its screen; the
// second, still showing what it read, is refused under the update title,
// writes nothing and shows the record as stored, after which its saves go
// through. A delete over a change is refused likewise; a save or delete of
// a record deleted meanwhile says so and shows the newest. A rename
// compares under the code it was read with.
TEST_F(RecordFormTest, ASaveOrDeleteOverAnotherScreensSaveIsRefusedAndShowsTheStoredRecord)
{
    add(QStringLiteral("A1"), QStringLiteral("甲"));
    add(QStringLiteral("B2"), QStringLiteral("乙"));
    const auto stored = [](const char *code) {
        return joinedRows(QStringLiteral("select 名稱, ',', coalesce(日期, '') from 測試 where 代號 = ?"),
                          {QString::fromLatin1(code)});
    };
    MessageRecorder msgs;
    msgs.setFallback(vbYes);
    FakeForm a, b;
    open(a);
    open(b);
    a.ShowForEdit(QStringLiteral("A1"));
    b.ShowForEdit(QStringLiteral("A1"));

    b.box(QStringLiteral("txt名稱"))->setText(QStringLiteral("丙"));
    EXPECT_TRUE(b.SaveRecord(true));
    b.box(QStringLiteral("txt日期"))->setText(QStringLiteral("1130101"));
    EXPECT_TRUE(b.SaveRecord(true));
    EXPECT_TRUE(b.SaveRecord(true));

    a.box(QStringLiteral("txt日期"))->setText(QStringLiteral("1120202"));
    msgs.clear();
    EXPECT_FALSE(a.SaveRecord(true));
    EXPECT_TRUE(msgs.saw(kChangedElsewhereMessage, QStringLiteral("更新錯誤")));
    EXPECT_EQ(stored("A1"), QStringLiteral("丙,1130101"));
    EXPECT_EQ(a.box(QStringLiteral("txt名稱"))->text(), QStringLiteral("丙"));
    EXPECT_EQ(a.box(QStringLiteral("txt日期"))->text(), QStringLiteral("1130101"));
    EXPECT_FALSE(a.RecordChanged());
    a.box(QStringLiteral("txt名稱"))->setText(QStringLiteral("丁"));
    EXPECT_TRUE(a.SaveRecord(true));
    EXPECT_EQ(stored("A1"), QStringLiteral("丁,1130101"));

    // b still shows 丙.
    msgs.clear();
    b.DeleteRecord();
    EXPECT_TRUE(msgs.saw(kChangedBeforeDeleteMessage, QStringLiteral("刪除錯誤")));
    EXPECT_EQ(stored("A1"), QStringLiteral("丁,1130101"));
    EXPECT_EQ(b.box(QStringLiteral("txt名稱"))->text(), QStringLiteral("丁"));

    // Renamed elsewhere: gone under the code this screen read.
    a.KeyRenameConfirmed = true;
    a.keyBox()->setText(QStringLiteral("A0"));
    ASSERT_TRUE(a.SaveRecord(true));
    b.box(QStringLiteral("txt名稱"))->setText(QStringLiteral("戊"));
    msgs.clear();
    EXPECT_FALSE(b.SaveRecord(true));
    EXPECT_TRUE(msgs.saw(kDeletedElsewhereMessage, QStringLiteral("更新錯誤")));
    EXPECT_EQ(stored("A0"), QStringLiteral("丁,1130101"));
    EXPECT_EQ(countRows(QStringLiteral("測試"), QStringLiteral("代號 = 'A1'")), 0);
    EXPECT_EQ(b.CurrentCode(), QStringLiteral("B2"));
    EXPECT_EQ(b.box(QStringLiteral("txt名稱"))->text(), QStringLiteral("乙"));

    // A rename of a record changed since: nothing renamed.
    a.ShowForEdit(QStringLiteral("B2"));
    b.box(QStringLiteral("txt名稱"))->setText(QStringLiteral("己"));
    ASSERT_TRUE(b.SaveRecord(true));
    a.KeyRenameConfirmed = true;
    a.keyBox()->setText(QStringLiteral("B3"));
    EXPECT_FALSE(a.SaveRecord(true));
    EXPECT_EQ(stored("B2"), QStringLiteral("己,"));
    EXPECT_EQ(countRows(QStringLiteral("測試"), QStringLiteral("代號 = 'B3'")), 0);

    // A delete of a record deleted meanwhile.
    a.ShowForEdit(QStringLiteral("A0"));
    db::execute(QStringLiteral("delete from 測試 where 代號 = 'A0'"));
    msgs.clear();
    a.DeleteRecord();
    EXPECT_TRUE(msgs.saw(kDeletedBeforeDeleteMessage, QStringLiteral("刪除錯誤")));
    EXPECT_FALSE(msgs.saw(QStringLiteral("資料刪除完畢!")));
    EXPECT_EQ(a.CurrentCode(), QStringLiteral("B2"));

    // Renumbered by another workstation: said to be deleted or renumbered,
    // as the 查詢 list says of such a row.
    asAnotherProgram([] { db::execute(QStringLiteral("update 測試 set 代號 = 'B9' where 代號 = 'B2'")); });
    a.box(QStringLiteral("txt名稱"))->setText(QStringLiteral("庚"));
    msgs.clear();
    EXPECT_FALSE(a.SaveRecord(true));
    EXPECT_TRUE(msgs.last().startsWith(QStringLiteral("此筆資料已被其他使用者刪除或更改代號!\n您這次的修改沒有儲存")))
        << msgs.said();
    EXPECT_EQ(stored("B9"), QStringLiteral("己,"));
}

// One record on screen: after a rename save whose reshow's read its wait
// refused (given up), the form stands on the renamed record as saved, in
// 修改 with its keys, and 還原 and 刪除 act on it.
TEST_F(RecordFormTest, ARenameSaveWhoseReshowIsGivenUpLeavesTheFormOnTheRenamedRecord)
{
    add(QStringLiteral("A1"), QStringLiteral("甲"));
    add(QStringLiteral("B2"), QStringLiteral("乙"));
    add(QStringLiteral("C3"), QStringLiteral("丙"));
    class ReadFails : public FakeForm {
    public:
        bool fail = false;

    protected:
        std::optional<QVariantMap> storeRead(const QString &c) override
        {
            if (fail)
                throw db::waitRefusal(db::WaitEnd::GaveUp, db::ServerEnd::None, QString());
            return FakeForm::storeRead(c);
        }
    } f;
    MessageRecorder msgs;
    msgs.setFallback(vbYes);
    open(f);
    f.ShowForEdit(QStringLiteral("A1"));
    QLineEdit *key = f.keyBox();
    QTest::mouseClick(key, Qt::LeftButton);
    QTest::keyClicks(key, QStringLiteral("A5"));
    f.fail = true;
    press(f, Qt::Key_F8);
    ASSERT_TRUE(msgs.saw(QStringLiteral("資料更新完畢!"))) << msgs.said();
    ASSERT_TRUE(msgs.saw(db::readGaveUpText(), QStringLiteral("讀取資料錯誤"))) << msgs.said();
    EXPECT_FALSE(msgs.saw(f.definition().showErrorMessage)) << msgs.said();
    EXPECT_EQ(f.ModeWord, kModeEdit);
    EXPECT_FALSE(f.RecordChanged());
    for (const char *k : {"save", "reload", "del"})
        EXPECT_TRUE(f.Toolbar1->isButtonEnabled(QString::fromUtf8(k))) << k;
    f.fail = false;
    EXPECT_EQ(text(f, "txt代號"), QStringLiteral("A5"));
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("A5"));

    f.box(QStringLiteral("txt名稱"))->setText(QStringLiteral("亂打"));
    f.ToolbarClick(QStringLiteral("reload"));
    EXPECT_EQ(text(f, "txt代號"), QStringLiteral("A5"));
    EXPECT_EQ(text(f, "txt名稱"), QStringLiteral("甲"));

    msgs.clear();
    f.ToolbarClick(QStringLiteral("del"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("資料刪除完畢!"))) << msgs.said();
    EXPECT_EQ(joinedRows(QStringLiteral("select 代號 from 測試 order by 代號")), QStringLiteral("B2,C3"));
}

// A change left on screen by a refused save is still the clerk's: 新增 and
// a move ask before dropping it; 是 goes on only once the save is stored.
TEST_F(RecordFormTest, AChangeLeftByARefusedSaveIsAskedAboutBeforeANewRecordOrAMove)
{
    add(QStringLiteral("A1"), QStringLiteral("甲"));
    add(QStringLiteral("B2"), QStringLiteral("乙"));
    MessageRecorder msgs;
    HookedForm f;
    open(f);
    f.box(QStringLiteral("txt名稱"))->setText(QStringLiteral("乙二"));
    f.saveFailure = [] { throw DbError(QStringLiteral("與資料庫的連線中斷, 資料未儲存。")); };
    msgs.answer(vbYes);
    press(f, Qt::Key_F8);
    ASSERT_TRUE(msgs.saw(QStringLiteral("與資料庫的連線中斷, 資料未儲存。"))) << msgs.said();
    EXPECT_EQ(text(f, "txt名稱"), QStringLiteral("乙二"));

    for (const char *command : {"add", "first", "previous"}) {
        SCOPED_TRACE(command);
        // 是 with the save refused again: nothing moves, the change stays.
        msgs.clear();
        msgs.answer(vbYes);
        f.ToolbarClick(QString::fromLatin1(command));
        EXPECT_EQ(msgs.shown().front().text, kSaveChangesQuestion) << msgs.said();
        EXPECT_EQ(f.ModeWord, kModeEdit);
        EXPECT_EQ(text(f, "txt代號"), QStringLiteral("B2"));
        EXPECT_EQ(text(f, "txt名稱"), QStringLiteral("乙二"));
    }

    // Stored now: 上一筆 goes on from the saved record.
    f.saveFailure = nullptr;
    msgs.clear();
    msgs.answer(vbYes);
    f.ToolbarClick(QStringLiteral("previous"));
    EXPECT_EQ(joinedRows(QStringLiteral("select 名稱 from 測試 where 代號 = 'B2'")), QStringLiteral("乙二"));
    EXPECT_EQ(text(f, "txt代號"), QStringLiteral("A1"));
    EXPECT_FALSE(f.RecordChanged());
}

// A save whose commit's answer was lost is settled by what the server says
// of its transaction and on the record the save told it stored: one stored
// that is gone since is not shown (nor another in its place), with words;
// one the server can no longer tell of is said as such and frees the form,
// the screen as typed.
TEST_F(RecordFormTest, ALostSaveIsSettledOnTheRecordItToldOrSaidWhereNoneCanBeShown)
{
    if (!onServer())
        GTEST_SKIP() << "only a server leaves a commit untold";
    add(QStringLiteral("K0001"), QStringLiteral("甲"));
    add(QStringLiteral("K0002"), QStringLiteral("乙"));
    const qint64 committed = db::scalar(QStringLiteral("select txid_current()")).toLongLong();
    const qint64 never = db::scalar(QStringLiteral("select txid_snapshot_xmax(txid_current_snapshot())")).toLongLong()
                         + 1000000;
    struct Case {
        const char *name;
        qint64 xid;
        QString said;
    };
    const Case cases[] = {
        {"stored, gone since", committed, UnsettledWrite::savedNotShownText(QStringLiteral("K0009"))},
        {"past telling", never, UnsettledWrite::untellableSaveText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder msgs;
        HookedForm f;
        open(f);
        f.ToolbarClick(QStringLiteral("add"));
        f.box(QStringLiteral("txt代號"))->setText(QStringLiteral("K0009"));
        f.box(QStringLiteral("txt名稱"))->setText(QStringLiteral("丙"));
        f.saveFailure = [&] {
            DbError lost(QStringLiteral("lost"), DbError::kOutcomeUnknown, false, QStringLiteral("COMMIT"));
            lost.setUnsettledTransaction(c.xid);
            lost.setWrittenRecords({{QStringLiteral("測試"), QStringLiteral("K0009")}});
            throw lost;
        };
        msgs.clear();
        f.SaveRecord();
        EXPECT_TRUE(msgs.saw(UnsettledWrite::lostSaveText())) << msgs.said();
        ASSERT_TRUE(QTest::qWaitFor([&] { return msgs.saw(c.said); }, 10000)) << msgs.said();
        f.saveFailure = nullptr;
        if (c.xid == committed) {
            EXPECT_FALSE(f.record().isStored());
            EXPECT_EQ(text(f, "txt代號"), QString());
            EXPECT_EQ(text(f, "txt名稱"), QString());
        } else {
            EXPECT_EQ(text(f, "txt名稱"), QStringLiteral("丙"));
            EXPECT_TRUE(f.RecordChanged());
            msgs.clear();
            EXPECT_TRUE(f.SaveRecord()) << msgs.said();
            EXPECT_EQ(countRows(QStringLiteral("測試"), QStringLiteral("代號 = 'K0009'")), 1);
        }
    }
}
