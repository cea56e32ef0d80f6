/*
 * Puts the materials master on RecordForm. materialSpec describes the boxes, messages and list,
 * the constructor adds the vendor, query and print widgets, and the store overrides hand reading,
 * saving and deleting to the materials functions. Moves and positions go through m_numbers, for
 * which storeMove first notes where the shown material stands. m_costEdited is set by typing,
 * cleared when a record is begun, shown or saved, and decides whether an edit carries 成本 to the
 * store.
 */
#include "masters/material_form.h"

#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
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
#include "core/shared_values.h"
#include "masters/material_stock_report.h"
#include "masters/phrase_store.h"
#include "masters/lookups.h"
#include "masters/vendor_picker.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"

namespace {

RecordFormSpec materialSpec()
{
    using F = RecordField;
    const auto endRow = [](F f) {
        f.rowEnd = true;
        return f;
    };
    const auto wide = [](F f) {
        f.wide = true;
        return f;
    };
    // Right alignment and numeric are set apart because 成本 passes true and 庫存 false, though both
    // are right-aligned and take F::Decimal.
    const auto number = [](F f, bool numeric) {
        f.rightAligned = true;
        f.numeric = numeric;
        return f;
    };
    F unit = F::make("cbo單位", "單　　位:", 0);
    unit.column = QStringLiteral("單位");
    unit.typeable = true;
    // A function rather than a ready list, so building the spec does not itself read the phrases.
    unit.choicesFrom = [] { return PhraseTexts(PhraseUnitCategory()); };
    unit.choicesErrorTitle = QStringLiteral("取得所有單位資料錯誤");

    RecordFormSpec s;
    s.formName = QStringLiteral("frm物料管理系統");
    s.caption = QStringLiteral("物料管理系統");
    s.table = QStringLiteral("物料資料");
    s.keyBox = QStringLiteral("txt物料號碼");
    s.firstBox = QStringLiteral("txt物料代號");
    s.fieldsPerRow = 2;
    s.fields = {
        endRow(F::make("txt物料號碼", "物料號碼:", 10, F::Upper)),
        endRow(F::make("txt物料代號", "物料代號:", 15, F::Upper)),
        wide(F::make("txt物料名稱", "物料名稱:", 50)),
        endRow(F::make("txt規格", "規        格:", 20)),
        number(F::make("txt成本", "成　　本:", 10, F::Decimal), true),
        number(F::make("txt庫存", "庫　　存:", 8, F::Decimal), false),
        endRow(unit),
        wide(F::make("txt廠商代號", "廠商名稱:", 10)),
        wide(F::make("txt說明1", "說        明:", 100)),
        wide(F::make("txt說明2", "", 100)),
    };
    s.requiredBoxes = {QStringLiteral("txt物料代號"), QStringLiteral("txt物料名稱")};
    s.requiredMessage = materials::kBlankMessage;
    s.showErrorMessage = QStringLiteral("依物料號碼顯示資料發生錯誤!");
    s.renameQuestion = QStringLiteral("確定修改物料編號?");
    s.newestErrorTitle = QStringLiteral("取得所有物料號碼錯誤");
    s.proposeErrorTitle = materials::kNumberingTitle;
    s.closeQuestion = QStringLiteral("確定離開系統嗎？");
    s.readsOpenWithKey = false;
    s.queryOptions = {{QStringLiteral("物料代號"), QStringLiteral("物料代號:"), QStringLiteral("物料代號"), 15}};
    s.defaultQueryOption = 0;
    s.listWidthsTwips = {1500, 3000, 1700, 1000, 1000, 600, 1100, 0};
    s.listRightAligned = {3, 4};
    s.rangeLimit = 15;
    return s;
}

}  // namespace

frm物料管理系統::frm物料管理系統(QWidget *parent)
    : RecordForm(materialSpec(), parent),
      m_numbers(materials::keysStatement(), [this](const KeyList &numbers, const QString &key) {
          // A material the numbers lack stands where its code and 規格 put it.
          if (m_movedFrom.compare(key, Qt::CaseInsensitive) != 0)
              return numbers.count();
          return materials::placeOf(m_movedFromPlace[0], m_movedFromPlace[1]);
      }, &materials::position)
{
    // The base constructor has already made these boxes from materialSpec. The names here must
    // match the spec's, and the pointers must be set before the build functions below use them.
    auto b = [this](const char *name) { return box(QString::fromUtf8(name)); };
    txt物料號碼 = b("txt物料號碼");
    txt物料代號 = b("txt物料代號");
    txt物料名稱 = b("txt物料名稱");
    txt規格 = b("txt規格");
    txt成本 = b("txt成本");
    txt庫存 = b("txt庫存");
    txt廠商代號 = b("txt廠商代號");
    txt說明1 = b("txt說明1");
    txt說明2 = b("txt說明2");
    cbo單位 = comboBox(QStringLiteral("cbo單位"));
    for (QLineEdit *e : {txt物料號碼, txt物料代號, txt規格, txt成本, txt庫存})
        e->setMinimumWidth(twipsToPixels(1600));
    buildVendor();
    buildQueryBoxes();
    buildPrintBoxes();

    connect(txt成本, &QLineEdit::editingFinished, txt成本, [this] { FormatNumberBox(txt成本, QStringLiteral("0.000")); });
    // textEdited comes from the user's typing only, not from setText, so filling the box with a
    // stored cost leaves the flag alone.
    connect(txt成本, &QLineEdit::textEdited, this, [this] { m_costEdited = true; });
}

