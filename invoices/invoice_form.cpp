#include "invoices/invoice_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTime>
#include <QVBoxLayout>

#include "core/box_selection.h"
#include "core/control_locks.h"
#include "core/form_boxes.h"
#include "core/form_keys.h"
#include "core/form_widgets.h"
#include "core/grid_helpers.h"
#include "core/picked_row.h"
#include "core/main_form.h"
#include "core/permissions.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/tax.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "invoices/invoice_print.h"
#include "invoices/invoice_settings_dialog.h"
#include "invoices/invoice_store.h"
#include "masters/customer_picker.h"
#include "masters/customer_store.h"
#include "masters/lookups.h"
#include "masters/product_picker.h"
#include "platform/db/db.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/look.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"

namespace {

// Sheet columns the form's own rules name.
constexpr int kCodeColumn = 1, kNameColumn = 2, kQuantityColumn = 3, kPriceColumn = 4, kAmountColumn = 5;
// A tax kind other than 應稅 shows in this colour.
constexpr std::uint32_t kUntaxedLook = 0xC0C0FFu;

const QString kNotYet = QStringLiteral("此功能尚未提供!");

RecordFormSpec invoiceSpec()
{
    using F = RecordField;
    RecordFormSpec s;
    s.formName = QStringLiteral("frm發票列印作業");
    s.caption = QStringLiteral("發票列印作業");
    s.table = invoices::kTable;
    s.keyBox = QStringLiteral("txt發票號碼");
    s.firstBox = QStringLiteral("txt建檔日期");
    s.fieldsPerRow = 3;

    F number = F::make(QStringLiteral("txt發票號碼"), QStringLiteral("發票號碼:"), 10, F::Upper);
    F date = F::make(QStringLiteral("txt建檔日期"), QStringLiteral("建檔日期:"), 10);
    date.rocDashedDate = true;
    date.dateLengthMessage = invoices::kDateLengthMessage;
    date.dateMessage = invoices::kDateMessage;
    F period = F::make(QStringLiteral("txt發票月份"), QStringLiteral("發票月份:"), 7, F::Digits);
    period.rowEnd = true;
    F customer = F::make(QStringLiteral("txt客戶代號"), QStringLiteral("客戶名稱:"), 10, F::Upper);
    F taxKind = F::make(QStringLiteral("cbo課稅別"), QStringLiteral("課  稅  別:"), 0);
    taxKind.choices = invoices::taxKinds();
    F voided = F::make(QStringLiteral("cbo作廢"), QStringLiteral("作　　廢:"), 0);
    voided.choices = invoices::voidFlags();
    voided.rowEnd = true;
    auto remark = [](int i) {
        F f = F::make(QStringLiteral("txt備註%1").arg(i + 1), i == 0 ? QStringLiteral("備　　註:") : QString(), 0);
        f.span = 2;
        f.rowEnd = i > 0;
        return f;
    };
    F taxId = F::make(QStringLiteral("txt統一編號"), QStringLiteral("統一編號:"), 15);
    taxId.rowEnd = true;
    // Filled from the delivery note and by the show; never typed.
    F note = F::make(QStringLiteral("txt送貨單號"), QString(), 10);
    s.fields = {number, date, period, customer, taxKind, voided, remark(0), taxId, remark(1), remark(2), note};

    s.requiredBoxes = {QStringLiteral("txt發票號碼"), QStringLiteral("txt客戶代號"), QStringLiteral("txt建檔日期"),
                       QStringLiteral("txt發票月份"), QStringLiteral("txt統一編號")};
    s.requiredMessage = invoices::kRequiredMessage;
    s.requiredIcon = vbExclamation;
    s.showErrorMessage = QStringLiteral("依發票號碼顯示資料發生錯誤!");
    s.renameQuestion = QStringLiteral("確定修改發票號碼?");
    s.newestErrorTitle = QStringLiteral("取得所有發票號碼錯誤");
    s.proposeErrorTitle = invoices::kNumberingTitle;
    s.movesUnlocking = {kMoveFirst, kMoveLast};
    s.limitMessageAfterMoveFailure = false;
    s.opensInNew = true;
    // OpenWithKey is the customer form's: the 客戶 key hands it over.
    s.readsOpenWithKey = false;
    // Print panel: one invoice or a range (列印全部 stays hidden), the range
    // boxes locked on entry until 列印範圍 is clicked.
    s.defaultPrintOption = 0;
    s.rangeBoxesEditableOnPrintEntry = false;
    // Query panel: five conditions with the creation-date range (the form's
    // own boxes, dates written yyy-MM-dd), the list newest first.
    s.queryOptions = {{QStringLiteral("發票號碼"), QStringLiteral("發  票  號  碼:"), QString(), 10},
                      {QStringLiteral("客戶名稱"), QStringLiteral("客  戶  名  稱:"), QString(), 20},
                      {QStringLiteral("統一編號"), QStringLiteral("統  一  編  號:"), QString(), 15},
                      {QStringLiteral("發票月份"), QStringLiteral("發  票  月  份:"), QString(), 7},
                      {QStringLiteral("課  稅  別"), QStringLiteral("課    稅    別:"), QString(), 0}};
    s.defaultQueryOption = 0;
    s.queryUpper = false;
    s.queryOptionFocusesBox = false;
    s.queryEntryFocusesList = true;
    s.emptyListOpensNothing = true;
    s.listWidthsTwips = {1500, 1200, 1100, 1500, 1000, 600, 1000, 1000, 1000, 0, 0, 0};
    s.listCentred = {5};
    return s;
}

DocumentFormSpec invoiceDocument()
{
    DocumentFormSpec d;
    LineSheetSpec &l = d.lines;
    auto limited = [](LineColumn c, int limit) {
        c.limitMessage = QStringLiteral("最多只可輸入%1個字!").arg(limit);
        return c;
    };
    LineColumn code = limited(LineColumn::text(QStringLiteral("品名代號"), 19, 20), 20);
    code.picks = true;
    code.upperCase = true;
    LineColumn quantity = limited(LineColumn::number(QStringLiteral("數量"), 10.5, 10, 2), 10);
    quantity.format = QStringLiteral("0.00");
    LineColumn price = limited(LineColumn::number(QStringLiteral("單價"), 10.5, 10, 3), 10);
    price.format = QStringLiteral("0.00");
    l.columns = {code, limited(LineColumn::text(QStringLiteral("發票品名"), 40, 50), 50), quantity, price,
                 limited(LineColumn::whole(QStringLiteral("金額"), 11, 10), 10)};
    // A paper invoice holds four lines.
    l.rows = 4;
    l.visibleRows = 4;
    l.rowHeightTwips = 500;
    l.quantityHeading = QStringLiteral("數量");
    l.priceHeading = QStringLiteral("單價");
    l.amountHeading = QStringLiteral("金額");
    d.tabCaption.clear();
    d.enterIntoSheetBox = QStringLiteral("txt備註3");
    d.linesRequired = true;
    return d;
}

}  // namespace

