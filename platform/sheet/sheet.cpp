/*
 * Puts a widget around a table view, its model and its delegate, and translates between the
 * 1-based cells of the callers and the 0-based indexes of Qt. Calls from the form check their
 * arguments, change the model and then report the changed block once, so the view redraws it.
 * Moves made by code run under m_quiet, so the selection handlers pass on only what the user did.
 * The user's keys, clicks and edits take the other direction: the report and edit methods at the
 * end ask the form's callbacks first, and an accepted edit ends in setTextRC. m_selection is kept
 * beside the view's own selection and is what the formatting and clearing calls act on.
 */
#include "platform/sheet/sheet.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "platform/sheet/sheet_parts.h"
#include "platform/text/big5.h"
#include "platform/ui/look.h"

namespace {

// Decides whether copyArrayToRange stores a value as a number. Only real number types count: the
// text "12" stays text, and a bool goes in through toString as "true".
bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

}  // namespace

using namespace sheetparts;

// The model and delegate must be set before the connections below, because setModel is what gives
// the view the selection model they attach to. A sheet has to start with a row and a column, since
// the last step makes cell (1, 1) active; setMaxRow may take the rows away later.
Sheet::Sheet(QWidget *parent, int maxRow, int maxCol) : QWidget(parent)
{
    if (maxRow < 1 || maxCol < 1)
        throw SheetError("Sheet: at least one row and one column");
    m_model = new SheetModel(this, maxRow, maxCol);
    m_view = new SheetView(this);
    m_delegate = new SheetDelegate(this);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_view->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_view->setFont(familyFont(QStringLiteral("新細明體"), 12));

    QHeaderView *rows = m_view->verticalHeader();
    // Lets code make rows only a pixel high; a header otherwise refuses sizes below the minimum
    // its style sets.
    rows->setMinimumSectionSize(1);
    // Fixed stops the user from dragging row borders, while resizeSection called by code still
    // works. Row heights therefore change only through this class and stay in step with
    // m_rowHeights.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(twipsToPixels(m_defaultRowHeight));
    m_rowHeights.assign(static_cast<size_t>(maxRow), m_defaultRowHeight);
    m_view->horizontalHeader()->setMinimumSectionSize(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // Focus given to the sheet goes to the grid, so a form can call setFocus on the sheet and the
    // keys reach the cells.
    setFocusProxy(m_view);

    QItemSelectionModel *sel = m_view->selectionModel();
    connect(sel, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                // An invalid index arrives when the current cell is cleared, as in setMaxRow(0);
                // there is no cell to report then.
                if (!m_quiet && current.isValid())
                    userMovedTo(current.row() + 1, current.column() + 1);
            });
    connect(sel, &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_quiet)
            userSelectionChanged();
    });
    // The drop-down list lies over cells, so whatever moves or resizes cells under it has to place
    // it again.
    auto place = [this] { placeDropDownWidget(); };
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, place);
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, place);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, place);
    connect(m_view->verticalHeader(), &QHeaderView::sectionResized, this, place);

    setActiveCell(1, 1);
}

// Defined here and not in the header because destroying m_list needs the full DropDown type, which
// the header only declares.
Sheet::~Sheet() = default;

QTableView *Sheet::view() const { return m_view; }

// ---- checks ----

void Sheet::checkCell(int row, int col) const
{
    if (row < 1 || row > maxRow() || col < 1 || col > maxCol())
        throw SheetError(QStringLiteral("Sheet: cell (%1, %2) is outside the sheet")
                             .arg(row)
                             .arg(col)
                             .toStdString());
}

// Checks both corners first, then their order. A single cell is a valid range; rows 5 to 4 are
// not, even though both exist.
void Sheet::checkRange(int row1, int col1, int row2, int col2) const
{
    checkCell(row1, col1);
    checkCell(row2, col2);
    if (row2 < row1 || col2 < col1)
        throw SheetError("Sheet: range ends before it starts");
}

// Looks at columns only, so column settings can be changed while the sheet has no rows; checkCell
// would throw there.
void Sheet::checkColumns(int col1, int col2) const
{
    if (col1 < 1 || col2 > maxCol() || col2 < col1)
        throw SheetError(
            QStringLiteral("Sheet: columns %1 to %2 are outside the sheet").arg(col1).arg(col2).toStdString());
}

