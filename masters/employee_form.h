#pragma once
// The employee master form 員工管理系統: the record form over 員工資料,
// its query list and the roster printout.

#include <QLineEdit>

#include "core/record_form.h"

// No Q_OBJECT: moc cannot take the Chinese class name, and the form
// declares no signals or slots of its own.
class frm員工管理系統 : public RecordForm {
public:
    explicit frm員工管理系統(QWidget *parent = nullptr);

    // The record boxes, in tab order.
    QLineEdit *txt員工代號 = nullptr;
    QLineEdit *txt員工姓名 = nullptr;
    QLineEdit *txt到職日期 = nullptr;
    QLineEdit *txt身份證號 = nullptr;
    QLineEdit *txt聯絡電話 = nullptr;
    QLineEdit *txt離職日期 = nullptr;
    QLineEdit *txt轉帳帳號 = nullptr;
    QLineEdit *txt行動電話 = nullptr;
    QLineEdit *txt出生日期 = nullptr;
    QLineEdit *txt通訊地址 = nullptr;
    QLineEdit *txt戶籍地址 = nullptr;
    QLineEdit *txt百分比 = nullptr;

protected:
    std::optional<QString> storeNewestCode() override;
    std::optional<QString> storeMove(const QString &directionWord, const QString &current) override;
    std::optional<QVariantMap> storeRead(const QString &code) override;
    QString storeProposeCode() override;
    QString storeSave(const QVariantMap &values, const SaveRequest &request) override;
    void storeDelete(const QString &code, const RecordContent *shown) override;
    db::Statement buildQuery() const override;
    void printRecords(bool preview) override;
};

// Registers 員工管理系統 for the main window's tile.
void RegisterEmployeeForm();
