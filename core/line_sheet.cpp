#include "core/line_sheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

#include "core/form_keys.h"
#include "core/grid_helpers.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/sheet/sheet.h"
#include "platform/sheet/sheet_array.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"

namespace {

// A sheet column's width in twips per character of its written width.
constexpr int kTwipsPerChar = 120;

bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

}  // namespace

SheetColumnLook lineColumnLook(const LineColumn &c)
{
    SheetColumnLook look;
    look.alignment = c.alignment ? c.alignment
                     : c.kind == LineColumn::Number || c.kind == LineColumn::Whole ? Qt::AlignRight
                                                                                     : Qt::AlignLeft;
    if (!c.format.isEmpty())
        look.shown = [mask = c.format](const QString &text) { return vb::Format(vb::Trim(text), mask); };
    return look;
}

LineSheet::LineSheet(LineSheetSpec definition, QWidget *page) : QObject(page), m_spec(std::move(definition))
{
    auto *h = new QHBoxLayout(page);
    h->setContentsMargins(0, 0, 0, 0);

    const int cols = int(m_spec.columns.size());
    sheet = new Sheet(page, m_spec.rows, std::max(1, cols));
    sheet->setObjectName(m_spec.sheetName);
    sheet->setRepaint(false);
    int widthTwips = 0;
    for (int c = 1; c <= cols; ++c) {
        const LineColumn &lc = m_spec.columns[c - 1];
        sheet->setColumnHeading(c, lc.heading);
        sheet->setColWidth(c, c, int(lc.widthChars * kTwipsPerChar));
        sheet->setColHidden(c, lc.hidden);
        sheet->setColumnContinuesText(c, lc.continuesText);
        sheet->setColumnUpperCase(c, lc.upperCase);
        sheet->setColumnLook(c, lineColumnLook(lc));
        if (!lc.hidden)
            widthTwips += int(lc.widthChars * kTwipsPerChar);
    }
    SetGridRowHeight(m_spec.rowHeightTwips, *sheet);
    ClearGrid(*sheet);
    sheet->setRepaint(true);
    // Room for every visible column and a page of lines, so the form opens
    // at a size where the lines can be worked on.
    sheet->setMinimumSize(twipsToPixels(widthTwips) + 60,
                          twipsToPixels(m_spec.rowHeightTwips * m_spec.visibleRows) + 50);
    h->addWidget(sheet, 1);
    ExcludeFromEnterAsTab(sheet);

    auto *tools = new QVBoxLayout;
    helpButton = new QPushButton(QStringLiteral("輔助(F9)"), page);
    helpButton->setObjectName(QStringLiteral("scmd輔助"));
    deleteButton = new QPushButton(QStringLiteral("明細刪除"), page);
    deleteButton->setObjectName(QStringLiteral("scmd刪除"));
    tools->addWidget(helpButton);
    tools->addWidget(deleteButton);
    tools->addStretch(1);
    h->addLayout(tools);
    connect(helpButton, &QPushButton::clicked, this, [this] { PickForActiveCell(); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { DeleteLine(); });

    // No typing below a blank row, nor in a column the user does not edit.
    sheet->editStarting = [this](int r, int c) {
        const LineColumn *lc = columnAt(c);
        if (m_spec.linesFromSourceOnly && r > LineCount)
            return false;
        return PrevRowHasData(*sheet) && (!lc || lc->typable());
    };
    sheet->editEnding = [this](int r, int c, QString &t) { return editEnding(r, c, t); };
    sheet->cellClicked = [this](int r, int c) { return cellClicked(r, c); };
    sheet->activeCellChanged = [this](int, int) { CellChanged(); };
    sheet->keyPressed = [this](int key, Qt::KeyboardModifiers) { return sheetKey(key); };
    sheet->charTyped = [this](int, int, QChar ch) { return sheetChar(ch); };
    sheet->dropDownChosen = [this](int id, int index) { listChosen(id, index); };
}

int LineSheet::columnOf(const QString &heading) const { return heading.isEmpty() ? 0 : sheet->findColumn(heading); }

const LineColumn *LineSheet::columnAt(int col) const
{
    if (col < 1 || col > int(m_spec.columns.size()))
        return nullptr;
    return &m_spec.columns[col - 1];
}

// ---- Lines in and out -----------------------------------------------------------------

QList<QVariantMap> LineSheet::lines() const
{
    QList<QVariantMap> out;
    for (int r = 1; r <= LineCount; ++r) {
        QVariantMap line;
        for (int c = 1; c <= int(m_spec.columns.size()); ++c)
            line.insert(m_spec.columns[c - 1].tableColumn(), vb::Trim(sheet->textRC(r, c)));
        if (!m_spec.rowKeyColumn.isEmpty())
            line.insert(m_spec.rowKeyColumn, rowKey(r));
        out.append(line);
    }
    return out;
}

namespace {

// A stored value as its column shows it.
QString cellText(const LineColumn &lc, const QVariant &v)
{
    if (v.isNull())
        return QString();
    return lc.kind == LineColumn::Number || lc.kind == LineColumn::Whole ? vb::NumberText(v.toDouble())
                                                                          : vb::Trim(v.toString());
}

// How a filled candidate's value goes into its column: as cellText shows
// it, a text cut to the column's byte limit without a message.
struct FilledColumn {
    explicit FilledColumn(const LineColumn &lc)
        : number(lc.kind == LineColumn::Number || lc.kind == LineColumn::Whole), limit(number ? 0 : lc.limit)
    {
    }
    QString text(const QVariant &v) const
    {
        if (v.isNull())
            return QString();
        if (number)
            return vb::NumberText(v.toDouble());
        const QString t = vb::Trim(v.toString());
        // No character takes more than two bytes: a short text is never
        // cut, and its bytes need not be counted.
        return limit > 0 && t.size() * 2 > limit ? TruncateToBytes(t, limit) : t;
    }
    bool number;
    int limit;
};

}  // namespace

void LineSheet::show(const QList<QVariantMap> &lines)
{
    sheet->setRepaint(false);
    for (int i = 0; i < lines.size(); ++i)
        for (int c = 1; c <= int(m_spec.columns.size()); ++c) {
            const LineColumn &lc = m_spec.columns[c - 1];
            sheet->setTextRC(i + 1, c, cellText(lc, lines[i].value(lc.tableColumn())));
        }
    sheet->setRepaint(true);
    LineCount = int(lines.size());
    m_rowKeys.assign(size_t(LineCount) + 1, QVariant());
    if (!m_spec.rowKeyColumn.isEmpty())
        for (int i = 0; i < lines.size(); ++i)
            m_rowKeys[size_t(i) + 1] = lines[i].value(m_spec.rowKeyColumn);
    EnableWhenPastRow(LineCount, *sheet, *deleteButton);
}

void LineSheet::fillRows(const RowArray &rows)
{
    clear();
    const int records = rows.columns.isEmpty() && rows.holdsNoRows() ? 0 : rows.rowCount();
    const int fields = std::min(rows.columnCount(), int(m_spec.columns.size()));
    if (records > 0 && fields > 0) {
        if (records >= sheet->maxRow())
            sheet->setMaxRow(records + 1);  // and a blank row to add one more
        // One copy into the sheet rather than a cell at a time.
        SheetArray block(records, fields);
        for (int f = 0; f < fields; ++f) {
            const FilledColumn column(m_spec.columns[size_t(f)]);
            for (int r = 0; r < records; ++r)
                block(r, f) = column.text(rows(f, r));
        }
        sheet->copyArrayToRange(1, 1, records, fields, block);
    }
    LineCount = records;
    m_rowKeys.assign(size_t(LineCount) + 1, QVariant());
    EnableWhenPastRow(LineCount, *sheet, *deleteButton);
}

void LineSheet::fillRows(CellRows rows)
{
    clear();
    const int records = rows.rowCount();
    const int fields = std::min(rows.columnCount(), int(m_spec.columns.size()));
    if (records > 0 && fields > 0) {
        if (records >= sheet->maxRow())
            sheet->setMaxRow(records + 1);  // and a blank row to add one more
        // A cell's text is made when the sheet first shows or reads it.
        auto kept = std::make_shared<const CellRows>(std::move(rows));
        std::vector<FilledColumn> columns;
        for (int f = 0; f < fields; ++f)
            columns.emplace_back(m_spec.columns[size_t(f)]);
        sheet->fillRangeOnDemand(1, 1, records, fields, [kept, columns = std::move(columns)](int r, int f) {
            return columns[size_t(f)].text(kept->value(r, f));
        });
    }
    LineCount = records;
    m_rowKeys.assign(size_t(LineCount) + 1, QVariant());
    EnableWhenPastRow(LineCount, *sheet, *deleteButton);
}

QVariant LineSheet::rowKey(int row) const
{
    return row > 0 && row < int(m_rowKeys.size()) ? m_rowKeys[size_t(row)] : QVariant();
}

void LineSheet::setRowKeys(const QList<QVariant> &keys)
{
    if (m_spec.rowKeyColumn.isEmpty())
        return;
    m_rowKeys.resize(size_t(std::max(LineCount, int(keys.size()))) + 1);
    for (int i = 0; i < keys.size(); ++i)
        m_rowKeys[size_t(i) + 1] = keys[i];
}

void LineSheet::clear()
{
    FinishEdit();
    if (const int id = sheet->dropDownFind(m_spec.sheetName))
        sheet->dropDownSetVisible(id, false);
    ClearGrid(*sheet);
    LineCount = 0;
    m_rowKeys.clear();
}

void LineSheet::setToolsEnabled(bool enabled)
{
    sheet->setEnabled(enabled);
    helpButton->setEnabled(enabled);
    deleteButton->setEnabled(enabled);
}

void LineSheet::FinishEdit() { sheet->finishEdit(); }

bool LineSheet::CancelEdit()
{
    if (!sheet->isEditing())
        return false;
    sheet->cancelEdit();
    return true;
}

void LineSheet::GoToFirstCell()
{
    sheet->setFocus();
    sheet->setActiveCell(1, 1);
    CellChanged();
}

// ---- Edits ------------------------------------------------------------------------------

bool LineSheet::applyColumnRules(int row, int col, QString &text) const
{
    Q_UNUSED(row);
    const LineColumn *lc = columnAt(col);
    if (!lc)
        return true;
    const QString message =
        lc->limitMessage.isEmpty() ? QStringLiteral("最多只可輸入%1個字元!").arg(lc->limit) : lc->limitMessage;
    const bool tooLong = lc->limit > 0 && vb::Big5Len(text) > lc->limit;
    switch (lc->kind) {
    case LineColumn::Toggle:
    case LineColumn::Locked:
    case LineColumn::EnterOnly:
        return true;
    case LineColumn::Text:
        if (tooLong) {
            text = TruncateToBytes(text, lc->limit);
            MsgBox(message, vbExclamation, QStringLiteral("訊息"));
        }
        return true;
    case LineColumn::Number:
    case LineColumn::Whole:
        // A number cut to its limit would change its value: it is refused
        // and the cell keeps what it held.
        if (tooLong) {
            MsgBox(message, vbExclamation, QStringLiteral("訊息"));
            // Only the key that ended this edit may stay: the mark ends with it.
            m_numberRefused = true;
            QTimer::singleShot(0, this, [this] { m_numberRefused = false; });
            return false;
        }
        if (lc->kind == LineColumn::Whole && vb::Trim(text).isEmpty()) {
            text.clear();
            return true;
        }
        text = vb::NumberText(vb::RoundHalfAway(vb::Val(text), lc->kind == LineColumn::Whole ? 0 : lc->decimals));
        return true;
    }
    return true;
}

bool LineSheet::editEnding(int row, int col, QString &text)
{
    // An edit ended by a click elsewhere leaves the focus where it went.
    QWidget *focus = sheet->window()->focusWidget();
    const bool stays = !focus || focus == sheet || sheet->isAncestorOf(focus);
    const QStringList before = pricing(row);
    const bool accepted = editRule ? editRule(row, col, text) : applyColumnRules(row, col, text);
    if (stays)
        sheet->setFocus();
    if (!accepted)
        return false;
    // The sheet writes the text after this returns; the amount and the totals
    // need it now.
    sheet->setTextRC(row, col, text);
    const LineColumn *lc = columnAt(col);
    if (lc && (lc->heading == m_spec.quantityHeading || lc->heading == m_spec.priceHeading))
        recomputeLineAmount(row);
    else
        recomputeIfRepriced(row, before);
    taken(row, col);
    return true;
}

QStringList LineSheet::pricing(int row) const
{
    QStringList out;
    for (const QString &h : {m_spec.quantityHeading, m_spec.priceHeading, m_spec.amountHeading})
        out << (columnOf(h) == 0 ? QString() : sheet->textRC(row, columnOf(h)));
    return out;
}

void LineSheet::recomputeIfRepriced(int row, const QStringList &before)
{
    const QStringList now = pricing(row);
    // A look-up or pick that wrote the amount itself (an extra charge's
    // stored amount) keeps it.
    if ((now[0] != before[0] || now[1] != before[1]) && now[2] == before[2])
        recomputeLineAmount(row);
}

void LineSheet::recomputeLineAmount(int row)
{
    const int q = columnOf(m_spec.quantityHeading);
    const int p = columnOf(m_spec.priceHeading);
    const int a = columnOf(m_spec.amountHeading);
    if (q == 0 || p == 0 || a == 0)
        return;
    const double amount = vb::RoundHalfAway(vb::Val(sheet->textRC(row, q)) * vb::Val(sheet->textRC(row, p)), 0);
    sheet->setTextRC(row, a, vb::NumberText(amount));
}

void LineSheet::taken(int row, int col)
{
    StepIndexBelowRow(LineCount, *sheet);
    EnableWhenPastRow(LineCount, *sheet, *deleteButton);
    if (cellTaken)
        cellTaken(row, col);
    if (changed)
        changed();
}

// ---- Keys -------------------------------------------------------------------------------

bool LineSheet::sheetChar(QChar ch)
{
    if (!PrevRowHasData(*sheet)) {
        MsgBox(QStringLiteral("前一列資料尚未輸入!"), vbExclamation, QStringLiteral("警告"));
        return false;
    }
    if (m_spec.linesFromSourceOnly && sheet->row() > LineCount)
        return false;
    const LineColumn *lc = columnAt(sheet->col());
    if (!lc)
        return true;
    if (!lc->typable())
        return false;
    if (lc->kind == LineColumn::Number)
        return ch.isDigit() || ch == QLatin1Char('.');
    if (lc->kind == LineColumn::Whole || lc->digitsOnly)
        return ch.isDigit();
    return true;
}

bool LineSheet::sheetKey(int key)
{
    // Below a blank row only moves are left, so the user can leave it.
    if (!PrevRowHasData(*sheet) && !isNavigationKey(key))
        return true;
    if (key == Qt::Key_F9) {
        PickForActiveCell();
        return true;
    }
    // A flag or a filled-in value is never erased from the keyboard.
    if (key == Qt::Key_Delete) {
        const LineColumn *lc = columnAt(sheet->col());
        return lc && (lc->kind == LineColumn::Toggle || lc->kind == LineColumn::Locked);
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!std::exchange(m_numberRefused, false))
            moveToNextCell();
        return true;
    }
    return false;
}

