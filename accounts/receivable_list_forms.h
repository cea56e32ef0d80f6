#pragma once
// The six selection forms of the receivable and payable lists: a month
// range, on the outstanding lists a document-number range, a customer or
// vendor range and, on the outstanding and ageing lists, whether settled
// items are listed too.

#include "accounts/receivable_list_reports.h"
#include "core/list_selection_form.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class AccountListForm : public ListSelectionForm {
public:
    enum class List { Outstanding, Ageing, MonthlyPayments, Reconciliation };
    AccountListForm(List list, AccountSide side, QWidget *parent = nullptr);

    QLineEdit *txt年月_起 = nullptr;
    QLineEdit *txt年月_末 = nullptr;
    QLineEdit *txt單號_起 = nullptr;  // the outstanding lists only
    QLineEdit *txt單號_末 = nullptr;
    // The customer boxes on the receivable forms, the vendor boxes on the
    // payable ones.
    QLineEdit *txt客戶代號[2] = {nullptr, nullptr};
    QLabel *lbl客戶簡稱[2] = {nullptr, nullptr};
    QLineEdit *txt廠商代號[2] = {nullptr, nullptr};
    QLabel *lbl廠商簡稱[2] = {nullptr, nullptr};
    QCheckBox *chk列印 = nullptr;  // the outstanding and ageing lists only

protected:
    Run selection() override;

private:
    List m_list;
    AccountSide m_side;
};

// The six forms, each its own class as the main window opens it.
template <AccountListForm::List L, AccountSide S>
class AccountListFormOf : public AccountListForm {
public:
    explicit AccountListFormOf(QWidget *parent = nullptr) : AccountListForm(L, S, parent) {}
};
using frm未收款明細表 = AccountListFormOf<AccountListForm::List::Outstanding, AccountSide::Receivable>;
using frm未付款明細表 = AccountListFormOf<AccountListForm::List::Outstanding, AccountSide::Payable>;
using frm未收帳齡分析 = AccountListFormOf<AccountListForm::List::Ageing, AccountSide::Receivable>;
using frm未付帳齡分析 = AccountListFormOf<AccountListForm::List::Ageing, AccountSide::Payable>;
using frm每月付款總表 = AccountListFormOf<AccountListForm::List::MonthlyPayments, AccountSide::Payable>;
using frm應付帳款核對單 = AccountListFormOf<AccountListForm::List::Reconciliation, AccountSide::Payable>;

void RegisterAccountListForms();
