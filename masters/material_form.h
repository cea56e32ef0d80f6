#pragma once
// frm物料管理系統: the materials master on the record form, with the
// numbers kept in code and 規格 order for the moves, the daily number issued
// at save, the vendor look-up, the unit list, the four-condition query and
// the stock list.

#include <QString>

#include "core/kept_numbers.h"
#include "core/record_form.h"
#include "masters/material_store.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frm物料管理系統 : public RecordForm {
public:
    explicit frm物料管理系統(QWidget *parent = nullptr);

    QLineEdit *txt物料號碼, *txt物料代號, *txt物料名稱, *txt規格, *txt成本, *txt庫存, *txt廠商代號, *txt說明1, *txt說明2;
    QComboBox *cbo單位 = nullptr;
    QLabel *lbl廠商簡稱 = nullptr;
    QPushButton *scmd廠商代號 = nullptr;
    // Query panel: the four condition boxes (0 is the framework's txt查詢內容).
    QLineEdit *txt查詢內容N[4] = {};
    // Print panel: the code range (the framework's two range boxes), the
    // name, 規格 and vendor fragments, the stock switch and the vendor picker.
    QLineEdit *txt列印範圍N[5] = {};
    QCheckBox *schk庫存 = nullptr;
    QPushButton *scmd廠商 = nullptr;

    // The numbers in code and 規格 order, as last read.
    const KeyList &keyList() const { return m_numbers.keys(); }
    // Whether the cost box was typed into since the material was shown or last saved.
    bool costEdited() const { return m_costEdited; }
    // What the print panel selects.
    materials::StockListChoice stockListChoice() const;
    void PrintMaterialStockList(bool preview);

protected:
    std::optional<QString> storeNewestCode() override;
    std::optional<QString> storeMove(const QString &directionWord, const QString &current) override;
    void forgetMoves() override;
    std::optional<QVariantMap> storeRead(const QString &code) override;
    QString storeSave(const QVariantMap &values, const SaveRequest &request) override;
    void storeDelete(const QString &code, const RecordContent *shown) override;
    std::optional<std::pair<int, int>> storePosition(const QString &code) override;

    void beforeNewRecord() override;
    QWidget *newRecordFocus() override;
    void beforeShow() override;
    void afterShow(const QVariantMap &row) override;
    void beforeSave() override;
    void afterSaved(bool isNew) override;
    QVariantMap recordValues() const override;
    void onModeChanged(const QString &modeWord) override;
    db::Statement buildQuery() const override;
    void rememberQueryTexts() override;
    void restoreQueryTexts() override;
    void printRecords(bool preview) override { PrintMaterialStockList(preview); }

private:
    void buildVendor();
    void buildQueryBoxes();
    void buildPrintBoxes();
    void vendorEnter();
    void vendorButton();
    void printVendorButton();

    KeptNumbers m_numbers;
    // The material the last move started from and its place in the moves'
    // order (物料代號, 規格) as read: it still places a move once it is gone.
    QString m_movedFrom;
    QString m_movedFromPlace[2];
    bool m_costEdited = false;
    QString m_queryTexts[4];
};

// Registers the form for the main window's 物料管理系統 tile.
void RegisterMaterialForm();
