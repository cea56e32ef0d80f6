/*
 * Runs the grid helpers against a real, shown sheet and reads the results back from its cells,
 * formats and drop-down lists. Sheet rows and columns count from 1, while the arrays copied to and
 * from them count from 0. The fixture gives each of its tests a fresh small sheet, and the two
 * big-sheet tests build their own to reach high row numbers and many lines. For drop-downs the
 * order is to set the active cell, fill the list, then place it, since both steps work from the
 * active cell.
 */
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/grid_helpers.h"
#include "platform/ui/look.h"

namespace {

// Holds a sheet of 30 rows and 12 columns, so row 30 and column 12 are the outer edges the tests
// use.
class GridHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        sheet = std::make_unique<Sheet>(nullptr, 30, 12);
        sheet->setObjectName("fml明細");
        sheet->resize(900, 500);
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    }

    // Writes column 1 only, from row 1 down without gaps, so the last used row equals the
    // argument.
    void fillRows(int rows)
    {
        for (int r = 1; r <= rows; ++r)
            sheet->setTextRC(r, 1, QString("line%1").arg(r));
    }

    QStringList items(int id) const
    {
        QStringList out;
        for (int i = 0; i < sheet->dropDownItemCount(id); ++i)
            out << sheet->dropDownItemText(id, i);
        return out;
    }

    std::unique_ptr<Sheet> sheet;
};

// Each appended row is one record of four fields. The spaces around 個 in record 003 are
// deliberate: the list must offer it trimmed and recognise it as the text the cell already holds.
RowArray allPhrases()
{
    // 代號, 類別, 內容, 備註, ordered by 代號.
    RowArray a;
    a.appendRow({"001", "01-單位", "張", ""});
    a.appendRow({"002", "09-加工種類", "燙金", ""});
    a.appendRow({"003", "01-單位", " 個 ", ""});
    a.appendRow({"004", "01-單位", "捲", ""});
    return a;
}

// Here the records have two fields and no category, so there is nothing to filter by and every
// record is a choice.
RowArray unitPhrases()
{
    // 代號, 內容 of the 01-單位 rows.
    RowArray a;
    a.appendRow({"001", "張"});
    a.appendRow({"003", "個"});
    a.appendRow({"004", "捲"});
    return a;
}

// ---- whole-sheet helpers ----

TEST_F(GridHelpers, GridToArrayTakesRowsUpToTheLastUsedAndEveryColumn)
{
    // Starts larger than the result to show that the array is resized to fit. An empty sheet still
    // yields one blank cell, not an array of no rows.
    SheetArray a(5, 5);
    GridToArray(*sheet, a);
    ASSERT_EQ(a.rowCount(), 1);
    ASSERT_EQ(a.colCount(), 1);
    EXPECT_EQ(a.text(0, 0), "");

    sheet->setTextRC(1, 1, "A1");
    sheet->setTextRC(3, 12, "L3");  // row 2 stays blank
    GridToArray(*sheet, a);
    // Row 3 is the last used, so the blank row 2 is kept as a row of empty texts. Cell (3, 12)
    // arrives at (2, 11).
    ASSERT_EQ(a.rowCount(), 3);
    ASSERT_EQ(a.colCount(), 12);
    EXPECT_EQ(a.text(0, 0), "A1");
    EXPECT_EQ(a.text(1, 5), "");
    EXPECT_EQ(a.text(2, 11), "L3");
}

TEST_F(GridHelpers, ArrayToGridTransposesTrimmedText)
{
    // The first index is the field and the second the record, so element (f, r) lands in row r +
    // 1, column f + 1. For example (4, 1) goes to row 2, column 5.
    RowArray rows(5, 2);  // five fields, two records
    for (int f = 0; f < 5; ++f)
        for (int r = 0; r < 2; ++r)
            rows(f, r) = QString("f%1r%2").arg(f).arg(r);
    rows(1, 0) = QString("  padded  ");
    rows(2, 1) = QVariant();  // missing value
    rows(3, 1) = 12.5;
    // These two cells lie just below and just right of the block of two rows by five columns, and
    // must survive the copy.
    sheet->setTextRC(3, 1, "kept");
    sheet->setTextRC(1, 6, "kept too");

    ArrayToGrid(*sheet, rows);
    EXPECT_EQ(sheet->textRC(1, 1), "f0r0");
    EXPECT_EQ(sheet->textRC(2, 1), "f0r1");
    EXPECT_EQ(sheet->textRC(1, 2), "padded");
    EXPECT_EQ(sheet->textRC(2, 3), "");
    EXPECT_EQ(sheet->textRC(2, 4), "12.5");
    EXPECT_FALSE(sheet->isNumberRC(2, 4));  // handed over as text
    EXPECT_EQ(sheet->textRC(2, 5), "f4r1");
    EXPECT_EQ(sheet->textRC(3, 1), "kept");
    EXPECT_EQ(sheet->textRC(1, 6), "kept too");
}

