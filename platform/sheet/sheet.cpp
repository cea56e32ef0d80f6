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

#include "platform/text/big5.h"
#include "platform/ui/look.h"

namespace {

const QStringList kFallbackFamilies = {QStringLiteral("AR PL UMing TW"),
                                       QStringLiteral("AR PL UMing TW MBE"),
                                       QStringLiteral("WenQuanYi Micro Hei")};

QFont familyFont(const QString &name, double points)
{
    QFont f;
    QStringList families{name};
    families += kFallbackFamilies;
    f.setFamilies(families);
    if (points > 0)
        f.setPointSizeF(points);
    return f;
}

QString columnLetters(int col)
{
    QString s;
    for (int n = col; n > 0; n = (n - 1) / 26)
        s.prepend(QChar('A' + (n - 1) % 26));
    return s;
}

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

struct Cell {
    QVariant value;  // QString or double; invalid when empty
    std::shared_ptr<const SheetCellFormat> format;

    bool hasContent() const { return value.isValid(); }
    bool isNumber() const { return value.typeId() == QMetaType::Double; }
    QString text() const
    {
        if (!value.isValid())
            return QString("");
        return isNumber() ? sheetNumberText(value.toDouble()) : value.toString();
    }
};

} // namespace

// Cells live in rows that are allocated on first write, so a sheet of
// thousands of rows costs little until it is filled.
class SheetModel : public QAbstractTableModel {
public:
    SheetModel(QObject *parent, int rows, int cols)
        : QAbstractTableModel(parent), m_rowCount(rows), m_colCount(cols), m_cells(rows),
          m_headings(cols), m_locked(cols, false), m_byteLimit(cols, 0), m_continues(cols, false), m_upper(cols, false), m_looks(cols)
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_rowCount;
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_colCount;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const Cell *c = cell(index.row(), index.column());
        switch (role) {
        case Qt::DisplayRole: {
            // The cell keeps its text, which an edit starts from.
            const QString text = c ? c->text() : QString();
            const SheetColumnLook &look = m_looks[size_t(index.column())];
            if (look.shown && !text.trimmed().isEmpty())
                return look.shown(text);
            return text;
        }
        case Qt::EditRole:
            return c ? c->text() : QString();
        case Qt::TextAlignmentRole: {
            Qt::Alignment a = m_looks[size_t(index.column())].alignment & Qt::AlignHorizontal_Mask;
            if (!a)
                a = c && c->isNumber() ? Qt::AlignRight : Qt::AlignLeft;
            return int(a | Qt::AlignVCenter);
        }
        case Qt::BackgroundRole:
            if (c && c->format && c->format->pattern != 0)
                return QBrush(vbColor(c->format->patternFg));
            return {};
        case Qt::ForegroundRole:
            if (c && c->format && c->format->hasFont)
                return QBrush(vbColor(c->format->fontColour));
            return {};
        case Qt::FontRole:
            if (c && c->format && c->format->hasFont) {
                const SheetCellFormat &f = *c->format;
                QFont font = familyFont(f.fontName, f.fontSize);
                font.setBold(f.bold);
                font.setItalic(f.italic);
                font.setUnderline(f.underline);
                font.setStrikeOut(f.strikeOut);
                return font;
            }
            return {};
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (!m_locked[index.column()])
            f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Vertical)
            return section + 1;
        if (section < 0 || section >= m_colCount)
            return {};
        const QString &h = m_headings[section];
        return h.isEmpty() ? columnLetters(section + 1) : h;
    }

    // 0-based access. A row still waiting for its texts takes them first.
    const Cell *cell(int r, int c) const
    {
        if (r < 0 || r >= m_rowCount || c < 0 || c >= m_colCount)
            return nullptr;
        takeWaiting(r);
        const std::vector<Cell> &row = m_cells[r];
        return row.empty() ? nullptr : &row[c];
    }
    Cell &cellRef(int r, int c)
    {
        takeWaiting(r);
        std::vector<Cell> &row = m_cells[r];
        if (row.empty())
            row.resize(m_colCount);
        return row[c];
    }
    std::vector<Cell> &rowRef(int r)
    {
        takeWaiting(r);
        return m_cells[r];
    }

    // Rows r1.. take the texts of `texts` (columns c1.. on) when first read,
    // shown or changed, not now. What rows still wait for an earlier source
    // takes it now: one source waits at a time.
    void setWaiting(int r1, int rows, int c1, int cols, std::function<QString(int, int)> texts)
    {
        takeAllWaiting();
        m_waiting.assign(size_t(m_rowCount), -1);
        for (int i = 0; i < rows; ++i)
            m_waiting[size_t(r1 + i)] = i;
        m_waitingCount = rows;
        m_waitingCol = c1;
        m_waitingCols = cols;
        m_texts = std::move(texts);
        if (rows == 0)
            forgetSource();
    }
    // The row is emptied: what it waited for is not wanted any more.
    void dropWaiting(int r)
    {
        if (r < int(m_waiting.size()) && m_waiting[size_t(r)] >= 0) {
            m_waiting[size_t(r)] = -1;
            if (--m_waitingCount == 0)
                forgetSource();
        }
    }

    // Tells the view about changed cells, or remembers to tell it when
    // drawing is switched on again.
    void changed(int r1, int c1, int r2, int c2)
    {
        if (m_quiet) {
            m_pending = true;
            return;
        }
        emit dataChanged(index(r1, c1), index(r2, c2));
    }
    void headingsChanged()
    {
        if (m_quiet) {
            m_pending = true;
            return;
        }
        emit headerDataChanged(Qt::Horizontal, 0, m_colCount - 1);
    }
    void setQuiet(bool quiet)
    {
        m_quiet = quiet;
        if (!quiet && m_pending) {
            m_pending = false;
            emit dataChanged(index(0, 0), index(m_rowCount - 1, m_colCount - 1));
            emit headerDataChanged(Qt::Horizontal, 0, m_colCount - 1);
        }
    }

    void setRowCountTo(int rows)
    {
        if (rows > m_rowCount) {
            beginInsertRows({}, m_rowCount, rows - 1);
            m_cells.resize(rows);
            if (!m_waiting.empty())
                m_waiting.resize(size_t(rows), -1);
            m_rowCount = rows;
            endInsertRows();
        } else if (rows < m_rowCount) {
            beginRemoveRows({}, rows, m_rowCount - 1);
            for (int r = rows; r < m_rowCount; ++r)
                dropWaiting(r);
            m_cells.resize(rows);
            if (!m_waiting.empty())
                m_waiting.resize(size_t(rows), -1);
            m_rowCount = rows;
            endRemoveRows();
        }
    }
    void setColCountTo(int cols)
    {
        if (cols == m_colCount)
            return;
        if (cols > m_colCount)
            beginInsertColumns({}, m_colCount, cols - 1);
        else
            beginRemoveColumns({}, cols, m_colCount - 1);
        for (auto &row : m_cells)
            if (!row.empty())
                row.resize(cols);
        m_headings.resize(cols);
        m_locked.resize(cols, false);
        m_byteLimit.resize(cols, 0);
        m_continues.resize(cols, false);
        m_upper.resize(cols, false);
        m_looks.resize(cols);
        const bool grew = cols > m_colCount;
        m_colCount = cols;
        if (grew)
            endInsertColumns();
        else
            endRemoveColumns();
    }

    // Removes rows r1..r2 (0-based); the rows below move up and empty rows
    // fill the bottom.
    void removeCellRows(int r1, int r2)
    {
        for (int r = r1; r <= r2; ++r)
            dropWaiting(r);
        m_cells.erase(m_cells.begin() + r1, m_cells.begin() + r2 + 1);
        m_cells.resize(m_rowCount);
        if (!m_waiting.empty()) {
            m_waiting.erase(m_waiting.begin() + r1, m_waiting.begin() + r2 + 1);
            m_waiting.resize(size_t(m_rowCount), -1);
        }
        changed(r1, 0, m_rowCount - 1, m_colCount - 1);
    }

    int lastUsedRow() const
    {
        for (int r = m_rowCount - 1; r >= 0; --r) {
            takeWaiting(r);
            for (const Cell &c : m_cells[r])
                if (c.hasContent())
                    return r + 1;
        }
        return 0;
    }

    int m_rowCount;
    int m_colCount;
    mutable std::vector<std::vector<Cell>> m_cells;
    std::vector<QString> m_headings;
    std::vector<bool> m_locked;
    std::vector<int> m_byteLimit;
    std::vector<bool> m_continues;
    std::vector<bool> m_upper;
    std::vector<SheetColumnLook> m_looks;

