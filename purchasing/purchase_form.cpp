/*
 * Builds the purchase order form on the general document form and adds vendor, buyer and material
 * handling to it. Two specifications describe the header boxes and the line sheet; the constructor
 * then looks up the finished boxes and connects the extra controls. Choices made in the pickers
 * come back through picked() and are copied into the boxes or the active row. Reading, saving,
 * numbering and deleting are handed to the purchase store. Name labels are cleared whenever their
 * code changes, so a code must be set before its name.
 */
#include "purchasing/purchase_form.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/big5_byte_limits.h"
#include "core/box_selection.h"
#include "core/control_locks.h"
#include "core/form_widgets.h"
#include "core/picked_row.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "masters/employee_picker.h"
#include "masters/lookups.h"
#include "masters/material_picker.h"
#include "masters/phrase_store.h"
#include "masters/vendor_picker.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "purchasing/material_line_columns.h"
#include "purchasing/purchase_report.h"
#include "purchasing/purchase_store.h"

namespace {

// These headings are looked up with columnOf, so they have to match the text used in
// MaterialLineColumns.
const QString kCode = QStringLiteral("物料代號");
const QString kQuantity = QStringLiteral("數量");

RecordFormSpec purchaseSpec()
{
    using F = RecordField;
    RecordFormSpec s;
    s.formName = QStringLiteral("frm採購作業系統");
    s.caption = QStringLiteral("採購作業系統");
    s.table = purchases::kTable;
    s.keyBox = QStringLiteral("txt採購單號");
    s.firstBox = QStringLiteral("txt廠商代號");
    s.fieldsPerRow = 3;

    F number = F::make(QStringLiteral("txt採購單號"), QStringLiteral("採購單號:"), 10, F::Upper);
    F vendor = F::make(QStringLiteral("txt廠商代號"), QStringLiteral("廠商名稱:"), 10, F::Upper);
    // With three fields to a row, the number takes one place and the vendor the other two, which
    // leaves room for its button and name label.
    vendor.span = 2;
    vendor.rowEnd = true;
    auto date = [](const char *box, const char *label, const QString &message) {
        F f = F::make(QString::fromUtf8(box), QString::fromUtf8(label), 7, F::Digits);
        f.rocDate = true;
        f.dateMessage = message;
        return f;
    };
    F buyer = F::make(QStringLiteral("txt業務員代號"), QStringLiteral("採購人員:"), 8, F::Upper);
    buyer.rowEnd = true;
    // The contact person is kept in 發票號碼.
    F contact = F::make(QStringLiteral("txt聯絡人"), QStringLiteral("聯  絡  人:"), 20);
    contact.column = QStringLiteral("發票號碼");
    F phone = F::make(QStringLiteral("txt聯絡電話"), QStringLiteral("聯絡電話:"), 19);
    F fax = F::make(QStringLiteral("txt傳真號碼"), QStringLiteral("傳真號碼:"), 19);
    fax.rowEnd = true;
    F total = F::make(QStringLiteral("txt合計"), QStringLiteral("合計:"), 10);
    total.rightAligned = true;
    total.numeric = true;
    s.fields = {number,
                vendor,
                date("txt採購日期", "採購日期:", purchases::kOrderDateMessage),
                date("txt交貨日期", "交貨日期:", purchases::kDeliveryDateMessage),
                buyer,
                contact,
                phone,
                fax,
                total};
    // An empty number or a vendor that did not resolve: one message, the focus on the vendor.
    s.requiredBoxes = {QStringLiteral("txt採購單號"), QStringLiteral("txt廠商代號")};
    s.requiredMessage = purchases::kBlankMessage;
    s.requiredFocus = QStringLiteral("txt廠商代號");
    s.showErrorMessage = QStringLiteral("依採購單號顯示資料發生錯誤!");
    s.renameQuestion = QStringLiteral("確定修改採購單號?");
    s.newestErrorTitle = QStringLiteral("取得所有採購單號錯誤");
    s.proposeErrorTitle = purchases::kNumberingTitle;
    s.closeQuestion = QStringLiteral("確定離開系統嗎？");
    s.nextAfterSave = {NextAfterSave::New::Saved, NextAfterSave::Edit::Stay};
    s.movesUnlocking = {kMoveFirst, kMoveLast};
    s.readsOpenWithKey = false;
    s.reloadReportsFailure = false;

    // The order matters: onQueryOptionChosen goes by the index, showing the material boxes for 1
    // and leaving the focus alone for 0.
    s.queryOptions = {
        {QStringLiteral("採購單號"), QStringLiteral("採購單號:"), QString(), 10},
        {QStringLiteral("廠商+物料"), QStringLiteral("廠商名稱:"), QString(), 20},
        {QStringLiteral("採購人員"), QStringLiteral("採購人員:"), QString(), 20},
    };
    s.defaultQueryOption = 0;
    s.queryDateRange = true;
    s.queryEntryFocusesList = true;
    // Widths and right-aligned positions both go by the result's column order. Positions 7, 8 and
    // 9 are the three columns of 700, and the last two columns get no width. A change to the
    // query's columns has to be followed here.
    s.listWidthsTwips = {1000, 800, 800, 1000, 1500, 2800, 1400, 700, 700, 700, 0, 0};
    s.listRightAligned = {7, 8, 9};
    s.printStyles = {QStringLiteral("採購單表一"), QStringLiteral("採購單表二")};
    s.defaultPrintOption = 0;
    s.rangeLimit = 10;
    return s;
}

DocumentFormSpec purchaseDocument()
{
    DocumentFormSpec d;
    d.tabCaption.clear();
    LineSheetSpec &l = d.lines;
    // Carried for the stored line only: the store never writes them back.
    LineColumn received = LineColumn::locked(QStringLiteral("已入數量"), 12);
    received.hidden = true;
    LineColumn closed = LineColumn::locked(QStringLiteral("入清"), 12);
    closed.hidden = true;
    l.columns = MaterialLineColumns(true);
    // The hidden columns go after the shared ones, so the visible columns keep their places.
    l.columns.insert(l.columns.end(), {received, closed});
    l.quantityHeading = kQuantity;
    l.priceHeading = QStringLiteral("單價");
    l.amountHeading = QStringLiteral("小計");
    // The sequence identifies a stored line; deleteRefusal gets it back as the key when a line is
    // to be deleted.
    l.rowKeyColumn = purchases::kSequence;
    d.enterIntoSheetBox = QStringLiteral("txt傳真號碼");
    d.sumBox = QStringLiteral("txt合計");
    d.phraseRows = [] { return AllPhraseRows(); };
    d.phraseRowsErrorTitle = QStringLiteral("取得所有單位資料錯誤");
    return d;
}

}  // namespace