// Throws for a wrong id and also for the right id before the list has been created.
void Sheet::checkList(int id) const
{
    if (!m_list || id != DropDown::kId)
        throw SheetError(QStringLiteral("Sheet: no drop-down list %1").arg(id).toStdString());
}

// ---- size ----

int Sheet::maxRow() const { return m_model->m_rowCount; }
int Sheet::maxCol() const { return m_model->m_colCount; }

// Grows or shrinks the sheet; the heights of rows that stay are kept. Dropping rows can make Qt
// move the current cell by itself, so the whole change runs quietly.
void Sheet::setMaxRow(int rows)
{
    if (rows < 0)
        throw SheetError("Sheet: a negative number of rows");
    const int old = maxRow();
    Quiet q(m_quiet);
    m_model->setRowCountTo(rows);
    m_rowHeights.resize(static_cast<size_t>(rows), m_defaultRowHeight);
    // New header sections take the header's own default size, which setDefaultRowHeight does not
    // touch and a whole-sheet setRowHeight replaces. Each new row is therefore sized from
    // m_rowHeights.
    for (int r = old + 1; r <= rows; ++r)
        applyRowHeight(r);
    if (rows == 0) {
        // No cell to be active or selected until rows come back.
        m_view->selectionModel()->clear();
        // With no rows, row2 = 1 lies beyond the row count of 0, which is how the formatting calls
        // and editClear notice that there is nothing to act on and throw.
        m_selection = {1, 1, 1, 1};
    } else if (row() > rows) {
        setActiveCell(rows, std::min(col(), maxCol()));
    }
}

void Sheet::setMaxCol(int cols)
{
    if (cols < 1)
        throw SheetError("Sheet: at least one column");
    Quiet q(m_quiet);
    m_model->setColCountTo(cols);
    // On a sheet without rows there is no current cell and col() answers 1, which is never above
    // cols, so setActiveCell is not reached and cannot throw.
    if (col() > cols)
        setActiveCell(row(), cols);
}

int Sheet::lastUsedRow() const { return m_model->lastUsedRow(); }

// ---- active cell and selection ----

int Sheet::row() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.row() + 1 : 1;
}

int Sheet::col() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.column() + 1 : 1;
}

// The one place where code moves the active cell or selection; callers check the numbers first.
// NoUpdate moves the current cell without touching the selection, which the next call replaces as
// a whole. m_selection is set by hand because the handler that would do it is silent while m_quiet
// is set.
void Sheet::selectInView(int row1, int col1, int row2, int col2)
{
    Quiet q(m_quiet);
    QItemSelectionModel *sel = m_view->selectionModel();
    const QModelIndex first = m_model->index(row1 - 1, col1 - 1);
    sel->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    sel->select(QItemSelection(first, m_model->index(row2 - 1, col2 - 1)),
                QItemSelectionModel::ClearAndSelect);
    m_selection = {row1, col1, row2, col2};
}

void Sheet::setActiveCell(int row, int col)
{
    checkCell(row, col);
    selectInView(row, col, row, col);
}

void Sheet::setSelection(int row1, int col1, int row2, int col2)
{
    checkRange(row1, col1, row2, col2);
    selectInView(row1, col1, row2, col2);
}

Sheet::Range Sheet::selection() const { return m_selection; }

void Sheet::userMovedTo(int row, int col)
{
    if (activeCellChanged)
        activeCellChanged(row, col);
}

// Copies the user's selection into m_selection as the smallest rectangle around all its parts. An
// empty selection becomes the active cell alone, so formatting calls still have a target.
void Sheet::userSelectionChanged()
{
    const QItemSelection sel = m_view->selectionModel()->selection();
    if (sel.isEmpty()) {
        m_selection = {row(), col(), row(), col()};
        return;
    }
    // Starts inside out so that the first part replaces all four limits. A part with 0-based top
    // 2, left 0, bottom 4 and right 3 gives rows 3 to 5 and columns 1 to 4.
    Range r{maxRow(), maxCol(), 1, 1};
    for (const QItemSelectionRange &part : sel) {
        r.row1 = std::min(r.row1, part.top() + 1);
        r.col1 = std::min(r.col1, part.left() + 1);
        r.row2 = std::max(r.row2, part.bottom() + 1);
        r.col2 = std::max(r.col2, part.right() + 1);
    }
    m_selection = r;
}

