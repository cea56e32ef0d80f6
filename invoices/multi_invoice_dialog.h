#pragma once
// frm多張發票號碼: asked by the delivery form before it opens invoice printing
// on a note of more than four lines without a valid invoice. 確定 issues one
// invoice for every four lines of the note in HandoffNumber; the last number
// goes back in HandoffText with DialogConfirmed set. 離開 issues nothing.

#include <QDialog>

#include <memory>

class QLabel;
class UnsettledWrite;
class QLineEdit;
class QPushButton;

class frm多張發票號碼 : public QDialog {
public:
    explicit frm多張發票號碼(QWidget *parent = nullptr);
    ~frm多張發票號碼() override;

    // The issue for the note; on success the dialog closes.
    void IssueMultipleInvoices();

    QLabel *lbl代號[4] = {nullptr, nullptr, nullptr, nullptr};
    QLineEdit *txt發票號碼 = nullptr;
    QPushButton *scmd確定 = nullptr;
    QPushButton *scmd取消 = nullptr;

    void reject() override;

private:
    // The issue done: the first number shown, the last handed back.
    void issued(const QStringList &numbers);
    // An issue whose commit's answer the line lost, until the server says.
    std::unique_ptr<UnsettledWrite> m_unsettled;
};
