#pragma once

#include <functional>

class QWidget;
class Toolbar;

// The toolbar of the settings forms (the company record, the default
// remarks): "離開" (key "exit") and "儲存" (key "save"), whose clicks call
// `exit` and `save`. Named Toolbar1; the caller places it.
Toolbar *AddExitSaveToolbar(QWidget *form, std::function<void()> save, std::function<void()> exit);
