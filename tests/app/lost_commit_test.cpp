// Every record form: an edit saved as the line is cut with its commit's
// answer on the way back is settled before the form writes again, and once
// the server answers the form shows the record as stored, the change in it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <algorithm>

#include "core/main_form.h"
#include "core/record_form.h"
#include "core/unsettled_write.h"
#include "platform/ui/toolbar.h"
#include "tests/app/every_form_fixture.h"
#include "tests/support/commit_cut.h"
#include "tests/support/server_database.h"
#include "tests/support/support.h"

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

class LostCommit : public EveryFormTest, public ::testing::WithParamInterface<TypedIntoRecord> {};

}  // namespace

TEST_P(LostCommit, AnEditIsStoredOnceAndShownAsStored)
{
    if (!onServer())
        GTEST_SKIP() << "a commit's answer is lost on a line to a server";
    const TypedIntoRecord &c = GetParam();
    storeOneRecordOfEach();
    messages.setFallback(vbYes);
    QPointer<RecordForm> f = openRecordForm(c.form);
    ASSERT_TRUE(f);
    f->ShowForEdit(S(c.key));
    ASSERT_EQ(f->ModeWord, kModeEdit) << messages.said();
    QLineEdit *box = boxOf(f, S(c.column));
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->setText(S(c.typed));
    const RecordFormSpec &definition = f->definition();
    const QString storedSql = QStringLiteral("select count(*) from \"%1\" where %2 = ? and %3 = ?")
                                  .arg(definition.table, keyColumn(definition), S(c.column));
    {
        CommitCut cut(definition.table);
        messages.clear();
        QTest::keyClick(box, Qt::Key_F8);
        ASSERT_TRUE(cut.cut()) << messages.said();
        EXPECT_TRUE(messages.saw(UnsettledWrite::lostSaveText())) << messages.said();
        messages.clear();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.data(), Qt::Key_F8);
        f->ToolbarClick(S("save"));
        f->ToolbarClick(S("next"));
        EXPECT_TRUE(messages.saw(UnsettledWrite::stillUntoldText())) << messages.said();
        EXPECT_FALSE(messages.saw(definition.savedEditMessage)) << messages.said();
        messages.clear();
        cut.restore();
        EXPECT_TRUE(QTest::qWaitFor([&] { return messages.saw(UnsettledWrite::savedText(S(c.key))); }, 15000))
            << messages.said();
    }
    EXPECT_EQ(db::scalar(storedSql, {S(c.key), S(c.typed)}).toInt(), 1);
    EXPECT_EQ(f->ModeWord, kModeEdit);
    EXPECT_EQ(f->record().key(), S(c.key));
    EXPECT_EQ(boxOf(f, S(c.column))->text(), S(c.typed));
    EXPECT_FALSE(f->RecordChanged());
    EXPECT_TRUE(f->Toolbar1->isButtonEnabled(S("save")));
}

INSTANTIATE_TEST_SUITE_P(EveryRecordForm, LostCommit, ::testing::ValuesIn(kTypedIntoEveryRecordForm),
                         [](const ::testing::TestParamInfo<TypedIntoRecord> &info) {
                             return std::to_string(info.index);
                         });
