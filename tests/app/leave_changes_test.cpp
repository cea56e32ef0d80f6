// Every record form has one leave check: each command that puts another
// record on the record panel or closes the form (a move, 新增, F1, 修改, a
// pick from the 查詢 list, 速查, 離開, the close box) asks before it drops
// what the clerk typed, whichever panel is in front — 是 saves and goes where
// the command was asked to go, 否 drops and goes on, 取消 stays with the
// change on screen — nothing typed asks nothing, and a move stopped at a
// limit keeps the change without asking; what the program itself writes
// into the record shown is no change; a move onto a record deleted
// elsewhere passes over it. And a confirmed rename starts with the whole
// code selected, so the code typed replaces it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QPointer>
#include <QPrintDialog>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/control_locks.h"
#include "core/main_form.h"
#include "core/record_form.h"
#include "core/shared_values.h"
#include "core/startup.h"
#include "core/store_error.h"
#include "invoices/invoice_form.h"
#include "invoices/invoice_store.h"
#include "masters/customer_form.h"
#include "masters/die_form.h"
#include "masters/vendor_form.h"
#include "sales/delivery_form.h"
#include "sales/gang_dialog.h"
#include "sales/quotation_form.h"
#include "sales/workorder_form.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"
#include "tests/app/every_form_fixture.h"
#include "tests/support/held_turn.h"
#include "tests/support/print_fixture.h"
#include "tests/support/support.h"
#include "tests/support/wait_recorder.h"

namespace {

QString S(const char *t)
{
    return QString::fromUtf8(t);
}

using Case = TypedIntoRecord;
const auto &kCases = kTypedIntoEveryRecordForm;

// The forms that move through the numbers they read on opening, with five
// records in their moves' order (the first stored by storeOneRecordOfEach).
struct KeptNumbersForm {
    const char *form, *table, *memo;
    QStringList columns;
    QVariantList values;  // beside the key; "%1" takes the record's place
    const char *keys[5];
    // Another workstation stores or deletes record `i`; or one under `key`,
    // `place` taking the record's place in the values.
    void add(int i, const QString &key = QString(), const QString &place = QString()) const
    {
        QVariantList row{key.isEmpty() ? S(keys[i]) : key};
        for (const QVariant &v : values)
            row << (v.toString().contains(u"%1") ? QVariant(v.toString().arg(place.isEmpty() ? QString::number(i) : place))
                                                 : v);
        asAnotherProgram([&] { insertRow(S(table), columns, row); });
    }
    void remove(int i) const
    {
        asAnotherProgram([&] {
            db::execute(QStringLiteral("delete from \"%1\" where %2 = ?").arg(S(table), columns[0]), {S(keys[i])});
        });
    }
};
const KeptNumbersForm kKeptNumbersForms[] = {
    {"frm物料管理系統", "物料資料", "說明1", {"物料號碼", "物料代號", "物料名稱", "規格", "庫存"},
     {"PP", "紙", "B%1", "100"}, {"1151201001", "1151201002", "1151201003", "1151201004", "1151201005"}},
    {"frm入庫作業系統", "產品入庫資料", "備註", {"入庫單號", "入庫日期", "產品代號", "入庫數量"},
     {"1151201", "A01-0001", 1}, {"115120001", "115120002", "115120003", "115120004", "115120005"}},
    {"frm出庫作業系統", "產品出庫資料", "備註", {"出庫單號", "出庫日期", "產品代號", "出庫數量"},
     {"1151201", "A01-0001", 1}, {"115120001", "115120002", "115120003", "115120004", "115120005"}},
    {"frm物料入庫作業", "物料入庫資料", "備註", {"入庫單號", "入庫日期", "單別"}, {"1151201", "盤盈"},
     {"1151200001", "1151200002", "1151200003", "1151200004", "1151200005"}},
    {"frm物料出庫作業", "物料出庫資料", "備註", {"出庫單號", "出庫日期", "單別"}, {"1151201", "領料"},
     {"1151200001", "1151200002", "1151200003", "1151200004", "1151200005"}},
};

class LeaveChanges : public EveryFormTest {
protected:
    static void press(Qt::Key key)
    {
        QTest::keyClick(QApplication::focusWidget(), key);
        QApplication::processEvents();
    }
    // A key as the form's focused control takes it, whichever panel is in front.
    static void press(RecordForm *f, Qt::Key key)
    {
        QWidget *w = f->focusWidget();
        QTest::keyClick(w ? w : f, key);
        QApplication::processEvents();
    }
    static bool gone(const QPointer<RecordForm> &f)
    {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !f || !f->isVisible();
    }
    // The 速查 of the forms that have one, finding the record stored.
    static const QMap<QString, std::function<void(RecordForm *)>> &quickFinds()
    {
        static const QMap<QString, std::function<void(RecordForm *)>> finds{
            {S("frm客戶管理系統"),
             [](RecordForm *f) { static_cast<frm客戶管理系統 *>(f)->QuickFindCustomer(S("大華"), QString()); }},
            {S("frm廠商管理系統"),
             [](RecordForm *f) { static_cast<frm廠商管理系統 *>(f)->QuickFindVendor(S("永豐"), QString()); }},
            {S("frm刀模管理系統"),
             [](RecordForm *f) {
                 auto *die = static_cast<frm刀模管理系統 *>(f);
                 die->txt刀模編號1->setText(S("R001"));
                 die->QuickFind();
             }},
            {S("frm送貨作業系統"),
             [](RecordForm *f) { static_cast<frm送貨作業系統 *>(f)->QuickFindDelivery(S("115120001"), QString()); }},
        };
        return finds;
    }
    // The list's row of the record made current (a save of another form may
    // have added rows); false when the list has none.
    static bool standOnRow(RecordForm *f, const QString &key)
    {
        ListGrid *list = f->MSHFlexGrid1;
        for (int row = 0; row < list->gridModel()->rowCount(); ++row) {
            if (list->text(row, list->columnCount() - 1).trimmed() == key) {
                list->setCurrentRow(row);
                return true;
            }
        }
        return false;
    }
    static void typeOver(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    std::string shown() const { return messages.said(); }
    RecordForm *openOn(const Case &c)
    {
        RecordForm *f = openRecordForm(c.form);
        if (f)
            f->ShowForEdit(S(c.key));
        return f;
    }
    // The column as stored under the key.
    static QString stored(RecordForm *f, const Case &c) { return storedBy(storedSql(f, c), c); }
    static QString storedSql(RecordForm *f, const Case &c)
    {
        const RecordFormSpec &definition = f->definition();
        return QStringLiteral("select %1 from \"%2\" where %3 = ?").arg(S(c.column), definition.table, keyColumn(definition));
    }
    // Once the form closed (and is gone), by the statement read before.
    static QString storedBy(const QString &sql, const Case &c) { return db::scalar(sql, {S(c.key)}).toString().trimmed(); }
};

} // namespace

TEST_F(LeaveChanges, EveryCommandThatReplacesTheRecordAsksWhicheverPanelIsInFront)
{
    expectACaseForEveryRecordForm(kCases);
    storeOneRecordOfEach();
    enum Command { Move, New, F1, Edit, Pick, QuickFind, Exit, Close };
    const char *commandNames[] = {"第一筆", "新增", "F1", "修改", "查詢清單", "速查", "離開", "關閉"};
    const struct {
        const char *panel;
        QString mode;
        std::vector<Command> commands;
    } panels[] = {
        {"record", kModeEdit, {Move, New, F1, Edit, QuickFind, Exit, Close}},
        {"查詢", kModeQuery, {New, F1, Edit, Pick, Exit, Close}},
        {"列印", kModePrint, {New, F1, Edit, Exit, Close}},
    };
    for (const Case &c : kCases) {
        // One window a form, as the clerk keeps it, opened again once closed.
        QPointer<RecordForm> f;
        QString table, key;
        const auto storedNow = [&] {
            return db::scalar(QStringLiteral("select %1 from \"%2\" where %3 = ?").arg(S(c.column), table, key), {S(c.key)})
                .toString()
                .trimmed();
        };
        QString before;
        for (const auto &panel : panels) {
            for (const Command command : panel.commands) {
                if (command == QuickFind && !quickFinds().contains(S(c.form)))
                    continue;
                // 取消 first: the same command then again, answered 否.
                for (const int answer : {int(vbCancel), int(vbNo), int(vbYes)}) {
                    SCOPED_TRACE(std::string(c.form) + " " + panel.panel + " " + commandNames[command]
                                 + (answer == vbYes ? " 是" : answer == vbNo ? " 否" : " 取消"));
                    if (answer != vbNo) {
                        if (f) {
                            f->ShowForEdit(S(c.key));
                        } else {
                            f = openOn(c);
                            ASSERT_TRUE(f);
                            table = f->definition().table;
                            key = keyColumn(f->definition());
                            before = storedNow();
                        }
                        ASSERT_EQ(f->ModeWord, kModeEdit) << shown();
                        typeOver(boxOf(f, S(c.column)), S(c.typed));
                        if (panel.mode == kModeQuery)
                            f->ToolbarClick(S("search"));
                        else if (panel.mode == kModePrint)
                            f->ToolbarClick(S("print"));
                        ASSERT_EQ(f->ModeWord, panel.mode);
                        if (command == Pick) {
                            ASSERT_TRUE(standOnRow(f, S(c.key))) << shown();
                        }
                    }
                    QLineEdit *box = boxOf(f, S(c.column));
                    ASSERT_NE(box, nullptr);
                    messages.clear();
                    messages.answer(answer);
                    // Anything a save asks beside (go on with a date outside the month?) is
                    // answered Yes.
                    messages.setFallback(vbYes);
                    switch (command) {
                    case Move: f->ToolbarClick(S("first")); break;
                    case New: f->ToolbarClick(S("add")); break;
                    case F1: press(f, Qt::Key_F1); break;
                    case Edit: f->ToolbarClick(S("edit")); break;
                    case Pick: f->OpenListRow(); break;
                    case QuickFind: quickFinds().value(S(c.form))(f); break;
                    case Exit: f->ToolbarClick(S("exit")); break;
                    case Close: f->close(); break;
                    }
                    QApplication::processEvents();
                    ASSERT_FALSE(messages.shown().empty());
                    EXPECT_EQ(messages.shown().front().text, kSaveChangesQuestion) << shown();

                    const bool closes = command == Exit || command == Close;
                    if (answer == vbCancel) {
                        ASSERT_FALSE(gone(f));
                        EXPECT_EQ(f->ModeWord, panel.mode);
                        EXPECT_EQ(box->text(), S(c.typed));
                        EXPECT_TRUE(f->RecordChanged());
                        EXPECT_EQ(storedNow(), before);
                        continue;
                    }
                    EXPECT_EQ(storedNow(), answer == vbYes ? S(c.typed) : before) << shown();
                    if (closes) {
                        EXPECT_TRUE(gone(f)) << shown();
                        destroyWorkForms();
                    } else {
                        ASSERT_FALSE(gone(f));
                        EXPECT_EQ(f->ModeWord, command == New || command == F1 ? kModeNew : kModeEdit) << shown();
                        // 修改 shows the newest, which other rounds' saves may have added.
                        if (command == Move || command == Pick || command == QuickFind) {
                            EXPECT_EQ(box->text(), storedNow());
                        }
                        EXPECT_FALSE(f->RecordChanged());
                    }
                    // Each round starts from the same stored record.
                    if (answer == vbYes)
                        db::execute(QStringLiteral("update \"%1\" set %2 = ? where %3 = ?").arg(table, S(c.column), key),
                                    {before, S(c.key)});
                }
            }
        }
        destroyWorkForms();
    }
}

TEST_F(LeaveChanges, AMoveStoppedAtALimitKeepsTheChangeWithoutAsking)
{
    storeOneRecordOfEach();
    messages.setFallback(vbOK);
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.form);
        QPointer<RecordForm> f = openOn(c);
        ASSERT_TRUE(f);
        QLineEdit *box = boxOf(f, S(c.column));
        typeOver(box, S(c.typed));
        messages.clear();
        f->ToolbarClick(S("previous"));
        EXPECT_FALSE(messages.saw(kSaveChangesQuestion)) << shown();
        EXPECT_TRUE(messages.saw(S("目前的資料錄位置在第一筆!"))) << shown();
        EXPECT_EQ(box->text(), S(c.typed));
        EXPECT_TRUE(f->RecordChanged());
        // Unchanged, a move asks nothing.
        messages.answer(vbYes);
        f->ToolbarClick(S("reload"));
        ASSERT_FALSE(f->RecordChanged()) << shown();
        messages.clear();
        f->ToolbarClick(S("first"));
        EXPECT_FALSE(messages.saw(kSaveChangesQuestion)) << shown();
        destroyWorkForms();
    }
}