// The base constructor creates the boxes from the specification, so they can be fetched by name
// here. buildExtras uses these pointers and therefore has to come last.
frm採購作業系統::frm採購作業系統(QWidget *parent) : DocumentForm(purchaseSpec(), purchaseDocument(), parent)
{
    auto b = [this](const char *name) { return box(QString::fromUtf8(name)); };
    txt採購單號 = b("txt採購單號");
    txt廠商代號 = b("txt廠商代號");
    txt採購日期 = b("txt採購日期");
    txt交貨日期 = b("txt交貨日期");
    txt業務員代號 = b("txt業務員代號");
    txt聯絡人 = b("txt聯絡人");
    txt聯絡電話 = b("txt聯絡電話");
    txt傳真號碼 = b("txt傳真號碼");
    txt合計 = b("txt合計");
    buildExtras();
}

void frm採購作業系統::buildExtras()
{
    scmd廠商代號 = MakePickButton(pic基本資料, QStringLiteral("scmd廠商代號"), QStringLiteral("廠商視窗"));
    lbl廠商簡稱 = MakeNameLabel(pic基本資料, QStringLiteral("lbl廠商簡稱"), 2000);
    placeInBoxRow(txt廠商代號, {txt廠商代號, scmd廠商代號, lbl廠商簡稱}, lbl廠商簡稱);
    txt廠商代號->setMaximumWidth(twipsToPixels(1500));
    scmd業務員 = MakePickButton(pic基本資料, QStringLiteral("scmd業務員"), QStringLiteral("業務視窗"));
    lbl業務員名稱 = MakeNameLabel(pic基本資料, QStringLiteral("lbl業務員名稱"), 1500);
    placeInBoxRow(txt業務員代號, {txt業務員代號, scmd業務員, lbl業務員名稱}, lbl業務員名稱);
    txt業務員代號->setMaximumWidth(twipsToPixels(1200));

    // A name is valid only for the code it was looked up with, so any change of the code clears
    // it. This also happens when the code is set by the program, which is why the look-ups write
    // the code first and the name second.
    connect(txt廠商代號, &QLineEdit::textChanged, this, [this] { lbl廠商簡稱->clear(); });
    connect(txt業務員代號, &QLineEdit::textChanged, this, [this] { lbl業務員名稱->clear(); });
    connect(txt廠商代號, &QLineEdit::returnPressed, this, [this] { VendorEnter(); });
    connect(txt業務員代號, &QLineEdit::returnPressed, this, [this] { BuyerEnter(); });
    addPartyCodeBox({txt廠商代號, QStringLiteral("廠商代號"), &lookups::vendor, [this] { takeVendor(); },
                     QStringLiteral("依廠商代號取得廠商資料錯誤"), lbl廠商簡稱});
    addPartyCodeBox(EmployeeCodeBox(txt業務員代號, lbl業務員名稱, QStringLiteral("業務員代號")));
    connect(scmd廠商代號, &QPushButton::clicked, this, [this] { VendorButton(); });
    connect(scmd業務員, &QPushButton::clicked, this, [this] { BuyerButton(); });

    // The price window under the sheet: the material's cost and stock while a quantity is typed.
    pic價格視窗 = new QFrame(pic基本資料);
    pic價格視窗->setObjectName(QStringLiteral("pic價格視窗"));
    pic價格視窗->setFrameShape(QFrame::StyledPanel);
    auto *pw = new QHBoxLayout(pic價格視窗);
    lbl成本金額 = new QLabel(pic價格視窗);
    lbl成本金額->setObjectName(QStringLiteral("lbl成本金額"));
    lbl庫存數 = new QLabel(pic價格視窗);
    lbl庫存數->setObjectName(QStringLiteral("lbl庫存數"));
    pw->addWidget(new QLabel(QStringLiteral("進價金額:"), pic價格視窗));
    pw->addWidget(lbl成本金額);
    pw->addSpacing(twipsToPixels(600));
    pw->addWidget(new QLabel(QStringLiteral("庫存數:"), pic價格視窗));
    pw->addWidget(lbl庫存數);
    pw->addStretch(1);
    QGridLayout *g = recordLayout();
    // rowCount() is the first row past those in use, so the window lands below the header boxes
    // and spans their full width.
    g->addWidget(pic價格視窗, g->rowCount(), 0, 1, std::max(1, g->columnCount()));
    // Its place stays when it hides, so the sheet never jumps.
    QSizePolicy keep = pic價格視窗->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    pic價格視窗->setSizePolicy(keep);
    pic價格視窗->hide();

    LineSheet *lines = lineSheet();
    // The picker starts from the text in the active cell, whichever column asked for it.
    lines->pickCell = [this](int row, int) { return ChooseMaterial(row, vb::Trim(fml明細->text())); };
    // An empty answer lets the deletion go on. A line without a key, or a form showing no stored
    // order, has nothing to ask the store about. When the check itself fails, the error text
    // becomes the refusal, so a line is not deleted while its receipts are unknown.
    lines->deleteRefusal = [this](int, const QVariant &key) -> QString {
        if (!key.isValid() || shownKey().isEmpty())
            return QString();
        try {
            return purchases::lineReceived(shownKey(), key.toInt()) ? purchases::lineReceivedRefusal(key.toInt())
                                                                    : QString();
        } catch (const DbError &e) {
            return e.text();
        }
    };
    // Assigning a handler replaces the one already there, so the earlier one is kept and called
    // first; without it the sheet would lose its own reaction to cell changes.
    const auto cellChanged = fml明細->activeCellChanged;
    fml明細->activeCellChanged = [this, cellChanged](int r, int c) {
        if (cellChanged)
            cellChanged(r, c);
        ShowPriceWindow();
    };

    // The range end and the date range: as written.
    lbl查詢日期[0]->setText(QStringLiteral("採購日期:"));
    lbl查詢日期[1]->setText(QStringLiteral("～"));
    QGridLayout *cg = conditionLayout();
    const struct {
        const char *caption;
        int limit;
    } rest[] = {{"物料代號:", 15}, {"物料名稱:", 50}, {"規　　格:", 20}};
    // The arrays count from 0 but the object names from 1, so the code box is txt查詢內容_1. The boxes
    // take grid rows 3 to 5 and stay hidden until query option 1 is chosen.
    for (int i = 0; i < 3; ++i) {
        lbl查詢物料[i] = new QLabel(QString::fromUtf8(rest[i].caption), frame查詢條件);
        lbl查詢物料[i]->setObjectName(QStringLiteral("lbl查詢名稱_%1").arg(i + 1));
        txt查詢物料[i] = new QLineEdit(frame查詢條件);
        txt查詢物料[i]->setObjectName(QStringLiteral("txt查詢內容_%1").arg(i + 1));
        LimitBig5Bytes(txt查詢物料[i], rest[i].limit, QString());
        SelectAllOnFocus(txt查詢物料[i]);
        cg->addWidget(lbl查詢物料[i], 3 + i, 0);
        cg->addWidget(txt查詢物料[i], 3 + i, 1);
        lbl查詢物料[i]->hide();
        txt查詢物料[i]->hide();
    }
    // 列印全部 is in the group but never offered.
    if (sopt條件設定.size() > 1)
        sopt條件設定[1]->hide();
    ChoosePrintStyle(1);
}

