#pragma once
// The text export window: customers, vendors or employees to a text file
// the user names; its small label closes it and opens the conversion.

#include <QDialog>

#include <array>

#include "admin/export_store.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class frm資料匯出 : public QDialog {
public:
    explicit frm資料匯出(QWidget *parent = nullptr);

    // The chosen path, or empty text when the user cancelled.
    QString ChooseExportFile();
    void ExportMaster();
    void scmd確定_Click();

    // The dialog's result when lbl轉檔 was clicked.
    static constexpr int kOpenConversion = 2;

    QGroupBox *Frame1 = nullptr;
    std::array<QRadioButton *, 3> opt匯出資料{};
    QPushButton *scmd確定 = nullptr;
    QPushButton *scmd離開 = nullptr;
    QLabel *lbl轉檔 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    ExportMasterKind selectedKind() const;
};

// Shows the export window; when it was closed by lbl轉檔, the conversion
// window next.
void ShowExportWindow(QWidget *parent);