TEST_F(LeaveChanges, AConfirmedRenameStartsWithTheWholeCodeSelectedSoTheCodeTypedReplacesIt)
{
    const struct {
        const char *form, *key, *renamed;
    } cases[] = {
        {"frm客戶管理系統", "A01", "A09"},
        {"frm廠商管理系統", "V01", "V09"},
        {"frm員工管理系統", "E01", "E09"},
        {"frm銀行基本資料", "004", "009"},
        {"frm片語基本資料", "01-001", "01-009"},
        {"frm科目管理系統", "101", "109"},
        {"frm備忘錄及公告", "115120101", "115120109"},
    };
    storeOneRecordOfEach();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form);
        QPointer<RecordForm> f = openRecordForm(c.form);
        ASSERT_TRUE(f);
        f->ShowForEdit(S(c.key));
        const RecordFormSpec &definition = f->definition();
        const QString table = definition.table, key = keyColumn(definition);
        QLineEdit *code = f->keyBox();
        // The question runs its own event loop, as a real message box does,
        // and what the click queued runs inside it.
        QString asked;
        const MsgBoxHandler recorder = setMsgBoxHandler([&asked](const QString &text, int, const QString &) {
            asked = text;
            QApplication::processEvents();
            return int(vbYes);
        });
        // Clicked at the end of the code, where the clerk's click put the caret.
        QTest::mouseClick(code, Qt::LeftButton, {}, QPoint(code->width() - 3, code->height() / 2));
        QApplication::processEvents();
        setMsgBoxHandler(recorder);
        ASSERT_EQ(asked, definition.renameQuestion);
        EXPECT_TRUE(code->hasFocus());
        EXPECT_EQ(code->selectedText(), S(c.key));
        QTest::keyClicks(code, S(c.renamed));
        EXPECT_EQ(code->text(), S(c.renamed));
        messages.setFallback(vbYes);
        press(Qt::Key_F8);
        EXPECT_EQ(joinedRows(QStringLiteral("select %1 from \"%2\" order by %1").arg(key, table)), S(c.renamed))
            << shown();
        messages.setFallback(-1);
        destroyWorkForms();
    }
}

