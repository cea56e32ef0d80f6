/*
 * Runs the entry form for one kind of finished goods document. formSpec describes the boxes,
 * messages and query to the base form, and the constructor adds pick buttons, signals and the
 * customer's short name. Look-ups and pickers leave their result in a picked row, which the
 * handlers copy into the boxes through picked(). storeRead fetches the customer along with the
 * document, and afterShow displays it from what was kept. A code has to be set before the boxes
 * that depend on it, because its textChanged signal empties them.
 */
#include "stock/finished_goods_form.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include "core/box_selection.h"
#include "core/control_locks.h"
#include "core/form_widgets.h"
#include "core/picked_row.h"
#include "core/roc_dates.h"
#include "core/vb.h"
#include "masters/customer_picker.h"
#include "masters/lookups.h"
#include "masters/product_picker.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/look.h"
#include "platform/ui/toolbar.h"
#include "stock/stock_order_picker.h"

using finishedgoods::Kind;
using finishedgoods::names;

namespace {

QString txt(const QString &column) { return QStringLiteral("txt") + column; }

// Turns the names of a kind into the base form's description. The key, date and two quantity boxes
// are named after the kind's own columns; the work order, product, remark and customer boxes have
// the same names for every kind.
RecordFormSpec formSpec(Kind kind)
{
    using F = RecordField;
    const finishedgoods::Names &n = names(kind);
    F date = F::make(txt(n.date), n.date + QLatin1Char(':'), 8, F::Digits);
    date.rocDate = true;  // Mend 12: stored as 7 digits, as the rest of the shop's dates
    date.dateMessage = QStringLiteral("「%1」日期輸入錯誤!").arg(n.date);
    F quantity = F::make(txt(n.quantity), n.quantity + QLatin1Char(':'), 10, F::Decimal);
    quantity.rightAligned = true;
    quantity.numeric = true;
    F previous = F::make(txt(n.previous), n.previous + QLatin1Char(':'), 10);
    previous.rightAligned = true;
    previous.numeric = true;

    RecordFormSpec s;
    s.formName = QStringLiteral("frm%1作業系統").arg(n.word);
    s.caption = QStringLiteral("%1作業系統").arg(n.word);
    s.table = n.table;
    s.keyBox = txt(n.number);
    s.firstBox = txt(n.date);
    s.fieldsPerRow = 1;
    s.fields = {
        F::make(txt(n.number), n.number + QLatin1Char(':'), 10, F::Upper),
        date,
        F::make(QStringLiteral("txt工單單號"), QStringLiteral("工單單號:"), 10, F::Upper),
        F::make(QStringLiteral("txt產品代號"), QStringLiteral("產品代號:"), 15, F::Upper),
        F::make(QStringLiteral("txt產品名稱"), QStringLiteral("產品名稱:"), 40),
        quantity,
        previous,
        F::make(QStringLiteral("txt備註"), QStringLiteral("備        註:"), 100),
        F::make(QStringLiteral("txt客戶代號"), QStringLiteral("客        戶:"), 10, F::Upper),
    };
    s.requiredBoxes = {s.keyBox};
    s.requiredMessage = QStringLiteral("「%1」欄位不可為空白!").arg(n.number);
    s.requiredFocus = s.keyBox;
    s.showErrorMessage = QStringLiteral("依%1顯示資料發生錯誤!").arg(n.number);
    s.renameQuestion = QStringLiteral("確定修改%1?").arg(n.number);
    s.newestErrorTitle = QStringLiteral("取得所有%1錯誤").arg(n.number);
    s.proposeErrorTitle = QStringLiteral("取得%1流水號錯誤").arg(n.number);
    s.closeQuestion = QStringLiteral("確定離開系統嗎？");
    s.readsOpenWithKey = false;
    s.f4Prints = false;

    // The first label spaces out the kind's word, so the word needs at least two characters: 入庫
    // would give 入  庫  單  號:.
    s.queryOptions = {
        {n.number, QStringLiteral("%1  %2  單  號:").arg(n.word[0]).arg(n.word[1]), n.number, 10},
        {QStringLiteral("產品代號"), QStringLiteral("產  品  代  號:"), QStringLiteral("產品代號"), 10},
        {QStringLiteral("產品名稱"), QStringLiteral("產  品  名  稱:"), QStringLiteral("產品名稱"), 20},
        {QStringLiteral("工單單號"), QStringLiteral("工  單  單  號:"), QStringLiteral("工單單號"), 10},
    };
    s.defaultQueryOption = 0;
    s.queryDateRange = true;
    s.queryUpper = false;
    s.listWidthsTwips = finishedgoods::queryWidthsTwips();
    s.listRightAligned = {5};
    s.queryCountShown = false;
    s.statusPanels = 7;
    s.initialStatusTexts = {QStringLiteral("目前筆數"), QString(), QStringLiteral("總筆數"), QString(), QString(),
                            QStringLiteral("系統日期"), QLocale::system().toString(Today(), QLocale::ShortFormat)};
    return s;
}

}  // namespace

