/*
 * Puts the product master window together on top of RecordForm. productSpec() describes boxes,
 * messages, query and print choices for the base constructor; the form then looks its boxes up by
 * name and adds what the spec does not cover, such as pick buttons, the picture and the customer
 * range for printing. Reading and writing go through the products functions, reached by the store
 * overrides. Customer and die lookups pass their result through shared().PickedRow, so it is read
 * right after each lookup. Mode changes arrive in onModeChanged, which sets what may be typed or
 * fills the print ranges.
 */
#include "masters/product_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/big5_byte_limits.h"
#include "core/box_selection.h"
#include "core/control_locks.h"
#include "core/form_widgets.h"
#include "core/key_filters.h"
#include "core/main_form.h"
#include "core/number_box.h"
#include "core/picked_row.h"
#include "core/record_picture.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "masters/customer_picker.h"
#include "masters/die_picker.h"
#include "masters/lookups.h"
#include "masters/phrase_store.h"
#include "masters/product_reports.h"
#include "masters/product_store.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"

namespace {

RecordFormSpec productSpec()
{
    using F = RecordField;
    auto number = [](const char *box, const char *label, const char *column, const char *after) {
        F f = F::make(box, label, 6, F::Decimal);
        f.column = QString::fromUtf8(column);
        f.rightAligned = true;
        f.numeric = true;
        f.after = QString::fromUtf8(after);
        return f;
    };
    auto wide = [](const char *box, const char *label, int limit) {
        F f = F::make(box, label, limit);
        f.wide = true;
        return f;
    };
    // buildExtras puts the pick button and the short name into the cells after this box, so no
    // other field follows on its row.
    F customer = F::make("txt客戶代號", "客　　戶:", 10, F::Upper);
    customer.rowEnd = true;
    F price = F::make("txt售價", "售　　價:", 10, F::Decimal);
    price.rightAligned = true;
    price.numeric = true;
    F stock = F::make("txt庫存", "庫　　存:", 8, F::Digits);
    stock.rightAligned = true;
    F die = F::make("txt刀模編號", "舊刀編號:", 16, F::Upper);
    F code = F::make("txt產品代號", "產品代號:", 15, F::Upper);
    code.rowEnd = true;
    // Two boxes read as one size: the first carries the caption and an X, the second no caption
    // and mm, as in 刀模尺寸: 50 X 80 mm.
    F size1 = number("txt刀模尺寸0", "刀模尺寸:", "尺寸1", "X");
    F size2 = number("txt刀模尺寸1", "", "尺寸2", "mm");
    F unit = F::make("cbo單位", "", 0);
    unit.column = QStringLiteral("單位");
    unit.typeable = true;
    // A function rather than a finished list, so building the spec runs no query.
    unit.choicesFrom = [] { return PhraseTexts(PhraseUnitCategory()); };
    unit.choicesErrorTitle = QStringLiteral("取得所有單位資料錯誤");
    F cost = F::make("txt成本", "成　　本:", 10, F::Decimal);
    cost.numeric = true;
    // Hidden, yet still a field: the constructor fetches the box and beforeSave formats it.
    cost.hidden = true;
    F shape = F::make("cbo刀模型狀", "刀模型狀:", 0);
    shape.column = QStringLiteral("刀模型狀");
    shape.choicesFrom = [] { return PhraseTexts(QStringLiteral("04-刀模型狀")); };
    shape.choicesErrorTitle = QStringLiteral("取得所有刀模型狀資料錯誤");
    shape.hidden = true;
    F finished = F::make("txt成品尺寸", "成品尺寸:", 12);
    // The box and its caption say 成品尺寸, but the value belongs to the column 成品規格; the query option
    // of that caption names the same column.
    finished.column = QStringLiteral("成品規格");

    RecordFormSpec s;
    s.formName = QStringLiteral("frm產品管理系統");
    s.caption = QStringLiteral("產品管理系統");
    s.table = QStringLiteral("產品資料");
    s.keyBox = QStringLiteral("txt產品代號");
    s.firstBox = QStringLiteral("txt產品名稱");
    s.fieldsPerRow = 2;
    s.fields = {
        customer,
        code,
        wide("txt產品名稱", "產品名稱:", 100),
        price,
        stock,
        finished,
        die,
        size1,
        size2,
        number("txt刀模數", "左右模數:", "刀模數", "模"),
        number("txt跳模數", "上下模數:", "跳模數", "模"),
        number("txt模數", "總 模 數:", "模數", "模"),
        number("txt色數", "色　　數:", "色數", "色"),
        number("txt模距", "左右模距:", "模距", "mm"),
        number("txt跳距", "上下模距:", "跳距", "mm"),
        wide("txt產品說明1", "產品說明:", 100),
        wide("txt產品說明2", "", 100),
        unit,
        cost,
        shape,
    };
    s.requiredBoxes = {QStringLiteral("txt產品代號"), QStringLiteral("txt產品名稱")};
    s.requiredMessage = products::kBlankMessage;
    s.showErrorMessage = QStringLiteral("依產品代號顯示資料發生錯誤!");
    s.newestErrorTitle = QStringLiteral("取得所有產品代號錯誤");
    s.proposeErrorTitle = QStringLiteral("依客戶取得流水號錯誤");
    s.closeQuestion = QStringLiteral("確定離開系統嗎？");
    // buildQuery passes on the number of the chosen option, so the order here has to agree with
    // products::queryStatement.
    s.queryOptions = {
        {QStringLiteral("產品代號"), QStringLiteral("產品代號:"), QStringLiteral("產品代號"), 15},
        {QStringLiteral("產品名稱"), QStringLiteral("產品名稱:"), QStringLiteral("產品名稱"), 50},
        {QStringLiteral("客戶代號"), QStringLiteral("客戶代號:"), QStringLiteral("客戶代號"), 10},
        {QStringLiteral("客戶簡稱"), QStringLiteral("客戶簡稱:"), QStringLiteral("客戶簡稱"), 20},
        {QStringLiteral("成品尺寸"), QStringLiteral("成品尺寸:"), QStringLiteral("成品規格"), 20},
    };
    s.defaultQueryOption = 0;
    s.listWidthsTwips = {1500, 2900, 1400, 800, 500, 900, 900, 1000, 0, 0, 0, 0};
    s.listRightAligned = {3, 5};  // 售價, 庫存
    // The position is the style number: the third entry, number 2, is what buildPrintExtras and
    // PrintProducts test for as the summary.
    s.printStyles = {QStringLiteral("產品庫存表(直印)"), QStringLiteral("產品庫存表(橫印)"), QStringLiteral("庫存價值總表")};
    s.defaultPrintOption = 0;
    s.rangeLimit = 15;
    s.rangeBoxesEditableOnPrintEntry = true;
    s.limitMessageAfterMoveFailure = false;
    s.reloadReportsFailure = false;
    s.readsOpenWithKey = false;
    return s;
}

void formatThreeDecimals(QLineEdit *box) { FormatNumberBox(box, QStringLiteral("0.000")); }

}  // namespace