private:
    // Cells of a row are made from the waiting source as setTextRC makes
    // them: an empty text leaves the cell empty; formats stay.
    void takeWaiting(int r) const
    {
        if (m_waitingCount == 0 || r >= int(m_waiting.size()))
            return;
        const int from = m_waiting[size_t(r)];
        if (from < 0)
            return;
        std::vector<Cell> &row = m_cells[r];
        if (row.empty())
            row.resize(m_colCount);
        for (int j = 0; j < m_waitingCols && m_waitingCol + j < m_colCount; ++j) {
            const QString text = m_texts(from, j);
            row[size_t(m_waitingCol + j)].value = text.isEmpty() ? QVariant() : QVariant(text);
        }
        m_waiting[size_t(r)] = -1;
        if (--m_waitingCount == 0)
            forgetSource();
    }
    void takeAllWaiting() const
    {
        for (int r = 0; m_waitingCount > 0 && r < int(m_waiting.size()); ++r)
            takeWaiting(r);
    }
    void forgetSource() const
    {
        m_texts = nullptr;
        std::vector<int>().swap(m_waiting);
        m_waitingCount = 0;
    }

    bool m_quiet = false;
    bool m_pending = false;
    // Rows that take their texts when first touched: per row, the source
    // row (-1 none); empty when nothing waits.
    mutable std::vector<int> m_waiting;
    mutable int m_waitingCount = 0;
    int m_waitingCol = 0;
    int m_waitingCols = 0;
    mutable std::function<QString(int, int)> m_texts;
};