TEST_F(LeaveChanges, NothingTypedAsksNothingAndSavesNothing)
{
    storeOneRecordOfEach();
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.form);
        QPointer<RecordForm> f = openOn(c);
        ASSERT_TRUE(f);
        messages.clear();
        // 還原's own question, and whatever a form says on starting a record.
        messages.setFallback(vbYes);
        const std::pair<const char *, std::function<void()>> steps[] = {
            {"opened", [] {}},
            {"第一筆", [&] { f->ToolbarClick(S("first")); }},
            {"查詢, the record picked",
             [&] {
                 f->ToolbarClick(S("search"));
                 ASSERT_TRUE(standOnRow(f, S(c.key)));
                 f->OpenListRow();
             }},
            {"查詢 and back",
             [&] {
                 f->ToolbarClick(S("search"));
                 f->scmd回前畫面_查詢->click();
             }},
            {"列印 and back",
             [&] {
                 f->ToolbarClick(S("print"));
                 f->ssc回前畫面_列印->click();
             }},
            {"新增", [&] { f->ToolbarClick(S("add")); }},
            {"修改", [&] { f->ToolbarClick(S("edit")); }},
            {"還原", [&] { f->ToolbarClick(S("reload")); }},
            // A look-up that fills the record panel's boxes.
            {"速查",
             [&] {
                 if (quickFinds().contains(S(c.form)))
                     quickFinds().value(S(c.form))(f);
             }},
        };
        for (const auto &[name, step] : steps) {
            SCOPED_TRACE(name);
            step();
            QApplication::processEvents();
            ASSERT_TRUE(f);
            EXPECT_FALSE(f->RecordChanged()) << shown();
        }
        f->close();
        EXPECT_FALSE(messages.saw(kSaveChangesQuestion)) << shown();
        EXPECT_FALSE(messages.saw(f ? f->definition().savedEditMessage : S("資料更新完畢!"))) << shown();
        EXPECT_FALSE(messages.saw(S("資料儲存完畢!"))) << shown();
        destroyWorkForms();
    }
}

TEST_F(LeaveChanges, YesAfterARenameGoesWhereTheCommandWasAskedToGo)
{
    // Five records each; one is renamed past the others (`renamed` sorts
    // last, `renamedFirst` first).
    const struct {
        const char *form, *table;
        QStringList columns;  // the key first
        QVariantList values;  // beside the key
        const char *keys[5];
        const char *renamed, *renamedFirst;
    } cases[] = {
        {"frm銀行基本資料", "銀行資料", {"銀行代號", "銀行名稱"}, {"台灣銀行"}, {"001", "002", "003", "004", "005"}, "00Z",
         "000"},
        {"frm科目管理系統", "科目資料", {"代號", "科目"}, {"文具"}, {"101", "102", "103", "104", "105"}, "109", "100"},
        {"frm備忘錄及公告", "備忘錄", {"代號", "日期", "對象"}, {"1151201", "全體"},
         {"115120101", "115120102", "115120103", "115120104", "115120105"}, "115120109", "115120100"},
        {"frm片語基本資料", "片語資料", {"代號", "類別", "內容"}, {"01-單位", "張"},
         {"01-001", "01-002", "01-003", "01-004", "01-005"}, "01-009", "01-000"},
        {"frm客戶發票登錄", "客戶發票登錄", {"發票號碼", "發票日期", "客戶代號", "客戶簡稱"}, {"1151201", "A01", "大華"},
         {"AC00000001", "AC00000002", "AC00000003", "AC00000004", "AC00000005"}, "AC00000009", "AC00000000"},
        {"frm收款銷帳作業", "收款銷帳資料", {"銷帳單號", "日期", "客戶代號"}, {"1151201", "A01"},
         {"1151201001", "1151201002", "1151201003", "1151201004", "1151201005"}, "1151201009", "1151201000"},
    };
    insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱"), S("客戶全銜"), S("發票稅率"), S("統一編號")},
              {S("A01"), S("大華"), S("大華印刷"), 5, S("12345678")});
    enum Command { Next, Previous, PickOfItsRow, First, Last };
    // What each command follows: the record renamed, to which end it goes,
    // and where the command lands once the rename is stored. A move goes
    // from the record as stored: 下一筆 stops at the renamed record, now
    // the last, and 上一筆 goes to the one before it; 第一筆 and 最末筆 go
    // to the ends as they stand after the save.
    const struct {
        Command command;
        const char *name;
        int renamedIndex;
        bool toFirst;
        int landsIndex;  // -1: the renamed record
    } commands[] = {
        {Next, "下一筆", 2, false, -1},
        {Previous, "PageUp", 1, false, 4},
        {PickOfItsRow, "查詢清單", 2, false, -1},
        {First, "第一筆", 0, false, 1},
        {Last, "最末筆", 4, true, 3},
    };
    for (const auto &c : cases) {
        for (const QString key : c.keys)
            insertRow(S(c.table), c.columns, QVariantList{key} + c.values);
        for (const auto &m : commands) {
            SCOPED_TRACE(std::string(c.form) + " " + m.name);
            const QString from = S(c.keys[m.renamedIndex]);
            const QString renamed = S(m.toFirst ? c.renamedFirst : c.renamed);
            QPointer<RecordForm> f = openRecordForm(c.form);
            ASSERT_TRUE(f);
            f->ShowForEdit(from);
            QLineEdit *code = f->keyBox();
            messages.clear();
            messages.answer(vbYes);  // the rename question
            QTest::mouseClick(code, Qt::LeftButton);
            QApplication::processEvents();
            ASSERT_TRUE(f->KeyRenameConfirmed) << shown();
            code->selectAll();
            QTest::keyClicks(code, renamed);
            if (m.command == PickOfItsRow) {
                // The list holds the record under the code it is stored under still.
                f->ToolbarClick(S("search"));
                ASSERT_TRUE(standOnRow(f, from)) << shown();
            }
            messages.clear();
            messages.answer(vbYes);
            messages.setFallback(vbOK);
            switch (m.command) {
            case Next: f->ToolbarClick(S("next")); break;
            case Previous: press(f, Qt::Key_PageUp); break;
            case PickOfItsRow: f->OpenListRow(); break;
            case First: f->ToolbarClick(S("first")); break;
            case Last: f->ToolbarClick(S("last")); break;
            }
            QApplication::processEvents();
            ASSERT_FALSE(messages.shown().empty());
            EXPECT_EQ(messages.shown().front().text, kSaveChangesQuestion) << shown();
            QStringList keys;
            for (const QString key : c.keys)
                keys << (key == from ? renamed : key);
            keys.sort();
            EXPECT_EQ(joinedRows(QStringLiteral("select %1 from \"%2\" order by %1").arg(c.columns[0], S(c.table))),
                      keys.join(u','));
            const QString lands = m.landsIndex < 0 ? renamed : S(c.keys[m.landsIndex]);
            EXPECT_EQ(messages.saw(S("目前的資料錄位置在最後一筆!")), m.command == Next) << shown();
            EXPECT_EQ(f->ModeWord, kModeEdit) << shown();
            EXPECT_EQ(code->text(), lands) << shown();
            EXPECT_EQ(f->CurrentCode(), lands);
            EXPECT_FALSE(f->RecordChanged());
            EXPECT_TRUE(f->Toolbar1->isButtonEnabled(S("save"))) << "the record stands open";
            EXPECT_FALSE(messages.saw(f->definition().showErrorMessage)) << shown();
            destroyWorkForms();
            db::execute(QStringLiteral("update \"%1\" set %2 = ? where %2 = ?").arg(S(c.table), c.columns[0]),
                        {from, renamed});
        }
    }
}

