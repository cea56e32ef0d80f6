// The delivery form's invoice button with its invoice-number poll, and the
// print panel's half-sheet paper setting.
#include "core/half_sheet_form.h"
#include "sales/delivery_form.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include "core/key_filters.h"
#include "core/line_sheet.h"
#include "core/main_form.h"
#include "core/permissions.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "platform/db/look.h"
#include "platform/ui/look.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"
#include "sales/delivery_invoice_store.h"
#include "sales/delivery_store.h"

namespace {

// A paper invoice holds four lines.
constexpr int kLinesPerInvoice = 4;
constexpr int kPollIntervalMs = 1000;
// After looks that did not come back (a line down, a server stalled), the
// poll looks less often, at most this seldom.
constexpr int kPollSlowestMs = 8000;
// A look's answer is looked for again this soon after it was asked.
constexpr int kAnswerLookedAtMs = 100;

const QString kNotYetMessage = QStringLiteral("此功能尚未提供!");

}  // namespace

void frm送貨作業系統::buildInvoiceParts()
{
    scmd發票 = new QPushButton(QStringLiteral("發票"), pic基本資料);
    scmd發票->setObjectName(QStringLiteral("scmd發票"));
    scmd發票->setAutoDefault(false);
    // Beside the invoice number it fills, in the number's own place.
    placeInBoxRow(txt發票號碼, {txt發票號碼, scmd發票}, txt發票號碼);
    connect(scmd發票, &QPushButton::clicked, this, [this] { OpenInvoicePrinting(); });

    m_invoiceLook = std::make_unique<db::Look>();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kPollIntervalMs);
    connect(Timer1, &QTimer::timeout, this, [this] { InvoicePollTick(); });
    m_invoiceLookFollow = new QTimer(this);
    m_invoiceLookFollow->setSingleShot(true);
    m_invoiceLookFollow->setInterval(kAnswerLookedAtMs);
    connect(m_invoiceLookFollow, &QTimer::timeout, this, [this] {
        if (!Timer1->isActive() || recordPanelMode() == kModeNew)
            return;
        // A first look opens its own connection, which can take longer than a
        // moment: looked at again until it answers or fails.
        if (!takeInvoiceLook() && m_invoiceLook->asking())
            m_invoiceLookFollow->start();
    });
    AttachUpperKey(txt發票號碼);
    // A number that differs from the box's, brought by a tick or typed, ends the poll.
    connect(txt發票號碼, &QLineEdit::textChanged, this, [this] { StopInvoicePoll(); });

    scmd邊界設定 = new QPushButton(QStringLiteral("設　　定"), pic列印);
    scmd邊界設定->setObjectName(QStringLiteral("scmd邊界設定"));
    scmd邊界設定->setAutoDefault(false);
    printButtons()->insertWidget(0, scmd邊界設定);
    connect(scmd邊界設定, &QPushButton::clicked, this, [this] { OpenHalfSheetSetting(); });
    // Note numbers are short: the range boxes need not take the whole row.
    for (QLineEdit *b : txt列印範圍)
        b->setMaximumWidth(twipsToPixels(2000));
    if (auto *range = qobject_cast<QGridLayout *>(fra條件設定->layout()))
        range->setColumnStretch(range->columnCount(), 1);
}

void frm送貨作業系統::setInvoiceButton(bool enabled)
{
    scmd發票->setEnabled(enabled);
    StopInvoicePoll();
}

void frm送貨作業系統::StopInvoicePoll()
{
    Timer1->stop();
    if (m_invoiceLookFollow)
        m_invoiceLookFollow->stop();
    Timer1->setInterval(kPollIntervalMs);
    // A look still on its way is let go with its connection.
    m_invoiceLook = std::make_unique<db::Look>();
}

void frm送貨作業系統::OpenInvoicePrinting()
{
    if (!CheckFunctionGranted(grp電子發票, 1))
        return;
    // The note is shown again as stored: changes not yet saved are asked
    // about first, not lost without a word (Mend 34).
    QString note = shownKey().isEmpty() ? CurrentCode() : shownKey();
    if (!LeaveRecordFirst(&note))
        return;
    // Handed over only as read now: a read refused on its way (said) opens
    // nothing on a note it did not read.
    if (!ShowForEdit(note))
        return;

    SharedValues &s = shared();
    try {
        if (lineSheet()->LineCount > kLinesPerInvoice && !deliveries::hasValidInvoice(shownKey())) {
            s.HandoffNumber = shownKey();
            openMultiInvoiceDialog();
            if (!s.DialogConfirmed)
                return;
            // The dialog has stored the number on the note already.
            showStoredInvoiceNumber(s.HandoffText.trimmed());
        }
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("錯誤"));
        return;
    }
    s.InvoiceDeliveryNo = txt送貨單號->text().trimmed();
    s.InvoiceHandoffNo = txt發票號碼->text().trimmed();
    // Before invoice printing opens, so that its number shows here as soon
    // as it is stored.
    Timer1->start();
    openInvoicePrintingForm();
}

