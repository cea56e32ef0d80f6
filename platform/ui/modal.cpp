#include "platform/ui/modal.h"

#include <QCoreApplication>

namespace {
ModalHandler g_modal;
}

int showModal(QDialog *dialog)
{
    if (!g_modal)
        return dialog->exec();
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
