/*
 * Exercises the grid widget Sheet through direct calls and simulated keys and mouse, together with
 * the Big5 byte counting behind its column limits. Most tests use a fixture that shows a fresh
 * sheet of 50 rows by 8 columns, change cells, then read back texts, formats, sizes and what the
 * model hands to the view. Cell addresses given to the sheet start at 1 while model indexes and
 * header sections start at 0, so index (1, 4) is cell (2, 5). Callbacks are installed before the
 * input that should trigger them, and queued events are processed where a result depends on them.
 */
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "platform/text/big5.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/look.h"
#include "tests/support/support.h"

namespace {

// Each test gets its own newly built sheet, so callbacks, limits and formats set in one test
// cannot reach another.
class SheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sheet = std::make_unique<Sheet>(nullptr, 50, 8);
        sheet->resize(700, 400);
        sheet->show();
        // Key clicks, cell rectangles and paint events need a window that is really on the screen.
        // A failure here skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    }

    // The open editor; closed ones linger until deleted later.
    QLineEdit *editor() const
    {
        // Item views make their cell editors children of the viewport, which is why the search
        // starts there.
        for (QLineEdit *e : sheet->view()->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }

    // Opens the editor on (row, col) with a typed key, puts `text` in it and
    // presses Enter. Returns false when no editor opened.
    bool typeIntoCell(int row, int col, const QString &text)
    {
        // The editor belongs to the active cell, so the cell is made active before the key is
        // sent.
        sheet->setActiveCell(row, col);
        QTest::keyClick(sheet->view(), Qt::Key_X);
        QLineEdit *e = editor();
        // No editor is a normal answer here: callers use it to show that a locked column or a
        // refusing editStarting kept the cell shut.
        if (!e)
            return false;
        // Replaces everything in the box, including the X that opened it, so only the given text
        // is handed in.
        e->setText(text);
        QTest::keyClick(e, Qt::Key_Return);
        // Lets work queued by the closing editor run before the caller reads the cell.
        QApplication::processEvents();
        return true;
    }

    // Built without a parent widget, so this pointer is its only owner and destroys it with the
    // fixture.
    std::unique_ptr<Sheet> sheet;
};

TEST_F(SheetTest, CellsHoldTextAndNumbersAndCountTheLastUsedRow)
{
    EXPECT_EQ(sheet->maxRow(), 50);
    EXPECT_EQ(sheet->maxCol(), 8);
    EXPECT_EQ(sheet->lastUsedRow(), 0);
    EXPECT_EQ(sheet->textRC(3, 3), "");

    sheet->setNumberRC(2, 3, 12.5);
    sheet->setTextRC(7, 8, " ");  // a space is content
    EXPECT_EQ(sheet->textRC(2, 3), "12.5");
    EXPECT_TRUE(sheet->isNumberRC(2, 3));
    EXPECT_DOUBLE_EQ(sheet->numberRC(2, 3), 12.5);
    EXPECT_EQ(sheet->lastUsedRow(), 7);

    // Emptying the cell takes row 7 out of the count again: the last used row follows present
    // content, not the furthest row ever written. Row 2 still holds 12.5.
    sheet->setTextRC(7, 8, "");
    EXPECT_EQ(sheet->lastUsedRow(), 2);

    sheet->setActiveCell(2, 3);
    EXPECT_EQ(sheet->text(), "12.5");
    sheet->setText("abc");
    EXPECT_EQ(sheet->textRC(2, 3), "abc");
    // Text that is not a number reads as 0 and does not throw.
    EXPECT_DOUBLE_EQ(sheet->numberRC(2, 3), 0);

    // Row 51 and column 9 are one past the end and row 0 is one before the start. Reading and
    // writing both refuse such addresses.
    EXPECT_THROW(sheet->textRC(51, 1), SheetError);
    EXPECT_THROW(sheet->setTextRC(1, 9, "x"), SheetError);
    EXPECT_THROW(sheet->setTextRC(0, 1, "x"), SheetError);
}

TEST_F(SheetTest, SelectingMovesTheActiveCellAndCodeMovesAreNotReported)
{
    int reported = 0;
    sheet->activeCellChanged = [&](int, int) { ++reported; };

    sheet->setSelection(3, 2, 5, 4);
    // The top left cell of the selected range becomes the active cell.
    EXPECT_EQ(sheet->row(), 3);
    EXPECT_EQ(sheet->col(), 2);
    const Sheet::Range s = sheet->selection();
    EXPECT_EQ(s.row1, 3);
    EXPECT_EQ(s.col1, 2);
    EXPECT_EQ(s.row2, 5);
    EXPECT_EQ(s.col2, 4);

    sheet->setActiveCell(4, 6);
    EXPECT_EQ(sheet->selection().row1, 4);
    EXPECT_EQ(sheet->selection().col2, 6);
    // Neither setSelection nor setActiveCell called the handler; only a move made by the user
    // does, as the key press below shows.
    EXPECT_EQ(reported, 0);

    int seenRow = 0, seenCol = 0;
    sheet->activeCellChanged = [&](int r, int c) {
        seenRow = r;
        seenCol = c;
    };
    // From (4, 6) the key moves to (5, 6), and the selection shrinks to that one cell.
    QTest::keyClick(sheet->view(), Qt::Key_Down);
    EXPECT_EQ(seenRow, 5);
    EXPECT_EQ(seenCol, 6);
    EXPECT_EQ(sheet->selection().row1, 5);
    EXPECT_EQ(sheet->selection().row2, 5);
}

TEST_F(SheetTest, FormatsActOnTheSelectionOnly)
{
    sheet->setSelection(2, 1, 2, 8);
    // The format calls take no range of their own; they act on whatever setSelection chose last.
    sheet->setPattern(1, vbReadOnlyLook, 1);
    sheet->setFont("新細明體", 12, true, false, false, false, vbWindowBackground);

    const SheetCellFormat f = sheet->cellFormat(2, 5);
    EXPECT_EQ(f.pattern, 1);
    EXPECT_EQ(f.patternFg, vbReadOnlyLook);
    EXPECT_TRUE(f.hasFont);
    EXPECT_TRUE(f.bold);
    EXPECT_EQ(f.fontColour, vbWindowBackground);
    // Rows 1 and 3 border the formatted row and must stay untouched.
    EXPECT_TRUE(sheet->cellFormat(1, 5).isPlain());
    EXPECT_TRUE(sheet->cellFormat(3, 5).isPlain());

    // What the view is asked to draw.
    const QModelIndex i = sheet->view()->model()->index(1, 4);
    EXPECT_EQ(i.data(Qt::BackgroundRole).value<QBrush>().color(), vbColor(vbReadOnlyLook));
    EXPECT_EQ(i.data(Qt::ForegroundRole).value<QBrush>().color(), vbColor(vbWindowBackground));
    EXPECT_TRUE(i.data(Qt::FontRole).value<QFont>().bold());
}

TEST_F(SheetTest, BordersLeaveNoChangeValuesAloneAndOutlineTheRange)
{
    sheet->setSelection(2, 2, 3, 4);
    sheet->setBorder(-1, 7, 7, 7, 7, 0, -1, 0, 0, 0, 0);
    // The -1 in the second and third places keeps the left and right style of 7 from the call
    // before, while their colours are still replaced.
    sheet->setBorder(-1, -1, -1, 7, 7, 0, -1, 0xFF00FF, 0xFF00FF, 0xFF00FF, 0xFF00FF);
    SheetCellFormat f = sheet->cellFormat(2, 3);
    EXPECT_EQ(f.left.style, 7);
    EXPECT_EQ(f.left.colour, 0xFF00FFu);  // a colour is given even where the style is kept
    EXPECT_EQ(f.top.style, 7);
    EXPECT_EQ(f.top.colour, 0xFF00FFu);

    sheet->setSelection(10, 2, 11, 3);
    // The first argument is the style drawn round the outside of the range and the seventh is its
    // colour; each -1 leaves a setting as it was.
    sheet->setBorder(2, -1, -1, -1, -1, -1, 0xFF, -1, -1, -1, -1);
    EXPECT_EQ(sheet->cellFormat(10, 2).left.style, 2);
    EXPECT_EQ(sheet->cellFormat(10, 2).top.style, 2);
    // Cell (10, 2) is the top left of a two by two range, so it gets only a left and a top line.
    // Its right side faces (10, 3) and stays without one.
    EXPECT_EQ(sheet->cellFormat(10, 2).right.style, 0);  // inner edge
    EXPECT_EQ(sheet->cellFormat(11, 3).bottom.style, 2);
    EXPECT_EQ(sheet->cellFormat(11, 3).right.colour, 0xFFu);
}

TEST_F(SheetTest, EditClearKinds)
{
    struct Case {
        int kind;
        bool textKept;
        bool formatKept;
    };
    const Case cases[] = {{Sheet::ClearFormats, true, false},
                          {Sheet::ClearValues, false, true},
                          {Sheet::ClearAll, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // Texts and pattern are set again in each round, because the round before has cleared part
        // of them.
        sheet->setTextRC(4, 2, "a");
        sheet->setTextRC(4, 3, "b");
        sheet->setSelection(4, 1, 4, 8);
        sheet->setPattern(1, 0xFF, 0);
        // Narrows the selection from the whole row to one cell, so the neighbour at (4, 3) can
        // show that clearing stays inside it.
        sheet->setSelection(4, 2, 4, 2);
        sheet->editClear(c.kind);
        EXPECT_EQ(sheet->textRC(4, 2), c.textKept ? "a" : "");
        EXPECT_EQ(sheet->cellFormat(4, 2).isPlain(), !c.formatKept);
        EXPECT_EQ(sheet->textRC(4, 3), "b");  // outside the selection
        EXPECT_EQ(sheet->cellFormat(4, 3).pattern, 1);
    }
    // A kind that is not known throws; it is not passed over in silence.
    EXPECT_THROW(sheet->editClear(4), SheetError);
}

TEST_F(SheetTest, DeletingRowsMovesTheRowsBelowUp)
{
    // Each row holds its own number, so a text read later tells which row it came from.
    for (int r = 1; r <= 6; ++r)
        sheet->setTextRC(r, 1, QString::number(r));
    sheet->setRowHeight(5, 5, 600, false);
    sheet->setSelection(5, 1, 5, 8);
    sheet->setPattern(1, 0xFF, 0);

    // Rows 2 and 3 go and rows 4, 5 and 6 become 2, 3 and 4. The height and pattern given to row 5
    // are therefore looked for on row 3.
    sheet->deleteRange(2, 1, 3, 8, Sheet::ShiftRows);
    EXPECT_EQ(sheet->lastUsedRow(), 4);
    EXPECT_EQ(sheet->textRC(2, 1), "4");
    EXPECT_EQ(sheet->textRC(4, 1), "6");
    EXPECT_EQ(sheet->textRC(5, 1), "");
    EXPECT_EQ(sheet->cellFormat(3, 1).pattern, 1);  // formats move with their row
    EXPECT_EQ(sheet->rowHeight(3), 600);
    EXPECT_EQ(sheet->rowHeight(5), sheet->defaultRowHeight());
    EXPECT_EQ(sheet->rowHeight(50), sheet->defaultRowHeight());
    // The sheet keeps its size: rows of default height fill in at the bottom for those deleted.
    EXPECT_EQ(sheet->maxRow(), 50);
    // Section 2 of the header is row 3. The sheet holds heights in twips and the view in pixels,
    // and both have to move together.
    EXPECT_EQ(sheet->view()->verticalHeader()->sectionSize(2), twipsToPixels(600));

    EXPECT_THROW(sheet->deleteRange(1, 1, 1, 8, 1), SheetError);
}

TEST_F(SheetTest, RowHeightsForAllOrSomeRows)
{
    sheet->setRowHeight(1, sheet->maxRow(), 400, true);
    EXPECT_EQ(sheet->rowHeight(1), 400);
    EXPECT_EQ(sheet->rowHeight(50), 400);
    EXPECT_EQ(sheet->view()->verticalHeader()->sectionSize(49), twipsToPixels(400));
    // A later call for some rows overrides the height given to all. Row 5 lies just outside and
    // keeps 400.
    sheet->setRowHeight(3, 4, 1000, false);
    EXPECT_EQ(sheet->rowHeight(3), 1000);
    EXPECT_EQ(sheet->rowHeight(5), 400);
    EXPECT_EQ(sheet->view()->verticalHeader()->sectionSize(3), twipsToPixels(1000));
}

TEST_F(SheetTest, ArraysMapOffsetsToCells)
{
    SheetArray a(2, 3);
    // Array offsets start at 0 and are added to the top left cell of the range, so with (5, 3) as
    // the corner offset (1, 2) lands on (6, 5).
    a(0, 0) = QString("x");
    a(1, 2) = 7.25;
    a(0, 1) = 3;
    sheet->setTextRC(6, 5, "old");
    sheet->copyArrayToRange(5, 3, 6, 5, a);
    EXPECT_EQ(sheet->textRC(5, 3), "x");
    EXPECT_EQ(sheet->textRC(5, 4), "3");
    EXPECT_TRUE(sheet->isNumberRC(5, 4));
    EXPECT_EQ(sheet->textRC(6, 5), "7.25");
    EXPECT_EQ(sheet->textRC(6, 3), "");  // an empty value empties the cell

    const SheetArray b = sheet->copyRangeToArray(5, 3, 6, 5);
    ASSERT_EQ(b.rowCount(), 2);
    ASSERT_EQ(b.colCount(), 3);
    EXPECT_EQ(b(0, 0).toString(), "x");
    // Numbers come back from the sheet as doubles, not as their text.
    EXPECT_EQ(b(1, 2).typeId(), QMetaType::Double);
    EXPECT_EQ(b.text(1, 2), "7.25");
    EXPECT_EQ(b(1, 0).toString(), "");
}

// A range filled on demand reads as if each text had been set, but a row's
// texts are made only when it is first read, shown or changed; rows deleted
// above move the waiting rows up with them, and a cleared row forgets them.
TEST_F(SheetTest, ARangeFilledOnDemandMakesARowsTextsWhenFirstTouched)
{
    int made = 0;
    // Called with offsets from the start of the filled range. The second column is empty for odd
    // offsets: (2, 1) gives r2c1 while (1, 1) gives nothing. The counter shows how many texts have
    // really been asked for.
    auto texts = [&made](int i, int j) {
        ++made;
        return j == 1 && i % 2 == 1 ? QString() : QStringLiteral("r%1c%2").arg(i).arg(j);
    };
    sheet->setTextRC(3, 2, "old");
    sheet->setBorder(Sheet::NoChange, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);  // a format on the active cell (1, 1)
    sheet->setRepaint(false);  // nothing is painted meanwhile
    // The arguments are first row, first column, number of rows and number of columns, so this
    // covers rows 1 to 40 of columns 1 and 2.
    sheet->fillRangeOnDemand(1, 1, 40, 2, texts);
    EXPECT_EQ(made, 0);

    // Row 3 is offset 2 and column 2 is offset 1. Reading one cell makes both texts of its row,
    // which is why the count becomes 2.
    EXPECT_EQ(sheet->textRC(3, 2), "r2c1");  // over what the cell held
    EXPECT_EQ(made, 2);                      // that row only
    EXPECT_EQ(sheet->textRC(2, 2), "");      // an empty text leaves the cell empty
    EXPECT_EQ(sheet->cellFormat(1, 1).left.style, 1);
    EXPECT_EQ(sheet->textRC(1, 1), "r0c0");
    EXPECT_EQ(sheet->textRC(1, 3), "");      // outside the range

    // Row 5 is still waiting, so its own texts are made first and the typed one is put over them.
    // Otherwise r4c1 beside it would be lost or would later overwrite the change.
    sheet->setTextRC(5, 1, "typed");  // a change keeps the row's other text
    EXPECT_EQ(sheet->textRC(5, 1), "typed");
    EXPECT_EQ(sheet->textRC(5, 2), "r4c1");

    sheet->deleteRange(6, 1, 7, 8, Sheet::ShiftRows);  // source rows 5 and 6 go
    // Two rows went above this one, so row 6 now shows what was filled for row 8, offset 7. In the
    // same way row 38 shows offset 39, the last of the forty.
    EXPECT_EQ(sheet->textRC(6, 1), "r7c0");
    EXPECT_EQ(sheet->textRC(38, 1), "r39c0");
    EXPECT_EQ(sheet->textRC(39, 1), "");
    EXPECT_EQ(sheet->lastUsedRow(), 38);

    // Copying out counts as reading. Row 8 was row 10 before the deletion, hence offset 9.
    const SheetArray a = sheet->copyRangeToArray(8, 1, 8, 2);
    EXPECT_EQ(a.text(0, 0), "r9c0");

    sheet->setSelection(10, 1, 20, sheet->maxCol());
    sheet->editClear(Sheet::ClearAll);
    // Reading a cleared row must not call the function again, or the texts that were cleared would
    // come back.
    const int before = made;
    EXPECT_EQ(sheet->textRC(15, 1), "");
    EXPECT_EQ(made, before);
    // The first row below the cleared block is still waiting and was row 23, offset 22.
    EXPECT_EQ(sheet->textRC(21, 1), "r22c0");

    // A second fill: rows still waiting for the first take it first.
    sheet->fillRangeOnDemand(30, 2, 2, 1, [](int i, int) { return QStringLiteral("new%1").arg(i); });
    // The second fill covers column 2 only, so column 1 must keep the first fill's text. Row 30
    // was row 32, offset 31.
    EXPECT_EQ(sheet->textRC(30, 1), "r31c0");
    EXPECT_EQ(sheet->textRC(30, 2), "new0");
    EXPECT_EQ(sheet->textRC(31, 2), "new1");
    sheet->setRepaint(true);
    // Three rows from row 49 would end at row 51, beyond the last one, so the call is refused.
    EXPECT_THROW(sheet->fillRangeOnDemand(49, 1, 3, 1, texts), SheetError);
}

TEST_F(SheetTest, ColumnsHiddenLockedAndFoundByHeading)
{
    sheet->setColumnHeadings({"品名", "數量", "單位"});
    sheet->setColumnHeading(6, "備註");
    EXPECT_EQ(sheet->findColumn("單位"), 3);
    EXPECT_EQ(sheet->findColumn("備註"), 6);
    // 0 means no such heading, which cannot be mistaken for a column as columns start at 1.
    EXPECT_EQ(sheet->findColumn("單價"), 0);
    EXPECT_EQ(sheet->view()->model()->headerData(2, Qt::Horizontal).toString(), "單位");
    // Section 3 is column 4, which was given no heading and so shows its letter.
    EXPECT_EQ(sheet->view()->model()->headerData(3, Qt::Horizontal).toString(), "D");

    sheet->setColHidden(4, true);
    EXPECT_TRUE(sheet->colHidden(4));
    EXPECT_FALSE(sheet->colHidden(5));

    sheet->setColLocked(2, true);
    // A locked column opens no editor at all, so the typed text has nowhere to go.
    EXPECT_FALSE(typeIntoCell(1, 2, "9"));
    EXPECT_EQ(sheet->textRC(1, 2), "");
    EXPECT_TRUE(typeIntoCell(1, 1, "紙"));
    EXPECT_EQ(sheet->textRC(1, 1), "紙");
}

TEST_F(SheetTest, EditEventsMayCancelRejectOrRewrite)
{
    std::vector<std::pair<int, int>> started;
    // Returning false keeps the editor from opening. The attempt is recorded either way.
    sheet->editStarting = [&](int r, int c) {
        started.emplace_back(r, c);
        return r != 9;
    };
    // The text is passed by reference, so the handler can rewrite what will be stored. Returning
    // false drops the edit and the cell keeps its old text.
    sheet->editEnding = [&](int, int c, QString &text) {
        if (c == 2)
            return false;
        text = text.toUpper();
        return true;
    };
    QString textWhenEnterReported;
    sheet->keyPressed = [&](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return)
            textWhenEnterReported = sheet->text();
        return false;
    };

    EXPECT_FALSE(typeIntoCell(9, 1, "no"));
    EXPECT_TRUE(typeIntoCell(1, 1, "abc"));
    EXPECT_EQ(sheet->textRC(1, 1), "ABC");
    EXPECT_EQ(textWhenEnterReported, "ABC");  // the edit is taken before Enter is reported
    // Chinese arrives through the input method and starts an edit too.
    sheet->setActiveCell(5, 3);
    typeText(sheet->view(), "個");
    ASSERT_NE(editor(), nullptr);
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(sheet->textRC(5, 3), "個");

    sheet->setTextRC(1, 2, "keep");
    // The editor does open here, hence true; the refusal comes only when the edit ends.
    EXPECT_TRUE(typeIntoCell(1, 2, "new"));
    EXPECT_EQ(sheet->textRC(1, 2), "keep");
    // The starts are (9, 1), (1, 1), (5, 3) and (1, 2). The refused first one counts as well.
    ASSERT_EQ(started.size(), 4u);
    EXPECT_EQ(started[0], std::make_pair(9, 1));
}

TEST_F(SheetTest, KeysGoToTheFormFirst)
{
    std::vector<int> keys;
    // Returning true means the form has used the key and the sheet must not act on it.
    sheet->keyPressed = [&](int key, Qt::KeyboardModifiers) {
        keys.push_back(key);
        return key == Qt::Key_X || key == Qt::Key_F9;
    };
    sheet->setActiveCell(3, 3);
    QTest::keyClick(sheet->view(), Qt::Key_X);  // taken by the form: no edit
    EXPECT_EQ(editor(), nullptr);
    QTest::keyClick(sheet->view(), Qt::Key_Delete);
    QTest::keyClick(sheet->view(), Qt::Key_Y);
    QLineEdit *e = editor();
    ASSERT_NE(e, nullptr);
    // Keys pressed inside an open editor are offered to the form too, not only those pressed on
    // the grid.
    QTest::keyClick(e, Qt::Key_F9);
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_X, Qt::Key_Delete, Qt::Key_Y, Qt::Key_F9}));
}