FinishedGoodsForm::FinishedGoodsForm(Kind kind, QWidget *parent)
    : DocumentRecordForm(formSpec(kind), finishedgoods::store(kind), true, parent), m_kind(kind)
{
    const finishedgoods::Names &n = names(kind);
    // buildExtras lays these boxes out, so the pointers have to be set before it is called.
    txt單號 = keyBox();
    txt日期 = box(txt(n.date));
    txt工單單號 = box(QStringLiteral("txt工單單號"));
    txt產品代號 = box(QStringLiteral("txt產品代號"));
    txt產品名稱 = box(QStringLiteral("txt產品名稱"));
    txt數量 = box(txt(n.quantity));
    txt原數量 = box(txt(n.previous));
    txt備註 = box(QStringLiteral("txt備註"));
    txt客戶代號 = box(QStringLiteral("txt客戶代號"));
    // The program fills it; nobody types in it.
    txt原數量->setEnabled(false);
    buildExtras();

    lbl查詢日期[0]->setText(QStringLiteral("起始%1:").arg(n.date));
    lbl查詢日期[1]->setText(QStringLiteral("結束%1:").arg(n.date));
    // The list shows its visible columns whole, quantity and work order included.
    MSHFlexGrid1->setMinimumWidth(MSHFlexGrid1->widthForColumnsTwips(finishedgoods::queryWidthsTwips()));
    // No printout exists for these documents.
    Toolbar1->setButtonEnabled(QStringLiteral("print"), false);
    ssc列印->setEnabled(false);
    ssc預覽列印->setEnabled(false);

    // A new work order empties what came from the old one.
    connect(txt工單單號, &QLineEdit::textChanged, this, [this] {
        // textChanged fires for setText as well as for typing, so code that fills the form has to
        // set the work order number before these boxes.
        for (QLineEdit *b : {txt產品代號, txt產品名稱, txt數量, txt客戶代號})
            b->clear();
        lbl客戶簡稱->clear();
    });
    // A name left beside a changed code would belong to another customer. Code that sets both has
    // to set the name last.
    connect(txt客戶代號, &QLineEdit::textChanged, lbl客戶簡稱, &QLabel::clear);
    connect(txt工單單號, &QLineEdit::returnPressed, this, &FinishedGoodsForm::WorkOrderEntered);
    connect(txt客戶代號, &QLineEdit::returnPressed, this, &FinishedGoodsForm::CustomerEntered);
    addPartyCodeBox(PartyCodeBox::codeAndName(txt客戶代號, lbl客戶簡稱, QStringLiteral("客戶代號"), &lookups::customer,
                                              QStringLiteral("依客戶代號取得客戶資料錯誤")));
    connect(scmd工單單號, &QPushButton::clicked, this, &FinishedGoodsForm::PickWorkOrder);
    connect(scmd產品代號, &QPushButton::clicked, this, &FinishedGoodsForm::PickProductByCode);
    connect(scmd印件名稱篩選, &QPushButton::clicked, this, &FinishedGoodsForm::PickProductByName);
    connect(scmd客戶代號, &QPushButton::clicked, this, &FinishedGoodsForm::PickCustomerFromList);
}