TEST_F(LeaveChanges, AStockDocumentsMoveStartsFromTheDocumentShownAfterYesCancelOrARefusedSave)
{
    storeOneRecordOfEach();
    const struct {
        const char *form, *table, *dateColumn;
        QStringList columns;
        QVariantList values;  // beside the key
        const char *keys[4];
    } cases[] = {
        {"frm入庫作業系統", "產品入庫資料", "入庫日期", {"入庫單號", "入庫日期", "產品代號", "入庫數量"},
         {"1151201", "A01-0001", 1}, {"115120001", "115120002", "115120003", "115120004"}},
        {"frm出庫作業系統", "產品出庫資料", "出庫日期", {"出庫單號", "出庫日期", "產品代號", "出庫數量"},
         {"1151201", "A01-0001", 1}, {"115120001", "115120002", "115120003", "115120004"}},
        {"frm物料入庫作業", "物料入庫資料", "入庫日期", {"入庫單號", "入庫日期", "單別"}, {"1151201", "盤盈"},
         {"1151200001", "1151200002", "1151200003", "1151200004"}},
        {"frm物料出庫作業", "物料出庫資料", "出庫日期", {"出庫單號", "出庫日期", "單別"}, {"1151201", "領料"},
         {"1151200001", "1151200002", "1151200003", "1151200004"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form);
        for (const QString key : c.keys)
            if (db::scalar(QStringLiteral("select count(*) from \"%1\" where %2 = ?").arg(S(c.table), c.columns[0]), {key})
                    .toInt()
                == 0)
                insertRow(S(c.table), c.columns, QVariantList{key} + c.values);
        QPointer<RecordForm> f = openRecordForm(c.form);
        ASSERT_TRUE(f);
        f->ShowForEdit(S(c.keys[1]));
        QLineEdit *code = f->keyBox(), *memo = boxOf(f, S("備註")), *date = boxOf(f, S(c.dateColumn));
        ASSERT_TRUE(memo && date);
        const auto move = [&](const char *key, int answer) {
            messages.clear();
            messages.answer(answer);
            messages.setFallback(vbOK);
            f->ToolbarClick(S(key));
            QApplication::processEvents();
            EXPECT_EQ(messages.shown().front().text, kSaveChangesQuestion) << shown();
        };
        typeOver(memo, S("memo"));
        move("next", vbCancel);
        EXPECT_EQ(code->text(), S(c.keys[1]));
        EXPECT_EQ(memo->text(), S("memo"));
        // From the document shown, not from where the given-up move would have gone.
        move("previous", vbNo);
        EXPECT_EQ(code->text(), S(c.keys[0])) << shown();

        typeOver(memo, S("kept"));
        move("next", vbYes);
        EXPECT_EQ(code->text(), S(c.keys[1])) << "one on, not two: " << shown();
        EXPECT_EQ(db::scalar(QStringLiteral("select 備註 from \"%1\" where %2 = ?").arg(S(c.table), c.columns[0]),
                             {S(c.keys[0])})
                      .toString(),
                  S("kept"));

        // A save refused for its date keeps the document shown, and the next move starts there.
        typeOver(date, S("1151399"));
        move("next", vbYes);
        EXPECT_EQ(code->text(), S(c.keys[1])) << shown();
        EXPECT_TRUE(f->RecordChanged());
        move("previous", vbNo);
        EXPECT_EQ(code->text(), S(c.keys[0])) << shown();
        destroyWorkForms();
    }
}

// The forms that move through the numbers they read on opening: a move
// onto a record another workstation deleted since passes over it to the
// next record in its direction, or says the limit; 總筆數 follows, and the
// record shown has its mode's keys, so F8 stores it.
TEST_F(LeaveChanges, AMoveOntoARecordDeletedElsewherePassesOverItAndTheRecordShownSaves)
{
    storeOneRecordOfEach();
    for (const KeptNumbersForm &c : kKeptNumbersForms) {
        SCOPED_TRACE(c.form);
        for (int i = 1; i < 4; ++i)
            c.add(i);
        const auto elsewhereDelete = [&c](int i) { c.remove(i); };
        QPointer<RecordForm> f = openRecordForm(c.form);
        ASSERT_TRUE(f);
        f->ShowForEdit(S(c.keys[0]));
        ASSERT_EQ(f->statusPanel(4)->text(), S("4"));
        QLineEdit *code = f->keyBox(), *memo = boxOf(f, S(c.memo));
        ASSERT_TRUE(memo);
        const auto standsOpenOn = [&](int i, const char *position, const char *count) {
            EXPECT_EQ(code->text(), S(c.keys[i])) << shown();
            EXPECT_EQ(f->ModeWord, kModeEdit);
            EXPECT_EQ(f->statusPanel(2)->text(), S(position));
            EXPECT_EQ(f->statusPanel(4)->text(), S(count));
            for (const char *key : {"save", "reload", "del"})
                EXPECT_TRUE(f->Toolbar1->isButtonEnabled(S(key))) << key;
            EXPECT_FALSE(messages.saw(f->definition().showErrorMessage)) << shown();
        };
        messages.clear();
        messages.setFallback(vbYes);
        elsewhereDelete(1);
        f->ToolbarClick(S("next"));
        standsOpenOn(2, "2", "3");
        EXPECT_TRUE(messages.shown().empty()) << shown();

        typeOver(memo, S("memo"));
        press(f, Qt::Key_F8);
        EXPECT_TRUE(messages.saw(f->definition().savedEditMessage)) << shown();
        EXPECT_EQ(db::scalar(QStringLiteral("select %1 from \"%2\" where %3 = ?").arg(S(c.memo), S(c.table), c.columns[0]),
                             {S(c.keys[2])})
                      .toString(),
                  S("memo"));

        // The last one gone: the move stops at the record shown.
        messages.clear();
        elsewhereDelete(3);
        f->ToolbarClick(S("next"));
        EXPECT_TRUE(messages.saw(S("目前的資料錄位置在最後一筆!"))) << shown();
        standsOpenOn(2, "2", "2");
        messages.setFallback(-1);
        destroyWorkForms();
    }
}

// The same forms, from a record gone with its neighbour: a move steps from
// the place the record left takes among the numbers as stored now (上一筆
// from 3 with 2 and 3 gone shows 1, 下一筆 from 2 shows 4), never past it
// nor into an empty panel; and at the last record a move reads the numbers
// again before it says the limit, so a record another workstation added
// after it is reached.
TEST_F(LeaveChanges, AMoveFromARecordGoneWithItsNeighbourStepsFromItsPlaceAndALimitReadsTheNumbersAgain)
{
    storeOneRecordOfEach();
    for (const KeptNumbersForm &c : kKeptNumbersForms) {
        SCOPED_TRACE(c.form);
        for (int i = 1; i < 4; ++i)
            c.add(i);
        QPointer<RecordForm> f = openRecordForm(c.form);
        ASSERT_TRUE(f);
        QLineEdit *code = f->keyBox();
        const auto standsOpenOn = [&](int i, const char *position, const char *count) {
            EXPECT_EQ(code->text(), S(c.keys[i])) << shown();
            EXPECT_EQ(f->statusPanel(2)->text(), S(position));
            EXPECT_EQ(f->statusPanel(4)->text(), S(count));
            for (const char *key : {"save", "reload", "del"})
                EXPECT_TRUE(f->Toolbar1->isButtonEnabled(S(key))) << key;
            EXPECT_FALSE(IsLocked(boxOf(f, S(c.memo))));
            EXPECT_FALSE(messages.saw(f->definition().showErrorMessage)) << shown();
        };
        const struct {
            int on, gone[2];
            const char *move;
            int lands;
        } moves[] = {{2, {1, 2}, "previous", 0}, {1, {1, 2}, "next", 3}};
        for (const auto &m : moves) {
            SCOPED_TRACE(m.move);
            f->ShowForEdit(S(c.keys[m.on]));
            ASSERT_EQ(code->text(), S(c.keys[m.on]));
            for (const int i : m.gone)
                c.remove(i);
            messages.clear();
            f->ToolbarClick(S(m.move));
            standsOpenOn(m.lands, m.lands == 0 ? "1" : "2", "2");
            EXPECT_TRUE(messages.shown().empty()) << shown();
            for (const int i : m.gone)
                c.add(i);
        }

        // 修改 reads the numbers afresh, onto the last.
        f->ToolbarClick(S("edit"));
        standsOpenOn(3, "4", "4");
        c.add(4);
        messages.clear();
        f->ToolbarClick(S("next"));
        standsOpenOn(4, "5", "5");
        EXPECT_TRUE(messages.shown().empty()) << shown();
        f->ToolbarClick(S("next"));
        EXPECT_TRUE(messages.saw(S("目前的資料錄位置在最後一筆!"))) << shown();
        standsOpenOn(4, "5", "5");
        destroyWorkForms();
        c.remove(4);
    }
}

// The same forms: the place and count shown are the record's among the
// records as stored now, whatever the numbers read before hold: after a
// move off a record another workstation deleted with another one, and for
// a record opened from the 查詢 list once another was added before it.
TEST_F(LeaveChanges, ThePlaceShownIsTheRecordsPlaceAmongTheRecordsAsStoredNow)
{
    storeOneRecordOfEach();
    for (const KeptNumbersForm &c : kKeptNumbersForms) {
        SCOPED_TRACE(c.form);
        for (int i : {2, 3})
            c.add(i);
        QPointer<RecordForm> f = openRecordForm(c.form);
        ASSERT_TRUE(f);
        ASSERT_EQ(f->statusPanel(4)->text(), S("3"));
        const auto standsOn = [&](int i, const char *position, const char *count) {
            EXPECT_EQ(f->keyBox()->text(), S(c.keys[i])) << shown();
            EXPECT_EQ(f->statusPanel(1)->text(), S("目前筆數"));
            EXPECT_EQ(f->statusPanel(2)->text(), S(position));
            EXPECT_EQ(f->statusPanel(3)->text(), S("總筆數"));
            EXPECT_EQ(f->statusPanel(4)->text(), S(count));
        };
        c.add(1);
        // The issue list shows a document by its lines.
        if (S(c.table) == S("物料出庫資料"))
            insertRow(S("物料出庫明細"), {S("出庫單號"), S("序"), S("物料代號"), S("規格"), S("數量")},
                      {S(c.keys[2]), 1, S("PP"), S("A4"), 1});
        f->ToolbarClick(S("search"));
        ASSERT_TRUE(standOnRow(f, S(c.keys[2]))) << shown();
        f->OpenListRow();
        standsOn(2, "3", "4");

        c.remove(0);
        c.remove(2);
        messages.clear();
        press(f, Qt::Key_PageDown);
        standsOn(3, "2", "2");
        press(f, Qt::Key_PageUp);
        standsOn(1, "1", "2");
        EXPECT_TRUE(messages.shown().empty()) << shown();
        destroyWorkForms();
        c.remove(1);
        c.remove(3);
        c.add(0);
    }
}

// The same forms: a record another workstation deletes or adds away from
// the record shown and from the ends moves the place and the count of the
// next record shown, and 還原 shows them again as they stand.
TEST_F(LeaveChanges, ThePlaceShownFollowsRecordsDeletedOrAddedElsewhereAwayFromItAndTheEnds)
{
    storeOneRecordOfEach();
    for (const KeptNumbersForm &c : kKeptNumbersForms) {
        SCOPED_TRACE(c.form);
        for (int i = 1; i < 5; ++i)
            c.add(i);
        QPointer<RecordForm> f = openRecordForm(c.form);
        ASSERT_TRUE(f);
        const auto standsOn = [&](const QString &key, const char *position, const char *count) {
            EXPECT_EQ(f->keyBox()->text(), key) << shown();
            EXPECT_EQ(f->statusPanel(1)->text(), S("目前筆數"));
            EXPECT_EQ(f->statusPanel(2)->text(), S(position));
            EXPECT_EQ(f->statusPanel(3)->text(), S("總筆數"));
            EXPECT_EQ(f->statusPanel(4)->text(), S(count));
        };
        f->ShowForEdit(S(c.keys[2]));
        standsOn(S(c.keys[2]), "3", "5");

        // The second deleted, the fourth shown: its neighbours and the ends are as held.
        c.remove(1);
        messages.clear();
        f->ToolbarClick(S("next"));
        standsOn(S(c.keys[3]), "3", "4");

        // One added after the first: 還原 shows the record's place now.
        const QString between = S(c.keys[0]) + QLatin1Char('5');
        c.add(5, between, QStringLiteral("05"));
        messages.answer(vbYes);
        f->ToolbarClick(S("reload"));
        EXPECT_TRUE(messages.saw(S("確定要還原此筆資料?"))) << shown();
        standsOn(S(c.keys[3]), "4", "5");

        // And the moves reach it.
        f->ToolbarClick(S("first"));
        press(f, Qt::Key_PageDown);
        standsOn(between, "2", "5");
        destroyWorkForms();
        asAnotherProgram([&] {
            db::execute(QStringLiteral("delete from \"%1\" where %2 = ?").arg(S(c.table), c.columns[0]), {between});
        });
        for (int i : {2, 3, 4})
            c.remove(i);
    }
}

// What the program itself writes into the record on screen after showing
// it (a flag or date another window stored, a number it issued, a count a
// dialog saved, the printed mark) is no change of the clerk's: with nothing
// typed the record reads unchanged, so a move or a close asks nothing and
// writes nothing; a change typed and typed back out reads unchanged; a
// change typed stays a change, and its save keeps the program's value.
TEST_F(LeaveChanges, WhatTheProgramWritesIntoTheRecordShownIsNoChangeOfTheClerks)
{
    storeOneRecordOfEach();
    insertRow(S("訂單資料1"), {S("工單單號"), S("種")}, {S("115120001"), S("0")});
    for (int i = 1; i <= 2; ++i)
        insertRow(S("訂單合版"), {S("工單單號"), S("序"), S("產品代號"), S("數量")}, {S("115120001"), i, S("P%1").arg(i), 50});
    shared().DetailRights[grp訂單作業] = S("11");
    QTemporaryDir printouts;
    const auto workOrder = [](RecordForm *f) { return static_cast<frm訂單作業系統 *>(f); };
    const struct {
        const char *what, *form, *key, *column, *typed;
        std::function<void(RecordForm *)> write;
        const char *table, *written;  // where the program's value is stored
        QStringList undo;             // what takes the write back between rounds
        // The write shows the record again, asking first about a change
        // (answered 取消 here); a printed invoice then refuses the change.
        bool reshows = false;
    } cases[] = {
        {"送清, 完工日期: the delivery form closed", "frm訂單作業系統", "115120001", "品名", "label",
         [&](RecordForm *f) {
             // A stand-in for the delivery form: its save delivers the order.
             QPointer<QWidget> delivery;
             registerWorkForm(S("frm送貨作業系統"), [&delivery] { return (delivery = new QWidget).data(); });
             workOrder(f)->Toolbar2Click(S("送貨"));
             RegisterSalesForms();
             ASSERT_TRUE(delivery);
             asAnotherProgram([] {
                 db::execute(S("update 訂單資料 set 送清 = 'Y', 完工日期 = '1151205' where 工單單號 = '115120001'"));
             });
             delivery->close();
             QApplication::processEvents();
             QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             ASSERT_FALSE(delivery);
             EXPECT_EQ(workOrder(f)->txt送清->text(), S("Y"));
             EXPECT_EQ(workOrder(f)->txt完工日期->text(), S("1151205"));
         },
         "訂單資料", "送清 || 完工日期", {S("update 訂單資料 set 送清 = 'N', 完工日期 = null")}},
        {"產品代號: 轉入產品", "frm訂單作業系統", "115120001", "品名", "label",
         [&](RecordForm *f) {
             workOrder(f)->Toolbar2Click(S("轉產品"));
             EXPECT_FALSE(workOrder(f)->txt產品代號->text().isEmpty());
         },
         "訂單資料", "產品代號",
         {S("update 訂單資料 set 產品代號 = null"), S("delete from 產品資料 where 產品代號 <> 'A01-0001'")}},
        {"種: the gang dialog saved", "frm訂單作業系統", "115120001", "品名", "label",
         [&](RecordForm *f) {
             ModalAnswerer save([](QDialog *d) {
                 ASSERT_TRUE(dynamic_cast<frm訂單合版 *>(d));
                 static_cast<frm訂單合版 *>(d)->SaveGangItems();
                 d->reject();
             });
             workOrder(f)->GangButton();
             EXPECT_EQ(workOrder(f)->txt種->text(), S("2"));
         },
         "訂單資料1", "種", {S("update 訂單資料1 set 種 = '0'")}},
        {"成交", "frm報價作業系統1", "115120001", "聯絡人", "Lin",
         [](RecordForm *f) {
             static_cast<frm報價作業系統1 *>(f)->Toolbar2Click(S("成交"));
             EXPECT_EQ(static_cast<frm報價作業系統1 *>(f)->txt成交->text(), S("Y"));
         },
         "報價資料", "成交", {S("update 報價資料 set 成交 = 'N'")}},
        {"發票號碼: the invoice poll", "frm送貨作業系統", "115120001", "備註1", "memo",
         [](RecordForm *f) {
             asAnotherProgram([] { db::execute(S("update 送貨資料 set 發票號碼 = 'AB12345678'")); });
             // Its look is answered by a later tick, as the server answers.
             auto *note = static_cast<frm送貨作業系統 *>(f);
             EXPECT_TRUE(QTest::qWaitFor(
                 [&] {
                     note->InvoicePollTick();
                     return note->txt發票號碼->text() == S("AB12345678");
                 },
                 5000));
         },
         "送貨資料", "發票號碼", {S("update 送貨資料 set 發票號碼 = null")}},
        {"列印: the invoice printed", "frm發票列印作業", "AB12345678", "備註1", "memo",
         [&](RecordForm *f) {
             f->ToolbarClick(S("print"));
             printedBy([&] { static_cast<frm發票列印作業 *>(f)->PrintInvoiceSelection(false, {S("-8"), S("AB12345678")}); },
                       [&](QDialog *d) {
                           if (auto *printDialog = qobject_cast<QPrintDialog *>(d))
                               printToPdf(printDialog, printouts.filePath(S("invoice.pdf")));
                       });
         },
         "發票列印作業", "列印", {S("update 發票列印作業 set 列印 = 'N'")}, true},
    };
    for (const auto &c : cases) {
        const auto storedValue = [&c] {
            return joinedRows(QStringLiteral("select %1 from \"%2\"").arg(S(c.written), S(c.table))).trimmed();
        };
        enum Round { NothingTyped, TypedBackOut, Typed };
        for (const Round round : {NothingTyped, TypedBackOut, Typed}) {
            SCOPED_TRACE(std::string(c.what) + (round == NothingTyped ? ", nothing typed"
                                                : round == TypedBackOut ? ", typed back out"
                                                                        : ", typed"));
            QPointer<RecordForm> f = qobject_cast<RecordForm *>(workFormInstance(S(c.form)));
            ASSERT_TRUE(f);
            showActive(f);
            messages.setFallback(vbYes);
            f->FirstActivation();
            f->ShowForEdit(S(c.key));
            ASSERT_EQ(f->record().key(), S(c.key)) << shown();
            const QString table = f->definition().table, key = keyColumn(f->definition()),
                          savedMessage = f->definition().savedEditMessage;
            const auto storedTyped = [&] {
                return db::scalar(QStringLiteral("select %1 from \"%2\" where %3 = ?").arg(S(c.column), table, key),
                                  {S(c.key)})
                    .toString()
                    .trimmed();
            };
            const QString original = storedTyped(), before = storedValue();
            QLineEdit *box = boxOf(f, S(c.column));
            ASSERT_TRUE(box);
            const auto typeBack = [&] {
                box->setFocus();
                box->selectAll();
                QTest::keyClick(box, Qt::Key_Backspace);
                if (!original.isEmpty())
                    typeText(box, original);
            };
            if (round != NothingTyped)
                typeOver(box, S(c.typed));
            if (round == TypedBackOut && c.reshows)
                typeBack();
            messages.clear();
            if (round == Typed && c.reshows)
                messages.answer(vbCancel);
            c.write(f);
            QApplication::processEvents();
            ASSERT_TRUE(f);
            const QString written = storedValue();
            EXPECT_NE(written, before) << "the program wrote nothing";
            EXPECT_EQ(messages.saw(kSaveChangesQuestion), round == Typed && c.reshows) << shown();
            if (f->panels->currentWidget() != f->pic基本資料)
                f->GoBack();
            if (round == TypedBackOut && !c.reshows)
                typeBack();
            EXPECT_EQ(f->RecordChanged(), round == Typed) << shown();
            messages.clear();
            if (round == Typed) {
                EXPECT_EQ(f->SaveRecord(true), !c.reshows) << shown();
                EXPECT_FALSE(messages.saw(kChangedElsewhereMessage)) << shown();
                EXPECT_EQ(storedTyped(), c.reshows ? original : S(c.typed)) << shown();
                if (c.reshows) {
                    EXPECT_TRUE(messages.saw(invoices::kPrintedChangeRefusal)) << shown();
                }
            } else {
                // A move and the close ask nothing and store nothing.
                f->ToolbarClick(S("first"));
                f->close();
                EXPECT_FALSE(messages.saw(kSaveChangesQuestion)) << shown();
                EXPECT_FALSE(messages.saw(savedMessage)) << shown();
                EXPECT_TRUE(gone(f)) << shown();
            }
            EXPECT_EQ(storedValue(), written) << "the program's value was not kept";
            destroyWorkForms();
            messages.setFallback(-1);
            for (const QString &undo : c.undo)
                db::execute(undo);
            db::execute(QStringLiteral("update \"%1\" set %2 = ? where %3 = ?").arg(table, S(c.column), key),
                        {original, S(c.key)});
        }
    }
}

// What counts as a change is every value the save stores: each box and tick
// the clerk can change on the record panel, side tables included (a work
// order's 客戶單號 and its 貼紙, 單排出 and 修邊 ticks).
TEST_F(LeaveChanges, EveryBoxAndTickTheClerkCanChangeIsAChange)
{
    storeOneRecordOfEach();
    messages.setFallback(vbYes);
    // The 速查 boxes look a record up; they are no part of one.
    const QStringList lookUps{S("txt簡稱"), S("txt電話"), S("txt刀模編號1")};
    int ticks = 0;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.form);
        QPointer<RecordForm> f = openOn(c);
        ASSERT_TRUE(f);
        QList<QWidget *> inputs;
        for (QCheckBox *tick : f->pic基本資料->findChildren<QCheckBox *>())
            inputs << tick;
        for (QLineEdit *box : f->pic基本資料->findChildren<QLineEdit *>())
            inputs << box;
        for (QWidget *w : inputs) {
            auto *box = qobject_cast<QLineEdit *>(w);
            if (!w->isVisibleTo(f) || !w->isEnabled() || (box && box->isReadOnly()) || lookUps.contains(w->objectName()))
                continue;
            SCOPED_TRACE(w->objectName().toStdString());
            // The last box's change given up, as 還原 gives it up.
            f->LeaveRecordFirst(nullptr, RecordForm::Changes::Drop);
            f->ShowForEdit(S(c.key));
            ASSERT_FALSE(f->RecordChanged());
            if (box) {
                // Another text of the same length, which a date box keeps too.
                QString text = box->text();
                text = text.isEmpty() ? S("1") : text.left(text.size() - 1) + (text.endsWith(u'2') ? u'3' : u'2');
                box->setText(text);
                emit box->textEdited(text);
            } else {
                static_cast<QCheckBox *>(w)->click();
                ++ticks;
            }
            EXPECT_TRUE(f->RecordChanged());
        }
        destroyWorkForms();
    }
    EXPECT_GE(ticks, 20) << "the work order's ticks among them";
}

