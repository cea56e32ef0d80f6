#pragma once
// frm產品管理系統: the product master on the record form, with the customer
// and die look-ups, the code proposed per customer, the total of dies, the
// price unlock, the picture, and the three product printouts.

#include <QString>

#include "core/record_form.h"
#include "platform/db/rowarray.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordPicture;

class frm產品管理系統 : public RecordForm {
public:
    explicit frm產品管理系統(QWidget *parent = nullptr);

    QLineEdit *txt客戶代號, *txt產品代號, *txt產品名稱, *txt售價, *txt庫存, *txt成品尺寸, *txt刀模編號, *txt刀模數,
        *txt跳模數, *txt模數, *txt模距, *txt跳距, *txt色數, *txt產品說明1, *txt產品說明2, *txt成本;
    QLineEdit *txt刀模尺寸[2];
    QComboBox *cbo單位 = nullptr;
    QComboBox *cbo刀模型狀 = nullptr;
    QLabel *lbl客戶簡稱 = nullptr;
    QPushButton *scmd客戶代號 = nullptr;
    QPushButton *scmd修改單價 = nullptr;
    QPushButton *scmd刀模編號 = nullptr;
    RecordPicture *picture = nullptr;
    // Print panel: the customer range and the stock-only switch.
    QLineEdit *txt客戶代號列印[2] = {nullptr, nullptr};
    QLabel *lbl客戶簡稱列印[2] = {nullptr, nullptr};
    QCheckBox *Check1 = nullptr;

    // Every customer as (客戶代號, 客戶簡稱), read again for each new or shown product.
    RowArray ProductCustomerList;
    void LoadProductCustomerList();
    // PickedRow 0 and 1: the die whose number equals the text; empty when none.
    void FindDieByNumber(const QString &number);
    void PrintProducts(bool preview);
    bool priceUnlocked() const { return m_priceUnlocked; }

protected:
    std::optional<QString> storeNewestCode() override;
    std::optional<QString> storeMove(const QString &directionWord, const QString &current) override;
    std::optional<QVariantMap> storeRead(const QString &code) override;
    QString storeSave(const QVariantMap &values, const SaveRequest &request) override;
    void storeDelete(const QString &code, const RecordContent *shown) override;
    std::optional<std::pair<int, int>> storePosition(const QString &code) override;

    void beforeNewRecord() override;
    QWidget *newRecordFocus() override;
    void beforeShow() override;
    void afterShow(const QVariantMap &row) override;
    void beforeSave() override;
    QVariantMap recordValues() const override;
    void onModeChanged(const QString &modeWord) override;
    db::Statement buildQuery() const override;
    void printRecords(bool preview) override { PrintProducts(preview); }

private:
    void buildExtras();
    void buildPrintExtras();
    void customerEnter();
    void customerButton();
    void dieEnter();
    void dieButton();
    void printCustomerEnter(int index);
    void recomputeDies();
    void setRecordLooks();
    void proposeFor(const QString &customer);

    bool m_priceUnlocked = false;
};

// Registers the form for the main window's 產品管理 tile.
void RegisterProductForm();