frm發票列印作業::frm發票列印作業(QWidget *parent) : DocumentForm(invoiceSpec(), invoiceDocument(), parent)
{
    auto b = [this](const char *name) { return box(QString::fromUtf8(name)); };
    txt發票號碼 = b("txt發票號碼");
    txt建檔日期 = b("txt建檔日期");
    txt發票月份 = b("txt發票月份");
    txt客戶代號 = b("txt客戶代號");
    txt統一編號 = b("txt統一編號");
    txt送貨單號 = b("txt送貨單號");
    for (int i = 0; i < 3; ++i) {
        txt備註[i] = box(QStringLiteral("txt備註%1").arg(i + 1));
        txt備註[i]->setMaxLength(50);
    }
    cbo課稅別 = comboBox(QStringLiteral("cbo課稅別"));
    cbo作廢 = comboBox(QStringLiteral("cbo作廢"));
    buildExtras();
    buildQueryExtras();
}

void frm發票列印作業::buildExtras()
{
    // Characters, as the invoice prints them.
    txt發票號碼->setMaxLength(10);
    txt建檔日期->setMaxLength(10);
    txt客戶代號->setMaxLength(10);
    txt統一編號->setMaxLength(15);
    // The note's number is the program's: never cleared with the boxes nor
    // unlocked, emptied before every show and new invoice.
    SetTag(txt送貨單號, QStringLiteral("-1"));
    SetReadOnlyLook(txt送貨單號);
    txt送貨單號->setMaximumWidth(twipsToPixels(1500));
    // 統一編號 follows the remarks in the tab order.
    QWidget::setTabOrder(txt備註[2], txt統一編號);

    auto *timeCaption = new QLabel(QStringLiteral("建檔時間:"), pic基本資料);
    lbl建檔時間 = MakeNameLabel(pic基本資料, QStringLiteral("lbl建檔時間"), 800);
    placeInBoxRow(txt發票月份, {txt發票月份, timeCaption, lbl建檔時間}, txt發票月份);

    scmd客戶代號 = MakePickButton(pic基本資料, QStringLiteral("scmd客戶代號"), QStringLiteral("客戶視窗"));
    lbl客戶簡稱 = MakeNameLabel(pic基本資料, QStringLiteral("lbl客戶簡稱"), 1800);
    placeInBoxRow(txt客戶代號, {txt客戶代號, scmd客戶代號, lbl客戶簡稱}, lbl客戶簡稱);
    txt客戶代號->setMaximumWidth(twipsToPixels(1500));
    connect(txt客戶代號, &QLineEdit::textChanged, this, [this] { lbl客戶簡稱->clear(); });
    connect(txt客戶代號, &QLineEdit::returnPressed, this, [this] { CustomerEnter(); });
    addPartyCodeBox({txt客戶代號, QStringLiteral("客戶代號"), &lookups::customer, [this] { takeCustomer(); },
                     QStringLiteral("依客戶代號取得客戶資料錯誤"), lbl客戶簡稱});
    connect(scmd客戶代號, &QPushButton::clicked, this, [this] { CustomerButton(); });
    // Its own Enter moves on only once the date is right.
    ExcludeFromEnterAsTab(txt建檔日期);
    connect(txt建檔日期, &QLineEdit::returnPressed, this, [this] { DateEnter(); });
    connect(txt發票月份, &QLineEdit::textChanged, this, [this] { periodChanged(); });
    connect(cbo課稅別, qOverload<int>(&QComboBox::activated), this, [this] { TaxKindChosen(); });

    // Below the lines: the totals and 內稅.
    auto *totals = new QHBoxLayout;
    auto total = [&](QLabel *&label, const char *name, const char *caption) {
        totals->addWidget(new QLabel(QString::fromUtf8(caption), pic基本資料));
        label = MakeNameLabel(pic基本資料, QString::fromUtf8(name), 1400);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totals->addWidget(label);
    };
    totals->addStretch(1);
    total(lbl合計, "lbl合計", "合  計:");
    total(lbl稅額, "lbl稅額", "稅  額:");
    total(lbl總計, "lbl總計", "總  計:");
    chk內稅 = new QCheckBox(QStringLiteral("內稅"), pic基本資料);
    chk內稅->setObjectName(QStringLiteral("chk內稅"));
    SetTabStop(chk內稅, false);
    totals->addWidget(chk內稅);
    QGridLayout *g = recordLayout();
    g->addLayout(totals, g->rowCount(), 0, 1, std::max(1, g->columnCount()));
    connect(chk內稅, &QCheckBox::clicked, this, [this] { RecalcInvoiceTotals(); });

    // The product picker in 品名代號; Delete empties the cell, a code and
    // its description together.
    lineSheet()->pickCell = [this](int row, int) { return pickProductInto(row); };
    auto pressed = fml明細->keyPressed;
    fml明細->keyPressed = [this, pressed](int key, Qt::KeyboardModifiers m) {
        if (key != Qt::Key_Delete || !LinesEditable || !PrevRowHasData(*fml明細))
            return pressed ? pressed(key, m) : false;
        const int row = fml明細->row(), col = fml明細->col();
        fml明細->setTextRC(row, col, QString());
        if (col == kCodeColumn || col == kNameColumn)
            fml明細->setTextRC(row, col == kCodeColumn ? kNameColumn : kCodeColumn, QString());
        RecalcInvoiceTotals();
        return true;
    };

    // 設定 after 列印.
    QAction *reload = Toolbar1->action(QStringLiteral("reload"));
    QAction *settings = Toolbar1->addButton(QStringLiteral("設定"), QStringLiteral("設定"), QStringLiteral("設定"));
    Toolbar1->removeAction(settings);
    Toolbar1->insertAction(reload, settings);
    sopt條件設定[1]->hide();

    Toolbar2 = new Toolbar(this);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->addButton(QStringLiteral("客戶"), QStringLiteral("  客戶  "), QStringLiteral("客戶管理系統"));
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, Toolbar2);
    connect(Toolbar2, &Toolbar::buttonClicked, this, [this](const QString &key) {
        if (key == QStringLiteral("客戶"))
            OpenCustomerForm();
    });
}

