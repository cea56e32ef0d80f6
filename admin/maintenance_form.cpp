/*
 * Builds the maintenance window in code and runs its actions: reorganise, backup, password change
 * and the openers of four tool windows. Each button calls a plain method, which leaves the
 * database work to the store or the db layer and turns the outcome into a message. A backup runs
 * the whole reorganise first, and a reorganise runs the order-data clean-up first, so a stop early
 * in that chain ends everything after it. The stamps shown in the labels are read at opening and
 * renewed after each successful run.
 */
#include "admin/maintenance_form.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "admin/clearing_form.h"
#include "admin/conversion_form.h"
#include "admin/export_form.h"
#include "admin/history_form.h"
#include "admin/maintenance_store.h"
#include "core/box_selection.h"
#include "core/form_boxes.h"
#include "core/form_keys.h"
#include "core/form_placement.h"
#include "core/form_widgets.h"
#include "core/main_form.h"
#include "core/progress_window.h"
#include "core/shared_values.h"
#include "platform/db/maintenance.h"
#include "platform/db/db.h"
#include "platform/ui/file_choosers.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setAutoDefault(false);
    return b;
}

QLabel *stampLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(twipsToPixels(3600));
    return l;
}

QLineEdit *passwordBox(QWidget *parent, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setEchoMode(QLineEdit::Password);
    SelectAllOnFocus(box);
    return box;
}

} // namespace

// Null when no such form is open, or when the form found is of another type, so a caller has to
// test the result. The name here is also the one used for the registration and as the object name;
// keep the three equal.
frm系統維護作業 *OpenMaintenanceWindow()
{
    return dynamic_cast<frm系統維護作業 *>(existingWorkForm(QStringLiteral("frm系統維護作業")));
}

