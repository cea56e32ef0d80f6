#pragma once
// The user list: every user with a one-letter summary of each permission
// group; administrators add, edit and delete users from here.

#include <QWidget>

class QLabel;
class QStatusBar;
class Sheet;
class Toolbar;

class frm系統權限管理 : public QWidget {
public:
    explicit frm系統權限管理(QWidget *parent = nullptr);

    // 0 done, 9 failed (shown).
    int LoadUserRows();
    void FillUserSheet();
    void HighlightUserRow();
    void AddUser();
    void EditUser();
    void DeleteUser();
    void ToolbarClick(const QString &key);

    Toolbar *Toolbar1 = nullptr;
    Sheet *fml資料 = nullptr;
    QLabel *lbl查詢名稱 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void Form_Activate();
    void ReloadList();
    bool isAdministrator() const;
    QString activeUserName() const;
    void UpdateRowButtons();

    bool m_firstActivate = true;
    int m_lastHighlighted = 1;
};
