#pragma once
// frm統一發票明細: the period (this period by default) and optionally the
// first number of one of its runs, chosen with the track picker; 列印 and
// 預覽列印 build the period list and print it as one run.

#include "core/list_selection_form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;

class frm統一發票明細 : public ListSelectionForm {
public:
    explicit frm統一發票明細(QWidget *parent = nullptr);

    // The build and the print in one run (preview or printer dialog).
    void PrintPeriodInvoiceList(bool preview) { PrintList(preview); }
    // The track picker: the period box first, then the number box.
    void PickTrack();

    QLineEdit *txt發票月份 = nullptr;
    QLineEdit *txt發票號碼 = nullptr;
    QPushButton *scmd發票號碼 = nullptr;
    QLabel *StatusBar1 = nullptr;

protected:
    Run selection() override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_firstShow = true;
};
