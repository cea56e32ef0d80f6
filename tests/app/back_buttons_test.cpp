// Every record form: a new record typed after 新增 (or after 修改 and F1),
// taken to the list with F2 and brought back with 回前畫面 is still a new
// record in 新增. F3 deletes nothing and F8 saves it as new or refuses it;
// the record shown before 新增 stays as stored. And 新增, 修改, F2 and back
// stand in 修改 on the stored record 修改 showed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "core/main_form.h"
#include "core/record_form.h"
#include "platform/ui/toolbar.h"
#include "tests/app/every_form_fixture.h"
#include "tests/support/support.h"

namespace {

// Form, column and key names hold Chinese text, so the literals are decoded as UTF-8.
QString S(const char *t) { return QString::fromUtf8(t); }

class BackButtons : public EveryFormTest {
protected:
    // Sends the key to whichever widget has the focus, as a user's keystroke would go, so a widget
    // must have it. Pending events run before returning, so the caller sees the finished state.
    static void press(Qt::Key key)
    {
        QTest::keyClick(QApplication::focusWidget(), key);
        QApplication::processEvents();
    }
    // Added to failing checks, since a message the form showed often tells why it refused.
    std::string shown() const { return messages.said(); }
};

}  // namespace

TEST_F(BackButtons, ANewRecordBroughtBackFromTheListIsNeverSavedOrDeletedAsTheRecordShownBefore)
{
    const auto &cases = kTypedIntoEveryRecordForm;
    expectACaseForEveryRecordForm(cases);

    storeOneRecordOfEach();
    // A question a new record's save asks (print it now?) is answered No.
    messages.setFallback(vbNo);
    // Two ways into a new record: the toolbar button, or F1 pressed while in 修改.
    enum Path { ToolbarAdd, EditThenF1 };
    for (const TypedIntoRecord &c : cases) {
        for (const Path path : {ToolbarAdd, EditThenF1}) {
            SCOPED_TRACE(std::string(c.form) + (path == ToolbarAdd ? " 新增" : " 修改, F1"));
            // A QPointer turns null if the form is destroyed, so a form that is gone fails the
            // assertion instead of leaving a dangling pointer.
            QPointer<RecordForm> f = openRecordForm(c.form);
            ASSERT_TRUE(f);
            f->ShowForEdit(S(c.key));
            ASSERT_EQ(f->ModeWord, kModeEdit) << shown();
            const RecordFormSpec &spec = f->definition();
            const QString table = spec.table, key = keyColumn(spec);
            const QString storedSql = QStringLiteral("select * from \"%1\" where %2 = ?").arg(table, key);
            const QString stored = joinedRows(storedSql, {S(c.key)});
            // An empty snapshot would let the comparison after F8 pass without a row to compare.
            ASSERT_FALSE(stored.isEmpty());

            if (path == ToolbarAdd) {
                f->ToolbarClick(S("add"));
            } else {
                f->ToolbarClick(S("edit"));
                press(Qt::Key_F1);
            }
            ASSERT_EQ(f->ModeWord, kModeNew);
            QLineEdit *box = boxOf(f, S(c.column));
            ASSERT_NE(box, nullptr);
            box->setFocus();
            // Selecting first makes the typed text replace what a new record fills in, so the box
            // can be compared with c.typed alone.
            box->selectAll();
            QTest::keyClicks(box, S(c.typed));
            press(Qt::Key_F2);
            ASSERT_EQ(f->ModeWord, kModeQuery);
            f->scmd回前畫面_查詢->click();
            QApplication::processEvents();

            EXPECT_EQ(f->ModeWord, kModeNew);
            EXPECT_TRUE(f->Toolbar1->isButtonPressed(S("add")));
            EXPECT_FALSE(f->Toolbar1->isButtonEnabled(S("del")));
            EXPECT_EQ(box->text(), S(c.typed));
            // Focus must return to the same box, and the F3 and F8 below are sent to the focused
            // widget.
            EXPECT_EQ(QApplication::focusWidget(), box);
            // Drops earlier messages, so the next check sees only what F3 and DeleteRecord()
            // cause.
            messages.clear();
            press(Qt::Key_F3);
            // Called directly as well, because the disabled button and the key handling would not
            // stop other callers. Not even a question may appear.
            f->DeleteRecord();
            EXPECT_TRUE(messages.shown().empty()) << shown();
            press(Qt::Key_F8);
            // Saving as new and refusing are both accepted; only the message for a saved edit
            // shows that F8 took the record for the old one.
            EXPECT_FALSE(messages.saw(spec.savedEditMessage)) << shown();
            EXPECT_EQ(joinedRows(storedSql, {S(c.key)}), stored) << shown();
            // The forms go before the rows are deleted, so none is left open on a record that no
            // longer exists.
            destroyWorkForms();
            // What a save stored is gone again, so each path starts alike.
            db::execute(QStringLiteral("delete from \"%1\" where %2 <> ?").arg(table, key), {S(c.key)});
        }
    }
}

