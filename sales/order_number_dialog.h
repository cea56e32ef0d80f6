#pragma once
// 客戶單號: edits the customer's own order number in the work-order screen's
// box. OK (or Enter in the box) writes the trimmed text back; cancel and the
// close box leave the screen's box as it was. Nothing is written to the
// database here: the number is stored with the order's next save.

#include <QDialog>

class QLineEdit;
class QPushButton;

class frm客戶單號 : public QDialog {
public:
    // `screenBox` is the work-order screen's txt客戶單號.
    explicit frm客戶單號(QLineEdit *screenBox, QWidget *parent = nullptr);

    QLineEdit *txt客戶單號 = nullptr;
    QPushButton *scmd確定 = nullptr;
    QPushButton *scmd取消 = nullptr;

private:
    void Ok();
    QLineEdit *m_screenBox;
};

// The screen's 客戶單號 button: shows the dialog modally over `screenBox`.
void EditCustomerOrderNumber(QLineEdit *screenBox, QWidget *parent = nullptr);