// Lays out the groups, connects the buttons and then fills the window, all before it is first
// shown. The widgets get Qt parents and are deleted with the window; the member pointers own
// nothing.
frm系統維護作業::frm系統維護作業(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm系統維護作業"));
    setWindowTitle(QStringLiteral("系統維護作業"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Toolbar1 = new Toolbar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->addButton(QStringLiteral("exit"), QStringLiteral("   離開   "), QStringLiteral("離開(ESC)"));
    // The key is ignored because this toolbar has only the one button; a second button would need
    // a test here.
    connect(Toolbar1, &Toolbar::buttonClicked, this, [this](const QString &) { close(); });
    outer->addWidget(Toolbar1);

    auto *body = new QWidget(this);
    auto *grid = new QGridLayout(body);

    fra資料重整 = new QGroupBox(QStringLiteral("資料重整"), body);
    fra資料重整->setObjectName(QStringLiteral("fra資料重整"));
    {
        auto *l = new QHBoxLayout(fra資料重整);
        cmd資料重整 = button(fra資料重整, "cmd資料重整", QStringLiteral("資料重整"));
        lbl重整時間 = stampLabel(fra資料重整, "lbl重整時間");
        l->addWidget(cmd資料重整);
        l->addWidget(new QLabel(QStringLiteral("上次資料重整時間:"), fra資料重整));
        l->addWidget(lbl重整時間, 1);
    }
    fra資料備份 = new QGroupBox(QStringLiteral("資料備份"), body);
    fra資料備份->setObjectName(QStringLiteral("fra資料備份"));
    {
        auto *l = new QGridLayout(fra資料備份);
        cmd資料備份 = button(fra資料備份, "cmd資料備份", QStringLiteral("資料備份"));
        txt資料備份目錄名稱 = new QLineEdit(fra資料備份);
        txt資料備份目錄名稱->setObjectName(QStringLiteral("txt資料備份目錄名稱"));
        txt資料備份目錄名稱->setMinimumWidth(twipsToPixels(4200));
        SelectAllOnFocus(txt資料備份目錄名稱);
        cmd瀏覽 = MakePickButton(fra資料備份, QStringLiteral("cmd瀏覽"), QStringLiteral("..."));
        lbl備份時間 = stampLabel(fra資料備份, "lbl備份時間");
        l->addWidget(cmd資料備份, 0, 0, 2, 1);
        l->addWidget(new QLabel(QStringLiteral("資料備份目錄名稱:"), fra資料備份), 0, 1);
        auto *path = new QHBoxLayout;
        path->addWidget(txt資料備份目錄名稱, 1);
        path->addWidget(cmd瀏覽);
        l->addLayout(path, 0, 2);
        l->addWidget(new QLabel(QStringLiteral("上次資料備份時間:"), fra資料備份), 1, 1);
        l->addWidget(lbl備份時間, 1, 2);
        l->setColumnStretch(2, 1);
    }
    fra資料刪除 = new QGroupBox(QStringLiteral("資料刪除"), body);
    fra資料刪除->setObjectName(QStringLiteral("fra資料刪除"));
    {
        auto *l = new QHBoxLayout(fra資料刪除);
        scmd歷史資料刪除 = button(fra資料刪除, "scmd歷史資料刪除", QStringLiteral("歷史資料刪除"));
        lbl刪除時間 = stampLabel(fra資料刪除, "lbl刪除時間");
        l->addWidget(scmd歷史資料刪除);
        l->addWidget(lbl刪除時間, 1);
    }
    fra資料維護 = new QGroupBox(QStringLiteral("資料維護"), body);
    fra資料維護->setObjectName(QStringLiteral("fra資料維護"));
    {
        auto *l = new QHBoxLayout(fra資料維護);
        scmd資料匯出 = button(fra資料維護, "scmd資料匯出", QStringLiteral("資料匯出"));
        scmd資料轉檔 = button(fra資料維護, "scmd資料轉檔", QStringLiteral("資料轉檔"));
        scmd清除資料 = button(fra資料維護, "scmd清除資料", QStringLiteral("清除資料"));
        l->addWidget(scmd資料匯出);
        l->addWidget(scmd資料轉檔);
        l->addWidget(scmd清除資料);
    }
    fra變更密碼 = new QGroupBox(QStringLiteral("變更密碼"), body);
    fra變更密碼->setObjectName(QStringLiteral("fra變更密碼"));
    {
        auto *l = new QGridLayout(fra變更密碼);
        txt舊的密碼 = passwordBox(fra變更密碼, "txt舊的密碼");
        txt新的密碼 = passwordBox(fra變更密碼, "txt新的密碼");
        txt確認新的密碼 = passwordBox(fra變更密碼, "txt確認新的密碼");
        cmd變更密碼 = button(fra變更密碼, "cmd變更密碼", QStringLiteral("變更密碼"));
        l->addWidget(new QLabel(QStringLiteral("舊的密碼:"), fra變更密碼), 0, 0);
        l->addWidget(txt舊的密碼, 0, 1);
        l->addWidget(new QLabel(QStringLiteral("新的密碼:"), fra變更密碼), 1, 0);
        l->addWidget(txt新的密碼, 1, 1);
        l->addWidget(new QLabel(QStringLiteral("確認新的密碼:"), fra變更密碼), 2, 0);
        l->addWidget(txt確認新的密碼, 2, 1);
        l->addWidget(cmd變更密碼, 3, 1, Qt::AlignRight);
    }
    grid->addWidget(fra資料重整, 0, 0, 1, 2);
    grid->addWidget(fra資料備份, 1, 0, 1, 2);
    grid->addWidget(fra資料刪除, 2, 0, 1, 2);
    grid->addWidget(fra資料維護, 3, 0);
    // The password group spans rows 3 and 4. Row 4 holds nothing else and takes the spare height,
    // so the rows above aren't stretched when the window grows.
    grid->addWidget(fra變更密碼, 3, 1, 2, 1);
    grid->setRowStretch(4, 1);
    outer->addWidget(body, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // The date is read once, when the window is built.
    StatusBar1->addPermanentWidget(new QLabel(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)));
    outer->addWidget(StatusBar1);

    connect(cmd資料重整, &QPushButton::clicked, this, [this] { cmd資料重整_Click(); });
    connect(cmd資料備份, &QPushButton::clicked, this, [this] { cmd資料備份_Click(); });
    connect(cmd瀏覽, &QPushButton::clicked, this, [this] { cmd瀏覽_Click(); });
    connect(cmd變更密碼, &QPushButton::clicked, this, [this] { cmd變更密碼_Click(); });
    connect(scmd清除資料, &QPushButton::clicked, this, [this] { scmd清除資料_Click(); });
    connect(scmd資料匯出, &QPushButton::clicked, this, [this] { scmd資料匯出_Click(); });
    connect(scmd資料轉檔, &QPushButton::clicked, this, [this] { scmd資料轉檔_Click(); });
    connect(scmd歷史資料刪除, &QPushButton::clicked, this, [this] { scmd歷史資料刪除_Click(); });

    // Form Load.
    CenterForm(this);
    // Clearing comes before the stamps and the backup path are filled in, so that it can't wipe
    // them.
    ClearFormControls(this);
    ReadMaintenanceStamps();
    // Needs the company name that ReadMaintenanceStamps has just put into the shared values. If
    // that read failed, the path is built from whatever name was there before.
    txt資料備份目錄名稱->setText(DefaultBackupPath(shared().ReportCompanyName));
    InstallEnterAsTab(this);
    InstallFormKeys(this, [this](int key) {
        if (key != Qt::Key_Escape)
            return false;
        close();
        return true;
    });
}

// Besides filling the labels, this refreshes the shared company name. On a failure nothing is
// assigned, so labels and name keep their earlier contents and the window stays usable.
void frm系統維護作業::ReadMaintenanceStamps()
{
    WaitCursor wait;
    try {
        // The leading :: picks the store's function; without it the name would resolve to this
        // method.
        const MaintenanceStamps s = ::ReadMaintenanceStamps();
        lbl備份時間->setText(s.backup);
        lbl重整時間->setText(s.reorganise);
        lbl刪除時間->setText(s.deletion);
        shared().ReportCompanyName = s.companyName;
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("取得上次備份時間與重整時間錯誤"));
    }
}

// Ends normally after a database error too, once the message is closed. A caller that has to react
// to a failed write must call the store's function itself, as cmd資料備份_Click does.
void frm系統維護作業::WriteMaintenanceStamps(const QString &backup, const QString &reorganise, const QString &deletion)
{
    WaitCursor wait;
    try {
        ::WriteMaintenanceStamps(backup, reorganise, deletion);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("儲存備份時間與重整時間錯誤"));
    }
}

