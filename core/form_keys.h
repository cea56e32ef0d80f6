#pragma once
// Keys a form handles before its controls do.

#include <QList>

#include <functional>

class QWidget;

// The control inside `form` that its window gives the keys to; null when
// none. Not the application's focus widget: after a message box closes
// without a window manager no window is active and the application names
// no focus, yet the window still sends the typing to this control.
QWidget *FormFocus(QWidget *form);

// Enter moves the focus on as Tab does, for every control of the form; the
// form sees the key first and the focused control still gets its Enter.
// Controls in `except` keep Enter to themselves.
void InstallEnterAsTab(QWidget *form, const QList<QWidget *> &except = {});
// Enter in this control (or in any control inside it) is left to the
// control's own handling.
void ExcludeFromEnterAsTab(QWidget *control);

// The form sees each key pressed while the focus is inside it (or on the
// form itself, when nothing in it has the focus) before the focused control
// does, while it is shown and enabled: F8 saves, Esc closes from any box.
// `handler` returns true when it acted on the key: the key is then used up,
// since an unaccepted key can come back from the window system after a
// message box the action opened, and the action would run twice.
void InstallFormKeys(QWidget *form, std::function<bool(int key)> handler);
