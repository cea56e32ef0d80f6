/*
 * Runs the form that applies a receipt or payment to open notes, one class for both sides with the
 * differing words and tables taken from writeoffs::names. Two specifications describe the boxes
 * and the line sheet to the base class, and the constructor then adds buttons, computed labels and
 * the print selection. A party and month load the open notes as lines; amounts typed or spread
 * over them are subtracted from the payment and from the open sums. Changing the party code clears
 * its name and usually the lines, so code that sets a party writes the code first and the name
 * after.
 */
#include "accounts/writeoff_form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "accounts/writeoff_pickers.h"
#include "accounts/writeoff_reports.h"
#include "core/big5_byte_limits.h"
#include "core/box_selection.h"
#include "core/control_locks.h"
#include "core/form_widgets.h"
#include "core/key_filters.h"
#include "core/main_form.h"
#include "core/picked_row.h"
#include "core/roc_dates.h"
#include "core/roster_heading.h"
#include "core/shared_values.h"
#include "core/vb.h"
#include "masters/bank_picker.h"
#include "masters/customer_picker.h"
#include "masters/lookups.h"
#include "masters/vendor_picker.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"

using writeoffs::Side;

namespace {

// Both are sheet headings as well as names: columnOf() finds the cells by this text, so the column
// list and the sums must use the same constants.
const QString kApplied = QStringLiteral("本次沖帳");
const QString kDiscount = QStringLiteral("折讓金額");
// Rows the sheet offers while no lines are loaded.
constexpr int kEmptyRows = 100;

// Amounts as the store keeps them: four decimals, so cents settle at 0.
double money(double x) { return vb::RoundHalfAway(x, 4); }
// Plain number text without thousands separators. The totals are read back from their labels with
// Val, which stops at a comma, so a grouped format here would break the sums.
QString moneyText(double x) { return vb::NumberText(money(x)); }

// Boxes are named after their column. The specification, the constructor's lookups and the
// required-box list all rely on this one rule.
QString txt(const QString &column) { return QStringLiteral("txt") + column; }

// Describes the header for one side. Whatever differs between receipts and payments comes from
// writeoffs::names, so a change made here applies to both forms.
RecordFormSpec writeOffSpec(Side side)
{
    using F = RecordField;
    const writeoffs::Names &n = writeoffs::names(side);
    RecordFormSpec s;
    s.formName = n.form;
    s.caption = n.caption;
    s.table = n.table;
    s.keyBox = txt(n.key);
    s.firstBox = QStringLiteral("txt日期");
    s.fieldsPerRow = 3;

    F number = F::make(txt(n.key), n.key + QLatin1Char(':'), 10, F::Upper);
    F party = F::make(txt(n.partyKey), n.partyWord + QStringLiteral("名稱:"), 10, F::Upper);
    F date = F::make(QStringLiteral("txt日期"), QStringLiteral("日        期:"), 7, F::Digits);
    date.rocDate = true;
    date.dateMessage = writeoffs::kDateMessage;
    date.rowEnd = true;
    // The cheque and cash boxes share these settings so that PaymentChanged can treat them alike.
    auto amount = [](const char *box, const char *label) {
        F f = F::make(QString::fromUtf8(box), QString::fromUtf8(label), 10, F::Digits);
        f.rightAligned = true;
        f.numeric = true;
        return f;
    };
    F chequeNumber = F::make(QStringLiteral("txt支票號碼"), QStringLiteral("支票號碼:"), 14, F::Upper);
    F due = F::make(QStringLiteral("txt到期日"), QStringLiteral("到  期  日:"), 7, F::Digits);
    due.rocDate = true;
    due.dateMessage = writeoffs::kDueDateMessage;  // Mend 35
    due.rowEnd = true;
    F bank = F::make(txt(n.bank), n.bank + QLatin1Char(':'), 20);
    F cash = amount("txt現金", "現        金:");
    cash.rowEnd = true;
    F month = F::make(txt(n.month), n.month + QLatin1Char(':'), 5, F::Digits);
    month.rocMonth = true;  // Mend 25, not checked: any month loads its items
    F remark = F::make(QStringLiteral("txt備註"), QStringLiteral("備        註:"), 250);
    remark.rowEnd = true;
    // The order is the layout, three fields to a row. The cash and the remark end their rows after
    // two fields, which leaves space beside them in grid rows 2 and 3; buildExtras puts the
    // payment total and the unapplied amount there.
    s.fields = {number, party, date, amount("txt支票金額", "支票金額:"), chequeNumber, due, bank, cash, month, remark};

    s.blankKeyMessage = n.blankKeyMessage;
    s.blankKeyCheckedInNew = true;
    s.requiredBoxes = {txt(n.partyKey), QStringLiteral("txt日期")};
    s.requiredMessage = n.blankMessage;
    s.requiredFocus = txt(n.partyKey);
    s.dateCheckOrder = {QStringLiteral("txt日期"), QStringLiteral("txt到期日")};
    s.showErrorMessage = n.showMessage;
    s.renameQuestion = n.renameQuestion;
    s.newestErrorTitle = n.newestTitle;
    s.proposeErrorTitle = n.numberingTitle;
    s.nextAfterSave = {NextAfterSave::New::Saved, NextAfterSave::Edit::Reload};
    s.readsOpenWithKey = false;
    s.reloadReportsFailure = false;  // Mend 7: a vanished document clears, no message

    const QString w = n.partyWord;
    // The positions carry meaning: onQueryOptionChosen treats index 3 as the search by month and
    // index 4 as the search by cheque number, and the index is passed on to the query. A new
    // option belongs at the end, unless those numbers are changed too.
    s.queryOptions = {
        {n.key, n.key + QLatin1Char(':'), QString(), 10},
        {n.partyKey, n.partyKey + QLatin1Char(':'), QString(), 10},
        {n.partyName, n.partyName + QLatin1Char(':'), QString(), 20},
        {n.month, n.partyName + QLatin1Char(':'), QString(), 20},
        {QStringLiteral("支票號碼"), QStringLiteral("支票號碼:"), QString(), 10},
    };
    s.defaultQueryOption = 0;
    s.queryDateRange = true;
    s.queryUpper = false;
    s.listWidthsTwips = writeoffs::kQueryWidths;
    s.listRightAligned = {5, 6, 7};

    // Position 1 is the list of documents not fully applied; PrintWriteOffList tests for that
    // index.
    s.printStyles = {n.dateWord + QStringLiteral("明細表"), n.dateWord + QStringLiteral("未銷明細")};
    s.defaultPrintOption = 0;
    s.rangeLimit = 10;
    return s;
}

// The sheet's columns. The user types just the amount applied now and the discount; what the note
// says is locked.
DocumentFormSpec writeOffDocument(Side side)
{
    const writeoffs::Names &n = writeoffs::names(side);
    DocumentFormSpec d;
    d.tabCaption.clear();
    LineSheetSpec &l = d.lines;
    // Heading and column are given apart, because the month column shows a short heading over a
    // side-specific column name.
    auto locked = [](const QString &heading, const QString &column, double width) {
        LineColumn c = LineColumn::locked(heading, width);
        c.column = column;
        return c;
    };
    // A hidden column keeps a value with its line without showing it, here the figures as they
    // were before editing.
    auto hidden = [&](const QString &heading, const QString &column) {
        LineColumn c = locked(heading, column, 8);
        c.hidden = true;
        return c;
    };
    const QString whole = QStringLiteral("0");
    l.columns = {locked(QStringLiteral("年月"), n.month, 6).shownAs(Qt::AlignHCenter),
                 locked(n.noteKey, n.noteKey, 12).shownAs(Qt::AlignHCenter),
                 locked(n.due, n.due, 10).shownAs(Qt::AlignRight, whole),
                 locked(n.settled, n.settled, 10).shownAs(Qt::AlignRight, whole),
                 locked(n.open, n.open, 10).shownAs(Qt::AlignRight, whole),
                 LineColumn::whole(kApplied, 10, 10).shownAs(Qt::AlignRight, whole),
                 LineColumn::whole(kDiscount, 10, 10).shownAs(Qt::AlignRight, whole),
                 hidden(QStringLiteral("原資料"), QStringLiteral("原資料")),
                 hidden(QStringLiteral("原本次沖漲"), QStringLiteral("原本次沖帳")),
                 hidden(QStringLiteral("原折讓金額"), QStringLiteral("原折讓金額"))};
    l.rows = kEmptyRows;
    l.linesFromSourceOnly = true;
    l.deleteRemovesLine = false;
    d.enterIntoSheetBox = QStringLiteral("txt備註");
    return d;
}

QLabel *amountLabel(QWidget *parent, const QString &name)
{
    auto *l = MakeNameLabel(parent, name, 1500);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

}  // namespace

// The base constructor runs before m_side is set, so both specifications are built from the
// argument. It also creates the boxes, which is why they can be looked up by name in the body.
WriteOffForm::WriteOffForm(Side side, QWidget *parent)
    : DocumentForm(writeOffSpec(side), writeOffDocument(side), parent), m_side(side)
{
    const writeoffs::Names &n = names();
    txt單號 = box(txt(n.key));
    txt對象代號 = box(txt(n.partyKey));
    txt日期 = box(QStringLiteral("txt日期"));
    txt支票金額 = box(QStringLiteral("txt支票金額"));
    txt支票號碼 = box(QStringLiteral("txt支票號碼"));
    txt到期日 = box(QStringLiteral("txt到期日"));
    txt銀行 = box(txt(n.bank));
    txt現金 = box(QStringLiteral("txt現金"));
    txt年月 = box(txt(n.month));
    txt備註 = box(QStringLiteral("txt備註"));
    // Comes last because it places and connects the boxes found above.
    buildExtras();
}

void WriteOffForm::buildExtras()
{
    const writeoffs::Names &n = names();
    scmd對象 = MakePickButton(pic基本資料, QStringLiteral("scmd") + n.partyKey, n.partyWord + QStringLiteral("視窗"));
    lbl對象簡稱 = MakeNameLabel(pic基本資料, QStringLiteral("lbl") + n.partyName, 1500);
    // Code box, button and name label share the place the layout gave the box alone.
    placeInBoxRow(txt對象代號, {txt對象代號, scmd對象, lbl對象簡稱}, lbl對象簡稱);
    scmd銀行 = MakePickButton(pic基本資料, QStringLiteral("scmd") + n.bank, QStringLiteral("銀行視窗"));
    placeInBoxRow(txt銀行, {txt銀行, scmd銀行}, txt銀行);
    scmd確定年月 = MakePickButton(pic基本資料, QStringLiteral("scmd確定") + n.month, QStringLiteral("確定"));
    placeInBoxRow(txt年月, {txt年月, scmd確定年月}, txt年月);
    // Room for what each box holds beside its button.
    txt對象代號->setMinimumWidth(twipsToPixels(1300));
    txt銀行->setMinimumWidth(twipsToPixels(2000));
    txt年月->setMinimumWidth(twipsToPixels(900));

    // 合計 beside the cash, 收款未銷 beside the remark, 總未收款 under the lines.
    QGridLayout *g = recordLayout();
    lbl合計 = amountLabel(pic基本資料, QStringLiteral("lbl合計"));
    lbl未銷 = amountLabel(pic基本資料, QStringLiteral("lbl") + n.unapplied);
    lbl總未收 = amountLabel(pic基本資料, QStringLiteral("lbl") + n.stillOpen);
    g->addWidget(new QLabel(QStringLiteral("合        計:"), pic基本資料), 2, 6);
    g->addWidget(lbl合計, 2, 7);
    g->addWidget(new QLabel(n.unapplied + QLatin1Char(':'), pic基本資料), 3, 6);
    g->addWidget(lbl未銷, 3, 7);
    auto *bottom = new QHBoxLayout;
    scmd整批銷帳 = new QPushButton(QStringLiteral("整批銷帳"), pic基本資料);
    scmd整批銷帳->setObjectName(QStringLiteral("scmd整批銷帳"));
    bottom->addWidget(scmd整批銷帳);
    bottom->addStretch(1);
    bottom->addWidget(new QLabel(n.stillOpen + QLatin1Char(':'), pic基本資料));
    bottom->addWidget(lbl總未收);
    // rowCount() is the first row below everything placed so far, and the line spans all columns.
    g->addLayout(bottom, g->rowCount(), 0, 1, g->columnCount());

    // textChanged fires for setText as well as for typing, so each code written by the program
    // also goes through partyChanged.
    connect(txt對象代號, &QLineEdit::textChanged, this, [this] { partyChanged(); });
    connect(txt對象代號, &QLineEdit::returnPressed, this, [this] { PartyEnter(); });
    // The lookup is chosen by side, customers for receipts and vendors for payments; everything
    // else about the box is the same.
    PartyCodeBox party = PartyCodeBox::codeAndName(
        txt對象代號, lbl對象簡稱, n.partyKey, m_side == Side::Receivable ? &lookups::customer : &lookups::vendor,
        n.lookUpTitle);
    party.shownName = lbl對象簡稱;
    addPartyCodeBox(std::move(party));
    connect(scmd對象, &QPushButton::clicked, this, [this] { PartyButton(); });
    connect(scmd銀行, &QPushButton::clicked, this, [this] { BankButton(); });
    connect(scmd確定年月, &QPushButton::clicked, this, [this] { LoadOpenItems(); });
    connect(scmd整批銷帳, &QPushButton::clicked, this, [this] { BatchWriteOff(); });
    connect(txt支票金額, &QLineEdit::textChanged, this, [this] { PaymentChanged(); });
    connect(txt現金, &QLineEdit::textChanged, this, [this] { PaymentChanged(); });

    // The print panel's selection: the party text with the general picker,
    // and the date range.
    auto *selection = new QGroupBox(QStringLiteral("條件設定"), pic列印);
    selection->setObjectName(QStringLiteral("span廠商"));
    auto *sg = new QGridLayout(selection);
    sg->addWidget(new QLabel(m_side == Side::Receivable ? QStringLiteral("客戶名稱:") : QStringLiteral("廠　　商:"),
                             selection),
                  0, 0);
    txt列印對象 = new QLineEdit(selection);
    txt列印對象->setObjectName(QStringLiteral("txt") + n.partyWord);
    // The limit counts Big5 bytes, where a Chinese character takes two, so 20 allows ten Chinese
    // characters or twenty Latin ones.
    LimitBig5Bytes(txt列印對象, 20, QString());
    AttachUpperKey(txt列印對象);
    SelectAllOnFocus(txt列印對象);
    scmd列印對象 = MakePickButton(selection, QStringLiteral("scmd") + n.partyWord, n.partyWord + QStringLiteral("視窗"));
    sg->addWidget(txt列印對象, 0, 1, 1, 3);
    sg->addWidget(scmd列印對象, 0, 4);
    PrintDates = AddDateRangeRow(selection, sg, 1, n.dateWord + QStringLiteral("日期:"),
                                 QStringLiteral("txt%1日期_起").arg(n.dateWord), QStringLiteral("txt%1日期_末").arg(n.dateWord));
    // Inserting at the index of the existing frame puts the selection directly above it.
    printLayout()->insertWidget(printLayout()->indexOf(fra條件設定), selection);
    connect(scmd列印對象, &QPushButton::clicked, this, [this] { PrintPartyButton(); });
    offerRows(kEmptyRows);
}

// ---- Store ------------------------------------------------------------------------------

std::optional<QString> WriteOffForm::storeNewestCode() { return writeoffs::newestNumber(m_side); }

std::optional<QString> WriteOffForm::storeMove(const QString &directionWord, const QString &current)
{
    return writeoffs::store(m_side).move(directionWord, current);
}

QString WriteOffForm::storeProposeCode() { return writeoffs::nextNumber(m_side); }

void WriteOffForm::storeDelete(const QString &code, const Document *shown)
{
    writeoffs::store(m_side).remove(code, shown);
}

std::optional<Document> WriteOffForm::readDocument(const QString &number)
{
    std::optional<Document> doc = writeoffs::read(m_side, number);
    if (!doc)
        return doc;
    // A document whose party row is gone shows without a name (Mend 32).
    const std::optional<writeoffs::Party> p = writeoffs::partyOf(m_side, number);
    // Name and line count are kept aside for afterShow. They are set here, once the document is
    // known to exist, so a failed read leaves the former values.
    m_shownPartyName = p ? p->shortName : QString();
    m_shownLines = int(doc->lines.size());
    return doc;
}

QString WriteOffForm::saveDocument(const Document &doc, const SaveRequest &request)
{
    // The save compares what the lines showed as settled with the notes now.
    Document shown = doc;
    // The figure is added to a copy under a key of its own, so the lines the caller holds stay
    // unchanged.
    for (QVariantMap &line : shown.lines)
        line.insert(writeoffs::kShownSettled, line.value(names().settled));
    return writeoffs::save(m_side, shown, request);
}

// ---- Modes ------------------------------------------------------------------------------

void WriteOffForm::setPartyEditable(bool editable)
{
    // The month goes with the party because the two together decide which notes are loaded; with
    // the buttons also off, a stored document cannot be given other lines.
    for (QLineEdit *b : {txt對象代號, txt年月}) {
        if (editable)
            SetEditableLook(b);
        else
            SetReadOnlyLook(b);
    }
    scmd對象->setEnabled(editable);
    scmd確定年月->setEnabled(editable);
}

void WriteOffForm::newRecordDefaults()
{
    // While this flag is set, partyChanged keeps the lines. Left over from the last document, it
    // would let notes of one party stay under another in the new record.
    m_partyGone = false;
    setPartyEditable(true);
    lbl合計->setText(QStringLiteral("0"));
    lbl未銷->setText(QStringLiteral("0"));
    lbl總未收->clear();
    txt日期->setText(TodayRoc());
    offerRows(kEmptyRows);
}

QWidget *WriteOffForm::newRecordFocus() { return txt單號; }

void WriteOffForm::beforeShow()
{
    DocumentForm::beforeShow();
    // The flag belongs to the document shown before; afterShow decides it anew.
    m_partyGone = false;
    lbl合計->setText(QStringLiteral("0"));
    lbl未銷->setText(QStringLiteral("0"));
    lbl總未收->clear();
}

void WriteOffForm::afterShow(const QVariantMap &row)
{
    const writeoffs::Names &n = names();
    // The sheet gets its rows before the base step and is cut back to the actual lines at the end:
    // 150 lines open 151 rows first, 20 lines open 100.
    offerRows(std::max(kEmptyRows, m_shownLines + 1));
    DocumentForm::afterShow(row);
    // Set after the boxes are filled, because a change of the party code clears this label.
    lbl對象簡稱->setText(m_shownPartyName);
    // The three totals are shown as stored, replacing what PaymentChanged worked out while the
    // boxes were being filled.
    lbl合計->setText(moneyText(row.value(QStringLiteral("合計")).toDouble()));
    lbl未銷->setText(moneyText(row.value(n.unapplied).toDouble()));
    lbl總未收->setText(moneyText(row.value(n.stillOpen).toDouble()));
    // A stored document keeps its party, its month and its set of lines;
    // one whose party row is gone takes a party before it can be saved (Mend 32).
    setPartyEditable(false);
    m_partyGone = m_shownPartyName.isEmpty();
    if (m_partyGone) {
        // Only the party is opened again, not the month or its button, so the lines cannot be
        // reloaded while a new party is chosen.
        SetEditableLook(txt對象代號);
        scmd對象->setEnabled(true);
    }
    // At least one row stays, also for a document without lines.
    offerRows(std::max(1, lineSheet()->LineCount));
}

void WriteOffForm::onModeChanged(const QString &modeWord)
{
    if (modeWord == kModePrint) {
        // Every entry: this month, any party.
        PrintDates.from->setText(TodayRoc().left(5) + QStringLiteral("01"));
        PrintDates.to->setText(MonthEndRoc());
        txt列印對象->clear();
    }
}

void WriteOffForm::offerRows(int rows) { fml明細->setMaxRow(rows); }

// ---- Header -----------------------------------------------------------------------------

void WriteOffForm::partyChanged()
{
    // A new party: no name until it is confirmed, and none of the lines
    // (a stored document taking the place of a party that is gone keeps its own).
    lbl對象簡稱->clear();
    if (m_partyGone)
        return;
    lineSheet()->clear();
    offerRows(kEmptyRows);
}

void WriteOffForm::FindWriteOffParty(const QString &text)
{
    // The result goes where the pickers also leave theirs, so callers read it with picked() either
    // way. Clearing it first means that a lookup that fails or finds nothing leaves an empty code,
    // not the party picked earlier.
    shared().PickedRow.fill(QVariant());
    QStringList row;
    try {
        WaitCursor wait;
        row = m_side == Side::Receivable ? lookups::customer(text) : lookups::vendor(text);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, names().lookUpTitle));
        return;
    }
    // Copies as many fields as both sides have room for; the rest stay empty from the clearing
    // above.
    for (int i = 0; i < row.size() && i < int(shared().PickedRow.size()); ++i)
        shared().PickedRow[size_t(i)] = row[i];
}