TEST_F(BackButtons, NewThenEditThenTheListAndBackStandsInEditOnTheStoredRecord)
{
    storeOneRecordOfEach();
    messages.setFallback(vbNo);
    for (const char *form : {"frm入庫作業系統", "frm出庫作業系統", "frm客戶管理系統", "frm送貨作業系統"}) {
        SCOPED_TRACE(form);
        QPointer<RecordForm> f = qobject_cast<RecordForm *>(workFormInstance(S(form)));
        ASSERT_TRUE(f);
        showActive(f);
        f->FirstActivation();
        f->ToolbarClick(S("add"));
        // Leaves the new record just started and shows a stored one again.
        f->ToolbarClick(S("edit"));
        // The key is read from the form, not assumed, since 修改 picks the record. An empty key
        // would make the comparison after going back meaningless.
        const QString shownKey = f->keyBox()->text();
        ASSERT_FALSE(shownKey.isEmpty());
        press(Qt::Key_F2);
        f->scmd回前畫面_查詢->click();
        EXPECT_EQ(f->ModeWord, kModeEdit);
        EXPECT_TRUE(f->Toolbar1->isButtonPressed(S("edit")));
        EXPECT_TRUE(f->Toolbar1->isButtonEnabled(S("del")));
        EXPECT_EQ(f->keyBox()->text(), shownKey);
        destroyWorkForms();
    }
}

TEST_F(BackButtons, TwoQueriesInARowStillGoBackToTheRecordPanelOnEveryForm)
{
    const auto &cases = kTypedIntoEveryRecordForm;
    storeOneRecordOfEach();
    messages.setFallback(vbNo);
    for (const TypedIntoRecord &c : cases) {
        SCOPED_TRACE(c.form);
        QPointer<RecordForm> f = openRecordForm(c.form);
        ASSERT_TRUE(f);
        f->ShowForEdit(S(c.key));
        ASSERT_EQ(f->ModeWord, kModeEdit) << shown();
        f->ToolbarClick(S("edit"));
        // Done twice, so going back must also leave the form ready for another round.
        for (int back = 0; back < 2; ++back) {
            press(Qt::Key_F2);
            // The second F2 is pressed with the list already showing. If it noted the current
            // panel as the place to return to, 回前畫面 would lead back to the list.
            press(Qt::Key_F2);
            ASSERT_EQ(f->ModeWord, kModeQuery);
            f->scmd回前畫面_查詢->click();
            QApplication::processEvents();
            // The mode alone is not enough: the record panel itself must be in front again.
            EXPECT_EQ(f->panels->currentWidget(), f->pic基本資料);
            EXPECT_EQ(f->ModeWord, kModeEdit);
            EXPECT_TRUE(f->Toolbar1->isButtonPressed(S("edit")));
        }
        destroyWorkForms();
    }
}