// The box pointers have to be filled before buildExtras runs, since it places widgets beside them
// and connects their signals.
frm產品管理系統::frm產品管理系統(QWidget *parent) : RecordForm(productSpec(), parent)
{
    auto b = [this](const char *name) { return box(QString::fromUtf8(name)); };
    txt客戶代號 = b("txt客戶代號");
    txt產品代號 = b("txt產品代號");
    txt產品名稱 = b("txt產品名稱");
    txt售價 = b("txt售價");
    txt庫存 = b("txt庫存");
    txt成品尺寸 = b("txt成品尺寸");
    txt刀模編號 = b("txt刀模編號");
    txt刀模尺寸[0] = b("txt刀模尺寸0");
    txt刀模尺寸[1] = b("txt刀模尺寸1");
    txt刀模數 = b("txt刀模數");
    txt跳模數 = b("txt跳模數");
    txt模數 = b("txt模數");
    txt模距 = b("txt模距");
    txt跳距 = b("txt跳距");
    txt色數 = b("txt色數");
    txt產品說明1 = b("txt產品說明1");
    txt產品說明2 = b("txt產品說明2");
    txt成本 = b("txt成本");
    cbo單位 = comboBox(QStringLiteral("cbo單位"));
    cbo刀模型狀 = comboBox(QStringLiteral("cbo刀模型狀"));
    buildExtras();
    buildPrintExtras();
}