// ---- drawing ----

void Sheet::setRepaint(bool on)
{
    // The switch is not counted: after two calls with false, one call with true turns drawing on
    // again.
    if (on == m_repaint)
        return;
    m_repaint = on;
    if (on) {
        m_model->setQuiet(false);
        m_view->setUpdatesEnabled(true);
        placeDropDownWidget();
        m_view->viewport()->update();
    } else {
        m_view->setUpdatesEnabled(false);
        m_model->setQuiet(true);
    }
}

bool Sheet::isRepaintOn() const { return m_repaint; }

// ---- formats ----

namespace {
// Shared loop of the formatting calls: change edits a copy of each cell's format and gets the
// 1-based row and column with it. The model is told once, after the last cell.
template <typename Change>
void formatRange(SheetModel *model, const Sheet::Range &s, Change change)
{
    // m_selection can outlast the rows it named, for example after setMaxRow(0). Checking before
    // the loop means that no cell is changed when the call throws.
    if (s.row2 > model->m_rowCount)
        throw SheetError("Sheet: the selection is outside the sheet");
    for (int r = s.row1; r <= s.row2; ++r)
        for (int c = s.col1; c <= s.col2; ++c) {
            Cell &cell = model->cellRef(r - 1, c - 1);
            SheetCellFormat f = cell.format ? *cell.format : SheetCellFormat();
            change(f, r, c);
            // Formats are held as shared constant objects, so a changed one is stored as a new
            // object and never altered in place. One that ends up equal to the default is dropped,
            // and the cell counts as unformatted again.
            cell.format = f.isPlain() ? nullptr : std::make_shared<const SheetCellFormat>(f);
        }
    model->changed(s.row1 - 1, s.col1 - 1, s.row2 - 1, s.col2 - 1);
}
} // namespace

void Sheet::setPattern(int pattern, std::uint32_t foreground, std::uint32_t background)
{
    formatRange(m_model, m_selection, [&](SheetCellFormat &f, int, int) {
        f.pattern = pattern;
        f.patternFg = foreground;
        f.patternBg = background;
    });
}

void Sheet::setFont(const QString &name, double size, bool bold, bool italic, bool underline,
                    bool strikeOut, std::uint32_t colour, bool outline, bool shadow)
{
    formatRange(m_model, m_selection, [&](SheetCellFormat &f, int, int) {
        f.hasFont = true;
        f.fontName = name;
        f.fontSize = size;
        f.bold = bold;
        f.italic = italic;
        f.underline = underline;
        f.strikeOut = strikeOut;
        f.fontColour = colour;
        f.outline = outline;
        f.shadow = shadow;
    });
}

// Sets the edges of each cell first and the outline afterwards, so the outline wins on the rim of
// the range. With left 1 and outline 2 on columns 2 to 4, column 2 gets left style 2 and columns 3
// and 4 get 1. Outline NoChange keeps the edge styles on the rim too.
void Sheet::setBorder(int outline, int left, int right, int top, int bottom, int shade,
                      std::int64_t outlineColour, std::int64_t leftColour, std::int64_t rightColour,
                      std::int64_t topColour, std::int64_t bottomColour)
{
    // Style and colour are skipped separately, so one can change without the other. Colours come
    // as 64-bit numbers so that NoChange (-1) cannot be confused with any 32-bit colour.
    auto set = [](SheetEdge &e, int style, std::int64_t colour) {
        if (style != NoChange)
            e.style = style;
        if (colour != NoChange)
            e.colour = static_cast<std::uint32_t>(colour);
    };
    const Range s = m_selection;
    formatRange(m_model, s, [&](SheetCellFormat &f, int r, int c) {
        set(f.left, left, leftColour);
        set(f.right, right, rightColour);
        set(f.top, top, topColour);
        set(f.bottom, bottom, bottomColour);
        if (c == s.col1)
            set(f.left, outline, outlineColour);
        if (c == s.col2)
            set(f.right, outline, outlineColour);
        if (r == s.row1)
            set(f.top, outline, outlineColour);
        if (r == s.row2)
            set(f.bottom, outline, outlineColour);
        if (shade != NoChange)
            f.shade = shade != 0;
    });
}

