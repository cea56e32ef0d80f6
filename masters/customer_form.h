#pragma once
// frm客戶管理系統: the customer master on the record form, with the salesman
// look-up, the quick search "速查" and the three customer rosters.

#include <QString>

#include "core/record_form.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frm客戶管理系統 : public RecordForm {
public:
    explicit frm客戶管理系統(QWidget *parent = nullptr);

    QLineEdit *txt客戶代號, *txt客戶簡稱, *txt建檔日期, *txt客戶全銜, *txt收款方式, *txt負責人, *txt聯絡人,
        *txt發票稅率, *txt電話1, *txt電話2, *txt結帳日, *txt行動電話, *txt傳真號碼, *txt統一編號, *txt通訊地址,
        *txt送貨地址1, *txt送貨地址2, *txt送貨地址3, *txtEMAIL, *txt備註, *txt業務員代號;
    QLabel *lbl業務員名稱 = nullptr;
    QPushButton *scmd業務員代號 = nullptr;
    QGroupBox *SSFrame1 = nullptr;
    QLineEdit *txt簡稱 = nullptr;
    QLineEdit *txt電話 = nullptr;
    QPushButton *scmd簡稱查詢 = nullptr;
    QPushButton *scmd電話查詢 = nullptr;

    // Exact search by short name and/or 電話1; without a match, the query
    // panel with a contains-search.
    void QuickFindCustomer(const QString &shortName, const QString &phone);
    // PickedRow elements 0 and 1 = the employee whose code or name equals
    // the text; emptied when none.
    void LookUpSalesman(const QString &text);
    void PrintCustomerRoster(bool preview);

protected:
    std::optional<QString> storeNewestCode() override;
    std::optional<QString> storeMove(const QString &directionWord, const QString &current) override;
    std::optional<QVariantMap> storeRead(const QString &code) override;
    QString storeProposeCode() override;
    QString storeSave(const QVariantMap &values, const SaveRequest &request) override;
    void storeDelete(const QString &code, const RecordContent *shown) override;

    void newRecordDefaults() override;
    void afterShow(const QVariantMap &row) override;
    QVariantMap recordValues() const override;
    db::Statement buildQuery() const override;
    void printRecords(bool preview) override { PrintCustomerRoster(preview); }

private:
    void salesmanEnter();
    void salesmanButton();
    void quickSearch();
};

// Registers the form for the main window's 基本資料 tile.
void RegisterCustomerForm();
