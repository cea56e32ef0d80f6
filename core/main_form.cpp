/*
 * Keeps the registry of work forms and builds the main window, whose category buttons switch
 * between panels of tiles that open those forms. A tile click goes through CheckFunctionGranted,
 * then workFormInstance, which builds the form or returns the one still open, then ShowWorkForm.
 * The tables mainWindowTiles() and kCategories drive the construction, and the levels in shared()
 * enable the category buttons at the first activation. Leaving by the menu, an application quit or
 * the end of the desktop session consults the open record forms first, and m_leaving tells the
 * later handlers that the matter is settled.
 */
#include "core/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDialog>
#include <QGridLayout>
#include <QLocale>
#include <QMap>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSessionManager>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

#include "core/about_form.h"
#include "core/form_boxes.h"
#include "core/form_placement.h"
#include "core/permissions.h"
#include "core/record_form.h"
#include "core/startup.h"
#include "core/text_helpers.h"
#include "platform/db/db.h"
#include "platform/ui/look.h"
#include "platform/ui/database_wait.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"

// ---- Work forms ------------------------------------------------------------

namespace {

// The instance is a guarded pointer: when a closed form is deleted it turns null by itself, and
// the next request builds a new one.
struct WorkFormEntry {
    WorkFormFactory factory;
    QPointer<QWidget> instance;
};

// Created at the first call, so a registration that runs during static initialisation finds the
// map ready.
QMap<QString, WorkFormEntry> &workForms()
{
    static QMap<QString, WorkFormEntry> forms;
    return forms;
}

} // namespace

void registerWorkForm(const QString &formName, WorkFormFactory factory)
{
    // Creates the entry if the name is new. Registering a name again replaces the factory but
    // leaves a form already built in place.
    workForms()[formName].factory = std::move(factory);
}

bool isWorkFormRegistered(const QString &formName)
{
    auto it = workForms().constFind(formName);
    // An entry whose factory is empty counts as not registered.
    return it != workForms().constEnd() && bool(it->factory);
}

// Keeps one instance for each name. Gives null for a name without a factory and for a factory that
// returns nothing; an exception from the factory passes through to the caller.
QWidget *workFormInstance(const QString &formName)
{
    auto it = workForms().find(formName);
    if (it == workForms().end() || !it->factory)
        return nullptr;
    if (!it->instance) {
        QWidget *w = it->factory();
        if (!w)
            return nullptr;
        // Closing deletes the form, which clears the guarded pointer, so reopening starts with a
        // fresh one.
        w->setAttribute(Qt::WA_DeleteOnClose);
        if (w->objectName().isEmpty())
            w->setObjectName(formName);
        it->instance = w;
    }
    return it->instance;
}

// Looks without building: null means either an unknown name or a form that is not open at present.
QWidget *existingWorkForm(const QString &formName)
{
    auto it = workForms().constFind(formName);
    return it == workForms().constEnd() ? nullptr : it->instance.data();
}

QWidget *workFormInstanceWithKey(const QString &formName, const QString &key)
{
    // A record form reads the key at its first activation only.
    QWidget *open = existingWorkForm(formName);
    const auto *record = qobject_cast<RecordForm *>(open);
    // The key is of use to a form still to be built, or to a record form waiting for its first
    // activation. For a form already in use OpenWithKey is emptied, so that the key does not wait
    // there for whichever form opens next.
    const bool takesKey = !open || (record && record->FirstActivationPending);
    shared().OpenWithKey = takesKey ? key : QString();
    QWidget *form = nullptr;
    try {
        form = workFormInstance(formName);
    } catch (...) {
        // No form came to read the key, so it is taken back before the error goes on to the
        // caller.
        shared().OpenWithKey.clear();
        throw;
    }
    if (!form)
        shared().OpenWithKey.clear();
    return form;
}

// Deletes the forms directly instead of closing them, so their close handling does not run. The
// factories stay registered.
void destroyWorkForms()
{
    for (auto &entry : workForms()) {
        delete entry.instance.data();
        entry.instance = nullptr;
    }
}

void resetWorkFormRegistry()
{
    // Goes before clear(), which would drop the registry's pointers to forms that still exist.
    destroyWorkForms();
    workForms().clear();
}

// ---- Tiles -------------------------------------------------------------------

ImageTile::ImageTile(const QString &name, const QString &label, QWidget *parent) : QLabel(label, parent)
{
    setObjectName(name);
    setAlignment(Qt::AlignCenter);
    // With tracking on, moves reach the tile while no button is held, which the hover callback
    // depends on.
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setLineWidth(1);
}

