#pragma once
// The editor of the default remark with which new quotations start: reads
// the stored remark at its first activation and replaces it on save (F8).
// Opened modally from the quotation form's second toolbar; its effect is
// the stored row.

#include <QDialog>

class QCloseEvent;
class QLabel;
class QPlainTextEdit;
class QShowEvent;
class QStatusBar;
class Toolbar;

class frm備註預設值1 : public QDialog {
public:
    explicit frm備註預設值1(QWidget *parent = nullptr);

    void ShowDefaultQuoteRemark();
    void SaveDefaultQuoteRemark();

    QWidget *pic基本資料 = nullptr;
    QLabel *Label4 = nullptr;
    QPlainTextEdit *txt備註 = nullptr;
    Toolbar *Toolbar1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void Form_Activate();
    bool FormKey(int key);
    // Closes without the leave question.
    void closeWithoutAsking();

    bool m_firstActivate = true;
    bool m_closeWithoutAsking = false;
};
