// Every record form: a save whose commit's answer the line lost is settled
// before the form writes again, on exactly the record it stored, whatever
// another workstation wrote meanwhile; no press on the form starts anything
// until then.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "core/main_form.h"
#include "core/record_form.h"
#include "core/unsettled_write.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"
#include "tests/app/every_form_fixture.h"
#include "tests/support/commit_cut.h"
#include "tests/support/server_database.h"
#include "tests/support/support.h"

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

class LostCommit : public EveryFormTest, public ::testing::WithParamInterface<TypedIntoRecord> {};

int timesSaid(const MessageRecorder &m, const QString &text)
{
    return int(std::count_if(m.shown().begin(), m.shown().end(), [&](const ShownMessage &s) { return s.text == text; }));
}

// The windows on screen now, the message boxes aside.
int windowsShown()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        n += w->isVisible() && !qobject_cast<QMessageBox *>(w);
    return n;
}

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
    const QString rowsSql = QStringLiteral("select count(*) from \"%1\"").arg(definition.table);
    const int rows = db::scalar(rowsSql).toInt();
    const auto meanwhile = [&](CommitCut &) {
        const int shown = windowsShown();
        int dialogs = 0;
        const ModalAnswerer answerer([&dialogs](QDialog *) { ++dialogs; });
        // Every press that starts something, from the keys and from every
        // toolbar of the form (its own commands and hand-overs included),
        // is refused in words; only its way out is not.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.data(), Qt::Key_F8);
        f->ToolbarClick(S("save"));
        f->ToolbarClick(S("next"));
        int pressed = 3;
        for (Toolbar *bar : f->findChildren<Toolbar *>()) {
            if (!bar->isVisible())
                continue;
            for (const QString &key : bar->keys()) {
                QToolButton *b = bar->button(key);
                if (!b || !b->isVisible() || (bar == f->Toolbar1 && key == S("exit")))
                    continue;
                SCOPED_TRACE(key.toStdString());
                QTest::mouseClick(b, Qt::LeftButton);
                ++pressed;
            }
        }
        EXPECT_EQ(timesSaid(messages, UnsettledWrite::stillUntoldText()), pressed) << messages.said();
        EXPECT_FALSE(messages.saw(definition.savedEditMessage)) << messages.said();
        EXPECT_EQ(dialogs, 0);
        EXPECT_EQ(windowsShown(), shown);
        EXPECT_TRUE(f);
    };
    ASSERT_TRUE(runWithCommitLost(messages, {definition.table, CommitCut::Then::Committed,
                                             [&] { QTest::keyClick(box, Qt::Key_F8); }, UnsettledWrite::lostSaveText(),
                                             meanwhile, UnsettledWrite::savedText(S(c.key))}));
    ASSERT_TRUE(f);
    EXPECT_EQ(db::scalar(storedSql, {S(c.key), S(c.typed)}).toInt(), 1);
    // Nothing stored besides (a copy, a hand-over's document).
    EXPECT_EQ(db::scalar(rowsSql).toInt(), rows);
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

namespace {

// A new record of a master whose code the program chooses: another
// workstation takes the code proposed before the save (the store moves on
// to the next inside the save), then, with the line down, adds a newer
// record and writes over the one saved.
struct NewWithCodeChosen {
    const char *form;
    const char *table;
    const char *key;
    std::vector<std::pair<const char *, const char *>> typed;  // box column, text
    const char *taken;   // another's row under the proposed code (its other columns)
    const char *newer;   // another's newer record, inserted meanwhile
};

const NewWithCodeChosen kNewWithCodeChosen[] = {
    {"frm員工管理系統", "員工資料", "員工代號", {{"員工姓名", "陳大文"}}, "員工姓名", "E99"},
    {"frm廠商管理系統", "廠商資料", "廠商代號", {{"廠商簡稱", "新紙"}, {"廠商全銜", "新紙行"}}, "廠商簡稱", "V99"},
    {"frm備忘錄及公告", "備忘錄", "代號", {{"對象", "會計"}}, "對象", nullptr},
};

class LostCommitOfNew : public EveryFormTest, public ::testing::WithParamInterface<NewWithCodeChosen> {};

}  // namespace

