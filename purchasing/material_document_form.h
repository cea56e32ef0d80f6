#pragma once
// frm物料入庫作業 and frm物料出庫作業: the material receipt and issue on one
// document form, built once with their differences as options. A receipt
// names a purchase order whose open lines fill the sheet (入清 "Y", a click
// toggles it), carries the payment month, the total and the paid amount; a
// stock-take surplus (盤盈) has none of them and picks its materials with F9.
// An issue names its receiver; its save is refused by the stock check.

#include <QString>

#include "core/document_form.h"
#include "core/kept_numbers.h"
#include "core/list_selection_form.h"
#include "stock/material_print.h"
#include "stock/material_movements.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class MaterialDocumentForm : public DocumentForm {
public:
    MaterialDocumentForm(materialdocs::Kind kind, QWidget *parent = nullptr);

    materialdocs::Kind kind() const { return m_kind; }
    bool isReceipt() const { return m_kind == materialdocs::Kind::Receipt; }

    QComboBox *cbo單別 = nullptr;
    QLineEdit *txt業務員代號 = nullptr;  // the clerk (入庫驗收 / 經辦)
    QLabel *lbl業務員名稱 = nullptr;
    QLineEdit *txt領料人代號 = nullptr;  // issues only
    QLabel *lbl領料人名稱 = nullptr;
    QLineEdit *txt採購單號 = nullptr;    // receipts only
    QLineEdit *txt付款年月 = nullptr;
    QLineEdit *txt合計 = nullptr;
    QLineEdit *txt已付金額 = nullptr;

    // The print panel's list settings (span明細表): dates, material codes and
    // the clerk text with the employee picker.
    QGroupBox *span明細表 = nullptr;
    ListRange PrintDates, PrintCodes;
    QLineEdit *txt業務 = nullptr;
    QPushButton *scmd業務 = nullptr;
    // The list's ranges as the boxes hold them.
    materialprint::ListChoice listChoice() const;
    const KeyList &keyList() const { return m_numbers.keys(); }

    QPushButton *scmd採購單號 = nullptr;  // receipts only
    QPushButton *cmd付款年月 = nullptr;

    // Enter on the purchase-order number: the sheet emptied, then filled with
    // the order's open lines; when it has none (or there is no such order)
    // the open-line picker seeded with the number, and the chosen line's
    // order fetched. Nothing typed: nothing.
    void FetchOpenPurchaseLines();
    // scmd採購單號: the open-line picker seeded with the number; the chosen
    // line's order fetched.
    void PickPurchaseOrder();
    // cmd付款年月: the receipt date's month, else this month.
    void FillPaymentMonth();
    // The material picker for the row; `withCost` also copies 成本 into 單價.
    bool ChooseMaterial(int row, const QString &seed, bool withCost);

protected:
    std::optional<QString> storeNewestCode() override;
    std::optional<QString> storeMove(const QString &directionWord, const QString &current) override;
    std::optional<QVariantMap> storeRead(const QString &code) override;
    std::optional<std::pair<int, int>> storePosition(const QString &code) override;
    bool canMove() const override;
    void forgetMoves() override;
    QString storeProposeCode() override;
    void storeDelete(const QString &code, const Document *shown) override;
    std::optional<Document> readDocument(const QString &number) override;
    QString saveDocument(const Document &doc, const SaveRequest &request) override;
    bool lineEditEnding(int row, int col, QString &text) override;
    bool deleteRefusedFirst() override;

    void newRecordDefaults() override;
    void beforeShow() override;
    void afterShow(const QVariantMap &row) override;
    void beforeSave() override;
    QVariantMap recordValues() const override;
    void onModeChanged(const QString &modeWord) override;
    db::Statement buildQuery() const override;
    bool onQueryOptionChosen(int index) override;
    void onPrintStyleChosen(int index) override;
    void printRecords(bool preview) override;

private:
    void buildExtras();
    void buildListSettings();
    void enterPrintMode();
    // The fields of the kind shown; `user`: a kind set on screen empties
    // what the kind has not (a shown document keeps what it stored).
    void kindChanged(bool user);
    bool m_showing = false;
    void lockComputed();
    void takeEmployee(QLineEdit *code, QLabel *name, bool picker);
    // The open lines of the order in the emptied sheet; false when it has none.
    bool loadOpenPurchaseLines(const QString &number);
    // The order of the line just picked, its open lines, the focus to the sheet.
    void takePickedOrder();

    materialdocs::Kind m_kind;
    KeptNumbers m_numbers;
};

class frm物料入庫作業 : public MaterialDocumentForm {
public:
    explicit frm物料入庫作業(QWidget *parent = nullptr) : MaterialDocumentForm(materialdocs::Kind::Receipt, parent) {}
};

class frm物料出庫作業 : public MaterialDocumentForm {
public:
    explicit frm物料出庫作業(QWidget *parent = nullptr) : MaterialDocumentForm(materialdocs::Kind::Issue, parent) {}
};