void frm發票列印作業::notYetAvailable() { MsgBox(kNotYet, vbInformation, QStringLiteral("訊息")); }

void frm發票列印作業::ownToolbarKey(const QString &key)
{
    if (key == QStringLiteral("設定"))
        OpenPrintSettings();
}

void frm發票列印作業::OpenPrintSettings()
{
    frm發票列印作業_邊界設定 dialog(this);
    showModal(&dialog);
}

void frm發票列印作業::printRecords(bool preview) { PrintInvoiceSelection(preview, printSelection()); }

void frm發票列印作業::PrintInvoiceSelection(bool preview, const PrintSelection &selection)
{
    const QStringList marked = PrintInvoices(this, preview, selection);
    // A stored invoice on the record panel that was just printed is shown
    // afresh, locked as printed; any other stays as it is.
    if (recordPanelMode() != kModeEdit || shownKey().isEmpty() || !marked.contains(shownKey(), Qt::CaseInsensitive))
        return;
    // The mark is this form's own write: a save of the changes still on the
    // record panel meets the printed invoice's refusal, not another
    // workstation's change.
    putStoredValue(invoices::kPrinted, QStringLiteral("Y"), [] {});
    QString printed = shownKey();
    if (LeaveRecordFirst(&printed))
        ShowRecord(printed);
}