SheetCellFormat Sheet::cellFormat(int row, int col) const
{
    const Cell *c = m_model->cell(row - 1, col - 1);
    return c && c->format ? *c->format : SheetCellFormat();
}

// ---- rows ----

void Sheet::setDefaultRowHeight(int twips)
{
    if (twips < 0)
        throw SheetError("Sheet: negative row height");
    m_defaultRowHeight = twips;
}

int Sheet::defaultRowHeight() const { return m_defaultRowHeight; }

// Brings one header section in line with m_rowHeights. An unchanged size is skipped because each
// real resize signals sectionResized, which places the drop-down list again.
void Sheet::applyRowHeight(int row)
{
    const int px = twipsToPixels(m_rowHeights[static_cast<size_t>(row - 1)]);
    QHeaderView *h = m_view->verticalHeader();
    if (h->sectionSize(row - 1) != px)
        h->resizeSection(row - 1, px);
}

// The default-height flag is taken for the callers' sake: every row here
// keeps the height it was given.
void Sheet::setRowHeight(int row1, int row2, int twips, bool /*isDefault*/)
{
    checkRange(row1, 1, row2, 1);
    if (twips < 0)
        throw SheetError("Sheet: negative row height");
    // The end of the fill is exclusive: rows 2 to 4 are entries 1 to 3, so it stops before entry
    // 4.
    std::fill(m_rowHeights.begin() + (row1 - 1), m_rowHeights.begin() + row2, twips);
    if (row1 == 1 && row2 == maxRow()) {
        // One call instead of one per row: it sizes every section.
        m_view->verticalHeader()->setDefaultSectionSize(twipsToPixels(twips));
        return;
    }
    for (int r = row1; r <= row2; ++r)
        applyRowHeight(r);
}

int Sheet::rowHeight(int row) const
{
    checkCell(row, 1);
    return m_rowHeights[static_cast<size_t>(row - 1)];
}

// ---- columns ----

void Sheet::setColWidth(int col1, int col2, int twips)
{
    checkColumns(col1, col2);
    for (int c = col1; c <= col2; ++c)
        m_view->horizontalHeader()->resizeSection(c - 1, twipsToPixels(twips));
}

// Widths are not stored in twips but read back from the header's pixels, so the answer can differ
// slightly from what setColWidth was given.
int Sheet::colWidth(int col) const
{
    checkColumns(col, col);
    return pixelsToTwips(m_view->horizontalHeader()->sectionSize(col - 1));
}

void Sheet::setColHidden(int col, bool hidden)
{
    checkColumns(col, col);
    m_view->setColumnHidden(col - 1, hidden);
    placeDropDownWidget();
}

bool Sheet::colHidden(int col) const
{
    checkColumns(col, col);
    return m_view->isColumnHidden(col - 1);
}

void Sheet::setColLocked(int col, bool locked)
{
    checkColumns(col, col);
    m_model->m_locked[col - 1] = locked;
}

bool Sheet::colLocked(int col) const
{
    checkColumns(col, col);
    return m_model->m_locked[col - 1];
}

void Sheet::setColumnHeading(int col, const QString &heading)
{
    checkColumns(col, col);
    m_model->m_headings[col - 1] = heading;
    m_model->headingsChanged();
}

// A shorter list leaves the headings of the remaining columns as they are. Too long a list throws
// before any heading is changed.
void Sheet::setColumnHeadings(const QStringList &headings)
{
    if (headings.size() > maxCol())
        throw SheetError("Sheet: more headings than columns");
    for (int c = 0; c < headings.size(); ++c)
        m_model->m_headings[c] = headings[c];
    m_model->headingsChanged();
}

QString Sheet::columnHeading(int col) const
{
    checkColumns(col, col);
    return m_model->m_headings[col - 1];
}