void frm物料管理系統::buildVendor()
{
    scmd廠商代號 = MakePickButton(pic基本資料, QStringLiteral("scmd廠商代號"), QStringLiteral("廠商視窗"));
    lbl廠商簡稱 = MakeNameLabel(pic基本資料, QStringLiteral("lbl廠商簡稱"), 2400);
    txt廠商代號->setMaximumWidth(twipsToPixels(1600));
    placeInBoxRow(txt廠商代號, {txt廠商代號, scmd廠商代號, lbl廠商簡稱}, lbl廠商簡稱);
    // textChanged fires for setText as well as for typing, so a name never outlives the code it
    // belonged to. Whoever sets both must therefore set the code first and the name after it.
    connect(txt廠商代號, &QLineEdit::textChanged, lbl廠商簡稱, [this] { lbl廠商簡稱->clear(); });
    connect(txt廠商代號, &QLineEdit::returnPressed, this, [this] { vendorEnter(); });
    connect(scmd廠商代號, &QPushButton::clicked, this, [this] { vendorButton(); });
    addPartyCodeBox(PartyCodeBox::codeAndName(txt廠商代號, lbl廠商簡稱, QStringLiteral("廠商代號"), &lookups::vendor,
                                              QStringLiteral("依廠商代號取得廠商資料錯誤")));
}

void frm物料管理系統::buildQueryBoxes()
{
    txt查詢內容N[0] = txt查詢內容;
    QGridLayout *g = conditionLayout();
    const struct {
        const char *caption;
        int limit;
    } rest[] = {{"物料名稱:", 50}, {"規　　格:", 20}, {"廠商名稱:", 20}};
    // Box 0 already exists, so the new ones start at 1 and read rest one place lower: i = 3 takes
    // rest[2], the vendor name with its limit of 20 Big5 bytes, ten Chinese characters.
    for (int i = 1; i < 4; ++i) {
        auto *label = new QLabel(QString::fromUtf8(rest[i - 1].caption), frame查詢條件);
        label->setObjectName(QStringLiteral("lbl查詢名稱_%1").arg(i));
        auto *box = new QLineEdit(frame查詢條件);
        box->setObjectName(QStringLiteral("txt查詢內容_%1").arg(i));
        LimitBig5Bytes(box, rest[i - 1].limit, QString());
        AttachUpperKey(box);
        SelectAllOnFocus(box);
        g->addWidget(label, i, 0);
        g->addWidget(box, i, 1);
        txt查詢內容N[i] = box;
    }
}

