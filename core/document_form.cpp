/*
 * Couples the line sheets with the record form, so that a header and its lines are read, shown,
 * compared, saved and copied as one document. storeRead parks the document in m_read, afterShow
 * fills the sheets from it and then empties it, and shownDocument gathers header and sheets again
 * for a save or a copy. m_sheets holds the sheets in the order they were made: index 0 is the
 * document's own lines, the later ones travel under their table names. m_showing keeps the filling
 * of the sheets from recomputing the stored totals.
 */
#include "core/document_form.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

#include "core/form_keys.h"
#include "core/store_error.h"
#include "core/tax.h"
#include "core/vb.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"

DocumentForm::DocumentForm(RecordFormSpec definition, DocumentFormSpec document, QWidget *parent)
    : RecordForm(std::move(definition), parent), m_doc(std::move(document))
{
    auto *page = new QWidget;
    // Has to be the first makeSheet call: lineSheet() is m_sheets.front(), and the loops that
    // start at index 1 take the rest for further tables.
    LineSheet *first = makeSheet(m_doc.lines, page);
    fml明細 = first->sheet;
    scmd輔助 = first->helpButton;
    scmd刪除 = first->deleteButton;
    first->editRule = [this](int r, int c, QString &t) { return lineEditEnding(r, c, t); };
    first->cellTaken = [this](int r, int c) { lineChanged(r, c); };

    QWidget *area = page;
    if (!m_doc.tabCaption.isEmpty()) {
        tab明細 = new QTabWidget(pic基本資料);
        tab明細->setObjectName(QStringLiteral("tab明細"));
        tab明細->addTab(page, m_doc.tabCaption);
        area = tab明細;
        // Connected after the first addTab, so the page becoming current there does not run this
        // handler while the form is still being built. Later tab changes end open edits and then
        // look for the sheet whose parent is the page now shown.
        connect(tab明細, &QTabWidget::currentChanged, this, [this](int index) {
            FinishCellEdit();
            QWidget *w = tab明細->widget(index);
            for (LineSheet *s : m_sheets) {
                if (s->sheet->parentWidget() == w) {
                    s->sheet->setFocus();
                    s->sheet->setActiveCell(1, 1);
                    return;
                }
            }
            // Away from the lines their tools rest until the sheet enables them.
            for (LineSheet *s : m_sheets) {
                s->helpButton->setEnabled(false);
                s->deleteButton->setEnabled(false);
            }
            if (w && w->focusProxy())
                w->focusProxy()->setFocus();
        });
    } else {
        page->setParent(pic基本資料);
    }
    QGridLayout *g = recordLayout();
    // Taken before the widget is added, so the sheet lands below the header rows: with rows 0 to 3
    // in use it goes to row 4. The column span is at least 1.
    const int row = g->rowCount();
    g->addWidget(area, row, 0, 1, std::max(1, g->columnCount()));
    g->setRowStretch(row, 10);

    // Enter in this box is handled by eventFilter, which goes to the first cell instead of the
    // next box.
    if (QLineEdit *jump = box(m_doc.enterIntoSheetBox))
        ExcludeFromEnterAsTab(jump);
}

DocumentForm::~DocumentForm() = default;

LineSheet *DocumentForm::makeSheet(const LineSheetSpec &definition, QWidget *page)
{
    auto *s = new LineSheet(definition, page);
    // The sheet gets the address of the member, so rows loaded later by LoadPhraseRows reach
    // sheets made in the constructor.
    s->phraseRows = &PhraseRows;
    s->changed = [this] {
        if (!m_showing)
            RecalcTotals();
    };
    if (m_doc.pickPhrase)
        s->pickPhrase = [this](const QString &category) { return m_doc.pickPhrase(category, this); };
    // The order of this list is relied on by the snapshot keys and by the split between doc.lines
    // and doc.sideLines.
    m_sheets.push_back(s);
    return s;
}

// From here on the sheet is cleared, filled, compared and saved with the others. Its table name is
// its key in sideLines, so two further sheets need different tables.
LineSheet *DocumentForm::addLineSheet(const LineSheetSpec &definition, const QString &caption)
{
    auto *page = new QWidget;
    LineSheet *s = makeSheet(definition, page);
    if (tab明細)
        tab明細->addTab(page, caption);
    else
        page->setParent(pic基本資料);
    return s;
}

// Without tabs the page is not taken over and -1 comes back, so it stays with the caller.
int DocumentForm::addTab(QWidget *page, const QString &caption)
{
    if (!tab明細)
        return -1;
    return tab明細->addTab(page, caption);
}