TEST_F(GridHelpers, ArrayToGridTrimsSpacesOnlyAndWritesNumbersPlain)
{
    RowArray rows(2, 1);
    // QString::trimmed would take the full-width space away as well, so trimming here has to be
    // limited to the ordinary space.
    rows(0, 0) = QStringLiteral("\u3000個 ");  // a full-width space is text
    // As a double this sum is slightly more than 0.3, and written with full precision it would
    // show a long tail of digits.
    rows(1, 0) = 0.1 + 0.2;                      // a sum as stored
    ArrayToGrid(*sheet, rows);
    EXPECT_EQ(sheet->textRC(1, 1), QStringLiteral("\u3000個"));
    EXPECT_EQ(sheet->textRC(1, 2), "0.3");
}

TEST_F(GridHelpers, DeleteGridRowTakesTheActiveRowOrTheGivenOne)
{
    struct Case {
        int argument;
        int activeRow;
        QStringList left;
    };
    // Zero and negative arguments both mean the active row. A positive one names the row itself,
    // so with 2 the active row 5 stays.
    const Case cases[] = {
        {0, 4, {"line1", "line2", "line3", "line5", "line6"}},
        {-1, 1, {"line2", "line3", "line4", "line5", "line6"}},
        {2, 5, {"line1", "line3", "line4", "line5", "line6"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument);
        ClearGrid(*sheet);
        fillRows(6);
        sheet->setActiveCell(c.activeRow, 3);
        DeleteGridRow(*sheet, c.argument);
        EXPECT_EQ(sheet->lastUsedRow(), 5);
        QStringList left;
        for (int r = 1; r <= 5; ++r)
            left << sheet->textRC(r, 1);
        EXPECT_EQ(left, c.left);
    }
}

TEST_F(GridHelpers, SetGridRowHeightSizesEveryRow)
{
    SetGridRowHeight(440, *sheet);
    for (int r : {1, 15, 30})
        EXPECT_EQ(sheet->rowHeight(r), 440);
    EXPECT_EQ(sheet->defaultRowHeight(), 440);
}

TEST_F(GridHelpers, HighlightGridRowMovesTheHighlight)
{
    fillRows(5);
    sheet->setActiveCell(3, 7);
    // The active row 3 gets the fill, and row 1 is unmarked because 0 stands for it. Unmarking
    // still leaves a font set on row 1, while row 2, which was not involved, stays plain.
    HighlightGridRow(0, *sheet);  // 0: row 1 was the last highlighted

    EXPECT_EQ(sheet->row(), 3);
    EXPECT_EQ(sheet->col(), 2);
    EXPECT_TRUE(sheet->isRepaintOn());
    for (int c : {1, 7, 12}) {
        const SheetCellFormat on = sheet->cellFormat(3, c);
        EXPECT_EQ(on.pattern, 1);
        EXPECT_EQ(on.patternFg, vbReadOnlyLook);
        EXPECT_EQ(on.fontName, "新細明體");
        EXPECT_EQ(on.fontSize, 12);
        EXPECT_EQ(on.fontColour, vbWindowText);
        const SheetCellFormat off = sheet->cellFormat(1, c);
        EXPECT_EQ(off.pattern, 0);
        EXPECT_EQ(off.fontColour, 0u);
        EXPECT_TRUE(off.hasFont);
    }
    EXPECT_TRUE(sheet->cellFormat(2, 1).isPlain());
    // Its text can be read on its fill.
    const SheetCellFormat lit = sheet->cellFormat(3, 1);
    // QColor lightness runs from 0 to 255, so the text and its fill must differ by more than a
    // third of the scale.
    EXPECT_GT(std::abs(vbColor(lit.fontColour).lightness() - vbColor(lit.patternFg).lightness()), 100);

    // The user list passes the row it highlighted last time.
    sheet->setActiveCell(5, 1);
    HighlightGridRow(3, *sheet);
    EXPECT_EQ(sheet->cellFormat(3, 4).pattern, 0);
    EXPECT_EQ(sheet->cellFormat(3, 4).fontColour, 0u);
    EXPECT_EQ(sheet->cellFormat(5, 4).pattern, 1);

    // The same row twice stays highlighted.
    HighlightGridRow(5, *sheet);
    // Row 5 is both the row to unmark and the row to mark, so the marking has to win.
    EXPECT_EQ(sheet->cellFormat(5, 4).pattern, 1);
    EXPECT_EQ(sheet->cellFormat(5, 4).fontColour, vbWindowText);
}

TEST_F(GridHelpers, ClearGridEmptiesUnformatsAndGoesHome)
{
    // Leaves text, a highlight, a scrolled view and an active cell far from the corner, so that
    // each thing checked below has something to undo.
    fillRows(25);
    sheet->setActiveCell(4, 5);
    HighlightGridRow(0, *sheet);
    sheet->setTopRow(10);
    sheet->setActiveCell(20, 9);

    ClearGrid(*sheet);
    EXPECT_EQ(sheet->lastUsedRow(), 0);
    EXPECT_EQ(sheet->row(), 1);
    EXPECT_EQ(sheet->col(), 1);
    EXPECT_EQ(sheet->selection().row2, 1);
    EXPECT_EQ(sheet->selection().col2, 1);
    EXPECT_EQ(sheet->topRow(), 1);
    EXPECT_EQ(sheet->leftCol(), 1);
    EXPECT_TRUE(sheet->isRepaintOn());
    for (int r = 1; r <= 30; ++r)
        for (int c = 1; c <= 12; ++c)
            ASSERT_TRUE(sheet->cellFormat(r, c).isPlain()) << r << "," << c;
}

// ---- rows in order ----

TEST_F(GridHelpers, PrevRowHasData)
{
    struct Case {
        int row;
        int col;
        QString text;  // put in row 2 at col
        bool expected;
    };
    // Column 0 means that nothing is written. Row 1 has no row above it and counts as having data,
    // so that entry can begin on an empty sheet.
    const Case cases[] = {
        {1, 0, "", true},      // row 1, even on an empty sheet
        {3, 4, "   ", false},  // spaces only
        {3, 5, QStringLiteral("\u3000"), true},  // a full-width space is no space
        {3, 12, "x", true},    // any column
        {3, 0, "", false},
        {2, 0, "", false},     // row 1 empty
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        ClearGrid(*sheet);
        if (c.col)
            sheet->setTextRC(2, c.col, c.text);
        sheet->setActiveCell(c.row, 1);
        EXPECT_EQ(PrevRowHasData(*sheet), c.expected);
        QPushButton button;
        // The button starts in the opposite state, so the check passes only if the helper really
        // sets it.
        button.setEnabled(!c.expected);
        EnableWhenPrevRowHasData(button, *sheet);
        EXPECT_EQ(button.isEnabled(), c.expected);
    }
}

TEST_F(GridHelpers, UsedRowCounter)
{
    struct Case {
        int counter;
        int activeRow;
        int after;
    };
    // The counter moves by one at most, and only when the active row lies below it: 3 at row 7
    // becomes 4, not 7, and 3 at row 3 stays.
    const Case steps[] = {{3, 7, 4}, {3, 3, 3}, {3, 4, 4}, {0, 1, 1}};
    for (const Case &c : steps) {
        int counter = c.counter;
        sheet->setActiveCell(c.activeRow, 1);
        StepIndexBelowRow(counter, *sheet);
        EXPECT_EQ(counter, c.after) << c.counter << " at row " << c.activeRow;
    }

    QPushButton deleteRow;
    for (int r = 1; r <= 5; ++r) {
        sheet->setActiveCell(r, 2);
        EnableWhenPastRow(3, *sheet, deleteRow);
        // The button is enabled on rows 1 to 3, the limit included, and disabled on rows 4 and 5.
        EXPECT_EQ(deleteRow.isEnabled(), r <= 3) << r;
    }
}

// ---- drop-down lists ----

TEST_F(GridHelpers, FillCellDropDownByKind)
{
    struct Case {
        QString kind;
        QString cell;
        RowArray phrases;
        QStringList expected;
    };
    // The cell's text, trimmed of ordinary spaces, comes first and the choices follow. For YN and
    // for kinds with a number in front, a choice equal to that text is left out, so 個 gives 個, 張,
    // 捲. The kind 單位 takes every record as it stands, so 個 appears twice. An empty cell puts an
    // empty item first.
    const Case cases[] = {
        {"YN", "Y", allPhrases(), {"Y", "N"}},
        {"YN", "N", allPhrases(), {"N", "Y"}},
        {"YN", "", allPhrases(), {"", "N", "Y"}},
        {"YN", " Y ", allPhrases(), {"Y", "N"}},
        {"YN", QStringLiteral("\u3000Y"), allPhrases(), {QStringLiteral("\u3000Y"), "N", "Y"}},
        {"01-單位", "個", allPhrases(), {"個", "張", "捲"}},
        {"09-加工種類", "", allPhrases(), {"", "燙金"}},
        {"單位", "個", unitPhrases(), {"個", "張", "個", "捲"}},
        // No phrases stored, or never read: the two flags all the same, the
        // cell's text alone for every other kind.
        {"YN", "Y", RowArray::emptyResult(), {"Y", "N"}},
        {"YN", "", RowArray::emptyResult(), {"", "N", "Y"}},
        {"單位", "個", RowArray::emptyResult(), {"個"}},
        {"09-加工種類", "燙金", RowArray::emptyResult(), {"燙金"}},
        {"YN", "N", RowArray(), {"N", "Y"}},
        {"01-單位", "紙", RowArray(), {"紙"}},
    };
    // The id is carried from case to case. The first call passes 0 and gets a new list; the later
    // ones must refill that same list and return its id.
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE((c.kind + "/" + c.cell).toStdString());
        sheet->setTextRC(2, 3, c.cell);
        sheet->setActiveCell(2, 3);
        const int before = id;
        id = FillCellDropDown("", c.kind, *sheet, id, c.phrases);
        ASSERT_NE(id, 0);
        if (before) {
            EXPECT_EQ(id, before);
        }
        EXPECT_EQ(items(id), c.expected);  // no leftovers from the fill before
        EXPECT_FALSE(sheet->dropDownVisible(id));
    }
    // The list can be found by the object name that SetUp gave the sheet.
    EXPECT_EQ(sheet->dropDownFind("fml明細"), id);
}

