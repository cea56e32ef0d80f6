#pragma once
// frm每月收支明細: a date range, by default this month, and the monthly
// income and expense summary of the documents dated within it.

#include "core/list_selection_form.h"

class QLineEdit;

class frm每月收支明細 : public ListSelectionForm {
public:
    explicit frm每月收支明細(QWidget *parent = nullptr);

    QLineEdit *txt日期_起 = nullptr;
    QLineEdit *txt日期_末 = nullptr;

protected:
    Run selection() override;
};