void WriteOffForm::PartyEnter()
{
    const QString text = txt對象代號->text().trimmed();
    FindWriteOffParty(text);
    // The picker opens only when the typed text did not lead to a party. If it is cancelled, the
    // form keeps what it showed.
    if (picked(PartyPick::Code).isEmpty() && !PickOpenParty(m_side, text, this))
        return;
    const QString name = picked(PartyPick::ShortName);
    // Writing the code comes first: if it differs from the typed text, partyChanged clears the
    // name and the lines. The name set before it would be lost. An unchanged code fires no signal,
    // and the lines stay.
    txt對象代號->setText(picked(PartyPick::Code));
    lbl對象簡稱->setText(name);
}

void WriteOffForm::PartyButton()
{
    // The payable button seeds its picker with the typed code.
    const QString seed = m_side == Side::Payable ? txt對象代號->text().trimmed() : QString();
    if (!PickOpenParty(m_side, seed, this))
        return;
    const QString name = picked(PartyPick::ShortName);
    // The same order as in PartyEnter, code before name.
    txt對象代號->setText(picked(PartyPick::Code));
    lbl對象簡稱->setText(name);
    txt支票金額->setFocus();
}

void WriteOffForm::BankButton()
{
    if (!PickBank(this))
        return;
    // The bank's name, not its code.
    txt銀行->setText(picked(BankPick::Name));
    txt現金->setFocus();
}