// ---- Store ------------------------------------------------------------------------------

std::optional<QString> frm採購作業系統::storeNewestCode() { return purchases::store().newestNumber(); }

std::optional<QString> frm採購作業系統::storeMove(const QString &directionWord, const QString &current)
{
    return purchases::store().move(directionWord, current);
}

QString frm採購作業系統::storeProposeCode() { return purchases::nextNumber(); }

void frm採購作業系統::storeDelete(const QString &code, const Document *shown)
{
    purchases::store().remove(code, shown);
}

std::optional<Document> frm採購作業系統::readDocument(const QString &number) { return purchases::store().read(number); }

QString frm採購作業系統::saveDocument(const Document &doc, const SaveRequest &request)
{
    return purchases::store().save(doc, request, storedLineKeys());
}

// ---- Modes ------------------------------------------------------------------------------

void frm採購作業系統::newRecordDefaults()
{
    lockTotal();
    pic價格視窗->hide();
    txt採購日期->setText(TodayRoc());
}

// What belongs to the previous order is cleared before the next one is shown, so old names cannot
// stand beside new codes.
void frm採購作業系統::beforeShow()
{
    DocumentForm::beforeShow();
    lbl廠商簡稱->clear();
    lbl業務員名稱->clear();
    pic價格視窗->hide();
}

