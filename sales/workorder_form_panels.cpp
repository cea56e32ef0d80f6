// The work-order screen's query panel (eight conditions over a range of
// order dates, five sort orders), its print panel (work or print ticket of
// one order or a range), the 單筆 key and the 未送清明細 button.
#include "sales/workorder_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/form_boxes.h"
#include "core/form_widgets.h"
#include "core/permissions.h"
#include "core/record_form_look.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"
#include "sales/delivery_list_form.h"
#include "sales/workorder_query.h"
#include "sales/workorder_tickets.h"

using namespace recordlook;
using orderquery::Input;

namespace {

// Key into m_phrases for the storage places. beforeQueryOnEntry loads this one list into both the
// 刀模儲位 and the 樣品儲位 box.
const QString kStoreCategory = QStringLiteral("12-儲位");
// One string serves as the toolbar key, as the lookup for its icon in buildPanels and as the test
// in ownToolbarKey, so the three cannot drift apart.
const QString kOneTicketKey = QStringLiteral("單筆");

// The print panel's layouts, by option: the two tickets, then the two
// purchase sheets that the screen carries hidden.
enum PrintStyle { kWorkTicket, kPrintTicket, kPurchaseSheet1, kPurchaseSheet2 };
// The print panel's "列印全部", placed hidden.
constexpr int kPrintAll = 1;

}  // namespace

// Only fills the description of the panels; the widgets are rearranged and completed in
// buildPanels. List positions matter here, because the rest of the code works with the option's
// index and not with its caption.
void frm訂單作業系統::declarePanels(RecordFormSpec &s)
{
    // Must stay in the order of the condition numbers: captions[n] is paired with
    // conditionSetup(n), which supplies the input's own label and length limit.
    const char *captions[orderquery::kConditionCount] = {"工單單號", "客　　戶", "產品代號", "品　　名",
                                                         "成品尺寸", "客戶單號", "刀模儲位", "樣品儲位"};
    s.queryOptions.clear();
    for (int n = 0; n < orderquery::kConditionCount; ++n) {
        const orderquery::ConditionSetup &c = orderquery::conditionSetup(n);
        // The statement is the form's own (buildQuery): no single column.
        s.queryOptions.push_back({QString::fromUtf8(captions[n]), c.caption, QString(), c.maxLength});
    }
    s.defaultQueryOption = orderquery::kNumber;
    s.queryDateRange = true;
    s.queryUpper = false;
    s.listWidthsTwips = orderquery::columnWidths();
    s.listRightAligned = orderquery::rightAlignedColumns();

    // Same order as PrintStyle, since printRecords switches on the chosen index: index 1 is 印刷傳票
    // and equals kPrintTicket.
    s.printStyles = {QStringLiteral("工作傳票"), QStringLiteral("印刷傳票"), QStringLiteral("採購單表一"),
                     QStringLiteral("採購單表二")};
    s.defaultPrintOption = 0;
    s.rangeLimit = 9;
    s.ownRecordKeys = {{kOneTicketKey, kOneTicketKey, QStringLiteral("單筆預覽")}};
}

