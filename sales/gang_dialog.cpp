/*
 * Edits the 合版 lines of one order in a sheet, totals their quantity and amount, and loads and
 * stores them through gang::Load and gang::Save. RunGangDialog is the way in: it puts the order
 * number and price into shared(), runs the dialog modally and collects the result from shared()
 * and Saved. The constructor reads the order number from there, and the lines are loaded at the
 * first show. A chosen product also travels through shared(): a lookup or the picker leaves it as
 * the picked row, and fillRowFromProduct copies that into the sheet.
 */
#include "sales/gang_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/form_boxes.h"
#include "core/form_keys.h"
#include "core/form_placement.h"
#include "core/line_sheet.h"
#include "core/picked_row.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "masters/lookups.h"
#include "masters/phrase_picker.h"
#include "masters/phrase_store.h"
#include "masters/product_picker.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/look.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"
#include "sales/gang_store.h"

namespace {

// Describes the sheet to LineSheet. The headings double as keys: the code below finds its columns
// with columnOf() by the same texts, so a heading changed here must be changed there too.
LineSheetSpec GangSheet()
{
    LineSheetSpec s;
    s.sheetName = QStringLiteral("fml明細");
    s.table = QStringLiteral("訂單合版");
    s.rowHeightTwips = 400;
    // Widths of 4096, 9952, 2464, 1152, 2240 and 2400 in 1/256 character.
    LineColumn code = LineColumn::text(QStringLiteral("產品代號"), 16, 15);
    code.limitMessage = QStringLiteral("最多只可輸入15個字!");
    code.picks = true;
    LineColumn name = LineColumn::text(QStringLiteral("品名"), 38.9, 80);
    name.limitMessage = QStringLiteral("最多只可輸入80個字!");
    name.continuesText = true;
    LineColumn quantity = LineColumn::number(QStringLiteral("數量"), 9.6, 10, 2);
    quantity.format = QStringLiteral("0.00");
    quantity.limitMessage = QStringLiteral("最多只可輸入10個字!");
    LineColumn unit = LineColumn::text(QStringLiteral("單位"), 4.5, 4);
    unit.limitMessage = QStringLiteral("最多只可輸入4個字!");
    unit.listCategory = QStringLiteral("單位");
    unit.phraseCategory = QStringLiteral("01-單位");
    LineColumn price = LineColumn::number(QStringLiteral("單價"), 8.75, 10, 6);
    price.limitMessage = QStringLiteral("最多只可輸入10個字!");
    LineColumn amount = LineColumn::whole(QStringLiteral("小計"), 9.4, 10);
    amount.limitMessage = QStringLiteral("最多只可輸入10個字!");
    // A limit of 0 means unlimited, as the test in productEditEnding shows. This column and 送清 are
    // hidden but remain part of each row, and cellTaken still fills 送清.
    LineColumn delivered = LineColumn::number(QStringLiteral("已出數量"), 8, 0, 4);
    delivered.hidden = true;
    LineColumn done = LineColumn::text(QStringLiteral("送清"), 4, 1);
    done.hidden = true;
    s.columns = {code, name, quantity, unit, price, amount, delivered, done};
    s.quantityHeading = QStringLiteral("數量");
    s.priceHeading = QStringLiteral("單價");
    s.amountHeading = QStringLiteral("小計");
    return s;
}

}  // namespace