TEST_F(GridHelpers, FillCellDropDownPassesOverABadListId)
{
    // No list with id 77 was created. Filling must hand the number back unchanged, and neither
    // call may throw.
    sheet->setTextRC(1, 1, "Y");
    EXPECT_NO_THROW(EXPECT_EQ(FillCellDropDown("", "YN", *sheet, 77, allPhrases()), 77));
    EXPECT_NO_THROW(PlaceCellDropDown(77, *sheet));
}

TEST_F(GridHelpers, PlaceCellDropDownCoversTheCellAndPreselects)
{
    sheet->setTextRC(4, 5, "N");
    sheet->setActiveCell(4, 5);
    int id = FillCellDropDown("", "YN", *sheet, 0, allPhrases());  // N, Y
    PlaceCellDropDown(id, *sheet);
    EXPECT_TRUE(sheet->dropDownVisible(id));
    Sheet::Placement p = sheet->dropDownPlacement(id);
    // Lines are counted from 0, so the left and top edges are one less than column 5 and row 4.
    // The right edge is the column itself, and the bottom is the row plus the two items plus one.
    EXPECT_EQ(p.x1, 4);
    EXPECT_EQ(p.y1, 3);
    EXPECT_EQ(p.x2, 5);
    EXPECT_EQ(p.y2, 4 + 2 + 1);
    EXPECT_EQ(sheet->dropDownSelected(id), 0);

    // Hidden columns after the cell widen it; a visible one stops the count.
    sheet->setColHidden(6, true);
    sheet->setColHidden(7, true);
    PlaceCellDropDown(id, *sheet);
    EXPECT_EQ(sheet->dropDownPlacement(id).x2, 7);
    // Column 7 is still hidden, but column 6 now stands between it and the cell, so the list is
    // back to one column wide.
    sheet->setColHidden(6, false);
    PlaceCellDropDown(id, *sheet);
    EXPECT_EQ(sheet->dropDownPlacement(id).x2, 5);
}

