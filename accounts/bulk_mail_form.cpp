/*
 * Runs one window in two kinds, a mailing list of customers or of vendors, told apart by m_side
 * and m_party. The first showing reads the look-up list and sets the code range from its ends; 確認
 * then fills the sheet with candidates, which the user edits, adds to and ticks. An output button
 * saves the ticked rows and previews a report from the rows that the save returns. Look-ups and
 * pickers leave their find in the shared PickedRow, which has to be read before the next search.
 */
#include "accounts/bulk_mail_form.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "accounts/bulk_mail_reports.h"
#include "core/box_selection.h"
#include "core/company_heading.h"
#include "core/form_boxes.h"
#include "core/form_keys.h"
#include "core/form_placement.h"
#include "core/grid_helpers.h"
#include "core/key_filters.h"
#include "core/line_sheet.h"
#include "core/main_form.h"
#include "core/picked_row.h"
#include "core/roc_dates.h"
#include "core/roster_heading.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "masters/party_ranges.h"
#include "platform/db/db.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"

namespace {

const QString kPrintHeading = QStringLiteral("列印");
const QString kContactHeading = QStringLiteral("聯絡人");

// The order of s.columns fixes the sheet's column numbers, counted from 1. The form addresses
// code, short name and telephone as 1, 2 and 3 but finds contact and 列印 by heading, so the first
// three cannot move without changing the code that uses those numbers.
LineSheetSpec BulkMailSheet(const QString &party)
{
    LineSheetSpec s;
    s.sheetName = QStringLiteral("fml明細");
    s.rowHeightTwips = 400;
    s.visibleRows = 12;
    // Below a blank row the two buttons stay as they were.
    s.belowBlankRow = LineSheetSpec::BlankRow::ToolsKept;
    LineColumn code = LineColumn::text(party + QStringLiteral("代號"), 12, 0);
    code.picks = true;
    code.upperCase = true;
    code.continuesText = true;
    LineColumn name = LineColumn::locked(party + QStringLiteral("簡稱"), 23);
    name.limit = 20;
    LineColumn phone = LineColumn::locked(QStringLiteral("聯絡電話"), 20.3);
    phone.limit = 20;
    LineColumn contact = LineColumn::text(kContactHeading, 16, 20);
    contact.continuesText = true;
    s.columns = {code, name, phone, contact, LineColumn::toggle(kPrintHeading, 7)};
    return s;
}

// The party PickedRow holds, trimmed of spaces: code, short name, telephone
// and contact, where `Element` puts them (the look-up list and the pickers
// keep the contact at different places).
template <class Party, class Element>
Party pickedParty()
{
    // Reads whatever the last search left in PickedRow, so Element must be the enum that belongs
    // to that search; the wrong one would take the contact from another place.
    const auto text = [](Element e) { return picked(e, PickedTrim::Spaces); };
    return {text(Element::Code), text(Element::ShortName), text(Element::Telephone), text(Element::Contact)};
}

}  // namespace

