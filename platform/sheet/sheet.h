#pragma once
// The line sheet of the document forms: a grid of cells addressed by row and
// column numbers counted from 1, with one active cell, one selected range
// that the formatting operations act on, a repaint switch, hidden and locked
// columns, headings, Big5 byte limits per column and one in-cell drop-down
// list. Colours are &HBBGGRR numbers (system colours &H800000xx allowed),
// heights and widths are in twips.
//
// The form hears about the user's work through the callbacks at the end of
// the class. Moves and edits made by code report nothing, so a handler may
// freely move the active cell or write cells.
//
// A click on another control ends an open edit as the user's (its rules
// run) and the focus stays where the click put it, whatever the handlers
// did with it meanwhile: what is typed next goes to that control.

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/sheet/sheet_array.h"

class QComboBox;
class QLineEdit;
class QTableView;
class SheetModel;
class SheetView;
class SheetDelegate;

// A call the sheet cannot carry out (a cell outside the sheet, an unknown
// list id, an unknown clear or shift kind).
class SheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SheetEdge {
    int style = 0;  // 0 none
    std::uint32_t colour = 0;
    bool operator==(const SheetEdge &) const = default;
};

// What the formatting operations leave on a cell. A default-constructed
// value is an unformatted cell.
struct SheetCellFormat {
    int pattern = 0;  // 0 no fill, otherwise filled in patternFg
    std::uint32_t patternFg = 0;
    std::uint32_t patternBg = 0;

    bool hasFont = false;
    QString fontName;
    double fontSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::uint32_t fontColour = 0;
    bool outline = false;
    bool shadow = false;

    SheetEdge left, right, top, bottom;
    bool shade = false;

    bool operator==(const SheetCellFormat &) const = default;
    bool isPlain() const { return *this == SheetCellFormat(); }
};

// How a column shows its cells, for display only: a cell's text, what an
// edit starts from and what the form reads keep the cell as stored.
struct SheetColumnLook {
    // Where the texts sit; none: a cell holding a number right, text left.
    Qt::Alignment alignment = {};
    // What a non-empty cell shows for its text (a number format); none: the
    // text as it stands.
    std::function<QString(const QString &)> shown;
};

class Sheet : public QWidget {
    Q_OBJECT
public:
    // Kinds of deleteRange and editClear.
    static constexpr int ShiftRows = 3;  // whole rows go, the rows below move up
    static constexpr int ClearFormats = 1;
    static constexpr int ClearValues = 2;
    static constexpr int ClearAll = 3;  // contents and formats
    // Border arguments that leave a setting as it is.
    static constexpr int NoChange = -1;

    explicit Sheet(QWidget *parent = nullptr, int maxRow = 16384, int maxCol = 26);
    ~Sheet() override;

    // Size. The first row and column are always 1. A sheet may be left
    // without rows (setMaxRow(0)): it then has no cell, and calls that
    // address a cell or the selection throw until rows come back.
    int maxRow() const;
    int maxCol() const;
    void setMaxRow(int rows);
    void setMaxCol(int cols);
    int minRow() const { return 1; }
    int minCol() const { return 1; }
    // Highest row holding a text or number; 0 on an empty sheet.
    int lastUsedRow() const;

    // Active cell and selection. Selecting a range makes its first cell
    // active; making a cell active selects that cell alone.
    int row() const;
    int col() const;
    void setActiveCell(int row, int col);
    void setSelection(int row1, int col1, int row2, int col2);
    struct Range {
        int row1 = 1, col1 = 1, row2 = 1, col2 = 1;
    };
    Range selection() const;

    // Takes the text of an open cell editor as the user's edit (its rules run)
    // and closes the editor; nothing when no edit is open.
    void finishEdit();
    // Closes an open cell editor without taking its text: the cell keeps
    // what it held.
    void cancelEdit();
    bool isEditing() const;

    // Off: nothing is drawn until it is switched on again.
    void setRepaint(bool on);
    bool isRepaintOn() const;

    // Formats of the selected cells.
    void setPattern(int pattern, std::uint32_t foreground, std::uint32_t background);
    using QWidget::setFont;
    void setFont(const QString &name, double size, bool bold, bool italic, bool underline,
                 bool strikeOut, std::uint32_t colour, bool outline = false, bool shadow = false);
    // Outline style of the range, the edge styles of each cell (left, right,
    // top, bottom), shading, then the outline and edge colours. NoChange (-1)
    // leaves a style or colour as it is.
    void setBorder(int outline, int left, int right, int top, int bottom, int shade,
                   std::int64_t outlineColour, std::int64_t leftColour, std::int64_t rightColour,
                   std::int64_t topColour, std::int64_t bottomColour);
    SheetCellFormat cellFormat(int row, int col) const;

    // Row heights in twips. The default height is what rows get when the
    // sheet grows and what deleted rows are replaced with.
    void setDefaultRowHeight(int twips);
    int defaultRowHeight() const;
    void setRowHeight(int row1, int row2, int twips, bool isDefault);
    int rowHeight(int row) const;

    // Columns.
    void setColWidth(int col1, int col2, int twips);
    int colWidth(int col) const;
    void setColHidden(int col, bool hidden);
    bool colHidden(int col) const;
    void setColLocked(int col, bool locked);  // the user cannot edit its cells
    bool colLocked(int col) const;
    void setColumnHeading(int col, const QString &heading);
    void setColumnHeadings(const QStringList &headings);  // from column 1 on
    QString columnHeading(int col) const;
    int findColumn(const QString &heading) const;  // 0 when no column has it
    void setColumnByteLimit(int col, int bytes);   // 0: no limit
    int columnByteLimit(int col) const;
    // A typed key continues the cell's text (else it replaces it).
    void setColumnContinuesText(int col, bool continues);
    bool columnContinuesText(int col) const;
    // Letters typed into the column's cells are upper-cased as they are typed.
    void setColumnUpperCase(int col, bool upper);
    bool columnUpperCase(int col) const;
    void setColumnLook(int col, SheetColumnLook look);
    const SheetColumnLook &columnLook(int col) const;

