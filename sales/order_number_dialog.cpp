/*
 * Builds a small modal dialog around one text value and copies it back to the caller's line edit
 * on confirmation. The constructor fills the entry from that line edit; the OK button and the
 * Enter key both lead to Ok, while Cancel only rejects. EditCustomerOrderNumber keeps the dialog
 * on the stack, so the result lives on only in the caller's box.
 */
#include "sales/order_number_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/box_selection.h"
#include "core/form_boxes.h"
#include "core/form_keys.h"
#include "core/form_placement.h"
#include "core/key_filters.h"
#include "core/vb.h"
#include "platform/ui/modal.h"

frm客戶單號::frm客戶單號(QLineEdit *screenBox, QWidget *parent) : QDialog(parent), m_screenBox(screenBox)
{
    setObjectName(QStringLiteral("frm客戶單號"));
    setWindowTitle(QStringLiteral("客戶單號"));
    auto *outer = new QVBoxLayout(this);
    auto *line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("客戶單號:"), this));
    txt客戶單號 = new QLineEdit(this);
    txt客戶單號->setObjectName(QStringLiteral("txt客戶單號"));
    // A customer's order number is short; 30 characters is ample.
    txt客戶單號->setMaxLength(30);
    AttachUpperKey(txt客戶單號);
    SelectAllOnFocus(txt客戶單號);
    ExcludeFromEnterAsTab(txt客戶單號);
    line->addWidget(txt客戶單號, 1);
    outer->addLayout(line);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    scmd確定 = new QPushButton(QStringLiteral("確定"), this);
    scmd確定->setObjectName(QStringLiteral("scmd確定"));
    scmd取消 = new QPushButton(QStringLiteral("取消"), this);
    scmd取消->setObjectName(QStringLiteral("scmd取消"));
    // QDialog lets Enter click an auto-default button; with that off, Enter in the box acts
    // through returnPressed alone.
    for (QPushButton *b : {scmd確定, scmd取消}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    connect(scmd確定, &QPushButton::clicked, this, [this] { Ok(); });
    connect(scmd取消, &QPushButton::clicked, this, [this] { reject(); });
    connect(txt客戶單號, &QLineEdit::returnPressed, this, [this] { Ok(); });
    InstallEnterAsTab(this, {txt客戶單號});

    // Clearing has to come before the setText below, or it would wipe the number just filled in.
    ClearFormControls(this);
    CenterForm(this);
    txt客戶單號->setText(m_screenBox ? m_screenBox->text() : QString());
}

void frm客戶單號::Ok()
{
    // A null box is tolerated: the entry starts empty and OK just closes.
    if (m_screenBox)
        m_screenBox->setText(vb::Trim(txt客戶單號->text()));
    accept();
}

void EditCustomerOrderNumber(QLineEdit *screenBox, QWidget *parent)
{
    frm客戶單號 dialog(screenBox, parent);
    showModal(&dialog);
}
