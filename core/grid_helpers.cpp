/*
 * Works on a whole sheet or on its active cell: highlighting, copying to and from arrays,
 * clearing, and the in-cell drop-down list. For the list, FillCellDropDown comes first, because it
 * returns the id that PlaceCellDropDown needs; both read the active cell, so it must stay the same
 * between the two calls. Sheet rows and columns count from 1, while array indexes and list items
 * count from 0.
 */
#include "core/grid_helpers.h"

#include <QCoreApplication>
#include <QWidget>

#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/ui/look.h"

namespace {

const QString kGridFont = QStringLiteral("新細明體");
constexpr std::uint32_t kBlack = 0;
constexpr std::uint32_t kMagenta = 0xFF00FF;
// Beyond this row the list cannot be placed; it stays hidden.
constexpr int kLastPlaceableRow = 16350;

// The drop-down steps must not stop the form on a failing sheet call: each
// step is tried on its own and the next one runs regardless.
template <typename Step>
void tryStep(Step step)
{
    // A step that throws leaves the variable it was to set at its earlier value: a count stays 0,
    // and the loops over the items then do nothing.
    try {
        step();
    } catch (...) {
    }
}

// User input is held back, since a click or key handled in the middle of a loop could move the
// active cell that the list is being built for. Other events, such as repaints and timers, still
// run.
void letEventsRun() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

} // namespace

void HighlightGridRow(int lastHighlighted, Sheet &sheet)
{
    if (sheet.maxRow() == 0)
        return;
    const int previous = lastHighlighted == 0 ? 1 : lastHighlighted;
    // Read before the selections below, which may move the active cell.
    const int active = sheet.row();

    sheet.setRepaint(false);
    // The old row is reset before the active one is painted, so when both are the same row it
    // still ends up highlighted.
    sheet.setSelection(previous, 1, previous, sheet.maxCol());
    sheet.setPattern(0, vbWindowBackground, 1);
    sheet.setFont(kGridFont, 12, false, false, false, false, kBlack, false, false);
    sheet.setBorder(-1, 7, 7, 7, 7, 0, -1, kBlack, kBlack, kBlack, kBlack);

    sheet.setSelection(active, 1, active, sheet.maxCol());
    sheet.setPattern(1, vbReadOnlyLook, 1);
    // Window text, not the window background (white on pale yellow cannot be read).
    sheet.setFont(kGridFont, 12, false, false, false, false, vbWindowText, false, false);
    sheet.setBorder(-1, -1, -1, 7, 7, 0, -1, kMagenta, kMagenta, kMagenta, kMagenta);

    const int col = sheet.col();
    sheet.setSelection(active, col, active, col);
    sheet.setActiveCell(active, 2);
    sheet.setRepaint(true);
}

void SetGridRowHeight(int twips, Sheet &sheet)
{
    sheet.setDefaultRowHeight(twips);
    sheet.setRowHeight(1, sheet.maxRow(), twips, true);
}

void GridToArray(Sheet &sheet, SheetArray &array)
{
    const int last = sheet.lastUsedRow();
    if (last == 0) {
        array.resize(1, 1);
        return;
    }
    array = sheet.copyRangeToArray(sheet.minRow(), sheet.minCol(), last, sheet.maxCol());
}

void ArrayToGrid(Sheet &sheet, const RowArray &rows)
{
    const int fields = rows.columnCount();
    const int records = rows.rowCount();
    // RowArray is indexed field first and the sheet array row first, so the copy swaps the two:
    // rows(2, 0) becomes lines(0, 2) and lands in row 1, column 3.
    SheetArray lines(records, fields);
    for (int r = 0; r < records; ++r)
        for (int f = 0; f < fields; ++f)
            lines(r, f) = TrimmedValueText(rows(f, r));
    sheet.copyArrayToRange(1, 1, records, fields, lines);
}

void DeleteGridRow(Sheet &sheet, int row)
{
    const int n = row <= 0 ? sheet.row() : row;
    sheet.deleteRange(n, sheet.minCol(), n, sheet.maxCol(), Sheet::ShiftRows);
}

void ClearGrid(Sheet &sheet)
{
    sheet.setRepaint(false);
    if (sheet.maxRow() > 0) {
        sheet.setSelection(1, 1, sheet.maxRow(), sheet.maxCol());
        sheet.editClear(Sheet::ClearAll);
        sheet.setSelection(1, 1, 1, 1);
        sheet.setTopRow(1);
    }
    sheet.setLeftCol(1);
    sheet.setRepaint(true);
}

bool PrevRowHasData(Sheet &sheet)
{
    // Row 1 has no row above it and counts as preceded by data, so the first line can be started
    // on an empty sheet. Cells holding only blanks do not count as data.
    const int row = sheet.row();
    if (row == 1)
        return true;
    for (int c = 1; c <= sheet.maxCol(); ++c)
        if (!vb::Trim(sheet.textRC(row - 1, c)).isEmpty())
            return true;
    return false;
}

