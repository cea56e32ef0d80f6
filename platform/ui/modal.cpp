/*
 * Picks the window a dialog belongs over, runs the dialog, and gives activation back afterwards.
 * An installed handler replaces exec, so a dialog can be answered without a user.
 */
#include "platform/ui/modal.h"

#include <QApplication>
#include <QPointer>

namespace {
ModalHandler g_modal;
QPointer<QWidget> g_lastOwner;
QPointer<QWidget> g_scopeOwner;
}

ModalOwnerScope::ModalOwnerScope(QWidget *form) : m_outer(g_scopeOwner)
{
    // A null form leaves the outer scope's owner in force.
    if (form)
        g_scopeOwner = form;
}

ModalOwnerScope::~ModalOwnerScope() { g_scopeOwner = m_outer; }

QWidget *modalOwner()
{
    if (g_scopeOwner && g_scopeOwner->isVisible()) {
        // A modal window already open blocks the form, so it becomes the owner instead.
        QWidget *modal = QApplication::activeModalWidget();
        return modal ? modal : g_scopeOwner->window();
    }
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
        // Taken before exec, while the owner can still be found; the guarded pointer turns null if
        // that window is destroyed meanwhile.
        const QPointer<QWidget> owner = modalOwner();
        const int result = dialog->exec();
        returnActivation(owner);
        return result;
    }
    dialog->setModal(true);
    // A handler that merely hides the dialog thus leaves it rejected.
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
