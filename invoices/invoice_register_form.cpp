#include "invoices/invoice_register_form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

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
#include "core/tax.h"
#include "core/vb.h"
#include "invoices/invoice_register_report.h"
#include "masters/customer_picker.h"
#include "masters/lookups.h"
#include "masters/vendor_picker.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"

using registers::Party;

namespace {

QString txt(const QString &column) { return QStringLiteral("txt") + column; }

RecordFormSpec formSpec(Party party)
{
    using F = RecordField;
    const registers::Names &n = registers::names(party);
    F date = F::make(txt(registers::kDate), QStringLiteral("發票日期:"), 7, F::Digits);
    date.rocDate = true;  // Mend 12: padded at save as on leaving the box
    date.dateMessage = registers::kDateMessage;
    auto amount = [](const QString &column, const char *label) {
        F f = F::make(txt(column), QString::fromUtf8(label), 10, F::Digits);
        f.rightAligned = true;
        f.numeric = true;
        return f;
    };

    RecordFormSpec s;
    s.formName = n.form;
    s.caption = n.table;
    s.table = n.table;
    s.keyBox = txt(registers::kNumber);
    s.firstBox = txt(registers::kDate);
    s.fieldsPerRow = 1;
    s.fields = {
        F::make(txt(registers::kNumber), QStringLiteral("發票號碼:"), registers::kNumberWidth, F::Upper),
        date,
        F::make(txt(n.code), n.word + QStringLiteral("名稱:"), 10, F::Upper),
        amount(registers::kAmount, "金　　額:"),
        amount(registers::kTax, "發票稅額:"),
        amount(registers::kTotal, "發票總額:"),
        F::make(txt(registers::kRemark), QStringLiteral("說　　明:"), 50),
    };
    s.requiredBoxes = {s.keyBox, txt(registers::kDate)};
    s.requiredMessage = registers::kRequiredMessage;
    s.datesCheckedFirst = true;
    s.showErrorMessage = QStringLiteral("依發票號碼顯示資料發生錯誤!");
    s.renameQuestion = QStringLiteral("確定修改發票號碼?");
    s.newestErrorTitle = QStringLiteral("取得所有發票號碼錯誤");
    // A fresh row at the first activation; Esc, exit and the close box close
    // at once, asking first only about what was typed (Mend 34).
    s.opensInNew = true;
    s.readsOpenWithKey = false;

    s.queryOptions = {
        {QStringLiteral("發票號碼"), QStringLiteral("發票號碼:"), registers::kNumber, 10},
        {n.code, n.code + QLatin1Char(':'), n.code, 10},
        {n.word + QStringLiteral("名稱"), n.word + QStringLiteral("名稱:"), n.shortName, 20},
    };
    s.defaultQueryOption = 0;
    s.queryDateRange = true;
    s.listWidthsTwips = registers::queryWidthsTwips();
    s.listRightAligned = {3, 4, 5};
    s.emptyListOpensNothing = true;

    s.printRangeOnly = true;
    s.printDateCaption = QStringLiteral("發票日期:");
    s.rangeCaption = QStringLiteral("發票號碼:");
    s.rangeLimit = registers::kNumberWidth;
    s.statusPanels = 7;
    s.initialStatusTexts = {QStringLiteral("目前筆數"), QString(), QStringLiteral("總筆數"), QString(), QString(),
                            QStringLiteral("系統日期"), QLocale::system().toString(Today(), QLocale::ShortFormat)};
    return s;
}

}  // namespace

InvoiceRegisterForm::InvoiceRegisterForm(Party party, QWidget *parent)
    : DocumentRecordForm(formSpec(party), registers::store(party), false, parent), m_party(party)
{
    const registers::Names &n = registers::names(party);
    txt發票號碼 = keyBox();
    txt發票日期 = box(txt(registers::kDate));
    txt代號 = box(txt(n.code));
    txt金額 = box(txt(registers::kAmount));
    txt發票稅額 = box(txt(registers::kTax));
    txt發票總額 = box(txt(registers::kTotal));
    txt說明 = box(txt(registers::kRemark));
    buildExtras();
    // The list shows its visible columns whole.
    MSHFlexGrid1->setMinimumWidth(MSHFlexGrid1->widthForColumnsTwips(registers::queryWidthsTwips()));

    // A code typed or changed by hand is not confirmed until it is looked up.
    connect(txt代號, &QLineEdit::textChanged, lbl簡稱, &QLabel::clear);
    connect(txt代號, &QLineEdit::returnPressed, this, &InvoiceRegisterForm::PartyEntered);
    connect(scmd代號, &QPushButton::clicked, this, &InvoiceRegisterForm::PickPartyFromList);
    addPartyCodeBox({txt代號, n.code, party == Party::Vendor ? &lookups::vendor : &lookups::customer,
                     [this] { takeParty(); }, n.lookUpErrorTitle, lbl簡稱});
    connect(txt金額, &QLineEdit::returnPressed, this, &InvoiceRegisterForm::ComputeTax);
    connect(txt發票稅額, &QLineEdit::textChanged, this, &InvoiceRegisterForm::followTax);
    connect(scmd列印對象, &QPushButton::clicked, this, &InvoiceRegisterForm::PickPrintParty);
}

