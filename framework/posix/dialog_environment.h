#pragma once
// The environment a dialog helper (zenity, the save dialog) starts with.
// Such a program reads its text arguments in the character set of the locale
// it sets up from the environment: outside a UTF-8 locale, or where a
// variable names a locale that is not installed (the program then falls back
// to plain ASCII for everything), it refuses every text that is not ASCII,
// and a box naming the preset "Grün" never appears.
#include <string>
#include <vector>

namespace vx1::posix {

// environment ("NAME=value" entries, null-terminated) as the helper gets it:
// unchanged where it already gives an installed UTF-8 character type;
// otherwise without the locale variables that name no installed locale, with
// a caller's LC_ALL that is not UTF-8 turned into LANG (so LC_CTYPE can take
// effect) and with LC_CTYPE set to C.UTF-8. The user's language for
// messages is kept wherever it is installed.
std::vector<std::string> dialog_environment(const char* const* environment);

} // namespace vx1::posix