void ImageTile::mouseMoveEvent(QMouseEvent *e)
{
    if (onHover)
        onHover();
    QLabel::mouseMoveEvent(e);
}

void ImageTile::enterEvent(QEnterEvent *e)
{
    if (onHover)
        onHover();
    QLabel::enterEvent(e);
}

void ImageTile::mousePressEvent(QMouseEvent *e)
{
    // Remembers that a left press began on this tile; the release needs it to tell a click from a
    // drag that started elsewhere.
    m_pressed = e->button() == Qt::LeftButton;
    QLabel::mousePressEvent(e);
}

void ImageTile::mouseReleaseEvent(QMouseEvent *e)
{
    const bool click = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    // Cleared before onClick runs, because opening a form processes events that may come back to
    // this tile.
    m_pressed = false;
    if (click && onClick) {
        onClick();
        return;
    }
    QLabel::mouseReleaseEvent(e);
}

// slot is both the tile's place on its panel and the function number OpenTile passes to
// CheckFunctionGranted, so renumbering a tile changes which right it asks for. Slot 8 is the way
// back on each panel, also where lower slots are unused; its null form makes the constructor
// connect it to ShowHomePanel.
const std::vector<TileInfo> &mainWindowTiles()
{
    // Built once and left unchanged, since the click handlers keep pointers to its elements.
    static const std::vector<TileInfo> tiles = {
        {"Pic訂單作業", 1, "img訂單作業系統1", "訂單作業系統", "frm訂單作業系統", grp訂單作業},
        {"Pic訂單作業", 2, "img送貨作業系統1", "送貨作業系統", "frm送貨作業系統", grp訂單作業},
        {"Pic訂單作業", 3, "img訂單明細表1", "訂單明細表", "frm訂單明細表", grp訂單作業},
        {"Pic訂單作業", 4, "img每日送貨明細1", "每日送貨明細", "frm每日送貨明細", grp訂單作業},
        {"Pic訂單作業", 5, "img未送清明細表1", "未送清明細表", "frm未送清明細表", grp訂單作業},
        {"Pic訂單作業", 6, "img送貨備註預設1", "送貨備註預設", "frm送貨備註預設", grp訂單作業},
        {"Pic訂單作業", 7, "img報價作業系統1", "報價作業系統", "frm報價作業系統1", grp訂單作業},
        {"Pic訂單作業", 8, "img訂單作業離開1", "離開", nullptr, grp訂單作業},
        {"Pic應收管理", 1, "img請款明細表1", "請款明細表", "frm請款明細表", grp應收帳款},
        {"Pic應收管理", 2, "img每月請款總表1", "每月請款總表", "frm每月請款總表", grp應收帳款},
        {"Pic應收管理", 3, "img收款銷帳作業1", "收款銷帳作業", "frm收款銷帳作業", grp應收帳款},
        {"Pic應收管理", 4, "img未收款明細表1", "未收款明細表", "frm未收款明細表", grp應收帳款},
        {"Pic應收管理", 5, "img未收帳齡分析1", "未收帳齡分析", "frm未收帳齡分析", grp應收帳款},
        {"Pic應收管理", 6, "img大宗郵件明細1", "大宗郵件明細", "frm大宗郵件明細", grp應收帳款},
        {"Pic應收管理", 8, "img應收管理離開1", "離開", nullptr, grp應收帳款},
        {"Pic產品管理", 1, "img產品管理系統1", "產品管理系統", "frm產品管理系統", grp產品管理},
        {"Pic產品管理", 2, "img入庫作業系統1", "入庫作業系統", "frm入庫作業系統", grp產品管理},
        {"Pic產品管理", 3, "img出庫作業系統1", "出庫作業系統", "frm出庫作業系統", grp產品管理},
        {"Pic產品管理", 4, "img刀模管理系統1", "刀模管理系統", "frm刀模管理系統", grp產品管理},
        {"Pic產品管理", 8, "img產品管理離開1", "離開", nullptr, grp產品管理},
        {"pic基本資料", 1, "img客戶管理系統1", "客戶管理系統", "frm客戶管理系統", grp基本資料},
        {"pic基本資料", 2, "img廠商管理系統1", "廠商管理系統", "frm廠商管理系統", grp基本資料},
        {"pic基本資料", 3, "img員工管理系統1", "員工管理系統", "frm員工管理系統", grp基本資料},
        {"pic基本資料", 4, "img片語基本資料1", "片語基本資料", "frm片語基本資料", grp基本資料},
        {"pic基本資料", 5, "img銀行基本資料1", "銀行基本資料", "frm銀行基本資料", grp基本資料},
        {"pic基本資料", 8, "img基本資料離開1", "離開", nullptr, grp基本資料},
        {"Pic採購作業", 1, "img採購作業系統1", "採購作業系統", "frm採購作業系統", grp採購作業},
        {"Pic採購作業", 2, "img物料管理系統1", "物料管理系統", "frm物料管理系統", grp採購作業},
        {"Pic採購作業", 3, "img物料入庫作業1", "物料入庫作業", "frm物料入庫作業", grp採購作業},
        {"Pic採購作業", 4, "img物料出庫作業1", "物料出庫作業", "frm物料出庫作業", grp採購作業},
        {"Pic採購作業", 5, "img採購備註預設1", "採購備註預設", "frm採購備註預設", grp採購作業},
        {"Pic採購作業", 8, "img採購作業離開1", "離開", nullptr, grp採購作業},
        {"Pic應付管理", 1, "img每月付款總表1", "每月付款總表", "frm每月付款總表", grp應付帳款},
        {"Pic應付管理", 2, "img付款銷帳作業1", "付款銷帳作業", "frm付款銷帳作業", grp應付帳款},
        {"Pic應付管理", 3, "img應付帳款核對單1", "應付帳款核對單", "frm應付帳款核對單", grp應付帳款},
        {"Pic應付管理", 4, "img未付款明細表1", "未付款明細表", "frm未付款明細表", grp應付帳款},
        {"Pic應付管理", 5, "img未付帳齡分析1", "未付帳齡分析", "frm未付帳齡分析", grp應付帳款},
        {"Pic應付管理", 6, "img大宗郵件1", "大宗郵件明細", "frm大宗郵件", grp應付帳款},
        {"Pic應付管理", 8, "img應付管理離開1", "離開", nullptr, grp應付帳款},
        {"Pic電子發票", 1, "img發票列印作業1", "發票列印作業", "frm發票列印作業", grp電子發票},
        {"Pic電子發票", 2, "img發票月份資料1", "發票月份資料", "frm發票月份資料", grp電子發票},
        {"Pic電子發票", 3, "img統一發票明細1", "統一發票明細", "frm統一發票明細", grp電子發票},
        {"Pic電子發票", 4, "img依客戶排發票明細1", "依客戶排發票明細", "frm依客戶排發票明細", grp電子發票},
        {"Pic電子發票", 5, "img依單號排發票明細1", "依單號排發票明細", "frm依單號排發票明細", grp電子發票},
        {"Pic電子發票", 8, "img電子發票離開1", "離開", nullptr, grp電子發票},
        {"Pic其他作業", 1, "img備忘錄及公告1", "備忘錄及公告", "frm備忘錄及公告", grp其他作業},
        {"Pic其他作業", 2, "img間接收入管理1", "間接收入管理", "frm間接收入管理", grp其他作業},
        {"Pic其他作業", 3, "img間接費用管理1", "間接費用管理", "frm間接費用管理", grp其他作業},
        {"Pic其他作業", 4, "img科目管理系統1", "科目管理系統", "frm科目管理系統", grp其他作業},
        {"Pic其他作業", 5, "img客戶發票登錄1", "客戶發票登錄", "frm客戶發票登錄", grp其他作業},
        {"Pic其他作業", 6, "img廠商發票登錄1", "廠商發票登錄", "frm廠商發票登錄", grp其他作業},
        {"Pic其他作業", 7, "img每月收支明細1", "每月收支明細", "frm每月收支明細", grp其他作業},
        {"Pic其他作業", 8, "img其他作業離開1", "離開", nullptr, grp其他作業},
    };
    return tiles;
}

