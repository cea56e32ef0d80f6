/*
 * Sets up the quotation screen on the shared DocumentForm. Two spec functions describe the record
 * boxes, the query and print panels and the line sheet; the class adds what is particular to
 * quotations. Its overrides pass reading, saving, moving and deleting to quotes::store(), and its
 * mode hooks lock boxes and switch toolbar keys. A customer choice travels through the shared
 * picked values: a lookup or picker fills them, then takeCustomer copies them into the boxes and
 * sets TaxRate. For a stored record, readDocument leaves the customer's name and rate in two
 * members, which afterShow puts on screen.
 */
#include "sales/quotation_form.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/big5_byte_limits.h"
#include "core/control_locks.h"
#include "core/form_keys.h"
#include "core/form_widgets.h"
#include "core/picked_row.h"
#include "core/main_form.h"
#include "core/permissions.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/stamp_form.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "masters/customer_picker.h"
#include "masters/lookups.h"
#include "masters/phrase_picker.h"
#include "masters/phrase_store.h"
#include "masters/product_picker.h"
#include "platform/ui/look.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"
#include "sales/copy_dialogs.h"
#include "sales/default_remark_form.h"
#include "sales/quotation_report.h"
#include "sales/quotation_store.h"

namespace {

// Runs as an argument of the base constructor, before any widget exists, so boxes are given by
// object name here and fetched with box() afterwards. A name changed here must change in the
// constructor too.
RecordFormSpec quotationSpec()
{
    using F = RecordField;
    RecordFormSpec s;
    s.formName = QStringLiteral("frm報價作業系統1");
    s.caption = QStringLiteral("報價作業系統");
    s.table = quotes::kTable;
    s.keyBox = QStringLiteral("txt報價單號");
    s.firstBox = QStringLiteral("txt報價日期");
    s.fieldsPerRow = 3;

    F number = F::make(QStringLiteral("txt報價單號"), QStringLiteral("報價單號:"), 9, F::Upper);
    F date = F::make(QStringLiteral("txt報價日期"), QStringLiteral("報價日期:"), 7, F::Digits);
    date.rocDate = true;
    date.dateMessage = quotes::kDateMessage;
    F won = F::make(QStringLiteral("txt成交"), QStringLiteral("成　　交:"), 1);
    won.rowEnd = true;
    F customer = F::make(QStringLiteral("txt客戶代號"), QStringLiteral("客戶名稱:"), 10, F::Upper);
    customer.span = 2;
    F contact = F::make(QStringLiteral("txt聯絡人"), QStringLiteral("聯  絡  人:"), 20);
    F phone = F::make(QStringLiteral("txt聯絡電話"), QStringLiteral("聯絡電話:"), 20);
    F fax = F::make(QStringLiteral("txt傳真電話"), QStringLiteral("傳真電話:"), 20);
    fax.rowEnd = true;
    F name = F::make(QStringLiteral("txt品名"), QStringLiteral("品　　名:"), 100);
    name.span = 3;
    // The three money boxes share one shape; lockComputedBoxes later makes them read-only, since
    // they are worked out from the lines and the tax rate.
    auto total = [](const char *box, const char *label) {
        F f = F::make(QString::fromUtf8(box), QString::fromUtf8(label), 11);
        f.rightAligned = true;
        f.numeric = true;
        return f;
    };
    s.fields = {number, date, won, customer, contact, phone, fax, name,
                total("txt合計", "合計:"), total("txt稅額", "稅額:"), total("txt總計", "總計:")};
    s.blankKeyMessage = quotes::kBlankNumberMessage;
    s.requiredBoxes = {QStringLiteral("txt客戶代號"), QStringLiteral("txt報價日期")};
    s.requiredMessage = quotes::kBlankMessage;
    s.showErrorMessage = QStringLiteral("依報價單號顯示資料發生錯誤!");
    s.renameQuestion = QStringLiteral("確定修改報價單號?");
    s.newestErrorTitle = QStringLiteral("取得所有報價單號錯誤");
    s.proposeErrorTitle = quotes::kNumberingTitle;
    s.closeQuestion = QStringLiteral("確定離開報價作業系統嗎？");
    s.exitAsks = true;
    s.limitMessageAfterMoveFailure = false;
    s.nextAfterSave = {NextAfterSave::New::Saved, NextAfterSave::Edit::Stay};
    s.opensInNew = true;
    s.readsOpenWithKey = false;
    s.reloadReportsFailure = false;

    // The order matters, because the chosen option is passed on as an index: 0 is the quotation
    // number, 1 the customer code, 2 the short name. QueryCustomerButton, onQueryOptionChosen and
    // the query statement all work from that index.
    s.queryOptions = {
        {QStringLiteral("報價單號"), QStringLiteral("報價單號:"), QString(), 9},
        {QStringLiteral("客戶代號"), QStringLiteral("客戶代號:"), QString(), 10},
        {QStringLiteral("客戶簡稱"), QStringLiteral("客戶簡稱:"), QString(), 20},
        {QStringLiteral("品　　名"), QStringLiteral("品　　名:"), QString(), 50},
    };
    s.defaultQueryOption = 0;
    s.queryDateRange = true;
    // The widths and the two index lists below describe the same columns, counted from 0: columns
    // 6, 7 and 8 are 800 twips wide and right-aligned, column 9 is 500 wide and centred. A column
    // inserted in the middle means shifting all three lists.
    s.listWidthsTwips = {1000, 0, 1000, 2000, 2000, 1000, 800, 800, 800, 500, 0, 0};
    s.listRightAligned = {6, 7, 8};
    s.listCentred = {9};
    s.printStyles = {QStringLiteral("報價單")};
    s.defaultPrintOption = 0;
    // Every entry offers the quotation on screen again.
    s.printEntryChoosesOne = true;
    s.rangeLimit = 10;
    return s;
}

// Describes the line sheet, the boxes that receive its sums and the two phrase sources. The sheet
// is tied to its columns and boxes by text alone.
DocumentFormSpec quotationDocument()
{
    DocumentFormSpec d;
    LineSheetSpec &l = d.lines;
    // Giving a phrase category also turns on continuesText. 備註 has no category, so it sets that
    // flag itself below.
    auto text = [](const char *heading, double width, int limit, const char *phrases = nullptr) {
        LineColumn c = LineColumn::text(QString::fromUtf8(heading), width, limit);
        if (phrases) {
            c.phraseCategory = QString::fromUtf8(phrases);
            c.continuesText = true;
        }
        return c;
    };
    LineColumn unit = LineColumn::text(QStringLiteral("單位"), 6, 4);
    unit.listCategory = PhraseUnitCategory();
    LineColumn remark = text("備註", 13.5, 50);
    remark.continuesText = true;
    // The last argument and the format go together, 2 with 0.00 here and 3 with 0.000 for the
    // price, so change them as a pair.
    LineColumn quantity = LineColumn::number(QStringLiteral("數量"), 10, 10, 2);
    quantity.format = QStringLiteral("0.00");
    LineColumn price = LineColumn::number(QStringLiteral("單價"), 10, 10, 3);
    price.format = QStringLiteral("0.000");
    l.columns = {text("項目", 25, 100, "13-項目"),
                 text("材質", 15, 50, "14-材質"),
                 text("顏色", 15, 50, "15-顏色"),
                 text("規格", 10, 50, "16-規格"),
                 quantity,
                 unit,
                 price,
                 LineColumn::whole(QStringLiteral("小計"), 10, 10),
                 remark};
    // These repeat headings from the column list above and must be spelled exactly like them, or
    // the sheet cannot tell which columns to calculate with.
    l.quantityHeading = QStringLiteral("數量");
    l.priceHeading = QStringLiteral("單價");
    l.amountHeading = QStringLiteral("小計");
    d.enterIntoSheetBox = QStringLiteral("txt品名");
    d.sumBox = QStringLiteral("txt合計");
    d.taxBox = QStringLiteral("txt稅額");
    d.totalBox = QStringLiteral("txt總計");
    // A cancelled pick gives an empty string; otherwise the phrase is taken from the shared picked
    // values that PickPhrase leaves behind.
    d.pickPhrase = [](const QString &category, QWidget *parent) {
        return PickPhrase(category, parent) ? picked(PhrasePick::Phrase) : QString();
    };
    d.phraseRows = [] { return AllPhraseRows(); };
    return d;
}

}  // namespace

