#pragma once
// The forms of this folder see key presses before their controls: F8 saves
// and Esc closes from any box. `handler` gets each key pressed while the
// focus is inside `form` (or on the form itself) and returns true when it
// took the key.

#include <functional>

class QWidget;

void InstallFormKeys(QWidget *form, std::function<bool(int key)> handler);
