#pragma once
// The document form: the record form with a header above and a line sheet
// below (quotations, work orders, delivery notes, invoices, purchase orders,
// material documents). The record form keeps the modes, keys, panels and
// messages; this adds the sheet with its used-row counter, the line tools
// (輔助 and 明細刪除) enabled by row, the edit rules of each column (byte
// limits, numbers rounded, a number too long refused), the line amount and
// the totals recomputed after every edit, pick, list choice and row delete,
// the in-cell list of a phrase category, the row guard, Enter moving through
// the cells, and the copy of the shown document to a new number.
//
// A concrete form declares its columns in a LineSheetSpec, reads and writes
// whole documents (header and lines) through readDocument / saveDocument /
// copyDocument, and supplies what differs. Hooks it overrides that the
// record form also uses (beforeNewRecord, beforeShow, afterShow, beforeSave)
// must call this class's version first.

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

#include "core/document_store.h"
#include "core/record_form.h"
#include "platform/db/rowarray.h"

class QPushButton;
class QTabWidget;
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
    bool continuesText = false;   // a typed key continues the cell's text
    QString phraseCategory;       // F9 and 輔助 pick a phrase of this category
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
    std::vector<LineColumn> columns;
    int rowHeightTwips = 400;
    int rows = 200;  // rows the sheet offers
    int visibleRows = 8;  // rows the form leaves room for

    // The line amount: round(quantity × price), halves away from zero, into
    // the amount column whenever a quantity or price edit is taken.
    QString quantityHeading;
    QString priceHeading;
    QString amountHeading;

    // The sheet lies on the tab of this caption in tab明細 (empty: no tabs);
    // the form adds its other tabs with addTab().
    QString tabCaption = QStringLiteral("明細");
    // Enter in this header box goes to the sheet's first cell.
    QString enterIntoSheetBox;

    // Totals of the default recompute: the sum of the amount column over the
    // counted rows, the tax on it at the form's own rate (whole, halves away
    // from zero) and the two added; boxes left empty are not written.
    QString sumBox;
    QString taxBox;
    QString totalBox;

    // The phrase picker (category → the chosen phrase's 內容, or empty when
    // closed without a choice) and the phrase rows of the in-cell lists.
    std::function<QString(const QString &category, QWidget *parent)> pickPhrase;
    std::function<RowArray()> phraseRows;
    QString phraseRowsErrorTitle = QStringLiteral("取得所有片語資料錯誤");

    // A copy of the shown document.
    QString copiedMessage = QStringLiteral("資料複製完畢!");
    QString copiedTitle = QStringLiteral("資料更新");
};

class DocumentForm : public RecordForm {
    Q_OBJECT
public:
    DocumentForm(RecordFormSpec definition, LineSheetSpec lines, QWidget *parent = nullptr);
    ~DocumentForm() override;

    const LineSheetSpec &lineDefinition() const { return m_lines; }

    // ---- Form state ----
    int LineCount = 0;      // used rows, counted from row 1
    int DropDownId = 0;     // the sheet's in-cell list, 0 while none
    RowArray PhraseRows;    // read once, at the first activation
    double TaxRate = 0;     // this form's own, a fraction (0.05 for 5 %)

    // ---- Controls ----
    Sheet *fml明細 = nullptr;
    QPushButton *scmd輔助 = nullptr;
    QPushButton *scmd刪除 = nullptr;
    QTabWidget *tab明細 = nullptr;  // null without tabs

    int addTab(QWidget *page, const QString &caption);
    // The sheet column of a heading (0 when none).
    int columnOf(const QString &heading) const;

    // ---- Line operations ----
    // The sheet's lines 1..LineCount, each by table column (trimmed texts;
    // number columns as their cell text, for the store to read).
    QList<QVariantMap> sheetLines() const;
    // Fills the sheet from stored lines (by table column) and counts them.
    void showLines(const QList<QVariantMap> &lines);
    // Sum, tax and total into their boxes (or the form's own recompute).
    virtual void RecalcTotals();
    // The line tools on or off (sheet, 輔助, 明細刪除).
    void EnableLineTools(bool enabled);
    void DeleteLine();         // 明細刪除
    void PickForActiveCell();  // 輔助 (F9)
    // The active cell changed: the list hidden, the two buttons set by the cell.
    void LinesCellChanged();
    // Ends an edit in progress so its rules have run on every cell.
    void FinishCellEdit();
    void LoadPhraseRows();
    // Saves the shown document (as it stands on screen) as a new one under
    // the number and date: the save's checks first, then the copy, its
    // message, and the copy shown in 修改.
    void SaveCopy(const QString &number, const QString &date);

protected:
    // ---- Document store hooks (throw DbError) ----
    virtual std::optional<Document> readDocument(const QString &number) = 0;
    virtual QString saveDocument(const Document &doc, const SaveRequest &request) = 0;
    virtual QString copyDocument(const Document &doc, const QString &number, const QString &date)
    {
        Q_UNUSED(doc);
        Q_UNUSED(number);
        Q_UNUSED(date);
        return QString();
    }

    // The text a finished edit leaves in the cell; false refuses the edit and
    // the cell keeps what it held. The default applies the column's rules.
    virtual bool lineEditEnding(int row, int col, QString &text);
    // After an edit, pick or list choice was taken into a cell.
    virtual void lineChanged(int row, int col) { Q_UNUSED(row); Q_UNUSED(col); }

    std::optional<QVariantMap> storeRead(const QString &code) override;
    QString storeSave(const QVariantMap &values, const SaveRequest &request) override;

    void beforeNewRecord() override;
    void beforeShow() override;
    void afterShow(const QVariantMap &row) override;
    void beforeSave() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSheet();
    const LineColumn *columnAt(int col) const;
    bool sheetKey(int key, Qt::KeyboardModifiers modifiers);
    bool sheetChar(int row, int col, QChar ch);
    bool editStarting(int row, int col);
    bool editEnding(int row, int col, QString &text);
    void listChosen(int listId, int index);
    void cellTaken(int row, int col);
    void recomputeLineAmount(int row);
    void moveToNextCell();
    void setButtonLook(QPushButton *button, bool enabled);

    LineSheetSpec m_lines;
    QList<QVariantMap> m_readLines;  // the lines of the document being shown
    bool m_showing = false;
};