bool frm系統維護作業::檢核訂單資料(const db::ProgressFn &progress)
{
    try {
        return CleanUpOrderData(progress);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("檢核訂單資料錯誤"));
        // True also after an error, because false is kept for a stop by the user and would make
        // ReorganiseDatabase give up.
        return true;
    }
}

// Runs the clean-up and the reorganise one after the other under a single progress window, then
// records the time. The clean-up commits its own transaction, so a cancel or failure during the
// reorganise doesn't bring the deleted rows back.
int frm系統維護作業::ReorganiseDatabase()
{
    db::MaintenanceResult r;
    {
        // The inner block takes down the progress window and the wait cursor before a message box
        // can open.
        WaitCursor wait;
        ProgressWindow progress(this, QStringLiteral("資料重整"));
        if (!檢核訂單資料(progress.callback()))
            return 9;
        r = db::reorganiseDatabase(progress.callback());
    }
    // Tested before done(), so that a cancel ends quietly and isn't shown as an error.
    if (r.outcome == db::Outcome::Cancelled)
        return 9;
    if (!r.done()) {
        MsgBox(r.error, vbCritical, QStringLiteral("錯誤"));
        return 9;
    }
    // The label is set first and its text is what gets stored, so both hold the same time; a
    // second call of MaintenanceStamp could be a second later.
    lbl重整時間->setText(MaintenanceStamp());
    WriteMaintenanceStamps(QString(), lbl重整時間->text(), QString());
    return 0;
}

void frm系統維護作業::cmd資料重整_Click()
{
    if (ReorganiseDatabase() == 0)
        MsgBox(QStringLiteral("資料庫已重整成功!"), vbInformation, QStringLiteral("訊息"));
}

