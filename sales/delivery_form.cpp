/*
 * Runs the delivery note form: head boxes, a sheet of lines, totals, pickers and a quick find. Two
 * specs describe the boxes and columns to the base class, which drives the modes, loading and
 * saving and calls the overrides here. On loading, readDocument keeps the customer's data in
 * members, beforeShow clears what the previous note left, and afterShow puts the new data on
 * screen. Look-ups and pickers for customers, products, orders and charges answer through the
 * shared PickedRow, which the next pick overwrites, so it must be read straight after each one.
 */
#include "sales/delivery_form.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/control_locks.h"
#include "core/form_widgets.h"
#include "core/grid_helpers.h"
#include "core/picked_row.h"
#include "core/main_form.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/tax.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "masters/customer_picker.h"
#include "masters/customer_store.h"
#include "masters/employee_picker.h"
#include "masters/lookups.h"
#include "masters/phrase_store.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"
#include "sales/delivery_pickers.h"
#include "sales/delivery_report.h"
#include "sales/delivery_store.h"
#include "sales/workorder_pickers.h"
#include "masters/product_picker.h"

namespace {

const QString kAddressBox = QStringLiteral("cbo送貨地址");
// Sheet columns the form's own rules name.
constexpr int kOrderColumn = 1, kProductColumn = 2, kNameColumn = 3, kQuantityColumn = 4, kUnitColumn = 5,
              kSparesColumn = 6, kPriceColumn = 7, kDoneColumn = 9;

// Text is read the way VB's Val reads it, so an empty cell counts as 0.
QString plainNumber(const QString &text) { return vb::NumberText(vb::Val(text)); }

RecordFormSpec deliverySpec()
{
    using F = RecordField;
    RecordFormSpec s;
    s.formName = QStringLiteral("frm送貨作業系統");
    s.caption = QStringLiteral("送貨作業系統");
    s.table = deliveries::kTable;
    s.keyBox = QStringLiteral("txt送貨單號");
    s.firstBox = QStringLiteral("txt送貨日期");
    // The spans in each row add up to three: number, date and invoice take one each; customer
    // takes two and 統一編號 one; phone one and address two; month one and salesman two; a remark
    // takes all three. A field put in between must keep that sum.
    s.fieldsPerRow = 3;

    F number = F::make(QStringLiteral("txt送貨單號"), QStringLiteral("送貨單號:"), 10, F::Upper);
    F date = F::make(QStringLiteral("txt送貨日期"), QStringLiteral("送貨日期:"), 7, F::Digits);
    date.rocDate = true;
    date.dateMessage = deliveries::kDateMessage;
    F invoice = F::make(QStringLiteral("txt發票號碼"), QStringLiteral("發票號碼:"), 10);
    invoice.rowEnd = true;
    F customer = F::make(QStringLiteral("txt客戶代號"), QStringLiteral("客戶名稱:"), 10, F::Upper);
    customer.span = 2;
    F vat = F::make(QStringLiteral("txt統一編號"), QStringLiteral("統一編號:"), 10);
    vat.rowEnd = true;
    F phone = F::make(QStringLiteral("txt聯絡電話"), QStringLiteral("聯絡電話:"), 12);
    F address = F::make(kAddressBox, QStringLiteral("送貨地址:"), 0);
    address.column = QStringLiteral("送貨地址");
    // The list starts with a blank entry only; setAddresses replaces it with the addresses of the
    // customer at hand.
    address.choices = {QString()};
    address.typeable = true;
    address.span = 2;
    address.rowEnd = true;
    F month = F::make(QStringLiteral("txt請款年月"), QStringLiteral("請款年月:"), 5, F::Digits);
    month.rocMonth = true;
    month.dateMessage = deliveries::kBillingMonthMessage;
    F salesman = F::make(QStringLiteral("txt業務員代號"), QStringLiteral("業  務  員:"), 8, F::Upper);
    salesman.span = 2;
    salesman.rowEnd = true;
    auto remark = [](int i) {
        // The index counts from 0 but the boxes and columns from 1, so remark(0) makes txt備註1, the
        // only one of the four with a label.
        F f = F::make(QStringLiteral("txt備註%1").arg(i + 1), i == 0 ? QStringLiteral("備　　註:") : QString(), 100);
        f.column = QStringLiteral("備註%1").arg(i + 1);
        f.span = 3;
        f.rowEnd = true;
        return f;
    };
    auto total = [](const char *box, const char *label) {
        F f = F::make(QString::fromUtf8(box), QString::fromUtf8(label), 11, F::Digits);
        f.rightAligned = true;
        f.numeric = true;
        return f;
    };
    s.fields = {number, date, invoice, customer, vat, phone, address, month, salesman,
                remark(0), remark(1), remark(2), remark(3),
                total("txt合計", "合計:"), total("txt稅額", "稅額:"), total("txt總計", "總計:")};
    s.blankKeyMessage = deliveries::kBlankNumberMessage;
    s.requiredBoxes = {QStringLiteral("txt客戶代號"), QStringLiteral("txt請款年月")};
    s.requiredMessage = deliveries::kBlankMessage;
    s.requiredFocus = QStringLiteral("txt客戶代號");
    s.dateCheckOrder = {QStringLiteral("txt請款年月"), QStringLiteral("txt送貨日期")};
    s.showErrorMessage = QStringLiteral("依送貨單號顯示資料發生錯誤!");
    s.renameQuestion = QStringLiteral("確定修改送貨單號?");
    s.newestErrorTitle = QStringLiteral("取得所有送貨單號錯誤");
    s.proposeErrorTitle = deliveries::kNumberingTitle;
    // A new or renamed note shows as saved; an edit reads the note back, so
    // its new lines show the stock-out numbers they were given.
    s.nextAfterSave = {NextAfterSave::New::Saved, NextAfterSave::Edit::Reload};
    s.confirmEditSave = false;
    s.movesUnlocking = {kMoveFirst, kMoveLast};
    s.opensInNew = true;
    s.reloadReportsFailure = false;

    // This has to be a static member, because the spec is built as an argument for the base
    // constructor, before the form exists.
    frm送貨作業系統::declareQuery(s);
    s.defaultPrintOption = 0;
    s.printEntryChoosesOne = true;
    s.rangeLimit = 10;
    return s;
}

DocumentFormSpec deliveryDocument()
{
    DocumentFormSpec d;
    LineSheetSpec &l = d.lines;
    // What a loaded line was stored with: the program's own.
    auto hidden = [](const char *heading) {
        // These cells travel with the line out of sight. The form still reads them:
        // setPickButtonsByCell knows a loaded line by the Y in 原資料.
        LineColumn c = LineColumn::locked(QString::fromUtf8(heading), 8);
        c.hidden = true;
        return c;
    };
    LineColumn order = LineColumn::text(QStringLiteral("工單單號"), 10, 0);
    order.picks = true;
    LineColumn product = LineColumn::text(QStringLiteral("產品編號"), 12, 15);
    product.picks = true;
    // The heading and the data name differ here: the user sees 產品編號, while the line's value goes
    // by 印件代號. The name column below does the same.
    product.column = QStringLiteral("印件代號");
    LineColumn name = LineColumn::text(QStringLiteral("品名"), 25, 100);
    name.picks = true;  // the extra-charge pick (F7) only
    name.keepsHelp = true;
    name.column = QStringLiteral("印件名稱");
    LineColumn unit = LineColumn::text(QStringLiteral("單位"), 6, 4);
    unit.listCategory = PhraseUnitCategory();
    unit.keepsHelp = true;
    // Set by its list or a click, never typed or erased.
    LineColumn done = LineColumn::toggle(QStringLiteral("送清"), 5);
    done.listCategory = QStringLiteral("YN");
    done.keepsHelp = true;
    LineColumn remark = LineColumn::text(QStringLiteral("備註"), 15, 50);
    remark.continuesText = true;
    // The order counts, since the column constants at the top number these from 1: 工單單號 is 1, 單價
    // is 7 and 送清 is 9. A column inserted before 送清 shifts those after it, and picks would then
    // write into the wrong cells unless the constants change too.
    l.columns = {order,
                 product,
                 name,
                 LineColumn::number(QStringLiteral("數量"), 8, 10, 2),
                 unit,
                 LineColumn::number(QStringLiteral("備品"), 8, 10, 2),
                 LineColumn::number(QStringLiteral("單價"), 8, 10, 4),
                 LineColumn::whole(QStringLiteral("小計"), 10, 10),
                 done,
                 remark,
                 hidden("原資料"),
                 hidden("原數量"),
                 hidden("原備品"),
                 hidden("出庫單號"),
                 hidden("另計工單單號"),
                 hidden("另計序")};
    l.quantityHeading = QStringLiteral("數量");
    l.priceHeading = QStringLiteral("單價");
    l.amountHeading = QStringLiteral("小計");
    l.belowBlankRow = LineSheetSpec::BlankRow::AsAnyRow;
    d.enterIntoSheetBox = QStringLiteral("txt備註4");
    d.sumBox = QStringLiteral("txt合計");
    d.taxBox = QStringLiteral("txt稅額");
    d.totalBox = QStringLiteral("txt總計");
    // The phrases are fetched when the function is called, not while the spec is being built.
    d.phraseRows = [] { return AllPhraseRows(); };
    return d;
}

}  // namespace