// The base has already built the boxes from the two specs; the pointers set here only give direct
// access to them. buildExtras comes last because it uses them.
frm報價作業系統1::frm報價作業系統1(QWidget *parent) : DocumentForm(quotationSpec(), quotationDocument(), parent)
{
    auto b = [this](const char *name) { return box(QString::fromUtf8(name)); };
    txt報價單號 = b("txt報價單號");
    txt客戶代號 = b("txt客戶代號");
    txt聯絡電話 = b("txt聯絡電話");
    txt傳真電話 = b("txt傳真電話");
    txt聯絡人 = b("txt聯絡人");
    txt品名 = b("txt品名");
    txt報價日期 = b("txt報價日期");
    txt成交 = b("txt成交");
    txt合計 = b("txt合計");
    txt稅額 = b("txt稅額");
    txt總計 = b("txt總計");
    buildExtras();
}

// Adds what the specs do not express: picker buttons, the remark tab, the second toolbar and the
// Excel button. It runs once, from the constructor, and relies on the panels the base has made.
void frm報價作業系統1::buildExtras()
{
    txt成交->setAlignment(Qt::AlignCenter);
    // The customer's code box shares its place with the picker button and the short name.
    scmd客戶代號 = MakePickButton(pic基本資料, QString::fromUtf8("scmd客戶代號"), QStringLiteral("客戶視窗"));
    lbl客戶簡稱 = MakeNameLabel(pic基本資料, QStringLiteral("lbl客戶簡稱"), 2000);
    placeInBoxRow(txt客戶代號, {txt客戶代號, scmd客戶代號, lbl客戶簡稱}, lbl客戶簡稱, 4);
    txt客戶代號->setMaximumWidth(twipsToPixels(1500));

    scmd篩選 = MakePickButton(pic基本資料, QString::fromUtf8("scmd篩選"), QString());
    placeInBoxRow(txt品名, {txt品名, scmd篩選}, txt品名, 7);

    // An edited code makes the short name beside it stale, so the name goes at once. Code that
    // sets both must therefore set the name last.
    connect(txt客戶代號, &QLineEdit::textChanged, this, [this] { lbl客戶簡稱->clear(); });
    connect(txt客戶代號, &QLineEdit::returnPressed, this, [this] { CustomerEnter(); });
    addPartyCodeBox({txt客戶代號, QStringLiteral("客戶代號"), &lookups::customer, [this] { takeCustomer(); },
                     QStringLiteral("依客戶代號取得客戶資料錯誤"), lbl客戶簡稱});
    connect(scmd客戶代號, &QPushButton::clicked, this, [this] { CustomerButton(); });
    connect(scmd篩選, &QPushButton::clicked, this, [this] { ProductButton(); });

    // The remark on its own tab.
    auto *remarkPage = new QWidget;
    auto *rl = new QVBoxLayout(remarkPage);
    txt備註 = new QPlainTextEdit(remarkPage);
    txt備註->setObjectName(QStringLiteral("txt備註"));
    // The limit counts Big5 bytes, not characters: a Chinese character takes two, so 255 leaves
    // room for 127 of them.
    LimitBig5Bytes(txt備註, 255);
    rl->addWidget(txt備註);
    remarkPage->setFocusProxy(txt備註);
    // Enter has to start a new line in the remark instead of moving to the next box.
    ExcludeFromEnterAsTab(txt備註);
    addTab(remarkPage, QStringLiteral("備註"));

    // The second toolbar, under the first.
    Toolbar2 = new Toolbar(this);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->addButton(QStringLiteral("成交"), QStringLiteral("  成交  "), QString());
    Toolbar2->addButton(QStringLiteral("客戶"), QStringLiteral("客戶"), QStringLiteral("客戶管理系統"));
    Toolbar2->addButton(QStringLiteral("複製"), QStringLiteral("複製"), QString());
    Toolbar2->addButton(QStringLiteral("預視"), QStringLiteral("預視"), QString());
    Toolbar2->addButton(QStringLiteral("預設"), QStringLiteral("預設"), QStringLiteral("備註預設值"));
    Toolbar2->addButton(QStringLiteral("公司章"), QStringLiteral("公司章"), QString());
    // Index 1 is the place right after the layout's first item. The static_cast holds only as long
    // as the base form's top layout is a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, Toolbar2);
    connect(Toolbar2, &Toolbar::buttonClicked, this, &frm報價作業系統1::Toolbar2Click);

    // The condition frame's customer pick, for the customer options.
    scmd客戶查詢 = MakePickButton(frame查詢條件, QString::fromUtf8("scmd客戶查詢"), QStringLiteral("..."));
    conditionLayout()->addWidget(scmd客戶查詢, 0, 2);
    // Hidden at first because the default query option is the quotation number;
    // onQueryOptionChosen shows it for the customer options.
    scmd客戶查詢->hide();
    connect(scmd客戶查詢, &QPushButton::clicked, this, [this] { QueryCustomerButton(); });

    ssc轉Excel檔 = new QPushButton(QStringLiteral("轉Excel檔"), pic列印);
    ssc轉Excel檔->setObjectName(QStringLiteral("ssc轉Excel檔"));
    // The caption's own width: squeezed, the style elides it into "轉Exce1檔".
    ssc轉Excel檔->setMinimumWidth(ssc轉Excel檔->fontMetrics().horizontalAdvance(ssc轉Excel檔->text()) +
                                 ssc轉Excel檔->fontMetrics().averageCharWidth() * 4);
    printButtons()->insertWidget(printButtons()->indexOf(ssc回前畫面_列印), ssc轉Excel檔);
    // The selection is read at the click, so it reflects the print panel as it stands then.
    connect(ssc轉Excel檔, &QPushButton::clicked, this, [this] { ExportQuotes(this, printSelection()); });
}