void frm產品管理系統::buildExtras()
{
    QGridLayout *g = recordLayout();
    int row = 0, column = 0;
    auto button = [this](const char *name, const QString &caption) {
        return MakePickButton(pic基本資料, QString::fromUtf8(name), caption);
    };

    scmd客戶代號 = button("scmd客戶代號", QStringLiteral("..."));
    // CellAfter sets row and column to the cell behind the box, so the extra widgets follow their
    // box when the field order in the spec changes.
    CellAfter(g, txt客戶代號, row, column);
    g->addWidget(scmd客戶代號, row, column);
    lbl客戶簡稱 = new QLabel(pic基本資料);
    lbl客戶簡稱->setObjectName(QStringLiteral("lbl客戶簡稱"));
    lbl客戶簡稱->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lbl客戶簡稱->setMinimumWidth(twipsToPixels(2000));
    g->addWidget(lbl客戶簡稱, row, column + 1, 1, 2);

    scmd修改單價 = button("scmd修改單價", QStringLiteral("修改單價"));
    CellAfter(g, txt售價, row, column);
    g->addWidget(scmd修改單價, row, column);

    // The unit list stands beside the stock.
    g->removeWidget(cbo單位);
    CellAfter(g, txt庫存, row, column);
    g->addWidget(cbo單位, row, column);
    fieldLabel(QStringLiteral("cbo單位"))->hide();
    // setTabOrder puts the second widget directly behind the first, so the pairs run front to
    // back: 庫存, 單位, 成品尺寸, and further down 模數, 模距, 跳距, 色數, 產品說明1.
    QWidget::setTabOrder(txt庫存, cbo單位);
    QWidget::setTabOrder(cbo單位, txt成品尺寸);
    // 色數 stands beside 總模數 but is typed after both pitches.
    QWidget::setTabOrder(txt模數, txt模距);
    QWidget::setTabOrder(txt模距, txt跳距);
    QWidget::setTabOrder(txt跳距, txt色數);
    QWidget::setTabOrder(txt色數, txt產品說明1);
    cbo單位->setMinimumWidth(twipsToPixels(900));

    scmd刀模編號 = button("scmd刀模編號", QStringLiteral("..."));
    CellAfter(g, txt刀模編號, row, column);
    g->addWidget(scmd刀模編號, row, column);

    auto *frame = new QGroupBox(QStringLiteral("產品圖案"), pic基本資料);
    auto *fl = new QVBoxLayout(frame);
    picture = new RecordPicture(QStringLiteral("2"), frame);
    fl->addWidget(picture);
    g->addWidget(frame, 0, 6, 9, 1, Qt::AlignTop);

    for (QLineEdit *e : {txt成本, txt售價})
        connect(e, &QLineEdit::editingFinished, e, [e] { formatThreeDecimals(e); });
    // textChanged also fires for setText. Code that fills both must therefore set the customer
    // code first and the short name second, or the name is wiped.
    connect(txt客戶代號, &QLineEdit::textChanged, lbl客戶簡稱, [this] { lbl客戶簡稱->clear(); });
    connect(txt客戶代號, &QLineEdit::returnPressed, this, [this] { customerEnter(); });
    // A code typed without Enter takes only its short name: the product code
    // proposed for the customer stays as the clerk left it.
    addPartyCodeBox({txt客戶代號, QStringLiteral("客戶代號"),
                     [](const QString &code) {
                         // An unknown code gives an empty list; otherwise code and short name come
                         // in the order of the customer list's first two columns.
                         const std::optional<QString> name = products::customerShortName(code);
                         return name ? QStringList{code, *name} : QStringList();
                     },
                     [this] { lbl客戶簡稱->setText(picked(CustomerPick::ShortName)); },
                     QStringLiteral("取得所有客戶資料錯誤"), lbl客戶簡稱});
    connect(scmd客戶代號, &QPushButton::clicked, this, [this] { customerButton(); });
    connect(txt刀模編號, &QLineEdit::returnPressed, this, [this] { dieEnter(); });
    connect(scmd刀模編號, &QPushButton::clicked, this, [this] { dieButton(); });
    connect(txt刀模數, &QLineEdit::textChanged, this, [this] { recomputeDies(); });
    connect(txt跳模數, &QLineEdit::textChanged, this, [this] { recomputeDies(); });
    // The flag, not the look of the box, decides about the price: recordValues drops 售價 from an
    // edit until it is set.
    connect(scmd修改單價, &QPushButton::clicked, this, [this] {
        m_priceUnlocked = true;
        SetEditableLook(txt售價);
        txt售價->setFocus();
        SelectAllText(txt售價);
    });
}