// The match is exact, and the leftmost column wins when two share a heading. Columns without a
// heading are never found, so searching for an empty text gives 0.
int Sheet::findColumn(const QString &heading) const
{
    for (int c = 0; c < maxCol(); ++c)
        if (!m_model->m_headings[c].isEmpty() && m_model->m_headings[c] == heading)
            return c + 1;
    return 0;
}

void Sheet::setColumnByteLimit(int col, int bytes)
{
    checkColumns(col, col);
    // Negative limits become 0, which commitEdit takes as no limit.
    m_model->m_byteLimit[col - 1] = std::max(0, bytes);
}

void Sheet::setColumnContinuesText(int col, bool continues)
{
    checkColumns(col, col);
    m_model->m_continues[col - 1] = continues;
}

void Sheet::setColumnUpperCase(int col, bool upper)
{
    checkColumns(col, col);
    m_model->m_upper[size_t(col - 1)] = upper;
}

bool Sheet::columnUpperCase(int col) const
{
    checkColumns(col, col);
    return m_model->m_upper[size_t(col - 1)];
}

void Sheet::setColumnLook(int col, SheetColumnLook look)
{
    checkColumns(col, col);
    m_model->m_looks[size_t(col - 1)] = std::move(look);
    // A look changes only how stored text is shown, so a redraw is enough and no cell is reported
    // as changed.
    m_view->viewport()->update();
}

const SheetColumnLook &Sheet::columnLook(int col) const
{
    checkColumns(col, col);
    return m_model->m_looks[size_t(col - 1)];
}

bool Sheet::columnContinuesText(int col) const
{
    checkColumns(col, col);
    return m_model->m_continues[col - 1];
}

int Sheet::columnByteLimit(int col) const
{
    checkColumns(col, col);
    return m_model->m_byteLimit[col - 1];
}

// ---- delete and clear ----

void Sheet::deleteRange(int row1, int col1, int row2, int col2, int shift)
{
    checkRange(row1, col1, row2, col2);
    if (shift != ShiftRows)
        throw SheetError(QStringLiteral("Sheet: unknown shift kind %1").arg(shift).toStdString());
    m_model->removeCellRows(row1 - 1, row2 - 1);
    m_rowHeights.erase(m_rowHeights.begin() + (row1 - 1), m_rowHeights.begin() + row2);
    m_rowHeights.resize(static_cast<size_t>(maxRow()), m_defaultRowHeight);
    // Everything from row1 down may now have a different height, so all those sections are
    // compared again.
    for (int r = row1; r <= maxRow(); ++r)
        applyRowHeight(r);
}

// Clears the selection by kind. An unknown kind or a selection beyond the last row throws before
// any cell is touched.
void Sheet::editClear(int kind)
{
    if (kind != ClearFormats && kind != ClearValues && kind != ClearAll)
        throw SheetError(QStringLiteral("Sheet: unknown clear kind %1").arg(kind).toStdString());
    const Range s = m_selection;
    if (s.row2 > maxRow())
        throw SheetError("Sheet: the selection is outside the sheet");
    const bool wholeRows = s.col1 == 1 && s.col2 == maxCol();
    for (int r = s.row1; r <= s.row2; ++r) {
        // Texts still waiting from fillRangeOnDemand go first when complete rows are emptied,
        // before the row itself is fetched, as nobody will need them.
        if (kind == ClearAll && wholeRows)
            m_model->dropWaiting(r - 1);
        std::vector<Cell> &row = m_model->rowRef(r - 1);
        if (row.empty())
            continue;
        if (kind == ClearAll && wholeRows) {
            // Swapping with a new vector also gives the memory back, which clear() would not do.
            // An empty vector stands for a row without cells, as the test above shows.
            std::vector<Cell>().swap(row);
            continue;
        }
        for (int c = s.col1; c <= s.col2; ++c) {
            // Reads as two separate questions: ClearFormats and ClearAll drop the format,
            // ClearValues and ClearAll drop the value.
            if (kind != ClearValues)
                row[c - 1].format.reset();
            if (kind != ClearFormats)
                row[c - 1].value = QVariant();
        }
    }
    m_model->changed(s.row1 - 1, s.col1 - 1, s.row2 - 1, s.col2 - 1);
}