void WriteOffForm::PaymentChanged()
{
    // A cheque of 10000 and cash of 500 give 10500; with 8000 applied in the lines, 2500 is left
    // unapplied. An empty box counts as 0.
    lbl合計->setText(moneyText(vb::Val(txt支票金額->text()) + vb::Val(txt現金->text())));
    // What is not applied follows at once, as every recompute has it.
    lbl未銷->setText(moneyText(vb::Val(lbl合計->text()) - sumOf(kApplied)));
}

void WriteOffForm::LoadOpenItems()
{
    PadRocDate(txt年月, 5);  // Mend 25: before the items load
    // Cleared before the read, so a failure cannot leave the notes of another month on show.
    lineSheet()->clear();
    RowArray rows;
    try {
        WaitCursor wait;
        rows = writeoffs::openItems(m_side, txt對象代號->text(), txt年月->text());
    } catch (const DbError &e) {
        // Nothing was loaded, so the sheet offers a single empty row.
        offerRows(1);
        MsgBox(e.text(), vbCritical, ErrorTitle(e, names().openItemsTitle));
        return;
    }
    lineSheet()->fillRows(rows);
    // The rows offered follow the lines loaded, which is why this comes after filling and before
    // the totals.
    offerRows(std::max(1, lineSheet()->LineCount));
    RecalcTotals();
}

