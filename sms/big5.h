// Conversion between automation text (UTF-16) and the gateway's Big5 bytes.
#pragma once

#include <string>
#include <string_view>

namespace quistel {

// Characters Big5 lacks become '?', one per character, as the system's
// code page conversion does; the text ends at its first NUL.
std::string toBig5(std::u16string_view text);

// Undecodable bytes become '?', an unknown pair one '?'. Both ways the
// user-defined areas are the private-use characters the system's code page uses.
std::u16string fromBig5(std::string_view bytes);

}  // namespace quistel