class SheetView : public QTableView {
public:
    explicit SheetView(Sheet *sheet) : QTableView(sheet), m_sheet(sheet) {}
    bool editing() const { return state() == EditingState; }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (!m_sheet->reportChar(e->text())) {
            e->accept();
            return;
        }
        if (m_sheet->reportKey(e->key(), e->modifiers())) {
            e->accept();
            return;
        }
        QTableView::keyPressEvent(e);
    }

    // Text committed by an input method (Chinese) starts an edit as a typed
    // key does, but Qt opens the editor without handing it the text.
    void inputMethodEvent(QInputMethodEvent *e) override
    {
        if (state() == EditingState || e->commitString().isEmpty()) {
            QTableView::inputMethodEvent(e);
            return;
        }
        QTableView::inputMethodEvent(e);
        if (state() != EditingState)
            return;
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!editor || editor->parentWidget() != viewport())
            editor = openEditor();
        if (editor && editor->text() != e->commitString()) {
            QInputMethodEvent commit;
            commit.setCommitString(e->commitString());
            QCoreApplication::sendEvent(editor, &commit);
        }
        e->accept();
    }

    // A press on a cell makes it the active one, then the form hears of it.
    void mousePressEvent(QMouseEvent *e) override
    {
        const QModelIndex at = indexAt(e->position().toPoint());
        QTableView::mousePressEvent(e);
        if (at.isValid())
            m_sheet->reportClick(at.row() + 1, at.column() + 1);
    }

private:
    QLineEdit *openEditor() const { return m_sheet->openEditor(); }

    Sheet *m_sheet;
};