// Leaving the program (離開 on the main window) asks every open form whose
// record the clerk changed, in front, one after another; a form with
// nothing typed asks nothing. The desktop session's end (its manager asking
// the program to commit its data, for a logout or a saved session alike)
// asks the same when the manager lets it ask, and cancels the session end
// on 取消; it drops nothing and ends nothing: the quit a logout sends next
// ends the program, the forms answered asking nothing again, while a
// checkpoint or a logout cancelled elsewhere leaves every change on screen
// for the form's own close to ask about. Without leave to ask, the session
// end is cancelled and nothing is dropped. The main window's close box ends
// nothing: the forms stay open with what was typed.
TEST_F(LeaveChanges, LeavingTheProgramAsksEveryOpenFormWithAChange)
{
    storeOneRecordOfEach();
    const Case changed[] = {kCases[0], kCases[12]};  // a customer, a delivery note
    ASSERT_EQ(std::string(changed[1].form), "frm送貨作業系統");
    const Case untouched = kCases[1];                 // a vendor, nothing typed
    int ended = 0;
    const EndProgramHandler previous = setEndProgramHandler([&] { ++ended; });
    enum Way { Menu, Session, SessionWithoutLeave, CloseBox };
    enum Then { Nothing, Quit, CloseForms, TypeAgainAndQuit };
    const struct {
        const char *name;
        Way way;
        bool typed;  // the two forms' records changed
        int answer;  // to each form's question
        Then then;
        int asks;       // questions the way asked
        bool goesOn;    // a session end: not cancelled
        int laterAsks;  // questions `then` asked (answered 否)
        bool ends;
        bool stores;
    } rounds[] = {
        {"離開 取消", Menu, true, vbCancel, Nothing, 1, true, 0, false, false},
        {"離開 否", Menu, true, vbNo, Nothing, 2, true, 0, true, false},
        {"離開 是", Menu, true, vbYes, Nothing, 2, true, 0, true, true},
        {"session end 取消", Session, true, vbCancel, Nothing, 1, false, 0, false, false},
        {"logout 是, its quit", Session, true, vbYes, Quit, 2, true, 0, true, true},
        {"logout 否, its quit", Session, true, vbNo, Quit, 2, true, 0, true, false},
        {"checkpoint 否, the forms closed later", Session, true, vbNo, CloseForms, 2, true, 2, false, false},
        {"logout 否, a form typed into again, its quit", Session, true, vbNo, TypeAgainAndQuit, 2, true, 1, true,
         false},
        {"session end without leave to ask", SessionWithoutLeave, true, vbYes, Nothing, 0, false, 0, false, false},
        {"session end, nothing typed, its quit", Session, false, vbYes, Quit, 0, true, 0, true, false},
        {"close box", CloseBox, true, vbYes, Nothing, 0, true, 0, false, false},
    };
    const auto asked = [](const MessageRecorder &m) {
        int n = 0;
        for (const ShownMessage &shown : m.shown())
            n += shown.text == kSaveChangesQuestion;
        return n;
    };
    for (const auto &round : rounds) {
        SCOPED_TRACE(round.name);
        ended = 0;
        std::vector<QPointer<RecordForm>> forms;
        std::vector<QString> before, sql, restore;
        for (const Case &c : changed) {
            RecordForm *f = openOn(c);
            ASSERT_TRUE(f);
            sql.push_back(storedSql(f, c));
            restore.push_back(QStringLiteral("update \"%1\" set %2 = ? where %3 = ?")
                                  .arg(f->definition().table, S(c.column), keyColumn(f->definition())));
            before.push_back(stored(f, c));
            if (round.typed)
                typeOver(boxOf(f, S(c.column)), S(c.typed));
            forms.emplace_back(f);
        }
        QPointer<RecordForm> quiet = openOn(untouched);
        ASSERT_TRUE(quiet);
        auto w = std::make_unique<frm主畫面>();
        w->show();
        QApplication::processEvents();

        MessageRecorder messages;  // this round's answers only
        messages.setFallback(vbYes);  // anything a save asks beside
        bool goesOn = true;
        int leaveSought = 0;
        if (round.way == Menu)
            messages.answer(vbYes);  // 確定離開系統嗎?
        if (round.way == Menu || round.way == Session) {
            messages.answer(round.answer);
            if (round.answer != vbCancel)
                messages.answer(round.answer);
        }
        switch (round.way) {
        case Menu: w->m離開->trigger(); break;
        case Session:
        case SessionWithoutLeave:
            goesOn = w->CommitForSessionEnd([&] {
                ++leaveSought;
                return round.way == Session;
            });
            break;
        case CloseBox:
            messages.answer(vbYes);  // 確定離開系統嗎？
            w->close();
            break;
        }
        QApplication::processEvents();
        EXPECT_EQ(asked(messages), round.asks) << messages.said();
        if (round.way == Session || round.way == SessionWithoutLeave) {
            EXPECT_EQ(goesOn, round.goesOn);
            EXPECT_EQ(leaveSought, round.typed ? 1 : 0);
            // Nothing ends, nothing is dropped, while the session is asking.
            EXPECT_EQ(ended, 0);
            for (size_t i = 0; i < forms.size(); ++i) {
                ASSERT_TRUE(forms[i]);
                EXPECT_TRUE(forms[i]->isVisible()) << changed[i].form;
                if (round.typed) {
                    EXPECT_EQ(boxOf(forms[i], S(changed[i].column))->text(), S(changed[i].typed)) << changed[i].form;
                }
            }
        }

        const int askedBefore = asked(messages);
        for (int i = 0; i < round.laterAsks; ++i)
            messages.answer(vbNo);
        if (round.then == TypeAgainAndQuit)
            typeOver(boxOf(forms[0], S(changed[0].column)), QStringLiteral("again"));
        if (round.then == Quit || round.then == TypeAgainAndQuit) {
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(qApp, &quit);
        } else if (round.then == CloseForms) {
            for (const QPointer<RecordForm> &f : forms)
                f->close();
        }
        QApplication::processEvents();
        EXPECT_EQ(asked(messages) - askedBefore, round.laterAsks) << messages.said();
        EXPECT_EQ(ended, round.ends ? 1 : 0) << messages.said();
        for (size_t i = 0; i < forms.size(); ++i) {
            const Case &c = changed[i];
            EXPECT_EQ(storedBy(sql[i], c), round.stores ? S(c.typed) : before[i]) << c.form << " " << messages.said();
            if (!round.ends && round.then != CloseForms) {
                // Kept for the clerk: on screen with what was typed.
                ASSERT_TRUE(forms[i]);
                EXPECT_TRUE(forms[i]->isVisible()) << c.form;
                EXPECT_EQ(boxOf(forms[i], S(c.column))->text(), round.typed ? S(c.typed) : before[i]) << c.form;
                EXPECT_EQ(forms[i]->RecordChanged(), round.typed) << c.form;
            } else {
                EXPECT_TRUE(gone(forms[i])) << c.form;
            }
            if (round.stores)
                db::execute(restore[i], {before[i], S(c.key)});
        }
        EXPECT_EQ(w->isVisible(), !round.ends && round.way != CloseBox);
        w.reset();
        destroyWorkForms();
    }
    setEndProgramHandler(previous);
}

