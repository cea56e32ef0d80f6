#pragma once
// frm客戶發票登錄 and frm廠商發票登錄: the registers of invoices exchanged
// with customers and vendors outside the invoice printing, one row per
// invoice, on the record form over a document store without lines. The
// twins are one implementation: the party names the table, the party boxes
// (txt客戶代號 / txt廠商代號 and so on), the look-up and the pickers.
//
// The form opens on a fresh row, keeps no list of numbers (every move asks
// the store, in 發票日期, 發票號碼 order) and shows no position. The number
// is typed; Enter in the party box finds a code or short name, else the
// party picker stands in; Enter in the amount box, and a party taken at
// another rate, compute the tax at the party's rate, and the total follows
// every change of the tax. The print
// panel lists the rows of a date range, a number range and a party text.

#include "core/document_record_form.h"
#include "invoices/invoice_register_store.h"

class QLabel;
class QLineEdit;
class QPushButton;

class InvoiceRegisterForm : public DocumentRecordForm {
    Q_OBJECT
public:
    explicit InvoiceRegisterForm(registers::Party party, QWidget *parent = nullptr);

    registers::Party party() const { return m_party; }

    // The record boxes; the party's are named after it (txt客戶代號,
    // lbl客戶簡稱, scmd客戶代號).
    QLineEdit *txt發票號碼 = nullptr;
    QLineEdit *txt發票日期 = nullptr;
    QLineEdit *txt代號 = nullptr;
    QLabel *lbl簡稱 = nullptr;
    QPushButton *scmd代號 = nullptr;
    QLineEdit *txt金額 = nullptr;
    QLineEdit *txt發票稅額 = nullptr;
    QLineEdit *txt發票總額 = nullptr;
    QLineEdit *txt說明 = nullptr;
    // The print panel's party text (txt列印範圍 4) and its picker button
    // (scmd客戶 / scmd廠商).
    QLineEdit *txt列印對象 = nullptr;
    QPushButton *scmd列印對象 = nullptr;

    // This form's tax rate, a fraction: the party's 發票稅率 / 100 (Mends 10, 24).
    double TaxRate = 0;

    // PickedRow = the party whose code or short name is the text (elements
    // 0-13 for a customer, 0-11 for a vendor), all empty when none.
    void LookUpInvoiceParty(const QString &text);
    // Enter in the party box; the party button; Enter in the amount box.
    void PartyEntered();
    void PickPartyFromList();
    void ComputeTax();
    // The print panel's party button.
    void PickPrintParty();
    void PrintRegisteredInvoices(bool preview);
    // The selection the print panel holds.
    registers::ListSelection printChoice() const;

protected:
    // The row and its party as the master holds it now, read together.
    std::optional<QVariantMap> storeRead(const QString &code) override;
    void newRecordDefaults() override;
    void afterShow(const QVariantMap &row) override;
    void afterSaved(bool isNew) override;
    QVariantMap recordValues() const override;
    bool onQueryOptionChosen(int index) override;
    db::Statement buildQuery() const override;
    void onModeChanged(const QString &modeWord) override;
    void printRecords(bool preview) override;

private:
    void buildExtras();
    // The party picked or found (PickedRow) into the boxes and the rate.
    void takeParty();
    bool pickParty(const QString &seed);
    void followTax();

    registers::Party m_party;
    // The party of the row shown, as its read found it (none: gone, or its
    // look-up failed).
    std::optional<registers::ShownParty> m_shownParty;
};

class frm客戶發票登錄 : public InvoiceRegisterForm {
public:
    explicit frm客戶發票登錄(QWidget *parent = nullptr) : InvoiceRegisterForm(registers::Party::Customer, parent) {}
};

class frm廠商發票登錄 : public InvoiceRegisterForm {
public:
    explicit frm廠商發票登錄(QWidget *parent = nullptr) : InvoiceRegisterForm(registers::Party::Vendor, parent) {}
};

// Registers both forms for the 其他作業 panel.
void RegisterInvoiceRegisterForms();
