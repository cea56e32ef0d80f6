/*
 * Asks whether a delivery note should be split over several invoices, has the invoice store issue
 * them and hands the last number back through the shared values. An attempt ends in one of three
 * ways: numbers returned, an error after which nothing is stored, or a commit whose outcome is
 * unknown and which UnsettledWrite settles later. An immediate and a late success both go through
 * issued(), which sets DialogConfirmed and closes the dialog.
 */
#include "invoices/multi_invoice_dialog.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/control_locks.h"
#include "core/form_boxes.h"
#include "core/form_keys.h"
#include "core/form_placement.h"
#include "core/shared_values.h"
#include "core/store_error.h"
#include "core/unsettled_write.h"
#include "invoices/invoice_store.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"

frm多張發票號碼::frm多張發票號碼(QWidget *parent) : QDialog(parent), m_unsettled(std::make_unique<UnsettledWrite>(this))
{
    setObjectName(QStringLiteral("frm多張發票號碼"));
    setWindowTitle(QStringLiteral("多張發票號碼"));

    auto *outer = new QVBoxLayout(this);
    // Top to bottom: indexes 1, 0 and 3; 2 is a small label without text.
    const struct {
        int index;
        const char *text;
    } lines[] = {{1, "一張電子發票只能列印四筆明細，"}, {0, "此筆銷貨單已經超過四筆明細！"}, {2, ""}, {3, "要由系統自動開立多張發票嗎？"}};
    for (const auto &l : lines) {
        lbl代號[l.index] = new QLabel(QString::fromUtf8(l.text), this);
        lbl代號[l.index]->setObjectName(QStringLiteral("lbl代號%1").arg(l.index));
        // Label 2 is created so that the array holds no null pointer, but it stays hidden and out
        // of the layout.
        if (l.index == 2)
            lbl代號[l.index]->hide();
        else
            outer->addWidget(lbl代號[l.index]);
    }
    txt發票號碼 = new QLineEdit(this);
    txt發票號碼->setObjectName(QStringLiteral("txt發票號碼"));
    txt發票號碼->setMaxLength(10);
    // Shows the first number issued; never typed.
    txt發票號碼->setReadOnly(true);
    SetTabStop(txt發票號碼, false);
    outer->addWidget(txt發票號碼);

    scmd確定 = new QPushButton(QStringLiteral(" 確 定"), this);
    scmd確定->setObjectName(QStringLiteral("scmd確定"));
    scmd取消 = new QPushButton(QStringLiteral(" 離 開     "), this);
    scmd取消->setObjectName(QStringLiteral("scmd取消"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {scmd確定, scmd取消}) {
        // Buttons in a QDialog are auto-default, so Enter could press one of them. With that off,
        // Enter is left to the tab handling installed below.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    connect(scmd確定, &QPushButton::clicked, this, [this] { IssueMultipleInvoices(); });
    connect(scmd取消, &QPushButton::clicked, this, &QDialog::reject);
    // Leaving stays open while an issue is untold (it asks first).
    m_unsettled->letThrough(scmd取消);

    ClearFormControls(this);
    CenterForm(this);
    InstallEnterAsTab(this);
    // Reset at opening, so that true afterwards means this dialog issued; every other way out
    // leaves it false.
    shared().DialogConfirmed = false;
}

// Defined here because the header just declares UnsettledWrite, and the unique_ptr needs the
// complete type to delete it.
frm多張發票號碼::~frm多張發票號碼() = default;

void frm多張發票號碼::IssueMultipleInvoices()
{
    // An issue the line left untold is never made twice.
    if (m_unsettled->refuses())
        return;
    SharedValues &s = shared();
    txt發票號碼->clear();
    QStringList numbers;
    try {
        // Lives inside the try block, so it is gone before any message box opens.
        WaitCursor wait;
        numbers = invoices::IssueInvoicesForNote(s.HandoffNumber, invoices::IssueStampNow());
    } catch (const DbError &e) {
        // The answer may arrive when the dialog no longer exists; the pointer is then null and the
        // callback does nothing.
        QPointer<frm多張發票號碼> self(this);
        // True means the outcome is unknown and the callback will report it. False means an
        // ordinary error, which falls through to the message below.
        if (m_unsettled->begin(e, invoices::kTable, [self](UnsettledWrite::Outcome outcome, const QStringList &keys) {
                if (!self)
                    return;
                switch (outcome) {
                // A late success continues as an immediate one would, with the stored keys as the
                // invoice numbers.
                case UnsettledWrite::Outcome::Stored: self->issued(keys); break;
                case UnsettledWrite::Outcome::NotStored:
                    MsgBox(UnsettledWrite::notSavedText(), vbInformation, QStringLiteral("訊息"));
                    break;
                case UnsettledWrite::Outcome::Untellable:
                    MsgBox(UnsettledWrite::untellableSaveText(), vbExclamation, QStringLiteral("訊息"));
                    break;
                }
            })) {
            m_unsettled->sayLost(UnsettledWrite::lostSaveText(), invoices::kIssueErrorTitle);
            return;
        }
        // Nothing of the issue stays; the user may try again or leave.
        MsgBox(e.text(), ErrorIcon(e, vbCritical), ErrorTitle(e, invoices::kIssueErrorTitle));
        return;
    }
    issued(numbers);
}

void frm多張發票號碼::issued(const QStringList &numbers)
{
    SharedValues &s = shared();
    if (!numbers.isEmpty())
        txt發票號碼->setText(numbers.first());
    MsgBox(QStringLiteral("資料儲存完畢! 系統已開立 %1 張發票!").arg(numbers.size()), vbInformation, QStringLiteral("訊息"));
    // For three invoices the box shows the first number and the caller gets the third. An empty
    // list leaves HandoffText as it was.
    if (!numbers.isEmpty())
        s.HandoffText = numbers.last().trimmed();
    s.DialogConfirmed = true;
    accept();
}

// The leave button, Esc and the window's close box all arrive here, so none of them passes by the
// question.
void frm多張發票號碼::reject()
{
    // Left untold, the issue may be stored: the clerk knows it before leaving.
    if (m_unsettled->pending()) {
        if (MsgBox(UnsettledWrite::closeWhileUntoldQuestion(), vbYesNo | vbQuestion, QStringLiteral("詢問")) != vbYes)
            return;
        m_unsettled->forget();
    }
    QDialog::reject();
}
