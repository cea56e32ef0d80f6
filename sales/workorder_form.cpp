/*
 * Runs the work-order screen: a spec declares the header boxes, two sheets hold the outsourcing
 * and purchase lines, and widgets listed in m_bound carry the remaining columns. Amounts and the
 * die layout follow the boxes through textChanged signals, so one rule's setText starts the next,
 * from quantity to order amount to tax to grand total. ShowingWorkOrder silences those rules while
 * a stored order is written to the screen. Reading comes in two steps: readDocument keeps what it
 * read in the m_shown members, and afterShow puts it on screen. Look-ups and pickers hand their
 * result over in the shared picked row.
 */
#include "sales/workorder_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/box_selection.h"
#include "core/control_locks.h"
#include "core/grid_helpers.h"
#include "core/list_choice.h"
#include "core/picked_row.h"
#include "core/main_form.h"
#include "core/permissions.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/tax.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "masters/customer_picker.h"
#include "masters/die_picker.h"
#include "masters/employee_picker.h"
#include "masters/lookups.h"
#include "masters/phrase_store.h"
#include "masters/product_picker.h"
#include "masters/vendor_picker.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/look.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"
#include "sales/copy_dialogs.h"
#include "sales/gang_dialog.h"
#include "sales/order_number_dialog.h"
#include "sales/workorder_store.h"

namespace {

using Phrases = std::shared_ptr<QMap<QString, QStringList>>;

// Reads the box the way Visual Basic's Val does, so the amount rules can run on an empty box,
// which counts as 0.
double num(const QLineEdit *box) { return vb::Val(box->text()); }
// Rounds to a whole number with halves going away from zero: 37.5 gives 38 and -37.5 gives -38.
QString whole(double x) { return vb::NumberText(vb::RoundHalfAway(x, 0)); }

// findText gives -1 for a text that is not among the choices, which leaves nothing selected. An
// editable list still shows such a text, because the edit text is set afterwards; setting the
// index later would overwrite it.
void setListText(QComboBox *list, const QString &text)
{
    list->setCurrentIndex(text.isEmpty() ? -1 : list->findText(text));
    if (list->isEditable())
        list->setEditText(text);
}

QString listText(const QComboBox *list) { return list->currentText().trimmed(); }

const QString kTaxed = QStringLiteral("應稅");
const QString kDueDateMessage = QStringLiteral("「交貨日期」日期輸入錯誤!");
// The unit that makes OrderAmount charge by press runs instead of by quantity.
const QString kRunUnit = QStringLiteral("車");

// The header lists' categories (the other phrase lists are the tabs' own).
const QString kKindCategory = QStringLiteral("11-單別");

// Declares the header boxes. The phrase map may still be empty here: the lists keep the shared
// pointer and look into the map when they need their choices, so LoadWorkOrderPhraseLists can fill
// it later.
RecordFormSpec workOrderSpec(const Phrases &phrases)
{
    using F = RecordField;
    RecordFormSpec s;
    s.formName = QStringLiteral("frm訂單作業系統");
    s.caption = QStringLiteral("訂單作業系統");
    s.table = orders::kTable;
    s.keyBox = QStringLiteral("txt工單單號");
    s.firstBox = QStringLiteral("txt客戶代號");
    s.fieldsPerRow = 4;

    auto list = [phrases](const char *box, const char *label, const QString &category) {
        F f = F::make(QString::fromUtf8(box), QString::fromUtf8(label), 0);
        f.typeable = true;
        // The category is looked up at call time, not now; one that is not in the map yet gives an
        // empty list.
        f.choicesFrom = [phrases, category] { return phrases->value(category); };
        return f;
    };
    auto amount = [](const char *box, const char *label, int limit, F::Filter filter) {
        F f = F::make(QString::fromUtf8(box), QString::fromUtf8(label), limit, filter);
        f.rightAligned = true;
        f.numeric = true;
        return f;
    };
    auto plain = [](const char *box, const char *label, int limit, F::Filter filter = F::NoFilter) {
        return F::make(QString::fromUtf8(box), QString::fromUtf8(label), limit, filter);
    };

    // Seven digits hold a date with the year of the Republic of China calendar, yyyMMdd: 1130105
    // is 5 January 2024.
    F date = plain("txt異動日期", "開單日期:", 7, F::Digits);
    date.rocDate = true;
    date.dateMessage = orders::kDateMessage;
    F due = plain("txt交貨日期", "交貨日期:", 7, F::Digits);
    due.rocDate = true;
    due.dateMessage = kDueDateMessage;  // Mend 35
    F customer = plain("txt客戶代號", "客戶名稱:", 10, F::Upper);
    customer.span = 2;
    F product = plain("txt產品代號", "產品代號:", 15, F::Upper);
    product.span = 2;
    F name = plain("txt品名", "品　　名:", 80);
    name.span = 3;
    F kinds = plain("txt種", "種　　數:", 3, F::Decimal);
    // The count has no header column because it belongs to orders::kDetails, the table GangButton
    // names when it records a new count.
    kinds.column.clear();  // 訂單資料1
    F taxKind = plain("cbo稅別", "稅　　別:", 0);
    taxKind.choices = {kTaxed, QStringLiteral("未稅"), QStringLiteral("免稅")};
    F customerOrder = plain("txt客戶單號", "客戶單號:", 10);
    customerOrder.column.clear();  // 訂單資料1
    F delivery = plain("txt送貨單號", "送貨單號:", 9);
    // The note number is no header column either: afterShow and ShowWorkOrderDeliveryStatus fill
    // it from what the delivery notes say.
    delivery.column.clear();
    F delivered = plain("txt送清", "送　　清:", 1);
    // A hidden box still holds its value like the visible ones; afterShow reads it back and shows
    // it through lbl報價單號.
    F quote = plain("txt報價單號", "", 9);
    quote.hidden = true;
    F completed = plain("txt完工日期", "", 7);
    completed.hidden = true;

    s.fields = {plain("txt工單單號", "工單單號:", 9, F::Upper),
                date,
                list("cbo單別", "單　　別:", kKindCategory),
                due,
                customer,
                product,
                name,
                kinds,
                amount("txt數量", "數　　量:", 10, F::Decimal),
                list("cbo單位", "單　　位:", PhraseUnitCategory()),
                amount("txt單價", "單　　價:", 10, F::Decimal),
                amount("txt合計", "合　　計:", 10, F::Decimal),
                plain("txt模數", "總  模  數:", 6, F::Decimal),
                plain("txt印刷車數", "印刷車數:", 10, F::Decimal),
                plain("txt放數", "放　　數:", 6, F::Decimal),
                taxKind,
                amount("txt稅額", "稅　　額:", 10, F::Digits),
                amount("txt總計", "總　　計:", 10, F::Digits),
                customerOrder,
                delivery,
                delivered,
                quote,
                completed};
    s.blankKeyMessage = orders::kBlankNumberMessage;
    s.requiredBoxes = {QStringLiteral("txt客戶代號"), QStringLiteral("txt品名")};
    s.requiredMessage = orders::kBlankMessage;
    s.requiredFocus = QStringLiteral("txt客戶代號");
    s.showErrorMessage = QStringLiteral("依工單單號顯示資料發生錯誤!");
    s.renameQuestion = QStringLiteral("確定修改工單單號?");
    s.newestErrorTitle = QStringLiteral("取得所有工單單號錯誤");
    s.proposeErrorTitle = orders::kNumberingTitle;
    s.nextAfterSave = {NextAfterSave::New::Saved, NextAfterSave::Edit::Stay};
    // Next and last leave a locked screen locked.
    s.movesUnlocking = {kMoveFirst, kMovePrevious};
    s.reloadReportsFailure = false;

    frm訂單作業系統::declarePanels(s);
    return s;
}

// Widths come in 256ths of a unit: 2368 becomes 9.25. A limit above 0 gets the standard message
// with that number in it unless the caller gives its own; limit 0 without a message leaves
// limitMessage unset.
LineColumn textColumn(const char *heading, int width256, int limit, const char *message = nullptr)
{
    LineColumn c = LineColumn::text(QString::fromUtf8(heading), width256 / 256.0, limit);
    if (message)
        c.limitMessage = QString::fromUtf8(message);
    else if (limit > 0)
        c.limitMessage = QStringLiteral("最多只可輸入%1個字!").arg(limit);
    return c;
}

// For values that belong to a line but are not shown, such as the vendor code behind the vendor's
// name. The width of 10 has no visible effect.
LineColumn hiddenColumn(const char *heading)
{
    LineColumn c = LineColumn::text(QString::fromUtf8(heading), 10, 0);
    c.hidden = true;
    return c;
}

// The limit is fixed at 10 and the message repeats that number, so change both together.
LineColumn numberColumn(const char *heading, int width256, int decimals, const char *format = "")
{
    LineColumn c = LineColumn::number(QString::fromUtf8(heading), width256 / 256.0, 10, decimals);
    c.format = QString::fromUtf8(format);
    c.limitMessage = QStringLiteral("最多只可輸入10個字!");
    return c;
}

// Works on a copy and replaces the format too: a column that already has one loses it unless the
// format is passed again here.
LineColumn centred(LineColumn c, const char *format = "")
{
    c.alignment = Qt::AlignHCenter;
    c.format = QString::fromUtf8(format);
    return c;
}

LineSheetSpec outsourcingSheet()
{
    LineSheetSpec l;
    l.sheetName = QStringLiteral("fml加工");
    l.rowHeightTwips = 350;
    l.belowBlankRow = LineSheetSpec::BlankRow::ToolsKept;
    LineColumn kind = textColumn("種類", 2368, 8);
    kind.listCategory = QStringLiteral("09-加工種類");
    LineColumn vendor = textColumn("廠商代號", 2432, 10);
    vendor.picks = true;
    // The vendor's name is written by its look-up only.
    LineColumn vendorName = LineColumn::locked(QStringLiteral("廠商"), 2752 / 256.0);
    // Heading and stored column differ here. Code that looks a column up by heading must use the
    // short text, code that works with the stored row the long one.
    vendorName.column = QStringLiteral("廠商簡稱");
    LineColumn content = textColumn("內容", 10528, 40);
    content.listCategory = QStringLiteral("10-加工內容");
    content.continuesText = true;
    l.columns = {kind,
                 vendor,
                 vendorName,
                 content,
                 numberColumn("費用", 2272, 0),
                 hiddenColumn("工單單號"),
                 hiddenColumn("序"),
                 centred(textColumn("付款年月", 1856, 5), "0"),
                 hiddenColumn("已付金額")};
    return l;
}

// The second sheet, stored in its own table. Vendor and product cells are answered by purchasePick
// and purchaseEdit, which buildSheets attaches.
LineSheetSpec purchaseSheet()
{
    LineSheetSpec l;
    l.sheetName = QStringLiteral("fml採購");
    l.table = orders::kPurchases;
    l.rowHeightTwips = 350;
    l.belowBlankRow = LineSheetSpec::BlankRow::ToolsKept;
    LineColumn vendor = textColumn("廠商", 2208, 20);
    vendor.column = QStringLiteral("廠商簡稱");
    vendor.picks = true;
    LineColumn product = textColumn("產品代號", 3360, 0);
    product.picks = true;
    product.upperCase = true;
    product.continuesText = true;
    LineColumn productName = textColumn("產品名稱", 6272, 100);
    productName.continuesText = true;
    LineColumn unit = textColumn("單位", 1024, 4);
    unit.listCategory = PhraseUnitCategory();
    LineColumn month = textColumn("付款月", 1504, 5);
    // The digits-only rule in buildSheets finds this column by its heading 付款月, not by this column
    // name; renaming the heading would switch that rule off without any error.
    month.column = QStringLiteral("付款年月");
    l.columns = {hiddenColumn("廠商代號"),
                 vendor,
                 product,
                 textColumn("成品尺寸", 3360, 15),
                 productName,
                 numberColumn("數量", 2208, 3, "0.00"),
                 unit,
                 numberColumn("單價", 1760, 3, "0.000"),
                 numberColumn("小計", 1984, 0, "0"),
                 textColumn("備註", 4448, 50, "最多只可輸入50個字元!"),
                 centred(month),
                 hiddenColumn("已付金額"),
                 centred(textColumn("交貨日期", 2208, 7))};
    // These three texts must stay equal to the headings in the column list above, since they name
    // the columns by heading.
    l.quantityHeading = QStringLiteral("數量");
    l.priceHeading = QStringLiteral("單價");
    l.amountHeading = QStringLiteral("小計");
    return l;
}

// Only the outsourcing sheet belongs to the document spec; the purchase sheet is added in
// buildSheets with addLineSheet.
DocumentFormSpec workOrderDocument()
{
    DocumentFormSpec d;
    d.lines = outsourcingSheet();
    d.tabCaption = QStringLiteral("外發");
    d.phraseRows = [] { return AllPhraseRows(); };
    return d;
}

}  // namespace

