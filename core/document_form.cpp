#include "core/document_form.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "core/form_helpers.h"
#include "core/grid_helpers.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"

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

DocumentForm::DocumentForm(RecordFormSpec definition, LineSheetSpec lines, QWidget *parent)
    : RecordForm(std::move(definition), parent), m_lines(std::move(lines))
{
    buildSheet();
}

DocumentForm::~DocumentForm() = default;

// ---- Screen ---------------------------------------------------------------------------

void DocumentForm::buildSheet()
{
    auto *page = new QWidget;
    auto *h = new QHBoxLayout(page);
    h->setContentsMargins(0, 0, 0, 0);

    const int cols = int(m_lines.columns.size());
    fml明細 = new Sheet(page, m_lines.rows, std::max(1, cols));
    fml明細->setObjectName(m_lines.sheetName);
    fml明細->setRepaint(false);
    for (int c = 1; c <= cols; ++c) {
        const LineColumn &lc = m_lines.columns[c - 1];
        fml明細->setColumnHeading(c, lc.heading);
        fml明細->setColWidth(c, c, int(lc.widthChars * kTwipsPerChar));
        fml明細->setColHidden(c, lc.hidden);
        fml明細->setColumnContinuesText(c, lc.continuesText);
    }
    SetGridRowHeight(m_lines.rowHeightTwips, *fml明細);
    ClearGrid(*fml明細);
    fml明細->setRepaint(true);
    h->addWidget(fml明細, 1);
    ExcludeFromEnterAsTab(fml明細);
    // Room for every visible column and a page of lines, so the form opens
    // at a size where the lines can be worked on.
    int widthTwips = 0;
    for (const LineColumn &lc : m_lines.columns)
        if (!lc.hidden)
            widthTwips += int(lc.widthChars * kTwipsPerChar);
    fml明細->setMinimumSize(twipsToPixels(widthTwips) + 60,
                           twipsToPixels(m_lines.rowHeightTwips * m_lines.visibleRows) + 50);

    auto *tools = new QVBoxLayout;
    scmd輔助 = new QPushButton(QStringLiteral("輔助(F9)"), page);
    scmd輔助->setObjectName(QStringLiteral("scmd輔助"));
    scmd刪除 = new QPushButton(QStringLiteral("明細刪除"), page);
    scmd刪除->setObjectName(QStringLiteral("scmd刪除"));
    tools->addWidget(scmd輔助);
    tools->addWidget(scmd刪除);
    tools->addStretch(1);
    h->addLayout(tools);
    connect(scmd輔助, &QPushButton::clicked, this, [this] { PickForActiveCell(); });
    connect(scmd刪除, &QPushButton::clicked, this, [this] { DeleteLine(); });

    QWidget *area = page;
    if (!m_lines.tabCaption.isEmpty()) {
        tab明細 = new QTabWidget(pic基本資料);
        tab明細->setObjectName(QStringLiteral("tab明細"));
        tab明細->addTab(page, m_lines.tabCaption);
        area = tab明細;
        connect(tab明細, &QTabWidget::currentChanged, this, [this](int index) {
            FinishCellEdit();
            if (index == 0) {
                fml明細->setFocus();
                fml明細->setActiveCell(1, 1);
                return;
            }
            scmd輔助->setEnabled(false);
            scmd刪除->setEnabled(false);
            if (QWidget *w = tab明細->widget(index); w && w->focusProxy())
                w->focusProxy()->setFocus();
        });
    } else {
        page->setParent(pic基本資料);
    }
    QGridLayout *g = recordLayout();
    const int row = g->rowCount();
    g->addWidget(area, row, 0, 1, std::max(1, g->columnCount()));
    g->setRowStretch(row, 10);

    fml明細->editStarting = [this](int r, int c) { return editStarting(r, c); };
    fml明細->editEnding = [this](int r, int c, QString &t) { return editEnding(r, c, t); };
    fml明細->activeCellChanged = [this](int, int) { LinesCellChanged(); };
    fml明細->keyPressed = [this](int key, Qt::KeyboardModifiers m) { return sheetKey(key, m); };
    fml明細->charTyped = [this](int r, int c, QChar ch) { return sheetChar(r, c, ch); };
    fml明細->dropDownChosen = [this](int id, int index) { listChosen(id, index); };

    if (QLineEdit *jump = box(m_lines.enterIntoSheetBox))
        ExcludeFromEnterAsTab(jump);
}