// ---- Store ------------------------------------------------------------------------------

std::optional<QString> frm報價作業系統1::storeNewestCode() { return quotes::store().newestNumber(); }

std::optional<QString> frm報價作業系統1::storeMove(const QString &directionWord, const QString &current)
{
    return quotes::store().move(directionWord, current);
}

void frm報價作業系統1::storeDelete(const QString &code, const Document *shown)
{
    quotes::store().remove(code, shown);
}

// Fetches the customer along with the document and keeps the short name and rate in members,
// because afterShow is handed only the record's row. With no customer found they become empty and
// 0.
std::optional<Document> frm報價作業系統1::readDocument(const QString &number)
{
    std::optional<Document> doc = quotes::store().read(number);
    if (!doc)
        return doc;
    // A quotation whose customer was removed still shows, without a short
    // name, so its save asks for a customer again.
    const std::optional<quotes::Customer> c = quotes::customerOf(number);
    m_shownCustomerName = c ? c->shortName : QString();
    m_shownCustomerRate = c ? c->taxRate : 0.0;
    return doc;
}

QString frm報價作業系統1::saveDocument(const Document &doc, const SaveRequest &request)
{
    return quotes::store().save(doc, request);
}

QString frm報價作業系統1::copyDocument(const Document &doc, const QString &number, const QString &date)
{
    return quotes::copy(doc, number, date);
}

