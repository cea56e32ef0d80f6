/*
 * Implements the entry form for material receipts and issues: one class, with Kind choosing the
 * boxes, the line columns and the wording. The two spec builders describe the form to
 * DocumentForm, then the constructor adds pick buttons, name labels and the list's print settings.
 * Reading, saving, deleting and numbering go to the materialdocs functions, while m_numbers serves
 * the moves between documents. On a receipt, the kind in cbo單別 decides whether lines come from a
 * purchase order or from the material picker, and m_showing keeps that switch from clearing boxes
 * while a stored document is being filled in.
 */
#include "purchasing/material_document_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/big5_byte_limits.h"
#include "core/box_selection.h"
#include "core/control_locks.h"
#include "core/form_widgets.h"
#include "core/key_filters.h"
#include "core/picked_row.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/store_error.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "masters/employee_picker.h"
#include "masters/lookups.h"
#include "masters/material_picker.h"
#include "masters/phrase_store.h"
#include "platform/db/db.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "purchasing/material_line_columns.h"
#include "purchasing/material_reports.h"
#include "purchasing/purchase_line_picker.h"

using materialdocs::Kind;

namespace {

const QString kCode = QStringLiteral("物料代號");

// Builds the header's description for one kind. The constructor and later methods find the boxes
// by the names given here, so a name changed here has to change there too.
RecordFormSpec materialSpec(Kind kind)
{
    using F = RecordField;
    const bool receipt = kind == Kind::Receipt;
    const materialdocs::Names &n = materialdocs::names(kind);
    RecordFormSpec s;
    s.formName = receipt ? QStringLiteral("frm物料入庫作業") : QStringLiteral("frm物料出庫作業");
    s.caption = receipt ? QStringLiteral("物料入庫作業") : QStringLiteral("物料出庫作業");
    s.table = n.table;
    // The names are put together from the kind's own words. newRecordDefaults builds the date
    // box's name the same way, while FillPaymentMonth spells out txt入庫日期, so the receipt's date
    // word must stay 入庫日期.
    s.keyBox = QStringLiteral("txt") + n.number;
    s.firstBox = QStringLiteral("txt") + n.date;
    s.fieldsPerRow = 3;

    F number = F::make(s.keyBox, n.number + QStringLiteral(":"), 10, F::Upper);
    F kindBox = F::make(QStringLiteral("cbo單別"), QStringLiteral("單　　別:"), 0);
    kindBox.column = QStringLiteral("單別");
    // The order counts: newRecordDefaults selects index 0, so the first word is the kind a new
    // document starts with.
    kindBox.choices = {n.kindWord, n.secondKindWord};
    F date = F::make(s.firstBox, n.date + QStringLiteral(":"), 7, F::Digits);
    date.rocDate = true;
    date.dateMessage = n.dateMessage;
    date.rowEnd = true;
    F clerk = F::make(QStringLiteral("txt業務員代號"), receipt ? QStringLiteral("入庫驗收:") : QStringLiteral("經　　辦:"), 8,
                      F::Upper);
    // The box's name and its column differ, so the column is given; EmployeeCodeBox in buildExtras
    // is handed the same one.
    clerk.column = QStringLiteral("經辦代號");
    F remark = F::make(QStringLiteral("txt備註"), QStringLiteral("備　　註:"), 80);
    remark.wide = true;
    if (receipt) {
        F order = F::make(QStringLiteral("txt採購單號"), QStringLiteral("採購單號:"), 10, F::Upper);
        F month = F::make(QStringLiteral("txt付款年月"), QStringLiteral("付款年月:"), 5, F::Digits);
        month.rocMonth = true;
        month.emptyMonthPasses = true;
        month.dateMessage = materialdocs::kPayMonthMessage;
        month.rowEnd = true;
        F total = F::make(QStringLiteral("txt合計"), QStringLiteral("合　　計:"), 10);
        total.rightAligned = total.numeric = true;
        F paid = F::make(QStringLiteral("txt已付金額"), QStringLiteral("已付金額:"), 10);
        paid.rightAligned = paid.numeric = true;
        paid.rowEnd = true;
        s.fields = {number, kindBox, date, clerk, order, month, total, paid, remark};
    } else {
        clerk.rowEnd = false;
        F receiver = F::make(QStringLiteral("txt領料人代號"), QStringLiteral("領  料  人:"), 8, F::Upper);
        receiver.rowEnd = true;
        s.fields = {number, kindBox, date, clerk, receiver, remark};
    }
    s.requiredBoxes = {s.keyBox};
    s.requiredMessage = n.blankNumberMessage;
    s.showErrorMessage = QStringLiteral("依%1顯示資料發生錯誤!").arg(n.number);
    s.renameQuestion = QStringLiteral("確定修改%1?").arg(n.number);
    s.newestErrorTitle = QStringLiteral("取得所有%1錯誤").arg(n.number);
    s.proposeErrorTitle = n.numberingTitle;
    s.closeQuestion = QStringLiteral("確定離開系統嗎？");
    // After a new save the receipt starts the next one, the issue shows the
    // one saved; an edit of an issue is read back.
    s.nextAfterSave = receipt ? NextAfterSave{NextAfterSave::New::Fresh, NextAfterSave::Edit::Stay}
                              : NextAfterSave{NextAfterSave::New::Saved, NextAfterSave::Edit::Reload};
    // The captions and length limits come from materialdocs, which also turns the chosen option
    // into the query.
    for (const auto &[caption, limit] : materialdocs::queryOptions(kind))
        s.queryOptions.push_back({caption, caption + QStringLiteral(":"), QString(), limit});
    s.defaultQueryOption = 0;
    s.queryDateRange = true;
    s.queryEntryFocusesList = true;
    s.emptyListOpensNothing = true;
    // 備註 is listed but hidden, and so is 序.
    s.listWidthsTwips = receipt ? QList<int>{1200, 1000, 1500, 2900, 1500, 900, 900, 0, 0, 0}
                                : QList<int>{1200, 1000, 1500, 2800, 1400, 1000, 1000, 0, 0, 0};
    s.listRightAligned = {5};
    const QString word = receipt ? QStringLiteral("入庫") : QStringLiteral("出庫");
    // The order counts: onPrintStyleChosen and printRecords take index 0 for the slip and treat
    // another index as the list.
    s.printStyles = {word + QStringLiteral("單"), word + QStringLiteral("明細表")};
    s.defaultPrintOption = 0;
    s.rangeLimit = 10;
    return s;
}

// Describes the line sheet: the shared material columns first, then two more that depend on the
// kind.
DocumentFormSpec materialDocument(Kind kind)
{
    const bool receipt = kind == Kind::Receipt;
    DocumentFormSpec d;
    d.tabCaption.clear();
    LineSheetSpec &l = d.lines;
    auto hiddenLocked = [](const char *heading) {
        LineColumn c = LineColumn::locked(QString::fromUtf8(heading), 8);
        c.hidden = true;
        return c;
    };
    l.columns = MaterialLineColumns(receipt);
    if (receipt) {
        // The receipt's remark cell words its limit as its name cell does,
        // and typing goes on with its text.
        for (LineColumn &c : l.columns)
            if (c.heading == QStringLiteral("備註")) {
                c.limitMessage = QStringLiteral("最多只可輸入50個字!");
                c.continuesText = true;
            }
        // These two stand in the same order as 序 and 入清 at the end of the select in
        // loadOpenPurchaseLines; keep the two in step.
        l.columns.insert(l.columns.end(), {hiddenLocked("採購序"), LineColumn::toggle(QStringLiteral("入清"), 6)});
        l.priceHeading = QStringLiteral("單價");
        l.amountHeading = QStringLiteral("小計");
        // The issue names no sum box, as its header has no 合計.
        d.sumBox = QStringLiteral("txt合計");
    } else {
        // What the stored line took: the store gives it back on the next save.
        l.columns.insert(l.columns.end(), {hiddenLocked("原資料"), hiddenLocked("原出庫數量")});
    }
    l.quantityHeading = QStringLiteral("數量");
    // The remark box moves on like any other box.
    if (receipt)
        d.enterIntoSheetBox = QStringLiteral("txt備註");
    // A function rather than rows, so the phrases are read when they are asked for and not while
    // the form is being built.
    d.phraseRows = [] { return AllPhraseRows(); };
    d.phraseRowsErrorTitle = QStringLiteral("取得所有單位資料錯誤");
    return d;
}

// Finds a box's caption by the buddy link, so kindChanged can hide the two together; a box that is
// no label's buddy gives null.
QLabel *labelOf(QWidget *panel, QWidget *box)
{
    for (QLabel *l : panel->findChildren<QLabel *>())
        if (l->buddy() == box)
            return l;
    return nullptr;
}

}  // namespace

