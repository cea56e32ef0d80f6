// Every record form: a command that puts another record on screen (a move,
// 新增, a record picked from the 查詢 list) asks before it drops what the
// clerk typed — 是 saves and goes on, 否 drops and goes on, 取消 stays with
// the change on screen — and a move stopped at a limit keeps the change
// without asking. And a confirmed rename starts with the whole code
// selected, so the code typed replaces it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <string>

#include "core/main_form.h"
#include "core/record_form.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"
#include "tests/app/every_form_fixture.h"
#include "tests/support/support.h"

namespace {

QString S(const char *t)
{
    return QString::fromUtf8(t);
}

using Case = TypedIntoRecord;
const auto &kCases = kTypedIntoEveryRecordForm;

class LeaveChanges : public EveryFormTest {
protected:
    static void press(Qt::Key key)
    {
        QTest::keyClick(QApplication::focusWidget(), key);
        QApplication::processEvents();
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
        auto *f = qobject_cast<RecordForm *>(workFormInstance(S(c.form)));
        if (!f)
            return nullptr;
        showActive(f);
        f->FirstActivation();
        f->ShowForEdit(S(c.key));
        return f;
    }
    // The column as stored under the key.
    static QString stored(RecordForm *f, const Case &c)
    {
        const RecordFormSpec &definition = f->definition();
        return db::scalar(
                   QStringLiteral("select %1 from \"%2\" where %3 = ?").arg(S(c.column), definition.table, keyColumn(definition)),
                   {S(c.key)})
            .toString()
            .trimmed();
    }
};

} // namespace

TEST_F(LeaveChanges, AMoveNewOrAPickFromTheListAsksBeforeItDropsAChange)
{
    expectACaseForEveryRecordForm(kCases);
    storeOneRecordOfEach();
    enum Command { First, New, Pick };
    for (const Case &c : kCases) {
        for (const Command command : {First, New, Pick}) {
            for (const int answer : {int(vbYes), int(vbNo), int(vbCancel)}) {
                SCOPED_TRACE(std::string(c.form)
                             + (command == First ? " 第一筆"
                                : command == New ? " 新增"
                                                 : " 查詢清單")
                             + (answer == vbYes  ? " 是"
                                : answer == vbNo ? " 否"
                                                 : " 取消"));
                QPointer<RecordForm> f = openOn(c);
                ASSERT_TRUE(f);
                ASSERT_EQ(f->ModeWord, kModeEdit) << shown();
                const QString before = stored(f, c);
                QLineEdit *box = boxOf(f, S(c.column));
                ASSERT_NE(box, nullptr);
                typeOver(box, S(c.typed));
                if (command == Pick) {
                    press(Qt::Key_F2);
                    ASSERT_EQ(f->ModeWord, kModeQuery);
                    // The list's row of the record (a save of another form may have added
                    // rows).
                    ListGrid *list = f->MSHFlexGrid1;
                    int row = 0;
                    while (row < list->gridModel()->rowCount()
                           && list->text(row, list->columnCount() - 1).trimmed() != S(c.key))
                        ++row;
                    ASSERT_LT(row, list->gridModel()->rowCount()) << shown();
                    list->setCurrentRow(row);
                }
                messages.clear();
                messages.answer(answer);
                // Anything a save asks beside (go on with a date outside the month?) is
                // answered Yes.
                messages.setFallback(vbYes);
                switch (command) {
                case First: f->ToolbarClick(S("first")); break;
                case New: f->ToolbarClick(S("add")); break;
                case Pick: f->OpenListRow(); break;
                }
                QApplication::processEvents();
                ASSERT_FALSE(messages.shown().empty());
                EXPECT_EQ(messages.shown().front().text, kSaveChangesQuestion) << shown();

                if (answer == vbCancel) {
                    EXPECT_EQ(f->ModeWord, command == Pick ? kModeQuery : kModeEdit);
                    EXPECT_EQ(box->text(), S(c.typed));
                    EXPECT_EQ(stored(f, c), before);
                } else {
                    EXPECT_EQ(stored(f, c), answer == vbYes ? S(c.typed) : before) << shown();
                    EXPECT_EQ(f->ModeWord, command == New ? kModeNew : kModeEdit) << shown();
                    if (command != New)
                        EXPECT_EQ(box->text(), stored(f, c));
                    EXPECT_FALSE(f->RecordChanged());
                }
                const QString table = f->definition().table, key = keyColumn(f->definition());
                destroyWorkForms();
                // Each round starts from the same stored record.
                db::execute(QStringLiteral("update \"%1\" set %2 = ? where %3 = ?").arg(table, S(c.column), key),
                            {before, S(c.key)});
            }
        }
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
        QPointer<RecordForm> f = qobject_cast<RecordForm *>(workFormInstance(S(c.form)));
        ASSERT_TRUE(f);
        showActive(f);
        f->FirstActivation();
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