frm送貨作業系統::frm送貨作業系統(QWidget *parent) : DocumentForm(deliverySpec(), deliveryDocument(), parent)
{
    // The base constructor has already made the boxes, so they are only looked up here. The names
    // must match those in deliverySpec letter for letter.
    auto b = [this](const char *name) { return box(QString::fromUtf8(name)); };
    txt送貨單號 = b("txt送貨單號");
    txt送貨日期 = b("txt送貨日期");
    txt發票號碼 = b("txt發票號碼");
    txt客戶代號 = b("txt客戶代號");
    txt統一編號 = b("txt統一編號");
    txt聯絡電話 = b("txt聯絡電話");
    txt請款年月 = b("txt請款年月");
    txt業務員代號 = b("txt業務員代號");
    txt合計 = b("txt合計");
    txt稅額 = b("txt稅額");
    txt總計 = b("txt總計");
    for (int i = 0; i < 4; ++i)
        txt備註[i] = box(QStringLiteral("txt備註%1").arg(i + 1));
    cbo送貨地址 = comboBox(kAddressBox);
    // The print mode is where notes go out: its key reads 送貨.
    if (QAction *print = Toolbar1->action(QStringLiteral("print"))) {
        print->setText(QStringLiteral("送貨"));
        print->setToolTip(QStringLiteral("送貨(F4)"));
    }
    buildExtras();
    buildInvoiceParts();
    buildQueryFrame();
}