// ---- Construction --------------------------------------------------------------------------

frm訂單作業系統::frm訂單作業系統(QWidget *parent)
    : frm訂單作業系統(std::make_shared<QMap<QString, QStringList>>(), parent)
{
}

// The public constructor delegates here so that the map exists before the base class needs the
// spec. The base is initialised before the members, so workOrderSpec copies the pointer before it
// is moved into m_phrases, and both then share one map.
frm訂單作業系統::frm訂單作業系統(std::shared_ptr<QMap<QString, QStringList>> phrases, QWidget *parent)
    : DocumentForm(workOrderSpec(phrases), workOrderDocument(), parent), m_phrases(std::move(phrases))
{
    // The names must match those declared in workOrderSpec letter for letter; the compiler cannot
    // check them.
    auto b = [this](const char *name) { return box(QString::fromUtf8(name)); };
    txt工單單號 = b("txt工單單號");
    txt異動日期 = b("txt異動日期");
    txt交貨日期 = b("txt交貨日期");
    txt客戶代號 = b("txt客戶代號");
    txt產品代號 = b("txt產品代號");
    txt品名 = b("txt品名");
    txt種 = b("txt種");
    txt數量 = b("txt數量");
    txt單價 = b("txt單價");
    txt合計 = b("txt合計");
    txt模數 = b("txt模數");
    txt印刷車數 = b("txt印刷車數");
    txt放數 = b("txt放數");
    txt稅額 = b("txt稅額");
    txt總計 = b("txt總計");
    txt報價單號 = b("txt報價單號");
    txt完工日期 = b("txt完工日期");
    txt送貨單號 = b("txt送貨單號");
    txt送清 = b("txt送清");
    txt客戶單號 = b("txt客戶單號");
    cbo單別 = comboBox(QStringLiteral("cbo單別"));
    cbo單位 = comboBox(QStringLiteral("cbo單位"));
    cbo稅別 = comboBox(QStringLiteral("cbo稅別"));

    // Order matters: connectRules attaches to widgets that the lookups above do not supply, such
    // as txt刀費, txt紙寬 and the sheet-independent buttons, so they must have been built by then.
    buildHeader();
    buildSheets();
    buildTabs();
    connectRules();
    buildPanels();
}