// The box pointers of the other kind are not set here, and later code tests them against null to
// tell the kinds apart. The boxes have to be found before buildExtras runs, which places and
// connects them.
MaterialDocumentForm::MaterialDocumentForm(Kind kind, QWidget *parent)
    : DocumentForm(materialSpec(kind), materialDocument(kind), parent), m_kind(kind),
      m_numbers(materialdocs::store(kind).definition())
{
    cbo單別 = comboBox(QStringLiteral("cbo單別"));
    txt業務員代號 = box(QStringLiteral("txt業務員代號"));
    if (isReceipt()) {
        txt採購單號 = box(QStringLiteral("txt採購單號"));
        txt付款年月 = box(QStringLiteral("txt付款年月"));
        txt合計 = box(QStringLiteral("txt合計"));
        txt已付金額 = box(QStringLiteral("txt已付金額"));
    } else {
        txt領料人代號 = box(QStringLiteral("txt領料人代號"));
    }
    buildExtras();
    buildListSettings();
}

void MaterialDocumentForm::buildExtras()
{
    // Puts a pick button and a name label beside a code box. Whatever changes the code empties the
    // name, so a name cannot stay beside a code it does not belong to. Enter looks the typed code
    // up, and the button opens the picker.
    auto nameBeside = [this](QLineEdit *code, const char *button, const char *label) {
        QPushButton *pick = MakePickButton(pic基本資料, QString::fromUtf8(button), QStringLiteral("人員視窗"));
        QLabel *name = MakeNameLabel(pic基本資料, QString::fromUtf8(label), 1500);
        placeInBoxRow(code, {code, pick, name}, name);
        code->setMinimumWidth(twipsToPixels(900));
        code->setMaximumWidth(twipsToPixels(1200));
        connect(code, &QLineEdit::textChanged, this, [name] { name->clear(); });
        connect(code, &QLineEdit::returnPressed, this, [this, code, name] { takeEmployee(code, name, false); });
        connect(pick, &QPushButton::clicked, this, [this, code, name] { takeEmployee(code, name, true); });
        return name;
    };
    lbl業務員名稱 = nameBeside(txt業務員代號, "scmd業務員", "lbl業務員名稱");
    addPartyCodeBox(EmployeeCodeBox(txt業務員代號, lbl業務員名稱, QStringLiteral("經辦代號")));
    if (txt領料人代號) {
        lbl領料人名稱 = nameBeside(txt領料人代號, "scmd領料人", "lbl領料人名稱");
        addPartyCodeBox(EmployeeCodeBox(txt領料人代號, lbl領料人名稱, QStringLiteral("領料人代號")));
    }
    if (txt採購單號) {
        scmd採購單號 = MakePickButton(pic基本資料, QStringLiteral("scmd採購單號"), QStringLiteral("採購視窗"));
        placeInBoxRow(txt採購單號, {txt採購單號, scmd採購單號}, txt採購單號);
        cmd付款年月 = MakePickButton(pic基本資料, QStringLiteral("cmd付款年月"), QStringLiteral("付款年月"));
        placeInBoxRow(txt付款年月, {txt付款年月, cmd付款年月}, txt付款年月);
        connect(scmd採購單號, &QPushButton::clicked, this, [this] { PickPurchaseOrder(); });
        connect(cmd付款年月, &QPushButton::clicked, this, [this] { FillPaymentMonth(); });
        connect(txt採購單號, &QLineEdit::returnPressed, this, [this] { FetchOpenPurchaseLines(); });
        // Another order: its lines are no longer this sheet's.
        connect(txt採購單號, &QLineEdit::textEdited, this, [this] {
            // textEdited comes from typing and not from setText, so a receipt being shown or an
            // order taken from the picker does not pass through here.
            lineSheet()->clear();
            RecalcTotals();
        });
    }
    // A change of kind while a stored document is being shown is not the user's, so kindChanged
    // gets false and keeps the values.
    connect(cbo單別, &QComboBox::currentTextChanged, this, [this] { kindChanged(!m_showing); });

    LineSheet *lines = lineSheet();
    // F9 and 輔助 copy the material's cost into 單價; the code cell's own edit end does not.
    lines->pickCell = [this](int row, int) {
        if (isReceipt() && cbo單別->currentText() == materialdocs::names(m_kind).kindWord)
            return false;
        // The picker starts from the text of the current cell, and the last argument asks for the
        // cost on receipts alone.
        return ChooseMaterial(row, vb::Trim(fml明細->text()), isReceipt());
    };
    lbl查詢日期[0]->setText(QStringLiteral("起始日期:"));
    lbl查詢日期[1]->setText(QStringLiteral("結束日期:"));
    // The receipt's query dates take an eighth character, used as typed.
    if (isReceipt())
        for (QLineEdit *b : txt查詢日期)
            LimitBig5Bytes(b, 8, QString());
    // The remark comes before the receiver, as the screen was laid out to be filled.
    if (txt領料人代號)
        setTabOrder(box(QStringLiteral("txt備註")), txt領料人代號);
}