void frm送貨作業系統::buildExtras()
{
    auto codeRow = [&](QLineEdit *code, QPushButton *&button, const char *buttonName, const QString &tip,
                       QLabel *&label, const char *labelName) {
        // Button and label are references to the form's members, so this assignment fills
        // scmd客戶代號, lbl客戶簡稱 and their salesman counterparts. The rows must therefore be made
        // before the connections below, which use those members as senders and targets.
        button = MakePickButton(pic基本資料, QString::fromUtf8(buttonName), tip);
        label = MakeNameLabel(pic基本資料, QString::fromUtf8(labelName), 1800);
        placeInBoxRow(code, {code, button, label}, label, 4);
        code->setMaximumWidth(twipsToPixels(1500));
    };
    codeRow(txt客戶代號, scmd客戶代號, "scmd客戶代號", QStringLiteral("客戶視窗"), lbl客戶簡稱, "lbl客戶簡稱");
    codeRow(txt業務員代號, scmd業務員, "scmd業務員", QStringLiteral("員工視窗"), lbl業務員名稱, "lbl業務員名稱");

    // A changed code names nobody until a look-up or a picker fills its name.
    connect(txt客戶代號, &QLineEdit::textChanged, this, [this] { lbl客戶簡稱->clear(); });
    connect(txt業務員代號, &QLineEdit::textChanged, this, [this] { lbl業務員名稱->clear(); });
    connect(txt客戶代號, &QLineEdit::returnPressed, this, [this] { CustomerEnter(); });
    connect(txt業務員代號, &QLineEdit::returnPressed, this, [this] { SalesmanEnter(); });
    // The look-up, its error title and takeCustomer are registered together with the box, so a
    // code handled this way fills the same boxes as one picked from the window.
    addPartyCodeBox({txt客戶代號, QStringLiteral("客戶代號"), &lookups::customer, [this] { takeCustomer(); },
                     QStringLiteral("依客戶代號取得客戶資料錯誤"), lbl客戶簡稱});
    addPartyCodeBox(EmployeeCodeBox(txt業務員代號, lbl業務員名稱, QStringLiteral("業務員代號")));
    connect(scmd客戶代號, &QPushButton::clicked, this, [this] { CustomerButton(); });
    connect(scmd業務員, &QPushButton::clicked, this, [this] { SalesmanButton(); });
    // A typed tax gives the total at once, the tax as typed.
    connect(txt稅額, &QLineEdit::textEdited, this, [this] {
        // The signal textEdited comes from typing only, not from setText. The tax written by the
        // 合計 handler further down therefore does not start this one, and the two cannot set each
        // other off.
        const tax::Amounts a = tax::withTypedTax(vb::Val(txt合計->text()), vb::Val(txt稅額->text()));
        txt總計->setText(vb::NumberText(a.total));
    });

    // The sheet asks this hook for picks, and PickIntoLine answers true only when it has filled
    // the line.
    lineSheet()->pickCell = [this](int row, int col) { return PickIntoLine(row, col); };
    // F7 and 另計 pick one of the customer's extra charges into the line.
    auto pressed = fml明細->keyPressed;
    // The sheet's earlier handler was copied before being replaced and gets the keys that neither
    // F7 nor swallowLineKey takes. Calling the member itself from here would recurse without end.
    // F7 counts as handled even in a cell where no charge can be picked.
    fml明細->keyPressed = [this, pressed](int key, Qt::KeyboardModifiers m) {
        if (key == Qt::Key_F7) {
            PickExtraChargeIntoLine();
            return true;
        }
        if (swallowLineKey(key))
            return true;
        return pressed ? pressed(key, m) : false;
    };
    scmd另計 = new QPushButton(QStringLiteral("另計(F7)"), scmd輔助->parentWidget());
    scmd另計->setObjectName(QStringLiteral("scmd另計"));
    // Under 輔助 in the sheet's own column of tools.
    if (QLayout *page = scmd輔助->parentWidget()->layout()) {
        // A widget's parent does not tell which nested layout holds it, so the page's box layouts
        // are searched for the one containing 輔助. If none does, the new button remains a child of
        // the page without a place in a layout.
        for (int i = 0; i < page->count(); ++i) {
            auto *tools = qobject_cast<QBoxLayout *>(page->itemAt(i)->layout());
            if (tools && tools->indexOf(scmd輔助) >= 0) {
                tools->insertWidget(tools->indexOf(scmd輔助) + 1, scmd另計);
                break;
            }
        }
    }
    connect(scmd另計, &QPushButton::clicked, this, [this] { PickExtraChargeIntoLine(); });
    auto moved = fml明細->activeCellChanged;
    // The earlier handler runs first, so setPickButtonsByCell has the last word and can still turn
    // 輔助 off on a loaded line.
    fml明細->activeCellChanged = [this, moved](int row, int col) {
        if (moved)
            moved(row, col);
        setPickButtonsByCell();
    };
    // A typed subtotal gives the tax and the total at once.
    connect(txt合計, &QLineEdit::textEdited, this, [this] {
        // TaxRate is a fraction and is 0 until a customer with a rate is taken or shown.
        const tax::Amounts a = tax::compute(vb::Val(txt合計->text()), TaxRate, tax::Rule::Added);
        txt稅額->setText(vb::NumberText(a.tax));
        txt總計->setText(vb::NumberText(a.total));
    });

    Toolbar2 = new Toolbar(this);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->addButton(QStringLiteral("速查"), QStringLiteral("  速查  "), QString());
    // 直接送貨 and 速查 share one row under the main toolbar.
    auto *extraBars = new QHBoxLayout;
    extraBars->setContentsMargins(0, 0, 0, 0);
    extraBars->setSpacing(0);
    // Index 1 is the place right after the first item. The cast is unchecked, so it relies on the
    // base form's layout being a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertLayout(1, extraBars);
    extraBars->addWidget(Toolbar2);
    connect(Toolbar2, &Toolbar::buttonClicked, this, [this](const QString &key) {
        // The dialog leaves its two answers in the shared hand-off values: the text is searched as
        // a delivery number, the other as an order number.
        if (key == QStringLiteral("速查") && AskQuickFindDelivery(this))
            QuickFindDelivery(shared().HandoffText, shared().HandoffNumber);
    });

    Toolbar3 = new Toolbar(this);
    Toolbar3->setObjectName(QStringLiteral("Toolbar3"));
    Toolbar3->addButton(QStringLiteral("直接送貨"), QStringLiteral("直接送貨"), QString());
    // Index 0 puts 直接送貨 to the left of 速查 although it is made later, and the stretch added next
    // keeps both at the left edge.
    extraBars->insertWidget(0, Toolbar3);
    extraBars->addStretch(1);
    connect(Toolbar3, &Toolbar::buttonClicked, this, [this](const QString &key) {
        // The button's key is compared with the seed given to the customer picker, so the constant
        // must equal the key passed to addButton above, or a click does nothing.
        if (key == kDirectDeliverySeed)
            CustomerButton(kDirectDeliverySeed);
    });
}

