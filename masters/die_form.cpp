/*
 * Runs the die master's screen on top of RecordForm. dieSpec describes the fields, query options
 * and print styles; the constructor picks up the boxes made from it and adds the vendor look-up,
 * the picture, the quick search, the condition boxes and the filters of the printed list. Records
 * pass through the store overrides to dies::, and the hooks for a new or shown record bring the
 * picture, vendor name and total into line with it. Vendor picks arrive through PickedRow, and the
 * quick search ends either in a shown die or on the query panel.
 */
#include "masters/die_form.h"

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
#include "core/list_choice.h"
#include "core/main_form.h"
#include "core/picked_row.h"
#include "core/record_picture.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/vb.h"
#include "masters/die_reports.h"
#include "masters/die_store.h"
#include "masters/lookups.h"
#include "masters/phrase_combo.h"
#include "masters/vendor_picker.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"

namespace {

// The box names are keys: the constructor asks for the widgets by the same texts, and keyBox,
// firstBox and requiredBoxes refer to them too. A renamed box has to be changed in all these
// places.
RecordFormSpec dieSpec()
{
    using F = RecordField;
    // Makes a right-aligned decimal box with a limit of 6 and a unit behind it. The column is
    // given separately because it can differ from the box name: txt刀模尺寸_0 is kept in 尺寸1.
    const auto number = [](const char *box, const char *label, const char *column, const char *unit) {
        F f = F::make(box, label, 6, F::Decimal);
        f.column = QString::fromUtf8(column);
        f.rightAligned = true;
        f.after = QString::fromUtf8(unit);
        return f;
    };
    F shape = F::make("cbo刀模型狀", "刀模型狀:", 0);
    shape.typeable = true;
    // The phrases are fetched when this callable is run, not while the spec is put together.
    shape.choicesFrom = [] { return PhraseComboEntries(dies::kShapeCategory); };
    shape.choicesErrorTitle = kPhraseComboErrorTitle;
    F date = F::make("txt最近異動日", "最近異動日:", 7, F::Digits);
    date.rocDate = true;  // padded, not checked: a die may carry no date
    F cost = F::make("txt費用", "費　　用:", 20, F::Decimal);
    cost.rightAligned = true;
    F note = F::make("txt說明", "說　　明:", 50);
    note.wide = true;

    RecordFormSpec s;
    s.formName = QStringLiteral("frm刀模管理系統");
    s.caption = QStringLiteral("刀模管理系統");
    s.table = QStringLiteral("刀模資料");
    s.keyBox = QStringLiteral("txt刀模編號");
    s.keyCompanions = {QStringLiteral("cbo刀模型狀")};
    s.firstBox = QStringLiteral("txt刀模尺寸_0");
    s.fieldsPerRow = 3;
    s.fields = {
        shape,
        date,
        F::make("txt刀模編號", "刀模編號:", 16, F::Upper),
        number("txt刀模尺寸_0", "左右尺寸:", "尺寸1", "mm"),
        number("txt刀模尺寸_1", "上下尺寸:", "尺寸2", "mm"),
        number("txtR角", "Ｒ　　角:", "R角", "R"),
        number("txt刀模數", "左右模數:", "刀模數", "模"),
        number("txt跳模數", "上下模數:", "跳模數", "模"),
        number("txt模數", "總  模  數:", "模數", "模"),
        number("txt模距", "左右模距:", "模距", "mm"),
        number("txt跳距", "上下模距:", "跳距", "mm"),
        F::make("txt儲位", "儲　　位:", 20),
        F::make("txt廠商代號", "廠商名稱:", 10),
        cost,
        note,
    };
    s.requiredBoxes = {QStringLiteral("txt刀模編號")};
    s.requiredMessage = dies::kBlankMessage;
    s.showErrorMessage = QStringLiteral("依刀模編號顯示資料發生錯誤!");
    s.renameQuestion = QStringLiteral("確定修改刀模編號?");
    s.newestErrorTitle = QStringLiteral("取得所有刀模編號錯誤");
    s.proposeErrorTitle = QStringLiteral("取得刀模編號流水號錯誤");
    s.reloadReportsFailure = false;
    s.f4Prints = false;
    // The position in this list is the option number. conditionEntryBox treats 4 as the combined
    // condition and buildQuery passes the number on to dies::queryStatement, so the order cannot
    // change here alone.
    s.queryOptions = {
        {QStringLiteral("刀模編號"), QString(), QStringLiteral("刀模編號"), 10},
        {QStringLiteral("說　　明"), QString(), QStringLiteral("說明"), 10},
        {QStringLiteral("儲　　位"), QString(), QStringLiteral("儲位"), 10},
        {QStringLiteral("說明+儲位"), QString(), QString(), 10},
        {QStringLiteral("綜合條件"), QString(), QString(), 10},
    };
    s.defaultQueryOption = 4;
    s.queryUpper = false;
    s.listWidthsTwips = {1500, 1500, 800, 1500, 1100, 1100, 2400, 0};
    // Style 0 is the requisition and 1 the list; PrintDies and onPrintStyleChosen both test for 0.
    s.printStyles = {QStringLiteral("請購單"), QStringLiteral("明細表")};
    s.defaultPrintOption = 0;
    s.rangeLimit = 10;
    s.initialStatusTexts = {QStringLiteral("目前筆數"), QString(), QStringLiteral("總筆數"), QString()};
    return s;
}

// Makes an entry box outside the record fields. The limit counts Big5 bytes, where a Chinese
// character takes two, so a limit of 10 holds five of them.
QLineEdit *newBox(QWidget *parent, const QString &name, int limit)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(name);
    LimitBig5Bytes(b, limit, QString());
    SelectAllOnFocus(b);
    return b;
}

}  // namespace