void InvoiceRegisterForm::buildExtras()
{
    const registers::Names &n = registers::names(m_party);
    scmd代號 = MakePickButton(pic基本資料, QStringLiteral("scmd") + n.code, QStringLiteral("..."));
    lbl簡稱 = MakeNameLabel(pic基本資料, QStringLiteral("lbl") + n.shortName, 2400);
    // Boxes as wide as what they hold, the rest of each row left empty.
    const std::pair<QLineEdit *, int> widths[] = {{txt發票號碼, 1700}, {txt發票日期, 1200}, {txt代號, 1500},
                                                  {txt金額, 1500},     {txt發票稅額, 1500}, {txt發票總額, 1500},
                                                  {txt說明, 6000}};
    for (const auto &[b, twips] : widths) {
        b->setFixedWidth(twipsToPixels(twips));
        QList<QWidget *> row{b};
        if (b == txt代號)
            row << scmd代號 << lbl簡稱;
        auto *rest = new QWidget(pic基本資料);
        row << rest;
        placeInBoxRow(b, row, rest);
    }

    // The party text of the print panel, under the two ranges.
    auto *grid = static_cast<QGridLayout *>(fra條件設定->layout());
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(n.word + QStringLiteral("名稱:"), fra條件設定), row, 1);
    txt列印對象 = new QLineEdit(fra條件設定);
    txt列印對象->setObjectName(QStringLiteral("txt列印範圍_4"));
    LimitBig5Bytes(txt列印對象, 20, QString());
    AttachUpperKey(txt列印對象);
    SelectAllOnFocus(txt列印對象);
    grid->addWidget(txt列印對象, row, 2);
    scmd列印對象 = MakePickButton(fra條件設定, QStringLiteral("scmd") + n.word, n.word + QStringLiteral("視窗"));
    grid->addWidget(scmd列印對象, row, 3, 1, 2, Qt::AlignLeft);
}

// ---- Record form hooks ------------------------------------------------------------------

void InvoiceRegisterForm::newRecordDefaults()
{
    txt發票日期->setText(TodayRoc());
    // No party yet: no tax (Mend 10; never another form's rate).
    TaxRate = 0;
}

std::optional<QVariantMap> InvoiceRegisterForm::storeRead(const QString &code)
{
    std::optional<QVariantMap> row = DocumentRecordForm::storeRead(code);
    // In the row's own read: a wait refused there leaves the row shown
    // before with its party.
    std::optional<registers::ShownParty> p;
    if (row) {
        try {
            p = registers::shownParty(m_party, row->value(registers::kNumber).toString());
        } catch (const DbError &e) {
            if (db::isWaitRefusal(e))
                throw;
        }
    }
    m_shownParty = p;
    return row;
}

void InvoiceRegisterForm::afterShow(const QVariantMap &row)
{
    // Code and short name as the party master holds them now; a row whose
    // party is gone shows neither and leaves the rate as it was.
    const std::optional<registers::ShownParty> &p = m_shownParty;
    txt代號->setText(p ? p->code : QString());
    lbl簡稱->setText(p ? p->shortName : QString());
    if (p)
        TaxRate = p->ratePercent / 100;
    else if (row.value(registers::names(m_party).code).toString().trimmed().isEmpty())
        TaxRate = 0;
}

void InvoiceRegisterForm::afterSaved(bool isNew)
{
    DocumentRecordForm::afterSaved(isNew);
    // The party beside the row as stored, should it be shown again from what
    // was kept of it.
    if (txt代號->text().trimmed().isEmpty())
        m_shownParty.reset();
    else
        m_shownParty = registers::ShownParty{txt代號->text().trimmed(), lbl簡稱->text().trimmed(), TaxRate * 100};
}

QVariantMap InvoiceRegisterForm::recordValues() const
{
    QVariantMap values = DocumentRecordForm::recordValues();
    values.insert(registers::names(m_party).shortName, lbl簡稱->text().trimmed());
    return values;
}

bool InvoiceRegisterForm::onQueryOptionChosen(int index)
{
    // The number condition leaves the focus where it is.
    return index != 0;
}

