#pragma once
// The user editor: a user's name, the password typed twice, and the rights
// as ten group boxes over their function boxes. Opened modally by the user
// list after it has set UserEditMode and, for an edit, UserEditName.

#include <QDialog>
#include <QString>

#include <array>
#include <vector>

#include "core/document.h"
#include "core/shared_values.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class Toolbar;

class frm使用者設定 : public QDialog {
public:
    explicit frm使用者設定(QWidget *parent = nullptr);

    void LoadEmployeeNames();
    void ShowUser();
    // 0 saved; 1 refused, cancelled or duplicate name; 9 other failure.
    int SaveUser();
    void CheckAllBoxes();
    void ToggleGroupFunctions(int group);
    // The save of F8 (fromToolbar false) and of the toolbar: the password
    // check, then SaveUser; the form closes when it saved.
    void SaveFromKeyOrToolbar(bool fromToolbar);

    QCheckBox *groupBox(int group) const { return m_groupBoxes[static_cast<size_t>(group)]; }
    QCheckBox *functionBox(int group, int index) const
    {
        return m_functionBoxes[static_cast<size_t>(group)].at(static_cast<size_t>(index));
    }
    int functionCount(int group) const { return int(m_functionBoxes[static_cast<size_t>(group)].size()); }
    QString originalUserName() const { return OriginalUserName; }

    QComboBox *cbo使用者名稱 = nullptr;
    QLineEdit *txt密碼 = nullptr;
    QLineEdit *txt確認密碼 = nullptr;
    QLineEdit *txt管理者 = nullptr;
    QGroupBox *fra權限設定 = nullptr;
    Toolbar *Toolbar1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void Form_Activate();
    bool isOwnAdministratorRow() const;

    std::array<QCheckBox *, kPermissionGroupCount> m_groupBoxes{};
    std::array<std::vector<QCheckBox *>, kPermissionGroupCount> m_functionBoxes;
    bool m_firstActivate = true;
    QString OriginalUserName;
    RecordContent m_stored;  // the user as shown, for the save to compare
};