TEST_F(GridHelpers, PlaceCellDropDownMatchesExactlyFromTheLastItem)
{
    struct Case {
        QString cell;
        QStringList items;
        int selected;
    };
    // The cell's text is compared as it stands, and -1 means that nothing is preselected. An empty
    // cell selects nothing even when the list holds an empty item.
    const Case cases[] = {
        {"Y ", {"Y", "N"}, -1},  // untrimmed text matches nothing
        {"", {"", "N", "Y"}, -1},
        {"個", {"個", "張", "個", "捲"}, 2},  // the last match wins
        {"紙", {"個", "張"}, -1},
    };
    sheet->setActiveCell(2, 2);
    const int id = sheet->dropDownCreate();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cell.toStdString());
        sheet->setText(c.cell);
        // Deletes from the end, because removing an item from the front would shift the indexes of
        // those still to go.
        for (int i = sheet->dropDownItemCount(id) - 1; i >= 0; --i)
            sheet->dropDownDeleteItem(id, i);
        for (const QString &item : c.items)
            sheet->dropDownAddItem(id, item);
        PlaceCellDropDown(id, *sheet);
        EXPECT_EQ(sheet->dropDownSelected(id), c.selected);
        EXPECT_TRUE(sheet->dropDownVisible(id));
    }
}

