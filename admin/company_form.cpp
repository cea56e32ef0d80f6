/*
 * Shows the company row in nine text boxes and writes it back. The first show loads the row
 * through the store and remembers it in m_shown; a save collects the boxes into a CompanyData and
 * passes m_shown along, so the store can refuse when the row has changed meanwhile. After a
 * successful save m_shown moves on to the saved values, and after such a refusal the row is loaded
 * again. Saving and closing are reached from the toolbar and from F8 and Escape.
 */
#include "admin/company_form.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStatusBar>
#include <QVBoxLayout>

#include "admin/company_store.h"
#include "core/big5_byte_limits.h"
#include "core/box_selection.h"
#include "core/control_locks.h"
#include "core/exit_save_toolbar.h"
#include "core/form_boxes.h"
#include "core/form_keys.h"
#include "core/form_placement.h"
#include "core/roc_dates.h"
#include "core/store_error.h"
#include "platform/db/db.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"

frm公司基本資料::frm公司基本資料(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm公司基本資料"));
    setWindowTitle(QStringLiteral("公司基本資料"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    Toolbar1 = AddExitSaveToolbar(this, [this] { SaveCompanyData(); }, [this] { close(); });
    outer->addWidget(Toolbar1);

    pic基本資料 = new QWidget(this);
    pic基本資料->setObjectName(QStringLiteral("pic基本資料"));
    auto *grid = new QGridLayout(pic基本資料);
    // Each entry holds the address of a class member, so the loop below can create the box and
    // store it in its field.
    struct Box {
        QLineEdit **member;
        const char *name;
        const char *caption;
        int bytes;
        int widthTwips;
    };
    // The order of the entries sets both the grid row and the tab order; Label1 and the loop rely
    // on there being nine.
    const Box boxes[9] = {
        {&txt公司名稱, "txt公司名稱", "公司名稱:", 36, 4500},
        {&txt啟用日期, "txt啟用日期", "啟用日期:", 7, 1200},
        {&txt請款名稱, "txt請款名稱", "請款名稱:", 30, 4500},
        {&txt公司地址, "txt公司地址", "公司地址:", 40, 5400},
        {&txt電話, "txt電話", "電　　話:", 19, 2700},
        {&txt傳真, "txt傳真", "傳　　真:", 19, 2700},
        {&txt統一編號, "txt統一編號", "統一編號:", 14, 2100},
        {&txt稅藉編號, "txt稅藉編號", "稅籍編號:", 14, 2100},
        {&txt系統設定, "txt系統設定", "系統設定:", 60, 7200},
    };
    QWidget *previous = nullptr;
    for (int i = 0; i < 9; ++i) {
        const Box &b = boxes[i];
        auto *label = new QLabel(QString::fromUtf8(b.caption), pic基本資料);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        Label1[static_cast<size_t>(i)] = label;
        auto *box = new QLineEdit(pic基本資料);
        box->setObjectName(QString::fromUtf8(b.name));
        box->setMinimumWidth(twipsToPixels(b.widthTwips));
        // A box takes no more than its byte count; further characters are dropped.
        LimitBig5Bytes(box, b.bytes, QString());
        SelectAllOnFocus(box);
        *b.member = box;
        grid->addWidget(label, i, 0);
        grid->addWidget(box, i, 1, Qt::AlignLeft);
        // Chains each box to the one before it; the first has no predecessor.
        if (previous)
            setTabOrder(previous, box);
        previous = box;
    }
    grid->setColumnStretch(2, 1);
    SetBackColor(txt系統設定, 0xC0C0C0u);
    txt系統設定->installEventFilter(this);
    outer->addWidget(pic基本資料, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->addPermanentWidget(new QLabel(QStringLiteral("系統日期")));
    // The date is taken once, when the form is built, and does not move on if the form stays open
    // past midnight.
    StatusBar1->addPermanentWidget(new QLabel(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)));
    outer->addWidget(StatusBar1);

    // Form Load.
    CenterForm(this);
    ClearFormControls(this);
    m_firstActivate = true;
    InstallEnterAsTab(this);
    InstallFormKeys(this, [this](int key) { return FormKey(key); });
}

// True means the key is used up here; false lets it go on to its usual handling, which Enter needs
// in order to move to the next box.
bool frm公司基本資料::FormKey(int key)
{
    switch (key) {
    case Qt::Key_F8:
        SaveCompanyData();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The billing name follows the company name; Enter then moves on.
        if (FormFocus(this) == txt公司名稱)
            txt請款名稱->setText(txt公司名稱->text());
        return false;
    default:
        return false;
    }
}

// Focus entering the box replaces its text with the fixed one. Until then it holds the stored
// value, and a save writes back whichever of the two is there.
bool frm公司基本資料::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == txt系統設定 && e->type() == QEvent::FocusIn)
        txt系統設定->setText(CompanySystemText());
    return QWidget::eventFilter(watched, e);
}

