#pragma once
// frm送貨作業系統: the delivery note on the document form, with the customer
// and salesman look-ups, the customer's delivery addresses, the line sheet
// of fourteen columns (four hidden ones carry what a loaded line was stored
// with) and two hidden ones naming the extra charge a line bills, and the
// totals at the customer's tax rate.

#include <QString>
#include <QStringList>

#include <memory>

#include "core/document_form.h"
#include "sales/delivery_store.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QCloseEvent;
class QPushButton;
class QTimer;
class Toolbar;

namespace db {
class Look;
}

class frm送貨作業系統 : public DocumentForm {
public:
    explicit frm送貨作業系統(QWidget *parent = nullptr);

    QLineEdit *txt送貨單號, *txt送貨日期, *txt發票號碼, *txt客戶代號, *txt統一編號, *txt聯絡電話, *txt請款年月,
        *txt業務員代號, *txt合計, *txt稅額, *txt總計;
    QLineEdit *txt備註[4] = {nullptr, nullptr, nullptr, nullptr};
    QComboBox *cbo送貨地址 = nullptr;
    QLabel *lbl客戶簡稱 = nullptr;
    QLabel *lbl業務員名稱 = nullptr;
    QPushButton *scmd客戶代號 = nullptr;
    QPushButton *scmd業務員 = nullptr;
    QPushButton *scmd另計 = nullptr;
    Toolbar *Toolbar2 = nullptr;
    Toolbar *Toolbar3 = nullptr;
    QPushButton *scmd發票 = nullptr;
    QPushButton *scmd邊界設定 = nullptr;
    // The invoice-number poll: running while active, one tick a second.
    QTimer *Timer1 = nullptr;

    QString CustomerClosingDay;

    // PickedRow holds the customer whose code or short name equals the text
    // (element 0 empty when none, or when the look-up failed and said so).
    void FindDeliveryCustomer(const QString &text);
    void CustomerEnter();
    // The delivery customer picker with this seed ("直接送貨": every customer).
    void CustomerButton(const QString &seed = QString());
    void SalesmanEnter();
    void SalesmanButton();
    // Shows the note the numbers name (either may be empty), or says none.
    void QuickFindDelivery(const QString &deliveryNumber, const QString &orderNumber);
    // F9 or 輔助 in a line: the customer's undelivered work orders in
    // 工單單號, the products in 產品編號; true when the row was filled.
    bool PickIntoLine(int row, int col);
    // F7 or 另計 in 工單單號, 產品編號 or 品名: one of the customer's extra
    // charges into the line.
    void PickExtraChargeIntoLine();
    // A new note from a work order not yet delivered in full: the header
    // from its customer, line 1 from the order, then the order's extra
    // charges. Nothing when the order is missing or delivered.
    void AddLineFromWorkOrder(const QString &number);
    // The order's extra charges below the last line, unless the note carries
    // them already (the order stands on another line, or was on the note as
    // shown, or its charges were added since); of them only those no other
    // stored note bills and no line on screen names.
    void AddExtraChargeLines(const QString &number);
    // The note on screen as its charges stand: the stored note it shows (none
    // for a new one) and the charges its lines name, but the line a pick is
    // about to replace.
    deliveries::NoteCharges chargesOnNote(int replacedRow = 0) const;
    // The invoice button: the note shown again as stored, the multi-invoice
    // dialog first for a note of more than four lines without a valid
    // invoice, then the hand-over to invoice printing with the poll running.
    void OpenInvoicePrinting();
    // One tick of the poll: the note's stored invoice number into its box.
    void InvoicePollTick();
    // The poll's answer, once it has come: true when it brought a number.
    bool takeInvoiceLook();
    // An invoice number stored on the note meanwhile, onto the screen as stored.
    void showStoredInvoiceNumber(const QString &number);
    void StopInvoicePoll();
    // The half-sheet paper setting, from the print panel.
    void OpenHalfSheetSetting();

    // ---- Query panel (delivery_form_query.cpp) ----
    // The eight conditions and the list's widths and alignments.
    static void declareQuery(RecordFormSpec &s);
    // The two sizes with their "＊" and "mm": txt查詢內容(4), (5).
    QLineEdit *txt查詢尺寸[2] = {nullptr, nullptr};
    QLabel *lbl尺寸乘 = nullptr;
    QLabel *lbl尺寸單位 = nullptr;

protected:
    std::optional<QString> storeNewestCode() override;
    std::optional<QString> storeMove(const QString &directionWord, const QString &current) override;
    void storeDelete(const QString &code, const Document *shown) override;
    std::optional<Document> readDocument(const QString &number) override;
    QString saveDocument(const Document &doc, const SaveRequest &request) override;

    void beforeNewRecord() override;
    void newRecordDefaults() override;
    QWidget *newRecordFocus() override;
    void beforeShow() override;
    void afterShow(const QVariantMap &row) override;
    QVariantMap recordValues() const override;
    void onModeChanged(const QString &modeWord) override;
    void printRecords(bool preview) override;
    bool lineEditEnding(int row, int col, QString &text) override;
    void noRecordToShow() override;
    void closeEvent(QCloseEvent *event) override;

    // Where the multi-invoice dialog (HandoffNumber in; DialogConfirmed and
    // HandoffText out) and invoice printing (InvoiceDeliveryNo and
    // InvoiceHandoffNo in) open.
    virtual void openMultiInvoiceDialog();
    virtual void openInvoicePrintingForm();
    // Invoice printing is on screen: the poll's source of a new number.
    virtual bool invoicePrintingOpen() const;

    bool onQueryOptionChosen(int index) override;
    void rememberQueryTexts() override;
    void restoreQueryTexts() override;
    db::Statement buildQuery() const override;

private:
    void buildExtras();
    void buildInvoiceParts();
    // On for a note shown or tried, off for a new one; the poll stops either way.
    void setInvoiceButton(bool enabled);
    void buildQueryFrame();
    void takeCustomer();
    void takeProduct(int row);
    void setPickButtonsByCell();
    void setAddresses(const QStringList &addresses, const QString &shown);
    void lockCustomerBox(bool locked);
    // Lines from work orders (delivery_form_lines.cpp).
    void writeOrderLine(int row, const QString &order, const QString &product, const QString &name,
                        const QString &quantity, const QString &runs, const QString &unit, const QString &price);
    void rememberOrdersOnNote();
    // The charge the line bills (an empty order: none).
    void setChargeOfLine(int row, const deliveries::ChargeKey &charge);
    bool swallowLineKey(int key);

    // The invoice number the shown note was read with, or the one a poll
    // tick brought since: what an edit save compares the box with.
    std::optional<QString> m_shownInvoiceNumber;
    // The poll's look, asked without waiting, and the note it asked about.
    std::unique_ptr<db::Look> m_invoiceLook;
    // Takes a look's answer as soon as it is there, between two ticks.
    QTimer *m_invoiceLookFollow = nullptr;
    QString m_lookedAt;
    // The shown note's customer, read with it.
    QString m_shownCustomerName;
    double m_shownCustomerRate = 0;
    QStringList m_shownAddresses;
    QString m_shownClosingDay;
    bool m_extraChargePick = false;
    // Work orders whose extra charges this note carries.
    QStringList m_chargedOrders;
    QString m_lastSizes[2];  // the size boxes' texts at the last query
};

// Registers the form for the order panel's delivery tile.
void RegisterDeliveryForm();