// A list offering nothing but what the cell holds (a new shop's phrase
// categories) is not shown, so it never stands over the cell; it is offered
// to Alt+Down instead, placed and preselected as a shown one.
TEST_F(GridHelpers, PlaceCellDropDownShowsOnlyAListWithSomethingToChoose)
{
    struct Case {
        QString cell;
        QStringList items;
        bool shown;
        int selected;
    };
    // Whether to show the list is decided on trimmed text but the preselection on exact text. So
    // "個 " over two items 個 has nothing to choose, and yet selects neither of them. One item that
    // differs from the cell is enough to show the list.
    const Case cases[] = {
        {"", {""}, false, -1},
        {"", {}, false, -1},
        {"個", {"個"}, false, 0},
        {"個 ", {"個", "個"}, false, -1},
        {"", {"", "張"}, true, -1},
        {"個", {"個", "張"}, true, 0},
        {"Y", {"Y", "N"}, true, 0},
    };
    sheet->setActiveCell(2, 2);
    const int id = sheet->dropDownCreate();
    for (const Case &c : cases) {
        SCOPED_TRACE((c.cell + "/" + c.items.join(',')).toStdString());
        sheet->setText(c.cell);
        // Starting visible means a hidden result must come from the placing itself.
        sheet->dropDownSetVisible(id, true);  // as a cell before left it
        for (int i = sheet->dropDownItemCount(id) - 1; i >= 0; --i)
            sheet->dropDownDeleteItem(id, i);
        for (const QString &item : c.items)
            sheet->dropDownAddItem(id, item);
        PlaceCellDropDown(id, *sheet);
        EXPECT_EQ(sheet->dropDownVisible(id), c.shown);
        EXPECT_EQ(sheet->dropDownOffered(id), !c.shown);
        EXPECT_EQ(sheet->dropDownPlacement(id).x1, 1);
        EXPECT_EQ(sheet->dropDownSelected(id), c.selected);
    }
}

TEST(GridHelpersBigSheet, DropDownStaysHiddenPastRow16350)
{
    Sheet sheet(nullptr, 16384, 6);
    sheet.resize(600, 300);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // Row 16350 is the last on which the list is shown; one row further it is placed but stays
    // hidden.
    for (int row : {16350, 16351}) {
        sheet.setActiveCell(row, 2);
        const int id = FillCellDropDown("", "YN", sheet, 0, allPhrases());
        PlaceCellDropDown(id, sheet);
        EXPECT_EQ(sheet.dropDownVisible(id), row == 16350) << row;
    }
}

TEST(GridHelpersBigSheet, ThousandsOfLinesMoveQuickly)
{
    Sheet sheet(nullptr, 16384, 12);
    sheet.resize(600, 300);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    RowArray rows(12, 5000);
    for (int f = 0; f < 12; ++f)
        for (int r = 0; r < 5000; ++r)
            rows(f, r) = QString("%1-%2").arg(r).arg(f);

    // The clock starts once the sheet is shown and the 60000 texts are built, so the limit of 5000
    // milliseconds covers the helpers and the few checks after them.
    QElapsedTimer t;
    t.start();
    SetGridRowHeight(400, sheet);
    ClearGrid(sheet);
    ArrayToGrid(sheet, rows);
    SheetArray back;
    // Read back before the delete and the second clear, so the copy must still hold all 5000
    // lines, the last cell being record 4999, field 11.
    GridToArray(sheet, back);
    sheet.setActiveCell(2500, 3);
    HighlightGridRow(0, sheet);
    DeleteGridRow(sheet, 1);
    ClearGrid(sheet);
    EXPECT_EQ(back.rowCount(), 5000);
    EXPECT_EQ(back.text(4999, 11), "4999-11");
    EXPECT_LT(t.elapsed(), 5000);
}

} // namespace
