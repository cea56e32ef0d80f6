/*
 * Fits the general document form to one kind of indirect document: two specs describe the header,
 * sheet and panels, and the overrides pass reading, moving, saving and deleting on to the indirect
 * store. Looked-up and picked subjects and staff come back through the shared PickedRow, so a
 * result must be used before the next look-up clears it. A member of staff fills two cells, a
 * hidden code and the shown name, which are written and emptied together. For printing, the
 * panel's choices become one ListSelection that drives both the query and the report.
 */
#include "accounts/indirect_form.h"

#include <QLabel>
#include <QLineEdit>

#include "accounts/indirect_list_report.h"
#include "core/control_locks.h"
#include "core/grid_helpers.h"
#include "core/picked_row.h"
#include "core/roc_dates.h"
#include "core/roster_heading.h"
#include "core/shared_values.h"
#include "core/tax.h"
#include "masters/employee_picker.h"
#include "masters/lookups.h"
#include "masters/subject_picker.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"

namespace {

// The sheet's columns by their headings' places.
constexpr int kSubjectColumn = 1, kStaffCodeColumn = 3, kStaffColumn = 4;

// Only the form name, the caption and the header table depend on the kind. The box names are the
// same for both, so the constructor's look-ups by name work for either.
RecordFormSpec indirectSpec(indirect::Kind kind)
{
    using F = RecordField;
    const indirect::Names &n = indirect::names(kind);
    RecordFormSpec s;
    s.formName = n.form;
    s.caption = n.caption;
    s.table = n.headerTable;
    s.keyBox = QStringLiteral("txt單號");
    s.firstBox = QStringLiteral("txt日期");
    s.fieldsPerRow = 3;

    F number = F::make(QStringLiteral("txt單號"), QStringLiteral("單號:"), 10, F::Upper);
    F date = F::make(QStringLiteral("txt日期"), QStringLiteral("日期:"), 7, F::Digits);
    date.rocDate = true;
    date.dateMessage = indirect::kDateMessage;
    date.rowEnd = true;
    auto total = [](const char *box, const char *label) {
        F f = F::make(QString::fromUtf8(box), QString::fromUtf8(label), 11);
        f.rightAligned = true;
        f.numeric = true;
        return f;
    };
    s.fields = {number, date, total("txt合計", "合計:"), total("txt稅額", "稅額:"), total("txt總計", "總計:")};
    s.blankKeyMessage = indirect::kBlankNumberMessage;
    s.showErrorMessage = QStringLiteral("依單號顯示資料發生錯誤!");
    s.renameQuestion = QStringLiteral("確定修改單號?");
    s.newestErrorTitle = QStringLiteral("取得所有單號錯誤");
    s.proposeErrorTitle = indirect::kNumberingTitle;
    s.nextAfterSave = {NextAfterSave::New::Saved, NextAfterSave::Edit::Stay};
    s.readsOpenWithKey = false;
    s.reloadReportsFailure = false;

    s.queryOptions = {
        {QStringLiteral("單　　號"), QStringLiteral("單　　號:"), QString(), 10},
        {QStringLiteral("科　　目"), QStringLiteral("科　　目:"), QString(), 50},
        {QStringLiteral("經　　辦"), QStringLiteral("經　　辦:"), QString(), 20},
    };
    s.defaultQueryOption = 0;
    s.queryDateRange = true;
    s.listWidthsTwips = indirect::queryListWidths();
    s.listRightAligned = {4};
    s.emptyListOpensNothing = true;

    // The order counts: printChoice takes style 1 as by date and any other as by subject.
    s.printStyles = {QStringLiteral("科目"), QStringLiteral("日期")};
    s.printStylesCaption = QStringLiteral("排　　序:");
    s.defaultPrintOption = 0;
    s.rangeLimit = 11;
    s.rangeCaption = QStringLiteral("單　　號:");
    s.printDateCaption = QStringLiteral("日　　期:");
    return s;
}

DocumentFormSpec indirectDocument()
{
    DocumentFormSpec d;
    d.tabCaption.clear();
    LineSheetSpec &l = d.lines;
    LineColumn subject = LineColumn::text(QStringLiteral("科目"), 25, 50);
    subject.picks = true;
    subject.continuesText = true;
    // Holds the code of the person whose name the next column shows, since the visible cell keeps
    // only the name.
    LineColumn staffCode = LineColumn::locked(QStringLiteral("經辦代號"), 8);
    staffCode.hidden = true;
    LineColumn staff = LineColumn::text(QStringLiteral("經辦"), 10, 20);
    staff.picks = true;
    staff.upperCase = true;
    LineColumn note = LineColumn::text(QStringLiteral("說明"), 43, 50);
    note.continuesText = true;
    // The order is tied to the column constants at the top, which count from 1: subject 1, amount
    // 2, staff code 3, staff 4, note 5. Moving or inserting a column means changing those
    // constants too.
    l.columns = {subject, LineColumn::whole(QStringLiteral("金額"), 10, 10).shownAs(Qt::AlignRight, QStringLiteral("0")),
                 staffCode, staff, note};
    // The amount column is named by its heading and the totals by their box names, so these
    // strings must match the column above and the fields in indirectSpec.
    l.amountHeading = QStringLiteral("金額");
    d.sumBox = QStringLiteral("txt合計");
    d.taxBox = QStringLiteral("txt稅額");
    d.totalBox = QStringLiteral("txt總計");
    return d;
}

}  // namespace