// ---- Store ------------------------------------------------------------------------------

std::optional<QString> frm送貨作業系統::storeNewestCode() { return deliveries::store().newestNumber(); }

std::optional<QString> frm送貨作業系統::storeMove(const QString &directionWord, const QString &current)
{
    return deliveries::store().move(directionWord, current);
}

void frm送貨作業系統::storeDelete(const QString &code, const Document *shown) { deliveries::remove(code, shown); }

std::optional<Document> frm送貨作業系統::readDocument(const QString &number)
{
    std::optional<Document> doc = deliveries::store().read(number);
    if (!doc)
        return doc;
    // The customer is read along with the note and kept in members, because afterShow receives
    // only the header row. Each member is set whether or not the customer is found, so a missing
    // one gives blanks instead of the previous note's name, rate and addresses.
    const std::optional<customers::DocumentCustomer> c =
        customers::documentCustomer(doc->header.value(QStringLiteral("客戶代號")).toString());
    m_shownCustomerName = c ? c->shortName : QString();
    m_shownCustomerRate = c ? c->taxRate : 0.0;
    m_shownAddresses = c ? c->addresses : QStringList();
    m_shownClosingDay = c ? c->closingDay : QString();
    // A note whose customer is gone is shown with an empty name, so its save
    // asks for a customer (Mend 32).
    return doc;
}

