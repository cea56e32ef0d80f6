#pragma once
// frm發票月份資料: the number tracks in a two-column sheet (發票月份, the
// run's first 發票號碼), saved whole as the new content of 發票月份資料.
// Counted rows past the last row holding data are not saved; a blank cell
// inside the list is saved as empty text. 總筆數 counts the tracks stored.

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

class LineSheet;
class QCloseEvent;
class QLabel;
class QPushButton;
class QShowEvent;
class Sheet;
class Toolbar;

class frm發票月份資料 : public QWidget {
public:
    explicit frm發票月份資料(QWidget *parent = nullptr);

    void LoadInvoiceTracks();
    // True when the tracks were stored.
    bool SaveInvoiceTracks();
    int UsedRowCount() const;

    LineSheet *Lines = nullptr;
    Sheet *fml明細 = nullptr;
    QPushButton *cmd刪除 = nullptr;
    Toolbar *Toolbar1 = nullptr;
    QLabel *StatusBar1[4] = {nullptr, nullptr, nullptr, nullptr};

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool trackEditEnding(int row, int col, QString &text);
    void showCount();
    bool m_firstActivation = true;
    bool m_closeWithoutAsking = false;
    QList<std::pair<QString, QString>> m_stored;  // the tracks as last read or saved
};
