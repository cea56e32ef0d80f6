#pragma once
// 合版: the ganged items of one work order, edited in a line sheet with
// their quantity and amount totals and the choice 轉工單 (the quantity total
// becomes the order's quantity). The dialog reads and saves the items
// itself, apart from the order's own save; the work-order screen hands the
// order over and takes the results back through shared values:
//   before: HandoffKey (the order's number), GangOrderPrice (the order's unit
//           price, given to an edited line without a price);
//   after:  GangItemCount (lines of the last load or save, as text),
//           HandoffKind "1" and GangTotalQuantity when a save of this
//           opening chose 轉工單, else "0" and 0.

#include <QDialog>
#include <QString>

#include "platform/db/rowarray.h"

class LineSheet;
class QCheckBox;
class QLabel;
class QPushButton;
class QShowEvent;
class QStatusBar;
class Sheet;
class Toolbar;

class frm訂單合版 : public QDialog {
public:
    explicit frm訂單合版(QWidget *parent = nullptr);

    // 0 on success, 9 after a failure was shown.
    int LoadGangItems();
    int SaveGangItems();
    // The two totals from lines 1..GangRowsUsed.
    void SumGangItems();
    int GangRowsUsed() const;
    // A save of this opening stored the items (and the order's 種).
    bool Saved = false;

    QLabel *lbl訂單單號 = nullptr;
    QLabel *lbl數量合計 = nullptr;
    QLabel *lbl合計 = nullptr;
    QCheckBox *schk轉工單 = nullptr;
    QPushButton *cmd刪除 = nullptr;
    QPushButton *cmd輔助 = nullptr;
    Toolbar *Toolbar1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    LineSheet *Lines = nullptr;
    Sheet *fml明細 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool productEditEnding(int row, int col, QString &text);
    void fillRowFromProduct(int row);
    void LookUpGangProduct(const QString &text);
    int LoadGangUnitPhrases();

    bool m_firstActivation = true;
    RowArray GangUnitRows;
};

// What the work-order screen gets back from the dialog.
struct GangHandBack {
    bool replaceQuantity = false;  // HandoffKind "1": the quantity total becomes the order's quantity
    double quantity = 0;           // GangTotalQuantity
    QString itemCount;             // GangItemCount
    bool saved = false;            // the order's 種 is stored as itemCount
};

// The 合版 button's work around the dialog: the hand-over values set
// (HandoffKey, GangTotalQuantity 0, HandoffKind "0", GangOrderPrice), the
// dialog shown modally, the values it leaves read back.
GangHandBack RunGangDialog(const QString &orderNo, double orderPrice, QWidget *parent = nullptr);
