#pragma once
// frm收款銷帳作業 and frm付款銷帳作業: one document form built for either
// side. The header takes the party (code or short name, or the picker of
// parties with open items), the date, a cheque (amount, number, due date,
// bank from the bank picker) and cash, the month whose open items load into
// the lines, and a remark; three labels show the payment's total, what of it
// is not applied, and what stays open. The lines come only from the open
// items: 本次沖帳 and 折讓金額 are typed per line or spread in one batch over
// the lines, oldest month first. A stored document keeps its party, month
// and set of lines. The query panel searches by five conditions; the print
// panel prints the write-off list or the not-fully-applied list for a date
// range and a party text.

#include <QString>

#include "accounts/writeoff_store.h"
#include "core/document_form.h"
#include "core/list_ranges.h"
#include "core/list_selection_form.h"

class QLabel;
class QLineEdit;
class QPushButton;

class WriteOffForm : public DocumentForm {
public:
    WriteOffForm(writeoffs::Side side, QWidget *parent = nullptr);

    writeoffs::Side side() const { return m_side; }
    const writeoffs::Names &names() const { return writeoffs::names(m_side); }

    // Header boxes (the payable names where they differ).
    QLineEdit *txt單號 = nullptr;      // txt銷帳單號 / txt付款單號
    QLineEdit *txt對象代號 = nullptr;  // txt客戶代號 / txt廠商代號
    QLineEdit *txt日期 = nullptr;
    QLineEdit *txt支票金額 = nullptr;
    QLineEdit *txt支票號碼 = nullptr;
    QLineEdit *txt到期日 = nullptr;
    QLineEdit *txt銀行 = nullptr;      // txt入帳銀行 / txt付款銀行
    QLineEdit *txt現金 = nullptr;
    QLineEdit *txt年月 = nullptr;      // txt請款年月 / txt付款年月
    QLineEdit *txt備註 = nullptr;
    QLabel *lbl對象簡稱 = nullptr;     // lbl客戶簡稱 / lbl廠商簡稱
    QLabel *lbl合計 = nullptr;
    QLabel *lbl未銷 = nullptr;         // lbl收款未銷 / lbl付款未銷
    QLabel *lbl總未收 = nullptr;       // lbl總未收款 / lbl總未付款
    QPushButton *scmd對象 = nullptr;   // scmd客戶代號 / scmd廠商代號
    QPushButton *scmd銀行 = nullptr;   // scmd入帳銀行 / scmd付款銀行
    QPushButton *scmd確定年月 = nullptr;  // scmd確定請款年月 / scmd確定付款年月
    QPushButton *scmd整批銷帳 = nullptr;
    // Print panel: the party text, its picker button and the date range.
    QLineEdit *txt列印對象 = nullptr;  // txt客戶 / txt廠商
    QPushButton *scmd列印對象 = nullptr;  // scmd客戶 / scmd廠商
    ListRange PrintDates;  // txt收款日期_起 / _末 (付款)

    // PickedRow holds the party whose code or short name equals the text
    // (element 0 empty when none, or when the look-up failed and said so).
    void FindWriteOffParty(const QString &text);
    void PartyEnter();
    void PartyButton();
    void BankButton();
    // The party's open items (of the month, when one is typed) into the lines.
    void LoadOpenItems();
    // The payment spread over the lines in grid order.
    void BatchWriteOff();
    void PaymentChanged();
    // 收款未銷 = 合計 − Σ本次沖帳; 總未收款 = Σ(未收金額 − 本次沖帳 − 折讓金額).
    void RecalcTotals() override;
    void PrintPartyButton();
    void PrintWriteOffList(bool preview);

protected:
    std::optional<QString> storeNewestCode() override;
    std::optional<QString> storeMove(const QString &directionWord, const QString &current) override;
    QString storeProposeCode() override;
    void storeDelete(const QString &code, const Document *shown) override;
    std::optional<Document> readDocument(const QString &number) override;
    QString saveDocument(const Document &doc, const SaveRequest &request) override;

    void newRecordDefaults() override;
    QWidget *newRecordFocus() override;
    void beforeShow() override;
    void afterShow(const QVariantMap &row) override;
    void beforeSave() override;
    void saveFailed(const DbError &e) override;
    QVariantMap recordValues() const override;
    void onModeChanged(const QString &modeWord) override;
    db::Statement buildQuery() const override;
    bool onQueryOptionChosen(int index) override;
    void printRecords(bool preview) override { PrintWriteOffList(preview); }

private:
    void buildExtras();
    void setPartyEditable(bool editable);
    void partyChanged();
    void offerRows(int rows);
    double sumOf(const QString &heading) const;

    writeoffs::Side m_side;
    QString m_shownPartyName;
    int m_shownLines = 0;
    // A stored document whose party row is gone: its party box is open for
    // a new party, and choosing one keeps the lines.
    bool m_partyGone = false;
};

class frm收款銷帳作業 : public WriteOffForm {
public:
    explicit frm收款銷帳作業(QWidget *parent = nullptr) : WriteOffForm(writeoffs::Side::Receivable, parent) {}
};

class frm付款銷帳作業 : public WriteOffForm {
public:
    explicit frm付款銷帳作業(QWidget *parent = nullptr) : WriteOffForm(writeoffs::Side::Payable, parent) {}
};

// Registers both forms for their main-window tiles.
void RegisterWriteOffForms();
