#pragma once
// frm發票列印作業: the uniform invoice on the document form. A header with
// the number proposed from the period's runs, the date written yyy-MM-dd,
// the buyer looked up among the customers, the tax kind and the void flag;
// four lines at most on a fixed sheet; the totals at the fixed 5 % (tax
// added, or contained when 內稅). It starts from a delivery note the
// delivery form hands over (InvoiceDeliveryNo, InvoiceHandoffNo): the
// note's valid invoice, or a new one from its first four lines. A printed
// invoice may only be voided. 查詢 lists the invoices by five conditions;
// 列印 prints one invoice or a range onto the pre-printed half sheets (設定
// keeps the margins and the layout family), as the new invoice's save offers.

#include <QString>

#include <utility>

#include "core/document_form.h"
#include "invoices/invoice_numbers.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QLabel;
class QLineEdit;
class QPushButton;
class Toolbar;

class frm發票列印作業 : public DocumentForm {
public:
    explicit frm發票列印作業(QWidget *parent = nullptr);

    QLineEdit *txt發票號碼, *txt建檔日期, *txt發票月份, *txt客戶代號, *txt統一編號, *txt送貨單號;
    QLineEdit *txt備註[3] = {nullptr, nullptr, nullptr};
    QComboBox *cbo課稅別 = nullptr;
    QComboBox *cbo作廢 = nullptr;
    QLabel *lbl建檔時間 = nullptr;
    QLabel *lbl客戶簡稱 = nullptr;
    QLabel *lbl合計 = nullptr;
    QLabel *lbl稅額 = nullptr;
    QLabel *lbl總計 = nullptr;
    QCheckBox *chk內稅 = nullptr;
    QPushButton *scmd客戶代號 = nullptr;
    Toolbar *Toolbar2 = nullptr;
    // Query panel (beside the record form's creation-date boxes
    // txt查詢日期, written yyy-MM-dd here): the tax kinds, the customer
    // picker, the sort order and the void filter.
    QComboBox *cbo查詢_課稅別 = nullptr;
    QPushButton *scmd客戶查詢 = nullptr;
    QRadioButton *opt排序[4] = {nullptr, nullptr, nullptr, nullptr};
    QCheckBox *chk作廢 = nullptr;

    // False while a printed invoice is shown (and after a failed show).
    bool LinesEditable = false;

    // ---- The record cycle by its written names ----
    void StartNewInvoice() { StartNew(); }
    void ShowNewestInvoice() { ShowNewest(); }
    // The invoice in 修改, as the query list and a delivery note open it.
    void OpenInvoiceForEdit(const QString &number);
    void ShowInvoicePanels(const QString &modeWord) { SetPanels(modeWord); }
    // From the delivery note in InvoiceDeliveryNo: its valid invoice of the
    // highest number in 修改, else a new invoice from the note (its first four
    // lines, customer and number), under InvoiceHandoffNo when no invoice
    // holds that number.
    void InvoiceFromDelivery();

    // ---- Entry ----
    // Sum, tax and total into their labels by 課稅別 and 內稅.
    void RecalcInvoiceTotals();
    // The first counted line's blank 發票品名, 數量 or 單價 (row and column,
    // 1-based); {0, 0} when every line has all three.
    std::pair<int, int> FirstBlankLineCell() const;
    // PickedRow holds the customer / product whose code or name equals the
    // text (element 0 empty when none, or when the look-up failed and said so).
    void FindInvoiceCustomer(const QString &text);
    void FindInvoiceProduct(const QString &text);
    // Enter in the date box: its length and date checked, the period filled.
    void DateEnter();
    void CustomerEnter();
    void CustomerButton();
    // Toolbar2's 客戶: the customer form on the invoice's customer.
    void OpenCustomerForm();
    // Toolbar1's 設定: the print settings dialog.
    void OpenPrintSettings();
    // Prints or previews the selection ({"-8", number}, or a range).
    void PrintInvoiceSelection(bool preview, const PrintSelection &selection);
    void TaxKindChosen();

protected:
    std::optional<QString> storeNewestCode() override;
    std::optional<QString> storeMove(const QString &directionWord, const QString &current) override;
    QString storeProposeCode() override;
    void storeDelete(const QString &code, const Document *shown) override;
    std::optional<Document> readDocument(const QString &number) override;
    QString saveDocument(const Document &doc, const SaveRequest &request) override;

    void startFirstRecord() override;
    void beforeNewRecord() override;
    void newRecordDefaults() override;
    void beforeShow() override;
    void afterShow(const QVariantMap &row) override;
    void beforeSave() override;
    bool validateSave() override;
    bool confirmSave(bool isNew, bool confirmed) override;
    QVariantMap recordValues() const override;
    void RecalcTotals() override { RecalcInvoiceTotals(); }
    bool lineEditEnding(int row, int col, QString &text) override;
    void ownToolbarKey(const QString &key) override;
    db::Statement buildQuery() const override;
    bool onQueryOptionChosen(int index) override;
    void beforeQueryOnEntry() override;
    void printRecords(bool preview) override;
    void afterSaveMessage(bool isNew, const QString &code) override;
    void saveFailed(const DbError &e) override;

private:
    void buildExtras();
    void buildQueryExtras();
    void pickQueryCustomer();
    int sortOption() const;
    void takeCustomer();
    bool pickProductInto(int row);
    void takeProduct(int row);
    void colourTaxKind();
    void notYetAvailable();
    // The proposal for the period (said when its runs are used up).
    QString proposeFor(const QString &period);
    // A new invoice whose number box still holds the form's proposal takes
    // the proposal of the period the box now holds.
    void periodChanged();

    invoices::Proposal m_proposal;
    // The period of m_proposal, while a new invoice is on the record panel.
    std::optional<QString> m_proposedPeriod;
    // The invoice as read, kept while it is shown printed: its save writes
    // the stored values with the screen's 作廢, never the sheet's rounding.
    std::optional<Document> m_shownPrinted;
    QString m_shownCustomerName;
    double m_shownCustomerRate = 0;
};