class SheetDelegate : public QStyledItemDelegate {
public:
    explicit SheetDelegate(Sheet *sheet) : QStyledItemDelegate(sheet), m_sheet(sheet) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        if (!m_sheet->startEdit(index.row() + 1, index.column() + 1))
            return nullptr;
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setFont(option.font);
        editor->setProperty("sheetFreshEditor", true);
        editor->setProperty("sheetContinues", m_sheet->columnContinuesText(index.column() + 1));
        if (m_sheet->columnUpperCase(index.column() + 1))
            QObject::connect(editor, &QLineEdit::textEdited, editor, [editor](const QString &text) {
                const int at = editor->cursorPosition();
                editor->setText(text.toUpper());
                editor->setCursorPosition(at);
            });
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *le = qobject_cast<QLineEdit *>(editor))
            le->setText(index.data(Qt::EditRole).toString());
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        if (auto *le = qobject_cast<QLineEdit *>(editor))
            m_sheet->commitEdit(index.row() + 1, index.column() + 1, le->text());
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const SheetCellFormat f = m_sheet->cellFormat(index.row() + 1, index.column() + 1);
        const QRect r = option.rect;
        auto edge = [&](const SheetEdge &e, QPoint a, QPoint b) {
            if (e.style <= 0)
                return;
            painter->save();
            painter->setPen(QPen(vbColor(e.colour), e.style == 2 || e.style == 5 ? 2 : 1));
            painter->drawLine(a, b);
            painter->restore();
        };
        edge(f.left, r.topLeft(), r.bottomLeft());
        edge(f.right, r.topRight(), r.bottomRight());
        edge(f.top, r.topLeft(), r.topRight());
        edge(f.bottom, r.bottomLeft(), r.bottomRight());
    }

protected:
    // Enter in an open editor: the edit is taken first, then the form hears
    // the key. F9 goes to the form before the editor sees it.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut)
            return leaveEditor(object, event);
        if (event->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(event);
            if (ke->key() == Qt::Key_F9 && m_sheet->reportKey(ke->key(), ke->modifiers()))
                return true;
            // The view selects the whole text of a new editor, so the typed
            // key would replace it; a continuing column types after it.
            if (auto *le = qobject_cast<QLineEdit *>(object); le && le->property("sheetFreshEditor").toBool()) {
                le->setProperty("sheetFreshEditor", false);
                if (le->property("sheetContinues").toBool()) {
                    le->deselect();
                    le->end(false);
                }
            }
            if (!m_sheet->reportChar(ke->text()))
                return true;
            // Qt would take the edit later through the event loop; the form
            // must see the new text when it hears Enter.
            auto *editor = qobject_cast<QWidget *>(object);
            if (editor && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
                const int key = ke->key();
                const Qt::KeyboardModifiers mods = ke->modifiers();
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_sheet->reportKey(key, mods);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // The focus went from an open editor to another control (a click on a
    // header box): the edit is taken as the user's, and the focus stays on
    // that control even when the edit's handlers gave it back to the sheet,
    // so that what is typed next never lands in a cell.
    bool leaveEditor(QObject *object, QEvent *event)
    {
        QPointer<QWidget> away = QApplication::focusWidget();
        const bool leaving = away && away != m_sheet && !m_sheet->isAncestorOf(away)
                             && away->window() == m_sheet->window();
        const bool handled = QStyledItemDelegate::eventFilter(object, event);
        if (leaving && away && QApplication::focusWidget() != away && away->isVisible() && away->isEnabled())
            away->setFocus(Qt::OtherFocusReason);
        return handled;
    }

    Sheet *m_sheet;
};

struct Sheet::DropDown {
    static constexpr int kId = 1;
    QString name;
    QComboBox *combo = nullptr;
    Placement at;
};

namespace {
struct Quiet {
    explicit Quiet(int &counter) : m_counter(counter) { ++m_counter; }
    ~Quiet() { --m_counter; }
    int &m_counter;
};
} // namespace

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
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(twipsToPixels(m_defaultRowHeight));
    m_rowHeights.assign(static_cast<size_t>(maxRow), m_defaultRowHeight);
    m_view->horizontalHeader()->setMinimumSectionSize(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);

    QItemSelectionModel *sel = m_view->selectionModel();
    connect(sel, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                if (!m_quiet && current.isValid())
                    userMovedTo(current.row() + 1, current.column() + 1);
            });
    connect(sel, &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_quiet)
            userSelectionChanged();
    });
    auto place = [this] { placeDropDownWidget(); };
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, place);
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, place);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, place);
    connect(m_view->verticalHeader(), &QHeaderView::sectionResized, this, place);

    setActiveCell(1, 1);
}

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

