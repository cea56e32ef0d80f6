/*
 * Deletes the history up to and including a month the user types. scmd開始_Click pads and checks the
 * month, asks twice, and calls the member DeleteHistory, which runs the free function of the same
 * name under a progress window. Only after a completed deletion is the stamp written and shown in
 * the maintenance window, if that is open.
 */
#include "admin/history_form.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include "admin/history_store.h"
#include "admin/maintenance_form.h"
#include "core/box_selection.h"
#include "core/form_placement.h"
#include "core/key_filters.h"
#include "core/progress_window.h"
#include "core/roc_dates.h"
#include "platform/db/db.h"
#include "platform/ui/look.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"

frm歷史資料刪除::frm歷史資料刪除(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm歷史資料刪除"));
    setWindowTitle(QStringLiteral("歷史資料刪除"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(9, 9, 9, 9);

    const QString texts[3] = {QStringLiteral("注意：執行下面動作將永遠刪除資料。"), QStringLiteral("年　月:"),
                              QStringLiteral("(含此月份)")};
    for (int i = 0; i < 3; ++i) {
        Label1[i] = new QLabel(texts[i], this);
        Label1[i]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
    }
    Label1[0]->setStyleSheet(QStringLiteral("color: #c00000;"));
    txt年月 = new QLineEdit(this);
    txt年月->setObjectName(QStringLiteral("txt年月"));
    txt年月->setMaximumWidth(twipsToPixels(1000));
    SelectAllOnFocus(txt年月);
    AttachFilterKey(txt年月, 1);
    // Needed for the padding on leaving the box, which eventFilter does on FocusOut.
    txt年月->installEventFilter(this);
    Label2 = new QLabel(QStringLiteral("將刪除所填年月之前的歷史資料檔案"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    scmd開始 = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("確定刪除"), this);
    scmd開始->setObjectName(QStringLiteral("scmd開始"));
    scmd離開 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("回前畫面"), this);
    scmd離開->setObjectName(QStringLiteral("scmd離開"));
    // Without this, Enter in the month box could press the delete button.
    for (QPushButton *b : {scmd開始, scmd離開})
        b->setAutoDefault(false);

    grid->addWidget(Image1, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(Label1[0], 0, 1, 1, 4);
    grid->addWidget(Label1[1], 1, 1);
    grid->addWidget(txt年月, 1, 2);
    grid->addWidget(Label1[2], 1, 3);
    grid->addWidget(Label2, 2, 1, 1, 4);
    grid->addWidget(scmd開始, 3, 3);
    grid->addWidget(scmd離開, 3, 4);
    grid->setColumnStretch(3, 1);
    outer->addLayout(grid, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    panel1 = new QLabel(StatusBar1);
    StatusBar1->addWidget(panel1, 1);
    outer->addWidget(StatusBar1);

    connect(scmd開始, &QPushButton::clicked, this, [this] { scmd開始_Click(); });
    connect(scmd離開, &QPushButton::clicked, this, &QDialog::reject);

    // Load.
    CenterForm(this);
    panel1->setText(QStringLiteral("執行資料刪除前請先確認其他電腦已經退出軟體!"));
    txt年月->clear();
}

bool frm歷史資料刪除::eventFilter(QObject *watched, QEvent *e)
{
    // A month typed with four digits gets its leading zero on leaving.
    if (watched == txt年月 && e->type() == QEvent::FocusOut)
        PadRocDate(txt年月, 5);
    // The event is passed on even after padding, so the box still handles its own loss of focus.
    return QDialog::eventFilter(watched, e);
}

void frm歷史資料刪除::scmd開始_Click()
{
    // Padded again: a click on the button need not take the focus away.
    PadRocDate(txt年月, 5);
    const QString month = txt年月->text().trimmed();
    // Puts the user back in the box with its text selected, ready to be typed over. It returns
    // nothing, which lets the checks below leave with "return refuse(...)".
    const auto refuse = [this](const QString &text) {
        MsgBox(text, vbExclamation, QStringLiteral("錯誤"));
        txt年月->setFocus();
        txt年月->selectAll();
    };
    if (month.isEmpty())
        return refuse(QStringLiteral("「年月」不可為空白!"));
    // The box holds only year and month, so the first day is added to make a whole date: "09805"
    // is checked as "0980501". Any result but 0 is refused.
    if (CheckRocDate(month + QStringLiteral("01")) != 0)
        return refuse(QStringLiteral("「年月」日期輸入錯誤!"));

    // Locked through both questions and the deletion, so neither button can be pressed while the
    // run handles events.
    scmd離開->setEnabled(false);
    scmd開始->setEnabled(false);
    // The first three digits are the year and the last two the month; toInt() drops the leading
    // zeros, so "09805" reads 98年5月.
    const QString when = QStringLiteral("%1年%2月之前的所有歷史資料?").arg(month.left(3).toInt()).arg(month.right(2).toInt());
    // The second question is asked only after OK to the first, and nothing is deleted without OK
    // to both.
    if (MsgBox(QStringLiteral("確定刪除") + when, vbOKCancel | vbQuestion, QStringLiteral("詢問")) == vbOK
        && MsgBox(QStringLiteral("您是否確定要刪除") + when, vbOKCancel | vbQuestion, QStringLiteral("詢問")) == vbOK)
        DeleteHistory(txt年月->text());
    // Also reached after a database error, because DeleteHistory catches DbError itself.
    scmd離開->setEnabled(true);
    scmd開始->setEnabled(true);
}

void frm歷史資料刪除::DeleteHistory(const QString &yearMonth)
{
    bool done = false;
    try {
        // The cursor and the progress window end with the try block, before any message appears.
        WaitCursor wait;
        ProgressWindow progress(this, QStringLiteral("歷史資料刪除"));
        done = ::DeleteHistory(yearMonth, progress.callback());
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("資料刪除錯誤"));
        return;
    }
    // Stopped by the user: no stamp, no message, and the window stays open for another try.
    if (!done)
        return;
    // Recorded once the deletion is committed, so a failed run records nothing.
    const QString stamp = DeletionStamp(yearMonth);
    frm系統維護作業::WriteMaintenanceStamps(QString(), QString(), stamp);
    // The maintenance window may be open behind this one; its label gets the same text that was
    // just recorded, so it need not be loaded again.
    if (frm系統維護作業 *w = OpenMaintenanceWindow())
        w->lbl刪除時間->setText(stamp);
    MsgBox(QStringLiteral("資料刪除完畢！"), vbInformation, QStringLiteral("訊息"));
}

void ShowHistoryWindow(QWidget *parent)
{
    frm歷史資料刪除 w(parent);
    showModal(&w);
}