// Creates the pick buttons and the customer label, fixes the box widths, then lays out the rows.
// The widgets come first because the rows take them ready made.
void FinishedGoodsForm::buildExtras()
{
    auto button = [this](const char *name, const QString &caption) {
        return MakePickButton(pic基本資料, QString::fromUtf8(name), caption);
    };
    scmd工單單號 = button("scmd工單單號", QStringLiteral("..."));
    scmd產品代號 = button("scmd產品代號", QStringLiteral("..."));
    scmd印件名稱篩選 = button("scmd印件名稱篩選", QStringLiteral("篩選"));
    scmd客戶代號 = button("scmd客戶代號", QStringLiteral("客戶視窗"));
    lbl客戶簡稱 = MakeNameLabel(pic基本資料, QStringLiteral("lbl客戶簡稱"), 2400);

    // Boxes as wide as what they hold, the rest of each row left empty.
    const std::pair<QLineEdit *, int> widths[] = {{txt單號, 1500}, {txt日期, 1500}, {txt工單單號, 1500},
                                                  {txt產品代號, 2100}, {txt產品名稱, 4800}, {txt數量, 1500},
                                                  {txt原數量, 1500}, {txt客戶代號, 1500}};
    for (const auto &[b, twips] : widths)
        b->setFixedWidth(twipsToPixels(twips));
    // The list is taken by value, so each call builds its own: the box, its extras, then an empty
    // widget for the rest of the row. The customer row becomes box, name label, button and filler.
    auto row = [this](QLineEdit *b, QList<QWidget *> after) {
        auto *rest = new QWidget(pic基本資料);
        after.prepend(b);
        after << rest;
        placeInBoxRow(b, after, rest);
    };
    row(txt單號, {});
    row(txt日期, {});
    row(txt工單單號, {scmd工單單號});
    row(txt產品代號, {scmd產品代號});
    row(txt產品名稱, {scmd印件名稱篩選});
    row(txt數量, {});
    row(txt原數量, {});
    row(txt客戶代號, {lbl客戶簡稱, scmd客戶代號});
}

// The work order, product and customer boxes are opened by beforeNewRecord and closed by
// beforeShow. The three buttons follow them, or a pick could still replace the work order or
// product of a stored document.
void FinishedGoodsForm::setSourceBoxesEditable(bool editable)
{
    for (QLineEdit *b : {txt工單單號, txt產品代號, txt產品名稱, txt客戶代號}) {
        if (editable)
            SetEditableLook(b);
        else
            SetReadOnlyLook(b);
    }
    // The customer button stays usable on a stored document, as designed.
    for (QPushButton *b : {scmd工單單號, scmd產品代號, scmd印件名稱篩選})
        b->setEnabled(editable);
}

// ---- Record form hooks ------------------------------------------------------------------

void FinishedGoodsForm::beforeNewRecord() { setSourceBoxesEditable(true); }

// The previous quantity starts at 0, as no stored quantity stands behind a new document yet.
void FinishedGoodsForm::newRecordDefaults()
{
    txt日期->setText(TodayRoc());
    txt原數量->setText(QStringLiteral("0"));
}

void FinishedGoodsForm::beforeShow() { setSourceBoxesEditable(false); }