void frm系統維護作業::cmd資料備份_Click()
{
    // The backup is taken only from a database that has just been reorganised. After a 9 the user
    // has either cancelled or already seen the error, so no further message is due.
    if (ReorganiseDatabase() == 9)
        return;
    db::MaintenanceResult r;
    {
        WaitCursor wait;
        ProgressWindow progress(this, QStringLiteral("資料備份"));
        r = db::backupDatabase(txt資料備份目錄名稱->text(), progress.callback());
    }
    if (r.outcome == db::Outcome::Cancelled)
        return;
    if (!r.done()) {
        MsgBox(r.error, vbCritical, QStringLiteral("錯誤"));
        return;
    }
    // Taken once, after the backup has succeeded, and used for the database, the label and the
    // warning alike.
    const QString stamp = MaintenanceStamp();
    // Calls the store directly instead of this class's WriteMaintenanceStamps, because a failure
    // here needs its own text and must skip the label and the success message.
    try {
        WaitCursor wait;
        ::WriteMaintenanceStamps(stamp, QString(), QString());
    } catch (const DbError &e) {
        // The file is whole and usable: only its record in the database is
        // missing, and the window keeps showing the time the database holds.
        MsgBox(QStringLiteral("資料庫已備份成功, 備份檔 %1 完整可用。\n但這次的備份時間 (%2) 未能記入資料庫, "
                              "「上次備份時間」仍是前一次的:\n%3")
                   .arg(txt資料備份目錄名稱->text().trimmed(), stamp, e.text()),
               vbExclamation, QStringLiteral("訊息"));
        return;
    }
    lbl備份時間->setText(stamp);
    MsgBox(QStringLiteral("資料庫已備份成功!"), vbInformation, QStringLiteral("訊息"));
}

void frm系統維護作業::cmd瀏覽_Click()
{
    SaveFileRequest request;
    request.proposed = txt資料備份目錄名稱->text();
    request.filter = QStringLiteral("Marovel 資料庫(*.db)");
    request.defaultSuffix = QStringLiteral("db");
    // Without a chooser installed the path is empty, and an empty path leaves the text box as it
    // was.
    const QString path = chooseSaveFile ? chooseSaveFile(this, request) : QString();
    if (!path.isEmpty())
        txt資料備份目錄名稱->setText(path);
}

int frm系統維護作業::ChangePassword(const QString &oldPassword, const QString &newPassword)
{
    try {
        WaitCursor wait;
        // The user is the one logged in, taken from the shared values; the window offers no box
        // for another name.
        return ChangeUserPassword(shared().CurrentUser, oldPassword, newPassword) == PasswordChange::Changed ? 0 : 1;
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("變更密碼錯誤"));
        return 9;
    }
}

void frm系統維護作業::cmd變更密碼_Click()
{
    // Compared before the database is touched. Only the two new boxes are cleared, so the old
    // password needn't be typed again.
    if (txt新的密碼->text() != txt確認新的密碼->text()) {
        MsgBox(QStringLiteral("新的密碼與確認新的密碼不一樣!請重新輸入!"), vbCritical, QStringLiteral("訊息"));
        txt新的密碼->clear();
        txt確認新的密碼->clear();
        txt新的密碼->setFocus();
        return;
    }
    switch (ChangePassword(txt舊的密碼->text(), txt新的密碼->text())) {
    case 0: MsgBox(QStringLiteral("密碼變更成功!"), vbInformation, QStringLiteral("訊息")); break;
    case 1: MsgBox(QStringLiteral("密碼輸入錯誤!"), vbCritical, QStringLiteral("訊息")); break;
    // Leaves 9 without a message, since ChangePassword has already shown the error.
    default: break;
    }
    // Done after every outcome of the change, so that no typed password stays in the open window.
    txt舊的密碼->clear();
    txt新的密碼->clear();
    txt確認新的密碼->clear();
    txt舊的密碼->setFocus();
}

void frm系統維護作業::scmd清除資料_Click() { ShowClearingWindow(this); }
void frm系統維護作業::scmd資料匯出_Click() { ShowExportWindow(this); }
void frm系統維護作業::scmd資料轉檔_Click() { ShowConversionWindow(this); }
void frm系統維護作業::scmd歷史資料刪除_Click() { ShowHistoryWindow(this); }