void frm產品管理系統::buildPrintExtras()
{
    // The cast is unchecked and relies on RecordForm having laid out this panel with a
    // QVBoxLayout; the same goes for the QGridLayout of fra條件設定 below.
    auto *v = static_cast<QVBoxLayout *>(pic列印->layout());
    auto *box = new QGroupBox(pic列印);
    auto *g = new QGridLayout(box);
    g->addWidget(new QLabel(QStringLiteral("客　　戶:"), box), 0, 0);
    // Index 0 is the first customer of the range, 1 the last. The byte limit of 10 matches that of
    // txt客戶代號 in the spec.
    for (int i = 0; i < 2; ++i) {
        txt客戶代號列印[i] = new QLineEdit(box);
        txt客戶代號列印[i]->setObjectName(QStringLiteral("txt客戶代號列印_%1").arg(i));
        LimitBig5Bytes(txt客戶代號列印[i], 10, QString());
        AttachUpperKey(txt客戶代號列印[i]);
        SelectAllOnFocus(txt客戶代號列印[i]);
        lbl客戶簡稱列印[i] = new QLabel(box);
        lbl客戶簡稱列印[i]->setObjectName(QStringLiteral("lbl客戶簡稱列印_%1").arg(i));
        lbl客戶簡稱列印[i]->setMinimumWidth(twipsToPixels(1500));
        connect(txt客戶代號列印[i], &QLineEdit::textChanged, lbl客戶簡稱列印[i], [this, i] { lbl客戶簡稱列印[i]->clear(); });
        connect(txt客戶代號列印[i], &QLineEdit::returnPressed, this, [this, i] { printCustomerEnter(i); });
    }
    g->addWidget(txt客戶代號列印[0], 0, 1);
    g->addWidget(lbl客戶簡稱列印[0], 0, 2);
    g->addWidget(new QLabel(QStringLiteral("～"), box), 0, 3);
    g->addWidget(txt客戶代號列印[1], 0, 4);
    g->addWidget(lbl客戶簡稱列印[1], 0, 5);
    Check1 = new QCheckBox(QStringLiteral("小於等於0不印"), box);
    Check1->setObjectName(QStringLiteral("Check1"));
    g->addWidget(Check1, 1, 1, 1, 3);
    // Below the range options, above the buttons.
    v->insertWidget(v->count() - 2, box);

    // The product-code range stands on a row of its own under the options,
    // captioned; the stock value summary has no product range.
    auto *range = static_cast<QGridLayout *>(fra條件設定->layout());
    // Caption, first code, tilde and last code, in column order. The tilde label already exists in
    // the frame, so its slot stays null until the loop below finds it by its text; the row needs
    // all four.
    QWidget *productRow[] = {new QLabel(QStringLiteral("產品代號:"), fra條件設定), txt列印範圍[0], nullptr,
                             txt列印範圍[1]};
    for (QLabel *l : fra條件設定->findChildren<QLabel *>())
        if (l->text() == QStringLiteral("～"))
            productRow[2] = l;
    for (int c = 0; c < 4; ++c) {
        range->removeWidget(productRow[c]);
        range->addWidget(productRow[c], 3, c);
    }
    // The boxes' columns take the room, also while the row is hidden.
    range->setColumnStretch(1, 1);
    range->setColumnStretch(3, 1);
    // The lambda copies the whole array, not a pointer to it, so the four widgets remain reachable
    // after this method ends. clicked is not emitted when setChecked selects a style.
    for (QRadioButton *r : sopt選擇報表)
        connect(r, &QRadioButton::clicked, this, [this, productRow] {
            const bool summary = printStyle() == 2;
            for (QWidget *w : productRow)
                w->setVisible(!summary);
        });
}

