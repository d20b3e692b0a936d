#pragma once
// What the tools need to know of their standard streams: whether standard
// error is a terminal, where a progress bar can be redrawn in place, and
// whether an output file is standard output itself (/dev/stdout), which
// then carries the image alone while the tool's own lines go to standard
// error.
#include <cstdio>
#include <string>

namespace cli {

bool stderr_is_terminal();

// True when path names the file standard output writes to.
bool names_standard_output(const std::string& path);

// Where a tool prints its lines when it writes the image to output.
std::FILE* report_stream(const std::string& output);

} // namespace cli