// The desktop session's end, or its quit, coming while a form's own leave
// question is up (its close box pressed) asks nothing more of that form:
// the clerk's 是 there saves the record once, and the session end is
// cancelled rather than going ahead before that answer.
TEST_F(LeaveChanges, ASessionEndWhileAFormsOwnQuestionIsUpAsksNothingMoreOfIt)
{
    storeOneRecordOfEach();
    const Case c = kCases[0];  // a customer
    int ended = 0;
    const EndProgramHandler previous = setEndProgramHandler([&] { ++ended; });
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "its quit" : "the session end");
        QPointer<RecordForm> f = openOn(c);
        ASSERT_TRUE(f);
        const QString sql = storedSql(f, c);
        const QString before = stored(f, c);
        typeOver(boxOf(f, S(c.column)), S(c.typed));
        auto w = std::make_unique<frm主畫面>();
        w->show();
        QApplication::processEvents();

        MessageRecorder messages;
        messages.setFallback(vbYes);
        std::optional<bool> goesOn;
        bool sent = false;
        int leaveSought = 0;
        // Inside the recorder, as the desktop's request comes while the box is up.
        const MsgBoxHandler recorder = setMsgBoxHandler(nullptr);
        setMsgBoxHandler([&](const QString &text, int style, const QString &title) {
            if (text == kSaveChangesQuestion && !sent) {
                sent = true;
                if (quit) {
                    QEvent e(QEvent::Quit);
                    QCoreApplication::sendEvent(qApp, &e);
                    goesOn = e.isAccepted();
                } else {
                    goesOn = w->CommitForSessionEnd([&] {
                        ++leaveSought;
                        return true;
                    });
                }
            }
            return recorder(text, style, title);
        });
        f->close();
        QApplication::processEvents();
        setMsgBoxHandler(recorder);

        int questions = 0, saves = 0;
        for (const ShownMessage &m : messages.shown()) {
            questions += m.text == kSaveChangesQuestion;
            saves += m.text == QStringLiteral("資料更新完畢!");
        }
        EXPECT_EQ(questions, 1) << messages.said();
        EXPECT_EQ(saves, 1) << messages.said();
        ASSERT_TRUE(goesOn.has_value());
        EXPECT_FALSE(*goesOn);
        EXPECT_EQ(leaveSought, 0);
        EXPECT_EQ(ended, 0);
        EXPECT_EQ(storedBy(sql, c), S(c.typed));
        EXPECT_TRUE(gone(f));
        EXPECT_TRUE(w->isVisible());
        db::execute(QStringLiteral("update 客戶資料 set %1 = ? where 客戶代號 = ?").arg(S(c.column)), {before, S(c.key)});
        w.reset();
        destroyWorkForms();
    }
    setEndProgramHandler(previous);
}