// ---- The window ----------------------------------------------------------------

namespace {

// panel has to match the panel name in mainWindowTiles() exactly, including case: pic基本資料 begins
// with a small letter in both tables.
struct Category {
    const char *button;
    const char *heading;
    PermissionGroup group;
    const char *panel;
    QStyle::StandardPixmap icon;
};

// The order is fixed by the constructor, which pairs entry i with element i of its panel and
// button arrays and puts the first four on the left and the other four on the right.
const Category kCategories[8] = {
    {"cmd訂單作業", "訂單作業", grp訂單作業, "Pic訂單作業", QStyle::SP_FileDialogDetailedView},
    {"cmd應收管理", "應收管理", grp應收帳款, "Pic應收管理", QStyle::SP_ArrowDown},
    {"cmd產品管理", "產品管理", grp產品管理, "Pic產品管理", QStyle::SP_DriveHDIcon},
    {"cmd基本資料", "基本資料", grp基本資料, "pic基本資料", QStyle::SP_DirHomeIcon},
    {"cmd採購作業", "採購作業", grp採購作業, "Pic採購作業", QStyle::SP_FileDialogNewFolder},
    {"cmd應付管理", "應付管理", grp應付帳款, "Pic應付管理", QStyle::SP_ArrowUp},
    {"cmd電子發票", "電子發票", grp電子發票, "Pic電子發票", QStyle::SP_FileIcon},
    {"cmd其他作業", "其他作業", grp其他作業, "Pic其他作業", QStyle::SP_FileDialogContentsView},
};

// The face of a category button the user may not open, and its heading.
const QColor kShutCategory(0x4a, 0x5d, 0x7e);
const QColor kShutHeading(0x8c, 0x9b, 0xb5);

// The heading is not disabled along with its button, so its colour is set here to follow the
// button's state.
void showHeadingState(QLabel *heading, bool open)
{
    QPalette p = heading->palette();
    p.setColor(QPalette::WindowText, open ? QColor(Qt::white) : kShutHeading);
    heading->setPalette(p);
}

// Entry i belongs to element i of the menu action arrays in the constructor and
// RefreshAvailability, and i + 1 is the function number checked before the form opens.
const char *const kMaintenanceForms[3] = {"frm公司基本資料", "frm系統維護作業", "frm系統權限管理"};

QFont headingFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("AR PL UKai TW"), QStringLiteral("AR PL UKai CN"),
                   QStringLiteral("WenQuanYi Micro Hei")});
    f.setPointSizeF(15.75);
    f.setBold(true);
    return f;
}

