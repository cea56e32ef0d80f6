#pragma once
// One line sheet of a document form, with its line tools: the sheet, the
// 輔助(F9) and 明細刪除 buttons beside it, the used-row counter, the rules of
// each column at the end of an edit (byte limits, numbers rounded, a number
// too long refused), the line amount, the row guard, the in-cell list of a
// phrase category, the phrase picker, Enter moving through the cells, and
// the delete of a line. A document form holds one or more; what the lines
// add up to is the form's, told through `changed`.

#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <vector>

#include "platform/db/cell_rows.h"
#include "platform/db/rowarray.h"

class QPushButton;
class QWidget;
class Sheet;
struct SheetColumnLook;

// One column of a line sheet.
struct LineColumn {
    enum Kind {
        Text,    // kept as typed, cut to its limit with the limit message
        Number,  // digits and "."; rounded to `decimals`, an empty cell becomes "0"
        Whole,   // digits; a whole number, an empty cell stays empty
        // The user never types or edits these; each passes Enter on.
        Toggle,     // "Y"/"N": a click on a line's cell turns "N" into "Y" and anything else into "N"; Delete swallowed
        Locked,     // filled by the program only (look-ups, picks); Delete swallowed
        EnterOnly,  // shown for reading: every typed character is dropped
    };
    QString heading;         // "項目"; the handlers find columns by it
    QString column;          // the line table's column; empty: the heading
    double widthChars = 10;  // sheet width in characters
    int limit = 0;           // Big5 bytes; 0: none
    Kind kind = Text;
    int decimals = 0;             // Number: places kept at the end of an edit
    // How the sheet shows the column (display only: the lines keep the
    // cells' texts): a number format (vb::Format, "0.00", "#,##0"; empty:
    // as stored) and the alignment (none: numbers and whole numbers right,
    // the rest left).
    QString format;
    Qt::Alignment alignment = {};
    bool continuesText = false;   // a typed key continues the cell's text
    bool upperCase = false;       // letters are upper-cased as they are typed
    bool digitsOnly = false;      // Text: only digits are typed (a code, kept as its text)
    QString phraseCategory;       // F9 and 輔助 pick a phrase of this category
    QString listCategory;         // the in-cell list offers this category's phrases
    bool picks = false;           // F9 and 輔助 run the sheet's pickCell
    bool keepsHelp = false;       // entering the column leaves 輔助 as it was (else on exactly where it picks)
    QString limitMessage;         // empty: "最多只可輸入N個字元!"
    bool hidden = false;

    static LineColumn text(const QString &heading, double width, int limit)
    {
        LineColumn c;
        c.heading = heading;
        c.widthChars = width;
        c.limit = limit;
        return c;
    }
    static LineColumn number(const QString &heading, double width, int limit, int decimals)
    {
        LineColumn c = text(heading, width, limit);
        c.kind = Number;
        c.decimals = decimals;
        return c;
    }
    static LineColumn whole(const QString &heading, double width, int limit)
    {
        LineColumn c = text(heading, width, limit);
        c.kind = Whole;
        return c;
    }
    static LineColumn toggle(const QString &heading, double width)
    {
        LineColumn c = text(heading, width, 0);
        c.kind = Toggle;
        return c;
    }
    static LineColumn locked(const QString &heading, double width)
    {
        LineColumn c = text(heading, width, 0);
        c.kind = Locked;
        return c;
    }
    // This column shown with the alignment and number format.
    LineColumn shownAs(Qt::Alignment align, const QString &numberFormat = QString()) const
    {
        LineColumn c = *this;
        c.alignment = align;
        c.format = numberFormat;
        return c;
    }
    bool typable() const { return kind == Text || kind == Number || kind == Whole; }
    QString tableColumn() const { return column.isEmpty() ? heading : column; }
};

// The sheet's look of a column: its format and alignment.
SheetColumnLook lineColumnLook(const LineColumn &c);

struct LineSheetSpec {
    QString sheetName = QStringLiteral("fml明細");
    // The table its lines are stored in; empty: the document's own lines.
    QString table;
    std::vector<LineColumn> columns;
    int rowHeightTwips = 400;
    int rows = 200;  // rows the sheet offers
    int visibleRows = 8;  // rows the form leaves room for

    // The line amount: round(quantity × price), halves away from zero, into
    // the amount column whenever a quantity or price edit is taken, and after
    // an edit's look-up or a pick that changed the quantity or the price of
    // its line without writing the amount itself.
    QString quantityHeading;
    QString priceHeading;
    QString amountHeading;

    // What entering a cell of a row below a blank row does to 輔助, 明細刪除
    // and the in-cell list: both tools off and no list; the tools as they
    // were and no list; or the column's rules as on any row (their pick
    // buttons find no data above and stay off).
    enum class BlankRow { ToolsOff, ToolsKept, AsAnyRow };
    BlankRow belowBlankRow = BlankRow::ToolsOff;

