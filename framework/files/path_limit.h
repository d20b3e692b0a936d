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

// The longest name of one file: Linux's NAME_MAX in bytes; NTFS and FAT
// take as many UTF-16 units.
inline constexpr std::size_t longest_name = 255;

// A whole-or-nothing write names its temporary file "." + the target's name
// + temporary_tag + this many letters (the name cut to fit the file name
// limit, see temporary_name.h), so its path is at most temporary_path_growth
// units longer than the target's. The tag keeps a user's own file of a
// similar name (a backup, a dated copy) from being taken for one.
inline constexpr std::size_t temporary_suffix_length = 8;
inline constexpr char temporary_tag[] = ".huedial-";
inline constexpr std::size_t temporary_path_growth = 1 + (sizeof temporary_tag - 1) + temporary_suffix_length;

} // namespace vx1::files