    void deleteRange(int row1, int col1, int row2, int col2, int shift);
    void editClear(int kind);  // on the selection

    // Cell contents. A number reads back as its plain text ("12.5").
    QString text() const;  // of the active cell
    void setText(const QString &text);
    QString textRC(int row, int col) const;
    void setTextRC(int row, int col, const QString &text);
    double numberRC(int row, int col) const;  // 0 for text that is no number
    void setNumberRC(int row, int col, double value);
    bool isNumberRC(int row, int col) const;

    // Whole blocks: array (i, j) is cell (row1 + i, col1 + j). Writing takes
    // the part of the array that fits the range; empty values empty cells.
    void copyArrayToRange(int row1, int col1, int row2, int col2, const SheetArray &values);
    SheetArray copyRangeToArray(int row1, int col1, int row2, int col2) const;
    // Cell (row1 + i, col1 + j) takes texts(i, j) as setTextRC would, but
    // only when it is first read, shown or changed: a long list goes in
    // without a string made for every cell. `texts` is kept until then.
    void fillRangeOnDemand(int row1, int col1, int rows, int cols, std::function<QString(int i, int j)> texts);

    // Scroll position.
    int topRow() const;
    void setTopRow(int row);
    int leftCol() const;
    void setLeftCol(int col);

    // The sheet's one drop-down list. Creating it when it exists empties,
    // unnames and hides it and gives the same id. Calls with any other id
    // throw SheetError. Placement is in column and row units: column c spans
    // c - 1 to c, row r spans r - 1 to r; the list covers the cells of the
    // first row unit and drops down to y2.
    int dropDownCreate();
    int dropDownFind(const QString &name) const;  // 0 when none
    void dropDownSetName(int id, const QString &name);
    int dropDownItemCount(int id) const;
    void dropDownAddItem(int id, const QString &text);
    void dropDownDeleteItem(int id, int index);
    QString dropDownItemText(int id, int index) const;
    void dropDownSelect(int id, int index);  // -1: none
    int dropDownSelected(int id) const;
    void dropDownPlace(int id, double x1, double y1, double x2, double y2);
    struct Placement {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    };
    Placement dropDownPlacement(int id) const;
    void dropDownSetVisible(int id, bool visible);
    bool dropDownVisible(int id) const;
    // Leaves the list hidden but offered to the keyboard on the cell it is
    // placed over: Alt+Down there shows and opens it. Showing or hiding the
    // list ends the offer.
    void dropDownOffer(int id);
    bool dropDownOffered(int id) const;
    QComboBox *dropDownWidget() const;  // null before the list is created

    QTableView *view() const;

    // ---- What the user does, reported to the form ----
    // An edit of a cell is about to start; false cancels it.
    std::function<bool(int row, int col)> editStarting;
    // An edit ended with `text`: the handler may rewrite it; false rejects
    // it and the cell keeps what it held.
    std::function<bool(int row, int col, QString &text)> editEnding;
    // The typed text is longer than the column's byte limit. True (or no
    // handler): the text is cut to the limit; false: the edit is dropped.
    std::function<bool(int row, int col, int limit)> byteLimitExceeded;
    // The user moved the active cell.
    std::function<void(int row, int col)> activeCellChanged;
    // A key pressed on the sheet, before the sheet acts on it; true means
    // the form handled it and the sheet ignores it. In an open cell editor
    // only Enter (after the edit is taken) and F9 are reported.
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> keyPressed;
    // A character typed on the sheet (starting an edit or inside an open
    // editor), before it reaches the cell; false drops it.
    std::function<bool(int row, int col, QChar ch)> charTyped;
    // The user chose an item of the drop-down list. The list never keeps
    // the keys: they stay with the cells, and a choice made with Enter is
    // followed by that Enter, reported to keyPressed as if pressed on the
    // sheet (it moves on to the next cell).
    std::function<void(int listId, int index)> dropDownChosen;
    // A mouse button was pressed on a cell (already made the active one);
    // true means the form handled it and no edit starts from it.
    std::function<bool(int row, int col)> cellClicked;

private:
    friend class SheetView;
    friend class SheetDelegate;

    void checkCell(int row, int col) const;
    void checkRange(int row1, int col1, int row2, int col2) const;
    void checkColumns(int col1, int col2) const;
    void checkList(int id) const;
    void selectInView(int row1, int col1, int row2, int col2);
    void applyRowHeight(int row);
    void placeDropDownWidget();
    double columnEdge(double units) const;
    double rowEdge(double units) const;
    // From the view and the delegate.
    bool reportKey(int key, Qt::KeyboardModifiers modifiers);
    bool reportChar(const QString &text);
    bool startEdit(int row, int col);
    void commitEdit(int row, int col, QString text);
    bool reportClick(int row, int col);
    // Opens the drop-down list shown or offered over the active cell (an
    // open edit is taken first); false when there is none.
    bool openDropDown();
    bool dropDownOnActiveCell() const;
    QLineEdit *openEditor() const;
    void userMovedTo(int row, int col);
    void userSelectionChanged();

    SheetModel *m_model = nullptr;
    SheetView *m_view = nullptr;
    SheetDelegate *m_delegate = nullptr;
    Range m_selection;
    int m_quiet = 0;  // moves made by code are not reported
    bool m_repaint = true;
    int m_defaultRowHeight = 300;
    std::vector<int> m_rowHeights;  // twips, per row

    struct DropDown;
    std::unique_ptr<DropDown> m_list;
};