BulkMailForm::BulkMailForm(Kind kind, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_side(kind == Kind::Customers ? bulkmail::Customers() : bulkmail::Vendors()),
      m_party(kind == Kind::Customers ? CustomerRangeParty() : VendorRangeParty())
{
    const bool customers = kind == Kind::Customers;
    const QString party = m_side.party;
    const QString monthName = customers ? QStringLiteral("請款年月") : QStringLiteral("付款年月");
    m_monthMessage = QStringLiteral("「%1」日期輸入錯誤!").arg(monthName);
    m_repeatMessage = QStringLiteral("此筆%1資料重複! 請重新點選資料!").arg(party);
    setObjectName(customers ? QStringLiteral("frm大宗郵件明細") : QStringLiteral("frm大宗郵件"));
    setWindowTitle(customers ? QStringLiteral("大宗郵件明細") : QStringLiteral("大宗郵件"));

    auto *outer = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    top->addWidget(new QLabel(party + QStringLiteral("名稱:"), this), 0, 0);
    for (int i = 0; i < 2; ++i) {
        QLineEdit *box = txt代號[i] = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txt%1代號_%2").arg(party).arg(i));
        box->setMaxLength(10);
        SelectAllOnFocus(box);
        AttachUpperKey(box);
        QLabel *label = lbl簡稱[i] = new QLabel(this);
        label->setObjectName(QStringLiteral("lbl%1簡稱_%2").arg(party).arg(i));
        label->setMinimumWidth(twipsToPixels(1800));
        top->addWidget(box, 0, 1 + 2 * i);
        top->addWidget(label, 1, 1 + 2 * i);
        // Enter looks the party up before it moves on.
        ExcludeFromEnterAsTab(box);
        // Typing clears the name at once, so it never stands beside a code it does not belong to.
        // textEdited is not sent for setText, so filling the boxes from the program leaves the
        // labels alone.
        connect(box, &QLineEdit::textEdited, label, [label] { label->clear(); });
        connect(box, &QLineEdit::returnPressed, this, [this, i] {
            LookUpPartyBox(LookupList, m_party, PartyLookUp::KeepNamed, txt代號[i], lbl簡稱[i], this);
            focusNextChild();
        });
    }
    top->addWidget(new QLabel(QStringLiteral("～"), this), 0, 2);
    top->addWidget(new QLabel(monthName + QLatin1Char(':'), this), 2, 0);
    txt年月 = new QLineEdit(this);
    txt年月->setObjectName(QStringLiteral("txt") + monthName);
    txt年月->setMaxLength(5);
    SelectAllOnFocus(txt年月);
    AttachFilterKey(txt年月, 1);
    connect(txt年月, &QLineEdit::editingFinished, txt年月, [this] { PadRocDate(txt年月, 5); });
    top->addWidget(txt年月, 2, 1);
    cmd確認 = new QPushButton(QStringLiteral("確認"), this);
    cmd確認->setObjectName(QStringLiteral("cmd確認"));
    top->addWidget(cmd確認, 2, 3, Qt::AlignLeft);
    top->setColumnStretch(4, 1);
    outer->addLayout(top);
    connect(cmd確認, &QPushButton::clicked, this, [this] { LoadBulkMailCandidates(); });

    auto *page = new QWidget(this);
    Lines = new LineSheet(BulkMailSheet(party), page);
    fml明細 = Lines->sheet;
    cmd輔助 = Lines->helpButton;
    cmd輔助->setObjectName(QStringLiteral("cmd輔助"));
    cmd刪除 = Lines->deleteButton;
    cmd刪除->setObjectName(QStringLiteral("cmd刪除"));
    Lines->editRule = [this](int r, int c, QString &t) {
        return c == 1 ? codeEditEnding(r, t) : Lines->applyColumnRules(r, c, t);
    };
    Lines->pickCell = [this](int r, int) { return pickForRow(r); };
    // The form's own rules come before the line sheet's: Delete and F2, and
    // the 列印 flag, which follows the row's code rather than the count.
    fml明細->keyPressed = [this, base = fml明細->keyPressed](int key, Qt::KeyboardModifiers mods) {
        // base is the handler that the line sheet had installed, copied before this one replaces
        // it. True from sheetKey means the key is dealt with and base is not called; the click
        // handler below works the same way.
        return sheetKey(key) || base(key, mods);
    };
    fml明細->cellClicked = [this, base = fml明細->cellClicked](int r, int c) {
        return toggleClick(r, c) || base(r, c);
    };
    outer->addWidget(page, 1);

    auto *buttons = new QHBoxLayout;
    const struct {
        QPushButton **button;
        const char *name, *text;
    } outputs[] = {{&scmd郵件明細, "scmd郵件明細", "郵件明細"},
                   {&scmd橫式標籤, "scmd橫式標籤", "橫式標籤"},
                   {&scmd橫式信封, "scmd橫式信封", "橫式信封"},
                   {&scmd直式信封, "scmd直式信封", "直式信封"}};
    for (const auto &o : outputs) {
        // The caption also tells PrintBulkMail which output is wanted, so a change of wording here
        // must be made in its comparisons too.
        const QString caption = QString::fromUtf8(o.text);
        *o.button = new QPushButton(caption, this);
        (*o.button)->setObjectName(QString::fromUtf8(o.name));
        buttons->addWidget(*o.button);
        connect(*o.button, &QPushButton::clicked, this, [this, caption] { PrintBulkMail(caption); });
    }
    buttons->addStretch(1);
    ssc回前畫面 = new QPushButton(QStringLiteral("回前畫面"), this);
    ssc回前畫面->setObjectName(QStringLiteral("ssc回前畫面"));
    buttons->addWidget(ssc回前畫面);
    connect(ssc回前畫面, &QPushButton::clicked, this, [this] { close(); });
    outer->addLayout(buttons);

    InstallFormKeys(this, [this](int key) {
        if (key != Qt::Key_Escape)
            return false;
        // Esc in an open cell editor gives up that edit only.
        if (!Lines->CancelEdit())
            close();
        return true;
    });
    InstallEnterAsTab(this);

    // Load
    CenterForm(this);
    // Only the height is fixed; x() is the value that CenterForm has just set, so this has to come
    // after it.
    move(x(), twipsToPixels(1570));
    ClearFormControls(this);
    Lines->clear();
    m_firstActivation = true;
}

int BulkMailForm::UsedRowCount() const { return Lines->LineCount; }

int BulkMailForm::column(const QString &heading) const { return Lines->columnOf(heading); }

// ---- activation -----------------------------------------------------------------------------

void BulkMailForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // The first load runs processEvents, which would let waiting clicks and keys reach a form that
    // has no list yet; disabled, it ignores them.
    setEnabled(false);
    if (m_firstActivation) {
        // Cleared before the load, since events are handled during it and another show event must
        // not start a second one.
        m_firstActivation = false;
        const int result = LoadBulkMailLookupList();
        if (result == 1)
            MsgBox(m_party.emptyMessage, vbInformation, QStringLiteral("訊息"));
        if (result == 0) {
            const int last = LookupList.lastRow();
            txt代號[0]->setText(LookupList.text(0, 0));
            lbl簡稱[0]->setText(LookupList.text(1, 0));
            txt代號[1]->setText(LookupList.text(0, last));
            lbl簡稱[1]->setText(LookupList.text(1, last));
            txt年月->clear();
        }
        setEnabled(true);
        // Comes after setEnabled(true), as a disabled widget cannot take the focus.
        if (result == 0)
            txt年月->setFocus();
        return;
    }
    setEnabled(true);
}

