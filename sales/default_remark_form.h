#pragma once
// The editors of the default remarks: the remark with which new quotations
// start, and the four remark lines every delivery note prints. Both are a
// toolbar with save (F8) and exit (Esc) over the remark boxes: the boxes are
// read from the stored row at the first activation and replace it on save.
// Their effect is the stored row.

#include <QDialog>

#include <array>

class QCloseEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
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

    // The boxes from the store, and the boxes into it; DbError on failure.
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

// The quotation's default remark: one box of several lines.
class frm備註預設值1 : public RemarkDefaultsEditor {
public:
    explicit frm備註預設值1(QWidget *parent = nullptr);

    void ShowDefaultQuoteRemark() { showRemarks(); }
    void SaveDefaultQuoteRemark() { saveRemarks(); }

    QLabel *Label4 = nullptr;
    QPlainTextEdit *txt備註 = nullptr;

protected:
    void readRemarks() override;
    void storeRemarks() override;
    QWidget *firstBox() const override;
};

// The delivery notes' four default remark lines (送貨備註預設). Esc leaves
// at once, without saving.
class frm送貨備註預設 : public RemarkDefaultsEditor {
public:
    explicit frm送貨備註預設(QWidget *parent = nullptr);

    void LoadDeliveryRemarkDefaults() { showRemarks(); }
    void SaveDeliveryRemarkDefaults() { saveRemarks(); }

    QLabel *Label1 = nullptr;
    std::array<QLineEdit *, 4> txt備註{};

protected:
    void readRemarks() override;
    void storeRemarks() override;
    QWidget *firstBox() const override;
};