// Fits the boxes to the chosen kind. With user true, a change to 盤盈 also empties the order, the
// payment month and the total; with false it just shows or hides. A word other than the second
// kind's counts as being against an order, an empty one included.
void MaterialDocumentForm::kindChanged(bool user)
{
    if (!isReceipt())
        return;
    // 入庫 names its order, payment month and total; 盤盈 has none of them.
    const bool againstOrder = cbo單別->currentText() != materialdocs::names(m_kind).secondKindWord;
    // The order of the boxes matters: 合計 comes last, so a total that RecalcTotals writes after the
    // lines are cleared is emptied as well.
    for (QLineEdit *b : {txt採購單號, txt付款年月, txt合計}) {
        if (user && !againstOrder && !b->text().isEmpty()) {
            b->clear();
            // The lines belonged to the order.
            if (b == txt採購單號) {
                // Clearing the box in code does not send textEdited, so the lines have to be
                // cleared here.
                lineSheet()->clear();
                RecalcTotals();
            }
        }
        b->setVisible(againstOrder);
        if (QLabel *l = labelOf(pic基本資料, b))
            l->setVisible(againstOrder);
    }
    scmd採購單號->setVisible(againstOrder);
    cmd付款年月->setVisible(againstOrder);
    // Against an order the lines come from the order: no material picker.
    scmd輔助->setVisible(!againstOrder);
}