TEST(Big5Bytes, CountsAndCuts)
{
    struct Case {
        QString text;
        int bytes;
    };
    // A character found in Big5 beyond ASCII takes two bytes and one outside it counts as one. The
    // emoji is two UTF-16 units in a QString but still counts once.
    const Case cases[] = {
        {"", 0},         {"abc", 3},
        {"中文", 4},     {"€", 2},  // in the Big5 the shop uses
        {"堃", 1},       {"a堃b", 3},  // outside Big5: one byte
        {"😀", 1},       {"　", 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(big5ByteCount(c.text), c.bytes) << c.text.toStdString();

    // Two characters make 4 bytes and a third would make 6, so the cut falls at 4 and leaves no
    // half character.
    EXPECT_EQ(cutToBig5Bytes("中文字", 5), "中文");
    EXPECT_EQ(cutToBig5Bytes("a中文", 3), "a中");
    // One byte for the letter and one for the emoji reach the limit of 2. Both units of the emoji
    // are kept together.
    EXPECT_EQ(cutToBig5Bytes("a😀b", 2), "a😀");
    EXPECT_EQ(cutToBig5Bytes("abc", 10), "abc");
}

TEST_F(SheetTest, TypedTextIsHeldToTheColumnByteLimit)
{
    sheet->setColumnByteLimit(1, 5);
    EXPECT_EQ(sheet->columnByteLimit(1), 5);
    // No byteLimitExceeded handler is set yet, so text that is too long is cut without asking.
    EXPECT_TRUE(typeIntoCell(1, 1, "中文字"));
    EXPECT_EQ(sheet->textRC(1, 1), "中文");

    int told = 0;
    sheet->byteLimitExceeded = [&](int r, int c, int limit) {
        ++told;
        EXPECT_EQ(r, 2);
        EXPECT_EQ(c, 1);
        EXPECT_EQ(limit, 5);
        // With a handler that answers false, the whole edit is refused and the old text stays;
        // nothing is cut to fit.
        return false;
    };
    sheet->setTextRC(2, 1, "舊");
    EXPECT_TRUE(typeIntoCell(2, 1, "abcdef"));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(sheet->textRC(2, 1), "舊");
    // Exactly five bytes is within the limit, so the handler is not called again.
    EXPECT_TRUE(typeIntoCell(2, 1, "abcde"));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(sheet->textRC(2, 1), "abcde");
}

TEST_F(SheetTest, TheOneDropDownList)
{
    // 0 stands for not found, so a real list must have another id.
    EXPECT_EQ(sheet->dropDownFind("fml明細"), 0);
    EXPECT_THROW(sheet->dropDownItemCount(1), SheetError);

    const int id = sheet->dropDownCreate();
    ASSERT_NE(id, 0);
    sheet->dropDownSetName(id, "fml明細");
    EXPECT_EQ(sheet->dropDownFind("fml明細"), id);
    EXPECT_EQ(sheet->dropDownFind("fml其他"), 0);
    sheet->dropDownAddItem(id, "個");
    sheet->dropDownAddItem(id, "張");
    sheet->dropDownAddItem(id, "捲");
    // Items count from 0, so this removes the second one and the third moves up into its place.
    sheet->dropDownDeleteItem(id, 1);
    EXPECT_EQ(sheet->dropDownItemCount(id), 2);
    EXPECT_EQ(sheet->dropDownItemText(id, 1), "捲");
    sheet->dropDownSelect(id, -1);
    EXPECT_EQ(sheet->dropDownSelected(id), -1);
    // Two items are left, so 1 is the highest index. The -1 accepted before means that nothing is
    // selected.
    EXPECT_THROW(sheet->dropDownSelect(id, 2), SheetError);
    EXPECT_THROW(sheet->dropDownItemCount(id + 1), SheetError);

    // Over column 3 of row 2, dropping four rows down.
    sheet->dropDownPlace(id, 2, 1, 3, 6);
    sheet->dropDownSetVisible(id, true);
    EXPECT_TRUE(sheet->dropDownVisible(id));
    QComboBox *combo = sheet->dropDownWidget();
    // The cell's rectangle is in viewport coordinates and is compared directly with the combo's
    // geometry, so both must share one origin.
    const QRect cell = sheet->view()->visualRect(sheet->view()->model()->index(1, 2));
    EXPECT_NEAR(combo->geometry().left(), cell.left(), 1);
    EXPECT_NEAR(combo->geometry().top(), cell.top(), 1);
    EXPECT_NEAR(combo->geometry().right(), cell.right(), 2);
    // The placement runs from row edge 1 to row edge 6, which is five rows: one for the box itself
    // and four for the open list.
    EXPECT_EQ(combo->maxVisibleItems(), 4);

    // Neither start value can be a real answer, as ids are not 0 and the lowest index is -1. A
    // handler that is never called therefore shows up.
    int chosenId = 0, chosenIndex = -5;
    sheet->dropDownChosen = [&](int listId, int index) {
        chosenId = listId;
        chosenIndex = index;
    };
    // Puts the list on a known item, so the Down key moves to index 1 and reports it.
    sheet->dropDownSelect(id, 0);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(chosenId, id);
    EXPECT_EQ(chosenIndex, 1);

    // Creating again gives the same list, empty, unnamed and hidden.
    EXPECT_EQ(sheet->dropDownCreate(), id);
    // Anyone who calls dropDownCreate has to name, fill and place the list again, since nothing of
    // its former use is kept.
    EXPECT_EQ(sheet->dropDownItemCount(id), 0);
    EXPECT_FALSE(sheet->dropDownVisible(id));
    EXPECT_EQ(sheet->dropDownFind("fml明細"), 0);
}

TEST_F(SheetTest, DropDownWidensOverHiddenColumns)
{
    const int id = sheet->dropDownCreate();
    sheet->setColHidden(4, true);
    // Columns are given as edges: 2 to 4 spans columns 3 and 4. The hidden one adds no width, so
    // the box ends where column 3 ends.
    sheet->dropDownPlace(id, 2, 0, 4, 2);  // column 3 and the hidden column 4
    sheet->dropDownSetVisible(id, true);
    const QRect c3 = sheet->view()->visualRect(sheet->view()->model()->index(0, 2));
    EXPECT_NEAR(sheet->dropDownWidget()->geometry().right(), c3.right(), 2);
    // Moving the right edge to 5 takes in a visible column beyond the hidden one, and the box has
    // to reach the end of it.
    sheet->dropDownPlace(id, 2, 0, 5, 2);  // over column 5 as well
    const QRect c5 = sheet->view()->visualRect(sheet->view()->model()->index(0, 4));
    EXPECT_NEAR(sheet->dropDownWidget()->geometry().right(), c5.right(), 2);
}

// Counts what reaches the sheet's drawing surface.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // Returning false passes every event on, so counting does not change what is drawn.
        return false;
    }
};

