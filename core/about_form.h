#pragma once
// The about box: the program's version and a fixed warning text.

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

class frm關於系統 : public QDialog {
public:
    explicit frm關於系統(QWidget *parent = nullptr);

    QLabel *Picture1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *lbl版本號碼 = nullptr;
    QLabel *lbl警告 = nullptr;
    QPushButton *cmdOK = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
};