// Fills a code box and its name label from one employee. On Enter the typed code is looked up
// first, and the picker opens, seeded with that code, when the lookup finds nothing or fails. From
// the button the picker opens at once and unseeded.
void MaterialDocumentForm::takeEmployee(QLineEdit *code, QLabel *name, bool picker)
{
    QStringList row;
    if (!picker) {
        try {
            row = lookups::employee(code->text().trimmed());
        } catch (const DbError &e) {
            MsgBox(e.text(), vbCritical, ErrorTitle(e, QStringLiteral("依業務代號取得業務資料錯誤")));
        }
    }
    if (row.size() < 2) {
        // Closing the picker without a choice leaves the code and the name as they were.
        if (!PickEmployee(picker ? QString() : code->text().trimmed(), this))
            return;
        row = {picked(EmployeePick::Code), picked(EmployeePick::Name)};
    }
    // The code goes first: its textChanged empties the name label, so a name set before it would
    // be lost.
    code->setText(row[0]);
    name->setText(row[1]);
    // After the button: the receipt goes on to its order, the issue stays on the row.
    if (picker)
        (txt採購單號 && txt採購單號->isVisible() ? txt採購單號 : code)->setFocus();
}

// ---- Store ------------------------------------------------------------------------------

std::optional<QString> MaterialDocumentForm::storeNewestCode() { return m_numbers.newest(); }