// Gives the two sheets this form's behaviour by filling their hooks. The hooks capture this and
// the sheet pointers, so both must outlive them.
void frm訂單作業系統::buildSheets()
{
    outsourcing = lineSheet();
    fml加工 = outsourcing->sheet;
    purchases = addLineSheet(purchaseSheet(), QStringLiteral("採購"));
    fml採購 = purchases->sheet;

    // A pick in a cell is answered by the form, because the chosen vendor or product also fills
    // other cells of the line.
    outsourcing->pickCell = [this](int r, int c) { return outsourcingPick(r, c); };
    purchases->pickCell = [this](int r, int c) { return purchasePick(r, c); };
    purchases->editRule = [this](int r, int c, QString &t) { return purchaseEdit(r, c, t); };
    purchases->cellTaken = [this](int r, int c) { sheetTaken(purchases, r, c); };
    // The outsourcing lines add up to their cost total; the purchase lines to nothing.
    outsourcing->changed = [this] {
        if (!ShowingWorkOrder)
            OutsourcingTotal();
    };
    purchases->changed = nullptr;

    for (LineSheet *s : {outsourcing, purchases}) {
        s->helpButton->hide();
        s->deleteButton->hide();
        // The sheet's existing key handler is copied before it is replaced and passed to sheetKey,
        // which can then hand keys on. Calling s->sheet->keyPressed from inside would call the new
        // handler again without end.
        auto own = s->sheet->keyPressed;
        s->sheet->keyPressed = [this, s, own](int key, Qt::KeyboardModifiers m) { return sheetKey(s, own, key, m); };
    }
    // The payment month and delivery date of a purchase take digits only.
    auto ownChar = fml採購->charTyped;
    // The sheet's own check runs first and its refusal stands; the digits rule can only narrow
    // what it lets through.
    fml採購->charTyped = [this, ownChar](int r, int c, QChar ch) {
        if (ownChar && !ownChar(r, c, ch))
            return false;
        const QString h = fml採購->columnHeading(c);
        if (h == QStringLiteral("付款月") || h == QStringLiteral("交貨日期"))
            return ch.isDigit();
        return true;
    };
}

// Links the boxes to the rules that depend on them. textChanged also fires for setText, which lets
// one rule start the next, but not when the text stays the same, which is what brings a cascade to
// rest.
void frm訂單作業系統::connectRules()
{
    // Asked when the signal arrives, not when it is connected, so raising ShowingWorkOrder
    // silences the rules at once without disconnecting anything.
    auto quiet = [this] { return ShowingWorkOrder; };
    auto onChange = [this, quiet](QLineEdit *box, std::function<void()> rule) {
        connect(box, &QLineEdit::textChanged, this, [quiet, rule] {
            if (!quiet())
                rule();
        });
    };
    using workorders::LayoutChange;
    // The layout goes first because it may write new press runs, and an order priced by 車 takes
    // its amount from those.
    onChange(txt數量, [this] {
        RunLayout(LayoutChange::DieLayout);
        OrderAmount();
    });
    onChange(txt單價, [this] { OrderAmount(); });
    // Typing press runs starts the layout with its own reason, PrintRepeats. When the layout
    // itself writes this box, RunLayout returns at once and just the amount is worked out again.
    onChange(txt印刷車數, [this] {
        RunLayout(LayoutChange::PrintRepeats);
        OrderAmount();
    });
    onChange(txt放數, [this] { RunLayout(LayoutChange::Spares); });
    // Both the order amount and the extra charges are taxed, so a change in either recalculates
    // the tax, and through it the grand total.
    onChange(txt合計, [this] { TaxAndTotal(); });
    onChange(txt另計合計, [this] { TaxAndTotal(); });
    // A tax typed by hand changes the grand total alone. It is not recalculated from the rate
    // until an amount, the tax kind or the customer's rate changes.
    onChange(txt稅額, [this] { GrandTotal(); });
    connect(cbo單位, &QComboBox::currentTextChanged, this, [this, quiet] {
        if (!quiet())
            OrderAmount();
    });
    connect(cbo稅別, &QComboBox::currentTextChanged, this, [this, quiet] {
        if (!quiet())
            TaxAndTotal();
    });
    // Six extra-charge rows. The subtotal has a rule of its own, so one typed by hand counts in
    // the total just like a calculated one, until the row's quantity or price changes.
    for (int i = 0; i < 6; ++i) {
        onChange(txt數量_其他[size_t(i)], [this, i] { ExtraChargeSubtotal(i); });
        onChange(txt單價_其他[size_t(i)], [this, i] { ExtraChargeSubtotal(i); });
        onChange(txt小計_其他[size_t(i)], [this] { ExtraChargeTotal(); });
    }
    for (QLineEdit *b : {txt刀費, txt版費, txt其他2})
        onChange(b, [this] { ExtraChargeTotal(); });

    // The die and paper layout follows the die boxes.
    for (QLineEdit *b : {txt刀模尺寸[0], txt刀模尺寸[1], txt跳模數, txt上下模距})
        onChange(b, [this] { RunLayout(LayoutChange::DieLayoutAndLength); });
    for (QLineEdit *b : {txt刀模數, txt刀距})
        onChange(b, [this] { RunLayout(LayoutChange::DieLayout); });
    OnListChoice(cbo機台, this, [this](int) { RunLayout(LayoutChange::DieLayout); });
    // Of the five paper sizes just index 3 starts the layout from here. RunLayout can write all
    // five, but the others have no rule in this method.
    for (QLineEdit *b : {txt紙寬[3], txt紙長[3]})
        onChange(b, [this] { RunLayout(LayoutChange::MaterialSizes); });
    for (QComboBox *list : {cbo用紙, cbo用紙1, cbo上光, cbo燙金})
        OnListChoice(list, this, [this](int) { RunLayout(LayoutChange::MaterialSizes); });

    // A code's name goes with the code.
    connect(txt客戶代號, &QLineEdit::textChanged, this, [this] { lbl客戶簡稱->clear(); });
    // The three arrays and the button array share one order, which StaffEnter, StaffButton and
    // takeStaff repeat; index 1 must mean 印刷技師 in all of them.
    const std::array<QLineEdit *, 3> staff{txt品管人員, txt印刷技師, txt開單人員};
    const std::array<QLabel *, 3> names{lbl品管人員, lbl印刷技師, lbl開單人員};
    const std::array<QPushButton *, 3> buttons{scmd業務員1, scmd業務員2, scmd業務員3};
    const std::array<QString, 3> staffWords{QStringLiteral("品管人員"), QStringLiteral("印刷技師"),
                                            QStringLiteral("開單人員")};
    connect(txt客戶代號, &QLineEdit::returnPressed, this, [this] { CustomerEnter(); });
    addPartyCodeBox({txt客戶代號, QStringLiteral("客戶代號"), &lookups::customer, [this] { takeCustomer(true); },
                     QStringLiteral("依客戶代號取得客戶資料錯誤"), lbl客戶簡稱});
    for (int i = 0; i < 3; ++i) {
        QLabel *name = names[size_t(i)];
        // The label is the context object, so the connection ends with the label it clears.
        connect(staff[size_t(i)], &QLineEdit::textChanged, name, [name] { name->clear(); });
        connect(staff[size_t(i)], &QLineEdit::returnPressed, this, [this, i] { StaffEnter(i); });
        connect(buttons[size_t(i)], &QPushButton::clicked, this, [this, i] { StaffButton(i); });
        addPartyCodeBox(EmployeeCodeBox(staff[size_t(i)], name, staffWords[size_t(i)]));
    }
    connect(scmd客戶代號, &QPushButton::clicked, this, [this] { CustomerButton(); });
    connect(txt產品代號, &QLineEdit::returnPressed, this, [this] { ProductEnter(); });
    connect(scmd篩選, &QPushButton::clicked, this, [this] { ProductButton(); });
    connect(txt刀模編號, &QLineEdit::returnPressed, this, [this] { DieEnter(); });
    connect(scmd刀模編號, &QPushButton::clicked, this, [this] { DieButton(); });
    connect(scmd客戶單號, &QPushButton::clicked, this, [this] { CustomerOrderButton(); });
    connect(scmd合版, &QPushButton::clicked, this, [this] { GangButton(); });
}