// ---- Lines ------------------------------------------------------------------------------

double WriteOffForm::sumOf(const QString &heading) const
{
    const int col = columnOf(heading);
    double sum = 0;
    // Lines are numbered from 1 up to LineCount; rows offered beyond that are not read, and an
    // empty cell adds 0.
    for (int r = 1; r <= lineSheet()->LineCount; ++r)
        sum += vb::Val(fml明細->textRC(r, col));
    return sum;
}

void WriteOffForm::RecalcTotals()
{
    const int open = columnOf(names().open);
    double stillOpen = 0;
    // A note open at 1000 with 700 applied and a discount of 50 leaves 250 still open.
    for (int r = 1; r <= lineSheet()->LineCount; ++r)
        stillOpen += vb::Val(fml明細->textRC(r, open)) - vb::Val(fml明細->textRC(r, columnOf(kApplied)))
                     - vb::Val(fml明細->textRC(r, columnOf(kDiscount)));
    // The discount is not taken off here: it reduces what the party owes but uses up none of the
    // payment.
    lbl未銷->setText(moneyText(vb::Val(lbl合計->text()) - sumOf(kApplied)));
    lbl總未收->setText(moneyText(stillOpen));
}

// Spreads the payment over the lines from the top down. With 1000 against notes of 600, 300 and
// 400 they get 600, 300 and 100, and any further line gets 0.
void WriteOffForm::BatchWriteOff()
{
    double left = vb::Val(lbl合計->text());
    // Without a payment nothing is touched, so amounts already typed stay.
    if (left == 0)
        return;
    const int open = columnOf(names().open), applied = columnOf(kApplied), discount = columnOf(kDiscount);
    // A cell still being edited is finished first, so its pending text does not come in after the
    // amounts written below.
    FinishCellEdit();
    for (int r = 1; r <= lineSheet()->LineCount; ++r) {
        const double due = money(vb::Val(fml明細->textRC(r, open)));
        // A negative open amount is always within a positive remainder, so it is applied in full
        // and adds to what is left: with 500 left, a line of -200 leaves 700 for the lines after
        // it.
        const double now = due <= left ? due : left;
        fml明細->setTextRC(r, applied, vb::NumberText(now));
        // Discounts typed earlier are reset, since the amount applied is worked out from the full
        // open amount.
        fml明細->setTextRC(r, discount, QStringLiteral("0"));
        // Rounding at each step keeps binary fractions from building up, so a payment that is used
        // up ends at exactly 0.
        left = money(left - now);
    }
    RecalcTotals();
}