// The base constructor has already created the boxes from dieSpec, so the members set here only
// point at widgets that the form owns.
frm刀模管理系統::frm刀模管理系統(QWidget *parent) : RecordForm(dieSpec(), parent)
{
    auto b = [this](const char *name) { return box(QString::fromUtf8(name)); };
    cbo刀模型狀 = comboBox(QStringLiteral("cbo刀模型狀"));
    txt最近異動日 = b("txt最近異動日");
    txt刀模編號 = b("txt刀模編號");
    txt刀模尺寸[0] = b("txt刀模尺寸_0");
    txt刀模尺寸[1] = b("txt刀模尺寸_1");
    txtR角 = b("txtR角");
    txt刀模數 = b("txt刀模數");
    txt跳模數 = b("txt跳模數");
    txt模數 = b("txt模數");
    txt模距 = b("txt模距");
    txt跳距 = b("txt跳距");
    txt儲位 = b("txt儲位");
    txt廠商代號 = b("txt廠商代號");
    txt費用 = b("txt費用");
    txt說明 = b("txt說明");

    // Boxes keep room for what they hold beside the picture frame.
    for (QLineEdit *e : {txt最近異動日, txt刀模尺寸[0], txt刀模尺寸[1], txtR角, txt刀模數, txt跳模數, txt模數, txt模距, txt跳距})
        e->setMinimumWidth(twipsToPixels(1000));
    for (QLineEdit *e : {txt刀模編號, txt儲位, txt廠商代號, txt費用})
        e->setMinimumWidth(twipsToPixels(1500));
    // The units keep clear of the next caption.
    for (int unitColumn : {2, 5})
        recordLayout()->setColumnMinimumWidth(unitColumn, twipsToPixels(500));
    // The order of these steps matters. The vendor's name goes into the grid before the picture
    // takes the next free column, and the quick search comes after both so that its row spans the
    // full width.
    buildVendor();
    auto *frame = new QGroupBox(QStringLiteral("刀模圖案"), pic基本資料);
    auto *fl = new QVBoxLayout(frame);
    picture = new RecordPicture(QStringLiteral("2"), frame);
    fl->addWidget(picture);
    recordLayout()->addWidget(frame, 0, recordLayout()->columnCount(), 7, 1, Qt::AlignTop);
    buildQuickFind();
    buildQueryBoxes();
    buildListFilters();
    // Sets the starting visibility of the two print groups. It has to follow buildListFilters,
    // which creates one of them.
    onPrintStyleChosen(0);

    // Only a shape picked from the list renumbers; a typed one is only typed.
    OnListChoice(cbo刀模型狀, this, [this](int) { shapeChosen(); });
    // Only the two counts are watched. The total they write is not, so setting it does not call
    // countsChanged again.
    connect(txt刀模數, &QLineEdit::textChanged, this, [this] { countsChanged(); });
    connect(txt跳模數, &QLineEdit::textChanged, this, [this] { countsChanged(); });
}