// ---- Modes ------------------------------------------------------------------------------

void frm報價作業系統1::beforeNewRecord()
{
    DocumentForm::beforeNewRecord();
    // These keys act on a stored quotation, and a new one has no row yet.
    setDocumentKeys(false);
}

void frm報價作業系統1::newRecordDefaults()
{
    SetHighlightLook(txt報價單號);
    lockComputedBoxes();
    // A failed read of the default remark is only reported; the won flag and today's date are
    // still filled in, so entry can go on.
    try {
        txt備註->setPlainText(quotes::defaultRemark());
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, QStringLiteral("取得預設值資料錯誤")));
    }
    txt成交->setText(QStringLiteral("N"));
    txt報價日期->setText(TodayRoc());
}

QWidget *frm報價作業系統1::newRecordFocus() { return txt客戶代號; }

void frm報價作業系統1::beforeShow()
{
    DocumentForm::beforeShow();
    // The name belongs to the record being replaced; afterShow puts in the new one.
    lbl客戶簡稱->clear();
}

void frm報價作業系統1::afterShow(const QVariantMap &row)
{
    DocumentForm::afterShow(row);
    // Set here, after the record's boxes are filled, because a change of the customer code clears
    // this label. Unlike takeCustomer, this method makes no RecalcTotals call of its own when it
    // sets the rate.
    lbl客戶簡稱->setText(m_shownCustomerName);
    TaxRate = m_shownCustomerRate;
    txt備註->setPlainText(vb::Trim(row.value(QStringLiteral("備註")).toString()));
    lockComputedBoxes();
}