// ---- Saving ------------------------------------------------------------------------------

void WriteOffForm::beforeSave()
{
    DocumentForm::beforeSave();
    // recordValues takes the totals from the labels, so they are brought up to date with the lines
    // before the document is collected.
    RecalcTotals();
}

void WriteOffForm::saveFailed(const DbError &e)
{
    // The cast gives null for any other database error, and those need no step here.
    const auto *refused = dynamic_cast<const writeoffs::LineRefused *>(&e);
    if (!refused)
        return;
    if (refused->stale) {
        // Another workstation settled a note meanwhile: the lines as the notes stand now.
        if (ModeWord == kModeEdit) {
            // The edits are dropped because they were made against figures that no longer hold;
            // the stored document is then read again, by the key it was shown under if there is
            // one.
            LeaveRecordFirst(nullptr, Changes::Drop);
            ShowForEdit(shownKey().isEmpty() ? CurrentCode() : shownKey());
        } else {
            // A new document has nothing stored to go back to, so its notes are read again;
            // amounts typed into the lines have to be entered anew.
            LoadOpenItems();
        }
        return;
    }
    // The line itself was refused, so the cursor goes to its applied amount and the user's other
    // entries stay.
    fml明細->setActiveCell(refused->row, columnOf(kApplied));
    fml明細->setFocus();
}

