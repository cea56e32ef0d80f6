// The work-order screen's widgets: the header boxes bound to their columns,
// the second toolbar and the seven tabs. What the boxes do lives in
// workorder_form.cpp.
#include "sales/workorder_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/big5_byte_limits.h"
#include "core/box_selection.h"
#include "core/control_locks.h"
#include "core/form_boxes.h"
#include "core/form_widgets.h"
#include "core/grid_helpers.h"
#include "core/key_filters.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/look.h"
#include "platform/ui/toolbar.h"
#include "sales/workorder_store.h"

namespace {

QLabel *caption(QWidget *parent, const QString &text) { return new QLabel(text, parent); }

}  // namespace

// Appends a row to m_bound without looking for an earlier entry for the same widget or column, so
// each box is to be bound once: through newBox, newList or newTick, or by a direct call for a box
// made elsewhere. An empty table stands for 訂單資料.
void frm訂單作業系統::bind(QWidget *w, const QString &table, const QString &column, bool shownAsNumber)
{
    m_bound.push_back({w, table, column, shownAsNumber});
}

// Makes a box and, when it has a column, binds it as well, so one call is enough for a new stored
// field. A filter that matches none of the three kinds, such as the 0 many callers pass, leaves
// typing unfiltered. The caller still has to put the box into a layout.
QLineEdit *frm訂單作業系統::newBox(const QString &name, int limit, int filter, const QString &table,
                                  const QString &column, bool shownAsNumber)
{
    // The box starts as a child of the record panel, whichever tab it is meant for. Qt moves it to
    // the tab page once it sits in a layout installed on that page, so a box left out of the
    // layouts would stay loose on the record panel.
    auto *box = new QLineEdit(pic基本資料);
    box->setObjectName(name);
    // The limit counts Big5 bytes, in which a Chinese character takes two: a limit of 10 holds
    // five of them. Zero or less means no limit and also no width cap below.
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
    // Without a column the box stays out of m_bound, so it is neither filled from a stored order
    // nor saved through that list.
    if (!column.isEmpty())
        bind(box, table, column, shownAsNumber);
    return box;
}

// Makes an editable list that is still empty. Its phrases come later: m_phraseLists names the
// lists to fill and the "category" property says with which phrases, so a list built without this
// method would miss the filling.
QComboBox *frm訂單作業系統::newList(const QString &name, const QString &category, const QString &table,
                                   const QString &column)
{
    auto *list = new QComboBox(pic基本資料);
    list->setObjectName(name);
    list->setEditable(true);
    // Text that is not among the phrases may be typed and stays as the box's text, but pressing
    // Enter does not add it to the list.
    list->setInsertPolicy(QComboBox::NoInsert);
    // The list is read once; clearing the form leaves it, showing empties its text.
    SetTag(list, QStringLiteral("-1"));
    list->setProperty("category", category);
    m_phraseLists.push_back(list);
    bind(list, table, column);
    return list;
}

// Makes a tick and binds it in one step. Unlike newBox it has no unbound form, so the column must
// be a real one of the table given.
QCheckBox *frm訂單作業系統::newTick(const QString &name, const QString &text, const QString &table,
                                   const QString &column)
{
    auto *tick = new QCheckBox(text, pic基本資料);
    tick->setObjectName(name);
    bind(tick, table, column);
    return tick;
}

