/*
 * Formats a failed command's number and text into one debug line; any exception thrown while
 * formatting is swallowed.
 */
#include "aex_plugins/aex_debug.h"

#include "framework/debug_output.h"

#include <string>

namespace vx1 {

void report_command_failure(PF_Cmd cmd, const char* what) noexcept
{
    try {
        std::string text = "Huedial: command " + std::to_string(int(cmd)) + " failed: " + (what ? what : "");
        debug_output(text);
    } catch (...) {
    }
}

} // namespace vx1