// Reads the document and then its customer. A wait refusal is thrown on and fails the whole read,
// another database error is kept as text for afterShow, and a customer found is kept as its row.
// With no document or an empty customer code, both kept values are empty.
std::optional<QVariantMap> FinishedGoodsForm::storeRead(const QString &code)
{
    std::optional<QVariantMap> row = DocumentRecordForm::storeRead(code);
    // Looked up in the document's own read: a wait refused there leaves the
    // document shown before, its customer's name beside it.
    QStringList customer;
    QString failure;
    const QString customerCode = row ? row->value(QStringLiteral("客戶代號")).toString().trimmed() : QString();
    if (!customerCode.isEmpty()) {
        try {
            customer = lookups::customer(customerCode);
        } catch (const DbError &e) {
            if (db::isWaitRefusal(e))
                throw;
            failure = e.text();
        }
    }
    // Set after the look-up, so a rethrown refusal leaves the values kept for the document shown
    // before.
    m_shownCustomer = customer;
    m_customerLookUpFailure = failure;
    return row;
}

void FinishedGoodsForm::afterShow(const QVariantMap &row)
{
    Q_UNUSED(row);
    for (QLineEdit *b : {txt數量, txt原數量})
        if (b->text().isEmpty())
            b->setText(QStringLiteral("0"));
    if (txt客戶代號->text().trimmed().isEmpty())
        return;
    // The look-up's row, as the read found it (PickedRow as the look-up
    // leaves it).
    const QString failure = std::exchange(m_customerLookUpFailure, QString());
    // No query runs here: the lambda hands over the row storeRead kept, or throws the kept failure
    // so that it is handled like a failed look-up. The exchange above has emptied the member, so
    // one failure is not raised twice.
    LookUpIntoPickedRow(
        [this, &failure]() -> QStringList {
            if (!failure.isEmpty())
                throw DbError(failure);
            return m_shownCustomer;
        },
        QStringLiteral("依客戶代號取得客戶資料錯誤"));
    lbl客戶簡稱->setText(picked(CustomerPick::ShortName));
}

// Brings the form in line with the stored row. An update from 100 to 120 puts 120 in the previous
// quantity box, ready for the next change; for a new document this method leaves that box alone.
void FinishedGoodsForm::afterSaved(bool isNew)
{
    DocumentRecordForm::afterSaved(isNew);
    // The customer beside the document as stored, should it be shown again
    // from what was kept of it.
    m_shownCustomer = {txt客戶代號->text().trimmed(), lbl客戶簡稱->text().trimmed()};
    // A failure kept from an earlier read must not be reported against the document just saved.
    m_customerLookUpFailure.clear();
    // What the stock now reflects for this document, once it is stored.
    if (!isNew)
        txt原數量->setText(vb::NumberText(vb::Val(txt數量->text())));
}

// The stock refusal is recognised by its exact text, so the error and kStockRefusal have to agree.
// It puts the focus on the quantity with its text selected for retyping; other errors move
// nothing.
void FinishedGoodsForm::saveFailed(const DbError &e)
{
    if (e.text() != finishedgoods::kStockRefusal)
        return;
    txt數量->setFocus();
    SelectAllText(txt數量);
}

// Sets the date range to the current month whichever option is chosen. The first five digits are
// year and month: 1130517 gives 11305, and adding 01 makes 1130501.
bool FinishedGoodsForm::onQueryOptionChosen(int index)
{
    Q_UNUSED(index);
    // This month, from its first day.
    txt查詢日期[0]->setText(TodayRoc().left(5) + QStringLiteral("01"));
    txt查詢日期[1]->setText(MonthEndRoc());
    return true;
}

db::Statement FinishedGoodsForm::buildQuery() const
{
    return finishedgoods::queryStatement(m_kind, queryOption(), txt查詢內容->text().trimmed(),
                                         txt查詢日期[0]->text().trimmed(), txt查詢日期[1]->text().trimmed());
}

// ---- Look-ups and pickers ----------------------------------------------------------------