TEST_F(SheetTest, RepaintOffDrawsNothingUntilSwitchedOn)
{
    PaintCounter counter;
    sheet->view()->viewport()->installEventFilter(&counter);
    // Clears paints still pending from showing the window, which would otherwise be counted later.
    QApplication::processEvents();

    sheet->setRepaint(false);
    EXPECT_FALSE(sheet->isRepaintOn());
    counter.paints = 0;
    for (int r = 1; r <= 20; ++r)
        sheet->setTextRC(r, 1, QString::number(r));
    sheet->setSelection(1, 1, 5, 8);
    sheet->setPattern(1, 0xFF, 0);
    // Asks for drawing at once, which would reach the filter if updates were merely being delayed.
    sheet->view()->viewport()->repaint();
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);

    sheet->setRepaint(true);
    QApplication::processEvents();
    // No exact number is expected, because Qt may merge several updates into one paint.
    EXPECT_GT(counter.paints, 0);
    // Index 19 is row 20. Changes made while drawing was off are stored at once; only their
    // display waits.
    EXPECT_EQ(sheet->view()->model()->index(19, 0).data().toString(), "20");
}

TEST_F(SheetTest, ScrollPosition)
{
    sheet->setTopRow(20);
    EXPECT_EQ(sheet->topRow(), 20);
    sheet->setTopRow(1);
    EXPECT_EQ(sheet->topRow(), 1);

    // A sheet of its own with 26 wide columns, so that there is something to scroll sideways.
    Sheet wide(nullptr, 50, 26);
    wide.resize(700, 400);
    wide.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wide));
    wide.setColWidth(1, 26, 1500);
    // A hidden column before the target checks that leftCol still counts it: column 4 stays 4.
    wide.setColHidden(2, true);
    wide.setLeftCol(4);
    EXPECT_EQ(wide.leftCol(), 4);
    wide.setLeftCol(1);
    EXPECT_EQ(wide.leftCol(), 1);
}