void frm報價作業系統1::onModeChanged(const QString &modeWord)
{
    // Edit mode means a stored quotation is on screen, so the won, copy and preview keys come on;
    // in a new one they stay off. Any other mode word changes nothing here.
    if (modeWord == kModeEdit) {
        EnableLineTools(true);
        setDocumentKeys(true);
        lockComputedBoxes();
    } else if (modeWord == kModeNew) {
        setDocumentKeys(false);
        lockComputedBoxes();
    }
}

void frm報價作業系統1::setDocumentKeys(bool enabled)
{
    // The remaining keys of this toolbar, 客戶, 預設 and 公司章, do not need a stored quotation and are
    // left alone.
    Toolbar2->setButtonsEnabled({QStringLiteral("成交"), QStringLiteral("複製"), QStringLiteral("預視")}, enabled);
}

// The won flag is locked along with the sums: on a stored quotation it changes through the
// toolbar's question and SetQuoteWon, not by typing.
void frm報價作業系統1::lockComputedBoxes()
{
    for (QLineEdit *b : {txt成交, txt合計, txt稅額, txt總計}) {
        LockControl(b);
        SetReadOnlyLook(b);
    }
}

// ---- Saving ------------------------------------------------------------------------------

void frm報價作業系統1::beforeSave()
{
    DocumentForm::beforeSave();
    PadRocDate(txt報價日期);
}

QVariantMap frm報價作業系統1::recordValues() const
{
    QVariantMap v = DocumentForm::recordValues();
    // The remark box is not among the spec's fields, so it is added by hand. afterShow reads it
    // back under the same key, and the two must stay alike.
    v.insert(QStringLiteral("備註"), vb::Trim(txt備註->toPlainText()));
    return v;
}

QString frm報價作業系統1::deleteQuestion() const
{
    return txt成交->text().trimmed() == QLatin1String("Y") ? QStringLiteral("此筆報價單已成交,確定要刪除?")
                                                          : QStringLiteral("確定要刪除此筆資料?");
}

// Only "Y" blocks a change of number; deleting a won quotation stays possible, but with the
// stronger question above.
bool frm報價作業系統1::renameAllowed() const { return txt成交->text().trimmed() != QLatin1String("Y"); }

// ---- Customer and product ------------------------------------------------------------------

void frm報價作業系統1::FindQuoteCustomer(const QString &text)
{
    // The result lands in the shared picked row, not in the boxes. Callers read
    // picked(CustomerPick::Code) afterwards and take an empty code as not found.
    LookUpIntoPickedRow([&text] { return lookups::customer(text); }, QStringLiteral("依客戶代號取得客戶資料錯誤"));
}