// ---- Amounts ---------------------------------------------------------------------------------

void frm訂單作業系統::OrderAmount()
{
    // With 車 as the unit, 3 press runs at 1500 make 4500 whatever the quantity is; with another
    // unit 2000 pieces at 1.25 make 2500.
    const double base = listText(cbo單位) == kRunUnit ? num(txt印刷車數) : num(txt數量);
    // Writing the amount is what starts TaxAndTotal, through the rule on this box.
    txt合計->setText(whole(base * num(txt單價)));
}

// Rounds each row by itself before it is added up: 3 at 12.5 gives 38. Writing the subtotal starts
// ExtraChargeTotal through that box's rule.
void frm訂單作業系統::ExtraChargeSubtotal(int row)
{
    const size_t k = size_t(row);
    txt小計_其他[k]->setText(whole(num(txt數量_其他[k]) * num(txt單價_其他[k])));
}

// Adds the three single fees and the six row subtotals. The sum is not rounded again, so a
// fraction typed into a fee stays in it.
void frm訂單作業系統::ExtraChargeTotal()
{
    double sum = num(txt刀費) + num(txt版費) + num(txt其他2);
    for (QLineEdit *b : txt小計_其他)
        sum += num(b);
    txt另計合計->setText(vb::NumberText(sum));
}

// Recalculates the tax from the rate and overwrites a typed one. With 1000 for the order, 200 of
// extra charges and a TaxRate of 0.05, the tax is 60 and the total 1260.
void frm訂單作業系統::TaxAndTotal()
{
    const QString kind = listText(cbo稅別);
    // An empty tax kind counts as 應稅, so an order without a choice is taxed; 未稅 and 免稅 both end in
    // Rule::None.
    const tax::Rule rule = kind.isEmpty() || kind == kTaxed ? tax::Rule::Added : tax::Rule::None;
    txt稅額->setText(vb::NumberText(tax::compute(num(txt合計) + num(txt另計合計), TaxRate, rule).tax));
    // Needed although txt稅額 has a rule of its own: when the tax comes out the same, for instance 0
    // under 免稅, no textChanged fires and the total would keep the old amounts.
    GrandTotal();
}

// Takes the tax from its box instead of calculating it, so a typed correction of a rounding
// difference is kept.
void frm訂單作業系統::GrandTotal()
{
    txt總計->setText(vb::NumberText(tax::withTypedTax(num(txt合計) + num(txt另計合計), num(txt稅額)).total));
}

// For changes that no box signals, such as a new customer's tax rate; while a stored order is
// being shown it does nothing.
void frm訂單作業系統::RecalcTotals()
{
    if (!ShowingWorkOrder)
        TaxAndTotal();
}

// Sheet row 0 is the heading, so lines run from 1 to LineCount. The result is for information: the
// order's tax and grand total do not include it.
void frm訂單作業系統::OutsourcingTotal()
{
    const int cost = outsourcing->columnOf(QStringLiteral("費用"));
    double sum = 0;
    for (int r = 1; r <= outsourcing->LineCount; ++r)
        sum += vb::Val(fml加工->textRC(r, cost));
    txt加工合計->setText(whole(sum));
}

// ---- Die and paper layout ----------------------------------------------------------------------

void frm訂單作業系統::RunLayout(workorders::LayoutChange change)
{
    // The layout returns the end of its whole cascade: its own writes set
    // nothing further off here, only the amount follows new press runs.
    if (ShowingWorkOrder || m_layoutWriting)
        return;
    // The calculation gets a snapshot of texts instead of the widgets, so it sees one consistent
    // state even though its results are written back into some of the same boxes. A box that
    // should influence the layout must be copied here.
    workorders::LayoutBoxes b;
    b.WorkOrderMode = ModeWord;
    b.ShowingWorkOrder = ShowingWorkOrder;
    b.txt刀模尺寸 = {txt刀模尺寸[0]->text(), txt刀模尺寸[1]->text()};
    b.txt刀模數 = txt刀模數->text();
    b.txt跳模數 = txt跳模數->text();
    b.txt刀距 = txt刀距->text();
    b.txt上下模距 = txt上下模距->text();
    b.cbo機台 = cbo機台->currentText();
    b.txt數量 = txt數量->text();
    b.txt放數 = txt放數->text();
    b.txt模數 = txt模數->text();
    b.txt印刷車數 = txt印刷車數->text();
    b.txt跳距 = txt跳距->text();
    for (size_t i = 0; i < 5; ++i) {
        b.txt紙寬[i] = txt紙寬[i]->text();
        b.txt紙長[i] = txt紙長[i]->text();
    }
    b.cbo用紙 = cbo用紙->currentText();
    b.cbo用紙1 = cbo用紙1->currentText();
    b.cbo上光 = cbo上光->currentText();
    b.cbo燙金 = cbo燙金->currentText();
    const workorders::LayoutResult r = workorders::CalculateLayout(b, change);

    // Without this flag the setText calls below would enter RunLayout again through the box rules,
    // with some boxes already new and others still old.
    m_layoutWriting = true;
    // An empty optional means the layout has nothing to say about that box and its text stays; an
    // optional holding empty text clears the box.
    auto put = [](QLineEdit *box, const std::optional<QString> &text) {
        if (text)
            box->setText(*text);
    };
    put(txt跳距, r.txt跳距);
    put(txt紙寬[3], r.txt紙寬[3]);
    put(txt紙長[3], r.txt紙長[3]);
    for (size_t i : {size_t(0), size_t(4), size_t(1), size_t(2)}) {
        put(txt紙寬[i], r.txt紙寬[i]);
        put(txt紙長[i], r.txt紙長[i]);
    }
    // The rule on this box still fires: its RunLayout call returns because of the flag, and its
    // OrderAmount call brings the amount in line with the new press runs.
    put(txt印刷車數, r.txt印刷車數);
    put(txt模數, r.txt模數);
    m_layoutWriting = false;
}

// ---- Look-ups and pickers -----------------------------------------------------------------------

