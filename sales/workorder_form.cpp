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

#include "core/form_helpers.h"
#include "core/grid_helpers.h"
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
#include "sales/workorder_lookups.h"
#include "sales/workorder_store.h"

namespace {

using Phrases = std::shared_ptr<QMap<QString, QStringList>>;

QString picked(int i) { return shared().PickedRow[size_t(i)].toString().trimmed(); }

// PickedRow as a look-up leaves it: emptied, then the row found (if any).
void lookUpInto(QStringList (*find)(const QString &), const QString &text, const QString &errorTitle)
{
    WaitCursor wait;
    shared().PickedRow.fill(QVariant());
    QStringList row;
    try {
        row = find(text);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, errorTitle));
        return;
    }
    for (int i = 0; i < row.size() && i < int(shared().PickedRow.size()); ++i)
        shared().PickedRow[size_t(i)] = row[i];
}

double num(const QLineEdit *box) { return vb::Val(box->text()); }
QString whole(double x) { return vb::NumberText(vb::RoundHalfAway(x, 0)); }

void setListText(QComboBox *list, const QString &text)
{
    list->setCurrentIndex(text.isEmpty() ? -1 : list->findText(text));
    if (list->isEditable())
        list->setEditText(text);
}

QString listText(const QComboBox *list) { return list->currentText().trimmed(); }

const QString kTaxed = QStringLiteral("應稅");
const QString kDueDateMessage = QStringLiteral("「交貨日期」日期輸入錯誤!");
const QString kRunUnit = QStringLiteral("車");

// The header lists' categories (the other phrase lists are the tabs' own).
const QString kKindCategory = QStringLiteral("11-單別");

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
    kinds.column.clear();  // 訂單資料1
    F taxKind = plain("cbo稅別", "稅　　別:", 0);
    taxKind.choices = {kTaxed, QStringLiteral("未稅"), QStringLiteral("免稅")};
    F customerOrder = plain("txt客戶單號", "客戶單號:", 10);
    customerOrder.column.clear();  // 訂單資料1
    F delivery = plain("txt送貨單號", "送貨單號:", 9);
    delivery.column.clear();
    F delivered = plain("txt送清", "送　　清:", 1);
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
    s.nextAfterSave = {NextAfterSave::New::Newest, NextAfterSave::Rename::Saved, NextAfterSave::Edit::Stay};
    s.closeAsksToSaveChanges = true;
    // Next and last leave a locked screen locked.
    s.movesUnlocking = {kMoveFirst, kMovePrevious};
    s.reloadReportsFailure = false;

    frm訂單作業系統::declarePanels(s);
    return s;
}

LineColumn textColumn(const char *heading, int width256, int limit, const char *message = nullptr)
{
    LineColumn c = LineColumn::text(QString::fromUtf8(heading), width256 / 256.0, limit);
    if (message)
        c.limitMessage = QString::fromUtf8(message);
    else if (limit > 0)
        c.limitMessage = QStringLiteral("最多只可輸入%1個字!").arg(limit);
    return c;
}

LineColumn hiddenColumn(const char *heading)
{
    LineColumn c = LineColumn::text(QString::fromUtf8(heading), 10, 0);
    c.hidden = true;
    return c;
}

LineColumn numberColumn(const char *heading, int width256, int decimals, int shown)
{
    LineColumn c = LineColumn::number(QString::fromUtf8(heading), width256 / 256.0, 10, decimals);
    c.shownDecimals = shown;
    c.limitMessage = QStringLiteral("最多只可輸入10個字!");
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
    vendorName.column = QStringLiteral("廠商簡稱");
    LineColumn content = textColumn("內容", 10528, 40);
    content.listCategory = QStringLiteral("10-加工內容");
    content.continuesText = true;
    l.columns = {kind,
                 vendor,
                 vendorName,
                 content,
                 numberColumn("費用", 2272, 0, 0),
                 hiddenColumn("工單單號"),
                 hiddenColumn("序"),
                 textColumn("付款年月", 1856, 5),
                 hiddenColumn("已付金額")};
    return l;
}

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
    product.continuesText = true;
    LineColumn productName = textColumn("產品名稱", 6272, 100);
    productName.continuesText = true;
    LineColumn unit = textColumn("單位", 1024, 4);
    unit.listCategory = PhraseUnitCategory();
    LineColumn month = textColumn("付款月", 1504, 5);
    month.column = QStringLiteral("付款年月");
    l.columns = {hiddenColumn("廠商代號"),
                 vendor,
                 product,
                 textColumn("成品尺寸", 3360, 15),
                 productName,
                 numberColumn("數量", 2208, 3, 2),
                 unit,
                 numberColumn("單價", 1760, 3, 3),
                 numberColumn("小計", 1984, 0, 0),
                 textColumn("備註", 4448, 50, "最多只可輸入50個字元!"),
                 month,
                 hiddenColumn("已付金額"),
                 textColumn("交貨日期", 2208, 7)};
    l.quantityHeading = QStringLiteral("數量");
    l.priceHeading = QStringLiteral("單價");
    l.amountHeading = QStringLiteral("小計");
    return l;
}

DocumentFormSpec workOrderDocument()
{
    DocumentFormSpec d;
    d.lines = outsourcingSheet();
    d.tabCaption = QStringLiteral("外發");
    d.phraseRows = [] { return AllPhraseRows(); };
    return d;
}

QLabel *caption(QWidget *parent, const QString &text) { return new QLabel(text, parent); }

const QString kConvertKey = QStringLiteral("轉產品");

}  // namespace

// ---- Construction --------------------------------------------------------------------------

frm訂單作業系統::frm訂單作業系統(QWidget *parent)
    : frm訂單作業系統(std::make_shared<QMap<QString, QStringList>>(), parent)
{
}

frm訂單作業系統::frm訂單作業系統(std::shared_ptr<QMap<QString, QStringList>> phrases, QWidget *parent)
    : DocumentForm(workOrderSpec(phrases), workOrderDocument(), parent), m_phrases(std::move(phrases))
{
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

    buildHeader();
    buildSheets();
    buildTabs();
    connectRules();
    buildPanels();
}

void frm訂單作業系統::bind(QWidget *w, const QString &table, const QString &column, bool shownAsNumber)
{
    m_bound.push_back({w, table, column, shownAsNumber});
}

QLineEdit *frm訂單作業系統::newBox(const QString &name, int limit, int filter, const QString &table,
                                  const QString &column, bool shownAsNumber)
{
    auto *box = new QLineEdit(pic基本資料);
    box->setObjectName(name);
    if (limit > 0)
        LimitBig5Bytes(box, limit, QString());
    if (filter == RecordField::Upper)
        AttachUpperKey(box);
    else if (filter == RecordField::Digits)
        AttachFilterKey(box, 1);
    else if (filter == RecordField::Decimal)
        AttachFilterKey(box, 3);
    SelectAllOnFocus(box);
    // Short boxes keep to the width of what they hold.
    if (limit > 0 && limit <= 6)
        box->setMaximumWidth(twipsToPixels(1000));
    else if (limit > 0 && limit <= 16)
        box->setMaximumWidth(twipsToPixels(1700));
    if (!column.isEmpty())
        bind(box, table, column, shownAsNumber);
    return box;
}

QComboBox *frm訂單作業系統::newList(const QString &name, const QString &category, const QString &table,
                                   const QString &column)
{
    auto *list = new QComboBox(pic基本資料);
    list->setObjectName(name);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    // The list is read once; clearing the form leaves it, showing empties its text.
    SetTag(list, QStringLiteral("-1"));
    list->setProperty("category", category);
    m_phraseLists.push_back(list);
    bind(list, table, column);
    return list;
}

QCheckBox *frm訂單作業系統::newTick(const QString &name, const QString &text, const QString &table,
                                   const QString &column)
{
    auto *tick = new QCheckBox(text, pic基本資料);
    tick->setObjectName(name);
    bind(tick, table, column);
    return tick;
}

