#pragma once
// The two copy dialogs: frm複製資料, with which the quotation form copies
// the quotation on screen, and frm複製報價單, with which the work-order
// form copies the order on screen. Both show the caller's proposed number
// and today's date and hand the answer back through the shared values.
//
// frm複製資料: the caller sets CopyDataKind "報價", HandoffNumber (the
// proposal) and CopyDataConfirmed false; on OK HandoffNumber and
// CopyDataDate hold the checked number and date and CopyDataConfirmed is
// true. The check is quotes::copyRefusal.
//
// frm複製報價單: the caller sets HandoffKind "訂單", CopyNewNumber (the
// proposal) and CopyConfirmed false and gives its store's check; on OK
// CopyNewNumber and CopyNewDate hold the checked values and CopyConfirmed
// is true.
//
// Cancel sets the confirmation false; the close box changes nothing. Either
// way the number stays as proposed.

#include <array>

#include "core/copy_dialog.h"

class frm複製資料 : public CopyDialog {
public:
    explicit frm複製資料(QWidget *parent = nullptr);
    // With another check than the quotation store's.
    frm複製資料(CopyCheck check, QWidget *parent);

    QFrame *Frame1 = nullptr;
    QLabel *lbl代號 = nullptr;
    QLineEdit *txt代號 = nullptr;
    QLabel *lbl日期 = nullptr;
    QLineEdit *txt日期 = nullptr;
    QPushButton *scmd複製 = nullptr;
    QPushButton *scmd取消 = nullptr;

protected:
    QString proposedNumber() const override;
    void handOverConfirmed(const QString &number, const QString &date) override;
    void handOverCancelled() override;
};

class frm複製報價單 : public CopyDialog {
public:
    explicit frm複製報價單(CopyCheck check, QWidget *parent = nullptr);

    QFrame *Frame1 = nullptr;
    std::array<QLabel *, 4> Label1{};  // items 1 (number) and 3 (date)
    QLineEdit *txt報價單號 = nullptr;
    QLineEdit *txt報價日期 = nullptr;
    QPushButton *scmd複製 = nullptr;
    QPushButton *scmd取消 = nullptr;

protected:
    QString proposedNumber() const override;
    void handOverConfirmed(const QString &number, const QString &date) override;
    void handOverCancelled() override;
};
