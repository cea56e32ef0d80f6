#pragma once
// The half-sheet paper setting 邊界設定: the paper on which the half-sheet
// documents (delivery notes, billing statements, purchase orders) are
// printed, chosen in the printer set-up dialog and stored at once in the
// table 邊界設定. 確定 stores the current code again; 取消 and Esc leave
// without saving.

#include <QDialog>

class QLabel;
class QPushButton;

class frm邊界設定 : public QDialog {
public:
    explicit frm邊界設定(QWidget *parent = nullptr);

    // HalfSheetPaperSize from the table; with no row it keeps its value.
    void 取得資料();
    // The table's row replaced by one holding HalfSheetPaperSize.
    void 儲存資料();

    QLabel *Label1 = nullptr;
    QLabel *Image1 = nullptr;
    QPushButton *scmd設定半張紙 = nullptr;
    QPushButton *scmd確定 = nullptr;
    QPushButton *scmd取消 = nullptr;

private:
    void ChoosePaper();
};