// ---- Store ------------------------------------------------------------------------------

std::optional<QString> frm產品管理系統::storeNewestCode() { return products::newestCode(); }
std::optional<QString> frm產品管理系統::storeMove(const QString &w, const QString &c)
{
    return moveHoldingPosition(products::storeSpec(), w, c);
}
std::optional<QVariantMap> frm產品管理系統::storeRead(const QString &code) { return products::read(code); }
QString frm產品管理系統::storeSave(const QVariantMap &v, const SaveRequest &r) { return products::save(v, r); }
void frm產品管理系統::storeDelete(const QString &code, const RecordContent *shown) { products::remove(code, shown); }

// ---- Record hooks ------------------------------------------------------------------------------

void frm產品管理系統::beforeNewRecord()
{
    // Picture and short name are not fields of the spec, so they are emptied here.
    picture->clear();
    lbl客戶簡稱->clear();
}

// The product code is proposed from the customer, so entry begins there.
QWidget *frm產品管理系統::newRecordFocus() { return txt客戶代號; }

void frm產品管理系統::beforeShow()
{
    picture->clear();
    lbl客戶簡稱->clear();
}

void frm產品管理系統::afterShow(const QVariantMap &row)
{
    // The customer box first: its change empties the short name.
    lbl客戶簡稱->setText(row.value(QStringLiteral("客戶簡稱")).toString().trimmed());
    // The stored total shows only while neither count holds a value.
    const QString stored = txt模數->text();
    // Counts of 2 and 3 show 6, whatever total was stored. One filled count is enough to replace
    // the stored total; it stays only when both are blank.
    if (txt刀模數->text().isEmpty() && txt跳模數->text().isEmpty())
        txt模數->setText(stored);
    else
        recomputeDies();
    picture->restore(row.value(products::kPictureKey).toByteArray());
}

// A save can start before editingFinished has formatted a box, for instance when setText filled
// it, since that signal comes only from the user's editing.
void frm產品管理系統::beforeSave()
{
    formatThreeDecimals(txt成本);
    formatThreeDecimals(txt售價);
}

// Adds to the base's values what lives outside the spec: the short name label and the picture. For
// an edit with the price still locked the key 售價 is absent altogether, not empty; a new product
// keeps it.
QVariantMap frm產品管理系統::recordValues() const
{
    QVariantMap v = RecordForm::recordValues();
    v.insert(QStringLiteral("客戶簡稱"), lbl客戶簡稱->text().trimmed());
    v.insert(products::kPictureKey, picture->bytesForSave());
    // In 修改 the price is written only once unlocked; stock never. The
    // record panel's mode, whichever panel is in front: the record is no
    // more changed behind the 查詢 list than on screen.
    if (recordPanelMode() == kModeEdit && !m_priceUnlocked)
        v.remove(QStringLiteral("售價"));
    return v;
}

