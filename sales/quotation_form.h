#pragma once
// frm報價作業系統1: the itemised quotation on the document form, with the
// customer look-up, the product-name pick among the customer's products,
// the nine-column line sheet with phrase pickers and the unit list, the
// totals at the customer's tax rate, the second toolbar (won flag, customer
// form, copy, preview, default remark, company stamp), the query list with
// its date range and the printout.

#include <QString>

#include "core/document_form.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Toolbar;

class frm報價作業系統1 : public DocumentForm {
public:
    explicit frm報價作業系統1(QWidget *parent = nullptr);

    QLineEdit *txt報價單號, *txt客戶代號, *txt聯絡電話, *txt傳真電話, *txt聯絡人, *txt品名, *txt報價日期, *txt成交,
        *txt合計, *txt稅額, *txt總計;
    QPlainTextEdit *txt備註 = nullptr;
    QLabel *lbl客戶簡稱 = nullptr;
    QPushButton *scmd客戶代號 = nullptr;
    QPushButton *scmd篩選 = nullptr;
    QPushButton *scmd客戶查詢 = nullptr;
    QPushButton *ssc轉Excel檔 = nullptr;
    Toolbar *Toolbar2 = nullptr;

    // PickedRow holds the customer whose code or short name equals the text
    // (element 0 empty when none, or when the look-up failed and said so).
    void FindQuoteCustomer(const QString &text);
    // Writes the won flag of the shown quotation at once; a failed write is
    // reported and the flag on screen goes back.
    void SetQuoteWon(bool won);
    void Toolbar2Click(const QString &key);
    void CustomerEnter();
    void CustomerButton();
    void ProductButton();
    void QueryCustomerButton();

protected:
    std::optional<QString> storeNewestCode() override;
    std::optional<QString> storeMove(const QString &directionWord, const QString &current) override;
    void storeDelete(const QString &code, const Document *shown) override;
    std::optional<Document> readDocument(const QString &number) override;
    QString saveDocument(const Document &doc, const SaveRequest &request) override;
    QString copyDocument(const Document &doc, const QString &number, const QString &date) override;

    void beforeNewRecord() override;
    void newRecordDefaults() override;
    QWidget *newRecordFocus() override;
    void beforeShow() override;
    void afterShow(const QVariantMap &row) override;
    void beforeSave() override;
    QVariantMap recordValues() const override;
    void onModeChanged(const QString &modeWord) override;
    db::Statement buildQuery() const override;
    bool onQueryOptionChosen(int index) override;
    void printRecords(bool preview) override;
    QString deleteQuestion() const override;
    bool renameAllowed() const override;

private:
    void buildExtras();
    void takeCustomer();
    void lockComputedBoxes();
    void setDocumentKeys(bool enabled);

    QString m_shownCustomerName;
    double m_shownCustomerRate = 0;
};

// Registers the form for the main window's 報價作業系統 tile.
void RegisterQuotationForm();