QString frm送貨作業系統::saveDocument(const Document &doc, const SaveRequest &request)
{
    return deliveries::save(doc, request);
}

// ---- Modes ------------------------------------------------------------------------------

void frm送貨作業系統::beforeNewRecord()
{
    DocumentForm::beforeNewRecord();
    // The rate and the closing day live in members, not in boxes. Left alone, they would carry
    // over from the note shown before, and the new one would be taxed at another customer's rate.
    TaxRate = 0;
    CustomerClosingDay.clear();
    lbl客戶簡稱->clear();
    lbl業務員名稱->clear();
    setAddresses({}, QString());
    // It stays off for the new note; beforeShow turns it on again when a stored one is opened.
    Toolbar2->setButtonsEnabled({QStringLiteral("速查")}, false);
    setInvoiceButton(false);
}

void frm送貨作業系統::newRecordDefaults()
{
    SetHighlightLook(txt送貨單號);
    // A note shown earlier has locked the customer box, and a new note needs it open.
    lockCustomerBox(false);
    for (QLineEdit *b : {txt合計, txt稅額, txt總計})
        b->setText(QStringLiteral("0"));
    txt送貨日期->setText(TodayRoc());
    // A date here has seven digits, three of them for the ROC year, so the first five are year and
    // month: 1130415 gives 11304. Taking a customer later replaces this with the month its closing
    // day gives.
    txt請款年月->setText(TodayRoc().left(5));
    // The hand-over from a work order is taken once, by this note or none.
    if (shared().AddWorkOrderToDelivery)
        AddLineFromWorkOrder(shared().HandoffNumber);
    shared().AddWorkOrderToDelivery = false;
}

QWidget *frm送貨作業系統::newRecordFocus() { return txt送貨日期; }

void frm送貨作業系統::beforeShow()
{
    DocumentForm::beforeShow();
    // Nothing of the note shown before survives into the next.
    TaxRate = 0;
    CustomerClosingDay.clear();
    lbl客戶簡稱->clear();
    lbl業務員名稱->clear();
    setAddresses({}, QString());
    Toolbar2->setButtonsEnabled({QStringLiteral("速查")}, true);
    setInvoiceButton(true);
    m_chargedOrders.clear();
    // An unset value differs from a blank one: recordValues leaves the field out when it is unset,
    // while afterShow sets it even for a note with no invoice number.
    m_shownInvoiceNumber.reset();
}

void frm送貨作業系統::afterShow(const QVariantMap &row)
{
    DocumentForm::afterShow(row);
    lbl客戶簡稱->setText(m_shownCustomerName);
    // The rate is used as it comes; only the picker's rate in takeCustomer is a percentage that
    // must be divided by 100.
    TaxRate = m_shownCustomerRate;
    CustomerClosingDay = m_shownClosingDay;
    m_shownInvoiceNumber = vb::Trim(row.value(deliveries::kShownInvoiceNumber).toString());
    setAddresses(m_shownAddresses, vb::Trim(row.value(QStringLiteral("送貨地址")).toString()));
    lbl業務員名稱->setText(vb::Trim(row.value(QStringLiteral("業務員名稱")).toString()));
    // The stored totals, as whole numbers, even where the stored tax is not
    // the rate's.
    const QSignalBlocker q1(txt合計), q2(txt稅額), q3(txt總計);
    // Each total is rounded to a whole number with halves going away from zero, so a stored 104.5
    // is shown as 105. The blockers above keep listeners of the three boxes from reacting to these
    // writes.
    for (auto [box, column] : {std::pair{txt合計, "合計"}, std::pair{txt稅額, "稅額"}, std::pair{txt總計, "總計"}})
        box->setText(vb::NumberText(vb::RoundHalfAway(vb::Val(row.value(QString::fromUtf8(column)).toString()), 0)));
    lockCustomerBox(true);
    rememberOrdersOnNote();
    // The line tools by the active cell: no delete on a note without lines.
    LinesCellChanged();
    setPickButtonsByCell();
    // A delivered work order opens its note and adds no line.
    shared().AddWorkOrderToDelivery = false;
}

