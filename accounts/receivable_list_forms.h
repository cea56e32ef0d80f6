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

class frm未收款明細表 : public AccountListForm {
public:
    explicit frm未收款明細表(QWidget *parent = nullptr) : AccountListForm(List::Outstanding, AccountSide::Receivable, parent) {}
};

class frm未付款明細表 : public AccountListForm {
public:
    explicit frm未付款明細表(QWidget *parent = nullptr) : AccountListForm(List::Outstanding, AccountSide::Payable, parent) {}
};

class frm未收帳齡分析 : public AccountListForm {
public:
    explicit frm未收帳齡分析(QWidget *parent = nullptr) : AccountListForm(List::Ageing, AccountSide::Receivable, parent) {}
};

class frm未付帳齡分析 : public AccountListForm {
public:
    explicit frm未付帳齡分析(QWidget *parent = nullptr) : AccountListForm(List::Ageing, AccountSide::Payable, parent) {}
};

class frm每月付款總表 : public AccountListForm {
public:
    explicit frm每月付款總表(QWidget *parent = nullptr)
        : AccountListForm(List::MonthlyPayments, AccountSide::Payable, parent)
    {
    }
};

class frm應付帳款核對單 : public AccountListForm {
public:
    explicit frm應付帳款核對單(QWidget *parent = nullptr)
        : AccountListForm(List::Reconciliation, AccountSide::Payable, parent)
    {
    }
};

void RegisterAccountListForms();