std::optional<QString> MaterialDocumentForm::storeMove(const QString &directionWord, const QString &current)
{
    return m_numbers.move(directionWord, current);
}

void MaterialDocumentForm::forgetMoves() { m_numbers.forget(); }

// m_numbers is told the number after the read, whether or not a row came back; a read that throws
// leaves it untouched.
std::optional<QVariantMap> MaterialDocumentForm::storeRead(const QString &code)
{
    std::optional<QVariantMap> row = DocumentForm::storeRead(code);
    m_numbers.showing(code);
    return row;
}

std::optional<std::pair<int, int>> MaterialDocumentForm::storePosition(const QString &code)
{
    return m_numbers.position(code);
}

// With no known numbers there is nothing to move between.
bool MaterialDocumentForm::canMove() const { return m_numbers.keys().count() > 0; }

QString MaterialDocumentForm::storeProposeCode() { return materialdocs::nextNumber(m_kind); }

void MaterialDocumentForm::storeDelete(const QString &code, const Document *shown)
{
    materialdocs::store(m_kind).remove(code, shown);
}

std::optional<Document> MaterialDocumentForm::readDocument(const QString &number)
{
    return materialdocs::store(m_kind).read(number);
}

QString MaterialDocumentForm::saveDocument(const Document &doc, const SaveRequest &request)
{
    return materialdocs::save(m_kind, doc, request);
}

// Returns true when the deletion has been refused and the user told why. An issue has no paid box
// and is not stopped here. A blank or zero amount counts as unpaid, while 500 in the box brings
// the message.
bool MaterialDocumentForm::deleteRefusedFirst()
{
    // A receipt shown with money paid on it is refused before the question.
    if (!txt已付金額 || vb::Val(txt已付金額->text()) == 0)
        return false;
    MsgBox(materialdocs::kPaidRefusal, vbExclamation, QStringLiteral("警告"));
    return true;
}

// ---- Modes ------------------------------------------------------------------------------

void MaterialDocumentForm::newRecordDefaults()
{
    lockComputed();
    m_showing = false;
    box(QStringLiteral("txt") + materialdocs::names(m_kind).date)->setText(TodayRoc());
    cbo單別->setCurrentIndex(0);
    // The combo sends no signal when the first kind was already chosen, so the order boxes are
    // brought back into view by a direct call.
    kindChanged(false);
}

void MaterialDocumentForm::beforeShow()
{
    DocumentForm::beforeShow();
    // Stays set until afterShow, so filling cbo單別 from the row clears nothing.
    m_showing = true;
    lbl業務員名稱->clear();
    if (lbl領料人名稱)
        lbl領料人名稱->clear();
}

void MaterialDocumentForm::afterShow(const QVariantMap &row)
{
    DocumentForm::afterShow(row);
    // The names are set after the code boxes have been filled, since a change of code empties its
    // label. They come from the stored document, not from a fresh lookup.
    lbl業務員名稱->setText(vb::Trim(row.value(QStringLiteral("經辦名稱")).toString()));
    if (lbl領料人名稱)
        lbl領料人名稱->setText(vb::Trim(row.value(QStringLiteral("領料人名稱")).toString()));
    // From here on a change of kind is the user's. kindChanged is then called directly, as the
    // combo sends no signal when two documents in a row have the same kind.
    m_showing = false;
    kindChanged(false);
    lockComputed();
}

void MaterialDocumentForm::onModeChanged(const QString &modeWord)
{
    // The computed boxes are locked again on entering these modes, whatever the change of mode did
    // to them.
    if (modeWord == kModeNew || modeWord == kModeEdit)
        lockComputed();
    if (modeWord == kModePrint)
        enterPrintMode();
}

// Both boxes belong to the receipt; on an issue the pointers are null and nothing is locked.
void MaterialDocumentForm::lockComputed()
{
    for (QLineEdit *b : {txt合計, txt已付金額})
        if (b) {
            LockControl(b);
            SetReadOnlyLook(b);
        }
}

// ---- Saving ------------------------------------------------------------------------------

