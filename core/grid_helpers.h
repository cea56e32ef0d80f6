#pragma once
// Whole-sheet work shared by the line sheets of the document forms and the
// user list, and the in-cell drop-down list of those sheets. Nothing here
// keeps state: the sheet is passed in on every call.

#include <QString>

#include "platform/db/rowarray.h"
#include "platform/sheet/sheet.h"

class QWidget;

// Un-highlights row `lastHighlighted` (0 means 1), highlights the active
// cell's row and makes column 2 of that row the active cell. Nothing on a
// sheet without rows.
void HighlightGridRow(int lastHighlighted, Sheet &sheet);
// Every row of the sheet gets the height (twips).
void SetGridRowHeight(int twips, Sheet &sheet);
// Rows 1 to the last used row, all columns; an empty sheet gives a 1 x 1
// array holding one empty value.
void GridToArray(Sheet &sheet, SheetArray &array);
// Record k to sheet row k + 1, field f to column f + 1, as trimmed text.
// Cells outside keep what they held.
void ArrayToGrid(Sheet &sheet, const RowArray &rows);
// Removes the row (0 or less: the active cell's row); the rows below move up.
void DeleteGridRow(Sheet &sheet, int row);
// Empties and unformats every cell and goes back to (1, 1); a sheet without
// rows only scrolls back to its first column.
void ClearGrid(Sheet &sheet);

// True when the active row is 1 or the row above it holds a non-blank cell.
bool PrevRowHasData(Sheet &sheet);
// Refills the sheet's drop-down list (creating it when listId is 0) for the
// active cell with the vocabulary of `kind`: "單位" (units), "YN" (N and Y,
// whatever phrases there are), or a phrase category such as "01-單位".
// Returns the list's id. The first argument is not used. Errors of the sheet
// are passed over.
int FillCellDropDown(const QString &unused, const QString &kind, Sheet &sheet, int listId,
                     const RowArray &phraseRows);
// Puts the list over the active cell, preselects the cell's text and shows it;
// a list with nothing to choose but the cell's own text is only offered to
// Alt+Down (Sheet::dropDownOffer).
void PlaceCellDropDown(int listId, Sheet &sheet);
// One more used row when the active row is below the counted ones.
void StepIndexBelowRow(int &usedRows, Sheet &sheet);
// Enables the control only on the counted rows.
void EnableWhenPastRow(int usedRows, Sheet &sheet, QWidget &control);
// Enables the control only where PrevRowHasData holds.
void EnableWhenPrevRowHasData(QWidget &control, Sheet &sheet);