// The specs are built from the parameter and not from m_kind, because the base class is
// constructed before the members are set. The base has made the boxes by the time the body looks
// them up.
IndirectDocumentForm::IndirectDocumentForm(indirect::Kind kind, QWidget *parent)
    : DocumentForm(indirectSpec(kind), indirectDocument(), parent), m_kind(kind)
{
    auto b = [this](const char *name) { return box(QString::fromUtf8(name)); };
    txt單號 = b("txt單號");
    txt日期 = b("txt日期");
    txt合計 = b("txt合計");
    txt稅額 = b("txt稅額");
    txt總計 = b("txt總計");
    TaxRate = tax::kFixedRate;

    lineSheet()->pickCell = [this](int row, int col) { return pickIntoLine(row, col); };
    // Delete in 經辦 empties the member of staff, code and name; F2 never
    // opens a cell (the sheet is typed into).
    auto sheetKeys = fml明細->keyPressed;
    // Wraps the handler the base form installed, which is kept and called last so that its keys go
    // on working. F2 stops here with true, while Delete goes on to the old handler after both
    // cells are emptied.
    fml明細->keyPressed = [this, sheetKeys](int key, Qt::KeyboardModifiers modifiers) {
        if (PrevRowHasData(*fml明細)) {
            if (key == Qt::Key_F2)
                return true;
            if (key == Qt::Key_Delete && fml明細->col() == kStaffColumn) {
                // The hidden code must go with the name; left behind, it would still tie the line
                // to a person the row no longer shows.
                fml明細->setTextRC(fml明細->row(), kStaffCodeColumn, QString());
                fml明細->setTextRC(fml明細->row(), kStaffColumn, QString());
            }
        }
        return sheetKeys && sheetKeys(key, modifiers);
    };
}

// ---- Store ------------------------------------------------------------------------------

std::optional<QString> IndirectDocumentForm::storeNewestCode() { return indirect::store(m_kind).newestNumber(); }

std::optional<QString> IndirectDocumentForm::storeMove(const QString &directionWord, const QString &current)
{
    return indirect::store(m_kind).move(directionWord, current);
}

void IndirectDocumentForm::storeDelete(const QString &code, const Document *shown)
{
    indirect::store(m_kind).remove(code, shown);
}

std::optional<Document> IndirectDocumentForm::readDocument(const QString &number)
{
    return indirect::store(m_kind).read(number);
}

QString IndirectDocumentForm::saveDocument(const Document &doc, const SaveRequest &request)
{
    return indirect::save(m_kind, doc, request);
}

// ---- Modes ------------------------------------------------------------------------------

void IndirectDocumentForm::newRecordDefaults()
{
    // No number is proposed: the save issues one when the box is still empty.
    SetHighlightLook(txt單號);
    TaxRate = tax::kFixedRate;
    lockTotals();
    txt日期->setText(TodayRoc());
}

QWidget *IndirectDocumentForm::newRecordFocus() { return txt日期; }

void IndirectDocumentForm::afterShow(const QVariantMap &row)
{
    // The base goes first, so that the fixed rate and the lock have the last word over whatever it
    // sets while showing the record.
    DocumentForm::afterShow(row);
    TaxRate = tax::kFixedRate;
    lockTotals();
}

void IndirectDocumentForm::onModeChanged(const QString &modeWord)
{
    if (modeWord == kModeNew || modeWord == kModeEdit)
        lockTotals();
    else if (modeWord == kModePrint) {
        txt列印範圍[0]->clear();
        // The boxes are open only where the chosen print reads them.
        ChoosePrintOption(printOption());
    }
}

// The totals follow the lines; the save takes them from the lines too.
void IndirectDocumentForm::lockTotals()
{
    for (QLineEdit *b : {txt合計, txt稅額, txt總計}) {
        LockControl(b);
        SetReadOnlyLook(b);
    }
}

// ---- Lines ------------------------------------------------------------------------------

void IndirectDocumentForm::LookUpIndirectSubject(const QString &text)
{
    // Clearing first makes an empty code mean "nothing found", also after a database error.
    // lineEditEnding tests just that, so a failed look-up shows its message and then opens the
    // picker.
    shared().PickedRow.fill(QVariant());
    QStringList row;
    try {
        WaitCursor wait;
        row = lookups::subject(text);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, QStringLiteral("依科目代號取得科目資料錯誤")));
        return;
    }
    // Elements keep their places, which is how the SubjectPick positions find code and name. The
    // row must not be longer than PickedRow, as no bound is checked here.
    for (int i = 0; i < row.size(); ++i)
        shared().PickedRow[size_t(i)] = row[i];
}