void frm送貨作業系統::noRecordToShow()
{
    DocumentForm::noRecordToShow();
    scmd另計->setEnabled(false);
    setInvoiceButton(false);
}

void frm送貨作業系統::onModeChanged(const QString &modeWord)
{
    if (modeWord == kModeEdit) {
        // The order counts: the general line tools are set first, then narrowed by the active
        // cell. An enabling call placed after setPickButtonsByCell could undo its turning 輔助 off
        // on a loaded line.
        EnableLineTools(true);
        LinesCellChanged();
        setPickButtonsByCell();
        lockCustomerBox(true);
    } else if (modeWord == kModeNew) {
        lockCustomerBox(false);
    }
}

void frm送貨作業系統::lockCustomerBox(bool locked)
{
    // The lock, the look and the picker button change together, so a locked customer cannot be
    // replaced through the button either.
    SetLocked(txt客戶代號, locked);
    if (locked)
        SetReadOnlyLook(txt客戶代號);
    else
        SetEditableLook(txt客戶代號);
    scmd客戶代號->setEnabled(!locked);
}

void frm送貨作業系統::setAddresses(const QStringList &addresses, const QString &shown)
{
    // Rebuilding the list would otherwise signal changes that the user did not make. The text is
    // set last because choosing index -1 empties the edit field; it need not be in the list, so a
    // note keeps an address the customer no longer has.
    const QSignalBlocker quiet(cbo送貨地址);
    cbo送貨地址->clear();
    cbo送貨地址->addItems(addresses);
    cbo送貨地址->addItem(QString());
    cbo送貨地址->setCurrentIndex(-1);
    cbo送貨地址->setEditText(shown);
}

// ---- Saving ------------------------------------------------------------------------------

QVariantMap frm送貨作業系統::recordValues() const
{
    QVariantMap v = DocumentForm::recordValues();
    // Inserting replaces a value the base class may already have put under the same key. The
    // salesman's name is taken from its label, as it has no box of its own.
    v.insert(QStringLiteral("送貨地址"), vb::Trim(cbo送貨地址->currentText()));
    v.insert(QStringLiteral("業務員名稱"), lbl業務員名稱->text().trimmed());
    if (m_shownInvoiceNumber)
        v.insert(deliveries::kShownInvoiceNumber, *m_shownInvoiceNumber);
    return v;
}

void frm送貨作業系統::printRecords(bool preview) { PrintDeliveryNotes(this, preview, printSelection()); }

// ---- Customer and salesman ------------------------------------------------------------------

void frm送貨作業系統::FindDeliveryCustomer(const QString &text)
{
    LookUpIntoPickedRow([&text] { return lookups::customer(text); }, QStringLiteral("依客戶代號取得客戶資料錯誤"));
}

// Tax and total follow the new customer's rate at once (Mend 30).
void frm送貨作業系統::takeCustomer()
{
    // The code goes in first, because a change to it clears the name label; a name written before
    // it would be wiped. The salesman's code and name below follow the same order.
    txt客戶代號->setText(picked(CustomerPick::Code));
    lbl客戶簡稱->setText(picked(CustomerPick::ShortName));
    txt聯絡電話->setText(picked(CustomerPick::Telephone));
    txt統一編號->setText(picked(CustomerPick::BusinessNumber));
    CustomerClosingDay = picked(CustomerPick::ClosingDay);
    // The customer is billed in the month its closing day puts today in.
    txt請款年月->setText(BillingMonth(CustomerClosingDay));
    QStringList addresses;
    for (const CustomerPick address : {CustomerPick::MailingAddress, CustomerPick::DeliveryAddress1,
                                       CustomerPick::DeliveryAddress2, CustomerPick::DeliveryAddress3})
        if (!picked(address).isEmpty())
            addresses << picked(address);
    // The first address that is not empty is proposed, which is the mailing address if there is
    // one. With no addresses, value(0) gives an empty string.
    setAddresses(addresses, addresses.value(0));
    txt業務員代號->setText(picked(CustomerPick::SalesmanCode));
    lbl業務員名稱->setText(picked(CustomerPick::SalesmanName));
    const double rate = vb::Val(picked(CustomerPick::TaxRate));
    // The picker gives a percentage, so 5 becomes 0.05; blank, zero and negative rates all become
    // 0. This has to be set before RecalcTotals, which works out the totals afresh.
    TaxRate = rate > 0 ? rate / 100.0 : 0.0;
    RecalcTotals();
}

