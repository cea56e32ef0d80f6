#pragma once
// The small modal dialog that asks for the number and the date under which
// a document is copied. It shows the caller's proposal with today's date;
// OK pads the date, asks the caller's check and returns the two only when
// the check has no refusal, otherwise it shows the refusal and keeps the
// focus on the box at fault. Each copy dialog states its names, captions
// and where its hand-over values live; the check comes from the caller, as
// only the document's store knows which numbers are in use.

#include <QDialog>
#include <QString>

#include <functional>

class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;

struct CopyDialogLayout {
    QString formName;
    QString caption;
    QString numberBoxName;
    QString dateBoxName;
    QString numberLabelName;
    QString dateLabelName;
    QString numberCaption;
    QString dateCaption;
    QString okName = QStringLiteral("scmd複製");
    QString okCaption;
    QString cancelName = QStringLiteral("scmd取消");
    QString cancelCaption;
    int numberLength = 9;  // Big5 bytes
    int dateLength = 7;
    // A box already holding its full length takes no key but Enter,
    // Backspace, Delete, Insert, Home and End (arrows are dropped too).
    bool fullBoxTakesNoKeys = false;
};

// The refusal of a new number and date, or empty text when they will do.
using CopyCheck = std::function<QString(const QString &number, const QString &date)>;

class CopyDialog : public QDialog {
public:
    // OK: pad the date, check, hand the values over and close.
    void Confirm();
    // Cancel: hand over the cancellation and close.
    void Cancel();

    QFrame *frame() const { return m_frame; }
    QLabel *numberLabel() const { return m_numberLabel; }
    QLabel *dateLabel() const { return m_dateLabel; }
    QLineEdit *numberBox() const { return m_numberBox; }
    QLineEdit *dateBox() const { return m_dateBox; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    CopyDialog(const CopyDialogLayout &layout, CopyCheck check, QWidget *parent);

    // The number the caller proposed.
    virtual QString proposedNumber() const = 0;
    virtual void handOverConfirmed(const QString &number, const QString &date) = 0;
    virtual void handOverCancelled() = 0;

    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void Form_Activate();

    CopyDialogLayout m_layout;
    CopyCheck m_check;
    bool m_firstActivate = true;
    QFrame *m_frame = nullptr;
    QLabel *m_numberLabel = nullptr;
    QLabel *m_dateLabel = nullptr;
    QLineEdit *m_numberBox = nullptr;
    QLineEdit *m_dateBox = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