void MaterialDocumentForm::beforeSave()
{
    DocumentForm::beforeSave();
    // Worked out just before the save, so the total stored fits the lines as they stand.
    RecalcTotals();
}

QVariantMap MaterialDocumentForm::recordValues() const
{
    QVariantMap v = DocumentForm::recordValues();
    // The names are shown in labels, which are no fields of the spec, so they are added by hand
    // under the columns that afterShow reads back.
    v.insert(QStringLiteral("經辦名稱"), lbl業務員名稱->text().trimmed());
    if (lbl領料人名稱)
        v.insert(QStringLiteral("領料人名稱"), lbl領料人名稱->text().trimmed());
    return v;
}

// ---- The line sheet ---------------------------------------------------------------------------

void MaterialDocumentForm::FetchOpenPurchaseLines()
{
    // Runs on Enter in the order box. The load happens inside the condition, so the sheet is
    // already replaced when it returns true; false, for an order without open lines or a failed
    // query, leads to the picker. A blank number does nothing.
    const QString number = txt採購單號->text().trimmed();
    if (number.isEmpty() || loadOpenPurchaseLines(number))
        return;
    if (PickOpenPurchaseLine(number, this))
        takePickedOrder();
}

void MaterialDocumentForm::PickPurchaseOrder()
{
    // Unlike Enter, the button goes to the picker at once, even with a blank number.
    if (PickOpenPurchaseLine(txt採購單號->text().trimmed(), this))
        takePickedOrder();
}

void MaterialDocumentForm::takePickedOrder()
{
    // setText does not send textEdited, so it is the load that clears the old lines.
    txt採購單號->setText(picked(PurchaseLinePick::OrderNumber));
    loadOpenPurchaseLines(picked(PurchaseLinePick::OrderNumber));
    fml明細->setFocus();
}

// Replaces the sheet with the order's lines whose 入清 is N, blank or null, and returns whether
// there were any. Ten ordered and four received at 25 give a quantity of 6 and an amount of 150.
// With nothing received the order's own 小計 is kept, and twelve received of ten give 0 rather than
// -2. The lines arrive with 入清 set to Y.
bool MaterialDocumentForm::loadOpenPurchaseLines(const QString &number)
{
    // Enter again starts afresh: no typed row is left outside the count.
    lineSheet()->clear();
    bool found = false;
    try {
        // Its scope ends with the try block, before the catch shows its message.
        WaitCursor wait;
        // A line partly received offers what is still due, at its price.
        const RowArray rows = db::select(
            QStringLiteral("select 物料代號, 物料名稱, 規格, 數量, 單位, 單價, "
                           "case when 已入數量 = 0 then 小計 else round(數量 * 單價) end as 小計, 備註, 序, 入清 from ("
                           "select 採購明細資料.物料代號, 採購明細資料.物料名稱, 採購明細資料.規格, "
                           "max(coalesce(採購明細資料.數量, 0) - coalesce(採購明細資料.已入數量, 0), 0) as 數量, "
                           "採購明細資料.單位, 採購明細資料.單價, 採購明細資料.小計, '' as 備註, 採購明細資料.序, 'Y' as 入清, "
                           "coalesce(採購明細資料.已入數量, 0) as 已入數量 "
                           "from 採購資料 inner join 採購明細資料 on 採購資料.採購單號 = 採購明細資料.採購單號 "
                           "where 採購資料.採購單號 = ? and (採購明細資料.入清 = 'N' or 採購明細資料.入清 = '' or "
                           "採購明細資料.入清 is null)) as o order by 序"),
            {number});
        found = rows.rowCount() > 0;
        lineSheet()->fillRows(rows);
    } catch (const DbError &e) {
        // The sheet was cleared first, so a failed query leaves it empty and found stays false.
        MsgBox(e.text(), vbCritical, QStringLiteral("依採購單號取得採購資料錯誤"));
    }
    // Runs on both paths, so the total also fits an emptied sheet.
    RecalcTotals();
    return found;
}

