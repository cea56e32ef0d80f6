#pragma once
// The phrase form 片語基本資料: the record form over 片語資料, with the
// category list that drives the code proposal, its query list by category,
// code or content, and the phrase list printout.

#include <QComboBox>
#include <QLineEdit>

#include "core/record_form.h"

// No Q_OBJECT: moc cannot take the Chinese class name, and the form
// declares no signals or slots of its own.
class frm片語基本資料 : public RecordForm {
public:
    explicit frm片語基本資料(QWidget *parent = nullptr);

    // The record panel, in tab order.
    QComboBox *cbo類別 = nullptr;
    QLineEdit *txt代號 = nullptr;
    QLineEdit *txt內容 = nullptr;
    QLineEdit *txt備註 = nullptr;
    // The category list of the first query condition.
    QComboBox *cbo查詢類別 = nullptr;

    // The category of the last phrase saved while the form is open: a new
    // phrase starts in it.
    QString LastSavedCategory;

protected:
    std::optional<QString> storeNewestCode() override;
    std::optional<QString> storeMove(const QString &directionWord, const QString &current) override;
    std::optional<QVariantMap> storeRead(const QString &code) override;
    QString storeProposeCode() override;
    QString storeSave(const QVariantMap &values, const SaveRequest &request) override;
    void storeDelete(const QString &code, const RecordContent *shown) override;

    void afterShow(const QVariantMap &row) override;
    void beforeNewRecord() override;
    QWidget *newRecordFocus() override;
    void onModeChanged(const QString &modeWord) override;
    bool onQueryOptionChosen(int index) override;
    void beforeQueryOnEntry() override;
    db::Statement buildQuery() const override;
    void printRecords(bool preview) override;

private:
    void categoryChosen();
    void showCategoryList(bool category);
    QString m_proposal;  // the code last proposed for the chosen category
};

// Registers 片語基本資料 for the main window's tile.
void RegisterPhraseForm();
