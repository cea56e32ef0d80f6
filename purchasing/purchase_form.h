#pragma once
// frm採購作業系統: purchase orders on the document form. The header with the
// vendor and buyer look-ups and pickers (the vendor's contact person goes to
// 發票號碼), the ten-column line sheet (eight shown; 已入數量 and 入清 ride
// hidden) whose code cell always opens the material picker filtered by the
// order's vendor, the price window with the material's cost and stock, the
// total, the query list by number, vendor and material or buyer within
// order dates, and the print panel with the full page and the half sheet.

#include <QString>

#include <array>

#include "core/document_form.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class frm採購作業系統 : public DocumentForm {
public:
    explicit frm採購作業系統(QWidget *parent = nullptr);

    QLineEdit *txt採購單號, *txt廠商代號, *txt採購日期, *txt交貨日期, *txt業務員代號, *txt聯絡人, *txt聯絡電話,
        *txt傳真號碼, *txt合計;
    QLabel *lbl廠商簡稱 = nullptr;
    QLabel *lbl業務員名稱 = nullptr;
    QPushButton *scmd廠商代號 = nullptr;
    QPushButton *scmd業務員 = nullptr;
    QFrame *pic價格視窗 = nullptr;
    QLabel *lbl成本金額 = nullptr;
    QLabel *lbl庫存數 = nullptr;
    // The query panel's boxes 1 to 3 (物料代號, 物料名稱, 規格) with their labels.
    std::array<QLineEdit *, 3> txt查詢物料{};
    std::array<QLabel *, 3> lbl查詢物料{};

    void VendorEnter();
    void VendorButton();
    void BuyerEnter();
    void BuyerButton();
    // The material picker for the row, seeded with `seed`; true when a
    // material was chosen and written into the row.
    bool ChooseMaterial(int row, const QString &seed);
    // Sets the price window for the active cell.
    void ShowPriceWindow();

protected:
    std::optional<QString> storeNewestCode() override;
    std::optional<QString> storeMove(const QString &directionWord, const QString &current) override;
    QString storeProposeCode() override;
    void storeDelete(const QString &code, const Document *shown) override;
    std::optional<Document> readDocument(const QString &number) override;
    QString saveDocument(const Document &doc, const SaveRequest &request) override;
    bool lineEditEnding(int row, int col, QString &text) override;

    void newRecordDefaults() override;
    void beforeShow() override;
    void afterShow(const QVariantMap &row) override;
    void beforeSave() override;
    QVariantMap recordValues() const override;
    void onModeChanged(const QString &modeWord) override;
    db::Statement buildQuery() const override;
    bool onQueryOptionChosen(int index) override;
    void rememberQueryTexts() override;
    void restoreQueryTexts() override;
    void printRecords(bool preview) override;

private:
    void buildExtras();
    void takeVendor();
    void lockTotal();

    std::array<QString, 3> m_queryMaterial;
};