void frm刀模管理系統::buildVendor()
{
    QGridLayout *g = recordLayout();
    int row = 0, column = 0;
    // The base placed the box, so its cell is searched for instead of assumed. An empty cell
    // yields a null item, hence the test before the widget is read.
    for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 0; c < g->columnCount(); ++c)
            if (QLayoutItem *item = g->itemAtPosition(r, c); item && item->widget() == txt廠商代號) {
                row = r;
                column = c;
            }
    // The name and the picker button stand after the code, in its unit's place.
    auto *beside = new QWidget(pic基本資料);
    auto *h = new QHBoxLayout(beside);
    h->setContentsMargins(0, 0, 0, 0);
    scmd廠商代號 = new QPushButton(QStringLiteral("..."), beside);
    scmd廠商代號->setObjectName(QStringLiteral("scmd廠商代號"));
    scmd廠商代號->setFocusPolicy(Qt::NoFocus);
    scmd廠商代號->setFixedWidth(twipsToPixels(400));
    lbl廠商簡稱 = new QLabel(beside);
    lbl廠商簡稱->setObjectName(QStringLiteral("lbl廠商簡稱"));
    lbl廠商簡稱->setMinimumWidth(twipsToPixels(1500));
    h->addWidget(scmd廠商代號);
    h->addWidget(lbl廠商簡稱, 1);
    g->addWidget(beside, row, column + 1);

    // Every change of the code clears the name, so an old name cannot stand beside a new code. It
    // also happens when the program sets the text, so code that fills both must write the code
    // first and the name second.
    connect(txt廠商代號, &QLineEdit::textChanged, lbl廠商簡稱, [this] { lbl廠商簡稱->clear(); });
    connect(txt廠商代號, &QLineEdit::returnPressed, this, [this] { vendorEnter(); });
    connect(scmd廠商代號, &QPushButton::clicked, this, [this] { vendorButton(); });
    addPartyCodeBox(PartyCodeBox::codeAndName(txt廠商代號, lbl廠商簡稱, QStringLiteral("廠商代號"), &lookups::vendor,
                                              QStringLiteral("依廠商代號取得廠商資料錯誤")));
}

void frm刀模管理系統::buildQuickFind()
{
    frame速查 = new QGroupBox(QStringLiteral("速查"), pic基本資料);
    frame速查->setObjectName(QStringLiteral("frame速查"));
    auto *h = new QHBoxLayout(frame速查);
    txt刀模編號1 = new QLineEdit(frame速查);
    txt刀模編號1->setObjectName(QStringLiteral("txt刀模編號1"));
    // Unlike the other boxes, it keeps its text unselected on focus.
    LimitBig5Bytes(txt刀模編號1, 16, QString());
    SetBackColor(txt刀模編號1, 0xFFFFC0u);  // light blue
    scmd刀模編號查詢 = new QPushButton(QStringLiteral("查詢"), frame速查);
    scmd刀模編號查詢->setObjectName(QStringLiteral("scmd刀模編號查詢"));
    h->addWidget(new QLabel(QStringLiteral("刀模編號:"), frame速查));
    h->addWidget(txt刀模編號1);
    h->addWidget(scmd刀模編號查詢);
    h->addStretch(1);
    // rowCount is one past the last used row, so the frame gets a new row at the bottom and spans
    // all columns, the picture's included.
    recordLayout()->addWidget(frame速查, recordLayout()->rowCount(), 0, 1, recordLayout()->columnCount());
    // Enter goes through the button, so both ways end in QuickFind, and Enter does nothing while
    // the button is disabled.
    connect(txt刀模編號1, &QLineEdit::returnPressed, scmd刀模編號查詢, &QPushButton::click);
    connect(scmd刀模編號查詢, &QPushButton::clicked, this, [this] { QuickFind(); });
}