void MaterialDocumentForm::FillPaymentMonth()
{
    const QString date = box(QStringLiteral("txt入庫日期"))->text();
    // A seven-character date gives its first five as year and month, 1130520 becoming 11305; a
    // date of another length, a blank one included, falls back to the current month.
    txt付款年月->setText(date.size() == 7 ? date.left(5) : TodayRoc().left(5));
}

// Runs the material picker for one line, with seed as its starting text, and returns false when
// nothing was chosen. On a receipt the chosen material marks the line N in 入清, as it does not come
// from an order.
bool MaterialDocumentForm::ChooseMaterial(int row, const QString &seed, bool withCost)
{
    if (!PickMaterialIntoRow(*this, row, seed, QString(), withCost))
        return false;
    if (isReceipt())
        fml明細->setTextRC(row, columnOf(QStringLiteral("入清")), QStringLiteral("N"));
    return true;
}

// Decides what becomes of a cell's text when its editing ends: true lets text go into the cell,
// false refuses it. The code cell does not keep what was typed; an edit there opens the picker,
// and the picked code is what goes in.
bool MaterialDocumentForm::lineEditEnding(int row, int col, QString &text)
{
    const QString before = fml明細->textRC(row, col);
    // Kept because the mark is written before the picker opens; a cancelled pick puts this value
    // back.
    const QString closedBefore = isReceipt() ? fml明細->textRC(row, columnOf(QStringLiteral("入清"))) : QString();
    // Every line the user touches carries 入清 "N", unless it came from the
    // order ("Y") or was toggled.
    if (isReceipt()) {
        const int closed = columnOf(QStringLiteral("入清"));
        if (fml明細->textRC(row, closed).trimmed().isEmpty())
            fml明細->setTextRC(row, closed, QStringLiteral("N"));
    }
    // Other cells are left to DocumentForm, now that the line has its mark.
    if (col != columnOf(kCode))
        return DocumentForm::lineEditEnding(row, col, text);
    // Against an order the lines come from the order: the code stays.
    if (isReceipt() && cbo單別->currentText() == materialdocs::names(m_kind).kindWord) {
        // The cell's old code replaces what was typed.
        text = fml明細->textRC(row, col);
        return false;
    }
    // The limit counts Big5 bytes, two for a Chinese character: seven of them and one letter make
    // 15 and pass, eight make 16 and are refused.
    if (vb::Big5Len(text) > 15) {
        MsgBox(QStringLiteral("最多只可輸入15個字元!"), vbExclamation, QStringLiteral("訊息"));
        return false;
    }
    // The picker starts from what the cell held before this edit; closed
    // without a choice, the row stays as it was.
    if (!ChooseMaterial(row, vb::Trim(before), false)) {
        if (isReceipt())
            fml明細->setTextRC(row, columnOf(QStringLiteral("入清")), closedBefore);
        return false;
    }
    // The editor's text has to become the picked code, or the typed text would overwrite what the
    // picker put in the row.
    text = picked(MaterialPick::Code);
    return true;
}

// ---- Query panel -------------------------------------------------------------------------------

db::Statement MaterialDocumentForm::buildQuery() const
{
    return materialdocs::queryStatement(m_kind, queryOption(), txt查詢內容->text(), txt查詢日期[0]->text(),
                                        txt查詢日期[1]->text());
}

// The start date is reset whichever option is chosen: if the day 30 days back is 1130412, the box
// gets 1130401.
bool MaterialDocumentForm::onQueryOptionChosen(int)
{
    // From the first day of the month 30 days back.
    txt查詢日期[0]->setText(RocDaysAgo30().left(5) + QStringLiteral("01"));
    return true;
}

// ---- Print panel -------------------------------------------------------------------------------

