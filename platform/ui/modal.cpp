#include "platform/ui/modal.h"

#include <QApplication>
#include <QPointer>

namespace {
ModalHandler g_modal;
}

int showModal(QDialog *dialog)
{
    if (!g_modal) {
        // Where no window manager hands the focus back (or the dialog had no
        // parent), the keys would go nowhere until the clerk clicks the form.
        const QPointer<QWidget> before = QApplication::activeWindow();
        const int result = dialog->exec();
        if (before && before->isVisible() && !QApplication::activeWindow())
            before->activateWindow();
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