TEST(SheetSize, GrowsAndShrinksKeepingTheCells)
{
    Sheet sheet(nullptr, 10, 3);
    sheet.setTextRC(10, 3, "end");
    sheet.setMaxRow(20);
    sheet.setMaxCol(5);
    EXPECT_EQ(sheet.textRC(10, 3), "end");
    sheet.setTextRC(20, 5, "x");
    EXPECT_EQ(sheet.rowHeight(20), sheet.defaultRowHeight());
    // Placed in the corner that the next two calls cut away, so the active cell has to be pulled
    // back to (5, 2).
    sheet.setActiveCell(20, 5);
    sheet.setMaxRow(5);
    sheet.setMaxCol(2);
    EXPECT_EQ(sheet.row(), 5);
    EXPECT_EQ(sheet.col(), 2);
    // Both texts lay outside the 5 by 2 cells that remain, so nothing counts as used any more.
    EXPECT_EQ(sheet.lastUsedRow(), 0);
}

// Left without rows, a sheet keeps its columns and refuses every call that
// needs a cell; rows given back are empty and usable.
TEST(SheetSize, MayBeLeftWithoutRowsAndGrowAgain)
{
    Sheet sheet(nullptr, 4, 3);
    sheet.setTextRC(2, 2, "old");
    sheet.setSelection(1, 1, 4, 3);
    // A negative count is refused, whereas 0 is a valid size.
    EXPECT_THROW(sheet.setMaxRow(-1), SheetError);
    sheet.setMaxRow(0);
    EXPECT_EQ(sheet.maxRow(), 0);
    EXPECT_EQ(sheet.view()->model()->rowCount(), 0);
    EXPECT_EQ(sheet.lastUsedRow(), 0);
    EXPECT_THROW(sheet.textRC(1, 1), SheetError);
    EXPECT_THROW(sheet.setActiveCell(1, 1), SheetError);
    EXPECT_THROW(sheet.setPattern(1, 0, 0), SheetError);  // the old selection is gone with its rows
    EXPECT_THROW(sheet.editClear(Sheet::ClearAll), SheetError);
    // Width, hiding and headings belong to columns and need no cell, so they work while there are
    // no rows.
    sheet.setColWidth(1, 3, 900);
    sheet.setColHidden(3, true);
    sheet.setColumnHeading(2, "名稱");
    EXPECT_EQ(sheet.colWidth(1), 900);
    EXPECT_TRUE(sheet.colHidden(3));
    EXPECT_EQ(sheet.findColumn("名稱"), 2);

    sheet.setMaxRow(2);
    // The text once held here went with its row and must not return when the row number does.
    EXPECT_EQ(sheet.textRC(2, 2), "");
    // setText and setPattern need an active cell and a selection, so one has to be chosen again
    // after rows are added.
    sheet.setActiveCell(2, 2);
    sheet.setText("new");
    sheet.setPattern(1, 0, 0);
    EXPECT_EQ(sheet.textRC(2, 2), "new");
    EXPECT_EQ(sheet.cellFormat(2, 2).pattern, 1);
    EXPECT_EQ(sheet.rowHeight(2), sheet.defaultRowHeight());
}

} // namespace