QFont tileFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("AR PL UMing TW"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPointSize(14);
    f.setBold(true);
    return f;
}

} // namespace

// The panel is made without a parent; adding it to the stacked widget hands over ownership.
// m_panels keeps a second list, used for finding a panel by name and for the hover handling.
QWidget *frm主畫面::makePanel(const QString &name)
{
    auto *p = new QWidget;
    p->setObjectName(name);
    p->setFixedSize(twipsToPixels(6735), twipsToPixels(7215));
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, QColor(0xdf, 0xe8, 0xf3));
    p->setPalette(pal);
    p->setMouseTracking(true);
    p->installEventFilter(this);
    m_panels.push_back(p);
    m_panelArea->addWidget(p);
    return p;
}

// The order of the steps matters: the panels come before the tiles that are placed on them and
// before the buttons that point to them, and Form_Load runs last because it writes to the status
// bar and the menu actions.
frm主畫面::frm主畫面(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frm主畫面"));
    setWindowTitle(QStringLiteral("Marovel"));

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("background"));
    central->setAutoFillBackground(true);
    QPalette pal = central->palette();
    pal.setColor(QPalette::Window, QColor(0x1f, 0x3a, 0x68));
    central->setPalette(pal);
    // The size is fixed here so that the size hint taken at the end of the constructor rests on
    // it.
    central->setFixedSize(twipsToPixels(11910), twipsToPixels(7920 - 300));
    setCentralWidget(central);

    m_panelArea = new QStackedWidget(central);
    m_panelArea->setObjectName(QStringLiteral("panelArea"));
    Pic主畫面 = makePanel(QStringLiteral("Pic主畫面"));
    Image2 = new ImageTile(QStringLiteral("Image2"), QStringLiteral("Marovel"), Pic主畫面);
    Image2->setGeometry(0, 0, Pic主畫面->width(), Pic主畫面->height());
    QFont logo = headingFont();
    logo.setPointSize(36);
    Image2->setFont(logo);
    // ResetHoverPictures hides tiles whose name ends in "2", and Image2 does; this tag exempts it.
    SetTag(Image2, QStringLiteral("-1"));

    QWidget **panelMembers[8] = {&Pic訂單作業, &Pic應收管理, &Pic產品管理, &pic基本資料,
                                 &Pic採購作業, &Pic應付管理, &Pic電子發票, &Pic其他作業};
    QPushButton **buttonMembers[8] = {&cmd訂單作業, &cmd應收管理, &cmd產品管理, &cmd基本資料,
                                      &cmd採購作業, &cmd應付管理, &cmd電子發票, &cmd其他作業};
    for (int i = 0; i < 8; ++i)
        *panelMembers[i] = makePanel(QString::fromUtf8(kCategories[i].panel));

    const QFont tilesFont = tileFont();
    for (const TileInfo &t : mainWindowTiles()) {
        // Found by object name, so the panels made just above have to exist by now.
        QWidget *p = panel(QString::fromUtf8(t.panel));
        auto *tile = new ImageTile(QString::fromUtf8(t.tile), QString::fromUtf8(t.label), p);
        // Slots are 840 twips apart, counted from 1: slot 1 starts at 360 and slot 8 at 360 + 840
        // * 7 = 6240, which with a height of 600 ends at 6840, inside the panel's 7215.
        tile->setGeometry(twipsToPixels(1800), twipsToPixels(360 + 840 * (t.slot - 1)), twipsToPixels(3300),
                          twipsToPixels(600));
        tile->setFont(tilesFont);
        tile->setAutoFillBackground(true);
        QPalette tp = tile->palette();
        tp.setColor(QPalette::Window, QColor(0xff, 0xfb, 0xe6));
        tile->setPalette(tp);
        tile->setCursor(Qt::PointingHandCursor);
        tile->onHover = [this, tile] { HighlightTile(tile); };
        // Points into the static tile table, which outlives the window, so the handler may keep
        // the pointer.
        const TileInfo *info = &t;
        if (t.form)
            tile->onClick = [this, info] { OpenTile(*info); };
        else
            tile->onClick = [this] { ShowHomePanel(); };
    }

    auto *grid = new QGridLayout(central);
    grid->setContentsMargins(twipsToPixels(570), twipsToPixels(180), twipsToPixels(570), 0);
    // Spans eight rows in the middle column, to match four categories a side with two rows each.
    grid->addWidget(m_panelArea, 0, 1, 8, 1, Qt::AlignTop | Qt::AlignHCenter);
    const QFont heading = headingFont();
    for (int i = 0; i < 8; ++i) {
        const Category &c = kCategories[i];
        auto *b = new QPushButton(central);
        b->setObjectName(QString::fromUtf8(c.button));
        b->setFixedSize(twipsToPixels(945), twipsToPixels(885));
        b->setIcon(style()->standardIcon(c.icon));
        b->setIconSize(QSize(36, 36));
        b->setToolTip(QString::fromUtf8(c.heading));
        b->setCursor(Qt::PointingHandCursor);
        b->setEnabled(false);  // until the user's levels are applied
        // A category the user may not open looks shut, not just its icon.
        QPalette bp = b->palette();
        bp.setColor(QPalette::Disabled, QPalette::Button, kShutCategory);
        b->setPalette(bp);
        *buttonMembers[i] = b;
        m_buttons.emplace_back(b, c.group);
        QWidget *target = *panelMembers[i];
        connect(b, &QPushButton::clicked, this, [this, target] { ShowPanel(target); });

        auto *h = new QLabel(QString::fromUtf8(c.heading), central);
        h->setObjectName(QStringLiteral("lbl") + QString::fromUtf8(c.heading));
        h->setFont(heading);
        showHeadingState(h, false);
        m_headings.push_back(h);
        h->setAlignment(Qt::AlignCenter);
        const int column = i < 4 ? 0 : 2;
        // The button takes one row and its heading the next. Category 5, for example, goes to
        // column 2 and row (5 % 4) * 2 = 2, with its heading in row 3.
        const int row = (i % 4) * 2;
        grid->addWidget(b, row, column, Qt::AlignHCenter | Qt::AlignBottom);
        grid->addWidget(h, row + 1, column, Qt::AlignHCenter | Qt::AlignTop);
    }
    grid->setColumnStretch(1, 1);

    // Menu.
    m離開 = menuBar()->addAction(QStringLiteral("離開"));
    m離開->setObjectName(QStringLiteral("m離開"));
    connect(m離開, &QAction::triggered, this, [this] { Leave(); });
    m維護 = menuBar()->addMenu(QStringLiteral("維護"));
    m維護->setObjectName(QStringLiteral("m維護"));
    m維護->setEnabled(false);  // until the user's levels are applied
    m公司資料設定 = m維護->addAction(QStringLiteral("系統參數設定"));
    m公司資料設定->setObjectName(QStringLiteral("m公司資料設定"));
    m系統維護設定 = m維護->addAction(QStringLiteral("系統維護設定"));
    m系統維護設定->setObjectName(QStringLiteral("m系統維護設定"));
    m系統權限管理 = m維護->addAction(QStringLiteral("系統權限管理"));
    m系統權限管理->setObjectName(QStringLiteral("m系統權限管理"));
    QAction *maintenance[3] = {m公司資料設定, m系統維護設定, m系統權限管理};
    for (int i = 0; i < 3; ++i) {
        const QString form = QString::fromUtf8(kMaintenanceForms[i]);
        connect(maintenance[i], &QAction::triggered, this, [this, i, form] { OpenMenuForm(i + 1, form); });
    }
    m說明 = menuBar()->addMenu(QStringLiteral("說明"));
    m說明->setObjectName(QStringLiteral("m說明"));
    m關於系統 = m說明->addAction(QStringLiteral("關於系統"));
    m關於系統->setObjectName(QStringLiteral("m關於系統"));
    connect(m關於系統, &QAction::triggered, this, [this] {
        // The box lives on the stack, so it is shown modally; a modeless show would return at once
        // and destroy it.
        frm關於系統 box;
        ShowWorkForm(&box, true);
    });

    // Status bar.
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // The empty texts are filled later: user, computer, version with database, and date, at
    // indexes 1, 3, 4 and 6.
    const QString fixed[7] = {QStringLiteral("使用者名稱"), QString(), QStringLiteral("電腦名稱"), QString(),
                              QString(), QStringLiteral("系統日期"), QString()};
    for (int i = 0; i < 7; ++i) {
        auto *l = new QLabel(fixed[i], StatusBar1);
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setContentsMargins(4, 0, 4, 0);
        // The user, computer and version panels share the spare width; the others keep to their
        // text.
        StatusBar1->addWidget(l, (i == 1 || i == 3 || i == 4) ? 1 : 0);
        m_status[static_cast<size_t>(i)] = l;
    }
    m_clock = new QTimer(this);
    auto writeDate = [this] {
        m_status[6]->setText(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    };
    connect(m_clock, &QTimer::timeout, this, writeDate);
    writeDate();
    // Fires once a minute, so the date changes within a minute of midnight in a program left
    // running.
    m_clock->start(60 * 1000);

    // Qt's session manager asks here, for a logout and for a saved session
    // alike; the program must not end inside it.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        // Stays false when CommitForSessionEnd returns before asking for permission, so release()
        // is called only where interaction was granted.
        bool interacting = false;
        const bool goesOn = CommitForSessionEnd([&] { return interacting = manager.allowsInteraction(); });
        // Cancelled while interacting, the manager is told so as the
        // interaction ends.
        if (!goesOn)
            manager.cancel();
        else if (interacting)
            manager.release();
    });
    // The quit a logout sends (and the one after the last window closed)
    // comes to the application object.
    qApp->installEventFilter(this);

    // Taken now that the menu and the status bar exist, so the hint has room for them around the
    // fixed centre.
    setFixedSize(sizeHint());
    CenterForm(this);
    Form_Load();
}

