#pragma once
// The company-data form: the single company row that heads the printouts,
// seen and rewritten; only save and close.

#include <QWidget>

#include <array>

#include "admin/company_store.h"

class QLabel;
class QLineEdit;
class QStatusBar;
class Toolbar;

class frm公司基本資料 : public QWidget {
public:
    explicit frm公司基本資料(QWidget *parent = nullptr);

    void LoadCompanyData();
    void SaveCompanyData();

    QWidget *pic基本資料 = nullptr;
    QLineEdit *txt公司名稱 = nullptr;
    QLineEdit *txt啟用日期 = nullptr;
    QLineEdit *txt請款名稱 = nullptr;
    QLineEdit *txt公司地址 = nullptr;
    QLineEdit *txt電話 = nullptr;
    QLineEdit *txt傳真 = nullptr;
    QLineEdit *txt統一編號 = nullptr;
    QLineEdit *txt稅藉編號 = nullptr;
    QLineEdit *txt系統設定 = nullptr;
    std::array<QLabel *, 9> Label1{};
    Toolbar *Toolbar1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void Form_Activate();
    bool FormKey(int key);

    bool m_firstActivate = true;
    CompanyData m_shown;  // the row as last read or saved, for the save to compare
};