TEST_F(SheetTest, TypedCharactersFilteredAndContinuingColumnsAndShownPlaces)
{
    // Characters go to the form before the cell: a refused one never arrives.
    sheet->charTyped = [](int, int col, QChar ch) { return col != 2 || ch.isDigit(); };
    // In such a column the first key is added to the text already there, so C after ab gives abc.
    sheet->setColumnContinuesText(1, true);
    sheet->setTextRC(1, 1, QStringLiteral("ab"));
    sheet->setActiveCell(1, 1);
    QTest::keyClick(sheet->view(), Qt::Key_C);
    ASSERT_NE(editor(), nullptr);
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(sheet->textRC(1, 1), QStringLiteral("abc"));  // continued, not replaced

    sheet->setTextRC(1, 2, QStringLiteral("9"));
    sheet->setActiveCell(1, 2);
    QTest::keyClick(sheet->view(), Qt::Key_X);
    EXPECT_EQ(editor(), nullptr);  // the refused key opened nothing
    // The 5 passes the filter and opens the editor in place of the old 9. The Y that follows is
    // dropped and the 6 is added, which leaves 56.
    QTest::keyClick(sheet->view(), Qt::Key_5);
    ASSERT_NE(editor(), nullptr);
    QTest::keyClick(editor(), Qt::Key_Y);
    QTest::keyClick(editor(), Qt::Key_6);
    // finishEdit takes an open edit as the user's.
    sheet->finishEdit();
    QApplication::processEvents();
    EXPECT_EQ(sheet->textRC(1, 2), QStringLiteral("56"));  // replaced, letters dropped

    // A column's look changes what it shows and where, never its cells.
    const QModelIndex i = sheet->view()->model()->index(0, 1);
    EXPECT_EQ(i.data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignLeft));
    // The function shapes the display text only. The edit role and textRC keep the plain 56, so
    // the brackets cannot find their way into the cell.
    sheet->setColumnLook(2, {Qt::AlignRight, [](const QString &t) { return QStringLiteral("<%1>").arg(t); }});
    EXPECT_EQ(i.data(Qt::DisplayRole).toString(), QStringLiteral("<56>"));
    EXPECT_EQ(i.data(Qt::EditRole).toString(), QStringLiteral("56"));
    EXPECT_EQ(sheet->textRC(1, 2), QStringLiteral("56"));
    EXPECT_EQ(i.data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
    // Index (1, 1) is cell (2, 2). The look is not applied to an empty cell, or empty brackets
    // would appear.
    EXPECT_EQ(sheet->view()->model()->index(1, 1).data().toString(), QString());  // an empty cell shows nothing
}