// ---- cell contents ----

QString Sheet::text() const { return textRC(row(), col()); }

void Sheet::setText(const QString &text) { setTextRC(row(), col(), text); }

QString Sheet::textRC(int row, int col) const
{
    checkCell(row, col);
    const Cell *c = m_model->cell(row - 1, col - 1);
    // A cell that does not exist reads as an empty string that is not null, so isNull() is false
    // for it.
    return c ? c->text() : QString("");
}

void Sheet::setTextRC(int row, int col, const QString &text)
{
    checkCell(row, col);
    // Emptying a cell that does not exist changes nothing, so no cell is created and no change is
    // reported. Otherwise empty text is stored as an invalid QVariant, the same state that
    // editClear leaves.
    if (text.isEmpty() && !m_model->cell(row - 1, col - 1))
        return;
    m_model->cellRef(row - 1, col - 1).value = text.isEmpty() ? QVariant() : QVariant(text);
    m_model->changed(row - 1, col - 1, row - 1, col - 1);
}

// Reads a number out of a text cell too: " 12.5 " gives 12.5, while "12a" and "1,234" give 0. A 0
// therefore does not tell an empty cell or plain text from a real zero; isNumberRC or textRC can.
double Sheet::numberRC(int row, int col) const
{
    checkCell(row, col);
    const Cell *c = m_model->cell(row - 1, col - 1);
    if (!c || !c->hasContent())
        return 0;
    if (c->isNumber())
        return c->value.toDouble();
    bool ok = false;
    const double v = c->value.toString().trimmed().toDouble(&ok);
    return ok ? v : 0;
}

void Sheet::setNumberRC(int row, int col, double value)
{
    checkCell(row, col);
    m_model->cellRef(row - 1, col - 1).value = QVariant(value);
    m_model->changed(row - 1, col - 1, row - 1, col - 1);
}

bool Sheet::isNumberRC(int row, int col) const
{
    checkCell(row, col);
    const Cell *c = m_model->cell(row - 1, col - 1);
    return c && c->isNumber();
}

// ---- arrays ----

void Sheet::copyArrayToRange(int row1, int col1, int row2, int col2, const SheetArray &values)
{
    checkRange(row1, col1, row2, col2);
    // The smaller of range and array decides. Cells of the range that the array does not reach
    // keep their contents, and array values beyond the range are ignored.
    const int rows = std::min(row2 - row1 + 1, values.rowCount());
    const int cols = std::min(col2 - col1 + 1, values.colCount());
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            const QVariant &v = values(i, j);
            Cell &cell = m_model->cellRef(row1 - 1 + i, col1 - 1 + j);
            if (!v.isValid() || v.isNull())
                cell.value = QVariant();
            else if (isNumeric(v))
                cell.value = QVariant(v.toDouble());
            else {
                const QString t = v.toString();
                cell.value = t.isEmpty() ? QVariant() : QVariant(t);
            }
        }
    if (rows > 0 && cols > 0)
        m_model->changed(row1 - 1, col1 - 1, row1 - 2 + rows, col1 - 2 + cols);
}

// Hands the block to the model without calling texts here. The function may run much later, so
// whatever it captures must live as long as cells are still waiting. An empty block returns before
// the range check, as it has no last cell to check.
void Sheet::fillRangeOnDemand(int row1, int col1, int rows, int cols, std::function<QString(int, int)> texts)
{
    if (rows <= 0 || cols <= 0)
        return;
    checkRange(row1, col1, row1 + rows - 1, col1 + cols - 1);
    m_model->setWaiting(row1 - 1, rows, col1 - 1, cols, std::move(texts));
    m_model->changed(row1 - 1, col1 - 1, row1 + rows - 2, col1 + cols - 2);
}