void frm訂單作業系統::takeCustomer(bool found)
{
    // The code must be written before the name, because a change of the code box clears the name
    // label. With found false, the code, name, rate and closing day are all emptied together.
    txt客戶代號->setText(found ? picked(CustomerPick::Code) : QString());
    lbl客戶簡稱->setText(found ? picked(CustomerPick::ShortName) : QString());
    const double rate = found ? vb::Val(picked(CustomerPick::TaxRate)) : 0.0;
    // The customer's rate is a percentage and TaxRate a fraction: 5 becomes 0.05. An empty, zero
    // or negative rate means no tax.
    TaxRate = rate > 0 ? rate / 100.0 : 0.0;
    shared().CustomerClosingDay = found ? picked(CustomerPick::ClosingDay) : QString();
    // The tax follows the new rate at once (Mend 30).
    RecalcTotals();
}

// Tries the typed text as a code first and opens the picker when that finds nothing. If the picker
// brings no code either, the order is left without a customer and its tax is recalculated at rate
// 0.
void frm訂單作業系統::CustomerEnter()
{
    const QString text = txt客戶代號->text().trimmed();
    LookUpIntoPickedRow(&lookups::customer, text, QStringLiteral("依客戶代號取得客戶資料錯誤"));
    if (picked(CustomerPick::Code).isEmpty())
        PickCustomer(text, this);
    takeCustomer(!picked(CustomerPick::Code).isEmpty());
}

// Opens the picker without a search text. Unlike Enter in the code box, leaving it without a
// choice keeps the customer already on the order.
void frm訂單作業系統::CustomerButton()
{
    if (!PickCustomer(QString(), this) || picked(CustomerPick::Code).isEmpty())
        return;
    takeCustomer(true);
    txt異動日期->setFocus();
    SelectAllText(txt異動日期);
}

// Copies the picked product into the order with the rules running. The price and unit recalculate
// the amount, while die sizes and 刀距 start the layout, which may rewrite 模數 and 跳距, so the order
// of these lines affects which values remain.
void frm訂單作業系統::takeProduct()
{
    txt產品代號->setText(picked(ProductPick::Code));
    txt品名->setText(picked(ProductPick::Name));
    txt單價->setText(picked(ProductPick::Price));
    txt成品尺寸->setText(picked(ProductPick::FinishedSize));
    setListText(cbo單位, picked(ProductPick::Unit));
    txt刀模編號->setText(picked(ProductPick::DieNumber));
    txt刀模尺寸[0]->setText(picked(ProductPick::DieSize1));
    txt刀模尺寸[1]->setText(picked(ProductPick::DieSize2));
    txt模數->setText(picked(ProductPick::Dies));
    txt跳距->setText(picked(ProductPick::UpDownPitch));
    txt刀距->setText(picked(ProductPick::LeftRightPitch));
    txt顏色->setText(picked(ProductPick::Colours));
}

// The picker opens just when the typed code finds no product; it is given the typed text and the
// order's customer code.
void frm訂單作業系統::ProductEnter()
{
    LookUpIntoPickedRow(&lookups::product, txt產品代號->text().trimmed(), QStringLiteral("依產品代號取得產品資料錯誤"));
    if (picked(ProductPick::Code).isEmpty())
        PickProduct(txt產品代號->text().trimmed(), QStringLiteral("客戶"), txt客戶代號->text().trimmed(), this);
    takeProduct();
}

// The product is taken over after a real choice only, but the focus moves to the product name in
// either case; its text is selected just when it is new.
void frm訂單作業系統::ProductButton()
{
    const bool chosen =
        PickProduct(txt產品代號->text().trimmed(), QStringLiteral("客戶"), txt客戶代號->text().trimmed(), this)
        && !picked(ProductPick::Code).isEmpty();
    if (chosen)
        takeProduct();
    txt品名->setFocus();
    if (chosen)
        SelectAllText(txt品名);
}

// Takes over the die's number and nothing else: sizes and die counts in the boxes stay, so the
// layout is not started from here.
void frm訂單作業系統::DieEnter()
{
    const QString text = txt刀模編號->text().trimmed();
    LookUpIntoPickedRow(&lookups::die, text, QStringLiteral("依刀模編號取得刀模資料錯誤"));
    if (picked(DiePick::Number).isEmpty())
        PickDie(text, this);
    txt刀模編號->setText(picked(DiePick::Number));
}

// Cancelling leaves the die number alone. After a choice the focus moves to the die count, the
// next value to enter.
void frm訂單作業系統::DieButton()
{
    if (!PickDie(QString(), this) || picked(DiePick::Number).isEmpty())
        return;
    txt刀模編號->setText(picked(DiePick::Number));
    txt刀模數->setFocus();
    SelectAllText(txt刀模數);
}

// The code goes in first because its textChanged rule clears the name label; the other way round
// the name would vanish whenever the code changed.
void frm訂單作業系統::takeStaff(int which)
{
    const std::array<QLineEdit *, 3> boxes{txt品管人員, txt印刷技師, txt開單人員};
    const std::array<QLabel *, 3> names{lbl品管人員, lbl印刷技師, lbl開單人員};
    boxes[size_t(which)]->setText(picked(EmployeePick::Code));
    names[size_t(which)]->setText(picked(EmployeePick::Name));
}

// When neither the look-up nor the picker gives an employee, the typed text stays in the box,
// whereas CustomerEnter empties the customer in that case.
void frm訂單作業系統::StaffEnter(int which)
{
    const std::array<QLineEdit *, 3> boxes{txt品管人員, txt印刷技師, txt開單人員};
    const QString text = boxes[size_t(which)]->text().trimmed();
    LookUpIntoPickedRow(&lookups::employee, text, QStringLiteral("依業務代號取得業務資料錯誤"));
    if (picked(EmployeePick::Code).isEmpty())
        PickEmployee(text, this);
    if (picked(EmployeePick::Code).isEmpty())
        return;
    takeStaff(which);
}

void frm訂單作業系統::StaffButton(int which)
{
    if (!PickEmployee(QString(), this) || picked(EmployeePick::Code).isEmpty())
        return;
    takeStaff(which);
    const std::array<QLineEdit *, 3> boxes{txt品管人員, txt印刷技師, txt開單人員};
    boxes[size_t(which)]->setFocus();
    SelectAllText(boxes[size_t(which)]);
}

// Fills the phrase map and the tab lists in one go. showEvent, beforeNewRecord and beforeShow each
// call it if it has not run yet, so the lists are ready whichever comes first.
void frm訂單作業系統::LoadWorkOrderPhraseLists()
{
    WaitCursor wait;
    // No columns means the shared phrase rows have not been read yet; rows already read are used
    // again.
    if (PhraseRows.columnCount() == 0)
        LoadPhraseRows();
    QStringList categories{kKindCategory, PhraseUnitCategory()};
    // Each list names its category in its "category" property. Several lists may share one, so it
    // is added to the query once.
    for (QComboBox *list : m_phraseLists)
        if (const QString c = list->property("category").toString(); !categories.contains(c))
            categories << c;
    try {
        // Every list's phrases in one statement.
        const QMap<QString, QStringList> phrases = PhraseTextsOf(categories);
        for (const QString &category : categories) {
            const QStringList texts = phrases.value(category);
            // The header lists read their choices from this map through choicesFrom; the inner
            // loop fills the tab lists directly.
            m_phrases->insert(category, texts);
            for (QComboBox *list : m_phraseLists) {
                if (list->property("category").toString() != category)
                    continue;
                // Clearing and refilling a list changes its current text, which would otherwise
                // reach rules connected to it.
                const QSignalBlocker quietList(list);
                list->clear();
                list->addItems(texts);
                // Adding items to an empty combo box makes Qt select the first one; without this
                // reset the order would seem to have a choice nobody made.
                list->setCurrentIndex(-1);
                list->clearEditText();
            }
        }
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, QStringLiteral("取得所有片語資料錯誤")));
    }
    // Set after a failed read as well, so the same error message does not come back each time an
    // order is shown or started.
    m_listsLoaded = true;
}