int DocumentForm::addTab(QWidget *page, const QString &caption)
{
    if (!tab明細)
        return -1;
    return tab明細->addTab(page, caption);
}

int DocumentForm::columnOf(const QString &heading) const { return fml明細->findColumn(heading); }

const LineColumn *DocumentForm::columnAt(int col) const
{
    if (col < 1 || col > int(m_lines.columns.size()))
        return nullptr;
    return &m_lines.columns[col - 1];
}

// ---- Lines in and out -----------------------------------------------------------------

QList<QVariantMap> DocumentForm::sheetLines() const
{
    QList<QVariantMap> out;
    for (int r = 1; r <= LineCount; ++r) {
        QVariantMap line;
        for (int c = 1; c <= int(m_lines.columns.size()); ++c)
            line.insert(m_lines.columns[c - 1].tableColumn(), vb::Trim(fml明細->textRC(r, c)));
        out.append(line);
    }
    return out;
}

void DocumentForm::showLines(const QList<QVariantMap> &lines)
{
    const bool was = m_showing;
    m_showing = true;
    fml明細->setRepaint(false);
    for (int i = 0; i < lines.size(); ++i) {
        for (int c = 1; c <= int(m_lines.columns.size()); ++c) {
            const LineColumn &lc = m_lines.columns[c - 1];
            const QVariant v = lines[i].value(lc.tableColumn());
            QString text;
            if (!v.isNull())
                text = lc.kind == LineColumn::Text ? vb::Trim(v.toString()) : vb::NumberText(v.toDouble());
            fml明細->setTextRC(i + 1, c, text);
        }
    }
    fml明細->setRepaint(true);
    LineCount = int(lines.size());
    m_showing = was;
}

void DocumentForm::RecalcTotals()
{
    const int amountCol = columnOf(m_lines.amountHeading);
    if (m_lines.sumBox.isEmpty() || amountCol == 0)
        return;
    double sum = 0;
    for (int r = 1; r <= LineCount; ++r)
        sum += vb::Val(fml明細->textRC(r, amountCol));
    const double tax = vb::RoundHalfAway(sum * TaxRate, 0);
    if (QLineEdit *b = box(m_lines.sumBox))
        b->setText(vb::NumberText(sum));
    if (QLineEdit *b = box(m_lines.taxBox))
        b->setText(vb::NumberText(tax));
    if (QLineEdit *b = box(m_lines.totalBox))
        b->setText(vb::NumberText(sum + tax));
}

void DocumentForm::EnableLineTools(bool enabled)
{
    fml明細->setEnabled(enabled);
    scmd輔助->setEnabled(enabled);
    scmd刪除->setEnabled(enabled);
}

void DocumentForm::LoadPhraseRows()
{
    if (!m_lines.phraseRows)
        return;
    try {
        PhraseRows = m_lines.phraseRows();
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, m_lines.phraseRowsErrorTitle));
    }
}

void DocumentForm::FinishCellEdit() { fml明細->finishEdit(); }

// ---- Record form hooks ------------------------------------------------------------------

std::optional<QVariantMap> DocumentForm::storeRead(const QString &code)
{
    m_readLines.clear();
    std::optional<Document> doc = readDocument(code);
    if (!doc)
        return std::nullopt;
    m_readLines = doc->lines;
    return doc->header;
}

QString DocumentForm::storeSave(const QVariantMap &values, const SaveRequest &request)
{
    return saveDocument(Document{values, sheetLines()}, request);
}