void frm發票列印作業::afterSaveMessage(bool isNew, const QString &code)
{
    if (isNew && MsgBox(QStringLiteral("確定要列印嗎?"), vbYesNo | vbQuestion, QStringLiteral("詢問")) == vbYes)
        PrintInvoices(this, true, {QStringLiteral("-8"), code});
}

// ---- Store -----------------------------------------------------------------------------------

std::optional<QString> frm發票列印作業::storeNewestCode() { return invoices::store().newestNumber(); }

std::optional<QString> frm發票列印作業::storeMove(const QString &directionWord, const QString &current)
{
    return invoices::store().move(directionWord, current);
}

QString frm發票列印作業::storeProposeCode() { return proposeFor(CurrentInvoicePeriod()); }

QString frm發票列印作業::proposeFor(const QString &period)
{
    // Set first: a proposal that failed is the empty one.
    m_proposedPeriod = period;
    m_proposal = {};
    m_proposal = invoices::ProposeNumber(period);
    // Numbers never go back: with every run used, the next run must be entered.
    if (m_proposal.usedUp)
        MsgBox(invoices::kNoTrackMessage, vbExclamation, invoices::kNumberingTitle);
    return m_proposal.number;
}

void frm發票列印作業::periodChanged()
{
    if (!m_proposedPeriod || recordPanelMode() != kModeNew)
        return;
    // A period typed half-way is none yet.
    const QString period = txt發票月份->text().trimmed();
    if (period.size() != 7 || period == *m_proposedPeriod)
        return;
    // A number the clerk typed, or the one a delivery note handed over, stays.
    if (txt發票號碼->text().trimmed() != m_proposal.number.trimmed())
        return;
    QString number;
    try {
        WaitCursor wait;
        number = proposeFor(period);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, invoices::kNumberingTitle));
    }
    // The date stays as the clerk set it.
    txt發票號碼->setText(number);
    markProposedCode(number);
}