void frm訂單作業系統::buildHeader()
{
    QGridLayout *g = recordLayout();

    scmd客戶代號 = MakePickButton(pic基本資料, QString::fromUtf8("scmd客戶代號"), QStringLiteral("..."));
    lbl客戶簡稱 = MakeNameLabel(pic基本資料, QString::fromUtf8("lbl客戶簡稱"), 1800);
    placeInBoxRow(txt客戶代號, {txt客戶代號, scmd客戶代號, lbl客戶簡稱}, lbl客戶簡稱, 4);
    txt客戶代號->setMaximumWidth(twipsToPixels(1300));

    scmd篩選 = MakePickButton(pic基本資料, QString::fromUtf8("scmd篩選"), QStringLiteral("..."));
    placeInBoxRow(txt產品代號, {txt產品代號, scmd篩選}, txt產品代號, 4);

    bind(txt種, orders::kDetails, QStringLiteral("種"));
    bind(txt客戶單號, orders::kDetails, QStringLiteral("客戶單號"));
    scmd客戶單號 = MakePickButton(pic基本資料, QString::fromUtf8("scmd客戶單號"), QStringLiteral("..."));
    placeInBoxRow(txt客戶單號, {txt客戶單號, scmd客戶單號}, txt客戶單號);

    // Beside the fields: the ticks, the quotation and completion the order
    // came with, the delivery line and the ganging mark.
    auto *side = new QVBoxLayout;
    chk新刀 = newTick(QStringLiteral("chk新刀"), QStringLiteral("新刀"), QString(), QStringLiteral("新刀"));
    chk新版 = newTick(QStringLiteral("chk新版"), QStringLiteral("新版"), QString(), QStringLiteral("新版"));
    chk貼紙 = newTick(QStringLiteral("chk貼紙"), QStringLiteral("貼紙"), orders::kDetails, QStringLiteral("貼紙"));
    chk出庫存 = newTick(QStringLiteral("chk出庫存"), QStringLiteral("出庫存"), QString(), QStringLiteral("出庫存"));
    auto *ticks = new QHBoxLayout;
    for (QCheckBox *t : {chk新刀, chk新版, chk貼紙, chk出庫存})
        ticks->addWidget(t);
    side->addLayout(ticks);
    lbl報價單號 = new QLabel(pic基本資料);
    lbl報價單號->setObjectName(QStringLiteral("lbl報價單號"));
    lbl完工日期 = new QLabel(pic基本資料);
    lbl完工日期->setObjectName(QStringLiteral("lbl完工日期"));
    side->addWidget(lbl報價單號);
    side->addWidget(lbl完工日期);
    lne送貨 = new QFrame(pic基本資料);
    lne送貨->setObjectName(QStringLiteral("lne送貨"));
    lne送貨->setFrameShape(QFrame::HLine);
    lne送貨->setLineWidth(2);
    side->addWidget(lne送貨);
    auto *gang = new QHBoxLayout;
    lbl合版 = new QLabel(QStringLiteral("合版"), pic基本資料);
    lbl合版->setObjectName(QStringLiteral("lbl合版"));
    scmd合版 = MakePickButton(pic基本資料, QString::fromUtf8("scmd合版"), QStringLiteral("合版"));
    scmd合版->hide();
    scmd合版->setEnabled(false);
    gang->addWidget(lbl合版);
    gang->addWidget(scmd合版);
    gang->addStretch(1);
    side->addLayout(gang);
    side->addStretch(1);
    g->addLayout(side, 0, g->columnCount(), 7, 1);
    for (QWidget *w : {static_cast<QWidget *>(lbl報價單號), static_cast<QWidget *>(lbl完工日期),
                       static_cast<QWidget *>(lne送貨), static_cast<QWidget *>(lbl合版)})
        w->hide();

    for (QLineEdit *box : {txt送貨單號, txt送清, txt種}) {
        LockControl(box);
        SetReadOnlyLook(box);
    }

    Toolbar2 = new Toolbar(this);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->addButton(QStringLiteral("複製"), QStringLiteral("  複製  "), QStringLiteral("複製"));
    Toolbar2->addButton(kConvertKey, kConvertKey, QStringLiteral("轉入產品檔"));
    Toolbar2->addButton(QStringLiteral("送貨"), QStringLiteral("送貨"), QStringLiteral("送貨作業系統"));
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, Toolbar2);
    connect(Toolbar2, &Toolbar::buttonClicked, this, &frm訂單作業系統::Toolbar2Click);
    // Copy and delivery check what they act on themselves; the conversion
    // needs a stored order on screen.
    Toolbar2->setButtonEnabled(kConvertKey, false);
    // It belongs to the record panel, not to the query and print panels.
    connect(panels, &QStackedWidget::currentChanged, Toolbar2,
            [this] { Toolbar2->setVisible(panels->currentWidget() == pic基本資料); });
}

void frm訂單作業系統::buildSheets()
{
    outsourcing = lineSheet();
    fml加工 = outsourcing->sheet;
    purchases = addLineSheet(purchaseSheet(), QStringLiteral("採購"));
    fml採購 = purchases->sheet;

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
        auto own = s->sheet->keyPressed;
        s->sheet->keyPressed = [this, s, own](int key, Qt::KeyboardModifiers m) { return sheetKey(s, own, key, m); };
    }
    // The payment month and delivery date of a purchase take digits only.
    auto ownChar = fml採購->charTyped;
    fml採購->charTyped = [this, ownChar](int r, int c, QChar ch) {
        if (ownChar && !ownChar(r, c, ch))
            return false;
        const QString h = fml採購->columnHeading(c);
        if (h == QStringLiteral("付款月") || h == QStringLiteral("交貨日期"))
            return ch.isDigit();
        return true;
    };
}

