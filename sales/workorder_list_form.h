#pragma once
// 訂單明細表: work orders within a range of order dates, customers and
// order numbers, listed by date (default) or by customer.

#include <QList>

#include "core/list_selection_form.h"
#include "sales/workorder_list_report.h"

class QLineEdit;
class QRadioButton;

class frm訂單明細表 : public ListSelectionForm {
public:
    explicit frm訂單明細表(QWidget *parent = nullptr);

    QLineEdit *txt日期_起 = nullptr;
    QLineEdit *txt日期_末 = nullptr;
    QLineEdit *txt單號_起 = nullptr;
    QLineEdit *txt單號_末 = nullptr;
    QLineEdit *txt客戶代號[2] = {nullptr, nullptr};
    QLabel *lbl客戶簡稱[2] = {nullptr, nullptr};
    QList<QRadioButton *> opt排序;

protected:
    Run selection() override;
};

void RegisterWorkOrderListForm();
