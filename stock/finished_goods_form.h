#pragma once
// frm入庫作業系統 and frm出庫作業系統: finished goods coming into stock and
// going out, one product a document, on the record form over a document
// store without lines. The twins are one implementation: the kind names the
// table, the boxes (txt入庫單號 / txt出庫單號 and so on), the texts and the
// order picker's kind. The store keeps the stock (stock/finished_goods_store.h);
// the form keeps its numbers in memory and steps through them.
//
// A work order fills product, quantity and customer (Enter in the work-order
// box looks it up, the order picker stands in when none matches); the
// product boxes take a product from the product picker only; the customer
// box looks a code or short name up. There is no printout: the print key
// is off and F4 does nothing.

#include "core/document_record_form.h"
#include "stock/finished_goods_store.h"

class QLabel;
class QLineEdit;
class QPushButton;

class FinishedGoodsForm : public DocumentRecordForm {
    Q_OBJECT
public:
    explicit FinishedGoodsForm(finishedgoods::Kind kind, QWidget *parent = nullptr);

    finishedgoods::Kind kind() const { return m_kind; }

    // The record boxes in tab order; the number, date, quantity and
    // previous-quantity boxes are named after the kind (txt出庫單號,
    // txt出庫日期, txt出庫數量, txt原出庫數量).
    QLineEdit *txt單號 = nullptr;
    QLineEdit *txt日期 = nullptr;
    QLineEdit *txt工單單號 = nullptr;
    QLineEdit *txt產品代號 = nullptr;
    QLineEdit *txt產品名稱 = nullptr;
    QLineEdit *txt數量 = nullptr;
    QLineEdit *txt原數量 = nullptr;
    QLineEdit *txt備註 = nullptr;
    QLineEdit *txt客戶代號 = nullptr;
    QLabel *lbl客戶簡稱 = nullptr;
    QPushButton *scmd工單單號 = nullptr;
    QPushButton *scmd產品代號 = nullptr;
    QPushButton *scmd印件名稱篩選 = nullptr;
    QPushButton *scmd客戶代號 = nullptr;

    // The look-ups, their rows left in PickedRow: the work order of this
    // number (elements 0-6 as the order picker gives them), the customer of
    // this code or short name (0-13 as the customer picker gives them).
    void LookUpWorkOrder(const QString &text);
    void LookUpCustomer(const QString &text);

    // Enter in the work-order box and the customer box; the four buttons.
    void WorkOrderEntered();
    void PickWorkOrder();
    void CustomerEntered();
    void PickCustomerFromList();
    void PickProductByCode();
    void PickProductByName();

protected:
    // The document and its customer, read together.
    std::optional<QVariantMap> storeRead(const QString &code) override;
    void beforeNewRecord() override;
    void newRecordDefaults() override;
    void beforeShow() override;
    void afterShow(const QVariantMap &row) override;
    void afterSaved(bool isNew) override;
    void saveFailed(const DbError &e) override;
    bool onQueryOptionChosen(int index) override;
    db::Statement buildQuery() const override;

private:
    void buildExtras();
    void takeWorkOrder();
    // The work-order, product and customer boxes and their buttons: open on
    // a new document, read-only on a stored one.
    void setSourceBoxesEditable(bool editable);

    finishedgoods::Kind m_kind;
    // The customer of the document shown, as its read looked it up (the
    // look-up's row), and what a failed look-up said, once.
    QStringList m_shownCustomer;
    QString m_customerLookUpFailure;
};

class frm入庫作業系統 : public FinishedGoodsForm {
public:
    explicit frm入庫作業系統(QWidget *parent = nullptr) : FinishedGoodsForm(finishedgoods::Kind::Receipt, parent) {}
};

class frm出庫作業系統 : public FinishedGoodsForm {
public:
    explicit frm出庫作業系統(QWidget *parent = nullptr) : FinishedGoodsForm(finishedgoods::Kind::Issue, parent) {}
};