void frm產品管理系統::onModeChanged(const QString &modeWord)
{
    if (modeWord == kModeNew || modeWord == kModeEdit) {
        setRecordLooks();
    } else if (modeWord == kModePrint) {
        // The ranges open on the first and last product and customer.
        try {
            const auto first = products::move(kMoveFirst, QString());
            const auto last = products::newestCode();
            if (first && last) {
                txt列印範圍[0]->setText(*first);
                txt列印範圍[1]->setText(*last);
            }
        } catch (const DbError &) {
            // The boxes keep what they held.
        }
        LoadProductCustomerList();
        const RowArray &c = ProductCustomerList;
        // Two columns are required as well as a row, because column 1 is read for the short name
        // and a 1 x 1 empty array has none.
        if (c.rowCount() > 0 && c.columnCount() >= 2) {
            const int last = c.rowCount() - 1;
            txt客戶代號列印[0]->setText(c.text(0, 0).trimmed());
            lbl客戶簡稱列印[0]->setText(c.text(1, 0).trimmed());
            txt客戶代號列印[1]->setText(c.text(0, last).trimmed());
            lbl客戶簡稱列印[1]->setText(c.text(1, last).trimmed());
        }
    }
}

void frm產品管理系統::setRecordLooks()
{
    const bool isNew = ModeWord == kModeNew;
    // Unlocking lasts only until the next entry into new or edit; in an edit 修改單價 then has to be
    // pressed again.
    m_priceUnlocked = false;
    for (QLineEdit *e : {txt產品代號, txt庫存, txt售價, txt客戶代號}) {
        if (isNew)
            SetEditableLook(e);
        else
            SetReadOnlyLook(e);
    }
    scmd客戶代號->setEnabled(isNew);
    scmd修改單價->setEnabled(!isNew);
}

std::optional<std::pair<int, int>> frm產品管理系統::storePosition(const QString &code)
{
    return products::position(code);
}

db::Statement frm產品管理系統::buildQuery() const
{
    return products::queryStatement(queryOption(), txt查詢內容->text());
}

// ---- Customer ------------------------------------------------------------------------------

// Every customer, read where a typed code or short name is looked up and
// where the print ranges start, never for a product shown: the shown one
// carries its short name.
void frm產品管理系統::LoadProductCustomerList()
{
    WaitCursor wait;
    QCoreApplication::processEvents();
    try {
        // When customerList throws, the assignment does not happen and the member keeps the list
        // read before, which the callers go on to use.
        ProductCustomerList = products::customerList();
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("取得所有客戶資料錯誤"));
    }
}

void frm產品管理系統::proposeFor(const QString &customer)
{
    QString code;
    try {
        // Scoped to the try block, so the wait cursor has ended before the message box opens.
        WaitCursor wait;
        code = products::proposeCode(customer);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("依客戶取得流水號錯誤"));
    }
    // After a failed proposal the code is still empty, so the box is emptied too; box and proposal
    // mark are set to the same value.
    txt產品代號->setText(code);
    markProposedCode(code);
}

void frm產品管理系統::customerEnter()
{
    const QString text = txt客戶代號->text().trimmed();
    LoadProductCustomerList();
    FindRowInArray(ProductCustomerList, text, shared().PickedRow);
    if (picked(CustomerPick::Code).isEmpty())
        PickCustomer(text, this);
    // Both values are copied before the boxes change. If neither the lookup nor the picker gave a
    // customer, the boxes are emptied and no code is proposed.
    const QString code = picked(CustomerPick::Code), name = picked(CustomerPick::ShortName);
    txt客戶代號->setText(code);
    lbl客戶簡稱->setText(name);
    if (ModeWord == kModeNew && !code.isEmpty())
        proposeFor(code);
}

void frm產品管理系統::customerButton()
{
    // A cancelled picker changes nothing. No test for the mode follows, because setRecordLooks
    // enables this button for new products only.
    if (!PickCustomer(QString(), this))
        return;
    const QString code = picked(CustomerPick::Code), name = picked(CustomerPick::ShortName);
    txt客戶代號->setText(code);
    lbl客戶簡稱->setText(name);
    proposeFor(code);
    txt產品代號->setFocus();
}