QWidget *frm訂單作業系統::buildOtherPage()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    cbo機台 = newList(QStringLiteral("cbo機台"), QStringLiteral("05-機台"), QString(), QStringLiteral("機台"));
    g->addWidget(caption(page, QStringLiteral("機　　台:")), 0, 0);
    g->addWidget(cbo機台, 0, 1, 1, 2);

    chk切張交貨 = newTick(QStringLiteral("chk切張交貨"), QStringLiteral("切張交貨："), QString(), QStringLiteral("切張交貨"));
    txt切張交貨 = newBox(QStringLiteral("txt切張交貨"), 10, 0, QString(), QStringLiteral("切張交貨1"));
    g->addWidget(chk切張交貨, 1, 0);
    g->addWidget(txt切張交貨, 1, 1);
    g->addWidget(caption(page, QStringLiteral("小張一大張")), 1, 2);

    chk沖孔折紙交貨 = newTick(QStringLiteral("chk沖孔折紙交貨"), QStringLiteral("沖孔折紙交貨："), QString(),
                        QStringLiteral("沖孔折紙交貨"));
    txt沖孔折紙交貨1 = newBox(QStringLiteral("txt沖孔折紙交貨1"), 10, 0, QString(), QStringLiteral("沖孔折紙交貨1"));
    txt沖孔折紙交貨2 = newBox(QStringLiteral("txt沖孔折紙交貨2"), 10, 0, QString(), QStringLiteral("沖孔折紙交貨2"));
    g->addWidget(chk沖孔折紙交貨, 2, 0);
    g->addWidget(txt沖孔折紙交貨1, 2, 1);
    g->addWidget(caption(page, QStringLiteral("張１折／每箱")), 2, 2);
    g->addWidget(txt沖孔折紙交貨2, 2, 3);
    g->addWidget(caption(page, QStringLiteral("張")), 2, 4);

    chk成捲交貨 = newTick(QStringLiteral("chk成捲交貨"), QStringLiteral("成捲交貨："), QString(), QStringLiteral("成捲交貨"));
    txt成捲交貨 = newBox(QStringLiteral("txt成捲交貨"), 10, 0, QString(), QStringLiteral("成捲交貨1"));
    g->addWidget(chk成捲交貨, 3, 0);
    g->addWidget(txt成捲交貨, 3, 1);
    auto *directions = new QHBoxLayout;
    directions->addWidget(caption(page, QStringLiteral("張一捲（客戶使用出紙方向，正面看")));
    const char *arrows[4] = {"↑", "↓", "←", "→"};
    const char *columns[4] = {"出紙方向_上", "出紙方向_下", "出紙方向_左", "出紙方向_右"};
    for (int i = 0; i < 4; ++i) {
        chk出紙方向[size_t(i)] = newTick(QStringLiteral("chk出紙方向_%1").arg(i), QString::fromUtf8(arrows[i]),
                                     QString(), QString::fromUtf8(columns[i]));
        directions->addWidget(chk出紙方向[size_t(i)]);
    }
    directions->addWidget(caption(page, QStringLiteral("）")));
    directions->addStretch(1);
    g->addLayout(directions, 3, 2, 1, 4);

    chk大紙管 = newTick(QStringLiteral("chk大紙管"), QStringLiteral("大紙管 75 m/m"), QString(), QStringLiteral("大紙管"));
    chk中紙管 = newTick(QStringLiteral("chk中紙管"), QStringLiteral("中紙管 45 m/m"), QString(), QStringLiteral("中紙管"));
    chk小紙管 = newTick(QStringLiteral("chk小紙管"), QStringLiteral("小紙管 25 m/m"), QString(), QStringLiteral("小紙管"));
    chk內捲 = newTick(QStringLiteral("chk內捲"), QStringLiteral("內捲"), QString(), QStringLiteral("內捲"));
    chk外捲 = newTick(QStringLiteral("chk外捲"), QStringLiteral("外捲"), QString(), QStringLiteral("外捲"));
    auto *cores = new QHBoxLayout;
    for (QCheckBox *t : {chk大紙管, chk中紙管, chk小紙管, chk內捲, chk外捲})
        cores->addWidget(t);
    cores->addStretch(1);
    g->addLayout(cores, 4, 0, 1, 6);

    chk單排出 = newTick(QStringLiteral("chk單排出"), QStringLiteral("單排出"), orders::kDetails, QStringLiteral("單排出"));
    chk雙排出 = newTick(QStringLiteral("chk雙排出"), QStringLiteral("雙排出"), orders::kDetails, QStringLiteral("雙排出"));
    chk修邊 = newTick(QStringLiteral("chk修邊"), QStringLiteral("修邊"), orders::kDetails, QStringLiteral("修邊"));
    auto *finish = new QHBoxLayout;
    for (QCheckBox *t : {chk單排出, chk雙排出, chk修邊})
        finish->addWidget(t);
    finish->addStretch(1);
    g->addLayout(finish, 5, 0, 1, 6);
    g->setRowStretch(6, 1);
    g->setColumnStretch(5, 1);
    page->setFocusProxy(chk切張交貨);
    return page;
}

QWidget *frm訂單作業系統::buildDiePage()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    auto dec = [this](const char *name, const char *column, bool shownAsNumber = false) {
        return newBox(QString::fromUtf8(name), 6, RecordField::Decimal, QString(), QString::fromUtf8(column),
                      shownAsNumber);
    };
    txt刀模編號 = newBox(QStringLiteral("txt刀模編號"), 16, RecordField::Upper, QString(), QStringLiteral("刀模編號"));
    scmd刀模編號 = MakePickButton(page, QString::fromUtf8("scmd刀模編號"), QStringLiteral("..."));
    g->addWidget(caption(page, QStringLiteral("舊刀編號:")), 0, 0);
    g->addWidget(txt刀模編號, 0, 1, 1, 2);
    g->addWidget(scmd刀模編號, 0, 3);

    txt刀模尺寸[0] = dec("txt刀模尺寸_0", "刀模尺寸1");
    txt刀模尺寸[1] = dec("txt刀模尺寸_1", "刀模尺寸2");
    g->addWidget(caption(page, QStringLiteral("刀模尺寸:")), 1, 0);
    g->addWidget(txt刀模尺寸[0], 1, 1);
    g->addWidget(caption(page, QStringLiteral("X")), 1, 2, Qt::AlignCenter);
    g->addWidget(txt刀模尺寸[1], 1, 3);
    g->addWidget(caption(page, QStringLiteral("mm")), 1, 4);

    struct Pair {
        QLineEdit **box;
        const char *name, *column, *label;
    };
    const Pair pairs[] = {{&txt刀模數, "txt刀模數", "刀模數", "上下模數:"}, {&txt跳模數, "txt跳模數", "跳模數", "左右模數:"},
                          {&txt刀距, "txt刀距", "刀距", "上下模距:"},     {&txt上下模距, "txt上下模距", "上下模距", "左右模距:"},
                          {&txt跳距, "txt跳距", "跳距", "跳　　距:"},     {&txt度數, "txt度數", "印刷度數", "印刷度數:"}};
    int r = 2;
    for (size_t i = 0; i < std::size(pairs); ++i) {
        *pairs[i].box = dec(pairs[i].name, pairs[i].column);
        const int c = int(i % 2) * 3;
        g->addWidget(caption(page, QString::fromUtf8(pairs[i].label)), r + int(i / 2), c);
        g->addWidget(*pairs[i].box, r + int(i / 2), c + 1);
    }
    r += 3;
    txt紙寬[3] = dec("txt紙寬_3", "紙寬");
    txt紙長[3] = dec("txt紙長_3", "紙長");
    g->addWidget(caption(page, QStringLiteral("紙　　寬:")), r, 0);
    g->addWidget(txt紙寬[3], r, 1);
    g->addWidget(caption(page, QStringLiteral("cm")), r, 2);
    g->addWidget(caption(page, QStringLiteral("紙　　長:")), r, 3);
    g->addWidget(txt紙長[3], r, 4);
    g->addWidget(caption(page, QStringLiteral("百米")), r, 5);
    ++r;

    g->addWidget(caption(page, QStringLiteral("刀模型狀:")), r, 0);
    const char *shapes[8] = {"方型圓角", "方型直角", "圓型", "橢圓", "怪型", "直刀", "虛線刀", "利用刀"};
    for (int i = 0; i < 8; ++i) {
        const bool side = i == 7;
        chk刀模型狀[size_t(i)] =
            newTick(QStringLiteral("chk刀模型狀_%1").arg(i), QString::fromUtf8(shapes[i]),
                    side ? orders::kDetails : QString(), QStringLiteral("刀模型狀%1").arg(i + 1));
    }
    txt直刀 = dec("txt直刀", "直刀", true);
    txt虛線刀 = dec("txt虛線刀", "虛線刀", true);
    auto *shapes1 = new QHBoxLayout;
    for (int i = 0; i < 5; ++i)
        shapes1->addWidget(chk刀模型狀[size_t(i)]);
    shapes1->addStretch(1);
    auto *shapes2 = new QHBoxLayout;
    shapes2->addWidget(chk刀模型狀[5]);
    shapes2->addWidget(txt直刀);
    shapes2->addWidget(caption(page, QStringLiteral("cm")));
    shapes2->addWidget(chk刀模型狀[6]);
    shapes2->addWidget(txt虛線刀);
    shapes2->addWidget(caption(page, QStringLiteral("cm")));
    shapes2->addWidget(chk刀模型狀[7]);
    shapes2->addStretch(1);
    g->addLayout(shapes1, r, 1, 1, 6);
    g->addLayout(shapes2, r + 1, 1, 1, 6);
    g->setRowStretch(r + 2, 1);
    g->setColumnStretch(6, 1);
    page->setFocusProxy(chk刀模型狀[0]);
    return page;
}

