#pragma once
// Which characters a box takes from the user.

#include <cstdint>

class QWidget;

// Key codes as a key-press handler sees them: ASCII characters by their
// code, a double-byte character by its Big5 code as a signed 16-bit number.
// Modes: 1 digits; 2 letters, upper-cased; 3 digits and "."; 4 digits, "."
// and "*"; 5 digits, "." and "+"; 6 "Y", "N", ".", "*"; 7 "V", ".", "*".
// Backspace (8) and Enter (13) pass in modes 1 to 7; any other mode lets
// every key pass. A rejected key gives 0.
std::int16_t FilterKey(std::int16_t key, std::int16_t mode);
std::int16_t UpperKey(std::int16_t key);
// The key code of a typed character ('?' for one Big5 cannot hold).
std::int16_t KeyCodeOf(char32_t c);

// Puts FilterKey (or UpperKey) between the keyboard and a box: rejected
// characters are dropped, upper-cased ones typed as capitals. Typed and
// input-method text is filtered; navigation keys and shortcuts are not.
// Text pasted or dropped into a line edit (or an editable combo box) goes
// through the same rule, character by character; the box's validator is
// used for that. Text the form sets itself is left as it is.
void AttachFilterKey(QWidget *box, std::int16_t mode);
void AttachUpperKey(QWidget *box);
