#include "sales/default_remark_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/form_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "platform/report/font.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"
#include "sales/delivery_print.h"
#include "sales/quotation_store.h"

namespace {

constexpr int kRemarkWidthTwips = 7200;
constexpr int kRemarkHeightTwips = 2400;
constexpr int kDeliveryRemarkLength = 255;

} // namespace

RemarkDefaultsEditor::RemarkDefaultsEditor(const QString &name, const QString &caption, const QString &leaveQuestion,
                                           const QString &loadErrorTitle, QWidget *parent)
    : QDialog(parent), m_leaveQuestion(leaveQuestion), m_loadErrorTitle(loadErrorTitle)
{
    setObjectName(name);
    setWindowTitle(caption);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    Toolbar1 = new Toolbar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->addButton(QStringLiteral("exit"), QStringLiteral("   離開   "), QStringLiteral("離開(ESC)"));
    Toolbar1->addButton(QStringLiteral("save"), QStringLiteral("儲存"), QStringLiteral("儲存(F8)"));
    connect(Toolbar1, &Toolbar::buttonClicked, this, [this](const QString &key) {
        if (key == QLatin1String("save"))
            saveRemarks();
        else if (key == QLatin1String("exit"))
            closeWithoutAsking();
    });
    outer->addWidget(Toolbar1);

    pic基本資料 = new QWidget(this);
    pic基本資料->setObjectName(QStringLiteral("pic基本資料"));
    outer->addWidget(pic基本資料, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->addPermanentWidget(new QLabel(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)));
    outer->addWidget(StatusBar1);
}

void RemarkDefaultsEditor::finishForm()
{
    // Form Load.
    CenterForm(this);
    ClearFormControls(this);
    m_firstActivate = true;
    InstallEnterAsTab(this);
    InstallFormKeys(this, [this](int key) { return FormKey(key); });
}

bool RemarkDefaultsEditor::FormKey(int key)
{
    switch (key) {
    case Qt::Key_F8:
        saveRemarks();
        return true;
    case Qt::Key_Escape:
        if (m_leaveQuestion.isEmpty() || MsgBox(m_leaveQuestion, vbYesNo | vbQuestion) == vbYes)
            closeWithoutAsking();
        return true;
    default:
        return false;
    }
}

void RemarkDefaultsEditor::closeWithoutAsking()
{
    m_closeWithoutAsking = true;
    close();
}

void RemarkDefaultsEditor::closeEvent(QCloseEvent *e)
{
    const bool ask = !m_closeWithoutAsking && !m_leaveQuestion.isEmpty();
    m_closeWithoutAsking = false;
    if (ask && MsgBox(m_leaveQuestion, vbYesNo | vbQuestion) != vbYes) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void RemarkDefaultsEditor::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_firstActivate)
        Form_Activate();
}

void RemarkDefaultsEditor::Form_Activate()
{
    setEnabled(false);
    m_firstActivate = false;
    showRemarks();
    setEnabled(true);
    firstBox()->setFocus();
}

void RemarkDefaultsEditor::showRemarks()
{
    ClearFormControls(this);
    QApplication::processEvents();
    WaitCursor wait;
    try {
        readRemarks();
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, m_loadErrorTitle);
    }
}

void RemarkDefaultsEditor::saveRemarks()
{
    {
        WaitCursor wait;
        try {
            storeRemarks();
        } catch (const DbError &e) {
            MsgBox(e.text(), vbCritical, QStringLiteral("儲存錯誤"));
            return;
        }
    }
    MsgBox(QStringLiteral("資料儲存完畢!"), vbInformation, QStringLiteral("資料儲存"));
}

// ---- the quotation's default remark ---------------------------------------------------------

frm備註預設值1::frm備註預設值1(QWidget *parent)
    : RemarkDefaultsEditor(QStringLiteral("frm備註預設值1"), QStringLiteral("備註預設值"),
                           QStringLiteral("確定離開備註預設值嗎？"), QStringLiteral("取得備註預設值錯誤"), parent)
{
    auto *row = new QHBoxLayout(pic基本資料);
    Label4 = new QLabel(QStringLiteral("備　　註:"), pic基本資料);
    Label4->setObjectName(QStringLiteral("Label4"));
    txt備註 = new QPlainTextEdit(pic基本資料);
    txt備註->setObjectName(QStringLiteral("txt備註"));
    txt備註->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txt備註->setMinimumSize(twipsToPixels(kRemarkWidthTwips), twipsToPixels(kRemarkHeightTwips));
    row->addWidget(Label4, 0, Qt::AlignTop);
    row->addWidget(txt備註, 1);
    finishForm();
}

void frm備註預設值1::readRemarks() { txt備註->setPlainText(quotes::storedDefaultRemark()); }

// Only spaces go: line breaks at either end are part of the remark.
void frm備註預設值1::storeRemarks() { quotes::saveDefaultRemark(vb::Trim(txt備註->toPlainText())); }

QWidget *frm備註預設值1::firstBox() const { return txt備註; }

// ---- the delivery notes' four remark lines --------------------------------------------------

frm送貨備註預設::frm送貨備註預設(QWidget *parent)
    : RemarkDefaultsEditor(QStringLiteral("frm送貨備註預設"), QStringLiteral("送貨備註預設"), QString(),
                           QStringLiteral("取得送貨備註預設錯誤"), parent)
{
    auto *grid = new QGridLayout(pic基本資料);
    Label1 = new QLabel(QStringLiteral("備　　註:"), pic基本資料);
    Label1->setObjectName(QStringLiteral("Label1"));
    grid->addWidget(Label1, 0, 0, Qt::AlignTop);
    QFont font(report::fontFamily(QStringLiteral("新細明體")));
    font.setPointSize(12);
    for (int i = 0; i < 4; ++i) {
        txt備註[i] = new QLineEdit(pic基本資料);
        txt備註[i]->setObjectName(QStringLiteral("txt備註%1").arg(i + 1));
        txt備註[i]->setMaxLength(kDeliveryRemarkLength);
        txt備註[i]->setFont(font);
        txt備註[i]->setMinimumWidth(twipsToPixels(kRemarkWidthTwips));
        grid->addWidget(txt備註[i], i, 1);
    }
    finishForm();
}

void frm送貨備註預設::readRemarks()
{
    const std::array<QString, 4> stored = deliveryprint::storedDeliveryRemarks();
    for (int i = 0; i < 4; ++i)
        txt備註[i]->setText(stored[i]);
}

void frm送貨備註預設::storeRemarks()
{
    std::array<QString, 4> remarks;
    for (int i = 0; i < 4; ++i)
        remarks[i] = vb::RTrim(txt備註[i]->text());
    deliveryprint::saveDeliveryRemarks(remarks);
}

QWidget *frm送貨備註預設::firstBox() const { return txt備註[0]; }