// Builds the widgets and hooks the sheet's callbacks to this dialog. shared().HandoffKey must
// already hold the order number, because the label is filled from it here; the database is not
// read until showEvent.
frm訂單合版::frm訂單合版(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm訂單合版"));
    setWindowTitle(QStringLiteral("合版"));
    auto *outer = new QVBoxLayout(this);
    Toolbar1 = new Toolbar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->addButton(QStringLiteral("save"), QStringLiteral("儲存"), QStringLiteral("儲存(F8)"));
    Toolbar1->addButton(QStringLiteral("exit"), QStringLiteral("離開"), QStringLiteral("離開(ESC)"));
    connect(Toolbar1, &Toolbar::buttonClicked, this, [this](const QString &key) {
        // Disabled while the button's action runs, so a second click cannot start another save
        // while the first one's message box is open.
        Toolbar1->setEnabled(false);
        if (key == QStringLiteral("save"))
            SaveGangItems();
        else if (key == QStringLiteral("exit"))
            reject();
        Toolbar1->setEnabled(true);
    });
    outer->addWidget(Toolbar1);

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("訂單單號:"), this), 0, 0);
    lbl訂單單號 = new QLabel(this);
    lbl訂單單號->setObjectName(QStringLiteral("lbl訂單單號"));
    top->addWidget(lbl訂單單號, 0, 1);
    schk轉工單 = new QCheckBox(QStringLiteral("轉工單"), this);
    schk轉工單->setObjectName(QStringLiteral("schk轉工單"));
    top->addWidget(schk轉工單, 0, 2);
    top->setColumnStretch(1, 1);
    outer->addLayout(top);

    auto *page = new QWidget(this);
    Lines = new LineSheet(GangSheet(), page);
    fml明細 = Lines->sheet;
    cmd輔助 = Lines->helpButton;
    cmd輔助->setObjectName(QStringLiteral("cmd輔助"));
    cmd刪除 = Lines->deleteButton;
    cmd刪除->setObjectName(QStringLiteral("cmd刪除"));
    // The sheet gets the address of the member, so LoadGangUnitPhrases can refill the list later
    // without hooking it up again.
    Lines->phraseRows = &GangUnitRows;
    Lines->editRule = [this](int r, int c, QString &t) { return productEditEnding(r, c, t); };
    Lines->cellTaken = [this](int r, int) {
        // An edited line without a price takes the order's; 送清 starts "N".
        const int price = Lines->columnOf(QStringLiteral("單價"));
        // Only a blank price is replaced; a price typed as 0 is not blank and stays.
        if (vb::Trim(fml明細->textRC(r, price)).isEmpty())
            fml明細->setTextRC(r, price, vb::NumberText(shared().GangOrderPrice));
        const int done = Lines->columnOf(QStringLiteral("送清"));
        if (vb::Trim(fml明細->textRC(r, done)).isEmpty())
            fml明細->setTextRC(r, done, QStringLiteral("N"));
    };
    Lines->changed = [this] { SumGangItems(); };
    Lines->pickPhrase = [this](const QString &category) {
        if (!PickPhrase(category, this))
            return QString();
        // Cut to 4, the limit of the 單位 column. A cancelled picker gives an empty string.
        return TruncateToBytes(picked(PhrasePick::Phrase, PickedTrim::Spaces), 4);
    };
    Lines->pickCell = [this](int row, int) {
        // These shared fields are cleared before each call of the picker, here and in
        // productEditEnding, so nothing an earlier caller left in them carries over. This route
        // seeds the picker with the row's 品名, the other with the typed code.
        shared().CallerMode.clear();
        shared().ProductPickerCustomer.clear();
        const QString seed = vb::Trim(fml明細->textRC(row, Lines->columnOf(QStringLiteral("品名"))));
        if (!PickProduct(seed, QString(), QString(), this))
            return false;
        fillRowFromProduct(row);
        return true;
    };
    outer->addWidget(page, 1);

    auto *totals = new QHBoxLayout;
    totals->addStretch(1);
    totals->addWidget(new QLabel(QStringLiteral("數量合計:"), this));
    lbl數量合計 = new QLabel(this);
    lbl數量合計->setObjectName(QStringLiteral("lbl數量合計"));
    lbl數量合計->setMinimumWidth(twipsToPixels(1400));
    totals->addWidget(lbl數量合計);
    totals->addWidget(new QLabel(QStringLiteral("金額合計:"), this));
    lbl合計 = new QLabel(this);
    lbl合計->setObjectName(QStringLiteral("lbl合計"));
    lbl合計->setMinimumWidth(twipsToPixels(1400));
    totals->addWidget(lbl合計);
    outer->addLayout(totals);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    outer->addWidget(StatusBar1);

    InstallFormKeys(this, [this](int key) {
        if (key == Qt::Key_F8) {
            // F8 closes the dialog only when the save returned 0; after a failure it stays open
            // with the lines still on screen. The toolbar's save leaves it open in either case.
            if (SaveGangItems() == 0)
                accept();
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
        return false;
    });

    // Load
    CenterForm(this);
    // Clearing comes first, and the order number is put in afterwards so that it remains.
    ClearFormControls(this);
    lbl訂單單號->setText(shared().HandoffKey);
    schk轉工單->setChecked(false);
    m_firstActivation = true;
}

