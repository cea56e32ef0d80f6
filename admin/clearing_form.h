#pragma once
// The data clearing window: the mode (everything, or everything but the
// phrase, subject and bank lists), a question, then the clearing.

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;
class QRadioButton;

class frm資料庫資料清除 : public QDialog {
public:
    explicit frm資料庫資料清除(QWidget *parent = nullptr);

    void ClearDatabaseData();
    void cmd清除資料_Click();

    QLabel *Label1 = nullptr;
    std::array<QRadioButton *, 2> opt選擇{};
    QLabel *lbl = nullptr;
    QPushButton *cmd清除資料 = nullptr;
    QPushButton *cmd離開 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
};

void ShowClearingWindow(QWidget *parent);