void frm送貨作業系統::InvoicePollTick()
{
    // A new note is being started (its boxes are cleared with events let
    // through): the shown note's number must not land in it, whichever
    // panel is in front.
    if (recordPanelMode() == kModeNew) {
        StopInvoicePoll();
        return;
    }
    if (shownKey().isEmpty())
        return;
    // The clerk did not ask for this look: it is sent without waiting, on a
    // connection of its own, and its answer taken as soon as it is there.
    if (takeInvoiceLook() || m_invoiceLook->asking())
        return;
    m_lookedAt = shownKey();
    m_invoiceLook->ask(deliveries::storedInvoiceNumberStatement(m_lookedAt));
    // Read at once (a file), or looked at again in a moment.
    if (!takeInvoiceLook() && m_invoiceLook->asking())
        m_invoiceLookFollow->start();
}

bool frm送貨作業系統::takeInvoiceLook()
{
    RowArray rows;
    switch (m_invoiceLook->take(&rows)) {
    case db::LookState::Asked:
    case db::LookState::Idle: return false;
    case db::LookState::Failed:
    case db::LookState::Refused:
        // The line down, the server stalled or behind another's lock (its
        // session ends that wait itself): asked less often meanwhile.
        Timer1->setInterval(std::min(Timer1->interval() * 2, kPollSlowestMs));
        return false;
    case db::LookState::Answered: break;
    }
    Timer1->setInterval(kPollIntervalMs);
    if (m_lookedAt != shownKey() || rows.rowCount() != 1)
        return false;
    const QString stored = TrimmedValueText(rows(0, 0));
    if (m_shownInvoiceNumber && stored == *m_shownInvoiceNumber) {
        // The poll waits for what invoice printing writes: a note that has
        // its number, with invoice printing closed (this look came after),
        // has nothing more coming.
        if (!stored.isEmpty() && !invoicePrintingOpen())
            StopInvoicePoll();
        return false;
    }
    // The box changes with it, which ends the poll.
    showStoredInvoiceNumber(stored);
    return true;
}

bool frm送貨作業系統::invoicePrintingOpen() const
{
    const QWidget *open = existingWorkForm(QStringLiteral("frm發票列印作業"));
    return open && open->isVisible();
}

void frm送貨作業系統::showStoredInvoiceNumber(const QString &number)
{
    // What is stored now: the note is no more changed than before, and its
    // save keeps that number unless the clerk types another.
    putStoredValue(deliveries::kShownInvoiceNumber, number, [this, number] { m_shownInvoiceNumber = number; });
    putStoredValue(QStringLiteral("發票號碼"), number, txt發票號碼);
}

void frm送貨作業系統::openMultiInvoiceDialog()
{
    // The dialog clears the answer when it opens.
    shared().DialogConfirmed = false;
    // Opened by name, as invoice printing is.
    const QString formName = QStringLiteral("frm多張發票號碼");
    auto *dialog = isWorkFormRegistered(formName) ? qobject_cast<QDialog *>(workFormInstance(formName)) : nullptr;
    if (!dialog) {
        MsgBox(kNotYetMessage, vbInformation, QStringLiteral("訊息"));
        return;
    }
    showModal(dialog);
}

void frm送貨作業系統::openInvoicePrintingForm()
{
    // Opened by name: invoices build on this folder, not the other way.
    const QString formName = QStringLiteral("frm發票列印作業");
    if (!isWorkFormRegistered(formName)) {
        MsgBox(kNotYetMessage, vbInformation, QStringLiteral("訊息"));
        return;
    }
    // One open from the main window cannot be shown modally; the hand-over
    // waits for its next opening.
    if (QWidget *open = existingWorkForm(formName); open && open->isVisible()) {
        MsgBox(QStringLiteral("發票列印作業已開啟，請先關閉再執行此功能！"), vbCritical, QStringLiteral("錯誤"));
        return;
    }
    QWidget *f = workFormInstance(formName);
    if (!f)
        return;
    f->setWindowModality(Qt::ApplicationModal);
    f->show();
}

void frm送貨作業系統::OpenHalfSheetSetting()
{
    frm邊界設定 dialog(this);
    showModal(&dialog);
}

void frm送貨作業系統::closeEvent(QCloseEvent *event)
{
    DocumentForm::closeEvent(event);
    if (event->isAccepted())
        StopInvoicePoll();
}