// Works on header boxes that must already exist, such as txt客戶代號 and txt種: it adds their pickers
// and labels, then the side column and the second toolbar. It has to run before buildTabs, which
// measures the grid with the side column in it.
void frm訂單作業系統::buildHeader()
{
    QGridLayout *g = recordLayout();

    scmd客戶代號 = MakePickButton(pic基本資料, QString::fromUtf8("scmd客戶代號"), QStringLiteral("..."));
    lbl客戶簡稱 = MakeNameLabel(pic基本資料, QString::fromUtf8("lbl客戶簡稱"), 1800);
    placeInBoxRow(txt客戶代號, {txt客戶代號, scmd客戶代號, lbl客戶簡稱}, lbl客戶簡稱, 4);
    txt客戶代號->setMaximumWidth(twipsToPixels(1300));

    scmd篩選 = MakePickButton(pic基本資料, QString::fromUtf8("scmd篩選"), QStringLiteral("..."));
    placeInBoxRow(txt產品代號, {txt產品代號, scmd篩選}, txt產品代號, 4);

    // These two boxes were not made by newBox, so they are bound by hand. Their columns lie in the
    // kDetails table, not in 訂單資料.
    bind(txt種, orders::kDetails, QStringLiteral("種"));
    bind(txt客戶單號, orders::kDetails, QStringLiteral("客戶單號"));
    scmd客戶單號 = MakePickButton(pic基本資料, QString::fromUtf8("scmd客戶單號"), QStringLiteral("..."));
    placeInBoxRow(txt客戶單號, {txt客戶單號, scmd客戶單號}, txt客戶單號);

    // Beside the fields: the ticks, the quotation and completion the order
    // came with, the delivery line and the ganging mark.
    auto *side = new QVBoxLayout;
    // The four ticks stand side by side but are not stored together: 貼紙 goes to kDetails, the
    // other three to 訂單資料.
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
    // Starts hidden and disabled, two separate states: showing the button later does not make it
    // usable unless it is enabled too.
    scmd合版->hide();
    scmd合版->setEnabled(false);
    gang->addWidget(lbl合版);
    gang->addWidget(scmd合版);
    gang->addStretch(1);
    side->addLayout(gang);
    side->addStretch(1);
    // columnCount() is read before the layout goes in, so the side column lands just right of the
    // existing ones: with columns 0 to 5 in use it becomes column 6. It spans rows 0 to 6, which
    // is why buildTabs keeps the tabs at row 7 or lower.
    g->addLayout(side, 0, g->columnCount(), 7, 1);
    // An explicit hide lasts when the panel itself is shown, so these four stay invisible until
    // code shows them for an order they apply to.
    for (QWidget *w : {static_cast<QWidget *>(lbl報價單號), static_cast<QWidget *>(lbl完工日期),
                       static_cast<QWidget *>(lne送貨), static_cast<QWidget *>(lbl合版)})
        w->hide();

    // 種 is bound above as well as locked here: the lock concerns the user's typing, while the box
    // keeps its place among the bound columns.
    for (QLineEdit *box : {txt送貨單號, txt送清, txt種}) {
        LockControl(box);
        SetReadOnlyLook(box);
    }

    Toolbar2 = new Toolbar(this);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->addButton(QStringLiteral("複製"), QStringLiteral("  複製  "), QStringLiteral("複製"));
    // The constant serves as key and as caption, and the same constant finds the button again when
    // it is disabled below. Changing its text therefore changes both what the user reads and the
    // key that Toolbar2Click receives.
    Toolbar2->addButton(kConvertKey, kConvertKey, QStringLiteral("轉入產品檔"));
    Toolbar2->addButton(QStringLiteral("送貨"), QStringLiteral("送貨"), QStringLiteral("送貨作業系統"));
    // The cast is unchecked, so the form's outer layout must be a QVBoxLayout. Index 1 puts the
    // bar directly below the first item of the form.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, Toolbar2);
    connect(Toolbar2, &Toolbar::buttonClicked, this, &frm訂單作業系統::Toolbar2Click);
    // Copy and delivery check what they act on themselves; the conversion
    // needs a stored order on screen.
    Toolbar2->setButtonEnabled(kConvertKey, false);
    // It belongs to the record panel, not to the query and print panels.
    connect(panels, &QStackedWidget::currentChanged, Toolbar2,
            [this] { Toolbar2->setVisible(panels->currentWidget() == pic基本資料); });
}