int frm訂單合版::GangRowsUsed() const { return Lines->LineCount; }

// Loads once, at the first show. Spontaneous events come from the window system, for example when
// a minimised window is restored, and must not move the user's cell.
void frm訂單合版::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // processEvents below lets the window paint before the database is read, but would also
    // deliver keys and clicks; a disabled dialog ignores those until the lines are in.
    setEnabled(false);
    if (m_firstActivation) {
        m_firstActivation = false;
        QCoreApplication::processEvents();
        LoadGangItems();
    }
    setEnabled(true);
    // Must follow setEnabled(true), since a disabled widget cannot take the keyboard focus.
    Lines->GoToFirstCell();
}

// Returns 0, or 9 after showing the error. LoadGangItems goes on either way, so a failure here
// does not keep the order's lines from being shown; GangUnitRows then keeps what it held.
int frm訂單合版::LoadGangUnitPhrases()
{
    try {
        GangUnitRows = UnitPhraseRows();
        return 0;
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("取得所有單位資料錯誤"));
        return 9;
    }
}

int frm訂單合版::LoadGangItems()
{
    // Held in an optional so that the catch block can end the wait cursor before the message box
    // opens.
    std::optional<WaitCursor> wait(std::in_place);
    // Everything is emptied before reading, so a failed load does not leave older lines or totals
    // on screen.
    Lines->clear();
    lbl數量合計->clear();
    lbl合計->clear();
    schk轉工單->setChecked(false);
    LoadGangUnitPhrases();
    try {
        const gang::GangItems stored = gang::Load(shared().HandoffKey);
        // The totals come from the stored order and are not summed here. When the order is not
        // found they stay blank and 轉工單 stays unticked.
        if (stored.orderFound) {
            lbl數量合計->setText(vb::NumberText(stored.totals.quantity));
            lbl合計->setText(vb::NumberText(stored.totals.amount));
            schk轉工單->setChecked(stored.totals.toOrder);
        }
        Lines->show(stored.items);
        shared().GangItemCount = QString::number(Lines->LineCount);
        return 0;
    } catch (const DbError &e) {
        wait.reset();
        MsgBox(e.text(), vbCritical, QStringLiteral("錯誤"));
        return 9;
    }
}

// Rows count from 1 to LineCount. Val reads a blank cell as 0, so quantities "2.5", "" and "3"
// give 5.5.
void frm訂單合版::SumGangItems()
{
    const int q = Lines->columnOf(QStringLiteral("數量"));
    const int a = Lines->columnOf(QStringLiteral("小計"));
    double quantity = 0, amount = 0;
    for (int r = 1; r <= Lines->LineCount; ++r) {
        quantity += vb::Val(fml明細->textRC(r, q));
        amount += vb::Val(fml明細->textRC(r, a));
    }
    lbl數量合計->setText(vb::NumberText(quantity));
    lbl合計->setText(vb::NumberText(amount));
}

// Returns 0 when stored and 9 on a database error; the F8 handler relies on this.
int frm訂單合版::SaveGangItems()
{
    // An edit still open belongs to the save.
    Lines->FinishEdit();
    // The order matters: the totals are read back from the two labels below, so the open edit must
    // be finished and the sums refreshed before that.
    SumGangItems();
    std::optional<WaitCursor> wait(std::in_place);
    gang::GangTotals totals;
    totals.quantity = vb::Val(lbl數量合計->text());
    totals.amount = vb::Val(lbl合計->text());
    totals.toOrder = schk轉工單->isChecked();
    // Read by RunGangDialog. With 轉工單 ticked and a total of 500, the caller gets replaceQuantity
    // true and quantity 500; unticked, it gets false and 0.
    shared().GangTotalQuantity = totals.toOrder ? totals.quantity : 0;
    shared().HandoffKind = totals.toOrder ? QStringLiteral("1") : QStringLiteral("0");
    try {
        gang::Save(shared().HandoffKey, Lines->lines(), totals);
    } catch (const DbError &e) {
        wait.reset();
        MsgBox(e.text(), vbCritical, QStringLiteral("儲存錯誤"));
        return 9;
    }
    shared().GangItemCount = QString::number(Lines->LineCount);
    // Set only once gang::Save has returned without an error. It is not reset, so leaving with ESC
    // after a toolbar save still reports saved.
    Saved = true;
    wait.reset();
    MsgBox(QStringLiteral("資料儲存完畢!"), vbInformation, QStringLiteral("資料儲存"));
    return 0;
}

