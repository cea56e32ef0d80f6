#include "platform/ui/modal.h"

#include <QApplication>
#include <QPointer>

namespace {
ModalHandler g_modal;
QPointer<QWidget> g_lastOwner;
}

QWidget *modalOwner()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return g_lastOwner && g_lastOwner->isVisible() ? g_lastOwner.data() : nullptr;
}

void returnActivation(QWidget *owner)
{
    if (!owner || !owner->isVisible())
        return;
    g_lastOwner = owner;
    owner->activateWindow();
}

int showModal(QDialog *dialog)
{
    if (!g_modal) {
        const QPointer<QWidget> owner = modalOwner();
        const int result = dialog->exec();
        returnActivation(owner);
        return result;
    }
    dialog->setModal(true);
    dialog->setResult(QDialog::Rejected);
    dialog->show();
    QCoreApplication::processEvents();
    // A copy: the handler may open nested modal windows or replace itself.
    ModalHandler h = g_modal;
    h(dialog);
    if (dialog->isVisible())
        dialog->reject();
    return dialog->result();
}

ModalHandler setModalHandler(ModalHandler handler)
{
    ModalHandler old = std::move(g_modal);
    g_modal = std::move(handler);
    return old;
}