void IndirectDocumentForm::LookUpIndirectStaff(const QString &text)
{
    // Works as the subject look-up does: an old pick must not survive a miss, or the line would
    // silently get the previous person.
    shared().PickedRow.fill(QVariant());
    QStringList row;
    try {
        WaitCursor wait;
        row = lookups::employee(text);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, QStringLiteral("依員工代號取得員工資料錯誤")));
        return;
    }
    for (int i = 0; i < row.size(); ++i)
        shared().PickedRow[size_t(i)] = row[i];
}

// Turns what was typed into a known subject or person; false refuses the edit. For example "a12"
// typed as staff becomes "A12", passes the base check and is looked up; if found, the code goes to
// the hidden cell and the text is replaced by the name. When the look-up finds nothing, the picker
// opens with the typed text as its seed.
bool IndirectDocumentForm::lineEditEnding(int row, int col, QString &text)
{
    // Staff codes are upper case.
    if (col == kStaffColumn)
        text = text.toUpper();
    // Copied after the upper-casing, so that the comparison below sees only changes made by the
    // base and does not take "a12" turned into "A12" for a cut text.
    const QString typed = text;
    if (!DocumentForm::lineEditEnding(row, col, text))
        return false;
    // A text cut to its limit is not looked up.
    if ((col != kSubjectColumn && col != kStaffColumn) || text != typed)
        return true;
    if (col == kSubjectColumn) {
        LookUpIndirectSubject(text.trimmed());
        if (picked(SubjectPick::Code).isEmpty())
            PickSubject(text, this);
        // Nothing found or picked: the cell keeps what it held.
        if (picked(SubjectPick::Code).isEmpty())
            return false;
        text = picked(SubjectPick::Name);
        return true;
    }
    LookUpIndirectStaff(text);
    if (picked(EmployeePick::Code).isEmpty())
        PickEmployee(text, this);
    if (picked(EmployeePick::Code).isEmpty())
        return false;
    // Written only once a code is certain, so a refused edit leaves the old code and the old name
    // together.
    fml明細->setTextRC(row, kStaffCodeColumn, picked(EmployeePick::Code));
    text = picked(EmployeePick::Name);
    return true;
}

// The picker's way into a cell, started from what the cell holds. No edit is open whose text could
// be replaced, so the name is written to the sheet directly, unlike in lineEditEnding. A cancelled
// pick or one without a code returns false and changes nothing.
bool IndirectDocumentForm::pickIntoLine(int row, int col)
{
    const QString seed = fml明細->textRC(row, col);
    if (col == kSubjectColumn) {
        if (!PickSubject(seed, this) || picked(SubjectPick::Code).isEmpty())
            return false;
        fml明細->setTextRC(row, col, picked(SubjectPick::Name));
        return true;
    }
    if (col == kStaffColumn) {
        if (!PickEmployee(seed, this) || picked(EmployeePick::Code).isEmpty())
            return false;
        fml明細->setTextRC(row, kStaffCodeColumn, picked(EmployeePick::Code));
        fml明細->setTextRC(row, kStaffColumn, picked(EmployeePick::Name));
        return true;
    }
    return false;
}

// ---- Query and print panels -------------------------------------------------------------------

db::Statement IndirectDocumentForm::buildQuery() const
{
    return indirect::queryStatement(m_kind, queryOption(), txt查詢內容->text(), txt查詢日期[0]->text(),
                                    txt查詢日期[1]->text());
}

indirect::ListSelection IndirectDocumentForm::printChoice() const
{
    using Scope = indirect::ListSelection::Scope;
    indirect::ListSelection s;
    s.bySubject = printStyle() != 1;
    switch (printOption()) {
    case 0:
        s.scope = Scope::One;
        s.number = lbl列印單筆->text().trimmed();
        // Both ends of the range take the one number, so that the report heading, which prints a
        // range, shows this document instead of an open range.
        s.numberFrom = s.numberTo = s.number;
        break;
    case 1:
        s.scope = Scope::All;
        // The ends stay empty; dateToText and numberToText supply the text for the open ends.
        break;
    default: {
        const PrintSelection boxes = printSelection();
        s.scope = Scope::Range;
        s.dateFrom = boxes.dateFrom;
        s.dateTo = boxes.dateTo;
        s.numberFrom = boxes.from;
        s.numberTo = boxes.to;
        break;
    }
    }
    return s;
}

void IndirectDocumentForm::PrintIndirectList(bool preview)
{
    // Taken once and used for the shared print values, the query and the report, so the printed
    // heading cannot differ from the rows selected.
    const indirect::ListSelection s = printChoice();
    shared().PrintDateFrom = s.dateFrom;
    shared().PrintDateTo = s.dateToText();
    shared().PrintFrom = s.numberFrom;
    shared().PrintTo = s.numberToText();
    ListPrintJob job;
    job.preview = preview;
    job.rows = indirect::listRows(m_kind, s);
    // A company record without a row fails the print.
    job.companyRequired = true;
    const indirect::Kind kind = m_kind;
    // The report is built later, when the rows have been read. Kind and selection are captured by
    // value, so the job does not reach back into the form or its panel.
    job.make = [kind, s](const RowArray &rows) { return std::make_unique<IndirectListReport>(kind, s, rows); };
    RunListPrint(job, this);
}