// Puts the product with this code into shared().PickedRow. The row is emptied first, so when
// nothing is found or the lookup fails, the code stays empty instead of showing the previous
// product; productEditEnding tests exactly that.
void frm訂單合版::LookUpGangProduct(const QString &text)
{
    WaitCursor wait;
    QCoreApplication::processEvents();
    shared().PickedRow.fill(QVariant());
    try {
        const QStringList row = lookups::product(text);
        for (int c = 0; c < row.size() && c < int(shared().PickedRow.size()); ++c)
            shared().PickedRow[size_t(c)] = row[c];
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("依產品代號取得產品資料錯誤"));
    }
}

void frm訂單合版::fillRowFromProduct(int row)
{
    const auto col = [this](const char *h) { return Lines->columnOf(QString::fromUtf8(h)); };
    fml明細->setTextRC(row, col("產品代號"), TruncateToBytes(picked(ProductPick::Code, PickedTrim::Spaces), 15));
    fml明細->setTextRC(row, col("品名"), TruncateToBytes(picked(ProductPick::Name, PickedTrim::Spaces), 40));
    fml明細->setTextRC(row, col("單位"), picked(ProductPick::Unit, PickedTrim::Spaces));
    fml明細->setTextRC(row, col("單價"), vb::NumberText(vb::Val(picked(ProductPick::Price, PickedTrim::Spaces))));
}

// Runs as the sheet's editRule and returns false when the column rules refuse the text. In the
// 產品代號 column it then looks the code up and, failing that, opens the picker. If nothing is picked,
// the typed text is kept and the edit still ends.
bool frm訂單合版::productEditEnding(int row, int col, QString &text)
{
    const LineColumn *lc = Lines->columnAt(col);
    // Measured before applyColumnRules, which receives the text by reference and may change it. A
    // 16-letter code exceeds the limit of 15 and is not looked up, even if the rules let the edit
    // pass.
    const bool tooLong = lc && lc->limit > 0 && vb::Big5Len(text) > lc->limit;
    if (!Lines->applyColumnRules(row, col, text))
        return false;
    if (!lc || lc->heading != QStringLiteral("產品代號") || tooLong)
        return true;
    const QString typed = vb::Trim(text);
    LookUpGangProduct(typed);
    // The picker's return value is not needed: the second test of the picked code covers a lookup
    // hit and a choice in the picker alike.
    if (picked(ProductPick::Code, PickedTrim::Spaces).isEmpty()) {
        shared().CallerMode.clear();
        shared().ProductPickerCustomer.clear();
        PickProduct(typed, QString(), QString(), this);
    }
    if (!picked(ProductPick::Code, PickedTrim::Spaces).isEmpty()) {
        fillRowFromProduct(row);
        // The edit is still ending, so its text must become the picked code too; otherwise what
        // was typed could replace the code just written to the cell.
        text = TruncateToBytes(picked(ProductPick::Code, PickedTrim::Spaces), 15);
    }
    return true;
}

// Sets the shared values before the dialog is constructed, because the constructor reads
// HandoffKey. The 0 and "0" are what the caller gets when the user leaves without saving:
// replaceQuantity false and quantity 0.
GangHandBack RunGangDialog(const QString &orderNo, double orderPrice, QWidget *parent)
{
    shared().HandoffKey = vb::Trim(orderNo);
    shared().GangTotalQuantity = 0;
    shared().HandoffKind = QStringLiteral("0");
    shared().GangOrderPrice = orderPrice;
    GangHandBack back;
    {
        frm訂單合版 dialog(parent);
        showModal(&dialog);
        back.saved = dialog.Saved;
    }
    back.replaceQuantity = vb::Val(shared().HandoffKind) == 1;
    back.quantity = shared().GangTotalQuantity;
    back.itemCount = shared().GangItemCount;
    return back;
}
