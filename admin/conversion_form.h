#pragma once
// The conversion window: the older database file's path, the start, and
// the progress of the tables; the window closes after the conversion's
// closing message.

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

class frm資料轉檔 : public QDialog {
public:
    explicit frm資料轉檔(QWidget *parent = nullptr);

    // Shows what the chosen file holds of the database's tables and asks
    // (default No); a file holding none of them is refused.
    bool ConfirmSource();
    void ConvertOldDatabase();
    void cmd開啟舊資料庫檔案_Click();
    void scmd開始_Click();
    // The progress as it stands before a conversion: the bars at their start.
    void clearProgress();

    QWidget *Picture1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *txt舊資料庫路徑 = nullptr;
    QPushButton *cmd開啟舊資料庫檔案 = nullptr;
    QPushButton *scmd開始 = nullptr;
    QPushButton *scmd離開 = nullptr;
    QLabel *lbl總進度 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    // Status-bar panels 1 to 3: the warning, the table, the row progress.
    QLabel *panel[3] = {nullptr, nullptr, nullptr};
};

void ShowConversionWindow(QWidget *parent);
