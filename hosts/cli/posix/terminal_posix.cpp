/*
 * isatty gives 1 only when standard error is a terminal.
 */
#include "hosts/cli/terminal.h"

#include <unistd.h>

namespace cli {

bool stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

} // namespace cli
