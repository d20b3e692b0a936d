#pragma once
// How long a path the file calls of every host open, in the units of the
// platform's own paths (UTF-16 on Windows, bytes elsewhere), terminator not
// counted. A name the user chooses is refused up front when its path would
// pass this, rather than saved where another host cannot reach it.
#include <cstddef>

namespace vx1::files {

#ifdef _WIN32
// MAX_PATH less its terminator: Windows refuses longer paths to a host that
// is not long-path aware, and most are not. The "\\?\" form would get round
// it for our own calls only, and leave files that Explorer and the user's
// other programs cannot open, move or delete.
inline constexpr std::size_t longest_path = 259;
#else
// PATH_MAX less its terminator.
inline constexpr std::size_t longest_path = 4095;
#endif

// A whole-or-nothing write names its temporary file "." + the target's name
// + "." + this many letters (cut to fit the file name limit), so its path is
// at most temporary_path_growth units longer than the target's.
inline constexpr std::size_t temporary_suffix_length = 8;
inline constexpr std::size_t temporary_path_growth = temporary_suffix_length + 2;

} // namespace vx1::files