void frm產品管理系統::printCustomerEnter(int i)
{
    const QString text = txt客戶代號列印[i]->text().trimmed();
    LoadProductCustomerList();
    FindRowInArray(ProductCustomerList, text, shared().PickedRow);
    // A short name still beside the box shows that its code was resolved and not changed since,
    // because each change clears the label. Such a code is kept when the picker is cancelled; an
    // unresolved one is removed.
    if (picked(CustomerPick::Code).isEmpty() && !PickCustomer(text, this)) {
        if (lbl客戶簡稱列印[i]->text().isEmpty())
            txt客戶代號列印[i]->clear();
        return;
    }
    txt客戶代號列印[i]->setText(picked(CustomerPick::Code));
    lbl客戶簡稱列印[i]->setText(picked(CustomerPick::ShortName));
}

// ---- Die ------------------------------------------------------------------------------

void frm產品管理系統::FindDieByNumber(const QString &number)
{
    WaitCursor wait;
    QCoreApplication::processEvents();
    // Emptied first, so an unknown number and a failed read both leave an empty number, which
    // dieEnter takes as not found.
    shared().PickedRow = {};
    try {
        if (const QStringList die = lookups::die(number); !die.isEmpty()) {
            // Number and description, where the picker has number and size:
            // only the number is read.
            for (int i = 0; i < die.size(); ++i)
                shared().PickedRow[size_t(i)] = die[i];
        }
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("依刀模編號取得刀模資料錯誤"));
    }
}

void frm產品管理系統::dieEnter()
{
    const QString text = txt刀模編號->text().trimmed();
    FindDieByNumber(text);
    if (picked(DiePick::Number).isEmpty())
        PickDie(text, this);
    // Found, picked or not: a cancelled picker empties the box.
    txt刀模編號->setText(picked(DiePick::Number));
}

void frm產品管理系統::dieButton()
{
    // Unlike after Enter, a cancelled picker leaves the box as it was.
    if (!PickDie(QString(), this))
        return;
    txt刀模編號->setText(picked(DiePick::Number));
    txt刀模尺寸[0]->setFocus();
    SelectAllText(txt刀模尺寸[0]);
}

void frm產品管理系統::recomputeDies()
{
    // Val takes a blank as 0, so 4 and 3 give 12, while 4 and a blank give 0. Only the two counts
    // are connected to this method, so setting the total does not call it again.
    txt模數->setText(vb::NumberText(vb::Val(txt刀模數->text()) * vb::Val(txt跳模數->text())));
}

// ---- Printing ------------------------------------------------------------------------------

void frm產品管理系統::PrintProducts(bool preview)
{
    products::PrintChoice choice;
    const int option = printOption();
    const int style = printStyle();
    // Option 0 prints a single product as a range from its code to itself, option 1 drops the
    // product bound, and other options use the range boxes. Option 0 with style 2 binds product
    // and customer at once.
    choice.productBound = option != 1;
    choice.productFrom = option == 0 ? lbl列印單筆->text().trimmed() : txt列印範圍[0]->text().trimmed();
    choice.productTo = option == 0 ? lbl列印單筆->text().trimmed() : txt列印範圍[1]->text().trimmed();
    // One product prints whatever its customer; the summary always goes by customer.
    choice.customerBound = option != 0 || style == 2;
    choice.customerFrom = txt客戶代號列印[0]->text().trimmed();
    choice.customerTo = txt客戶代號列印[1]->text().trimmed();
    choice.stockOnly = Check1->isChecked();
    PrintProductReport(style, choice, preview, this);
}

void RegisterProductForm()
{
    // The factory makes a window only when it is called, and the name is the same text as formName
    // in the spec.
    registerWorkForm(QStringLiteral("frm產品管理系統"), [] { return new frm產品管理系統; });
}