QWidget *frm訂單作業系統::buildBrandPage()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    struct Material {
        QComboBox **list;
        const char *name, *label, *category, *column;
        int size;  // element of the paper-size boxes
        const char *widthColumn, *lengthColumn;
        bool side;
    };
    const Material materials[] = {
        {&cbo用紙, "cbo用紙", "用  紙  一:", "06-用紙", "用紙", 0, "紙寬1", "紙長1", false},
        {&cbo用紙1, "cbo用紙1", "用  紙  二:", "06-用紙", "用紙1", 4, "紙寬4", "紙長4", true},
        {&cbo上光, "cbo上光", "上　　光:", "02-上光", "上光", 1, "紙寬2", "紙長2", false},
        {&cbo燙金, "cbo燙金", "燙　　金:", "03-燙金", "燙金", 2, "紙寬3", "紙長3", false},
    };
    int r = 0;
    for (const Material &m : materials) {
        const QString table = m.side ? orders::kDetails : QString();
        *m.list = newList(QString::fromUtf8(m.name), QString::fromUtf8(m.category), table, QString::fromUtf8(m.column));
        txt紙寬[size_t(m.size)] = newBox(QStringLiteral("txt紙寬_%1").arg(m.size), 6, RecordField::Decimal, table,
                                       QString::fromUtf8(m.widthColumn), true);
        txt紙長[size_t(m.size)] = newBox(QStringLiteral("txt紙長_%1").arg(m.size), 6, RecordField::Decimal, table,
                                       QString::fromUtf8(m.lengthColumn), true);
        g->addWidget(caption(page, QString::fromUtf8(m.label)), r, 0);
        g->addWidget(*m.list, r, 1, 1, 3);
        auto *size = new QHBoxLayout;
        size->addWidget(txt紙寬[size_t(m.size)]);
        size->addWidget(caption(page, QStringLiteral("cm")));
        size->addWidget(txt紙長[size_t(m.size)]);
        size->addWidget(caption(page, QStringLiteral("米")));
        size->addStretch(1);
        g->addLayout(size, r, 4, 1, 4);
        ++r;
    }

    txt顏色 = newBox(QStringLiteral("txt顏色"), 6, RecordField::Decimal, QString(), QStringLiteral("顏色"));
    g->addWidget(caption(page, QStringLiteral("顏　　色:")), r, 0);
    auto *colours = new QHBoxLayout;
    colours->addWidget(txt顏色);
    colours->addWidget(caption(page, QStringLiteral("色")));
    for (int i = 0; i < 6; ++i) {
        txt顏色1[size_t(i)] =
            newBox(QStringLiteral("txt顏色1_%1").arg(i), 8, 0, QString(), QStringLiteral("顏色%1").arg(i + 1));
        colours->addWidget(txt顏色1[size_t(i)]);
    }
    g->addLayout(colours, r, 1, 1, 7);
    ++r;

    struct Staff {
        QLineEdit **box;
        QLabel **label;
        QPushButton **button;
        const char *boxName, *labelName, *buttonName, *caption, *table, *codeColumn, *nameColumn;
    };
    const Staff staff[] = {
        {&txt品管人員, &lbl品管人員, &scmd業務員1, "txt品管人員", "lbl品管人員", "scmd業務員1", "品管人員:", "", "品管人員", "品管"},
        {&txt印刷技師, &lbl印刷技師, &scmd業務員2, "txt印刷技師", "lbl印刷技師", "scmd業務員2", "印刷技師:", "",
         "印刷技師代號", "印刷技師"},
        {&txt開單人員, &lbl開單人員, &scmd業務員3, "txt開單人員", "lbl開單人員", "scmd業務員3", "開單人員:", "訂單資料1",
         "開單人員", "開單"},
    };
    for (const Staff &s : staff) {
        const QString table = QString::fromUtf8(s.table);
        *s.box = newBox(QString::fromUtf8(s.boxName), 8, RecordField::Upper, table, QString::fromUtf8(s.codeColumn));
        *s.label = MakeNameLabel(page, QString::fromUtf8(s.labelName));
        bind(*s.label, table, QString::fromUtf8(s.nameColumn));
        *s.button = MakePickButton(page, QString::fromUtf8(s.buttonName), QStringLiteral("..."));
        g->addWidget(caption(page, QString::fromUtf8(s.caption)), r, 0);
        g->addWidget(*s.box, r, 1);
        g->addWidget(*s.button, r, 2);
        g->addWidget(*s.label, r, 3, 1, 2);
        ++r;
    }
    chk附樣 = newTick(QStringLiteral("chk附樣"), QStringLiteral("附樣"), QString(), QStringLiteral("附樣"));
    chk油墨 = newTick(QStringLiteral("chk油墨"), QStringLiteral("用UV油墨印"), QString(), QStringLiteral("油墨"));
    g->addWidget(chk附樣, r, 1);
    g->addWidget(chk油墨, r, 3, 1, 2);
    g->setRowStretch(r + 1, 1);
    g->setColumnStretch(8, 1);
    page->setFocusProxy(txt顏色);
    return page;
}

QWidget *frm訂單作業系統::buildChargesPage()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    const QStringList headings{QStringLiteral("名　稱"), QStringLiteral("數　量"), QStringLiteral("單　價"),
                               QStringLiteral("小　計")};
    for (int c = 0; c < headings.size(); ++c)
        g->addWidget(caption(page, headings[c]), 0, c, Qt::AlignCenter);
    const QString charges = orders::kCharges;
    for (int i = 0; i < 6; ++i) {
        const size_t k = size_t(i);
        cbo名稱_其他[k] = newList(QStringLiteral("cbo名稱_其他_%1").arg(i), QStringLiteral("07-其他費用"), charges,
                                QStringLiteral("其他_名稱%1").arg(i + 1));
        txt數量_其他[k] = newBox(QStringLiteral("txt數量_其他_%1").arg(i), 10, RecordField::Decimal, charges,
                                QStringLiteral("其他_數量%1").arg(i + 1));
        txt單價_其他[k] = newBox(QStringLiteral("txt單價_其他_%1").arg(i), 10, RecordField::Decimal, charges,
                                QStringLiteral("其他_單價%1").arg(i + 1));
        txt小計_其他[k] = newBox(QStringLiteral("txt小計_其他_%1").arg(i), 10, RecordField::Digits, charges,
                                QStringLiteral("其他_小計%1").arg(i + 1));
        for (QLineEdit *b : {txt數量_其他[k], txt單價_其他[k], txt小計_其他[k]})
            b->setAlignment(Qt::AlignRight);
        cbo名稱_其他[k]->setMinimumWidth(twipsToPixels(2200));
        g->addWidget(cbo名稱_其他[k], i + 1, 0);
        g->addWidget(txt數量_其他[k], i + 1, 1);
        g->addWidget(txt單價_其他[k], i + 1, 2);
        g->addWidget(txt小計_其他[k], i + 1, 3);
    }
    txt刀費 = newBox(QStringLiteral("txt刀費"), 10, RecordField::Decimal, charges, QStringLiteral("刀費"));
    txt版費 = newBox(QStringLiteral("txt版費"), 10, RecordField::Decimal, charges, QStringLiteral("版費"));
    txt其他1 = newBox(QStringLiteral("txt其他1"), 10, 0, charges, QStringLiteral("其他1"));
    txt其他2 = newBox(QStringLiteral("txt其他2"), 10, RecordField::Decimal, charges, QStringLiteral("其他2"));
    auto *fees = new QHBoxLayout;
    fees->addWidget(caption(page, QStringLiteral("刀費:")));
    fees->addWidget(txt刀費);
    fees->addWidget(caption(page, QStringLiteral("版費:")));
    fees->addWidget(txt版費);
    fees->addWidget(txt其他1);
    fees->addWidget(caption(page, QStringLiteral(":")));
    fees->addWidget(txt其他2);
    g->addLayout(fees, 7, 0, 1, 4);
    txt另計合計 = newBox(QStringLiteral("txt另計合計"), 10, RecordField::Decimal, QString(),
                      QStringLiteral("另計_小計合計"), true);
    txt另計合計->setAlignment(Qt::AlignRight);
    g->addWidget(caption(page, QStringLiteral("另計合計:")), 8, 2, Qt::AlignRight);
    g->addWidget(txt另計合計, 8, 3);
    g->setRowStretch(9, 1);
    g->setColumnStretch(4, 1);
    page->setFocusProxy(txt刀費);
    return page;
}

