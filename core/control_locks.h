#pragma once
// Whether the user may change a control, whether Tab stops at it and its
// background; the read-only, editable and highlighted looks made of them.

#include <cstdint>

class QWidget;

// Locked: the user cannot change the content, but the box still takes the
// focus and its text can be selected. Widgets without such a state ignore it.
void SetLocked(QWidget *control, bool locked);
bool IsLocked(const QWidget *control);
// Whether Tab stops at the control (a control off the tab order can still be
// clicked into).
void SetTabStop(QWidget *control, bool stop);
bool IsTabStop(const QWidget *control);
// Background as &HBBGGRR or a system colour (&H80000005).
void SetBackColor(QWidget *control, std::uint32_t colour);

void LockControl(QWidget *control);
void EnableControl(QWidget *control);
void SetReadOnlyLook(QWidget *control);
void SetEditableLook(QWidget *control);
void SetHighlightLook(QWidget *control);
