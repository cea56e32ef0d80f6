#pragma once
// The maintenance window: the last backup, reorganise and history deletion,
// the reorganise and the backup, the password change, and the four tools
// (data clearing, text export, conversion, history deletion) opened modally
// over it. Opened modeless from the main window's menu.

#include <QString>
#include <QWidget>

#include "platform/db/maintenance.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class Toolbar;

class frm系統維護作業 : public QWidget {
public:
    explicit frm系統維護作業(QWidget *parent = nullptr);

    // The stamps into their labels; sets ReportCompanyName from 公司名稱.
    void ReadMaintenanceStamps();
    // Each non-empty stamp into the company row; a failure is shown.
    static void WriteMaintenanceStamps(const QString &backup, const QString &reorganise, const QString &deletion);
    // 0 when the database was reorganised, 9 after a failure already shown
    // (or a cancel).
    int ReorganiseDatabase();
    // 0 changed, 1 the old password is wrong, 9 a failure already shown.
    int ChangePassword(const QString &oldPassword, const QString &newPassword);
    // The order-data clean-up: its failure is shown under "檢核訂單資料錯誤"
    // and the caller goes on. False only when the user stopped it.
    static bool 檢核訂單資料(const db::ProgressFn &progress = {});

    void cmd資料重整_Click();
    void cmd資料備份_Click();
    void cmd瀏覽_Click();
    void cmd變更密碼_Click();
    void scmd清除資料_Click();
    void scmd資料匯出_Click();
    void scmd資料轉檔_Click();
    void scmd歷史資料刪除_Click();

    Toolbar *Toolbar1 = nullptr;
    QGroupBox *fra資料重整 = nullptr;
    QPushButton *cmd資料重整 = nullptr;
    QLabel *lbl重整時間 = nullptr;
    QGroupBox *fra資料備份 = nullptr;
    QPushButton *cmd資料備份 = nullptr;
    QLineEdit *txt資料備份目錄名稱 = nullptr;
    QPushButton *cmd瀏覽 = nullptr;
    QLabel *lbl備份時間 = nullptr;
    QGroupBox *fra資料刪除 = nullptr;
    QPushButton *scmd歷史資料刪除 = nullptr;
    QLabel *lbl刪除時間 = nullptr;
    QGroupBox *fra資料維護 = nullptr;
    QPushButton *scmd資料匯出 = nullptr;
    QPushButton *scmd資料轉檔 = nullptr;
    QPushButton *scmd清除資料 = nullptr;
    QGroupBox *fra變更密碼 = nullptr;
    QLineEdit *txt舊的密碼 = nullptr;
    QLineEdit *txt新的密碼 = nullptr;
    QLineEdit *txt確認新的密碼 = nullptr;
    QPushButton *cmd變更密碼 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
};

// The window's open instance, if any (the history deletion rewrites its
// label 刪除時間).
frm系統維護作業 *OpenMaintenanceWindow();