// A cell editor open (by a double click, or by Tab from the cell before),
// then a click on a box beside the sheet: the edit is taken by the column's
// rules and what is typed next goes to the box, not into a cell, although
// the edit's handler gives the focus back to the sheet as line sheets do.
TEST(SheetFocus, AClickOnAnotherControlEndsTheEditAndTheTypingGoesThere)
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *box = new QLineEdit(&host);
    auto *sheet = new Sheet(&host, 20, 4);
    layout->addWidget(box);
    layout->addWidget(sheet);
    host.resize(600, 400);
    host.show();
    // QApplication::focusWidget gives a widget only while one of the application's windows is
    // active.
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    std::vector<QString> taken;
    sheet->editEnding = [&](int, int col, QString &text) {
        // Pulls the focus back in the middle of the change, the case in which the click on the box
        // could lose it.
        sheet->setFocus();
        taken.push_back(text);
        return col != 3;  // column 3 refuses every edit
    };
    QTableView *view = sheet->view();
    auto cellCentre = [&](int row, int col) { return view->visualRect(view->model()->index(row - 1, col - 1)).center(); };
    auto openEditor = [&] {
        for (QLineEdit *e : view->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        // The cast gives both returns the same type, which the lambda needs to deduce its result.
        return static_cast<QLineEdit *>(nullptr);
    };
    auto clickBoxAndType = [&] {
        QTest::mouseClick(box, Qt::LeftButton);
        QApplication::processEvents();
        // Sent to whichever widget has the focus, as a keyboard would, not to the box by name.
        // With the focus still on the sheet, the digits would land in a cell.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1151340"));
        QApplication::processEvents();
    };

    // Double click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(1, 2));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cellCentre(1, 2));
    QLineEdit *editor = openEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("12"));
    clickBoxAndType();
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->text(), QStringLiteral("1151340"));
    EXPECT_EQ(sheet->textRC(1, 2), QStringLiteral("12"));
    EXPECT_FALSE(sheet->isEditing());

    // Tab from an edit into the next cell, whose rules refuse the edit.
    box->clear();
    sheet->setTextRC(1, 3, QStringLiteral("keep"));
    sheet->setFocus();
    sheet->setActiveCell(1, 2);
    QTest::keyClick(view, Qt::Key_5);
    ASSERT_NE(openEditor(), nullptr);
    // Tab takes the 5 into column 2 and opens a new editor in column 3, so the editor has to be
    // looked up again afterwards.
    QTest::keyClick(openEditor(), Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_NE(openEditor(), nullptr);
    EXPECT_EQ(sheet->col(), 3);
    QTest::keyClicks(openEditor(), QStringLiteral("99"));
    clickBoxAndType();
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->text(), QStringLiteral("1151340"));
    EXPECT_EQ(sheet->textRC(1, 2), QStringLiteral("5"));
    EXPECT_EQ(sheet->textRC(1, 3), QStringLiteral("keep"));
    // The handler did see the 99, so column 3 kept its text because the edit was refused, not
    // because it was lost.
    EXPECT_EQ(taken.back(), QStringLiteral("99"));
    for (int c = 1; c <= 4; ++c)
        EXPECT_NE(sheet->textRC(1, c), QStringLiteral("1151340")) << c;
}

TEST_F(SheetTest, AnEditCanBeCancelledAndAPressOnACellIsReported)
{
    std::vector<std::pair<int, int>> clicks;
    sheet->cellClicked = [&](int r, int c) {
        clicks.emplace_back(r, c);
        // The press moves the active cell before it is reported, so a handler can rely on row().
        EXPECT_EQ(sheet->row(), r);  // already the active cell
        return true;
    };
    sheet->setTextRC(2, 2, QStringLiteral("old"));
    sheet->setActiveCell(2, 2);
    QTest::keyClick(sheet->view(), Qt::Key_N);
    ASSERT_TRUE(sheet->isEditing());
    // Drops the edit where finishEdit would store it: the N typed above must not reach the cell.
    sheet->cancelEdit();
    QApplication::processEvents();
    EXPECT_FALSE(sheet->isEditing());
    EXPECT_EQ(sheet->textRC(2, 2), QStringLiteral("old"));
    sheet->cancelEdit();  // nothing open: nothing happens

    QTableView *view = sheet->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(4, 3)).center());
    // Moving to a cell by code and cancelling an edit reported no click. The one entry is the
    // mouse press, and index (4, 3) is cell (5, 4).
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::make_pair(5, 4));
}