void MaterialDocumentForm::buildListSettings()
{
    const QString word = isReceipt() ? QStringLiteral("入庫") : QStringLiteral("出庫");
    // The slip's settings keep one name on both forms.
    fra條件設定->setObjectName(QStringLiteral("span入庫單"));
    // The list's own settings, hidden until onPrintStyleChosen exchanges them with the slip's
    // panel.
    span明細表 = new QGroupBox(QStringLiteral("條件設定"), pic列印);
    span明細表->setObjectName(QStringLiteral("span明細表"));
    auto *g = new QGridLayout(span明細表);
    PrintDates = AddDateRangeRow(span明細表, g, 0, word + QStringLiteral("日期:"), QStringLiteral("txt%1日期_起").arg(word),
                                 QStringLiteral("txt%1日期_末").arg(word));
    // The receipt's boxes take an eighth character; both pad to seven.
    if (isReceipt())
        for (QLineEdit *b : {PrintDates.from, PrintDates.to})
            b->setMaxLength(8);
    // Fifteen z's serve as the upper end, so that codes of digits and capital letters sort below
    // it.
    PrintCodes = AddNumberRangeRow(span明細表, g, 1, QStringLiteral("物料代號:"), QStringLiteral("txt物料代號_起"),
                                   QStringLiteral("txt物料代號_末"), 15, QString(15, QLatin1Char('z')));
    g->addWidget(new QLabel(isReceipt() ? QStringLiteral("入庫驗收:") : QStringLiteral("經　　辦:"), span明細表), 2, 0);
    txt業務 = new QLineEdit(span明細表);
    txt業務->setObjectName(QStringLiteral("txt業務"));
    txt業務->setMaxLength(20);
    AttachUpperKey(txt業務);
    SelectAllOnFocus(txt業務);
    scmd業務 = MakePickButton(span明細表, QStringLiteral("scmd業務"), QStringLiteral("業務視窗"));
    g->addWidget(txt業務, 2, 1, 1, 3);
    g->addWidget(scmd業務, 2, 4);
    // Placed right after the slip's panel, so the two appear in the same spot when the other is
    // hidden.
    printLayout()->insertWidget(printLayout()->indexOf(fra條件設定) + 1, span明細表);
    span明細表->hide();
    connect(scmd業務, &QPushButton::clicked, this, [this] {
        // A choice with an empty code counts as none. The box takes the employee's name, not the
        // code, so a name is what listChoice passes on.
        if (!PickEmployee(QString(), this) || picked(EmployeePick::Code).isEmpty())
            return;
        txt業務->setText(picked(EmployeePick::Name));
        txt業務->setFocus();
    });
}

void MaterialDocumentForm::enterPrintMode()
{
    // The shown document, else the greatest; the range ends at the greatest.
    const KeyList &keys = m_numbers.keys();
    if (keys.count() > 0) {
        // The key list has to be in ascending order, as its last entry is taken for the greatest.
        const QString greatest = keys.at(keys.count() - 1).trimmed();
        // With a document on screen, the start of the range and the single number are left alone
        // here; with none, the form moves to the greatest and both are set to it.
        if (CurrentCode().isEmpty()) {
            standOn(greatest);
            lbl列印單筆->setText(greatest);
            txt列印範圍[0]->setText(greatest);
        }
        txt列印範圍[1]->setText(greatest);
    } else {
        txt列印範圍[1]->clear();
    }
    // On 1130520 the list's dates start at 1130501.
    PrintDates.from->setText(TodayRoc().left(5) + QStringLiteral("01"));
    PrintDates.to->setText(MonthEndRoc());
    PrintCodes.from->clear();
    PrintCodes.to->setText(PrintCodes.fill);
    txt業務->clear();
}

void MaterialDocumentForm::onPrintStyleChosen(int index)
{
    fra條件設定->setVisible(index == 0);
    span明細表->setVisible(index != 0);
    // The panel has to be visible before its date box can take the focus.
    if (index != 0)
        PrintDates.from->setFocus();
}

materialprint::ListChoice MaterialDocumentForm::listChoice() const
{
    // The values are given by position: dates from and to, codes from and to, then the clerk's
    // name. A change to the order of ListChoice's members has to be followed here.
    return {PrintDates.fromText(), vb::Trim(PrintDates.to->text()), PrintCodes.fromText(),
            vb::Trim(PrintCodes.to->text()), vb::Trim(txt業務->text())};
}

void MaterialDocumentForm::printRecords(bool preview)
{
    // The slips work from the selection of documents, the list from the settings in span明細表.
    if (printStyle() == 0)
        PrintMaterialSlips(this, m_kind, preview, printSelection());
    else
        PrintMaterialList(this, m_kind, preview, listChoice());
}