// Works on widgets that already exist: the option buttons, the date boxes, the condition and
// record layouts and the toolbar must all be in place before this runs.
void frm訂單作業系統::buildPanels()
{
    // ---- Query panel ----
    // The conditions one under the other, the inputs beside them.
    QWidget *optionsBox = sopt查詢條件.front()->parentWidget();
    // All buttons leave the grid before the first goes back, so no old cell is still occupied when
    // button i takes row i, column 0.
    if (auto *options = qobject_cast<QGridLayout *>(optionsBox->layout())) {
        for (QRadioButton *r : sopt查詢條件)
            options->removeWidget(r);
        for (int i = 0; i < int(sopt查詢條件.size()); ++i)
            options->addWidget(sopt查詢條件[size_t(i)], i, 0);
    }
    if (auto *fv = qobject_cast<QVBoxLayout *>(frame查詢條件->layout())) {
        // The position is read before the box is taken out, so that the new side-by-side row can
        // go in at the same place in the frame.
        const int at = fv->indexOf(optionsBox);
        fv->removeWidget(optionsBox);
        fv->removeItem(conditionLayout());
        // Qt's addLayout accepts only a layout without a parent, so the grid has to be detached
        // before it goes into the inputs column.
        conditionLayout()->setParent(nullptr);
        auto *side = new QHBoxLayout;
        side->addWidget(optionsBox);
        auto *inputs = new QVBoxLayout;
        inputs->addLayout(conditionLayout());
        inputs->addStretch(1);
        side->addLayout(inputs, 1);
        fv->insertLayout(at, side);
    }
    lbl查詢日期[0]->setText(QStringLiteral("起始訂單日期:"));
    lbl查詢日期[1]->setText(QStringLiteral("結束訂單日期:"));

    QGridLayout *g = conditionLayout();
    QWidget *frame = txt查詢內容->parentWidget();
    const FinishedSizeQueryBoxes sizes =
        MakeFinishedSizeQueryBoxes(frame, QStringLiteral("Label7_5"), QStringLiteral("Label7_4"));
    txt查詢尺寸 = {sizes.boxes[0], sizes.boxes[1]};
    lbl尺寸乘 = sizes.times;
    lbl尺寸單位 = sizes.unit;
    // The size row and both store lists share cell 0,1 of the grid. That works because
    // onQueryOptionChosen leaves at most one of these inputs visible.
    g->addLayout(sizes.row, 0, 1);
    auto storeList = [frame, g](const char *name) {
        auto *c = new QComboBox(frame);
        c->setObjectName(QString::fromUtf8(name));
        // The user may pick a place or type one. With NoInsert, typed text reaches buildQuery
        // through currentText without being added to the list.
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        // Read once; clearing the record panel's boxes leaves them alone.
        SetTag(c, QStringLiteral("-1"));
        g->addWidget(c, 0, 1);
        return c;
    };
    cbo刀模儲位查詢 = storeList("cbo刀模儲位查詢");
    cbo樣品儲位查詢 = storeList("cbo樣品儲位查詢");
    // A 品名 search keeps its date boxes hidden, yet the range applies.
    lbl查詢日期範圍 = new QLabel(frame);
    lbl查詢日期範圍->setObjectName(QStringLiteral("lbl查詢日期範圍"));
    g->addWidget(lbl查詢日期範圍, 1, 0, 1, 2);
    // The label repeats the dates as text, so each edit of either box has to refresh it for the
    // condition chosen at that moment.
    for (QLineEdit *d : txt查詢日期)
        connect(d, &QLineEdit::textChanged, this, [this] { showAppliedRange(queryOption()); });
    txt查詢內容->setMinimumWidth(twipsToPixels(3000));
    // Wide enough for every condition's inputs: the frame keeps its place.
    frame查詢條件->setMinimumWidth(twipsToPixels(8000));

    Frame12 = new QGroupBox(QStringLiteral("排序方式"), pic查詢明細表);
    Frame12->setObjectName(QStringLiteral("Frame12"));
    auto *sv = new QVBoxLayout(Frame12);
    const char *sorts[orderquery::kSortCount] = {"工單單號", "客戶代號", "成品規格", "刀模儲位", "樣品儲位"};
    for (int i = 0; i < orderquery::kSortCount; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(sorts[i]), Frame12);
        r->setObjectName(QStringLiteral("opt排序方式_%1").arg(i));
        r->setChecked(i == 0);
        sv->addWidget(r);
        // Uses clicked, which setChecked does not emit: preselecting the first order runs no query
        // here, and changing the order runs one query, not a second for the button that goes off.
        connect(r, &QRadioButton::clicked, this, [this] { RunQuery(); });
        opt排序方式[size_t(i)] = r;
    }
    // The command buttons and the sort frame in a column beside the list.
    if (auto *panel = qobject_cast<QGridLayout *>(pic查詢明細表->layout())) {
        auto *column = new QVBoxLayout;
        for (QPushButton *b : {scmd查詢條件, scmd看此資料, scmd回前畫面_查詢}) {
            // The buttons sit in layouts nested one level inside their parent's layout. Each
            // nested layout is asked to drop the button; removeWidget does nothing where the
            // button is not found.
            if (QLayout *row = b->parentWidget()->layout())
                for (int i = 0; i < row->count(); ++i)
                    if (QLayout *l = row->itemAt(i)->layout())
                        l->removeWidget(b);
            b->setMinimumHeight(twipsToPixels(600));
            column->addWidget(b);
        }
        column->addStretch(1);
        column->addWidget(Frame12);
        panel->addLayout(column, 0, 1);
    }
    // As designed: condition 0's box.
    onQueryOptionChosen(orderquery::kNumber);

    // ---- Print panel ----
    sopt條件設定[kPrintAll]->hide();
    sopt選擇報表[kPurchaseSheet1]->hide();
    sopt選擇報表[kPurchaseSheet2]->hide();
    chk金額 = new QCheckBox(QStringLiteral("金額不印"), pic列印);
    chk金額->setObjectName(QStringLiteral("chk金額"));
    chk金額->hide();
    // With no stretch on the options and one stretch at the end, the spare room collects after the
    // check box instead of spreading the options apart.
    if (auto *styles = qobject_cast<QBoxLayout *>(sopt選擇報表.front()->parentWidget()->layout())) {
        for (QRadioButton *o : sopt選擇報表)
            styles->setStretchFactor(o, 0);
        styles->addWidget(chk金額);
        styles->addStretch(1);
    }
    // Order numbers are short: the range boxes need not take the whole row.
    for (QLineEdit *b : txt列印範圍)
        b->setMaximumWidth(twipsToPixels(2000));
    // Columns count from 0, so columnCount() names the first unused one: with columns 0 to 2 in
    // use, column 3 takes the spare width and the range boxes stay together.
    if (auto *range = qobject_cast<QGridLayout *>(fra條件設定->layout()))
        range->setColumnStretch(range->columnCount(), 1);

    // ---- Record panel ----
    scmd未送清明細表 = new QPushButton(QStringLiteral("未送清明細"), pic基本資料);
    scmd未送清明細表->setObjectName(QStringLiteral("scmd未送清明細表"));
    scmd未送清明細表->setFocusPolicy(Qt::NoFocus);
    scmd未送清明細表->setAutoDefault(false);
    // Under the delivery note's number, beside 送清.
    QGridLayout *r = recordLayout();
    int row = 0, column = 0, rows = 0, columns = 0;
    // Finds the cell of txt送貨單號 so the button can go one row below it. The box must sit directly
    // in this grid; otherwise the zeros remain and the button lands in row 1, column 0.
    r->getItemPosition(r->indexOf(txt送貨單號), &row, &column, &rows, &columns);
    r->addWidget(scmd未送清明細表, row + 1, column);
    Toolbar1->action(kOneTicketKey)->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(scmd未送清明細表, &QPushButton::clicked, this, [this] { UndeliveredList(); });
}

