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
#include <QVariantMap>

#include <functional>
#include <vector>

#include "platform/db/rowarray.h"

class QPushButton;
class QWidget;
class Sheet;

// One column of a line sheet.
struct LineColumn {
    enum Kind {
        Text,    // kept as typed, cut to its limit with the limit message
        Number,  // digits and "."; rounded to `decimals`, an empty cell becomes "0"
        Whole,   // digits; a whole number, an empty cell stays empty
    };
    QString heading;         // "項目"; the handlers find columns by it
    QString column;          // the line table's column; empty: the heading
    double widthChars = 10;  // sheet width in characters
    int limit = 0;           // Big5 bytes; 0: none
    Kind kind = Text;
    int decimals = 0;             // Number: places kept at the end of an edit
    int shownDecimals = -1;       // places the sheet shows numbers with (-1: as stored)
    bool continuesText = false;   // a typed key continues the cell's text
    QString phraseCategory;       // F9 and 輔助 pick a phrase of this category
    bool formPick = false;        // F9 and 輔助 run the form's own pick (a vendor, a product)
    QString listCategory;         // the in-cell list offers this category's phrases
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
    QString tableColumn() const { return column.isEmpty() ? heading : column; }
};

struct LineSheetSpec {
    QString sheetName = QStringLiteral("fml明細");
    // The table its lines are stored in; empty: the document's own lines.
    QString table;
    std::vector<LineColumn> columns;
    int rowHeightTwips = 400;
    int rows = 200;  // rows the sheet offers
    int visibleRows = 8;  // rows the form leaves room for

    // The line amount: round(quantity × price), halves away from zero, into
    // the amount column whenever a quantity or price edit is taken.
    QString quantityHeading;
    QString priceHeading;
    QString amountHeading;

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
    // The form's own pick for a formPick column: true when it took something
    // into the row (then counted as an edit is).
    std::function<bool(int row, int col)> pick;

    int columnOf(const QString &heading) const;
    const LineColumn *columnAt(int col) const;
    // Lines 1..LineCount by table column (trimmed cell texts).
    QList<QVariantMap> lines() const;
    // Fills the sheet from stored lines and counts them; reports nothing.
    void show(const QList<QVariantMap> &lines);
    // Empties the sheet and the count; the list hidden.
    void clear();
    // The column's rules for a finished edit (what editRule replaces).
    bool applyColumnRules(int row, int col, QString &text) const;
    void setToolsEnabled(bool enabled);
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
    void listChosen(int listId, int index);
    void taken(int row, int col);
    void recomputeLineAmount(int row);
    void moveToNextCell();

    LineSheetSpec m_spec;
};
