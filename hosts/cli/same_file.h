#pragma once
// Whether two files a run writes are one: the second write would replace the
// first (a record written over the output). Names are compared as the writes
// reach them, however they are spelt: an existing file by its identity (a
// hard link, a symlink, "./", "../", a descriptor's name such as /dev/stdout
// and the file a redirection opened there), a file not made yet by its
// folder's identity and its name (through the symlinks that lead to it).
#include <string>

namespace cli {

bool same_file(const std::string& a, const std::string& b);

} // namespace cli