// Builds the 其他 page on a grid of six columns, 0 to 5, with the last one taking the spare width.
// The machine, delivery and paper-core fields go to 訂單資料; the three finishing ticks at the bottom
// go to kDetails.
QWidget *frm訂單作業系統::buildOtherPage()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    cbo機台 = newList(QStringLiteral("cbo機台"), QStringLiteral("05-機台"), QString(), QStringLiteral("機台"));
    g->addWidget(caption(page, QStringLiteral("機　　台:")), 0, 0);
    g->addWidget(cbo機台, 0, 1, 1, 2);

    // A tick and the text beside it are two columns: 切張交貨 holds the tick and 切張交貨1 the text. The
    // other two delivery kinds follow the same pattern, 沖孔折紙交貨 with a 1 and a 2 for its two boxes.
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
    // The two arrays run in step, so element i of chk出紙方向 means the same direction on screen and
    // in the table: 0 up, 1 down, 2 left, 3 right. Reordering one array alone would save a tick
    // under the wrong direction.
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

// Builds the 刀模 page. The row counter r moves on as blocks are added: pairs from row 2, paper size
// on row 5, shapes on rows 6 and 7, and the stretch on row 8. A new line in between has to advance
// r by itself.
QWidget *frm訂單作業系統::buildDiePage()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    // Shorthand for the page's usual box: six bytes, decimal keys, stored in 訂單資料. The flag is for
    // a text column that should appear as a number, with "0" when nothing is stored.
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
    // Captions and member names do not match here, so go by the column. txt刀距 is captioned 上下模距,
    // while txt上下模距 is captioned 左右模距; txt刀模數 and txt跳模數 appear as 上下模數 and 左右模數. txt度數 is stored
    // in 印刷度數.
    const Pair pairs[] = {{&txt刀模數, "txt刀模數", "刀模數", "上下模數:"}, {&txt跳模數, "txt跳模數", "跳模數", "左右模數:"},
                          {&txt刀距, "txt刀距", "刀距", "上下模距:"},     {&txt上下模距, "txt上下模距", "上下模距", "左右模距:"},
                          {&txt跳距, "txt跳距", "跳距", "跳　　距:"},     {&txt度數, "txt度數", "印刷度數", "印刷度數:"}};
    int r = 2;
    for (size_t i = 0; i < std::size(pairs); ++i) {
        *pairs[i].box = dec(pairs[i].name, pairs[i].column);
        // Two pairs share a grid row, the second starting at column 3. For i = 3 (txt上下模距) that
        // gives row 2 + 1 = 3, the caption in column 3 and the box in column 4.
        const int c = int(i % 2) * 3;
        g->addWidget(caption(page, QString::fromUtf8(pairs[i].label)), r + int(i / 2), c);
        g->addWidget(*pairs[i].box, r + int(i / 2), c + 1);
    }
    // Six pairs at two a row take three rows, 2 to 4. A seventh entry in the table would need this
    // step raised to 4.
    r += 3;
    // Element 3 of the size arrays is made here and the elements 0, 1, 2 and 4 on the 商標 page.
    // Code that walks the whole arrays must wait until both pages are built, since the entries are
    // null before.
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
        // The last shape, 利用刀, is kept in kDetails although its column continues the numbering as
        // 刀模型狀8. The indexes 0 to 6 map to 刀模型狀1 to 刀模型狀7 in 訂單資料.
        const bool side = i == 7;
        chk刀模型狀[size_t(i)] =
            newTick(QStringLiteral("chk刀模型狀_%1").arg(i), QString::fromUtf8(shapes[i]),
                    side ? orders::kDetails : QString(), QStringLiteral("刀模型狀%1").arg(i + 1));
    }
    // These lengths sit beside the shape ticks they belong to, 直刀 at index 5 and 虛線刀 at index 6,
    // so both tick and box are stored separately.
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