void frm發票列印作業::storeDelete(const QString &code, const Document *shown) { invoices::remove(code, shown); }

std::optional<Document> frm發票列印作業::readDocument(const QString &number)
{
    std::optional<Document> doc = invoices::store().read(number);
    if (!doc)
        return doc;
    // An invoice whose customer is gone is shown with an empty name, so its
    // save asks for a customer (Mend 32).
    const std::optional<customers::DocumentCustomer> c =
        customers::documentCustomer(doc->header.value(QStringLiteral("客戶代號")).toString());
    m_shownCustomerName = c ? c->shortName : QString();
    m_shownCustomerRate = c ? c->taxRate : 0.0;
    m_shownPrinted.reset();
    if (vb::Trim(doc->header.value(invoices::kPrinted).toString()) == QLatin1String("Y"))
        m_shownPrinted = doc;
    return doc;
}

QString frm發票列印作業::saveDocument(const Document &doc, const SaveRequest &request)
{
    if (request.isNew || !m_shownPrinted)
        return invoices::save(doc, request);
    Document voided = *m_shownPrinted;
    voided.header.insert(invoices::kVoid, doc.header.value(invoices::kVoid));
    return invoices::save(voided, request);
}

void frm發票列印作業::saveFailed(const DbError &e)
{
    // A number outside the period's runs: the focus in its box.
    DocumentForm::saveFailed(e);
    // Printed elsewhere since it was shown: the invoice as it stands now.
    if (e.text() == invoices::kPrintedChangeRefusal || e.text() == invoices::kPrintedRenameRefusal) {
        LeaveRecordFirst(nullptr, Changes::Drop);
        ShowForEdit(shownKey().isEmpty() ? CurrentCode() : shownKey());
    }
}

// ---- Modes -----------------------------------------------------------------------------------

void frm發票列印作業::OpenInvoiceForEdit(const QString &number) { ShowForEdit(number); }

void frm發票列印作業::startFirstRecord()
{
    if (shared().InvoiceDeliveryNo.trimmed().isEmpty())
        StartNew();
    else
        InvoiceFromDelivery();
    // Taken once, whatever the note gave.
    shared().InvoiceDeliveryNo.clear();
}

void frm發票列印作業::InvoiceFromDelivery()
{
    const QString note = shared().InvoiceDeliveryNo.trimmed();
    const QString handedNumber = shared().InvoiceHandoffNo.trimmed();
    std::optional<QString> valid;
    invoices::NoteForInvoice from;
    bool handedFree = false;
    try {
        WaitCursor wait;
        valid = invoices::validInvoiceOf(note);
        if (!valid) {
            from = invoices::noteForInvoice(note);
            // A number the note shows is used only while no invoice holds it (Mend 21).
            handedFree = !handedNumber.isEmpty() && !invoices::exists(handedNumber);
        }
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, QStringLiteral("錯誤")));
        // The note did not come (given up, timed out, cut off): the form
        // opens on nothing it did not read.
        if (db::isWaitRefusal(e)) {
            openingFailed();
            return;
        }
        StartNew();
        return;
    }
    if (valid) {
        QueryDefaultsPending = true;
        OpenInvoiceForEdit(*valid);
        return;
    }
    StartNew();
    if (handedFree)
        txt發票號碼->setText(handedNumber);
    showLines(from.lines);
    if (!from.customer.isEmpty()) {
        txt客戶代號->setText(from.customer);
        lbl客戶簡稱->setText(from.shortName);
        txt統一編號->setText(from.taxId);
        TaxRate = from.taxRate;
    }
    txt送貨單號->setText(note);
    RecalcInvoiceTotals();
    // Filled by the program: leaving at once asks nothing.
    markRecordClean();
}