QWidget *frm訂單作業系統::buildRemarksPage()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    for (int i = 0; i < 8; ++i) {
        txt備註[size_t(i)] =
            newBox(QStringLiteral("txt備註_%1").arg(i), 50, 0, QString(), QStringLiteral("備註%1").arg(i + 1));
        // 1, 3, 5, 7 on the left, 2, 4, 6, 8 on the right.
        g->addWidget(txt備註[size_t(i)], i / 2, (i % 2) * 2, 1, 2);
    }
    cbo樣品儲位 = newList(QStringLiteral("cbo樣品儲位"), QStringLiteral("12-儲位"), orders::kDetails,
                      QStringLiteral("樣品儲位"));
    cbo刀模儲位 = newList(QStringLiteral("cbo刀模儲位"), QStringLiteral("12-儲位"), orders::kDetails,
                      QStringLiteral("刀模儲位"));
    auto *places = new QHBoxLayout;
    places->addWidget(caption(page, QStringLiteral("樣品儲位:")));
    places->addWidget(cbo樣品儲位, 1);
    places->addSpacing(twipsToPixels(600));
    places->addWidget(caption(page, QStringLiteral("刀模儲位:")));
    places->addWidget(cbo刀模儲位, 1);
    places->addStretch(2);
    g->addLayout(places, 4, 0, 1, 4);
    g->setRowStretch(5, 1);
    page->setFocusProxy(txt備註[0]);
    return page;
}

QWidget *frm訂單作業系統::wrapOutsourcingPage(QWidget *sheetPage)
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *g = new QGridLayout;
    auto text = [this](const char *name, int limit, const QString &table, const char *column, int filter = 0) {
        return newBox(QString::fromUtf8(name), limit, filter, table, QString::fromUtf8(column));
    };
    txt成品尺寸 = text("txt成品尺寸", 10, QString(), "成品尺寸");
    txt印刷尺寸 = text("txt印刷尺寸", 10, QString(), "印刷尺寸");
    txt紙張尺寸 = text("txt紙張尺寸", 10, orders::kOutsourced, "紙張尺寸");
    cbo紙質 = newList(QStringLiteral("cbo紙質"), QStringLiteral("08-紙質"), QString(), QStringLiteral("紙質"));
    txt令數1 = text("txt令數1", 6, QString(), "令數1", RecordField::Decimal);
    txt令數2 = text("txt令數2", 4, QString(), "令數2", RecordField::Decimal);
    txt索引號碼 = text("txt索引號碼", 15, QString(), "索引號碼");
    txt正色 = text("txt正色", 6, QString(), "正色");
    txt反色 = text("txt反色", 6, QString(), "反色");
    g->addWidget(caption(page, QStringLiteral("成品尺寸:")), 0, 0);
    g->addWidget(txt成品尺寸, 0, 1);
    g->addWidget(caption(page, QStringLiteral("印刷尺寸:")), 0, 2);
    g->addWidget(txt印刷尺寸, 0, 3);
    g->addWidget(caption(page, QStringLiteral("紙張尺寸:")), 0, 4);
    g->addWidget(txt紙張尺寸, 0, 5);
    g->addWidget(caption(page, QStringLiteral("紙　　質:")), 1, 0);
    g->addWidget(cbo紙質, 1, 1);
    g->addWidget(caption(page, QStringLiteral("用紙令數:")), 1, 2);
    auto *reams = new QHBoxLayout;
    reams->addWidget(txt令數1);
    reams->addWidget(caption(page, QStringLiteral("令")));
    reams->addWidget(txt令數2);
    reams->addWidget(caption(page, QStringLiteral("張")));
    reams->addStretch(1);
    g->addLayout(reams, 1, 3);
    g->addWidget(caption(page, QStringLiteral("索引號碼:")), 1, 4);
    g->addWidget(txt索引號碼, 1, 5);
    // The front and back colours: a count, then six boxes each.
    for (int side = 0; side < 2; ++side) {
        auto *row = new QHBoxLayout;
        row->addWidget(caption(page, side == 0 ? QStringLiteral("正") : QStringLiteral("反")));
        row->addWidget(side == 0 ? txt正色 : txt反色);
        for (int i = 0; i < 6; ++i) {
            const int k = 6 + side * 6 + i;
            txt顏色1[size_t(k)] = newBox(QStringLiteral("txt顏色1_%1").arg(k), 8, 0, orders::kOutsourced,
                                       QStringLiteral("顏色%1").arg(k + 1));
            row->addWidget(txt顏色1[size_t(k)]);
        }
        row->addStretch(1);
        g->addLayout(row, 2 + side, 0, 1, 7);
    }
    g->setColumnStretch(6, 1);
    v->addLayout(g);
    v->addWidget(sheetPage, 1);
    sheetPage->show();  // the tab strip hid it when it held it
    auto *totalRow = new QHBoxLayout;
    txt加工合計 = newBox(QStringLiteral("txt加工合計"), 10, RecordField::Decimal, QString(),
                      QStringLiteral("加工_費用合計"), true);
    txt加工合計->setAlignment(Qt::AlignRight);
    totalRow->addStretch(1);
    totalRow->addWidget(caption(page, QStringLiteral("成本合計:")));
    totalRow->addWidget(txt加工合計);
    v->addLayout(totalRow);
    page->setFocusProxy(txt印刷尺寸);
    return page;
}

void frm訂單作業系統::buildTabs()
{
    // The document form made 外發 (the outsourcing sheet) and 採購; the
    // other pages go in front of them and 外發 gets its boxes around the sheet.
    QWidget *sheetPage = tab明細->widget(0);
    tab明細->removeTab(0);
    tab明細->insertTab(0, wrapOutsourcingPage(sheetPage), QStringLiteral("外發"));
    tab明細->insertTab(0, buildRemarksPage(), QStringLiteral("備註"));
    tab明細->insertTab(0, buildChargesPage(), QStringLiteral("另計"));
    tab明細->insertTab(0, buildBrandPage(), QStringLiteral("商標"));
    tab明細->insertTab(0, buildDiePage(), QStringLiteral("刀模"));
    tab明細->insertTab(0, buildOtherPage(), QStringLiteral("其他"));
    // Their boxes and lines are shown and saved, yet never brought up.
    tab明細->setTabEnabled(5, false);
    tab明細->setTabEnabled(6, false);
    tab明細->setCurrentIndex(0);
    shared().CallerMode = QStringLiteral("其他");
    connect(tab明細, &QTabWidget::currentChanged, this, [this](int index) {
        if (index < 0 || index > 6)
            return;
        shared().CallerMode = tab明細->tabText(index);
        if (index == 6) {
            fml採購->setActiveCell(1, purchases->columnOf(QStringLiteral("廠商")));
            purchases->CellChanged();
        }
    });

    // The tabs lie below the header and the column beside it.
    QGridLayout *g = recordLayout();
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    g->getItemPosition(g->indexOf(tab明細), &row, &column, &rowSpan, &columnSpan);
    g->removeWidget(tab明細);
    g->addWidget(tab明細, std::max(row, 7), 0, 1, g->columnCount());
    g->setRowStretch(std::max(row, 7), 10);
}