// Also in the locked box of a shown note: Enter refills the boxes from the
// customer master.
void frm送貨作業系統::CustomerEnter()
{
    const QString text = txt客戶代號->text().trimmed();
    // The look-up answers through PickedRow. If it leaves no code there, the picker opens with the
    // typed text as its seed, and if that is cancelled too, the boxes stay as they were.
    FindDeliveryCustomer(text);
    if (picked(CustomerPick::Code).isEmpty())
        PickDeliveryCustomer(text, this);
    if (picked(CustomerPick::Code).isEmpty())
        return;
    takeCustomer();
}

void frm送貨作業系統::CustomerButton(const QString &seed)
{
    // Emptied so that the row of an earlier pick cannot pass the test for a code below.
    shared().PickedRow.fill(QVariant());
    if (!PickDeliveryCustomer(seed, this) || picked(CustomerPick::Code).isEmpty())
        return;
    takeCustomer();
    txt統一編號->setFocus();
}

void frm送貨作業系統::SalesmanEnter()
{
    const QString text = txt業務員代號->text().trimmed();
    QStringList found;
    try {
        WaitCursor wait;
        found = lookups::employee(text);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, QStringLiteral("依業務代號取得業務資料錯誤")));
        return;
    }
    // Nobody was found under the typed code, so the picker is offered. Its choice is put into the
    // same list of code and name, and both ways share the lines that fill the boxes.
    if (found.isEmpty()) {
        shared().PickedRow.fill(QVariant());
        if (!PickEmployee(text, this) || picked(EmployeePick::Code).isEmpty())
            return;
        found = QStringList{picked(EmployeePick::Code), picked(EmployeePick::Name)};
    }
    // Code before name, since a changed code clears the name label. Reading with value() gives an
    // empty string if the list is shorter than expected.
    txt業務員代號->setText(found.value(0));
    lbl業務員名稱->setText(found.value(1));
    txt備註[0]->setFocus();
}

void frm送貨作業系統::SalesmanButton()
{
    shared().PickedRow.fill(QVariant());
    if (!PickEmployee(QString(), this) || picked(EmployeePick::Code).isEmpty())
        return;
    txt業務員代號->setText(picked(EmployeePick::Code));
    lbl業務員名稱->setText(picked(EmployeePick::Name));
    txt備註[0]->setFocus();
}

// ---- Line sheet ------------------------------------------------------------------------------

bool frm送貨作業系統::lineEditEnding(int row, int col, QString &text)
{
    // The base class may alter the text, for example by cutting it to the column's limit, so the
    // typed form is kept for comparison.
    const QString typed = text;
    if (!DocumentForm::lineEditEnding(row, col, text))
        return false;
    // A product code cut to its limit is not looked up.
    if (col != kProductColumn || text != typed || text.trimmed().isEmpty())
        return true;
    const QString seed = text.trimmed();
    shared().PickedRow.fill(QVariant());
    try {
        WaitCursor wait;
        const QStringList row0 = lookups::product(seed);
        // The fields are copied by position and no further than the shorter of the two rows. An
        // empty result leaves PickedRow blank, which is what opens the picker next.
        for (int i = 0; i < row0.size() && i < int(shared().PickedRow.size()); ++i)
            shared().PickedRow[size_t(i)] = row0[i];
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, QStringLiteral("依產品代號取得產品資料錯誤")));
        // The edit still ends with the typed code kept; only the other cells of the line are not
        // filled in.
        return true;
    }
    if (picked(ProductPick::Code).isEmpty())
        PickProduct(seed, QString(), QString(), this);
    if (picked(ProductPick::Code).isEmpty())
        return true;
    // The code is returned through the edit's own text, because the edit has not yet been written
    // to the cell. PickIntoLine, with no edit under way, writes the cell itself.
    text = picked(ProductPick::Code);
    takeProduct(row);
    return true;
}

void frm送貨作業系統::takeProduct(int row)
{
    // The line bills the product now, not a charge it held.
    setChargeOfLine(row, {});
    // The product code is not written here; both callers see to that themselves. The quantity is
    // left as it was.
    fml明細->setTextRC(row, kNameColumn, picked(ProductPick::Name));
    fml明細->setTextRC(row, kUnitColumn, picked(ProductPick::Unit));
    fml明細->setTextRC(row, kPriceColumn, plainNumber(picked(ProductPick::Price)));
    fml明細->setTextRC(row, kDoneColumn, QStringLiteral("Y"));
}

void frm送貨作業系統::setPickButtonsByCell()
{
    const int col = fml明細->col();
    const bool open = PrevRowHasData(*fml明細);
    // A loaded line keeps what it delivered: no pick replaces it from the buttons.
    const bool loaded = fml明細->textRC(fml明細->row(), columnOf(QStringLiteral("原資料"))).trimmed() == QLatin1String("Y");
    // The three columns are the same as those PickExtraChargeIntoLine accepts, and the two tests
    // must be kept in step.
    scmd另計->setEnabled(open && !loaded && (col == kOrderColumn || col == kProductColumn || col == kNameColumn));
    // This function only ever turns 輔助 off; turning it on is left to the calls that run before it.
    if (loaded)
        scmd輔助->setEnabled(false);
}