void frm刀模管理系統::buildQueryBoxes()
{
    // Box 0 is the base's own condition box under a second name, so the loops over all five texts
    // include it, and the loop below creates only 1 to 4.
    txt查詢內容N[0] = txt查詢內容;
    QGridLayout *g = conditionLayout();
    cbo查詢內容 = new QComboBox(frame查詢條件);
    cbo查詢內容->setObjectName(QStringLiteral("cbo查詢內容"));
    cbo查詢內容->setEditable(true);
    // A typed shape is used for the search but not added to the list when Enter is pressed.
    cbo查詢內容->setInsertPolicy(QComboBox::NoInsert);
    g->addWidget(new QLabel(QStringLiteral("刀模型狀:"), frame查詢條件), 1, 0);
    g->addWidget(cbo查詢內容, 1, 1, 1, 3);
    const int limits[5] = {10, 6, 6, 10, 10};
    for (int i = 1; i < 5; ++i)
        txt查詢內容N[i] = newBox(frame查詢條件, QStringLiteral("txt查詢內容_%1").arg(i), limits[i]);
    g->addWidget(new QLabel(QStringLiteral("刀模尺寸:"), frame查詢條件), 2, 0);
    g->addWidget(txt查詢內容N[1], 2, 1);
    g->addWidget(new QLabel(QStringLiteral("＊"), frame查詢條件), 2, 2);
    g->addWidget(txt查詢內容N[2], 2, 3);
    g->addWidget(new QLabel(QStringLiteral("Ｒ　　角:"), frame查詢條件), 3, 0);
    g->addWidget(txt查詢內容N[3], 3, 1);
    g->addWidget(new QLabel(QStringLiteral("總  模  數:"), frame查詢條件), 4, 0);
    g->addWidget(txt查詢內容N[4], 4, 1);
    // Box 0 stands at the top of the frame without a caption.
    g->addWidget(txt查詢內容, 0, 1, 1, 3);

    // Clicking an option only colours it and sets the condition: the boxes
    // are shared by every option, so box 0 keeps its text and its caption.
    for (int i = 0; i < int(sopt查詢條件.size()); ++i) {
        // Removes the handlers this form already has on the click, so that only the one connected
        // next answers it. The order cannot be reversed: the disconnect would take the new handler
        // away as well.
        disconnect(sopt查詢條件[i], &QRadioButton::clicked, this, nullptr);
        connect(sopt查詢條件[i], &QRadioButton::clicked, this, [this, i] {
            // Both texts are read before ChooseQueryOption and written back after it, so whatever
            // that call does to them is undone.
            const QString text = txt查詢內容->text(), caption = lbl查詢名稱->text();
            ChooseQueryOption(i);
            txt查詢內容->setText(text);
            lbl查詢名稱->setText(caption);
        });
    }
}

void frm刀模管理系統::buildListFilters()
{
    SSPanel1 = new QGroupBox(QStringLiteral("條件設定"), pic列印);
    SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
    auto *g = new QGridLayout(SSPanel1);
    // Box 2 takes the shape, 3 and 4 the first and last date. PrintDies hands them on in this
    // order.
    txt列印範圍2 = newBox(SSPanel1, QStringLiteral("txt列印範圍_2"), 10);
    txt列印範圍3 = newBox(SSPanel1, QStringLiteral("txt列印範圍_3"), 10);
    txt列印範圍4 = newBox(SSPanel1, QStringLiteral("txt列印範圍_4"), 10);
    g->addWidget(new QLabel(QStringLiteral("刀模型狀："), SSPanel1), 0, 0);
    g->addWidget(txt列印範圍2, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("日　　期："), SSPanel1), 1, 0);
    g->addWidget(txt列印範圍3, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("～"), SSPanel1), 1, 2);
    g->addWidget(txt列印範圍4, 1, 3);
    // In the place of the range options, which the list does not use.
    printLayout()->insertWidget(printLayout()->indexOf(fra條件設定) + 1, SSPanel1);
}

// ---- Store ------------------------------------------------------------------------------

std::optional<QString> frm刀模管理系統::storeNewestCode() { return dies::newestCode(); }
std::optional<QString> frm刀模管理系統::storeMove(const QString &w, const QString &c)
{
    return moveHoldingPosition(dies::storeSpec(), w, c);
}
std::optional<QVariantMap> frm刀模管理系統::storeRead(const QString &code) { return dies::read(code); }
// The number depends on the shape on the screen, so the shape must be set before a code is
// proposed; beforeNewRecord puts \"A\" there.
QString frm刀模管理系統::storeProposeCode() { return dies::nextNumber(cbo刀模型狀->currentText()); }
QString frm刀模管理系統::storeSave(const QVariantMap &v, const SaveRequest &r) { return dies::save(v, r); }
void frm刀模管理系統::storeDelete(const QString &code, const RecordContent *shown) { dies::remove(code, shown); }
std::optional<std::pair<int, int>> frm刀模管理系統::storePosition(const QString &code)
{
    return masterstore::position(dies::storeSpec(), code);
}