db::Statement InvoiceRegisterForm::buildQuery() const
{
    return registers::queryStatement(m_party, queryOption(), txt查詢內容->text(), txt查詢日期[0]->text(),
                                     txt查詢日期[1]->text());
}

void InvoiceRegisterForm::onModeChanged(const QString &modeWord)
{
    DocumentRecordForm::onModeChanged(modeWord);
    if (modeWord != kModePrint)
        return;
    // Every entry: the dates of the last two months, every number, any party.
    txt列印範圍[0]->clear();
    txt列印對象->clear();
    EnableControl(txt列印對象);
}

void InvoiceRegisterForm::printRecords(bool preview) { PrintRegisteredInvoices(preview); }

// ---- Party and amounts ------------------------------------------------------------------

void InvoiceRegisterForm::LookUpInvoiceParty(const QString &text)
{
    if (m_party == Party::Vendor)
        FindVendorByCodeOrName(text);
    else
        LookUpIntoPickedRow([&text] { return lookups::customer(text); },
                            registers::names(m_party).lookUpErrorTitle);
}

bool InvoiceRegisterForm::pickParty(const QString &seed)
{
    return m_party == Party::Vendor ? PickVendor(seed, this) : PickCustomer(seed, this);
}

void InvoiceRegisterForm::takeParty()
{
    txt代號->setText(picked(PartyPick::Code));
    lbl簡稱->setText(picked(PartyPick::ShortName));
    const double rate = vb::Val(picked(PartyPick::TaxRate)) / 100;
    const bool rateChanged = rate != TaxRate;
    TaxRate = rate;
    // Tax and total at the new rate at once (Mend 30), never the old one.
    if (rateChanged)
        ComputeTax();
}

void InvoiceRegisterForm::PartyEntered()
{
    const QString typed = txt代號->text().trimmed();
    LookUpInvoiceParty(typed);
    if (picked(PartyPick::Code).isEmpty())
        pickParty(typed);
    // A short name becomes its party's code; nothing found or picked empties
    // the box and the name, and leaves no rate.
    takeParty();
}

void InvoiceRegisterForm::PickPartyFromList()
{
    if (!pickParty(QString()))
        return;
    takeParty();
    txt金額->setFocus();
}

void InvoiceRegisterForm::ComputeTax()
{
    const double amount = vb::Val(txt金額->text());
    txt發票稅額->setText(vb::Format(tax::compute(amount, TaxRate, tax::Rule::Added).tax, QStringLiteral("0")));
    // Also when the tax came out as it was.
    followTax();
}

// The total follows the tax as typed, computed or shown.
void InvoiceRegisterForm::followTax()
{
    const double total = tax::withTypedTax(vb::Val(txt金額->text()), vb::Val(txt發票稅額->text())).total;
    txt發票總額->setText(vb::Format(total, QStringLiteral("0")));
}

// ---- Print panel ------------------------------------------------------------------------

void InvoiceRegisterForm::PickPrintParty()
{
    if (!pickParty(txt列印對象->text().trimmed()))
        return;
    txt列印對象->setText(picked(PartyPick::ShortName));
    txt列印對象->setFocus();
}

registers::ListSelection InvoiceRegisterForm::printChoice() const
{
    registers::ListSelection s;
    s.dateFrom = txt列印日期[0]->text().trimmed();
    s.dateTo = txt列印日期[1]->text().trimmed();
    s.numberFrom = txt列印範圍[0]->text().trimmed();
    s.numberTo = txt列印範圍[1]->text();
    s.party = txt列印對象->text().trimmed();
    return s;
}

void InvoiceRegisterForm::PrintRegisteredInvoices(bool preview)
{
    const registers::ListSelection s = printChoice();
    shared().PrintDateFrom = s.dateFrom;
    shared().PrintDateTo = s.dateToText();
    shared().PrintFrom = s.numberFrom;
    shared().PrintTo = s.numberToText();
    shared().PrintFrom2 = s.party;
    ListPrintJob job;
    job.preview = preview;
    job.rows = registers::listStatement(m_party, s);
    // A company record without a row fails the print.
    job.companyRequired = true;
    const Party party = m_party;
    job.make = [party, s](const RowArray &rows) { return std::make_unique<InvoiceRegisterReport>(party, s, rows); };
    RunListPrint(job, this);
}

void RegisterInvoiceRegisterForms()
{
    registerWorkForm(QStringLiteral("frm客戶發票登錄"), [] { return new frm客戶發票登錄; });
    registerWorkForm(QStringLiteral("frm廠商發票登錄"), [] { return new frm廠商發票登錄; });
}
