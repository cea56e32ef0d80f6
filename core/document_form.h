#pragma once
// The document form: the record form with a header above and line sheets
// below (quotations, work orders, delivery notes, invoices, purchase orders,
// material documents). The record form keeps the modes, keys, panels and
// messages; the line sheets (core/line_sheet.h) keep their rows, tools and
// cell rules; this joins them: the sheets cleared and filled with the
// document, their lines handed to the store, the totals recomputed after
// every change of the lines at the form's own tax rate, the phrase rows read
// once, Enter from a header box into the first cell, and the copy of the
// shown document to a new number.
//
// A concrete form declares its first sheet (and the form's totals) in a
// DocumentFormSpec, reads and writes whole documents through readDocument /
// saveDocument / copyDocument, and supplies what differs. Hooks it overrides
// that the record form also uses (beforeNewRecord, beforeShow, afterShow,
// beforeSave) must call this class's version first.

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

#include "core/document_store.h"
#include "core/line_sheet.h"
#include "core/record_form.h"
#include "platform/db/rowarray.h"

class QPushButton;
class QTabWidget;
class Sheet;

struct DocumentFormSpec {
    LineSheetSpec lines;  // the first sheet: the document's own lines

    // The sheet lies on the tab of this caption in tab明細 (empty: no tabs);
    // the form adds its other tabs with addTab().
    QString tabCaption = QStringLiteral("明細");
    // Enter in this header box goes to the sheet's first cell.
    QString enterIntoSheetBox;
    // A save without a line on the first sheet gets the required message.
    bool linesRequired = false;

    // Totals of the default recompute: the sum of the amount column over the
    // counted rows, the tax added on top of it at the form's own rate
    // (core/tax.h) and the total; boxes left empty are not written.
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
    DocumentForm(RecordFormSpec definition, DocumentFormSpec document, QWidget *parent = nullptr);
    ~DocumentForm() override;

    const DocumentFormSpec &documentDefinition() const { return m_doc; }

    // ---- Form state ----
    RowArray PhraseRows;  // read once, at the first activation
    double TaxRate = 0;   // this form's own, a fraction (0.05 for 5 %)

    // ---- Controls ----
    QTabWidget *tab明細 = nullptr;  // null without tabs
    // The first sheet and its tools.
    LineSheet *lineSheet() const { return m_sheets.front(); }
    Sheet *fml明細 = nullptr;
    QPushButton *scmd輔助 = nullptr;
    QPushButton *scmd刪除 = nullptr;

    int addTab(QWidget *page, const QString &caption);
    // A further sheet on a tab of its own; its lines go to its table.
    LineSheet *addLineSheet(const LineSheetSpec &definition, const QString &caption);
    const std::vector<LineSheet *> &lineSheets() const { return m_sheets; }
    int columnOf(const QString &heading) const { return lineSheet()->columnOf(heading); }

    // ---- Line operations (the first sheet) ----
    QList<QVariantMap> sheetLines() const { return lineSheet()->lines(); }
    void showLines(const QList<QVariantMap> &lines) { lineSheet()->show(lines); }
    // Sum, tax and total into their boxes (or the form's own recompute).
    virtual void RecalcTotals();
    // Every sheet's tools on or off.
    void EnableLineTools(bool enabled);
    void DeleteLine() { lineSheet()->DeleteLine(); }
    void PickForActiveCell() { lineSheet()->PickForActiveCell(); }
    void LinesCellChanged() { lineSheet()->CellChanged(); }
    // Ends an edit in progress on every sheet, so its rules have run.
    void FinishCellEdit();
    void LoadPhraseRows();
    // The document as the screen holds it: the header's values, the first
    // sheet's lines, each further sheet's lines under its table, and the
    // form's side rows (addSideRows).
    Document shownDocument() const;
    // A read-only document: the record form's, and every sheet closed
    // (no typing, no tools) until the next document is shown or started.
    void ShowReadOnlyExcept(const QStringList &inputs) override;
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
    // What the save writes beside the header and the sheets (one-row side
    // tables): a change there is a change of the document too.
    virtual void addSideRows(Document &doc) const { Q_UNUSED(doc); }

    // The text a finished edit of the first sheet leaves in its cell; false
    // refuses the edit and the cell keeps what it held. The default applies
    // the column's rules.
    virtual bool lineEditEnding(int row, int col, QString &text);
    // After an edit, pick or list choice was taken into the first sheet.
    virtual void lineChanged(int row, int col) { Q_UNUSED(row); Q_UNUSED(col); }

    void restoreRead(const RecordContent &content) override;
    std::optional<QVariantMap> storeRead(const QString &code) override;
    QString storeSave(const QVariantMap &values, const SaveRequest &request) override;
    // Where saveDocument puts the sequence each line of the first sheet was
    // stored under (a sheet with row keys): after the save the rows take
    // them, so a line added on a screen that stays keeps its key.
    QList<int> *storedLineKeys() { return &m_storedKeys; }
    void afterSaved(bool isNew) override;
    // A refusal naming a line (LineRefusal): the focus on that line.
    void saveFailed(const DbError &e) override;

    void beforeNewRecord() override;
    void beforeShow() override;
    void afterShow(const QVariantMap &row) override;
    void beforeSave() override;
    bool requiredMissing() const override;
    // The first cell, where the first line is typed.
    void focusRequiredMissing() override;
    // No document to show: the sheets emptied, their tools off.
    void noRecordToShow() override;
    // Esc in a cell editor cancels that edit.
    bool cancelOpenEdit() override;
    void finishOpenEdit() override { FinishCellEdit(); }
    // The header's values and every sheet's lines.
    QVariantMap recordSnapshot() const override;
    // The document as read, lines and side records with the header.
    Document recordAsRead(const QVariantMap &row) override;
    Document recordAsSent(const QVariantMap &values) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LineSheet *makeSheet(const LineSheetSpec &definition, QWidget *page);

    DocumentFormSpec m_doc;
    std::vector<LineSheet *> m_sheets;
    Document m_read;  // the document being shown, between read and fill
    QList<int> m_storedKeys;
    bool m_showing = false;
};