// Tax and total follow the new customer's rate at once (Mend 30).
void frm報價作業系統1::takeCustomer()
{
    // The code goes first: its textChanged handler clears the short name, which the next line then
    // fills.
    txt客戶代號->setText(picked(CustomerPick::Code));
    lbl客戶簡稱->setText(picked(CustomerPick::ShortName));
    txt聯絡電話->setText(picked(CustomerPick::Telephone));
    txt傳真電話->setText(picked(CustomerPick::Fax));
    txt聯絡人->setText(picked(CustomerPick::Contact));
    // The picked rate is a percentage while TaxRate is a fraction: "5" becomes 0.05, and a blank,
    // zero or negative rate becomes 0.0.
    const double rate = vb::Val(picked(CustomerPick::TaxRate));
    TaxRate = rate > 0 ? rate / 100.0 : 0.0;
    RecalcTotals();
}

void frm報價作業系統1::CustomerEnter()
{
    // A won quotation keeps its customer unless the picker button replaces it.
    if (txt成交->text().trimmed() != QLatin1String("N"))
        return;
    // The typed text is looked up first, and the picker opens with it only when that finds no
    // code. Both fill the same picked row, so the second test covers a picker closed without a
    // choice.
    const QString text = txt客戶代號->text().trimmed();
    FindQuoteCustomer(text);
    if (picked(CustomerPick::Code).isEmpty())
        PickCustomer(text, this);
    if (picked(CustomerPick::Code).isEmpty())
        return;
    takeCustomer();
}

// Works whatever the won flag says, unlike CustomerEnter. A cancelled picker, or one that leaves
// no code, keeps the present customer and the focus.
void frm報價作業系統1::CustomerButton()
{
    if (!PickCustomer(QString(), this) || picked(CustomerPick::Code).isEmpty())
        return;
    takeCustomer();
    txt報價日期->setFocus();
}

// Opens the picker with the typed name and the customer's code. Only the product's name is taken
// over, into the heading box; the line sheet is not touched, and the focus returns to the name box
// either way.
void frm報價作業系統1::ProductButton()
{
    if (PickProduct(txt品名->text().trimmed(), QStringLiteral("客戶"), txt客戶代號->text().trimmed(), this)
        && !picked(ProductPick::Code).isEmpty())
        txt品名->setText(picked(ProductPick::Name));
    txt品名->setFocus();
}

void frm報價作業系統1::QueryCustomerButton()
{
    PickCustomer(txt查詢內容->text(), this);
    if (picked(CustomerPick::ShortName).isEmpty())
        return;
    // The button shows for options 1 and 2 only, so anything but 1 here means a search by short
    // name.
    txt查詢內容->setText(queryOption() == 1 ? picked(CustomerPick::Code) : picked(CustomerPick::ShortName));
    txt查詢內容->setFocus();
}

// ---- Second toolbar --------------------------------------------------------------------------

void frm報價作業系統1::SetQuoteWon(bool won)
{
    const QString flag = won ? QStringLiteral("Y") : QStringLiteral("N");
    QString failure;
    try {
        WaitCursor wait;
        // An empty key is tested first, so the store is not called without a quotation. A false
        // result from setWon is reported the same way, as a quotation that is gone.
        if (shownKey().isEmpty() || !quotes::setWon(shownKey(), won))
            failure = QStringLiteral("此筆報價單已不存在!");
    } catch (const DbError &e) {
        failure = e.text();
    }
    if (failure.isEmpty()) {
        // Reached only once the store has taken the flag, so the screen changes last.
        putStoredValue(QStringLiteral("成交"), flag, txt成交);
        return;
    }
    // The flag on screen stays what is stored.
    MsgBox(failure, vbCritical, QStringLiteral("成交錯誤"));
}

