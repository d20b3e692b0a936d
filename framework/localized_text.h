#pragma once
// Bilingual texts hold each language as a segment "{en:...}" or "{de:...}";
// text outside segments belongs to every language.
#include <string>
#include <string_view>

namespace vx1 {

inline constexpr int language_english = 0;
inline constexpr int language_german = 1;

// Picks German for language 1 and English for any other value. Malformed
// segments stay as plain text; never throws except on allocation failure.
std::string get_localized_text(int language, std::string_view text);

} // namespace vx1