void frm訂單作業系統::UnlockWorkOrderLists()
{
    for (QComboBox *list : m_phraseLists)
        SetLocked(list, false);
    ListsUnlocked = true;
}

void frm訂單作業系統::ShowWorkOrderDeliveryStatus(const QString &number)
{
    // Only onto the order it was asked for, while the screen still shows it.
    if (shownKey().compare(number.trimmed(), Qt::CaseInsensitive) != 0)
        return;
    WaitCursor wait;
    // Emptied before the query, so an order without a note, or a failed query, does not keep
    // showing an earlier note number.
    txt送貨單號->clear();
    lne送貨->hide();
    try {
        const std::optional<orders::DeliveryStatus> s = orders::deliveryStatus(number);
        if (!s)
            return;
        // What the delivery stored, not a change of the clerk's.
        putStoredValue(QStringLiteral("送清"), s->delivered, txt送清);
        // The completion date lives in three places: the hidden box, m_shownCompletion, which
        // recordValues passes on, and the label. They are updated together so that the next save
        // works with the date now stored.
        putStoredValue(QStringLiteral("完工日期"), s->completed, [this, completed = s->completed] {
            txt完工日期->setText(completed);
            m_shownCompletion = completed;
            lbl完工日期->setText(QStringLiteral("完工日期：") + completed);
            lbl完工日期->setVisible(!completed.isEmpty());
        });
        if (!s->newestNote.isEmpty()) {
            txt送貨單號->setText(s->newestNote);
            lne送貨->show();
        }
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, QStringLiteral("依訂單單號取得送貨資料錯誤")));
    }
}

// ---- Store ------------------------------------------------------------------------------------

std::optional<QString> frm訂單作業系統::storeNewestCode() { return orders::store().newestNumber(); }

std::optional<QString> frm訂單作業系統::storeMove(const QString &directionWord, const QString &current)
{
    return orders::store().move(directionWord, current);
}

void frm訂單作業系統::storeDelete(const QString &code, const Document *shown)
{
    WarnOfRefusal(orders::kDeliveredRefusal, [&code, shown] { orders::store().remove(code, shown); });
}

// Reads the order and keeps what the base class does not pass on, for afterShow to use. A number
// that is not found returns before any member is touched, so the values of the order still on
// screen remain.
std::optional<Document> frm訂單作業系統::readDocument(const QString &number)
{
    std::optional<orders::Shown> shown = orders::show(number);
    if (!shown)
        return std::nullopt;
    m_shownDoc = shown->doc;
    m_shownCompletion = shown->doc.header.value(orders::kShownCompletionDate).toString();
    m_shownGanged = shown->ganged;
    m_shownDelivery = shown->newestDelivery;
    // An order whose customer was removed still shows, without a short name,
    // so its save asks for a customer again.
    const orders::Customer none;
    // The reference may point at the local empty customer, so the values needed later are copied
    // into members before returning.
    const orders::Customer &customer = shown->customer ? *shown->customer : none;
    m_shownCustomerName = customer.shortName;
    m_shownCustomerRate = customer.taxRate;
    m_shownClosingDay = customer.closingDay;
    return shown->doc;
}

// Collects one map of column values per further table from the bound widgets. A new side table
// must be added to this list or its inputs are left out of the document.
void frm訂單作業系統::addSideRows(Document &doc) const
{
    // The 採購 sheet's lines go as every further sheet's do.
    for (const QString &table : {orders::kDetails, orders::kCharges, orders::kOutsourced})
        doc.sideRows.insert(table, sideValues(table));
}

QString frm訂單作業系統::saveDocument(const Document &doc, const SaveRequest &request)
{
    return orders::save(doc, request);
}

QString frm訂單作業系統::copyDocument(const Document &doc, const QString &number, const QString &date)
{
    return orders::copy(doc, number, date);
}

namespace {

// The text form in which bound widgets go to the store. A tick becomes 1 or 0, and fillBound ticks
// the box again on exactly "1", so the two must be changed together.
QString inputValue(const QWidget *w)
{
    if (const auto *box = qobject_cast<const QLineEdit *>(w))
        return box->text().trimmed();
    if (const auto *list = qobject_cast<const QComboBox *>(w))
        return list->currentText().trimmed();
    if (const auto *tick = qobject_cast<const QCheckBox *>(w))
        return tick->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->text().trimmed();
    return QString();
}

}  // namespace

QList<QPair<QString, QString>> frm訂單作業系統::boundColumns() const
{
    QList<QPair<QString, QString>> out;
    for (const Bound &b : m_bound)
        out.append({b.table, b.column});
    return out;
}

// An unknown table name gives an empty map, not an error.
QVariantMap frm訂單作業系統::sideValues(const QString &table) const
{
    QVariantMap v;
    for (const Bound &b : m_bound)
        if (b.table == table)
            v.insert(b.column, inputValue(b.widget));
    return v;
}

// Bound widgets with an empty table name belong to the header row, so they are added to the base
// class's values; a column present in both takes the bound widget's value.
QVariantMap frm訂單作業系統::recordValues() const
{
    QVariantMap v = DocumentForm::recordValues();
    for (const Bound &b : m_bound)
        if (b.table.isEmpty())
            v.insert(b.column, inputValue(b.widget));
    // Not an input: this is the completion date as last read or refreshed, sent along under a key
    // of its own.
    v.insert(orders::kShownCompletionDate, m_shownCompletion);
    return v;
}

// The counterpart of recordValues and sideValues: an empty table name reads from the header, any
// other from that table's side row. It expects ShowingWorkOrder to be raised, since its setText
// calls would otherwise recalculate stored amounts.
void frm訂單作業系統::fillBound(const Document &doc)
{
    for (const Bound &b : m_bound) {
        const QVariant v = b.table.isEmpty() ? doc.header.value(b.column) : doc.sideRows.value(b.table).value(b.column);
        QString text = v.isNull() ? QString() : v.toString().trimmed();
        // Drops the stored form of the number, so 12.00 shows as 12; a missing value shows as 0
        // instead of an empty box.
        if (b.shownAsNumber)
            text = vb::NumberText(vb::Val(text));
        if (auto *box = qobject_cast<QLineEdit *>(b.widget))
            box->setText(text);
        else if (auto *list = qobject_cast<QComboBox *>(b.widget))
            setListText(list, text);
        else if (auto *tick = qobject_cast<QCheckBox *>(b.widget))
            tick->setChecked(text == QLatin1String("1"));
        else if (auto *label = qobject_cast<QLabel *>(b.widget))
            label->setText(text);
    }
}

// ---- Modes ------------------------------------------------------------------------------------