// Sets up what does not depend on the user. The group levels wait for the first activation, and
// until then the category buttons stay disabled.
void frm主畫面::Form_Load()
{
    ShowHomePanel();
    mblnFirstActivate = true;
    m_status[4]->setText(VersionCaption());
    RefreshAvailability();
}

void frm主畫面::ShowDatabase()
{
    // Which database the program is on: shown when it is a server shared by
    // several computers, and in the tip either way. Asked of the server when
    // the window first shows, not while the login waits for it.
    const QString database = db::databaseDisplayText();
    m_status[4]->setText(VersionCaption() + QStringLiteral("  ")
                         + (db::currentEngine() == db::Engine::Server ? database : QString()));
    m_status[4]->setToolTip(database);
}

// Runs at load and again at the first activation, so forms registered between the two are counted
// as well.
void frm主畫面::RefreshAvailability()
{
    // A form that has not been built into the program yet cannot be opened.
    for (const TileInfo &t : mainWindowTiles())
        if (t.form)
            if (ImageTile *tile = this->tile(QString::fromUtf8(t.tile)))
                tile->setEnabled(isWorkFormRegistered(QString::fromUtf8(t.form)));
    QAction *maintenance[3] = {m公司資料設定, m系統維護設定, m系統權限管理};
    for (int i = 0; i < 3; ++i)
        maintenance[i]->setEnabled(isWorkFormRegistered(QString::fromUtf8(kMaintenanceForms[i])));
}