SheetArray Sheet::copyRangeToArray(int row1, int col1, int row2, int col2) const
{
    checkRange(row1, col1, row2, col2);
    SheetArray a(row2 - row1 + 1, col2 - col1 + 1);
    for (int i = 0; i < a.rowCount(); ++i)
        for (int j = 0; j < a.colCount(); ++j) {
            const Cell *c = m_model->cell(row1 - 1 + i, col1 - 1 + j);
            // Cells without content leave their array element as it was constructed; a cell that
            // only has a format counts as such.
            if (c && c->hasContent())
                a(i, j) = c->isNumber() ? QVariant(c->value.toDouble()) : QVariant(c->text());
        }
    return a;
}

// ---- scrolling ----

int Sheet::topRow() const
{
    const int r = m_view->rowAt(0);
    return r < 0 ? 1 : r + 1;
}

void Sheet::setTopRow(int row)
{
    checkCell(row, 1);
    m_view->verticalScrollBar()->setValue(row - 1);
}

int Sheet::leftCol() const
{
    const int c = m_view->columnAt(0);
    return c < 0 ? 1 : c + 1;
}

// The scroll bar counts visible columns, so hidden ones to the left are left out. With column 2
// hidden, column 4 has columns 1 and 3 before it and the bar goes to 2.
void Sheet::setLeftCol(int col)
{
    checkColumns(col, col);
    // Per-item scrolling counts visible columns only.
    int visibleBefore = 0;
    for (int c = 0; c < col - 1; ++c)
        if (!m_view->isColumnHidden(c))
            ++visibleBefore;
    m_view->horizontalScrollBar()->setValue(visibleBefore);
}

// ---- the user's work ----

bool Sheet::reportKey(int key, Qt::KeyboardModifiers modifiers)
{
    return keyPressed && keyPressed(key, modifiers);
}

// Cell editors are line edits inside the viewport. Asking for visibility relative to the viewport
// skips hidden ones, yet still finds the open editor while the form itself is not shown.
QLineEdit *Sheet::openEditor() const
{
    for (QLineEdit *e : m_view->viewport()->findChildren<QLineEdit *>())
        if (e->isVisibleTo(m_view->viewport()))
            return e;
    return nullptr;
}

bool Sheet::isEditing() const { return m_view->editing() && openEditor(); }

// Sends the signals the delegate would send when the user ends an edit. commitData must come
// first, because the view takes the text from the editor and closeEditor gets rid of it. NoHint
// keeps the view from opening an editor on another cell.
void Sheet::finishEdit()
{
    if (!m_view->editing())
        return;
    if (QLineEdit *editor = openEditor()) {
        emit m_delegate->commitData(editor);
        emit m_delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// Closes without commitData, so the typed text never gets to commitEdit and none of the edit
// callbacks run.
void Sheet::cancelEdit()
{
    if (!m_view->editing())
        return;
    if (QLineEdit *editor = openEditor())
        emit m_delegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool Sheet::reportClick(int row, int col) { return cellClicked && cellClicked(row, col); }

// True lets the text through. Text that starts with a character that cannot be printed, such as a
// control key's, is not shown to the form. Otherwise each character is offered in turn, and the
// first refusal drops the whole text.
bool Sheet::reportChar(const QString &text)
{
    if (!charTyped || text.isEmpty() || !text.at(0).isPrint())
        return true;
    for (const QChar ch : text)
        if (!charTyped(row(), col(), ch))
            return false;
    return true;
}

bool Sheet::startEdit(int row, int col)
{
    return !editStarting || editStarting(row, col);
}

// Last stop of a user's edit. The byte limit comes before editEnding, so that handler sees the
// text already cut; its text parameter is a reference, and what it writes there is what gets
// stored. Leaving early at either question keeps the cell's old contents.
void Sheet::commitEdit(int row, int col, QString text)
{
    const int limit = columnByteLimit(col);
    if (limit > 0 && big5ByteCount(text) > limit) {
        if (byteLimitExceeded && !byteLimitExceeded(row, col, limit))
            return;
        // Cuts between whole characters: three Chinese characters take 6 bytes, so a limit of 5
        // leaves two of them, 4 bytes.
        text = cutToBig5Bytes(text, limit);
    }
    if (editEnding && !editEnding(row, col, text))
        return;
    // Typed digits are stored as text, not as a number; numberRC parses them when they are read.
    setTextRC(row, col, text);
}