void frm發票列印作業::beforeShow()
{
    DocumentForm::beforeShow();
    // Nothing of the invoice shown before survives into the next (Mend 20).
    for (QLabel *l : {lbl建檔時間, lbl客戶簡稱, lbl合計, lbl稅額, lbl總計})
        l->clear();
    txt送貨單號->clear();
    chk內稅->setChecked(false);
    LinesEditable = false;
    // A stored invoice keeps its number: no proposal follows its period.
    m_proposedPeriod.reset();
}

void frm發票列印作業::beforeNewRecord()
{
    DocumentForm::beforeNewRecord();
    // A new invoice is no printed one, whatever was shown before.
    m_shownPrinted.reset();
    m_proposal = {};
    m_proposedPeriod.reset();
    LinesEditable = true;
    chk內稅->setEnabled(true);
    scmd客戶代號->setEnabled(true);
}

void frm發票列印作業::newRecordDefaults()
{
    // The date follows the period's newest invoice (the number, the highest in its runs).
    txt建檔日期->setText(m_proposal.newestDate.isEmpty() ? DashedRocDate(TodayRoc()) : m_proposal.newestDate);
    lbl建檔時間->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")));
    txt發票月份->setText(CurrentInvoicePeriod());
    cbo作廢->setCurrentIndex(0);
    cbo課稅別->setCurrentIndex(0);
    colourTaxKind();
}

void frm發票列印作業::afterShow(const QVariantMap &row)
{
    DocumentForm::afterShow(row);
    const auto text = [&row](const QString &column) { return vb::Trim(row.value(column).toString()); };
    lbl客戶簡稱->setText(m_shownCustomerName);
    TaxRate = m_shownCustomerRate;
    lbl建檔時間->setText(text(invoices::kTime));
    // The stored totals, as stored.
    for (auto [label, column] : {std::pair{lbl合計, "合計"}, std::pair{lbl稅額, "稅額"}, std::pair{lbl總計, "總計"}})
        label->setText(vb::NumberText(row.value(QString::fromUtf8(column)).toDouble()));
    chk內稅->setChecked(vb::Val(text(invoices::kTaxIncluded)) != 0);
    // A printed invoice may only be voided.
    const bool printed = text(invoices::kPrinted) == QLatin1String("Y");
    LinesEditable = !printed;
    chk內稅->setEnabled(!printed);
    scmd客戶代號->setEnabled(!printed);
    if (printed)
        ShowReadOnlyExcept({QStringLiteral("cbo作廢")});
    colourTaxKind();
    // The line tools come back as the user moves in the lines.
    scmd輔助->setEnabled(false);
    scmd刪除->setEnabled(false);
}

// ---- Saving --------------------------------------------------------------------------------------

void frm發票列印作業::beforeSave()
{
    DocumentForm::beforeSave();
    // The totals follow the lines, the tax kind and 內稅 as they stand.
    RecalcInvoiceTotals();
}

bool frm發票列印作業::validateSave()
{
    if (txt發票月份->text().trimmed() != InvoicePeriodOf(txt建檔日期->text().trimmed())
        && MsgBox(QStringLiteral("建檔日期與發票月份不符,是否繼續?"), vbYesNo | vbQuestion, QStringLiteral("詢問")) != vbYes) {
        txt發票月份->setFocus();
        return false;
    }
    if (txt統一編號->text().size() != 8
        && MsgBox(QStringLiteral("統一編號不是8碼,是否繼續?"), vbYesNo | vbQuestion, QStringLiteral("詢問")) != vbYes) {
        txt統一編號->setFocus();
        return false;
    }
    if (const auto [row, col] = FirstBlankLineCell(); row > 0) {
        MsgBox(invoices::kLinesMessage, vbExclamation, QStringLiteral("訊息"));
        fml明細->setFocus();
        fml明細->setActiveCell(row, col);
        return false;
    }
    return true;
}

