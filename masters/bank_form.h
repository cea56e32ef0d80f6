#pragma once
// frm銀行基本資料: the bank master on the record form, with the bank list
// on its print panel.

#include "core/record_form.h"

class QLineEdit;

class frm銀行基本資料 : public RecordForm {
public:
    explicit frm銀行基本資料(QWidget *parent = nullptr);

    // The record boxes, in tab order.
    QLineEdit *txt銀行代號 = nullptr;
    QLineEdit *txt銀行名稱 = nullptr;
    QLineEdit *txt戶名 = nullptr;
    QLineEdit *txt帳號 = nullptr;
    QLineEdit *txt聯絡電話 = nullptr;
    QLineEdit *txt傳真號碼 = nullptr;
    QLineEdit *txt通訊地址 = nullptr;

    void PrintBankList(bool preview);

protected:
    std::optional<QString> storeNewestCode() override;
    std::optional<QString> storeMove(const QString &directionWord, const QString &current) override;
    std::optional<QVariantMap> storeRead(const QString &code) override;
    QString storeProposeCode() override;
    QString storeSave(const QVariantMap &values, const SaveRequest &request) override;
    void storeDelete(const QString &code, const RecordContent *shown) override;
    db::Statement buildQuery() const override;
    void printRecords(bool preview) override { PrintBankList(preview); }
};

// Registers 銀行基本資料 for the main window's 基本資料 tile.
void RegisterBankForm();
