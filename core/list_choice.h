#pragma once
// An entry chosen from a drop-down list, as the forms react to one: picked
// in the opened list, or stepped to with the arrow keys or the wheel.
//
// A list that also takes typing chooses nothing when the clerk types an
// entry's text and leaves the box with Tab or Enter: Qt then makes that
// entry current and says it was activated, as if it had been picked.

#include <functional>

class QComboBox;
class QObject;

// Runs `chosen` with the entry's index for every choice from `list`'s
// entries, while `context` lives.
void OnListChoice(QComboBox *list, QObject *context, std::function<void(int)> chosen);
