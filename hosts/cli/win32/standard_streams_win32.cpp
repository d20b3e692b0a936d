#include "hosts/cli/standard_streams.h"

#include <io.h>
#include <stdio.h>

namespace cli {

bool stderr_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

// Windows has no file name for standard output.
bool names_standard_output(const std::string&) { return false; }

std::FILE* report_stream(const std::string&) { return stdout; }

} // namespace cli
