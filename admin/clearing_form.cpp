/*
 * Lets the user empty the database from a modal window. Two radio buttons choose how much is kept,
 * the click handler asks a yes/no question, and the member ClearDatabaseData turns the choice into
 * a ClearingMode and hands it to the store's function of the same name. The question sits only in
 * the click handler, so a direct call of the member clears without asking. The window stays open
 * after a run, whatever its outcome.
 */
#include "admin/clearing_form.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "admin/clearing_store.h"
#include "core/form_placement.h"
#include "core/progress_window.h"
#include "platform/db/db.h"
#include "platform/ui/look.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"

frm資料庫資料清除::frm資料庫資料清除(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm資料庫資料清除"));
    setWindowTitle(QStringLiteral("資料庫資料清除"));
    auto *grid = new QGridLayout(this);
    Label1 = new QLabel(QStringLiteral("注意：執行下面動作將永遠刪除資料。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: #c00000;"));
    opt選擇[0] = new QRadioButton(QStringLiteral("清除資料庫中所有資料。"), this);
    opt選擇[1] = new QRadioButton(QStringLiteral("清除資料庫中所有資料 "), this);
    for (int i = 0; i < 2; ++i)
        opt選擇[size_t(i)]->setObjectName(QStringLiteral("opt選擇(%1)").arg(i));
    // The mode that keeps the lists is preselected, so a run started without touching the buttons
    // deletes less.
    opt選擇[1]->setChecked(true);
    lbl = new QLabel(QStringLiteral("(但保留「片語」、「備註預設值」資料)。"), this);
    lbl->setObjectName(QStringLiteral("lbl"));
    // The second choice's caption continues in this separate label, which a radio button does not
    // react to; the filter makes a click on it select that choice.
    lbl->installEventFilter(this);
    cmd清除資料 = new QPushButton(QStringLiteral("清除資料"), this);
    cmd清除資料->setObjectName(QStringLiteral("cmd清除資料"));
    cmd離開 = new QPushButton(QStringLiteral("回前畫面"), this);
    cmd離開->setObjectName(QStringLiteral("cmd離開"));
    // Push buttons in a QDialog are auto-default, so Enter could press one; switched off, Enter
    // does not start the clearing.
    for (QPushButton *b : {cmd清除資料, cmd離開})
        b->setAutoDefault(false);
    grid->addWidget(Label1, 0, 0, 1, 3);
    grid->addWidget(opt選擇[0], 1, 0, 1, 3);
    grid->addWidget(opt選擇[1], 2, 0);
    grid->addWidget(lbl, 2, 1, 1, 2);
    grid->addWidget(cmd清除資料, 3, 1);
    grid->addWidget(cmd離開, 3, 2);
    grid->setColumnStretch(0, 1);
    connect(cmd清除資料, &QPushButton::clicked, this, [this] { cmd清除資料_Click(); });
    connect(cmd離開, &QPushButton::clicked, this, &QDialog::reject);
    CenterForm(this);
}

bool frm資料庫資料清除::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == lbl && e->type() == QEvent::MouseButtonRelease)
        opt選擇[1]->setChecked(true);
    return QDialog::eventFilter(watched, e);
}

void frm資料庫資料清除::cmd清除資料_Click()
{
    if (MsgBox(QStringLiteral("確定清除資料嗎？"), vbYesNo | vbQuestion, QStringLiteral("詢問")) == vbYes)
        ClearDatabaseData();
}

void frm資料庫資料清除::ClearDatabaseData()
{
    const ClearingMode mode = opt選擇[0]->isChecked() ? ClearingMode::Everything : ClearingMode::KeepLists;
    // Stays false when the user stops the run, and the window then shows no message.
    bool done = false;
    try {
        // The cursor and the progress window live inside the try block, so they are gone before
        // either message box opens.
        WaitCursor wait;
        ProgressWindow progress(this, QStringLiteral("清除資料"));
        // The leading :: is needed: inside the class the plain name finds this member, which takes
        // no arguments.
        done = ::ClearDatabaseData(mode, progress.callback());
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("刪除資料庫資料錯誤"));
        return;
    }
    if (done)
        MsgBox(QStringLiteral("資料清除完畢！"), vbInformation, QStringLiteral("訊息"));
}

void ShowClearingWindow(QWidget *parent)
{
    frm資料庫資料清除 w(parent);
    showModal(&w);
}