void FinishedGoodsForm::LookUpWorkOrder(const QString &text)
{
    // The result goes into the picked row, not back to the caller, so it has to be read with
    // picked() before another look-up or pick replaces it.
    LookUpIntoPickedRow([&text] { return finishedgoods::lookUpWorkOrder(text); },
                        QStringLiteral("依工單單號取得工單資料錯誤"));
}

void FinishedGoodsForm::LookUpCustomer(const QString &text)
{
    LookUpIntoPickedRow([&text] { return lookups::customer(text); }, QStringLiteral("依客戶代號取得客戶資料錯誤"));
}

// The work order's product, quantity and customer; its change of number
// has emptied them first.
void FinishedGoodsForm::takeWorkOrder()
{
    // The number goes first, since changing it empties the boxes and the label set below.
    txt工單單號->setText(picked(StockOrderPick::OrderNumber));
    txt產品代號->setText(picked(StockOrderPick::ProductCode));
    txt產品名稱->setText(picked(StockOrderPick::ProductName));
    txt數量->setText(vb::NumberText(vb::Val(picked(StockOrderPick::Quantity))));
    txt客戶代號->setText(picked(StockOrderPick::CustomerCode));
    lbl客戶簡稱->setText(picked(StockOrderPick::CustomerShortName));
}

void FinishedGoodsForm::WorkOrderEntered()
{
    const QString typed = txt工單單號->text().trimmed();
    LookUpWorkOrder(typed);
    // The picker opens only when the typed number found no order, and it is given that text. If
    // nothing is picked, the boxes stay as typed.
    if (picked(StockOrderPick::OrderNumber).isEmpty() && !PickStockOrder(names(m_kind).word, typed, this))
        return;
    takeWorkOrder();
}

// Opens the picker without looking the number up first, unlike WorkOrderEntered. Without a pick
// the focus returns to the number box; with one the boxes are filled and the focus moves on to the
// product.
void FinishedGoodsForm::PickWorkOrder()
{
    if (!PickStockOrder(names(m_kind).word, txt工單單號->text().trimmed(), this)) {
        txt工單單號->setFocus();
        return;
    }
    takeWorkOrder();
    txt產品代號->setFocus();
}

void FinishedGoodsForm::CustomerEntered()
{
    const QString typed = txt客戶代號->text().trimmed();
    LookUpCustomer(typed);
    if (picked(CustomerPick::Code).isEmpty())
        PickCustomer(typed, this);
    // A short name becomes its customer's code; nothing found empties the box.
    txt客戶代號->setText(picked(CustomerPick::Code));
    // Set after the code, whose change clears this label.
    lbl客戶簡稱->setText(picked(CustomerPick::ShortName));
}

// Passes an empty text to the picker, whatever the box holds. Without a pick nothing changes,
// whereas CustomerEntered overwrites code and name in either case.
void FinishedGoodsForm::PickCustomerFromList()
{
    if (!PickCustomer(QString(), this))
        return;
    txt客戶代號->setText(picked(CustomerPick::Code));
    lbl客戶簡稱->setText(picked(CustomerPick::ShortName));
    txt客戶代號->setFocus();
}

// Gives the typed code to the picker and takes both code and name from the pick, so the two stay a
// pair. Without a pick they are kept, and the focus moves on to the name either way.
void FinishedGoodsForm::PickProductByCode()
{
    // Any customer's products.
    if (PickProduct(txt產品代號->text().trimmed(), QString(), QString(), this)) {
        txt產品代號->setText(picked(ProductPick::Code));
        txt產品名稱->setText(picked(ProductPick::Name));
    }
    txt產品名稱->setFocus();
}

// The same pick started from the typed name; the focus then goes to the quantity.
void FinishedGoodsForm::PickProductByName()
{
    if (PickProduct(txt產品名稱->text().trimmed(), QString(), QString(), this)) {
        txt產品代號->setText(picked(ProductPick::Code));
        txt產品名稱->setText(picked(ProductPick::Name));
    }
    txt數量->setFocus();
}