void frm訂單作業系統::showEvent(QShowEvent *event)
{
    // Before the base class handles the event, so that the lists have their phrases by the time it
    // does its own work.
    if (!m_listsLoaded)
        LoadWorkOrderPhraseLists();
    DocumentForm::showEvent(event);
}

// Empties what this form adds to the screen: ticks, bound labels, list choices and the notices.
// Bound line edits are not touched here.
void frm訂單作業系統::clearOwnInputs()
{
    for (const Bound &b : m_bound) {
        if (auto *tick = qobject_cast<QCheckBox *>(b.widget))
            tick->setChecked(false);
        else if (auto *label = qobject_cast<QLabel *>(b.widget))
            label->clear();
    }
    // The lists keep their phrases; another order's choice must not stay.
    for (QComboBox *list : m_phraseLists) {
        // The flag alone is not enough here: beforeNewRecord calls this with ShowingWorkOrder
        // lowered, so a change of list text could start an amount rule.
        const QSignalBlocker quietList(list);
        list->setCurrentIndex(-1);
        list->clearEditText();
    }
    lbl客戶簡稱->clear();
    // The casts give the list one element type; from mixed pointer types the compiler could not
    // deduce it.
    for (QWidget *w : {static_cast<QWidget *>(lbl報價單號), static_cast<QWidget *>(lbl完工日期),
                       static_cast<QWidget *>(lne送貨), static_cast<QWidget *>(lbl合版)})
        w->hide();
}

// Paper sizes are free to type in a new order and read-only in a stored one, where paperBoxPressed
// unlocks them one at a time after a question.
void frm訂單作業系統::setPaperLook(bool editable)
{
    for (int i = 0; i < 5; ++i)
        for (QLineEdit *b : {txt紙寬[size_t(i)], txt紙長[size_t(i)]}) {
            if (editable)
                SetEditableLook(b);
            else
                SetReadOnlyLook(b);
        }
}

// Prepares the screen for an order that is not stored yet: everything remembered from the previous
// one is dropped, and functions that need a stored order are switched off until afterShow.
void frm訂單作業系統::beforeNewRecord()
{
    DocumentForm::beforeNewRecord();
    if (!m_listsLoaded)
        LoadWorkOrderPhraseLists();
    // A show that failed leaves the flag raised; without lowering it the new order's amounts would
    // not follow the boxes.
    ShowingWorkOrder = false;
    clearOwnInputs();
    // Nothing read for the order shown before goes with the new one.
    m_shownDoc = Document();
    m_shownCompletion.clear();
    m_shownGanged = false;
    m_shownDelivery.clear();
    tab明細->setCurrentIndex(0);
    shared().CallerMode = QStringLiteral("商標");
    UnlockWorkOrderLists();
    setPaperLook(true);
    for (QLineEdit *b : {txt加工合計, txt送貨單號, txt送清})
        SetReadOnlyLook(b);
    // The count is not typed: it comes from the gang dialog through GangButton.
    LockControl(txt種);
    for (LineSheet *s : lineSheets()) {
        s->helpButton->setEnabled(false);
        s->deleteButton->setEnabled(false);
    }
    scmd合版->setEnabled(false);
    Toolbar2->setButtonEnabled(kConvertKey, false);
}

void frm訂單作業系統::newRecordDefaults()
{
    // Clearing the boxes ran the amount rules on empty texts: a new order
    // starts with its amounts empty.
    ShowingWorkOrder = true;
    // With the rules running, clearing one of these would fill another again: an emptied tax, for
    // example, makes GrandTotal write the total.
    for (QLineEdit *b : {txt合計, txt稅額, txt總計, txt另計合計, txt加工合計})
        b->clear();
    for (QLineEdit *b : txt小計_其他)
        b->clear();
    ShowingWorkOrder = false;
    SetHighlightLook(txt工單單號);
    txt異動日期->setText(TodayRoc());
}

QWidget *frm訂單作業系統::newRecordFocus() { return cbo單別; }

void frm訂單作業系統::beforeShow()
{
    DocumentForm::beforeShow();
    if (!m_listsLoaded)
        LoadWorkOrderPhraseLists();
    // Held while the stored order is written into the boxes: it shows its
    // stored amounts, and a failed show keeps it (nothing to recompute).
    ShowingWorkOrder = true;
    clearOwnInputs();
    // Until the order is on screen there is nothing to gang or convert.
    scmd合版->setEnabled(false);
    Toolbar2->setButtonEnabled(kConvertKey, false);
}

// Second half of showing an order, using what readDocument kept. The base class goes first; the
// flag raised in beforeShow stays up until the last line.
void frm訂單作業系統::afterShow(const QVariantMap &row)
{
    DocumentForm::afterShow(row);
    purchases->show(m_shownDoc.sideLines.value(orders::kPurchases));
    fillBound(m_shownDoc);
    // Has to come after the customer code is in its box, because a change there clears this label.
    lbl客戶簡稱->setText(m_shownCustomerName);
    // Set without recalculating: the stored amounts stay as they are, and the rate takes effect
    // with the next change that concerns the tax.
    TaxRate = m_shownCustomerRate;
    shared().CustomerClosingDay = m_shownClosingDay;

    const QString quote = txt報價單號->text().trimmed();
    lbl報價單號->setText(QStringLiteral("報價單號：") + quote);
    lbl報價單號->setVisible(!quote.isEmpty());
    const QString completed = txt完工日期->text().trimmed();
    lbl完工日期->setText(QStringLiteral("完工日期：") + completed);
    lbl完工日期->setVisible(!completed.isEmpty());
    lbl合版->setVisible(m_shownGanged);
    scmd合版->setEnabled(true);
    Toolbar2->setButtonEnabled(kConvertKey, true);
    txt送貨單號->setText(m_shownDelivery);
    lne送貨->setVisible(!m_shownDelivery.isEmpty());

    setPaperLook(false);
    for (QLineEdit *b : {txt加工合計, txt送貨單號, txt送清})
        SetReadOnlyLook(b);
    LockControl(txt種);
    for (LineSheet *s : lineSheets()) {
        s->helpButton->setEnabled(false);
        s->deleteButton->setEnabled(false);
    }
    // Lowered last, after all writes. Any box filled after this point would run its rules and
    // could replace stored amounts with calculated ones.
    ShowingWorkOrder = false;
}

void frm訂單作業系統::onModeChanged(const QString &modeWord)
{
    // A new order is not handled here because beforeNewRecord has already unlocked its lists.
    if (modeWord == kModeEdit) {
        EnableLineTools(true);
        UnlockWorkOrderLists();
    }
}

// ---- Saving -----------------------------------------------------------------------------------

// The paper sizes go back to read-only after every save; an unlocked one
// was for this save only.
void frm訂單作業系統::afterSaved(bool isNew)
{
    DocumentForm::afterSaved(isNew);
    setPaperLook(false);
}

// What the save left to the delivery notes (送清, 完工日期 and the newest
// note naming the order) shows as the notes have it now, another
// workstation's included.
void frm訂單作業系統::showSavedAsStored(const RecordContent &written, const QVariantMap &sent)
{
    Q_UNUSED(written);
    Q_UNUSED(sent);
    ShowWorkOrderDeliveryStatus(shownKey());
}

// ---- Keys and mouse ----------------------------------------------------------------------------