// Builds the 商標 page from two tables, one for the materials and one for the staff. The tables hold
// the addresses of the members to fill, so a further material or person is mainly a new row plus
// its members.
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
    // The array element and the number in the column differ: element 0 is stored in 紙寬1, 1 in 紙寬2,
    // 2 in 紙寬3, but 4 in 紙寬4, because element 3 is the die page's plain 紙寬. Look up the pair here
    // before touching a size by index.
    const Material materials[] = {
        {&cbo用紙, "cbo用紙", "用  紙  一:", "06-用紙", "用紙", 0, "紙寬1", "紙長1", false},
        {&cbo用紙1, "cbo用紙1", "用  紙  二:", "06-用紙", "用紙1", 4, "紙寬4", "紙長4", true},
        {&cbo上光, "cbo上光", "上　　光:", "02-上光", "上光", 1, "紙寬2", "紙長2", false},
        {&cbo燙金, "cbo燙金", "燙　　金:", "03-燙金", "燙金", 2, "紙寬3", "紙長3", false},
    };
    int r = 0;
    for (const Material &m : materials) {
        // The material and both its sizes go to one table. For 用紙二 that is kDetails, for the other
        // three 訂單資料.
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
    // Elements 0 to 5 are stored as 顏色1 to 顏色6 in 訂單資料. The same array goes on with 6 to 17 on the
    // 外發 page, in another table.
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
    // The rows follow the numbering of StaffEnter and StaffButton: 0 品管人員, 1 印刷技師, 2 開單人員. Mind
    // the columns: 品管人員 holds a code and 品管 the name, whereas 印刷技師 holds the name and its code is
    // in 印刷技師代號.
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
        // The name is bound too, so it is stored next to the code and a stored order can show it
        // without a new staff look-up.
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

// Builds the 另計 page: headings on row 0, six charge lines on rows 1 to 6, the fees on row 7 and
// the total on row 8. Its entries go to kCharges, apart from the total, which is a column of 訂單資料.
QWidget *frm訂單作業系統::buildChargesPage()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    const QStringList headings{QStringLiteral("名　稱"), QStringLiteral("數　量"), QStringLiteral("單　價"),
                               QStringLiteral("小　計")};
    for (int c = 0; c < headings.size(); ++c)
        g->addWidget(caption(page, headings[c]), 0, c, Qt::AlignCenter);
    const QString charges = orders::kCharges;
    // The index counts from 0 and the columns from 1: line i = 2 is stored in 其他_名稱3 to 其他_小計3 and
    // stands on grid row 3, below the headings.
    for (int i = 0; i < 6; ++i) {
        const size_t k = size_t(i);
        cbo名稱_其他[k] = newList(QStringLiteral("cbo名稱_其他_%1").arg(i), QStringLiteral("07-其他費用"), charges,
                                QStringLiteral("其他_名稱%1").arg(i + 1));
        txt數量_其他[k] = newBox(QStringLiteral("txt數量_其他_%1").arg(i), 10, RecordField::Decimal, charges,
                                QStringLiteral("其他_數量%1").arg(i + 1));
        txt單價_其他[k] = newBox(QStringLiteral("txt單價_其他_%1").arg(i), 10, RecordField::Decimal, charges,
                                QStringLiteral("其他_單價%1").arg(i + 1));
        // The subtotal takes the digits filter, unlike quantity and unit price, which take the
        // decimal one.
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
    // Free text without a key filter: the user names the extra fee here, and the amount follows in
    // txt其他2 after the colon.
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
    // Last argument true: the stored text appears as its number, so an order without extra charges
    // shows "0" and not a blank.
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

// Builds the 備註 page: eight remark boxes in two columns on rows 0 to 3, then the two storage
// places on row 4.
QWidget *frm訂單作業系統::buildRemarksPage()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    // Each box spans two grid columns. For i = 5, 備註6 goes to row 2, column 2, the right half.
    for (int i = 0; i < 8; ++i) {
        txt備註[size_t(i)] =
            newBox(QStringLiteral("txt備註_%1").arg(i), 50, 0, QString(), QStringLiteral("備註%1").arg(i + 1));
        // 1, 3, 5, 7 on the left, 2, 4, 6, 8 on the right.
        g->addWidget(txt備註[size_t(i)], i / 2, (i % 2) * 2, 1, 2);
    }
    // Both lists offer the phrases of the same category, 12-儲位, but store their choice in separate
    // columns.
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

// Builds the new 外發 page around the sheet's page, which becomes its child when added to the
// layout. The caller must have taken sheetPage out of the tab widget and must use the returned
// page in its place.
QWidget *frm訂單作業系統::wrapOutsourcingPage(QWidget *sheetPage)
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *g = new QGridLayout;
    // The order of arguments differs from newBox: the table comes before the column, and the
    // filter is last and may be left out.
    auto text = [this](const char *name, int limit, const QString &table, const char *column, int filter = 0) {
        return newBox(QString::fromUtf8(name), limit, filter, table, QString::fromUtf8(column));
    };
    txt成品尺寸 = text("txt成品尺寸", 10, QString(), "成品尺寸");
    txt印刷尺寸 = text("txt印刷尺寸", 10, QString(), "印刷尺寸");
    // The paper size goes to kOutsourced, as do the twelve colour boxes below. The other boxes
    // around the sheet go to 訂單資料.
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
            // Continues txt顏色1 after the six boxes of the 商標 page: the front row takes 6 to 11,
            // the back row 12 to 17. The third back box (side 1, i 2) is k = 14, stored in 顏色15.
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

// Puts the seven tabs in their final order and moves them below the header. On entry tab 0 must be
// the outsourcing sheet, with 採購 after it. Each insertion at 0 pushes the earlier ones right, so
// the calls run backwards and end as 其他 0, 刀模 1, 商標 2, 另計 3, 備註 4, 外發 5, 採購 6.
void frm訂單作業系統::buildTabs()
{
    // The document form made 外發 (the outsourcing sheet) and 採購; the
    // other pages go in front of them and 外發 gets its boxes around the sheet.
    QWidget *sheetPage = tab明細->widget(0);
    // removeTab only takes the page out of the strip and does not delete it, so sheetPage can be
    // wrapped on the next line.
    tab明細->removeTab(0);
    tab明細->insertTab(0, wrapOutsourcingPage(sheetPage), QStringLiteral("外發"));
    tab明細->insertTab(0, buildRemarksPage(), QStringLiteral("備註"));
    tab明細->insertTab(0, buildChargesPage(), QStringLiteral("另計"));
    tab明細->insertTab(0, buildBrandPage(), QStringLiteral("商標"));
    tab明細->insertTab(0, buildDiePage(), QStringLiteral("刀模"));
    tab明細->insertTab(0, buildOtherPage(), QStringLiteral("其他"));
    // Their boxes and lines are shown and saved, yet never brought up.
    tab明細->setTabEnabled(5, false);
    // Indexes 5 and 6 are positions, as is the 6 in the handler below. A further tab in front of
    // them means changing all of these.
    tab明細->setTabEnabled(6, false);
    tab明細->setCurrentIndex(0);
    // The handler is connected after the first tab is chosen, so it does not run for that choice.
    // The mode is set by hand here and must equal the caption of tab 0.
    shared().CallerMode = QStringLiteral("其他");
    connect(tab明細, &QTabWidget::currentChanged, this, [this](int index) {
        if (index < 0 || index > 6)
            return;
        // The caption itself becomes the shared mode, so renaming a tab also changes the value
        // other code reads from CallerMode.
        shared().CallerMode = tab明細->tabText(index);
        if (index == 6) {
            // The column is found by its name, so the purchase sheet's columns may be reordered.
            // The cell must be moved before CellChanged is called, so that the call finds 廠商 on
            // row 1 as the active cell.
            fml採購->setActiveCell(1, purchases->columnOf(QStringLiteral("廠商")));
            purchases->CellChanged();
        }
    });

    // The tabs lie below the header and the column beside it.
    QGridLayout *g = recordLayout();
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    // Reads where the grid holds the tabs now, so tab明細 must already be in it. The position is
    // needed before removeWidget, which takes the item away.
    g->getItemPosition(g->indexOf(tab明細), &row, &column, &rowSpan, &columnSpan);
    g->removeWidget(tab明細);
    // Tabs found at row 5 move to 7, tabs at row 9 stay there, so they never overlap the side
    // column's rows 0 to 6. The width is the full column count, side column included.
    g->addWidget(tab明細, std::max(row, 7), 0, 1, g->columnCount());
    // The large stretch factor gives the tabs' row most of the spare height, before rows with a
    // smaller factor.
    g->setRowStretch(std::max(row, 7), 10);
}

