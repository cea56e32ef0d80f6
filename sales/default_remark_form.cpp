#include "sales/default_remark_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/form_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"
#include "sales/quotation_store.h"

namespace {

constexpr int kRemarkWidthTwips = 7200;
constexpr int kRemarkHeightTwips = 2400;

const QString &leaveQuestion()
{
    static const QString q = QStringLiteral("確定離開備註預設值嗎？");
    return q;
}

} // namespace

frm備註預設值1::frm備註預設值1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm備註預設值1"));
    setWindowTitle(QStringLiteral("備註預設值"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    Toolbar1 = new Toolbar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->addButton(QStringLiteral("exit"), QStringLiteral("   離開   "), QStringLiteral("離開(ESC)"));
    Toolbar1->addButton(QStringLiteral("save"), QStringLiteral("儲存"), QStringLiteral("儲存(F8)"));
    connect(Toolbar1, &Toolbar::buttonClicked, this, [this](const QString &key) {
        if (key == QLatin1String("save"))
            SaveDefaultQuoteRemark();
        else if (key == QLatin1String("exit"))
            closeWithoutAsking();
    });
    outer->addWidget(Toolbar1);

    pic基本資料 = new QWidget(this);
    pic基本資料->setObjectName(QStringLiteral("pic基本資料"));
    auto *row = new QHBoxLayout(pic基本資料);
    Label4 = new QLabel(QStringLiteral("備　　註:"), pic基本資料);
    Label4->setObjectName(QStringLiteral("Label4"));
    txt備註 = new QPlainTextEdit(pic基本資料);
    txt備註->setObjectName(QStringLiteral("txt備註"));
    txt備註->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txt備註->setMinimumSize(twipsToPixels(kRemarkWidthTwips), twipsToPixels(kRemarkHeightTwips));
    row->addWidget(Label4, 0, Qt::AlignTop);
    row->addWidget(txt備註, 1);
    outer->addWidget(pic基本資料, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->addPermanentWidget(new QLabel(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)));
    outer->addWidget(StatusBar1);

    // Form Load.
    CenterForm(this);
    ClearFormControls(this);
    m_firstActivate = true;
    InstallEnterAsTab(this);
    InstallFormKeys(this, [this](int key) { return FormKey(key); });
}

bool frm備註預設值1::FormKey(int key)
{
    switch (key) {
    case Qt::Key_F8:
        SaveDefaultQuoteRemark();
        return true;
    case Qt::Key_Escape:
        if (MsgBox(leaveQuestion(), vbYesNo | vbQuestion) == vbYes)
            closeWithoutAsking();
        return true;
    default:
        return false;
    }
}

void frm備註預設值1::closeWithoutAsking()
{
    m_closeWithoutAsking = true;
    close();
}

void frm備註預設值1::closeEvent(QCloseEvent *e)
{
    const bool ask = !m_closeWithoutAsking;
    m_closeWithoutAsking = false;
    if (ask && MsgBox(leaveQuestion(), vbYesNo | vbQuestion) != vbYes) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void frm備註預設值1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_firstActivate)
        Form_Activate();
}

void frm備註預設值1::Form_Activate()
{
    setEnabled(false);
    m_firstActivate = false;
    ShowDefaultQuoteRemark();
    setEnabled(true);
    txt備註->setFocus();
}

void frm備註預設值1::ShowDefaultQuoteRemark()
{
    ClearFormControls(this);
    QApplication::processEvents();
    WaitCursor wait;
    try {
        txt備註->setPlainText(quotes::storedDefaultRemark());
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("取得備註預設值錯誤"));
    }
}

void frm備註預設值1::SaveDefaultQuoteRemark()
{
    {
        WaitCursor wait;
        try {
            // Only spaces go: line breaks at either end are part of the remark.
            quotes::saveDefaultRemark(vb::Trim(txt備註->toPlainText()));
        } catch (const DbError &e) {
            MsgBox(e.text(), vbCritical, QStringLiteral("儲存錯誤"));
            return;
        }
    }
    MsgBox(QStringLiteral("資料儲存完畢!"), vbInformation, QStringLiteral("資料儲存"));
}
