#pragma once
// Pickers and dialogs open modally through showModal, so a test can answer
// them (choose a row, press OK) without racing a real event loop.

#include <QDialog>
#include <QPointer>
#include <functional>

// Shows the dialog modally and returns its result (QDialog::Accepted or
// Rejected). With a handler installed the dialog is shown, pending events run
// once, the handler acts on it, and a dialog the handler left open is
// rejected.
int showModal(QDialog *dialog);

using ModalHandler = std::function<void(QDialog *dialog)>;
ModalHandler setModalHandler(ModalHandler handler);

// The window a message box or dialog the program opens now is shown over:
// the one of the innermost ModalOwnerScope (or a modal window opened over
// it since); else the active one, or while none is (the window system has
// not yet given the activation back after the last one closed) the one the
// last was shown over, when still shown.
QWidget *modalOwner();

// While one lives, what the program shows is shown over `form`'s window,
// whichever window is active: a form's code runs before the window system
// has made the form, just shown, the active window.
class ModalOwnerScope {
public:
    explicit ModalOwnerScope(QWidget *form);
    ~ModalOwnerScope();
    ModalOwnerScope(const ModalOwnerScope &) = delete;
    ModalOwnerScope &operator=(const ModalOwnerScope &) = delete;

private:
    QPointer<QWidget> m_outer;
};
// After a message box or dialog shown over `owner` closed: the activation
// goes back to `owner`, so the keys go to the window the clerk was working
// in, not to one that happens to lie under the pointer (no window manager)
// or that the window manager chose.
void returnActivation(QWidget *owner);
