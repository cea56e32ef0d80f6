#pragma once
// The memo form 備忘錄及公告: the record form over 備忘錄, whose codes are
// issued when a new memo is saved, with its query list by code, addressee
// or first line within a date range, and the memo list and notice printouts.

#include <QLineEdit>

#include "core/record_form.h"
#include "masters/memo_store.h"

// No Q_OBJECT: moc cannot take the Chinese class name, and the form
// declares no signals or slots of its own.
class frm備忘錄及公告 : public RecordForm {
public:
    explicit frm備忘錄及公告(QWidget *parent = nullptr);

    // The record panel, in tab order.
    QLineEdit *txt代號 = nullptr;
    QLineEdit *txt日期 = nullptr;
    QLineEdit *txt對象 = nullptr;
    QLineEdit *txt摘要[kMemoLines] = {};
    // The date range of the query (txt查詢內容 is the search text).
    QLineEdit *txt查詢內容_1 = nullptr;
    QLineEdit *txt查詢內容_2 = nullptr;

protected:
    std::optional<QString> storeNewestCode() override;
    std::optional<QString> storeMove(const QString &directionWord, const QString &current) override;
    std::optional<QVariantMap> storeRead(const QString &code) override;
    QString storeSave(const QVariantMap &values, const SaveRequest &request) override;
    void storeDelete(const QString &code, const RecordContent *shown) override;

    void newRecordDefaults() override;
    QWidget *newRecordFocus() override;
    void afterShow(const QVariantMap &row) override;
    bool validateSave() override;
    QVariantMap recordValues() const override;
    bool onQueryOptionChosen(int index) override;
    db::Statement buildQuery() const override;
    void rememberQueryTexts() override;
    void restoreQueryTexts() override;
    void printRecords(bool preview) override;

private:
    void defaultDateRange();
    QString m_lastFrom, m_lastTo;
};

// Registers 備忘錄及公告 for the main window's tile.
void RegisterMemoForm();