void frm採購作業系統::afterShow(const QVariantMap &row)
{
    DocumentForm::afterShow(row);
    // The names are written after the boxes have been filled, because filling a code box clears
    // its label.
    lbl廠商簡稱->setText(vb::Trim(row.value(QStringLiteral("廠商簡稱")).toString()));
    lbl業務員名稱->setText(vb::Trim(row.value(QStringLiteral("業務員名稱")).toString()));
    lockTotal();
}

void frm採購作業系統::onModeChanged(const QString &modeWord)
{
    if (modeWord == kModeNew || modeWord == kModeEdit)
        lockTotal();
}

// The total is the result of the lines and is not typed. The lock is applied again for a new
// record, after showing one and on entering the new or edit mode, so that it holds in each of
// these states.
void frm採購作業系統::lockTotal()
{
    LockControl(txt合計);
    SetReadOnlyLook(txt合計);
}

// ---- Saving ------------------------------------------------------------------------------

void frm採購作業系統::beforeSave()
{
    DocumentForm::beforeSave();
    // The totals are computed once more right before saving, so that the stored total agrees with
    // the lines on the sheet.
    RecalcTotals();
}

QVariantMap frm採購作業系統::recordValues() const
{
    // The two names stand in labels and not in record boxes, so they are added here, under the
    // same keys that afterShow reads.
    QVariantMap v = DocumentForm::recordValues();
    v.insert(QStringLiteral("廠商簡稱"), lbl廠商簡稱->text().trimmed());
    v.insert(QStringLiteral("業務員名稱"), lbl業務員名稱->text().trimmed());
    return v;
}