// The first record renamed past the others: its stored place is no limit of
// the move, so 上一筆 asks; 是 lands before its new place, 否 shows it as
// stored and says the limit there.
TEST_F(LeaveChanges, ARenameAtALimitAsksAndMovesFromWhereTheSavePutsIt)
{
    for (const char *key : {"001", "002", "003"})
        insertRow(S("銀行資料"), {S("銀行代號"), S("銀行名稱")}, {S(key), S("台灣銀行")});
    for (const int answer : {int(vbNo), int(vbYes)}) {
        SCOPED_TRACE(answer == vbYes ? "是" : "否");
        QPointer<RecordForm> f = qobject_cast<RecordForm *>(workFormInstance(S("frm銀行基本資料")));
        ASSERT_TRUE(f);
        showActive(f);
        f->FirstActivation();
        f->ShowForEdit(S("001"));
        QLineEdit *code = f->keyBox();
        messages.clear();
        messages.answer(vbYes);  // the rename question
        QTest::mouseClick(code, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(f->KeyRenameConfirmed) << shown();
        code->selectAll();
        QTest::keyClicks(code, S("009"));
        messages.clear();
        messages.answer(answer);
        messages.setFallback(vbOK);
        f->ToolbarClick(S("previous"));
        QApplication::processEvents();
        ASSERT_FALSE(messages.shown().empty());
        EXPECT_EQ(messages.shown().front().text, kSaveChangesQuestion) << shown();
        EXPECT_EQ(joinedRows(S("select 銀行代號 from 銀行資料 order by 1")), answer == vbYes ? S("002,003,009") : S("001,002,003"));
        EXPECT_EQ(code->text(), answer == vbYes ? S("003") : S("001")) << shown();
        EXPECT_EQ(messages.saw(S("目前的資料錄位置在第一筆!")), answer == vbNo) << shown();
        EXPECT_FALSE(f->RecordChanged());
        EXPECT_TRUE(f->Toolbar1->isButtonEnabled(S("save")));
        destroyWorkForms();
    }
}

// A desktop session's end that comes through the events of a wait (another
// form's read behind another program's hold) asks nothing over the wait and
// is called off; a quit that comes there waits for the wait, and only then
// asks about the changed form and ends the program, nothing of the read left
// on the stack.
TEST_F(LeaveChanges, ASessionEndInsideAWaitAsksNothingAndAQuitWaitsForTheWait)
{
    storeOneRecordOfEach();
    const Case customer = kCases[0];
    ASSERT_EQ(std::string(customer.form), "frm客戶管理系統");
    bool readOver = false, endedAfterRead = false;
    int ended = 0;
    const EndProgramHandler previous = setEndProgramHandler([&] {
        ++ended;
        endedAfterRead = readOver;
    });
    RecordForm *changed = openOn(customer);
    ASSERT_TRUE(changed);
    typeOver(boxOf(changed, S(customer.column)), S(customer.typed));
    auto *vendors = qobject_cast<RecordForm *>(workFormInstance(S("frm廠商管理系統")));
    ASSERT_TRUE(vendors);
    showActive(vendors);
    vendors->FirstActivation();
    auto w = std::make_unique<frm主畫面>();
    w->show();
    QApplication::processEvents();

    HeldByAnother other(data.databaseFile(), S("廠商資料"));
    bool goesOn = true;
    int askedInside = -1, endedInside = -1;
    // The read's wait: its events once, and its end.
    struct ReadWait : EventsInsideWait {
        bool *over = nullptr;
        void hide() override { *over = true; }
    } display;
    display.over = &readOver;
    display.events = [&] {
        messages.clear();
        goesOn = w->CommitForSessionEnd([] { return true; });
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
        askedInside = int(messages.shown().size());
        endedInside = ended;
        other.release();
    };
    db::setWaitDisplay(&display);
    messages.setFallback(vbNo);
    other.hold();
    vendors->ShowForEdit(S("V01"));
    db::setWaitDisplay(nullptr);
    EXPECT_TRUE(readOver);
    EXPECT_FALSE(goesOn) << "the session end went on over the wait";
    EXPECT_EQ(askedInside, 0) << messages.said();
    EXPECT_EQ(endedInside, 0) << "the quit ended the program inside the wait";
    EXPECT_EQ(vendors->record().key(), S("V01"));

    QTRY_COMPARE(ended, 1);
    EXPECT_TRUE(endedAfterRead);
    EXPECT_TRUE(messages.saw(kSaveChangesQuestion)) << messages.said();
    setEndProgramHandler(previous);
}