// A widget can be shown more than once, for example after being hidden; the flag limits loading to
// the first time, so later shows keep what the user has typed.
void frm公司基本資料::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_firstActivate)
        Form_Activate();
}

void frm公司基本資料::Form_Activate()
{
    // Loading processes pending events, so the form is disabled to keep input out meanwhile. It
    // must be enabled again before setFocus, as a disabled widget does not take the focus.
    setEnabled(false);
    m_firstActivate = false;
    LoadCompanyData();
    setEnabled(true);
    txt公司名稱->setFocus();
    txt公司名稱->selectAll();
}

void frm公司基本資料::LoadCompanyData()
{
    ClearFormControls(this);
    // Reached only by a click, which puts the fixed text in.
    LockControl(txt系統設定);
    // Lets the emptied boxes be painted before the read begins.
    QApplication::processEvents();
    WaitCursor wait;
    try {
        const std::optional<CompanyData> d = ::LoadCompanyData();
        // Set before the early return: with no row, the record to compare with is an all-empty
        // one, which is how the store expects a missing row to be given.
        m_shown = d.value_or(CompanyData());
        if (!d)
            return;
        txt公司名稱->setText(d->公司名稱);
        txt請款名稱->setText(d->請款名稱);
        txt公司地址->setText(d->公司地址);
        txt電話->setText(d->電話);
        txt傳真->setText(d->傳真);
        txt統一編號->setText(d->統一編號);
        txt稅藉編號->setText(d->稅藉編號);
        txt啟用日期->setText(d->啟用日期);
        txt系統設定->setText(d->系統設定);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("取得公司基本資料錯誤"));
    }
}

void frm公司基本資料::SaveCompanyData()
{
    // The start date is padded and checked as the other forms' dates are.
    txt啟用日期->setText(PadRocDateText(txt啟用日期->text().trimmed()));
    if (CheckRocDate(txt啟用日期->text()) != 0) {
        MsgBox(CompanyStartDateMessage(), vbExclamation, QStringLiteral("錯誤"));
        txt啟用日期->setFocus();
        SelectAllText(txt啟用日期);
        return;
    }
    CompanyData d;
    d.公司名稱 = txt公司名稱->text();
    d.請款名稱 = txt請款名稱->text();
    d.公司地址 = txt公司地址->text();
    d.電話 = txt電話->text();
    d.傳真 = txt傳真->text();
    d.統一編號 = txt統一編號->text();
    d.稅藉編號 = txt稅藉編號->text();
    d.啟用日期 = txt啟用日期->text();
    d.系統設定 = txt系統設定->text();
    {
        // This block ends the wait cursor before the message that reports success.
        WaitCursor wait;
        try {
            ::SaveCompanyData(d, &m_shown);
        } catch (const DbError &e) {
            MsgBox(e.text(), vbCritical, QStringLiteral("儲存錯誤"));
            // The reload replaces the typed values with the other workstation's row and renews
            // m_shown, so the user can enter the change again and save. After other errors the
            // typed text stays for another try.
            if (dynamic_cast<const RecordOvertaken *>(&e))
                LoadCompanyData();
            return;
        }
    }
    // Without this a second save would compare the row with the values from before the first one
    // and take the form's own change for someone else's.
    m_shown = d;
    MsgBox(QStringLiteral("資料儲存完畢!"), vbInformation, QStringLiteral("資料儲存"));
}