// ---- Query panel ----------------------------------------------------------------------------

int frm訂單作業系統::sortOrder() const
{
    // The button's index is the sort number itself. The fallback of 0 is the same order that
    // buildPanels preselects.
    for (int i = 0; i < int(opt排序方式.size()); ++i)
        if (opt排序方式[size_t(i)]->isChecked())
            return i;
    return 0;
}

// Shows just the inputs the condition uses and hides the others without clearing them. Returns
// true only when the general search box is the input; for the size condition the focus is set here
// instead. It touches the inputs of every condition, so buildPanels calls it only after creating
// them all.
bool frm訂單作業系統::onQueryOptionChosen(int index)
{
    const orderquery::ConditionSetup &c = orderquery::conditionSetup(index);
    for (int i = 0; i < 2; ++i) {
        lbl查詢日期[i]->setVisible(c.datesShown);
        txt查詢日期[i]->setVisible(c.datesShown);
    }
    txt查詢內容->setVisible(c.input == Input::SearchBox);
    for (QWidget *w : {static_cast<QWidget *>(txt查詢尺寸[0]), static_cast<QWidget *>(txt查詢尺寸[1]),
                       static_cast<QWidget *>(lbl尺寸乘), static_cast<QWidget *>(lbl尺寸單位)})
        w->setVisible(c.input == Input::SizeBoxes);
    cbo刀模儲位查詢->setVisible(c.input == Input::DieStoreList);
    cbo樣品儲位查詢->setVisible(c.input == Input::SampleStoreList);
    showAppliedRange(index);
    if (c.input == Input::SizeBoxes)
        txt查詢尺寸[0]->setFocus();
    return c.input == Input::SearchBox;
}

void frm訂單作業系統::showAppliedRange(int condition)
{
    const orderquery::ConditionSetup &c = orderquery::conditionSetup(condition);
    // The label appears only when the dates limit the query while their boxes are hidden. If the
    // boxes are visible, or the dates do not apply, it is hidden and emptied.
    const bool shown = !c.datesShown && c.datesApplied;
    lbl查詢日期範圍->setVisible(shown);
    lbl查詢日期範圍->setText(shown ? orderquery::appliedRangeText(txt查詢日期[0]->text(), txt查詢日期[1]->text())
                                  : QString());
}