// ---- Header look-ups ------------------------------------------------------------------------

void frm採購作業系統::takeVendor()
{
    // The code has to be written first: its change signal clears the short name, which the next
    // line then fills.
    txt廠商代號->setText(picked(VendorPick::Code));
    lbl廠商簡稱->setText(picked(VendorPick::ShortName));
    txt聯絡電話->setText(picked(VendorPick::Telephone));
    txt傳真號碼->setText(picked(VendorPick::Fax));
    txt聯絡人->setText(picked(VendorPick::Contact));
}

void frm採購作業系統::VendorEnter()
{
    // Closing the picker without a choice empties the vendor's five fields.
    FindOrPickVendor(txt廠商代號->text().trimmed(), this);
    takeVendor();
}

// Unlike Enter in the code box, closing this picker without a choice leaves the vendor as it was.
// After a choice the focus goes on to the order date.
void frm採購作業系統::VendorButton()
{
    if (!PickVendor(QString(), this))
        return;
    takeVendor();
    txt採購日期->setFocus();
    txt採購日期->selectAll();
}

// A known code is taken directly and the picker opens only when the look-up gives no code and
// name. A failed read shows its message, leaves the row empty and so also ends in the picker.
// Closing the picker changes nothing.
void frm採購作業系統::BuyerEnter()
{
    const QString text = txt業務員代號->text().trimmed();
    QStringList row;
    try {
        row = lookups::employee(text);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, QStringLiteral("依業務代號取得業務資料錯誤")));
    }
    if (row.size() < 2) {
        if (!PickEmployee(text, this))
            return;
        // The choice is put into the shape of a look-up row, code then name, so both ways end in
        // the same two assignments.
        row = {picked(EmployeePick::Code), picked(EmployeePick::Name)};
    }
    txt業務員代號->setText(row[0]);
    lbl業務員名稱->setText(row[1]);
}

void frm採購作業系統::BuyerButton()
{
    if (!PickEmployee(QString(), this))
        return;
    txt業務員代號->setText(picked(EmployeePick::Code));
    lbl業務員名稱->setText(picked(EmployeePick::Name));
    txt聯絡人->setFocus();
    txt聯絡人->selectAll();
}

// ---- The line sheet ---------------------------------------------------------------------------

bool frm採購作業系統::ChooseMaterial(int row, const QString &seed)
{
    // The vendor's short name is the picker's filter; it is empty while no vendor is resolved. The
    // cost is copied too, as this sheet has a price column.
    return PickMaterialIntoRow(*this, row, seed, lbl廠商簡稱->text().trimmed(), true);
}