void frm刀模管理系統::beforeNewRecord()
{
    picture->clear();
    // The proposal follows the shape.
    txt最近異動日->setText(TodayRoc());
    // Setting the edit text is not a pick from the list, so shapeChosen does not run for it.
    cbo刀模型狀->setEditText(QStringLiteral("A"));
}

// A die that cannot be shown keeps no picture of the one before.
void frm刀模管理系統::beforeShow() { picture->clear(); }

void frm刀模管理系統::afterShow(const QVariantMap &row)
{
    // The total shown (and saved next) is the product of the counts whenever
    // either count holds text; the stored total only when both are empty.
    countsChanged();
    // Written after the code box has been filled, because a change of the code clears this label.
    // The name comes from the row itself, without a vendor look-up.
    lbl廠商簡稱->setText(row.value(dies::kVendorName).toString().trimmed());
    // A row without a picture gives an empty byte array here.
    picture->restore(row.value(dies::kPictureKey).toByteArray());
}

// Adds the picture to the values of the base's fields. It uses the key that afterShow reads, so a
// picture that is shown and saved goes back to the same place.
QVariantMap frm刀模管理系統::recordValues() const
{
    QVariantMap v = RecordForm::recordValues();
    v.insert(dies::kPictureKey, picture->bytesForSave());
    return v;
}


void frm刀模管理系統::onModeChanged(const QString &modeWord)
{
    if (modeWord != kModePrint)
        return;
    try {
        // Proposes the newest die as the end of the range. When there is none, the box keeps its
        // text.
        if (const std::optional<QString> last = dies::newestCode())
            txt列印範圍[1]->setText(*last);
    } catch (const DbError &) {
        // The range end stays as it was; printing reports its own errors.
    }
    // The first five digits are the year and month, so 1090503 gives 10905 + 01 = 1090501.
    // Together with the month end below, the list starts out covering the current month.
    txt列印範圍3->setText(TodayRoc().left(5) + QStringLiteral("01"));
    txt列印範圍4->setText(MonthEndRoc());
    for (QLineEdit *box : {txt列印範圍2, txt列印範圍3, txt列印範圍4})
        EnableControl(box);
    ChoosePrintStyle(0);
    sopt條件設定[0]->setFocus();
}

// Exactly one of the two groups is visible: the range options for the requisition, the shape and
// date filters for the list.
void frm刀模管理系統::onPrintStyleChosen(int index)
{
    fra條件設定->setVisible(index == 0);
    SSPanel1->setVisible(index != 0);
}

// ---- Entry fields ------------------------------------------------------------------------------

void frm刀模管理系統::shapeChosen()
{
    // An existing die keeps its number when its shape is changed, unless a rename has been
    // confirmed.
    if (ModeWord != kModeNew && !KeyRenameConfirmed)
        return;
    QString number;
    try {
        // Ends with the try block, before the handler runs, so the message below does not appear
        // under the wait cursor.
        WaitCursor wait;
        number = dies::nextNumber(cbo刀模型狀->currentText());
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("取得刀模編號流水號錯誤"));
    }
    // After a failed look-up number is still empty, so the box is emptied instead of keeping the
    // number of the shape before.
    txt刀模編號->setText(number);
    markProposedCode(number);
}

void frm刀模管理系統::countsChanged()
{
    // With both counts empty the total is left alone, so a die stored with only a total keeps it.
    // With one empty, that one counts as 0: 4 and 3 give 12, 4 and nothing gives 0.
    if (txt刀模數->text().trimmed().isEmpty() && txt跳模數->text().trimmed().isEmpty())
        return;
    txt模數->setText(vb::NumberText(vb::Val(txt刀模數->text()) * vb::Val(txt跳模數->text())));
}

