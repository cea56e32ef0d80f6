#pragma once
// Pickers and dialogs open modally through showModal, so a test can answer
// them (choose a row, press OK) without racing a real event loop.

#include <QDialog>
#include <functional>

// Shows the dialog modally and returns its result (QDialog::Accepted or
// Rejected). With a handler installed the dialog is shown, pending events run
// once, the handler acts on it, and a dialog the handler left open is
// rejected.
int showModal(QDialog *dialog);

using ModalHandler = std::function<void(QDialog *dialog)>;
ModalHandler setModalHandler(ModalHandler handler);