TEST_P(LostCommitOfNew, IsShownUnderTheCodeItWasStoredUnder)
{
    if (!onServer())
        GTEST_SKIP() << "a commit's answer is lost on a line to a server";
    const NewWithCodeChosen &c = GetParam();
    storeOneRecordOfEach();
    messages.setFallback(vbYes);
    QPointer<RecordForm> f = openRecordForm(c.form);
    ASSERT_TRUE(f);
    f->ToolbarClick(S("add"));
    ASSERT_EQ(f->ModeWord, kModeNew) << messages.said();
    const QString table = S(c.table), key = S(c.key);
    QString proposed = f->keyBox()->text().trimmed();
    for (const auto &[column, text] : c.typed) {
        QLineEdit *box = boxOf(f, S(column));
        ASSERT_NE(box, nullptr) << column;
        box->setFocus();
        typeText(box, S(text));
    }
    if (proposed.isEmpty()) {
        // Issued at the save: another workstation's memo takes what it would be.
        proposed = db::scalar(QStringLiteral("select max(\"%1\") from \"%2\"").arg(key, table)).toString();
        proposed = proposed.left(proposed.size() - 2)
                   + QString::number(proposed.right(2).toInt() + 1).rightJustified(2, u'0');
    }
    insertRow(table, {key, S(c.taken)}, {proposed, S("別人的")});
    const QString typedColumn = S(c.typed.front().first), typedText = S(c.typed.front().second);
    const auto meanwhile = [&](CommitCut &cut) {
        const QString newer = c.newer ? S(c.newer) : proposed.left(proposed.size() - 2) + S("99");
        cut.asAnotherWorkstation(QStringLiteral("insert into \"%1\" (\"%2\", \"%3\") values ('%4', '另一筆')")
                                     .arg(table, key, S(c.taken), newer));
        cut.asAnotherWorkstation(QStringLiteral("update \"%1\" set \"%2\" = \"%2\" where \"%3\" = '%4'")
                                     .arg(table, key, typedColumn, typedText));
    };
    ASSERT_TRUE(runWithCommitLost(messages, {table, CommitCut::Then::Committed,
                                             [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8); },
                                             UnsettledWrite::lostSaveText(), meanwhile, QString()}));
    const QString stored =
        db::scalar(QStringLiteral("select \"%1\" from \"%2\" where \"%3\" = ?").arg(key, table, typedColumn), {typedText})
            .toString()
            .trimmed();
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_NE(stored, proposed);
    EXPECT_TRUE(messages.saw(UnsettledWrite::savedText(stored))) << messages.said();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->ModeWord, kModeEdit);
    EXPECT_EQ(f->record().key(), stored);
    EXPECT_EQ(boxOf(f, typedColumn)->text(), typedText);
    EXPECT_FALSE(f->RecordChanged());
    EXPECT_EQ(db::scalar(QStringLiteral("select count(*) from \"%1\" where \"%2\" = ?").arg(table, typedColumn),
                         {typedText})
                  .toInt(),
              1);
}

INSTANTIATE_TEST_SUITE_P(MastersWithCodesChosen, LostCommitOfNew, ::testing::ValuesIn(kNewWithCodeChosen),
                         [](const ::testing::TestParamInfo<NewWithCodeChosen> &info) {
                             return std::to_string(info.index);
                         });

// With real message boxes: the outcome is said within about a second of the
// server answering again, however long a connection tried meanwhile waits,
// and what was said while it could not be told is gone by then: the warning
// left open, or the refusal of a press made after it was closed.
TEST_F(EveryFormTest, TheOutcomeComesAsTheLineComesBackAndTakesBackTheWarning)
{
    if (!onServer())
        GTEST_SKIP() << "a commit's answer is lost on a line to a server";
    storeOneRecordOfEach();
    QPointer<RecordForm> f = openRecordForm("frm客戶管理系統");
    ASSERT_TRUE(f);
    for (const bool pressedAgain : {false, true}) {
        SCOPED_TRACE(pressedAgain ? "a refusal left open" : "the warning left open");
        f->ShowForEdit(S("A01"));
        QLineEdit *box = boxOf(f, S("備註"));
        box->setFocus();
        box->setText(pressedAgain ? S("again") : S("memo"));
        const QString left = pressedAgain ? UnsettledWrite::stillUntoldText() : UnsettledWrite::lostSaveText();
        const MsgBoxHandler recorded = setMsgBoxHandler(nullptr);
        CommitCut cut(S("客戶資料"));
        QElapsedTimer sinceBack;
        qint64 outcomeAfter = -1;
        bool untrueUpWithOutcome = true, leftSeen = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *m = qobject_cast<QMessageBox *>(w);
                if (!m || !m->isVisible())
                    continue;
                // The save's own question.
                if (QAbstractButton *yes = m->button(QMessageBox::Yes)) {
                    yes->click();
                    continue;
                }
                if (pressedAgain && m->text() == UnsettledWrite::lostSaveText()) {
                    // Closed, and the save pressed again while still untold.
                    m->accept();
                    QTimer::singleShot(50, [&] { QTest::keyClick(f.data(), Qt::Key_F8); });
                    continue;
                }
                if (m->text() == left && !leftSeen) {
                    leftSeen = true;
                    // Connections tried from now get nowhere until the line is back.
                    cut.holdNewConnections();
                    QTimer::singleShot(3000, [&] {
                        cut.restore();
                        sinceBack.start();
                    });
                }
                if (m->text() == UnsettledWrite::savedText(S("A01")) && outcomeAfter < 0) {
                    outcomeAfter = sinceBack.isValid() ? sinceBack.elapsed() : -2;
                    untrueUpWithOutcome = false;
                    for (QWidget *o : QApplication::topLevelWidgets())
                        if (auto *other = qobject_cast<QMessageBox *>(o);
                            other && other->isVisible()
                            && (other->text() == UnsettledWrite::lostSaveText()
                                || other->text() == UnsettledWrite::stillUntoldText()))
                            untrueUpWithOutcome = true;
                    m->accept();
                }
            }
        });
        watch.start();
        QTest::keyClick(box, Qt::Key_F8);
        QTest::qWaitFor([&] { return outcomeAfter != -1; }, 20000);
        watch.stop();
        setMsgBoxHandler(recorded);
        EXPECT_TRUE(leftSeen);
        EXPECT_GE(outcomeAfter, 0);
        EXPECT_LT(outcomeAfter, 1500);
        EXPECT_FALSE(untrueUpWithOutcome);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->record().key(), S("A01"));
        EXPECT_EQ(box->text(), pressedAgain ? S("again") : S("memo"));
        EXPECT_FALSE(f->RecordChanged());
    }
}