bool frm採購作業系統::lineEditEnding(int row, int col, QString &text)
{
    if (col != columnOf(kCode))
        return DocumentForm::lineEditEnding(row, col, text);
    // A code too long is cut and the edit goes no further; any other opens the picker.
    if (vb::Big5Len(text) > 15) {
        // The length is counted in Big5 bytes, where a Chinese character takes two: eight of them
        // make 16 and are already over 15.
        fml明細->setTextRC(row, col, TruncateToBytes(text, 15));
        MsgBox(QStringLiteral("最多只可輸入15個字元!"), vbExclamation, QStringLiteral("訊息"));
        return false;
    }
    // The picker has already filled the row, so the edit's own text must become the picked code
    // too, or the typed text would stand in its place. Closing the picker keeps what was typed and
    // still lets the edit end.
    if (ChooseMaterial(row, vb::Trim(text)))
        text = picked(MaterialPick::Code);
    return true;
}

void frm採購作業系統::ShowPriceWindow()
{
    // Hiding comes first, so each early return leaves the window hidden. It is shown only on the
    // quantity column of a row within LineCount.
    pic價格視窗->hide();
    const int row = fml明細->row();
    if (fml明細->col() != columnOf(kQuantity) || row > lineSheet()->LineCount)
        return;
    std::optional<QStringList> material;
    try {
        material = purchases::findMaterial(vb::Trim(fml明細->textRC(row, columnOf(kCode))),
                                           vb::Trim(fml明細->textRC(row, columnOf(QStringLiteral("規格")))));
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, QStringLiteral("依物料代號取得物料資料錯誤")));
    }
    // Elements 3 and 4 of the material are its cost and stock. An unknown material or a failed
    // read shows zeros instead of hiding the window. A value of 1234.5 appears as 1,234.50 for the
    // stock and as 1,234.500 for the cost.
    const double cost = material ? vb::Val(material->value(3)) : 0;
    const double stock = material ? vb::Val(material->value(4)) : 0;
    lbl庫存數->setText(vb::Format(stock, QStringLiteral("###,###,##0.00")));
    lbl成本金額->setText(vb::Format(cost, QStringLiteral("###,###,##0.000")));
    pic價格視窗->show();
}

// ---- Query and print panels -------------------------------------------------------------------

db::Statement frm採購作業系統::buildQuery() const
{
    // The material texts are passed even while their boxes are hidden; the option goes along with
    // them.
    purchases::QueryConditions q;
    q.option = queryOption();
    q.text = txt查詢內容->text();
    q.code = txt查詢物料[0]->text();
    q.name = txt查詢物料[1]->text();
    q.grade = txt查詢物料[2]->text();
    q.from = txt查詢日期[0]->text();
    q.to = txt查詢日期[1]->text();
    return purchases::queryStatement(q);
}

bool frm採購作業系統::onQueryOptionChosen(int index)
{
    for (int i = 0; i < 3; ++i) {
        lbl查詢物料[i]->setVisible(index == 1);
        txt查詢物料[i]->setVisible(index == 1);
    }
    // The number option leaves the focus where it is.
    return index != 0;
}

void frm採購作業系統::rememberQueryTexts()
{
    DocumentForm::rememberQueryTexts();
    // The three material texts are kept beside the base form's own, by the same index that
    // restoreQueryTexts uses to put them back.
    for (int i = 0; i < 3; ++i)
        m_queryMaterial[i] = txt查詢物料[i]->text().trimmed();
}

void frm採購作業系統::restoreQueryTexts()
{
    DocumentForm::restoreQueryTexts();
    for (int i = 0; i < 3; ++i)
        txt查詢物料[i]->setText(m_queryMaterial[i]);
}

void frm採購作業系統::printRecords(bool preview)
{
    // The style is reduced to a yes or no: number 1 against the other one.
    PrintPurchaseOrders(this, preview, printStyle() == 1, printSelection());
}