void frm刀模管理系統::vendorEnter()
{
    FindOrPickVendor(txt廠商代號->text().trimmed(), this);
    // The code goes first: changing it clears the label, which would wipe a name set earlier.
    txt廠商代號->setText(picked(VendorPick::Code));
    lbl廠商簡稱->setText(picked(VendorPick::ShortName));
}

void frm刀模管理系統::vendorButton()
{
    // The picker opens without a seed, whatever the code box holds. Giving up the pick leaves code
    // and name as they were; a pick moves on to the cost.
    if (!PickVendor(QString(), this))
        return;
    txt廠商代號->setText(picked(VendorPick::Code));
    lbl廠商簡稱->setText(picked(VendorPick::ShortName));
    txt費用->setFocus();
    SelectAllText(txt費用);
}

// ---- Quick find ------------------------------------------------------------------------------

void frm刀模管理系統::QuickFind()
{
    const QString number = txt刀模編號1->text().trimmed();
    if (number.isEmpty()) {
        MsgBox(QStringLiteral("請輸入欲查詢的刀模編號!!"), vbExclamation, QStringLiteral("訊息"));
        return;
    }
    QStringList found;
    try {
        WaitCursor wait;
        found = lookups::die(number);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("速查錯誤"));
        return;
    }
    if (!found.isEmpty()) {
        // The call gets the address of the code, so ShowForEdit uses found[0] as that call leaves
        // it. When it returns false, the found die is not shown.
        if (LeaveRecordFirst(&found[0]))
            ShowForEdit(found[0]);
    } else {
        // Option 0 is the die number, so an unmatched text is looked for in that column on the
        // query panel.
        ListOnQueryPanel(0, txt刀模編號1->text());
    }
}

// ---- Query panel ------------------------------------------------------------------------------

db::Statement frm刀模管理系統::buildQuery() const
{
    // All conditions are handed over whatever the option is; choosing among them is left to
    // dies::queryStatement. The box numbers follow buildQueryBoxes: 1 and 2 the sizes, 3 the
    // radius, 4 the total.
    dies::Conditions cond;
    cond.shape = cbo查詢內容->currentText();
    cond.size1 = txt查詢內容N[1]->text();
    cond.size2 = txt查詢內容N[2]->text();
    cond.radius = txt查詢內容N[3]->text();
    cond.total = txt查詢內容N[4]->text();
    return dies::queryStatement(queryOption(), txt查詢內容->text(), cond);
}

bool frm刀模管理系統::onQueryOptionChosen(int) { return false; }

// Names the box where typing starts: the shape list for the combined condition, the shared box for
// options 0 to 3. For any other option it is null, which a caller must allow for.
QWidget *frm刀模管理系統::conditionEntryBox(int option) const
{
    if (option == 4)
        return cbo查詢內容;
    return option >= 0 && option < 4 ? txt查詢內容 : nullptr;
}

void frm刀模管理系統::beforeQueryOnEntry() { FillPhraseCombo(dies::kShapeCategory, cbo查詢內容); }

// Keeps the five box texts, trimmed, for restoreQueryTexts to put back. The shape in cbo查詢內容 is
// not among them.
void frm刀模管理系統::rememberQueryTexts()
{
    for (int i = 0; i < 5; ++i)
        m_queryTexts[i] = txt查詢內容N[i]->text().trimmed();
}

void frm刀模管理系統::restoreQueryTexts()
{
    for (int i = 0; i < 5; ++i)
        txt查詢內容N[i]->setText(m_queryTexts[i]);
}

// ---- Printing ------------------------------------------------------------------------------

void frm刀模管理系統::PrintDies(bool preview)
{
    // The requisition takes its range from the print options. The list ignores that range and
    // takes the shape and the two dates, trimmed, from the boxes of SSPanel1.
    if (printStyle() == 0) {
        const PrintSelection sel = printSelection();
        PrintDieRequisition(preview, sel.from, sel.to, this);
    } else {
        PrintDieList(preview, txt列印範圍2->text().trimmed(), txt列印範圍3->text().trimmed(),
                     txt列印範圍4->text().trimmed(), this);
    }
}

// Registers a factory, so a form is created only when that is called. It is made without a parent,
// which leaves its ownership to the caller.
void RegisterDieForm()
{
    registerWorkForm(QStringLiteral("frm刀模管理系統"), [] { return new frm刀模管理系統; });
}