void DocumentForm::beforeNewRecord()
{
    if (PhraseRows.columnCount() == 0)
        LoadPhraseRows();
    beforeShow();
    EnableLineTools(true);
}

void DocumentForm::beforeShow()
{
    if (PhraseRows.columnCount() == 0)
        LoadPhraseRows();
    FinishCellEdit();
    if (const int id = fml明細->dropDownFind(m_lines.sheetName))
        fml明細->dropDownSetVisible(id, false);
    ClearGrid(*fml明細);
    LineCount = 0;
    TaxRate = 0;
}

void DocumentForm::afterShow(const QVariantMap &row)
{
    Q_UNUSED(row);
    showLines(m_readLines);
    m_readLines.clear();
    EnableWhenPastRow(LineCount, *fml明細, *scmd刪除);
}

void DocumentForm::beforeSave()
{
    FinishCellEdit();
    LinesCellChanged();
}

void DocumentForm::SaveCopy(const QString &number, const QString &date)
{
    if (!checkBeforeSave())
        return;
    QString copied;
    try {
        WaitCursor wait;
        copied = copyDocument(Document{recordValues(), sheetLines()}, number, date);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical,
               ErrorTitle(e, ModeWord == kModeNew ? definition().saveNewErrorTitle : definition().saveEditErrorTitle));
        return;
    }
    MsgBox(m_lines.copiedMessage, vbInformation, m_lines.copiedTitle);
    FetchNewestCode();
    ShowForEdit(copied);
}

// ---- The sheet's events -------------------------------------------------------------------

bool DocumentForm::editStarting(int row, int col)
{
    Q_UNUSED(row);
    Q_UNUSED(col);
    // A row below a blank one takes no input.
    return PrevRowHasData(*fml明細);
}

