#pragma once
// The parts under a Sheet, shared by its sources only: the cells and their
// Qt model, the view, the cell editor's delegate and the drop-down list.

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

#include "platform/sheet/sheet.h"
#include "platform/text/big5.h"
#include "platform/ui/look.h"

namespace sheetparts {

inline const QStringList kFallbackFamilies = {QStringLiteral("AR PL UMing TW"),
                                              QStringLiteral("AR PL UMing TW MBE"),
                                              QStringLiteral("WenQuanYi Micro Hei")};

inline QFont familyFont(const QString &name, double points)
{
    QFont f;
    QStringList families{name};
    families += kFallbackFamilies;
    f.setFamilies(families);
    if (points > 0)
        f.setPointSizeF(points);
    return f;
}

inline QString columnLetters(int col)
{
    QString s;
    for (int n = col; n > 0; n = (n - 1) / 26)
        s.prepend(QChar('A' + (n - 1) % 26));
    return s;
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

}  // namespace sheetparts

using sheetparts::Cell;
using sheetparts::columnLetters;
using sheetparts::familyFont;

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
        // As on a combo box: Alt+Down opens the list over the cell.
        if (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier) && m_sheet->openDropDown()) {
            e->accept();
            return;
        }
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
    bool chosenByEnter = false;  // the open list's choice came with Enter
    bool offered = false;        // hidden, yet Alt+Down opens it (dropDownOffer)
};

namespace sheetparts {

// Moves made by code while one lives are not reported.
struct Quiet {
    explicit Quiet(int &counter) : m_counter(counter) { ++m_counter; }
    ~Quiet() { --m_counter; }
    int &m_counter;
};

}  // namespace sheetparts
