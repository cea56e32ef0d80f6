/*
 * Builds a small modal-style dialog from a grey window, an information icon, a version line, a
 * warning text and one button, all in the constructor. The texts go in before the size is taken
 * and the box placed, because the layout fixes the size from its content. Showing the dialog also
 * clears the application's override pointers.
 */
#include "core/about_form.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/form_placement.h"
#include "core/startup.h"
#include "platform/ui/look.h"

frm關於系統::frm關於系統(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm關於系統"));
    setWindowTitle(QStringLiteral("關於本系統"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // 12632256 is &HC0C0C0: red, green and blue are each 192, a light grey.
    pal.setColor(QPalette::Window, vbColor(12632256));
    setPalette(pal);

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    Picture1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Label1 = new QLabel(QStringLiteral("版本:"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    lbl版本號碼 = new QLabel(Frame1);
    lbl版本號碼->setObjectName(QStringLiteral("lbl版本號碼"));
    lbl警告 = new QLabel(Frame1);
    lbl警告->setObjectName(QStringLiteral("lbl警告"));
    lbl警告->setWordWrap(true);
    // A word-wrapping label can be squeezed narrow, so this minimum holds the warning's width.
    lbl警告->setMinimumWidth(320);

    cmdOK = new QPushButton(QStringLiteral("確定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *versionRow = new QHBoxLayout;
    versionRow->addWidget(Label1);
    versionRow->addWidget(lbl版本號碼, 1);
    auto *frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addLayout(versionRow);
    frameLayout->addWidget(lbl警告);

    auto *right = new QVBoxLayout;
    right->addWidget(Frame1);
    right->addWidget(cmdOK, 0, Qt::AlignRight);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Picture1);
    layout->addLayout(right, 1);
    // The dialog stays at the layout's size hint, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Load.
    lbl版本號碼->setText(VersionNumber());
    lbl警告->setText(QStringLiteral(
        "警告：本電腦程式受著作權法及國際公約之保護。\n"
        "未經授權擅自複製或散佈本程式之全部或部分，\n"
        "將導致嚴厲的民事及刑事處分。"));
    // Layouts normally settle only when shown; sizing now gives the box its final size before it
    // is placed.
    adjustSize();
    CenterForm(this);
}

// Override pointers stack and one restore removes just one, hence the loop. It empties the whole
// stack, so a later restore by the opener finds nothing and does nothing.
void frm關於系統::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The main window turns on the wait pointer before it opens the box;
    // the box itself shows the normal one.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}
