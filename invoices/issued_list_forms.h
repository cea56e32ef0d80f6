#pragma once
// frm依客戶排發票明細 and frm依單號排發票明細: the issued invoices of a
// creation-date range (yyy-MM-dd, this month by default) and a customer
// range, by number also of a number range, with or without the void ones;
// one design, told which it is.

#include <QList>

#include "core/list_selection_form.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class IssuedInvoiceListForm : public ListSelectionForm {
public:
    explicit IssuedInvoiceListForm(bool byNumber, QWidget *parent = nullptr);

    QLineEdit *txt建檔日期_起 = nullptr;
    QLineEdit *txt建檔日期_末 = nullptr;
    QLineEdit *txt發票號碼_起 = nullptr;
    QLineEdit *txt發票號碼_末 = nullptr;
    QLineEdit *txt客戶代號[2] = {nullptr, nullptr};
    QLabel *lbl客戶簡稱[2] = {nullptr, nullptr};
    QCheckBox *chk作廢要列印 = nullptr;

protected:
    Run selection() override;

private:
    bool m_byNumber;
};
