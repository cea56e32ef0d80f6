/*
 * Asks for a number and a date, with captions, object names and lengths taken from the layout it
 * is given. The first showing fills in a proposed number and today's date. Confirm pads and trims
 * the entries and runs the check; a refusal keeps the dialog open, otherwise the values are handed
 * over and the dialog accepts. Cancel hands over the cancellation and rejects.
 */
#include "core/copy_dialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/big5_byte_limits.h"
#include "core/box_selection.h"
#include "core/form_boxes.h"
#include "core/form_keys.h"
#include "core/form_placement.h"
#include "core/key_filters.h"
#include "core/roc_dates.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"

namespace {

// A twip is 1/1440 inch, so 1800 twips are 1.25 inches.
constexpr int kNumberBoxTwips = 1800;
constexpr int kDateBoxTwips = 1800;

// Names the keys that still work in a full box because they add no text. Whatever is not listed
// gives false, the arrow keys included.
bool passesFullBox(const QKeyEvent *k)
{
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_Home:
    case Qt::Key_End:
    // Focus moves and Esc never reach a box's own key handling.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

} // namespace

CopyDialog::CopyDialog(const CopyDialogLayout &layout, CopyCheck check, QWidget *parent)
    : QDialog(parent), m_layout(layout), m_check(std::move(check))
{
    setObjectName(layout.formName);
    setWindowTitle(layout.caption);

    auto *outer = new QHBoxLayout(this);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_frame->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(m_frame);
    m_numberLabel = new QLabel(layout.numberCaption, m_frame);
    m_numberLabel->setObjectName(layout.numberLabelName);
    m_numberBox = new QLineEdit(m_frame);
    m_numberBox->setObjectName(layout.numberBoxName);
    m_numberBox->setFixedWidth(twipsToPixels(kNumberBoxTwips));
    m_dateLabel = new QLabel(layout.dateCaption, m_frame);
    m_dateLabel->setObjectName(layout.dateLabelName);
    m_dateBox = new QLineEdit(m_frame);
    m_dateBox->setObjectName(layout.dateBoxName);
    m_dateBox->setFixedWidth(twipsToPixels(kDateBoxTwips));
    grid->addWidget(m_numberLabel, 0, 0, Qt::AlignRight);
    grid->addWidget(m_numberBox, 0, 1);
    grid->addWidget(m_dateLabel, 1, 0, Qt::AlignRight);
    grid->addWidget(m_dateBox, 1, 1);
    outer->addWidget(m_frame);

    auto *buttons = new QVBoxLayout;
    m_ok = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), layout.okCaption, this);
    m_ok->setObjectName(layout.okName);
    m_cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), layout.cancelCaption, this);
    m_cancel->setObjectName(layout.cancelName);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    outer->addLayout(buttons);
    setTabOrder(m_numberBox, m_dateBox);
    setTabOrder(m_dateBox, m_ok);
    setTabOrder(m_ok, m_cancel);

    // Enter moves on; it never presses a button by itself.
    for (QPushButton *b : {m_ok, m_cancel}) {
        // Push buttons inside a QDialog are auto-default from the start, so Enter in a line box
        // would press one unless this is switched off.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(m_ok, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Cancel(); });

    m_numberBox->setMaxLength(layout.numberLength);
    m_dateBox->setMaxLength(layout.dateLength);
    // setMaxLength counts characters, this counts bytes. With a length of 8, eight Chinese
    // characters pass the first but take 16 bytes, so typing them is cut to four. The empty
    // message makes the cut silent.
    LimitBig5Bytes(m_numberBox, layout.numberLength, QString());
    LimitBig5Bytes(m_dateBox, layout.dateLength, QString());
    AttachUpperKey(m_numberBox);
    AttachFilterKey(m_dateBox, 1);
    SelectAllOnFocus(m_numberBox);
    SelectAllOnFocus(m_dateBox);
    connect(m_dateBox, &QLineEdit::editingFinished, m_dateBox, [this] { PadRocDate(m_dateBox); });
    if (layout.fullBoxTakesNoKeys) {
        m_numberBox->installEventFilter(this);
        m_dateBox->installEventFilter(this);
    }

    // Form Load.
    ClearFormControls(this);
    // Makes the first showEvent fill the boxes; showing the dialog again keeps what they hold.
    m_firstActivate = true;
    CenterForm(this);
    InstallEnterAsTab(this);
}

void CopyDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_firstActivate)
        Form_Activate();
}

void CopyDialog::Form_Activate()
{
    setEnabled(false);
    m_firstActivate = false;
    m_numberBox->setText(proposedNumber());
    m_dateBox->setText(TodayRoc());
    // A disabled box cannot take the focus, so the dialog is enabled again before setFocus.
    setEnabled(true);
    m_numberBox->setFocus();
    // If the box already has the focus, setFocus sends no focus event and nothing would be
    // selected, hence the explicit call.
    SelectAllText(m_numberBox);
}

void CopyDialog::keyPressEvent(QKeyEvent *e)
{
    // Esc does not close these dialogs; cancel or the close box do.
    if (e->key() == Qt::Key_Escape) {
        // QDialog's own handler would reject the dialog on Esc. Accepting the event also keeps it
        // from travelling on to a parent.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Installed on the boxes only when the layout sets fullBoxTakesNoKeys. The whole text is measured
// in Big5 bytes, selected or not: at a limit of 8, eight letters or four Chinese characters make
// the box full, and the next character key is swallowed before the box sees it.
bool CopyDialog::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && (watched == m_numberBox || watched == m_dateBox)) {
        auto *box = static_cast<QLineEdit *>(watched);
        const int limit = box == m_numberBox ? m_layout.numberLength : m_layout.dateLength;
        if (!passesFullBox(static_cast<QKeyEvent *>(e)) && vb::Big5Len(box->text()) >= limit)
            return true;
    }
    return QDialog::eventFilter(watched, e);
}

void CopyDialog::Confirm()
{
    // Pads again, since the button may be triggered while the date box still has the focus and
    // editingFinished has not come.
    PadRocDate(m_dateBox);
    const QString number = vb::Trim(m_numberBox->text());
    const QString date = vb::Trim(m_dateBox->text());

    // Checked here so that the caller never receives an empty key, an
    // impossible date or a number already in use.
    QString refusal;
    int style = vbExclamation;
    try {
        if (m_check)
            refusal = m_check(number, date);
    } catch (const DbError &e) {
        // A database error during the check is treated as a refusal with a graver icon, so the
        // dialog stays open and the user can try again.
        refusal = e.text();
        style = vbCritical;
    }
    if (!refusal.isEmpty()) {
        MsgBox(refusal, style, QStringLiteral("錯誤"));
        // The check returns only a text, so the box to go back to is worked out here. A good
        // number with an empty date leads to the date box. Both wrong, or neither, as when the
        // check refuses a well-formed number, leads to the number box.
        const bool numberWrong = number.isEmpty() || vb::Big5Len(number) > m_layout.numberLength;
        const bool dateWrong = date.isEmpty() || CheckRocDate(date) != 0;
        QLineEdit *atFault = !numberWrong && dateWrong ? m_dateBox : m_numberBox;
        atFault->setFocus();
        SelectAllText(atFault);
        return;
    }
    // The values are handed over before accept() ends the dialog, so they are in place when the
    // opener carries on.
    handOverConfirmed(number, date);
    accept();
}

void CopyDialog::Cancel()
{
    handOverCancelled();
    reject();
}