bool DocumentForm::lineEditEnding(int row, int col, QString &text)
{
    Q_UNUSED(row);
    const LineColumn *lc = columnAt(col);
    if (!lc)
        return true;
    const QString message =
        lc->limitMessage.isEmpty() ? QStringLiteral("最多只可輸入%1個字元!").arg(lc->limit) : lc->limitMessage;
    const bool tooLong = lc->limit > 0 && vb::Big5Len(text) > lc->limit;
    switch (lc->kind) {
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

bool DocumentForm::editEnding(int row, int col, QString &text)
{
    if (!lineEditEnding(row, col, text)) {
        fml明細->setFocus();
        return false;
    }
    // The sheet writes the text after this returns; the amount and the totals
    // need it now.
    fml明細->setTextRC(row, col, text);
    const LineColumn *lc = columnAt(col);
    if (lc && (lc->heading == m_lines.quantityHeading || lc->heading == m_lines.priceHeading))
        recomputeLineAmount(row);
    fml明細->setFocus();
    cellTaken(row, col);
    return true;
}

void DocumentForm::recomputeLineAmount(int row)
{
    const int q = columnOf(m_lines.quantityHeading);
    const int p = columnOf(m_lines.priceHeading);
    const int a = columnOf(m_lines.amountHeading);
    if (q == 0 || p == 0 || a == 0)
        return;
    const double amount = vb::RoundHalfAway(vb::Val(fml明細->textRC(row, q)) * vb::Val(fml明細->textRC(row, p)), 0);
    fml明細->setTextRC(row, a, vb::NumberText(amount));
}

void DocumentForm::cellTaken(int row, int col)
{
    StepIndexBelowRow(LineCount, *fml明細);
    EnableWhenPastRow(LineCount, *fml明細, *scmd刪除);
    lineChanged(row, col);
    if (!m_showing)
        RecalcTotals();
}

bool DocumentForm::sheetChar(int row, int col, QChar ch)
{
    Q_UNUSED(row);
    if (!PrevRowHasData(*fml明細)) {
        MsgBox(QStringLiteral("前一列資料尚未輸入!"), vbExclamation, QStringLiteral("警告"));
        return false;
    }
    const LineColumn *lc = columnAt(col);
    if (!lc)
        return true;
    if (lc->kind == LineColumn::Number)
        return ch.isDigit() || ch == QLatin1Char('.');
    if (lc->kind == LineColumn::Whole)
        return ch.isDigit();
    return true;
}

bool DocumentForm::sheetKey(int key, Qt::KeyboardModifiers modifiers)
{
    Q_UNUSED(modifiers);
    if (!PrevRowHasData(*fml明細) && !isNavigationKey(key))
        return true;  // dropped without a word
    if (key == Qt::Key_F9) {
        PickForActiveCell();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        moveToNextCell();
        return true;
    }
    return false;
}

void DocumentForm::moveToNextCell()
{
    const int cols = int(m_lines.columns.size());
    int r = fml明細->row();
    int c = fml明細->col();
    do {
        if (++c > cols) {
            c = 1;
            if (r < fml明細->maxRow())
                ++r;
        }
    } while (fml明細->colHidden(c) && c != fml明細->col());
    fml明細->setActiveCell(r, c);
    fml明細->setFocus();
    LinesCellChanged();
}

void DocumentForm::LinesCellChanged()
{
    DropDownId = fml明細->dropDownFind(m_lines.sheetName);
    if (DropDownId != 0)
        fml明細->dropDownSetVisible(DropDownId, false);
    scmd輔助->setEnabled(false);
    scmd刪除->setEnabled(false);
    if (!PrevRowHasData(*fml明細))
        return;
    if (const LineColumn *lc = columnAt(fml明細->col())) {
        if (!lc->phraseCategory.isEmpty())
            EnableWhenPrevRowHasData(*scmd輔助, *fml明細);
        if (!lc->listCategory.isEmpty()) {
            DropDownId = FillCellDropDown(QString(), lc->listCategory, *fml明細, DropDownId, PhraseRows);
            PlaceCellDropDown(DropDownId, *fml明細);
        }
    }
    EnableWhenPastRow(LineCount, *fml明細, *scmd刪除);
}

void DocumentForm::listChosen(int listId, int index)
{
    if (index < 0)
        return;
    const int r = fml明細->row();
    const int c = fml明細->col();
    fml明細->setText(fml明細->dropDownItemText(listId, index));
    cellTaken(r, c);
}

void DocumentForm::PickForActiveCell()
{
    fml明細->setFocus();
    if (!PrevRowHasData(*fml明細) || !m_lines.pickPhrase)
        return;
    const LineColumn *lc = columnAt(fml明細->col());
    if (!lc || lc->phraseCategory.isEmpty())
        return;
    const QString phrase = vb::Trim(m_lines.pickPhrase(lc->phraseCategory, this));
    if (phrase.isEmpty())
        return;
    const int r = fml明細->row();
    const int c = fml明細->col();
    fml明細->setText(phrase);
    cellTaken(r, c);
    moveToNextCell();
}

void DocumentForm::DeleteLine()
{
    if (fml明細->row() > LineCount)
        return;
    DeleteGridRow(*fml明細, 0);
    LineCount = std::max(0, LineCount - 1);
    EnableWhenPastRow(LineCount, *fml明細, *scmd刪除);
    fml明細->setFocus();
    RecalcTotals();
}

bool DocumentForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && !m_lines.enterIntoSheetBox.isEmpty()) {
        auto *k = static_cast<QKeyEvent *>(event);
        QLineEdit *jump = box(m_lines.enterIntoSheetBox);
        if (jump && watched == jump && jump->hasFocus()
            && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            if (tab明細)
                tab明細->setCurrentIndex(0);
            fml明細->setFocus();
            fml明細->setActiveCell(1, 1);
            LinesCellChanged();
            return true;
        }
    }
    return RecordForm::eventFilter(watched, event);
}