void frm送貨作業系統::PickExtraChargeIntoLine()
{
    // The column is tested again because F7 comes straight from the sheet, whatever the state of
    // the button.
    const int col = fml明細->col();
    if (col != kOrderColumn && col != kProductColumn && col != kNameColumn)
        return;
    // The pick goes through PickForActiveCell and the pickCell hook, which passes only a row and a
    // column. The flag tells PickIntoLine that a charge is wanted, and it must be down again
    // before the next ordinary pick.
    m_extraChargePick = true;
    PickForActiveCell();
    m_extraChargePick = false;
}

bool frm送貨作業系統::PickIntoLine(int row, int col)
{
    shared().PickedRow.fill(QVariant());
    if (m_extraChargePick) {
        if (!PickExtraCharge(txt客戶代號->text().trimmed(), chargesOnNote(row), this)
            || picked(ExtraChargePick::Content).isEmpty())
            return false;
        // The line is tied to its charge by order number and sequence; takeProduct later undoes
        // this with an empty pair.
        setChargeOfLine(row, {picked(ExtraChargePick::OrderNumber), int(vb::Val(picked(ExtraChargePick::Sequence)))});
        fml明細->setTextRC(row, kNameColumn, picked(ExtraChargePick::Content));
        fml明細->setTextRC(row, kQuantityColumn, plainNumber(picked(ExtraChargePick::Quantity)));
        fml明細->setTextRC(row, kPriceColumn, plainNumber(picked(ExtraChargePick::Price)));
        // The charge's amount as stored, not quantity times price.
        fml明細->setTextRC(row, columnOf(QStringLiteral("小計")), plainNumber(picked(ExtraChargePick::Amount)));
        fml明細->setTextRC(row, kDoneColumn, QStringLiteral("Y"));
        return true;
    }
    if (col == kOrderColumn) {
        if (!PickDeliveryOrder(txt客戶代號->text().trimmed(), this)
            || picked(DeliveryOrderPick::OrderNumber).isEmpty())
            return false;
        // The values are read from PickedRow here, before AddExtraChargeLines runs, since any
        // further look-up may overwrite that row.
        writeOrderLine(row, picked(DeliveryOrderPick::OrderNumber), picked(DeliveryOrderPick::ProductCode),
                       picked(DeliveryOrderPick::Name), picked(DeliveryOrderPick::OrderQuantity),
                       picked(DeliveryOrderPick::PrintRuns), picked(DeliveryOrderPick::Unit),
                       picked(DeliveryOrderPick::Price));
        // The line is counted before the order's charges go below the last line.
        StepIndexBelowRow(lineSheet()->LineCount, *fml明細);
        AddExtraChargeLines(fml明細->textRC(row, kOrderColumn).trimmed());
        return true;
    }
    if (col == kProductColumn) {
        // The picker starts from the code now in the cell, and the line is changed only once a
        // product has been chosen.
        if (!PickProduct(fml明細->textRC(row, kProductColumn).trimmed(), QString(), QString(), this)
            || picked(ProductPick::Code).isEmpty())
            return false;
        fml明細->setTextRC(row, kProductColumn, picked(ProductPick::Code));
        takeProduct(row);
        return true;
    }
    // Other cells have no ordinary pick. This includes the name column, which is filled by the
    // charge pick alone.
    return false;
}

// ---- Quick look-up ----------------------------------------------------------------------------

void frm送貨作業系統::QuickFindDelivery(const QString &deliveryNumber, const QString &orderNumber)
{
    std::optional<QString> found;
    try {
        WaitCursor wait;
        found = deliveries::quickFind(deliveryNumber, orderNumber);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, deliveries::kQuickFindErrorTitle));
        return;
    }
    // An empty result means that no note matched, as distinct from a database error, which has
    // been reported above.
    if (!found) {
        MsgBox(deliveries::kQuickFindNotFound, vbExclamation, QStringLiteral("訊息"));
        return;
    }
    // The note on screen is left first. Only if that succeeds is the found one opened, so a
    // refusal keeps the present note where it is.
    if (LeaveRecordFirst(&*found))
        ShowForEdit(*found);
}

void RegisterDeliveryForm()
{
    // The form is built when the factory is called, not at registration.
    registerWorkForm(QStringLiteral("frm送貨作業系統"), [] { return new frm送貨作業系統; });
}