void frm訂單作業系統::connectRules()
{
    auto quiet = [this] { return ShowingWorkOrder; };
    auto onChange = [this, quiet](QLineEdit *box, std::function<void()> rule) {
        connect(box, &QLineEdit::textChanged, this, [quiet, rule] {
            if (!quiet())
                rule();
        });
    };
    using workorders::LayoutChange;
    onChange(txt數量, [this] {
        RunLayout(LayoutChange::DieLayout);
        OrderAmount();
    });
    onChange(txt單價, [this] { OrderAmount(); });
    onChange(txt印刷車數, [this] {
        RunLayout(LayoutChange::PrintRepeats);
        OrderAmount();
    });
    onChange(txt放數, [this] { RunLayout(LayoutChange::Spares); });
    onChange(txt合計, [this] { TaxAndTotal(); });
    onChange(txt另計合計, [this] { TaxAndTotal(); });
    onChange(txt稅額, [this] { GrandTotal(); });
    connect(cbo單位, &QComboBox::currentTextChanged, this, [this, quiet] {
        if (!quiet())
            OrderAmount();
    });
    connect(cbo稅別, &QComboBox::currentTextChanged, this, [this, quiet] {
        if (!quiet())
            TaxAndTotal();
    });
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
    connect(cbo機台, &QComboBox::activated, this, [this] { RunLayout(LayoutChange::DieLayout); });
    for (QLineEdit *b : {txt紙寬[3], txt紙長[3]})
        onChange(b, [this] { RunLayout(LayoutChange::MaterialSizes); });
    for (QComboBox *list : {cbo用紙, cbo用紙1, cbo上光, cbo燙金})
        connect(list, &QComboBox::activated, this, [this] { RunLayout(LayoutChange::MaterialSizes); });

    // A code's name goes with the code.
    connect(txt客戶代號, &QLineEdit::textChanged, this, [this] { lbl客戶簡稱->clear(); });
    const std::array<QLineEdit *, 3> staff{txt品管人員, txt印刷技師, txt開單人員};
    const std::array<QLabel *, 3> names{lbl品管人員, lbl印刷技師, lbl開單人員};
    const std::array<QPushButton *, 3> buttons{scmd業務員1, scmd業務員2, scmd業務員3};
    for (int i = 0; i < 3; ++i) {
        QLabel *name = names[size_t(i)];
        connect(staff[size_t(i)], &QLineEdit::textChanged, name, [name] { name->clear(); });
        connect(staff[size_t(i)], &QLineEdit::returnPressed, this, [this, i] { StaffEnter(i); });
        connect(buttons[size_t(i)], &QPushButton::clicked, this, [this, i] { StaffButton(i); });
    }
    connect(txt客戶代號, &QLineEdit::returnPressed, this, [this] { CustomerEnter(); });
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
    const double base = listText(cbo單位) == kRunUnit ? num(txt印刷車數) : num(txt數量);
    txt合計->setText(whole(base * num(txt單價)));
}

void frm訂單作業系統::ExtraChargeSubtotal(int row)
{
    const size_t k = size_t(row);
    txt小計_其他[k]->setText(whole(num(txt數量_其他[k]) * num(txt單價_其他[k])));
}

void frm訂單作業系統::ExtraChargeTotal()
{
    double sum = num(txt刀費) + num(txt版費) + num(txt其他2);
    for (QLineEdit *b : txt小計_其他)
        sum += num(b);
    txt另計合計->setText(vb::NumberText(sum));
}

void frm訂單作業系統::TaxAndTotal()
{
    const QString kind = listText(cbo稅別);
    const tax::Rule rule = kind.isEmpty() || kind == kTaxed ? tax::Rule::Added : tax::Rule::None;
    txt稅額->setText(vb::NumberText(tax::compute(num(txt合計) + num(txt另計合計), TaxRate, rule).tax));
    GrandTotal();
}

void frm訂單作業系統::GrandTotal()
{
    txt總計->setText(vb::NumberText(tax::withTypedTax(num(txt合計) + num(txt另計合計), num(txt稅額)).total));
}

void frm訂單作業系統::RecalcTotals()
{
    if (!ShowingWorkOrder)
        TaxAndTotal();
}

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

    m_layoutWriting = true;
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
    put(txt印刷車數, r.txt印刷車數);
    put(txt模數, r.txt模數);
    m_layoutWriting = false;
}

// ---- Look-ups and pickers -----------------------------------------------------------------------

void frm訂單作業系統::takeCustomer(bool found)
{
    txt客戶代號->setText(found ? picked(0) : QString());
    lbl客戶簡稱->setText(found ? picked(1) : QString());
    const double rate = found ? vb::Val(picked(5)) : 0.0;
    TaxRate = rate > 0 ? rate / 100.0 : 0.0;
    shared().CustomerClosingDay = found ? picked(7) : QString();
    // The tax follows the new rate at once (Mend 30).
    RecalcTotals();
}

void frm訂單作業系統::CustomerEnter()
{
    const QString text = txt客戶代號->text().trimmed();
    lookUpInto(&orders::lookUpCustomer, text, QStringLiteral("依客戶代號取得客戶資料錯誤"));
    if (picked(0).isEmpty())
        PickCustomer(text, this);
    takeCustomer(!picked(0).isEmpty());
}

void frm訂單作業系統::CustomerButton()
{
    if (!PickCustomer(QString(), this) || picked(0).isEmpty())
        return;
    takeCustomer(true);
    txt異動日期->setFocus();
    SelectAllText(txt異動日期);
}

void frm訂單作業系統::takeProduct()
{
    txt產品代號->setText(picked(0));
    txt品名->setText(picked(1));
    txt單價->setText(picked(2));
    txt成品尺寸->setText(picked(4));
    setListText(cbo單位, picked(5));
    txt刀模編號->setText(picked(7));
    txt刀模尺寸[0]->setText(picked(8));
    txt刀模尺寸[1]->setText(picked(9));
    txt模數->setText(picked(10));
    txt跳距->setText(picked(11));
    txt刀距->setText(picked(12));
    txt顏色->setText(picked(13));
}

void frm訂單作業系統::ProductEnter()
{
    lookUpInto(&orders::lookUpProduct, txt產品代號->text().trimmed(), QStringLiteral("依產品代號取得產品資料錯誤"));
    if (picked(0).isEmpty())
        PickProduct(txt產品代號->text().trimmed(), QStringLiteral("客戶"), txt客戶代號->text().trimmed(), this);
    takeProduct();
}

void frm訂單作業系統::ProductButton()
{
    const bool chosen =
        PickProduct(txt產品代號->text().trimmed(), QStringLiteral("客戶"), txt客戶代號->text().trimmed(), this)
        && !picked(0).isEmpty();
    if (chosen)
        takeProduct();
    txt品名->setFocus();
    if (chosen)
        SelectAllText(txt品名);
}

void frm訂單作業系統::DieEnter()
{
    const QString text = txt刀模編號->text().trimmed();
    lookUpInto(&orders::lookUpDie, text, QStringLiteral("依刀模編號取得刀模資料錯誤"));
    if (picked(0).isEmpty())
        PickDie(text, this);
    txt刀模編號->setText(picked(0));
}

void frm訂單作業系統::DieButton()
{
    if (!PickDie(QString(), this) || picked(0).isEmpty())
        return;
    txt刀模編號->setText(picked(0));
    txt刀模數->setFocus();
    SelectAllText(txt刀模數);
}

void frm訂單作業系統::takeStaff(int which)
{
    const std::array<QLineEdit *, 3> boxes{txt品管人員, txt印刷技師, txt開單人員};
    const std::array<QLabel *, 3> names{lbl品管人員, lbl印刷技師, lbl開單人員};
    boxes[size_t(which)]->setText(picked(0));
    names[size_t(which)]->setText(picked(1));
}

void frm訂單作業系統::StaffEnter(int which)
{
    const std::array<QLineEdit *, 3> boxes{txt品管人員, txt印刷技師, txt開單人員};
    const QString text = boxes[size_t(which)]->text().trimmed();
    lookUpInto(&orders::lookUpEmployee, text, QStringLiteral("依業務代號取得業務資料錯誤"));
    if (picked(0).isEmpty())
        PickEmployee(text, this);
    if (picked(0).isEmpty())
        return;
    takeStaff(which);
}

void frm訂單作業系統::StaffButton(int which)
{
    if (!PickEmployee(QString(), this) || picked(0).isEmpty())
        return;
    takeStaff(which);
    const std::array<QLineEdit *, 3> boxes{txt品管人員, txt印刷技師, txt開單人員};
    boxes[size_t(which)]->setFocus();
    SelectAllText(boxes[size_t(which)]);
}