void LineSheet::moveToNextCell()
{
    const int cols = int(m_spec.columns.size());
    int r = sheet->row();
    int c = sheet->col();
    do {
        if (++c > cols) {
            c = 1;
            if (r < sheet->maxRow())
                ++r;
        }
    } while (sheet->colHidden(c) && c != sheet->col());
    sheet->setActiveCell(r, c);
    sheet->setFocus();
    CellChanged();
}

// ---- Tools --------------------------------------------------------------------------------

void LineSheet::CellChanged()
{
    DropDownId = sheet->dropDownFind(m_spec.sheetName);
    if (DropDownId != 0)
        sheet->dropDownSetVisible(DropDownId, false);
    if (!PrevRowHasData(*sheet) && m_spec.belowBlankRow != LineSheetSpec::BlankRow::AsAnyRow) {
        if (m_spec.belowBlankRow == LineSheetSpec::BlankRow::ToolsOff) {
            helpButton->setEnabled(false);
            deleteButton->setEnabled(false);
        }
        return;
    }
    const LineColumn *lc = columnAt(sheet->col());
    if (lc && !lc->keepsHelp) {
        if (!lc->phraseCategory.isEmpty() || lc->picks)
            EnableWhenPrevRowHasData(*helpButton, *sheet);
        else
            helpButton->setEnabled(false);
    } else if (!lc) {
        helpButton->setEnabled(false);
    }
    if (lc && !lc->listCategory.isEmpty()) {
        // Phrases never read offer what none stored offer.
        const RowArray none = RowArray::emptyResult();
        DropDownId = FillCellDropDown(QString(), lc->listCategory, *sheet, DropDownId, phraseRows ? *phraseRows : none);
        PlaceCellDropDown(DropDownId, *sheet);
    }
    EnableWhenPastRow(LineCount, *sheet, *deleteButton);
}

