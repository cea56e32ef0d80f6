/*
 * Tests two editors of default remarks, one with a single text box and one with four, against
 * tables in a temporary data folder. Rows are put in directly, the form is opened and worked by
 * keys or toolbar, and the table is read back by a select of the test's own, so that display and
 * storage are checked apart. A save replaces whatever the table held with one row, and a failed
 * save has to leave the old row alone. The editors differ on Esc: the first asks before it closes,
 * the second closes at once.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "platform/db/db.h"
#include "platform/ui/toolbar.h"
#include "sales/default_remark_form.h"
#include "sales/quotation_store.h"
#include "tests/support/refuse_writes.h"
#include "tests/support/support.h"

namespace {

// The bare name, for insertRow(). The SQL texts below spell the same name out in double quotes, so
// a change here has to be made there too.
const QString kTable = QStringLiteral("備註預設值1");
const QString kLeave = QStringLiteral("確定離開備註預設值嗎？");

// The select has no order, which is enough because the callers expect one row or none.
QStringList storedRemarks()
{
    QStringList out;
    const RowArray rows = db::select(QStringLiteral("select \"備註\" from \"備註預設值1\""));
    // The empty result is ruled out before rowCount() is asked. Cells are addressed by column
    // first, then row.
    for (int r = 0; !rows.holdsNoRows() && r < rows.rowCount(); ++r)
        out << rows(0, r).toString();
    return out;
}

class DefaultRemarkEditor : public ::testing::Test {
protected:
    void store(const QStringList &remarks)
    {
        for (const QString &r : remarks)
            insertRow(kTable, {QStringLiteral("備註")}, {r});
    }
    void open()
    {
        // Assigning a new form destroys the one before, so a test can open the editor repeatedly.
        form = std::make_unique<frm備註預設值1>();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // Sent to the text box and not to the form, so F8 and Esc are shown to work while the box has
    // the focus.
    void key(int k) { QTest::keyClick(form->txt備註, Qt::Key(k)); }

    // Members are destroyed in reverse order: the form goes first, while the data folder and the
    // recorder still exist.
    TempDataFolder data;
    MessageRecorder messages;
    std::unique_ptr<frm備註預設值1> form;
};

} // namespace

TEST_F(DefaultRemarkEditor, ShowsTheFirstRowAsStoredAndASaveLeavesExactlyOneRow)
{
    struct Case {
        const char *name;
        QStringList stored;
        QString shown;
        QString typed;
        // Differs from typed only in the last case: the two spaces at each end go, but trimming
        // stops at a line break, so the space before the last one stays.
        QString saved;
    };
    const Case cases[] = {
        {"empty table", {}, QString(), QStringLiteral("款到發貨"), QStringLiteral("款到發貨")},
        {"several rows", {QStringLiteral("  第一列 "), QStringLiteral("第二列")}, QStringLiteral("  第一列 "),
         QStringLiteral("新備註"), QStringLiteral("新備註")},
        {"empty box", {QStringLiteral("舊")}, QStringLiteral("舊"), QString(), QString()},
        // Spaces go, line breaks at the ends and inside stay.
        {"spaces and line breaks", {}, QString(), QStringLiteral("  \n一、含稅\n二、運費另計 \n  "),
         QStringLiteral("\n一、含稅\n二、運費另計 \n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the rows and messages of the case before must go first.
        db::execute(QStringLiteral("delete from \"備註預設值1\""));
        store(c.stored);
        messages.clear();
        open();
        EXPECT_EQ(form->txt備註->toPlainText(), c.shown);
        form->txt備註->setPlainText(c.typed);
        key(Qt::Key_F8);
        EXPECT_TRUE(messages.saw(QStringLiteral("資料儲存完畢!"), QStringLiteral("資料儲存")));
        // Comparing the whole list checks the text and the row count together. For the empty box
        // it expects one row with an empty text, not an empty table.
        EXPECT_EQ(storedRemarks(), QStringList{c.saved});
        // The box keeps the text as typed.
        EXPECT_EQ(form->txt備註->toPlainText(), c.typed);
        EXPECT_TRUE(form->isVisible());
        form->Toolbar1->action(QStringLiteral("exit"))->trigger();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(messages.shown().size(), 1u);  // exit does not ask
    }
}

TEST_F(DefaultRemarkEditor, EscAndTheCloseBoxAskAndNoKeepsTheWindow)
{
    open();
    form->txt備註->setPlainText(QStringLiteral("未儲存"));
    // Queued before the key, because the question is asked and answered while the key is being
    // handled.
    messages.answer(vbNo);
    key(Qt::Key_Escape);
    messages.answer(vbNo);
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->txt備註->toPlainText(), QStringLiteral("未儲存"));
    ASSERT_EQ(messages.shown().size(), 2u);
    for (const ShownMessage &m : messages.shown()) {
        EXPECT_EQ(m.text, kLeave);
        EXPECT_EQ(m.style, vbYesNo | vbQuestion);
        EXPECT_TRUE(m.title.isEmpty());
    }

    messages.answer(vbYes);
    key(Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(messages.shown().size(), 3u);  // asked once, not again on closing
    // Yes agrees to leaving, not to saving: the typed text is dropped.
    EXPECT_TRUE(storedRemarks().isEmpty());
}

TEST_F(DefaultRemarkEditor, AFailedSaveKeepsTheStoredRow)
{
    store({QStringLiteral("舊備註")});
    open();
    // Only the insert is refused. If the save removes the old row first, that row can survive only
    // when the removal is undone along with the failed insert.
    refuseWrites(QStringLiteral("refuse"), QStringLiteral("insert"), QStringLiteral("備註預設值1"), QStringLiteral("disk full"));
    form->txt備註->setPlainText(QStringLiteral("新備註"));
    key(Qt::Key_F8);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, QStringLiteral("儲存錯誤"));
    EXPECT_EQ(messages.shown()[0].style, int(vbCritical));
    EXPECT_EQ(storedRemarks(), QStringList{QStringLiteral("舊備註")});
    // The typed text stays in the box, so the user can try the save again without retyping it.
    EXPECT_EQ(form->txt備註->toPlainText(), QStringLiteral("新備註"));
    EXPECT_TRUE(form->isVisible());
}

TEST_F(DefaultRemarkEditor, AFailedReadIsReportedAndLeavesTheBoxEmpty)
{
    // Dropped before the form opens, so that its first read is what fails.
    db::execute(QStringLiteral("drop table \"備註預設值1\""));
    open();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, QStringLiteral("取得備註預設值錯誤"));
    EXPECT_TRUE(form->txt備註->toPlainText().isEmpty());
    EXPECT_TRUE(form->isVisible());
}

namespace {

// Joins the four columns with bars, so four empty texts read as three bars. Unlike storedRemarks()
// it does not rule out an empty result first; its callers have a row stored whenever they use it.
QStringList storedDeliveryRows()
{
    QStringList out;
    const RowArray rows = db::select(QStringLiteral("select 備註1, 備註2, 備註3, 備註4 from 送貨備註預設"));
    for (int r = 0; r < rows.rowCount(); ++r)
        out << QStringList{rows(0, r).toString(), rows(1, r).toString(), rows(2, r).toString(), rows(3, r).toString()}
                   .join(QLatin1Char('|'));
    return out;
}

class DeliveryRemarkEditor : public ::testing::Test {
protected:
    void open()
    {
        form = std::make_unique<frm送貨備註預設>();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    QStringList boxes() const
    {
        QStringList out;
        for (QLineEdit *b : form->txt備註)
            out << b->text();
        return out;
    }
    void store(const QStringList &four)
    {
        // Reads the list by index, so it must hold four texts, empty ones included.
        insertRow(QStringLiteral("送貨備註預設"),
                  {QStringLiteral("備註1"), QStringLiteral("備註2"), QStringLiteral("備註3"), QStringLiteral("備註4")},
                  {four[0], four[1], four[2], four[3]});
    }

    TempDataFolder data;
    MessageRecorder messages;
    std::unique_ptr<frm送貨備註預設> form;
};

} // namespace

TEST_F(DeliveryRemarkEditor, ShowsTheFirstRowAsStoredAndSavesOneRowWithoutTrailingBlanks)
{
    // An empty table: four empty boxes, saved as one row of empty texts.
    open();
    EXPECT_EQ(boxes(), QStringList({"", "", "", ""}));
    EXPECT_EQ(form->focusWidget(), form->txt備註[0]);
    QTest::keyClick(form->txt備註[0], Qt::Key_F8);
    EXPECT_TRUE(messages.saw(QStringLiteral("資料儲存完畢!"), QStringLiteral("資料儲存")));
    // Saving untouched empty boxes still writes a row.
    EXPECT_EQ(storedDeliveryRows(), QStringList({"|||"}));
    form->close();

    // Two rows: the first is shown untrimmed; the toolbar's save leaves one row,
    // leading blanks kept and trailing ones dropped.
    db::execute(QStringLiteral("delete from 送貨備註預設"));
    store({QStringLiteral("  一 "), QStringLiteral("二"), QString(""), QStringLiteral("四")});
    store({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("w")});
    messages.clear();
    open();
    EXPECT_EQ(boxes(), QStringList({"  一 ", "二", "", "四"}));
    form->txt備註[2]->setText(QStringLiteral("  三、請當面點清  "));
    form->Toolbar1->action(QStringLiteral("save"))->trigger();
    // Only trailing blanks are cut, where the single-box editor trims both ends. The first box was
    // never edited, yet its trailing blank goes as well, because the save writes all four boxes.
    EXPECT_EQ(storedDeliveryRows(), QStringList({"  一|二|  三、請當面點清|四"}));
    EXPECT_EQ(form->txt備註[2]->text(), QStringLiteral("  三、請當面點清  "));
    EXPECT_EQ(form->txt備註[0]->maxLength(), 255);
    EXPECT_EQ(messages.shown().size(), 1u);
}

TEST_F(DeliveryRemarkEditor, EscLeavesAtOnceWithoutSaving)
{
    store({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四")});
    open();
    form->txt備註[1]->setText(QStringLiteral("改過"));
    QTest::keyClick(form->txt備註[1], Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    // No question is asked although the second box was changed, unlike in the single-box editor.
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(storedDeliveryRows(), QStringList({"一|二|三|四"}));
}

TEST_F(DeliveryRemarkEditor, FailuresAreReportedUnderTheirTitles)
{
    store({QStringLiteral("舊"), QString(""), QString(""), QString("")});
    open();
    refuseWrites(QStringLiteral("refuse"), QStringLiteral("insert"), QStringLiteral("送貨備註預設"), QStringLiteral("disk full"));
    QTest::keyClick(form->txt備註[0], Qt::Key_F8);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, QStringLiteral("儲存錯誤"));
    // As with the single box, the old row must outlast the refused insert.
    EXPECT_EQ(storedDeliveryRows(), QStringList({"舊|||"}));
    form->close();

    db::execute(QStringLiteral("drop table 送貨備註預設"));
    // Cleared so that the first message below is the one from the failed read, not from the failed
    // save.
    messages.clear();
    open();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, QStringLiteral("取得送貨備註預設錯誤"));
    EXPECT_EQ(messages.shown()[0].style, int(vbCritical));
    EXPECT_EQ(boxes(), QStringList({"", "", "", ""}));
}