void frm主畫面::Form_Activate()
{
    // Enabling the window or asking for the database can bring on another activation change; the
    // flag keeps that from starting a second pass inside this one.
    if (m_activating)
        return;
    m_activating = true;
    // Keeps clicks out until the levels have been applied.
    setEnabled(false);
    m_status[1]->setText(shared().CurrentUser);
    m_status[3]->setText(ComputerName());
    if (mblnFirstActivate) {
        // Cleared before the work below, so events handled during it do not take this for a first
        // activation again. The user and computer names above are written at each activation.
        mblnFirstActivate = false;
        ShowDatabase();
        RefreshAvailability();
        ApplyGroupLevels();
    }
    setEnabled(true);
    m_activating = false;
}

void frm主畫面::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // Where no window manager activates the window, the levels still apply
    // when it first appears.
    if (mblnFirstActivate)
        Form_Activate();
}

void frm主畫面::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    // The event comes on losing activation as well as on gaining it, hence the test for the active
    // window. A window not yet visible is left to showEvent.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        Form_Activate();
}

void frm主畫面::ApplyGroupLevels()
{
    const SharedValues &s = shared();
    // m_buttons and m_headings are filled in the same constructor loop, so one index serves both.
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const auto &[button, group] = m_buttons[i];
        const bool open = GroupLevelEnables(s.GroupLevels[static_cast<size_t>(group)]);
        button->setEnabled(open);
        showHeadingState(m_headings[i], open);
    }
    m維護->setEnabled(GroupLevelEnables(s.GroupLevels[grp維護]));
}