bool DocumentForm::lineEditEnding(int row, int col, QString &text)
{
    return lineSheet()->applyColumnRules(row, col, text);
}

// An empty sumBox turns the whole recompute off, the tax and total boxes included; so does an
// amount heading the sheet lacks (column 0). Amounts of 1000 and 500 at a TaxRate of 0.05 give
// 1500, 75 and 1575.
void DocumentForm::RecalcTotals()
{
    LineSheet *s = lineSheet();
    const int amountCol = s->columnOf(m_doc.lines.amountHeading);
    if (m_doc.sumBox.isEmpty() || amountCol == 0)
        return;
    double sum = 0;
    for (int r = 1; r <= s->LineCount; ++r)
        sum += vb::Val(s->sheet->textRC(r, amountCol));
    const tax::Amounts a = tax::compute(sum, TaxRate, tax::Rule::Added);
    if (QLineEdit *b = box(m_doc.sumBox))
        b->setText(vb::NumberText(a.net));
    if (QLineEdit *b = box(m_doc.taxBox))
        b->setText(vb::NumberText(a.tax));
    if (QLineEdit *b = box(m_doc.totalBox))
        b->setText(vb::NumberText(a.total));
}

void DocumentForm::EnableLineTools(bool enabled)
{
    for (LineSheet *s : m_sheets)
        s->setToolsEnabled(enabled);
}

void DocumentForm::FinishCellEdit()
{
    for (LineSheet *s : m_sheets)
        s->FinishEdit();
}

// After a failed read PhraseRows stays without columns, which beforeShow takes as not yet loaded,
// so the next document shown or started tries again.
void DocumentForm::LoadPhraseRows()
{
    if (!m_doc.phraseRows)
        return;
    try {
        PhraseRows = m_doc.phraseRows();
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, m_doc.phraseRowsErrorTitle));
    }
}

// ---- Record form hooks ------------------------------------------------------------------

std::optional<QVariantMap> DocumentForm::storeRead(const QString &code)
{
    // Emptied before the read, so that a refusal or a missing document leaves no lines of an
    // earlier one for afterShow to fill in.
    m_read = Document();
    std::optional<Document> doc = readDocument(code);
    if (!doc)
        return std::nullopt;
    m_read = *doc;
    return doc->header;
}

void DocumentForm::restoreRead(const RecordContent &content) { m_read = content; }

Document DocumentForm::shownDocument() const
{
    Document doc{recordValues(), sheetLines()};
    for (size_t i = 1; i < m_sheets.size(); ++i)
        doc.sideLines.insert(m_sheets[i]->definition().table, m_sheets[i]->lines());
    addSideRows(doc);
    return doc;
}

// Works from m_read, so it has to be called before afterShow empties it. The header is the row
// given, not the one kept in m_read.
Document DocumentForm::recordAsRead(const QVariantMap &row)
{
    Document doc = m_read;
    doc.header = row;
    return doc;
}

Document DocumentForm::recordAsSent(const QVariantMap &values) const
{
    Document doc = shownDocument();
    doc.header = values;
    return doc;
}

QVariantMap DocumentForm::recordSnapshot() const
{
    QVariantMap snapshot = RecordForm::recordSnapshot();
    // Keyed apart from every column name.
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        QVariantList lines;
        for (const QVariantMap &line : m_sheets[i]->lines())
            lines << line;
        snapshot.insert(QStringLiteral("\x01lines%1").arg(i), lines);
    }
    // Side rows have no sheet here, so they are asked from addSideRows on an empty document; a
    // change in one of them then makes the snapshot differ.
    Document sides;
    addSideRows(sides);
    for (auto it = sides.sideRows.cbegin(); it != sides.sideRows.cend(); ++it)
        snapshot.insert(sideRowsKey(it.key()), it.value());
    return snapshot;
}

QString DocumentForm::storeSave(const QVariantMap &values, const SaveRequest &request)
{
    Document doc = shownDocument();
    doc.header = values;
    // What an earlier save reported must not be taken for the keys of this one if saveDocument
    // reports none.
    m_storedKeys.clear();
    return saveDocument(doc, request);
}

void DocumentForm::afterSaved(bool isNew)
{
    RecordForm::afterSaved(isNew);
    // Only keys the store reported for exactly these lines.
    if (m_storedKeys.size() == lineSheet()->LineCount) {
        // The keys are in row order: 1, 2 and 5 reported for three rows give the third row key 5.
        QList<QVariant> keys;
        for (int seq : m_storedKeys)
            keys << seq;
        lineSheet()->setRowKeys(keys);
    }
    m_storedKeys.clear();
}