// Runs one command at a time: the form is disabled meanwhile, so a second click cannot start
// another. The commands open dialogs with their own event loops, during which the form may be
// destroyed; the QPointer then turns null, and neither SaveCopy nor the final setEnabled touches
// it.
void frm報價作業系統1::Toolbar2Click(const QString &key)
{
    QPointer<frm報價作業系統1> self(this);
    setEnabled(false);
    if (key == QStringLiteral("成交")) {
        // This is the present state, and the command asks for its opposite: with "Y" on screen the
        // question is about cancelling, and Yes calls SetQuoteWon(false), which stores "N".
        const bool won = txt成交->text().trimmed() == QLatin1String("Y");
        if (MsgBox(won ? QStringLiteral("確定此筆報價單取消成交?") : QStringLiteral("確定此筆報價單已成交?"),
                   vbYesNo | vbQuestion, QStringLiteral("詢問"))
            == vbYes)
            SetQuoteWon(!won);
    } else if (key == QStringLiteral("客戶")) {
        if (CheckFunctionGranted(grp基本資料, 1)) {
            // Looks the code up so that the customer form opens on the code the lookup found, not
            // on the raw text of the box.
            FindQuoteCustomer(txt客戶代號->text().trimmed());
            if (QWidget *f = workFormInstanceWithKey(QStringLiteral("frm客戶管理系統"), picked(CustomerPick::Code))) {
                f->show();
                f->raise();
                f->activateWindow();
            }
        }
    } else if (key == QStringLiteral("複製")) {
        // Reset before the dialog opens; a true left from an earlier copy would otherwise make a
        // cancelled dialog save one.
        shared().CopyDataConfirmed = false;
        QString proposal;
        // If no number can be proposed the error is shown and the dialog still opens, with an
        // empty proposal.
        try {
            proposal = quotes::nextCopyNumber();
        } catch (const DbError &e) {
            MsgBox(e.text(), vbCritical, ErrorTitle(e, quotes::kNumberingTitle));
        }
        shared().HandoffNumber = proposal;
        shared().CopyDataKind = QStringLiteral("報價");
        {
            // The inner block ends the dialog's life before SaveCopy runs; the number and date
            // come back through the shared values, not from the dialog.
            frm複製資料 dialog(this);
            showModal(&dialog);
        }
        if (self && shared().CopyDataConfirmed)
            SaveCopy(shared().HandoffNumber, shared().CopyDataDate);
    } else if (key == QStringLiteral("預視")) {
        // Preview always uses the first print style, so its option is checked before printing
        // starts. The list is tested because element 0 need not exist.
        if (!sopt選擇報表.empty())
            sopt選擇報表[0]->setChecked(true);
        PrintQuotes(this, true, {QStringLiteral("-8"), CurrentCode()});
    } else if (key == QStringLiteral("預設")) {
        frm備註預設值1 dialog(this);
        showModal(&dialog);
    } else if (key == QStringLiteral("公司章")) {
        // The stamp belongs to the quotations: the user's own right to them.
        if (CheckFunctionGranted(grp訂單作業, 7))
            ShowCompanyStampForm(this);
    }
    if (self)
        setEnabled(true);
}

// ---- Query and print panels -------------------------------------------------------------------

db::Statement frm報價作業系統1::buildQuery() const
{
    return quotes::queryStatement(queryOption(), txt查詢內容->text(), txt查詢日期[0]->text(),
                                  txt查詢日期[1]->text());
}

bool frm報價作業系統1::onQueryOptionChosen(int index)
{
    // Options 1 and 2 are the customer code and short name, the two conditions a picked customer
    // can fill.
    scmd客戶查詢->setVisible(index == 1 || index == 2);
    return true;
}

// Shares PrintQuotes with the toolbar's preview key, but takes its range from the print panel,
// where that key passes the quotation on screen.
void frm報價作業系統1::printRecords(bool preview) { PrintQuotes(this, preview, printSelection()); }

void RegisterQuotationForm()
{
    // Only a factory is registered, so the form is built when it is asked for. The name is the
    // same as the spec's formName.
    registerWorkForm(QStringLiteral("frm報價作業系統1"), [] { return new frm報價作業系統1; });
}