    // Lines come only from the program (a fill from a source or a stored
    // document): below the counted rows only Enter passes and nothing is edited.
    bool linesFromSourceOnly = false;
    // 明細刪除 removes the active line; off, the button does nothing when
    // pressed (its enabled state still follows the active row).
    bool deleteRemovesLine = true;

    // A stored line's key (its 序, where other rows name lines by it): not a
    // column of the sheet but carried with its row, through deletes of the
    // rows above. show() takes it from each line's column of this name and
    // lines() hands it back under the same name; a row typed new has none
    // (an invalid value). Empty: the sheet keeps no keys.
    QString rowKeyColumn;
};

class LineSheet : public QObject {
    Q_OBJECT
public:
    // Builds the sheet and its two buttons into `page`.
    LineSheet(LineSheetSpec definition, QWidget *page);

    const LineSheetSpec &definition() const { return m_spec; }

    Sheet *sheet = nullptr;
    QPushButton *helpButton = nullptr;    // 輔助(F9)
    QPushButton *deleteButton = nullptr;  // 明細刪除
    int LineCount = 0;                    // used rows, counted from row 1
    int DropDownId = 0;                   // the in-cell list, 0 while none
    const RowArray *phraseRows = nullptr; // the form's phrase rows for the in-cell list

    // The text a finished edit leaves in a cell; false refuses the edit and
    // the cell keeps what it held. Unset: the column's rules.
    std::function<bool(int row, int col, QString &text)> editRule;
    // After an edit, pick or list choice was taken into a cell.
    std::function<void(int row, int col)> cellTaken;
    // The lines changed (an edit, pick, list choice or delete): totals.
    std::function<void()> changed;
    // The phrase picker: a category's chosen 內容, empty when none was chosen.
    std::function<QString(const QString &category)> pickPhrase;
    // F9 or 輔助 on a column that picks: true when the row was filled (it is
    // then taken and the next cell becomes active).
    std::function<bool(int row, int col)> pickCell;
    // 明細刪除 on a counted row: the refusal of removing the row whose key
    // (rowKeyColumn; invalid for a new row) is given, or empty text to let
    // it go. A refusal is shown under "刪除錯誤" and the row stays.
    std::function<QString(int row, const QVariant &key)> deleteRefusal;

    // The row's key (rowKeyColumn); invalid for a row without one.
    QVariant rowKey(int row) const;
    // The keys the lines were stored under, for rows 1..keys.size() (a save
    // gives a new row its key); nothing without rowKeyColumn.
    void setRowKeys(const QList<QVariant> &keys);
    int columnOf(const QString &heading) const;
    const LineColumn *columnAt(int col) const;
    // Lines 1..LineCount by table column (trimmed cell texts).
    QList<QVariantMap> lines() const;
    // Fills the sheet from stored lines and counts them; reports nothing.
    void show(const QList<QVariantMap> &lines);
    // Fills the sheet from a query's rows, as a form loads stored lines or a
    // list of candidates by position: the sheet emptied, then record k into
    // row k + 1 and field f into column f + 1 (fields past the columns are
    // left out, columns past the fields stay empty), each value as its
    // column keeps it (a number in its plain text, a text trimmed and cut to
    // the column's byte limit without a message, Null as empty); the sheet
    // grows to hold every row, and LineCount becomes the number of rows.
    // The single empty value of a query that found nothing fills no row.
    // Reports nothing.
    void fillRows(const RowArray &rows);
    // The same from rows kept as read: each cell's text is made only when
    // the sheet shows or reads it.
    void fillRows(CellRows rows);
    // Empties the sheet and the count; the list hidden.
    void clear();
    // The column's rules for a finished edit (what editRule replaces).
    bool applyColumnRules(int row, int col, QString &text) const;
    void setToolsEnabled(bool enabled);
    // The in-cell editor closed without taking its text; false when none was open.
    bool CancelEdit();
    void DeleteLine();
    void PickForActiveCell();
    // The active cell changed: the list hidden, the two buttons set by the cell.
    void CellChanged();
    void FinishEdit();
    void GoToFirstCell();

private:
    bool sheetKey(int key);
    bool sheetChar(QChar ch);
    bool editEnding(int row, int col, QString &text);
    bool cellClicked(int row, int col);
    void listChosen(int listId, int index);
    void taken(int row, int col);
    void recomputeLineAmount(int row);
    // The quantity, price and amount of a row, to tell what a rule or a pick changed.
    QStringList pricing(int row) const;
    void recomputeIfRepriced(int row, const QStringList &before);
    void moveToNextCell();

    LineSheetSpec m_spec;
    std::vector<QVariant> m_rowKeys;  // by row from 1 (index 0 unused)
    // A number just refused for its length: the Enter that ended its edit
    // leaves the cell active, so the number typed again lands in it.
    mutable bool m_numberRefused = false;
};