bool frm訂單作業系統::paperBoxPressed(QLineEdit *b)
{
    // Asks only for a locked box of a stored order being edited. Once unlocked, the box no longer
    // counts as locked, so further clicks do not repeat the question.
    if (ModeWord != kModeEdit || !IsLocked(b))
        return false;
    bool width = false;
    // Only the wording of the question depends on this: a box not found among the widths is taken
    // as a length.
    for (QLineEdit *w : txt紙寬)
        width = width || w == b;
    if (MsgBox(width ? QStringLiteral("確定修改紙寬?") : QStringLiteral("確定修改紙長?"), vbYesNo | vbQuestion,
               QStringLiteral("詢問"))
        != vbYes)
        return false;
    SetEditableLook(b);
    b->setFocus();
    return true;
}

bool frm訂單作業系統::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (size_t i = 0; i < 5; ++i)
            for (QLineEdit *b : {txt紙寬[i], txt紙長[i]})
                if (watched == b) {
                    // The answer is not needed here. Returning false lets the click go on to the
                    // box, so the cursor lands where it was pressed.
                    paperBoxPressed(b);
                    return false;
                }
    }
    return DocumentForm::eventFilter(watched, event);
}

// ---- Second toolbar ----------------------------------------------------------------------------

void frm訂單作業系統::Toolbar2Click(const QString &key)
{
    // The form could be destroyed while a dialog opened below is running its own event loop; the
    // pointer turns null then, and the code after it must not touch the form.
    QPointer<frm訂單作業系統> self(this);
    // Disabled for the whole action, so a second click cannot start another one meanwhile.
    setEnabled(false);
    if (key == QStringLiteral("複製")) {
        QString proposal;
        try {
            // If numbering fails, the message is shown and the copy dialog still opens, with an
            // empty proposal.
            proposal = orders::nextNumber();
        } catch (const DbError &e) {
            MsgBox(e.text(), vbCritical, ErrorTitle(e, orders::kNumberingTitle));
        }
        // Reset before the dialog opens, so a confirmation left from an earlier copy cannot be
        // taken for this one.
        shared().CopyConfirmed = false;
        shared().CopyNewNumber = proposal;
        shared().HandoffKind = QStringLiteral("訂單");
        {
            // The inner block destroys the dialog before the copy is saved; its answer is then
            // read from the shared values.
            frm複製報價單 dialog([](const QString &n, const QString &d) { return orders::copyRefusal(n, d); }, this);
            showModal(&dialog);
        }
        if (self && shared().CopyConfirmed)
            SaveCopy(shared().CopyNewNumber, shared().CopyNewDate);
    } else if (key == QStringLiteral("轉產品")) {
        ConvertToProduct();
    } else if (key == QStringLiteral("送貨")) {
        OpenDelivery();
    }
    if (self)
        setEnabled(true);
}

// Turns the order's product details into a product record and notes the new code on the order.
// That code makes the check below refuse a second conversion.
void frm訂單作業系統::ConvertToProduct()
{
    // An order that names a product has been converted (or was made from one).
    if (!txt產品代號->text().trimmed().isEmpty()) {
        MsgBox(orders::kConvertedMessage, vbExclamation, QStringLiteral("錯誤"));
        return;
    }
    if (MsgBox(QStringLiteral("確定此產品要轉入產品檔?"), vbYesNo | vbQuestion, QStringLiteral("詢問")) != vbYes)
        return;
    QString code;
    try {
        WaitCursor wait;
        code = orders::convertToProduct(recordValues(), shownRecord());
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, orders::kConvertTitle));
        showStoredAgain(e);
        return;
    }
    // Recorded as a stored value, so the new code does not count as an unsaved edit of the order.
    putStoredValue(QStringLiteral("產品代號"), code, txt產品代號);
    MsgBox(QStringLiteral("轉入產品資料檔成功!!"), vbInformation, QStringLiteral("資料更新"));
}

// Hands the stored order to the delivery screen. The checks run from permission to saved state,
// and shared values are set only once all have passed, so a refusal leaves no hand-over behind.
void frm訂單作業系統::OpenDelivery()
{
    if (!CheckFunctionGranted(grp訂單作業, 2))
        return;
    const QString deliveryForm = QStringLiteral("frm送貨作業系統");
    if (!isWorkFormRegistered(deliveryForm)) {
        MsgBox(QStringLiteral("此功能尚未提供!"), vbInformation, QStringLiteral("訊息"));
        return;
    }
    // A new order has no number the delivery could take yet.
    const QString unsaved = QStringLiteral("請先儲存此筆資料!");
    if (ModeWord == kModeNew) {
        MsgBox(unsaved, vbExclamation, QStringLiteral("訊息"));
        return;
    }
    if (QWidget *open = existingWorkForm(deliveryForm); open && open->isVisible()) {
        MsgBox(QStringLiteral("送貨作業系統畫面已開啟，請先關閉再執行此功能！"), vbCritical, QStringLiteral("錯誤"));
        return;
    }
    std::optional<orders::DeliveryHandoff> h;
    try {
        // Uses the key of the order as shown, not the number box, whose text may have been changed
        // without saving. No result means the order is not stored.
        h = orders::deliveryHandoff(shownKey());
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, QStringLiteral("錯誤")));
        return;
    }
    if (!h) {
        MsgBox(unsaved, vbExclamation, QStringLiteral("訊息"));
        return;
    }
    // Both values must be in place before the delivery form is created or it could not find the
    // order to take.
    shared().HandoffNumber = h->workOrder;
    shared().AddWorkOrderToDelivery = true;
    QWidget *f = workFormInstanceWithKey(deliveryForm, h->openNote);
    if (!f) {
        // Nothing took the hand-over: no later opening may pick it up.
        shared().AddWorkOrderToDelivery = false;
        shared().OpenWithKey.clear();
        return;
    }
    // The order shows what the delivery did once its screen closes.
    const QString number = shownKey();
    QPointer<frm訂單作業系統> self(this);
    // Tied to the delivery form being deleted, not merely hidden. The number was copied beforehand
    // because this screen may show another order by then, which ShowWorkOrderDeliveryStatus
    // checks.
    connect(f, &QObject::destroyed, this, [self, number] {
        shared().AddWorkOrderToDelivery = false;
        if (self)
            self->ShowWorkOrderDeliveryStatus(number);
    });
    // Qt applies a window's modality when it is shown, so this has to come before show().
    f->setWindowModality(Qt::ApplicationModal);
    f->show();
}

// ---- Satellite dialogs -------------------------------------------------------------------------

void frm訂單作業系統::CustomerOrderButton() { EditCustomerOrderNumber(txt客戶單號, this); }

// Takes back what the gang dialog decided. A replaced quantity goes through the box and so starts
// the layout and the amount like a typed one.
void frm訂單作業系統::GangButton()
{
    const GangHandBack back = RunGangDialog(txt工單單號->text(), num(txt單價), this);
    if (back.replaceQuantity)
        txt數量->setText(vb::NumberText(back.quantity));
    lbl合版->setVisible(vb::Val(back.itemCount) != 0);
    // A count the dialog has saved is recorded as stored in orders::kDetails; otherwise it is just
    // text on the screen, left to the order's next save.
    if (back.saved)
        putStoredValue(QStringLiteral("種"), back.itemCount, txt種, orders::kDetails);
    else
        txt種->setText(back.itemCount);
    txt數量->setFocus();
    SelectAllText(txt數量);
}

void RegisterWorkOrderForm()
{
    registerWorkForm(QStringLiteral("frm訂單作業系統"), [] { return new frm訂單作業系統; });
}
