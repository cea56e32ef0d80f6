/*
 * Carries the work shared by dialogs that edit default remarks: layout, keys, loading, saving and
 * the question before leaving. A derived class creates its boxes and then calls finishForm from
 * its constructor. The first show event reads the store through readRemarks; F8 and the toolbar
 * write it back through storeRemarks. m_closeWithoutAsking carries the decision to skip the
 * question from closeWithoutAsking to closeEvent.
 */
#include "core/remark_defaults_editor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/box_selection.h"
#include "core/exit_save_toolbar.h"
#include "core/form_boxes.h"
#include "core/form_keys.h"
#include "core/form_placement.h"
#include "core/store_error.h"
#include "platform/db/db.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"

RemarkDefaultsEditor::RemarkDefaultsEditor(const QString &name, const QString &caption, const QString &leaveQuestion,
                                           const QString &loadErrorTitle, QWidget *parent)
    : QDialog(parent), m_leaveQuestion(leaveQuestion), m_loadErrorTitle(loadErrorTitle)
{
    setObjectName(name);
    setWindowTitle(caption);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // The toolbar's exit leaves at once, while Esc and the close box ask when m_leaveQuestion has
    // a text.
    Toolbar1 = AddExitSaveToolbar(this, [this] { saveRemarks(); }, [this] { closeWithoutAsking(); });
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
        // The question is asked here and the close that follows skips it, so the user answers
        // once.
        if (m_leaveQuestion.isEmpty() || MsgBox(m_leaveQuestion, vbYesNo | vbQuestion) == vbYes)
            closeWithoutAsking();
        return true;
    default:
        return false;
    }
}

void RemarkDefaultsEditor::closeWithoutAsking()
{
    // Must be set before close(), which runs closeEvent before it returns.
    m_closeWithoutAsking = true;
    close();
}

void RemarkDefaultsEditor::closeEvent(QCloseEvent *e)
{
    const bool ask = !m_closeWithoutAsking && !m_leaveQuestion.isEmpty();
    // The mark serves one close; left set, it would silence the question if the dialog were shown
    // again.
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
    // showRemarks processes pending events, so the disabled form keeps keys and clicks away from
    // half-loaded boxes, and m_firstActivate is lowered first so that a show event arriving then
    // starts no second load.
    setEnabled(false);
    m_firstActivate = false;
    showRemarks();
    setEnabled(true);
    firstBox()->setFocus();
}

void RemarkDefaultsEditor::showRemarks()
{
    ClearFormControls(this);
    // Lets the emptied boxes be painted before the read holds up the event loop.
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
            // Only an overtaken record reloads the boxes, which drops what was typed; after other
            // errors the text stays for another try.
            if (dynamic_cast<const RecordOvertaken *>(&e))
                showRemarks();
            return;
        }
    }
    MsgBox(QStringLiteral("資料儲存完畢!"), vbInformation, QStringLiteral("資料儲存"));
}

QLabel *RemarkDefaultsEditor::addRemarkLines(const QString &captionName, QLineEdit **boxes, int count, int maxLength,
                                            int widthTwips, const QFont *font)
{
    // This becomes the layout of pic基本資料, and a widget takes one layout, so an editor can call
    // this once.
    auto *grid = new QGridLayout(pic基本資料);
    auto *caption = new QLabel(QStringLiteral("備　　註:"), pic基本資料);
    caption->setObjectName(captionName);
    grid->addWidget(caption, 0, 0, Qt::AlignTop);
    for (int i = 0; i < count; ++i) {
        boxes[i] = new QLineEdit(pic基本資料);
        boxes[i]->setObjectName(QStringLiteral("txt備註%1").arg(i + 1));
        boxes[i]->setMaxLength(maxLength);
        SelectAllOnFocus(boxes[i]);
        if (font)
            boxes[i]->setFont(*font);
        boxes[i]->setMinimumWidth(twipsToPixels(widthTwips));
        grid->addWidget(boxes[i], i, 1);
    }
    return caption;
}