int FillCellDropDown(const QString & /*unused*/, const QString &kind, Sheet &sheet, int listId,
                     const RowArray &phraseRows)
{
    int id = listId;
    if (id == 0) {
        tryStep([&] { id = sheet.dropDownCreate(); });
        tryStep([&] { sheet.dropDownSetName(id, sheet.objectName()); });
    } else {
        int count = 0;
        tryStep([&] { count = sheet.dropDownItemCount(id); });
        // Deleted from the last item down, so the indexes still to come stay valid: three items go
        // as 2, 1, 0.
        for (int i = count - 1; i >= 0; --i)
            tryStep([&] { sheet.dropDownDeleteItem(id, i); });
    }

    QString cell;
    tryStep([&] { cell = vb::Trim(sheet.text()); });
    // The cell's own text becomes the first item, even when it is empty, so the current value
    // stays among the choices.
    tryStep([&] { sheet.dropDownAddItem(id, cell); });

    // The two flags need no phrase stored; phrases that came back empty, or
    // were never read, offer the cell's own text alone for the other kinds.
    if (kind == QStringLiteral("YN")) {
        // The opposite flag joins the cell's own: "Y" gives Y, N. Any other text gives three
        // items, so an empty cell offers the empty text, N and Y.
        if (cell == QStringLiteral("Y")) {
            tryStep([&] { sheet.dropDownAddItem(id, QStringLiteral("N")); });
        } else if (cell == QStringLiteral("N")) {
            tryStep([&] { sheet.dropDownAddItem(id, QStringLiteral("Y")); });
        } else {
            tryStep([&] { sheet.dropDownAddItem(id, QStringLiteral("N")); });
            tryStep([&] { sheet.dropDownAddItem(id, QStringLiteral("Y")); });
        }
    } else if (!phraseRows.holdsNoRows()) {
        // The rows are laid out differently by kind: for units, column 1 is the unit itself; for
        // the other kinds, column 1 is the category to match and column 2 the phrase. The caller
        // must pass rows that fit the kind.
        if (kind == QStringLiteral("單位")) {
            for (int i = 0; i < phraseRows.rowCount(); ++i)
                tryStep([&] { sheet.dropDownAddItem(id, TrimmedValueText(phraseRows(1, i))); });
        } else {
            for (int i = 0; i < phraseRows.rowCount(); ++i) {
                tryStep([&] {
                    if (TrimmedValueText(phraseRows(1, i)) != kind)
                        return;
                    const QString phrase = TrimmedValueText(phraseRows(2, i));
                    // A phrase equal to the cell's text is already the first item.
                    if (phrase != cell)
                        sheet.dropDownAddItem(id, phrase);
                });
                letEventsRun();
            }
        }
    }

    // Stays hidden until PlaceCellDropDown has given it a position.
    tryStep([&] { sheet.dropDownSetVisible(id, false); });
    return id;
}

void PlaceCellDropDown(int listId, Sheet &sheet)
{
    const int r = sheet.row();
    const int c = sheet.col();
    if (r > kLastPlaceableRow)
        return;

    // Counts the hidden columns directly to the right of the cell, so that the list's right edge
    // can be set beyond them. For row 10, column 3, with columns 4 and 5 hidden and four items,
    // the list is placed from column 2, row 9 to column 5, row 15.
    int hidden = 0;
    tryStep([&] {
        for (int k = c + 1; k <= sheet.maxCol() && sheet.colHidden(k); ++k) {
            ++hidden;
            letEventsRun();
        }
    });

    int n = 0;
    tryStep([&] { n = sheet.dropDownItemCount(listId); });
    tryStep([&] { sheet.dropDownPlace(listId, c - 1, r - 1, c + hidden, r + n + 1); });

    QString cell;
    tryStep([&] { cell = sheet.text(); });
    // A list offering nothing but what the cell holds is not shown: it would
    // stand over the cell and take the clicks meant for it. Alt+Down still
    // opens it, as on any list cell.
    bool offersChoice = false;
    // Both sides are trimmed, so an item that differs from the cell only by blanks is no choice.
    for (int i = 0; i < n && !offersChoice; ++i)
        tryStep([&] { offersChoice = vb::Trim(sheet.dropDownItemText(listId, i)) != vb::Trim(cell); });
    int chosen = -1;
    if (!cell.isEmpty()) {
        // Exact and untrimmed: "Y " matches no item.
        for (int i = n - 1; i >= 0 && chosen < 0; --i) {
            tryStep([&] {
                if (sheet.dropDownItemText(listId, i) == cell)
                    chosen = i;
            });
            letEventsRun();
        }
    }
    tryStep([&] { sheet.dropDownSelect(listId, chosen); });
    if (offersChoice)
        tryStep([&] { sheet.dropDownSetVisible(listId, true); });
    else
        tryStep([&] { sheet.dropDownOffer(listId); });
}

void StepIndexBelowRow(int &usedRows, Sheet &sheet)
{
    // Grows by one however far below the active row is: with 3 used rows and row 6 active, the
    // result is 4.
    if (sheet.row() > usedRows)
        ++usedRows;
}

void EnableWhenPastRow(int usedRows, Sheet &sheet, QWidget &control)
{
    // The last counted row is included: with usedRows 3, row 3 enables the control and row 4
    // disables it.
    control.setEnabled(sheet.row() <= usedRows);
}

void EnableWhenPrevRowHasData(QWidget &control, Sheet &sheet)
{
    control.setEnabled(PrevRowHasData(sheet));
}