// Returns 0 with rows, 1 with none and 9 after an error, which it has already reported; the caller
// reports 1. In the last two cases LookupList is set to an empty result, so later look-ups still
// have an array to search. The inner block ends the wait cursor before the message opens.
int BulkMailForm::LoadBulkMailLookupList()
{
    QString error;
    {
        WaitCursor wait;
        QCoreApplication::processEvents();
        try {
            const db::Statement st = bulkmail::LookupRows(m_side);
            LookupList = db::select(st.sql, st.params);
            if (LookupList.rowCount() > 0)
                return 0;
            LookupList = RowArray::emptyResult();
            return 1;
        } catch (const DbError &e) {
            LookupList = RowArray::emptyResult();
            error = e.text();
        }
    }
    MsgBox(error, vbCritical, m_party.errorTitle);
    return 9;
}

// ---- candidates -------------------------------------------------------------------------------

void BulkMailForm::LoadBulkMailCandidates()
{
    // Pads the month itself, so the load does not depend on editingFinished having run.
    txt年月->setText(PadRocDateText(txt年月->text(), 5));
    const QString month = vb::Trim(txt年月->text());
    // The month is checked as the first day of it, "09708" as "0970801". An empty month skips the
    // check and is passed on empty. A bad one returns before the sheet is cleared, so the rows
    // already there stay.
    if (!month.isEmpty() && CheckRocDate(txt年月->text() + QStringLiteral("01")) == 9) {
        MsgBox(m_monthMessage, vbExclamation, QStringLiteral("錯誤"));
        txt年月->setFocus();
        return;
    }
    Lines->clear();
    QString error;
    {
        WaitCursor wait;
        try {
            const db::Statement st =
                bulkmail::CandidateRows(m_side, vb::Trim(txt代號[0]->text()), vb::Trim(txt代號[1]->text()), month);
            // Every row is wanted: one statement read whole, no cursor.
            Lines->fillRows(db::selectCells(st.sql, st.params));
        } catch (const DbError &e) {
            // Drops any rows filled in before the error, so that no partial list can be printed.
            Lines->clear();
            error = e.text();
        }
    }
    if (!error.isEmpty()) {
        MsgBox(error, vbCritical, QStringLiteral("錯誤"));
        return;
    }
    if (Lines->LineCount == 0)
        MsgBox(QStringLiteral("查無任何資料!"), vbExclamation, QStringLiteral("訊息"));
}