void frm主畫面::ShowPanel(QWidget *panel)
{
    if (!panel)
        return;
    m_panelArea->setCurrentWidget(panel);
    panel->raise();
}

void frm主畫面::ShowHomePanel() { ShowPanel(Pic主畫面); }

// One pass removes the old frame and sets the new one, so the previous tile need not be
// remembered. A null tile gives an empty name, which matches no named tile and clears the frames.
void frm主畫面::HighlightTile(QWidget *tile)
{
    const QString name = tile ? tile->objectName() : QString();
    for (ImageTile *t : findChildren<ImageTile *>())
        t->setFrameShape(t->objectName() == name ? QFrame::Box : QFrame::NoFrame);
}

// Picks the pictures to hide by the last character of their name, sparing those tagged "-1", then
// shows the one passed in, if any.
void frm主畫面::ResetHoverPictures(QWidget *picture)
{
    for (ImageTile *t : findChildren<ImageTile *>())
        if (Tag(t) != QLatin1String("-1") && t->objectName().endsWith(QLatin1Char('2')))
            t->hide();
    if (picture)
        picture->show();
}

void frm主畫面::ShowWorkForm(QWidget *form, bool modal)
{
    // Blocks further clicks while processEvents and the form's opening run; otherwise a second
    // click could open something in between.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();
    try {
        if (form) {
            auto *dialog = qobject_cast<QDialog *>(form);
            if (modal && dialog) {
                showModal(dialog);
            } else {
                // What the form shows as it opens is over the form, though
                // this window is still the active one.
                const ModalOwnerScope owner(form);
                // show() alone would leave a minimised form minimised, so it is restored first.
                if (form->isMinimized())
                    form->showNormal();
                form->show();
                form->raise();
                form->activateWindow();
            }
        }
    } catch (...) {
        // A form that fails to open leaves the main window as it was.
    }
    // Reached after an exception too, so the wait cursor and the disabled window are undone either
    // way.
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    setEnabled(true);
}

void frm主畫面::OpenTile(const TileInfo &t)
{
    // Checked before the form is requested, so a function that is refused does not even get its
    // form built.
    if (!CheckFunctionGranted(t.group, t.slot))
        return;
    QWidget *form = nullptr;
    try {
        form = workFormInstance(QString::fromUtf8(t.form));
    } catch (...) {
        // A factory that throws is treated like one that returns nothing: no form opens and the
        // main window stays usable.
        form = nullptr;
    }
    if (form)
        ShowWorkForm(form, false);
}

// The same path as OpenTile, with the group fixed at grp維護 and the position counted from 1 down
// the menu.
void frm主畫面::OpenMenuForm(int position, const QString &formName)
{
    if (!CheckFunctionGranted(grp維護, position))
        return;
    QWidget *form = nullptr;
    try {
        form = workFormInstance(formName);
    } catch (...) {
        form = nullptr;
    }
    if (form)
        ShowWorkForm(form, false);
}

// The question and then the record forms can each call the leaving off; after EndLeaving begins
// there is no further question from this window.
void frm主畫面::Leave()
{
    if (MsgBox(QStringLiteral("確定離開系統嗎?"), vbYesNo | vbQuestion) != vbYes)
        return;
    if (!LeaveOpenForms())
        return;
    EndLeaving();
}

namespace {

// Taken first: a save's messages add windows of their own.
QList<QPointer<RecordForm>> openRecordForms()
{
    // Guarded pointers, because a form in the list may be deleted while another one is being
    // asked.
    QList<QPointer<RecordForm>> forms;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<RecordForm *>(w); form && form->isVisible())
            forms.append(form);
    return forms;
}

}  // namespace

bool frm主畫面::LeaveOpenForms(Leaving leaving)
{
    for (const QPointer<RecordForm> &form : openRecordForms()) {
        // Tested again at its turn, since leaving an earlier form may have closed or deleted this
        // one.
        if (!form || !form->isVisible())
            continue;
        // On a quit, an answer already given for the end of the session is not asked for a second
        // time.
        if (leaving == Leaving::Quit && form->SessionEndAnswerStands())
            continue;
        // The first form that will not leave stops the whole leaving, and the remaining ones are
        // not asked.
        if (!form->LeaveForProgramEnd())
            return false;
    }
    return true;
}