void DocumentForm::saveFailed(const DbError &e)
{
    RecordForm::saveFailed(e);
    const auto *line = dynamic_cast<const LineRefusal *>(&e);
    if (!line || line->row() < 1 || line->row() > lineSheet()->LineCount)
        return;
    // The tab comes first, because its change handler puts the active cell at (1, 1) and would
    // undo the move to the refused line made below.
    if (tab明細)
        tab明細->setCurrentIndex(0);
    fml明細->setFocus();
    fml明細->setActiveCell(line->row(), 1);
}

void DocumentForm::beforeNewRecord()
{
    beforeShow();
    EnableLineTools(true);
}

void DocumentForm::beforeShow()
{
    // Read once per opening, before the first document starts.
    if (PhraseRows.columnCount() == 0)
        LoadPhraseRows();
    for (LineSheet *s : m_sheets)
        s->clear();
    // The rate belongs to one document. A form that overrides this hook sets its rate after
    // calling this version, or it is lost here.
    TaxRate = 0;
}

void DocumentForm::afterShow(const QVariantMap &row)
{
    Q_UNUSED(row);
    // A stored document shows its stored totals; nothing is recomputed.
    m_showing = true;
    for (LineSheet *s : m_sheets)
        s->sheet->setEnabled(true);
    lineSheet()->show(m_read.lines);
    // A table missing from sideLines yields an empty list, so its sheet is shown without lines.
    for (size_t i = 1; i < m_sheets.size(); ++i)
        m_sheets[i]->show(m_read.sideLines.value(m_sheets[i]->definition().table));
    m_showing = false;
    m_read = Document();
}

void DocumentForm::noRecordToShow()
{
    for (LineSheet *s : m_sheets)
        s->clear();
    EnableLineTools(false);
}

// Stops at the first sheet that had an edit to cancel, and tells the caller so.
bool DocumentForm::cancelOpenEdit()
{
    for (LineSheet *s : m_sheets)
        if (s->CancelEdit())
            return true;
    return false;
}

void DocumentForm::beforeSave()
{
    // Ends the typing first, so that the lines gathered for the store hold the text still in a
    // cell editor.
    FinishCellEdit();
    LinesCellChanged();
}

// Lines on further sheets do not count: a document with those alone is still refused when
// linesRequired is set.
bool DocumentForm::requiredMissing() const { return m_doc.linesRequired && lineSheet()->LineCount == 0; }

void DocumentForm::focusRequiredMissing()
{
    if (tab明細)
        tab明細->setCurrentIndex(0);
    lineSheet()->GoToFirstCell();
}

void DocumentForm::ShowReadOnlyExcept(const QStringList &inputs)
{
    RecordForm::ShowReadOnlyExcept(inputs);
    FinishCellEdit();
    EnableLineTools(false);
}

void DocumentForm::SaveCopy(const QString &number, const QString &date)
{
    // A screen whose save is still untold is never copied into another.
    if (writeRefused() || !checkBeforeSave())
        return;
    QString copied;
    try {
        WaitCursor wait;
        // The wait cursor's scope is the try block, so it is gone before either message box opens.
        copied = copyDocument(shownDocument(), number, date);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical,
               ErrorTitle(e, ModeWord == kModeNew ? definition().saveNewErrorTitle : definition().saveEditErrorTitle));
        return;
    }
    MsgBox(m_doc.copiedMessage, vbInformation, m_doc.copiedTitle);
    // What the screen held went into the copy, which is shown now.
    if (!LeaveRecordFirst(nullptr, Changes::Drop))
        return;
    FetchNewestCode();
    ShowForEdit(copied);
}

bool DocumentForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && !m_doc.enterIntoSheetBox.isEmpty()) {
        auto *k = static_cast<QKeyEvent *>(event);
        QLineEdit *jump = box(m_doc.enterIntoSheetBox);
        // Returning true below keeps the record form from handling the same Enter. The tab is
        // changed before the cell is chosen, as the tab handler moves the active cell itself.
        if (jump && watched == jump && FormFocus(this) == jump
            && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            if (tab明細)
                tab明細->setCurrentIndex(0);
            lineSheet()->GoToFirstCell();
            return true;
        }
    }
    return RecordForm::eventFilter(watched, event);
}