// ---- the sheet's rules -----------------------------------------------------------------------

bool BulkMailForm::isListed(const QString &code) const
{
    const QString wanted = vb::Trim(code);
    for (int r = 1; r <= Lines->LineCount; ++r)
        if (vb::Trim(fml明細->textRC(r, 1)) == wanted)
            return true;
    return false;
}

// Limits are counted in bytes, and a Chinese character takes more than one, so 20 bytes hold fewer
// than 20 of them. The row is ticked as well, so a party just picked prints unless the user
// unticks it.
void BulkMailForm::FillBulkMailRow(int row, const Party &party)
{
    fml明細->setTextRC(row, 1, TruncateToBytes(party.code, 10));
    fml明細->setTextRC(row, 2, TruncateToBytes(party.shortName, 20));
    fml明細->setTextRC(row, 3, TruncateToBytes(party.phone, 20));
    fml明細->setTextRC(row, column(kContactHeading), TruncateToBytes(party.contact, 20));
    fml明細->setTextRC(row, column(kPrintHeading), QStringLiteral("Y"));
}

// The look-up list is tried first; an empty code in PickedRow means no match, and only then does
// the picker open. The two sources are read through different enums. False is returned only for a
// party already on the sheet, after the message and with the row's other cells untouched.
bool BulkMailForm::codeEditEnding(int row, QString &text)
{
    // Looked up as typed, for a short name may be longer than a code: the
    // list read at the first activation, else the master's picker.
    FindRowInArray(LookupList, text, shared().PickedRow);
    Party party;
    if (!picked(bulkmail::LookupColumn::Code, PickedTrim::Spaces).isEmpty()) {
        party = pickedParty<Party, bulkmail::LookupColumn>();
    } else {
        if (!m_party.pick(text, this))
            return true;  // nothing found or chosen: the code as typed
        party = pickedParty<Party, PartyPick>();
    }
    if (isListed(party.code)) {
        MsgBox(m_repeatMessage, vbExclamation, QStringLiteral("警告"));
        return false;
    }
    FillBulkMailRow(row, party);
    // The text being edited may be a short name or part of a code; it is replaced so that the edit
    // ends with the code found.
    text = TruncateToBytes(party.code, 10);
    return true;
}

// Goes straight to the picker, starting from the row's present code, and leaves out the look-up
// list. The row is written only after the repeat check, so false means that nothing changed.
bool BulkMailForm::pickForRow(int row)
{
    if (!m_party.pick(vb::Trim(fml明細->textRC(row, 1)), this))
        return false;
    const Party party = pickedParty<Party, PartyPick>();
    if (isListed(party.code)) {
        MsgBox(m_repeatMessage, vbExclamation, QStringLiteral("警告"));
        return false;
    }
    FillBulkMailRow(row, party);
    return true;
}

// True keeps the key from the line sheet's own handler. Delete is therefore used up in any column,
// even where it empties nothing.
bool BulkMailForm::sheetKey(int key)
{
    if (key == Qt::Key_F2)
        return true;  // no in-cell editing by F2
    if (key != Qt::Key_Delete)
        return false;
    // Delete empties a row from its code; anywhere else it does nothing.
    if (PrevRowHasData(*fml明細) && fml明細->col() == 1)
        emptyRow(fml明細->row());
    return true;
}