void frm物料管理系統::buildPrintBoxes()
{
    // The code range moves from the range option into the selection, which
    // every print option prints alike.
    auto *range = static_cast<QGridLayout *>(fra條件設定->layout());
    // Hides the widget that stood between the two range boxes; it would be left behind alone once
    // they move, and the new group has its own ～.
    if (QLayoutItem *between = range->itemAtPosition(2, 2); between && between->widget())
        between->widget()->hide();
    auto *box = new QGroupBox(QStringLiteral("列印條件"), pic列印);
    box->setObjectName(QStringLiteral("fra列印條件"));
    auto *g = new QGridLayout(box);
    txt列印範圍N[0] = txt列印範圍[0];
    txt列印範圍N[1] = txt列印範圍[1];
    for (int i = 2; i < 5; ++i) {
        txt列印範圍N[i] = new QLineEdit(box);
        txt列印範圍N[i]->setObjectName(QStringLiteral("txt列印範圍_%1").arg(i));
        AttachUpperKey(txt列印範圍N[i]);
        SelectAllOnFocus(txt列印範圍N[i]);
    }
    LimitBig5Bytes(txt列印範圍N[2], 50, QString());
    LimitBig5Bytes(txt列印範圍N[3], 20, QString());
    LimitBig5Bytes(txt列印範圍N[4], 20, QString());
    g->addWidget(new QLabel(QStringLiteral("物料代號:"), box), 0, 0);
    // Adding the framework's box to this layout also makes the new group its parent, which takes
    // it out of fra條件設定. The pointers in txt列印範圍 stay valid.
    g->addWidget(txt列印範圍N[0], 0, 1);
    g->addWidget(new QLabel(QStringLiteral("～"), box), 0, 2);
    g->addWidget(txt列印範圍N[1], 0, 3);
    g->addWidget(new QLabel(QStringLiteral("物料名稱:"), box), 1, 0);
    g->addWidget(txt列印範圍N[2], 1, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("規　　格:"), box), 2, 0);
    g->addWidget(txt列印範圍N[3], 2, 1);
    g->addWidget(new QLabel(QStringLiteral("廠　　商:"), box), 3, 0);
    g->addWidget(txt列印範圍N[4], 3, 1);
    scmd廠商 = MakePickButton(box, QStringLiteral("scmd廠商"), QStringLiteral("廠商視窗"));
    g->addWidget(scmd廠商, 3, 2, 1, 2, Qt::AlignLeft);
    // It leaves out the stock of 0 as well: the caption says so.
    schk庫存 = new QCheckBox(QStringLiteral("庫存 <= 0 不印"), box);
    schk庫存->setObjectName(QStringLiteral("schk庫存"));
    g->addWidget(schk庫存, 4, 1);
    printLayout()->insertWidget(printLayout()->indexOf(fra條件設定) + 1, box);
    QWidget *previous = txt列印範圍N[0];
    // The casts give the list one element type, as it mixes line edits with a check box. Each pass
    // links one pair, so previous has to advance for the chain to run from the first code box to
    // schk庫存; scmd廠商 is not part of it.
    for (QWidget *next : {static_cast<QWidget *>(txt列印範圍N[1]), static_cast<QWidget *>(txt列印範圍N[2]),
                          static_cast<QWidget *>(txt列印範圍N[3]), static_cast<QWidget *>(txt列印範圍N[4]),
                          static_cast<QWidget *>(schk庫存)}) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }

    // The options change only their colours here: the range stays open.
    for (QRadioButton *option : sopt條件設定)
        connect(option, &QRadioButton::clicked, this, [this] {
            EnableControl(txt列印範圍N[0]);
            EnableControl(txt列印範圍N[1]);
        });
    connect(scmd廠商, &QPushButton::clicked, this, [this] { printVendorButton(); });
}

// ---- Store ------------------------------------------------------------------------------

std::optional<QString> frm物料管理系統::storeNewestCode() { return m_numbers.newest(); }

void frm物料管理系統::forgetMoves() { m_numbers.forget(); }

std::optional<QString> frm物料管理系統::storeMove(const QString &w, const QString &current)
{
    const ShownRecord &shown = record();
    // The place is noted only when the stored record on screen is the one being left. Otherwise
    // the older note stays, and the constructor's callback ignores it unless its key matches.
    if (shown.isStored() && shown.content() && current.trimmed().compare(shown.key(), Qt::CaseInsensitive) == 0) {
        m_movedFrom = shown.key();
        m_movedFromPlace[0] = shown.content()->header.value(QStringLiteral("物料代號")).toString();
        m_movedFromPlace[1] = shown.content()->header.value(QStringLiteral("規格")).toString();
    }
    // Comes after the note above, because the move may ask the callback for the place of a number
    // missing from the list.
    return m_numbers.move(w, current);
}

std::optional<QVariantMap> frm物料管理系統::storeRead(const QString &code)
{
    std::optional<QVariantMap> row = materials::read(code);
    // Told even when the read found no row, but not when it throws.
    m_numbers.showing(code.trimmed());
    return row;
}

QString frm物料管理系統::storeSave(const QVariantMap &v, const SaveRequest &r) { return materials::save(v, r); }

void frm物料管理系統::storeDelete(const QString &code, const RecordContent *shown) { materials::remove(code, shown); }

std::optional<std::pair<int, int>> frm物料管理系統::storePosition(const QString &code)
{
    return m_numbers.position(code);
}

// ---- Record hooks ------------------------------------------------------------------------------

void frm物料管理系統::beforeNewRecord()
{
    lbl廠商簡稱->clear();
    m_costEdited = false;
}

QWidget *frm物料管理系統::newRecordFocus() { return txt物料代號; }

void frm物料管理系統::beforeShow()
{
    // Emptied before the new record comes in, so the previous material's vendor name does not
    // stand beside it.
    lbl廠商簡稱->clear();
    m_costEdited = false;
}

void frm物料管理系統::afterShow(const QVariantMap &row)
{
    // The name must go in after the code box is filled, since a change of the code clears this
    // label.
    lbl廠商簡稱->setText(row.value(QStringLiteral("廠商簡稱")).toString().trimmed());
}

void frm物料管理系統::beforeSave()
{
    // editingFinished comes only on Enter or when the box loses the focus. A save started with the
    // cursor still in the box would otherwise take the cost as typed.
    FormatNumberBox(txt成本, QStringLiteral("0.000"));
}

