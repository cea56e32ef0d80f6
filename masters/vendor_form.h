#pragma once
// The vendor form 廠商管理系統: the record form over 廠商資料 with its
// twenty boxes, the Enter defaults of the short name and the address, the
// quick search 速查, and the two rosters on its print panel.

#include <QString>
#include <QVariantMap>

#include <optional>

#include "core/record_form.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

class frm廠商管理系統 : public RecordForm {
public:
    explicit frm廠商管理系統(QWidget *parent = nullptr);

    // The record panel's boxes, in tab order.
    QLineEdit *txt廠商代號 = nullptr;
    QLineEdit *txt廠商簡稱 = nullptr;
    QLineEdit *txt建檔日期 = nullptr;
    QLineEdit *txt廠商全銜 = nullptr;
    QLineEdit *txt付款方式 = nullptr;
    QLineEdit *txt負責人 = nullptr;
    QLineEdit *txt聯絡人 = nullptr;
    QLineEdit *txt發票稅率 = nullptr;
    QLineEdit *txt電話1 = nullptr;
    QLineEdit *txt電話2 = nullptr;
    QLineEdit *txt結帳日 = nullptr;
    QLineEdit *txt行動電話 = nullptr;
    QLineEdit *txt傳真號碼 = nullptr;
    QLineEdit *txt統一編號 = nullptr;
    QLineEdit *txt通訊地址 = nullptr;
    QLineEdit *txt送貨地址1 = nullptr;
    QLineEdit *txt送貨地址2 = nullptr;
    QLineEdit *txt送貨地址3 = nullptr;
    QLineEdit *txtEMAIL = nullptr;
    QLineEdit *txt備註 = nullptr;

    // The quick search.
    QGroupBox *SSFrame1 = nullptr;
    QLineEdit *txt簡稱 = nullptr;
    QLineEdit *txt電話 = nullptr;
    QPushButton *scmd簡稱查詢 = nullptr;
    QPushButton *scmd電話查詢 = nullptr;

    // Either quick-search button: both boxes, the exact match opened in
    // 修改, otherwise the contains-search on the query panel.
    void QuickSearchClick();
    void QuickFindVendor(const QString &shortName, const QString &phone);

protected:
    std::optional<QString> storeNewestCode() override;
    std::optional<QString> storeMove(const QString &directionWord, const QString &current) override;
    std::optional<QVariantMap> storeRead(const QString &code) override;
    QString storeProposeCode() override;
    QString storeSave(const QVariantMap &values, const SaveRequest &request) override;
    void storeDelete(const QString &code, const RecordContent *shown) override;
    void newRecordDefaults() override;
    db::Statement buildQuery() const override;
    void printRecords(bool preview) override;

private:
    void buildQuickSearch();
};

// Registers the form for the main window's 基本資料 tile.
void RegisterVendorForm();
