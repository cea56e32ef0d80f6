#pragma once
// The history deletion window: the cut-off month, two questions, then the
// deletion and its record on the company row and the maintenance window.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

class frm歷史資料刪除 : public QDialog {
public:
    explicit frm歷史資料刪除(QWidget *parent = nullptr);

    // The deletion run for the month as typed; reports its own outcome.
    void DeleteHistory(const QString &yearMonth);
    void scmd開始_Click();

    QLabel *Label1[3] = {nullptr, nullptr, nullptr};
    QLineEdit *txt年月 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Image1 = nullptr;
    QPushButton *scmd開始 = nullptr;
    QPushButton *scmd離開 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *panel1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
};

void ShowHistoryWindow(QWidget *parent);