bool frm發票列印作業::confirmSave(bool isNew, bool confirmed)
{
    // One question at most: an untaxed invoice's replaces the edit's.
    if (cbo課稅別->currentText() != invoices::kTaxable)
        return MsgBox(QStringLiteral("課稅別不是「應稅」確定儲存資料?"), vbYesNo | vbExclamation, QStringLiteral("詢問"))
               == vbYes;
    return DocumentForm::confirmSave(isNew, confirmed);
}

QVariantMap frm發票列印作業::recordValues() const
{
    QVariantMap v = DocumentForm::recordValues();
    v.insert(invoices::kTime, lbl建檔時間->text().trimmed());
    v.insert(QStringLiteral("合計"), lbl合計->text());
    v.insert(QStringLiteral("稅額"), lbl稅額->text());
    v.insert(QStringLiteral("總計"), lbl總計->text());
    v.insert(invoices::kTaxIncluded, chk內稅->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return v;
}

// ---- Entry -----------------------------------------------------------------------------------------

void frm發票列印作業::RecalcInvoiceTotals()
{
    double sum = 0;
    for (int r = 1; r <= lineSheet()->LineCount; ++r)
        sum += vb::Val(fml明細->textRC(r, kAmountColumn));
    tax::Rule rule = chk內稅->isChecked() ? tax::Rule::Included : tax::Rule::Added;
    if (cbo課稅別->currentText() != invoices::kTaxable) {
        chk內稅->setChecked(false);
        rule = tax::Rule::None;
    }
    const tax::Amounts a = tax::compute(vb::RoundHalfAway(sum, 4), tax::kFixedRate, rule);
    lbl合計->setText(vb::NumberText(a.net));
    lbl稅額->setText(vb::NumberText(a.tax));
    lbl總計->setText(vb::NumberText(a.total));
}

std::pair<int, int> frm發票列印作業::FirstBlankLineCell() const
{
    for (int r = 1; r <= lineSheet()->LineCount; ++r)
        for (int c : {kNameColumn, kQuantityColumn, kPriceColumn})
            if (vb::Trim(fml明細->textRC(r, c)).isEmpty())
                return {r, c};
    return {0, 0};
}

void frm發票列印作業::TaxKindChosen()
{
    colourTaxKind();
    RecalcInvoiceTotals();
}

void frm發票列印作業::colourTaxKind()
{
    if (cbo課稅別->currentIndex() != 0)
        SetBackColor(cbo課稅別, kUntaxedLook);
    else if (!IsLocked(cbo課稅別))
        SetBackColor(cbo課稅別, vbWindowBackground);
}

void frm發票列印作業::DateEnter()
{
    if (IsLocked(txt建檔日期))
        return;
    const QString text = txt建檔日期->text();
    if (text.size() != 9) {
        MsgBox(QStringLiteral("建檔日期不是9碼,請修改! 格式參考( 999-99-99 )"), vbExclamation, QStringLiteral("錯誤"));
        txt建檔日期->setFocus();
        return;
    }
    // The dashes too (Mend 12): 109/05/10 would sort as the year's newest.
    if (CheckDashedRocDate(text) != 0) {
        MsgBox(invoices::kDateMessage, vbExclamation, QStringLiteral("錯誤"));
        txt建檔日期->setFocus();
        SelectAllText(txt建檔日期);
        return;
    }
    txt發票月份->setText(InvoicePeriodOf(text.trimmed()));
    focusNextChild();
}

void frm發票列印作業::FindInvoiceCustomer(const QString &text)
{
    LookUpIntoPickedRow(&lookups::customer, text, QStringLiteral("依客戶代號取得客戶資料錯誤"));
}

void frm發票列印作業::FindInvoiceProduct(const QString &text)
{
    LookUpIntoPickedRow(&lookups::product, text, QStringLiteral("依產品代號取得產品資料錯誤"));
}

// The customer's own rate goes only into the form's TaxRate, never into
// another form's (Mend 24); the invoice taxes at the fixed rate.
void frm發票列印作業::takeCustomer()
{
    txt客戶代號->setText(picked(CustomerPick::Code));
    lbl客戶簡稱->setText(picked(CustomerPick::ShortName));
    txt統一編號->setText(picked(CustomerPick::BusinessNumber));
    const double rate = vb::Val(picked(CustomerPick::TaxRate));
    TaxRate = rate > 0 ? rate / 100.0 : 0.0;
}

void frm發票列印作業::CustomerEnter()
{
    if (IsLocked(txt客戶代號))
        return;
    const QString text = txt客戶代號->text().trimmed();
    FindInvoiceCustomer(text);
    if (picked(CustomerPick::Code).isEmpty())
        PickCustomer(text, this);
    // Found, chosen or not: a cancelled picker empties the customer.
    takeCustomer();
}

void frm發票列印作業::CustomerButton()
{
    shared().PickedRow.fill(QVariant());
    if (!PickCustomer(txt客戶代號->text().trimmed(), this) || picked(CustomerPick::Code).isEmpty())
        return;
    takeCustomer();
    txt建檔日期->setFocus();
}

void frm發票列印作業::OpenCustomerForm()
{
    Toolbar2->setEnabled(false);
    const auto done = qScopeGuard([this] { Toolbar2->setEnabled(true); });
    // Only "1" at its place opens the customer master (Mend 19).
    if (!CheckFunctionGranted(grp基本資料, 1))
        return;
    const QString formName = QStringLiteral("frm客戶管理系統");
    if (!isWorkFormRegistered(formName)) {
        notYetAvailable();
        return;
    }
    FindInvoiceCustomer(txt客戶代號->text().trimmed());
    // Over a modal invoice form (opened from a delivery note) only a modal
    // window takes input.
    const bool modal = windowModality() != Qt::NonModal;
    if (QWidget *open = existingWorkForm(formName); open && modal && open->windowModality() == Qt::NonModal)
        open->hide();
    QWidget *f = workFormInstanceWithKey(formName, picked(CustomerPick::Code));
    if (!f)
        return;
    if (modal)
        f->setWindowModality(Qt::ApplicationModal);
    f->show();
    f->raise();
    f->activateWindow();
}

// ---- Lines -----------------------------------------------------------------------------------------

bool frm發票列印作業::lineEditEnding(int row, int col, QString &text)
{
    if (col != kCodeColumn)
        return DocumentForm::lineEditEnding(row, col, text);
    text = text.toUpper();
    const QString typed = text;
    DocumentForm::lineEditEnding(row, col, text);
    // A code cut to its limit is not looked up.
    if (text != typed)
        return true;
    FindInvoiceProduct(text);
    // The whole list of products: no customer narrows it (CallerMode empty).
    if (picked(ProductPick::Code).isEmpty())
        PickProduct(text, QString(), QString(), this);
    // Nothing found or chosen: the cell keeps what it held.
    if (picked(ProductPick::Code).isEmpty())
        return false;
    text = picked(ProductPick::Code);
    takeProduct(row);
    return true;
}

void frm發票列印作業::takeProduct(int row)
{
    fml明細->setTextRC(row, kNameColumn, picked(ProductPick::Name));
    fml明細->setTextRC(row, kPriceColumn, vb::NumberText(vb::Val(picked(ProductPick::Price))));
}

bool frm發票列印作業::pickProductInto(int row)
{
    shared().PickedRow.fill(QVariant());
    if (!PickProduct(fml明細->textRC(row, kCodeColumn).trimmed(), QString(), QString(), this)
        || picked(ProductPick::Code).isEmpty())
        return false;
    fml明細->setTextRC(row, kCodeColumn, picked(ProductPick::Code));
    takeProduct(row);
    // The pick goes on to 數量 of the line.
    fml明細->setActiveCell(row, kNameColumn);
    return true;
}