// The row keeps its place and only its cells are blanked. With the 列印 flag gone too,
// SaveBulkMailList passes it over.
void BulkMailForm::emptyRow(int row)
{
    for (int c = 1; c <= fml明細->maxCol(); ++c)
        fml明細->setTextRC(row, c, QString());
}

bool BulkMailForm::toggleClick(int row, int col)
{
    if (col != column(kPrintHeading))
        return false;
    // A row with a code is ticked or not; a row without one has no flag.
    if (!vb::Trim(fml明細->textRC(row, 1)).isEmpty()) {
        // Only "Y" counts as ticked, so a blank flag beside a code turns to "Y" on the first
        // click.
        const bool yes = vb::Trim(fml明細->textRC(row, col)) == QLatin1String("Y");
        fml明細->setTextRC(row, col, yes ? QStringLiteral("N") : QStringLiteral("Y"));
    }
    Lines->CellChanged();
    return true;
}

// ---- outputs --------------------------------------------------------------------------------------

std::optional<RowArray> BulkMailForm::SaveBulkMailList()
{
    // Takes code and contact as they stand on the sheet, so a contact typed over goes into the
    // saved list. An empty list is saved like any other, and the caller finds it out from the row
    // count; nullopt means only that the save failed and the error has been shown.
    QList<bulkmail::Entry> entries;
    const int contact = column(kContactHeading);
    const int print = column(kPrintHeading);
    for (int r = 1; r <= Lines->LineCount; ++r)
        if (vb::Trim(fml明細->textRC(r, print)) == QLatin1String("Y"))
            entries.append({vb::Trim(fml明細->textRC(r, 1)), vb::Trim(fml明細->textRC(r, contact))});
    QString error;
    {
        WaitCursor wait;
        try {
            return bulkmail::SaveList(m_side, entries);
        } catch (const DbError &e) {
            error = e.text();
        }
    }
    MsgBox(error, vbCritical, QStringLiteral("儲存錯誤"));
    return std::nullopt;
}

void BulkMailForm::PrintBulkMail(const QString &kind)
{
    // A cell still being edited belongs to the list.
    Lines->FinishEdit();
    // Each output saves first, for the reports print the rows that come back from the save and not
    // the cells of the sheet.
    const std::optional<RowArray> rows = SaveBulkMailList();
    if (!rows)
        return;
    GuardedPrint(
        [&](std::optional<WaitCursor> &wait) {
            if (rows->rowCount() == 0) {
                // The wait cursor is given up before anything that waits for the user, here the
                // message and further down the preview.
                wait.reset();
                MsgBox(QStringLiteral("查無任何資料!"), vbExclamation, QStringLiteral("訊息"));
                return;
            }
            const CompanyHeading company = RequireCompanyHeading();
            SharedValues &s = shared();
            s.ReportCompanyName = company.name;
            s.ReportCompanyAddress = company.address;
            s.ReportCompanyPhone = company.phone;
            wait.reset();
            // The report is a temporary, destroyed at the end of its statement, so it lives only
            // as long as the preview call.
            if (kind == QStringLiteral("郵件明細"))
                rpt大宗郵件明細(m_side, *rows, company).preview(this);
            else if (kind == QStringLiteral("橫式標籤"))
                rpt橫式標籤(m_side, *rows).preview(this);
            // The two envelopes have no printout.
        },
        vbCritical, QStringLiteral("印表錯誤"));
}

void RegisterBulkMailForms()
{
    // These names match the object names that the constructor sets for each kind; the longer one
    // is the customers' form.
    registerWorkForm(QStringLiteral("frm大宗郵件明細"), [] { return new BulkMailForm(BulkMailForm::Kind::Customers); });
    registerWorkForm(QStringLiteral("frm大宗郵件"), [] { return new BulkMailForm(BulkMailForm::Kind::Vendors); });
}