void frm訂單作業系統::LoadWorkOrderPhraseLists()
{
    WaitCursor wait;
    if (PhraseRows.columnCount() == 0)
        LoadPhraseRows();
    QStringList categories{kKindCategory, PhraseUnitCategory()};
    for (QComboBox *list : m_phraseLists)
        if (const QString c = list->property("category").toString(); !categories.contains(c))
            categories << c;
    try {
        for (const QString &category : categories) {
            const QStringList texts = PhraseTexts(category);
            m_phrases->insert(category, texts);
            for (QComboBox *list : m_phraseLists) {
                if (list->property("category").toString() != category)
                    continue;
                const QSignalBlocker quietList(list);
                list->clear();
                list->addItems(texts);
                list->setCurrentIndex(-1);
                list->clearEditText();
            }
        }
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, QStringLiteral("取得所有片語資料錯誤")));
    }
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
    WaitCursor wait;
    txt送貨單號->clear();
    lne送貨->hide();
    try {
        const std::optional<orders::DeliveryStatus> s = orders::deliveryStatus(number);
        if (!s)
            return;
        txt送清->setText(s->delivered);
        if (!s->newestNote.isEmpty()) {
            txt送貨單號->setText(s->newestNote);
            lne送貨->show();
        }
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, QStringLiteral("依訂單單號取得送貨資料錯誤")));
    }
}

// ---- Sheets -----------------------------------------------------------------------------------

void frm訂單作業系統::ProposePaymentMonth(LineSheet *s, int row)
{
    const int col = s->columnOf(s == outsourcing ? QStringLiteral("付款年月") : QStringLiteral("付款月"));
    if (col == 0 || !vb::Trim(s->sheet->textRC(row, col)).isEmpty())
        return;
    const QString date = txt異動日期->text().trimmed();
    if (date.isEmpty())
        return;
    if (CheckRocDate(date) != 0) {
        MsgBox(orders::kDateMessage, vbExclamation, QStringLiteral("錯誤"));
        txt異動日期->setFocus();
        return;
    }
    s->sheet->setTextRC(row, col, orders::paymentMonth(PadRocDateText(date, 7)));
}

bool frm訂單作業系統::sheetKey(LineSheet *s, const std::function<bool(int, Qt::KeyboardModifiers)> &own, int key,
                             Qt::KeyboardModifiers modifiers)
{
    Sheet *sheet = s->sheet;
    const int row = sheet->row();
    const bool guarded = PrevRowHasData(*sheet);
    if (guarded && key == Qt::Key_Delete) {
        // The vendor's name (outsourcing) or code (purchases) goes with the other half.
        const QString h = sheet->columnHeading(sheet->col());
        if (s == outsourcing && h == QStringLiteral("廠商代號"))
            sheet->setTextRC(row, outsourcing->columnOf(QStringLiteral("廠商")), QString());
        else if (s == purchases && h == QStringLiteral("廠商"))
            sheet->setTextRC(row, 1, QString());
    }
    const bool handled = own && own(key, modifiers);
    if (guarded)
        ProposePaymentMonth(s, row);
    return handled;
}

void frm訂單作業系統::sheetTaken(LineSheet *s, int row, int col)
{
    Q_UNUSED(col);
    // Rows above holding only a proposed payment month count as lines too,
    // so a line typed below them is saved rather than left beyond the count.
    s->LineCount = std::max(s->LineCount, row);
    EnableWhenPastRow(s->LineCount, *s->sheet, *s->deleteButton);
    // A vendor's name never stays without its code, nor its code without the name.
    if (s == outsourcing) {
        if (vb::Trim(fml加工->textRC(row, 2)).isEmpty())
            fml加工->setTextRC(row, 3, QString());
    } else if (vb::Trim(fml採購->textRC(row, 2)).isEmpty()) {
        fml採購->setTextRC(row, 1, QString());
    }
}

void frm訂單作業系統::lineChanged(int row, int col) { sheetTaken(outsourcing, row, col); }

bool frm訂單作業系統::lineEditEnding(int row, int col, QString &text) { return outsourcingEdit(row, col, text); }

bool frm訂單作業系統::outsourcingEdit(int row, int col, QString &text)
{
    if (fml加工->columnHeading(col) != QStringLiteral("廠商代號") || vb::Big5Len(text) > 10)
        return outsourcing->applyColumnRules(row, col, text);
    const QString seed = vb::Trim(text);
    shared().PickerSeed = seed;
    lookUpInto(&orders::lookUpVendor, seed, QStringLiteral("依廠商代號取得廠商資料錯誤"));
    if (picked(0).isEmpty())
        PickVendor(seed, this);
    if (!picked(0).isEmpty()) {
        text = picked(0);
        fml加工->setTextRC(row, 3, picked(1));
    }
    return true;
}

bool frm訂單作業系統::outsourcingPick(int row, int col)
{
    if (fml加工->columnHeading(col) != QStringLiteral("廠商代號"))
        return false;
    if (!PickVendor(vb::Trim(fml加工->textRC(row, col)), this) || picked(0).isEmpty())
        return false;
    fml加工->setTextRC(row, 2, picked(0));
    fml加工->setTextRC(row, 3, picked(1));
    return true;
}

void frm訂單作業系統::purchaseTakeProduct(int row)
{
    auto col = [this](const char *h) { return purchases->columnOf(QString::fromUtf8(h)); };
    auto raw = [](int i) { return shared().PickedRow[size_t(i)].toString(); };
    fml採購->setTextRC(row, col("產品代號"), TruncateToBytes(raw(0), 15));
    fml採購->setTextRC(row, col("成品尺寸"), TruncateToBytes(raw(4), 15));
    fml採購->setTextRC(row, col("產品名稱"), TruncateToBytes(raw(1), 100));
    fml採購->setTextRC(row, col("單位"), TruncateToBytes(raw(5), 4));
    fml採購->setTextRC(row, col("單價"), vb::NumberText(vb::Val(raw(2))));
    // The amount follows the price the product brought.
    const double amount = vb::Val(fml採購->textRC(row, col("數量"))) * vb::Val(fml採購->textRC(row, col("單價")));
    fml採購->setTextRC(row, col("小計"), whole(amount));
}

bool frm訂單作業系統::purchaseEdit(int row, int col, QString &text)
{
    const QString h = fml採購->columnHeading(col);
    if (h == QStringLiteral("廠商") && vb::Big5Len(text) <= 20) {
        const QString seed = vb::Trim(text);
        shared().PickerSeed = seed;
        lookUpInto(&orders::lookUpVendor, seed, QStringLiteral("依廠商代號取得廠商資料錯誤"));
        if (picked(0).isEmpty())
            PickVendor(seed, this);
        if (!picked(0).isEmpty()) {
            fml採購->setTextRC(row, 1, picked(0));
            text = picked(1);
        }
        return true;
    }
    if (h == QStringLiteral("產品代號")) {
        text = text.toUpper();
        lookUpInto(&orders::lookUpProduct, text, QStringLiteral("依產品代號取得產品資料錯誤"));
        if (picked(0).isEmpty())
            PickProduct(text, QStringLiteral("採購"), QString(), this);
        if (!picked(0).isEmpty()) {
            purchaseTakeProduct(row);
            text = fml採購->textRC(row, col);
        }
        return true;
    }
    return purchases->applyColumnRules(row, col, text);
}

bool frm訂單作業系統::purchasePick(int row, int col)
{
    const QString h = fml採購->columnHeading(col);
    const QString seed = vb::Trim(fml採購->textRC(row, col));
    if (h == QStringLiteral("廠商")) {
        if (!PickVendor(seed, this) || picked(0).isEmpty())
            return false;
        fml採購->setTextRC(row, 1, picked(0));
        fml採購->setTextRC(row, 2, picked(1));
        return true;
    }
    if (h == QStringLiteral("產品代號")) {
        if (!PickProduct(seed, QStringLiteral("採購"), QString(), this) || picked(0).isEmpty())
            return false;
        purchaseTakeProduct(row);
        return true;  // the sheet goes on to 成品尺寸, the next cell
    }
    return false;
}