void frm主畫面::EndLeaving()
{
    // Set before close(), so that closeEvent does not ask again and a quit arriving from here on
    // passes straight through QuitProgram.
    m_leaving = true;
    close();
    // The other windows are hidden, not closed, so their own close handling does not start now.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            w->hide();
    EndProgram();
}

// Returns true when the session may end. It first looks for a question already on screen, then
// finds out whether there is a change at all, and asks for permission to interact only if there is
// one.
bool frm主畫面::CommitForSessionEnd(const std::function<bool()> &mayInteract)
{
    if (m_leaving)
        return true;
    // Come through a wait's events: nothing can be asked or stored over it,
    // so this session end is called off; the clerk ends the session again
    // once the program has its answer.
    if (db::waiting::insideWait())
        return false;
    const QList<QPointer<RecordForm>> forms = openRecordForms();
    bool changed = false;
    for (const QPointer<RecordForm> &form : forms) {
        // A question up already is not asked again over itself; the session
        // cannot end before the clerk has answered it.
        if (form->LeaveUnderWay())
            return false;
        // Drops the answer from an earlier session end that may have been called off, so it cannot
        // stand in for this one.
        form->forgetSessionEndAnswer();
        // The call stands on the left of || so that it runs for each form; the other way round,
        // the forms after the first changed one would be skipped.
        changed = form->ChangedAtLeaving() || changed;
    }
    if (!changed)
        return true;
    // A change the program may not ask about is kept, and so is the session.
    if (!mayInteract())
        return false;
    // Guards against forms that went away while an earlier one was being answered. One refusal
    // keeps the session.
    for (const QPointer<RecordForm> &form : forms)
        if (form && form->isVisible() && !form->AnswerSessionEnd())
            return false;
    return true;
}

bool frm主畫面::QuitProgram()
{
    if (m_leaving)
        return true;
    // Goes through all forms before the first is asked, so a quit does not settle some of them and
    // then stop at a question that was up already.
    for (const QPointer<RecordForm> &form : openRecordForms())
        if (form->LeaveUnderWay())
            return false;
    if (!LeaveOpenForms(Leaving::Quit))
        return false;
    EndLeaving();
    return true;
}

void frm主畫面::closeEvent(QCloseEvent *e)
{
    // The user's close asks; the program's own close on leaving and the end
    // of the desktop session go ahead.
    const bool sessionEnding = qApp->isSavingSession() || QCoreApplication::closingDown();
    // Evaluated from left to right, so the message box appears only when neither the program's own
    // leaving nor the session's end has decided the matter.
    if (!m_leaving && !sessionEnding
        && MsgBox(QStringLiteral("確定離開系統嗎？"), vbYesNo | vbQuestion) != vbYes) {
        e->ignore();
        return;
    }
    e->accept();
}

bool frm主畫面::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == qApp && e->type() == QEvent::Quit) {
        // A quit that came through a wait's events waits for the wait: the
        // call beneath it ends first, then the quit goes as ever.
        if (db::waiting::insideWait()) {
            e->ignore();
            runWhenIdle(this, [this] { QuitProgram(); });
            return true;
        }
        // The event is consumed here, so Qt's own quit does not run: the program ends through
        // EndLeaving, and the accepted flag tells the sender whether it agreed.
        e->setAccepted(QuitProgram());
        return true;
    }
    // Moving over the bare part of a category panel puts the hover pictures back; the home panel
    // is left out. The event still goes on to the panel through the call at the end.
    if (e->type() == QEvent::MouseMove) {
        for (QWidget *p : m_panels)
            if (watched == p && p != Pic主畫面) {
                ResetHoverPictures(nullptr);
                break;
            }
    }
    return QMainWindow::eventFilter(watched, e);
}

ImageTile *frm主畫面::tile(const QString &name) const { return findChild<ImageTile *>(name); }

// Compares object names exactly and gives null for a name that no panel carries.
QWidget *frm主畫面::panel(const QString &name) const
{
    for (QWidget *p : m_panels)
        if (p->objectName() == name)
            return p;
    return nullptr;
}

QPushButton *frm主畫面::categoryButton(const QString &name) const { return findChild<QPushButton *>(name); }

QWidget *frm主畫面::visiblePanel() const { return m_panelArea->currentWidget(); }

// Numbers count from 1, like the object names of the labels: 7 is m_status[6], the date. Anything
// outside 1 to 7 gives null.
QLabel *frm主畫面::statusPanel(int number) const
{
    if (number < 1 || number > 7)
        return nullptr;
    return m_status[static_cast<size_t>(number - 1)];
}
