/*
 * _isatty returns nonzero when standard error is a character device such as a console.
 */
#include "hosts/cli/terminal.h"

#include <io.h>
#include <stdio.h>

namespace cli {

bool stderr_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

} // namespace cli