QVariantMap WriteOffForm::recordValues() const
{
    const writeoffs::Names &n = names();
    QVariantMap v = DocumentForm::recordValues();
    // These totals stand in labels and not in entry boxes, so they are added by hand, under the
    // same column names afterShow reads.
    v.insert(QStringLiteral("合計"), lbl合計->text());
    v.insert(n.unapplied, lbl未銷->text());
    v.insert(n.stillOpen, lbl總未收->text());
    return v;
}

// ---- Query and print panels -------------------------------------------------------------------

bool WriteOffForm::onQueryOptionChosen(int index)
{
    // Condition 3 takes a month in box 2; condition 4 no dates at all.
    const bool month = index == 3, noDates = index == 4;
    lbl查詢日期[0]->setText(month ? names().month + QLatin1Char(':') : QStringLiteral("起始日期:"));
    // A month has five digits and a date seven; the limit is set before the current month is
    // written into the box.
    LimitBig5Bytes(txt查詢日期[0], month ? 5 : 7, QString());
    if (month)
        txt查詢日期[0]->setText(TodayRoc().left(5));
    for (int i = 0; i < 2; ++i) {
        // Option 3 leaves just the first box, which then holds the month, option 4 hides both, and
        // the others show the pair.
        const bool shown = !noDates && !(month && i == 1);
        lbl查詢日期[i]->setVisible(shown);
        txt查詢日期[i]->setVisible(shown);
    }
    return true;
}

