#pragma once
// frm科目管理系統: the account-subject master on the record form. The
// subject master has no printout: its print panel's buttons and F4 do
// nothing.

#include "core/record_form.h"

class QLineEdit;

class frm科目管理系統 : public RecordForm {
public:
    explicit frm科目管理系統(QWidget *parent = nullptr);

    QLineEdit *txt代號 = nullptr;
    QLineEdit *txt科目 = nullptr;

protected:
    std::optional<QString> storeNewestCode() override;
    std::optional<QString> storeMove(const QString &directionWord, const QString &current) override;
    std::optional<QVariantMap> storeRead(const QString &code) override;
    QString storeProposeCode() override;
    QString storeSave(const QVariantMap &values, const SaveRequest &request) override;
    void storeDelete(const QString &code, const RecordContent *shown) override;
    db::Statement buildQuery() const override;
};

// Registers 科目管理系統 for the main window's 其他作業 tile.
void RegisterSubjectForm();
