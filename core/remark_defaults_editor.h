#pragma once
// The editor of a default remark kept in a one-row table (the quotations'
// remark, the delivery notes' and the purchase orders' remark lines): a
// toolbar with save (F8) and exit (Esc) over the remark boxes. The boxes are
// read from the stored row at the first activation and replace it on save;
// their effect is the stored row. Each editor supplies its boxes, its
// reading and its storing.

#include <QDialog>
#include <QString>

class QCloseEvent;
class QFont;
class QLabel;
class QLineEdit;
class QShowEvent;
class QStatusBar;
class Toolbar;

class RemarkDefaultsEditor : public QDialog {
public:
    QWidget *pic基本資料 = nullptr;
    Toolbar *Toolbar1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

protected:
    // `leaveQuestion`: asked before Esc or the close box leave; empty: they
    // leave at once. `loadErrorTitle`: the title of a failed read.
    RemarkDefaultsEditor(const QString &name, const QString &caption, const QString &leaveQuestion,
                         const QString &loadErrorTitle, QWidget *parent);
    // Called by the editor's constructor once its boxes are in pic基本資料.
    void finishForm();
    // Remark lines in pic基本資料: the caption "備　　註:" (named
    // `captionName`) beside `count` boxes txt備註1.. of `maxLength`
    // characters, one a row, at least `widthTwips` wide, in `font` when given.
    QLabel *addRemarkLines(const QString &captionName, QLineEdit **boxes, int count, int maxLength, int widthTwips,
                           const QFont *font = nullptr);

    // The boxes from the store, and the boxes into it; DbError on failure.
    // The store compares the remarks it holds with those last read or
    // stored here, and refuses (RecordOvertaken) when another workstation
    // changed them: they are then shown as stored.
    virtual void readRemarks() = 0;
    virtual void storeRemarks() = 0;
    virtual QWidget *firstBox() const = 0;

    // Empties the boxes and fills them from the store; a failure is shown.
    void showRemarks();
    // Stores the boxes and says so; a failure is shown and nothing changes.
    void saveRemarks();

    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void Form_Activate();
    bool FormKey(int key);
    // Closes without the leave question.
    void closeWithoutAsking();

    QString m_leaveQuestion;
    QString m_loadErrorTitle;
    bool m_firstActivate = true;
    bool m_closeWithoutAsking = false;
};