db::Statement WriteOffForm::buildQuery() const
{
    // The first date box holds a month or a date depending on the option, so the option has to go
    // along with the texts.
    return writeoffs::queryStatement(m_side, queryOption(), txt查詢內容->text(), txt查詢日期[0]->text(),
                                     txt查詢日期[1]->text());
}

void WriteOffForm::PrintPartyButton()
{
    const bool chosen = m_side == Side::Receivable ? PickCustomer(txt列印對象->text().trimmed(), this)
                                                   : PickVendor(txt列印對象->text().trimmed(), this);
    if (!chosen || picked(PartyPick::Code).isEmpty())
        return;
    // The party's short name, matched anywhere in code or short name.
    txt列印對象->setText(picked(PartyPick::ShortName));
    txt列印對象->setFocus();
}

void WriteOffForm::PrintWriteOffList(bool preview)
{
    WriteOffListChoice choice;
    choice.unappliedOnly = printStyle() == 1;
    choice.dateFrom = PrintDates.fromText();
    choice.dateTo = PrintDates.toText();
    const QString party = txt列印對象->text().trimmed();
    // The selection is also left in the shared print values, besides being passed in the statement
    // and the choice.
    shared().PrintDateFrom = choice.dateFrom;
    shared().PrintDateTo = choice.dateTo;
    shared().PrintFrom = party;
    ListPrintJob job;
    job.preview = preview;
    job.rows = writeoffs::listStatement(m_side, choice.unappliedOnly, choice.dateFrom, choice.dateTo, party);
    job.companyRequired = true;
    job.noRowsText = QStringLiteral("資料庫中沒有符合條件的資料!");
    job.noRowsIcon = vbInformation;
    job.errorTitle = QStringLiteral("錯誤印表");
    job.errorIcon = vbInformation;
    // The job builds its report later, from the rows it has read. Side and choice are captured by
    // value, so the factory does not reach back into the form.
    const Side side = m_side;
    job.make = [side, choice](const RowArray &rows) { return std::make_unique<WriteOffListReport>(side, choice, rows); };
    RunListPrint(job, this);
}

void RegisterWriteOffForms()
{
    registerWorkForm(QStringLiteral("frm收款銷帳作業"), [] { return new frm收款銷帳作業; });
    registerWorkForm(QStringLiteral("frm付款銷帳作業"), [] { return new frm付款銷帳作業; });
}