void frm訂單作業系統::beforeQueryOnEntry()
{
    // Filling happens once per form. Without this guard each later entry would append the same
    // places again.
    if (m_storeListsFilled)
        return;
    // The places come from m_phrases, so the phrase lists have to be loaded before the lookup
    // below.
    if (!m_listsLoaded)
        LoadWorkOrderPhraseLists();
    const QStringList places = m_phrases->value(kStoreCategory);
    for (QComboBox *list : {cbo刀模儲位查詢, cbo樣品儲位查詢}) {
        list->addItems(places);
        // Adding items to an empty combo box selects the first one. Resetting the index and the
        // edit text lets the condition start blank instead of with a place nobody chose.
        list->setCurrentIndex(-1);
        list->clearEditText();
    }
    m_storeListsFilled = true;
}

// Adds the two size boxes to what the base class remembers. They are kept trimmed, so " 12 " comes
// back as "12" from restoreQueryTexts.
void frm訂單作業系統::rememberQueryTexts()
{
    DocumentForm::rememberQueryTexts();
    for (int i = 0; i < 2; ++i)
        m_lastSizes[i] = txt查詢尺寸[size_t(i)]->text().trimmed();
}

void frm訂單作業系統::restoreQueryTexts()
{
    DocumentForm::restoreQueryTexts();
    for (int i = 0; i < 2; ++i)
        txt查詢尺寸[size_t(i)]->setText(m_lastSizes[i]);
}

// Hands over every input, including those of hidden boxes; q.condition tells queryStatement which
// condition is meant. Nothing is checked or trimmed here.
db::Statement frm訂單作業系統::buildQuery() const
{
    orderquery::Query q;
    q.condition = queryOption();
    q.sort = sortOrder();
    q.text = txt查詢內容->text();
    q.firstDate = txt查詢日期[0]->text();
    q.lastDate = txt查詢日期[1]->text();
    q.size1 = txt查詢尺寸[0]->text();
    q.size2 = txt查詢尺寸[1]->text();
    // Only kSampleStore reads the sample list. Every other condition passes the 刀模儲位 text, even
    // one that has nothing to do with a location.
    q.location = q.condition == orderquery::kSampleStore ? cbo樣品儲位查詢->currentText() : cbo刀模儲位查詢->currentText();
    return orderquery::queryStatement(q);
}

// ---- Print panel and the 單筆 key -----------------------------------------------------------

void frm訂單作業系統::onPrintStyleChosen(int index)
{
    // The check box belongs to the print ticket alone. It is cleared on each choice, so a tick set
    // earlier does not survive switching to another style and back.
    chk金額->setVisible(index == kPrintTicket);
    chk金額->setChecked(false);
}

// The chosen style decides the routine and its arguments, while printSelection() supplies the
// orders in each case. The work ticket passes a fixed false where the print ticket passes the
// state of 金額不印.
void frm訂單作業系統::printRecords(bool preview)
{
    switch (printStyle()) {
    case kWorkTicket:
        PrintWorkOrders(this, preview, ticketprint::Ticket::Work, false, printSelection());
        break;
    case kPrintTicket:
        PrintWorkOrders(this, preview, ticketprint::Ticket::Print, chk金額->isChecked(), printSelection());
        break;
    case kPurchaseSheet1:
    case kPurchaseSheet2:
        // Their layouts belong to purchasing; no path of the screen shows these options.
        PrintWorkOrderPurchaseSheets(this, preview,
                                     printStyle() == kPurchaseSheet1 ? ticketprint::PurchaseSheet::Full
                                                                     : ticketprint::PurchaseSheet::Half,
                                     printSelection(), productsheets::ProductPurchaseSheetMaker());
        break;
    default:
        break;
    }
}

// Takes the order number and kind from the record panel as they stand now, not from the print
// panel's range. Other keys are ignored.
void frm訂單作業系統::ownToolbarKey(const QString &key)
{
    if (key == kOneTicketKey)
        PrintWorkOrderTicket(this, txt工單單號->text(), cbo單別->currentText());
}

// ---- 未送清明細 -------------------------------------------------------------------------------

void frm訂單作業系統::UndeliveredList()
{
    // The same right as the main window's 未送清明細表 tile.
    if (!CheckFunctionGranted(grp訂單作業, 5))
        return;
    // Every undelivered order, whatever the shown order or the screen's mode.
    PreviewAllUndelivered(this);
}