// ---- Store ------------------------------------------------------------------------------------

std::optional<QString> frm訂單作業系統::storeNewestCode() { return orders::newestNumber(); }

std::optional<QString> frm訂單作業系統::storeMove(const QString &directionWord, const QString &current)
{
    return orders::move(directionWord, current);
}

void frm訂單作業系統::storeDelete(const QString &code)
{
    WarnOfRefusal(orders::kDeliveredRefusal, [&code] { orders::remove(code); });
}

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
    const orders::Customer &customer = shown->customer ? *shown->customer : none;
    m_shownCustomerName = customer.shortName;
    m_shownCustomerRate = customer.taxRate;
    m_shownClosingDay = customer.closingDay;
    return shown->doc;
}

Document frm訂單作業系統::withSides(const Document &doc) const
{
    Document d = doc;
    d.sideLines.insert(orders::kPurchases, purchases->lines());
    for (const QString &table : {orders::kDetails, orders::kCharges, orders::kOutsourced})
        d.sideRows.insert(table, sideValues(table));
    return d;
}

QString frm訂單作業系統::saveDocument(const Document &doc, const SaveRequest &request)
{
    return orders::save(withSides(doc), request);
}

QString frm訂單作業系統::copyDocument(const Document &doc, const QString &number, const QString &date)
{
    return orders::copy(withSides(doc), number, date);
}

namespace {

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

QVariantMap frm訂單作業系統::sideValues(const QString &table) const
{
    QVariantMap v;
    for (const Bound &b : m_bound)
        if (b.table == table)
            v.insert(b.column, inputValue(b.widget));
    return v;
}

QVariantMap frm訂單作業系統::recordValues() const
{
    QVariantMap v = DocumentForm::recordValues();
    for (const Bound &b : m_bound)
        if (b.table.isEmpty())
            v.insert(b.column, inputValue(b.widget));
    v.insert(orders::kShownCompletionDate, m_shownCompletion);
    return v;
}

void frm訂單作業系統::fillBound(const Document &doc)
{
    for (const Bound &b : m_bound) {
        const QVariant v = b.table.isEmpty() ? doc.header.value(b.column) : doc.sideRows.value(b.table).value(b.column);
        QString text = v.isNull() ? QString() : v.toString().trimmed();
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
    if (!m_listsLoaded)
        LoadWorkOrderPhraseLists();
    DocumentForm::showEvent(event);
}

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
        const QSignalBlocker quietList(list);
        list->setCurrentIndex(-1);
        list->clearEditText();
    }
    lbl客戶簡稱->clear();
    for (QWidget *w : {static_cast<QWidget *>(lbl報價單號), static_cast<QWidget *>(lbl完工日期),
                       static_cast<QWidget *>(lne送貨), static_cast<QWidget *>(lbl合版)})
        w->hide();
    m_shownDoc = Document();
    m_shownCompletion.clear();
    m_shownGanged = false;
    m_shownDelivery.clear();
}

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

void frm訂單作業系統::beforeNewRecord()
{
    DocumentForm::beforeNewRecord();
    if (!m_listsLoaded)
        LoadWorkOrderPhraseLists();
    ShowingWorkOrder = false;
    clearOwnInputs();
    tab明細->setCurrentIndex(0);
    shared().CallerMode = QStringLiteral("商標");
    UnlockWorkOrderLists();
    setPaperLook(true);
    for (QLineEdit *b : {txt加工合計, txt送貨單號, txt送清})
        SetReadOnlyLook(b);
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
    m_shownCustomerName.clear();
    m_shownCustomerRate = 0;
    m_shownClosingDay.clear();
}

void frm訂單作業系統::afterShow(const QVariantMap &row)
{
    DocumentForm::afterShow(row);
    purchases->show(m_shownDoc.sideLines.value(orders::kPurchases));
    fillBound(m_shownDoc);
    lbl客戶簡稱->setText(m_shownCustomerName);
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
    ShowingWorkOrder = false;
}

void frm訂單作業系統::onModeChanged(const QString &modeWord)
{
    if (modeWord == kModeEdit) {
        EnableLineTools(true);
        UnlockWorkOrderLists();
    }
}

// ---- Saving -----------------------------------------------------------------------------------

void frm訂單作業系統::beforeSave()
{
    DocumentForm::beforeSave();
    // A code typed but never looked up names no customer.
    if (lbl客戶簡稱->text().isEmpty())
        txt客戶代號->clear();
}

// The paper sizes go back to read-only after every save; an unlocked one
// was for this save only.
void frm訂單作業系統::afterSaved(bool isNew)
{
    DocumentForm::afterSaved(isNew);
    setPaperLook(false);
}

// ---- Keys and mouse ----------------------------------------------------------------------------

bool frm訂單作業系統::paperBoxPressed(QLineEdit *b)
{
    if (ModeWord != kModeEdit || !IsLocked(b))
        return false;
    bool width = false;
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
                    paperBoxPressed(b);
                    return false;
                }
    }
    return DocumentForm::eventFilter(watched, event);
}

// ---- Second toolbar ----------------------------------------------------------------------------

void frm訂單作業系統::Toolbar2Click(const QString &key)
{
    QPointer<frm訂單作業系統> self(this);
    setEnabled(false);
    if (key == QStringLiteral("複製")) {
        QString proposal;
        try {
            proposal = orders::nextNumber();
        } catch (const DbError &e) {
            MsgBox(e.text(), vbCritical, ErrorTitle(e, orders::kNumberingTitle));
        }
        shared().CopyConfirmed = false;
        shared().CopyNewNumber = proposal;
        shared().HandoffKind = QStringLiteral("訂單");
        {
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
        code = orders::convertToProduct(recordValues());
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, orders::kConvertTitle));
        return;
    }
    txt產品代號->setText(code);
    MsgBox(QStringLiteral("轉入產品資料檔成功!!"), vbInformation, QStringLiteral("資料更新"));
}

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
        h = orders::deliveryHandoff(CurrentCode);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, QStringLiteral("錯誤")));
        return;
    }
    if (!h) {
        MsgBox(unsaved, vbExclamation, QStringLiteral("訊息"));
        return;
    }
    shared().HandoffNumber = h->workOrder;
    shared().OpenWithKey = h->openNote;
    shared().AddWorkOrderToDelivery = true;
    QWidget *f = workFormInstance(deliveryForm);
    if (!f) {
        // Nothing took the hand-over: no later opening may pick it up.
        shared().AddWorkOrderToDelivery = false;
        shared().OpenWithKey.clear();
        return;
    }
    // The order shows what the delivery did once its screen closes.
    const QString number = CurrentCode;
    QPointer<frm訂單作業系統> self(this);
    connect(f, &QObject::destroyed, this, [self, number] {
        shared().AddWorkOrderToDelivery = false;
        if (self)
            self->ShowWorkOrderDeliveryStatus(number);
    });
    f->setWindowModality(Qt::ApplicationModal);
    f->show();
}

// ---- Satellite dialogs -------------------------------------------------------------------------

void frm訂單作業系統::CustomerOrderButton() { EditCustomerOrderNumber(txt客戶單號, this); }

void frm訂單作業系統::GangButton()
{
    const GangHandBack back = RunGangDialog(txt工單單號->text(), num(txt單價), this);
    if (back.replaceQuantity)
        txt數量->setText(vb::NumberText(back.quantity));
    lbl合版->setVisible(vb::Val(back.itemCount) != 0);
    txt種->setText(back.itemCount);
    txt數量->setFocus();
    SelectAllText(txt數量);
}

void RegisterWorkOrderForm()
{
    registerWorkForm(QStringLiteral("frm訂單作業系統"), [] { return new frm訂單作業系統; });
}
