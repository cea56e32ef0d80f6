#pragma once
// 每日送貨明細 and 未送清明細表: one selection form over a date, a number and a
// customer range, run as the daily delivery list or the undelivered list.

#include <QWidget>

#include "core/list_selection_form.h"
#include "sales/delivery_list_report.h"

class QLabel;
class QLineEdit;

class DeliveryListForm : public ListSelectionForm {
public:
    enum class List { Daily, Undelivered };
    DeliveryListForm(List list, QWidget *parent = nullptr);

    QLineEdit *txt日期_起 = nullptr;
    QLineEdit *txt日期_末 = nullptr;
    QLineEdit *txt單號_起 = nullptr;
    QLineEdit *txt單號_末 = nullptr;
    QLineEdit *txt客戶代號[2] = {nullptr, nullptr};
    QLabel *lbl客戶簡稱[2] = {nullptr, nullptr};

protected:
    Run selection() override;

private:
    List m_list;
};

class frm每日送貨明細 : public DeliveryListForm {
public:
    explicit frm每日送貨明細(QWidget *parent = nullptr) : DeliveryListForm(List::Daily, parent) {}
};

class frm未送清明細表 : public DeliveryListForm {
public:
    explicit frm未送清明細表(QWidget *parent = nullptr) : DeliveryListForm(List::Undelivered, parent) {}
};

// Previews every undelivered work order, as the work-order screen asks.
void PreviewAllUndelivered(QWidget *parent);

void RegisterDeliveryListForms();