bool LineSheet::cellClicked(int row, int col)
{
    const LineColumn *lc = columnAt(col);
    if (!lc || lc->kind != LineColumn::Toggle || row > LineCount)
        return false;
    const bool no = vb::Trim(sheet->textRC(row, col)) == QLatin1String("N");
    sheet->setTextRC(row, col, no ? QStringLiteral("Y") : QStringLiteral("N"));
    // The list over the cell offers the flag the click left.
    CellChanged();
    if (cellTaken)
        cellTaken(row, col);
    return true;
}

void LineSheet::listChosen(int listId, int index)
{
    if (index < 0)
        return;
    const int r = sheet->row();
    const int c = sheet->col();
    sheet->setText(sheet->dropDownItemText(listId, index));
    taken(r, c);
}

void LineSheet::PickForActiveCell()
{
    sheet->setFocus();
    if (!PrevRowHasData(*sheet))
        return;
    const LineColumn *lc = columnAt(sheet->col());
    if (lc && lc->picks && pickCell) {
        const int r = sheet->row();
        const int c = sheet->col();
        const QStringList before = pricing(r);
        if (pickCell(r, c)) {
            recomputeIfRepriced(r, before);
            taken(r, c);
            moveToNextCell();
        }
        return;
    }
    if (!pickPhrase)
        return;
    if (!lc || lc->phraseCategory.isEmpty())
        return;
    const QString phrase = vb::Trim(pickPhrase(lc->phraseCategory));
    if (phrase.isEmpty())
        return;
    const int r = sheet->row();
    const int c = sheet->col();
    sheet->setText(phrase);
    taken(r, c);
    moveToNextCell();
}

void LineSheet::DeleteLine()
{
    const int row = sheet->row();
    if (!m_spec.deleteRemovesLine || row > LineCount)
        return;
    if (deleteRefusal) {
        const QString refusal = deleteRefusal(row, rowKey(row));
        if (!refusal.isEmpty()) {
            MsgBox(refusal, vbCritical, QStringLiteral("刪除錯誤"));
            sheet->setFocus();
            return;
        }
    }
    DeleteGridRow(*sheet, 0);
    // The keys of the rows below move up with them.
    if (row < int(m_rowKeys.size()))
        m_rowKeys.erase(m_rowKeys.begin() + row);
    LineCount = std::max(0, LineCount - 1);
    EnableWhenPastRow(LineCount, *sheet, *deleteButton);
    sheet->setFocus();
    if (changed)
        changed();
}
