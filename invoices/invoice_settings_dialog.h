#pragma once
// frm發票列印作業_邊界設定 ("設定"): the invoice print settings of 發票設定,
// the two margins in twips, the layout family (版式1, 版式2) and whether the
// invoice time is left out. 確定 replaces the stored row and closes; 取消
// closes without saving.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frm發票列印作業_邊界設定 : public QDialog {
public:
    explicit frm發票列印作業_邊界設定(QWidget *parent = nullptr);

    // The stored row into the boxes; an empty margin shows its default.
    void 取得資料();
    // The boxes as the one stored row.
    void 儲存資料();

    QLineEdit *txt上 = nullptr;
    QLineEdit *txt左 = nullptr;
    QRadioButton *opt作業系統[2] = {nullptr, nullptr};
    QCheckBox *chk不印時間 = nullptr;
    QPushButton *scmd確定 = nullptr;
    QPushButton *scmd取消 = nullptr;
};