void Sheet::checkRange(int row1, int col1, int row2, int col2) const
{
    checkCell(row1, col1);
    checkCell(row2, col2);
    if (row2 < row1 || col2 < col1)
        throw SheetError("Sheet: range ends before it starts");
}

void Sheet::checkList(int id) const
{
    if (!m_list || id != DropDown::kId)
        throw SheetError(QStringLiteral("Sheet: no drop-down list %1").arg(id).toStdString());
}

// ---- size ----

int Sheet::maxRow() const { return m_model->m_rowCount; }
int Sheet::maxCol() const { return m_model->m_colCount; }

void Sheet::setMaxRow(int rows)
{
    if (rows < 1)
        throw SheetError("Sheet: at least one row");
    const int old = maxRow();
    Quiet q(m_quiet);
    m_model->setRowCountTo(rows);
    m_rowHeights.resize(static_cast<size_t>(rows), m_defaultRowHeight);
    for (int r = old + 1; r <= rows; ++r)
        applyRowHeight(r);
    if (row() > rows)
        setActiveCell(rows, std::min(col(), maxCol()));
}

void Sheet::setMaxCol(int cols)
{
    if (cols < 1)
        throw SheetError("Sheet: at least one column");
    Quiet q(m_quiet);
    m_model->setColCountTo(cols);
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

void Sheet::userSelectionChanged()
{
    const QItemSelection sel = m_view->selectionModel()->selection();
    if (sel.isEmpty()) {
        m_selection = {row(), col(), row(), col()};
        return;
    }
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
template <typename Change>
void formatRange(SheetModel *model, const Sheet::Range &s, Change change)
{
    for (int r = s.row1; r <= s.row2; ++r)
        for (int c = s.col1; c <= s.col2; ++c) {
            Cell &cell = model->cellRef(r - 1, c - 1);
            SheetCellFormat f = cell.format ? *cell.format : SheetCellFormat();
            change(f, r, c);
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

void Sheet::setBorder(int outline, int left, int right, int top, int bottom, int shade,
                      std::int64_t outlineColour, std::int64_t leftColour, std::int64_t rightColour,
                      std::int64_t topColour, std::int64_t bottomColour)
{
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
    checkRange(1, col1, 1, col2);
    for (int c = col1; c <= col2; ++c)
        m_view->horizontalHeader()->resizeSection(c - 1, twipsToPixels(twips));
}

int Sheet::colWidth(int col) const
{
    checkCell(1, col);
    return pixelsToTwips(m_view->horizontalHeader()->sectionSize(col - 1));
}

void Sheet::setColHidden(int col, bool hidden)
{
    checkCell(1, col);
    m_view->setColumnHidden(col - 1, hidden);
    placeDropDownWidget();
}

bool Sheet::colHidden(int col) const
{
    checkCell(1, col);
    return m_view->isColumnHidden(col - 1);
}

void Sheet::setColLocked(int col, bool locked)
{
    checkCell(1, col);
    m_model->m_locked[col - 1] = locked;
}

bool Sheet::colLocked(int col) const
{
    checkCell(1, col);
    return m_model->m_locked[col - 1];
}

void Sheet::setColumnHeading(int col, const QString &heading)
{
    checkCell(1, col);
    m_model->m_headings[col - 1] = heading;
    m_model->headingsChanged();
}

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
    checkCell(1, col);
    return m_model->m_headings[col - 1];
}

int Sheet::findColumn(const QString &heading) const
{
    for (int c = 0; c < maxCol(); ++c)
        if (!m_model->m_headings[c].isEmpty() && m_model->m_headings[c] == heading)
            return c + 1;
    return 0;
}

void Sheet::setColumnByteLimit(int col, int bytes)
{
    checkCell(1, col);
    m_model->m_byteLimit[col - 1] = std::max(0, bytes);
}

void Sheet::setColumnContinuesText(int col, bool continues)
{
    checkCell(1, col);
    m_model->m_continues[col - 1] = continues;
}

void Sheet::setColumnUpperCase(int col, bool upper)
{
    checkCell(1, col);
    m_model->m_upper[size_t(col - 1)] = upper;
}

bool Sheet::columnUpperCase(int col) const
{
    checkCell(1, col);
    return m_model->m_upper[size_t(col - 1)];
}

void Sheet::setColumnLook(int col, SheetColumnLook look)
{
    checkCell(1, col);
    m_model->m_looks[size_t(col - 1)] = std::move(look);
    m_view->viewport()->update();
}

const SheetColumnLook &Sheet::columnLook(int col) const
{
    checkCell(1, col);
    return m_model->m_looks[size_t(col - 1)];
}

bool Sheet::columnContinuesText(int col) const
{
    checkCell(1, col);
    return m_model->m_continues[col - 1];
}

int Sheet::columnByteLimit(int col) const
{
    checkCell(1, col);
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
    for (int r = row1; r <= maxRow(); ++r)
        applyRowHeight(r);
}

void Sheet::editClear(int kind)
{
    if (kind != ClearFormats && kind != ClearValues && kind != ClearAll)
        throw SheetError(QStringLiteral("Sheet: unknown clear kind %1").arg(kind).toStdString());
    const Range s = m_selection;
    const bool wholeRows = s.col1 == 1 && s.col2 == maxCol();
    for (int r = s.row1; r <= s.row2; ++r) {
        if (kind == ClearAll && wholeRows)
            m_model->dropWaiting(r - 1);
        std::vector<Cell> &row = m_model->rowRef(r - 1);
        if (row.empty())
            continue;
        if (kind == ClearAll && wholeRows) {
            std::vector<Cell>().swap(row);
            continue;
        }
        for (int c = s.col1; c <= s.col2; ++c) {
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
    return c ? c->text() : QString("");
}

void Sheet::setTextRC(int row, int col, const QString &text)
{
    checkCell(row, col);
    if (text.isEmpty() && !m_model->cell(row - 1, col - 1))
        return;
    m_model->cellRef(row - 1, col - 1).value = text.isEmpty() ? QVariant() : QVariant(text);
    m_model->changed(row - 1, col - 1, row - 1, col - 1);
}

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

void Sheet::setLeftCol(int col)
{
    checkCell(1, col);
    // Per-item scrolling counts visible columns only.
    int visibleBefore = 0;
    for (int c = 0; c < col - 1; ++c)
        if (!m_view->isColumnHidden(c))
            ++visibleBefore;
    m_view->horizontalScrollBar()->setValue(visibleBefore);
}

// ---- drop-down list ----

int Sheet::dropDownCreate()
{
    if (!m_list) {
        m_list = std::make_unique<DropDown>();
        auto *combo = new QComboBox(m_view->viewport());
        combo->setFont(m_view->font());
        combo->hide();
        connect(combo, &QComboBox::activated, this, [this](int index) {
            if (dropDownChosen)
                dropDownChosen(DropDown::kId, index);
        });
        m_list->combo = combo;
    }
    m_list->name.clear();
    m_list->combo->clear();
    m_list->combo->hide();
    m_list->at = {};
    return DropDown::kId;
}

int Sheet::dropDownFind(const QString &name) const
{
    return m_list && !name.isEmpty() && m_list->name == name ? DropDown::kId : 0;
}

void Sheet::dropDownSetName(int id, const QString &name)
{
    checkList(id);
    m_list->name = name;
}

int Sheet::dropDownItemCount(int id) const
{
    checkList(id);
    return m_list->combo->count();
}

void Sheet::dropDownAddItem(int id, const QString &text)
{
    checkList(id);
    m_list->combo->addItem(text);
}

void Sheet::dropDownDeleteItem(int id, int index)
{
    checkList(id);
    if (index < 0 || index >= m_list->combo->count())
        throw SheetError("Sheet: no such drop-down item");
    m_list->combo->removeItem(index);
}

QString Sheet::dropDownItemText(int id, int index) const
{
    checkList(id);
    if (index < 0 || index >= m_list->combo->count())
        throw SheetError("Sheet: no such drop-down item");
    return m_list->combo->itemText(index);
}

void Sheet::dropDownSelect(int id, int index)
{
    checkList(id);
    if (index < -1 || index >= m_list->combo->count())
        throw SheetError("Sheet: no such drop-down item");
    m_list->combo->setCurrentIndex(index);
}

int Sheet::dropDownSelected(int id) const
{
    checkList(id);
    return m_list->combo->currentIndex();
}

void Sheet::dropDownPlace(int id, double x1, double y1, double x2, double y2)
{
    checkList(id);
    m_list->at = {x1, y1, x2, y2};
    placeDropDownWidget();
}

Sheet::Placement Sheet::dropDownPlacement(int id) const
{
    checkList(id);
    return m_list->at;
}

void Sheet::dropDownSetVisible(int id, bool visible)
{
    checkList(id);
    if (visible) {
        placeDropDownWidget();
        m_list->combo->show();
        m_list->combo->raise();
    } else {
        m_list->combo->hide();
    }
}

bool Sheet::dropDownVisible(int id) const
{
    checkList(id);
    return m_list->combo->isVisibleTo(m_view->viewport());
}

QComboBox *Sheet::dropDownWidget() const { return m_list ? m_list->combo : nullptr; }

// Viewport x of a position in column units (column c spans c - 1 to c).
double Sheet::columnEdge(double units) const
{
    const QHeaderView *h = m_view->horizontalHeader();
    const int k = std::clamp(static_cast<int>(std::floor(units)), 0, maxCol());
    double x = -h->offset();
    for (int c = 0; c < k; ++c)
        if (!h->isSectionHidden(c))
            x += h->sectionSize(c);
    if (k < maxCol() && !h->isSectionHidden(k))
        x += (units - k) * h->sectionSize(k);
    return x;
}

double Sheet::rowEdge(double units) const
{
    const QHeaderView *h = m_view->verticalHeader();
    const int k = std::clamp(static_cast<int>(std::floor(units)), 0, maxRow());
    double y = (k < maxRow() ? h->sectionPosition(k) : h->length()) - h->offset();
    if (k < maxRow())
        y += (units - k) * h->sectionSize(k);
    return y;
}

void Sheet::placeDropDownWidget()
{
    if (!m_list || !m_repaint)
        return;
    const Placement &p = m_list->at;
    const double left = columnEdge(p.x1);
    const double right = columnEdge(p.x2);
    const double top = rowEdge(p.y1);
    const double bottom = rowEdge(std::floor(p.y1) + 1);
    m_list->combo->setGeometry(qRound(left), qRound(top), std::max(1, qRound(right - left)),
                               std::max(1, qRound(bottom - top)));
    m_list->combo->setMaxVisibleItems(std::max(1, static_cast<int>(p.y2 - p.y1) - 1));
}

// ---- the user's work ----

bool Sheet::reportKey(int key, Qt::KeyboardModifiers modifiers)
{
    return keyPressed && keyPressed(key, modifiers);
}

QLineEdit *Sheet::openEditor() const
{
    for (QLineEdit *e : m_view->viewport()->findChildren<QLineEdit *>())
        if (e->isVisibleTo(m_view->viewport()))
            return e;
    return nullptr;
}

bool Sheet::isEditing() const { return m_view->editing() && openEditor(); }

void Sheet::finishEdit()
{
    if (!m_view->editing())
        return;
    if (QLineEdit *editor = openEditor()) {
        emit m_delegate->commitData(editor);
        emit m_delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void Sheet::cancelEdit()
{
    if (!m_view->editing())
        return;
    if (QLineEdit *editor = openEditor())
        emit m_delegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool Sheet::reportClick(int row, int col) { return cellClicked && cellClicked(row, col); }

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

void Sheet::commitEdit(int row, int col, QString text)
{
    const int limit = columnByteLimit(col);
    if (limit > 0 && big5ByteCount(text) > limit) {
        if (byteLimitExceeded && !byteLimitExceeded(row, col, limit))
            return;
        text = cutToBig5Bytes(text, limit);
    }
    if (editEnding && !editEnding(row, col, text))
        return;
    setTextRC(row, col, text);
}

