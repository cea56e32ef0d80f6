#pragma once
// The month's billing lists: 請款明細表 (the statements of a range of
// delivery notes, billing months and customers, on whole or half sheets,
// with or without the customers' order numbers) and 每月請款總表 (one line a
// customer and billing month, each month on pages of its own).

#include <QList>

#include "core/list_selection_form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The billing month and customer ranges both lists have.
class BillingListForm : public ListSelectionForm {
public:
    QLineEdit *txt請款年月_起 = nullptr;
    QLineEdit *txt請款年月_末 = nullptr;
    QLineEdit *txt客戶代號[2] = {nullptr, nullptr};
    QLabel *lbl客戶簡稱[2] = {nullptr, nullptr};

protected:
    using ListSelectionForm::ListSelectionForm;
    // The two ranges, starting at this month and at the first and last
    // customer; Enter on a customer box finds as `lookUp` says.
    void addMonthsAndCustomers(PartyLookUp lookUp);
};

class frm請款明細表 : public BillingListForm {
public:
    explicit frm請款明細表(QWidget *parent = nullptr);

    QLineEdit *txt單號_起 = nullptr;
    QLineEdit *txt單號_末 = nullptr;
    QList<QRadioButton *> opt報表;  // 整張, 中一刀
    QCheckBox *schk客戶單號 = nullptr;

protected:
    Run selection() override;
};

class frm每月請款總表 : public BillingListForm {
public:
    explicit frm每月請款總表(QWidget *parent = nullptr);

protected:
    Run selection() override;
};

void RegisterBillingForms();