void frm物料管理系統::afterSaved(bool isNew)
{
    RecordForm::afterSaved(isNew);
    // The typed cost is stored now: a later save from this screen writes it
    // only when it is typed again, so a purchase order's newer cost stays.
    m_costEdited = false;
}

QVariantMap frm物料管理系統::recordValues() const
{
    QVariantMap v = RecordForm::recordValues();
    // The short name sits in a label that materialSpec does not list as a field, so it is added to
    // the base's values by hand.
    v.insert(QStringLiteral("廠商簡稱"), lbl廠商簡稱->text().trimmed());
    // An edit writes the cost only when it was typed: a purchase order saved
    // since the material was shown keeps the price it set. The record
    // panel's mode, whichever panel is in front.
    if (recordPanelMode() == kModeEdit && !m_costEdited)
        v.remove(QStringLiteral("成本"));
    return v;
}

void frm物料管理系統::onModeChanged(const QString &modeWord)
{
    // Stock is typed for a new material only; receipts and issues move it after.
    if (modeWord == kModeNew)
        SetEditableLook(txt庫存);
    else if (modeWord == kModeEdit)
        SetReadOnlyLook(txt庫存);
    if (modeWord != kModePrint)
        return;
    txt列印範圍N[0]->clear();
    // Fifteen is the length limit of 物料代號. With the empty lower box this opens the range from the
    // start to the far end, so an untouched panel does not narrow the codes.
    txt列印範圍N[1]->setText(QString(15, QLatin1Char('z')));
    for (int i = 2; i < 5; ++i) {
        txt列印範圍N[i]->clear();
        EnableControl(txt列印範圍N[i]);
    }
}

// ---- Vendor ------------------------------------------------------------------------------

void frm物料管理系統::vendorEnter()
{
    FindOrPickVendor(txt廠商代號->text().trimmed(), this);
    // Code before name: the changed code clears the label through textChanged, so the other order
    // would lose the name.
    txt廠商代號->setText(picked(VendorPick::Code));
    lbl廠商簡稱->setText(picked(VendorPick::ShortName));
}

void frm物料管理系統::vendorButton()
{
    // Starts from an empty search, not from the typed code. Without a pick the code and name stay
    // as they were.
    if (!PickVendor(QString(), this))
        return;
    txt廠商代號->setText(picked(VendorPick::Code));
    lbl廠商簡稱->setText(picked(VendorPick::ShortName));
    txt廠商代號->setFocus();
}

void frm物料管理系統::printVendorButton()
{
    if (!PickVendor(txt列印範圍N[4]->text(), this))
        return;
    // The print selection takes the vendor's short name, where the record's vendor box takes the
    // code.
    txt列印範圍N[4]->setText(picked(VendorPick::ShortName));
    txt列印範圍N[4]->setFocus();
}

// ---- Query panel ------------------------------------------------------------------------------

db::Statement frm物料管理系統::buildQuery() const
{
    // The order is code, name, 規格 and vendor, the same as the boxes' indexes.
    return materials::queryStatement(
        {txt查詢內容N[0]->text(), txt查詢內容N[1]->text(), txt查詢內容N[2]->text(), txt查詢內容N[3]->text()});
}

void frm物料管理系統::rememberQueryTexts()
{
    // Kept trimmed, so a restored text can differ from the typed one by its outer blanks.
    for (int i = 0; i < 4; ++i)
        m_queryTexts[i] = txt查詢內容N[i]->text().trimmed();
}

void frm物料管理系統::restoreQueryTexts()
{
    for (int i = 0; i < 4; ++i)
        txt查詢內容N[i]->setText(m_queryTexts[i]);
}

// ---- Printing ------------------------------------------------------------------------------

materials::StockListChoice frm物料管理系統::stockListChoice() const
{
    materials::StockListChoice c;
    c.codeFrom = txt列印範圍N[0]->text().trimmed();
    // The upper code alone goes through paddedCodeTo, and is handed over untrimmed.
    c.codeTo = materials::paddedCodeTo(txt列印範圍N[1]->text());
    c.name = txt列印範圍N[2]->text().trimmed();
    c.grade = txt列印範圍N[3]->text().trimmed();
    c.vendor = txt列印範圍N[4]->text().trimmed();
    c.inStockOnly = schk庫存->isChecked();
    return c;
}

// The leading :: reaches the free function; without it the member of the same name would hide it
// and the call would not compile.
void frm物料管理系統::PrintMaterialStockList(bool preview) { ::PrintMaterialStockList(stockListChoice(), preview, this); }

void RegisterMaterialForm()
{
    registerWorkForm(QStringLiteral("frm物料管理系統"), [] { return new frm物料管理系統; });
}
